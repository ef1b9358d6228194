// The DirectX text reader: header check, template walk, mesh lists, frames, skin weights,
// animation keys and skinning, on small written files and the public samples.

#include "zv_d3dx_animation.h"
#include "zv_d3dx_parser.h"
#include "zv_d3dx_shape_parser.h"
#include "zv_ifs_texture.h"
#include "zv_image.h"
#include "zv_index_face_set.h"
#include "zv_test_support.h"
#include "zv_tree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using zv_test::vecNear;

std::string tempPath(const std::string& name)
{
    return testing::TempDir() + "zv_d3dx_" + name;
}

// Writes text to a temporary .x file and returns its path.
std::string writeX(const std::string& name, const std::string& text)
{
    const std::string path = tempPath(name);
    EXPECT_TRUE(zv_test::writeFile(path, text));
    return path;
}

const char* const kHeader = "xof 0303txt 0032\n";

// A unit quad (two triangles after the build), its closing brace left out.
const char* const kQuadMeshOpen = "  Mesh quad {\n"
                                  "   4;\n"
                                  "   0.0;0.0;0.0;,\n"
                                  "   1.0;0.0;0.0;,\n"
                                  "   1.0;1.0;0.0;,\n"
                                  "   0.0;1.0;0.0;;\n"
                                  "   1;\n"
                                  "   4;0,1,2,3;;\n";
const std::string kQuadMesh = std::string(kQuadMeshOpen) + "  }\n";

std::string quadFile(const std::string& header = kHeader)
{
    return header + "Frame Body {\n" + kQuadMesh + "}\n";
}

void replaceOnce(std::string* text, const std::string& from, const std::string& to)
{
    const size_t at = text->find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text->replace(at, from.size(), to);
}

std::vector<zv_Vector> positionsOf(const zv_IndexFaceSet& set)
{
    std::vector<zv_Vector> out;
    for (int i = 0; i < set.getPosSize(); ++i)
        out.push_back(set.getPosVec(i));
    return out;
}

// Reads into a fresh set through a parser with its own animation.
struct Read
{
    zv_IndexFaceSet set;
    zv_D3DXAnimation animation;
    bool ok = false;

    Read(const std::string& path, const std::string& mesh = "", int filter = -1)
    {
        zv_D3DXParser parser;
        parser.setMeshData(&set);
        parser.setAnimation(&animation);
        ok = parser.readD3DXFile(path, mesh, filter, true);
    }
};

// --- header ---

struct HeaderCase
{
    const char* firstLine;
    bool accepted;
};

TEST(D3DXHeader, OnlyTheTextFormWithAKnownFloatSizePasses)
{
    const HeaderCase cases[] = {
        {"xof 0303txt 0032\n", true},  {"XOF 0302TXT 0032\n", true},   {"xof 0303txt 0064\r\n", true},
        {"xof 0303bin 0032\n", false}, {"xof 0303tzip 0032\n", false}, {"xof 0303bzip 0032\n", false},
        {"xof 0303txt 0016\n", false}, {"xof 03a3txt 0032\n", false},  {"xof 0303txt\n", false},
        {"xo 0303txt 0032\n", false},  {"xof 0303txtx 0032\n", false}, {"\n", false},
    };
    for (const HeaderCase& c : cases) {
        Read r(writeX("header.x", quadFile(c.firstLine)));
        EXPECT_EQ(r.ok, c.accepted) << c.firstLine;
    }
    // A file of one line without a line break is no header either.
    EXPECT_FALSE(Read(writeX("oneline.x", "xof 0303txt 0032")).ok);
    EXPECT_FALSE(Read(tempPath("no_such_file.x")).ok);
}

// --- mesh lists ---

TEST(D3DXMesh, QuadsBecomeTwoTrianglesAndFramesActOnlyThroughSkinning)
{
    const std::string text = std::string(kHeader) +
                             "Frame Body {\n FrameTransformMatrix {\n"
                             "  1,0,0,0, 0,1,0,0, 0,0,1,0, 0,5,0,1;;\n }\n" +
                             kQuadMesh + "}\n";
    const std::string path = writeX("quad.x", text);
    Read r(path);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.set.getPosSize(), 4);
    ASSERT_EQ(r.set.getFaceSize(), 2);
    EXPECT_EQ(r.set.getFaceData(0), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(r.set.getFaceData(1), (std::vector<int>{0, 2, 3}));
    // The parser itself leaves coordinates as written (the frame acts through skinning).
    EXPECT_TRUE(vecNear(r.set.getPosVec(2), 1, 1, 0, 1e-12));

    // The index face set front poses its rest pose: the frame lifts the mesh by 5.
    zv_IndexFaceSet set;
    ASSERT_TRUE(set.readD3DXFile(path, "", true));
    EXPECT_TRUE(vecNear(set.getPosVec(2), 1, 6, 0, 1e-9));
}

