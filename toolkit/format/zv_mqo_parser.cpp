// Object reading of the Metasequoia reader: the line pass over a document (chunks, vertex
// and face lines), the read entries, the checks and compaction, and the build into the
// target.

#include "zv_mqo_parser.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "zv_mqo_materials.h"
#include "zv_mqo_tokens.h"
#include "zv_parser_data.h"
#include "zv_platform_file.h"
#include "zv_reader_support.h"
#include "zv_tree.h"

using namespace zv_mqo;

// ---------------------------------------------------------------------------------------------
// One pass over the lines of a document: the chunk structure, and the vertex, face and
// material lines of the chunks that matter.

class zv_MQOParser::Document
{
public:
    // base: where the document's first line starts (line numbers of failures count from it).
    Document(zv_MQOParser& parser, const std::string& objectName, int materialID, const char* base)
        : parser(parser), objectName(objectName), materialID(materialID), base(base),
          node(parser.chunkTree->getRoot())
    {
    }

    // False for a line that does not parse, a bad count, or chunks still open at the end;
    // the parser's failure tells which.
    bool parse(const char* p, const char* end)
    {
        documentEnd = end;
        const bool complete = forEachShapedLine(
            p, end, [this](const char* begin, const char* lineEnd, const char*, const LineShape& shape) {
                if (lineEnd == begin || line(begin, lineEnd, shape))
                    return true;
                if (parser.failure == zv_MQOFailure::None)
                    parser.failure = zv_MQOFailure::BadLine;
                parser.failureLine = lineNumberAt(base, begin);
                return false;
            });
        if (complete && !kinds.empty()) {
            parser.failure = zv_MQOFailure::Structure;
            parser.failureLine = 0;
            return false;
        }
        return complete;
    }

    bool foundObject() const { return objectFound; }

private:
    enum Kind : unsigned char
    {
        Other,
        Material,
        Object,
        Vertex,
        Face
    };

    bool line(const char* begin, const char* end, const LineShape& shape)
    {
        if (shape.open)
            return openChunk(begin, shape.open);
        if (shape.close)
            return closeChunk();
        if (kinds.empty())
            return true;
        switch (kinds.back()) {
        case Vertex:
            return vertexLine(begin, end);
        case Face:
            return faceLine(begin, end);
        case Material:
            return materialLine(begin, end, parser.materials);
        default:
            return true;
        }
    }

    bool openChunk(const char* begin, const char* brace)
    {
        if (kinds.size() >= kMaxNesting) {
            parser.failure = zv_MQOFailure::Structure;
            return false;
        }
        std::string name;
        std::string argument;
        chunkHead(begin, brace, name, argument);

        const Kind parent = kinds.empty() ? Other : static_cast<Kind>(kinds.back());
        Kind kind = Other;
        if (name == "Object") {
            if (!objectFound && argument == objectName) {
                objectFound = true;
                kind = Object;
            }
        } else if (name == "Material") {
            kind = Material;
        } else if (parent == Object && (name == "vertex" || name == "face")) {
            const int count = toInt(argument.data(), argument.data() + argument.size());
            if (count < 0)
                return false;
            // Reserve no more than the rest of the document can hold (a vertex line takes at
            // least 6 bytes, a face line at least 10).
            const size_t rest = static_cast<size_t>(documentEnd - brace);
            if (name == "vertex") {
                kind = Vertex;
                declaredVertices = count;
                parser.vertices.reserve(parser.vertices.size() +
                                        std::min(static_cast<size_t>(count), rest / 6));
            } else {
                kind = Face;
                const size_t expected = 2 * std::min(static_cast<size_t>(count), rest / 10);
                parser.triangles.reserve(parser.triangles.size() + 3 * expected);
                parser.triangleCoords.reserve(parser.triangleCoords.size() + 3 * expected);
                parser.triangleHasCoords.reserve(parser.triangleHasCoords.size() + expected);
                parser.materialIDs.reserve(parser.materialIDs.size() + expected);
            }
        }
        kinds.push_back(kind);
        node = addChunkNode(parser.chunkTree, node, begin, brace, name, argument);
        return true;
    }

