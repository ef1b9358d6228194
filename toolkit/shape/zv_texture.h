#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "zv_color.h"
#include "zv_image.h"
#include "zv_palette.h"
#include "zv_shape.h"
#include "zv_tex_coord.h"
#include "zv_vector.h"

class zv_IndexFaceSet;
class zv_MQOParser;

// Abstract base of the textured shapes: an RGBA image put on geometry, with the texture mode
// (0 modulate, 1 replace, 2 decal) and filtering quality (0 nearest, 1 linear) that the
// texture drawer applies.
// The image shown is either an outside image, which the caller keeps alive while the texture
// shows it, or the texture's own image, which the file readers fill and which lives and dies
// with the texture. The texture owns its palette.
class zv_Texture : public zv_Shape
{
public:
    explicit zv_Texture(zv_Image* image = nullptr);
    ~zv_Texture() override;
    zv_Texture(const zv_Texture&) = delete;
    zv_Texture& operator=(const zv_Texture&) = delete;

    // Back to the base state: no image shown, empty palette, no attributes, mode and quality
    // 0, material mode 2. Subclasses keep their geometry unless they say otherwise.
    virtual void init() = 0;

    void setImage(zv_Image* image) { this->image = image; }
    zv_Image* getImage() const { return image; }

    // Forwarders to the image shown; without one the getters give null, false or 0 and the
    // setters do nothing.
    unsigned char* getPixelBuffer() const;
    const zv_Dimension* getImageSize() const;
    const zv_Dimension* getBufferSize() const;
    bool getUpdateFlag() const;
    void setUpdateFlag(bool flag);
    int getTextureID() const;
    void setTextureID(int id);

    // Clears the image's update flag and texture ID; null is ignored. The texture drawer
    // calls it after deleting the image's texture object.
    static void clearTextureState(zv_Image* image);

    void setTextureMode(int mode) { textureMode = mode; }
    int getTextureMode() const { return textureMode; }
    void setTextureQuality(int quality) { textureQuality = quality; }
    int getTextureQuality() const { return textureQuality; }

    // Each makes the own image the one shown, even when the read then fails, and answers the
    // image reader's result. The memory forms take the length of the whole file's bytes.
    bool readBMP(std::string fileName);
    bool readPNG(std::string fileName);
    bool readJPG(std::string fileName);
    bool readBMPData(const unsigned char* data, size_t length);
    bool readPNGData(const unsigned char* data, size_t length);

    // Fill the image shown, when there is one.
    void fillColor(const zv_Color& color);
    void fillColor(int r, int g, int b, int a);

    bool isOwnImage() const { return image == &ownImage; }
    void useOwnImage() { image = &ownImage; }

protected:
    // The reset shared by construction, destruction and every init.
    void resetTexture();
    zv_Image* getOwnImage() { return &ownImage; }
    const zv_Image* getOwnImage() const { return &ownImage; }

private:
    zv_Image* image;
    zv_Image ownImage;
    int textureMode;
    int textureQuality;
    zv_Palette palette;
};

// An axis-aligned rectangle centred on the model's origin, w x h model units (2 x 2 at
// first), showing the image part from the start to the end coordinate, or the whole image
// repeated s x t times in repeat mode.
class zv_RectTexture : public zv_Texture
{
public:
    explicit zv_RectTexture(zv_Image* image = nullptr);
    ~zv_RectTexture() override;

    // The base reset; size, repeat and coordinates stay.
    void init() override;

    // False, nothing stored, when w or h is below -1e-8.
    bool setTextureSize(double w, double h);
    zv_TexCoord getTextureSize() const { return zv_TexCoord(sizeW, sizeH); }
    void setRepeatMode(bool mode) { repeatMode = mode; }
    bool getRepeatMode() const { return repeatMode; }
    void setRepeatParam(double s, double t);
    zv_TexCoord getRepeatParam() const { return zv_TexCoord(repeatS, repeatT); }
    // All four values must lie in [-1e-8, 1.00000001]; otherwise reported, nothing stored.
    bool setTextureCoord(double startS, double startT, double endS, double endT);
    bool setTextureCoord(const zv_TexCoord& start, const zv_TexCoord& end);
    // id 0 the start, 1 the end; other ids are reported and give (0, 0).
    zv_TexCoord getTextureCoord(int id) const;

private:
    float sizeW;
    float sizeH;
    bool repeatMode;
    float repeatS;
    float repeatT;
    float startS;
    float startT;
    float endS;
    float endT;
};

