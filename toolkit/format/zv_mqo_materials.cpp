// Materials and textures of the Metasequoia reader: material lines and chunks into
// materials, the palette of a shape target, and the split of vertices by their texture
// coordinates.

#include "zv_mqo_materials.h"

#include "zv_mqo_parser.h"
#include "zv_mqo_tokens.h"
#include "zv_palette.h"
#include "zv_parser_data.h"

namespace zv_mqo {

bool materialLine(const char* begin, const char* end, std::vector<zv_Material>& materials)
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
    materials.push_back(material);
    return true;
}

bool materialChunk(const char* begin, const char* end, std::vector<zv_Material>& materials)
{
    bool opening = true;
    return forEachShapedLine(begin, end,
                             [&](const char* line, const char* lineEnd, const char*, const LineShape& shape) {
                                 if (opening) {
                                     opening = false;
                                     return true;
                                 }
                                 if (lineEnd == line)
                                     return true;
                                 if (shape.open)
                                     return false;
                                 // The first closing line ends the chunk: it is the range's last line.
                                 if (shape.close)
                                     return true;
                                 return materialLine(line, lineEnd, materials);
                             });
}

} // namespace zv_mqo

void zv_MQOParser::fillPalette()
{
    const std::vector<zv_Material>& list = *materialList;
    if (palette && !list.empty()) {
        // What the palette's first user was given; a shape of the same number of materials
        // shares it and keeps nothing of its own.
        std::vector<zv_Material>* shared = palette->getMaterialVector();
        if (shared->empty())
            *shared = list;
        if (shared->size() == list.size()) {
            palette->setColorID(-1);
            target->setPaletteObject(palette);
            return;
        }
    }
    target->clearMaterial();
    for (const zv_Material& material : list)
        target->pushPalette(material);
}

// Gives every vertex one texture coordinate: the first corner that uses a vertex keeps it,
// a corner with another coordinate takes the copy made for that coordinate (a new one the
// first time). Triangles without coordinates are left alone.
namespace {

struct Copy
{
    int original;
    int vertex;
    zv_TexCoord coord;
    int next;
};

// Working lists of the splits on one thread, kept from split to split: fresh memory costs a
// page fault per page. Lists that grew beyond kKeptBytes are let go after the split.
struct SplitScratch
{
    std::vector<char> seen;
    std::vector<zv_TexCoord> firstCoord;
    std::vector<int> firstCopy;
    std::vector<int> lastCopy;
    std::vector<int> copyCount;
    std::vector<Copy> made;

    void release()
    {
        const size_t bytes =
            seen.capacity() + firstCoord.capacity() * sizeof(zv_TexCoord) +
            (firstCopy.capacity() + lastCopy.capacity() + copyCount.capacity()) * sizeof(int) +
            made.capacity() * sizeof(Copy);
        if (bytes > kKeptBytes)
            *this = SplitScratch();
    }

    static constexpr size_t kKeptBytes = size_t(32) << 20;
};

thread_local SplitScratch splitScratch;

} // namespace

void zv_MQOParser::splitByCoords()
{
    const size_t count = usedVertices.size();
    SplitScratch& scratch = splitScratch;
    std::vector<char>& seen = scratch.seen;
    std::vector<zv_TexCoord>& firstCoord = scratch.firstCoord;
    std::vector<int>& firstCopy = scratch.firstCopy;
    std::vector<int>& lastCopy = scratch.lastCopy;
    std::vector<Copy>& made = scratch.made;
    seen.assign(count, 0);
    firstCoord.assign(count, zv_TexCoord());
    firstCopy.assign(count, -1);
    lastCopy.assign(count, -1);
    made.clear();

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

    // Each list given room for its length once: a kept list where there is one.
    std::vector<int>& copyCount = scratch.copyCount;
    copyCount.assign(count, 0);
    for (const Copy& copy : made)
        ++copyCount[static_cast<size_t>(copy.original)];
    recycleCopies();
    copies.resize(count);
    for (size_t v = 0; v < count; ++v) {
        if (copyCount[v] == 0)
            continue;
        if (!spareCopyLists.empty()) {
            copies[v].swap(spareCopyLists.back());
            spareCopyLists.pop_back();
        }
        copies[v].reserve(static_cast<size_t>(copyCount[v]));
    }
    for (const Copy& copy : made)
        copies[static_cast<size_t>(copy.original)].push_back(copy.vertex);
    scratch.release();
}

void zv_MQOParser::recycleCopies()
{
    for (std::vector<int>& list : copies) {
        if (list.capacity() == 0)
            continue;
        list.clear();
        spareCopyLists.push_back(std::move(list));
    }
    copies.clear();
}
