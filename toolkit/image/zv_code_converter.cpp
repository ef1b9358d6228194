/*
 * Converts text between character codes one byte at a time. A decoder turns each byte into a
 * linked list of CodeChar records, each carrying a code and a kind. Each record then passes
 * through the modules in the order they were added, and the encoder writes its bytes. A negative
 * byte ends the input: decoders flush what they hold and add an End record. convertBlock adds a
 * 65536-entry table of per-character results, used only with a stateless chain and dropped
 * whenever a part changes.
 */
#include "zv_code_converter.h"

#include <algorithm>
#include <cstring>
#include <new>

// ------------------------------------------------------------------ records

// A small per-thread free list keeps the byte-at-a-time pipeline off the heap.
// The sanitizers get plain new and delete so that they see every record.
#if defined(__SANITIZE_ADDRESS__)
#define ZV_CODECHAR_POOL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZV_CODECHAR_POOL 0
#endif
#endif
#ifndef ZV_CODECHAR_POOL
#define ZV_CODECHAR_POOL 1
#endif

#if ZV_CODECHAR_POOL
namespace {
struct FreeRecord
{
    FreeRecord* next;
};
// Each thread keeps at most 64 freed blocks. Further deletes go back to the global operator
// delete.
constexpr int kPoolLimit = 64;
thread_local FreeRecord* poolHead = nullptr;
thread_local int poolSize = 0;
} // namespace
#endif

void* CodeChar::operator new(size_t size)
{
#if ZV_CODECHAR_POOL
    // Only requests of exactly CodeChar's size take a pooled block; other sizes go to the global
    // operator new.
    if (poolHead && size == sizeof(CodeChar)) {
        FreeRecord* r = poolHead;
        poolHead = r->next;
        --poolSize;
        return r;
    }
#endif
    return ::operator new(size);
}

void CodeChar::operator delete(void* p)
{
    if (!p)
        return;
#if ZV_CODECHAR_POOL
    if (poolSize < kPoolLimit) {
        FreeRecord* r = static_cast<FreeRecord*>(p);
        r->next = poolHead;
        poolHead = r;
        ++poolSize;
        return;
    }
#endif
    ::operator delete(p);
}

CodeChar::~CodeChar()
{
    // Iteratively, so that a long list cannot exhaust the stack.
    CodeChar* p = next;
    next = nullptr;
    while (p) {
        CodeChar* n = p->next;
        // The link is cut before each delete so that the record's own destructor does not walk the
        // rest of the list again.
        p->next = nullptr;
        delete p;
        p = n;
    }
}

// Walks to the last record, so appending costs the length of the list. The tail joins together
// with anything after it.
void CodeChar::append(CodeChar* tail)
{
    CodeChar* p = this;
    while (p->next)
        p = p->next;
    p->next = tail;
}

CodeChar* CodeChar::copyList() const
{
    CodeChar* head = nullptr;
    CodeChar** link = &head;
    // Copies this record and each one after it, keeping code, kind, sourceCode and roundTripCode.
    // link always points at the field the next copy goes into, so the head needs no special case.
    for (const CodeChar* p = this; p; p = p->next) {
        CodeChar* c = new CodeChar(p->code, p->kind);
        c->sourceCode = p->sourceCode;
        c->roundTripCode = p->roundTripCode;
        *link = c;
        link = &c->next;
    }
    return head;
}

// Appends to a possibly empty list and answers the appended record, not the head. With *head null,
// rec becomes the head.
CodeChar* OqaAppend(CodeChar** head, CodeChar* rec)
{
    if (!*head)
        *head = rec;
    else
        (*head)->append(rec);
    return rec;
}

// ---------------------------------------------------------------- converter

void CodeConverter::init()
{
    decoder = nullptr;
    chain = nullptr;
    encoder = nullptr;
    encoderMax = 0;
}

void CodeConverter::forgetPlainResults()
{
    // Cached block results hold only for the parts they were made with. Every setter and addModule
    // therefore drops them, and convertBlock builds a new table on demand.
    delete[] plainTable;
    plainTable = nullptr;
}