// One triangle; corner i (0 to 2) goes with texture coordinate i.
class zv_TriTexture : public zv_Texture
{
public:
    explicit zv_TriTexture(zv_Image* image = nullptr);
    ~zv_TriTexture() override;

    // The base reset; corners and coordinates stay.
    void init() override;

    bool setVertexPos(int id, double x, double y, double z);
    bool setVertexPos(int id, const zv_Vector& position);
    // s and t must lie in [-1e-8, 1.00000001].
    bool setTextureCoord(int id, double s, double t);
    bool setTextureCoord(int id, const zv_TexCoord& coord);
    zv_Vector getVertexPos(int id) const;
    zv_TexCoord getTextureCoord(int id) const;
    // The three corners and the three coordinates.
    const zv_Vector* getVertexPosArray() const { return positions; }
    const zv_TexCoord* getTextureCoordArray() const { return coords; }

private:
    zv_Vector positions[3];
    zv_TexCoord coords[3];
};

// A list of independent triangles; triangle t owns entries 3t to 3t + 2 of both the corner
// and the coordinate vector, which always hold three entries per counted triangle. A setter
// given a triangle at or above the count first raises the count, so triangles can be filled
// in any order. Triangle indices stay below zv_MeshTexture::maxTriangles.
class zv_MeshTexture : public zv_Texture
{
public:
    // The largest triangle count (three entries each must fit an int).
    static constexpr int maxTriangles = 0x7fffffff / 3;

    explicit zv_MeshTexture(zv_Image* image = nullptr);
    ~zv_MeshTexture() override;

    // The base reset and no triangles.
    void init() override;

    // Keeps the first min(n, count) triangles; new ones are zero. False for a negative n.
    bool setTriNum(int n);
    int getTriNum() const { return triNum; }
    const std::vector<zv_Vector>* getVertexPosArray() const { return &positions; }
    const std::vector<zv_TexCoord>* getTextureCoordArray() const { return &coords; }

    bool setVertexPos(int tri, int corner, double x, double y, double z);
    bool setVertexPos(int tri, int corner, const zv_Vector& position);
    // The vector must hold exactly three corners.
    bool setTriPos(int tri, const std::vector<zv_Vector>* corners);
    bool setTriPos(int tri, const zv_Vector* corners);
    // s and t must lie in [-1e-8, 1.00000001].
    bool setTextureCoord(int tri, int corner, double s, double t);
    bool setTextureCoord(int tri, int corner, const zv_TexCoord& coord);
    // Stored without the range check; the vector must hold exactly three coordinates.
    bool setTriTextureCoord(int tri, const std::vector<zv_TexCoord>* coords);
    bool setTriTextureCoord(int tri, const zv_TexCoord* coords);
    zv_Vector getVertexPos(int tri, int corner) const;
    zv_TexCoord getTextureCoord(int tri, int corner) const;

    // Rebuilds the set from the mesh: one triangle per mesh triangle over 3n vertices that
    // copy the corners. Nothing for a null set or an empty mesh.
    void putIndexFaceSet(zv_IndexFaceSet* set) const;

    // Reads every face of the named Metasequoia object into the mesh.
    bool readMQOFile(std::string fileName, std::string objectName, bool uvSplit);

private:
    void resizeTriangles(int n);
    // Raises the count to cover tri; the index of the corner's entries.
    size_t entry(int tri, int corner);

    int triNum;
    std::vector<zv_Vector> positions;
    std::vector<zv_TexCoord> coords;
};

// Binds a Metasequoia reader to the mesh: the reader gets no shape target, and the mesh
// receives the triangles' corner positions and texture coordinates (a read whose triangle
// count the mesh cannot hold fails). A null mesh binds nothing.
void zv_SetMeshTexture(zv_MQOParser* parser, zv_MeshTexture* texture);
