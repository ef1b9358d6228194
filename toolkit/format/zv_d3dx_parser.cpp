/*
 * Reads one mesh, and optionally its animation, from a DirectX text file. checkHeader opens the
 * file once to validate the first line, and readBody opens it again to walk it line by line.
 * readBody keeps a tree of open templates, grown at each '{' and climbed at each '}', and hands
 * the bodies it cares about to the shape parser and to the animation, if one is set. After the
 * walk, frames are built from the template tree, the shape is built and sent to its consumers, and
 * vertex weights are made from the built vertices.
 */
#include "zv_d3dx_parser.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "zv_d3dx_animation.h"
#include "zv_d3dx_shape_parser.h"
#include "zv_d3dx_words.h"
#include "zv_parser_data.h"
#include "zv_platform_file.h"
#include "zv_tree.h"

namespace {

// Name given to the template tree's root; top-level templates hang under it.
const char* const kRootName = "_D3DXParser_root";

zv_D3DXNodeData* recordOf(const zv_TreeData* node)
{
    return node ? static_cast<zv_D3DXNodeData*>(node->getObject()) : nullptr;
}

std::string lowered(std::string text)
{
    zv_ParserBase::toLower(&text);
    return text;
}

// Sixteen numbers into the matrix, the k-th to row k mod 4, column k div 4.
bool readMatrix(FILE* fp, zv_Matrix* m)
{
    zv_D3DXWords words(fp);
    zv_D3DXWord word;
    for (int k = 0; k < 16; ++k) {
        // Words hold no blanks, tabs or line ends: there is nothing to trim.
        if (!words.getWord(",;", &word) || !word.isNumeric())
            return false;
        // Reaching the sixteen numbers may take more than one line; numbers past the sixteenth are
        // left for the line reader.
        m->set(k % 4, k / 4, word.toDouble());
    }
    return true;
}

} // namespace

zv_D3DXParser::zv_D3DXParser()
    : tree(new zv_Tree("default")), shape(new zv_D3DXShapeParser()), animation(nullptr)
{
    // Renames the fresh tree's root with kRootName.
    tree->clear(kRootName);
}

zv_D3DXParser::~zv_D3DXParser()
{
    // The animation is not deleted here.
    delete shape;
    delete tree;
}

void zv_D3DXParser::setAnimation(zv_D3DXAnimation* animation)
{
    this->animation = animation;
    // The animation walks this parser's tree when it makes its frames.
    if (animation)
        animation->setNodeTree(tree);
}

bool zv_D3DXParser::readD3DXFile(std::string fileName, std::string meshName, int materialSelector,
                                 bool buildFlag)
{
    if (!checkHeader(fileName))
        return false;
    return readBody(fileName, meshName, materialSelector, buildFlag);
}

bool zv_D3DXParser::checkHeader(const std::string& fileName) const
{
    FILE* fp = zv_OpenRegularFile(fileName, "r");
    if (!fp)
        return false;
    char first[512];
    // The first line, at most 510 characters of it; a file that ends within it is no header.
    const bool got = std::fgets(first, 511, fp) != nullptr;
    const bool atEnd = std::feof(fp) != 0;
    std::fclose(fp);
    if (!got || atEnd)
        return false;
    std::string line(first);
    // Blank-separated words: "xof 0303txt 0032" gives xof, 0303txt and 0032.
    std::string magic = popWord(&line, std::string());
    std::string format = popWord(&line, std::string());
    std::string floatSize = popWord(&line, std::string());
    toLower(&magic);
    toLower(&format);
    if (magic != "xof" || format.size() < 4)
        return false;
    const std::string version = format.substr(0, 4);
    // The four digits must be followed by exactly "txt" (compared lowercased), which excludes the
    // other encodings.
    if (!isInteger(&version) || format.substr(4) != "txt")
        return false;
    if (floatSize.empty() || !isInteger(&floatSize))
        return false;
    // For example, "0032" gives 32 and "0064" gives 64; any other width fails.
    const int bits = zv_D3DXToInt(floatSize);
    return bits == 32 || bits == 64;
}

