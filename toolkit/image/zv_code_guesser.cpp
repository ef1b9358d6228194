/*
 * Guesses the code of a byte buffer by running it through one converter pipeline per candidate
 * code at once, each ending in an encoder that only counts records. build() makes the pipelines
 * and zeroes their counters, feed() pushes one byte into every pipeline, and guess() resets, feeds
 * all data plus the end of input, then asks getGuess(). The winner has the largest share of valid
 * records, then the largest share of non-ASCII characters among valid ones. On a full tie, the
 * earlier candidate in the preference order wins.
 */
#include "zv_code_guesser.h"

#include "zv_code_converter.h"
#include "zv_code_modules.h"

namespace {
// Counts the records that reach it instead of writing them. A record is valid
// when it is a character and not a control other than tab, line feed, form
// feed, carriage return and escape.
class CountingEncoder : public OqaKcvEncoder
{
public:
    explicit CountingEncoder(OqaKcvGuesser::Counts* c) : counts(c) {}
    int getMaxOutput() const override { return 1; }
    int encode(const CodeChar* rec, unsigned char*, int*) override
    {
        // The end marker is not counted at all.
        if (rec->kind == OqaKind_End)
            return 0;
        ++counts->records;
        if (rec->kind == OqaKind_Several) {
            ++counts->valid;
            ++counts->nonASCII;
            return 0;
        }
        const int c = rec->code;
        // Invalid records and DEL count as records but never as valid.
        if (rec->kind < 0 || c < 0 || c == 0x7F)
            return 0;
        // Other C0 controls count against the candidate, since text rarely holds them.
        if (c < 0x20 && c != 9 && c != 10 && c != 12 && c != 13 && c != 27)
            return 0;
        ++counts->valid;
        counts->nonASCII += c > 0x7F;
        return 0;
    }

private:
    OqaKcvGuesser::Counts* counts;
};

// Candidates of 7-bit codes: a byte with the high bit set is an invalid record.
bool sevenBit(int candidate)
{
    return candidate == OqaKcvGuesser::UTF7 || candidate == OqaKcvGuesser::JIS;
}

// a * d > c * b for the fractions a/b and c/d, zero denominators counting as 0.
bool greaterShare(long a, long b, long c, long d)
{
    // With b == 0 the left fraction counts as 0, so it is never greater; with d == 0 it wins
    // whenever a > 0.
    if (b == 0)
        return false;
    if (d == 0)
        return a > 0;
    // Cross-multiplying avoids division, and long double avoids overflowing long products; 3/4
    // against 2/3 compares 3*3 = 9 with 2*4 = 8, so it is true.
    return static_cast<long double>(a) * d > static_cast<long double>(c) * b;
}

// Order in which getGuess() visits candidates; on equal scores the one listed first is kept, so
// UTF-8 beats the rest and SJISA comes last.
const int kPreference[OqaKcvGuesser::CandidateCount] = {
    OqaKcvGuesser::UTF8,    OqaKcvGuesser::SJISN,   OqaKcvGuesser::EUC,    OqaKcvGuesser::JIS,
    OqaKcvGuesser::UTF16LE, OqaKcvGuesser::UTF16BE, OqaKcvGuesser::UCS4LE, OqaKcvGuesser::UCS4BE,
    OqaKcvGuesser::UTF7,    OqaKcvGuesser::SJISA};
} // namespace

OqaKcvGuesser::OqaKcvGuesser()
{
    // Pointers must be null before build(), whose clear() deletes them.
    for (CodeConverter*& p : pipes)
        p = nullptr;
    build();
}

OqaKcvGuesser::~OqaKcvGuesser()
{
    clear();
}

void OqaKcvGuesser::clear()
{
    for (CodeConverter*& p : pipes) {
        delete p;
        p = nullptr;
    }
}

