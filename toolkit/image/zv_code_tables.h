#pragma once
// Lookups in the character mapping tables and the Shift-JIS arithmetic.
// JIS codes are row x 256 + cell (both 0x21..0x7E), Shift-JIS codes lead x 256 + trail.
// Table lookups answer 1 when mapped, 0 when not, with the output set to the
// fallback (U+30FB towards Unicode, JIS 0x2126 towards JIS). The vendor lookups
// rewrite a record's code and kind and answer 1, or answer 0 and change nothing.

#include "zv_code_tables_data.h"

struct CodeChar;

// JIS X 0208 (Windows form) to Unicode; unmapped gives U+30FB. The table holds
// -1 outside the cells each row accepts, so the row and cell bounds suffice here.
inline int Oqa_JIS0208toUCS(int jis, int* ucs)
{
    const unsigned row = unsigned(jis >> 8) - 0x21u, cell = unsigned(jis & 0xFF) - 0x21u;
    if (jis >= 0 && row <= 0x74u - 0x21u && cell < 94u) {
        const int u = OqaTbl_JIS0208toUCS[row][cell];
        if (u >= 0) {
            *ucs = u;
            return 1;
        }
    }
    *ucs = 0x30FB;
    return 0;
}
// Unicode to JIS X 0208, also accepting the JIS forms where they differ from
// the Windows ones; unmapped gives 0x2126.
int Oqa_UCStoJIS0208(int ucs, int* jis);
// JIS X 0212 to Unicode; unmapped gives U+30FB.
int Oqa_JIS0212toUCS(int jis, int* ucs);
// Unicode to JIS X 0212; unmapped gives 0x2126.
int Oqa_UCStoJIS0212(int ucs, int* jis);
// An ISO 8859 upper half (part 1..10, 13..15) to Unicode, the byte given as
// 0x20..0x7F; unmapped gives U+30FB.
int Oqa_ISO8859toUCS(int part, int byte, int* ucs);

// The assigned set of JIS X 0208-1990, and the Shift-JIS images of it.
bool Oqa_IsAssignedJIS(int jis);
bool Oqa_IsAssignedSJIS(int sjis);

// JIS X 0208 Annex 1 arithmetic; -1 for input outside the ranges.
int Oqa_JIStoSJIS(int jis);
inline int Oqa_SJIStoJIS(int sjis)
{
    const int lead = sjis >> 8, trail = sjis & 0xFF;
    if (sjis < 0 || lead < 0x81 || lead > 0xEF || (lead > 0x9F && lead < 0xE0) || trail < 0x40 ||
        trail > 0xFC || trail == 0x7F)
        return -1;
    // Each lead byte covers two rows: trails 0x40..0xFC without 0x7F are 188 cells.
    const int pair = lead - (lead >= 0xE0 ? 0xC1 : 0x81);
    int t = trail - 0x40 - (trail > 0x7F ? 1 : 0);
    const int second = t >= 94 ? 1 : 0;
    t -= 94 * second;
    return (0x21 + 2 * pair + second) << 8 | (0x21 + t);
}

// The same, answering false (and -1) unless the code is assigned.
bool Oqa_ValidJIStoSJIS(int jis, int* sjis);
bool Oqa_ValidSJIStoJIS(int sjis, int* jis);

// Windows extensions of Shift-JIS: the record's code (a Shift-JIS code)
// becomes Unicode with the kind 5 (NEC), 6 (NEC-selected IBM) or 7 (IBM).
int Oqa_NECtoUCS(CodeChar* rec);
int Oqa_NECIBMtoUCS(CodeChar* rec);
int Oqa_IBMtoUCS(CodeChar* rec);
// The reverse searches: the record's code (Unicode) becomes the first Shift-JIS code of the table.
int Oqa_UCStoNEC(CodeChar* rec);
int Oqa_UCStoNECIBM(CodeChar* rec);
int Oqa_UCStoIBM(CodeChar* rec);

// True for the Windows codes whose Unicode value also belongs to another code:
// 0x8790..0x8792, 0x8795..0x8797, 0x879A..0x879C, 0xEEF9 and the IBM extensions.
bool Oqa_IsWindowsDuplicate(int sjis);
// The standard Shift-JIS code of a duplicate Windows code, or -1 where there is none.
int Oqa_WindowsStandard(int sjis);
// True for the Windows extension ranges: NEC 0x8740..0x879C, NEC-selected IBM
// 0xED40..0xEEFC and IBM 0xFA40..0xFC4B.
bool Oqa_IsWindowsVendor(int sjis);

// Apple (MacJapanese) extensions: the single bytes 0xFD..0xFF and the rows
// 0x85..0x88 and 0xEB..0xED outside JIS X 0208. The value of a code: its
// Unicode value, -3 when it stands for several Unicode characters, -1 when it
// is no Apple character.
int Oqa_AppleValue(int sjis);
// The record's code (Shift-JIS) becomes Unicode with kind 8 (answer 1); a code
// standing for several characters becomes kind -3 with its code kept (answer 2).
int Oqa_AppletoUCS(CodeChar* rec);
// The reverse search: the record's code (Unicode) becomes the first Apple code.
int Oqa_UCStoApple(CodeChar* rec);
// The standard Shift-JIS code of the Apple 0xFF, 0x8645, 0x864B and 0x8650, or -1.
int Oqa_AppleStandard(int sjis);

// Half-width katakana U+FF61..U+FF9F to full width: katakana (hiragana false)
// or hiragana; -1 outside the range. The sound marks give U+309B and U+309C.
int Oqa_HanToZen(int half, bool hiragana);
// The full-width character of a half-width kana joined with a following
// voiced (U+FF9E) or semi-voiced (U+FF9F) mark, or -1 when the mark does not combine.
int Oqa_HanToZenMarked(int half, int mark, bool hiragana);
