// The solid as a shape: construction, clearing, copying and comparison, the
// index face set's conversion, the model readers into a solid (public sample
// files compared with the index face set), the writer and data-file fronts.

#include "zv_index_face_set.h"
#include "zv_solid.h"
#include "zv_solid_test_support.h"
#include "zv_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

using zv_test::captureReports;
using zv_test::expectConsistent;

namespace {

std::string fixture(const std::string& name)
{
    // Sample files live under the shared fixtures directory.
    return zv_test::fixturesDir() + "/" + name;
}

std::string tempPath(const std::string& name)
{
    // The process ID in the name keeps test processes that run at the same time from writing to
    // the same temporary file.
    return testing::TempDir() + "zv_solid_shape_" + std::to_string(getpid()) + "_" + name;
}

// True only when all three draw lists (vertices, edges, loops) are empty.
bool cachesEmpty(zv_Solid& s)
{
    return s.getVertexCache().empty() && s.getEdgeCache().empty() && s.getLoopCache().empty();
}

// Loop i + 1 of the solid has the corners of face i of the set, in order,
// positions compared at float precision; with materials, the same material IDs.
testing::AssertionResult sameTriangles(zv_Solid& s, zv_IndexFaceSet& set, bool materials)
{
    if (s.getLNum() != set.getFaceSize())
        return testing::AssertionFailure() << s.getLNum() << " loops for " << set.getFaceSize() << " faces";
    for (int f = 0; f < set.getFaceSize(); ++f) {
        // Loop IDs start at 1 while face indices start at 0, hence f + 1.
        zv_Loop* l = s.getLData(f + 1);
        if (!l)
            return testing::AssertionFailure() << "no loop " << f + 1;
        const std::vector<zv_Vertex*> ring = s.getLoopVertices(l);
        const std::vector<int> corners = set.getFaceData(f);
        if (ring.size() != corners.size())
            return testing::AssertionFailure() << "face " << f << " has another corner count";
        for (size_t c = 0; c < ring.size(); ++c) {
            const zv_Vector a = ring[c]->getPosition();
            const zv_Vector b = set.getPosVec(corners[c]);
            // The tolerance grows with the size of the expected point: for b = (100, 0, 0) it is
            // 1e-6 × 101, about 1.01e-4, so large models are not failed for float rounding.
            const double tol = 1e-6 * (1 + std::fabs(b.x) + std::fabs(b.y) + std::fabs(b.z));
            if (std::fabs(a.x - b.x) > tol || std::fabs(a.y - b.y) > tol || std::fabs(a.z - b.z) > tol)
                return testing::AssertionFailure() << "face " << f << " corner " << c << " lies elsewhere";
        }
        // Materials are compared only when the case asks for it.
        if (materials && l->getMaterialID() != set.getFaceMaterialID(f))
            return testing::AssertionFailure() << "face " << f << " has another material";
    }
    return testing::AssertionSuccess();
}

TEST(SolidShape, NewSolidIsEmptyWithItsOwnPalette)
{
    zv_Solid s;
    EXPECT_EQ(s.getObjectType(), zv_OT_Solid);
    EXPECT_TRUE(s.isEmpty());
    EXPECT_TRUE(s.checkDB());
    // A new solid's palette object is its own palette, and that palette starts with no entries.
    EXPECT_EQ(s.getPaletteObject(), s.getPalette());
    EXPECT_EQ(s.getPaletteSize(), 0);
    EXPECT_TRUE(s.checkTopology());
}

TEST(SolidShape, ClearingKeepsOrEmptiesThePalette)
{
    zv_Solid s;
    s.makeBlock(1, 1, 1);
    s.pushPalette(zv_Material());
    s.setMaterialID(0);
    s.setAttrII(1, 5);
    // false keeps the palette: the store, attributes and draw lists are emptied but the one
    // material stays.
    s.clearAll(false);
    EXPECT_TRUE(s.isEmpty());
    EXPECT_TRUE(cachesEmpty(s));
    EXPECT_FALSE(s.existAttrII(1));
    EXPECT_EQ(s.getPaletteSize(), 1);
    s.makeBlock(1, 1, 1);
    // true also empties the palette and sets the material ID back to -1.
    s.clearAll(true);
    EXPECT_EQ(s.getPaletteSize(), 0);
    EXPECT_EQ(s.getMaterialID(), -1);

    s.makeBlock(1, 1, 1);
    // clearData empties the store and the draw lists.
    s.clearData();
    EXPECT_TRUE(s.isEmpty());
    EXPECT_TRUE(cachesEmpty(s));
}

TEST(SolidShape, CloneCompareAndCheck)
{
    zv_Solid a, b;
    a.makeSphere(2, 1);
    a.pushPalette(zv_Material());
    // The clone copies the shape only: the palette stays empty and the draw lists start empty.
    b.cloneShape(&a);
    EXPECT_TRUE(b.compareShape(&a));
    EXPECT_EQ(b.getPaletteSize(), 0) << "the palette is not copied";
    EXPECT_TRUE(cachesEmpty(b));
    expectConsistent(b);
    // Moving vertex 1 makes the shapes differ, and comparing against null is false.
    b.moveVPosition(1, zv_Vector(0, 5, 0), 1);
    EXPECT_FALSE(b.compareShape(&a));
    EXPECT_FALSE(b.compareShape(nullptr));

    // Cloning itself keeps the store and empties the draw lists.
    const int edges = a.getENum();
    ASSERT_FALSE(cachesEmpty(a));
    // Cloning from itself keeps the same edge count while still emptying the draw lists.
    a.cloneShape(&a);
    EXPECT_EQ(a.getENum(), edges);
    EXPECT_TRUE(cachesEmpty(a));

    // A broken link fails the check with the element's report.
    zv_Half* h = a.getHData(1);
    zv_Half* next = h->getNextHalf();
    // Points half 1's next link at half 7 so the ring no longer closes; the check must report it,
    // and restoring the link makes it pass again.
    h->setNextHalf(a.getHData(7));
    bool ok = true;
    const std::string out = captureReports([&] { ok = a.checkTopology(); });
    EXPECT_FALSE(ok);
    EXPECT_FALSE(out.empty());
    h->setNextHalf(next);
    EXPECT_TRUE(a.checkTopology());
}

TEST(SolidShape, IndexFaceSetIntoASolid)
{
    // A 2 x 2 grid of quadrangles, 0-based.
    std::vector<zv_Vector> pos;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            pos.emplace_back(i, j, 0);
    std::vector<int> idx;
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i) {
            // Point (i, j) has index j * 3 + i, so the cell at i = 0, j = 0 is the quad 0, 1, 4, 3
            // and the cell at i = 1, j = 1 is 4, 5, 8, 7.
            const int a = j * 3 + i;
            idx.insert(idx.end(), {a, a + 1, a + 4, a + 3});
        }
    zv_IndexFaceSet set;
    set.buildFromArrays(4, 4, idx.data(), 9, pos.data(), 0);
    zv_Solid s;
    set.putSolid(&s);
    EXPECT_EQ(s.getVNum(), 9);
    // 9 grid points, 6 horizontal and 6 vertical edges shared between cells, and one loop per
    // cell.
    EXPECT_EQ(s.getENum(), 12);
    EXPECT_EQ(s.getLNum(), 4);
    EXPECT_TRUE(sameTriangles(s, set, false));
    expectConsistent(s);
    EXPECT_EQ(s.getVertexCache().size(), 9u);

