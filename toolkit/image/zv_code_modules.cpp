/*
 * Implements the module and encoder classes declared in the header. Each convert method takes one
 * record and either rewrites its code and kind in place or marks it invalid; the line-end and kana
 * modules may instead delete it and answer a list of new records built with OqaAppend. Decoding
 * modules map JIS, EUC-JP, Windows and Apple Shift-JIS to Unicode, and the writing modules map
 * Unicode back, using the kept round-trip code to restore vendor duplicates exactly. Encoders
 * append bytes at *count in the caller's buffer and answer how many they wrote. The UTF-7 run and
 * the JIS designations persist across calls until the end record closes them.
 */
#include "zv_code_modules.h"

#include "zv_code_tables.h"

#include <initializer_list>

namespace {
// The single-byte rule shared by the JIS and Shift-JIS modules: kinds 0..3
// with a code of one byte. Answers false for anything else (and for 0x7F).
bool mapSingleByte(CodeChar* r)
{
    // Rejects kinds outside Raw..Kana and codes wider than one byte, so double-byte records fall
    // through to the callers' table lookups.
    if (r->kind < OqaKind_Raw || r->kind > OqaKind_Kana || r->code < 0 || r->code > 0xFF)
        return false;
    const int c = r->code;
    if (c <= 0x7E) {
        // Roman differs from ASCII only at 0x5C and 0x7E: these become U+00A5 (kind ASCII) and
        // U+203E (kind JIS0208).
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
        // Bytes 0xA1..0xDF move up by 0xFEC0 into U+FF61..U+FF9F; for example, 0xB1 becomes
        // U+FF71.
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

// Marks the record invalid in place and returns it, so callers can fail in one step while keeping
// any code they set.
CodeChar* invalid(CodeChar* r)
{
    r->kind = OqaKind_Invalid;
    return r;
}
} // namespace

CodeChar* Oqa_EUCtoJIS::convert(CodeChar* r)
{
    // Only double-byte codes change: clearing bit 7 of both bytes turns 0xB0A1 into 0x3021.
    if (r->kind >= 0 && r->code > 0xFF)
        r->code &= 0x7F7F;
    return r;
}

CodeChar* Oqa_JIStoUCS::convert(CodeChar* r)
{
    if (r->kind < 0)
        return r;
    int u;
    // JIS X 0212 has its own table; a hit is tagged kind JIS0208 like every mapped double-byte
    // result here, and a miss is invalid with no fallback to JIS X 0208.
    if (r->kind == OqaKind_JIS0212) {
        if (!Oqa_JIS0212toUCS(r->code, &u))
            return invalid(r);
        r->code = u;
        r->kind = OqaKind_JIS0208;
        return r;
    }
    if (mapSingleByte(r))
        return r;
    // The offset from OqaKind_ISO8859 is the part number that selects the table.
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
    // Mode 1 tries only row 0x2D and rows 0x79..0x7C, looking them up in the NEC tables through
    // their Shift-JIS form; on a miss the JIS code is restored before the record turns invalid.
    if (mode == 1) {
        const int row = r->code >> 8;
        if (row == 0x2D || (row >= 0x79 && row <= 0x7C)) {
            const int jis = r->code;
            r->code = Oqa_JIStoSJIS(jis);
            if (r->code >= 0 && (Oqa_NECtoUCS(r) || Oqa_NECIBMtoUCS(r)))
                return r;
            r->code = jis;
        }
    } else if (mode == 2) {
        const int jis = r->code;
        const int sjis = Oqa_JIStoSJIS(jis);
        r->code = sjis;
        // Mode 2 accepts only double-byte Apple codes and keeps the Shift-JIS code as round-trip
        // code.
        if (sjis > 0xFF && Oqa_AppletoUCS(r)) {
            r->roundTripCode = sjis;
            return r;
        }
        r->code = jis;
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
    // Codes that Windows maps twice keep their own code in roundTripCode, so Oqa_UCStoSJISN mode 1
    // can write them back.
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
    // Duplicates are restored only when the low nibble of the mode is 1. The kind follows the code
    // range: up to 0x87FC NEC, above 0xEFFC IBM, between them NEC-selected IBM.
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
    // Below U+00A0 the code is written as its own byte, so U+0080..U+009F pass as single bytes.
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
    // A character that no table holds becomes invalid, with 0x8145 as its code.
    r->code = 0x8145;
    return invalid(r);
}

int OqaKcvEncoder_SJIS::encode(const CodeChar* rec, unsigned char* buffer, int* count)
{
    const int k = rec->kind, c = rec->code;
    if (k < 0 || k == OqaKind_JIS0212 || OqaIsISO8859Kind(k))
        return 0;
    // One byte for kinds up to Kana, kinds after JIS0212 and Apple single bytes; all other codes
    // are written high byte first, so 0x889F gives 0x88 then 0x9F.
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
    // Orders 1 and 3 write the low byte first, so the mark U+FEFF becomes FF FE; orders 0 and 2
    // give FE FF.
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
    // Appends 16 bits below the leftover bits and writes every whole 6-bit group. Successive units
    // leave 4, then 2, then 0 bits behind.
    bits = (bits << 16) | (unit & 0xFFFF);
    bitCount += 16;
    while (bitCount >= 6) {
        bitCount -= 6;
        out[(*n)++] = static_cast<unsigned char>(kBase64[(bits >> bitCount) & 63]);
    }
    // Drops the bits already written so the next shift cannot carry them.
    bits &= (1 << bitCount) - 1;
}

void OqaKcvEncoder_UCS::closeRun(unsigned char* out, int* n)
{
    if (!runOpen)
        return;
    // Leftover bits are padded with zeros to a full group, and '-' ends the run so a following
    // direct character is not read as base64.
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
    // Records with a negative kind or code write nothing; only the end record in UTF-7 mode closes
    // an open run.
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
        // The mark precedes only the first unit; markDone stays set across calls.
        if (!markDone) {
            put16(buffer, count, 0xFEFF);
            markDone = 1;
        }
        // Above U+FFFF the code becomes a surrogate pair: U+1F600 minus 0x10000 is 0xF600, giving
        // 0xD83D and 0xDE00.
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
            // The length follows the value range, up to six bytes. U+3042 takes three: lead
            // 0xE0|3, then 0x81 and 0x82, giving E3 81 82.
            int len = c <= 0x7FF ? 2 : c <= 0xFFFF ? 3 : c <= 0x1FFFFF ? 4 : c <= 0x3FFFFFF ? 5 : 6;
            static const unsigned char leadMark[7] = {0, 0, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};
            buffer[(*count)++] = static_cast<unsigned char>(leadMark[len] | (c >> (6 * (len - 1))));
            for (int i = len - 2; i >= 0; --i)
                buffer[(*count)++] = static_cast<unsigned char>(0x80 | ((c >> (6 * i)) & 0x3F));
        }
        break;
    case 7:
        // A literal plus would open a run, so it is written as "+-" after any open run is closed.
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

// ------------------------------------------------------------ Apple and JIS

namespace {
bool isHalfKana(const CodeChar* r)
{
    return r->kind >= 0 && r->kind != OqaKind_JIS0212 && !OqaIsISO8859Kind(r->kind) && r->code >= 0xFF61 &&
           r->code <= 0xFF9F;
}

// The Unicode characters of the JIS X 0201 single-byte forms, shared by the writers.
bool mapUnicodeSingle(CodeChar* r, int asciiLimit)
{
    const int c = r->code;
    if (c == 0xA5 || c == 0x203E) {
        r->code = c == 0xA5 ? 0x5C : 0x7E;
        r->kind = OqaKind_Roman;
        return true;
    }
    if (c >= 0xFF61 && c <= 0xFF9F) {
        r->code = c - 0xFEC0;
        r->kind = OqaKind_Kana;
        return true;
    }
    // asciiLimit is the first code not written as a plain byte: 0x80 for JIS, 0xA0 for Apple
    // Shift-JIS.
    if (c < asciiLimit) {
        r->kind = OqaKind_ASCII;
        return true;
    }
    return false;
}
} // namespace

CodeChar* Oqa_SJISAtoUCS::convert(CodeChar* r)
{
    if (r->kind < 0)
        return r;
    const int c = r->code;
    // Apple extensions are tried first; on a hit the original Apple code is kept for
    // Oqa_UCStoSJISA.
    if (Oqa_AppletoUCS(r)) {
        r->roundTripCode = c;
        return r;
    }
    if (mapSingleByte(r))
        return r;
    int u;
    if (Oqa_JIS0208toUCS(Oqa_SJIStoJIS(c), &u)) {
        r->code = u;
        r->kind = OqaKind_JIS0208;
        return r;
    }
    return invalid(r);
}

CodeChar* Oqa_UCStoJIS::convert(CodeChar* r)
{
    if (r->kind < 0)
        return r;
    const int c = r->code;
    if (c < 0)
        return invalid(r);
    if (mapUnicodeSingle(r, 0x80))
        return r;
    int jis;
    if (Oqa_UCStoJIS0208(c, &jis)) {
        r->code = jis;
        r->kind = OqaKind_JIS0208;
        return r;
    }
    if (Oqa_UCStoJIS0212(c, &jis)) {
        r->code = jis;
        r->kind = OqaKind_JIS0212;
        return r;
    }
    if (mode & Vendor) {
        if (Oqa_UCStoNEC(r) || Oqa_UCStoNECIBM(r)) {
            // The NEC tables answer Shift-JIS codes, which are turned into JIS form here.
            r->code = Oqa_SJIStoJIS(r->code);
            return r;
        }
    }
    if (mode & Apple) {
        // A copy is probed so that a miss leaves r unchanged; only double-byte Apple codes have a
        // JIS form.
        CodeChar probe(c, r->kind);
        if (Oqa_UCStoApple(&probe) && probe.code > 0xFF) {
            r->code = Oqa_SJIStoJIS(probe.code);
            r->kind = OqaKind_Apple;
            return r;
        }
    }
    r->code = 0x2126;
    return invalid(r);
}

CodeChar* Oqa_UCStoSJISA::convert(CodeChar* r)
{
    const int rt = r->roundTripCode;
    // This check runs before the negative-kind pass-through, because a code standing for several
    // characters arrives with a negative kind and would otherwise pass unchanged.
    if (r->kind == OqaKind_Several && rt > 0 && Oqa_AppleValue(rt) == -3) {
        r->code = rt;
        r->kind = OqaKind_Apple;
        return r;
    }
    if (r->kind < 0)
        return r;
    const int c = r->code;
    if (c < 0)
        return invalid(r);
    // An Apple code whose Unicode value matches the current character is written back as it was.
    if (rt > 0 && Oqa_AppleValue(rt) == c) {
        r->code = rt;
        r->kind = OqaKind_Apple;
        return r;
    }
    if (mapUnicodeSingle(r, 0xA0))
        return r;
    int jis;
    if (Oqa_UCStoJIS0208(c, &jis)) {
        r->code = Oqa_JIStoSJIS(jis);
        r->kind = OqaKind_JIS0208;
        return r;
    }
    // Apple extensions come after JIS X 0208, so a character held by both gets its standard code.
    if (Oqa_UCStoApple(r))
        return r;
    r->code = 0x8145;
    return invalid(r);
}

CodeChar* Oqa_JIStoEUC::convert(CodeChar* r)
{
    // Sets bit 7 of both bytes: 0x3021 becomes 0xB0A1.
    if (r->kind >= 0 && r->code > 0xFF)
        r->code |= 0x8080;
    return r;
}

namespace {
// Double-byte codes left by the vendor rules: assigned ones are kind 4, the rest invalid.
CodeChar* standardDoubleByte(CodeChar* r)
{
    if (!Oqa_IsAssignedSJIS(r->code))
        return invalid(r);
    r->kind = OqaKind_JIS0208;
    return r;
}
} // namespace

CodeChar* Oqa_SJISNtoSJIS::convert(CodeChar* r)
{
    if (r->kind < 0 || r->code <= 0xFF)
        return r;
    // Duplicates with a standard code become that code, and other vendor codes become invalid; the
    // remaining double-byte codes stay only if assigned.
    const int standard = Oqa_WindowsStandard(r->code);
    if (standard >= 0) {
        r->code = standard;
        r->kind = OqaKind_JIS0208;
        return r;
    }
    if (Oqa_IsWindowsVendor(r->code))
        return invalid(r);
    return standardDoubleByte(r);
}

CodeChar* Oqa_SJISAtoSJIS::convert(CodeChar* r)
{
    if (r->kind < 0)
        return r;
    const int standard = Oqa_AppleStandard(r->code);
    if (standard >= 0) {
        r->code = standard;
        r->kind = OqaKind_JIS0208;
        return r;
    }
    // Any code for which Oqa_AppleValue answers other than -1 becomes invalid; single bytes pass,
    // and double-byte codes are checked for assignment.
    if (Oqa_AppleValue(r->code) != -1)
        return invalid(r);
    return r->code <= 0xFF ? r : standardDoubleByte(r);
}

// ------------------------------------------------------------ line ends

void Oqa_NewLine::lineEnd(CodeChar** out, int kind) const
{
    // Masks the flags to CR and LF and falls back to LF when neither is set: flags 0 write LF, and
    // flags 3 write CR then LF.
    const int f = flags & CRLF ? flags & CRLF : LF;
    if (f & CR)
        OqaAppend(out, new CodeChar(13, kind));
    if (f & LF)
        OqaAppend(out, new CodeChar(10, kind));
}

CodeChar* Oqa_NewLine::convert(CodeChar* r)
{
    CodeChar* out = nullptr;
    // Only kinds Raw..Roman count as line-end bytes; a 13 or 10 of another kind passes as a
    // character.
    const bool plain = r->kind >= OqaKind_Raw && r->kind <= OqaKind_Roman;
    const bool isCR = plain && r->code == 13, isLF = plain && r->code == 10;
    // A held CR is written first with its own kind; if the current record is an LF, the pair
    // becomes that single line end and the LF is deleted.
    if (pendingCR) {
        pendingCR = false;
        lineEnd(&out, pendingKind);
        if (isLF) {
            delete r;
            return out;
        }
    }
    // The CR is deleted and remembered, so the call answers null until the next record, including
    // the end record, releases it.
    if (isCR) {
        pendingCR = true;
        pendingKind = r->kind;
        delete r;
        return out;
    }
    if (isLF) {
        lineEnd(&out, r->kind);
        delete r;
        return out;
    }
    OqaAppend(&out, r);
    return out;
}

// ------------------------------------------------------------ half-width kana

CodeChar* Oqa_HANtoZEN::convert(CodeChar* r)
{
    const bool hira = mode == 1;
    const int half = isHalfKana(r) ? r->code : -1;
    CodeChar* out = nullptr;
    if (pending >= 0) {
        // A held kana joins a following mark into one full-width character that reuses the current
        // record; otherwise it is written alone, keeping its source code, before the current
        // record.
        const int joined = half >= 0 ? Oqa_HanToZenMarked(pending, half, hira) : -1;
        if (joined >= 0) {
            pending = -1;
            r->code = joined;
            r->kind = OqaKind_JIS0208;
            return r;
        }
        CodeChar* held = new CodeChar(Oqa_HanToZen(pending, hira), OqaKind_JIS0208);
        held->sourceCode = pendingSource;
        OqaAppend(&out, held);
        pending = -1;
    }
    if (half >= 0) {
        // A kana that can take the voiced or semi-voiced mark (U+FF9E, U+FF9F) is held and its
        // record deleted; any other is converted at once.
        if (Oqa_HanToZenMarked(half, 0xFF9E, hira) >= 0 || Oqa_HanToZenMarked(half, 0xFF9F, hira) >= 0) {
            pending = half;
            pendingSource = r->sourceCode;
            delete r;
            return out;
        }
        r->code = Oqa_HanToZen(half, hira);
        r->kind = OqaKind_JIS0208;
    }
    OqaAppend(&out, r);
    return out;
}

// ------------------------------------------------------------ filters

CodeChar* Oqa_JIS0208Check::convert(CodeChar* r)
{
    // Only kinds JIS0208 through Apple are checked against the assigned-code table.
    if (r->kind >= OqaKind_JIS0208 && r->kind <= OqaKind_Apple && !Oqa_IsAssignedJIS(r->code))
        return invalid(r);
    return r;
}

CodeChar* Oqa_NoJIS0212::convert(CodeChar* r)
{
    return r->kind == OqaKind_JIS0212 ? invalid(r) : r;
}

CodeChar* Oqa_NoHankaku::convert(CodeChar* r)
{
    return r->kind == OqaKind_Kana || isHalfKana(r) ? invalid(r) : r;
}

CodeChar* Oqa_JIS0208Only::convert(CodeChar* r)
{
    if (r->kind < 0)
        return r;
    int jis;
    const int c = r->code;
    // Codes 0..0x7E, U+00A5 and anything JIS X 0208 holds pass; negative codes are refused.
    if ((c >= 0 && c <= 0x7E) || c == 0xA5 || Oqa_UCStoJIS0208(c, &jis))
        return r;
    return invalid(r);
}

CodeChar* Oqa_NoISO8859::convert(CodeChar* r)
{
    if (!OqaIsISO8859Kind(r->kind))
        return r;
    if (keep && (r->kind == OqaKind_ISO8859 + 1 || r->kind == OqaKind_ISO8859 + 7))
        return r;
    return invalid(r);
}

// ------------------------------------------------------------ JIS and EUC writers

namespace {
void put(unsigned char* out, int* n, std::initializer_list<int> bytes)
{
    for (int b : bytes)
        out[(*n)++] = static_cast<unsigned char>(b);
}

// Final bytes of the ISO 8859 parts 1..15 as 96-character sets (0 for none).
int iso8859Final(int part)
{
    // Indexed by part number; a zero entry means the part has no final byte, and its characters
    // are not written.
    static const char finals[] = " ABCDLGFHMV\0\0Y_b";
    return part >= 1 && part <= 15 ? finals[part] : 0;
}
} // namespace

void OqaKcvEncoder_JIS::shiftIn(unsigned char* out, int* n)
{
    if (shifted) {
        put(out, n, {0x0F});
        shifted = false;
    }
}

void OqaKcvEncoder_JIS::select(int set, unsigned char* out, int* n)
{
    shiftIn(out, n);
    // The escape is written only when the set changes; ASCII takes the default branch, ESC ( B.
    if (g0 == set)
        return;
    switch (set) {
    case OqaKind_Roman:
        put(out, n, {0x1B, '(', 'J'});
        break;
    case OqaKind_Kana:
        put(out, n, {0x1B, '(', 'I'});
        break;
    case OqaKind_JIS0208:
        if (kanji == 1)
            put(out, n, {0x1B, '$', '@'});
        else if (kanji == 2)
            put(out, n, {0x1B, '$', '(', 'B'});
        else
            put(out, n, {0x1B, '$', 'B'});
        break;
    case OqaKind_JIS0212:
        put(out, n, {0x1B, '$', '(', 'D'});
        break;
    default:
        put(out, n, {0x1B, '(', 'B'});
        break;
    }
    g0 = set;
}

int OqaKcvEncoder_JIS::encode(const CodeChar* rec, unsigned char* buffer, int* count)
{
    const int start = *count;
    const int k = rec->kind, c = rec->code;
    if (k == OqaKind_End) {
        shiftIn(buffer, count);
        // Only double-byte sets are returned to ASCII here; Roman or kana left in G0 get no
        // escape, but the state is cleared either way.
        if (g0 == OqaKind_JIS0208 || g0 == OqaKind_JIS0212)
            put(buffer, count, {0x1B, '(', 'B'});
        g0 = OqaKind_ASCII;
        g2 = 0;
        g1Kana = false;
        return *count - start;
    }
    if (k < 0 || c < 0)
        return 0;
    if (OqaIsISO8859Kind(k)) {
        const int f = iso8859Final(k - OqaKind_ISO8859);
        if (!f)
            return 0;
        // G2 is designated again only when the part changes; each character then follows the
        // single shift ESC N with its low 7 bits.
        if (g2 != k) {
            put(buffer, count, {0x1B, '.', f});
            g2 = k;
        }
        put(buffer, count, {0x1B, 'N', c & 0x7F});
    } else if (k == OqaKind_JIS0212 || (k >= OqaKind_JIS0208 && k <= OqaKind_Apple) ||
               (k == OqaKind_Raw && c > 0xFF)) {
        // JIS X 0212 has its own designation, and every other double-byte kind shares the JIS X
        // 0208 one; both bytes are written with bit 7 cleared.
        select(k == OqaKind_JIS0212 ? int(OqaKind_JIS0212) : int(OqaKind_JIS0208), buffer, count);
        put(buffer, count, {(c >> 8) & 0x7F, c & 0x7F});
    } else if (k == OqaKind_Kana) {
        // Accepts the Unicode form or the JIS X 0201 byte: U+FF71 and 0xB1 both write 0x31.
        const int b = (c >= 0xFF61 && c <= 0xFF9F ? c - 0xFEC0 : c) & 0x7F;
        if (kana == 1) {
            if (!g1Kana) {
                put(buffer, count, {0x1B, ')', 'I'});
                g1Kana = true;
            }
            if (!shifted) {
                put(buffer, count, {0x0E});
                shifted = true;
            }
        } else {
            select(OqaKind_Kana, buffer, count);
        }
        put(buffer, count, {b});
    } else if (k == OqaKind_Roman) {
        select(OqaKind_Roman, buffer, count);
        put(buffer, count, {c & 0x7F});
    } else if (c <= 0x7F && c != 0x0E && c != 0x0F && c != 0x1B) {
        select(OqaKind_ASCII, buffer, count);
        put(buffer, count, {c});
    }
    return *count - start;
}

int OqaKcvEncoder_EUC::encode(const CodeChar* rec, unsigned char* buffer, int* count)
{
    const int start = *count;
    const int k = rec->kind, c = rec->code;
    if (k < 0 || c < 0 || OqaIsISO8859Kind(k))
        return 0;
    if (k == OqaKind_Kana) {
        // Kana is written as 0x8E, then the byte with bit 7 set, from either its Unicode or its
        // JIS X 0201 form.
        put(buffer, count, {0x8E, ((c >= 0xFF61 && c <= 0xFF9F ? c - 0xFEC0 : c) & 0xFF) | 0x80});
    } else if (k == OqaKind_JIS0212) {
        put(buffer, count, {0x8F, ((c >> 8) & 0xFF) | 0x80, (c & 0xFF) | 0x80});
    } else if ((k >= OqaKind_JIS0208 && k <= OqaKind_Apple) || (k == OqaKind_Raw && c > 0xFF)) {
        if (c <= 0xFF)
            return 0; // an Apple single byte has no EUC-JP form
        put(buffer, count, {((c >> 8) & 0xFF) | 0x80, (c & 0xFF) | 0x80});
    } else {
        put(buffer, count, {c & 0xFF});
    }
    return *count - start;
}
