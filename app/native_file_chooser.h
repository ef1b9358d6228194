#pragma once
// NativeFileChooser: asks for file names with the system's file dialog behind
// the calling shape of FLTK's own file chooser: made with a directory, a
// pattern, a type and a title, shown, asked whether it is still shown (which
// runs the dialog once and answers no), then read name by name. Made for one
// question and dropped after it; it owns all its texts.

#include <string>
#include <vector>

class NativeFileChooser
{
public:
    // Types: 0 one existing file, 1 several existing files, 2 a file to save.
    // Every text may be null.
    NativeFileChooser(const char* directory, const char* pattern, int type, const char* title);

    // Null or an existing directory sets the directory (null: "."). Any other
    // text is a path to a file: the part after its last "/" becomes the
    // proposed name and the part before the directory; several-files turns
    // into one-file.
    void directory(const char* text);
    // The directory text as last set.
    const char* directory() const { return directoryText.c_str(); }
    // Null sets "*.*".
    void filter(const char* pattern);
    const char* filter() const { return filterText.c_str(); }
    // Null sets "".
    void title(const char* text);
    const char* title() const { return titleText.c_str(); }
    void type(int t) { chooserType = t; }
    int type() const { return chooserType; }
    // The proposed name, null when none.
    const char* presetName() const { return hasPreset ? preset.c_str() : nullptr; }
    // The directory the dialog opens in.
    const std::string& dialogDirectory() const { return dialogDir; }

    void show() {}
    // Runs the dialog, keeps the chosen names and answers 0.
    int shown();
    int count() const { return static_cast<int>(files.size()); }
    // Name n counting from 1; null outside 1 to count().
    const char* value(int n = 1) const;

    // The pattern the dialog offers: the first "{" skipped, cut before the
    // first "}", every "|" turned into ";".
    static std::string dialogPattern(const std::string& filter);

    // Accessors of FLTK's chooser kept for its callers; they do nothing.
    void color(int) {}
    void textcolor(int) {}
    void textfont(int) {}
    void textsize(int) {}
    void preview(int) {}
    void callback(void (*)(NativeFileChooser*, void*), void*) {}
    void rescan() {}
    void hide() {}
    int color() const { return 49; }
    int textcolor() const { return 56; }
    int textfont() const { return 0; }
    int preview() const { return 1; }
    int textsize() const;
    int iconsize() const;

private:
    void setDirectory(const std::string& dir);

    std::string dialogDir;
    std::string filterText;
    std::string titleText;
    std::string preset;
    bool hasPreset = false;
    std::vector<std::string> files;
    std::string directoryText;
    int chooserType = 0;
};
