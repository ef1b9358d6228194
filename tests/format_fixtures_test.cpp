// The model readers on public sample files nobody here wrote: what they read, what they
// refuse, through a recording target and through an index face set.

#include "format_test_support.h"
#include "zv_dxf_parser.h"
#include "zv_index_face_set.h"
#include "zv_smf_parser.h"
#include "zv_srf_parser.h"
#include "zv_stl_parser.h"
#include "zv_vrml_parser.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using zv_test::RecordingTarget;

// Joins the fixtures directory and a path relative to it, so each name in the tables below reads
// as a subdirectory plus file, such as "stl/assimp/triangle.stl".
std::string fixture(const std::string& name)
{
    return zv_test::fixturesDir() + "/" + name;
}

// Lines whose first word, in any case, is word.
int countFirstWords(const std::string& path, const std::string& word)
{
    // Opened in binary mode, so a Windows line ending stays on the line; the trailing "\r" is cut
    // off anyway by the word extraction, which stops at whitespace.
    std::ifstream in(path, std::ios::binary);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string first;
        // On a blank or all-space line the extraction fails and first stays empty, so such lines
        // never count.
        words >> first;
        for (char& c : first)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // The whole first word must match: for word "facet", the line "  Facet normal 0 0 1"
        // counts but "endfacet" does not.
        n += first == word;
    }
    return n;
}

// SRF: the "V" lines before the first "F" line.
int vertexLinesBeforeFirstFace(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string line;
    int n = 0;
    // rfind(x, 0) == 0 is a prefix test. The walk stops at the first line starting with "F", and
    // only lines starting with exactly "V " count, so indented or lowercase vertex lines are
    // missed.
    while (std::getline(in, line) && line.rfind("F", 0) != 0)
        n += line.rfind("V ", 0) == 0;
    return n;
}

TEST(FormatFixtures, AsciiStlFilesGiveOneFacePerFacet)
{
    ZV_REQUIRE_FIXTURES();
    for (const char* name :
         {"stl/assimp/3DSMaxExport.STL", "stl/assimp/Spider_ascii.stl", "stl/assimp/sphereWithHole.stl",
          "stl/assimp/triangle.stl", "stl/assimp/triangle_with_empty_solid.stl",
          "stl/assimp/triangle_with_two_solids.stl", "stl/jburkardt/cube.stl", "stl/jburkardt/flat.stl",
          "stl/jburkardt/humanoid.stl", "stl/jburkardt/sphere.stl", "stl/jburkardt/teapot.stl"}) {
        SCOPED_TRACE(name);
        const std::string path = fixture(name);
        const int facets = countFirstWords(path, "facet");
        RecordingTarget target;
        zv_STLParser reader;
        reader.setMeshData(&target);
        // This file is binary despite its name and holds no "facet" words, so it is checked for
        // refusal first and then skipped, before the facet count assertion.
        if (std::string(name) == "stl/assimp/3DSMaxExport.STL") {
            // Binary despite its extension: refused.
            EXPECT_FALSE(reader.readSTLFile(path, true, 0.0));
            continue;
        }
        ASSERT_GT(facets, 0);
        ASSERT_TRUE(reader.readSTLFile(path, false, 0.0));
        EXPECT_EQ(static_cast<int>(target.faces.size()), facets);
        // Read with false, the recording target gets three corner positions for every facet, with
        // none shared between facets.
        EXPECT_EQ(target.positions.size(), target.faces.size() * 3);

        zv_IndexFaceSet set;
        ASSERT_TRUE(set.readSTLFile(path, true, 0.0));
        EXPECT_EQ(set.getFaceSize(), facets);
        // Read into a set with true, corners may be shared, so only an upper bound of three per
        // facet holds; a cube of 12 facets may end with far fewer than 36 positions.
        EXPECT_LE(set.getPosSize(), facets * 3);
    }
}

TEST(FormatFixtures, BinaryStlFilesAreRefused)
{
    ZV_REQUIRE_FIXTURES();
    for (const char* name : {"stl/assimp/Spider_binary.stl", "stl/assimp/3DSMaxExport.STL"}) {
        RecordingTarget target;
        zv_STLParser reader;
        reader.setMeshData(&target);
        EXPECT_FALSE(reader.readSTLFile(fixture(name), true, 0.0)) << name;
        // A refused STL read still leaves the single event "C", while the successful reads
        // elsewhere record "CB".
        EXPECT_EQ(target.events, "C") << name;
    }
}

