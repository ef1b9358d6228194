/*
 * Supports the snapshot commands. The first line of a settings file picks the snap mode. A chosen
 * file name becomes the base for numbered JPEG names. cropTo4by3 sizes a centred 4:3 crop, and
 * PictureSequence writes each view picture under the next number, cropping it when setCrop was
 * called first.
 */
#include "picture_output.h"

#include <cstdio>
#include <fstream>

#include "slot_file_texts.h"

const char* const kSettingsFileName = "ZV_Pantomo.ini";

FileResult readSettingsFile(const std::string& path, int& snapMode)
{
    std::ifstream in;
    if (!openForReading(in, path))
        return FileStatus::CannotOpen;
    return readSettingsFile(in, snapMode);
}

FileResult readSettingsFile(std::istream& in, int& snapMode)
{
    // Only the first line counts; a line without a break is read too.
    std::string line;
    std::streambuf* buffer = in.rdbuf();
    int c = buffer->sbumpc();
    if (c == std::char_traits<char>::eof())
        return FileStatus::Truncated;
    // The whole first line is consumed, but only its first 4096 characters are kept. A trailing
    // '\r' stays in the line and does not stop the substring match below.
    for (; c != std::char_traits<char>::eof() && c != '\n'; c = buffer->sbumpc()) {
        if (line.size() < 4096)
            line += static_cast<char>(c);
    }
    static const struct
    {
        const char* text;
        int mode;
    } kModes[] = {{"SnapMode=GL_FRONT", SnapFrontBuffer},
                  {"SnapMode=GL_BACK", SnapBackBuffer},
                  {"SnapMode=WIN32_GDI", SnapScreenCopy}};
    // The table order decides: a line holding both GL_FRONT and GL_BACK gives SnapFrontBuffer.
    for (const auto& m : kModes) {
        if (line.find(m.text) != std::string::npos) {
            snapMode = m.mode;
            return FileStatus::Done;
        }
    }
    return FileStatus::BadData;
}

std::string captureBaseName(const std::string& chosen)
{
    size_t slash = chosen.find_last_of('/');
    size_t dot = chosen.find_last_of('.');
    // Only '/' separates directories: "a.b/pic" comes back whole, and "a/b.jpg" gives "a/b".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return chosen;
    return chosen.substr(0, dot);
}

std::string capturePictureName(const std::string& base, int number)
{
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "_%04d.jpg", number);
    return base + suffix;
}

PictureSize cropTo4by3(int w, int h)
{
    PictureSize size;
    // 1920x1080 gives t = 1440 and a 1440x1080 crop; 800x800 gives t = 1066, so the crop is
    // 800x600.
    int t = static_cast<int>(h * 4.0 / 3.0);
    if (w > t) {
        size.w = t;
        size.h = h;
    } else {
        size.w = w;
        size.h = static_cast<int>(w * 0.75);
    }
    return size;
}

void PictureSequence::setCrop(const PictureSize& size)
{
    crop = true;
    cropped.create(size.w, size.h, true);
}

bool PictureSequence::write(const zv_Image& view)
{
    std::string name = capturePictureName(base, next++);
    bool written;
    if (crop) {
        int cw = cropped.getWidth(), ch = cropped.getHeight();
        int x = (view.getWidth() - cw) / 2;
        int y = (view.getHeight() - ch) / 2;
        written = cropped.copyRegion(&view, x, y, cw, ch) && cropped.writeJPG(name, 80);
    } else {
        written = view.writeJPG(name, 80);
    }
    if (!written)
        ++failed;
    return written;
}
