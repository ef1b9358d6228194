/*
 * Saves and loads a half-edge solid's store and a material palette, as text (mode 0) or binary
 * (mode 1). zv_FileOutput writes a header, then the record counts, every vertex, half, edge and
 * loop record in table order, and each ID admin's free list. zv_FileInput finds the mode from the
 * first bytes, checks the counts against the bytes left, empties and resizes the store, reads the
 * records by ID and erases the free IDs. Palette files hold a colour ID and a count, then a
 * default material followed by each material. Both sides must use the same sizeMode, because the
 * file does not record it.
 */
#include "zv_data_file.h"

#include <cstdint>
#include <cstring>

#include "zv_database.h"
#include "zv_error.h"
#include "zv_material.h"
#include "zv_palette.h"
#include "zv_platform_file.h"

namespace {

// Binary files begin with this int; detectMode compares the file's first int with it to choose
// binary mode.
const int kMagic = 0x0556B00B;
// These values are written in both header forms, but readHeader does not compare them.
const int kVersion[3] = {2, 0, 1};
const char* const kTextMagic = "$ZV_DATA_FILE$";
// These are the tag lines of the four free-list sections, in the same vertex, half, edge, loop
// order as the admins arrays.
const char* const kAdminNames[4] = {"vadmin", "hadmin", "eadmin", "ladmin"};

template <class T> int idOf(const T* element)
{
    return element ? element->getID() : -1;
}

// A link as written: the linked element's ID, -1 for none. A free record (ID -1) keeps the
// stale links of the element it held; they are written empty, so that reading it back
// cannot reattach halves that live elements own now.
template <class R, class T> int linkOf(const R* record, const T* element)
{
    // Example: a free half still pointing at vertex 7 writes -1, not 7.
    return record->getID() == -1 ? -1 : idOf(element);
}

// Bytes from the stream's position to its end; -1 when the stream cannot tell (a pipe).
int64_t remainingBytes(FILE* fp)
{
    // The position is saved so it can be restored after seeking to the end; the reader must
    // continue from the same place. Example: here 100 and end 350 gives 250.
    const long here = ftell(fp);
    if (here < 0 || fseek(fp, 0, SEEK_END) != 0)
        return -1;
    const long end = ftell(fp);
    // A failed restore also answers -1, so the stream is never left at its end by a caller that
    // trusts the result.
    if (fseek(fp, here, SEEK_SET) != 0 || end < here)
        return -1;
    return end - here;
}

// Whether count records of at least recordBytes each can still be in the stream.
bool fits(FILE* fp, int64_t count, int64_t recordBytes)
{
    if (count < 0)
        return false;
    const int64_t left = remainingBytes(fp);
    // An unknown remainder lets the count through, and truncation is then caught by the reads
    // themselves. int64_t keeps count * recordBytes from overflowing for large int counts.
    return left < 0 || count * recordBytes <= left;
}

// The next text line, which must end in a line break: the writer ends every line, so a
// line without one is a file cut short (its last number may have lost digits).
bool completeLine(FILE* fp, std::string* line)
{
    // getLine must keep the line break for this test, and an empty result counts as failure.
    return zv_ParserBase::getLine(fp, line) && !line->empty() && line->back() == '\n';
}

// The next complete text line with its first word taken off into word.
bool taggedLine(FILE* fp, std::string* word, std::string* rest)
{
    if (!completeLine(fp, rest))
        return false;
    *word = zv_ParserBase::popWord(rest, "");
    return true;
}

// A text field counts at least two bytes (a character and a separator).
const int64_t kTextFieldBytes = 2;

void report(int code, const char* message)
{
    // Every reading error is reported under the same class and method names, and only the code and
    // message differ.
    zv_PutError("zv_FileInput", "GetElem", code, message);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Writing

zv_FileOutput::zv_FileOutput() : dataBase(nullptr), palette(nullptr), sizeMode(1) {}

zv_FileOutput::~zv_FileOutput() = default;

bool zv_FileOutput::writeDataFile(std::string fileName, int mode)
{
    return writeFile(fileName, mode, false);
}

bool zv_FileOutput::writePaletteFile(std::string fileName, int mode)
{
    return writeFile(fileName, mode, true);
}

bool zv_FileOutput::writeFile(const std::string& fileName, int mode, bool paletteFile)
{
    // 0 selects text and 1 selects binary; anything else is refused before the file is created.
    if (mode != 0 && mode != 1)
        return false;
    // A palette file needs a palette and a data file needs a store; nothing is opened without it.
    if (paletteFile ? !palette : !dataBase)
        return false;
    FILE* fp = fopen(fileName.c_str(), mode == 0 ? "w" : "wb");
    if (!fp)
        return false;
    bool ok;
    if (mode == 0) {
        // The text header is two lines: the magic line, then the version line that readHeader
        // skips.
        ok = fprintf(fp, "%s\n", kTextMagic) > 0 &&
             fprintf(fp, "$VER: %d %d %d $\n", kVersion[0], kVersion[1], kVersion[2]) > 0;
    } else {
        const int header[4] = {kMagic, kVersion[0], kVersion[1], kVersion[2]};
        // The binary header is four ints, the magic and the three version numbers, which
        // readHeader reads as a block.
        ok = writeIntData(header, 4, fp);
    }
    // The body is written only when the header succeeded.
    ok = ok && (paletteFile ? writePaletteStream(fp, mode) : writeDataStream(fp, mode));
    // fclose runs even after a failed write, so the file is always closed; a failing close, which
    // can surface buffered write errors, also fails the call.
    return fclose(fp) == 0 && ok;
}

bool zv_FileOutput::writeDataStream(FILE* fp, int mode)
{
    if (!fp || !dataBase || (mode != 0 && mode != 1))
        return false;
    const bool ok = mode == 0 ? writeTextData(fp) : writeBinaryData(fp);
    // The flush and error checks catch failures that the unchecked fprintf calls in writeTextData
    // let pass.
    return ok && fflush(fp) == 0 && !ferror(fp);
}

bool zv_FileOutput::writeTextData(FILE* fp)
{
    zv_DataBase* db = dataBase;
    // Table sizes include free records, so every slot is written and IDs stay equal to table
    // position plus one.
    const int V = db->getVertexTableSize(), H = db->getHalfTableSize(), E = db->getEdgeTableSize(),
              L = db->getLoopTableSize();
    // With sizeMode 1 each vertex line gains a draw size and each edge line a width.
    const bool sizes = sizeMode == 1;
    fprintf(fp, "num\t%d\t%d\t%d\t%d\n", V, H, E, L);
    fprintf(fp, "vData\n");
    for (int i = 0; i < V; i++) {
        const zv_Vertex* v = db->getVertexRecord(i);
        const zv_Vector p = v->getPosition();
        // The vertex line holds ID, material ID, material mode, one-half link, then x y z.
        fprintf(fp, "\tv\t%d\t%d\t%d\t%d\t%g %g %g", v->getID(), v->getMaterialID(), v->getMaterialMode(),
                linkOf(v, v->getOneHalf()), p.x, p.y, p.z);
        if (sizes)
            fprintf(fp, " %g", v->getDrawSize());
        fprintf(fp, "\n");
    }
    fprintf(fp, "hData\n");
    for (int i = 0; i < H; i++) {
        const zv_Half* h = db->getHalfRecord(i);
        // The half line holds ID, vertex, next half, previous half and parent loop.
        fprintf(fp, "\th\t%d\t%d\t%d\t%d\t%d\n", h->getID(), linkOf(h, h->getVertex()),
                linkOf(h, h->getNextHalf()), linkOf(h, h->getPrevHalf()), linkOf(h, h->getParentLoop()));
    }
    fprintf(fp, "eData\n");
    for (int i = 0; i < E; i++) {
        const zv_Edge* e = db->getEdgeRecord(i);
        fprintf(fp, "\te\t%d\t%d\t%d\t%d\t%d", e->getID(), e->getMaterialID(), e->getMaterialMode(),
                linkOf(e, e->getLeftHalf()), linkOf(e, e->getRightHalf()));
        if (sizes)
            fprintf(fp, " %g", e->getDrawWidth());
        fprintf(fp, "\n");
    }
    fprintf(fp, "lData\n");
    for (int i = 0; i < L; i++) {
        const zv_Loop* l = db->getLoopRecord(i);
        fprintf(fp, "\tl\t%d\t%d\t%d\t%d\n", l->getID(), l->getMaterialID(), l->getMaterialMode(),
                linkOf(l, l->getOneHalf()));
    }
    zv_IDAdmin* admins[4] = {&db->getVertexAdmin(), &db->getHalfAdmin(), &db->getEdgeAdmin(),
                             &db->getLoopAdmin()};
    for (int a = 0; a < 4; a++) {
        fprintf(fp, "%s\n", kAdminNames[a]);
        // The free count and the flag size come first, then each free ID on its own line;
        // readFreeIDs uses only the count.
        fprintf(fp, "\t%d\t%d\n", admins[a]->getFreeSize(), admins[a]->getFlagSize());
        for (int id : admins[a]->getFreeList())
            fprintf(fp, "\t\t%d\n", id);
    }
    // Only the stream's error flag decides the result, because the individual fprintf results are
    // not checked.
    return !ferror(fp);
}

bool zv_FileOutput::writeBinaryData(FILE* fp)
{
    zv_DataBase* db = dataBase;
    // The fifth int is always 0 here; readDataStream reads it but does not use it.
    const int counts[5] = {db->getVertexTableSize(), db->getHalfTableSize(), db->getEdgeTableSize(),
                           db->getLoopTableSize(), 0};
    const bool sizes = sizeMode == 1;
    bool ok = writeIntData(counts, 5, fp);
    // Binary records carry no ID, so the place in the section is the ID. A vertex takes 3 ints and
    // 3 or 4 doubles, which is 36 or 44 bytes and matches readDataStream's size check.
    for (int i = 0; ok && i < counts[0]; i++) {
        const zv_Vertex* v = db->getVertexRecord(i);
        const int ints[3] = {v->getMaterialID(), v->getMaterialMode(), linkOf(v, v->getOneHalf())};
        const zv_Vector p = v->getPosition();
        const double values[4] = {p.x, p.y, p.z, v->getDrawSize()};
        ok = writeIntData(ints, 3, fp) && writeDoubleData(values, sizes ? 4 : 3, fp);
    }
    for (int i = 0; ok && i < counts[1]; i++) {
        const zv_Half* h = db->getHalfRecord(i);
        const int ints[4] = {linkOf(h, h->getVertex()), linkOf(h, h->getNextHalf()),
                             linkOf(h, h->getPrevHalf()), linkOf(h, h->getParentLoop())};
        // A half takes 4 ints, 16 bytes.
        ok = writeIntData(ints, 4, fp);
    }
    for (int i = 0; ok && i < counts[2]; i++) {
        const zv_Edge* e = db->getEdgeRecord(i);
        const int ints[4] = {e->getMaterialID(), e->getMaterialMode(), linkOf(e, e->getLeftHalf()),
                             linkOf(e, e->getRightHalf())};
        const double width = e->getDrawWidth();
        // An edge takes 16 bytes of ints and 8 more for the width when sizes are on.
        ok = writeIntData(ints, 4, fp) && (!sizes || writeDoubleData(&width, 1, fp));
    }
    for (int i = 0; ok && i < counts[3]; i++) {
        const zv_Loop* l = db->getLoopRecord(i);
        const int ints[3] = {l->getMaterialID(), l->getMaterialMode(), linkOf(l, l->getOneHalf())};
        // A loop takes 3 ints, 12 bytes.
        ok = writeIntData(ints, 3, fp);
    }
    zv_IDAdmin* admins[4] = {&db->getVertexAdmin(), &db->getHalfAdmin(), &db->getEdgeAdmin(),
                             &db->getLoopAdmin()};
    for (int a = 0; ok && a < 4; a++) {
        const int head[2] = {admins[a]->getFreeSize(), admins[a]->getFlagSize()};
        ok = writeIntData(head, 2, fp);
        for (int id : admins[a]->getFreeList())
            ok = ok && writeIntData(&id, 1, fp);
    }
    return ok;
}

bool zv_FileOutput::writePaletteStream(FILE* fp, int mode)
{
    if (!fp || !palette || (mode != 0 && mode != 1))
        return false;
    const std::vector<zv_Material>& materials = *palette->getMaterialVector();
    const int count = static_cast<int>(materials.size());
    // A default material is written ahead of the palette's own, and the reader reads it and drops
    // it.
    const zv_Material first;
    bool ok = true;
    if (mode == 0) {
        fprintf(fp, "mat\t%d\t%d\n", palette->getColorID(), count);
        // Starting at -1 writes count + 1 records, the default one first.
        for (int i = -1; i < count; i++) {
            const zv_Material& m = i < 0 ? first : materials[static_cast<size_t>(i)];
            const zv_Color* colors[4] = {m.getAmbient(), m.getDiffuse(), m.getSpecular(), m.getEmission()};
            const char* const names[4] = {"amb", "diff", "spec", "emis"};
            // Each text record is six lines, alpha, four colours and shininess, matching
            // readMaterial's 1, 3, 3, 3, 3, 1 numbers per line.
            fprintf(fp, "\talpha\t%g\n", m.getAlpha());
            for (int c = 0; c < 4; c++)
                fprintf(fp, "\t%s\t%g\t%g\t%g\n", names[c], colors[c]->getR(), colors[c]->getG(),
                        colors[c]->getB());
            fprintf(fp, "\tshini\t%g\n", m.getShininess());
        }
    } else {
        const int head[2] = {palette->getColorID(), count};
        ok = writeIntData(head, 2, fp);
        for (int i = -1; ok && i < count; i++) {
            const zv_Material& m = i < 0 ? first : materials[static_cast<size_t>(i)];
            const zv_Color* colors[4] = {m.getAmbient(), m.getDiffuse(), m.getSpecular(), m.getEmission()};
            // 14 floats are 56 bytes: alpha at 0, ambient at 1..3, diffuse 4..6, specular 7..9,
            // emission 10..12 and shininess at 13, the same layout readMaterial unpacks.
            float values[14];
            values[0] = m.getAlpha();
            for (int c = 0; c < 4; c++) {
                values[1 + 3 * c] = colors[c]->getR();
                values[2 + 3 * c] = colors[c]->getG();
                values[3 + 3 * c] = colors[c]->getB();
            }
            values[13] = m.getShininess();
            ok = writeFloatData(values, 14, fp);
        }
    }
    return ok && fflush(fp) == 0 && !ferror(fp);
}

// ---------------------------------------------------------------------------------------
// Reading

zv_FileInput::zv_FileInput() : dataBase(nullptr), palette(nullptr), sizeMode(1) {}

zv_FileInput::~zv_FileInput() = default;

int zv_FileInput::detectMode(const std::string& fileName)
{
    FILE* fp = zv_OpenRegularFile(fileName, "rb");
    if (!fp)
        return -1;
    int magic = 0;
    // A file too short to hold one int is rejected in either mode.
    const bool read = readIntData(&magic, 1, fp);
    fclose(fp);
    if (!read)
        return -1;
    // A binary match is tried first; otherwise the file is reopened in text mode.
    if (magic == kMagic)
        return 1;
    fp = zv_OpenRegularFile(fileName, "r");
    if (!fp)
        return -1;
    // There is room for the 14 magic characters plus the terminator; fgets stops at 14 characters.
    char text[15] = {0};
    const bool line = fgets(text, sizeof(text), fp) != nullptr;
    fclose(fp);
    if (!line)
        return -1;
    // A line end, bare or CR LF, is cut off before comparing.
    text[strcspn(text, "\r\n")] = '\0';
    return strcmp(text, kTextMagic) == 0 ? 0 : -1;
}

bool zv_FileInput::readDataFile(std::string fileName)
{
    return readFile(fileName, false);
}

bool zv_FileInput::readPaletteFile(std::string fileName)
{
    return readFile(fileName, true);
}

bool zv_FileInput::readFile(const std::string& fileName, bool paletteFile)
{
    const int mode = detectMode(fileName);
    if (mode < 0)
        return false;
    // The file is reopened in the detected mode, and the header is read again from the start by
    // readHeader.
    FILE* fp = zv_OpenRegularFile(fileName, mode == 0 ? "r" : "rb");
    if (!fp)
        return false;
    const bool ok =
        readHeader(fp, mode) && (paletteFile ? readPaletteStream(fp, mode) : readDataStream(fp, mode));
    fclose(fp);
    return ok;
}

bool zv_FileInput::readHeader(FILE* fp, int mode)
{
    if (mode == 1) {
        int header[4];
        // Only the presence of the four ints matters; their values are not checked here.
        return readIntData(header, 4, fp);
    }
    // The magic line, then "$VER: a b c $"; the version is not compared with anything.
    std::string line;
    return completeLine(fp, &line) && completeLine(fp, &line);
}

bool zv_FileInput::readDataStream(FILE* fp, int mode)
{
    if (!fp || !dataBase || (mode != 0 && mode != 1))
        return false;
    int counts[5] = {0, 0, 0, 0, 0};
    if (mode == 0) {
        std::string word, rest;
        // The count line's leading word is taken off but not compared.
        if (!taggedLine(fp, &word, &rest) ||
            sscanf(rest.c_str(), "%d%d%d%d", &counts[0], &counts[1], &counts[2], &counts[3]) != 4)
            return false;
    } else if (!readIntData(counts, 5, fp)) {
        return false;
    }
    // Every record needs its bytes in the stream: a count the data cannot hold is refused
    // before anything is allocated.
    for (int i = 0; i < 4; i++)
        if (counts[i] < 0 || counts[i] > zv_DataBase::maxResizeCount)
            return false;
    const int64_t V = counts[0], H = counts[1], E = counts[2], L = counts[3];
    const int64_t size = sizeMode == 1 ? 1 : 0;
    // Each record's minimum size must fit in the stream. In binary the sizes are vertex 36 + 8,
    // half 16, edge 16 + 8 and loop 12 bytes; in text they are 8, 6, 6 and 5 fields of 2 bytes,
    // plus one field each for vertex and edge sizes. Example, binary with sizes: V 10, H 40, E 20,
    // L 12 needs 440 + 640 + 480 + 144 = 1704 bytes.
    const int64_t needed = mode == 1 ? V * (36 + 8 * size) + H * 16 + E * (16 + 8 * size) + L * 12
                                     : kTextFieldBytes * (V * (8 + size) + H * 6 + E * (6 + size) + L * 5);
    if (!fits(fp, needed, 1))
        return false;
    // Records kept from an earlier content would keep links the file does not set (a skipped
    // edge, a half no edge claims) into records the new sizes drop: start from an empty store.
    dataBase->AllClear();
    // From here on a failure leaves the store cleared, not holding its earlier content.
    if (!dataBase->Resize(counts[0], counts[1], counts[2], counts[3]))
        return false;
    // Free IDs are erased only after all records are read, so each record can first be filled by
    // its ID.
    if (!GetElem(fp, mode) || !readFreeIDs(fp, mode))
        return false;
    // A free edge record read after a live one may have claimed the live edge's halves:
    // the live edges own their halves in the end.
    for (int k = 1; k <= counts[2]; k++) {
        // An ID that yields no edge is skipped.
        zv_Edge* e = dataBase->EGet(k);
        if (!e)
            continue;
        if (e->getLeftHalf())
            e->getLeftHalf()->setParentEdge(e);
        if (e->getRightHalf())
            e->getRightHalf()->setParentEdge(e);
    }
    return true;
}

bool zv_FileInput::GetElem(FILE* fp, int mode)
{
    if (!fp || !dataBase || (mode != 0 && mode != 1))
        return false;
    // Each section names its text tag, its record count and reader, and the error codes, tagCode
    // for a bad tag and tagCode + 1 for a bad record: vertex 1/2, half 3/4, edge 5/6, loop 7/8.
    struct Section
    {
        const char* tag;
        int count;
        bool (zv_FileInput::*read)(FILE*, int, int);
        int tagCode;
        const char* tagError;
        const char* dataError;
    };
    // The counts come from the table sizes that readDataStream has just set with Resize.
    const Section sections[4] = {
        {"vData", dataBase->getVertexTableSize(), &zv_FileInput::readVertex, 1, "vTag Error",
         "VertexData Error"},
        {"hData", dataBase->getHalfTableSize(), &zv_FileInput::readHalf, 3, "hTag Error", "HalfData Error"},
        {"eData", dataBase->getEdgeTableSize(), &zv_FileInput::readEdge, 5, "eTag Error", "EdgeData Error"},
        {"lData", dataBase->getLoopTableSize(), &zv_FileInput::readLoop, 7, "lTag Error", "LoopData Error"},
    };
    for (const Section& s : sections) {
        // Binary data has no section tags; its records follow each other directly.
        if (mode == 0) {
            std::string word, rest;
            if (!taggedLine(fp, &word, &rest) || word != s.tag) {
                report(s.tagCode, s.tagError);
                return false;
            }
        }
        // Record k carries ID k, so links may name records later in the file, since every record
        // already exists after Resize.
        for (int k = 1; k <= s.count; k++) {
            if (!(this->*s.read)(fp, mode, k)) {
                report(s.tagCode + 1, s.dataError);
                return false;
            }
        }
    }
    return true;
}

namespace {

// A text record line: the letter, then the record ID (k or -1) and the numbers of format.
// Returns the number of values sscanf filled, or -1 for a wrong letter or record ID.
template <class... Args> int scanRecord(FILE* fp, const char* letter, int k, const char* format, Args... args)
{
    std::string word, rest;
    if (!taggedLine(fp, &word, &rest) || word != letter)
        return -1;
    int id = 0;
    // Extra arguments beyond the format's conversions are ignored by sscanf. Example: "v 3 0 0 5 1
    // 2 3 0.5" with the eight-conversion format fills 8 values and returns 7.
    const int n = sscanf(rest.c_str(), format, &id, args...);
    // An ID of -1 marks a free record and is accepted at any position.
    if (n < 1 || (id != k && id != -1))
        return -1;
    return n - 1;
}

} // namespace

bool zv_FileInput::readVertex(FILE* fp, int mode, int k)
{
    const bool sizes = sizeMode == 1;
    int ints[3];
    // The fourth value defaults to -1 for when sizes are off.
    double values[4] = {0, 0, 0, -1.0};
    if (mode == 0) {
        // The count excludes the ID that scanRecord subtracts.
        const int want = sizes ? 7 : 6;
        const char* format = sizes ? "%d%d%d%d%lf%lf%lf%lf" : "%d%d%d%d%lf%lf%lf";
        if (scanRecord(fp, "v", k, format, &ints[0], &ints[1], &ints[2], &values[0], &values[1], &values[2],
                       &values[3]) < want)
            return false;
    } else if (!readIntData(ints, 3, fp) || !readDoubleData(values, sizes ? 4 : 3, fp)) {
        return false;
    }
    zv_Vertex* v = dataBase->VGet(k);
    if (!v)
        return false;
    // A one-half of -1 means none; any other ID is looked up.
    v->setOneHalf(ints[2] == -1 ? nullptr : dataBase->HGet(ints[2]));
    v->setPosition(zv_Vector(values[0], values[1], values[2]));
    v->setMaterialID(ints[0]);
    v->setMaterialMode(static_cast<char>(ints[1]));
    // Without sizes the draw size is reset to -1 instead of keeping a value from an earlier read.
    v->setDrawSize(sizes ? values[3] : -1.0);
    return true;
}

bool zv_FileInput::readHalf(FILE* fp, int mode, int k)
{
    int ints[4];
    if (mode == 0) {
        if (scanRecord(fp, "h", k, "%d%d%d%d%d", &ints[0], &ints[1], &ints[2], &ints[3]) < 4)
            return false;
    } else if (!readIntData(ints, 4, fp)) {
        return false;
    }
    zv_Half* h = dataBase->HGet(k);
    if (!h)
        return false;
    zv_Vertex* v = nullptr;
    // Only the vertex link is checked; the next, previous and parent-loop links are set from the
    // lookups as they come.
    if (ints[0] != -1 && !(v = dataBase->VGet(ints[0])))
        return false;
    h->setVertex(v);
    h->setNextHalf(dataBase->HGet(ints[1]));
    h->setPrevHalf(dataBase->HGet(ints[2]));
    h->setParentLoop(dataBase->LGet(ints[3]));
    return true;
}

bool zv_FileInput::readEdge(FILE* fp, int mode, int k)
{
    const bool sizes = sizeMode == 1;
    int ints[4];
    double width = -1.0;
    if (mode == 0) {
        const char* format = sizes ? "%d%d%d%d%d%lf" : "%d%d%d%d%d";
        if (scanRecord(fp, "e", k, format, &ints[0], &ints[1], &ints[2], &ints[3], &width) < (sizes ? 5 : 4))
            return false;
    } else if (!readIntData(ints, 4, fp) || (sizes && !readDoubleData(&width, 1, fp))) {
        return false;
    }
    // An edge without left half is a free record: nothing to apply.
    if (ints[2] == -1)
        return true;
    // A live edge needs its left half to exist. A right half may be absent (-1), but a right ID
    // that finds no half fails the record.
    zv_Edge* e = dataBase->EGet(k);
    zv_Half* left = dataBase->HGet(ints[2]);
    zv_Half* right = nullptr;
    if (!e || !left || (ints[3] != -1 && !(right = dataBase->HGet(ints[3]))))
        return false;
    e->setLeftHalf(left);
    e->setRightHalf(right);
    // The halves are claimed here as read; the final pass in readDataStream settles any claims
    // that free records made later.
    left->setParentEdge(e);
    if (right)
        right->setParentEdge(e);
    e->setMaterialID(ints[0]);
    e->setMaterialMode(static_cast<char>(ints[1]));
    e->setDrawWidth(sizes ? width : -1.0);
    return true;
}

bool zv_FileInput::readLoop(FILE* fp, int mode, int k)
{
    int ints[3];
    if (mode == 0) {
        if (scanRecord(fp, "l", k, "%d%d%d%d", &ints[0], &ints[1], &ints[2]) < 3)
            return false;
    } else if (!readIntData(ints, 3, fp)) {
        return false;
    }
    zv_Loop* l = dataBase->LGet(k);
    zv_Half* h = nullptr;
    // A loop whose one-half names a missing half fails; -1 leaves it without one.
    if (!l || (ints[2] != -1 && !(h = dataBase->HGet(ints[2]))))
        return false;
    l->setOneHalf(h);
    l->setMaterialID(ints[0]);
    l->setMaterialMode(static_cast<char>(ints[1]));
    return true;
}

bool zv_FileInput::readFreeIDs(FILE* fp, int mode)
{
    // Index a lines up the admin, its erase method and its tag in kAdminNames.
    zv_IDAdmin* admins[4] = {&dataBase->getVertexAdmin(), &dataBase->getHalfAdmin(),
                             &dataBase->getEdgeAdmin(), &dataBase->getLoopAdmin()};
    // Erasing through the store resets the record as deleting the element would.
    bool (zv_DataBase::*erase[4])(int) = {&zv_DataBase::VDelete, &zv_DataBase::HDelete, &zv_DataBase::EDelete,
                                          &zv_DataBase::LDelete};
    for (int a = 0; a < 4; a++) {
        int head[2];
        if (mode == 0) {
            std::string word, rest;
            // In text, the tag line comes first, then the line with the free count and flag size.
            if (!taggedLine(fp, &word, &rest) || word != kAdminNames[a] || !completeLine(fp, &rest) ||
                sscanf(rest.c_str(), "%d%d", &head[0], &head[1]) != 2)
                return false;
        } else if (!readIntData(head, 2, fp)) {
            return false;
        }
        // The flag size in head[1] is read but not applied.
        const int count = head[0];
        // At most every existing ID can be free, and each needs its bytes in the stream.
        bool ok =
            count >= 0 && count <= admins[a]->getSize() && fits(fp, count, mode == 0 ? kTextFieldBytes : 4);
        for (int i = 0; ok && i < count; i++) {
            int id = 0;
            if (mode == 0) {
                std::string line;
                ok = completeLine(fp, &line) && sscanf(line.c_str(), "%d", &id) == 1;
            } else {
                ok = readIntData(&id, 1, fp);
            }
            // An ID outside the range or freed twice would be handed out while it exists.
            ok = ok && (dataBase->*erase[a])(id);
        }
        if (!ok) {
            // On a failure only this admin is re-initialised; admins read before it keep their
            // state.
            admins[a]->init(1);
            return false;
        }
    }
    return true;
}

bool zv_FileInput::readPaletteStream(FILE* fp, int mode)
{
    if (!fp || !palette || (mode != 0 && mode != 1))
        return false;
    int head[2];
    if (mode == 0) {
        std::string word, rest;
        // The text form must start with the "mat" tag, and both forms refuse a negative count.
        if (!taggedLine(fp, &word, &rest) || word != "mat" ||
            sscanf(rest.c_str(), "%d%d", &head[0], &head[1]) != 2 || head[1] < 0)
            return false;
    } else if (!readIntData(head, 2, fp) || head[0] < -1 || head[1] < 0) {
        return false;
    }
    // count + 1 records of six lines (text) or 14 floats (binary) must be present.
    if (!fits(fp, static_cast<int64_t>(head[1]) + 1, mode == 0 ? 6 * kTextFieldBytes : 56))
        return false;
    palette->setColorID(head[0]);
    // The palette is sized to the count first, so the loop below fills exactly that many
    // materials.
    palette->resize(head[1]);
    zv_Material first;
    // The leading default record is read into a local and dropped.
    if (!readMaterial(fp, mode, &first))
        return false;
    std::vector<zv_Material>& materials = *palette->getMaterialVector();
    for (zv_Material& m : materials)
        if (!readMaterial(fp, mode, &m))
            return false;
    return true;
}

bool zv_FileInput::readMaterial(FILE* fp, int mode, zv_Material* material)
{
    float v[14];
    if (mode == 1) {
        if (!readFloatData(v, 14, fp))
            return false;
    } else {
        // Six lines of a word and one or three numbers; the words are not checked.
        const int numbers[6] = {1, 3, 3, 3, 3, 1};
        int at = 0;
        for (int line = 0; line < 6; line++) {
            std::string word, rest;
            if (!taggedLine(fp, &word, &rest))
                return false;
            // Lines with one number read only alpha or shininess; the others read an RGB triple.
            const int n = numbers[line] == 1 ? sscanf(rest.c_str(), "%f", &v[at])
                                             : sscanf(rest.c_str(), "%f%f%f", &v[at], &v[at + 1], &v[at + 2]);
            if (n != numbers[line])
                return false;
            // at ends at 1, 4, 7, 10, 13 and 14 after the six lines, filling all 14 floats.
            at += numbers[line];
        }
    }
    // Both modes end with the same 14-float layout, so one set of setters applies them.
    material->setAlpha(v[0]);
    material->setAmbient(v[1], v[2], v[3]);
    material->setDiffuse(v[4], v[5], v[6]);
    material->setSpecular(v[7], v[8], v[9]);
    material->setEmission(v[10], v[11], v[12]);
    material->setShininess(v[13]);
    return true;
}
