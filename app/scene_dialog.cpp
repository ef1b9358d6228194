/*
 * Builds the scene dialog's window once, hidden, out of the control panel's scene widget members,
 * and runs it modally on demand. run fills the 25 name inputs from a scene file or from the slot
 * infos, shows the window and pumps events through waitEvent until OK passes its checks, Cancel is
 * pressed, the window is hidden or no window is left. Buttons are polled with readDown rather than
 * through callbacks, so forgetPresses clears them before each show and on close. Each input's
 * change callback and setName keep the row's Select button labelled by whether the named file
 * exists. Only an accepted OK copies the inputs' texts back into the slot infos.
 */
#include "scene_dialog.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Window.H>

#include "app_seams.h"
#include "control_panel.h"
#include "display_text.h"
#include "zv_platform_file.h"

namespace {

const char* const kLoadLabel = "以下のファイルを読み込みます。ファイル名を確認してください。";
const char* const kSaveLabel = "以下のファイルを保存します。ファイル名を確認してください。";

bool isCameraRow(int row)
{
    return row == kSceneCameraRow;
}

// Rows 2, 5, 8, …, 23 are the character slots' motion rows; the camera row 24 must be named
// separately because 24 % 3 is 0, which would read as a model row.
bool isMotionRow(int row)
{
    return isCameraRow(row) || row % 3 == 2;
}

// The rows of slot k (0-based for character slots, 8 the camera): model,
// setup, motion; the camera has its motion row only.
std::string& slotName(SceneDialog::SlotInfos& infos, int row)
{
    if (isCameraRow(row))
        return infos[8].motionFile;
    // Only rows below 24 reach here, so the index stays within 0..7. Example: row 7 gives slot
    // index 7 / 3 = 2 and 7 % 3 = 1, its setup file.
    SlotInfo& info = infos[static_cast<size_t>(row / 3)];
    switch (row % 3) {
    case 0:
        return info.modelFile;
    case 1:
        return info.setupFile;
    default:
        return info.motionFile;
    }
}

} // namespace

// Fl::wait returns 0 once no window is shown, and run treats that 0 as a cancel.
SceneDialog::SceneDialog(ControlPanel& panel) : waitEvent([] { return Fl::wait(); }), panel(panel)
{
    // The open group is saved and cleared so the new window is not added as a child of whatever
    // group happens to be open; it is restored at the end.
    Fl_Group* current = Fl_Group::current();
    Fl_Group::current(nullptr);
    Fl_Window* window = new Fl_Window(640, 630, "シーン管理");
    panel.sceneDialogWindow = window;
    static const char* const kKinds[3] = {"Model(MQO)", "Setup(ZVC)", "Motion(ZVM)"};
    for (int i = 0; i < kSceneNameCount; ++i) {
        // Rows are 22 pixels apart, with 4 extra after every three so each slot's rows form a
        // block. Example: row 4 sits at 22*4 + 4*1 + 8 = 100.
        int y = 22 * i + 4 * (i / 3) + 8;
        Fl_Input* input = new Fl_Input(140, y, 400, 20);
        // The button follows every change of the text: typed, pasted, cut or cleared.
        input->when(FL_WHEN_CHANGED);
        input->callback(onNameEdited, this);
        std::string label;
        // Only a slot's model row carries the slot number; for example, row 6 reads
        // "#3:Model(MQO)". Setup and motion rows show just their kind.
        if (isCameraRow(i))
            label = "Camera Work";
        else if (i % 3 == 0)
            label = "#" + std::to_string(i / 3 + 1) + ":" + kKinds[0];
        else
            label = kKinds[i % 3];
        // copy_label makes the widget keep its own copy, since label is a local string.
        input->copy_label(label.c_str());
        panel.sceneFileInputs[static_cast<size_t>(i)] = input;
        panel.sceneFileButtons[static_cast<size_t>(i)] = new LatchedButton(560, y, 60, 20, "Select");
    }
    panel.sceneOkButton = new LatchedButton(250, 600, 80, 20, "OK");
    panel.sceneCancelButton = new LatchedButton(350, 600, 80, 20, "Cancel");
    // end() closes the window's group so no later widget lands in it; the window stays hidden
    // until run shows it.
    window->end();
    window->hide();
    Fl_Group::current(current);
}

SceneDialog::~SceneDialog()
{
    // Deleting the window deletes its child inputs and buttons with it, so the panel's pointers to
    // them are reset to null instead of being left pointing at freed widgets.
    delete panel.sceneDialogWindow;
    panel.sceneDialogWindow = nullptr;
    panel.sceneFileInputs.assign(kSceneNameCount, nullptr);
    panel.sceneFileButtons.assign(kSceneNameCount, nullptr);
    panel.sceneOkButton = nullptr;
    panel.sceneCancelButton = nullptr;
}

const char* SceneDialog::selectLabel(const std::string& name)
{
    // An empty name never counts as missing; only a non-empty name with no file behind it gets the
    // star.
    return !name.empty() && !zv_FileExists(name) ? "Select*" : "Select";
}

std::string SceneDialog::name(int row) const
{
    const char* text = panel.sceneFileInputs[static_cast<size_t>(row)]->value();
    // A null value becomes an empty string.
    return text ? text : "";
}

void SceneDialog::setName(int row, const std::string& text)
{
    // The button shows what the row holds now: a row emptied since (the names a failed scene
    // open dropped) marks no missing file.
    panel.sceneFileInputs[static_cast<size_t>(row)]->value(text.c_str());
    showNameState(row);
}

void SceneDialog::showNameState(int row)
{
    LatchedButton* button = panel.sceneFileButtons[static_cast<size_t>(row)];
    button->label(selectLabel(name(row)));
    button->redraw();
}

