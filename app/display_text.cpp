/*
 * Returns file bytes unchanged when they are well-formed UTF-8, and otherwise converts them from
 * Shift-JIS into UTF-8, so widgets and messages always get one encoding. The check reads each lead
 * byte and takes the continuation bytes it announces. It rejects truncated sequences, overlong
 * forms, surrogates and code points past U+10FFFF.
 */
#include "display_text.h"

#include "zv_string_converter.h"

namespace {

// Well-formed UTF-8: no stray continuation bytes, overlong forms or surrogates.
bool isUTF8(const std::string& text)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char* end = p + text.size();
    while (p < end) {
        const unsigned char c = *p;
        int more = 0;
        unsigned int code = 0;
        if (c < 0x80) {
            ++p;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
            code = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            code = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            code = c & 0x07;
        } else {
            return false;
        }
        // The lead byte is counted in end - p, so a sequence needs more + 1 bytes left or it is
        // cut short.
        if (end - p <= more)
            return false;
        for (int k = 1; k <= more; ++k) {
            if ((p[k] & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (p[k] & 0x3F);
        }
        // Example: ED A0 80 decodes to 0xD800, a surrogate, and fails here.
        if ((more == 2 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
            (more == 3 && (code < 0x10000 || code > 0x10FFFF)))
            return false;
        p += more + 1;
    }
    return true;
}

} // namespace

std::string displayText(const std::string& bytes)
{
    if (isUTF8(bytes))
        return bytes;
    std::string out;
    zv_UTF8Converter::convert(bytes, &out, zv_CODE_SJIS);
    return out;
}