OqaKcvDecoder* CodeConverter::setDecoder(OqaKcvDecoder* d)
{
    forgetPlainResults();
    // The previous decoder goes back to the caller; clear deletes only the one held now.
    OqaKcvDecoder* old = decoder;
    decoder = d;
    return old;
}

OqaKcvEncoder* CodeConverter::setEncoder(OqaKcvEncoder* e)
{
    forgetPlainResults();
    OqaKcvEncoder* old = encoder;
    encoder = e;
    encoderMax = e ? e->getMaxOutput() : 0;
    return old;
}

int CodeConverter::addModule(OqaConvModule* module)
{
    // Answers -1 for a null module, -2 when the node cannot be allocated and 0 on success.
    if (!module)
        return -1;
    forgetPlainResults();
    ModuleNode* node = new (std::nothrow) ModuleNode{module, nullptr};
    if (!node)
        return -2;
    ModuleNode** link = &chain;
    while (*link)
        link = &(*link)->next;
    *link = node;
    return 0;
}

int CodeConverter::getMaxOutputSize() const
{
    if (!decoder || !encoder)
        return 0;
    // Gives the worst case per input byte as decoder records times each module's expansion times
    // encoder bytes. A decoder of 2, modules of 1 and 3 and an encoder of 4 give 24.
    int size = decoder->getMaxOutput();
    for (ModuleNode* n = chain; n; n = n->next)
        size *= n->module->getExpansion();
    return size * encoderMax;
}

void CodeConverter::encodeOne(CodeChar* rec, unsigned char* output, int* count, int capacity)
{
    const int room = capacity - *count;
    if (output && room >= encoderMax) {
        encoder->encode(rec, output, count);
    } else {
        // Encode aside and keep the bytes only when the whole record fits.
        unsigned char tmp[32];
        // On this path the record is encoded into tmp when encoderMax is at most 32. The encoder
        // still sees it, but its bytes are dropped unless all of them fit; with null output
        // nothing is kept.
        int n = 0;
        if (encoderMax <= int(sizeof(tmp))) {
            encoder->encode(rec, tmp, &n);
            if (output && n > 0 && n <= room) {
                std::memcpy(output + *count, tmp, size_t(n));
                *count += n;
            }
        }
    }
    // Deleted in every case. Callers cut the next link first, so only this record goes.
    delete rec;
}

// Takes one record through the modules from node on, then to the encoder. One record out of a
// module just continues the loop. Several records, or none, end this level, and each resulting
// record goes on alone, recursively, from the next module.
void CodeConverter::runChain(CodeChar* rec, ModuleNode* node, unsigned char* output, int* count, int capacity)
{
    for (; node; node = node->next) {
        const bool isEnd = rec->kind == OqaKind_End;
        CodeChar* out = node->module->convert(rec);
        // For an End record, the single output must itself be End; otherwise the next branch makes
        // sure one exists.
        if (out && !out->next && (!isEnd || out->kind == OqaKind_End)) {
            rec = out; // one record in, one out: the common case
            continue;
        }
        if (isEnd) {
            // The end marker always reaches the encoder.
            bool found = false;
            for (CodeChar* p = out; p; p = p->next)
                found = found || p->kind == OqaKind_End;
            // A module that answers End with something else, or with nothing, gets End appended
            // after its output.
            if (!found)
                OqaAppend(&out, new CodeChar(-1, OqaKind_End));
        }
        while (out) {
            CodeChar* r = out;
            out = r->next;
            r->next = nullptr;
            runChain(r, node->next, output, count, capacity);
        }
        return;
    }
    encodeOne(rec, output, count, capacity);
}

// Feeds one byte to the decoder, a negative byte ending the input. Answers the number of bytes
// added to output, or -1 without a decoder or encoder. A null count counts into a local.
int CodeConverter::convert(int byte, unsigned char* output, int* count, int capacity)
{
    if (!decoder || !encoder)
        return -1;
    int local = 0;
    if (!count)
        count = &local;
    const int start = *count;
    CodeChar* list = decoder->decode(byte);
    while (list) {
        CodeChar* rec = list;
        list = rec->next;
        rec->next = nullptr;
        runChain(rec, chain, output, count, capacity);
    }
    return *count - start;
}

