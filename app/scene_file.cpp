/*
 * Reads and writes the scene file as plain lines. readLine takes bytes straight from the stream
 * buffer and handles LF and CR LF endings alike. Both write forms refuse any name holding CR or LF
 * before anything is written. The path forms open the file and hand the stream to the stream
 * forms.
 */
#include "scene_file.h"

#include <fstream>

#include "slot_file_texts.h"

const char* const kSceneMagic = "ZVS Type-1";

namespace {

// One line without its break, cut at the limit; false at the end of the file.
bool readLine(std::istream& in, std::string& line)
{
    line.clear();
    std::streambuf* buffer = in.rdbuf();
    int c = buffer->sbumpc();
    if (c == std::char_traits<char>::eof())
        return false;
    while (c != std::char_traits<char>::eof() && c != '\n') {
        // Bytes past kSceneLineLimit are still consumed and dropped, so the next read starts after
        // this line's break.
        if (line.size() < kSceneLineLimit)
            line += static_cast<char>(c);
        c = buffer->sbumpc();
    }
    // The CR of a CR LF ending is removed, so such files read like LF ones.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

} // namespace

FileResult readSceneFile(const std::string& path, SceneNames& names)
{
    std::ifstream in;
    if (!openForReading(in, path))
        return FileStatus::CannotOpen;
    return readSceneFile(in, names);
}

FileResult readSceneFile(std::istream& in, SceneNames& names)
{
    std::string line;
    if (!readLine(in, line) || line != kSceneMagic)
        return FileStatus::WrongKind;
    // The stamp line is read only to skip past it.
    readLine(in, line); // time stamp
    for (std::string& name : names) {
        // A file that ends early leaves the remaining rows empty instead of keeping their old
        // text.
        if (!readLine(in, name))
            name.clear();
    }
    return FileStatus::Done;
}

bool isSceneNameStorable(const std::string& name)
{
    return name.find_first_of("\r\n") == std::string::npos;
}

bool writeSceneFile(const std::string& path, const SceneNames& names, uint32_t stamp)
{
    for (const std::string& name : names) {
        if (!isSceneNameStorable(name))
            return false;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    return out && writeSceneFile(out, names, stamp) && closeWrittenFile(out);
}

bool writeSceneFile(std::ostream& out, const SceneNames& names, uint32_t stamp)
{
    for (const std::string& name : names) {
        if (!isSceneNameStorable(name))
            return false;
    }
    LineWriter w(out);
    w.line(kSceneMagic);
    w.line(std::to_string(stamp));
    for (const std::string& name : names)
        w.line(name);
    return w.finish();
}
