// Half-edge solids in files: the model writers over a solid and the toolkit's own data file
// (element store and palette, text and binary).

#include "zv_data_access.h"
#include "zv_data_file.h"
#include "zv_database.h"
#include "zv_dxf_writer.h"
#include "zv_index_face_set.h"
#include "zv_mqo_writer.h"
#include "zv_operation.h"
#include "zv_palette.h"
#include "zv_solid_writer_source.h"
#include "zv_stl_writer.h"
#include "zv_test_support.h"
#include "zv_vrml_writer.h"
#include "zv_written_files.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using zv_test::readAll;

// Each file this suite writes gets the same "zv_solid_files_" prefix through
// zv_test::writtenFilePath, so tests that share a name such as "cut" overwrite one file rather
// than piling up.
std::string tempPath(const std::string& name)
{
    return zv_test::writtenFilePath("zv_solid_files_", name);
}

// A solid's store and its access layer.
struct Solid
{
    // db is declared before access, so it is constructed first and access receives a pointer to a
    // finished store; swapping the two fields would hand the operation layer an unconstructed
    // object.
    zv_DataBase db;
    zv_Operation access{&db};
};

// Builds a polygon mesh record by record: one vertex per position (those listed in unused
// are deleted again, leaving gaps in the IDs), one loop and ring of halves per face, and one
// edge per pair of mates (left half the first made, right half its mate or none).
void buildMesh(zv_DataBase& db, const std::vector<zv_Vector>& positions,
               const std::vector<std::vector<int>>& faces, const std::vector<int>& unused = {})
{
    // vs is indexed by position order, so the corner numbers in faces and unused are indices into
    // positions, not record IDs.
    std::vector<zv_Vertex*> vs;
    for (const zv_Vector& p : positions) {
        zv_Vertex* v = db.VNew();
        v->setPosition(p);
        vs.push_back(v);
    }
    // Halves are keyed by the directed corner pair (from, to); a pair that appears twice
    // overwrites the earlier entry, and a face such as {8, 9, 8} also yields the self pair (8, 8).
    std::map<std::pair<int, int>, zv_Half*> halves;
    // order keeps the keys in face order, so edges are created, and numbered, in the order the
    // faces list their sides rather than in the map's sorted order.
    std::vector<std::pair<int, int>> order;
    for (const auto& f : faces) {
        zv_Loop* l = db.LNew();
        std::vector<zv_Half*> ring;
        for (size_t i = 0; i < f.size(); i++) {
            zv_Half* h = db.HNew();
            h->setVertex(vs[f[i]]);
            h->setParentLoop(l);
            // The first half made at a vertex becomes its one half; later faces through the same
            // vertex leave it as it is.
            if (!vs[f[i]]->getOneHalf())
                vs[f[i]]->setOneHalf(h);
            // The modulo closes the ring: for face {0, 3, 2, 1} the last key is (1, 0).
            const std::pair<int, int> key(f[i], f[(i + 1) % f.size()]);
            halves[key] = h;
            order.push_back(key);
            ring.push_back(h);
        }
        // Both directions are linked, so after this loop every half in the face has a next and a
        // previous half.
        for (size_t i = 0; i < ring.size(); i++) {
            ring[i]->setNextHalf(ring[(i + 1) % ring.size()]);
            ring[(i + 1) % ring.size()]->setPrevHalf(ring[i]);
        }
        l->setOneHalf(ring[0]);
    }
    for (const auto& key : order) {
        zv_Half* h = halves[key];
        // A half that was already taken as the mate of an earlier half keeps that edge, so each
        // mated pair gets exactly one edge.
        if (h->getParentEdge())
            continue;
        zv_Edge* e = db.ENew();
        e->setLeftHalf(h);
        h->setParentEdge(e);
        // The mate runs the other way along the same side; a side used by only one face gets an
        // edge with no right half.
        auto mate = halves.find({key.second, key.first});
        if (mate != halves.end()) {
            e->setRightHalf(mate->second);
            mate->second->setParentEdge(e);
        }
    }
    // Vertices are deleted only after every record was made, so the live vertices keep the IDs
    // they were given and the deleted ones leave gaps; ASSERT_TRUE returns from this function on a
    // failed delete.
    for (int i : unused)
        ASSERT_TRUE(db.VDelete(vs[i]->getID()));
}

