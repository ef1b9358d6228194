/*
 * Tests and reads regular files with stat and stdio, and looks up a path while ignoring ASCII
 * letter case. zv_OpenRegularFile and zv_ReadWholeFile both rely on zv_OpenFileSize, which rejects
 * anything fstat does not report as a regular file, so folders, devices and pipes never reach
 * fread. zv_FindFileIgnoringCase splits the path at slashes and walks it from the front. It keeps
 * the prefix found so far and scans a folder only where the exact name is missing.
 */
#include "zv_platform_file.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdint>
#include <new>
#include <vector>

bool zv_FileExists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

FILE* zv_OpenRegularFile(const std::string& path, const char* mode)
{
    FILE* fp = std::fopen(path.c_str(), mode);
    // The check runs on the open stream, not the path, so it tests exactly the file that was
    // opened.
    if (fp && zv_OpenFileSize(fp) < 0) {
        std::fclose(fp);
        return nullptr;
    }
    return fp;
}

long long zv_OpenFileSize(FILE* fp)
{
    struct stat st;
    if (!fp || fstat(fileno(fp), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0)
        return -1;
    return static_cast<long long>(st.st_size);
}

bool zv_ReadWholeFile(const std::string& path, std::unique_ptr<char[]>& data, size_t& size)
{
    data.reset();
    size = 0;
    FILE* fp = zv_OpenRegularFile(path, "rb");
    if (!fp)
        return false;
    const long long length = zv_OpenFileSize(fp);
    // One byte more for the terminating zero.
    const bool fits = length >= 0 && static_cast<unsigned long long>(length) < static_cast<size_t>(-1) &&
                      static_cast<unsigned long long>(length) <= static_cast<unsigned long long>(PTRDIFF_MAX);
    // The length must leave room for the extra zero byte and not exceed PTRDIFF_MAX; a failed
    // allocation also ends in false through std::nothrow.
    char* buffer = fits ? new (std::nothrow) char[static_cast<size_t>(length) + 1] : nullptr;
    if (!buffer) {
        std::fclose(fp);
        return false;
    }
    data.reset(buffer);
    // A file that shrank since its size was told gives what it still holds.
    const size_t read = std::fread(buffer, 1, static_cast<size_t>(length), fp);
    const bool ok = !std::ferror(fp);
    std::fclose(fp);
    if (!ok) {
        data.reset();
        return false;
    }
    // size is the count actually read, which can be below length, and the zero byte goes right
    // after it.
    size = read;
    buffer[size] = '\0';
    return true;
}

namespace {

bool sameIgnoringCase(const std::string& a, const char* b)
{
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    // Both strings must end together, so "ab" and "abc" differ.
    return i == a.size() && !b[i];
}

bool exists(const std::string& path, bool folder)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && (folder ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode));
}

} // namespace

std::string zv_FindFileIgnoringCase(const std::string& path)
{
    if (zv_FileExists(path))
        return path;
    if (path.empty())
        return std::string();
    // The folders and the file name after the leading "/" (if any).
    std::vector<std::string> parts;
    // Example: "/a/b.txt" gives the parts "a" and "b.txt"; "a/" gives "a" and an empty last part,
    // which is refused below.
    size_t start = path[0] == '/' ? 1 : 0;
    while (start <= path.size()) {
        const size_t slash = path.find('/', start);
        const size_t end = slash == std::string::npos ? path.size() : slash;
        parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    std::string found = path[0] == '/' ? "/" : "";
    for (size_t i = 0; i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        const std::string& part = parts[i];
        // Empty, "." and ".." parts are copied as written and never matched; as the last part they
        // name no file, so the result is empty.
        if (part.empty() || part == "." || part == "..") {
            if (last)
                return std::string();
            found += part + "/";
            continue;
        }
        std::string exact = found + part;
        // Every part but the last must be a folder, and the last must be a regular file, both for
        // the exact name and for candidates.
        if (!exists(exact, !last)) {
            DIR* dir = opendir(found.empty() ? "." : found.c_str());
            if (!dir)
                return std::string();
            std::string match;
            int matches = 0;
            while (const dirent* entry = readdir(dir)) {
                if (sameIgnoringCase(part, entry->d_name) && exists(found + entry->d_name, !last)) {
                    match = entry->d_name;
                    ++matches;
                }
            }
            closedir(dir);
            // Zero matches and several matches both fail, so the result never depends on readdir
            // order.
            if (matches != 1)
                return std::string();
            exact = found + match;
        }
        found = last ? exact : exact + "/";
    }
    return found;
}
