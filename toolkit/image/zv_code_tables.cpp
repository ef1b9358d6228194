/*
 * Converts character codes between Unicode, JIS X 0208, JIS X 0212, ISO 8859 upper halves,
 * Shift-JIS and the Windows and Apple vendor extensions. It does this by indexing or scanning the
 * generated tables, and by Shift-JIS arithmetic. Forward lookups index a table directly after
 * bounds checks. Reverse lookups either binary-search a sorted key array or scan the forward table
 * and turn the matching position back into a code. The vendor functions rewrite a CodeChar record
 * only on success, so a caller can try them one after another on the same record.
 */
#include "zv_code_tables.h"

#include "zv_code_converter.h"

#include <initializer_list>

namespace {
// Written to the output of the int lookups when a code is unmapped, matching the fallbacks the
// header promises.
constexpr int kNotFoundUCS = 0x30FB;
constexpr int kNotFoundJIS = 0x2126;

// Cells accepted by a row of a table (0 0 for a row it lacks).
struct CellRange
{
    // No accepted cell is 0, so callers test lo against 0 before the cell bounds to find a row the
    // table lacks.
    unsigned char lo, hi;
};

// Rows 0x30..0x6C take the full cell range 0x21..0x7E and the listed rows take narrower spans; any
// other row, negative rows included, returns {0, 0}.
CellRange jis0212Cells(int row)
{
    switch (row) {
    case 0x22:
        return {0x2F, 0x71};
    case 0x26:
        return {0x61, 0x7C};
    case 0x27:
        return {0x42, 0x7E};
    case 0x29:
        return {0x21, 0x50};
    case 0x2A:
    case 0x2B:
        return {0x21, 0x77};
    case 0x6D:
        return {0x21, 0x63};
    default:
        if (row >= 0x30 && row <= 0x6C)
            return {0x21, 0x7E};
        return {0, 0};
    }
}

bool inRanges(int cell, std::initializer_list<CellRange> ranges)
{
    for (const CellRange& r : ranges)
        if (cell >= r.lo && cell <= r.hi)
            return true;
    return false;
}

// Searches the arrays in order for a Unicode value; the position gives the code.
int searchTable(const int32_t* table, int size, int ucs)
{
    // Linear scan, so when a value appears twice the first position wins; -1 when absent.
    for (int i = 0; i < size; ++i)
        if (table[i] == ucs)
            return i;
    return -1;
}
} // namespace

int Oqa_UCStoJIS0208(int ucs, int* jis)
{
    if (ucs >= 0 && ucs <= 0xFFFF) {
        // Two-level lookup: the high byte picks a page slot (negative for a page with no mappings)
        // and the low byte indexes that page, so ucs 0x4E00 reads page slot [0x4E], entry 0.
        const int slot = OqaTbl_UCSPageSlot[ucs >> 8];
        if (slot >= 0) {
            const int j = OqaTbl_UCStoJIS0208[slot][ucs & 0xFF];
            if (j >= 0) {
                *jis = j;
                return 1;
            }
        }
    }
    *jis = kNotFoundJIS;
    return 0;
}

int Oqa_JIS0212toUCS(int jis, int* ucs)
{
    const int row = jis >> 8, cell = jis & 0xFF;
    const CellRange r = jis0212Cells(row);
    if (jis >= 0 && r.lo && cell >= r.lo && cell <= r.hi) {
        // The table starts at row 0x22 and cell 0x21, so JIS 0x3021 reads entry [0x0E][0].
        const int u = OqaTbl_JIS0212toUCS[row - 0x22][cell - 0x21];
        if (u >= 0) {
            *ucs = u;
            return 1;
        }
    }
    *ucs = kNotFoundUCS;
    return 0;
}

int Oqa_UCStoJIS0212(int ucs, int* jis)
{
    if (ucs >= 0 && ucs <= 0xFFFF) {
        // Lower-bound binary search, relying on the keys being ascending: lo ends at the first key
        // not below ucs, and the Value array holds the JIS code at that same position.
        int lo = 0, hi = OqaTbl_UCStoJIS0212Size;
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (OqaTbl_UCStoJIS0212Key[mid] < ucs)
                lo = mid + 1;
            else
                hi = mid;
        }
        if (lo < OqaTbl_UCStoJIS0212Size && OqaTbl_UCStoJIS0212Key[lo] == ucs) {
            *jis = OqaTbl_UCStoJIS0212Value[lo];
            return 1;
        }
    }
    *jis = kNotFoundJIS;
    return 0;
}

