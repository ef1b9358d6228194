#pragma once
// What the snapshot and picture-sequence commands need besides the view: the
// settings file that chooses how the view is read, the names of a picture
// sequence, the 4:3 crop and a writer that counts the pictures it could not
// write.

#include <istream>
#include <string>

#include "file_result.h"
#include "zv_image.h"

// How the view is read: the zv_Window::snapImage modes.
enum SnapMode
{
    SnapFrontBuffer = 0,
    SnapBackBuffer = 1, // the initial mode
    SnapScreenCopy = 2
};

extern const char* const kSettingsFileName; // "ZV_Pantomo.ini"

// Reads the first line of the settings file and sets snapMode by the first of
// "SnapMode=GL_FRONT", "SnapMode=GL_BACK", "SnapMode=WIN32_GDI" found in it (Done).
// Anything else leaves snapMode as it is: a missing file (CannotOpen), an empty file
// (Truncated), a first line naming none of the modes (BadData).
FileResult readSettingsFile(const std::string& path, int& snapMode);
FileResult readSettingsFile(std::istream& in, int& snapMode);

// The base name of a sequence: the chosen name cut before the last "." of its
// file name (a "." in a directory name does not count).
std::string captureBaseName(const std::string& chosen);
// "%s_%04d.jpg" of the base name and picture number.
std::string capturePictureName(const std::string& base, int number);

struct PictureSize
{
    int w = 0;
    int h = 0;
};
// The largest 4:3 picture that fits in a view of w x h.
PictureSize cropTo4by3(int w, int h);

// Writes the numbered JPEG pictures (quality 80) of one capture, cropped to
// the crop size centred in each view picture when a crop is set, and counts
// the pictures written and failed.
class PictureSequence
{
public:
    explicit PictureSequence(const std::string& base) : base(base) {}
    void setCrop(const PictureSize& size);

    // Writes the view picture as the next number; false when it failed (the
    // number is used either way).
    bool write(const zv_Image& view);

    int count() const { return next; }
    int failures() const { return failed; }
    const std::string& baseName() const { return base; }

private:
    std::string base;
    bool crop = false;
    zv_Image cropped;
    int next = 0;
    int failed = 0;
};