// Unit cube corners: 0 to 3 are the bottom square at z = 0 and 4 to 7 the top square at z = 1.
const std::vector<zv_Vector> kCube = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                      {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
// Each face runs anticlockwise seen from outside: the bottom {0, 3, 2, 1} has normal (0,1,0) ×
// (1,1,0) = (0,0,-1). Every directed side appears once and its reverse once, so buildMesh makes 24
// halves, 12 edges each with two halves, and 6 loops.
const std::vector<std::vector<int>> kCubeFaces = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                                  {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};

// --- writers over a solid ---

// Vertices 1, 2 and 5 of five (3 and 4 deleted) are the points 0, 1, 2.
void gappedTriangle(Solid& s)
{
    // Positions 2 and 3 (IDs 3 and 4) are listed as unused and dropped, and the only face uses
    // positions 0, 1 and 4 (IDs 1, 2 and 5).
    buildMesh(s.db, {{0, 0, 0}, {1, 0, 0}, {9, 9, 9}, {8, 8, 8}, {0, 1, 0}}, {{0, 1, 4}}, {2, 3});
}

TEST(SolidWriters, VRMLNumbersVerticesWithoutGapsAndSplitsQuadrangles)
{
    Solid s;
    gappedTriangle(s);
    const std::string path = tempPath("gap.wrl");
    // With the last argument true the writer splits quadrangles; here the one face is a triangle,
    // so the check is only on how the live vertices are numbered.
    ASSERT_TRUE(zv_VRMLWriter(new zv_SolidWriterSource(&s.access)).writeVRMLFile(path, nullptr, true));
    const std::string text = readAll(path);
    // The point list holds just the three live vertices, and coordIndex refers to them as 0, 1 and
    // 2 instead of their IDs 1, 2 and 5.
    EXPECT_NE(text.find("\t\t\t\t\tpoint [\n"
                        "\t\t\t\t\t\t0.000000 0.000000 0.000000,\n"
                        "\t\t\t\t\t\t1.000000 0.000000 0.000000,\n"
                        "\t\t\t\t\t\t0.000000 1.000000 0.000000\n"
                        "\t\t\t\t\t]\n"
                        "\t\t\t\t}\n"
                        "\t\t\t\tcoordIndex [\n"
                        "\t\t\t\t\t\t0, 1, 2, -1\n"
                        "\t\t\t\t]\n"),
              std::string::npos)
        << text;

    Solid quad;
    // One quadrangle and one triangle sharing the side between positions 0 and 1.
    buildMesh(quad.db, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}}, {{0, 1, 2, 3}, {0, 4, 1}});
    ASSERT_TRUE(zv_VRMLWriter(new zv_SolidWriterSource(&quad.access)).writeVRMLFile(path, nullptr, true));
    // Split on, the quadrangle 0 1 2 3 becomes two triangles along the diagonal from corner 1 to
    // corner 3, both kept in the loop's turning direction; the triangle stays one entry.
    EXPECT_NE(readAll(path).find("\t\t\t\tcoordIndex [\n"
                                 "\t\t\t\t\t\t0, 1, 3, -1,\n"
                                 "\t\t\t\t\t\t3, 1, 2, -1,\n"
                                 "\t\t\t\t\t\t0, 4, 1, -1\n"
                                 "\t\t\t\t]\n"),
              std::string::npos)
        << readAll(path);
    // Split off, the quadrangle is written as a single four-corner entry.
    ASSERT_TRUE(zv_VRMLWriter(new zv_SolidWriterSource(&quad.access)).writeVRMLFile(path, nullptr, false));
    EXPECT_NE(readAll(path).find("\t\t\t\t\t\t0, 1, 2, 3, -1,\n\t\t\t\t\t\t0, 4, 1, -1\n"),
              std::string::npos);

    // A solid without vertices writes no face list at all.
    Solid empty;
    ASSERT_TRUE(zv_VRMLWriter(new zv_SolidWriterSource(&empty.access)).writeVRMLFile(path, nullptr, false));
    EXPECT_EQ(readAll(path).find("coordIndex"), std::string::npos);
    // The point list is empty and closed, and colorPerVertex follows the closed coordinate node
    // directly.
    EXPECT_NE(readAll(path).find("\t\t\t\t\t]\n\t\t\t\t}\n\t\t\t\tcolorPerVertex TRUE\n"), std::string::npos);
}

TEST(SolidWriters, STLUsesLoopNormalsAndStopsAtALoopWithout)
{
    Solid s;
    // A square in the plane x = 0: (0,2,0) × (0,2,2) = (4,0,0), which normalized gives the facet
    // normal (1,0,0) expected below.
    buildMesh(s.db, {{0, 0, 0}, {0, 2, 0}, {0, 2, 2}, {0, 0, 2}}, {{0, 1, 2, 3}});
    const std::string path = tempPath("solid.stl");
    ASSERT_TRUE(zv_STLWriter(new zv_SolidWriterSource(&s.access)).writeSTLFile(path));
    // The quadrangle is written as one facet with four vertices, without being split, using %e
    // formatting for every number.
    EXPECT_EQ(readAll(path), "solid design\n"
                             " facet normal 1.000000e+00 0.000000e+00 0.000000e+00\n"
                             "  outer loop\n"
                             "   vertex 0.000000e+00 0.000000e+00 0.000000e+00\n"
                             "   vertex 0.000000e+00 2.000000e+00 0.000000e+00\n"
                             "   vertex 0.000000e+00 2.000000e+00 2.000000e+00\n"
                             "   vertex 0.000000e+00 0.000000e+00 2.000000e+00\n"
                             "  endloop\n"
                             " endfacet\n"
                             "endsolid design\n");

    Solid none;
    ASSERT_TRUE(zv_STLWriter(new zv_SolidWriterSource(&none.access)).writeSTLFile(path));
    // An empty store still gets the opening and closing lines.
    EXPECT_EQ(readAll(path), "solid design\nendsolid design\n");

    // The second loop's corners lie on a line: no normal, the file keeps the first facet.
    Solid bad;
    // Positions 0, 3 and 4 are (0,0,0), (2,0,0) and (3,0,0), so the second loop has no normal.
    buildMesh(bad.db, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 0, 0}, {3, 0, 0}}, {{0, 1, 2}, {0, 3, 4}});
    std::string reports = zv_test::captureReports(
        [&] { EXPECT_FALSE(zv_STLWriter(new zv_SolidWriterSource(&bad.access)).writeSTLFile(path)); });
    const std::string text = readAll(path);
    // The file is left as far as it got: the first facet complete, no closing line, and no
    // coordinate 3 of the second loop's corner (3,0,0), so that facet was never begun.
    EXPECT_EQ(text.substr(0, 13), "solid design\n");
    EXPECT_NE(text.find(" endfacet\n"), std::string::npos);
    EXPECT_EQ(text.find("endsolid"), std::string::npos);
    EXPECT_EQ(text.find("3.000000e+00"), std::string::npos);
}

TEST(SolidWriters, DXFStopsAtAPentagon)
{
    Solid s;
    // A triangle, then a pentagon at positions 3 to 7; only the pentagon has corners with
    // coordinate 3.
    buildMesh(s.db, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 0, 0}, {3, 0, 0}, {3, 1, 0}, {2, 2, 0}, {1, 1, 0}},
              {{0, 1, 2}, {3, 4, 5, 6, 7}});
    const std::string path = tempPath("penta.dxf");
    EXPECT_FALSE(zv_DXFWriter(new zv_SolidWriterSource(&s.access)).writeDXFFile(path, true));
    char first[200];
    // The expected first corner is formatted with %f, giving 0.000000 for each coordinate.
    snprintf(first, sizeof(first), " 0\n3DFACE\n 8\nlayer1\n 10\n%f\n 20\n%f\n 30\n%f\n", 0.0, 0.0, 0.0);
    const std::string text = readAll(path);
    // The section header opens the file at offset 0.
    EXPECT_EQ(text.find(" 0\nSECTION\n 2\nENTITIES\n 999\nCreated By Quorvane ToolKit\n"), 0u);
    EXPECT_NE(text.find(first), std::string::npos);
    // The write stops at the pentagon: the triangle's face is present, but nothing with a 3 and no
    // section end follows.
    EXPECT_EQ(text.find("ENDSEC"), std::string::npos);
    EXPECT_EQ(text.find("3.000000"), std::string::npos);
}

