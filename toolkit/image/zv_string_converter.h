#pragma once
// The converter sets: one global object holds twelve conversion pipelines,
// each built on first use and kept for the whole run, and one output buffer
// shared by all of them. zv_UTF8Converter turns text of any code into UTF-8,
// zv_SJISConverter into Shift-JIS, zv_UniStrConverter into 16-bit codes.
// No end of input is ever sent: a character left incomplete at the end of one
// text stays pending in its pipeline and is completed by the next text.

#include <map>
#include <string>
#include <vector>

class CodeConverter;
class OqaKcvEncoder;
class zv_UniStr;

// The character code of a byte string.
using zv_StringCode = int;
enum : int
{
    zv_CODE_UTF16 = 0, // 16-bit units, low byte first
    zv_CODE_UTF8 = 1,
    zv_CODE_JIS = 2, // ISO-2022-JP
    zv_CODE_SJIS = 3,
    zv_CODE_EUC = 4
};

// The global converter object (zv_stringConverter). Owns its pipelines and buffer.
class zv_StringConverter
{
public:
    static const int SlotCount = 12;

    zv_StringConverter();
    ~zv_StringConverter();
    zv_StringConverter(const zv_StringConverter&) = delete;
    zv_StringConverter& operator=(const zv_StringConverter&) = delete;

    // The pipeline of a slot, built on first use; null for a slot out of range.
    CodeConverter* getSlot(int slot);
    // Appends the bytes that the slot makes of in to *out.
    void convert(int slot, const std::string& in, std::string* out);
    // Appends the 16-bit codes that the slot makes of in to *target (a UTF-16 pipeline).
    void convertCodes(int slot, const std::string& in, zv_UniStr* target);
    // Clears and deletes every built pipeline and the buffer.
    void teardown();

private:
    // Input bytes converted per call of the pipeline.
    static const int kChunk = 512;

    CodeConverter* slots[SlotCount];
    unsigned char* buffer;
    int capacity;
};

extern zv_StringConverter zv_stringConverter;

// Any code to UTF-8. Code 1 copies; 0, 2, 3, 4 convert; other codes leave *out alone.
struct zv_UTF8Converter
{
    static void convert(const std::string& in, std::string* out, zv_StringCode code);
};

// Any code to Shift-JIS. Code 3 copies; 0, 1, 2, 4 convert; other codes leave *out alone.
struct zv_SJISConverter
{
    static void convert(const std::string& in, std::string* out, zv_StringCode code);
};

// UTF-8, JIS, Shift-JIS and EUC-JP to 16-bit codes appended to target; other codes do nothing.
struct zv_UniStrConverter
{
    static void convert(const std::string& in, zv_StringCode code, zv_UniStr* target);
};

// A new encoder for the code: 0 UTF-16, 1 UTF-8 (little-endian, no byte-order
// mark), 3 Shift-JIS; null for any other code. The caller owns it.
OqaKcvEncoder* zv_CreateEncoder(zv_StringCode code);

// The interned strings (zv_internedStrings): NUL-terminated copies that stay
// valid for the whole run, one per distinct text.
class zv_InternedStrings
{
public:
    zv_InternedStrings() = default;
    ~zv_InternedStrings();
    zv_InternedStrings(const zv_InternedStrings&) = delete;
    zv_InternedStrings& operator=(const zv_InternedStrings&) = delete;

    const char* intern(const std::string& text);
    void setDefaultCode(zv_StringCode code) { defaultCode = code; }
    zv_StringCode getDefaultCode() const { return defaultCode; }

private:
    std::map<std::string, int> index;
    std::vector<char*> texts;
    zv_StringCode defaultCode = 0;
};

extern zv_InternedStrings zv_internedStrings;

// The text converted to UTF-8 or Shift-JIS, interned: the same converted text
// always gives the same pointer. The forms without a code use zv_SetStringCode's.
const char* zv_GetUTF8String(const std::string& text, zv_StringCode code);
const char* zv_GetUTF8String(const std::string& text);
const char* zv_GetSJISString(const std::string& text, zv_StringCode code);
const char* zv_GetSJISString(const std::string& text);
void zv_SetStringCode(zv_StringCode code);
