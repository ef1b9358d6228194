#include "zv_platform_file.h"

#include <sys/stat.h>

bool zv_FileExists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
