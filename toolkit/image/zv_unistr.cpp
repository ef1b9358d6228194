/*
 * A zv_UniStr holds a vector of integer character codes and a read cursor used by getLine. Text
 * enters through convertStr, which splits UTF-16 bytes itself and passes other codes to
 * zv_UniStrConverter, either directly, through printf, or from a file line by line with readLine
 * and readFile. Line ends are stored as code 10, and getLine hands out successive lines from the
 * cursor; clear and copy reset the cursor to 0.
 */
#include "zv_unistr.h"

#include <cstdarg>
#include <vector>

#include "zv_error.h"
#include "zv_platform_file.h"

bool zv_UniChar::readFile(FILE* fp)
{
    if (!fp)
        return false;
    const int first = getc(fp);
    if (first == EOF)
        return false;
    const int second = getc(fp);
    if (second == EOF)
        return false;
    // Low byte first: bytes 0x41, 0x00 give code 65. A lone last byte returns false and leaves
    // code as it was.
    code = second * 256 + first;
    return true;
}

void zv_UniStr::clear()
{
    codes.clear();
    cursor = 0;
}

void zv_UniStr::copy(const zv_UniStr* other)
{
    // Copying into itself only rewinds the cursor; null changes nothing.
    if (!other || other == this) {
        if (other)
            cursor = 0;
        return;
    }
    clear();
    codes.insert(codes.end(), other->codes.begin(), other->codes.end());
}

int zv_UniStr::getCode(int index) const
{
    if (index < 0 || index >= int(codes.size()))
        return -1;
    return codes[size_t(index)];
}

int zv_UniStr::find(int start, int code) const
{
    if (start < 0)
        return -1;
    for (size_t i = size_t(start); i < codes.size(); ++i)
        if (codes[i] == code)
            return int(i);
    return -1;
}

int zv_UniStr::find(int start, int low, int high) const
{
    // Searches for the code built from the two bytes; low 0x0A with high 0 finds code 10.
    return find(start, high * 256 + low);
}

bool zv_UniStr::getLine(zv_UniStr* out)
{
    // False once the cursor has passed the last code, so a text ending in code 10 yields no extra
    // empty line.
    if (!out || cursor < 0 || cursor >= int(codes.size()))
        return false;
    size_t end = size_t(cursor);
    while (end < codes.size() && codes[end] != 10)
        ++end;
    std::vector<int> line(codes.begin() + cursor, codes.begin() + long(end));
    // The cursor steps past the line feed, which is not part of the returned line.
    cursor = int(end < codes.size() ? end + 1 : end);
    out->clear();
    out->codes.swap(line);
    return true;
}

void zv_UniStr::convertStr(const std::string& text, zv_StringCode code)
{
    switch (code) {
    case zv_CODE_UTF16:
        // UTF-16 replaces the contents, while the other codes append to them.
        clear();
        for (size_t i = 0; i < text.size(); i += 2) {
            const int low = static_cast<unsigned char>(text[i]);
            // An odd final byte becomes a code with high byte 0.
            const int high = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
            codes.push_back(high * 256 + low);
        }
        break;
    case zv_CODE_UTF8:
    case zv_CODE_JIS:
    case zv_CODE_SJIS:
    case zv_CODE_EUC:
        // Room for one code per input byte.
        codes.reserve(codes.size() + text.size());
        zv_UniStrConverter::convert(text, code, this);
        break;
    default:
        break;
    }
}

void zv_UniStr::printf(zv_StringCode code, const char* format, ...)
{
    std::vector<char> buffer(65535);
    va_list args;
    va_start(args, format);
    // vsnprintf stops at 65534 characters plus the terminator.
    vsnprintf(buffer.data(), buffer.size(), format, args);
    va_end(args);
    convertStr(std::string(buffer.data()), code);
}

bool zv_UniStr::readLine(FILE* fp, zv_StringCode code)
{
    if (!fp || feof(fp))
        return false;
    if (code == zv_CODE_UTF16) {
        bool any = false;
        for (;;) {
            const int low = getc(fp);
            if (low == EOF)
                break;
            const int high = getc(fp);
            if (high == EOF)
                break;
            any = true;
            const int unit = high * 256 + low;
            // Byte-order marks are dropped wherever they occur, not only at the start.
            if (unit == 0xFEFF)
                continue;
            if (unit == 10) {
                // A CR right before the LF is removed, and the loop ends after each line feed, so
                // one call reads one line.
                if (!codes.empty() && codes.back() == 13)
                    codes.pop_back();
                codes.push_back(10);
                break;
            }
            codes.push_back(unit);
        }
        // True once any unit was read, so the call after the last line returns false and ends
        // readFile's loop.
        return any;
    }
    // One line of at most 510 bytes, the line end included when it fits.
    std::string line;
    line.reserve(64);
    int c = EOF;
    // A line longer than 510 bytes is read in several calls; a character cut between them stays
    // pending in the converter and is completed by the next call.
    while (line.size() < 510 && (c = getc(fp)) != EOF) {
        line.push_back(char(c));
        if (c == '\n')
            break;
    }
    if (line.empty())
        return false;
    // Lines written on Windows end in CR LF: keep only the LF.
    const size_t n = line.size();
    // CR LF becomes LF, so "ab\r\n" becomes "ab\n".
    if (n >= 2 && line[n - 1] == '\n' && line[n - 2] == '\r') {
        line.erase(n - 2, 1);
    } else if (line[n - 1] == '\r') {
        const int next = getc(fp);
        if (next == '\n')
            line[n - 1] = '\n';
        else if (next != EOF)
            ungetc(next, fp);
    }
    convertStr(line, code);
    return true;
}

bool zv_UniStr::readFile(const std::string& fileName, zv_StringCode code)
{
    FILE* fp = zv_OpenRegularFile(fileName, "rb");
    if (!fp) {
        zv_PutError("zv_UniStr", "readFile", 1);
        return false;
    }
    clear();
    // Each readLine appends to codes, so the whole file builds up after the clear.
    while (readLine(fp, code)) {
    }
    fclose(fp);
    return true;
}

void zv_UniStr::print(const std::string& name) const
{
    const char* label = name.empty() ? "str" : name.c_str();
    for (size_t i = 0; i < codes.size(); ++i)
        zv_Printf("%s[%d] = %d\n", label, int(i), codes[i]);
}