TEST(D3DXMesh, CountsWordsAndFacesFollowTheLineRules)
{
    struct Case
    {
        const char* name;
        const char* body; // mesh body after the opening line
        bool ok;
        int vertices;
        int faces;
    };
    const Case cases[] = {
        {"plain", "3;\n0;0;0;,\n1;0;0;,\n0;1;0;;\n1;\n3;0,1,2;;\n", true, 3, 1},
        // "10 ;" loses its last digit: one entry, and the lone ";" is no value.
        {"blank before count semicolon", "30 ;\n0;0;0;,\n1;0;0;,\n0;1;0;;\n1;\n3;0,1,2;;\n", true, 3, 1},
        {"values on the count line", "3; 0;0;0;, 1;0;0;, 0;1;0;;\n1;\n3;0,1,2;;\n", false, 0, 0},
        {"two faces on a line", "4;\n0;0;0;,\n1;0;0;,\n1;1;0;,\n0;1;0;;\n2;\n3;0,1,2;,3;0,2,3;;\n", true, 4,
         2},
        {"blanks after separators", "3;\n0; 0; 0;,\n1; 0; 0;,\n0; 1; 0;;\n1;\n3; 0, 1, 2;;\n", true, 3, 1},
        {"blank before a face semicolon", "3;\n0;0;0;,\n1;0;0;,\n0;1;0;;\n1;\n3 ;0,1,2;;\n", false, 0, 0},
        {"five corners", "5;\n0;0;0;,\n1;0;0;,\n1;1;0;,\n0;1;0;,\n0;2;0;;\n1;\n5;0,1,2,3,4;;\n", false, 0, 0},
        {"face beyond the vertices", "3;\n0;0;0;,\n1;0;0;,\n0;1;0;;\n1;\n3;0,1,7;;\n", false, 0, 0},
        {"negative face number", "3;\n0;0;0;,\n1;0;0;,\n0;1;0;;\n1;\n3;0,-1,2;;\n", false, 0, 0},
        {"non-numeric value", "3;\n0;0;0;,\n1;x;0;,\n0;1;0;;\n1;\n3;0,1,2;;\n", false, 0, 0},
        {"plus sign in exponent", "3;\n0;0;0;,\n1e+0;0;0;,\n0;1;0;;\n1;\n3;0,1,2;;\n", false, 0, 0},
        {"cut short", "3;\n0;0;0;,\n1;0;0;,\n", false, 0, 0},
        {"huge counts over little data", "2000000000;\n0;0;0;,\n1;0;0;,\n", false, 0, 0},
        {"unused vertices dropped", "4;\n9;9;9;,\n0;0;0;,\n1;0;0;,\n0;1;0;;\n1;\n3;1,2,3;;\n", true, 3, 1},
    };
    for (const Case& c : cases) {
        const std::string text = std::string(kHeader) + "Frame F {\nMesh m {\n" + c.body + "}\n}\n";
        Read r(writeX("lines.x", text));
        EXPECT_EQ(r.ok, c.ok) << c.name;
        if (c.ok && r.ok) {
            EXPECT_EQ(r.set.getPosSize(), c.vertices) << c.name;
            EXPECT_EQ(r.set.getFaceSize(), c.faces) << c.name;
        }
    }
}

TEST(D3DXMesh, MaterialFilterKeepsOneMaterialsFacesAndVertices)
{
    const std::string text = std::string(kHeader) +
                             "Frame F {\nMesh m {\n4;\n0;0;0;,\n1;0;0;,\n1;1;0;,\n0;1;0;;\n2;\n"
                             "3;0,1,2;,\n3;0,2,3;;\n"
                             "MeshMaterialList {\n2;\n2;\n0,\n1;;\n}\n}\n}\n";
    const std::string path = writeX("materials.x", text);
    Read all(path, "", -1);
    ASSERT_TRUE(all.ok);
    EXPECT_EQ(all.set.getFaceSize(), 2);

    Read one(path, "", 1);
    ASSERT_TRUE(one.ok);
    EXPECT_EQ(one.set.getPosSize(), 3);
    EXPECT_EQ(one.set.getFaceSize(), 1);
    EXPECT_TRUE(vecNear(one.set.getPosVec(1), 1, 1, 0, 1e-12));
    EXPECT_TRUE(vecNear(one.set.getPosVec(2), 0, 1, 0, 1e-12));

    // No face of material 5: nothing is built (the builder decides whether that counts).
    Read none(path, "", 5);
    EXPECT_EQ(none.set.getFaceSize(), 0);

    // An index at the material count fails; fewer indices than faces ignore the filter.
    std::string bad = text;
    replaceOnce(&bad, "0,\n1;;", "0,\n2;;");
    EXPECT_FALSE(Read(writeX("materials_bad.x", bad), "", -1).ok);
    std::string few = text;
    replaceOnce(&few, "2;\n0,\n1;;", "1;\n1;;");
    Read r(writeX("materials_few.x", few), "", 0);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.set.getFaceSize(), 2);
}