bool zv_D3DXParser::readBody(const std::string& fileName, const std::string& meshName, int materialSelector,
                             bool buildFlag)
{
    FILE* fp = zv_OpenRegularFile(fileName, "r");
    if (!fp)
        return false;
    // Both the shape and the animation start empty, so each read stands on its own.
    shape->clear();
    if (animation) {
        // A read replaces what an earlier read left: old weights would add to the new ones.
        animation->clear();
        animation->setNodeTree(tree);
    }

    // The template currently open; it returns to the root once every brace is closed.
    zv_TreeData* current = tree->getRoot();
    zv_TreeData* meshNode = nullptr;
    zv_TreeData* animationSetNode = nullptr;
    bool meshFound = false, insideMesh = false, insideAnimationSet = false, skinSeen = false;
    bool ok = true;
    // Per open template, root first: whether meshName is the instance name of it or of a
    // template around it. The mesh wanted is of type Mesh and either any mesh (empty name)
    // or one with such a name.
    std::vector<char> nameAround{0};
    std::string line;
    // Any failure ends the walk at the next line.
    while (ok && getLine(fp, &line)) {
        const size_t open = line.find('{');
        const bool closes = line.find('}') != std::string::npos;
        if (open != std::string::npos && closes) {
            // A one-line template or a reference: inside an animation set it names the track.
            if (insideAnimationSet && animation)
                animation->setTrackName(line);
            continue;
        }
        if (open != std::string::npos) {
            // The text before the brace holds the type and the optional instance name, e.g. "Frame
            // Body".
            std::string text = line.substr(0, open);
            trimSpace(&text);
            zv_TreeData* node = tree->addNode(current, text);
            if (!node) {
                ok = false;
                break;
            }
            zv_D3DXNodeData* record = new zv_D3DXNodeData();
            record->type = popWord(&text, std::string());
            record->name = popWord(&text, std::string());
            node->setObject(record, true);
            current = node;
            const std::string type = lowered(record->type);
            // Inherited from the enclosing template: inside Frame Body, an unnamed Mesh matches
            // the mesh name "Body".
            nameAround.push_back(nameAround.back() || (!meshName.empty() && record->name == meshName));

            if (type == "frametransformmatrix") {
                zv_D3DXNodeData* parent = recordOf(node->getParent());
                // The matrix is stored in the enclosing template's record, which makeFrame copies
                // into the frame's local matrix.
                ok = parent && readMatrix(fp, &parent->matrix);
            } else if (!meshFound && type == "mesh" && (meshName.empty() || nameAround.back())) {
                meshNode = node;
                meshFound = insideMesh = true;
                ok = shape->readMesh(node, fp);
            } else if (insideMesh) {
                if (type == "meshtexturecoords") {
                    ok = shape->readVertexList(fp, true);
                } else if (type == "meshmateriallist") {
                    ok = shape->readMaterialList(fp);
                } else if (type == "skinweights") {
                    if (animation)
                        ok = animation->readSkinWeights(fp);
                    // Set even when no animation is attached, since only the flag's effect
                    // afterwards needs it.
                    skinSeen = true;
                }
            } else if (type == "animationset") {
                insideAnimationSet = true;
                animationSetNode = node;
            } else if (insideAnimationSet && animation) {
                if (type == "animation")
                    animation->addTrack();
                else if (type == "animationkey")
                    ok = animation->readAnimationKey(fp);
            }
            continue;
        }
        if (closes) {
            // Each '}' on the line closes one template, so "} }" climbs two levels.
            for (char c : line) {
                if (c != '}')
                    continue;
                if (current == tree->getRoot()) {
                    ok = false; // more closing than opening braces
                    break;
                }
                // Leaving the mesh or the animation set ends its handling of nested templates.
                if (current == meshNode)
                    insideMesh = false;
                else if (current == animationSetNode)
                    insideAnimationSet = false;
                current = current->getParent();
                nameAround.pop_back();
            }
        }
    }
    std::fclose(fp);
    // Nothing is built when the walk failed or no mesh matched.
    if (!ok || !meshFound)
        return false;

    if (animation) {
        animation->makeFrames();
        // Without SkinWeights, the whole mesh moves rigidly with the frame that encloses it; a
        // mesh directly under the root has no frame and gets no weights.
        if (!skinSeen)
            animation->bindMeshToFrame(meshNode->getParent(), shape->getReadVertexSize());
    }
    // The shape must be built before makeWeights, which maps file vertices to built ones.
    if (!shape->build(materialSelector))
        return false;
    // target and textureSink are optional; each is used only when it is set.
    if (target && !shape->sendToTarget(target, buildFlag))
        return false;
    if (textureSink)
        shape->setTextureCoords(textureSink);
    if (animation)
        animation->makeWeights(shape);
    return true;
}

void zv_D3DXParser::Print() const
{
    tree->Print();
    shape->Print();
}
