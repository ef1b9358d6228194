#pragma once

// Object-type numbers given by the toolkit's constructors.
enum zv_ObjectType
{
    zv_OT_Default = 0,
    zv_OT_Model = 2,
    zv_OT_DisplayList = 3,
    zv_OT_Scene = 4,
    zv_OT_Shape = 5,
    zv_OT_Polygon = 6,
    zv_OT_Line = 7,
    zv_OT_Polyline = 8,
    zv_OT_Point = 9,
    zv_OT_Sphere = 11,
    zv_OT_Block = 12,
    zv_OT_Closedline = 13,
    zv_OT_Prism = 14,
    zv_OT_Cone = 15,
    zv_OT_IndexFaceSet = 16,
    zv_OT_Light = 17,
    zv_OT_Image = 22,
    zv_OT_Texture = 24,
    zv_OT_RectTexture = 25,
    zv_OT_TriTexture = 26,
    zv_OT_MeshTexture = 27,
    zv_OT_IFSTexture = 28,
    zv_OT_UniChar = 29,
    zv_OT_UniStr = 30,
    zv_OT_TextImage = 31,
    zv_OT_Color = 32,
    zv_OT_Material = 33,
    zv_OT_Palette = 34,
    zv_OT_Plane = 35,
    zv_OT_Window = 36,
    zv_OT_PickData = 37,
    zv_OT_Projection = 38,
    zv_OT_Perspective = 39,
    zv_OT_Frustum = 40,
    zv_OT_Ortho = 41,
    zv_OT_Solid = 46
};

// Plain base that lets code holding any toolkit object ask what it is.
// Derived constructors overwrite the type of their base.
class zv_BaseObject
{
public:
    zv_BaseObject(int type = zv_OT_Default) : objectType(type) {}

    void setObjectType(int type) { objectType = type; }
    int getObjectType() const { return objectType; }

protected:
    int objectType;
};
