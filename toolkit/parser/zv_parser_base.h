#pragma once

#include <cstdio>
#include <string>
#include <vector>

class zv_ParserData;

// Base of every model reader and writer: holds the target shape a reader fills (not owned)
// and the comment markers, and supplies the shared text and binary tools. The tools report
// nothing on the error channel; a null pointer argument gives the neutral result.
//
// Character sets of the tools:
//   blank set          " \t\n\r"
//   word separators    blank set and ","
//   integer characters "-0123456789 \t"
//   numeric characters "-0123456789. Ee\t"
//   whole-word neighbours: word separators and "{}[]"
class zv_ParserBase
{
public:
    zv_ParserBase();
    virtual ~zv_ParserBase();

    // Binds the shape the next read fills.
    void setMeshData(zv_ParserData* data) { target = data; }
    // Appends the marker unless it is already listed (or empty).
    void addCommentMarker(std::string marker);

    // Byte-order reversal in place (big-endian data).
    static void swapInt(int* value);
    static void swapFloat(float* value);
    static void swapDouble(double* value);

    // Counted binary reads and writes of values as stored in memory; true only when all
    // count items were transferred.
    static bool readIntData(int* buffer, int count, FILE* fp);
    static bool readFloatData(float* buffer, int count, FILE* fp);
    static bool readDoubleData(double* buffer, int count, FILE* fp);
    static bool writeIntData(const int* buffer, int count, FILE* fp);
    static bool writeFloatData(const float* buffer, int count, FILE* fp);
    static bool writeDoubleData(const double* buffer, int count, FILE* fp);

    // atoi / atof of the text (0 for text that is no number).
    static int strToInt(const std::string* text);
    static float strToFloat(const std::string* text);
    static double strToDouble(const std::string* text);

    // "A" to "Z" become small letters in place; other bytes stay.
    static void toLower(std::string* text);
    // Removes characters of the blank set at both ends.
    static void trimSpace(std::string* text);
    // Number of characters of text that occur in set.
    static int countChars(const std::string* text, const std::string* set);
    // Every character is an integer (numeric) character; true for the empty string.
    static bool isInteger(const std::string* text);
    static bool isNumeric(const std::string* text);
    // Every character of text that occurs in set is replaced by the string with.
    static void replaceChars(std::string* text, const std::string* set, const std::string* with);

    // Takes the next word off the front of line: a run of characters that are neither word
    // separators nor delimiters, or one delimiter character on its own. The line loses
    // everything before the word's end. Empty word, line unchanged, when only separators remain.
    static std::string popWord(std::string* line, std::string delimiters);
    // Position of the first whole-word occurrence of word at or after start; -1 when none.
    static int findWord(const std::string* line, const std::string* word, int start);

    // Reads one whole line, its line break included; a last line without a line break is
    // returned too. False, out unchanged, at the end of the file or on a read error.
    static bool getLine(FILE* fp, std::string* out);
    // Reads a line with getLine, cuts it at the first occurrence of each comment marker and
    // appends it to out; false when getLine fails.
    bool appendLine(FILE* fp, std::string* out);
    // The next word of a word stream across lines: words come from lineBuffer, which the
    // caller keeps between calls; while it holds none, the next line is read into it with
    // each character of separators replaced by a blank. False at the end of the file.
    bool getWord(FILE* fp, std::string separators, std::string* lineBuffer, std::string* word);

protected:
    std::vector<std::string> commentMarkers;
    zv_ParserData* target;
};
