#pragma once
// Lookups in the character mapping tables and the Shift-JIS arithmetic.
// JIS codes are row x 256 + cell (both 0x21..0x7E), Shift-JIS codes lead x 256 + trail.
// Table lookups answer 1 when mapped, 0 when not, with the output set to the
// fallback (U+30FB towards Unicode, JIS 0x2126 towards JIS). The vendor lookups
// rewrite a record's code and kind and answer 1, or answer 0 and change nothing.

struct CodeChar;

// JIS X 0208 (Windows form) to Unicode; unmapped gives U+30FB.
int Oqa_JIS0208toUCS(int jis, int* ucs);
// Unicode to JIS X 0208, also accepting the JIS forms where they differ from
// the Windows ones; unmapped gives 0x2126.
int Oqa_UCStoJIS0208(int ucs, int* jis);
// JIS X 0212 to Unicode; unmapped gives U+30FB.
int Oqa_JIS0212toUCS(int jis, int* ucs);
// An ISO 8859 upper half (part 1..10) to Unicode, the byte given as 0x20..0x7F;
// unmapped gives U+30FB.
int Oqa_ISO8859toUCS(int part, int byte, int* ucs);

// The assigned set of JIS X 0208-1990, and the Shift-JIS images of it.
bool Oqa_IsAssignedJIS(int jis);
bool Oqa_IsAssignedSJIS(int sjis);

// JIS X 0208 Annex 1 arithmetic; -1 for input outside the ranges.
int Oqa_JIStoSJIS(int jis);
int Oqa_SJIStoJIS(int sjis);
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
