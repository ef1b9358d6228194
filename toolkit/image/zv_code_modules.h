#pragma once
// Converter modules and encoders that run behind the decoders of
// zv_code_converter.h. Modules pass records of negative kind through
// unchanged and turn what they cannot map into invalid records.

#include "zv_code_converter.h"

// EUC-JP to JIS: a code above 0xFF loses its high bits.
class Oqa_EUCtoJIS : public OqaConvModule
{
public:
    CodeChar* convert(CodeChar* rec) override;
    bool isStateless() const override { return true; }
};

// JIS (X 0201, X 0208, X 0212, ISO 8859 upper halves) to Unicode. Mode 1 also
// maps the NEC row 13 and the NEC-selected IBM rows 0x79..0x7C in JIS form,
// mode 2 the Apple extensions in JIS form (kind 8, or kind -3 with the Apple
// Shift-JIS code for a code standing for several characters).
class Oqa_JIStoUCS : public OqaConvModule
{
public:
    explicit Oqa_JIStoUCS(int m = 1) : mode(m) {}
    CodeChar* convert(CodeChar* rec) override;
    bool isStateless() const override { return true; }

private:
    int32_t mode;
};

// Windows Shift-JIS (code page 932) to Unicode. Codes that Windows maps to the
// same Unicode as another code keep their own code as round-trip code.
class Oqa_SJISNtoUCS : public OqaConvModule
{
public:
    CodeChar* convert(CodeChar* rec) override;
    bool isStateless() const override { return true; }
};

// Unicode to Windows Shift-JIS: JIS X 0208 first, then the NEC special
// characters, the NEC-selected IBM and the IBM extensions. With mode 1 a
// remembered duplicate Windows code is written back as it was.
class Oqa_UCStoSJISN : public OqaConvModule
{
public:
    explicit Oqa_UCStoSJISN(int m = 0) : mode(m) {}
    CodeChar* convert(CodeChar* rec) override;
    bool isStateless() const override { return true; }

private:
    int32_t mode;
};

// Writes records as Shift-JIS bytes.
class OqaKcvEncoder_SJIS : public OqaKcvEncoder
{
public:
    int getMaxOutput() const override { return 2; }
    int encode(const CodeChar* rec, unsigned char* buffer, int* count) override;
    bool isStateless() const override { return true; }
};

// Writes records as UCS-4 (mode 0), UTF-7 (7), UTF-8 (8) or UTF-16 (16).
// Byte order 0 and 2 big-endian, 1 and 3 little-endian. UTF-16 and UCS-4 write
// a byte-order mark before the first unit unless it is marked as written.
class OqaKcvEncoder_UCS : public OqaKcvEncoder
{
public:
    explicit OqaKcvEncoder_UCS(int m = 16, int byteOrder = 0, bool markWritten = false)
        : mode(m), order(byteOrder), markDone(markWritten ? 1 : 0)
    {
    }
    int getMaxOutput() const override { return 8; }
    int encode(const CodeChar* rec, unsigned char* buffer, int* count) override;
    // UTF-8 always; UTF-16 and UCS-4 once the mark is written; UTF-7 never (its runs).
    bool isStateless() const override { return mode == 8 || ((mode == 16 || mode == 0) && markDone); }

    void setMode(int m) { mode = m; }
    int getMode() const { return mode; }
    void setByteOrder(int o) { order = o; }
    int getByteOrder() const { return order; }
    void setMarkWritten(bool written) { markDone = written ? 1 : 0; }
    bool getMarkWritten() const { return markDone != 0; }

private:
    void put16(unsigned char* out, int* n, int unit) const;
    void put32(unsigned char* out, int* n, uint32_t unit) const;
    void addBits(unsigned char* out, int* n, int unit);
    void closeRun(unsigned char* out, int* n);

    int32_t bits = 0; // UTF-7 bits not yet written
    int32_t bitCount = 0;
    int32_t runOpen = 0; // a UTF-7 base64 run is open
    int32_t mode;
    int32_t order;
    int32_t markDone;
};

// Apple Shift-JIS (MacJapanese) to Unicode: the Apple extensions first (kind 8,
// or kind -3 with the Apple code kept for a code standing for several Unicode
// characters), then the single bytes, then the standard double-byte codes.
// Every Apple code is kept as round-trip code.
class Oqa_SJISAtoUCS : public OqaConvModule
{
public:
    CodeChar* convert(CodeChar* rec) override;
    bool isStateless() const override { return true; }
};

// Unicode to JIS: ASCII (kind 1), U+00A5 and U+203E as JIS X 0201 Roman
// (kind 2), half-width katakana (kind 3), JIS X 0208 (kind 4), JIS X 0212
// (kind 9), then with mode bit 1 the NEC row 13 and the NEC-selected IBM rows
// in JIS form (kinds 5, 6) and with mode bit 2 the Apple extensions in JIS form
// (kind 8). What none of them holds becomes invalid with the code 0x2126.
class Oqa_UCStoJIS : public OqaConvModule
{
public:
    enum
    {
        Vendor = 1,
        Apple = 2
    };
    explicit Oqa_UCStoJIS(int m = 0) : mode(m) {}
    CodeChar* convert(CodeChar* rec) override;
    bool isStateless() const override { return true; }

private:
    int32_t mode;
};

// Unicode to Apple Shift-JIS. A remembered Apple code (including one that
// stands for several characters, kind -3) is written back as it was; otherwise
// the order of Oqa_UCStoSJISN with the Apple extensions in place of the Windows ones.
class Oqa_UCStoSJISA : public OqaConvModule
{
public:
    CodeChar* convert(CodeChar* rec) override;
    bool isStateless() const override { return true; }
};