    bool closeChunk()
    {
        if (kinds.empty())
            return true;
        const Kind kind = static_cast<Kind>(kinds.back());
        kinds.pop_back();
        node = node->getParent();
        if (kind == Vertex && static_cast<long long>(parser.vertices.size()) != declaredVertices) {
            parser.failure = zv_MQOFailure::VertexCount;
            return false;
        }
        return true;
    }

    // Three numbers x y z; further words are ignored. A line of separators only is skipped.
    bool vertexLine(const char* begin, const char* end)
    {
        WordScanner words(begin, end, false);
        double xyz[3];
        for (int k = 0; k < 3; ++k) {
            Word word;
            if (!words.next(word))
                return k == 0;
            if (!word.isNumber())
                return false;
            xyz[k] = toDouble(word);
            // NaN fails the comparison too.
            if (!(std::fabs(xyz[k]) <= zv_FaceGather::kMaxCoordinate))
                return false;
        }
        parser.vertices.emplace_back(xyz[0], xyz[1], xyz[2]);
        return true;
    }

    // n V(n vertex numbers) [M(material)] [UV(2n numbers)]; other items are skipped.
    bool faceLine(const char* begin, const char* end)
    {
        WordScanner words(begin, end, true);
        Word word;
        if (!words.next(word))
            return true;
        if (!word.isInteger())
            return false;
        const int n = toInt(word);
        if (n < 2 || n > 4) {
            parser.failure = zv_MQOFailure::FaceCorners;
            return false;
        }

        int corners[4] = {0, 0, 0, 0};
        double uv[8] = {0, 0, 0, 0, 0, 0, 0, 0};
        int material = -1;
        bool haveV = false;
        bool haveUV = false;
        while (words.next(word)) {
            if (word.is("V")) {
                if (!words.expect('('))
                    return false;
                for (int k = 0; k < n; ++k) {
                    if (!words.next(word) || !word.isInteger())
                        return false;
                    corners[k] = toInt(word);
                }
                if (!words.expect(')'))
                    return false;
                haveV = true;
            } else if (word.is("M")) {
                if (!words.expect('(') || !words.next(word) || !word.isInteger())
                    return false;
                material = toInt(word);
                if (!words.expect(')'))
                    return false;
            } else if (word.is("UV")) {
                if (!words.expect('('))
                    return false;
                for (int k = 0; k < 2 * n; ++k) {
                    if (!words.next(word) || !word.isNumber())
                        return false;
                    uv[k] = toDouble(word);
                }
                if (!words.expect(')'))
                    return false;
                haveUV = true;
            }
        }
        if (!haveV)
            return false;
        // A line (2 corners) is counted, whatever its material: the read then fails.
        if (n == 2) {
            ++parser.lineFaces;
            return true;
        }
        if (materialID >= 0 && material != materialID)
            return true;

        // The file's corner order a b c (d) is stored as c b a (d); v is flipped.
        std::swap(corners[0], corners[2]);
        zv_TexCoord coords[4];
        if (haveUV) {
            for (int k = 0; k < n; ++k)
                coords[k].set(uv[2 * k], 1.0 - uv[2 * k + 1]);
        }
        std::swap(coords[0], coords[2]);

        addTriangle(corners[0], corners[1], corners[2], coords[0], coords[1], coords[2], material, haveUV);
        if (n == 4)
            addTriangle(corners[0], corners[2], corners[3], coords[0], coords[2], coords[3], material,
                        haveUV);
        return true;
    }

