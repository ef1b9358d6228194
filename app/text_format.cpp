#include "text_format.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

std::vector<std::string> splitText(const std::string& line, const std::string& delimiter)
{
    std::vector<std::string> pieces;
    if (delimiter.empty()) {
        pieces.push_back(line);
        return pieces;
    }
    size_t start = 0;
    for (;;) {
        const size_t found = line.find(delimiter, start);
        if (found == std::string::npos) {
            pieces.push_back(line.substr(start));
            return pieces;
        }
        pieces.push_back(line.substr(start, found - start));
        start = found + 1;
    }
}

std::string formatInt(int value)
{
    char buffer[16];
    std::snprintf(buffer, sizeof(buffer), "%d", value);
    return buffer;
}

std::string formatDouble(double value)
{
    char buffer[64];
    const int size = std::snprintf(buffer, sizeof(buffer), "%.16lf", value);
    if (size < 0)
        return std::string();
    if (static_cast<size_t>(size) < sizeof(buffer))
        return std::string(buffer, static_cast<size_t>(size));
    // Values of 1e46 and above: size the text first.
    std::string text(static_cast<size_t>(size), '\0');
    std::snprintf(&text[0], text.size() + 1, "%.16lf", value);
    return text;
}

bool readTextLine(std::istream& in, std::string& line)
{
    line.clear();
    if (!std::getline(in, line))
        return false;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

int parseFieldInt(const std::string& field)
{
    const char* p = field.c_str();
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v')
        ++p;
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = *p++ == '-';
    long long value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        if (value <= static_cast<long long>(INT_MAX) + 1)
            value = value * 10 + (*p - '0');
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

double parseFieldDouble(const std::string& field)
{
    // The files use "." whatever the user's locale says; the program keeps LC_NUMERIC "C".
    return std::strtod(field.c_str(), nullptr);
}

bool parseFiniteField(const std::string& field, double& value)
{
    value = parseFieldDouble(field);
    return std::isfinite(value) && std::fabs(value) <= kMaxFileValue;
}
