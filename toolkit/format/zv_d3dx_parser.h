#pragma once

#include <string>

#include "zv_parser_base.h"

class zv_D3DXAnimation;
class zv_IFSTexture;

// Reader of DirectX text files (.x): one named mesh into the target shape, and the file's
// frame hierarchy, skin weights and animation keys into an attached animation.
// Made on the heap, bound with setMeshData (or setIFSTexture), run once and deleted.
class zv_D3DXParser : public zv_ParserBase
{
public:
    zv_D3DXParser();
    ~zv_D3DXParser() override;

    // The animation that receives the frames, weights and keys of the next read; not owned.
    void setAnimation(zv_D3DXAnimation* animation);
    // Makes the texture's index face set the target and that set's animation (made on
    // first use) the one to fill. A null texture binds nothing. Defined with the texture
    // shapes, which this reader does not know.
    void setIFSTexture(zv_IFSTexture* texture);

    // Reads the named mesh through clearData and buildFromFaceData (no material IDs,
    // buildFlag). materialSelector -1 takes every face, another value only the faces of that
    // material. False without a target, when the file cannot be opened, when its first line
    // is no text header ("xof", a four-character version, "txt", float size 32 or 64) or
    // when the body cannot be read.
    bool readD3DXFile(std::string fileName, std::string meshName, int materialSelector, bool buildFlag);

private:
    zv_D3DXAnimation* animation;
    zv_IFSTexture* texture;
};
