#pragma once
// What the setup and motion files share: the readers' messages, and line reading and
// writing with their checks.

#include <fstream>
#include <istream>
#include <string>

extern const char* const kFileCannotOpen;
extern const char* const kFileCannotWrite;
extern const char* const kFileTruncated;
extern const char* const kFileWrongKind;
extern const char* const kFileBadData;

// Opens the file for reading; false when it cannot be opened or names a directory (which
// opens here but has no lines to give).
bool openForReading(std::ifstream& in, const std::string& fileName);

// Reads lines (CR LF or LF) and answers the usual failures with their alert and false.
class LineReader
{
public:
    explicit LineReader(std::istream& in) : in(in) {}
    bool next(std::string& line);
    // Reads until a line contains tag; false at the end of the file.
    bool skipTo(const char* tag);
    bool truncated();
    bool wrongKind();
    bool badData();

private:
    std::istream& in;
};

// Writes lines ended by CR LF; finish closes the file and tells whether every write
// succeeded.
class LineWriter
{
public:
    explicit LineWriter(std::ofstream& out) : out(out) {}
    void line(const std::string& text);
    bool finish();

private:
    std::ofstream& out;
};
