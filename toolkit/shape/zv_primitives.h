#pragma once

#include "zv_index_face_set.h"

// Ready-made meshes. Each is an index face set whose layout comes from one of the set's
// builders (zv_IndexFaceSet::makeSphere and so on); the classes only fix the object type and
// forward their setters. Sizes are not stored: the setters read them back from fixed
// vertices. A division below 1 builds nothing, so the primitive stays empty.

// Sphere around the origin, poles on the y axis.
class zv_Sphere : public zv_IndexFaceSet
{
public:
    zv_Sphere(int div, double radius);
    ~zv_Sphere() override;

    void setDivide(int div) { setSphereDivide(div); }
    void setRadius(double r) { setSphereRadius(r); }
    void setScale(double s) { setSphereScale(s); }
};

// Prism or frustum: bottom ring at z = 0, top ring at z = -height.
class zv_Prism : public zv_IndexFaceSet
{
public:
    zv_Prism(int div, double topRadius, double bottomRadius, double height);
    ~zv_Prism() override;

    void setDivide(int div) { setPrismDivide(div); }
    void setTopRadius(double r) { setPrismTopRadius(r); }
    void setBottomRadius(double r) { setPrismBottomRadius(r); }
    void setHeight(double h) { setPrismHeight(h); }
};

// Box centred on the origin, six quadrangles.
class zv_Block : public zv_IndexFaceSet
{
public:
    zv_Block(double x, double y, double z);
    ~zv_Block() override;

    void setSize(double x, double y, double z) { setBlockSize(x, y, z); }
    // axis 0 x, 1 y, 2 z; any other value keeps all lengths.
    void setSize(double length, int axis) { setBlockSize(length, axis); }
    void setScale(double sx, double sy, double sz) { setBlockScale(sx, sy, sz); }
    void setScale(double s, int axis) { setBlockScale(s, axis); }
    void setScale(double s) { setBlockScale(s, s, s); }
};

// Cone with its base ring at z = 0 and its apex on the negative z axis.
class zv_Cone : public zv_IndexFaceSet
{
public:
    zv_Cone(int div, double radius, double height);
    ~zv_Cone() override;

    void setDivide(int div) { setConeDivide(div); }
    void setRadius(double r) { setConeRadius(r); }
    void setHeight(double h) { setConeHeight(h); }
};
