#pragma once
// The character-code converter: a pipeline of a decoder, a chain of modules
// and an encoder that turns a byte stream of one Japanese or Unicode code into
// bytes of another, one input byte at a time. Parts keep their state between
// bytes, so a character may arrive over several calls. Nothing is reported:
// what cannot be decoded or mapped becomes an invalid record, which encoders skip.

#include <cstddef>
#include <cstdint>

// Record kinds (CodeChar::kind). ISO 8859 parts are OqaKind_ISO8859 + 1..10.
enum OqaKind : int32_t
{
    OqaKind_Several = -3, // an Apple character standing for several Unicode characters
    OqaKind_Invalid = -2, // invalid input; the code holds the offending bytes
    OqaKind_End = -1,     // end of input
    OqaKind_Raw = 0,      // double-byte code as decoded, or a code point from the UCS decoder
    OqaKind_ASCII = 1,
    OqaKind_Roman = 2,   // JIS X 0201 Roman
    OqaKind_Kana = 3,    // JIS X 0201 half-width katakana
    OqaKind_JIS0208 = 4, // JIS X 0208, or the result of a table mapping
    OqaKind_NEC = 5,     // NEC special characters, Shift-JIS 0x8740..0x879C
    OqaKind_NECIBM = 6,  // NEC-selected IBM extensions, Shift-JIS 0xED40..0xEEFC
    OqaKind_IBM = 7,     // IBM extensions, Shift-JIS 0xFA40..0xFC4B
    OqaKind_Apple = 8,   // MacJapanese extensions
    OqaKind_JIS0212 = 9,
    OqaKind_ISO8859 = 885900
};

// True for the kinds 885901..885915 of the ISO 8859 upper halves.
inline bool OqaIsISO8859Kind(int kind)
{
    return kind > OqaKind_ISO8859 && kind <= OqaKind_ISO8859 + 15;
}

// One character record. Records form singly linked lists; deleting a record
// deletes the rest of its list too.
struct CodeChar
{
    CodeChar* next = nullptr;
    int32_t code = 0;
    int32_t sourceCode = 0;    // the code as the decoder produced it
    int32_t roundTripCode = 0; // a Windows Shift-JIS code kept for a faithful return trip
    int32_t kind = 0;

    CodeChar(int32_t c, int32_t k) : code(c), sourceCode(c), kind(k) {}
    ~CodeChar();
    CodeChar(const CodeChar&) = delete;
    CodeChar& operator=(const CodeChar&) = delete;

    // Appends the list tail at the end of this list.
    void append(CodeChar* tail);
    // A deep copy of this list.
    CodeChar* copyList() const;

    // Records are taken from a per-thread free list (plain new/delete under the sanitizers).
    static void* operator new(size_t size);
    static void operator delete(void* p);
};

// Appends rec at the end of the list *head (which may be empty); returns rec.
CodeChar* OqaAppend(CodeChar** head, CodeChar* rec);

// Turns each input byte (0..255, or -1 for end of input) into a list of records.
class OqaKcvDecoder
{
public:
    virtual ~OqaKcvDecoder() = default;
    // Maximum records per input byte.
    virtual int getMaxOutput() const { return 1; }
    // The records for this byte (null for none); the caller owns them.
    virtual CodeChar* decode(int byte) = 0;
    // For the converter's block path: splits the bytes [in, in + n) into whole characters,
    // each of which decode() would turn into exactly one record that depends on its bytes
    // alone, and writes for each its key (0..0xFFFF, one per distinct byte sequence) and its
    // length into keys and lengths (room for max of each). Stops before anything else (and
    // at once while a character is pending). Answers the number of characters; 0 by default.
    virtual size_t splitPlain(const unsigned char* in, size_t n, uint16_t* keys, uint8_t* lengths, size_t max)
    {
        (void)in, (void)n, (void)keys, (void)lengths, (void)max;
        return 0;
    }
};

// Writes records as bytes.
class OqaKcvEncoder
{
public:
    virtual ~OqaKcvEncoder() = default;
    // Maximum bytes per record.
    virtual int getMaxOutput() const = 0;
    // Writes the record at buffer + *count, advances *count and returns the
    // number of bytes written. The buffer holds at least getMaxOutput() bytes from there.
    virtual int encode(const CodeChar* rec, unsigned char* buffer, int* count) = 0;
    // Whether the bytes of every record depend on that record alone from now on.
    virtual bool isStateless() const { return false; }
};

// Rewrites records from one character set to another.
class OqaConvModule
{
public:
    virtual ~OqaConvModule() = default;
    // Records out per record in.
    virtual int getExpansion() const { return 1; }
    // Takes the record over and returns the records it becomes (possibly the same one).
    virtual CodeChar* convert(CodeChar* rec) = 0;
    // Whether what a record becomes depends on that record alone.
    virtual bool isStateless() const { return false; }
};

// A decoder, a chain of modules and an encoder. Owns its parts from their
// installation until clear().
class CodeConverter
{
public:
    CodeConverter() { init(); }
    ~CodeConverter() { clear(); }
    CodeConverter(const CodeConverter&) = delete;
    CodeConverter& operator=(const CodeConverter&) = delete;

