/*
 * Formats and parses the fields of the application's text files: it splits lines, writes integers
 * and doubles, reads lines with either ending and reads numbers back. writtenValue ties the writer
 * to the reader by giving the double that a value becomes once written and read again.
 */
#include "text_format.h"

#include "zv_reader_support.h"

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
    // snprintf returns the length it needed, so a size at least as large as the buffer means the
    // text was cut.
    if (static_cast<size_t>(size) < sizeof(buffer))
        return std::string(buffer, static_cast<size_t>(size));
    // Values of 1e46 and above: size the text first.
    std::string text(static_cast<size_t>(size), '\0');
    // The size plus one lets snprintf put its terminating zero on the string's own terminator.
    std::snprintf(&text[0], text.size() + 1, "%.16lf", value);
    return text;
}

bool readTextLine(std::istream& in, std::string& line)
{
    line.clear();
    if (!std::getline(in, line))
        return false;
    // getline leaves the CR of a CR LF line in place, so it is dropped here.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

int parseFieldInt(const std::string& field)
{
    return zv_ToInt(field.data(), field.data() + field.size());
}

double parseFieldDouble(const std::string& field)
{
    // The files use "." whatever the user's locale says; the program keeps LC_NUMERIC "C".
    return std::strtod(field.c_str(), nullptr);
}

double writtenValue(double value)
{
    // Sixteen decimals carry every double of magnitude 0.5 and above.
    if (!(std::fabs(value) < 0.5) || value == 0.0)
        return value;
    return parseFieldDouble(formatDouble(value));
}

bool isFiniteTriple(double x, double y, double z)
{
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(z);
}

bool parseFiniteField(const std::string& field, double& value)
{
    value = parseFieldDouble(field);
    return std::isfinite(value);
}
