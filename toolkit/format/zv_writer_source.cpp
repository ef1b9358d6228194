/*
 * Helpers the model writers share: the source's out-of-line destructor, printf-style appending of
 * any length, and writing a whole text to a file.
 */
#include "zv_writer_source.h"

#include <cstdarg>
#include <cstdio>

zv_WriterSource::~zv_WriterSource() = default;

void zv_AppendFormat(std::string* out, const char* format, ...)
{
    char buffer[256];
    va_list args;
    va_start(args, format);
    // vsnprintf answers the full length the text needs, without the terminator, even when the text
    // was cut.
    const int n = vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    if (n < 0)
        return;
    if (static_cast<size_t>(n) < sizeof(buffer)) {
        out->append(buffer, static_cast<size_t>(n));
        return;
    }
    // Longer than the buffer (huge %f values): format again into the string itself.
    const size_t start = out->size();
    // One byte more holds the terminator vsnprintf writes; the last resize trims it. The arguments
    // are started again because the first call used them up.
    out->resize(start + static_cast<size_t>(n) + 1);
    va_start(args, format);
    vsnprintf(&(*out)[start], static_cast<size_t>(n) + 1, format, args);
    va_end(args);
    out->resize(start + static_cast<size_t>(n));
}

bool zv_WriteTextFile(const std::string& fileName, const std::string& text)
{
    FILE* fp = fopen(fileName.c_str(), "w");
    if (!fp)
        return false;
    const bool written = fwrite(text.data(), 1, text.size(), fp) == text.size();
    return fclose(fp) == 0 && written;
}