int Oqa_ISO8859toUCS(int part, int byte, int* ucs)
{
    if (byte >= 0x20 && byte <= 0x7F) {
        // Part 1 needs no table: byte + 0x80 is the Unicode value, so 0x20 gives U+00A0.
        if (part == 1) {
            *ucs = byte + 0x80;
            return 1;
        }
        // Parts 2..10 use slots 0..8 and parts 13..15 use slots 9..11; parts 11, 12 and anything
        // else get -1 and fall through to the fallback.
        const int slot = part >= 2 && part <= 10 ? part - 2 : part >= 13 && part <= 15 ? part - 4 : -1;
        if (slot >= 0) {
            const int u = OqaTbl_ISO8859toUCS[slot][byte - 0x20];
            if (u >= 0) {
                *ucs = u;
                return 1;
            }
        }
    }
    *ucs = kNotFoundUCS;
    return 0;
}

bool Oqa_IsAssignedJIS(int jis)
{
    if (jis < 0 || jis > 0xFFFF)
        return false;
    const int row = jis >> 8, cell = jis & 0xFF;
    // Cells outside 0x21..0x7E are refused for every row, so the row cases below only need their
    // upper or inner limits.
    if (cell < 0x21 || cell > 0x7E)
        return false;
    switch (row) {
    case 0x21:
        return true;
    case 0x22:
        return inRanges(cell,
                        {{0x21, 0x2E}, {0x3A, 0x41}, {0x4A, 0x50}, {0x5C, 0x6A}, {0x72, 0x79}, {0x7E, 0x7E}});
    case 0x23:
        return inRanges(cell, {{0x30, 0x39}, {0x41, 0x5A}, {0x61, 0x7A}});
    case 0x24:
        return cell <= 0x73;
    case 0x25:
        return cell <= 0x76;
    case 0x26:
        return inRanges(cell, {{0x21, 0x38}, {0x41, 0x58}});
    case 0x27:
        return inRanges(cell, {{0x21, 0x41}, {0x51, 0x71}});
    case 0x28:
        return cell <= 0x40;
    case 0x4F:
        return cell <= 0x53;
    case 0x74:
        return cell <= 0x26;
    default:
        // Rows 0x30..0x73 other than 0x4F are fully assigned; rows 0x29..0x2F and everything above
        // 0x74 are not.
        return row >= 0x30 && row <= 0x73;
    }
}

int Oqa_JIStoSJIS(int jis)
{
    const int row = jis >> 8, cell = jis & 0xFF;
    if (jis < 0 || row < 0x21 || row > 0x7E || cell < 0x21 || cell > 0x7E)
        return -1;
    // Two JIS rows share one lead byte, and rows from 0x5F on continue at 0xE0. For jis 0x2121,
    // lead is 0x22 / 2 + 0x70 = 0x81.
    const int lead = (row + 1) / 2 + (row <= 0x5E ? 0x70 : 0xB0);
    int trail;
    // Odd rows take trails 0x40..0x9E, skipping 0x7F (cell 0x5F gives 0x7E, cell 0x60 gives 0x80),
    // and even rows take 0x9F..0xFC. So 0x2121 gives 0x8140 and 0x2221 gives 0x819F.
    if (row & 1)
        trail = cell + (cell < 0x60 ? 0x1F : 0x20);
    else
        trail = cell + 0x7E;
    return lead << 8 | trail;
}

bool Oqa_IsAssignedSJIS(int sjis)
{
    // Codes SJIStoJIS rejects (it answers -1) and unassigned images both give false.
    const int jis = Oqa_SJIStoJIS(sjis);
    return jis >= 0 && Oqa_IsAssignedJIS(jis);
}

bool Oqa_ValidJIStoSJIS(int jis, int* sjis)
{
    *sjis = Oqa_IsAssignedJIS(jis) ? Oqa_JIStoSJIS(jis) : -1;
    return *sjis >= 0;
}

bool Oqa_ValidSJIStoJIS(int sjis, int* jis)
{
    const int j = Oqa_SJIStoJIS(sjis);
    *jis = j >= 0 && Oqa_IsAssignedJIS(j) ? j : -1;
    return *jis >= 0;
}

int Oqa_NECtoUCS(CodeChar* rec)
{
    const int c = rec->code;
    // The NEC range holds 0x879C - 0x8740 + 1 = 93 codes, the size Oqa_UCStoNEC scans.
    if (c < 0x8740 || c > 0x879C)
        return 0;
    const int u = OqaTbl_NECtoUCS[c - 0x8740];
    // A negative table entry marks an unmapped code; the record is then left as it was.
    if (u < 0)
        return 0;
    rec->code = u;
    rec->kind = OqaKind_NEC;
    return 1;
}

