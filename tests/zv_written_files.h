#pragma once
// Files a test program writes into the test's temporary folder, removed when the program
// ends, and reading a file back whole.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zv_test {

inline std::vector<std::string>& writtenFiles()
{
    static std::vector<std::string> files;
    return files;
}

class RemoveWrittenFiles : public testing::Environment
{
public:
    void TearDown() override
    {
        for (const std::string& path : writtenFiles())
            std::remove(path.c_str());
    }
};

inline const testing::Environment* const removeWrittenFiles =
    testing::AddGlobalTestEnvironment(new RemoveWrittenFiles);

// prefix, the process ID (CTest runs the cases of one program side by side) and name, in
// the temporary folder; removed when the program ends.
inline std::string writtenFilePath(const std::string& prefix, const std::string& name)
{
    const std::string path = testing::TempDir() + prefix + std::to_string(getpid()) + "_" + name;
    writtenFiles().push_back(path);
    return path;
}

inline std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace zv_test
