/*
 * Every read and write entry point here ignores its arguments and answers false. The constructors
 * set the element store pointer to null.
 */
#include "zv_data_file.h"

zv_FileOutput::zv_FileOutput() : dataBase(nullptr) {}

zv_FileOutput::~zv_FileOutput() = default;

bool zv_FileOutput::writeDataFile(std::string fileName, int mode)
{
    (void)fileName;
    (void)mode;
    // The format is not written yet.
    return false;
}

bool zv_FileOutput::writeDataStream(FILE* fp, int mode)
{
    (void)fp;
    (void)mode;
    return false;
}

// The size flag starts at 1 until setSizeMode changes it.
zv_FileInput::zv_FileInput() : dataBase(nullptr), sizeMode(1) {}

zv_FileInput::~zv_FileInput() = default;

bool zv_FileInput::readDataFile(std::string fileName)
{
    (void)fileName;
    // The format is not read yet.
    return false;
}

bool zv_FileInput::readDataStream(FILE* fp, int mode)
{
    (void)fp;
    (void)mode;
    return false;
}
