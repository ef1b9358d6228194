// Prints one line per model read: the reader, its options, the file and a hash of everything
// the read built (its answer, what the builder was handed, and for Metasequoia the parser's
// lists and the index face set, its edges included). Two runs that print the same lines read
// alike, so a change to a reader's scanning can be checked against the build before it:
//
//   reader_digest > before.txt   ...change, rebuild...   reader_digest > after.txt; diff
//
// The files: every public sample of the text formats (../shared/fixtures), and files made
// from them in a temporary folder (line ends turned to CR LF, capitals, truncations, byte
// changes at fixed places, overlong lines) and a set of hand-made files with numbers, codes
// and keywords in unusual forms. The folder is removed at the end.

#include "zv_dxf_parser.h"
#include "zv_hrc_parser.h"
#include "zv_index_face_set.h"
#include "zv_mqo_parser.h"
#include "zv_rds_parser.h"
#include "zv_smf_parser.h"
#include "zv_srf_parser.h"
#include "zv_stl_parser.h"
#include "zv_stub_target.h"
#include "zv_tree.h"
#include "zv_vrml_parser.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Digest built byte by byte: each byte is XORed into h, then h is multiplied by a fixed constant.
// Both the order and the values of the bytes change the result.
class Hash
{
public:
    void bytes(const void* p, size_t n)
    {
        const unsigned char* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) {
            h ^= b[i];
            h *= 0x100000001B3ull;
        }
    }
    // Hashes the raw bytes of v, so the type's width counts. The same number fed as int and as
    // size_t gives different digests.
    template <class T> void value(const T& v) { bytes(&v, sizeof v); }
    void vec(const zv_Vector& v)
    {
        value(v.x);
        value(v.y);
        value(v.z);
    }
    // The length goes in before the bytes so neighbouring strings cannot run together: "ab" then
    // "c" digests differently from "a" then "bc".
    void text(const std::string& s)
    {
        value(s.size());
        bytes(s.data(), s.size());
    }
    // The fields go in a fixed order: alpha, shininess, then R, G, B of ambient, diffuse, emission
    // and specular. Each colour getter is dereferenced directly, so every material hashed must
    // return a colour from all four.
    void material(const zv_Material& m)
    {
        value(m.getAlpha());
        value(m.getShininess());
        for (const zv_Color* c : {m.getAmbient(), m.getDiffuse(), m.getEmission(), m.getSpecular()}) {
            value(c->getR());
            value(c->getG());
            value(c->getB());
        }
    }
    // Starting value, so a Hash fed nothing still carries this digest.
    uint64_t h = 0xCBF29CE484222325ull;
};

// Hashes what a reader hands its builder.
class RecordingTarget : public zv_test::StubTarget
{
public:
    // Readers that put materials into the target's palette write into ownPalette. It is a member,
    // so it lives exactly as long as the target.
    RecordingTarget() { setPaletteObject(&ownPalette); }
    // Records a "build" tag, the flag, then each array as a count followed by its contents. A null
    // array counts as size_t(-1), so null and empty (count 0) differ. Each face's own size is
    // hashed, so the same indices split into different faces still change the digest. Returning
    // true lets the reader carry on as if the build worked.
    bool buildFromFaceData(const std::vector<zv_Vector>* p, const std::vector<std::vector<int>>* f,
                           const std::vector<int>* m, int flag) override
    {
        hash.text("build");
        hash.value(flag);
        hash.value(p ? p->size() : size_t(-1));
        if (p)
            for (const zv_Vector& v : *p)
                hash.vec(v);
        hash.value(f ? f->size() : size_t(-1));
        if (f)
            for (const std::vector<int>& face : *f) {
                hash.value(face.size());
                hash.bytes(face.data(), face.size() * sizeof(int));
            }
        hash.value(m ? m->size() : size_t(-1));
        if (m)
            hash.bytes(m->data(), m->size() * sizeof(int));
        return true;
    }
    // Only a tag is recorded, so the digest shows how many clears happened and where they fall
    // among the builds.
    void clearData() override { hash.text("clear"); }
    Hash hash;
    zv_Palette ownPalette;
};

