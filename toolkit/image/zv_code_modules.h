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
};

// JIS (X 0201, X 0208, X 0212, ISO 8859 upper halves) to Unicode. Mode 1 also
// maps the NEC row 13 and the NEC-selected IBM rows 0x79..0x7C in JIS form.
class Oqa_JIStoUCS : public OqaConvModule
{
public:
    explicit Oqa_JIStoUCS(int m = 1) : mode(m) {}
    CodeChar* convert(CodeChar* rec) override;

private:
    int32_t mode;
};

// Windows Shift-JIS (code page 932) to Unicode. Codes that Windows maps to the
// same Unicode as another code keep their own code as round-trip code.
class Oqa_SJISNtoUCS : public OqaConvModule
{
public:
    CodeChar* convert(CodeChar* rec) override;
};

// Unicode to Windows Shift-JIS: JIS X 0208 first, then the NEC special
// characters, the NEC-selected IBM and the IBM extensions. With mode 1 a
// remembered duplicate Windows code is written back as it was.
class Oqa_UCStoSJISN : public OqaConvModule
{
public:
    explicit Oqa_UCStoSJISN(int m = 0) : mode(m) {}
    CodeChar* convert(CodeChar* rec) override;

private:
    int32_t mode;
};

// Writes records as Shift-JIS bytes.
class OqaKcvEncoder_SJIS : public OqaKcvEncoder
{
public:
    int getMaxOutput() const override { return 2; }
    int encode(const CodeChar* rec, unsigned char* buffer, int* count) override;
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