    void addTriangle(int a, int b, int c, const zv_TexCoord& ca, const zv_TexCoord& cb, const zv_TexCoord& cc,
                     int material, bool haveCoords)
    {
        parser.triangles.push_back(a);
        parser.triangles.push_back(b);
        parser.triangles.push_back(c);
        parser.triangleCoords.push_back(ca);
        parser.triangleCoords.push_back(cb);
        parser.triangleCoords.push_back(cc);
        parser.triangleHasCoords.push_back(haveCoords ? 1 : 0);
        parser.materialIDs.push_back(material);
    }

    zv_MQOParser& parser;
    const std::string& objectName;
    const int materialID;
    const char* base;
    const char* documentEnd = nullptr;
    // Kinds of the open chunks, innermost last.
    std::vector<unsigned char> kinds;
    zv_TreeData* node;
    bool objectFound = false;
    long long declaredVertices = -1;
};

// ---------------------------------------------------------------------------------------------
// zv_MQOParser

namespace {

// The lists of the last reader of this thread, emptied, kept for the next: fresh memory costs
// a page fault per page, which for a large object costs more than the work on it, and the
// copy lists would cost an allocation each. Lists that grew beyond kKeptBytes are let go.
struct SpareLists
{
    std::vector<zv_Vector> vertices;
    std::vector<zv_Vector> usedVertices;
    std::vector<int> triangles;
    std::vector<zv_TexCoord> triangleCoords;
    std::vector<char> triangleHasCoords;
    std::vector<int> materialIDs;
    std::vector<std::vector<int>> copies;
    std::vector<std::vector<int>> copyLists;
    bool taken = false; // a reader holds the lists
};

const size_t kKeptBytes = size_t(64) << 20;

thread_local SpareLists spareLists;

} // namespace

zv_MQOParser::zv_MQOParser()
    : chunkTree(new zv_Tree("default")), materialList(&materials), palette(nullptr), uvSplit(true),
      paletteMode(false), failure(zv_MQOFailure::None), failureLine(0), lineFaces(0), holdsSpare(false)
{
    chunkTree->clear("_MQOParser_root");
    // A reader made while another holds the spare lists starts from nothing.
    SpareLists& spare = spareLists;
    if (spare.taken)
        return;
    spare.taken = holdsSpare = true;
    vertices.swap(spare.vertices);
    usedVertices.swap(spare.usedVertices);
    triangles.swap(spare.triangles);
    triangleCoords.swap(spare.triangleCoords);
    triangleHasCoords.swap(spare.triangleHasCoords);
    materialIDs.swap(spare.materialIDs);
    copies.swap(spare.copies);
    spareCopyLists.swap(spare.copyLists);
}

zv_MQOParser::~zv_MQOParser()
{
    delete chunkTree;
    if (!holdsSpare)
        return;
    SpareLists& spare = spareLists;
    spare.taken = false;
    recycleCopies();
    vertices.clear();
    usedVertices.clear();
    triangles.clear();
    triangleCoords.clear();
    triangleHasCoords.clear();
    materialIDs.clear();
    // A copy list's room is counted as the heap block of four ints it usually takes.
    const size_t bytes = (vertices.capacity() + usedVertices.capacity()) * sizeof(zv_Vector) +
                         (triangles.capacity() + materialIDs.capacity()) * sizeof(int) +
                         triangleCoords.capacity() * sizeof(zv_TexCoord) + triangleHasCoords.capacity() +
                         (copies.capacity() + spareCopyLists.capacity()) * sizeof(std::vector<int>) +
                         spareCopyLists.size() * 4 * sizeof(int);
    if (bytes > kKeptBytes)
        return;
    vertices.swap(spare.vertices);
    usedVertices.swap(spare.usedVertices);
    triangles.swap(spare.triangles);
    triangleCoords.swap(spare.triangleCoords);
    triangleHasCoords.swap(spare.triangleHasCoords);
    materialIDs.swap(spare.materialIDs);
    copies.swap(spare.copies);
    spareCopyLists.swap(spare.copyLists);
}

