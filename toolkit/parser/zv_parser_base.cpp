/*
 * Shared text and binary helpers for the model readers: character-set tests, number parsing, byte
 * swapping and counted fread/fwrite, plus a line and word reader. Words flow through a chain of
 * calls: getWord pops words from a buffer the caller keeps, and refills it through appendLine.
 * appendLine reads a whole line with getLine and cuts it at the comment markers held in
 * commentMarkers. All helpers except appendLine and getWord are static and touch no member state.
 */
#include "zv_parser_base.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

const char* const kBlankSet = " \t\n\r";
const char* const kWordSeparators = " \t\n\r,";
const char* const kIntegerChars = "-0123456789 \t";
const char* const kNumericChars = "-0123456789. Ee\t";
const char* const kWordNeighbours = " \t\n\r,{}[]";

// The '\0' test is needed because strchr also finds the set's own terminator, which would make a
// NUL byte count as a member of every set.
bool inSet(char c, const char* set)
{
    return c != '\0' && std::strchr(set, c) != nullptr;
}

// A null text gives false, but an empty text gives true because no character fails the test.
bool allInSet(const std::string* text, const char* set)
{
    if (!text)
        return false;
    for (char c : *text) {
        if (!inSet(c, set))
            return false;
    }
    return true;
}

// Copies through a byte buffer, reverses it and copies back. Example: an int holding 0x01020304
// becomes 0x04030201.
template <class T> void reverseBytes(T* value)
{
    if (!value)
        return;
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, value, sizeof(T));
    std::reverse(bytes, bytes + sizeof(T));
    std::memcpy(value, bytes, sizeof(T));
}

template <class T> bool readItems(T* buffer, int count, FILE* fp)
{
    if (!buffer || !fp || count < 0)
        return false;
    // A short read or write still answers false even when part of the buffer was transferred and
    // the file position moved. A count of 0 transfers nothing and answers true.
    return std::fread(buffer, sizeof(T), static_cast<size_t>(count), fp) == static_cast<size_t>(count);
}

template <class T> bool writeItems(const T* buffer, int count, FILE* fp)
{
    if (!buffer || !fp || count < 0)
        return false;
    return std::fwrite(buffer, sizeof(T), static_cast<size_t>(count), fp) == static_cast<size_t>(count);
}

} // namespace

zv_ParserBase::zv_ParserBase() : target(nullptr) {}

zv_ParserBase::~zv_ParserBase() = default;

void zv_ParserBase::addCommentMarker(std::string marker)
{
    // An empty marker would cut every line to nothing.
    if (marker.empty())
        return;
    // Keeps the list free of duplicates, so appendLine searches each marker only once.
    if (std::find(commentMarkers.begin(), commentMarkers.end(), marker) == commentMarkers.end())
        commentMarkers.push_back(marker);
}

void zv_ParserBase::swapInt(int* value)
{
    reverseBytes(value);
}

void zv_ParserBase::swapFloat(float* value)
{
    reverseBytes(value);
}

void zv_ParserBase::swapDouble(double* value)
{
    reverseBytes(value);
}

bool zv_ParserBase::readIntData(int* buffer, int count, FILE* fp)
{
    return readItems(buffer, count, fp);
}

bool zv_ParserBase::readFloatData(float* buffer, int count, FILE* fp)
{
    return readItems(buffer, count, fp);
}

bool zv_ParserBase::readDoubleData(double* buffer, int count, FILE* fp)
{
    return readItems(buffer, count, fp);
}

bool zv_ParserBase::writeIntData(const int* buffer, int count, FILE* fp)
{
    return writeItems(buffer, count, fp);
}

bool zv_ParserBase::writeFloatData(const float* buffer, int count, FILE* fp)
{
    return writeItems(buffer, count, fp);
}

bool zv_ParserBase::writeDoubleData(const double* buffer, int count, FILE* fp)
{
    return writeItems(buffer, count, fp);
}

int zv_ParserBase::strToInt(const std::string* text)
{
    if (!text)
        return 0;
    // atoi without its undefined behaviour on overflow: the value is clamped to int.
    long value = std::strtol(text->c_str(), nullptr, 10);
    // Text that is no number gives 0. Example: "3000000000" is beyond the int range and becomes
    // INT32_MAX.
    return static_cast<int>(std::clamp<long>(value, INT32_MIN, INT32_MAX));
}

float zv_ParserBase::strToFloat(const std::string* text)
{
    double value = strToDouble(text);
    // Narrowing a double beyond the float range is undefined; give the infinity it rounds to.
    if (value > FLT_MAX)
        return HUGE_VALF;
    if (value < -FLT_MAX)
        return -HUGE_VALF;
    return static_cast<float>(value);
}

double zv_ParserBase::strToDouble(const std::string* text)
{
    // atof gives 0 for text that starts with no number. A null text gives 0 as well.
    return text ? std::atof(text->c_str()) : 0.0;
}

