/*
 * Stands in for FLTK's file chooser. It keeps the directory, filter, title and type as owned
 * strings and passes them to the app seams' file dialog only when shown() runs. The chosen names
 * are then read back through value().
 */
#include "native_file_chooser.h"

#include <FL/Enumerations.H>
#include <FL/filename.H>

#include "app_seams.h"

NativeFileChooser::NativeFileChooser(const char* dir, const char* pattern, int type, const char* text)
{
    // directory() runs before chooserType is assigned, so its switch from several-files to
    // one-file sees the default 0, and the type given here stands.
    directory(dir);
    filter(pattern);
    chooserType = type;
    title(text);
}

void NativeFileChooser::setDirectory(const std::string& dir)
{
    dialogDir = dir;
    directoryText = dir;
    hasPreset = false;
    preset.clear();
}

void NativeFileChooser::directory(const char* text)
{
    if (!text) {
        dialogDir = ".";
        hasPreset = false;
        preset.clear();
        return;
    }
    std::string path = text;
    if (fl_filename_isdir(text)) {
        setDirectory(path);
        return;
    }
    if (chooserType == 1)
        chooserType = 0;
    // On this system a backslash belongs to the file name: split at "/" only.
    std::string::size_type cut = path.rfind('/');
    if (cut != std::string::npos) {
        setDirectory(path.substr(0, cut));
        preset = path.substr(cut + 1);
    } else {
        preset = path;
    }
    hasPreset = true;
}

void NativeFileChooser::filter(const char* pattern)
{
    filterText = pattern ? pattern : "*.*";
}

void NativeFileChooser::title(const char* text)
{
    titleText = text ? text : "";
}

std::string NativeFileChooser::dialogPattern(const std::string& filter)
{
    std::string out;
    std::string::size_type i = 0;
    // Example: "{*.mqo|*.txt}" gives "*.mqo;*.txt"; a pattern without braces passes through whole,
    // up to any "}".
    if (!filter.empty() && filter[0] == '{')
        i = 1;
    for (; i < filter.size() && filter[i] != '}'; ++i)
        out += filter[i] == '|' ? ';' : filter[i];
    return out;
}

int NativeFileChooser::shown()
{
    FileDialogRequest request;
    request.title = titleText;
    request.pattern = dialogPattern(filterText);
    request.directory = dialogDir;
    request.presetName = hasPreset ? preset : std::string();
    request.type = chooserType;
    files = appSeams().runFileDialog(request);
    // The answer 0 ends a caller's wait loop after one pass; the names are already in files.
    return 0;
}

const char* NativeFileChooser::value(int n) const
{
    if (n < 1 || n > count())
        return nullptr;
    return files[static_cast<size_t>(n - 1)].c_str();
}

int NativeFileChooser::textsize() const
{
    return FL_NORMAL_SIZE;
}

int NativeFileChooser::iconsize() const
{
    return FL_NORMAL_SIZE;
}
