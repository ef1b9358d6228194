#include "zv_code_modules.h"

#include "zv_code_tables.h"

namespace {
// The single-byte rule shared by the JIS and Shift-JIS modules: kinds 0..3
// with a code of one byte. Answers false for anything else (and for 0x7F).
bool mapSingleByte(CodeChar* r)
{
    if (r->kind < OqaKind_Raw || r->kind > OqaKind_Kana || r->code < 0 || r->code > 0xFF)
        return false;
    const int c = r->code;
    if (c <= 0x7E) {
        if (r->kind == OqaKind_Roman && c == 0x5C) {
            r->code = 0xA5;
            r->kind = OqaKind_ASCII;
        } else if (r->kind == OqaKind_Roman && c == 0x7E) {
            r->code = 0x203E;
            r->kind = OqaKind_JIS0208;
        } else {
            r->kind = OqaKind_ASCII;
        }
        return true;
    }
    if (c >= 0xA1 && c <= 0xDF) {
        r->code = c + 0xFEC0;
        r->kind = OqaKind_Kana;
        return true;
    }
    if (c >= 0x80) {
        r->code = 1;
        r->kind = OqaKind_ASCII;
        return true;
    }
    return false;
}

CodeChar* invalid(CodeChar* r)
{
    r->kind = OqaKind_Invalid;
    return r;
}
} // namespace

CodeChar* Oqa_EUCtoJIS::convert(CodeChar* r)
{
    if (r->kind >= 0 && r->code > 0xFF)
        r->code &= 0x7F7F;
    return r;
}

CodeChar* Oqa_JIStoUCS::convert(CodeChar* r)
{
    if (r->kind < 0)
        return r;
    int u;
    if (r->kind == OqaKind_JIS0212) {
        if (!Oqa_JIS0212toUCS(r->code, &u))
            return invalid(r);
        r->code = u;
        r->kind = OqaKind_JIS0208;
        return r;
    }
    if (mapSingleByte(r))
        return r;
    if (OqaIsISO8859Kind(r->kind)) {
        if (!Oqa_ISO8859toUCS(r->kind - OqaKind_ISO8859, r->code, &u))
            return invalid(r);
        r->code = u;
        r->kind = OqaKind_JIS0208;
        return r;
    }
    if (Oqa_JIS0208toUCS(r->code, &u)) {
        r->code = u;
        r->kind = OqaKind_JIS0208;
        return r;
    }
    if (mode == 1) {
        const int row = r->code >> 8;
        if (row == 0x2D || (row >= 0x79 && row <= 0x7C)) {
            const int jis = r->code;
            r->code = Oqa_JIStoSJIS(jis);
            if (r->code >= 0 && (Oqa_NECtoUCS(r) || Oqa_NECIBMtoUCS(r)))
                return r;
            r->code = jis;
        }
    }
    return invalid(r);
}

CodeChar* Oqa_SJISNtoUCS::convert(CodeChar* r)
{
    if (r->kind < 0)
        return r;
    const int c = r->code;
    // The standard codes come first here: the vendor ranges hold no assigned
    // JIS X 0208 code, and the table maps exactly the assigned ones.
    int u;
    if (Oqa_JIS0208toUCS(Oqa_SJIStoJIS(c), &u)) {
        r->code = u;
        r->kind = OqaKind_JIS0208;
        return r;
    }
    if (Oqa_NECtoUCS(r) || Oqa_NECIBMtoUCS(r) || Oqa_IBMtoUCS(r)) {
        if (Oqa_IsWindowsDuplicate(c))
            r->roundTripCode = c;
        return r;
    }
    if (mapSingleByte(r))
        return r;
    return invalid(r);
}

CodeChar* Oqa_UCStoSJISN::convert(CodeChar* r)
{
    if (r->kind < 0)
        return r;
    const int rt = r->roundTripCode;
    if ((mode & 0xF) == 1 && Oqa_IsWindowsDuplicate(rt)) {
        r->code = rt;
        r->kind = rt <= 0x87FC ? OqaKind_NEC : rt > 0xEFFC ? OqaKind_IBM : OqaKind_NECIBM;
        return r;
    }
    const int c = r->code;
    if (c < 0)
        return invalid(r);
    if (c == 0xA5 || c == 0x203E) {
        r->code = c == 0xA5 ? 0x5C : 0x7E;
        r->kind = OqaKind_Roman;
        return r;
    }
    if (c >= 0xFF61 && c <= 0xFF9F) {
        r->code = c - 0xFEC0;
        r->kind = OqaKind_Kana;
        return r;
    }
    if (c < 0xA0) {
        r->kind = OqaKind_ASCII;
        return r;
    }
    int jis;
    if (Oqa_UCStoJIS0208(c, &jis)) {
        r->code = Oqa_JIStoSJIS(jis);
        r->kind = OqaKind_JIS0208;
        return r;
    }
    if (Oqa_UCStoNEC(r) || Oqa_UCStoNECIBM(r) || Oqa_UCStoIBM(r))
        return r;
    r->code = 0x8145;
    return invalid(r);
}

