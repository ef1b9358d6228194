#include "zv_mqo_parser.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "zv_ifs_texture.h"
#include "zv_index_face_set.h"
#include "zv_parser_data.h"
#include "zv_platform_file.h"
#include "zv_reader_support.h"
#include "zv_tree.h"

namespace {

// ---------------------------------------------------------------------------------------------
// Characters

enum : unsigned char
{
    kSeparator = 1, // blank, tab, CR, LF, comma: end a word
    kDelimiter = 2, // ( ) [ ] { }: one-character words where delimiters are on
    kQuote = 4,     // "
    kNumeric = 8,   // - 0-9 . E e
    kInteger = 16,  // - 0-9
    kStructure = 32 // { } ": what a line scan for chunk braces stops at
};

struct CharTable
{
    unsigned char bits[256];

    CharTable() : bits()
    {
        for (const char* c = " \t\r\n,"; *c; ++c)
            bits[static_cast<unsigned char>(*c)] |= kSeparator;
        for (const char* c = "()[]{}"; *c; ++c)
            bits[static_cast<unsigned char>(*c)] |= kDelimiter;
        for (const char* c = "-0123456789.Ee"; *c; ++c)
            bits[static_cast<unsigned char>(*c)] |= kNumeric;
        for (const char* c = "-0123456789"; *c; ++c)
            bits[static_cast<unsigned char>(*c)] |= kInteger;
        bits[static_cast<unsigned char>('"')] |= kQuote | kStructure;
        bits[static_cast<unsigned char>('{')] |= kStructure;
        bits[static_cast<unsigned char>('}')] |= kStructure;
    }
    unsigned char operator[](char c) const { return bits[static_cast<unsigned char>(c)]; }
};

const CharTable charClass;

// A word of a line: bytes [begin, end), with the class bits that all its bytes share
// (kNumeric, kInteger).
struct Word
{
    const char* begin = nullptr;
    const char* end = nullptr;
    unsigned char shared = 0;

    size_t size() const { return static_cast<size_t>(end - begin); }
    bool is(const char* text) const
    {
        const size_t n = std::strlen(text);
        return size() == n && std::memcmp(begin, text, n) == 0;
    }
    bool isChar(char c) const { return end - begin == 1 && *begin == c; }
    bool isNumber() const { return (shared & kNumeric) != 0; }
    bool isInteger() const { return (shared & kInteger) != 0; }
    std::string str() const { return std::string(begin, end); }
};

// Splits one line into words. Blanks, tabs, line breaks and commas separate words; with
// delimiters on, each of ( ) [ ] { } is a word of its own. A double quote starts a quoted run
// that ends at the next double quote (or the line's end): nothing inside it separates,
// delimits or counts as a digit, so names keep every byte.
class WordScanner
{
public:
    WordScanner(const char* begin, const char* end, bool delimiters)
        : p(begin), end(end), stop(delimiters ? kSeparator | kDelimiter : kSeparator), delimiters(delimiters)
    {
    }

    // False when only separators remain.
    bool next(Word& word)
    {
        while (p < end && (charClass[*p] & kSeparator))
            ++p;
        if (p == end)
            return false;
        word.begin = p;
        if (delimiters && (charClass[*p] & kDelimiter)) {
            ++p;
            word.end = p;
            word.shared = 0;
            return true;
        }
        unsigned char shared = kNumeric | kInteger;
        while (p < end) {
            const unsigned char bits = charClass[*p];
            if (bits & stop)
                break;
            if (bits & kQuote) {
                const void* close = std::memchr(p + 1, '"', static_cast<size_t>(end - p - 1));
                p = close ? static_cast<const char*>(close) + 1 : end;
                shared = 0;
                continue;
            }
            shared &= bits;
            ++p;
        }
        word.end = p;
        word.shared = shared;
        return true;
    }

