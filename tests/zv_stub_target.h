#pragma once
// A reader target whose file calls all answer false, for tests and benchmarks that only
// watch what a reader hands its builder. No GoogleTest here: the benchmarks include it too.

#include "zv_parser_data.h"

#include <string>
#include <vector>

namespace zv_test {

class StubTarget : public zv_ParserData
{
public:
    bool readSMFFile(std::string) override { return false; }
    bool readVRMLFile(std::string, bool, bool) override { return false; }
    bool readSTLFile(std::string, bool, double) override { return false; }
    bool readHRCFile(std::string) override { return false; }
    bool readRDSFile(std::string, bool) override { return false; }
    bool readDXFFile(std::string, bool) override { return false; }
    bool readMQOFile(std::string, std::string, bool, bool, bool) override { return false; }
    bool writeVRMLFile(std::string, const std::vector<double>*, const std::vector<zv_Vector>*,
                       const zv_Material*, bool) override
    {
        return false;
    }
    bool writeVRMLFile(std::string, const zv_Material*, bool) override { return false; }
    bool writeSTLFile(std::string) override { return false; }
    bool writeDXFFile(std::string, bool) override { return false; }
};

} // namespace zv_test
