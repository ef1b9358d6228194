#include "zv_stl_parser.h"

#include "zv_parser_data.h"
#include "zv_reader_support.h"

zv_STLParser::zv_STLParser() = default;

zv_STLParser::~zv_STLParser() = default;

bool zv_STLParser::readSTLFile(std::string fileName, bool mergeFlag, double /*tolerance*/)
{
    zv_ReaderFile file(fileName, target, true);
    if (!file.isOpen())
        return false;
    std::string line;
    if (!file.readLine(&line, 510))
        return false;
    zv_ToLower(&line);
    if (line.find("solid") == std::string::npos)
        return false;

    zv_FaceGather gather(mergeFlag);
    std::vector<int> face;
    bool inLoop = false;
    while (file.readLine(&line, 510)) {
        zv_ToLower(&line);
        if (line.find("outer") != std::string::npos) {
            if (inLoop)
                return false;
            inLoop = true;
        } else if (line.find("endloop") != std::string::npos) {
            if (!inLoop)
                return false;
            gather.addFace(face);
            face.clear();
            inLoop = false;
        } else if (inLoop) {
            const size_t v = line.find("vertex");
            if (v != std::string::npos)
                face.push_back(gather.addVertex(zv_ReadVector(line, std::min(v + 7, line.size()))));
        }
    }
    // A binary file whose header holds "solid" gives no facet and is refused here.
    if (inLoop)
        return false;
    return gather.build(target, nullptr, mergeFlag ? 1 : 0, false);
}