    // Takes the next word and tells whether it is the one-character word c.
    bool expect(char c)
    {
        Word word;
        return next(word) && word.isChar(c);
    }

private:
    const char* p;
    const char* end;
    unsigned char stop;
    bool delimiters;
};

// atof of a word (the longest number at its front, 0 when there is none).
double toDouble(const char* begin, const char* end)
{
    double value = 0.0;
    const std::from_chars_result r = std::from_chars(begin, end, value);
    if (r.ec == std::errc())
        return value;
    if (r.ec == std::errc::result_out_of_range) {
        // Overflow and underflow: what atof gives (infinity, or a denormal or zero).
        const std::string text(begin, end);
        return std::strtod(text.c_str(), nullptr);
    }
    return 0.0;
}

double toDouble(const Word& word)
{
    return toDouble(word.begin, word.end);
}

// atoi of a text: an optional sign, then the digits at the front; 0 without digits. Values
// beyond the int range are clamped.
int toInt(const char* p, const char* end)
{
    bool negative = false;
    if (p < end && (*p == '-' || *p == '+')) {
        negative = *p == '-';
        ++p;
    }
    long long value = 0;
    for (; p < end && *p >= '0' && *p <= '9'; ++p) {
        if (value <= static_cast<long long>(INT_MAX) + 1)
            value = value * 10 + (*p - '0');
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

int toInt(const Word& word)
{
    return toInt(word.begin, word.end);
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Real documents nest a few chunks; deeper nesting is refused.
const size_t kMaxNesting = 64;

// The six header words, found in the first two lines of a file.
const char* const headerWords[6] = {"Metasequoia", "Document", "Format", "Text", "Ver", "1.0"};

// Checks the header and moves begin past the first two lines.
bool checkHeader(const char*& begin, const char* end)
{
    const char* p = begin;
    for (int line = 0; line < 2 && p < end; ++line) {
        const void* lf = std::memchr(p, '\n', static_cast<size_t>(end - p));
        p = lf ? static_cast<const char*>(lf) + 1 : end;
    }
    WordScanner words(begin, p, false);
    for (const char* expected : headerWords) {
        Word word;
        if (!words.next(word) || !word.is(expected))
            return false;
    }
    begin = p;
    return true;
}

// Where a line opens or closes a chunk: the first "{" outside quotes opens one; else a "}"
// outside quotes closes one.
struct LineShape
{
    const char* open = nullptr;
    bool close = false;
};

LineShape lineShape(const char* begin, const char* end)
{
    LineShape shape;
    for (const char* q = begin; q < end; ++q) {
        if (!(charClass[*q] & kStructure))
            continue;
        if (*q == '"') {
            const void* quote = std::memchr(q + 1, '"', static_cast<size_t>(end - q - 1));
            if (!quote)
                break;
            q = static_cast<const char*>(quote);
        } else if (*q == '{') {
            shape.open = q;
            break;
        } else {
            shape.close = true;
        }
    }
    return shape;
}

// A chunk's name (the first word before its brace) and argument (the second, quotes removed).
void chunkHead(const char* begin, const char* brace, std::string& name, std::string& argument)
{
    WordScanner words(begin, brace, false);
    Word first;
    Word second;
    if (!words.next(first))
        return;
    name = first.str();
    if (!words.next(second))
        return;
    argument.reserve(second.size());
    for (const char* c = second.begin; c < second.end; ++c) {
        if (*c != '"')
            argument.push_back(*c);
    }
}

// Calls fn(begin, end, next) for every line of [p, end): a line ends at CR, LF or CR LF, which
// are not part of it; next is where the following line starts. Stops with false as soon as
// fn answers false.
template <class Fn> bool forEachLine(const char* p, const char* end, Fn fn)
{
    while (p < end) {
        const void* lf = std::memchr(p, '\n', static_cast<size_t>(end - p));
        const char* stop = lf ? static_cast<const char*>(lf) : end;
        const void* cr = std::memchr(p, '\r', static_cast<size_t>(stop - p));
        const char* lineEnd = cr ? static_cast<const char*>(cr) : stop;
        const char* next = lineEnd == end ? end : lineEnd + 1;
        if (cr && next < end && *next == '\n')
            ++next;
        if (!fn(p, lineEnd, next))
            return false;
        p = next;
    }
    return true;
}

// The 1-based number of the line that starts at `at` in the text starting at `base`; a line
// ends at LF, CR LF or a lone CR, as forEachLine reads them.
int lineNumberAt(const char* base, const char* at)
{
    long long lines = 1;
    for (const char* p = base; p < at; ++p) {
        if (*p == '\n' || (*p == '\r' && (p + 1 >= at || p[1] != '\n')))
            ++lines;
    }
    return lines > INT_MAX ? INT_MAX : static_cast<int>(lines);
}

} // namespace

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
        const bool complete =
            forEachLine(p, end, [this](const char* begin, const char* lineEnd, const char*) {
                if (lineEnd == begin || line(begin, lineEnd))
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

    bool line(const char* begin, const char* end)
    {
        const LineShape shape = lineShape(begin, end);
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
            return materialLine(begin, end);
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

        const char* textBegin = begin;
        const char* textEnd = brace;
        while (textBegin < textEnd && isBlank(*textBegin))
            ++textBegin;
        while (textEnd > textBegin && isBlank(textEnd[-1]))
            --textEnd;
        zv_TreeData* child = parser.chunkTree->addNode(node, std::string(textBegin, textEnd));
        child->setObject(new zv_MQOChunk{name, argument}, true);
        node = child;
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

    // name col(r g b a) dif(d) amb(a) emi(e) spc(s) power(p); other words are skipped.
    bool materialLine(const char* begin, const char* end)
    {
        WordScanner words(begin, end, true);
        Word word;
        if (!words.next(word))
            return true;
        double col[4] = {0.2, 0.2, 0.2, 1.0};
        double dif = 0.0;
        double amb = 0.0;
        double emi = 0.0;
        double spc = 0.0;
        double power = 0.0;
        while (words.next(word)) {
            double* values = nullptr;
            int count = 1;
            if (word.is("col")) {
                values = col;
                count = 4;
            } else if (word.is("dif")) {
                values = &dif;
            } else if (word.is("amb")) {
                values = &amb;
            } else if (word.is("emi")) {
                values = &emi;
            } else if (word.is("spc")) {
                values = &spc;
            } else if (word.is("power")) {
                values = &power;
            } else {
                continue;
            }
            if (!words.expect('('))
                return false;
            for (int k = 0; k < count; ++k) {
                if (!words.next(word) || !word.isNumber())
                    return false;
                values[k] = toDouble(word);
            }
            if (!words.expect(')'))
                return false;
        }
        zv_Material material;
        material.setAlpha(col[3]);
        material.setAmbient(col[0] * amb, col[1] * amb, col[2] * amb);
        material.setDiffuse(col[0] * dif, col[1] * dif, col[2] * dif);
        material.setEmission(col[0] * emi, col[1] * emi, col[2] * emi);
        material.setSpecular(col[0] * spc, col[1] * spc, col[2] * spc);
        material.setShininess(power);
        parser.materials.push_back(material);
        return true;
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

zv_MQOParser::zv_MQOParser()
    : meshTexture(nullptr), ifsTexture(nullptr), chunkTree(new zv_Tree("default")), uvSplit(true),
      paletteMode(false), failure(zv_MQOFailure::None), failureLine(0), lineFaces(0)
{
    chunkTree->clear("_MQOParser_root");
}

zv_MQOParser::~zv_MQOParser()
{
    delete chunkTree;
}

void zv_MQOParser::setMeshTexture(zv_MeshTexture* texture)
{
    meshTexture = texture;
    target = nullptr;
    ifsTexture = nullptr;
}

void zv_MQOParser::setIFSTexture(zv_IFSTexture* texture)
{
    ifsTexture = texture;
    target = texture ? texture->getIFS() : nullptr;
    meshTexture = nullptr;
}

bool zv_MQOParser::hasCoords(int triangle) const
{
    return triangle >= 0 && static_cast<size_t>(triangle) < triangleHasCoords.size() &&
           triangleHasCoords[static_cast<size_t>(triangle)] != 0;
}

bool zv_MQOParser::readMQOFile(std::string fileName, std::string objectName, int materialID, int buildFlag)
{
    resetRead();
    if (!target && !meshTexture)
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
    if (!target && !meshTexture)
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
    materialIDs.clear();
    copies.clear();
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
    if (!target && !meshTexture)
        return failWith(zv_MQOFailure::NoTarget);
    if (!document.usable)
        return failWith(document.bytes ? document.problem : zv_MQOFailure::CannotOpen, document.problemLine);
    const auto object = document.objects.find(objectName);
    if (object == document.objects.end())
        return failWith(zv_MQOFailure::NoObject);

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

// ---------------------------------------------------------------------------------------------
// zv_MQODocument

zv_MQODocument::zv_MQODocument() : length(0), usable(false), problem(zv_MQOFailure::None), problemLine(0) {}

zv_MQODocument::~zv_MQODocument() = default;

bool zv_MQODocument::load(const std::string& fileName)
{
    bytes.reset();
    length = 0;
    usable = false;
    problem = zv_MQOFailure::None;
    problemLine = 0;
    materialRanges.clear();
    objects.clear();
    std::unique_ptr<char[]> data;
    size_t size = 0;
    if (!zv_ReadWholeFile(fileName, data, size))
        return false;
    bytes.swap(data);
    length = size;

    const char* begin = bytes.get();
    const char* end = begin + length;
    if (!checkHeader(begin, end)) {
        problem = zv_MQOFailure::Header;
        return true;
    }

    // The chunk structure as the reader's line pass sees it: nesting depth, unclosed chunks,
    // and where the chunks that a read looks at begin and end.
    struct Open
    {
        size_t begin;
        int kind; // 0 other, 1 material, 2 object
        std::string argument;
    };
    std::vector<Open> open;
    int materialDepth = 0;
    const char* base = bytes.get();
    const bool complete =
        forEachLine(begin, end, [&](const char* line, const char* lineEnd, const char* next) {
            const LineShape shape = lineShape(line, lineEnd);
            if (shape.open) {
                if (open.size() >= kMaxNesting) {
                    problemLine = lineNumberAt(base, line);
                    return false;
                }
                std::string name;
                std::string argument;
                chunkHead(line, shape.open, name, argument);
                int kind = 0;
                if (name == "Material") {
                    kind = 1;
                } else if (name == "Object") {
                    kind = 2;
                }
                const size_t at = static_cast<size_t>(line - base);
                // The first chunk of a name counts, also when another of that name lies inside it.
                if (kind == 2)
                    objects.emplace(argument, Range{at, 0});
                open.push_back(Open{at, kind, std::move(argument)});
                if (kind == 1)
                    ++materialDepth;
            } else if (shape.close && !open.empty()) {
                const Range range{open.back().begin, static_cast<size_t>(next - base)};
                if (open.back().kind == 1) {
                    if (--materialDepth == 0)
                        materialRanges.push_back(range);
                } else if (open.back().kind == 2) {
                    Range& object = objects[open.back().argument];
                    if (object.begin == range.begin)
                        object.end = range.end;
                }
                open.pop_back();
            }
            return true;
        });
    usable = complete && open.empty();
    if (!usable)
        problem = zv_MQOFailure::Structure;
    return true;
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
    std::vector<int> newIndex(vertices.size(), -1);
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
}

// Gives every vertex one texture coordinate: the first corner that uses a vertex keeps it,
// a corner with another coordinate takes the copy made for that coordinate (a new one the
// first time). Triangles without coordinates are left alone.
void zv_MQOParser::splitByCoords()
{
    struct Copy
    {
        int original;
        int vertex;
        zv_TexCoord coord;
        int next;
    };
    const size_t count = usedVertices.size();
    std::vector<char> seen(count, 0);
    std::vector<zv_TexCoord> firstCoord(count);
    std::vector<int> firstCopy(count, -1);
    std::vector<int> lastCopy(count, -1);
    std::vector<Copy> made;

    const size_t triangleCount = triangleHasCoords.size();
    for (size_t t = 0; t < triangleCount; ++t) {
        if (!triangleHasCoords[t])
            continue;
        for (size_t k = 3 * t; k < 3 * t + 3; ++k) {
            const size_t v = static_cast<size_t>(triangles[k]);
            const zv_TexCoord& c = triangleCoords[k];
            if (!seen[v]) {
                seen[v] = 1;
                firstCoord[v] = c;
                continue;
            }
            if (firstCoord[v] == c)
                continue;
            int found = -1;
            for (int m = firstCopy[v]; m >= 0; m = made[static_cast<size_t>(m)].next) {
                if (made[static_cast<size_t>(m)].coord == c) {
                    found = made[static_cast<size_t>(m)].vertex;
                    break;
                }
            }
            if (found < 0) {
                found = static_cast<int>(usedVertices.size());
                const zv_Vector position = usedVertices[v];
                usedVertices.push_back(position);
                const int index = static_cast<int>(made.size());
                made.push_back(Copy{static_cast<int>(v), found, c, -1});
                if (lastCopy[v] < 0)
                    firstCopy[v] = index;
                else
                    made[static_cast<size_t>(lastCopy[v])].next = index;
                lastCopy[v] = index;
            }
            triangles[k] = found;
        }
    }

    copies.assign(count, std::vector<int>());
    for (const Copy& copy : made)
        copies[static_cast<size_t>(copy.original)].push_back(copy.vertex);
}

bool zv_MQOParser::fillTargets(int buildFlag)
{
    const int triangleCount = static_cast<int>(materialIDs.size());
    if (meshTexture && !meshTexture->setTriNum(triangleCount))
        return false;

    if (target) {
        target->clearMaterial();
        for (const zv_Material& material : materials)
            target->pushPalette(material);
        target->clearData();
        std::vector<std::vector<int>> faces(static_cast<size_t>(triangleCount));
        for (size_t t = 0; t < faces.size(); ++t)
            faces[t] = {triangles[3 * t], triangles[3 * t + 1], triangles[3 * t + 2]};
        if (!target->buildFromFaceData(&usedVertices, &faces, &materialIDs, buildFlag))
            return false;
        target->setMaterialMode(paletteMode && target->getPaletteSize() > 0 ? 2 : 1);
    }

    if (meshTexture) {
        for (int t = 0; t < triangleCount; ++t) {
            const zv_Vector corners[3] = {usedVertices[static_cast<size_t>(triangles[3 * t] - 1)],
                                          usedVertices[static_cast<size_t>(triangles[3 * t + 1] - 1)],
                                          usedVertices[static_cast<size_t>(triangles[3 * t + 2] - 1)]};
            meshTexture->setTriPos(t, corners);
            meshTexture->setTriTextureCoord(t, &triangleCoords[3 * static_cast<size_t>(t)]);
        }
    }

    if (ifsTexture) {
        std::vector<zv_TexCoord>* coords = ifsTexture->getTextureCoordArray();
        coords->clear();
        // Duplicate lists come only from the split; a read without it leaves none behind.
        std::vector<std::vector<int>>* duplicates = ifsTexture->getDuplicateLists();
        if (uvSplit)
            *duplicates = copies;
        else
            duplicates->clear();
        for (int t = 0; t < triangleCount; ++t) {
            if (!triangleHasCoords[static_cast<size_t>(t)])
                continue;
            for (int j = 0; j < 3; ++j)
                ifsTexture->setTextureCoord(t, j, triangleCoords[3 * static_cast<size_t>(t) + j]);
        }
        // Vertices that no coordinate was given for get (0, 0), so that the drawer finds one
        // coordinate per vertex whenever the texture can store coordinates at all.
        const zv_Image* image = ifsTexture->getImage();
        const size_t vertexCount = static_cast<size_t>(ifsTexture->getIFS()->getPosSize());
        if (image && image->getBufferSize()->w >= 64 && image->getBufferSize()->h >= 64 &&
            coords->size() < vertexCount)
            coords->resize(vertexCount, zv_TexCoord(0.0, 0.0));
    }
    return true;
}