// Leaves the decoder's own state to its splitPlain; the Shift-JIS one answers no units while a
// lead byte is pending.
bool CodeConverter::chainIsStateless() const
{
    if (!encoder->isStateless())
        return false;
    for (ModuleNode* n = chain; n; n = n->next)
        if (!n->module->isStateless())
            return false;
    return true;
}

const CodeConverter::PlainResult& CodeConverter::plainResult(uint16_t key, const unsigned char* bytes,
                                                             int length)
{
    // A length of -1 marks an entry that is not made yet, or one whose result does not fit
    // r.bytes. Such an entry is worked out again on each use.
    PlainResult& r = plainTable[key];
    if (r.length < 0) {
        // The parts' own answer for these bytes, run once (the decoder is idle before and after).
        unsigned char out[64];
        int n = 0;
        for (int i = 0; i < length; ++i)
            convert(bytes[i], out, &n, int(sizeof out));
        if (n <= int(sizeof r.bytes)) {
            std::memcpy(r.bytes, out, size_t(n));
            r.length = int8_t(n);
        }
    }
    return r;
}

// splitPlain cuts up to 1024 units ahead, each with a 16-bit key and a byte length. Results are
// copied from the table until one is missing or does not fit. Then one unit, or one byte when
// there are no units, goes through convert, and the loop asks again.
int CodeConverter::convertBlock(const unsigned char* in, size_t n, unsigned char* output, int* count,
                                int capacity)
{
    if (!decoder || !encoder)
        return -1;
    int local = 0;
    if (!count)
        count = &local;
    const int start = *count;
    const size_t kRun = 1024;
    uint16_t keys[kRun];
    uint8_t lengths[kRun];
    size_t pos = 0;
    while (pos < n) {
        // There are no units with a null output, with a stateful encoder or module, or when the
        // decoder declines.
        size_t units =
            output && chainIsStateless() ? decoder->splitPlain(in + pos, n - pos, keys, lengths, kRun) : 0;
        if (units > 0 && !plainTable) {
            plainTable = new PlainResult[65536];
            for (size_t k = 0; k < 65536; ++k)
                plainTable[k].length = -1;
        }
        size_t u = 0;
        for (; u < units; ++u) {
            const PlainResult& r = plainResult(keys[u], in + pos, lengths[u]);
            // A result too long for the table, or one that does not fit: byte by byte.
            if (r.length < 0 || capacity - *count < r.length)
                break;
            std::memcpy(output + *count, r.bytes, size_t(r.length));
            *count += r.length;
            pos += lengths[u];
        }
        if (u < units || units == 0) {
            // One character the slow way, then try the table again.
            const size_t stop = std::min(n, pos + (u < units ? lengths[u] : 1));
            for (; pos < stop; ++pos)
                convert(in[pos], output, count, capacity);
        }
    }
    return *count - start;
}

void CodeConverter::clear()
{
    forgetPlainResults();
    delete decoder;
    delete encoder;
    while (chain) {
        ModuleNode* n = chain->next;
        delete chain->module;
        delete chain;
        chain = n;
    }
    init();
}

// ------------------------------------------------------------------ Shift-JIS

CodeChar* OqaKcvDecoder_SJIS::decode(int byte)
{
    // A negative byte ends the input: a lead byte still waiting comes out as Invalid before the
    // End record.
    if (byte < 0) {
        CodeChar* out = nullptr;
        if (lead >= 0)
            OqaAppend(&out, new CodeChar(lead, OqaKind_Invalid));
        lead = -1;
        OqaAppend(&out, new CodeChar(-1, OqaKind_End));
        return out;
    }
    byte &= 0xFF;
    if (lead >= 0) {
        // Any byte completes a pending lead, unchecked: 0x88 then 0x9F give Raw 0x889F.
        const int c = lead << 8 | byte;
        lead = -1;
        return new CodeChar(c, OqaKind_Raw);
    }
    // 0x00–0x7F and 0xFD–0xFF stand alone as ASCII, and 0xA1–0xDF as Kana. Every other byte
    // (0x80–0xA0, 0xE0–0xFC) is a lead and yields nothing yet.
    if (byte <= 0x7F || byte >= 0xFD)
        return new CodeChar(byte, OqaKind_ASCII);
    if (byte >= 0xA1 && byte <= 0xDF)
        return new CodeChar(byte, OqaKind_Kana);
    lead = byte;
    return nullptr;
}