TEST(D3DXMesh, MeshChoiceByOwnOrFrameName)
{
    const std::string text = std::string(kHeader) +
                             "Frame First {\nMesh a {\n3;\n0;0;0;,\n1;0;0;,\n0;1;0;;\n1;\n3;0,1,2;;\n}\n}\n"
                             "Frame Second {\nMesh b {\n4;\n0;0;0;,\n1;0;0;,\n1;1;0;,\n0;1;0;;\n1;\n"
                             "4;0,1,2,3;;\n}\n}\n";
    const std::string path = writeX("choice.x", text);
    EXPECT_EQ(Read(path).set.getPosSize(), 3);
    EXPECT_EQ(Read(path, "Second").set.getPosSize(), 4);
    EXPECT_EQ(Read(path, "b").set.getPosSize(), 4);
    EXPECT_FALSE(Read(path, "second").ok); // names match exactly
    EXPECT_FALSE(Read(path, "Third").ok);
}

TEST(D3DXMesh, StructureFaultsFailAndLeaveTheTargetUntouched)
{
    struct Case
    {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"mesh at the top level", std::string(kHeader) + kQuadMesh},
        {"matrix at the top level", std::string(kHeader) +
                                        "FrameTransformMatrix {\n1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;;\n}\n" +
                                        quadFile("")},
        {"too many closing braces", quadFile() + "}\n"},
        {"three braces on one line close three",
         std::string(kHeader) + "Frame A {\nFrame B {\n" + kQuadMesh + "}}}}\n"},
        {"no mesh", std::string(kHeader) + "Frame A {\n}\n"},
        {"key block before any animation",
         quadFile() + "AnimationSet s {\nAnimationKey {\n0;\n1;\n0;4;1,0,0,0;;;\n}\n}\n"},
        {"rotation key with three values",
         quadFile() +
             "AnimationSet s {\nAnimation {\n{ Body }\nAnimationKey {\n0;\n1;\n0;3;1,0,0;;;\n}\n}\n}\n"},
        {"key time with a decimal point",
         quadFile() +
             "AnimationSet s {\nAnimation {\n{ Body }\nAnimationKey {\n2;\n1;\n0.5;3;1,0,0;;;\n}\n}\n}\n"},
        {"unknown key type",
         quadFile() +
             "AnimationSet s {\nAnimation {\n{ Body }\nAnimationKey {\n3;\n1;\n0;3;1,0,0;;;\n}\n}\n}\n"},
    };
    for (const Case& c : cases) {
        zv_IndexFaceSet set;
        std::vector<zv_Vector> pos = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}};
        std::vector<std::vector<int>> faces = {{1, 2, 3}};
        ASSERT_TRUE(set.buildFromFaceData(&pos, &faces, nullptr, 1));
        EXPECT_FALSE(set.readD3DXFile(writeX("fault.x", c.text), "", true)) << c.name;
        // A failed read poses nothing: the old mesh stays where it was.
        EXPECT_EQ(positionsOf(set), pos) << c.name;
    }
    // Three closing braces on one line close exactly three templates.
    EXPECT_TRUE(
        Read(writeX("braces.x", std::string(kHeader) + "Frame A {\nFrame B {\n" + kQuadMesh + "}}\n")).ok);
}

TEST(D3DXMesh, OpeningLineDataAndTemplateDeclarationsAreWalkedOver)
{
    const std::string text =
        std::string(kHeader) +
        "template Mesh {\n <3D82AB44-62DA-11cf-AB39-0020AF71E433>\n DWORD nVertices;\n}\n"
        "Frame F {\nMesh m { 9;\n3;\n0;0;0;,\n1;0;0;,\n0;1;0;;\n1;\n3;0,1,2;;\n"
        "MeshNormals {\n1;\n0;0;1;;\n1;\n3;0,0,0;;\n}\n}\n}\n";
    Read r(writeX("declarations.x", text));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.set.getPosSize(), 3);
}