void zv_MQOParser::setTextureSink(zv_MQOTextureSink sink)
{
    textureSink = std::move(sink);
}

bool zv_MQOParser::hasCoords(int triangle) const
{
    return triangle >= 0 && static_cast<size_t>(triangle) < triangleHasCoords.size() &&
           triangleHasCoords[static_cast<size_t>(triangle)] != 0;
}

bool zv_MQOParser::readMQOFile(std::string fileName, std::string objectName, int materialID, int buildFlag)
{
    resetRead();
    if (!target && !textureSink)
        return failWith(zv_MQOFailure::NoTarget);
    std::unique_ptr<char[]> data;
    size_t size = 0;
    if (!zv_ReadWholeFile(fileName, data, size))
        return failWith(zv_MQOFailure::CannotOpen);
    const char* begin = data.get();
    const char* end = begin + size;
    if (!checkHeader(begin, end))
        return failWith(zv_MQOFailure::Header);
    return readDocument(data.get(), begin, end, objectName, materialID, buildFlag);
}

bool zv_MQOParser::failWith(zv_MQOFailure reason, int line)
{
    failure = reason;
    failureLine = line;
    return false;
}

bool zv_MQOParser::readMQOData(const char* text, std::string objectName, int materialID, int buildFlag)
{
    if (!text) {
        resetRead();
        return failWith(zv_MQOFailure::CannotOpen);
    }
    return readMQOData(text, std::strlen(text), objectName, materialID, buildFlag);
}

bool zv_MQOParser::readMQOData(const char* text, size_t length, std::string objectName, int materialID,
                               int buildFlag)
{
    resetRead();
    if (!target && !textureSink)
        return failWith(zv_MQOFailure::NoTarget);
    if (!text)
        return failWith(zv_MQOFailure::CannotOpen);
    return readDocument(text, text, text + length, objectName, materialID, buildFlag);
}

void zv_MQOParser::resetRead()
{
    chunkTree->clear("_MQOParser_root");
    vertices.clear();
    usedVertices.clear();
    triangles.clear();
    triangleCoords.clear();
    triangleHasCoords.clear();
    materials.clear();
    materialList = &materials;
    palette = nullptr;
    materialIDs.clear();
    recycleCopies();
    failure = zv_MQOFailure::None;
    failureLine = 0;
    lineFaces = 0;
}

bool zv_MQOParser::readDocument(const char* base, const char* begin, const char* end,
                                const std::string& objectName, int materialID, int buildFlag)
{
    resetRead();
    Document document(*this, objectName, materialID, base);
    if (!document.parse(begin, end))
        return false;
    return finishRead(document.foundObject(), buildFlag);
}

bool zv_MQOParser::finishRead(bool objectFound, int buildFlag)
{
    if (!objectFound)
        return failWith(zv_MQOFailure::NoObject);
    if (lineFaces > 0)
        return failWith(zv_MQOFailure::LineFaces);
    if (!prepare())
        return false;
    if (!fillTargets(buildFlag))
        return failWith(zv_MQOFailure::Build);
    return true;
}

