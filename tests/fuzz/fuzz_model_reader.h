#pragma once
// Shared body of the model-reader fuzz targets: the readers take file names, so each input
// goes to a file of this process first. Input layout: the file's bytes, then one flag byte
// (bit 0 merge flag, bit 1 palette flag), so sample files seed it almost unchanged. The target is a real
// index face set.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include <unistd.h>

#include "zv_index_face_set.h"

template <class Reader, class Entry> int zv_FuzzModelReader(const uint8_t* data, size_t size, Entry entry)
{
    if (size < 1)
        return 0;
    static const std::string path = "/tmp/zv_fuzz_model_" + std::to_string(getpid());
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size - 1, f);
    std::fclose(f);
    zv_IndexFaceSet set;
    Reader reader;
    reader.setMeshData(&set);
    const uint8_t flags = data[size - 1];
    entry(reader, path, (flags & 1) != 0, (flags & 2) != 0);
    return 0;
}
