/*
 * Reads an SRF model: a header line holding "SURF", a run of "V" lines giving vertex coordinates,
 * then face blocks each opened by "F", listing 0-based corner indices on "V" lines and closed by
 * "E". Corners are stored 1-based in a non-merging zv_FaceGather that builds the target.
 */
#include "zv_srf_parser.h"

#include "zv_error.h"
#include "zv_parser_data.h"
#include "zv_reader_support.h"

namespace {

// Whether the characters [b, e) of line are word.
bool firstWordIs(const std::string& line, size_t b, size_t e, const char* word)
{
    return line.compare(b, e - b, word) == 0;
}

} // namespace

zv_SRFParser::zv_SRFParser() = default;

zv_SRFParser::~zv_SRFParser() = default;

bool zv_SRFParser::readSRFFile(std::string fileName)
{
    zv_ReaderFile file(fileName, target, true);
    if (!file.isOpen())
        return false;
    std::string line;
    if (!file.readLine(&line, 499) || line.find("SURF") == std::string::npos)
        return false;

    // Vertex lines up to the first face.
    zv_FaceGather gather(false);
    size_t b = 0, e = 0;
    // The first vertex line may run to 1022 characters, later ones to 510; longer lines come in
    // pieces.
    for (int maxLength = 1022;; maxLength = 510) {
        if (!file.readLine(&line, maxLength))
            return false;
        b = zv_NextWord(line, 0, line.size(), &e);
        if (!firstWordIs(line, b, e, "V"))
            break;
        gather.addVertex(zv_ReadVector(line, e));
    }
    // The first line that is not a vertex line must open a face.
    if (!firstWordIs(line, b, e, "F"))
        return false;

    // Faces: F opens, V lines give 0-based corners, E closes.
    const int vertexCount = gather.vertexCount();
    std::vector<int> face;
    bool open = false;
    // The loop starts on that F line, so the first face is opened before any new line is read.
    do {
        b = zv_NextWord(line, 0, line.size(), &e);
        if (firstWordIs(line, b, e, "F")) {
            if (open) {
                zv_Printf("Error Code 1");
                return false;
            }
            open = true;
            face.clear();
        } else if (open && firstWordIs(line, b, e, "E")) {
            // A face with fewer than three corners is dropped; a face still open at the end of the
            // file is never added.
            gather.addFace(face);
            open = false;
        } else if (open && firstWordIs(line, b, e, "V")) {
            size_t pos = e;
            while (true) {
                size_t we;
                const size_t wb = zv_NextWord(line, pos, line.size(), &we);
                if (wb >= we)
                    break;
                // A word that is no number reads as 0, so corner 1; an index outside the vertices
                // read fails the whole file.
                const int i = zv_ToInt(line.data() + wb, line.data() + we);
                if (i < 0 || i >= vertexCount)
                    return false;
                face.push_back(i + 1);
                pos = we;
            }
        }
    } while (file.readLine(&line, 1022));
    return gather.build(target, nullptr, 1, false);
}
