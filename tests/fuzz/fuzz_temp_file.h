#pragma once
// The readers that take file names get each fuzz input through a file of its own in the
// system's temporary folder, removed when the input is done.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

class zv_FuzzTempFile
{
public:
    // Writes size bytes of data to a new file whose name ends in suffix.
    zv_FuzzTempFile(const uint8_t* data, size_t size, const std::string& suffix)
    {
        static unsigned long serial = 0;
        std::error_code error;
        const std::filesystem::path dir = std::filesystem::temp_directory_path(error);
        if (error)
            return;
        path = (dir / ("zv_fuzz_" + std::to_string(getpid()) + "_" + std::to_string(++serial) + suffix))
                   .string();
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) {
            path.clear();
            return;
        }
        const bool written = size == 0 || std::fwrite(data, 1, size, f) == size;
        if (std::fclose(f) != 0 || !written) {
            std::remove(path.c_str());
            path.clear();
        }
    }
    ~zv_FuzzTempFile()
    {
        if (!path.empty())
            std::remove(path.c_str());
    }
    zv_FuzzTempFile(const zv_FuzzTempFile&) = delete;
    zv_FuzzTempFile& operator=(const zv_FuzzTempFile&) = delete;

    // Empty when the file could not be written.
    const std::string& name() const { return path; }
    bool ok() const { return !path.empty(); }

private:
    std::string path;
};
