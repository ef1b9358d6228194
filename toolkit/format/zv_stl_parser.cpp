#include "zv_stl_parser.h"

#include <algorithm>
#include <string_view>

#include "zv_parser_data.h"
#include "zv_reader_support.h"

zv_STLParser::zv_STLParser() = default;

zv_STLParser::~zv_STLParser() = default;

bool zv_STLParser::readSTLFile(std::string fileName, bool mergeFlag, double /*tolerance*/)
{
    zv_ReaderFile file(fileName, target, true);
    if (!file.isOpen())
        return false;
    // Lines come in pieces of at most 510 characters, searched in small letters.
    const int kMaxLine = 510;
    char lowered[kMaxLine];
    std::string_view raw;
    if (!file.nextLine(&raw, kMaxLine))
        return false;
    if (zv_LowerCopy(raw, lowered).find("solid") == std::string_view::npos)
        return false;

    zv_FaceGather gather(mergeFlag);
    // A facet of three vertex lines takes at least 53 bytes: its "outer" and "endloop" lines
    // and three of "vertex 0 0 0", each with its break.
    gather.reserveFor(file.fileSize(), 17, 53);
    std::vector<int> face;
    bool inLoop = false;
    while (file.nextLine(&raw, kMaxLine)) {
        const std::string_view line = zv_LowerCopy(raw, lowered);
        if (line.find("outer") != std::string_view::npos) {
            if (inLoop)
                return false;
            inLoop = true;
        } else if (line.find("endloop") != std::string_view::npos) {
            if (!inLoop)
                return false;
            gather.addFace(face);
            face.clear();
            inLoop = false;
        } else if (inLoop) {
            const size_t v = line.find("vertex");
            if (v != std::string_view::npos)
                face.push_back(gather.addVertex(zv_ReadVector(line, std::min(v + 7, line.size()))));
        }
    }
    // A binary file whose header holds "solid" gives no facet and is refused here.
    if (inLoop)
        return false;
    return gather.build(target, nullptr, mergeFlag ? 1 : 0, false);
}