    // Decoder, chain and encoder null (nothing is deleted).
    void init();
    // Install a part and return the previous one, which is not deleted.
    OqaKcvDecoder* setDecoder(OqaKcvDecoder* decoder);
    OqaKcvEncoder* setEncoder(OqaKcvEncoder* encoder);
    // Appends a module at the end of the chain: 0, or -1 for a null module.
    int addModule(OqaConvModule* module);
    // Decoder maximum x modules' expansion x encoder maximum; 0 without decoder or encoder.
    int getMaxOutputSize() const;
    // Converts one byte (0..255, or -1 for end of input) and writes the result at
    // output + *count, never past output + capacity; a record whose bytes would
    // not fit is dropped. Returns the bytes written, or -1 without decoder or encoder.
    int convert(int byte, unsigned char* output, int* count, int capacity);
    // Converts n bytes (never the end of input) with the same result as convert() byte by
    // byte. Runs of characters whose output depends on their bytes alone (a decoder that
    // splits them, modules and encoder without state) are written from a table of the
    // results met so far, without a call into the parts per byte. Installing a part empties
    // the table; a part's settings must not change behind the converter's back.
    int convertBlock(const unsigned char* in, size_t n, unsigned char* output, int* count, int capacity);
    // Deletes decoder, modules and encoder.
    void clear();

private:
    struct ModuleNode
    {
        OqaConvModule* module;
        ModuleNode* next;
    };

    void runChain(CodeChar* rec, ModuleNode* node, unsigned char* output, int* count, int capacity);
    void encodeOne(CodeChar* rec, unsigned char* output, int* count, int capacity);

    // The output of one character of the block path: up to 15 bytes, length -1 while unknown.
    struct PlainResult
    {
        int8_t length;
        unsigned char bytes[15];
    };
    bool chainIsStateless() const;
    void forgetPlainResults();
    const PlainResult& plainResult(uint16_t key, const unsigned char* bytes, int length);

    OqaKcvDecoder* decoder;
    ModuleNode* chain;
    OqaKcvEncoder* encoder;
    int encoderMax;                    // the encoder's bytes per record, kept from setEncoder
    PlainResult* plainTable = nullptr; // 65536 entries once the block path ran
};

// Shift-JIS: single bytes, half-width katakana and double-byte codes (kind 0).
class OqaKcvDecoder_SJIS : public OqaKcvDecoder
{
public:
    CodeChar* decode(int byte) override;
    size_t splitPlain(const unsigned char* in, size_t n, uint16_t* keys, uint8_t* lengths,
                      size_t max) override;

private:
    int lead = -1;
};

// EUC-JP: ASCII, katakana after 0x8E, JIS X 0212 after 0x8F, double-byte codes (kind 0).
class OqaKcvDecoder_EUC : public OqaKcvDecoder
{
public:
    CodeChar* decode(int byte) override;

private:
    int first = 0;
    int second = 0;
    int stage = 0;
};

// ISO-2022 decoder with the designations G0..G3, the sets invoked into GL and
// GR, single shifts, and the escapes of ISO-2022-JP, -JP-1 and -JP-2.
class OqaKcvDecoder_JIS : public OqaKcvDecoder
{
public:
    OqaKcvDecoder_JIS() { reset(); }
    CodeChar* decode(int byte) override;

private:
    void reset();
    void decodeByte(int byte, CodeChar** out);
    void escapeByte(int byte, CodeChar** out);
    void designate(int g, int kind);
    void endSingleShift();

    int g[4];
    int gl, gr;
    int savedGL, savedGR;
    bool shiftGL, shiftGR; // a single shift is in effect
    unsigned char esc[4];
    int escLen;
    int firstByte; // pending first byte of a double-byte character, -1 for none
};

// UTF-16, UTF-8, UTF-7 and UCS-4 (the mode 16, 8, 7 or 0). Byte order setting:
// 0 big-endian until a byte-order mark says otherwise, 1 little-endian likewise,
// 2 big-endian fixed, 3 little-endian fixed. Code points come out as kind 0.
class OqaKcvDecoder_UCS : public OqaKcvDecoder
{
public:
    explicit OqaKcvDecoder_UCS(int mode = 16, int byteOrder = 0);
    CodeChar* decode(int byte) override;

    int getMode() const { return mode; }
    int getByteOrder() const { return order; }

private:
    void reset();
    void emitUnit16(int unit, CodeChar** out);
    void decodeUTF16(int byte, CodeChar** out);
    void decodeUTF8(int byte, CodeChar** out);
    void decodeUTF7(int byte, CodeChar** out);
    void decodeUCS4(int byte, CodeChar** out);
    void endOfInput(CodeChar** out);

    int mode;
    int order;   // the setting
    bool little; // current byte order
    bool markExpected;
    int highSurrogate; // waiting high surrogate, -1 for none
    uint32_t unit;     // bytes gathered so far
    int unitBytes;
    int utf8Left;  // continuation bytes still expected
    bool utf7Run;  // inside a base64 run
    bool utf7Plus; // the run has just been opened by a plus
    uint32_t utf7Bits;
    int utf7BitCount;
};