TEST(SolidWriters, MQOTessellatesLargePolygonsAndKeepsTheSwitch)
{
    Solid s;
    // A convex pentagon in z = 0, its vertices 1 and 2 deleted (IDs 3 to 7 are the corners).
    buildMesh(s.db, {{5, 5, 5}, {6, 6, 6}, {0, 0, 0}, {2, 0, 0}, {3, 1, 0}, {1, 2, 0}, {-1, 1, 0}},
              {{2, 3, 4, 5, 6}}, {0, 1});
    // The single face is loop 1; its tessellation switch is turned off to show that the writer
    // tessellates the pentagon regardless.
    zv_Loop* loop = s.db.LGet(1);
    loop->setTesselateMode(false);
    const std::string path = tempPath("penta.mqo");
    ASSERT_TRUE(zv_MQOWriter(new zv_SolidWriterSource(&s.access)).writeMQOFile(path));
    EXPECT_FALSE(loop->getTesselateMode()) << "the loop's own switch is set back";
    const std::string text = readAll(path);
    // Five live vertices are counted and renumbered from 0, so the corner with ID 3 is written
    // first, as (0,0,0).
    EXPECT_NE(text.find("\tvertex 5 {\n\t\t0.0000 0.0000 0.0000\n\t\t2.0000 0.0000 0.0000\n"),
              std::string::npos)
        << text;
    // Three triangles: a five-corner polygon tessellates into 5 − 2 faces.
    ASSERT_NE(text.find("\tface 3 {\n"), std::string::npos) << text;
    // The three triangles cover the pentagon, each reversed against the loop (clockwise
    // seen from +z, while the loop runs anticlockwise).
    double area = 0;
    // px and py are the pentagon's corners by their written index 0 to 4.
    const double px[5] = {0, 2, 3, 1, -1}, py[5] = {0, 0, 1, 2, 1};
    // The offset 10 is the length of "\tface 3 {\n", so the stream starts at the first triangle
    // line.
    std::istringstream in(text.substr(text.find("\tface 3 {\n") + 10));
    for (int t = 0; t < 3; t++) {
        std::string line;
        std::getline(in, line);
        int a, b, c;
        ASSERT_EQ(sscanf(line.c_str(), "\t\t3 V(%d %d %d) M(-1)", &a, &b, &c), 3) << line;
        // Signed area of each triangle, as half the cross product; the loop itself has area +5 by
        // the shoelace sum 0 + 2 + 5 + 3 + 0 = 10, halved.
        area += ((px[b] - px[a]) * (py[c] - py[a]) - (px[c] - px[a]) * (py[b] - py[a])) / 2;
    }
    // The triangles together give −5: they cover the pentagon once, all in the reversed direction.
    EXPECT_NEAR(area, -5.0, 1e-9);

    // A polygon that cannot be tessellated (its corners on one line) fails the write and
    // leaves the file as it was.
    Solid flat;
    // All five corners lie on the x axis.
    buildMesh(flat.db, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}}, {{0, 1, 2, 3, 4}});
    zv_test::captureReports(
        [&] { EXPECT_FALSE(zv_MQOWriter(new zv_SolidWriterSource(&flat.access)).writeMQOFile(path)); });
    // The failed write must not have replaced the pentagon file written above.
    EXPECT_EQ(readAll(path), text);

    // Without a store nothing is written either.
    zv_Operation detached(nullptr);
    EXPECT_FALSE(zv_MQOWriter(new zv_SolidWriterSource(&detached)).writeMQOFile(path));
    EXPECT_FALSE(zv_STLWriter(new zv_SolidWriterSource(&detached)).writeSTLFile(path));
    // Neither failed write touched the file.
    EXPECT_EQ(readAll(path), text);
}