// Hashes counts and face type first, then positions, vertex normals and face normals as raw bytes.
// Indices, edges (with their count) and face material IDs follow. Last come the palette size and
// each material. A null palette slot adds nothing, though the palette size still counts it.
void hashSet(Hash& h, const zv_IndexFaceSet& set)
{
    h.value(set.getPosSize());
    h.value(set.getFaceSize());
    h.value(set.getFaceType());
    for (const auto* array : {&set.getPosArray(), &set.getVertexNormalArray(), &set.getFaceNormalArray()})
        for (const zv_FVector& v : *array)
            h.bytes(&v, sizeof v);
    h.bytes(set.getIndexArray().data(), set.getIndexArray().size() * sizeof(int));
    h.value(set.getEdgeArray().size());
    h.bytes(set.getEdgeArray().data(), set.getEdgeArray().size() * sizeof(int));
    h.bytes(set.getFaceMaterialIDArray().data(), set.getFaceMaterialIDArray().size() * sizeof(int));
    h.value(set.getPaletteSize());
    for (int i = 0; i < set.getPaletteSize(); ++i)
        if (const zv_Material* m = set.getMaterial(i))
            h.material(*m);
}

// One output line. Its hash is the final digest of one read.
struct Line
{
    std::string reader;
    std::string file;
    uint64_t hash;
};

// Filled in call order, which is also print order, so two runs' outputs line up for diff.
std::vector<Line> lines;

void record(const std::string& reader, const std::string& file, const Hash& h)
{
    lines.push_back({reader, file, h.h});
}

// Each read gets a fresh target and reader, so nothing carries from one read to the next. The
// read's return is hashed after everything the builder received during it. A failed read that
// built the same data therefore prints differently from a successful one.
template <class Reader, class Read>
void runParser(const std::string& name, const std::string& file, Read read)
{
    RecordingTarget target;
    Reader reader;
    reader.setMeshData(&target);
    const bool ok = read(reader, file);
    target.hash.value(ok);
    record(name, file, target.hash);
}

// Every file goes to every reader whatever its extension, so each reader also meets other formats
// and broken input. Each option combination has its own reader name, and the call order is fixed.
void runFormatReaders(const std::string& file)
{
    for (bool merge : {false, true})
        runParser<zv_STLParser>(
            merge ? "stl-merge" : "stl", file,
            [&](zv_STLParser& r, const std::string& f) { return r.readSTLFile(f, merge, 0.5); });
    for (bool merge : {false, true})
        runParser<zv_DXFParser>(
            merge ? "dxf-merge" : "dxf", file,
            [&](zv_DXFParser& r, const std::string& f) { return r.readDXFFile(f, merge); });
    runParser<zv_SMFParser>("smf", file,
                            [](zv_SMFParser& r, const std::string& f) { return r.readSMFFile(f); });
    runParser<zv_HRCParser>("hrc", file,
                            [](zv_HRCParser& r, const std::string& f) { return r.readHRCFile(f); });
    for (bool flag : {false, true})
        runParser<zv_RDSParser>(flag ? "rds-1" : "rds", file, [&](zv_RDSParser& r, const std::string& f) {
            return r.readRDSFile(f, flag);
        });
    runParser<zv_SRFParser>("srf", file,
                            [](zv_SRFParser& r, const std::string& f) { return r.readSRFFile(f); });
    // The low two bits of mode are the two flags. For example, mode 1 passes true, false and mode
    // 2 passes false, true; the lines are named vrml-0 to vrml-3.
    for (int mode = 0; mode < 4; ++mode)
        runParser<zv_VRMLParser>("vrml-" + std::to_string(mode), file,
                                 [&](zv_VRMLParser& r, const std::string& f) {
                                     return r.readVRMLFile(f, (mode & 1) != 0, (mode & 2) != 0);
                                 });
    // The index face set fronts, which build the set itself.
    for (bool merge : {false, true}) {
        // No builder is involved here. The digest holds the front's return and then the set's
        // whole final state.
        zv_IndexFaceSet set;
        Hash h;
        h.value(set.readSTLFile(file, merge, 0.0));
        hashSet(h, set);
        record(merge ? "ifs-stl-merge" : "ifs-stl", file, h);
    }
    {
        zv_IndexFaceSet set;
        Hash h;
        h.value(set.readDXFFile(file, true));
        hashSet(h, set);
        record("ifs-dxf-merge", file, h);
    }
}

