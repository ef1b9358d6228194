#pragma once
// The application's contact points with the person at the keyboard: key and
// mouse reads, modal dialogs, the file dialog and ending the process. The
// program runs on the real ones (FLTK and the 3D view); tests install their
// own (answers queued, texts recorded) with setAppSeams, so whole loop turns
// run without a person and without a modal dialog.

#include <string>
#include <vector>

class zv_Window;

// What the file dialog is asked and what it answers.
struct FileDialogRequest
{
    std::string title;
    std::string pattern;    // e.g. "*.zvm"; several in one text separated by ";"
    std::string directory;  // initial directory
    std::string presetName; // proposed name, may be empty
    int type = 0;           // 0 one existing file, 1 several existing files, 2 a file to save
};

class AppSeams
{
public:
    virtual ~AppSeams() = default;

    // Keys and mouse as the 3D view polls them (zv_Window's codes and rules).
    virtual bool specialKey(zv_Window* view, int code, bool insideOnly);
    virtual bool charKey(zv_Window* view, char key, bool insideOnly);
    virtual bool mouseButton(zv_Window* view, int button, bool insideOnly);
    virtual void mousePosition(zv_Window* view, int* x, int* y, bool insideOnly);
    virtual int mouseWheel(zv_Window* view);
    // An FLTK key held now (Fl::get_key), e.g. FL_Control_L.
    virtual bool keyHeld(int flKey);
    // Left mouse button in FLTK's event state (Fl::event_state).
    virtual bool leftButtonEventState();

    // Modal dialogs. ask answers true for Yes; input answers false for
    // Cancel and otherwise fills answer; chooseColor answers false for Cancel.
    virtual void message(const std::string& text);
    virtual void alert(const std::string& text);
    virtual bool ask(const std::string& text);
    virtual bool input(const std::string& prompt, const std::string& preset, std::string* answer);
    virtual bool chooseColor(const std::string& title, double* r, double* g, double* b);
    // The chosen names, empty when the dialog was cancelled.
    virtual std::vector<std::string> runFileDialog(const FileDialogRequest& request);

    // Ends the process with that status (the real one does not return).
    virtual void exitProcess(int status);
};

// FLTK's filter text for the file dialog: the pattern, described by the kind
// of file ("MQO ファイル"; FLTK adds the pattern in parentheses), then all
// files. Several patterns separated by ";" become FLTK's "{a|b}", which
// matches a name against each of them.
std::string fileDialogFilter(const std::string& pattern);

// Makes the folder of the user's data files ($XDG_DATA_HOME, or ~/.local/share when that is
// unset or not absolute) where it is missing, each missing folder of the path with mode 0700
// as the desktop conventions ask; existing folders are left as they are. The GTK file dialog
// keeps its list of recently used files there. Returns whether the folder is there.
bool makeUserDataFolder();

// The seams in use; the real ones unless a test installed its own.
AppSeams& appSeams();
// Null restores the real seams. The caller keeps the object alive.
void setAppSeams(AppSeams* seams);