TEST(FormatFixtures, SmfCowAndFilesWithoutCounts)
{
    ZV_REQUIRE_FIXTURES();
    RecordingTarget target;
    zv_SMFParser reader;
    reader.setMeshData(&target);
    ASSERT_TRUE(reader.readSMFFile(fixture("smf/jburkardt/cow.smf")));
    EXPECT_EQ(target.positions.size(), 2904u);
    EXPECT_EQ(target.faces.size(), 5804u);
    EXPECT_EQ(target.events, "CB");

    zv_IndexFaceSet set;
    ASSERT_TRUE(set.readSMFFile(fixture("smf/jburkardt/cow.smf")));
    EXPECT_EQ(set.getPosSize(), 2904);
    EXPECT_EQ(set.getFaceSize(), 5804);

    // No "#$vertices" / "#$faces" lines; bones.smf has its counts but gives its faces as
    // "t" lines, so the counted faces never come.
    for (const char* name :
         {"smf/jburkardt/cube.smf", "smf/jburkardt/cube_transform.smf", "smf/jburkardt/bones.smf"}) {
        EXPECT_FALSE(set.readSMFFile(fixture(name))) << name;
        // The cow from the read above is still there, so each refusal is checked against its 5804
        // faces.
        EXPECT_EQ(set.getFaceSize(), 5804) << "a failed read keeps the set";
    }
}

