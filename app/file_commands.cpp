// The file commands of the current slot: model, setup and motion open, motion add, setup and
// motion save. Each handler clears the pending command, checks what it needs (telling the
// user why not), asks its questions and the file name, runs the slot's reader or writer and
// refreshes the panel and the title on success.

#include <FL/Fl_Choice.H>
#include <FL/Fl_Light_Button.H>
#include <FL/Fl_Multi_Browser.H>
#include <FL/Fl_Value_Slider.H>

#include "app_seams.h"
#include "display_text.h"
#include "pantomo_app.h"
#include "zv_model.h"

namespace {

const char* const kJointModeText =
    "各オブジェクトの関節位置を指定します。CTRL "
    "キーを押しながら左クリックもしくはカーソルキーでマーカーを移動させてください。";
const char* const kCameraNeedsNoSetup = "カメラにセットアップデータは必要ありません。";
const char* const kMotionNeedsModel =
    "モーションデータを読み込む前にモデルとセットアップデータを読み込んでください。";
const char* const kMotionNeedsSetup =
    "モーションデータを読み込む前にセットアップデータを読み込んでください。";
const char* const kUnsavedLost = "モーションデータが保存されていません。\n\nこのまま読み込むと編集中のデータ"
                                 "は失われますがよろしいですか？";
const char* const kUnsavedChanged = "モーションデータが保存されていません。\n\nこのまま読み込むと編集中のデー"
                                    "タは変更されますがよろしいですか？";
const char* const kMotionTitle = "読み込むモーションデータのファイルを指定してください";

std::string readFailed(const std::string& path)
{
    return displayText(path) + " の読み込みに失敗しました。";
}

// The model command's alert: the reader's reason, when there is one, below the first line.
std::string modelReadFailed(const std::string& path, const CharacterSlot& s)
{
    const std::string& reason = s.getLoadFailure();
    return readFailed(path) + (reason.empty() ? std::string() : "\n" + reason);
}

std::string saveFailed(const std::string& path)
{
    return displayText(path) + " の保存に失敗しました。";
}

// A menu label that FLTK shows as it stands: its add() takes "/" for submenus, "\\" as an
// escape, "&" for shortcuts and a leading "_" for a divider.
std::string menuText(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '&')
            out += "&&";
        else if (c == '/' || c == '\\' || c == '_')
            out += std::string("\\") + c;
        else
            out += c;
    }
    return out;
}

} // namespace

void PantomoApp::tell(const std::string& text)
{
    appSeams().message(text);
    panel->setStatus(text);
}

void PantomoApp::alertFailure(const FileResult& result, const std::string& text)
{
    if (*result.message())
        appSeams().alert(result.message());
    appSeams().alert(text);
}

void PantomoApp::openModel()
{
    if (panel->peekLockEdge() == EdgeStaysOn) {
        tell("モデルを読み込む時は親子関係のロックを外して下さい。");
        return;
    }
    if (selection.currentSlot == kCameraSlot) {
        tell("カメラにモデルを読み込むことはできません。");
        return;
    }
    CharacterSlot& s = slots[selection.currentSlot];
    // Loading a model discards the motion: ask as opening a motion does.
    if (s.isModified() && !appSeams().ask(kUnsavedLost))
        return;
    const std::string path =
        panel->askFileName("*.mqo", "読み込むメタセコイア形式のファイルを指定してください", true);
    if (path.empty())
        return;

    s.removeFromScene(&scene);
    if (!s.loadMQO(path)) {
        // The slot keeps its character: back into the scene as it was shown.
        s.addToScene(&scene);
        applyDisplayToggles(s);
        appSeams().alert(modelReadFailed(path, s));
        return;
    }
    s.setRecordHistory(false);

    panel->objectBrowser->clear();
    panel->keyframeBrowser->clear();
    resetJointLinkLines(s.getObjectCount());
    const std::vector<std::string>& names = s.getObjectNames();
    for (int i = 0; i < s.getObjectCount(); ++i) {
        panel->objectBrowser->add(displayText(names[static_cast<size_t>(i)]).c_str());
        s.getJointModel(i)->setSmoothMode(true);
    }
    s.setJointMarkers(&markerSphere);
    s.addToScene(&scene);
    // The toggles as they stand; their edges belong to the display step of this turn.
    applyDisplayToggles(s);

    SlotInfo& info = slotInfos[selection.currentSlot];
    info.mode = ModeJointPosition;
    selection.object = 0;
    selection.keyframe = -1;
    selection.keyframeListReset = true;
    panel->objectBrowser->select(1);
    timeline.setRows(names);
    timeline.update(false);
    // The motion is gone and the slider's range with it; every slot stands at the frame the
    // slider now shows.
    panel->setFrameRange(s.updateLastFrame());
    poseAtFrame(panel->sliderFrame());

    // The motion is gone, and the setup was another model's.
    info.motionFile.clear();
    info.setupFile.clear();
    setBaseTitle();
    info.modelFile = path;
    refillSlotChoice();
    panel->setStatus(facelessNote(s) + kJointModeText);
}

std::string PantomoApp::facelessNote(const CharacterSlot& s)
{
    const std::vector<std::string>& names = s.getFacelessObjects();
    if (names.empty())
        return std::string();
    std::string list;
    for (const std::string& name : names)
        list += (list.empty() ? "" : ", ") + displayText(name);
    return "面のないオブジェクト(" + list + ")は形のない関節として読み込みました。 ";
}