// Cuts bytes into units for convertBlock: a single byte is keyed by itself, and a lead with its
// trail by lead << 8 | trail. Answers 0 while a lead is pending, because table results assume an
// idle decoder.
size_t OqaKcvDecoder_SJIS::splitPlain(const unsigned char* in, size_t n, uint16_t* keys, uint8_t* lengths,
                                      size_t max)
{
    if (lead >= 0)
        return 0;
    size_t units = 0;
    size_t i = 0;
    while (units < max && i < n) {
        const unsigned char b = in[i];
        if (b <= 0x7F || b >= 0xFD || (b >= 0xA1 && b <= 0xDF)) {
            keys[units] = b;
            lengths[units++] = 1;
            ++i;
        } else if (i + 1 < n) {
            // Lead bytes are 0x80..0xA0 and 0xE0..0xFC, so these keys never meet the single ones.
            keys[units] = uint16_t(b << 8 | in[i + 1]);
            lengths[units++] = 2;
            i += 2;
        } else {
            // A lead as the last byte is left for convert, which holds it for the next byte.
            break;
        }
    }
    return units;
}

// ------------------------------------------------------------------- EUC-JP

CodeChar* OqaKcvDecoder_EUC::decode(int byte)
{
    // At the end, a held first byte comes out as Invalid. After 0x8F, both held bytes come out as
    // one Invalid code, first << 8 | second.
    if (byte < 0) {
        CodeChar* out = nullptr;
        if (stage == 1)
            OqaAppend(&out, new CodeChar(first, OqaKind_Invalid));
        else if (stage == 2)
            OqaAppend(&out, new CodeChar(first << 8 | second, OqaKind_Invalid));
        stage = 0;
        OqaAppend(&out, new CodeChar(-1, OqaKind_End));
        return out;
    }
    byte &= 0xFF;
    switch (stage) {
    case 0:
        if (byte < 0x80)
            return new CodeChar(byte, OqaKind_ASCII);
        first = byte;
        stage = 1;
        return nullptr;
    case 1:
        // 0x8E takes one Kana byte from 0xA1 to 0xDF; any other byte gives Invalid 0x8E00 | byte.
        if (first == 0x8E) {
            stage = 0;
            if (byte >= 0xA1 && byte <= 0xDF)
                return new CodeChar(byte, OqaKind_Kana);
            return new CodeChar(0x8E00 | byte, OqaKind_Invalid);
        }
        if (first == 0x8F) {
            second = byte;
            stage = 2;
            return nullptr;
        }
        stage = 0;
        // Any other pair is Raw, with the second byte unchecked: 0xB0 0xA1 give 0xB0A1.
        return new CodeChar(first << 8 | byte, OqaKind_Raw);
    default:
        stage = 0;
        // The third byte after 0x8F: 0x8F 0xB0 0xA1 give JIS0212 0xB0A1, with the prefix dropped.
        return new CodeChar(second << 8 | byte, OqaKind_JIS0212);
    }
}

// ----------------------------------------------------------------- ISO-2022

namespace {
constexpr int ESC = 0x1B;
constexpr int SO = 0x0E;
constexpr int SI = 0x0F;
// SS2 and SS3 are the 8-bit single shifts; ESC N and ESC O are their 7-bit forms.
constexpr int SS2 = 0x8E;
constexpr int SS3 = 0x8F;

bool isDoubleByteSet(int kind)
{
    return kind >= OqaKind_JIS0208 && kind <= OqaKind_JIS0212;
}

// The ISO 8859 part named by the final byte of ESC - F, ESC . F and ESC / F.
int iso8859Kind(int finalByte)
{
    static const char parts[] = " ABCDLGFHMV";
    // Index 0 is never matched. 'A' at index 1 gives OqaKind_ISO8859 + 1, and a byte not in the
    // table gives Invalid.
    for (int i = 1; i <= 10; ++i)
        if (parts[i] == finalByte)
            return OqaKind_ISO8859 + i;
    return OqaKind_Invalid;
}

// The set of a 94-character single-byte designation ESC ( F, or 0 for an unknown final byte.
int singleSet(int finalByte)
{
    switch (finalByte) {
    case 'B':
        return OqaKind_ASCII;
    case 'I':
        return OqaKind_Kana;
    case 'J':
        return OqaKind_Roman;
    default:
        return 0;
    }
}
} // namespace