// --- texture coordinates ---

TEST(D3DXTexture, CoordinatesReachTheTexturedSetFlippedInV)
{
    const std::string text = std::string(kHeader) +
                             "Frame F {\nMesh m {\n3;\n0;0;0;,\n1;0;0;,\n0;1;0;;\n1;\n3;0,1,2;;\n"
                             "MeshTextureCoords {\n3;\n0.25;0.75;,\n1.0;1.0;,\n0.0;0.0;;\n}\n}\n}\n";
    zv_Image image(64, 64);
    zv_IFSTexture texture(&image);
    ASSERT_TRUE(texture.readD3DXFile(writeX("tex.x", text), "", -1));
    EXPECT_EQ(texture.getIFS()->getPosSize(), 3);
    const zv_TexCoord a = texture.getTextureCoord(0, 0);
    EXPECT_FLOAT_EQ(a.s, 0.25f);
    EXPECT_FLOAT_EQ(a.t, 0.25f);
    const zv_TexCoord c = texture.getTextureCoord(0, 2);
    EXPECT_FLOAT_EQ(c.s, 0.0f);
    EXPECT_FLOAT_EQ(c.t, 1.0f);

    // Fewer coordinates than vertices: the rest get (0, 0) and nothing is read past the list.
    std::string few = text;
    replaceOnce(&few, "3;\n0.25", "1;\n0.25");
    replaceOnce(&few, "1.0;1.0;,\n0.0;0.0;;\n", "");
    zv_IFSTexture other(&image);
    ASSERT_TRUE(other.readD3DXFile(writeX("tex_few.x", few), "", -1));
    EXPECT_FLOAT_EQ(other.getTextureCoord(0, 1).s, 0.0f);
    EXPECT_FLOAT_EQ(other.getTextureCoord(0, 1).t, 0.0f);
}

// A textured copy shares its source's animation; reading a file into the copy must leave the
// source's skeleton and weights alone.
TEST(D3DXTexture, ReadingIntoACopyLeavesTheSourcesAnimation)
{
    const std::string text = std::string(kHeader) +
                             "Frame F {\n FrameTransformMatrix {\n  1,0,0,0,0,1,0,0,0,0,1,0,0,5,0,1;;\n }\n" +
                             kQuadMesh + "}\n";
    zv_Image image(64, 64);
    zv_IFSTexture source(&image);
    ASSERT_TRUE(source.readD3DXFile(writeX("tex_src.x", text), "", -1));
    zv_D3DXAnimation* shared = source.getIFS()->getAnimation();
    ASSERT_EQ(shared->getFrameSize(), 1);
    ASSERT_EQ(shared->getWeightListSize(), 4);

    zv_IFSTexture copy(&image);
    copy.cloneShape(&source);
    ASSERT_EQ(copy.getIFS()->getAnimation(), shared);
    ASSERT_TRUE(copy.readD3DXFile(writeX("tex_copy.x", std::string(kHeader) + "Frame G {\n" +
                                                           "Mesh m {\n3;\n0;0;0;,\n1;0;0;,\n0;1;0;;\n1;\n"
                                                           "3;0,1,2;;\n}\n}\n"),
                                  "", -1));
    EXPECT_EQ(copy.getIFS()->getPosSize(), 3);
    EXPECT_NE(copy.getIFS()->getAnimation(), shared);
    ASSERT_EQ(source.getIFS()->getAnimation(), shared);
    ASSERT_EQ(shared->getFrameSize(), 1);
    EXPECT_EQ(shared->getFrame(0)->name, "F");
    EXPECT_EQ(shared->getWeightListSize(), 4);
    source.setAnimationTime(-1.0);
    EXPECT_TRUE(vecNear(source.getIFS()->getPosVec(2), 1, 6, 0, 1e-6));
}

// --- skinning and keys ---

