// Metasequoia files read into a half-edge solid by a program that links the solid library
// and nothing above it: the reader comes with the format library.

#include "zv_solid.h"
#include "zv_test_support.h"
#include "zv_topology.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kHeader = "Metasequoia Document\r\nFormat Text Ver 1.0\r\n\r\n";

// Two materials; an object before the one read; a cube of 8 corners (and one vertex no face
// uses) whose six quads take material 1 on the top, 0 elsewhere.
const std::string kCubeBody =
    "Material 2 {\r\n"
    "\t\"red\" col(1.000 0.000 0.000 1.000) dif(0.800) amb(0.600) emi(0.000) spc(0.000) power(5.00)\r\n"
    "\t\"blue\" col(0.000 0.000 1.000 1.000) dif(0.800) amb(0.600) emi(0.000) spc(0.000) power(5.00)\r\n"
    "}\r\n"
    "Object \"other\" {\r\n\tvertex 3 {\r\n\t\t0 0 0\r\n\t\t1 0 0\r\n\t\t0 1 0\r\n\t}\r\n"
    "\tface 1 {\r\n\t\t3 V(0 1 2)\r\n\t}\r\n}\r\n"
    "Object \"cube\" {\r\n\tvertex 9 {\r\n"
    "\t\t0 0 0\r\n\t\t1 0 0\r\n\t\t1 1 0\r\n\t\t0 1 0\r\n"
    "\t\t0 0 1\r\n\t\t1 0 1\r\n\t\t1 1 1\r\n\t\t0 1 1\r\n\t\t5 5 5\r\n\t}\r\n"
    "\tface 6 {\r\n"
    "\t\t4 V(0 3 2 1) M(0)\r\n"
    "\t\t4 V(4 5 6 7) M(1)\r\n"
    "\t\t4 V(0 1 5 4) M(0)\r\n"
    "\t\t4 V(1 2 6 5) M(0)\r\n"
    "\t\t4 V(2 3 7 6) M(0)\r\n"
    "\t\t4 V(3 0 4 7) M(0)\r\n"
    "\t}\r\n}\r\nEof\r\n";

class TempFile
{
public:
    TempFile(const std::string& name, const std::string& text)
        : path(testing::TempDir() + "zv_solid_mqo_" + name)
    {
        EXPECT_TRUE(zv_test::writeFile(path, text));
    }
    ~TempFile() { std::remove(path.c_str()); }
    const std::string& name() const { return path; }

private:
    std::string path;
};

// Number of loops per material ID.
std::map<int, int> loopsByMaterial(const zv_Solid& solid)
{
    std::map<int, int> counts;
    for (zv_Loop* l = solid.getNextLoop(nullptr); l; l = solid.getNextLoop(l))
        ++counts[l->getMaterialID()];
    return counts;
}

TEST(SolidMQO, ReadsTheNamedObjectWithItsMaterials)
{
    const TempFile file("cube.mqo", kHeader + kCubeBody);
    struct Case
    {
        const char* name;
        int materialID;
        bool paletteMode;
        int vertices;
        std::map<int, int> loops;
        int materialMode;
    };
    // Quads come in as two triangles each; a selector keeps only its faces' vertices.
    const Case cases[] = {
        {"every face, palette mode", -1, true, 8, {{0, 10}, {1, 2}}, 2},
        {"every face", -1, false, 8, {{0, 10}, {1, 2}}, 1},
        {"material 1", 1, true, 4, {{1, 2}}, 2},
        {"material 0", 0, false, 8, {{0, 10}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zv_Solid solid;
        ASSERT_TRUE(solid.readMQOFile(file.name(), "cube", c.materialID, true, false, c.paletteMode));
        EXPECT_EQ(solid.getVNum(), c.vertices);
        EXPECT_EQ(loopsByMaterial(solid), c.loops);
        EXPECT_EQ(solid.getPaletteSize(), 2);
        EXPECT_EQ(solid.getMaterialMode(), c.materialMode);
        EXPECT_TRUE(solid.checkTopology());
    }

    // The virtual entry of the reader interface reads every face.
    zv_Solid solid;
    zv_ParserData& data = solid;
    ASSERT_TRUE(data.readMQOFile(file.name(), "other", true, true, false));
    EXPECT_EQ(solid.getVNum(), 3);
    EXPECT_EQ(solid.getLNum(), 1);
}

TEST(SolidMQO, RefusedFilesKeepTheSolid)
{
    const TempFile good("good.mqo", kHeader + kCubeBody);
    const TempFile version("version.mqo", "Metasequoia Document\r\nFormat Text Ver 1.1\r\n" + kCubeBody);
    std::string shortVertices = kHeader + kCubeBody;
    shortVertices.replace(shortVertices.find("vertex 9"), 8, "vertex 10");
    const TempFile count("count.mqo", shortVertices);
    const TempFile open("open.mqo", kHeader + kCubeBody.substr(0, kCubeBody.find("\tface 6")));
    struct Case
    {
        const char* name;
        std::string path;
        const char* object;
    };
    const Case cases[] = {
        {"missing file", testing::TempDir() + "zv_solid_mqo_no_such_dir/none.mqo", "cube"},
        {"a folder", testing::TempDir(), "cube"},
        {"another version", version.name(), "cube"},
        {"no such object", good.name(), "sphere"},
        {"vertex count", count.name(), "cube"},
        {"chunk left open", open.name(), "cube"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zv_Solid fresh;
        EXPECT_FALSE(fresh.readMQOFile(c.path, c.object, -1, true, false, true));
        EXPECT_TRUE(fresh.isEmpty());
        // A refused file never reaches the build: the solid keeps what it held.
        zv_Solid held;
        ASSERT_TRUE(held.readMQOFile(good.name(), "cube", true, false, true));
        EXPECT_FALSE(held.readMQOFile(c.path, c.object, -1, true, false, true));
        EXPECT_EQ(held.getVNum(), 8);
        EXPECT_EQ(held.getLNum(), 12);
        EXPECT_EQ(held.getPaletteSize(), 2);
    }
}

// Triangles the face lines of the named object make (a quad two), counted from the file.
int countTriangles(const std::string& path, const std::string& object)
{
    std::ifstream in(path, std::ios::binary);
    std::string line;
    bool inObject = false;
    bool inFaces = false;
    int triangles = 0;
    while (std::getline(in, line)) {
        if (line.rfind("Object \"", 0) == 0)
            inObject = line.compare(8, object.size() + 1, object + "\"") == 0;
        else if (inObject && line.find("face ") != std::string::npos && line.find('{') != std::string::npos)
            inFaces = true;
        else if (inFaces && line.find('}') != std::string::npos)
            inFaces = false;
        else if (inFaces) {
            int corners = 0;
            std::istringstream(line) >> corners;
            triangles += corners == 4 ? 2 : corners == 3 ? 1 : 0;
        }
    }
    return triangles;
}

TEST(SolidMQO, SampleCharacterObject)
{
    ZV_REQUIRE_FIXTURES();
    const std::string path = zv_test::fixturesDir() + "/mqo/lsbattle/Golem.mqo";
    const int triangles = countTriangles(path, "obj1");
    ASSERT_GT(triangles, 0);
    zv_Solid solid;
    ASSERT_TRUE(solid.readMQOFile(path, "obj1", true, false, true));
    EXPECT_EQ(solid.getLNum(), triangles);
    EXPECT_GT(solid.getPaletteSize(), 0);
    EXPECT_EQ(solid.getMaterialMode(), 2);
}

} // namespace
