#include "zv_d3dx_words.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sys/types.h>

namespace {

bool isSeparator(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',';
}

} // namespace

bool zv_D3DXWords::nextLine(std::string* out)
{
    out->clear();
    if (!fp)
        return false;
    ssize_t n = ::getline(&raw, &rawCapacity, fp);
    if (n > 0)
        out->assign(raw, static_cast<size_t>(n));
    return n > 0;
}

zv_D3DXWords::~zv_D3DXWords()
{
    std::free(raw);
}

bool zv_D3DXWords::readLine()
{
    pos = 0;
    return nextLine(&buffer);
}

bool zv_D3DXWords::appendLine()
{
    if (!nextLine(&line))
        return false;
    buffer.erase(0, pos);
    pos = 0;
    buffer += line;
    return true;
}

std::string zv_D3DXWords::popWord(const char* delimiters)
{
    const size_t size = buffer.size();
    size_t b = pos;
    while (b < size && isSeparator(buffer[b]))
        ++b;
    if (b >= size)
        return std::string();
    auto isDelimiter = [delimiters](char c) { return c != '\0' && std::strchr(delimiters, c) != nullptr; };
    size_t end = b + 1;
    if (!*delimiters) {
        while (end < size && !isSeparator(buffer[end]))
            ++end;
    } else if (!isDelimiter(buffer[b])) {
        while (end < size && !isSeparator(buffer[end]) && !isDelimiter(buffer[end]))
            ++end;
    }
    pos = end;
    return buffer.substr(b, end - b);
}

bool zv_D3DXWords::getWord(const char* separators, std::string* word)
{
    *word = popWord();
    while (word->empty()) {
        if (!readLine())
            return false;
        bool replace[256] = {};
        for (const char* p = separators; *p; ++p)
            replace[static_cast<unsigned char>(*p)] = true;
        for (char& c : buffer) {
            if (replace[static_cast<unsigned char>(c)])
                c = ' ';
        }
        *word = popWord();
    }
    return true;
}

bool zv_D3DXWords::onlyPunctuationLeft() const
{
    for (size_t i = pos; i < buffer.size(); ++i) {
        if (!isSeparator(buffer[i]) && buffer[i] != ';')
            return false;
    }
    return true;
}

int zv_D3DXToInt(const std::string& text)
{
    long value = std::strtol(text.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long>(value, -2147483647L - 1, 2147483647L));
}
