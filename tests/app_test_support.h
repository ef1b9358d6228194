#pragma once
// Helpers of the application tests: scripted seams (keys and mouse held as
// the test says, dialog answers queued, dialog texts recorded, exit
// recorded), a fake clock, and a started application in a working directory
// of its own.

#include "app_seams.h"
#include "pantomo_app.h"
#include "picture_output.h"
#include "zv_d3d_engine.h"
#include "zv_display_support.h"
#include "zv_image.h"
#include "zv_platform_time.h"
#include "zv_scratch_dir.h"
#include "zv_test_support.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Menu_Item.H>

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace app_test {

class ScriptedSeams : public AppSeams
{
public:
    // Input held now.
    std::set<int> specialKeys; // zv_Window codes
    std::set<char> charKeys;
    std::set<int> flKeys;  // FLTK key codes (Fl::get_key)
    bool realKeys = false; // keyHeld asks the X server instead of flKeys
    bool mouse[3] = {false, false, false};
    int mouseX = -1, mouseY = -1;
    int wheel = 0;
    bool leftEvent = false;

    // Answers, taken from the front; when a queue is empty: No, Cancel, Cancel.
    std::deque<bool> askAnswers;
    std::deque<std::pair<bool, std::string>> inputAnswers;
    std::deque<std::vector<std::string>> fileAnswers;

    // What was shown and asked.
    std::vector<std::string> messages, alerts, questions, prompts;
    std::vector<FileDialogRequest> fileRequests;
    std::vector<int> exits;

    bool specialKey(zv_Window*, int code, bool) override { return specialKeys.count(code) != 0; }
    bool charKey(zv_Window*, char key, bool) override { return charKeys.count(key) != 0; }
    // With insideOnly a button counts only while the mouse is over the view.
    bool mouseButton(zv_Window* view, int button, bool insideOnly) override
    {
        if (insideOnly && view && (mouseX < 0 || mouseY < 0 || mouseX >= view->w() || mouseY >= view->h()))
            return false;
        return button >= 0 && button < 3 && mouse[button];
    }
    void mousePosition(zv_Window*, int* x, int* y, bool) override
    {
        *x = mouseX;
        *y = mouseY;
    }
    int mouseWheel(zv_Window*) override
    {
        int w = wheel;
        wheel = 0;
        return w;
    }
    bool keyHeld(int flKey) override
    {
        return realKeys ? AppSeams::keyHeld(flKey) : flKeys.count(flKey) != 0;
    }
    bool leftButtonEventState() override { return leftEvent; }

    void message(const std::string& text) override { messages.push_back(text); }
    void alert(const std::string& text) override { alerts.push_back(text); }
    bool ask(const std::string& text) override
    {
        questions.push_back(text);
        if (askAnswers.empty())
            return false;
        bool a = askAnswers.front();
        askAnswers.pop_front();
        return a;
    }
    bool input(const std::string& prompt, const std::string&, std::string* answer) override
    {
        prompts.push_back(prompt);
        if (inputAnswers.empty())
            return false;
        auto a = inputAnswers.front();
        inputAnswers.pop_front();
        if (a.first)
            *answer = a.second;
        return a.first;
    }
    bool chooseColor(const std::string& title, double*, double*, double*) override
    {
        prompts.push_back(title);
        return false;
    }
    std::vector<std::string> runFileDialog(const FileDialogRequest& request) override
    {
        fileRequests.push_back(request);
        if (fileAnswers.empty())
            return {};
        auto a = fileAnswers.front();
        fileAnswers.pop_front();
        return a;
    }
    void exitProcess(int status) override { exits.push_back(status); }
};

// Installs scripted seams for the lifetime of the guard.
struct SeamsGuard
{
    ScriptedSeams seams;
    SeamsGuard() { setAppSeams(&seams); }
    ~SeamsGuard() { setAppSeams(nullptr); }
};

// Time advances only when the program sleeps (and by work()).
struct FakeClock
{
    uint32_t now = 5000;
    FakeClock()
    {
        zv_SetClock([this] { return now; }, [this](unsigned ms) { now += ms; });
    }
    ~FakeClock() { zv_SetClock(nullptr, nullptr); }
};

// The camera model and picture of the program.
inline std::string appDataDir()
{
    return ZV_APP_DATA_DIR;
}

inline void copyFile(const std::string& from, const std::string& to)
{
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary);
    out << in.rdbuf();
}

