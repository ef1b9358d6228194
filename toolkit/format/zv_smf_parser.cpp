/*
 * Reads an SMF model in four passes over one file, rewinding between them: a check that both count
 * lines appear, the two counts, the "v" lines as vertices, then face lines up to the declared
 * count. Face indices are shifted so the smallest is at least 1, range-checked and passed to a
 * non-merging zv_FaceGather that builds the target.
 */
#include "zv_smf_parser.h"

#include <algorithm>
#include <cstring>

#include "zv_parser_data.h"
#include "zv_reader_support.h"

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isBlankOrComma(char c)
{
    return c == ' ' || c == ',';
}

// The corners of a face line in file order; empty when the line is no face line or holds
// no index.
std::vector<int> faceCorners(const std::string& line)
{
    std::vector<int> face;
    const size_t s = line.find_first_not_of(" \t");
    // Any line whose first non-blank character is f is taken, whatever word follows, as long as it
    // holds a digit.
    if (s == std::string::npos || line[s] != 'f')
        return face;
    // The index list ends at the last digit before the first comma, else at the last digit.
    const size_t comma = line.find(',', s);
    // Starting at comma + 1 makes the backward scan begin on the comma itself, so limit falls just
    // after the last digit before it.
    const size_t stop = comma == std::string::npos ? line.size() : comma + 1;
    size_t limit = std::string::npos;
    for (size_t i = stop; i > s; i--) {
        if (isDigit(line[i - 1])) {
            limit = i;
            break;
        }
    }
    if (limit == std::string::npos)
        return face;
    size_t pos = s;
    while (true) {
        // Everything up to the next digit is skipped, a minus sign included, so "-2" is read as 2.
        size_t start = pos + 1;
        while (start < line.size() && !isDigit(line[start]))
            start++;
        if (start >= line.size())
            break;
        size_t end = start + 1;
        // The index runs to a blank or comma; zv_ToInt reads only its leading digits, so "3\n"
        // gives 3.
        while (end < line.size() && !isBlankOrComma(line[end]))
            end++;
        face.push_back(zv_ToInt(line.data() + start, line.data() + end));
        pos = end;
        if (end >= limit || end >= line.size())
            break;
    }
    // For "f 1 2 3" the loop gathers 1, 2, 3 and this returns 3, 2, 1.
    std::reverse(face.begin(), face.end());
    return face;
}

} // namespace

zv_SMFParser::zv_SMFParser() = default;

zv_SMFParser::~zv_SMFParser() = default;

bool zv_SMFParser::readSMFFile(std::string fileName)
{
    // The target is emptied even when opening fails.
    zv_ReaderFile file(fileName, target, true);
    if (!file.isOpen())
        return false;
    std::string line;

    // Both count lines must be there.
    bool sawVertices = false, sawFaces = false;
    while (!(sawVertices && sawFaces)) {
        if (!file.readLine(&line, 499))
            return false;
        sawVertices = sawVertices || line.find("#$vertices") != std::string::npos;
        sawFaces = sawFaces || line.find("#$faces") != std::string::npos;
    }

    file.rewind();
    int vertexCount = 0, faceCount = 0;
    while (file.readLine(&line, 510)) {
        size_t e;
        const size_t b = zv_NextWord(line, 0, line.size(), &e);
        const size_t n = e - b;
        int* count = nullptr;
        // Only a first word exactly equal to a marker sets a count; a later count line replaces an
        // earlier one.
        if (n == 10 && line.compare(b, n, "#$vertices") == 0)
            count = &vertexCount;
        else if (n == 7 && line.compare(b, n, "#$faces") == 0)
            count = &faceCount;
        if (count) {
            size_t ve;
            const size_t vb = zv_NextWord(line, e, line.size(), &ve);
            *count = zv_ToInt(line.data() + vb, line.data() + ve);
        }
    }
    if (vertexCount <= 0 || faceCount <= 0)
        return false;

    file.rewind();
    zv_FaceGather gather(false);
    while (file.readLine(&line, 510)) {
        size_t e;
        const size_t b = zv_NextWord(line, 0, line.size(), &e);
        if (e - b == 1 && line[b] == 'v')
            gather.addVertex(zv_ReadVector(line, e));
    }
    // More vertices than declared are kept; the index check below is bounded by the gathered
    // number.
    if (gather.vertexCount() < vertexCount)
        return false;

    file.rewind();
    int faceLines = 0;
    // Indices are never negative here, so smallest ends as 1 or 0; with 0 the shift is 1 and "f 0
    // 1 2" becomes 3, 2, 1.
    int smallest = 1;
    std::vector<std::vector<int>> faces;
    // Lines without a digit-bearing face are skipped uncounted; end of file before faceCount faces
    // fails.
    while (faceLines < faceCount) {
        if (!file.readLine(&line, 254))
            return false;
        std::vector<int> face = faceCorners(line);
        if (face.empty())
            continue;
        faceLines++;
        for (int index : face)
            smallest = std::min(smallest, index);
        faces.push_back(std::move(face));
    }

    // Files that number their vertices from 0 are read as numbered from 1.
    const long long shift = 1 - static_cast<long long>(smallest);
    for (std::vector<int>& face : faces) {
        for (int& index : face) {
            const long long number = index + shift;
            if (number < 1 || number > gather.vertexCount())
                return false;
            index = static_cast<int>(number);
        }
        gather.addFace(face);
    }
    // clearFirst is false because the opening already cleared the target; build fails when addFace
    // kept no face.
    return gather.build(target, nullptr, 1, false);
}