TEST(FormatFixtures, DxfFacesAndRefusals)
{
    ZV_REQUIRE_FIXTURES();
    struct Case
    {
        const char* name;
        // A negative count marks a file the reader must refuse.
        int faces; // -1: refused
    } cases[] = {
        {"dxf/assimp/PinkEggFromLW.dxf", 288},
        {"dxf/ezdxf/3dface.dxf", 46},
        {"dxf/assimp/lineTest.dxf", 2},
        {"dxf/ezdxf/Minimal_DXF_AC1006.dxf", 2},
        {"dxf/ezdxf/POLI-ALL210_12.DXF", 1},
        {"dxf/assimp/rifle_nonbsd.dxf", 572},
        // Binary, and files without 3DFACE entities (points; polyface meshes).
        {"dxf/ezdxf/bin_dxf_r14.dxf", -1},
        {"dxf/assimp/points.dxf", -1},
        {"dxf/assimp/wuson.dxf", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingTarget target;
        zv_DXFParser reader;
        reader.setMeshData(&target);
        const bool ok = reader.readDXFFile(fixture(c.name), false);
        EXPECT_EQ(ok, c.faces >= 0);
        // std::max maps the refusal marker -1 to an expected 0 faces, so refused files must also
        // deliver no faces.
        EXPECT_EQ(static_cast<int>(target.faces.size()), std::max(c.faces, 0));
        // Unlike the STL and SRF refusals, a refused DXF read records no events at all, not even
        // "C".
        EXPECT_EQ(target.events, ok ? "CB" : "");
    }
}

TEST(FormatFixtures, SrfFilesLoad)
{
    ZV_REQUIRE_FIXTURES();
    for (const char* name : {"srf/ysflight/aspam.srf", "srf/ysflight/bridge1.srf", "srf/ysflight/castle.srf",
                             "srf/ysflight/f5coll.srf", "srf/ysflight/fueltruck_white.srf"}) {
        SCOPED_TRACE(name);
        const std::string path = fixture(name);
        RecordingTarget target;
        zv_SRFParser reader;
        reader.setMeshData(&target);
        ASSERT_TRUE(reader.readSRFFile(path));
        // The expected position count comes from the file itself: the "V " lines counted before
        // the first face line.
        EXPECT_EQ(static_cast<int>(target.positions.size()), vertexLinesBeforeFirstFace(path));
        // Face lines are counted case-insensitively, so "F" and "f" both count.
        EXPECT_EQ(static_cast<int>(target.faces.size()), countFirstWords(path, "f"));
        EXPECT_EQ(target.buildFlag, 1);
    }
    RecordingTarget target;
    zv_SRFParser reader;
    reader.setMeshData(&target);
    // The cockpit file is refused, yet the target still records a "C" event.
    EXPECT_FALSE(reader.readSRFFile(fixture("srf/ysflight/cessna172_cockpit.srf")));
    EXPECT_EQ(target.events, "C");
}

// Face, point and material counts checked by hand and with a separate script over the
// files' coordIndex, point and Material parts.
TEST(FormatFixtures, VrmlFilesGiveTheirIndexedFaceSets)
{
    ZV_REQUIRE_FIXTURES();
    struct Case
    {
        const char* name;
        int faces; // -1: refused
        int positions;
        int materials;
    } cases[] = {
        {"wrl/assimp/Wuson.wrl", 3732, 3205, 0},
        {"wrl/openvrml/groundPlane.wrl", 6, 14, 2},
        {"wrl/openvrml/pixtex1.wrl", 2, 8, 4},
        // Index line sets give two-corner faces, which are dropped.
        {"wrl/openvrml/rotation_toy.wrl", 8, 24, 11},
        {"wrl/openvrml/warbird.wrl", 240, 196, 11},
        // No indexed face set at all.
        {"wrl/assimp/HelloWorld.wrl", -1, 0, 0},
        {"wrl/openvrml/minimal.wrl", -1, 0, 0},
        {"wrl/openvrml/snoman.wrl", -1, 0, 0},
        {"wrl/openvrml/unrecognized-node.wrl", -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingTarget target;
        // One material is pushed first so that a refused read can be told apart by the palette
        // staying at size 1. A successful read must end with exactly the file's material count, so
        // this entry does not survive; Wuson ends with 0.
        target.pushPalette(zv_Material());
        zv_VRMLParser reader;
        reader.setMeshData(&target);
        const bool ok = reader.readVRMLFile(fixture(c.name), true, false);
        ASSERT_EQ(ok, c.faces >= 0);
        if (!ok) {
            EXPECT_EQ(target.events, "");
            EXPECT_EQ(target.getPaletteSize(), 1) << "a refused file leaves the palette";
            continue;
        }
        EXPECT_EQ(static_cast<int>(target.faces.size()), c.faces);
        EXPECT_EQ(static_cast<int>(target.positions.size()), c.positions);
        EXPECT_EQ(target.getPaletteSize(), c.materials);
        EXPECT_EQ(target.materialIDs.size(), target.faces.size());
        // Mode 2 is expected when the file brought materials and mode 1 when it brought none.
        EXPECT_EQ(target.getMaterialMode(), c.materials > 0 ? 2 : 1);
    }
}

TEST(FormatFixtures, VrmlPointsOnOneLineAndAnUnclosedLastFace)
{
    ZV_REQUIRE_FIXTURES();
    RecordingTarget target;
    zv_VRMLParser reader;
    reader.setMeshData(&target);
    ASSERT_TRUE(reader.readVRMLFile(fixture("wrl/openvrml/groundPlane.wrl"), false, false));
    // point [ -50 0 -50  -50 0 50  50 0 50  50 0 -50 ] on one line.
    ASSERT_EQ(target.positions.size(), 14u);
    // Zero tolerance: these whole numbers are written exactly in the file, so they must come back
    // exactly.
    ZV_EXPECT_VEC_NEAR(target.positions[0], -50, 0, -50, 0);
    ZV_EXPECT_VEC_NEAR(target.positions[3], 50, 0, -50, 0);
    ZV_EXPECT_VEC_NEAR(target.positions[6], 0.1, 0, 0, 1e-12);
    ZV_EXPECT_VEC_NEAR(target.positions[7], -0.1, 6, -0.1, 1e-12);
    EXPECT_EQ(target.faces[0], (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(target.faces[4], (std::vector<int>{8, 9, 10}));
    // With both read flags false, faces without a material of their own get -1; only the first and
    // last faces carry a material.
    EXPECT_EQ(target.materialIDs, (std::vector<int>{0, -1, -1, -1, -1, 1}));
    EXPECT_EQ(target.getMaterialMode(), 1);

    // coordIndex [ 0 1 2 3 ] without its closing -1; the other two shapes USE the geometry.
    // Merged, the two squares share the corners (1, -1, 0) and (1, 1, 0).
    ASSERT_TRUE(reader.readVRMLFile(fixture("wrl/openvrml/pixtex1.wrl"), true, true));
    // Face numbers start at 1. The second square reuses positions 2 and 3, the two corners it
    // shares with the first, so six positions serve eight corners.
    EXPECT_EQ(target.faces, (std::vector<std::vector<int>>{{1, 2, 3, 4}, {5, 2, 3, 6}}));
    EXPECT_EQ(target.materialIDs, (std::vector<int>{0, 3}));
    EXPECT_EQ(target.buildFlag, 1);

    zv_IndexFaceSet set;
    ASSERT_TRUE(set.readVRMLFile(fixture("wrl/openvrml/pixtex1.wrl"), true, true));
    EXPECT_EQ(set.getFaceSize(), 2);
    ASSERT_TRUE(set.readVRMLFile(fixture("wrl/assimp/Wuson.wrl"), true, true));
    EXPECT_EQ(set.getFaceSize(), 3732);
    // Triangles and quadrangles together are more than an index face set takes.
    EXPECT_FALSE(set.readVRMLFile(fixture("wrl/openvrml/groundPlane.wrl"), true, true));
}

} // namespace
