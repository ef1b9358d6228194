#pragma once
// Guesses the character code of a byte stream: every byte goes to a pipeline
// per candidate code, which counts its records, the valid ones and the valid
// ones beyond ASCII. The guess is the candidate with the highest share of
// valid records; a tie goes to the higher share of non-ASCII records among
// the valid ones, and a tie of both to the earlier candidate in the order of
// preference (UTF-8, Shift-JIS, EUC-JP, JIS, UTF-16, UCS-4, UTF-7, Apple Shift-JIS).

#include <cstddef>

class CodeConverter;

class OqaKcvGuesser
{
public:
    enum Candidate
    {
        UCS4BE,
        UCS4LE,
        UTF7,
        UTF8,
        UTF16BE,
        UTF16LE,
        JIS,
        EUC,
        SJISN, // Windows Shift-JIS
        SJISA, // Apple Shift-JIS
        CandidateCount
    };

    OqaKcvGuesser();
    ~OqaKcvGuesser();
    OqaKcvGuesser(const OqaKcvGuesser&) = delete;
    OqaKcvGuesser& operator=(const OqaKcvGuesser&) = delete;

    // Starts counting afresh.
    void reset();
    // One byte (0..255), or -1 for the end of input.
    void feed(int byte);
    // Resets, feeds the bytes and the end of input, and answers the guess.
    int guess(const unsigned char* data, size_t length);
    // The candidate named by the counts so far, or -1 when no candidate has a
    // valid record (for example on empty input).
    int getGuess() const;

    long getRecords(int candidate) const;
    long getValid(int candidate) const;
    long getNonASCII(int candidate) const;
    static const char* getName(int candidate);

    struct Counts
    {
        long records = 0, valid = 0, nonASCII = 0;
    };

private:
    void build();
    void clear();

    CodeConverter* pipes[CandidateCount];
    Counts counts[CandidateCount];
};