// A writer kept over a solid writes the solid as it stands at each write, also after the
// solid was changed or emptied and filled again.
TEST(SolidWriters, KeptWriterWritesTheCurrentSolid)
{
    Solid s;
    buildMesh(s.db, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    // Both writers are built once over the same operation layer and reused after the store is
    // rebuilt.
    zv_MQOWriter mqo(new zv_SolidWriterSource(&s.access));
    zv_STLWriter stl(new zv_SolidWriterSource(&s.access));
    const std::string first = tempPath("kept1.mqo"), second = tempPath("kept2.mqo");
    ASSERT_TRUE(mqo.writeMQOFile(first));
    // AllClear empties the store, and buildMesh fills it again with a square and one deleted
    // vertex.
    s.db.AllClear();
    buildMesh(s.db, {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {9, 9, 9}}, {{0, 1, 2, 3}}, {4});
    ASSERT_TRUE(mqo.writeMQOFile(second));
    const std::string text = readAll(second);
    // Only the four live corners are counted; the deleted fifth vertex is left out.
    EXPECT_NE(text.find("\tvertex 4 {\n"), std::string::npos) << text;
    // The square's loop 0 1 2 3 is written reversed, as 3 2 1 0, in the same way as the pentagon's
    // triangles.
    EXPECT_NE(text.find("\tface 1 {\n\t\t4 V(3 2 1 0) M(-1)\n"), std::string::npos) << text;
    const std::string stlPath = tempPath("kept.stl");
    ASSERT_TRUE(stl.writeSTLFile(stlPath));
    // The corner (2,2,0) exists only in the rebuilt square, so the STL writer also read the
    // current solid.
    EXPECT_NE(readAll(stlPath).find("   vertex 2.000000e+00 2.000000e+00 0.000000e+00\n"), std::string::npos)
        << readAll(stlPath);
}

// A solid cube written by each writer reads back through our readers with its six faces,
// corners in loop order (the Metasequoia reader splits them into triangles).
TEST(SolidWriters, RoundTripsThroughOurReaders)
{
    Solid s;
    buildMesh(s.db, kCube, kCubeFaces);
    // The lambda puts faces into a form that ignores vertex numbering, starting corner and face
    // order: coordinates are rounded to integers, each face is rotated to start at its smallest
    // corner (keeping its cyclic order and so its orientation), and the face list is sorted.
    auto faces = [](const std::vector<zv_Vector>& pos, const std::vector<std::vector<int>>& list) {
        std::vector<std::vector<std::vector<long>>> out;
        for (const auto& f : list) {
            std::vector<std::vector<long>> corners;
            for (int i : f)
                corners.push_back({std::lround(pos[i].x), std::lround(pos[i].y), std::lround(pos[i].z)});
            std::rotate(corners.begin(), std::min_element(corners.begin(), corners.end()), corners.end());
            out.push_back(corners);
        }
        std::sort(out.begin(), out.end());
        return out;
    };
    const auto want = faces(kCube, kCubeFaces);
    const std::string path = tempPath("cube");
    // Formats 0 to 3 are VRML, STL, DXF and MQO; each pass overwrites the same file.
    for (int format = 0; format < 4; format++) {
        bool written = false;
        zv_IndexFaceSet back;
        bool read = false;
        switch (format) {
        case 0:
            written = zv_VRMLWriter(new zv_SolidWriterSource(&s.access)).writeVRMLFile(path, nullptr, false);
            read = back.readVRMLFile(path, false, true);
            break;
        case 1:
            written = zv_STLWriter(new zv_SolidWriterSource(&s.access)).writeSTLFile(path);
            read = back.readSTLFile(path, true, 0.0);
            break;
        case 2:
            written = zv_DXFWriter(new zv_SolidWriterSource(&s.access)).writeDXFFile(path, false);
            read = back.readDXFFile(path, true);
            break;
        default:
            written = zv_MQOWriter(new zv_SolidWriterSource(&s.access)).writeMQOFile(path);
            read = back.readMQOFile(path, "obj1", true, false, false);
        }
        // Streaming the format number into the message names the failing writer and reader pair.
        ASSERT_TRUE(written && read) << format;
        std::vector<zv_Vector> pos;
        std::vector<std::vector<int>> list;
        for (int i = 0; i < back.getPosSize(); i++)
            pos.push_back(back.getPosVec(i));
        for (int f = 0; f < back.getFaceSize(); f++)
            list.push_back(back.getFaceData(f));
        // The first three formats must give back the cube's six quadrangles unchanged; MQO is
        // checked only by count, 6 faces × 2 triangles = 12.
        if (format < 3)
            EXPECT_EQ(faces(pos, list), want) << format;
        else
            EXPECT_EQ(list.size(), 12u);
    }
}

// --- the data file ---

// Every table entry of the store (live records with their links by ID, free records as
// such) and the four allocators' free lists and flag counts. fmt formats the doubles.
std::string dump(zv_DataBase& db, const char* fmt = "%.17g")
{
    std::string out;
    // With the default "%.17g", seventeen significant digits identify a double exactly, so equal
    // dumps mean bit-equal coordinates and sizes; "%g" keeps six digits.
    auto num = [&](double d) {
        char buf[64];
        snprintf(buf, sizeof(buf), fmt, d);
        return std::string(buf) + " ";
    };
    // A null link prints as -1, which is also the ID a free record reports.
    auto id = [](const zv_TopologyElement* e) { return std::to_string(e ? e->getID() : -1) + " "; };
    for (int i = 0; i < db.getVertexTableSize(); i++) {
        zv_Vertex* v = db.getVertexRecord(i);
        out += "v " + id(v);
        // A free record contributes only its -1, so two dumps agree on free records by where they
        // sit in the table, not by any stale contents.
        if (v->getID() != -1)
            out += std::to_string(v->getMaterialID()) + " " + std::to_string(v->getMaterialMode()) + " " +
                   id(v->getOneHalf()) + num(v->getPosition().x) + num(v->getPosition().y) +
                   num(v->getPosition().z) + num(v->getDrawSize());
        out += "\n";
    }
    for (int i = 0; i < db.getHalfTableSize(); i++) {
        zv_Half* h = db.getHalfRecord(i);
        out += "h " + id(h);
        if (h->getID() != -1)
            out += id(h->getVertex()) + id(h->getNextHalf()) + id(h->getPrevHalf()) + id(h->getParentLoop()) +
                   id(h->getParentEdge());
        out += "\n";
    }
    for (int i = 0; i < db.getEdgeTableSize(); i++) {
        zv_Edge* e = db.getEdgeRecord(i);
        out += "e " + id(e);
        if (e->getID() != -1)
            out += std::to_string(e->getMaterialID()) + " " + std::to_string(e->getMaterialMode()) + " " +
                   id(e->getLeftHalf()) + id(e->getRightHalf()) + num(e->getDrawWidth());
        out += "\n";
    }
    for (int i = 0; i < db.getLoopTableSize(); i++) {
        zv_Loop* l = db.getLoopRecord(i);
        out += "l " + id(l);
        if (l->getID() != -1)
            out += std::to_string(l->getMaterialID()) + " " + std::to_string(l->getMaterialMode()) + " " +
                   id(l->getOneHalf());
        out += "\n";
    }
    // Allocator state is part of the dump: flag size and free list, in list order, for vertices,
    // halves, edges and loops in turn.
    for (zv_IDAdmin* a : {&db.getVertexAdmin(), &db.getHalfAdmin(), &db.getEdgeAdmin(), &db.getLoopAdmin()}) {
        out += "admin " + std::to_string(a->getFlagSize()) + " :";
        for (int i : a->getFreeList())
            out += " " + std::to_string(i);
        out += "\n";
    }
    return out;
}

// A cube with awkward numbers, materials, sizes, and free records in every table (a vertex,
// two halves, an edge and a loop deleted, erased in a mixed order).
void richSolid(zv_DataBase& db)
{
    std::vector<zv_Vector> pos = kCube;
    pos.push_back(zv_Vector(7, 7, 7));
    pos.push_back(zv_Vector(8, 8, 8));
    for (zv_Vector& p : pos)
        p = p * 1.234567891 + zv_Vector(-0.1, 1e-7, 12345.6789);
    std::vector<std::vector<int>> faces = kCubeFaces;
    // A degenerate face on the two extra positions; buildMesh gives it three halves but only two
    // edges, one shared by (8, 9) and (9, 8) and one whose left and right half are both the
    // self-mated (8, 8) half.
    faces.push_back({8, 9, 8});
    buildMesh(db, pos, faces);
    // The extra face: a loop, three halves and edges to free again.
    zv_Loop* extra = db.LGet(7);
    std::vector<zv_Half*> ring;
    zv_Half* h = extra->getOneHalf();
    for (int i = 0; i < 3; i++, h = h->getNextHalf())
        ring.push_back(h);
    for (zv_Half* r : ring) {
        // The two mated halves share one edge, so the ID check skips an edge whose record already
        // reads -1 after the first delete.
        if (r->getParentEdge() && r->getParentEdge()->getID() != -1)
            db.EDelete(r->getParentEdge()->getID());
    }
    // Halves are freed third, first, then second, so the free list is not in ID order and the
    // round trip must keep that order.
    db.HDelete(ring[2]->getID());
    db.HDelete(ring[0]->getID());
    db.HDelete(ring[1]->getID());
    db.LDelete(7);
    // Positions 8 and 9 are vertex IDs 9 and 10; freeing 10 before 9 again gives an unsorted free
    // list.
    db.VDelete(10);
    db.VDelete(9);
    // These records get values other than the defaults, so the material, mode, size and width
    // fields are each covered by the comparison.
    db.VGet(3)->setDrawSize(2.5);
    db.VGet(4)->setMaterialID(3);
    db.VGet(4)->setMaterialMode(1);
    db.EGet(2)->setDrawWidth(0.125);
    db.EGet(5)->setMaterialID(7);
    db.LGet(2)->setMaterialID(1);
    db.LGet(2)->setMaterialMode(0);
}

TEST(DataFile, BinaryRoundTripIsExact)
{
    zv_DataBase db;
    richSolid(db);
    const std::string path = tempPath("rich.bin");
    zv_FileOutput out;
    out.setDataBase(&db);
    // Mode 1 writes the binary form.
    ASSERT_TRUE(out.writeDataFile(path, 1));
    zv_DataBase back;
    zv_FileInput in;
    // setDataBase returns the store it was given.
    EXPECT_EQ(in.setDataBase(&back), &back);
    ASSERT_TRUE(in.readDataFile(path));
    // Compared at %.17g, the binary form must restore every double bit for bit, together with the
    // free records and allocator state.
    EXPECT_EQ(dump(back), dump(db));
    EXPECT_TRUE(back.AllCheck());
    // The restored allocators hand out the same IDs next.
    EXPECT_EQ(back.VNew()->getID(), db.VNew()->getID());
    EXPECT_EQ(back.HNew()->getID(), db.HNew()->getID());
    EXPECT_EQ(back.ENew()->getID(), db.ENew()->getID());
    EXPECT_EQ(back.LNew()->getID(), db.LNew()->getID());
}

TEST(DataFile, TextKeepsSixSignificantDigits)
{
    zv_DataBase db;
    richSolid(db);
    const std::string path = tempPath("rich.txt");
    zv_FileOutput out;
    out.setDataBase(&db);
    // Mode 0 writes the text form.
    ASSERT_TRUE(out.writeDataFile(path, 0));
    const std::string text = readAll(path);
    // 29 characters: the 15 of the marker line and the 14 of the version line.
    EXPECT_EQ(text.substr(0, 29), "$ZV_DATA_FILE$\n$VER: 2 0 1 $\n");
    // The count line gives the table sizes 10, 27, 14 and 7: the cube's 8 vertices, 24 halves, 12
    // edges and 6 loops plus the 2, 3, 2 and 1 records that richSolid made and freed. The first
    // vertex prints its shifted position at six significant digits, so 12345.6789 appears as
    // 12345.7.
    EXPECT_NE(text.find("\nnum\t10\t27\t14\t7\nvData\n\tv\t1\t-1\t1\t1\t-0.1 1e-07 12345.7 -1\n"),
              std::string::npos)
        << text;
    // Free vertex records are written too, with ID -1.
    EXPECT_NE(text.find("\tv\t-1\t"), std::string::npos);
    zv_DataBase back;
    zv_FileInput in;
    in.setDataBase(&back);
    ASSERT_TRUE(in.readDataFile(path));
    // Only six digits survive the text form, so both stores are compared at %g.
    EXPECT_EQ(dump(back, "%g"), dump(db, "%g"));
    EXPECT_TRUE(back.AllCheck());
    // 1.1345679 (0.1 less) is written and read as 1.13457.
    EXPECT_EQ(back.VGet(2)->getPosition().x, 1.13457);
}

// The form is told by the first four bytes; a text file by its first 14 characters alone.
TEST(DataFile, DetectionByTheStart)
{
    zv_DataBase db;
    buildMesh(db, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    const std::string text = tempPath("d.txt"), binary = tempPath("d.bin");
    zv_FileOutput out;
    out.setDataBase(&db);
    ASSERT_TRUE(out.writeDataFile(text, 0));
    ASSERT_TRUE(out.writeDataFile(binary, 1));
    EXPECT_EQ(readAll(binary).substr(0, 4), std::string("\x0B\xB0\x56\x05", 4));
    // body starts at the first newline, so each case below replaces only the marker line.
    const std::string body = readAll(text).substr(readAll(text).find('\n'));
    struct Case
    {
        std::string firstLine;
        bool ok;
    } cases[] = {{"$ZV_DATA_FILE$", true},         {"$ZV_DATA_FILE$ and more", true},
                 {"$ZV_DATA_FILE", false},         {" $ZV_DATA_FILE$", false},
                 {"$zv_data_file$", false},        {"$ZV_DATA_FILE$\r", true},
                 {"$ZV_DATA_FILE$\r\n$VER", false}};
    for (const Case& c : cases) {
        const std::string path = tempPath("detect.txt");
        ASSERT_TRUE(zv_test::writeFile(path, c.firstLine + body));
        zv_DataBase back;
        zv_FileInput in;
        in.setDataBase(&back);
        EXPECT_EQ(in.readDataFile(path), c.ok) << c.firstLine;
        if (c.ok) {
            // An accepted file reads back the same store as the original.
            EXPECT_EQ(dump(back), dump(db));
        }
    }
    // Any version is read.
    std::string other = readAll(text);
    // The three version numbers are replaced by others, and the file is still read.
    other.replace(other.find("2 0 1"), 5, "9 8 7");
    ASSERT_TRUE(zv_test::writeFile(text, other));
    zv_DataBase back;
    zv_FileInput in;
    in.setDataBase(&back);
    EXPECT_TRUE(in.readDataFile(text));
}

TEST(DataFile, SizeFlagMustMatchInBinaryOnly)
{
    zv_DataBase db;
    buildMesh(db, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1}}, {{0, 1, 2}, {1, 3, 2}});
    // Vertex 1 gets a draw size other than the default, so a lost or misread size shows.
    db.VGet(1)->setDrawSize(4);
    zv_FileOutput out;
    out.setDataBase(&db);
    for (int mode : {0, 1}) {
        const std::string path = tempPath("size" + std::to_string(mode));
        ASSERT_TRUE(out.writeDataFile(path, mode));
        zv_DataBase back;
        zv_FileInput in;
        in.setDataBase(&back);
        // Size mode 0 makes the reader expect no size numbers, while this writer still writes
        // them.
        in.setSizeMode(0);
        bool ok = false;
        const std::string reports = zv_test::captureReports([&] { ok = in.readDataFile(path); });
        if (mode == 0) {
            // The extra number of each vertex and edge line is ignored; sizes come back as -1.
            ASSERT_TRUE(ok);
            EXPECT_EQ(back.VGet(1)->getDrawSize(), -1.0);
            // Vertex 2 keeps its position, so the ignored number did not shift the following
            // values.
            EXPECT_EQ(back.VGet(2)->getPosition(), zv_Vector(1, 0, 0));
        } else {
            // The unread size shifts every later record.
            EXPECT_TRUE(!ok || back.VGet(2)->getPosition() != zv_Vector(1, 0, 0));
        }
    }
    // Written without sizes, read with them: text lines are short of a number.
    out.setSizeMode(0);
    const std::string path = tempPath("nosize.txt");
    ASSERT_TRUE(out.writeDataFile(path, 0));
    zv_DataBase back;
    zv_FileInput in;
    in.setDataBase(&back);
    bool ok = true;
    EXPECT_EQ(zv_test::captureReports([&] { ok = in.readDataFile(path); }),
              zv_test::reportText("zv_FileInput", "GetElem", 2, "VertexData Error"));
    EXPECT_FALSE(ok);
}

