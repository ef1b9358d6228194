// Index face set file fronts and animation sharing.

#include "zv_d3dx_animation.h"
#include "zv_index_face_set.h"
#include "zv_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The parent directory is not expected to exist, so every read front fails to open this path and
// every write front fails to create it.
const std::string kMissing = "/nonexistent-dir/zv-no-such-file";

// Five positions and three triangles numbered from 1 (index base 1), stored 0-based as {0,1,2,
// 0,2,3, 1,4,2}, with face material IDs {0,1,0}. An ASSERT_TRUE in a void helper returns only from
// the helper, so a refused build is reported but the calling test goes on.
void buildQuadPair(zv_IndexFaceSet& set)
{
    std::vector<zv_Vector> pos = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 1}};
    std::vector<std::vector<int>> faces = {{1, 2, 3}, {1, 3, 4}, {2, 5, 3}};
    std::vector<int> ids = {0, 1, 0};
    ASSERT_TRUE(set.buildFromFaceData(&pos, &faces, &ids, 1));
}

// Flattens vectors to x, y, z floats so that whole position arrays compare exactly with EXPECT_EQ.
std::vector<float> flat(const std::vector<zv_FVector>& v)
{
    std::vector<float> out;
    for (const zv_FVector& f : v)
        out.insert(out.end(), {f.x, f.y, f.z});
    return out;
}

// name becomes the gtest parameter name, so it may hold only letters, digits and underscores; run
// makes one file call on the set and returns its result.
struct Front
{
    const char* name;
    std::function<bool(zv_IndexFaceSet&)> run;
};

class FileFront : public testing::TestWithParam<Front>
{
};