// Two frames: Root (translates by (0, 10, 0)) and Arm under it, each with a track whose keys
// start at the given time; the quad is weighted half to each frame for vertex 0 and fully
// to Arm for the others.
std::string skinnedFile(int firstKey, bool withSkin = true)
{
    std::ostringstream s;
    s << kHeader << "Frame Root {\n FrameTransformMatrix {\n  1,0,0,0,0,1,0,0,0,0,1,0,0,10,0,1;;\n }\n"
      << " Frame Arm {\n  FrameTransformMatrix {\n   1,0,0,0,0,1,0,0,0,0,1,0,2,0,0,1;;\n  }\n"
      << " }\n"
      << kQuadMeshOpen;
    if (withSkin) {
        s << "  SkinWeights {\n   \"Arm\";\n   4;\n   0,1,2,3;\n   0.5,1,1,1;\n"
          << "   1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;;\n  }\n"
          << "  SkinWeights {\n   \"Root\";\n   2;\n   0,3;\n   0.5,0.000000001;\n"
          << "   1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;;\n  }\n";
    }
    s << "  }\n}\n"
      << "AnimationSet Move {\n Animation {\n  { Arm }\n"
      << "  AnimationKey {\n   0;\n   3;\n"
      << "   " << firstKey << ";4;1,0,0,0;;,\n"
      << "   " << firstKey + 10 << ";4;0.7071067811865476,0,0,0.7071067811865476;;,\n"
      << "   " << firstKey + 20 << ";4;0,0,0,1;;;\n  }\n"
      << "  AnimationKey {\n   1;\n   3;\n"
      << "   " << firstKey << ";3;1,1,1;;,\n   " << firstKey + 10 << ";3;1,1,1;;,\n   " << firstKey + 20
      << ";3;3,3,3;;;\n  }\n"
      << "  AnimationKey {\n   2;\n   3;\n"
      << "   " << firstKey << ";3;2,0,0;;,\n   " << firstKey + 10 << ";3;4,0,0;;,\n   " << firstKey + 20
      << ";3;4,0,0;;;\n  }\n }\n}\n";
    return s.str();
}

// p turned by the unit quaternion (s; x, y, z), written out.
zv_Vector rotateBy(double s, double x, double y, double z, const zv_Vector& p)
{
    const zv_Vector u(x, y, z);
    const zv_Vector c(u.y * p.z - u.z * p.y, u.z * p.x - u.x * p.z, u.x * p.y - u.y * p.x);
    const double d = u.x * p.x + u.y * p.y + u.z * p.z;
    return p * (s * s - (u.x * u.x + u.y * u.y + u.z * u.z)) + c * (2 * s) + u * (2 * d);
}

TEST(D3DXSkinning, KeysInterpolateAndTheRestPoseHoldsBeforeTheStart)
{
    const std::string path = writeX("skinned.x", skinnedFile(0));
    zv_IndexFaceSet set;
    ASSERT_TRUE(set.readD3DXFile(path, "", true));
    zv_D3DXAnimation* anim = set.getAnimation();
    ASSERT_EQ(anim->getFrameSize(), 2);
    ASSERT_EQ(anim->getTrackSize(), 1);
    EXPECT_EQ(anim->getFrame(1)->track, anim->getTrack(0));
    // Key values are stored with the scalar negated.
    EXPECT_DOUBLE_EQ(anim->getTrack(0)->rotationKeys[0].s, -1.0);
    // The Root weight of 1e-9 for vertex 3 is dropped.
    ASSERT_NE(anim->getWeights(3), nullptr);
    EXPECT_EQ(anim->getWeights(3)->size(), 1u);

    // Rest pose (the read poses at -1): Arm = T(0,10,0) T(2,0,0), Root = T(0,10,0).
    // Vertex 0 at the origin: half of (2, 10, 0) and half of (0, 10, 0).
    EXPECT_TRUE(vecNear(set.getPosVec(0), 1, 10, 0, 1e-5));
    EXPECT_TRUE(vecNear(set.getPosVec(1), 3, 10, 0, 1e-5));

    // t = 5: halfway from the first to the second key of each channel. The rotation is
    // the slerp of 0 and 90 degrees about z, with the scalar negated: -45 degrees about z.
    set.setAnimationTime(5.0);
    const double s45 = std::cos(M_PI / 8), z45 = -std::sin(M_PI / 8);
    zv_Vector p1 = rotateBy(s45, 0, 0, z45, zv_Vector(1, 0, 0)) + zv_Vector(3, 10, 0);
    EXPECT_TRUE(vecNear(set.getPosVec(1), p1, 1e-5));

    // t = 25: after the last key every channel holds it: scale 3, half turn, (4, 0, 0).
    set.setAnimationTime(25.0);
    zv_Vector p2 = rotateBy(0, 0, 0, 1, zv_Vector(3, 3, 0)) + zv_Vector(4, 10, 0);
    EXPECT_TRUE(vecNear(set.getPosVec(2), p2, 1e-5));

    // t = -1: rest pose again.
    set.setAnimationTime(-1.0);
    EXPECT_TRUE(vecNear(set.getPosVec(1), 3, 10, 0, 1e-5));
}

