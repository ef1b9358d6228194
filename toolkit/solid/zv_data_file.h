#pragma once

#include <cstdio>
#include <string>

#include "zv_parser_base.h"

class zv_DataBase;
class zv_Palette;
class zv_Material;

// The toolkit's own data file: the complete topology of a half-edge solid's element store
// (every vertex, half, edge and loop record with its links, material reference and draw
// size, and the four ID allocators' free lists), or the materials of a palette. Both come
// as text (mode 0, "%g" numbers: six significant digits) and binary (mode 1, host byte
// order), after a common header; the reader tells the two apart by the first four bytes.
//
// The file records neither the size flag (whether vertex and edge records carry their draw
// size and width) nor its kind: writer and reader must be set alike, and a palette file is
// read only by the palette reader.

// Writer of data and palette files. Only reads the store or palette it is given (not owned).
class zv_FileOutput : public zv_ParserBase
{
public:
    zv_FileOutput();
    ~zv_FileOutput() override;

    void setDataBase(zv_DataBase* dataBase) { this->dataBase = dataBase; }
    void setPalette(zv_Palette* palette) { this->palette = palette; }
    // 1 (the default): vertex and edge records carry draw size and width.
    void setSizeMode(char mode) { sizeMode = mode; }

    // Creates the file ("w" for mode 0 text, "wb" for mode 1 binary), writes the header and
    // the content. False for another mode, without store or palette, when the file cannot
    // be created or not all of it was written.
    bool writeDataFile(std::string fileName, int mode);
    bool writePaletteFile(std::string fileName, int mode);
    // The content alone into an open stream.
    bool writeDataStream(FILE* fp, int mode);
    bool writePaletteStream(FILE* fp, int mode);

private:
    bool writeFile(const std::string& fileName, int mode, bool paletteFile);
    bool writeTextData(FILE* fp);
    bool writeBinaryData(FILE* fp);

    zv_DataBase* dataBase;
    zv_Palette* palette;
    char sizeMode;
};

// Reader of data and palette files into a store or palette (not owned). A failed read
// leaves the store or palette as far as it was filled (the store keeps its resized
// tables); the caller decides what to do with it. Counts taken from the file are checked
// against the data present before anything is allocated.
class zv_FileInput : public zv_ParserBase
{
public:
    zv_FileInput();
    ~zv_FileInput() override;

    zv_DataBase* setDataBase(zv_DataBase* dataBase) { return this->dataBase = dataBase; }
    void setPalette(zv_Palette* palette) { this->palette = palette; }
    // Must match the writer's: 1 (the default) reads draw sizes and widths.
    void setSizeMode(char mode) { sizeMode = mode; }

    // Detects the variant, reads the header and the content. False for a file that is
    // neither variant (without a report) and on any read failure; only the element records
    // report, as GetElem.
    bool readDataFile(std::string fileName);
    bool readPaletteFile(std::string fileName);
    // The content alone from an open stream (mode 0 text, 1 binary).
    bool readDataStream(FILE* fp, int mode);
    bool readPaletteStream(FILE* fp, int mode);

    // Reads the four record sections (vertex, half, edge, loop) into the resized store;
    // reports "zv_FileInput::GetElem" with the section's tag or record error.
    bool GetElem(FILE* fp, int mode);

private:
    // -1 neither, 0 text, 1 binary.
    static int detectMode(const std::string& fileName);
    bool readFile(const std::string& fileName, bool paletteFile);
    bool readHeader(FILE* fp, int mode);
    bool readFreeIDs(FILE* fp, int mode);
    bool readMaterial(FILE* fp, int mode, zv_Material* material);

    bool readVertex(FILE* fp, int mode, int k);
    bool readHalf(FILE* fp, int mode, int k);
    bool readEdge(FILE* fp, int mode, int k);
    bool readLoop(FILE* fp, int mode, int k);

    zv_DataBase* dataBase;
    zv_Palette* palette;
    char sizeMode;
};