bool zv_MQOParser::readMQODocument(const zv_MQODocument& document, const std::string& objectName,
                                   int materialID, int buildFlag)
{
    resetRead();
    if (!target && !textureSink)
        return failWith(zv_MQOFailure::NoTarget);
    if (!document.usable)
        return failWith(document.bytes ? document.problem : zv_MQOFailure::CannotOpen, document.problemLine);
    const auto object = document.objects.find(objectName);
    if (object == document.objects.end())
        return failWith(zv_MQOFailure::NoObject);

    palette = document.sharedPalette;

    // The materials the document read at load serve every object apart from its material
    // chunks: only the object's lines are read, and the material chunks' nodes are added in
    // their places.
    const zv_MQODocument::Range& own = object->second;
    bool apart = document.materialsRead;
    for (const zv_MQODocument::Range& range : document.materialRanges) {
        if (range.begin < own.end && own.begin < range.end)
            apart = false;
    }
    if (apart) {
        Document reader(*this, objectName, materialID, document.data());
        bool objectRead = false;
        for (size_t m = 0; m <= document.materialRanges.size(); ++m) {
            const bool last = m == document.materialRanges.size();
            if (!objectRead && (last || own.begin < document.materialRanges[m].begin)) {
                objectRead = true;
                if (!reader.parse(document.data() + own.begin, document.data() + own.end)) {
                    // What a read of the file holds when it stops there: the materials before.
                    if (m > 0)
                        materials.assign(document.materials.begin(),
                                         document.materials.begin() +
                                             static_cast<std::ptrdiff_t>(document.materialCounts[m - 1]));
                    return false;
                }
            }
            if (last)
                break;
            const char* begin = document.data() + document.materialRanges[m].begin;
            const char* brace = document.data() + document.materialBraces[m];
            std::string name;
            std::string argument;
            chunkHead(begin, brace, name, argument);
            addChunkNode(chunkTree, chunkTree->getRoot(), begin, brace, name, argument);
        }
        materialList = &document.materials;
        return finishRead(reader.foundObject(), buildFlag);
    }

    // Only the material chunks and the object's chunk carry lines the read looks at; the rest
    // of the document was checked for its structure when it was loaded. Chunks nest, so a
    // range either lies inside another or apart from it: read the outermost ones in order.
    std::vector<zv_MQODocument::Range> ranges(document.materialRanges);
    ranges.push_back(object->second);
    std::sort(
        ranges.begin(), ranges.end(),
        [](const zv_MQODocument::Range& a, const zv_MQODocument::Range& b) { return a.begin < b.begin; });
    Document reader(*this, objectName, materialID, document.data());
    size_t covered = 0;
    for (const zv_MQODocument::Range& range : ranges) {
        if (range.begin < covered)
            continue;
        covered = range.end;
        if (!reader.parse(document.data() + range.begin, document.data() + range.end))
            return false;
    }
    return finishRead(reader.foundObject(), buildFlag);
}

// Checks the vertex numbers, drops unused vertices and splits by texture coordinates.
bool zv_MQOParser::prepare()
{
    if (triangles.empty())
        return failWith(zv_MQOFailure::NoFaces);
    const int vertexCount = static_cast<int>(vertices.size());
    for (int v : triangles) {
        if (v < 0 || v >= vertexCount)
            return failWith(zv_MQOFailure::VertexNumber);
    }
    compact();
    if (uvSplit)
        splitByCoords();
    for (int& v : triangles)
        ++v;
    return true;
}

void zv_MQOParser::compact()
{
    // Kept from read to read, as the lists are.
    static thread_local std::vector<int> kept;
    std::vector<int>& newIndex = kept;
    newIndex.assign(vertices.size(), -1);
    size_t used = 0;
    for (int v : triangles) {
        used += newIndex[static_cast<size_t>(v)] < 0;
        newIndex[static_cast<size_t>(v)] = 0;
    }
    usedVertices.clear();
    usedVertices.reserve(used);
    int next = 0;
    for (size_t i = 0; i < vertices.size(); ++i) {
        if (newIndex[i] < 0)
            continue;
        newIndex[i] = next++;
        usedVertices.push_back(vertices[i]);
    }
    for (int& v : triangles)
        v = newIndex[static_cast<size_t>(v)];
    if (newIndex.capacity() * sizeof(int) > kKeptBytes)
        std::vector<int>().swap(newIndex);
}

bool zv_MQOParser::fillTargets(int buildFlag)
{
    if (target) {
        fillPalette();
        target->clearData();
        if (!target->buildFromCornerData(&usedVertices, &triangles, 3, &materialIDs, buildFlag))
            return false;
        target->setMaterialMode(paletteMode && target->getPaletteSize() > 0 ? 2 : 1);
    }
    return !textureSink || textureSink(*this);
}
