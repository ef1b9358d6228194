#pragma once
// The benchmarks' temporary files: a folder of the system's temporary folder per run.

#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

// A folder of its own in the system's temporary folder, removed with everything in it when
// the object goes.
class zv_BenchTempDir
{
public:
    explicit zv_BenchTempDir(const std::string& tag)
        : dir(std::filesystem::temp_directory_path() / ("zv_bench_" + tag + "_" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(dir);
    }
    ~zv_BenchTempDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    zv_BenchTempDir(const zv_BenchTempDir&) = delete;
    zv_BenchTempDir& operator=(const zv_BenchTempDir&) = delete;

    std::string path(const std::string& name) const { return (dir / name).string(); }
    const std::filesystem::path& folder() const { return dir; }

private:
    std::filesystem::path dir;
};
