#pragma once

#include <functional>
#include <string>
#include <utility>

#include "zv_matrix.h"
#include "zv_parser_base.h"

class zv_D3DXAnimation;
class zv_D3DXFrame;
class zv_D3DXShapeParser;
class zv_Tree;
class zv_TreeData;
struct zv_D3DXTexCoord;

// The record of one template of a DirectX text file, carried (and owned) by its node of the
// reader's tree.
struct zv_D3DXNodeData
{
    zv_Matrix matrix;              // a FrameTransformMatrix written inside the template
    std::string type;              // the template's type word as written (Frame, Mesh, ...)
    std::string name;              // the instance name; empty when none
    zv_D3DXFrame* frame = nullptr; // the animation's frame made from it; not owned
};

// Reader of DirectX text files (.x): one mesh into the target shape and, with an animation
// attached, the file's frame hierarchy, skin weights and animation keys into it. Only the
// text form is read; binary and compressed files are refused by the header check. Made on
// the heap, bound with setMeshData (a textured set with zv_SetIFSTexture of the texture
// shapes), run once and deleted; the animation belongs to the caller.
class zv_D3DXParser : public zv_ParserBase
{
public:
    zv_D3DXParser();
    ~zv_D3DXParser() override;
    zv_D3DXParser(const zv_D3DXParser&) = delete;
    zv_D3DXParser& operator=(const zv_D3DXParser&) = delete;

    // The animation that receives the frames, weights and keys of the next read; not owned.
    void setAnimation(zv_D3DXAnimation* animation);
    // Where the texture coordinate of every corner of the built triangles goes; none
    // without a sink.
    void setTextureSink(std::function<void(int face, int corner, const zv_D3DXTexCoord&)> sink)
    {
        textureSink = std::move(sink);
    }

    // Reads the mesh named meshName (its own instance name or that of a template around
    // it; empty takes the first mesh) and builds it into the target through clearData and
    // buildFromFaceData (triangles, no material IDs, buildFlag). materialSelector -1 takes
    // every face, another value only the faces of that material. False when the file cannot
    // be opened, its first line is no text header ("xof", a four-digit version followed by
    // "txt", float size 32 or 64), a template body is malformed or cut short, the braces do
    // not match, no mesh qualifies or the target's builder refuses. The target is touched
    // only by the final build. Without a target the mesh is read but built into nothing.
    bool readD3DXFile(std::string fileName, std::string meshName, int materialSelector, bool buildFlag);

    zv_Tree* getNodeTree() const { return tree; }
    const zv_D3DXShapeParser* getShapeParser() const { return shape; }
    // Debugging dump of the template tree and the built mesh through the message channel.
    void Print() const;

private:
    bool checkHeader(const std::string& fileName) const;
    bool readBody(const std::string& fileName, const std::string& meshName, int materialSelector,
                  bool buildFlag);

    zv_Tree* tree;
    zv_D3DXShapeParser* shape;
    zv_D3DXAnimation* animation;
    std::function<void(int face, int corner, const zv_D3DXTexCoord&)> textureSink;
};
