/*
 * Converts byte strings between Japanese encodings and Unicode through twelve converter pipelines
 * held in one global object. A public converter maps its target and the text's code to a slot
 * number. getSlot builds that slot's pipeline from kRecipes on first call and grows the shared
 * output buffer to fit its worst case for a chunk. convert and convertCodes then feed input
 * through the pipeline in 512-byte chunks and append what the buffer receives. Converted strings
 * can be interned so equal texts share one lasting NUL-terminated copy, with a default code for
 * calls that give none.
 */
#include "zv_string_converter.h"

#include <algorithm>
#include <cstring>

#include "zv_code_converter.h"
#include "zv_code_modules.h"
#include "zv_unistr.h"

namespace {
enum Source
{
    FromJIS,
    FromSJIS,
    FromEUC,
    FromUTF16,
    FromUTF8
};

// Slot k: its source code and its target encoder's zv_StringCode.
struct SlotRecipe
{
    Source from;
    zv_StringCode to;
};

// The index of each entry is the slot number the slotOf tables below use: slots 0 to 3 make UTF-8,
// 4 to 7 make UTF-16 and 8 to 11 make Shift-JIS; for example Shift-JIS to UTF-8 is slot 1 and EUC
// to Shift-JIS is slot 9.
const SlotRecipe kRecipes[zv_StringConverter::SlotCount] = {
    {FromJIS, zv_CODE_UTF8},  {FromSJIS, zv_CODE_UTF8},  {FromEUC, zv_CODE_UTF8},  {FromUTF16, zv_CODE_UTF8},
    {FromJIS, zv_CODE_UTF16}, {FromSJIS, zv_CODE_UTF16}, {FromEUC, zv_CODE_UTF16}, {FromUTF8, zv_CODE_UTF16},
    {FromJIS, zv_CODE_SJIS},  {FromEUC, zv_CODE_SJIS},   {FromUTF8, zv_CODE_SJIS}, {FromUTF16, zv_CODE_SJIS},
};

// Builds a pipeline in a fixed order: the source's decoder, the source's modules, one more module
// for a Shift-JIS target, then the encoder from zv_CreateEncoder. UTF-16 and UTF-8 sources add no
// module of their own. The caller owns the result.
CodeConverter* buildPipeline(const SlotRecipe& r)
{
    CodeConverter* cc = new CodeConverter;
    switch (r.from) {
    case FromJIS:
        cc->setDecoder(new OqaKcvDecoder_JIS);
        cc->addModule(new Oqa_JIStoUCS(1));
        break;
    case FromSJIS:
        cc->setDecoder(new OqaKcvDecoder_SJIS);
        cc->addModule(new Oqa_SJISNtoUCS);
        break;
    case FromEUC:
        cc->setDecoder(new OqaKcvDecoder_EUC);
        cc->addModule(new Oqa_EUCtoJIS);
        cc->addModule(new Oqa_JIStoUCS(1));
        break;
    case FromUTF16:
        cc->setDecoder(new OqaKcvDecoder_UCS(16, 0));
        break;
    case FromUTF8:
        cc->setDecoder(new OqaKcvDecoder_UCS(8, 0));
        break;
    }
    if (r.to == zv_CODE_SJIS)
        cc->addModule(new Oqa_UCStoSJISN(0));
    cc->setEncoder(zv_CreateEncoder(r.to));
    return cc;
}
} // namespace

// slots{} sets all twelve pointers to null, which getSlot and teardown use to tell built slots
// from unbuilt ones.
zv_StringConverter::zv_StringConverter() : slots{}, buffer(nullptr), capacity(0) {}

zv_StringConverter::~zv_StringConverter()
{
    teardown();
}

// Each slot is nulled after deletion and capacity zeroed, so a later getSlot rebuilds the pipeline
// and allocates a new buffer instead of reusing freed memory.
void zv_StringConverter::teardown()
{
    for (CodeConverter*& slot : slots) {
        if (slot) {
            slot->clear();
            delete slot;
            slot = nullptr;
        }
    }
    delete[] buffer;
    buffer = nullptr;
    capacity = 0;
}

CodeConverter* zv_StringConverter::getSlot(int k)
{
    if (k < 0 || k >= SlotCount)
        return nullptr;
    if (!slots[k]) {
        slots[k] = buildPipeline(kRecipes[k]);
        // Room for what a chunk of input can become.
        const int need = slots[k]->getMaxOutputSize() * kChunk;
        // The buffer only grows, because every built slot shares it and it must fit the largest
        // need; a pipeline whose maximum output is 4 needs 4 × 512 = 2048 bytes.
        if (capacity < need) {
            delete[] buffer;
            buffer = new unsigned char[size_t(need)];
            capacity = need;
        }
    }
    return slots[k];
}

