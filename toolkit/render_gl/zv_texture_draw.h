#pragma once

#include <vector>

#include "zv_model.h"

class zv_Image;
class zv_Texture;
class zv_PickCuller;

// Draws the textured shapes (object types 25 rectangle, 26 triangle, 27 mesh,
// 28 index face set texture) and manages the OpenGL texture objects made from
// images: one per image, made at its first draw, refreshed when its pixels
// change, deleted when the image is emptied (the image release hook, which
// this drawer registers) or by releaseAllTextures. The registry of texture
// objects and the count of texture memory are shared by the whole process;
// texture names are assumed valid in the context a texture is drawn in.
class zv_TextureDraw
{
public:
    zv_TextureDraw();
    // Deletes every texture object of the registry.
    ~zv_TextureDraw();
    zv_TextureDraw(const zv_TextureDraw&) = delete;
    zv_TextureDraw& operator=(const zv_TextureDraw&) = delete;

    // The entry; lit is the frame's lighting flag. Needs draw-mode bit 32
    // and an image; in pick mode only the selection geometry is drawn.
    void DrawTextureObj(zv_Model* model, bool lit, bool pickMode);
    void setArrayMode(bool on) { arrayMode = on; }
    bool getArrayMode() const { return arrayMode; }
    // Bind a texture and set its state only when it differs from the last.
    void setTextureCacheMode(bool on) { cacheMode = on; }
    bool getTextureCacheMode() const { return cacheMode; }
    // Forgets the last bound texture (once per pass over the models).
    void clearBoundTexture() { lastBound = 0; }
    void setPickCuller(const zv_PickCuller* culler) { pickCuller = culler; }

    // Bytes of texture storage in use by all texture objects made.
    static int getTextureMemory();
    // Deletes the texture object made from the image, if any.
    static void releaseImageTexture(zv_Image* image);
    // Deletes every texture object made and empties the registry.
    static void releaseAllTextures();

private:
    void createTexture(zv_Texture* texture);
    void updateTexture(zv_Texture* texture);
    void setTextureState(zv_Texture* texture);

    void DrawRectTextureObj(zv_Model* model);
    void DrawTriTextureObj(zv_Model* model);
    void DrawMeshTextureObj(zv_Model* model);
    void DrawIFSTextureObj(zv_Model* model);
    void DrawPickRectTextureObj(zv_Model* model);
    void DrawPickTriTextureObj(zv_Model* model);
    void DrawPickMeshTextureObj(zv_Model* model);
    void DrawPickIFSTextureObj(zv_Model* model);

    bool arrayMode = false;
    bool cacheMode = false;
    unsigned int lastBound = 0;
    const zv_PickCuller* pickCuller = nullptr;
    std::vector<unsigned char> scratch;
    std::vector<unsigned char> codes;
};
