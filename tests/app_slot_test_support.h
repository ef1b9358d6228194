#pragma once
// Helpers of the application's tests: seams that record dialogs and answer them from
// queues, and small Metasequoia documents built in text.

#include <deque>
#include <string>
#include <vector>

#include "app_seams.h"
#include "zv_scratch_dir.h"
#include "zv_test_support.h"

#include <sys/stat.h>
#include <unistd.h>

namespace zv_app_test {

// Records every dialog; questions and file dialogs take their answers from queues
// (No and Cancel when empty).
class RecordingSeams : public AppSeams
{
public:
    RecordingSeams() : previous(&appSeams()) { setAppSeams(this); }
    ~RecordingSeams() override { setAppSeams(previous); }

    void message(const std::string& text) override { messages.push_back(text); }
    void alert(const std::string& text) override { alerts.push_back(text); }
    bool ask(const std::string& text) override
    {
        questions.push_back(text);
        if (answers.empty())
            return false;
        const bool yes = answers.front();
        answers.pop_front();
        return yes;
    }
    std::vector<std::string> runFileDialog(const FileDialogRequest& request) override
    {
        dialogs.push_back(request);
        if (files.empty())
            return {};
        const std::string name = files.front();
        files.pop_front();
        return {name};
    }
    bool keyHeld(int flKey) override { return ctrlHeld && (flKey == 0xffe3 || flKey == 0xffe4); }

    void reset()
    {
        messages.clear();
        alerts.clear();
        questions.clear();
        dialogs.clear();
    }

    std::vector<std::string> messages;
    std::vector<std::string> alerts;
    std::vector<std::string> questions;
    std::vector<FileDialogRequest> dialogs;
    std::deque<bool> answers;
    std::deque<std::string> files;
    bool ctrlHeld = false;

private:
    AppSeams* previous;
};

// Fails the test on any dialog for its lifetime: what runs under it shows nothing.
class ForbidDialogs : public AppSeams
{
public:
    ForbidDialogs() : previous(&appSeams()) { setAppSeams(this); }
    ~ForbidDialogs() override { setAppSeams(previous); }

    void message(const std::string& text) override { ADD_FAILURE() << "message: " << text; }
    void alert(const std::string& text) override { ADD_FAILURE() << "alert: " << text; }
    bool ask(const std::string& text) override
    {
        ADD_FAILURE() << "question: " << text;
        return false;
    }
    std::vector<std::string> runFileDialog(const FileDialogRequest& request) override
    {
        ADD_FAILURE() << "file dialog: " << request.title;
        return {};
    }

private:
    AppSeams* previous;
};

inline std::string readFile(const std::string& path)
{
    std::string bytes;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return bytes;
    char buffer[4096];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof(buffer), f)) > 0)
        bytes.append(buffer, n);
    fclose(f);
    return bytes;
}

// One object of a generated document: a name, the material index its faces name (-1 for
// no M item) and where its unit square lies along x.
struct MqoObject
{
    std::string name;
    int material;
    double x;
};

// A Metasequoia document with the given material lines and, per object, a square of two
// triangles with texture coordinates.
inline std::string mqoText(const std::vector<std::string>& materialLines,
                           const std::vector<MqoObject>& objects)
{
    std::string text = "Metasequoia Document\r\nFormat Text Ver 1.0\r\n\r\n";
    if (!materialLines.empty()) {
        text += "Material " + std::to_string(materialLines.size()) + " {\r\n";
        for (const std::string& line : materialLines)
            text += "\t" + line + "\r\n";
        text += "}\r\n";
    }
    for (const MqoObject& o : objects) {
        char v[256];
        text += "Object \"" + o.name + "\" {\r\n\tvertex 4 {\r\n";
        const double xs[4] = {o.x, o.x + 1, o.x + 1, o.x};
        const double ys[4] = {0, 0, 1, 1};
        for (int k = 0; k < 4; ++k) {
            snprintf(v, sizeof(v), "\t\t%.4f %.4f 0.0000\r\n", xs[k], ys[k]);
            text += v;
        }
        text += "\t}\r\n\tface 2 {\r\n";
        const std::string m = o.material >= 0 ? " M(" + std::to_string(o.material) + ")" : "";
        text += "\t\t3 V(0 1 2)" + m + " UV(0 0 1 0 1 1)\r\n";
        text += "\t\t3 V(0 2 3)" + m + " UV(0 0 1 1 0 1)\r\n";
        text += "\t}\r\n}\r\n";
    }
    text += "Eof\r\n";
    return text;
}

} // namespace zv_app_test
