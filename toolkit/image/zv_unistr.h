#pragma once
// zv_UniChar and zv_UniStr: 16-bit character codes (UCS-2, one code per
// element), filled from byte strings in a zv_StringCode or read from text files.

#include <cstdio>
#include <string>
#include <vector>

#include "zv_object.h"
#include "zv_string_converter.h"

// One 16-bit character.
class zv_UniChar : public zv_BaseObject
{
public:
    explicit zv_UniChar(int code = 0) : zv_BaseObject(zv_OT_UniChar), code(code) {}
    zv_UniChar(const zv_UniChar& other) : zv_BaseObject(zv_OT_UniChar), code(other.code) {}
    zv_UniChar& operator=(const zv_UniChar& other)
    {
        code = other.code;
        return *this;
    }

    // code = high x 256 + low
    void setCode(int low, int high) { code = high * 256 + low; }
    void setCode(int c) { code = c; }
    int getCode() const { return code; }
    bool isAscii() const { return code < 128; }
    // Reads two bytes, the first low; false for a null file or when two bytes cannot be read.
    bool readFile(FILE* fp);

private:
    int code;
};

// A string of 16-bit codes with a read cursor for getLine. A plain value.
class zv_UniStr : public zv_BaseObject
{
public:
    zv_UniStr() : zv_BaseObject(zv_OT_UniStr) {}
    zv_UniStr(const zv_UniStr& other) : zv_BaseObject(zv_OT_UniStr), codes(other.codes), cursor(other.cursor)
    {
    }
    zv_UniStr& operator=(const zv_UniStr& other)
    {
        codes = other.codes;
        cursor = other.cursor;
        return *this;
    }

    void clear();
    // Clears this string and appends the other's codes; null changes nothing.
    void copy(const zv_UniStr* other);
    int getLength() const { return int(codes.size()); }
    // The code at index, or -1 outside the string.
    int getCode(int index) const;
    // The first index from start on that holds the code; -1 for none or a start out of range.
    int find(int start, int code) const;
    // The same with the code given as two bytes: code = high x 256 + low.
    int find(int start, int low, int high) const;

    void push(int code) { codes.push_back(code); }
    void push(const zv_UniChar* c)
    {
        if (c)
            codes.push_back(c->getCode());
    }
    // The first argument is not used.
    void push(int, int code) { codes.push_back(code); }
    void removeLast()
    {
        if (!codes.empty())
            codes.pop_back();
    }

    // Copies the codes from the cursor up to the next code 10 (not included)
    // into *out and moves the cursor past it; false at the end or for a null out.
    bool getLine(zv_UniStr* out);
    void rewind() { cursor = 0; }

    // Code 0: replaces the string by one code per byte pair, low byte first.
    // Codes 1 (UTF-8), 2, 3 and 4: appends the converted text. Others: nothing.
    void convertStr(const std::string& text, zv_StringCode code);
    // Formats like printf (at most 65535 bytes) and then convertStr.
    void printf(zv_StringCode code, const char* format, ...) __attribute__((format(printf, 3, 4)));
    // Appends one line of an open file: code 0 reads 16-bit little-endian units
    // up to code 10, other codes one line of at most 510 bytes. A CR right before
    // the line end is dropped. False for a null file or at its end.
    bool readLine(FILE* fp, zv_StringCode code);
    // Replaces the string by the whole file; false, with a report, when it cannot be opened.
    bool readFile(const std::string& fileName, zv_StringCode code);
    // One message line "name[index] = code" per code; an empty name prints as "str".
    void print(const std::string& name) const;

private:
    std::vector<int> codes;
    int cursor = 0;
};