TEST(D3DXSkinning, TracksStartingLateOrUnevenlyKeepTheRestPose)
{
    zv_IndexFaceSet late;
    ASSERT_TRUE(late.readD3DXFile(writeX("late.x", skinnedFile(10)), "", true));
    late.setAnimationTime(5.0);
    EXPECT_TRUE(vecNear(late.getPosVec(1), 3, 10, 0, 1e-5));
    late.setAnimationTime(10.0);
    EXPECT_TRUE(vecNear(late.getPosVec(1), 3, 10, 0, 1e-5)); // first keys: identity turn at (2,0,0)
    late.setAnimationTime(20.0); // second keys: a quarter turn the other way about z
    const double h = std::sqrt(0.5);
    EXPECT_TRUE(
        vecNear(late.getPosVec(1), rotateBy(h, 0, 0, -h, zv_Vector(1, 0, 0)) + zv_Vector(4, 10, 0), 1e-5));

    // Position keys start at 5 while the others start at 0: the frame is never animated.
    std::string uneven = skinnedFile(0);
    replaceOnce(&uneven, "   0;3;2,0,0", "   5;3;2,0,0");
    zv_IndexFaceSet set;
    ASSERT_TRUE(set.readD3DXFile(writeX("uneven.x", uneven), "", true));
    set.setAnimationTime(15.0);
    EXPECT_TRUE(vecNear(set.getPosVec(1), 3, 10, 0, 1e-5));
}

// A second key block of a type rewrites that channel; a negative key count leaves it as it was.
TEST(D3DXSkinning, ASecondKeyBlockRewritesItsChannel)
{
    struct Case
    {
        const char* block;
        size_t keys;
        double firstX;
    };
    const Case cases[] = {
        {"  AnimationKey {\n   2;\n   1;\n   0;3;7,0,0;;;\n  }\n", 1, 7},
        {"  AnimationKey {\n   2;\n   -1;\n  }\n", 3, 2},
    };
    for (const Case& c : cases) {
        std::string text = skinnedFile(0);
        text.insert(text.size() - std::strlen(" }\n}\n"), c.block); // inside the Animation
        zv_IndexFaceSet set;
        ASSERT_TRUE(set.readD3DXFile(writeX("rekey.x", text), "", true)) << c.block;
        const zv_D3DXTrack* track = set.getAnimation()->getTrack(0);
        ASSERT_EQ(track->positionKeys.size(), c.keys) << c.block;
        EXPECT_EQ(track->positionTimes.size(), c.keys) << c.block;
        EXPECT_DOUBLE_EQ(track->positionKeys[0].x, c.firstX) << c.block;
    }
}

TEST(D3DXSkinning, MeshWithoutSkinFollowsItsFrameAndUnweightedVerticesStay)
{
    // No SkinWeights: every vertex is bound to the mesh's frame (Root).
    zv_IndexFaceSet set;
    ASSERT_TRUE(set.readD3DXFile(writeX("noskin.x", skinnedFile(0, false)), "", true));
    EXPECT_TRUE(vecNear(set.getPosVec(2), 1, 11, 0, 1e-5));

    // A skin that names only vertex 0: the others stay at their rest position.
    std::string partial = skinnedFile(0);
    replaceOnce(&partial, "4;\n   0,1,2,3;\n   0.5,1,1,1;", "1;\n   0;\n   1;");
    zv_IndexFaceSet p;
    ASSERT_TRUE(p.readD3DXFile(writeX("partial.x", partial), "", true));
    EXPECT_TRUE(vecNear(p.getPosVec(0), 2, 15, 0, 1e-5)); // all of Arm's (2,10,0), half of Root's
    EXPECT_TRUE(vecNear(p.getPosVec(2), 1, 1, 0, 1e-5));
    EXPECT_TRUE(vecNear(p.getPosVec(3), 0, 1, 0, 1e-5)); // its only weight is too small
}

// --- public samples ---

std::string sampleDir()
{
    const std::string dir = zv_test::fixturesDir();
    return dir.empty() ? dir : dir + "/x/assimp/";
}

std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// count numbers of text from position at, words split at blanks, ';' and ','.
std::vector<double> numbersAt(const std::string& text, size_t at, size_t count)
{
    std::vector<double> out;
    const char* p = text.c_str() + at;
    while (out.size() < count && *p) {
        while (*p && std::strchr(" \t\r\n;,", *p))
            ++p;
        char* end = nullptr;
        const double v = std::strtod(p, &end);
        if (end == p)
            break;
        out.push_back(v);
        p = end;
    }
    return out;
}

size_t after(const std::string& text, const std::string& marker, size_t from = 0)
{
    const size_t at = text.find(marker, from);
    return at == std::string::npos ? at : at + marker.size();
}