int OqaKcvEncoder_SJIS::encode(const CodeChar* rec, unsigned char* buffer, int* count)
{
    const int k = rec->kind, c = rec->code;
    if (k < 0 || k == OqaKind_JIS0212 || OqaIsISO8859Kind(k))
        return 0;
    if (k <= OqaKind_Kana || k > OqaKind_JIS0212 || (k == OqaKind_Apple && c < 256)) {
        buffer[(*count)++] = static_cast<unsigned char>(c & 0xFF);
        return 1;
    }
    buffer[(*count)++] = static_cast<unsigned char>((c >> 8) & 0xFF);
    buffer[(*count)++] = static_cast<unsigned char>(c & 0xFF);
    return 2;
}

// ---------------------------------------------------------------------- UCS

namespace {
const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Characters UTF-7 writes as they are.
bool utf7Direct(int c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
        return true;
    switch (c) {
    case ' ':
    case '\t':
    case '\r':
    case '\n':
    case '\'':
    case '(':
    case ')':
    case ',':
    case '-':
    case '.':
    case '/':
    case ':':
    case '?':
        return true;
    default:
        return false;
    }
}
} // namespace

void OqaKcvEncoder_UCS::put16(unsigned char* out, int* n, int unit) const
{
    const bool little = order == 1 || order == 3;
    out[(*n)++] = static_cast<unsigned char>(little ? unit & 0xFF : (unit >> 8) & 0xFF);
    out[(*n)++] = static_cast<unsigned char>(little ? (unit >> 8) & 0xFF : unit & 0xFF);
}

void OqaKcvEncoder_UCS::put32(unsigned char* out, int* n, uint32_t unit) const
{
    const bool little = order == 1 || order == 3;
    for (int i = 0; i < 4; ++i) {
        const int shift = little ? 8 * i : 24 - 8 * i;
        out[(*n)++] = static_cast<unsigned char>((unit >> shift) & 0xFF);
    }
}

void OqaKcvEncoder_UCS::addBits(unsigned char* out, int* n, int unit)
{
    bits = (bits << 16) | (unit & 0xFFFF);
    bitCount += 16;
    while (bitCount >= 6) {
        bitCount -= 6;
        out[(*n)++] = static_cast<unsigned char>(kBase64[(bits >> bitCount) & 63]);
    }
    bits &= (1 << bitCount) - 1;
}

void OqaKcvEncoder_UCS::closeRun(unsigned char* out, int* n)
{
    if (!runOpen)
        return;
    if (bitCount > 0)
        out[(*n)++] = static_cast<unsigned char>(kBase64[(bits << (6 - bitCount)) & 63]);
    out[(*n)++] = '-';
    bits = 0;
    bitCount = 0;
    runOpen = 0;
}

int OqaKcvEncoder_UCS::encode(const CodeChar* rec, unsigned char* buffer, int* count)
{
    const int start = *count;
    const int c = rec->code;
    if (rec->kind < 0 || c < 0) {
        if (mode == 7 && rec->kind == OqaKind_End)
            closeRun(buffer, count);
        return *count - start;
    }
    switch (mode) {
    case 16:
        // UTF-16 cannot hold code points beyond U+10FFFF: they write nothing.
        if (c > 0x10FFFF)
            break;
        if (!markDone) {
            put16(buffer, count, 0xFEFF);
            markDone = 1;
        }
        if (c >= 0x10000) {
            put16(buffer, count, 0xD800 + ((c - 0x10000) >> 10));
            put16(buffer, count, 0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            put16(buffer, count, c);
        }
        break;
    case 8:
        if (c <= 0x7F) {
            buffer[(*count)++] = static_cast<unsigned char>(c);
        } else {
            int len = c <= 0x7FF ? 2 : c <= 0xFFFF ? 3 : c <= 0x1FFFFF ? 4 : c <= 0x3FFFFFF ? 5 : 6;
            static const unsigned char leadMark[7] = {0, 0, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};
            buffer[(*count)++] = static_cast<unsigned char>(leadMark[len] | (c >> (6 * (len - 1))));
            for (int i = len - 2; i >= 0; --i)
                buffer[(*count)++] = static_cast<unsigned char>(0x80 | ((c >> (6 * i)) & 0x3F));
        }
        break;
    case 7:
        if (c == '+') {
            closeRun(buffer, count);
            buffer[(*count)++] = '+';
            buffer[(*count)++] = '-';
        } else if (utf7Direct(c)) {
            closeRun(buffer, count);
            buffer[(*count)++] = static_cast<unsigned char>(c);
        } else if (c <= 0x10FFFF) {
            if (!runOpen) {
                buffer[(*count)++] = '+';
                runOpen = 1;
            }
            if (c >= 0x10000) {
                addBits(buffer, count, 0xD800 + ((c - 0x10000) >> 10));
                addBits(buffer, count, 0xDC00 + ((c - 0x10000) & 0x3FF));
            } else {
                addBits(buffer, count, c);
            }
        }
        break;
    case 0:
        if (!markDone) {
            put32(buffer, count, 0xFEFFu);
            markDone = 1;
        }
        put32(buffer, count, uint32_t(c));
        break;
    default:
        break;
    }
    return *count - start;
}
