// File tests, in place of the Win32 file attribute calls.
#pragma once
#include <string>

// True when the path names an existing regular file.
bool zv_FileExists(const std::string& path);