    // Into a solid that holds something: the faces take the new vertices.
    zv_Solid t;
    t.makeBlock(1, 1, 1);
    set.putSolid(&t);
    // The block holds 8 vertices and 6 loops, so the set adds 9 vertices and 4 loops without
    // merging with the block.
    EXPECT_EQ(t.getVNum(), 17);
    EXPECT_EQ(t.getLNum(), 10);
    // Loop 7 is the set's first face, and all its corners are new vertices with IDs above the
    // block's 8.
    for (zv_Vertex* v : t.getLoopVertices(t.getLData(7)))
        EXPECT_GT(v->getID(), 8);
    expectConsistent(t);

    // A null target and an empty set must both leave things as they are without failing.
    set.putSolid(nullptr);
    zv_IndexFaceSet empty;
    zv_Solid u;
    empty.putSolid(&u);
    EXPECT_TRUE(u.isEmpty());
}

TEST(SolidShape, SampleFilesReadLikeTheIndexFaceSet)
{
    ZV_REQUIRE_FIXTURES();
    using Read = std::function<bool(zv_ParserData&)>;
    struct Case
    {
        const char* name;
        Read read;
        bool materials;
    };
    // Each reader takes a zv_ParserData, so the same call reads the file once into the solid and
    // once into the index face set, and the two results are compared.
    const Case cases[] = {
        {"Metasequoia golem",
         [](zv_ParserData& d) {
             return d.readMQOFile(fixture("mqo/lsbattle/Golem.mqo"), "obj1", true, false, true);
         },
         true},
        {"Metasequoia phoenix",
         [](zv_ParserData& d) {
             return d.readMQOFile(fixture("mqo/lsbattle/Phoenix.mqo"), "bdef:body", true, false, true);
         },
         true},
        {"STL cube, merged",
         [](zv_ParserData& d) { return d.readSTLFile(fixture("stl/jburkardt/cube.stl"), true, 0); }, false},
        {"STL humanoid, merged",
         [](zv_ParserData& d) { return d.readSTLFile(fixture("stl/jburkardt/humanoid.stl"), true, 0); },
         false},
        {"STL teapot, separate",
         [](zv_ParserData& d) { return d.readSTLFile(fixture("stl/jburkardt/teapot.stl"), false, 0); },
         false},
        {"SMF cow", [](zv_ParserData& d) { return d.readSMFFile(fixture("smf/jburkardt/cow.smf")); }, false},
        {"DXF rifle",
         [](zv_ParserData& d) { return d.readDXFFile(fixture("dxf/assimp/rifle_nonbsd.dxf"), true); }, false},
        {"VRML wuson, separate",
         [](zv_ParserData& d) { return d.readVRMLFile(fixture("wrl/assimp/Wuson.wrl"), true, false); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zv_Solid s;
        zv_IndexFaceSet set;
        ASSERT_TRUE(c.read(s));
        ASSERT_TRUE(c.read(set));
        EXPECT_TRUE(sameTriangles(s, set, c.materials));
        EXPECT_EQ(s.getMaterialMode(), set.getMaterialMode());
        EXPECT_TRUE(s.checkTopology());
        // A read fills the loop draw list with one entry per loop.
        EXPECT_EQ(s.getLoopCache().size(), size_t(s.getLNum()));
    }

    // DirectX through the solid's own front.
    zv_Solid x;
    zv_IndexFaceSet xs;
    // The DirectX sample is read through each class's own readD3DXFile.
    ASSERT_TRUE(x.readD3DXFile(fixture("x/assimp/test_cube_text.x"), "", true));
    ASSERT_TRUE(xs.readD3DXFile(fixture("x/assimp/test_cube_text.x"), "", true));
    EXPECT_TRUE(sameTriangles(x, xs, false));
}

TEST(SolidShape, SampleFilesOnlyASolidTakes)
{
    ZV_REQUIRE_FIXTURES();
    // SRF polygons of any size, and a VRML file of mixed triangles and quadrangles.
    for (const char* name : {"srf/ysflight/aspam.srf", "srf/ysflight/fueltruck_white.srf"}) {
        SCOPED_TRACE(name);
        zv_Solid s;
        ASSERT_TRUE(s.readSRFFile(fixture(name)));
        EXPECT_GT(s.getLNum(), 0);
        EXPECT_TRUE(s.checkTopology());
        expectConsistent(s);
    }
    zv_Solid g;
    ASSERT_TRUE(g.readVRMLFile(fixture("wrl/openvrml/groundPlane.wrl"), false, true));
    // The mixed triangle and quadrangle file gives 6 loops.
    EXPECT_EQ(g.getLNum(), 6);
    expectConsistent(g);

    // Shared-edge builds of files whose faces do not fit together are refused
    // whole: the store is empty and the builder says why.
    zv_Solid wing;
    bool ok = true;
    const std::string out = captureReports(
        [&] { ok = wing.readMQOFile(fixture("mqo/lsbattle/Phoenix.mqo"), "bdef:hane", true, false, false); });
    EXPECT_FALSE(ok);
    EXPECT_TRUE(wing.isEmpty());
    EXPECT_NE(out.find("zv_IFSetHandle::"), std::string::npos);
    // With that flag off the faces are built separately and all 124 load.
    EXPECT_TRUE(wing.readMQOFile(fixture("mqo/lsbattle/Phoenix.mqo"), "bdef:hane", false, false, false));
    EXPECT_EQ(wing.getLNum(), 124);
}

TEST(SolidShape, ReadersOnAMissingFileAnswerFalseWithEmptyDrawLists)
{
    const std::string missing = tempPath("missing");
    // Removed first so the path surely does not exist.
    std::remove(missing.c_str());
    using Read = std::function<bool(zv_Solid&)>;
    const std::pair<const char*, Read> readers[] = {
        {"SMF", [&](zv_Solid& s) { return s.readSMFFile(missing); }},
        {"VRML", [&](zv_Solid& s) { return s.readVRMLFile(missing, true, true); }},
        {"STL", [&](zv_Solid& s) { return s.readSTLFile(missing, true, 0); }},
        {"HRC", [&](zv_Solid& s) { return s.readHRCFile(missing); }},
        {"RDS", [&](zv_Solid& s) { return s.readRDSFile(missing, true); }},
        {"DXF", [&](zv_Solid& s) { return s.readDXFFile(missing, true); }},
        {"MQO", [&](zv_Solid& s) { return s.readMQOFile(missing, "obj1", true, false, false); }},
        {"MQO by material",
         [&](zv_Solid& s) { return s.readMQOFile(missing, "obj1", 0, true, false, false); }},
        {"SRF", [&](zv_Solid& s) { return s.readSRFFile(missing); }},
        {"DirectX", [&](zv_Solid& s) { return s.readD3DXFile(missing, "", true); }},
        {"data file", [&](zv_Solid& s) { return s.readDataFile(missing, 1); }},
    };
    for (const auto& r : readers) {
        SCOPED_TRACE(r.first);
        zv_Solid s;
        // Each reader starts from a block with filled draw lists, so a failed read is seen to
        // empty them.
        s.makeBlock(1, 1, 1);
        ASSERT_FALSE(cachesEmpty(s));
        EXPECT_FALSE(r.second(s));
        EXPECT_TRUE(cachesEmpty(s));
    }
}

TEST(SolidShape, WritersRoundTripThroughTheReaders)
{
    zv_Solid block;
    block.makeBlock(2, 2, 2);
    const zv_Material m;
    const std::string stl = tempPath("block.stl"), mqo = tempPath("block.mqo"), wrl = tempPath("block.wrl"),
                      dxf = tempPath("block.dxf"), anim = tempPath("anim.wrl");
    ASSERT_TRUE(block.writeSTLFile(stl));
    ASSERT_TRUE(block.writeMQOFile(mqo));
    ASSERT_TRUE(block.writeVRMLFile(wrl, &m, false));
    ASSERT_TRUE(block.writeDXFFile(dxf, false));
    // Two key frames, each with the 8 block positions in store order, for times 0 and 1.
    const std::vector<double> times = {0, 1};
    std::vector<zv_Vector> keys;
    for (int k = 0; k < 2; ++k)
        for (zv_Vertex* v = block.getNextVertex(nullptr); v; v = block.getNextVertex(v))
            keys.push_back(v->getPosition());
    ASSERT_TRUE(block.writeVRMLFile(anim, &times, &keys, &m, true));

    // Read back with shared edges, each gives a closed solid again, so the
    // writers kept every face's orientation.
    struct Case
    {
        const char* name;
        std::function<bool(zv_Solid&)> read;
        int loops;
    };
    const Case cases[] = {
        {"STL", [&](zv_Solid& s) { return s.readSTLFile(stl, true, 0); }, 6},
        {"MQO", [&](zv_Solid& s) { return s.readMQOFile(mqo, "obj1", true, false, false); }, 12},
        {"VRML", [&](zv_Solid& s) { return s.readVRMLFile(wrl, false, true); }, 6},
        {"animated VRML", [&](zv_Solid& s) { return s.readVRMLFile(anim, false, true); }, 12},
        {"DXF", [&](zv_Solid& s) { return s.readDXFFile(dxf, true); }, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zv_Solid s;
        ASSERT_TRUE(c.read(s));
        EXPECT_EQ(s.getVNum(), 8);
        EXPECT_EQ(s.getLNum(), c.loops);
        // V - E + L = 2 holds for a closed solid: 8 - 12 + 6 = 2 and 8 - 18 + 12 = 2, so both loop
        // counts pass.
        EXPECT_EQ(s.getVNum() - s.getENum() + s.getLNum(), 2);
        expectConsistent(s);
    }
    for (const std::string& p : {stl, mqo, wrl, dxf, anim})
        std::remove(p.c_str());
}

TEST(SolidShape, DataFileFronts)
{
    zv_Solid a;
    a.makePrism(5, 1, 2, 3);
    // A draw size set on vertex 3 shows that the data file carries per-vertex draw settings.
    a.getVData(3)->setDrawSize(4);
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode ? "binary" : "text");
        const std::string path = tempPath(mode ? "prism.bin" : "prism.txt");
        ASSERT_TRUE(a.writeDataFile(path, mode));
        zv_Solid b;
        // Reading into a block checks that the file replaces what the solid held and leaves the
        // draw lists empty.
        b.makeBlock(1, 1, 1);
        ASSERT_TRUE(b.readDataFile(path, 1));
        EXPECT_TRUE(cachesEmpty(b));
        EXPECT_EQ(b.getVNum(), a.getVNum());
        EXPECT_EQ(b.getLNum(), a.getLNum());
        if (mode == 1) {
            // The exact shape comparison is made only for mode 1.
            EXPECT_TRUE(b.compareShape(&a));
        }
        EXPECT_EQ(b.getVData(3)->getDrawSize(), 4);
        expectConsistent(b);

        // A cut file fails and leaves an empty store.
        FILE* f = std::fopen(path.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        std::string bytes(4096, '\0');
        // Reads up to 4096 bytes, then writes back only the first half so the file ends early.
        bytes.resize(std::fread(&bytes[0], 1, bytes.size(), f));
        std::fclose(f);
        ASSERT_TRUE(zv_test::writeFile(path, bytes.substr(0, bytes.size() / 2)));
        zv_Solid c;
        c.makeBlock(1, 1, 1);
        // The reports of the failed read are captured so they do not reach the test output.
        captureReports([&] { EXPECT_FALSE(c.readDataFile(path, 1)); });
        EXPECT_TRUE(c.isEmpty());
        std::remove(path.c_str());

        // Streams carry the content without the header.
        FILE* tmp = std::tmpfile();
        ASSERT_NE(tmp, nullptr);
        ASSERT_TRUE(a.writeDataStream(tmp, mode));
        std::rewind(tmp);
        zv_Solid d;
        ASSERT_TRUE(d.readDataStream(tmp, mode, 1));
        EXPECT_EQ(d.getENum(), a.getENum());
        std::rewind(tmp);
        zv_Solid e;
        e.makeBlock(1, 1, 1);
        // Reading the stream in the other mode fails and leaves the solid empty.
        captureReports([&] { EXPECT_FALSE(e.readDataStream(tmp, 1 - mode, 1)); });
        EXPECT_TRUE(e.isEmpty());
        std::fclose(tmp);
    }
}

} // namespace
