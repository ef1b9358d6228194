#include "zv_vrml_parser.h"

#include <cstring>

#include "zv_material.h"
#include "zv_parser_data.h"
#include "zv_reader_support.h"

namespace {

const size_t npos = std::string::npos;

// Position of c in text within [from, end); npos when it is not there.
size_t findIn(const std::string& text, char c, size_t from, size_t end)
{
    end = std::min(end, text.size());
    if (from >= end)
        return npos;
    const void* at = std::memchr(text.data() + from, c, end - from);
    return at ? static_cast<size_t>(static_cast<const char*>(at) - text.data()) : npos;
}

bool holdsNumberCharacter(const std::string& text, size_t b, size_t e)
{
    for (size_t i = b; i < e; i++)
        if (std::strchr("-.0123456789", text[i]) && text[i] != '\0')
            return true;
    return false;
}

// The Shape nodes of the file as one text, comments removed.
std::string collectShapes(zv_ReaderFile& file)
{
    std::string text;
    std::string line;
    bool capturing = false, waiting = false;
    long long depth = 0;
    while (file.readLine(&line, 0)) {
        // A comment goes, its line break stays: numbers on either side must not run together.
        const size_t hash = line.find('#');
        if (hash != npos) {
            const bool broken = line.back() == '\n';
            line.erase(hash);
            if (broken)
                line += '\n';
        }
        if (!capturing && zv_FindWord(line, "Shape", 0, line.size()) != npos) {
            capturing = true;
            waiting = true;
            depth = 0;
        }
        if (!capturing)
            continue;
        text += line;
        for (char c : line) {
            if (c == '{') {
                depth++;
                waiting = false;
            } else if (c == '}') {
                depth--;
            }
        }
        if (!waiting && depth <= 0) {
            capturing = false;
            // Keep nodes apart when a line ends one node without a line break.
            text += '\n';
        }
    }
    return text;
}

// The end of the node whose first brace is at or after from: the matching "}" (the text's
// end when it does not close); npos when there is no brace.
size_t nodeEnd(const std::string& text, size_t from)
{
    size_t open = text.find('{', from);
    if (open == npos)
        return npos;
    long long depth = 0;
    for (size_t i = open; i < text.size(); i++) {
        if (text[i] == '{')
            depth++;
        else if (text[i] == '}' && --depth == 0)
            return i;
    }
    return text.size();
}

// The floats of a material field found at position at: the words after the field name and
// one more character, up to the line break.
void readFloats(const std::string& text, size_t at, size_t end, size_t nameLength, float* values, int count)
{
    const size_t lineEnd = std::min(findIn(text, '\n', at, end), end);
    size_t pos = std::min(at + nameLength + 1, lineEnd);
    for (int i = 0; i < count; i++) {
        size_t e;
        const size_t b = zv_NextWord(text, pos, lineEnd, &e);
        values[i] = zv_ToFloat(text.data() + b, text.data() + e);
        pos = e;
    }
}

zv_Material readMaterial(const std::string& text, size_t from, size_t end)
{
    struct Field
    {
        const char* name;
        int count;
        float values[3];
    } fields[] = {
        {"ambientIntensity", 1, {0.2f, 0.0f, 0.0f}}, {"diffuseColor", 3, {0.2f, 0.2f, 0.2f}},
        {"specularColor", 3, {0.2f, 0.2f, 0.2f}},    {"emissiveColor", 3, {0.0f, 0.0f, 0.0f}},
        {"shininess", 1, {0.1f, 0.0f, 0.0f}},
    };
    for (Field& f : fields) {
        const size_t at = zv_FindWord(text, f.name, from, end);
        if (at != npos)
            readFloats(text, at, end, std::strlen(f.name), f.values, f.count);
    }
    zv_Material material;
    material.init();
    const float a = fields[0].values[0];
    material.setAmbient(a, a, a);
    material.setDiffuse(fields[1].values[0], fields[1].values[1], fields[1].values[2]);
    material.setSpecular(fields[2].values[0], fields[2].values[1], fields[2].values[2]);
    material.setEmission(fields[3].values[0], fields[3].values[1], fields[3].values[2]);
    material.setShininess(fields[4].values[0]);
    return material;
}

// The bounds of the list in "[ ]" that follows position at, within [at, end); false when
// there is none.
bool listBounds(const std::string& text, size_t at, size_t end, size_t* first, size_t* last)
{
    const size_t open = findIn(text, '[', at, end);
    if (open == npos)
        return false;
    const size_t close = findIn(text, ']', open, end);
    *first = open + 1;
    *last = close == npos ? end : close;
    return true;
}

} // namespace