void OqaKcvDecoder_JIS::reset()
{
    // The starting state, restored again at the end of input. gl decodes bytes 0x20–0x7E and gr
    // decodes bytes from 0xA0.
    g[0] = OqaKind_ASCII;
    g[1] = OqaKind_JIS0208;
    g[2] = OqaKind_ISO8859 + 1;
    g[3] = OqaKind_JIS0212;
    gl = g[0];
    gr = g[2];
    savedGL = gl;
    savedGR = gr;
    shiftGL = shiftGR = false;
    escLen = 0;
    firstByte = -1;
}

void OqaKcvDecoder_JIS::designate(int n, int kind)
{
    // Only a G0 designation changes gl at once. After SO, a newly designated G1 is used only after
    // the next SO.
    g[n] = kind;
    if (n == 0)
        gl = g[0];
}

void OqaKcvDecoder_JIS::endSingleShift()
{
    if (shiftGL)
        gl = savedGL;
    if (shiftGR)
        gr = savedGR;
    shiftGL = shiftGR = false;
}

void OqaKcvDecoder_JIS::escapeByte(int byte, CodeChar** out)
{
    esc[escLen++] = static_cast<unsigned char>(byte);
    if (escLen == 2) {
        switch (byte) {
        case 'n':
            gl = g[2];
            break;
        case 'o':
            gl = g[3];
            break;
        case '~':
            gr = g[1];
            break;
        case '}':
            gr = g[2];
            break;
        case '|':
            gr = g[3];
            break;
        case 'N':
        case 'O':
            // gl is saved only before the first single shift, so two single shifts in a row still
            // return to it.
            if (!shiftGL)
                savedGL = gl;
            gl = g[byte == 'N' ? 2 : 3];
            shiftGL = true;
            break;
        case '$':
        case '(':
        case ')':
        case '*':
        case '+':
        case '-':
        case '.':
        case '/':
            return; // wait for more
        default:
            // On an unknown second byte, ESC comes out as Invalid and the byte is decoded as if no
            // escape had begun.
            escLen = 0;
            OqaAppend(out, new CodeChar(ESC, OqaKind_Invalid));
            decodeByte(byte, out);
            return;
        }
        escLen = 0;
        return;
    }
    const int second = esc[1];
    if (escLen == 3) {
        if (second == '$') {
            // ESC $ @ and ESC $ B put JIS0208 into G0; ESC $ ( to ESC $ + wait for a fourth byte.
            if (byte == '@' || byte == 'B') {
                designate(0, OqaKind_JIS0208);
            } else if (byte >= '(' && byte <= '+') {
                return; // ESC $ ( F .. ESC $ + F
            } else {
                // An unknown sequence comes out as one Invalid code: ESC $ A gives 0x1B2441.
                OqaAppend(out, new CodeChar(ESC << 16 | second << 8 | byte, OqaKind_Invalid));
            }
        } else if (second >= '(' && second <= '+') {
            const int set = singleSet(byte);
            if (set)
                designate(second - '(', set);
            else
                OqaAppend(out, new CodeChar(ESC << 16 | second << 8 | byte, OqaKind_Invalid));
        } else {
            // ESC - F, ESC . F and ESC / F go to G1, G2 and G3. ESC - A makes G1 OqaKind_ISO8859 +
            // 1.
            designate(second - '-' + 1, iso8859Kind(byte)); // ESC - F, ESC . F, ESC / F
        }
        escLen = 0;
        return;
    }
    // ESC $ ( F .. ESC $ + F
    int set = OqaKind_Invalid;
    // esc[2] - '(' picks G0 to G3. A final @ or B gives JIS0208, D gives JIS0212, and any other
    // byte gives the Invalid kind. ESC $ ) B makes G1 JIS0208.
    if (byte == '@' || byte == 'B')
        set = OqaKind_JIS0208;
    else if (byte == 'D')
        set = OqaKind_JIS0212;
    designate(esc[2] - '(', set);
    escLen = 0;
}

