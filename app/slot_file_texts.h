#pragma once
// What the application's own files share: the readers' messages, opening for reading, and
// line reading and writing.

#include <fstream>
#include <istream>
#include <ostream>
#include <string>

extern const char* const kFileCannotOpen;
extern const char* const kFileCannotWrite;
extern const char* const kFileTruncated;
extern const char* const kFileWrongKind;
extern const char* const kFileBadData;
extern const char* const kFileWrongModel;
extern const char* const kFileOutOfRange;

// Opens the file for reading; false when it cannot be opened or names a directory (which
// opens here but has no lines to give).
bool openForReading(std::ifstream& in, const std::string& fileName);

// Reads lines (CR LF or LF).
class LineReader
{
public:
    explicit LineReader(std::istream& in) : in(in) {}
    bool next(std::string& line);
    // Reads until a line contains tag; false at the end of the file.
    bool skipTo(const char* tag);

private:
    std::istream& in;
};

// Writes lines ended by CR LF; finish flushes and tells whether every write succeeded.
class LineWriter
{
public:
    explicit LineWriter(std::ostream& out) : out(out) {}
    void line(const std::string& text);
    bool finish();

private:
    std::ostream& out;
};

// Closes a written file; false when a write or the close failed.
bool closeWrittenFile(std::ofstream& out);