zv_VRMLParser::zv_VRMLParser() = default;

zv_VRMLParser::~zv_VRMLParser() = default;

bool zv_VRMLParser::readVRMLFile(std::string fileName, bool paletteMode, bool buildFlag)
{
    if (!target)
        return false;
    std::string text;
    {
        zv_ReaderFile file(fileName);
        if (!file.isOpen())
            return false;
        std::string line;
        if (!file.readLine(&line, 510) || line.compare(0, 10, "#VRML V2.0") != 0)
            return false;
        file.rewind();
        text = collectShapes(file);
    }

    zv_FaceGather gather(buildFlag);
    std::vector<zv_Material> materials;
    std::vector<int> materialIDs;
    std::vector<int> vertexMap;
    std::vector<int> face;
    size_t b = zv_FindWord(text, "Shape", 0, text.size());
    while (b != npos) {
        const size_t c = nodeEnd(text, b);
        if (c == npos)
            break;

        int materialID = -1;
        const size_t m = zv_FindWord(text, "Material", b, c);
        if (m != npos) {
            materialID = static_cast<int>(materials.size());
            materials.push_back(readMaterial(text, m, c));
        }

        // Points: a stream of numbers, three to a point.
        vertexMap.clear();
        size_t first, last;
        const size_t coordinate = zv_FindWord(text, "Coordinate", b, c);
        if (coordinate != npos && listBounds(text, coordinate, c, &first, &last)) {
            double v[3];
            int n = 0;
            size_t pos = first;
            while (true) {
                size_t e;
                const size_t wb = zv_NextWord(text, pos, last, &e);
                if (wb >= e)
                    break;
                v[n++] = zv_ToDouble(text.data() + wb, text.data() + e);
                if (n == 3) {
                    vertexMap.push_back(gather.addVertex(zv_Vector(v[0], v[1], v[2])));
                    n = 0;
                }
                pos = e;
            }
        }

        // Faces: indices closed by -1; a last face may go without it.
        const size_t faceCount = gather.faces.size();
        const size_t coordIndex = zv_FindWord(text, "coordIndex", b, c);
        if (coordIndex != npos && listBounds(text, coordIndex, c, &first, &last)) {
            face.clear();
            bool missing = false; // a corner names a point the node does not have
            size_t pos = first;
            while (true) {
                size_t e;
                const size_t wb = zv_NextWord(text, pos, last, &e);
                pos = e;
                if (wb >= e)
                    break;
                if (!holdsNumberCharacter(text, wb, e))
                    continue;
                const int i = zv_ToInt(text.data() + wb, text.data() + e);
                if (i == -1) {
                    if (!missing)
                        gather.addFace(face);
                    face.clear();
                    missing = false;
                } else if (i >= 0 && i < static_cast<int>(vertexMap.size())) {
                    face.push_back(vertexMap[i]);
                } else {
                    missing = true;
                }
            }
            if (!missing)
                gather.addFace(face);
        }
        materialIDs.insert(materialIDs.end(), gather.faces.size() - faceCount, materialID);

        // Nodes do not overlap: the next one starts after this one's end.
        b = c < text.size() ? zv_FindWord(text, "Shape", c, text.size()) : npos;
    }

    if (gather.faces.empty())
        return false;
    target->clearMaterial();
    for (const zv_Material& material : materials)
        target->pushPalette(material);
    if (!gather.build(target, &materialIDs, buildFlag ? 1 : 0, true))
        return false;
    target->setMaterialMode(paletteMode && target->getPaletteSize() > 0 ? 2 : 1);
    return true;
}