bool readBytes(const std::string& bytes, zv_DataBase* db)
{
    // Every call overwrites the same file, so each case reads only the bytes it was given.
    const std::string path = tempPath("corrupt");
    EXPECT_TRUE(zv_test::writeFile(path, bytes));
    zv_FileInput in;
    in.setDataBase(db);
    return in.readDataFile(path);
}

// Every file cut short is refused, whatever the cut, and nothing reads past the data.
TEST(DataFile, EveryTruncationIsRefused)
{
    // A triangle with a free record in each table but the loops'.
    zv_DataBase db;
    // Position 3 is dropped, leaving one free vertex record.
    buildMesh(db, {{0, 0, 0}, {1.5, 0, 0}, {0, 1, 0}, {5, 5, 5}}, {{0, 1, 2}}, {3});
    // Making a half and an edge and freeing them at once leaves one free record in each of those
    // tables.
    db.HDelete(db.HNew()->getID());
    db.EDelete(db.ENew()->getID());
    zv_FileOutput out;
    out.setDataBase(&db);
    for (int mode : {0, 1}) {
        const std::string path = tempPath("whole" + std::to_string(mode));
        ASSERT_TRUE(out.writeDataFile(path, mode));
        const std::string whole = readAll(path);
        zv_test::captureReports([&] {
            // Every prefix from 0 bytes up to one byte short is tried; reports are captured so the
            // many refusals do not flood the output.
            for (size_t n = 0; n < whole.size(); n++) {
                zv_DataBase back;
                EXPECT_FALSE(readBytes(whole.substr(0, n), &back)) << "mode " << mode << " cut at " << n;
            }
        });
        zv_DataBase back;
        // The uncut file must still read, so the refusals come from the cut and not from the file
        // itself.
        EXPECT_TRUE(readBytes(whole, &back));
    }
}