void OqaKcvDecoder_JIS::decodeByte(int byte, CodeChar** out)
{
    // Inside an escape, every byte but ESC continues it; ESC falls through and restarts the
    // escape.
    if (escLen > 0 && byte != ESC) {
        escapeByte(byte, out);
        return;
    }
    if (firstByte >= 0) {
        const int f = firstByte;
        firstByte = -1;
        // Two bytes in 0x20–0x7E form a gl code. Two bytes of 0xA0 or more form a gr code masked
        // to 7 bits: 0xB0 0xA1 give 0x3021.
        if (f >= 0x20 && f <= 0x7E && byte >= 0x20 && byte <= 0x7E) {
            OqaAppend(out, new CodeChar(f << 8 | byte, gl));
            endSingleShift();
            return;
        }
        if (f >= 0xA0 && byte >= 0xA0) {
            OqaAppend(out, new CodeChar((f << 8 | byte) & 0x7F7F, gr));
            endSingleShift();
            return;
        }
        // A mixed pair gives up its first byte as Invalid.
        OqaAppend(out, new CodeChar(f, OqaKind_Invalid));
        // and the byte is decoded afresh
    }
    if (byte == ESC) {
        endSingleShift();
        // A new ESC ends any single shift and flushes an unfinished escape, one Invalid record per
        // held byte.
        for (int i = 0; i < escLen; ++i)
            OqaAppend(out, new CodeChar(esc[i], OqaKind_Invalid));
        esc[0] = ESC;
        escLen = 1;
        return;
    }
    if (byte == SO) {
        gl = g[1];
        return;
    }
    if (byte == SI) {
        gl = g[0];
        return;
    }
    if (byte == SS2 || byte == SS3) {
        // G2 or G3 is used for the next character only.
        if (!shiftGR)
            savedGR = gr;
        gr = g[byte == SS2 ? 2 : 3];
        shiftGR = true;
        return;
    }
    if (byte >= 0x20 && byte <= 0x7E) {
        // In a 94-character set 0x20 is the space.
        if (byte == 0x20 && !OqaIsISO8859Kind(gl)) {
            OqaAppend(out, new CodeChar(0x20, OqaKind_ASCII));
            endSingleShift();
        } else if (isDoubleByteSet(gl)) {
            firstByte = byte;
        } else {
            // Kana reached through gl gets the high bit, so 0x31 gives 0xB1, the same code Kana
            // keeps through gr.
            OqaAppend(out, new CodeChar(gl == OqaKind_Kana ? byte | 0x80 : byte, gl));
            endSingleShift();
        }
        return;
    }
    if (byte >= 0xA0) {
        if (isDoubleByteSet(gr)) {
            firstByte = byte;
        } else {
            // Other gr sets are masked to 7 bits: 0xE9 gives 0x69.
            OqaAppend(out, new CodeChar(gr == OqaKind_Kana ? byte : byte & 0x7F, gr));
            endSingleShift();
        }
        return;
    }
    // Control bytes. C0 controls (line ends, tabs) are the same in every set.
    OqaAppend(out, new CodeChar(byte, byte < 0x20 ? int(OqaKind_ASCII) : gl));
}

CodeChar* OqaKcvDecoder_JIS::decode(int byte)
{
    CodeChar* out = nullptr;
    if (byte < 0) {
        // At the end, an unfinished escape comes out as one Invalid code (ESC $ ( as 0x1B2428). A
        // held first byte also comes out as Invalid.
        if (escLen > 0) {
            int code = 0;
            for (int i = 0; i < escLen; ++i)
                code = code << 8 | esc[i];
            OqaAppend(&out, new CodeChar(code, OqaKind_Invalid));
        }
        if (firstByte >= 0)
            OqaAppend(&out, new CodeChar(firstByte, OqaKind_Invalid));
        reset();
        OqaAppend(&out, new CodeChar(-1, OqaKind_End));
        return out;
    }
    decodeByte(byte & 0xFF, &out);
    return out;
}

// ---------------------------------------------------------------------- UCS