void PantomoApp::refillSlotChoice()
{
    panel->slotChoice->clear();
    for (int i = 1; i < kSlotCount; ++i) {
        std::string item = "#" + std::to_string(i) + ":";
        const std::string& model = slotInfos[static_cast<size_t>(i - 1)].modelFile;
        // A scene row whose model did not load names no character of the slot.
        if (!model.empty() && slots[static_cast<size_t>(i - 1)].getObjectCount() > 0) {
            const size_t slash = model.rfind('/');
            std::string base = slash == std::string::npos ? model : model.substr(slash + 1);
            const size_t dot = base.rfind('.');
            if (dot != std::string::npos)
                base.erase(dot);
            item += menuText(displayText(base));
        }
        panel->slotChoice->add(item.c_str());
    }
    panel->slotChoice->add("camera");
    panel->slotChoice->value(selection.currentSlot);
}

void PantomoApp::openSetup()
{
    CharacterSlot& s = slots[selection.currentSlot];
    if (selection.currentSlot == kCameraSlot) {
        appSeams().message(kCameraNeedsNoSetup);
        return;
    }
    if (s.getObjectCount() == 0) {
        tell("セットアップデータを読み込む前にモデルを読み込んでください。");
        return;
    }
    if (panel->peekLockEdge() == EdgeStaysOn) {
        tell("セットアップデータを読み込む時は親子関係のロックを外してください。");
        return;
    }
    const std::string path =
        panel->askFileName("*.zvc", "読み込むセットアップデータのファイルを指定してください", true);
    if (path.empty())
        return;
    // Linked at once: the joint-position block's lock then finds the slot linked.
    if (const FileResult read = s.readSetup(path, true); !read) {
        alertFailure(read, readFailed(path));
        return;
    }
    // The joint-position block turns the lock into motion-making mode.
    panel->lockButton->value(1);
    slotInfos[selection.currentSlot].setupFile = path;
    showSelectedValues();
}

void PantomoApp::openMotion(bool add)
{
    CharacterSlot& s = slots[selection.currentSlot];
    if (s.getObjectCount() == 0) {
        tell(kMotionNeedsModel);
        return;
    }
    if (panel->peekLockEdge() == EdgeStaysOff) {
        tell(kMotionNeedsSetup);
        return;
    }
    if (s.isModified() && !appSeams().ask(add ? kUnsavedChanged : kUnsavedLost))
        return;
    const std::string path = panel->askFileName("*.zvm", kMotionTitle, true);
    if (path.empty())
        return;
    bool connect = false;
    if (add)
        connect = appSeams().ask(
            "現在のモーションの末尾における<base>に対して、\n位置と向きが繋がるように設定しますか？");
    if (const FileResult read = s.readMotion(path, add, connect); !read) {
        alertFailure(read, readFailed(path));
        return;
    }

    if (selection.object != -1) {
        fillKeyframeBrowser(panel->keyframeBrowser, s.getTrack(selection.object));
        selection.keyframe = -1;
        selection.keyframeListReset = true;
    }
    // The slot in its pose at the slider's frame, as a move of the slider shows it.
    if (!fitFrameSlider())
        s.applyFrame(panel->sliderFrame());
    for (int i = 0; i < s.getObjectCount(); ++i)
        s.fillTimelineRow(&timeline, i);
    timeline.update(false);
    setTitle(path);
    showSelectedValues();
    if (!add)
        slotInfos[selection.currentSlot].motionFile = path;
}

void PantomoApp::saveSetup()
{
    CharacterSlot& s = slots[selection.currentSlot];
    if (selection.currentSlot == kCameraSlot) {
        appSeams().message(kCameraNeedsNoSetup);
        return;
    }
    if (panel->peekLockEdge() == EdgeStaysOn) {
        tell("セットアップデータを保存する時は親子関係のロックを外してください。");
        return;
    }
    if (!appSeams().ask("保存しようとしているのはセットアップデータで間違いないですか？\n"
                        "(この操作ではモーションは一切保存されません)"))
        return;
    const std::string path =
        panel->askFileName("*.zvc", "セットアップデータを保存するファイル名を指定してください", false);
    if (path.empty())
        return;
    if (const FileResult written = s.writeSetup(path); !written) {
        alertFailure(written, saveFailed(path));
        return;
    }
    panel->setStatus(displayText(path) + " にセットアップデータを保存しました。");
    slotInfos[selection.currentSlot].setupFile = path;
}

void PantomoApp::saveMotion()
{
    CharacterSlot& s = slots[selection.currentSlot];
    if (s.updateLastFrame() == 0) {
        appSeams().message(
            "キーが登録されていません。最低でも1フレーム以上のキーを登録してから保存してください");
        return;
    }
    SlotInfo& info = slotInfos[selection.currentSlot];
    // Ctrl+S saves under the current name; the menu item asks for one.
    std::string path;
    if (ctrlHeld() && !info.motionFile.empty())
        path = info.motionFile;
    else
        path = panel->askFileName("*.zvm", "モーションデータを保存するファイル名を指定してください", false);
    if (path.empty())
        return;
    if (const FileResult written = s.writeMotion(path); !written) {
        alertFailure(written, saveFailed(path));
        return;
    }
    panel->setStatus(displayText(path) + " にモーションデータを保存しました。");
    setTitle(path);
    info.motionFile = path;
}
