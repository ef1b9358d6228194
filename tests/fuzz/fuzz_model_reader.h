#pragma once
// Shared body of the model-reader fuzz targets: the readers take file names, so each input
// goes to a temporary file first (fuzz_temp_file.h). Input layout: the file's bytes, then one flag byte
// (bit 0 merge flag, bit 1 palette flag), so sample files seed it almost unchanged. The target is a real
// index face set.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_temp_file.h"
#include "zv_error.h"
#include "zv_index_face_set.h"

template <class Reader, class Entry> int zv_FuzzModelReader(const uint8_t* data, size_t size, Entry entry)
{
    if (size < 1)
        return 0;
    static const bool quiet = (zv_SetErrorMode(0), true);
    (void)quiet;
    const zv_FuzzTempFile file(data, size - 1, ".model");
    if (!file.ok())
        return 0;
    const std::string& path = file.name();
    zv_IndexFaceSet set;
    Reader reader;
    reader.setMeshData(&set);
    const uint8_t flags = data[size - 1];
    entry(reader, path, (flags & 1) != 0, (flags & 2) != 0);
    return 0;
}
