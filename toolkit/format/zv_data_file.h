#pragma once

#include <cstdio>
#include <string>

#include "zv_parser_base.h"

class zv_DataBase;

// Writer of the toolkit's own data file of half-edge solids. Made without arguments; only
// reads the element store it is given (not owned).
class zv_FileOutput : public zv_ParserBase
{
public:
    zv_FileOutput();
    ~zv_FileOutput() override;

    void setDataBase(zv_DataBase* dataBase) { this->dataBase = dataBase; }
    // Mode 0 text, 1 binary; any other mode answers false. Header, elements and ID tables.
    bool writeDataFile(std::string fileName, int mode);
    // The same into an open stream, without the header.
    bool writeDataStream(FILE* fp, int mode);

private:
    zv_DataBase* dataBase;
};

// Reader of the toolkit's data file into an element store (not owned). On failure the
// caller empties the store.
class zv_FileInput : public zv_ParserBase
{
public:
    zv_FileInput();
    ~zv_FileInput() override;

    void setDataBase(zv_DataBase* dataBase) { this->dataBase = dataBase; }
    // Stores a size flag that the reader does not consult.
    void setSizeMode(char mode) { sizeMode = mode; }
    // Recognises a binary or a text data file by its start and reads header, elements and
    // the four ID tables; false for a file of neither kind or on any read failure.
    bool readDataFile(std::string fileName);
    // Elements and ID tables from an open stream, without a header.
    bool readDataStream(FILE* fp, int mode);

private:
    zv_DataBase* dataBase;
    char sizeMode;
};