void OqaKcvGuesser::build()
{
    clear();
    for (int i = 0; i < CandidateCount; ++i) {
        // Counters restart with each build, since each new encoder writes into counts[i].
        counts[i] = Counts();
        CodeConverter* cc = new CodeConverter;
        switch (i) {
        case UCS4BE:
        case UCS4LE:
            cc->setDecoder(new OqaKcvDecoder_UCS(0, i == UCS4BE ? 2 : 3));
            cc->addModule(new Oqa_JIS0208Only);
            break;
        case UTF7:
        case UTF8:
            cc->setDecoder(new OqaKcvDecoder_UCS(i == UTF7 ? 7 : 8));
            cc->addModule(new Oqa_JIS0208Only);
            break;
        case UTF16BE:
        case UTF16LE:
            cc->setDecoder(new OqaKcvDecoder_UCS(16, i == UTF16BE ? 2 : 3));
            cc->addModule(new Oqa_JIS0208Only);
            break;
        case JIS:
            cc->setDecoder(new OqaKcvDecoder_JIS);
            cc->addModule(new Oqa_JIStoUCS(1));
            break;
        case EUC:
            cc->setDecoder(new OqaKcvDecoder_EUC);
            cc->addModule(new Oqa_EUCtoJIS);
            cc->addModule(new Oqa_JIStoUCS(1));
            break;
        case SJISN:
            cc->setDecoder(new OqaKcvDecoder_SJIS);
            cc->addModule(new Oqa_SJISNtoUCS);
            cc->addModule(new Oqa_NoHankaku);
            break;
        // The remaining candidate, SJISA.
        default:
            cc->setDecoder(new OqaKcvDecoder_SJIS);
            cc->addModule(new Oqa_SJISAtoUCS);
            cc->addModule(new Oqa_NoHankaku);
            break;
        }
        cc->setEncoder(new CountingEncoder(&counts[i]));
        pipes[i] = cc;
    }
}

void OqaKcvGuesser::reset()
{
    build();
}

void OqaKcvGuesser::feed(int byte)
{
    unsigned char sink[16];
    for (int i = 0; i < CandidateCount; ++i) {
        // The 7-bit pipelines never see such a byte; it counts as one invalid record and leaves
        // their decoder state untouched.
        if (byte > 0x7F && sevenBit(i)) {
            ++counts[i].records;
            continue;
        }
        int n = 0;
        // The sink gets nothing, as the counting encoder writes no bytes; -1 passes through as end
        // of input.
        pipes[i]->convert(byte < 0 ? -1 : byte & 0xFF, sink, &n, int(sizeof sink));
    }
}

int OqaKcvGuesser::guess(const unsigned char* data, size_t length)
{
    reset();
    // A null buffer acts as empty, but the end of input is still fed.
    for (size_t i = 0; data && i < length; ++i)
        feed(data[i]);
    feed(-1);
    return getGuess();
}

int OqaKcvGuesser::getGuess() const
{
    int best = -1;
    for (int c : kPreference) {
        const Counts& k = counts[c];
        // Candidates with no valid record are never chosen; if none has one, -1 is returned.
        if (k.valid == 0)
            continue;
        if (best < 0) {
            best = c;
            continue;
        }
        const Counts& b = counts[best];
        // Example: k at 9/10 valid beats b at 8/10; at equal shares 5/5, k with 3/5 non-ASCII
        // beats b with 1/5.
        if (greaterShare(k.valid, k.records, b.valid, b.records) ||
            (!greaterShare(b.valid, b.records, k.valid, k.records) &&
             greaterShare(k.nonASCII, k.valid, b.nonASCII, b.valid)))
            best = c;
    }
    return best;
}

long OqaKcvGuesser::getRecords(int c) const
{
    // Out-of-range candidates give 0 instead of failing.
    return c >= 0 && c < CandidateCount ? counts[c].records : 0;
}

long OqaKcvGuesser::getValid(int c) const
{
    return c >= 0 && c < CandidateCount ? counts[c].valid : 0;
}

long OqaKcvGuesser::getNonASCII(int c) const
{
    return c >= 0 && c < CandidateCount ? counts[c].nonASCII : 0;
}

const char* OqaKcvGuesser::getName(int c)
{
    static const char* const names[CandidateCount] = {"UCS-4BE",   "UCS-4LE",    "UTF-7",       "UTF-8",
                                                      "UTF-16BE",  "UTF-16LE",   "ISO-2022-JP", "EUC-JP",
                                                      "Shift_JIS", "MacJapanese"};
    // The names are indexed by candidate number; out of range gives an empty string.
    return c >= 0 && c < CandidateCount ? names[c] : "";
}