// A 4 x 4 matrix, element (r, c) at m[r][c].
struct M4
{
    double m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
};

M4 mul(const M4& a, const M4& b)
{
    M4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            r.m[i][j] = 0;
            for (int k = 0; k < 4; ++k)
                r.m[i][j] += a.m[i][k] * b.m[k][j];
        }
    return r;
}

// Sixteen numbers as the file writes them: each written row is a column.
M4 fromFile(const std::vector<double>& v)
{
    M4 r;
    for (int k = 0; k < 16; ++k)
        r.m[k % 4][k / 4] = v[static_cast<size_t>(k)];
    return r;
}

// T(pos) R(q) S(scale), q = (s; x, y, z) turning p into q p q*.
M4 keyMatrix(double s, double x, double y, double z, const double* scale, const double* pos)
{
    const double n = std::sqrt(s * s + x * x + y * y + z * z);
    s /= n, x /= n, y /= n, z /= n;
    const double r[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - s * z), 2 * (x * z + s * y)},
                            {2 * (x * y + s * z), 1 - 2 * (x * x + z * z), 2 * (y * z - s * x)},
                            {2 * (x * z - s * y), 2 * (y * z + s * x), 1 - 2 * (x * x + y * y)}};
    M4 m;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            m.m[i][j] = r[i][j] * scale[j];
        m.m[i][3] = pos[i];
    }
    return m;
}

zv_Vector apply(const M4& a, const zv_Vector& p)
{
    return zv_Vector(a.m[0][0] * p.x + a.m[0][1] * p.y + a.m[0][2] * p.z + a.m[0][3],
                     a.m[1][0] * p.x + a.m[1][1] * p.y + a.m[1][2] * p.z + a.m[1][3],
                     a.m[2][0] * p.x + a.m[2][1] * p.y + a.m[2][2] * p.z + a.m[2][3]);
}

// The local matrix of a frame's track at key index k, read from the file's key blocks.
M4 trackAt(const std::string& text, const std::string& frame, size_t k)
{
    size_t at = text.find("{ " + frame + " }");
    double rot[4] = {0, 0, 0, 0}, scale[3] = {1, 1, 1}, pos[3] = {0, 0, 0};
    for (int block = 0; block < 3; ++block) {
        at = after(text, "AnimationKey {", at);
        const std::vector<double> head = numbersAt(text, at, 2);
        const int type = static_cast<int>(head[0]);
        const size_t width = type == 0 ? 6 : 5;
        const std::vector<double> keys = numbersAt(text, at, 2 + width * (k + 1));
        const double* key = &keys[2 + width * k + 2];
        if (type == 0) {
            rot[0] = -key[0], rot[1] = key[1], rot[2] = key[2], rot[3] = key[3];
        } else {
            double* dst = type == 1 ? scale : pos;
            dst[0] = key[0], dst[1] = key[1], dst[2] = key[2];
        }
    }
    return keyMatrix(rot[0], rot[1], rot[2], rot[3], scale, pos);
}

struct SkinData
{
    std::vector<double> indices, weights;
    M4 offset;
};

SkinData skinOf(const std::string& text, const std::string& frame)
{
    const size_t at = after(text, "\"" + frame + "\";");
    const size_t n = static_cast<size_t>(numbersAt(text, at, 1)[0]);
    const std::vector<double> all = numbersAt(text, at, 1 + 2 * n + 16);
    SkinData s;
    s.indices.assign(all.begin() + 1, all.begin() + 1 + static_cast<long>(n));
    s.weights.assign(all.begin() + 1 + static_cast<long>(n), all.begin() + 1 + 2 * static_cast<long>(n));
    s.offset = fromFile(std::vector<double>(all.begin() + 1 + 2 * static_cast<long>(n), all.end()));
    return s;
}

double weightOf(const SkinData& s, int vertex)
{
    for (size_t i = 0; i < s.indices.size(); ++i)
        if (static_cast<int>(s.indices[i]) == vertex)
            return s.weights[i];
    return 0;
}