void zv_ParserBase::toLower(std::string* text)
{
    if (!text)
        return;
    for (char& c : *text) {
        // Only ASCII capitals change, so bytes of multi-byte characters are left alone.
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
}

void zv_ParserBase::trimSpace(std::string* text)
{
    if (!text || text->empty())
        return;
    size_t first = text->find_first_not_of(kBlankSet);
    // Text made only of blanks becomes empty.
    if (first == std::string::npos) {
        text->clear();
        return;
    }
    // Example: "  ab \n" gives first 2 and last 3, so the text becomes "ab".
    size_t last = text->find_last_not_of(kBlankSet);
    *text = text->substr(first, last - first + 1);
}

int zv_ParserBase::countChars(const std::string* text, const std::string* set)
{
    if (!text || !set)
        return 0;
    int n = 0;
    for (char c : *text) {
        // Each character of text is counted at most once, even when it occurs several times in
        // set.
        if (set->find(c) != std::string::npos)
            ++n;
    }
    return n;
}

bool zv_ParserBase::isInteger(const std::string* text)
{
    // Blanks and a minus sign anywhere pass, so "1 2" and "--" count as integers. "1e5" passes
    // isNumeric but not isInteger.
    return allInSet(text, kIntegerChars);
}

bool zv_ParserBase::isNumeric(const std::string* text)
{
    return allInSet(text, kNumericChars);
}

void zv_ParserBase::replaceChars(std::string* text, const std::string* set, const std::string* with)
{
    if (!text || !set || !with)
        return;
    std::string result;
    result.reserve(text->size());
    for (char c : *text) {
        // with may be empty, which deletes the character, or longer than one character, which
        // makes the text grow.
        if (set->find(c) != std::string::npos)
            result += *with;
        else
            result += c;
    }
    *text = std::move(result);
}

std::string zv_ParserBase::popWord(std::string* line, std::string delimiters)
{
    if (!line)
        return std::string();
    // Leading separators are skipped before the delimiter test, so a delimiter that is also a word
    // separator can never come out as a word.
    size_t b = line->find_first_not_of(kWordSeparators);
    if (b == std::string::npos)
        return std::string();
    size_t end;
    if (!delimiters.empty() && delimiters.find((*line)[b]) != std::string::npos) {
        end = b + 1;
    } else {
        // Example: for "  ab,cd" with no delimiters, b is 2 and end is 4, giving "ab" and leaving
        // ",cd". With delimiters "{", the line " {x" gives "{" and leaves "x".
        end = line->find_first_of(kWordSeparators + delimiters, b + 1);
        if (end == std::string::npos)
            end = line->size();
    }
    std::string word = line->substr(b, end - b);
    // The separator that ended the word stays at the front of line; the next call skips it.
    line->erase(0, end);
    return word;
}

int zv_ParserBase::findWord(const std::string* line, const std::string* word, int start)
{
    if (!line || !word || word->empty())
        return -1;
    // A negative start searches from the beginning.
    size_t from = start > 0 ? static_cast<size_t>(start) : 0;
    while (from < line->size()) {
        size_t pos = line->find(*word, from);
        if (pos == std::string::npos)
            return -1;
        size_t after = pos + word->size();
        bool startOk = pos == 0 || inSet((*line)[pos - 1], kWordNeighbours);
        bool endOk = after >= line->size() || inSet((*line)[after], kWordNeighbours);
        if (startOk && endOk)
            return static_cast<int>(pos);
        // A match inside a longer word is rejected and the search resumes one character later.
        // Example: in "xabc abc" the match at 1 follows 'x', so the answer is 5.
        from = pos + 1;
    }
    return -1;
}

bool zv_ParserBase::getLine(FILE* fp, std::string* out)
{
    if (!fp || !out)
        return false;
    std::string line;
    int c = EOF;
    // The file is locked once for the whole line, so the unlocked getc calls read it without
    // taking the lock per character.
    flockfile(fp);
    while ((c = getc_unlocked(fp)) != EOF) {
        line += static_cast<char>(c);
        if (c == '\n')
            break;
    }
    // EOF is counted as a failure only when it came from a read error. A plain end of file after
    // some characters still returns that last line.
    bool failed = c == EOF && ferror_unlocked(fp);
    funlockfile(fp);
    // On a read error a partly read line is dropped, and out keeps its old content.
    if (failed || line.empty())
        return false;
    *out = std::move(line);
    return true;
}

bool zv_ParserBase::appendLine(FILE* fp, std::string* out)
{
    std::string line;
    if (!out || !getLine(fp, &line))
        return false;
    // Each search runs on the already shortened line, so the net cut falls at the earliest
    // occurrence of any marker. The line break survives only when no marker cuts it off.
    for (const std::string& marker : commentMarkers) {
        size_t pos = line.find(marker);
        if (pos != std::string::npos)
            line.erase(pos);
    }
    *out += line;
    return true;
}

bool zv_ParserBase::getWord(FILE* fp, std::string separators, std::string* lineBuffer, std::string* word)
{
    if (!lineBuffer || !word)
        return false;
    *word = popWord(lineBuffer, std::string());
    trimSpace(word);
    const std::string blank(" ");
    while (word->empty()) {
        // Only separators are left: drop them so that runs of empty lines do not pile up.
        lineBuffer->clear();
        if (!appendLine(fp, lineBuffer))
            return false;
        // Example: separators ";" turn the line "1;2\n" into "1 2\n". This call takes "1" and the
        // next one takes "2".
        replaceChars(lineBuffer, &separators, &blank);
        *word = popWord(lineBuffer, std::string());
    }
    return true;
}