// JIS to EUC-JP: a code above 0xFF gets its high bits set.
class Oqa_JIStoEUC : public OqaConvModule
{
public:
    CodeChar* convert(CodeChar* rec) override;
    bool isStateless() const override { return true; }
};

// Shift-JIS as decoded to standard Shift-JIS: the duplicate Windows codes
// with a standard equivalent become that code, every other Windows extension
// and every unassigned double-byte code becomes invalid, assigned codes kind 4.
class Oqa_SJISNtoSJIS : public OqaConvModule
{
public:
    CodeChar* convert(CodeChar* rec) override;
    bool isStateless() const override { return true; }
};

// The same for Apple Shift-JIS: 0xFF, 0x8645, 0x864B and 0x8650 become their
// standard codes, every other Apple code becomes invalid.
class Oqa_SJISAtoSJIS : public OqaConvModule
{
public:
    CodeChar* convert(CodeChar* rec) override;
    bool isStateless() const override { return true; }
};

// Rewrites the line ends CR, LF and CR LF as CR (flag 1), LF (flag 2) or
// CR LF (both flags); with neither flag, as LF. A CR is held until the next
// record shows whether an LF follows; the end of input writes it.
class Oqa_NewLine : public OqaConvModule
{
public:
    enum
    {
        CR = 1,
        LF = 2,
        CRLF = 3
    };
    explicit Oqa_NewLine(int f = LF) : flags(f) {}
    int getExpansion() const override { return 3; } // a held CR as CR LF, then the record
    CodeChar* convert(CodeChar* rec) override;

private:
    void lineEnd(CodeChar** out, int kind) const;
    int32_t flags;
    bool pendingCR = false;
    int32_t pendingKind = 0;
};

// Half-width katakana U+FF61..U+FF9F to full-width katakana (mode 0) or
// hiragana (mode 1), joining a following voiced or semi-voiced sound mark into
// one character. A kana that can take a mark is held until the next record;
// the end of input writes it.
class Oqa_HANtoZEN : public OqaConvModule
{
public:
    explicit Oqa_HANtoZEN(int m = 0) : mode(m) {}
    int getExpansion() const override { return 2; } // a held kana, then the record
    CodeChar* convert(CodeChar* rec) override;

private:
    int32_t mode;
    int32_t pending = -1; // held half-width code
    int32_t pendingSource = 0;
};

// Filters: the records they refuse become invalid, everything else passes.
// Unassigned JIS X 0208 codes of the kinds 4 to 8.
class Oqa_JIS0208Check : public OqaConvModule
{
public:
    CodeChar* convert(CodeChar* rec) override;
    bool isStateless() const override { return true; }
};
// JIS X 0212 records.
class Oqa_NoJIS0212 : public OqaConvModule
{
public:
    CodeChar* convert(CodeChar* rec) override;
    bool isStateless() const override { return true; }
};
// Half-width katakana: kind 3 and U+FF61..U+FF9F.
class Oqa_NoHankaku : public OqaConvModule
{
public:
    CodeChar* convert(CodeChar* rec) override;
    bool isStateless() const override { return true; }
};
// Unicode characters outside JIS X 0208 other than codes up to 0x7E and U+00A5.
class Oqa_JIS0208Only : public OqaConvModule
{
public:
    CodeChar* convert(CodeChar* rec) override;
    bool isStateless() const override { return true; }
};
// ISO 8859 records; with keepLatin1Greek, ISO 8859-1 and -7 pass.
class Oqa_NoISO8859 : public OqaConvModule
{
public:
    explicit Oqa_NoISO8859(bool keepLatin1Greek = false) : keep(keepLatin1Greek) {}
    CodeChar* convert(CodeChar* rec) override;
    bool isStateless() const override { return true; }

private:
    bool keep;
};

// Writes records as ISO-2022-JP. Kana: ESC ( I (kana mode 0), or ESC ) I once
// and SO ... SI (kana mode 1). JIS X 0208 is designated by ESC $ B (kanji
// escape 0), ESC $ @ (1) or ESC $ ( B (2); JIS X 0212 by ESC $ ( D; the
// ISO 8859 parts by ESC . F into G2, each character after ESC N. The end of
// input writes SI when shifted out, then ESC ( B when a double-byte set is in
// G0, and starts afresh. The bytes ESC, SO and SI as characters are not written.
class OqaKcvEncoder_JIS : public OqaKcvEncoder
{
public:
    explicit OqaKcvEncoder_JIS(int kanaMode = 0, int kanjiEscape = 0) : kana(kanaMode), kanji(kanjiEscape) {}
    int getMaxOutput() const override { return 8; }
    int encode(const CodeChar* rec, unsigned char* buffer, int* count) override;

private:
    void select(int set, unsigned char* out, int* n);
    void shiftIn(unsigned char* out, int* n);

    int32_t kana;
    int32_t kanji;
    int32_t g0 = OqaKind_ASCII; // the set designated to G0
    int32_t g2 = 0;             // the ISO 8859 kind designated to G2, 0 for none
    bool g1Kana = false;        // katakana designated to G1
    bool shifted = false;       // SO in effect
};

// Writes records as EUC-JP: katakana as 0x8E and the byte, kinds 4 to 8 (and
// kind 0 above 0xFF) as two bytes, JIS X 0212 as 0x8F and two bytes, other
// kinds one byte. ISO 8859 records and Apple single bytes write nothing.
class OqaKcvEncoder_EUC : public OqaKcvEncoder
{
public:
    int getMaxOutput() const override { return 3; }
    int encode(const CodeChar* rec, unsigned char* buffer, int* count) override;
};
