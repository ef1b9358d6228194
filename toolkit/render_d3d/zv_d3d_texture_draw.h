#pragma once

#include <vector>

#include "zv_d3d9.h"
#include "zv_model.h"
#include "zv_texture_draw.h"

class zv_Image;
class zv_Texture;

struct zv_D3DTextureVertex
{
    float x, y, z, nx, ny, nz, u, v;
};
constexpr DWORD zv_D3DTextureFVF = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;

// Draws the textured shapes (rectangle 25, triangle 26, mesh 27, face set 28)
// from managed A8R8G8B8 textures made from their images. The textures live in
// one table for the whole process, indexed by the texture ID stored in each
// image (slot 0 stays empty; IDs are not reused until all are released), with
// a byte counter of texture memory. An emptied image releases its texture
// through the image release hook, which this drawer registers.
class zv_D3DTextureDraw
{
public:
    zv_D3DTextureDraw();
    // Releases every texture.
    ~zv_D3DTextureDraw();
    zv_D3DTextureDraw(const zv_D3DTextureDraw&) = delete;
    zv_D3DTextureDraw& operator=(const zv_D3DTextureDraw&) = delete;

    void setDevice(IDirect3DDevice9* d) { device = d; }
    void setArrayMode(bool on) { arrayMode = on; }
    bool getArrayMode() const { return arrayMode; }
    // Stored only: the texture is bound on every draw.
    void setTextureCacheMode(bool on) { cacheMode = on; }
    bool getTextureCacheMode() const { return cacheMode; }
    void resetBindCache() { lastBound = 0; }
    int getLastBound() const { return lastBound; }

    void DrawTextureObj(zv_Model* model, bool lit, bool pickMode);
    // False when the texture cannot be made (nothing is drawn then).
    bool createTexture(zv_Texture* texture);
    bool updateTexture(zv_Texture* texture);
    void setTextureState(zv_Texture* texture);
    void DrawRectTextureObj(zv_Model* model);
    void DrawTriTextureObj(zv_Model* model);
    void DrawMeshTextureObj(zv_Model* model);
    void DrawIFSTextureObj(zv_Model* model);

    static int getTextureMemory();
    // Number of slots (with the empty slot 0) and of the created list.
    static int getSlotCount();
    static int getCreatedCount();
    static IDirect3DTexture9* getSlot(int id);
    static void releaseImageTexture(zv_Image* image);
    static void releaseAllTextures();

private:
    void drawVertices();

    IDirect3DDevice9* device = nullptr;
    bool arrayMode = false;
    bool cacheMode = false;
    int lastBound = 0;
    zv_TextureDraw pickDraw;
};
