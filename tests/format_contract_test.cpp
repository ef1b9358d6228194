// The calling contract of the model-format readers and writers: cases that fail whatever the
// format (no target or shape, a file that does not exist, an invalid mode), where a reader
// touches its target only where the contract clears it before opening the file, and one valid
// file per reader, which clears and builds the target once.

#include "format_test_support.h"
#include "zv_bvh_motion.h"
#include "zv_d3dx_animation.h"
#include "zv_d3dx_parser.h"
#include "zv_dxf_parser.h"
#include "zv_dxf_writer.h"
#include "zv_hrc_parser.h"
#include "zv_ifs_texture.h"
#include "zv_ifs_writer_source.h"
#include "zv_index_face_set.h"
#include "zv_mqo_parser.h"
#include "zv_mqo_writer.h"
#include "zv_parser_data.h"
#include "zv_rds_parser.h"
#include "zv_smf_parser.h"
#include "zv_solid_writer_source.h"
#include "zv_srf_parser.h"
#include "zv_stl_parser.h"
#include "zv_stl_writer.h"
#include "zv_vrml_parser.h"
#include "zv_vrml_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

namespace {

// A reader target that counts what readers do to it.
class CountingTarget : public zv_test::StubTarget
{
public:
    // Binds the target to its own palette member, so the palette checks after a read look at a
    // palette this object owns and that lives as long as it does.
    CountingTarget() { setPaletteObject(&palette); }

    // Only counts and reports success, ignoring the face data, so any failure a reader answers
    // comes from the reader and not from the build.
    bool buildFromFaceData(const std::vector<zv_Vector>*, const std::vector<std::vector<int>>*,
                           const std::vector<int>*, int) override
    {
        ++builds;
        return true;
    }
    // Counts without emptying anything, so the palette entry pushed before a read stays whether or
    // not the reader clears; the palette checks then show only what the reader itself did to the
    // palette.
    void clearData() override { ++clears; }