TEST(D3DXSamples, TextCubeReadsAndBinaryAndCompressedFormsAreRefused)
{
    ZV_REQUIRE_FIXTURES();
    Read cube(sampleDir() + "test_cube_text.x");
    ASSERT_TRUE(cube.ok);
    EXPECT_EQ(cube.set.getPosSize(), 24);
    EXPECT_EQ(cube.set.getFaceSize(), 12);
    for (const char* name : {"test_cube_binary.x", "test_cube_compressed.x"}) {
        zv_IndexFaceSet set;
        EXPECT_FALSE(set.readD3DXFile(sampleDir() + name, "", true)) << name;
        EXPECT_EQ(set.getPosSize(), 0) << name;
    }
    // A skin weight naming vertex 1000000 of 24 is skipped, never followed.
    zv_IndexFaceSet oob;
    ASSERT_TRUE(oob.readD3DXFile(sampleDir() + "malformed_skinweights_oob.x", "", true));
    EXPECT_EQ(oob.getPosSize(), 24);
    for (int i = 0; i < oob.getPosSize(); ++i)
        EXPECT_TRUE(std::isfinite(oob.getPosVec(i).x));
    oob.setAnimationTime(10.0);
    for (const char* name : {"test.x", "kwxport_test_cubewithvcolors.x", "Testwuson.X"}) {
        zv_IndexFaceSet set;
        set.readD3DXFile(sampleDir() + name, "", true); // whatever the answer, safely
    }
}

TEST(D3DXSamples, AnimTestMatchesTheKeysComputedFromTheFile)
{
    ZV_REQUIRE_FIXTURES();
    const std::string path = sampleDir() + "anim_test.x";
    const std::string text = slurp(path);
    zv_IndexFaceSet set;
    ASSERT_TRUE(set.readD3DXFile(path, "", true));
    ASSERT_EQ(set.getPosSize(), 1720); // every vertex is used, so the numbering is the file's
    zv_D3DXAnimation* anim = set.getAnimation();
    EXPECT_EQ(anim->getFrameSize(), 4); // pCylinder1, joint1, joint2, ikHandle1
    EXPECT_EQ(anim->getTrackSize(), 4);
    EXPECT_EQ(anim->getSkinSize(), 4);

    const size_t meshAt = after(text, "Mesh pCylinderShape1 {");
    const std::vector<double> vertices = numbersAt(text, meshAt, 1 + 3 * 1720);
    const SkinData skin1 = skinOf(text, "joint1"), skin2 = skinOf(text, "joint2");
    int vertex = -1;
    for (int v = 0; v < 1720 && vertex < 0; ++v)
        if (weightOf(skin1, v) > 0.2 && weightOf(skin2, v) > 0.2)
            vertex = v;
    ASSERT_GE(vertex, 0);
    const zv_Vector rest(vertices[1 + 3 * vertex], vertices[2 + 3 * vertex], vertices[3 + 3 * vertex]);

    // Keys 0 and 12 lie at times 1 and 13 (AnimTicksPerSecond is not applied).
    for (size_t k : {size_t(0), size_t(12)}) {
        const M4 c1 = trackAt(text, "joint1", k); // joint1 is a top-level frame
        const M4 c2 = mul(c1, trackAt(text, "joint2", k));
        const zv_Vector want = apply(mul(c1, skin1.offset), rest) * weightOf(skin1, vertex) +
                               apply(mul(c2, skin2.offset), rest) * weightOf(skin2, vertex);
        set.setAnimationTime(1.0 + static_cast<double>(k));
        EXPECT_TRUE(vecNear(set.getPosVec(vertex), want, 1e-4)) << "key " << k;
    }
}

TEST(D3DXSamples, EpilepticLoadsItsFramesAndAnimates)
{
    ZV_REQUIRE_FIXTURES();
    zv_IndexFaceSet set;
    ASSERT_TRUE(set.readD3DXFile(sampleDir() + "BCN_Epileptic.X", "", true));
    EXPECT_GT(set.getPosSize(), 0);
    zv_D3DXAnimation* anim = set.getAnimation();
    EXPECT_EQ(anim->getFrameSize(), 57);
    EXPECT_EQ(anim->getTrackSize(), 57);
    ASSERT_NE(anim->findFrame("B_Spine1"), nullptr);
    EXPECT_NE(anim->findFrame("B_Spine1")->track, nullptr);
    set.setAnimationTime(0.0);
    const std::vector<zv_Vector> a = positionsOf(set);
    set.setAnimationTime(8000.0);
    const std::vector<zv_Vector> b = positionsOf(set);
    double moved = 0;
    for (size_t i = 0; i < a.size(); ++i)
        moved = std::max(moved, (a[i] - b[i]).dist());
    EXPECT_GT(moved, 1e-3);
    // Another mesh by its name.
    zv_IndexFaceSet head;
    EXPECT_TRUE(head.readD3DXFile(sampleDir() + "BCN_Epileptic.X", "mesh_Head", true));
    EXPECT_NE(head.getPosSize(), set.getPosSize());
}

} // namespace