// Replaces the first occurrence of from by to.
std::string patched(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    // The text is returned unchanged when from is absent, and the EXPECT above marks that case as
    // a failed test.
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

TEST(DataFile, CorruptTextFilesAreRefusedWithTheirReport)
{
    zv_DataBase db;
    buildMesh(db, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 5}}, {{0, 1, 2}}, {3});
    zv_FileOutput out;
    out.setDataBase(&db);
    const std::string path = tempPath("good.txt");
    ASSERT_TRUE(out.writeDataFile(path, 0));
    const std::string good = readAll(path);
    // The vertex allocator block reads one free ID, flag size 4, then the free ID 4 (the deleted
    // fourth vertex); the allocator cases below rely on this exact text.
    ASSERT_NE(good.find("vadmin\n\t1\t4\n\t\t4\n"), std::string::npos) << good;
    struct Case
    {
        const char* what;
        std::string from, to;
        int code; // 0: refused without a report
    } cases[] = {
        {"vertex tag", "vData\n", "vDat\n", 1},
        {"vertex letter", "\tv\t2\t", "\tx\t2\t", 2},
        {"vertex record ID", "\tv\t2\t", "\tv\t3\t", 2},
        {"vertex short", "\t0 1 0 -1\n", "\t0 1\n", 2},
        {"half tag", "hData\n", "hdata\n", 3},
        {"half vertex missing", "\th\t1\t1\t", "\th\t1\t9\t", 4},
        {"edge tag", "eData\n", "eData2\n", 5},
        {"edge left half missing", "\te\t1\t-1\t1\t1\t", "\te\t1\t-1\t1\t77\t", 6},
        {"loop tag", "lData\n", "ldata\n", 7},
        {"loop half missing", "\tl\t1\t-1\t1\t1\n", "\tl\t1\t-1\t1\t99\n", 8},
        {"negative count", "num\t4\t", "num\t-4\t", 0},
        {"count beyond the data", "num\t4\t", "num\t4000000\t", 0},
        {"count beyond any store", "num\t4\t", "num\t2147483647\t", 0},
        {"allocator name", "vadmin\n", "xadmin\n", 0},
        {"free ID outside the range", "vadmin\n\t1\t4\n\t\t4\n", "vadmin\n\t1\t4\n\t\t5\n", 0},
        {"free ID that stays live", "vadmin\n\t1\t4\n\t\t4\n", "vadmin\n\t2\t4\n\t\t4\n\t\t4\n", 0},
        {"more free IDs than IDs", "hadmin\n\t0\t3\n", "hadmin\n\t4\t3\n\t\t1\n\t\t2\n\t\t3\n\t\t1\n", 0},
        {"free count beyond the data", "vadmin\n\t1\t4\n", "vadmin\n\t100000\t4\n", 0},
    };
    for (const Case& c : cases) {
        zv_DataBase back;
        bool ok = true;
        const std::string reports =
            zv_test::captureReports([&] { ok = readBytes(patched(good, c.from, c.to), &back); });
        EXPECT_FALSE(ok) << c.what;
        // Indexed by code: code n maps to messages[n], and code 0 expects no report at all.
        static const char* const messages[] = {
            "",           "vTag Error",     "VertexData Error", "hTag Error",    "HalfData Error",
            "eTag Error", "EdgeData Error", "lTag Error",       "LoopData Error"};
        EXPECT_EQ(reports, c.code ? zv_test::reportText("zv_FileInput", "GetElem", c.code, messages[c.code])
                                  : std::string())
            << c.what;
        // Even a refused huge count must not have grown the vertex table past the four records the
        // good file holds.
        EXPECT_LE(back.getVertexTableSize(), 4) << c.what;
    }
    // Free records, and an edge whose left half is -1, read anywhere.
    zv_DataBase back;
    // An edge record with ID -1 and left half -1 is a free record, and is read.
    EXPECT_TRUE(readBytes(patched(good, "\te\t1\t-1\t1\t1\t", "\te\t-1\t-1\t1\t-1\t"), &back));
    // Reading the good file into the same store replaces what the patched read left behind, as the
    // dump comparison shows.
    EXPECT_TRUE(readBytes(good, &back));
    EXPECT_EQ(dump(back), dump(db));
}