void zv_StringConverter::convert(int k, const std::string& in, std::string* out)
{
    CodeConverter* cc = getSlot(k);
    if (!cc || !out)
        return;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(in.data());
    // Each pass hands over at most kChunk bytes: 1200 input bytes go as 512, 512 and 176. Empty
    // input makes no call and appends nothing.
    for (size_t at = 0; at < in.size(); at += kChunk) {
        int count = 0;
        cc->convertBlock(bytes + at, std::min(in.size() - at, size_t(kChunk)), buffer, &count, capacity);
        if (count > 0)
            out->append(reinterpret_cast<const char*>(buffer), size_t(count));
    }
}

void zv_StringConverter::convertCodes(int k, const std::string& in, zv_UniStr* target)
{
    CodeConverter* cc = getSlot(k);
    if (!cc || !target)
        return;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(in.data());
    for (size_t at = 0; at < in.size(); at += kChunk) {
        int count = 0;
        cc->convertBlock(bytes + at, std::min(in.size() - at, size_t(kChunk)), buffer, &count, capacity);
        // Output bytes are paired low byte first into 16-bit codes, so bytes 0x42, 0x30 push
        // 0x3042; an odd last byte of a chunk's output is not pushed.
        for (int i = 0; i + 1 < count; i += 2)
            target->push(buffer[i] | buffer[i + 1] << 8);
    }
}

void zv_UTF8Converter::convert(const std::string& in, std::string* out, zv_StringCode code)
{
    if (!out)
        return;
    // Indexed by source code: UTF-16 uses slot 3, JIS slot 0, Shift-JIS slot 1, EUC slot 2; the
    // UTF-8 entry is never read, since code 1 copies.
    static const int slotOf[5] = {3, -1, 0, 1, 2};
    if (code == zv_CODE_UTF8) {
        *out = in;
    } else if (code >= 0 && code <= 4) {
        // Cleared first because the slot's convert appends rather than replaces.
        out->clear();
        zv_stringConverter.convert(slotOf[code], in, out);
    }
}

void zv_SJISConverter::convert(const std::string& in, std::string* out, zv_StringCode code)
{
    if (!out)
        return;
    // UTF-16 uses slot 11, UTF-8 slot 10, JIS slot 8, EUC slot 9; the Shift-JIS entry is never
    // read, since code 3 copies.
    static const int slotOf[5] = {11, 10, 8, -1, 9};
    if (code == zv_CODE_SJIS) {
        *out = in;
    } else if (code >= 0 && code <= 4) {
        out->clear();
        zv_stringConverter.convert(slotOf[code], in, out);
    }
}

void zv_UniStrConverter::convert(const std::string& in, zv_StringCode code, zv_UniStr* target)
{
    // Code 0 fails the range check below, so its -1 entry is never used; zv_UniStr::convertStr
    // splits UTF-16 bytes itself.
    static const int slotOf[5] = {-1, 7, 4, 5, 6};
    if (code >= 1 && code <= 4)
        zv_stringConverter.convertCodes(slotOf[code], in, target);
}

OqaKcvEncoder* zv_CreateEncoder(zv_StringCode code)
{
    switch (code) {
    case zv_CODE_UTF16:
        return new OqaKcvEncoder_UCS(16, 1, true);
    case zv_CODE_UTF8:
        return new OqaKcvEncoder_UCS(8, 1, true);
    case zv_CODE_SJIS:
        return new OqaKcvEncoder_SJIS;
    default:
        return nullptr;
    }
}

// ----------------------------------------------------------- interned strings

zv_InternedStrings::~zv_InternedStrings()
{
    for (char* t : texts)
        delete[] t;
}

const char* zv_InternedStrings::intern(const std::string& text)
{
    // The map gives each distinct text its index into texts, so a repeated text returns the
    // pointer handed out the first time.
    auto it = index.find(text);
    if (it != index.end())
        return texts[size_t(it->second)];
    // Before the emplace, index.size() equals texts.size(), so i is the position the new copy
    // takes in texts.
    const int i = int(index.size());
    index.emplace(text, i);
    char* copy = new char[text.size() + 1];
    std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = '\0';
    texts.push_back(copy);
    return copy;
}

const char* zv_GetUTF8String(const std::string& text, zv_StringCode code)
{
    std::string out;
    zv_UTF8Converter::convert(text, &out, code);
    // The pointer outlives out because intern keeps its own copy; converting the same text twice
    // gives the same pointer.
    return zv_internedStrings.intern(out);
}

const char* zv_GetUTF8String(const std::string& text)
{
    return zv_GetUTF8String(text, zv_internedStrings.getDefaultCode());
}

const char* zv_GetSJISString(const std::string& text, zv_StringCode code)
{
    std::string out;
    zv_SJISConverter::convert(text, &out, code);
    return zv_internedStrings.intern(out);
}

const char* zv_GetSJISString(const std::string& text)
{
    return zv_GetSJISString(text, zv_internedStrings.getDefaultCode());
}

void zv_SetStringCode(zv_StringCode code)
{
    zv_internedStrings.setDefaultCode(code);
}