// Binary mode keeps CR bytes, so variants and objectNames see the file exactly as stored.
std::string readAll(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The names of the Object chunks of a Metasequoia text, and two names no file has.
std::vector<std::string> objectNames(const std::string& text)
{
    // The list starts with two fixed entries, so a file with no Object chunk is still read twice.
    std::vector<std::string> names = {"", "no such object"};
    size_t pos = 0;
    // pos skips the 8 characters of the marker, and the name runs to the next quote. An unclosed
    // quote ends the scan. Repeated names stay in the list and are read again.
    while ((pos = text.find("Object \"", pos)) != std::string::npos) {
        pos += 8;
        const size_t close = text.find('"', pos);
        if (close == std::string::npos)
            break;
        names.push_back(text.substr(pos, close - pos));
    }
    return names;
}

// Walks from the root with getNextNode until it returns null. Each node's object is treated as a
// zv_MQOChunk, and nodes without one add only their name.
void hashChunks(Hash& h, const zv_Tree* tree)
{
    for (zv_TreeData* node = tree->getRoot(); node; node = tree->getNextNode(node)) {
        h.text(node->getName());
        if (const zv_MQOChunk* chunk = static_cast<const zv_MQOChunk*>(node->getObject())) {
            h.text(chunk->name);
            h.text(chunk->argument);
        }
    }
}

// For each name there are six builder reads (material IDs -1, 0, 1, each with UV splitting on and
// off) and one index face set read.
void runMQO(const std::string& file)
{
    const std::string text = readAll(file);
    for (const std::string& name : objectNames(text)) {
        for (int materialID : {-1, 0, 1}) {
            for (bool split : {true, false}) {
                RecordingTarget target;
                zv_MQOParser parser;
                parser.setMeshData(&target);
                parser.setUVSplitMode(split);
                Hash& h = target.hash;
                // The builder calls made during the read are already in h. The return is appended
                // after them, then the parser's lists follow.
                h.value(parser.readMQOFile(file, name, materialID, 1));
                for (const zv_Vector& v : parser.getUsedVertices())
                    h.vec(v);
                h.bytes(parser.getTriangles().data(), parser.getTriangles().size() * sizeof(int));
                h.bytes(parser.getMaterialIDs().data(), parser.getMaterialIDs().size() * sizeof(int));
                for (const zv_TexCoord& c : parser.getTriangleCoords()) {
                    h.value(c.s);
                    h.value(c.t);
                }
                // Triangle count is the index count divided by 3: 12 indices give 4 triangles,
                // each with one hasCoords answer.
                for (int t = 0; t < static_cast<int>(parser.getTriangles().size() / 3); ++t)
                    h.value(parser.hasCoords(t));
                for (const zv_Material& m : parser.getMaterials())
                    h.material(m);
                for (int i = 0; i < target.getPaletteSize(); ++i)
                    h.material(*target.getMaterial(i));
                for (const std::vector<int>& c : parser.getCopies())
                    h.bytes(c.data(), c.size() * sizeof(int));
                hashChunks(h, parser.getChunkTree());
                // Gives names such as "mqo/part0/-1/split" and "mqo/part0/1". The split mode only
                // shows as a suffix when it is on.
                record("mqo/" + name + "/" + std::to_string(materialID) + (split ? "/split" : ""), file, h);
            }
        }
        zv_IndexFaceSet set;
        Hash h;
        h.value(set.readMQOFile(file, name, true, true, true));
        hashSet(h, set);
        record("ifs-mqo/" + name, file, h);
    }
}

// Binary mode writes CR, LF and zero bytes exactly as given.
void write(const fs::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Variants of a sample's text that stress line and number scanning.
std::vector<std::pair<std::string, std::string>> variants(const std::string& text)
{
    std::vector<std::pair<std::string, std::string>> v;
    // A CR goes before every LF, even one that already follows a CR, so "a\r\nb" becomes
    // "a\r\r\nb".
    std::string crlf;
    for (char c : text) {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    v.emplace_back("crlf", crlf);
    // Only ASCII a to z change; digits, signs and other bytes stay as they are.
    std::string upper = text;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    v.emplace_back("upper", upper);
    // Keeps the first size / 2 bytes: 101 bytes keep 50, and an empty text gives an empty variant.
    v.emplace_back("half", text.substr(0, text.size() / 2));
    if (text.size() > 7)
        v.emplace_back("cut7", text.substr(0, text.size() - 7));
    if (!text.empty() && text.back() == '\n')
        v.emplace_back("nolf", text.substr(0, text.size() - 1));
    // Lines joined into overlong ones: every fifth line break becomes blanks.
    std::string joined = text;
    // count rises only on LF. Breaks 5, 10, 15 and so on stay, and the four before each become
    // spaces, so every five lines become one.
    int count = 0;
    for (char& c : joined)
        if (c == '\n' && ++count % 5 != 0)
            c = ' ';
    v.emplace_back("joined", joined);
    // Single bytes replaced at fixed places.
    const char replacements[] = {'\n', ' ', '-',  '.', 'e', '0', '9',  '{',
                                 '}',  '"', '\0', 'x', '+', ',', '\r', '\t'};
    // A fixed seed with shift steps 13, 17, 5 makes every run mutate the same places with the same
    // bytes. The seed carries over between mutants, so each of the 24 gets 8 new draws. The
    // empty-text guard keeps the modulo below away from zero.
    uint32_t seed = 2463534242u;
    for (int m = 0; m < 24 && !text.empty(); ++m) {
        std::string mutated = text;
        for (int k = 0; k < 8; ++k) {
            seed ^= seed << 13;
            seed ^= seed >> 17;
            seed ^= seed << 5;
            // The place comes from the seed modulo the length, the byte from higher bits modulo
            // 16. A draw can hit a place twice or restore its byte, so a mutant may differ in
            // fewer than 8 places.
            mutated[seed % mutated.size()] = replacements[(seed >> 8) % sizeof replacements];
        }
        v.emplace_back("mut" + std::to_string(m), mutated);
    }
    return v;
}

// Numbers as files may write them, good and bad.
const char* const kNumbers[] = {
    "1",
    "-2.5",
    "+3.25",
    ".5",
    "-.5e-3",
    "5.",
    "1e5",
    "1E+05",
    "1e",
    "1e+",
    "0x1p3",
    "0X10",
    "inf",
    "-Infinity",
    "nan",
    "NaN(1)",
    "1e400",
    "-1e400",
    "1e-400",
    "4.9e-324",
    "2.2250738585072011e-308",
    "1.5abc",
    "--1",
    "1,5",
    "00012.50",
    "0.1000000000000000055511151231257827",
    "123456789012345678901234567890",
    "-0",
    "",
    "\t7",
    "9.9.9",
    "1e-5x",
    "0e0",
    "0.000001",
    "17976931348623157081452742373170435679807056752584499659891747680315726078002853876058955863276687817154"
    "04589535143824642343213268894641827684675467035375169860499105765512820762454900903893289440758685084551"
    "33942304583236903222948165808559332123348274797826204144723168738177180919299881250404026184124858368."
    "5"};

// Each record takes three list entries: a at i, b at the next, c seven on, all wrapping. With the
// 35 entries, i = 34 takes a as the long number, b as "1" and c as "1e5".
std::string numberFiles(const fs::path& dir)
{
    std::string stl = "solid numbers\n";
    std::string dxf = "0\nSECTION\n2\nENTITIES\n";
    std::string smf;
    const int n = static_cast<int>(sizeof kNumbers / sizeof kNumbers[0]);
    for (int i = 0; i < n; ++i) {
        const char* a = kNumbers[i];
        const char* b = kNumbers[(i + 1) % n];
        const char* c = kNumbers[(i + 7) % n];
        // The first vertex has all three numbers. The second is a fixed point with a in the
        // middle. The third has a capital keyword, a tab and only two numbers joined by a comma.
        stl += std::string(" facet normal 0 0 1\n  outer loop\n   vertex ") + a + " " + b + " " + c +
               "\n   vertex 1 " + a + " 0\n   VERTEX\t" + c + "," + b + "\n  endloop\n endfacet\n";
        dxf += std::string("0\n3DFACE\n8\n0\n10\n") + a + "\n20\n" + b + "\n30\n" + c + "\n11\n1\n21\n" + a +
               "\n31\n0\n12\n" + b + "\n22\n1\n32\n" + c + "\n13\n" + c + "\n23\n1\n33\n" + a + "\n";
        smf += std::string("v ") + a + " " + b + " " + c + "\n";
    }
    // Refers to a negative index and to vertex 99, beyond the 35 vertices written.
    smf += "f 1 2 3\nf 2 3 4\nf -1 2 3\nf 1 2 99\n";
    // Group codes in unusual forms.
    for (const char* code : {" 10", "10 ", "010", "+10", "10.0", "\t20\t", "31,", "{13}", "0 0", "10 20",
                             "3 30", "33x", "1e1", "-10", "12\r", " 0 ", "999999999999", "0x0A"})
        dxf += std::string("0\n3dFace\n10\n1\n20\n2\n30\n3\n") + code +
               "\n7.5\n11\n4\n21\n5\n31\n6\n12\n7\n22\n8\n32\n9\n";
    // Each unusual group code above stands where a code would follow the 30 value, with 7.5 as its
    // value, inside a mixed-case 3dFace entity.
    dxf += "0\nEOF\n";
    stl += "endsolid\n";
    write(dir / "numbers.stl", stl);
    write(dir / "numbers.dxf", dxf);
    write(dir / "numbers.smf", smf);
    // Keywords inside other words, and a header test that succeeds late.
    write(dir / "keywords.stl",
          "xxSOLIDxx\nfacet\nOuTeR\nvertexvertex 1 2 3\nvertex 4 5 6 7\n vertex\n vertex 8\n"
          "endloopy\nouterloop\nvertex 1 1 1\nvertex 2 2 2\nvertex 3 3 3\nendloop");
    // Starts with a 999 line whose text holds the word 3dface and stray coordinate codes, before
    // the real 3DFACE entity.
    write(dir / "late.dxf",
          "999\ncomment 3dface\n10\n1\n20\n2\n30\n3\n0\n3DFACE\n10\n1\n20\n2\n30\n3\n11\n0\n21\n0\n"
          "31\n0\n12\n5\n22\n5\n32\n5\n0\nEOF\n");
    // The file opens directly on a 3DFACE with no SECTION, and gives code 21 after 10 where 20
    // would come.
    write(dir / "badhead.dxf", "0\n3DFACE\n10\n1\n21\n2\n30\n3\n0\nEOF\n");
    // Long lines around the readers' line limits.
    for (int len : {250, 253, 254, 255, 498, 499, 500, 502, 503, 508, 509, 510, 511, 512, 1020, 1021, 3000}) {
        // Each pad length is used in two files. The first has a 600-character solid name and pads
        // before a keyword, after one, between numbers and before endloop. The "b" file pads only
        // the final endloop.
        const std::string pad(static_cast<size_t>(len), ' ');
        const std::string stlText = "solid " + std::string(600, 'a') + "\nouter loop\n" + pad +
                                    "vertex 1 2 3\nvertex " + pad + "4 5 6\nvertex 7 8 " + pad + "9\n" + pad +
                                    "endloop\n";
        write(dir / ("long" + std::to_string(len) + ".stl"), stlText);
        const std::string tail = pad + "endloop\n";
        write(dir / ("long" + std::to_string(len) + "b.stl"),
              "solid\nouter loop\nvertex 1 2 3\nvertex 4 5 6\nvertex 7 8 9\n" + tail);
    }
    // The first face has only three coordinates. Each later face puts len blanks before its 10
    // code and a value of len sevens after 20.
    std::string longDxf = "0\n3DFACE\n10\n1\n20\n2\n30\n3\n";
    for (int len : {250, 254, 255, 508, 509, 510, 511, 1021})
        longDxf += "0\n3DFACE\n" + std::string(static_cast<size_t>(len), ' ') + "10\n1.5\n20\n" +
                   std::string(static_cast<size_t>(len), '7') + "\n30\n3\n";
    longDxf += "0\nEOF\n";
    write(dir / "long.dxf", longDxf);
    // Zero bytes and bare CRs.
    write(dir / "zero.stl",
          std::string("solid\nouter loop\nvertex 1\0 2 3\nvertex 4 5 6\r\rvertex 7 8 9\nendloop\n", 64));
    // Uses only CR as the line end, with no LF anywhere.
    write(dir / "cr.stl", "solid x\router loop\rvertex 1 2 3\rvertex 4 5 6\rvertex 7 8 9\rendloop\r");
    write(dir / "empty.stl", "");
    return dir.string();
}

} // namespace

// Fixtures come from the first argument, or else from ZV_FIXTURES_DIR. The temporary folder name
// holds the process ID, so runs at the same time get separate folders.
int main(int argc, char** argv)
{
    const fs::path fixtures = argc > 1 ? fs::path(argv[1]) : fs::path(ZV_FIXTURES_DIR);
    const fs::path temp = fs::temp_directory_path() / ("zv_reader_digest_" + std::to_string(::getpid()));
    fs::create_directories(temp);

    std::vector<fs::path> samples;
    // Only these six folders are searched, each recursively, and missing ones are skipped. Sorting
    // makes the order independent of how the directory is iterated.
    for (const char* folder : {"stl", "dxf", "smf", "srf", "wrl", "mqo"}) {
        if (!fs::exists(fixtures / folder))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(fixtures / folder))
            if (entry.is_regular_file())
                samples.push_back(entry.path());
    }
    std::sort(samples.begin(), samples.end());

    numberFiles(temp);
    int made = 0;
    // Variants are named by the sample's position among non-image samples plus the variant name,
    // keeping the sample's extension. The third such sample gives 2_crlf, 2_half and so on.
    for (const fs::path& sample : samples) {
        const std::string ext = sample.extension().string();
        if (ext == ".png" || ext == ".jpg")
            continue;
        const std::string text = readAll(sample.string());
        for (const auto& variant : variants(text))
            write(temp / (std::to_string(made) + "_" + variant.first + ext), variant.second);
        ++made;
    }
    // The folder itself, a missing file.
    std::vector<fs::path> files = samples;
    // Only the generated part is sorted, after the samples, because directory_iterator order is
    // unspecified. The samples keep their own sorted order in front.
    for (const auto& entry : fs::directory_iterator(temp))
        files.push_back(entry.path());
    std::sort(files.begin() + static_cast<long>(samples.size()), files.end());
    files.push_back(temp);
    files.push_back(temp / "missing.stl");

    // Images are skipped. Every other path goes to all format readers, and only an extension of
    // .mqo, in any case, also gets the Metasequoia reads.
    for (const fs::path& file : files) {
        const std::string ext = file.extension().string();
        if (ext == ".png" || ext == ".jpg")
            continue;
        runFormatReaders(file.string());
        std::string lower = ext;
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lower == ".mqo")
            runMQO(file.string());
    }
    // The folder is removed before printing, which is safe because lines hold only strings and
    // hashes.
    fs::remove_all(temp);

    for (const Line& l : lines) {
        // Names inside the temporary folder are printed without it, so runs compare.
        std::string name = l.file;
        // A path starting with the folder's path has that prefix replaced, so "<temp>/numbers.dxf"
        // prints the same whatever the process ID was.
        if (name.compare(0, temp.string().size(), temp.string()) == 0)
            name = "<temp>" + name.substr(temp.string().size());
        // The hash prints as 16 zero-padded hex digits, followed by the reader and the file name.
        std::printf("%016llx %s %s\n", static_cast<unsigned long long>(l.hash), l.reader.c_str(),
                    name.c_str());
    }
    // The count goes to stderr, so stdout holds only the lines to diff.
    std::fprintf(stderr, "%zu reads\n", lines.size());
    return 0;
}
