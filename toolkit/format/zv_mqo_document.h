#pragma once

// A Metasequoia text file read once and indexed by its chunks, what the reader's chunk tree
// carries per chunk, and why a read fails.

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "zv_material.h"

class zv_Palette;

// What the chunk tree of the Metasequoia reader carries per chunk: the chunk's name (the
// first word before its "{") and its argument (the second word, quotes removed).
struct zv_MQOChunk
{
    std::string name;
    std::string argument;
};

// Why a read of the Metasequoia reader answered false.
enum class zv_MQOFailure
{
    None,
    NoTarget,     // neither a shape nor a texture target
    CannotOpen,   // the file does not open, is not a regular file or cannot be read whole
    Header,       // the first words are not "Metasequoia Document Format Text Ver 1.0"
    Structure,    // a chunk still open at the end, or chunks nested deeper than 64
    BadLine,      // a vertex, face or material line (or a count) that does not parse
    FaceCorners,  // a face whose corner count is not 2, 3 or 4
    LineFaces,    // faces of 2 corners (lines): the reader takes triangles and quads only
    VertexCount,  // a vertex chunk holding another number of vertices than it declares
    NoObject,     // no object of the requested name
    NoFaces,      // the object has no face (of the requested material)
    VertexNumber, // a face names a vertex the object does not have
    Build         // the target refused the faces
};

// A Metasequoia text file read into memory once and indexed by its chunks, so that several
// objects can be read from it (zv_MQOParser::readMQODocument) without reading and scanning
// the whole file each time. Every read gives the shape and the result that readMQOFile on
// the same file gives.
class zv_MQODocument
{
public:
    zv_MQODocument();
    ~zv_MQODocument();
    zv_MQODocument(const zv_MQODocument&) = delete;
    zv_MQODocument& operator=(const zv_MQODocument&) = delete;

    // False when the file cannot be opened or read (a folder, a device, a size memory cannot
    // hold). A file with a bad header or chunk structure loads, and every object read from
    // it fails.
    bool load(const std::string& fileName);
    // What makes every object read fail: None, Header or Structure (after a load).
    zv_MQOFailure getProblem() const { return problem; }
    // The 1-based line the problem was found on; 0 when it is not tied to a line.
    int getProblemLine() const { return problemLine; }
    // The file's bytes as read (size() of them, followed by a zero byte).
    const char* data() const { return bytes.get(); }
    size_t size() const { return length; }

    // Reads of this document's objects into a shape point the shape at this palette (not
    // owned) instead of filling the shape's own: the first such read fills it with the
    // file's materials, later reads share them when it holds as many. Null (at first) fills
    // every shape's own palette.
    void setSharedPalette(zv_Palette* palette) { sharedPalette = palette; }
    zv_Palette* getSharedPalette() const { return sharedPalette; }

private:
    friend class zv_MQOParser;
    struct Range
    {
        size_t begin;
        size_t end;
    };

    std::unique_ptr<char[]> bytes;
    size_t length;
    // Header and chunk structure good: objects can be read.
    bool usable;
    zv_MQOFailure problem;
    int problemLine;
    // Lines of the outermost "Material" chunks, and of the first "Object" chunk of each
    // name, from the opening line through the closing one.
    std::vector<Range> materialRanges;
    std::map<std::string, Range> objects;
    // Per material range, where the brace of its opening line is.
    std::vector<size_t> materialBraces;
    // The materials of every material range, read once at load for the object reads: only
    // when no material chunk holds another chunk or a line that does not parse.
    std::vector<zv_Material> materials;
    // Per material range, how many of materials its chunk and those before it give.
    std::vector<size_t> materialCounts;
    bool materialsRead;
    zv_Palette* sharedPalette;
};