// A fresh working directory for the program, with the camera files unless
// told otherwise; the previous directory is restored at the end and the
// directory removed.
class WorkDir
{
public:
    explicit WorkDir(bool withModel = true, bool withPicture = true)
    {
        char here[4096];
        if (getcwd(here, sizeof here))
            previous = here;
        if (withModel)
            copyFile(appDataDir() + "/zvp_camera.dat", dir + "/zvp_camera.dat");
        if (withPicture)
            copyFile(appDataDir() + "/camera.png", dir + "/camera.png");
        EXPECT_EQ(chdir(dir.c_str()), 0);
    }
    ~WorkDir()
    {
        if (!previous.empty()) {
            EXPECT_EQ(chdir(previous.c_str()), 0);
        }
    }
    const std::string& path() const { return dir; }

private:
    std::string previous;
    zv_test::ScratchDir scratch;
    std::string dir = scratch.path().substr(0, scratch.path().size() - 1);
};

// Runs turns until the view has been drawn (or a bound is reached).
inline void turnUntilDrawn(PantomoApp& app)
{
    for (int i = 0; i < 500 && !app.view->getDrawStatus(); ++i)
        app.turn();
}

// The menu item of a command.
inline const Fl_Menu_Item* commandItem(PantomoApp& app, int command)
{
    const std::string& label = app.panel->menuLabels().at(command);
    const Fl_Menu_Item* items = app.panel->menuBar->menu();
    for (int i = 0; i < app.panel->menuBar->size(); ++i) {
        if (items[i].text && label == items[i].text)
            return &items[i];
    }
    return nullptr;
}

// A click on a button of the panel that opens a prompt (pressed with the left button down,
// released in the next turn), the prompt answered with the text.
inline void answerPrompt(PantomoApp& app, ScriptedSeams& seams, Fl_Button* button, const std::string& text)
{
    seams.inputAnswers.push_back({true, text});
    seams.leftEvent = true;
    seams.mouse[0] = true;
    button->value(1);
    app.turn();
    seams.leftEvent = false;
    seams.mouse[0] = false;
    app.turn();
    EXPECT_TRUE(seams.inputAnswers.empty()) << "the prompt was not opened";
}

// Picks the command as the menu bar does for a click.
inline void pick(PantomoApp& app, int command)
{
    const Fl_Menu_Item* item = commandItem(app, command);
    ASSERT_NE(item, nullptr) << "no menu item for command " << command;
    app.panel->menuBar->picked(item);
}

// An application of either edition that the test starts, with scripted seams, a fake clock
// and a working directory of its own; the Direct3D-style engine's messages are kept quiet.
class AppTest : public testing::Test
{
protected:
    // Starts the edition's application and turns until its view has been drawn.
    void startApp(bool direct3D)
    {
        if (direct3D)
            zv_D3DSetMessageHandler([](const char*, const char*, UINT) {});
        app.reset(new PantomoApp(direct3D ? direct3DEdition() : openGLEdition()));
        app->startUp();
        turnUntilDrawn(*app);
        ASSERT_TRUE(app->view->getDrawStatus());
    }
    void TearDown() override
    {
        app.reset();
        zv_D3DSetMessageHandler(nullptr);
    }
    // Reads the model into slot 0, which the next turn shows anew.
    bool loadSlot0(const std::string& file)
    {
        if (!app->slots[0].loadMQO(file))
            return false;
        app->selection.previousSlot = -1;
        return true;
    }
    void turns(int n)
    {
        for (int i = 0; i < n; ++i)
            ASSERT_TRUE(app->turn());
    }
    ScriptedSeams& seams() { return guard.seams; }
    zv_Image snap()
    {
        zv_Image image;
        EXPECT_TRUE(app->view->snapImage(&image, SnapBackBuffer));
        return image;
    }
    // The view without slot k's bodies; their draw modes are put back afterwards.
    zv_Image snapWithoutBodies(int k)
    {
        CharacterSlot& s = app->slots[k];
        std::vector<int> modes;
        for (int i = 0; i < s.getObjectCount(); ++i) {
            modes.push_back(s.getBodyModel(i)->getDrawMode());
            s.getBodyModel(i)->setDrawMode(0);
        }
        const zv_Image bare = snap();
        for (int i = 0; i < s.getObjectCount(); ++i)
            s.getBodyModel(i)->setDrawMode(modes[size_t(i)]);
        return bare;
    }

    SeamsGuard guard;
    FakeClock clock;
    WorkDir dir;
    std::unique_ptr<PantomoApp> app;
};

} // namespace app_test