void SceneDialog::onNameEdited(Fl_Widget* input, void* data)
{
    SceneDialog* dialog = static_cast<SceneDialog*>(data);
    // The callback data is the dialog, not the row, so the row is found by comparing the edited
    // widget with each row's input.
    for (int i = 0; i < kSceneNameCount; ++i) {
        if (dialog->panel.sceneFileInputs[static_cast<size_t>(i)] == input)
            dialog->showNameState(i);
    }
}

void SceneDialog::close()
{
    panel.sceneDialogWindow->hide();
    forgetPresses();
}

void SceneDialog::forgetPresses()
{
    // value(0) draws a button as released, and clearLatch drops any press that readDown would
    // otherwise still report.
    for (LatchedButton* b : panel.sceneFileButtons) {
        b->value(0);
        b->clearLatch();
    }
    for (LatchedButton* b : {panel.sceneOkButton, panel.sceneCancelButton}) {
        b->value(0);
        b->clearLatch();
    }
}

bool SceneDialog::run(SlotInfos& slotInfos, bool load, const std::string& path)
{
    Fl_Window* window = panel.sceneDialogWindow;
    if (load) {
        window->label(kLoadLabel);
        SceneNames names;
        // A file that does not open ends the open; one of another kind leaves the names of
        // the last use. Either way the user is told why.
        const FileResult read = readSceneFile(path, names);
        // WrongKind alerts but still opens the window with the texts left from the last use.
        // CannotOpen alerts and returns without showing anything. Done fills every row.
        if (!read)
            appSeams().alert(displayText(path) + " の読み込みに失敗しました。\n" + read.message());
        if (read.status == FileStatus::CannotOpen)
            return false;
        if (read) {
            for (int i = 0; i < kSceneNameCount; ++i)
                setName(i, names[static_cast<size_t>(i)]);
        }
    } else {
        window->label(kSaveLabel);
        // For a save, the inputs start from the names the slots hold now.
        for (int i = 0; i < kSceneNameCount; ++i)
            setName(i, slotName(slotInfos, i));
    }

    // This runs before show so that a press left over from a previous use is not read as a new
    // one.
    forgetPresses();
    window->show();
    for (;;) {
        if (waitEvent() == 0)
            return false;
        // A window closed from its title bar ends up not visible and counts as Cancel.
        if (!window->visible() || panel.sceneCancelButton->readDown()) {
            close();
            return false;
        }
        if (panel.sceneOkButton->readDown()) {
            // The OK button is released first, so a refused OK leaves the dialog open with the
            // button up.
            panel.sceneOkButton->value(0);
            if (load ? acceptLoad() : acceptSave(slotInfos)) {
                // Names reach the slots only after the checks pass; Cancel, closing the window and
                // a failed check leave slotInfos as they were.
                for (int i = 0; i < kSceneNameCount; ++i)
                    slotName(slotInfos, i) = name(i);
                close();
                return true;
            }
        }
        for (int i = 0; i < kSceneNameCount; ++i) {
            LatchedButton* select = panel.sceneFileButtons[static_cast<size_t>(i)];
            // Each pressed Select button opens a chooser for its own row, in row order.
            if (select->readDown()) {
                select->value(0);
                chooseFile(i, load);
            }
        }
    }
}

bool SceneDialog::acceptLoad()
{
    // Only motion rows are checked. Every missing motion file gets its own alert before OK is
    // refused.
    bool missing = false;
    for (int i = 0; i < kSceneNameCount; ++i) {
        if (!isMotionRow(i))
            continue;
        std::string motion = name(i);
        if (!motion.empty() && !zv_FileExists(motion)) {
            appSeams().alert(displayText(motion) + " は見つかりません。選択し直してください。");
            missing = true;
        }
    }
    return !missing;
}

bool SceneDialog::acceptSave(const SlotInfos& slotInfos)
{
    // A scene file holds one name per line.
    for (int i = 0; i < kSceneNameCount; ++i) {
        std::string text = name(i);
        if (!isSceneNameStorable(text)) {
            appSeams().alert(
                displayText(text) +
                "\nこのファイル名は改行を含むため、シーンファイルに保存できません。選択し直してください。");
            return false;
        }
    }
    for (int k = 1; k <= 8; ++k) {
        // Slot k's motion row is 3(k-1)+2; for example, slot 3 uses row 8. If a slot has motion
        // but its row is empty, the user is asked whether to go on, and answering no keeps the
        // dialog open.
        if (name(3 * (k - 1) + 2).empty() && slotInfos[static_cast<size_t>(k - 1)].hasMotion) {
            std::string question = std::to_string(k) + " 番のモーションデータに名前がついていません。\n"
                                                       "このままでは保存されませんがよろしいですか？";
            if (!appSeams().ask(question))
                return false;
        }
    }
    // The camera is slot index 8, and its motion name sits in row 24.
    if (name(kSceneCameraRow).empty() && slotInfos[8].hasMotion) {
        if (!appSeams().ask("カメラワークデータに名前がついていません。\n"
                            "このままでは保存されませんがよろしいですか？"))
            return false;
    }
    return true;
}

void SceneDialog::chooseFile(int row, bool load)
{
    const char* title;
    const char* pattern;
    if (isMotionRow(row)) {
        title = "モーションデータのファイル名を指定";
        pattern = "*.zvm";
    } else if (row % 3 == 0) {
        title = "モデルデータのファイル名を指定";
        pattern = "*.mqo";
    } else {
        title = "セットアップデータのファイル名を指定";
        pattern = "*.zvc";
    }
    // Whatever askFileName returns, an empty string included, becomes the row's text and relabels
    // its button.
    setName(row, panel.askFileName(pattern, title, load));
}
