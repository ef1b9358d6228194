// File tests, in place of the Win32 file attribute calls, and the opening step of the
// readers: only regular files are read. A folder opens on Linux, and seeking to its end
// tells LONG_MAX; a device or a pipe has no size and may never end.
#pragma once
#include <cstdio>
#include <memory>
#include <string>

// True when the path names an existing regular file.
bool zv_FileExists(const std::string& path);

// Opens the path for reading with the fopen mode ("rb" or "r"); null when it does not
// open or is not a regular file.
FILE* zv_OpenRegularFile(const std::string& path, const char* mode = "rb");

// Size in bytes of an open file; -1 when it is not a regular file or cannot be told.
long long zv_OpenFileSize(FILE* fp);

// Reads a whole regular file into data (size bytes, then a zero byte). False, with data
// empty, when the file does not open, is not a regular file, cannot be read, or is larger
// than memory can hold.
bool zv_ReadWholeFile(const std::string& path, std::unique_ptr<char[]>& data, size_t& size);

// The existing regular file that the path names on a file system that ignores letter case,
// as Windows does: the path itself when it exists; else each folder and the file name are
// looked up in turn and, where the exact name is missing, the one entry of that folder
// whose name differs only in the case of ASCII letters takes its place. Empty when no
// file, or more than one, matches.
std::string zv_FindFileIgnoringCase(const std::string& path);