    zv_Palette palette;
    int clears = 0;
    int builds = 0;
};

// A file that does not exist.
const std::string kFile = testing::TempDir() + "zv_format_no_such_dir/none.txt";

// One row per format reader, all run against the same missing file, so each failure tests the
// contract and not the parsing.
struct ReaderCase
{
    const char* name;
    // Makes the reader, binds target (may be null), runs the entry.
    std::function<bool(zv_ParserData*)> run;
    // Whether the contract clears the target before the file is opened.
    bool clearsFirst;
};

// The reader is owned through its base class and the target is bound only when one is given, so a
// null target leaves the reader with no mesh data at all; the cast back to Reader lets the entry
// call its format's own read method. Reader must derive from zv_ParserBase.
template <class Reader, class Fn> bool runReader(zv_ParserData* target, Fn entry)
{
    std::unique_ptr<zv_ParserBase> reader(new Reader);
    if (target)
        reader->setMeshData(target);
    return entry(static_cast<Reader&>(*reader));
}

// SMF, STL and SRF clear the target before opening the file; HRC, RDS, DXF, VRML and D3DX leave it
// untouched when the file cannot be opened.
const ReaderCase kReaders[] = {
    {"SMF",
     [](zv_ParserData* t) {
         return runReader<zv_SMFParser>(t, [](zv_SMFParser& r) { return r.readSMFFile(kFile); });
     },
     true},
    {"STL",
     [](zv_ParserData* t) {
         return runReader<zv_STLParser>(t, [](zv_STLParser& r) { return r.readSTLFile(kFile, true, 0.001); });
     },
     true},
    {"SRF",
     [](zv_ParserData* t) {
         return runReader<zv_SRFParser>(t, [](zv_SRFParser& r) { return r.readSRFFile(kFile); });
     },
     true},
    {"HRC",
     [](zv_ParserData* t) {
         return runReader<zv_HRCParser>(t, [](zv_HRCParser& r) { return r.readHRCFile(kFile); });
     },
     false},
    {"RDS",
     [](zv_ParserData* t) {
         return runReader<zv_RDSParser>(t, [](zv_RDSParser& r) { return r.readRDSFile(kFile, true); });
     },
     false},
    {"DXF",
     [](zv_ParserData* t) {
         return runReader<zv_DXFParser>(t, [](zv_DXFParser& r) { return r.readDXFFile(kFile, false); });
     },
     false},
    {"VRML",
     [](zv_ParserData* t) {
         return runReader<zv_VRMLParser>(t,
                                         [](zv_VRMLParser& r) { return r.readVRMLFile(kFile, true, true); });
     },
     false},
    {"D3DX",
     [](zv_ParserData* t) {
         return runReader<zv_D3DXParser>(
             t, [](zv_D3DXParser& r) { return r.readD3DXFile(kFile, "mesh", -1, true); });
     },
     false},
};

class FormatReader : public testing::TestWithParam<ReaderCase>
{
};

TEST_P(FormatReader, WithoutTargetAnswersFalse)
{
    // With nothing bound, every reader must answer false.
    EXPECT_FALSE(GetParam().run(nullptr));
}

// One material is pushed first, so a reader that reset the palette or added to it would change its
// size from 1; the material mode must also stay as the target set it.
TEST_P(FormatReader, WithTargetAnswersFalseAndKeepsTheContract)
{
    CountingTarget target;
    target.pushPalette(zv_Material());
    EXPECT_FALSE(GetParam().run(&target));
    // clearsFirst picks the expected count: 1 for readers that clear before the open, 0 for the
    // rest, and never a build, since the file is missing.
    EXPECT_EQ(target.clears, GetParam().clearsFirst ? 1 : 0);
    EXPECT_EQ(target.builds, 0);
    EXPECT_EQ(target.getPaletteSize(), 1);
    EXPECT_EQ(target.getMaterialMode(), 2);
}

// Names each instance after its format, so a failure reads as, for example,
// All/FormatReader.WithoutTargetAnswersFalse/STL; the names are plain letters, as gtest parameter
// names must be word characters.
INSTANTIATE_TEST_SUITE_P(All, FormatReader, testing::ValuesIn(kReaders),
                         [](const testing::TestParamInfo<ReaderCase>& info) {
                             return std::string(info.param.name);
                         });

// A small valid file of each format and the reader run on it.
struct ValidCase
{
    const char* name;
    const char* text;
    std::function<bool(zv_ParserData*, const std::string&)> run;
};

// Each text is one triangle in its format: three positions and one three-corner face, which the
// checks on positions and faces count. The MQO row names its object "a" and reads that object.
const ValidCase kValidFiles[] = {
    {"SMF", "#$vertices 3\n#$faces 1\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n",
     [](zv_ParserData* t, const std::string& f) {
         return runReader<zv_SMFParser>(t, [&](zv_SMFParser& r) { return r.readSMFFile(f); });
     }},
    {"STL", "solid t\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\nendloop\n",
     [](zv_ParserData* t, const std::string& f) {
         return runReader<zv_STLParser>(t, [&](zv_STLParser& r) { return r.readSTLFile(f, true, 0.0); });
     }},
    {"SRF", "SURF\nV 0 0 0\nV 1 0 0\nV 0 1 0\nF\nV 0 1 2\nE\n",
     [](zv_ParserData* t, const std::string& f) {
         return runReader<zv_SRFParser>(t, [&](zv_SRFParser& r) { return r.readSRFFile(f); });
     }},
    {"HRC",
     "HRCH: Softimage 4D Creative Environment\nvertices 3\n{\n[0] position 0 0 0\n[1] position 1 0 0\n"
     "[2] position 0 1 0\n}\n\npolygons 1\n{\n[0] nodes 3\n{\n[0] vertex 0\n[1] vertex 1\n[2] vertex "
     "2\n}\n}\n",
     [](zv_ParserData* t, const std::string& f) {
         return runReader<zv_HRCParser>(t, [&](zv_HRCParser& r) { return r.readHRCFile(f); });
     }},
    {"RDS", "3DC\nVrts {\nPosn 0 0 0\nPosn 1 0 0\nPosn 0 1 0\n}\nPgns {\nPgSz 3\nPgon 0, 1, 2\n}\n",
     [](zv_ParserData* t, const std::string& f) {
         return runReader<zv_RDSParser>(t, [&](zv_RDSParser& r) { return r.readRDSFile(f, false); });
     }},
    {"DXF", "0\n3DFACE\n10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n12\n0\n22\n1\n32\n0\n0\nEOF\n",
     [](zv_ParserData* t, const std::string& f) {
         return runReader<zv_DXFParser>(t, [&](zv_DXFParser& r) { return r.readDXFFile(f, true); });
     }},
    {"VRML",
     "#VRML V2.0 utf8\nShape { geometry IndexedFaceSet { coord Coordinate { point [ 0 0 0 1 0 0 0 1 0 ] }\n"
     "coordIndex [ 0 1 2 -1 ] } }\n",
     [](zv_ParserData* t, const std::string& f) {
         return runReader<zv_VRMLParser>(t, [&](zv_VRMLParser& r) { return r.readVRMLFile(f, true, true); });
     }},
    {"MQO",
     "Metasequoia Document\nFormat Text Ver 1.0\nObject \"a\" {\nvertex 3 {\n0 0 0\n1 0 0\n0 1 0\n}\n"
     "face 1 {\n3 V(0 1 2)\n}\n}\nEof\n",
     [](zv_ParserData* t, const std::string& f) {
         return runReader<zv_MQOParser>(t, [&](zv_MQOParser& r) { return r.readMQOFile(f, "a", -1, 1); });
     }},
};

class FormatReaderOnAValidFile : public testing::TestWithParam<ValidCase>
{
};

// The target is cleared once and then built once, and the read answers the builder's result;
// without a target the file is not even looked at.
TEST_P(FormatReaderOnAValidFile, ClearsThenBuildsAndAnswersTheBuildersResult)
{
    // Each format gets its own temp file, named after the format, so the instances do not
    // overwrite one another's input.
    const std::string file = zv_test::tempFile(std::string("valid_") + GetParam().name, GetParam().text);
    // Even on a readable file, a missing target makes the read fail.
    EXPECT_FALSE(GetParam().run(nullptr, file));
    // A fresh recording target per pass keeps its events from the true pass out of the false pass;
    // the read must answer whatever the builder answers, both ways.
    for (bool result : {true, false}) {
        zv_test::RecordingTarget target;
        target.buildResult = result;
        EXPECT_EQ(GetParam().run(&target, file), result);
        EXPECT_EQ(target.events, "CB");
        EXPECT_EQ(target.faces.size(), 1u);
        EXPECT_EQ(target.positions.size(), 3u);
    }
}

INSTANTIATE_TEST_SUITE_P(All, FormatReaderOnAValidFile, testing::ValuesIn(kValidFiles),
                         [](const testing::TestParamInfo<ValidCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(FormatWriters, AnswerFalseWithoutShape)
{
    // The output is removed first, so the fopen check at the end can only find a file one of these
    // writers made.
    const std::string out = testing::TempDir() + "zv_format_contract_out.txt";
    std::remove(out.c_str());
    zv_Material material;
    // Two times and six positions feed the animated VRML overload, so its failure can come only
    // from the missing shape.
    std::vector<double> times{0.0, 1.0};
    std::vector<zv_Vector> positions(6);

    // A null index face set as the source of every writer.
    zv_IndexFaceSet* set = nullptr;
    EXPECT_FALSE(zv_VRMLWriter(zv_SourceOf(set)).writeVRMLFile(out, &material, true));
    EXPECT_FALSE(zv_VRMLWriter(zv_SourceOf(set)).writeVRMLFile(out, &times, &positions, &material, false));
    EXPECT_FALSE(zv_STLWriter(zv_SourceOf(set)).writeSTLFile(out));
    EXPECT_FALSE(zv_DXFWriter(zv_SourceOf(set)).writeDXFFile(out, true));
    EXPECT_FALSE(zv_MQOWriter(zv_SourceOf(set)).writeMQOFile(out));

    // The same calls with a null solid.
    zv_Solid* solid = nullptr;
    EXPECT_FALSE(zv_VRMLWriter(zv_SourceOf(solid)).writeVRMLFile(out, nullptr, false));
    EXPECT_FALSE(zv_VRMLWriter(zv_SourceOf(solid)).writeVRMLFile(out, &times, &positions, &material, false));
    EXPECT_FALSE(zv_STLWriter(zv_SourceOf(solid)).writeSTLFile(out));
    EXPECT_FALSE(zv_DXFWriter(zv_SourceOf(solid)).writeDXFFile(out, false));
    EXPECT_FALSE(zv_MQOWriter(zv_SourceOf(solid)).writeMQOFile(out));
    // A source given after construction through setSource must fail the same way as one given to
    // the constructor.
    zv_MQOWriter unset;
    unset.setSource(zv_SourceOf(solid));
    EXPECT_FALSE(unset.writeMQOFile(out));

    // A writer built with no source at all.
    EXPECT_FALSE(zv_MQOWriter().writeMQOFile(out));
    FILE* f = std::fopen(out.c_str(), "r");
    EXPECT_EQ(f, nullptr) << "no writer may leave a file behind";
    if (f)
        std::fclose(f);
}

TEST(FormatAnimation, EmptyAnimation)
{
    // Owned through the parser base, as the readers are, so the animation is also destroyed
    // through that base.
    std::unique_ptr<zv_ParserBase> owner(new zv_D3DXAnimation);
    auto& animation = static_cast<zv_D3DXAnimation&>(*owner);
    // Setting a time before zero and after it on an animation with no tracks must do nothing
    // harmful.
    animation.setAnimationTime(-1.0);
    animation.setAnimationTime(2.5);
    // Binding no motion and then a motion that has read nothing.
    animation.setBVHMotion(nullptr);
    zv_BVHMotion motion;
    animation.setBVHMotion(&motion);
    // A vertex the animation holds no weight for stays where it rests.
    zv_FVector rest(zv_Vector(1.0, 2.0, 3.0));
    // Indices before, at and past the start all lie outside any skin, so each comes back as the
    // rest position, compared exactly as floats.
    for (int vertex : {-1, 0, 5}) {
        zv_FVector p = animation.getVertexPosition(vertex, rest);
        EXPECT_EQ(p.x, 1.0f);
        EXPECT_EQ(p.y, 2.0f);
        EXPECT_EQ(p.z, 3.0f);
    }
    // With no frames, tracks or skins, the sizes add up to zero.
    EXPECT_EQ(animation.getFrameSize() + animation.getTrackSize() + animation.getSkinSize(), 0);

    // A parser carrying an animation and a counting target, reading the missing file, must neither
    // clear nor build, matching the D3DX row above.
    zv_D3DXParser parser;
    parser.setAnimation(&animation);
    CountingTarget target;
    parser.setMeshData(&target);
    EXPECT_FALSE(parser.readD3DXFile(kFile, "", 0, false));
    EXPECT_EQ(target.clears + target.builds, 0);
}

// Exposes the target a reader is bound to.
class D3DXProbe : public zv_D3DXParser
{
public:
    // Reads the parser's target member, which a subclass can reach, so the test can see what
    // zv_SetIFSTexture bound.
    zv_ParserData* boundTarget() const { return target; }
};

TEST(FormatD3DX, SetIFSTextureBindsTheTexturesOwnSet)
{
    zv_IFSTexture texture;
    D3DXProbe parser;
    // Binds the texture's own index face set as the parser's target, which must be non-null and
    // must be that very set.
    zv_SetIFSTexture(&parser, &texture);
    ASSERT_NE(texture.getIFS(), nullptr);
    EXPECT_EQ(parser.boundTarget(), static_cast<zv_ParserData*>(texture.getIFS()));
    // A bound target lets the read go as far as the file, which does not exist.
    EXPECT_FALSE(parser.readD3DXFile(kFile, "mesh", -1, true));

    D3DXProbe unbound;
    // A null texture binds no target, and the read fails as any unbound read does.
    zv_SetIFSTexture(&unbound, nullptr);
    EXPECT_EQ(unbound.boundTarget(), nullptr);
    EXPECT_FALSE(unbound.readD3DXFile(kFile, "mesh", -1, true));
}

} // namespace
