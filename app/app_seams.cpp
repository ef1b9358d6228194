/*
 * Real implementations of the AppSeams interface: key and mouse polls go to the 3D view, prompts
 * go to FLTK's modal dialogs, and the file dialog goes to FLTK's native chooser. A file-static
 * pointer decides which AppSeams object appSeams() hands out, and setAppSeams only swaps that
 * pointer. Before the file dialog opens, the user data folder is made, and the request's pattern
 * is turned into FLTK's filter text; the chooser's answers come back as a list of non-empty names.
 */
#include "app_seams.h"

#include <FL/Fl.H>
#include <FL/Fl_Color_Chooser.H>
#include <FL/Fl_Native_File_Chooser.H>
#include <FL/fl_ask.H>

#include <cerrno>
#include <cstdlib>

#include <sys/stat.h>

#include "zv_window.h"

namespace {

AppSeams realSeams;
// Never null: it starts at the built-in instance, and setAppSeams falls back to that instance
// whenever it is given null.
AppSeams* current = &realSeams;

} // namespace

AppSeams& appSeams()
{
    return *current;
}

void setAppSeams(AppSeams* seams)
{
    current = seams ? seams : &realSeams;
}

bool AppSeams::specialKey(zv_Window* view, int code, bool insideOnly)
{
    // With no view there is nothing to poll, so every key, button and wheel read answers false or
    // 0.
    return view && view->getSpecialKeyStatus(code, insideOnly);
}

bool AppSeams::charKey(zv_Window* view, char key, bool insideOnly)
{
    return view && view->getKeyStatus(key, insideOnly);
}

bool AppSeams::mouseButton(zv_Window* view, int button, bool insideOnly)
{
    return view && view->getMouseStatus(button, insideOnly);
}

void AppSeams::mousePosition(zv_Window* view, int* x, int* y, bool insideOnly)
{
    if (view) {
        view->getMousePosition(x, y, insideOnly);
        return;
    }
    *x = -1;
    *y = -1;
}

int AppSeams::mouseWheel(zv_Window* view)
{
    return view ? view->getMouseWheelStatus() : 0;
}

bool AppSeams::keyHeld(int flKey)
{
    return Fl::get_key(flKey) != 0;
}

bool AppSeams::leftButtonEventState()
{
    return (Fl::event_state() & FL_BUTTON1) != 0;
}

void AppSeams::message(const std::string& text)
{
    // The text goes in as the argument of "%s", so a '%' in it is shown as it stands and not read
    // as a format directive.
    fl_message("%s", text.c_str());
}

void AppSeams::alert(const std::string& text)
{
    fl_alert("%s", text.c_str());
}

bool AppSeams::ask(const std::string& text)
{
    // The answers of fl_ask, whose place fl_choice takes.
    return fl_choice("%s", fl_no, fl_yes, nullptr, text.c_str()) == 1;
}

bool AppSeams::input(const std::string& prompt, const std::string& preset, std::string* answer)
{
    // An empty preset is passed as null so the field starts blank; fl_input returns null when the
    // user cancels.
    const char* text = fl_input("%s", preset.empty() ? nullptr : preset.c_str(), prompt.c_str());
    if (!text)
        return false;
    *answer = text;
    return true;
}

bool AppSeams::chooseColor(const std::string& title, double* r, double* g, double* b)
{
    // The three components are passed by reference, so the chooser writes the picked colour
    // straight back through the pointers; it returns 0 on Cancel.
    return fl_color_chooser(title.c_str(), *r, *g, *b) != 0;
}

namespace {

const char* const kAllFiles = "すべてのファイル";

// "MQO ファイル" for "*.mqo" (the first pattern's extension), all files for "*" and "*.*".
std::string fileKindText(const std::string& pattern)
{
    // Only the first pattern names the kind. For example, "*.mqo;*.x" gives first "*.mqo", the dot
    // at 1 and extension "mqo", which becomes "MQO". "*" has no dot and "*.*" has extension "*",
    // so both give the all-files text.
    const std::string first = pattern.substr(0, pattern.find(';'));
    const size_t dot = first.rfind('.');
    std::string extension = dot == std::string::npos ? std::string() : first.substr(dot + 1);
    if (extension.empty() || extension == "*")
        return kAllFiles;
    // Only ASCII letters are raised to upper case; bytes of multibyte characters are left
    // untouched.
    for (char& c : extension) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return extension + " ファイル";
}

} // namespace

std::string fileDialogFilter(const std::string& pattern)
{
    std::string match = pattern;
    // For example, "*.mqo;*.x" becomes "{*.mqo|*.x}"; a single pattern is passed through
    // unchanged.
    if (pattern.find(';') != std::string::npos) {
        match = "{";
        for (char c : pattern)
            match += c == ';' ? '|' : c;
        match += "}";
    }
    // FLTK's form: a description, a tab, the pattern; one filter a line. FLTK's dialogs show
    // the pattern in parentheses behind the description themselves, so the description
    // names the kind of file: "MQO ファイル" shows as "MQO ファイル(*.mqo)".
    return fileKindText(pattern) + "\t" + match + "\n" + kAllFiles + "\t*.*";
}

bool makeUserDataFolder()
{
    std::string dir;
    const char* data = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    if (data && data[0] == '/')
        dir = data;
    else if (home && home[0] == '/')
        dir = std::string(home) + "/.local/share";
    else
        return false;
    // The loop makes each prefix of the path in turn, from the shortest to the longest. For
    // "/home/u/.local/share" it makes "/home", then "/home/u", and so on, and the last pass (end
    // at npos) takes the whole path. The search starts at 1 so the root "/" is never made, and
    // EEXIST is tolerated for folders already there.
    for (size_t end = dir.find('/', 1);; end = dir.find('/', end + 1)) {
        const std::string part = dir.substr(0, end);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        if (end == std::string::npos)
            break;
    }
    struct stat info;
    // mkdir also reports EEXIST when a plain file has the name, so only this stat shows that a
    // folder really stands there.
    return stat(dir.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::vector<std::string> AppSeams::runFileDialog(const FileDialogRequest& request)
{
    // Without the folder the GTK dialog keeps no recently used files and warns at each choice.
    makeUserDataFolder();
    Fl_Native_File_Chooser chooser;
    chooser.title(request.title.c_str());
    const std::string filter = fileDialogFilter(request.pattern);
    chooser.filter(filter.c_str());
    // Filter 0 is the pattern's own line, not the all-files line.
    chooser.filter_value(0);
    chooser.directory(request.directory.c_str());
    if (!request.presetName.empty())
        chooser.preset_file(request.presetName.c_str());
    // Any type other than 1 or 2, 0 included, opens the single existing file chooser.
    switch (request.type) {
    case 1:
        chooser.type(Fl_Native_File_Chooser::BROWSE_MULTI_FILE);
        break;
    case 2:
        chooser.type(Fl_Native_File_Chooser::BROWSE_SAVE_FILE);
        break;
    default:
        chooser.type(Fl_Native_File_Chooser::BROWSE_FILE);
        break;
    }
    std::vector<std::string> names;
    // show() returns non-zero both on Cancel and on error; either way the answer is an empty list.
    if (chooser.show() != 0)
        return names;
    for (int i = 0; i < chooser.count(); ++i) {
        const char* name = chooser.filename(i);
        // Null or empty names from the chooser are dropped.
        if (name && *name)
            names.push_back(name);
    }
    return names;
}

void AppSeams::exitProcess(int status)
{
    std::exit(status);
}