// Every front without a file answers false and the set keeps its mesh (a failed read on an
// index face set clears nothing).
TEST_P(FileFront, MissingFileFailsAndKeepsTheMesh)
{
    // The set must first hold a real mesh so that the test can tell whether a failed call cleared
    // or replaced it.
    zv_IndexFaceSet set;
    buildQuadPair(set);
    // A non-default material mode, so a front that resets the mode on failure is caught too.
    set.setMaterialMode(2);
    const std::vector<float> positions = flat(set.getPosArray());
    const std::vector<int> indices = set.getIndexArray();
    // Every front is given kMissing or a null text pointer, so each one must answer false here.
    EXPECT_FALSE(GetParam().run(set));
    EXPECT_EQ(flat(set.getPosArray()), positions);
    EXPECT_EQ(set.getIndexArray(), indices);
    EXPECT_EQ(set.getFaceMaterialIDArray(), (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(set.getMaterialMode(), 2);
}

// These are kept at namespace scope so the capture-less lambdas below can name them. kKeys is ten
// default-constructed vectors passed to the animated VRML writer beside the two times.
const zv_Material kMaterial;
const std::vector<double> kTimes = {0.0, 1.0};
const std::vector<zv_Vector> kKeys(10);

// Each Front runs the missing-file test once. The overloads of readMQOFile and readMQOData that
// take an extra int are the forms with a material selector, and the last argument names each
// instance after Front::name.
INSTANTIATE_TEST_SUITE_P(
    IndexFaceSet, FileFront,
    testing::Values(
        Front{"SMF", [](zv_IndexFaceSet& s) { return s.readSMFFile(kMissing); }},
        Front{"VRML", [](zv_IndexFaceSet& s) { return s.readVRMLFile(kMissing, true, true); }},
        Front{"STL", [](zv_IndexFaceSet& s) { return s.readSTLFile(kMissing, true, 0.001); }},
        Front{"HRC", [](zv_IndexFaceSet& s) { return s.readHRCFile(kMissing); }},
        Front{"RDS", [](zv_IndexFaceSet& s) { return s.readRDSFile(kMissing, true); }},
        Front{"DXF", [](zv_IndexFaceSet& s) { return s.readDXFFile(kMissing, false); }},
        Front{"MQOInterfaceForm",
              [](zv_IndexFaceSet& s) { return s.readMQOFile(kMissing, "obj1", true, true, false); }},
        Front{"MQOWithMaterial",
              [](zv_IndexFaceSet& s) { return s.readMQOFile(kMissing, "obj1", 2, true, true, true); }},
        Front{"MQOThroughInterface",
              [](zv_IndexFaceSet& s) {
                  // Binding the set to a zv_ParserData reference makes the call go through that
                  // interface type instead of the set's own overload set.
                  zv_ParserData& data = s;
                  return data.readMQOFile(kMissing, "obj1", true, true, false);
              }},
        Front{"MQODataNull",
              [](zv_IndexFaceSet& s) { return s.readMQOData(nullptr, "obj1", true, true, false); }},
        Front{"MQODataNullWithMaterial",
              [](zv_IndexFaceSet& s) { return s.readMQOData(nullptr, "obj1", 0, true, true, false); }},
        Front{"WriteVRML", [](zv_IndexFaceSet& s) { return s.writeVRMLFile(kMissing, &kMaterial, true); }},
        Front{
            "WriteAnimatedVRML",
            [](zv_IndexFaceSet& s) { return s.writeVRMLFile(kMissing, &kTimes, &kKeys, &kMaterial, false); }},
        Front{"WriteSTL", [](zv_IndexFaceSet& s) { return s.writeSTLFile(kMissing); }},
        Front{"WriteDXF", [](zv_IndexFaceSet& s) { return s.writeDXFFile(kMissing, true); }},
        Front{"WriteMQO", [](zv_IndexFaceSet& s) { return s.writeMQOFile(kMissing); }}),
    [](const testing::TestParamInfo<Front>& info) { return std::string(info.param.name); });

// The DirectX front gives the set an animation of its own; a failed read leaves the mesh as
// it was instead of posing it with an animation that holds no weights.
TEST(IndexFaceSetFiles, FailedDirectXReadKeepsTheMesh)
{
    // form 0 is the readD3DXFile overload without the extra int, form 1 the overload that is
    // passed -1.
    for (int form = 0; form < 2; form++) {
        zv_IndexFaceSet set;
        buildQuadPair(set);
        const std::vector<float> mesh = flat(set.getPosArray());
        const bool result = form == 0 ? set.readD3DXFile(kMissing, "Mesh", true)
                                      : set.readD3DXFile(kMissing, "Mesh", -1, true);
        EXPECT_FALSE(result);
        // Checked after the failed read: the set must still hand out an animation and must not be
        // sharing one.
        ASSERT_NE(set.getAnimation(), nullptr);
        EXPECT_FALSE(set.sharesAnimation());
        EXPECT_EQ(flat(set.getPosArray()), mesh) << form;
        // The stored 0-based indices of buildQuadPair must come through the failed read unchanged.
        EXPECT_EQ(set.getIndexArray(), (std::vector<int>{0, 1, 2, 0, 2, 3, 1, 4, 2}));
    }
}

// Two materials and one object "obj1" with four vertices and two triangles: face (0 1 2) uses
// material 0 and face (0 2 3) uses material 1. Lines end in CR LF.
const char* const kTwoMaterialDoc = "Metasequoia Document\r\n"
                                    "Format Text Ver 1.0\r\n"
                                    "Material 2 {\r\n"
                                    "\t\"a\" col(1.000 0.000 0.000 1.000) dif(0.800)\r\n"
                                    "\t\"b\" col(0.000 1.000 0.000 1.000) dif(0.800)\r\n"
                                    "}\r\n"
                                    "Object \"obj1\" {\r\n"
                                    "\tvertex 4 {\r\n"
                                    "\t\t0 0 0\r\n\t\t1 0 0\r\n\t\t1 1 0\r\n\t\t0 1 0\r\n"
                                    "\t}\r\n"
                                    "\tface 2 {\r\n"
                                    "\t\t3 V(0 1 2) M(0)\r\n"
                                    "\t\t3 V(0 2 3) M(1)\r\n"
                                    "\t}\r\n"
                                    "}\r\n"
                                    "Eof\r\n";

// The short Metasequoia forms read every face (material selector -1); the full forms pass
// the selector on.
TEST(IndexFaceSetFiles, MetasequoiaFrontsPassTheMaterialSelector)
{
    const std::string path = testing::TempDir() + "/shape_ifs_files_two_materials.mqo";
    ASSERT_TRUE(zv_test::writeFile(path, kTwoMaterialDoc));

    // faces and vertices are the counts expected after the read. Reading one material keeps only
    // the vertices its faces use: material 1's face (0 2 3) leaves 3 of the 4 vertices.
    struct Case
    {
        const char* name;
        std::function<bool(zv_IndexFaceSet&)> run;
        int faces, vertices;
    } cases[] = {
        {"interface file form",
         [&](zv_IndexFaceSet& s) {
             // The interface form has no selector argument, so it reads both faces and all four
             // vertices.
             zv_ParserData& data = s;
             return data.readMQOFile(path, "obj1", true, false, false);
         },
         2, 4},
        {"file, material 1",
         [&](zv_IndexFaceSet& s) { return s.readMQOFile(path, "obj1", 1, true, false, false); }, 1, 3},
        {"text, all faces",
         [](zv_IndexFaceSet& s) { return s.readMQOData(kTwoMaterialDoc, "obj1", true, false, false); }, 2, 4},
        {"text, material 0",
         [](zv_IndexFaceSet& s) { return s.readMQOData(kTwoMaterialDoc, "obj1", 0, true, false, false); }, 1,
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zv_IndexFaceSet set;
        ASSERT_TRUE(c.run(set));
        EXPECT_EQ(set.getFaceSize(), c.faces);
        EXPECT_EQ(set.getPosSize(), c.vertices);
        // The palette holds both materials of the document even when only one material's faces are
        // read.
        EXPECT_EQ(set.getPaletteSize(), 2);
    }

    // An object that is not in the file fails and keeps the mesh.
    zv_IndexFaceSet set;
    buildQuadPair(set);
    // "obj2" is not in the document. The read fails and the five vertices and three faces of
    // buildQuadPair stay.
    EXPECT_FALSE(set.readMQOFile(path, "obj2", true, false, false));
    EXPECT_EQ(set.getPosSize(), 5);
    EXPECT_EQ(set.getFaceSize(), 3);
    // Removes the temporary document only after the object that is not found has been tried
    // against it as well.
    remove(path.c_str());
}

// --- animation ---

TEST(IndexFaceSetAnimation, PosingWithoutAnimationChangesNothing)
{
    zv_IndexFaceSet set;
    buildQuadPair(set);
    const std::vector<float> mesh = flat(set.getPosArray());
    // This set has never been given an animation, so posing must neither move vertices nor record
    // a rest pose or moved vertices.
    set.setAnimationTime(1.0);
    EXPECT_EQ(flat(set.getPosArray()), mesh);
    EXPECT_TRUE(set.getRestPosArray().empty());
    EXPECT_TRUE(set.getMovedVertices().empty());
}

// The mesh of buildQuadPair in a frame whose keys move it from (0, 0, 0) at time 0 to
// (10, 0, 0) at time 10.
std::string movingQuadPairFile()
{
    // In a DirectX text file, AnimationKey type 0 is rotation (here the identity quaternion
    // 1,0,0,0), 1 is scale (1,1,1) and 2 is translation, from (0,0,0) at time 0 to (10,0,0) at
    // time 10. Linear keys therefore shift x by exactly t at time t. The mesh repeats
    // buildQuadPair's positions with the same 0-based faces.
    const std::string path = testing::TempDir() + "zv_ifs_moving.x";
    const std::string text =
        "xof 0303txt 0032\n"
        "Frame F {\n Mesh m {\n  5;\n  0;0;0;,\n  1;0;0;,\n  1;1;0;,\n  0;1;0;,\n  2;0;1;;\n"
        "  3;\n  3;0,1,2;,\n  3;0,2,3;,\n  3;1,4,2;;\n }\n}\n"
        "AnimationSet S {\n Animation {\n  { F }\n"
        "  AnimationKey {\n   0;\n   2;\n   0;4;1,0,0,0;;,\n   10;4;1,0,0,0;;;\n  }\n"
        "  AnimationKey {\n   1;\n   2;\n   0;3;1,1,1;;,\n   10;3;1,1,1;;;\n  }\n"
        "  AnimationKey {\n   2;\n   2;\n   0;3;0,0,0;;,\n   10;3;10,0,0;;;\n  }\n"
        " }\n}\n";
    // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
    // returning void.
    EXPECT_TRUE(zv_test::writeFile(path, text));
    return path;
}

// Adds dx to every third float, starting at index 0, which is each vertex's x.
std::vector<float> shifted(std::vector<float> xyz, float dx)
{
    for (size_t i = 0; i < xyz.size(); i += 3)
        xyz[i] += dx;
    return xyz;
}

TEST(IndexFaceSetAnimation, PosingAlwaysStartsFromTheRestPose)
{
    zv_IndexFaceSet reference, once, twice;
    buildQuadPair(reference);
    const std::vector<float> mesh = flat(reference.getPosArray());
    const std::string path = movingQuadPairFile();
    // The two sets read the same file so that one can be posed twice and the other once, and the
    // results compared.
    ASSERT_TRUE(once.readD3DXFile(path, "", true));
    ASSERT_TRUE(twice.readD3DXFile(path, "", true));
    EXPECT_EQ(flat(once.getPosArray()), mesh); // read in the rest pose
    // At time 3 the translation is (3,0,0), so every x grows by 3.
    twice.setAnimationTime(3.0);
    EXPECT_EQ(flat(twice.getPosArray()), shifted(mesh, 3.0f));
    // If posing built on the previous pose, twice would be shifted by 3 + 7 = 10 here. Equality
    // with once, which is posed only at 7, shows that each pose starts from the rest positions.
    twice.setAnimationTime(7.0);
    once.setAnimationTime(7.0);
    EXPECT_EQ(flat(twice.getPosArray()), flat(once.getPosArray()));
    EXPECT_EQ(flat(twice.getPosArray()), shifted(mesh, 7.0f));
    // The rest pose keeps the unposed mesh as read from the file.
    EXPECT_EQ(flat(twice.getRestPosArray()), mesh);

    // A build with another vertex count makes the next posing take a new rest pose.
    std::vector<zv_Vector> pos = {{0, 0, 0}, {3, 0, 0}, {0, 3, 0}};
    std::vector<std::vector<int>> faces = {{1, 2, 3}};
    // Only three vertices now, against the five of the rest pose taken from the file.
    ASSERT_TRUE(twice.buildFromFaceData(&pos, &faces, nullptr, 1));
    // At time 0 the translation is zero, so only the newly taken rest pose is under test: its
    // vertex 1 lies at x = 3.
    twice.setAnimationTime(0.0);
    EXPECT_EQ(twice.getRestPosArray().size(), 3u);
    EXPECT_EQ(twice.getRestPosArray()[1].x, 3.0f);

    // So does a build with the same vertex count: the new mesh is posed, not the old one.
    std::vector<zv_Vector> moved = {{5, 0, 0}, {8, 0, 0}, {5, 3, 0}};
    // The same vertex count as the previous build, so a vertex count check alone would not show
    // that the mesh changed; the build must drop the stored rest pose itself.
    ASSERT_TRUE(twice.buildFromFaceData(&moved, &faces, nullptr, 1));
    EXPECT_TRUE(twice.getRestPosArray().empty());
    twice.setAnimationTime(5.0);
    EXPECT_EQ(flat(twice.getRestPosArray()), (std::vector<float>{5, 0, 0, 8, 0, 0, 5, 3, 0}));
    // At time 5 the new rest pose is shifted by 5: 5→10, 8→13, 5→10.
    EXPECT_EQ(flat(twice.getPosArray()), (std::vector<float>{10, 0, 0, 13, 0, 0, 10, 3, 0}));
}

TEST(IndexFaceSetAnimation, CloneCopiesMeshAndPaletteAndSharesTheAnimation)
{
    zv_IndexFaceSet source;
    buildQuadPair(source);
    zv_Material red;
    source.pushPalette(red);
    // Two palette entries, so that selecting entry 1 can be checked on the clone.
    source.pushPalette(red);
    source.getPaletteObject()->setColorID(1);
    // Sets a shape attribute that the clone must not take over.
    source.setAttrII(1, 5);
    // Moving vertex 4 marks the source as modified with a pending move, which the clone is
    // expected to copy.
    source.setPosVec(4, zv_Vector(2, 0, 2), 0);
    // Called before the clone, so the source holds an animation for the clone to share.
    zv_D3DXAnimation* animation = source.getAnimation();

    zv_IndexFaceSet clone;
    clone.cloneShape(&source);
    EXPECT_EQ(flat(clone.getPosArray()), flat(source.getPosArray()));
    EXPECT_EQ(clone.getIndexArray(), source.getIndexArray());
    EXPECT_EQ(clone.getEdgeArray(), source.getEdgeArray());
    EXPECT_EQ(flat(clone.getFaceNormalArray()), flat(source.getFaceNormalArray()));
    EXPECT_EQ(clone.getFaceMaterialIDArray(), source.getFaceMaterialIDArray());
    EXPECT_TRUE(clone.isFaceMaterialUsed());
    EXPECT_TRUE(clone.isModified());
    // The clone copies the source's moved-vertex list, not just its modified flag.
    EXPECT_EQ(clone.getMovedVertices(), std::vector<int>{4});
    EXPECT_EQ(clone.getPaletteSize(), 2);
    // The clone keeps the palette's selected entry 1.
    EXPECT_EQ(clone.getMaterialID(), 1);
    // The shape part is not copied.
    EXPECT_EQ(clone.getMaterialMode(), 0);
    EXPECT_FALSE(clone.existAttrII(1));

    // The clone holds the very same animation object. It names the source as its owner, and the
    // source lists the clone as its only sharer.
    EXPECT_EQ(clone.getAnimation(), animation);
    EXPECT_TRUE(clone.sharesAnimation());
    EXPECT_EQ(clone.getAnimationOwner(), &source);
    ASSERT_EQ(source.getAnimationSharers().size(), 1u);
    EXPECT_EQ(source.getAnimationSharers().front(), &clone);

    // The clone's pending move is brought up to date on its own.
    clone.updateVertexNormals();
    // Moved-vertex lists are kept per set, so bringing the clone up to date leaves the source's
    // pending move in place.
    EXPECT_FALSE(clone.isModified());
    EXPECT_TRUE(source.isModified());

    // Cloning from null and from the set itself change nothing, so the clone still names the
    // source as its owner.
    clone.cloneShape(nullptr);
    clone.cloneShape(&clone);
    EXPECT_EQ(clone.getAnimationOwner(), &source);
}

TEST(IndexFaceSetAnimation, DestroyingTheOwnerLeavesClonesWithoutAnimation)
{
    // Held in a unique_ptr so that the owner can be destroyed halfway through the test.
    auto source = std::make_unique<zv_IndexFaceSet>();
    buildQuadPair(*source);
    // The call makes sure the source holds an animation before it is cloned.
    source->getAnimation();
    zv_IndexFaceSet clone, cloneOfClone;
    clone.cloneShape(source.get());
    // A clone of a clone uses the source's animation object but names its direct source, clone, as
    // owner.
    cloneOfClone.cloneShape(&clone);
    EXPECT_EQ(cloneOfClone.getAnimation(), source->getAnimation());
    EXPECT_EQ(cloneOfClone.getAnimationOwner(), &clone);

    // Destroying the owner must detach the whole chain, including cloneOfClone, whose recorded
    // owner was clone and not the destroyed source.
    source.reset();
    for (zv_IndexFaceSet* set : {&clone, &cloneOfClone}) {
        EXPECT_FALSE(set->sharesAnimation());
        EXPECT_EQ(set->getAnimationOwner(), nullptr);
        // Only the animation goes; each clone keeps the five vertices it copied.
        EXPECT_EQ(set->getPosSize(), 5);
        set->setAnimationTime(0.5); // no animation: nothing happens
        EXPECT_TRUE(set->getRestPosArray().empty());
    }
    // clone no longer lists cloneOfClone once the animation they used is gone.
    EXPECT_TRUE(clone.getAnimationSharers().empty());
    // A fresh animation of its own on demand.
    zv_D3DXAnimation* fresh = clone.getAnimation();
    ASSERT_NE(fresh, nullptr);
    EXPECT_FALSE(clone.sharesAnimation());
}

TEST(IndexFaceSetAnimation, DestroyingACloneLeavesTheSourceItsAnimation)
{
    zv_IndexFaceSet source;
    buildQuadPair(source);
    zv_D3DXAnimation* animation = source.getAnimation();
    {
        zv_IndexFaceSet a, b;
        a.cloneShape(&source);
        b.cloneShape(&source);
        // Each clone registers on its own, so the source lists two sharers.
        ASSERT_EQ(source.getAnimationSharers().size(), 2u);
    }
    // Leaving the scope destroys both clones, and each must remove itself from the source's list;
    // the source keeps its animation.
    EXPECT_TRUE(source.getAnimationSharers().empty());
    EXPECT_EQ(source.getAnimation(), animation);
}

TEST(IndexFaceSetAnimation, OwnAnimationEndsSharing)
{
    struct Case
    {
        const char* name;
        std::function<void(zv_IndexFaceSet&)> run;
    } cases[] = {
        {"readD3DXFile", [](zv_IndexFaceSet& s) { s.readD3DXFile(kMissing, "Mesh", true); }},
        {"setBVHMotion", [](zv_IndexFaceSet& s) { s.setBVHMotion(nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zv_IndexFaceSet source;
        buildQuadPair(source);
        zv_D3DXAnimation* shared = source.getAnimation();
        zv_IndexFaceSet clone, cloneOfClone;
        clone.cloneShape(&source);
        cloneOfClone.cloneShape(&clone);
        c.run(clone);
        EXPECT_FALSE(clone.sharesAnimation());
        EXPECT_EQ(clone.getAnimationOwner(), nullptr);
        // The clone's new animation is a different object; the source still holds the one that was
        // shared.
        EXPECT_NE(clone.getAnimation(), shared);
        EXPECT_TRUE(source.getAnimationSharers().empty());
        EXPECT_EQ(source.getAnimation(), shared);
        // The set that used the old animation through the clone no longer does.
        EXPECT_FALSE(cloneOfClone.sharesAnimation());
        EXPECT_EQ(cloneOfClone.getAnimationOwner(), nullptr);
        EXPECT_TRUE(clone.getAnimationSharers().empty());
    }
    // An owner keeps its animation.
    zv_IndexFaceSet owner;
    zv_D3DXAnimation* own = owner.getAnimation();
    owner.setBVHMotion(nullptr);
    EXPECT_EQ(owner.getAnimation(), own);
}

// cloneShape on a set that owns an animation frees that animation (the sanitizer build
// checks for the leak) and detaches the sets that used it, so none keeps a dangling pointer.
TEST(IndexFaceSetAnimation, CloneOverAnOwnedAnimationFreesAndDetachesIt)
{
    zv_IndexFaceSet source;
    buildQuadPair(source);
    zv_D3DXAnimation* sourceAnimation = source.getAnimation();

    zv_IndexFaceSet owner;
    buildQuadPair(owner);
    // owner now holds an animation of its own, which user then shares.
    owner.getAnimation();
    zv_IndexFaceSet user;
    user.cloneShape(&owner);
    ASSERT_TRUE(user.sharesAnimation());

    // Cloning over its own animation frees it, so user must be detached first. owner then shares
    // source's animation.
    owner.cloneShape(&source);
    EXPECT_EQ(owner.getAnimation(), sourceAnimation);
    EXPECT_EQ(owner.getAnimationOwner(), &source);
    EXPECT_TRUE(owner.getAnimationSharers().empty());
    EXPECT_FALSE(user.sharesAnimation());
    EXPECT_EQ(user.getAnimationOwner(), nullptr);
    // user no longer has an animation, so posing does nothing and no rest pose is recorded.
    user.setAnimationTime(1.0); // would use freed memory if the pointer were kept
    EXPECT_TRUE(user.getRestPosArray().empty());

    // Cloning again from another source leaves the first source's sharers list.
    zv_IndexFaceSet other;
    buildQuadPair(other);
    // owner moves from source's sharers list to other's, and source's animation is untouched.
    owner.cloneShape(&other);
    EXPECT_TRUE(source.getAnimationSharers().empty());
    EXPECT_EQ(other.getAnimationSharers().size(), 1u);
    EXPECT_EQ(source.getAnimation(), sourceAnimation);
}

// Cloning from one of the set's own sharers must not leave a loop of owners.
TEST(IndexFaceSetAnimation, CloneFromOwnSharer)
{
    // a owns an animation, and b becomes its sharer before a clones from b.
    auto a = std::make_unique<zv_IndexFaceSet>();
    buildQuadPair(*a);
    a->getAnimation();
    auto b = std::make_unique<zv_IndexFaceSet>();
    b->cloneShape(a.get());
    a->cloneShape(b.get());
    // After the clone a names b as its owner while b names no owner, so no cycle a→b→a is formed.
    EXPECT_EQ(a->getAnimationOwner(), b.get());
    EXPECT_FALSE(b->sharesAnimation());
    EXPECT_EQ(b->getAnimationOwner(), nullptr);
    // Destroying b leaves a with no animation but with its five vertices.
    b.reset();
    EXPECT_FALSE(a->sharesAnimation());
    EXPECT_EQ(a->getPosSize(), 5);
}

} // namespace
