#pragma once

#include <cstdio>
#include <string>

// A word of the DirectX text reader: characters of the word reader's buffer, valid until
// the reader reads or appends the next line.
struct zv_D3DXWord
{
    const char* begin = nullptr;
    const char* end = nullptr;

    bool empty() const { return begin == end; }
    size_t size() const { return static_cast<size_t>(end - begin); }
    std::string str() const { return std::string(begin, end); }
    // Every character is an integer character ("-0123456789", blank, tab), as
    // zv_ParserBase::isInteger; true when empty.
    bool isInteger() const;
    // Every character is a numeric character ("-0123456789.Ee", blank, tab), as
    // zv_ParserBase::isNumeric; true when empty.
    bool isNumeric() const;
    // atoi of the word clamped to the range of int, as zv_D3DXToInt.
    int toInt() const;
    // atof of the word: the longest number at its front, 0 when there is none.
    double toDouble() const;
};

// The word reading of the DirectX text reader over one open file, for the template readers
// of the mesh parser, the animation and the parser itself. It does what the line and word
// tools of zv_ParserBase do (getLine, popWord, appendLine, getWord), but keeps a read
// position in its buffer instead of erasing the front, so a long line costs no more than
// its length, and hands out words as views into the buffer.
class zv_D3DXWords
{
public:
    explicit zv_D3DXWords(FILE* file) : fp(file) {}
    ~zv_D3DXWords();
    zv_D3DXWords(const zv_D3DXWords&) = delete;
    zv_D3DXWords& operator=(const zv_D3DXWords&) = delete;

    // Reads the next line (with its line break) into the buffer, replacing it. False at the
    // end of the file.
    bool readLine();
    // Appends the next line to what is left of the buffer. False at the end of the file.
    bool appendLine();
    // The next word of the buffer: a run of characters that are neither blanks, tabs, line
    // ends, commas nor delimiters, or one delimiter on its own. Empty when only separators
    // are left.
    zv_D3DXWord nextWord(const char* delimiters = "");
    std::string popWord(const char* delimiters = "") { return nextWord(delimiters).str(); }
    // The next word across lines: while the buffer holds none, the next line is read with
    // every character of separators replaced by a blank. False at the end of the file.
    bool getWord(const char* separators, zv_D3DXWord* word);
    bool getWord(const char* separators, std::string* word);
    // Drops the first character left in the buffer.
    void skipChar()
    {
        if (pos < buffer.size())
            ++pos;
    }
    // What is left of the buffer.
    std::string rest() const { return buffer.substr(pos); }
    // Forgets what is left of the buffer.
    void dropRest()
    {
        buffer.clear();
        pos = 0;
    }
    // True when only blanks, tabs, line ends, commas and semicolons are left.
    bool onlyPunctuationLeft() const;

private:
    bool nextLine(std::string* out);

    FILE* fp;
    std::string buffer;
    size_t pos = 0;
    std::string line;
    char* raw = nullptr;
    size_t rawCapacity = 0;
};

// The value of a text as atoi reads it, clamped to the range of int.
int zv_D3DXToInt(const std::string& text);