namespace {
int base64Value(int c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

uint32_t swap32(uint32_t v)
{
    return (v >> 24) | ((v >> 8) & 0xFF00) | ((v << 8) & 0xFF0000) | (v << 24);
}
} // namespace

// mode 16, 8, 7 or 0 picks UTF-16, UTF-8, UTF-7 or four-byte units. Any other mode yields only the
// End record.
OqaKcvDecoder_UCS::OqaKcvDecoder_UCS(int m, int byteOrder) : mode(m), order(byteOrder)
{
    reset();
}

void OqaKcvDecoder_UCS::reset()
{
    // Orders 1 and 3 start little-endian, 0 and 2 big-endian. Orders 0 and 1 follow a leading mark
    // of either kind. Orders 2 and 3 drop only the mark of their own order and pass the other on
    // as a character.
    little = order == 1 || order == 3;
    markExpected = true;
    highSurrogate = -1;
    unit = 0;
    unitBytes = 0;
    utf8Left = 0;
    utf7Run = false;
    utf7Plus = false;
    utf7Bits = 0;
    utf7BitCount = 0;
}

void OqaKcvDecoder_UCS::emitUnit16(int u, CodeChar** out)
{
    // A waiting high surrogate joins a low one: 0xD83D then 0xDE00 give 0x3D * 1024 + 0x200 +
    // 0x10000 = 0x1F600. Without a low one, the high surrogate comes out as Invalid and u is taken
    // alone.
    if (highSurrogate >= 0) {
        if (u >= 0xDC00 && u <= 0xDFFF) {
            OqaAppend(out,
                      new CodeChar((highSurrogate - 0xD800) * 1024 + (u - 0xDC00) + 0x10000, OqaKind_Raw));
            highSurrogate = -1;
            return;
        }
        OqaAppend(out, new CodeChar(highSurrogate, OqaKind_Invalid));
        highSurrogate = -1;
    }
    if (u >= 0xD800 && u <= 0xDBFF)
        highSurrogate = u;
    else
        OqaAppend(out, new CodeChar(u, OqaKind_Raw));
}

void OqaKcvDecoder_UCS::decodeUTF16(int byte, CodeChar** out)
{
    if (unitBytes == 0) {
        unit = uint32_t(byte);
        unitBytes = 1;
        return;
    }
    // Units are read high byte first and swapped when little-endian: bytes 0x41 0x00 give 0x4100,
    // then 0x0041.
    int u = int(unit << 8 | uint32_t(byte));
    unitBytes = 0;
    if (markExpected) {
        markExpected = false;
        if (u == 0xFEFF && order != 3) {
            if (order <= 1)
                little = false;
            return;
        }
        if (u == 0xFFFE && order != 2) {
            if (order <= 1)
                little = true;
            return;
        }
    }
    if (little)
        u = (u >> 8) | ((u & 0xFF) << 8);
    emitUnit16(u, out);
}

void OqaKcvDecoder_UCS::decodeUTF8(int byte, CodeChar** out)
{
    if (utf8Left > 0) {
        if ((byte & 0xC0) == 0x80) {
            // Each continuation byte adds six payload bits: 0xE3 0x81 0x82 give 0x3, then 0xC1,
            // then 0x3042.
            unit = unit << 6 | uint32_t(byte & 0x3F);
            if (--utf8Left == 0)
                OqaAppend(out, new CodeChar(int32_t(unit), OqaKind_Raw));
            return;
        }
        // A cut sequence comes out as Invalid, its bits shifted up as if the missing bytes were
        // zero. The current byte then starts afresh.
        OqaAppend(out, new CodeChar(int32_t(unit << (6 * utf8Left)), OqaKind_Invalid));
        utf8Left = 0;
    }
    if (byte < 0x80) {
        OqaAppend(out, new CodeChar(byte, OqaKind_ASCII));
    } else if ((byte & 0xE0) == 0xC0) {
        unit = uint32_t(byte & 0x1F);
        utf8Left = 1;
    } else if ((byte & 0xF0) == 0xE0) {
        unit = uint32_t(byte & 0x0F);
        utf8Left = 2;
    } else if ((byte & 0xF8) == 0xF0) {
        unit = uint32_t(byte & 0x07);
        utf8Left = 3;
    } else if ((byte & 0xFC) == 0xF8) {
        unit = uint32_t(byte & 0x03);
        utf8Left = 4;
    } else if ((byte & 0xFE) == 0xFC) {
        unit = uint32_t(byte & 0x01);
        utf8Left = 5;
    }
    // stray continuation bytes, 0xFE and 0xFF give nothing
}

void OqaKcvDecoder_UCS::decodeUTF7(int byte, CodeChar** out)
{
    if (utf7Run) {
        if (utf7Plus && byte == '-') {
            OqaAppend(out, new CodeChar('+', OqaKind_ASCII));
            utf7Run = utf7Plus = false;
            return;
        }
        utf7Plus = false;
        const int v = base64Value(byte);
        if (v >= 0) {
            // Every 16 bits make a unit: "+AGE" gathers 18 bits, whose top 16 are 0x0061, and 2
            // bits stay.
            utf7Bits = utf7Bits << 6 | uint32_t(v);
            utf7BitCount += 6;
            if (utf7BitCount >= 16) {
                utf7BitCount -= 16;
                const int u = int((utf7Bits >> utf7BitCount) & 0xFFFF);
                utf7Bits &= (1u << utf7BitCount) - 1;
                emitUnit16(u, out);
            }
            return;
        }
        // Any other byte ends the run and drops leftover bits. A '-' is swallowed; anything else
        // comes out as ASCII.
        utf7Run = false;
        utf7Bits = 0;
        utf7BitCount = 0;
        if (byte != '-')
            OqaAppend(out, new CodeChar(byte, OqaKind_ASCII));
        return;
    }
    if (byte == '+') {
        utf7Run = utf7Plus = true;
        utf7Bits = 0;
        utf7BitCount = 0;
        return;
    }
    OqaAppend(out, new CodeChar(byte, OqaKind_Raw));
}

void OqaKcvDecoder_UCS::decodeUCS4(int byte, CodeChar** out)
{
    // Bytes are read high first. A first unit of 0x0000FEFF or 0xFFFE0000 is a mark, handled as in
    // UTF-16.
    unit = unit << 8 | uint32_t(byte);
    if (++unitBytes < 4)
        return;
    unitBytes = 0;
    uint32_t u = unit;
    unit = 0;
    if (markExpected) {
        markExpected = false;
        if (u == 0x0000FEFFu && order != 3) {
            if (order <= 1)
                little = false;
            return;
        }
        if (u == 0xFFFE0000u && order != 2) {
            if (order <= 1)
                little = true;
            return;
        }
    }
    if (little)
        u = swap32(u);
    OqaAppend(out, new CodeChar(int32_t(u), OqaKind_Raw));
}

void OqaKcvDecoder_UCS::endOfInput(CodeChar** out)
{
    // A waiting high surrogate and a partial unit come out as Invalid; UCS-4 bytes 0x12 0x34 give
    // 0x12340000. Leftover UTF-7 bits are dropped.
    if (highSurrogate >= 0)
        OqaAppend(out, new CodeChar(highSurrogate, OqaKind_Invalid));
    switch (mode) {
    case 16:
        if (unitBytes > 0)
            OqaAppend(out, new CodeChar(int32_t(unit), OqaKind_Invalid));
        break;
    case 8:
        if (utf8Left > 0)
            OqaAppend(out, new CodeChar(int32_t(unit << (6 * utf8Left)), OqaKind_Invalid));
        break;
    case 0:
        if (unitBytes > 0)
            OqaAppend(out, new CodeChar(int32_t(unit << (8 * (4 - unitBytes))), OqaKind_Invalid));
        break;
    default:
        break;
    }
    reset();
    OqaAppend(out, new CodeChar(-1, OqaKind_End));
}

CodeChar* OqaKcvDecoder_UCS::decode(int byte)
{
    CodeChar* out = nullptr;
    if (byte < 0) {
        endOfInput(&out);
        return out;
    }
    byte &= 0xFF;
    switch (mode) {
    case 16:
        decodeUTF16(byte, &out);
        break;
    case 8:
        decodeUTF8(byte, &out);
        break;
    case 7:
        decodeUTF7(byte, &out);
        break;
    case 0:
        decodeUCS4(byte, &out);
        break;
    default:
        break;
    }
    return out;
}