int Oqa_NECIBMtoUCS(CodeChar* rec)
{
    const int c = rec->code;
    int u = -1;
    // Each of these leads covers trails 0x40..0xFC, 189 positions, the count the reverse search
    // scans.
    if (c >= 0xED40 && c <= 0xEDFC)
        u = OqaTbl_NECIBMtoUCS[0][c - 0xED40];
    else if (c >= 0xEE40 && c <= 0xEEFC)
        u = OqaTbl_NECIBMtoUCS[1][c - 0xEE40];
    if (u < 0)
        return 0;
    rec->code = u;
    rec->kind = OqaKind_NECIBM;
    return 1;
}

int Oqa_IBMtoUCS(CodeChar* rec)
{
    const int c = rec->code;
    int u = -1;
    // Leads 0xFA and 0xFB have 189 positions each; lead 0xFC has only trails 0x40..0x4B, 12
    // positions.
    if (c >= 0xFA40 && c <= 0xFAFC)
        u = OqaTbl_IBMtoUCS_FA[c - 0xFA40];
    else if (c >= 0xFB40 && c <= 0xFBFC)
        u = OqaTbl_IBMtoUCS_FB[c - 0xFB40];
    else if (c >= 0xFC40 && c <= 0xFC4B)
        u = OqaTbl_IBMtoUCS_FC[c - 0xFC40];
    if (u < 0)
        return 0;
    rec->code = u;
    rec->kind = OqaKind_IBM;
    return 1;
}

int Oqa_UCStoNEC(CodeChar* rec)
{
    // A negative code would match the -1 entries that mark unmapped positions, so it is refused
    // before any search.
    if (rec->code < 0)
        return 0;
    const int i = searchTable(OqaTbl_NECtoUCS, 93, rec->code);
    if (i < 0)
        return 0;
    // The table position is the offset from the first code, so position 0 gives 0x8740.
    rec->code = 0x8740 + i;
    rec->kind = OqaKind_NEC;
    return 1;
}

int Oqa_UCStoNECIBM(CodeChar* rec)
{
    if (rec->code < 0)
        return 0;
    int i = searchTable(OqaTbl_NECIBMtoUCS[0], 189, rec->code);
    // code is kept only when i >= 0; otherwise the second search replaces both, so a value present
    // in both tables resolves to lead 0xED.
    int code = 0xED40 + i;
    if (i < 0) {
        i = searchTable(OqaTbl_NECIBMtoUCS[1], 189, rec->code);
        code = 0xEE40 + i;
    }
    if (i < 0)
        return 0;
    rec->code = code;
    rec->kind = OqaKind_NECIBM;
    return 1;
}

int Oqa_UCStoIBM(CodeChar* rec)
{
    if (rec->code < 0)
        return 0;
    int code = -1;
    // Tables are tried FA, FB, FC in order, so a value present in more than one resolves to the
    // lowest lead.
    int i = searchTable(OqaTbl_IBMtoUCS_FA, 189, rec->code);
    if (i >= 0) {
        code = 0xFA40 + i;
    } else if ((i = searchTable(OqaTbl_IBMtoUCS_FB, 189, rec->code)) >= 0) {
        code = 0xFB40 + i;
    } else if ((i = searchTable(OqaTbl_IBMtoUCS_FC, 12, rec->code)) >= 0) {
        code = 0xFC40 + i;
    }
    if (code < 0)
        return 0;
    rec->code = code;
    rec->kind = OqaKind_IBM;
    return 1;
}

bool Oqa_IsWindowsDuplicate(int c)
{
    // A pure range test; inside leads 0xFA and 0xFB, trail 0x7F is excluded.
    return (c >= 0x8790 && c <= 0x8792) || (c >= 0x8795 && c <= 0x8797) || (c >= 0x879A && c <= 0x879C) ||
           c == 0xEEF9 || (c >= 0xFA40 && c <= 0xFAFC && c != 0xFA7F) ||
           (c >= 0xFB40 && c <= 0xFBFC && c != 0xFB7F) || (c >= 0xFC40 && c <= 0xFC4B);
}

int Oqa_WindowsStandard(int sjis)
{
    // Linear scan of (Windows code, standard code) pairs; the first pair whose first element
    // matches wins.
    for (const auto& pair : OqaTbl_WindowsStandard)
        if (pair[0] == sjis)
            return pair[1];
    return -1;
}

