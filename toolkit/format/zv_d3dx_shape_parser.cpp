#include "zv_d3dx_shape_parser.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "zv_d3dx_words.h"
#include "zv_error.h"
#include "zv_parser_data.h"
#include "zv_tree.h"

#include <sys/stat.h>

namespace {

const char* const kSeparators = ";,";

// The count that heads a list: the first word of the first line holding one, less its last
// character (the ";" behind it). False at the end of the file or for a count that is no
// integer.
bool readCount(zv_D3DXWords& words, int* count)
{
    zv_D3DXWord word;
    while (word.empty()) {
        if (!words.readLine())
            return false;
        word = words.nextWord();
    }
    --word.end;
    if (!word.isInteger())
        return false;
    *count = word.toInt();
    return true;
}

bool numericWord(zv_D3DXWords& words, double* value)
{
    zv_D3DXWord word;
    if (!words.getWord(kSeparators, &word) || !word.isNumeric())
        return false;
    *value = word.toDouble();
    return std::isfinite(*value);
}

// A word of a face: taken with ";" as a word of its own, reading further lines while none is
// left; it must be an integer.
bool faceInteger(zv_D3DXWords& words, int* value)
{
    zv_D3DXWord word = words.nextWord(kSeparators);
    while (word.empty()) {
        if (!words.appendLine())
            return false;
        word = words.nextWord(kSeparators);
    }
    if (!word.isInteger())
        return false;
    *value = word.toInt();
    return true;
}

// Room for the entries of a list whose count the file states: as many as the rest of the
// file can hold at the given least size per entry, so a count larger than the data reserves
// nothing it cannot fill.
size_t roomFor(FILE* fp, long count, long leastBytes)
{
    if (count <= 0)
        return 0;
    struct stat info;
    const long at = std::ftell(fp);
    if (at < 0 || fstat(fileno(fp), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= at)
        return 0;
    return static_cast<size_t>(std::min<long long>(count, (info.st_size - at) / leastBytes + 1));
}

} // namespace

zv_D3DXShapeParser::zv_D3DXShapeParser() = default;

zv_D3DXShapeParser::~zv_D3DXShapeParser() = default;

void zv_D3DXShapeParser::clear()
{
    readVertices.clear();
    builtVertices.clear();
    readFaceSizes.clear();
    readCorners.clear();
    builtFaces.clear();
    readTexCoords.clear();
    builtTexCoords.clear();
    materialIndices.clear();
    vertexMap.clear();
}

bool zv_D3DXShapeParser::readMesh(zv_TreeData* meshNode, FILE* fp)
{
    if (!meshNode || !meshNode->getParent() || !meshNode->getParent()->getObject())
        return false;
    return readVertexList(fp, false) && readFaces(fp);
}

bool zv_D3DXShapeParser::readVertexList(FILE* fp, bool texCoords)
{
    zv_D3DXWords words(fp);
    int n = 0;
    if (!readCount(words, &n))
        return false;
    // A count written with a blank before its ";" leaves that ";" behind: not a value.
    if (words.onlyPunctuationLeft())
        words.dropRest();
    // Entries are appended as they come, so a count larger than the data costs nothing. An
    // entry takes at least two bytes per number.
    if (texCoords)
        readTexCoords.reserve(readTexCoords.size() + roomFor(fp, n, 4));
    else
        readVertices.reserve(readVertices.size() + roomFor(fp, n, 6));
    for (int i = 0; i < n; ++i) {
        if (texCoords) {
            double u, v;
            if (!numericWord(words, &u) || !numericWord(words, &v))
                return false;
            zv_D3DXTexCoord c;
            c.s = static_cast<float>(u);
            c.t = static_cast<float>(1.0 - v);
            readTexCoords.push_back(c);
        } else {
            double x, y, z;
            if (!numericWord(words, &x) || !numericWord(words, &y) || !numericWord(words, &z))
                return false;
            readVertices.push_back(zv_Vector(x, y, z));
        }
    }
    return true;
}

bool zv_D3DXShapeParser::readFaces(FILE* fp)
{
    zv_D3DXWords words(fp);
    int m = 0;
    if (!readCount(words, &m))
        return false;
    words.dropRest();
    // A face takes at least eight bytes ("3;0,1,2;").
    const size_t room = roomFor(fp, m, 8);
    readFaceSizes.reserve(readFaceSizes.size() + room);
    readCorners.reserve(readCorners.size() + room * 3);
    for (int f = 0; f < m; ++f) {
        int k = 0;
        if (!faceInteger(words, &k) || (k != 3 && k != 4))
            return false;
        words.skipChar();
        int face[4];
        for (int c = 0; c < k; ++c) {
            int v = 0;
            if (!faceInteger(words, &v))
                return false;
            // The top of int's range stays as it is (it names no vertex anyway).
            face[c] = v == 2147483647 ? v : v + 1;
        }
        readFaceSizes.push_back(static_cast<unsigned char>(k));
        readCorners.insert(readCorners.end(), face, face + k);
        words.skipChar();
    }
    return true;
}

bool zv_D3DXShapeParser::readMaterialList(FILE* fp)
{
    zv_D3DXWords words(fp);
    zv_D3DXWord word;
    if (!words.getWord(kSeparators, &word) || !word.isNumeric())
        return false;
    const int materials = word.toInt();
    if (!words.getWord(kSeparators, &word) || !word.isNumeric())
        return false;
    const int n = word.toInt();
    materialIndices.clear();
    for (int i = 0; i < n; ++i) {
        if (!words.getWord(kSeparators, &word) || !word.isNumeric())
            return false;
        const int index = word.toInt();
        if (index < 0 || index >= materials)
            return false;
        materialIndices.push_back(index);
    }
    return true;
}

bool zv_D3DXShapeParser::build(int materialFilter)
{
    builtVertices.clear();
    builtFaces.clear();
    builtTexCoords.clear();
    vertexMap.clear();

    const bool filter = materialFilter >= 0 && materialIndices.size() == readFaceSizes.size();
    size_t triangles = 0;
    for (size_t i = 0; i < readFaceSizes.size(); ++i) {
        if (!filter || materialIndices[i] == materialFilter)
            triangles += readFaceSizes[i] == 3 ? 1 : 2;
    }
    builtFaces.reserve(triangles);
    size_t at = 0;
    for (size_t i = 0; i < readFaceSizes.size(); ++i) {
        const int* face = readCorners.data() + at;
        at += readFaceSizes[i];
        if (filter && materialIndices[i] != materialFilter)
            continue;
        builtFaces.push_back({face[0], face[1], face[2]});
        if (readFaceSizes[i] == 4)
            builtFaces.push_back({face[0], face[2], face[3]});
    }

    const long vertexCount = static_cast<long>(readVertices.size());
    std::vector<char> used(readVertices.size(), 0);
    for (const std::vector<int>& face : builtFaces) {
        for (int v : face) {
            if (v - 1L < 0 || v - 1L >= vertexCount) {
                // A face names a vertex the mesh lacks: nothing may be built from it.
                builtFaces.clear();
                return false;
            }
            used[static_cast<size_t>(v - 1)] = 1;
        }
    }

    vertexMap.assign(readVertices.size(), -1);
    const size_t usedCount = static_cast<size_t>(std::count(used.begin(), used.end(), 1));
    builtVertices.reserve(usedCount);
    builtTexCoords.reserve(usedCount);
    int k = 0;
    for (size_t i = 0; i < readVertices.size(); ++i) {
        if (!used[i])
            continue;
        vertexMap[i] = k++;
        builtVertices.push_back(readVertices[i]);
        // A mesh without coordinates for this vertex gets (0, 0).
        builtTexCoords.push_back(i < readTexCoords.size() ? readTexCoords[i] : zv_D3DXTexCoord());
    }
    for (std::vector<int>& face : builtFaces) {
        for (int& v : face)
            v = vertexMap[static_cast<size_t>(v - 1)] + 1;
    }
    return true;
}

bool zv_D3DXShapeParser::sendToTarget(zv_ParserData* target, bool flag)
{
    if (!target)
        return false;
    target->clearData();
    return target->buildFromFaceData(&builtVertices, &builtFaces, nullptr, flag ? 1 : 0);
}

void zv_D3DXShapeParser::setTextureCoords(
    const std::function<void(int face, int corner, const zv_D3DXTexCoord&)>& sink) const
{
    if (!sink)
        return;
    for (size_t f = 0; f < builtFaces.size(); ++f) {
        for (int c = 0; c < 3 && c < static_cast<int>(builtFaces[f].size()); ++c) {
            const size_t v = static_cast<size_t>(builtFaces[f][static_cast<size_t>(c)] - 1);
            if (v < builtTexCoords.size())
                sink(static_cast<int>(f), c, builtTexCoords[v]);
        }
    }
}

int zv_D3DXShapeParser::getNewIndex(int fileVertex) const
{
    if (fileVertex < 0 || static_cast<size_t>(fileVertex) >= readVertices.size() ||
        static_cast<size_t>(fileVertex) >= vertexMap.size())
        return -1;
    return vertexMap[static_cast<size_t>(fileVertex)];
}

void zv_D3DXShapeParser::Print() const
{
    zv_Printf("vsize = %d", static_cast<int>(builtVertices.size()));
    for (size_t i = 0; i < builtVertices.size(); ++i)
        zv_Printf("v[%d]\t= (%f, %f, %f)", static_cast<int>(i), builtVertices[i].x, builtVertices[i].y,
                  builtVertices[i].z);
    zv_Printf("fSize = %d", static_cast<int>(builtFaces.size()));
    for (size_t i = 0; i < builtFaces.size(); ++i) {
        std::string text = "f[" + std::to_string(i) + "]\t= (";
        for (size_t c = 0; c < builtFaces[i].size(); ++c) {
            if (c > 0)
                text += ", ";
            text += std::to_string(builtFaces[i][c]);
        }
        text += ")";
        zv_PutMessage(text);
    }
    zv_Printf("tSize = %d", static_cast<int>(builtTexCoords.size()));
    for (size_t i = 0; i < builtTexCoords.size(); ++i)
        zv_Printf("t[%d]\t= (%f, %f)", static_cast<int>(i), builtTexCoords[i].s, builtTexCoords[i].t);
    zv_Printf("mSize = %d", static_cast<int>(materialIndices.size()));
    for (size_t i = 0; i < materialIndices.size(); ++i)
        zv_Printf("m[%d]\t = %d", static_cast<int>(i), materialIndices[i]);
}