TEST(DataFile, CorruptBinaryCountsAreRefusedBeforeAllocating)
{
    zv_DataBase db;
    buildMesh(db, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    zv_FileOutput out;
    out.setDataBase(&db);
    const std::string path = tempPath("good.bin");
    ASSERT_TRUE(out.writeDataFile(path, 1));
    const std::string good = readAll(path);
    auto withInt = [&](size_t at, int value) {
        std::string s = good;
        // The int is copied in host byte order, overwriting four bytes of the good file at offset
        // at.
        memcpy(&s[at], &value, 4);
        return s;
    };
    // The counts follow the 16-byte header; the allocator blocks close the file.
    const size_t counts = 16, lastAdmin = good.size() - 8;
    const std::pair<std::string, std::string> cases[] = {
        {"negative vertex count", withInt(counts, -3)},
        {"huge half count", withInt(counts + 4, 0x7fffffff)},
        {"edge count beyond the data", withInt(counts + 8, 100000)},
        {"negative free count", withInt(lastAdmin, -1)},
        {"free count beyond the IDs", withInt(lastAdmin, 2)},
        {"half vertex missing", withInt(counts + 20 + 3 * 36 + 8 * 3, 12)},
    };
    for (const auto& c : cases) {
        zv_DataBase back;
        zv_test::captureReports([&] { EXPECT_FALSE(readBytes(c.second, &back)) << c.first; });
        // A refused count must not have grown the half table past the three records of the good
        // file.
        EXPECT_LE(back.getHalfTableSize(), 3) << c.first;
    }
}

// A free edge record listed after a live one with its old halves cannot take them over.
TEST(DataFile, StaleFreeEdgeDoesNotStealHalves)
{
    zv_DataBase db;
    buildMesh(db, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    zv_FileOutput out;
    out.setDataBase(&db);
    const std::string path = tempPath("stale.txt");
    ASSERT_TRUE(out.writeDataFile(path, 0));
    std::string text = readAll(path);
    // The edge count grows from 3 to 4 to make room for the inserted record.
    text = patched(text, "num\t3\t3\t3\t1\n", "num\t3\t3\t4\t1\n");
    // The inserted free edge record names halves 1 and 2, the left halves of live edges 1 and 2
    // read before it.
    text = patched(text, "lData\n", "\te\t-1\t-1\t1\t1\t2 -1\nlData\n");
    // The edge allocator now lists the added ID 4 as its one free ID, with flag size 4, so the
    // file stays consistent.
    text = patched(text, "eadmin\n\t0\t3\n", "eadmin\n\t1\t4\n\t\t4\n");
    zv_DataBase back;
    ASSERT_TRUE(readBytes(text, &back));
    // Each half keeps the live edge that claimed it first.
    EXPECT_EQ(back.HGet(1)->getParentEdge(), back.EGet(1));
    EXPECT_EQ(back.HGet(2)->getParentEdge(), back.EGet(2));
    EXPECT_TRUE(back.AllCheck());
}

// Reading into a store that held another solid: records the file leaves unset (an edge
// skipped for its -1 left half, a half no edge claims) must not keep links into records the
// smaller tables dropped.
TEST(DataFile, ReadIntoAFilledStoreKeepsNoStaleLinks)
{
    zv_DataBase db;
    buildMesh(db, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    zv_FileOutput out;
    out.setDataBase(&db);
    const std::string path = tempPath("small.txt");
    ASSERT_TRUE(out.writeDataFile(path, 0));
    const std::string good = readAll(path);
    // Edge 1 live but skipped: it names no left half.
    const std::string skipped = patched(good, "\te\t1\t-1\t1\t1\t", "\te\t1\t-1\t1\t-1\t");
    for (const std::string& text : {good, skipped}) {
        zv_DataBase back;
        // The store is first filled with the larger rich solid, whose extra records the small file
        // does not overwrite.
        richSolid(back);
        ASSERT_TRUE(readBytes(text, &back));
        for (int i = 0; i < back.getEdgeTableSize(); i++) {
            zv_Edge* e = back.getEdgeRecord(i);
            // A link counts as current only if it is the very record the store returns for that
            // ID; a pointer into a dropped record fails this check.
            for (zv_Half* h : {e->getLeftHalf(), e->getRightHalf()})
                EXPECT_TRUE(!h || back.HGet(h->getID()) == h) << "edge " << i + 1;
        }
        for (int i = 0; i < back.getHalfTableSize(); i++) {
            zv_Edge* e = back.getHalfRecord(i)->getParentEdge();
            EXPECT_TRUE(!e || back.EGet(e->getID()) == e) << "half " << i + 1;
        }
    }
    zv_DataBase back;
    richSolid(back);
    // Read over the rich solid, the unpatched small file gives exactly the store it was written
    // from, allocators included.
    ASSERT_TRUE(readBytes(good, &back));
    EXPECT_EQ(dump(back), dump(db));
}

TEST(DataFile, PaletteRoundTrips)
{
    zv_Palette palette;
    palette.resize(3);
    std::vector<zv_Material>& m = *palette.getMaterialVector();
    m[0].setDiffuse(0.1f, 0.2f, 0.3f);
    m[1].setShininess(100.0f);
    m[1].setAlpha(0.5f);
    m[2].setEmission(1.0f, 0.75f, 0.123456789f);
    m[2].setSpecular(0.0f, 0.0f, 0.0f);
    // The current color ID 2 must survive the round trip.
    palette.setColorID(2);
    zv_FileOutput out;
    out.setPalette(&palette);
    for (int mode : {0, 1}) {
        const std::string path = tempPath("palette" + std::to_string(mode));
        ASSERT_TRUE(out.writePaletteFile(path, mode));
        const std::string text = readAll(path);
        if (mode == 0) {
            // Three materials, four records: the first is the default material.
            EXPECT_NE(text.find("$VER: 2 0 1 $\nmat\t2\t3\n\talpha\t1\n\tamb\t0.3\t0.3\t0.3\n"),
                      std::string::npos)
                << text;
            size_t records = 0;
            for (size_t at = text.find("\talpha\t"); at != std::string::npos;
                 at = text.find("\talpha\t", at + 1))
                records++;
            EXPECT_EQ(records, 4u);
        } else {
            // 16 + 8 + 4 × 14 × 4 = 248 bytes: the header, 8 bytes, then four records of 56 bytes
            // each.
            EXPECT_EQ(text.size(), 16u + 8u + 4u * 14u * 4u);
        }
        zv_Palette back;
        // A target of 7 materials shows that reading sets the size to the file's 3 rather than
        // keeping it.
        back.resize(7);
        zv_FileInput in;
        in.setPalette(&back);
        ASSERT_TRUE(in.readPaletteFile(path));
        EXPECT_EQ(back.getColorID(), 2);
        ASSERT_EQ(back.getMaterialVector()->size(), 3u);
        for (int i = 0; i < 3; i++)
            EXPECT_TRUE((*back.getMaterialVector())[i] == m[i]) << "mode " << mode << " material " << i;

        // Cut short anywhere in the header, the count line or the last two records: refused.
        for (size_t n = 0; n < text.size(); n = n == 40 ? text.size() * 2 / 4 : n + 1) {
            zv_Palette cut;
            const std::string p = tempPath("cut");
            ASSERT_TRUE(zv_test::writeFile(p, text.substr(0, n)));
            // One reader is pointed at a fresh palette for each cut.
            in.setPalette(&cut);
            EXPECT_FALSE(in.readPaletteFile(p)) << "mode " << mode << " cut at " << n;
        }
    }
}

TEST(DataFile, InvalidModesMissingTargetsAndFiles)
{
    zv_DataBase db;
    zv_Palette palette;
    zv_FileOutput out;
    const std::string path = tempPath("none");
    // Any file left from an earlier run is removed, so the last check sees only what this test
    // creates.
    std::remove(path.c_str());
    EXPECT_FALSE(out.writeDataFile(path, 0)) << "no store";
    EXPECT_FALSE(out.writePaletteFile(path, 1)) << "no palette";
    out.setDataBase(&db);
    out.setPalette(&palette);
    // Only modes 0 and 1 are accepted; 2 and −1 fail for the file and the stream forms alike.
    for (int mode : {2, -1}) {
        EXPECT_FALSE(out.writeDataFile(path, mode));
        EXPECT_FALSE(out.writePaletteFile(path, mode));
        EXPECT_FALSE(out.writeDataStream(stdout, mode));
        EXPECT_FALSE(out.writePaletteStream(stdout, mode));
    }
    EXPECT_FALSE(out.writeDataFile("/nonexistent-dir/zv", 0));
    // None of the refused writes created the file.
    EXPECT_FALSE(std::ifstream(path).good()) << "nothing created";
    zv_FileInput in;
    in.setDataBase(&db);
    in.setPalette(&palette);
    EXPECT_FALSE(in.readDataFile(path));
    EXPECT_FALSE(in.readPaletteFile(path));
    // Three bytes hold neither the text marker nor a binary start, so the read is refused.
    ASSERT_TRUE(zv_test::writeFile(path, "abc"));
    EXPECT_FALSE(in.readDataFile(path));
}

// The stream forms carry no header and read back what they wrote.
TEST(DataFile, StreamsWithoutHeader)
{
    zv_DataBase db;
    richSolid(db);
    for (int mode : {0, 1}) {
        const std::string path = tempPath("stream" + std::to_string(mode));
        // The stream is opened in text or binary mode to match the form written into it.
        FILE* fp = fopen(path.c_str(), mode == 0 ? "w" : "wb");
        ASSERT_NE(fp, nullptr);
        zv_FileOutput out;
        out.setDataBase(&db);
        EXPECT_TRUE(out.writeDataStream(fp, mode));
        fclose(fp);
        const std::string bytes = readAll(path);
        // Only the file forms write the marker; the stream form starts straight at the data.
        EXPECT_EQ(bytes.find("$ZV_DATA_FILE$"), std::string::npos);
        fp = fopen(path.c_str(), mode == 0 ? "r" : "rb");
        ASSERT_NE(fp, nullptr);
        zv_DataBase back;
        zv_FileInput in;
        in.setDataBase(&back);
        EXPECT_TRUE(in.readDataStream(fp, mode));
        fclose(fp);
        // Compared at %g, since the text form keeps only six significant digits.
        EXPECT_EQ(dump(back, "%g"), dump(db, "%g"));
    }
}

} // namespace