bool Oqa_IsWindowsVendor(int c)
{
    return (c >= 0x8740 && c <= 0x879C) || (c >= 0xED40 && c <= 0xEEFC) || (c >= 0xFA40 && c <= 0xFC4B);
}

namespace {
constexpr int kAppleLeads[7] = {0x85, 0x86, 0x87, 0x88, 0xEB, 0xEC, 0xED};
constexpr int kSeveral = -3;
} // namespace

int Oqa_AppleValue(int c)
{
    // The single bytes 0xFD..0xFF are handled first, since as two-byte codes their trail lies
    // above 0xFC and the test below would reject them.
    switch (c) {
    case 0xFD:
        return 0x00A9;
    case 0xFE:
        return 0x2122;
    case 0xFF:
        return 0x2026;
    default:
        break;
    }
    const int lead = c >> 8, trail = c & 0xFF;
    if (c < 0 || c > 0xFFFF || trail < 0x40 || trail > 0xFC)
        return -1;
    // The lead's position in kAppleLeads picks the table row and trail - 0x40 picks the column, so
    // 0x8540 reads [0][0]. Any table value, -3 included, is returned as it stands.
    for (int i = 0; i < 7; ++i)
        if (kAppleLeads[i] == lead)
            return OqaTbl_AppleToUCS[i][trail - 0x40];
    return -1;
}

int Oqa_AppletoUCS(CodeChar* rec)
{
    const int v = Oqa_AppleValue(rec->code);
    // A multi-character code keeps its Shift-JIS code and only its kind changes; the answer 2
    // tells it apart from a mapping.
    if (v == kSeveral) {
        rec->kind = OqaKind_Several;
        return 2;
    }
    if (v < 0)
        return 0;
    rec->code = v;
    rec->kind = OqaKind_Apple;
    return 1;
}

int Oqa_UCStoApple(CodeChar* rec)
{
    const int u = rec->code;
    if (u < 0)
        return 0;
    // The single bytes are checked first, so a value they produce gives the one-byte code. Entries
    // of -3 never match, because u is not negative.
    for (int c = 0xFD; c <= 0xFF; ++c)
        if (Oqa_AppleValue(c) == u) {
            rec->code = c;
            rec->kind = OqaKind_Apple;
            return 1;
        }
    for (int i = 0; i < 7; ++i)
        for (int t = 0; t < 189; ++t)
            if (OqaTbl_AppleToUCS[i][t] == u) {
                // Rebuilds the code from the table position: row i = 4 and t = 0 give 0xEB40.
                rec->code = kAppleLeads[i] << 8 | (t + 0x40);
                rec->kind = OqaKind_Apple;
                return 1;
            }
    return 0;
}

int Oqa_AppleStandard(int c)
{
    switch (c) {
    case 0xFF:
        return 0x8163;
    case 0x8645:
        return 0x828D;
    case 0x864B:
        return 0x8287;
    case 0x8650:
        return 0x828C;
    default:
        return -1;
    }
}

int Oqa_HanToZen(int half, bool hiragana)
{
    if (half < 0xFF61 || half > 0xFF9F)
        return -1;
    // half - 0xFF60 gives index 1 for U+FF61; entry 0 is never read, because the range check
    // rejects U+FF60.
    return (hiragana ? OqaTbl_HanToZenHira : OqaTbl_HanToZenKata)[half - 0xFF60];
}

int Oqa_HanToZenMarked(int half, int mark, bool hiragana)
{
    if (half < 0xFF61 || half > 0xFF9F || (mark != 0xFF9E && mark != 0xFF9F))
        return -1;
    const int i = half - 0xFF60;
    // A per-kana flag from the voiced or semi-voiced string. 'Y' means the marked form follows the
    // plain one in Unicode; 'V', 'W' and 'O' give fixed code points; anything else does not
    // combine.
    const char flag = (mark == 0xFF9E ? OqaStr_HanVoiced : OqaStr_HanSemiVoiced)[i];
    const int full = Oqa_HanToZen(half, hiragana);
    switch (flag) {
    case 'Y':
        // A voiced mark adds 1 and a semi-voiced mark adds 2, so a kana at F becomes F + 1 or F +
        // 2.
        return full + (mark == 0xFF9E ? 1 : 2);
    case 'V':
        return hiragana ? 0x3094 : 0x30F4;
    case 'W':
        return hiragana ? -1 : 0x30F7; // no hiragana form
    case 'O':
        return hiragana ? -1 : 0x30FA;
    default:
        return -1;
    }
}
