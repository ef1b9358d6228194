// The commands on the whole scene: scene open and save with the scene dialog,
// the snapshot and the picture-sequence capture, New Scene, Motion Clear, Slot
// Init and the light's material.

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Light_Button.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Multi_Browser.H>
#include <FL/Fl_Value_Slider.H>
#include <FL/Fl_Window.H>

#include <array>
#include <cstdio>
#include <cstdlib>

#include "app_seams.h"
#include "display_text.h"
#include "pantomo_app.h"
#include "picture_output.h"
#include "scene_dialog.h"
#include "scene_file.h"
#include "zv_model.h"
#include "zv_platform_time.h"

namespace {

// Status text that New Scene and Slot Init show once the slot no longer holds a model.
const char* const kLoadModelText = "MQO Open でモデルデータを読み込んでください。";
// Shown as the status after openScene has linked the camera slot, following any notes collected
// from faceless models.
const char* const kMotionModeText =
    "モーション作成モードです。各オブジェクトの関節角度を指定します。CTRL "
    "キーを押しながら左クリックもしくはカーソルキーでオブジェクトが移動できます。";
// Passed to showModeStatus when a capture has finished.
const char* const kCaptureDoneModeText =
    "モーション作成モードです。各オブジェクトの関節角度を指定します。CTRL "
    "キーを押しながら左クリックもしくはカーソルキーでオブジェクトを移動できます。";
// Status when capture ends before any picture: no file was chosen or the user declined the
// question.
const char* const kStopped = "中止しました。";

} // namespace

void PantomoApp::buildSceneDialog()
{
    // The dialog is built on the panel, and both openScene and saveScene run it, so it must exist
    // before either command can be used.
    sceneDialog.reset(new SceneDialog(*panel));
}

bool PantomoApp::anySlotModified() const
{
    // Every slot, the camera included, is asked; the first modified one ends the search, and
    // openScene uses the result to ask before it discards edits.
    for (const CharacterSlot& s : slots) {
        if (s.isModified())
            return true;
    }
    return false;
}

void PantomoApp::showSlotInMenu(int slot)
{
    // Records the slot, then looks for the menu item whose text equals the slot's label and makes
    // it the only one set in its group. The menu array is cast from const so its flags can change
    // in place; if no text matches, nothing is set.
    panel->selectedSlot = slot;
    const std::string& label = panel->menuLabels().at(CmdSlotFirst + slot);
    Fl_Menu_Item* items = const_cast<Fl_Menu_Item*>(panel->menuBar->menu());
    for (int i = 0; items && i < panel->menuBar->size(); ++i) {
        if (items[i].text && label == items[i].text) {
            items[i].setonly();
            break;
        }
    }
}

void PantomoApp::clearWholeScene()
{
    // Every slot leaves the scene and loses its motion; only character slots are cleared and sent
    // back to joint-position mode, so the camera keeps its model. All three file names are emptied
    // for every slot.
    for (int i = 0; i < kSlotCount; ++i) {
        CharacterSlot& s = slots[static_cast<size_t>(i)];
        SlotInfo& info = slotInfos[static_cast<size_t>(i)];
        s.removeFromScene(&scene);
        s.clearMotion();
        if (i != kCameraSlot) {
            s.clear();
            info.mode = ModeJointPosition;
        }
        info.motionFile.clear();
        info.setupFile.clear();
        info.modelFile.clear();
    }
}

// Command 2.
void PantomoApp::openScene()
{
    // An empty path means the file dialog was cancelled, and nothing changes.
    std::string path = panel->askFileName("*.zvs", "読み込むシーンファイルを指定してください", true);
    if (path.empty())
        return;
    // Nothing is dropped before the user has confirmed the scene.
    if (anySlotModified() &&
        !appSeams().ask("編集中のモーションデータが保存されていません。\n"
                        "シーンを読み込むと編集中のデータは失われますがよろしいですか？"))
        return;
    // The dialog edits a copy, so cancelling it leaves slotInfos as they were; the old scene is
    // cleared only after the dialog returns true.
    SceneDialog::SlotInfos chosen = slotInfos;
    if (!sceneDialog->run(chosen, true, path))
        return;

    // From here on the old scene is gone: browsers, selection, slider, link lines and gizmo are
    // reset before the chosen names are copied in.
    clearWholeScene();
    panel->keyframeBrowser->clear();
    if (selection.currentSlot != kCameraSlot) {
        panel->objectBrowser->clear();
        panel->lockButton->value(0);
        slotInfos[static_cast<size_t>(selection.currentSlot)].mode = ModeJointPosition;
    }
    panel->frameSlider->value(0.0);
    selection.object = -1;
    selection.keyframe = -1;
    selection.keyframeListReset = true;
    resetJointLinkLines(0);
    gizmo.removeFromScene(&scene);
    loop.gizmoRefresh = false;
    // Only the three file names come from the dialog's copy; modes are set by the loading below.
    for (int i = 0; i < kSlotCount; ++i) {
        slotInfos[static_cast<size_t>(i)].modelFile = chosen[static_cast<size_t>(i)].modelFile;
        slotInfos[static_cast<size_t>(i)].setupFile = chosen[static_cast<size_t>(i)].setupFile;
        slotInfos[static_cast<size_t>(i)].motionFile = chosen[static_cast<size_t>(i)].motionFile;
    }

    auto failedText = [](const std::string& name) {
        return "読み込みに失敗しました(" + displayText(name) + ")";
    };
    // The model loader's reason stands below the first line; a setup or motion reader's
    // reason comes in an alert of its own before it.
    auto failed = [&](const std::string& name, const std::string& reason) {
        appSeams().alert(failedText(name) + (reason.empty() ? std::string() : "\n" + reason));
    };
    // A failure keeps only the names of what the slots hold: the failed file's name goes, with
    // the slot's names after it (from: 0 model, 1 setup, 2 motion) and every later slot's.
    auto dropNames = [](SlotInfo& info, int from) {
        if (from == 0)
            info.modelFile.clear();
        if (from <= 1)
            info.setupFile.clear();
        info.motionFile.clear();
    };
    // kCameraSlot as the stop point means no character slot failed, so the loop after loading
    // drops nothing.
    int stoppedAt = kCameraSlot;
    std::string faceless;
    // Each character slot loads its model, then its setup, which switches it to motion-making,
    // then its motion. The first failure alerts, drops names as dropNames says and leaves the
    // loop, so later slots stay unloaded. Example: if slot 1's setup fails, slot 1 keeps only its
    // model name, and every name of the slots after it up to the camera is cleared below.
    for (int k = 0; k < kCameraSlot; ++k) {
        CharacterSlot& s = slots[static_cast<size_t>(k)];
        SlotInfo& info = slotInfos[static_cast<size_t>(k)];
        if (!info.modelFile.empty()) {
            if (!s.loadMQO(info.modelFile)) {
                failed(info.modelFile, s.getLoadFailure());
                dropNames(info, 0);
                stoppedAt = k;
                break;
            }
            // Notes from faceless models pile up across slots and are placed before the status
            // text once the camera is linked.
            faceless += facelessNote(s);
            // History stays off while a slot loads and is turned on only once its setup has been
            // read.
            s.setRecordHistory(false);
            // Smooth markers as a slot switch gives them: flat ones show their facets.
            for (int i = 0; i < s.getObjectCount(); ++i)
                s.getJointModel(i)->setSmoothMode(true);
            s.setJointMarkers(&markerSphere);
            s.addToScene(&scene);
            applyDisplayToggles(s);
            info.mode = ModeJointPosition;
        }
        if (!info.setupFile.empty()) {
            if (const FileResult read = s.readSetup(info.setupFile, true); !read) {
                alertFailure(read, failedText(info.setupFile));
                dropNames(info, 1);
                stoppedAt = k;
                break;
            }
            info.mode = ModeMotionMaking;
            s.setRecordHistory(true);
        }
        if (!info.motionFile.empty()) {
            if (const FileResult read = s.readMotion(info.motionFile, false, false); !read) {
                alertFailure(read, failedText(info.motionFile));
                dropNames(info, 2);
                stoppedAt = k;
                break;
            }
        }
    }
    // Slots after the failed one were never loaded, so all of their names are cleared.
    for (int k = stoppedAt + 1; k < kCameraSlot; ++k)
        dropNames(slotInfos[static_cast<size_t>(k)], 0);
    CharacterSlot& camera = slots[kCameraSlot];
    SlotInfo& cameraInfo = slotInfos[kCameraSlot];
    // The camera slot loads only a motion, since clearWholeScene kept its model; a failure here
    // drops the motion name and nothing else.
    if (!cameraInfo.motionFile.empty()) {
        if (const FileResult read = camera.readMotion(cameraInfo.motionFile, false, false); !read) {
            alertFailure(read, failedText(cameraInfo.motionFile));
            dropNames(cameraInfo, 2);
        }
    }

    // The camera slot becomes current.
    panel->objectBrowser->clear();
    panel->keyframeBrowser->clear();
    // Link lines are sized to the camera's object count, because the camera becomes the current
    // slot.
    resetJointLinkLines(camera.getObjectCount());
    timeline.reset(nullptr);
    const std::vector<std::string>& names = camera.getObjectNames();
    for (int i = 0; i < camera.getObjectCount(); ++i) {
        panel->objectBrowser->add(displayText(names[static_cast<size_t>(i)]).c_str());
        camera.getJointModel(i)->setSmoothMode(true);
    }
    camera.setJointMarkers(&markerSphere);
    camera.addToScene(&scene);
    applyDisplayToggles(camera);
    showSlotInMenu(kCameraSlot);
    // Current and previous slot both become the camera, so the next slot switch starts from it.
    selection.currentSlot = selection.previousSlot = kCameraSlot;
    panel->lockButton->value(1);
    // Refused, the link leaves the camera placing joints with the lock off.
    if (linkCurrentSlot(faceless)) {
        // Only a successful link puts the camera into motion-making, shows the status and queues
        // the ring gizmo when the ring toggle is on.
        cameraInfo.mode = ModeMotionMaking;
        panel->setStatus(faceless + kMotionModeText);
        if (panel->toggles.ring)
            loop.gizmoRefresh = true;
    }
    camera.setRecordHistory(false);
    camera.setRecordHistory(true);
    // Every slot in its pose at the slider's frame, as a move of the slider shows it.
    for (CharacterSlot& s : slots)
        s.applyFrame(0);
    // The timeline and the edit state's last reproduced frame both go to 0, matching the slider
    // set to 0 above.
    timeline.setCurrentFrame(0);
    poseEdit.sliderFrame = 0;
    refreshSlotView();
    refillSlotChoice();
}

// Command 3.
void PantomoApp::saveScene()
{
    std::string path =
        panel->askFileName("*.zvs", "シーンデータを保存するファイル名を指定してください", false);
    if (path.empty())
        return;
    // hasMotion tells the dialog which slots have frames: a slot whose last frame comes back as 0
    // counts as having no motion.
    for (int i = 0; i < kSlotCount; ++i)
        slotInfos[static_cast<size_t>(i)].hasMotion = slots[static_cast<size_t>(i)].updateLastFrame() != 0;
    if (!sceneDialog->run(slotInfos, false, path))
        return;

    // Three rows per character slot: slot k's model at 3k, setup at 3k+1 and motion at 3k+2, so
    // slot 1 uses rows 3, 4 and 5; the camera's motion has its own row.
    SceneNames names;
    for (int k = 0; k < kCameraSlot; ++k) {
        names[static_cast<size_t>(3 * k)] = slotInfos[static_cast<size_t>(k)].modelFile;
        names[static_cast<size_t>(3 * k + 1)] = slotInfos[static_cast<size_t>(k)].setupFile;
        names[static_cast<size_t>(3 * k + 2)] = slotInfos[static_cast<size_t>(k)].motionFile;
    }
    names[kSceneCameraRow] = slotInfos[kCameraSlot].motionFile;
    // The scene file is written first, with the current time; if that fails, no motion file is
    // written.
    if (!writeSceneFile(path, names, zv_TimeMs())) {
        appSeams().alert("保存に失敗しました");
        return;
    }
    // Every slot's motion is written as it stands, keys all deleted included.
    for (int i = 0; i < kSlotCount; ++i) {
        const SlotInfo& info = slotInfos[static_cast<size_t>(i)];
        if (info.motionFile.empty())
            continue;
        if (const FileResult written = slots[static_cast<size_t>(i)].writeMotion(info.motionFile); !written)
            alertFailure(written, displayText(info.motionFile) + " の保存は失敗しました。");
    }
    // The current slot's motion may have been written, or named in the dialog.
    showSlotTitle();
    panel->setStatus("全てのデータの保存処理を終了しました。");
}

// Used after a slot is added to the scene: wire mode turns its textures off, and with joint
// markers hidden its joint models and the shared link model are taken back out.
void PantomoApp::applyDisplayToggles(CharacterSlot& s)
{
    // The toggles as they stand; their edges belong to the display step.
    if (panel->toggles.wire)
        s.setTexturedDisplay(false);
    if (!panel->toggles.jointMarkers) {
        for (int i = 0; i < s.getObjectCount(); ++i)
            scene.removeModel(s.getJointModel(i));
        scene.removeModel(&jointLinkModel);
    }
}

int PantomoApp::pictureMode() const
{
    // In the direct3D edition the screen-copy mode is used whatever snapMode holds.
    return edition.direct3D ? int(SnapScreenCopy) : snapMode;
}

// Command 25.
void PantomoApp::snap()
{
    panel->setStatus("スナップショットを保存中です・・・。");
    std::string name =
        panel->askFileName("*.bmp", "保存するスナップショットのファイル名を指定してください", false);
    if (name.empty()) {
        panel->setStatus("キャンセルしました。");
        return;
    }
    // The window is drawn and FLTK handles pending events before the snap, so the picture holds
    // the current frame.
    view->drawWindow(true);
    Fl::check();
    if (view->snapImage(name, zv_SnapBMP, pictureMode())) {
        panel->setStatus("スナップショットを保存しました。");
    } else {
        panel->setStatus("スナップショットを保存できませんでした。");
        appSeams().alert(displayText(name) + " の保存に失敗しました。");
    }
}

void PantomoApp::removeEditingAids()
{
    // Takes out what is not part of the finished picture: gizmo, timeline, link lines, camera
    // overlay, every slot's joint markers and the camera slot's body. restoreEditingAids puts back
    // what the toggles ask for.
    gizmo.removeFromScene(&scene);
    timeline.hide();
    scene.removeModel(&jointLinkModel);
    scene.removeOverlayModel(&cameraOverlay);
    for (CharacterSlot& s : slots) {
        for (int i = 0; i < s.getObjectCount(); ++i)
            scene.removeModel(s.getJointModel(i));
    }
    slots[kCameraSlot].removeFromScene(&scene);
}

void PantomoApp::restoreEditingAids()
{
    // The gizmo is queued only when the ring toggle is on and the current slot is in motion-making
    // mode.
    if (panel->toggles.ring && slotInfos[static_cast<size_t>(selection.currentSlot)].mode == ModeMotionMaking)
        loop.gizmoRefresh = true;
    if (panel->timelineButton->value())
        timeline.show();
    if (panel->toggles.jointMarkers) {
        // With markers on, every slot is added back whole, the camera's body included.
        scene.addModel(&jointLinkModel);
        for (CharacterSlot& s : slots)
            s.addToScene(&scene);
    } else if (!panel->toggles.cameraWork) {
        // The camera's body is back in the picture; its marker stays off.
        CharacterSlot& camera = slots[kCameraSlot];
        camera.addToScene(&scene);
        for (int i = 0; i < camera.getObjectCount(); ++i)
            scene.removeModel(camera.getJointModel(i));
    }
}

// Command 26.
void PantomoApp::capture()
{
    std::string chosen = panel->askFileName("*", "出力する連番ファイルの場所と名前を指定してください", false);
    if (chosen.empty()) {
        panel->setStatus(kStopped);
        return;
    }
    // The chosen path is turned into a base name, and the pictures are numbered after it in the
    // form the question below shows.
    PictureSequence pictures(captureBaseName(chosen));
    if (!appSeams().ask(displayText(pictures.baseName()) +
                        "_0000.jpg という形式の名前で画像を出力します。\n"
                        "画像が大量に出力されますので、出力先をよく確認してください。\n"
                        "保存中は再生画面のまま、操作をしないでお待ちください。\n"
                        "出力を開始してもよろしいですか？")) {
        panel->setStatus(kStopped);
        return;
    }
    int w = view->w(), h = view->h();
    if (appSeams().ask("画像サイズを強制的に4:3にしますか？\n"
                       "(カメラアングルによっては見切れが発生するかもしれません)"))
        pictures.setCrop(cropTo4by3(w, h));

    removeEditingAids();
    panel->setStatus("キャプチャ中です。スペースキーで中止できます。");
    panel->setPlayLabel(false);
    CharacterSlot& camera = slots[kCameraSlot];
    // The camera slot's second object becomes the scene camera when it exists; with one object or
    // none the scene gets null.
    scene.setCamera(camera.getObjectCount() > 1 ? camera.getJointModel(1) : nullptr);

    playback.slotRunning.fill(true);
    // The slot with the highest last frame leads, and its frames drive the loop and the slider.
    // Only a strictly greater frame replaces the leader, so on a tie the lower index leads: last
    // frames 120, 300, 300 make slot 1 lead.
    int leading = 0;
    int longest = 0;
    for (int i = 0; i < kSlotCount; ++i) {
        CharacterSlot& s = slots[static_cast<size_t>(i)];
        int last = s.updateLastFrame();
        if (last > longest) {
            longest = last;
            leading = i;
        }
        // Each slot is set to frame 0, applied, advanced once and then set and applied at frame 0
        // again, so every slot is posed at frame 0 before the first picture.
        s.setCurrentFrame(0);
        s.applyFrame(0);
        s.advanceFrame();
        s.setCurrentFrame(0);
        s.applyFrame(0);
    }
    view->drawWindow(true);
    Fl::check();

    zv_Image full;
    auto takePicture = [&] {
        if (!view->snapImage(&full, pictureMode()))
            full.create(0, 0, false); // an empty picture fails to write and is counted
        pictures.write(full);
    };
    CharacterSlot& lead = slots[static_cast<size_t>(leading)];
    // Each turn redraws, takes one picture and advances the leading slot; the loop ends when that
    // advance returns false or space is pressed. The other slots advance only while their running
    // flag holds, so a shorter slot stays where its advance returned false.
    for (;;) {
        view->drawWindow(true);
        Fl::check();
        // A hidden window is marked visible and the turn is repeated without a picture.
        if (!mainWindow->visible()) {
            mainWindow->set_visible();
            continue;
        }
        takePicture();
        if (!lead.advanceFrame() || appSeams().charKey(view.get(), ' ', false))
            break;
        for (int i = 0; i < kSlotCount; ++i) {
            if (i != leading && playback.slotRunning[static_cast<size_t>(i)])
                playback.slotRunning[static_cast<size_t>(i)] = slots[static_cast<size_t>(i)].advanceFrame();
        }
        // The slider holds the frame divided by 100, so frame 250 shows as 2.5.
        panel->frameSlider->value(lead.getCurrentFrame() / 100.0);
        timeline.setCurrentFrame(lead.getCurrentFrame());
    }

    if (panel->playButton->value()) {
        panel->frameSlider->value(0.0);
        panel->playButton->value(0);
    }
    // Playing stops; a slot in joint-position mode stays there.
    SlotInfo& info = slotInfos[static_cast<size_t>(selection.currentSlot)];
    if (info.mode == ModePlaying)
        info.mode = ModeMotionMaking;
    // Every running flag is set again, so later playback starts with all slots running.
    playback.slotRunning.fill(true);
    view->drawWindow(true);
    Fl::check();
    // One more picture is taken after the loop, drawn after the play state has been reset.
    takePicture();
    // The slider showed the leading slot's frames: back into the current slot's range, and
    // the slots posed at its frame.
    fitFrameSlider(true);

    if (pictures.failures() == 0) {
        appSeams().message("出力が完了しました。");
    } else {
        char text[160];
        // count is every picture written and failures the ones that did not save, empty pictures
        // from a failed snap included.
        std::snprintf(text, sizeof text, "%d 枚のうち %d 枚の画像を保存できませんでした。", pictures.count(),
                      pictures.failures());
        appSeams().alert(text);
    }
    showModeStatus(kCaptureDoneModeText);
    restoreEditingAids();
}

// Command 1.
void PantomoApp::newScene()
{
    if (!appSeams().ask("現在編集中のシーンを消去して、新しいシーンの作成を始めます。\nよろしいですか？"))
        return;
    clearWholeScene();
    // The objects, lock and link lines are reset only when the current slot is a character slot;
    // the camera keeps its model.
    if (selection.currentSlot != kCameraSlot) {
        panel->objectBrowser->clear();
        panel->lockButton->value(0);
        resetJointLinkLines(0);
    }
    panel->keyframeBrowser->clear();
    panel->frameSlider->value(0.0);
    selection.object = -1;
    selection.keyframe = -1;
    selection.keyframeListReset = true;
    showSelectedValues();
    fitFrameSlider();
    panel->setStatus(kLoadModelText);
    gizmo.removeFromScene(&scene);
    loop.gizmoRefresh = false;
    // The slot choice is refilled with the camera entry alone and then pointed at the current
    // slot.
    panel->resetSlotChoice("camera");
    panel->slotChoice->value(selection.currentSlot);
    showSlotTitle();
    timeline.reset(nullptr);
    timeline.update(false);
}

// Command 31; lock is this turn's edge state of the parent lock.
void PantomoApp::clearMotionCommand(EdgeState lock)
{
    // The command acts only when the parent lock stays on through this turn; any other edge state
    // ignores it.
    if (lock != EdgeStaysOn)
        return;
    if (!appSeams().ask("現在編集中のモーションを消去します。\nよろしいですか？"))
        return;
    // Only the current slot is cleared, and its model and setup names stay.
    CharacterSlot& s = slots[static_cast<size_t>(selection.currentSlot)];
    s.clearMotion();
    panel->keyframeBrowser->clear();
    panel->frameSlider->value(0.0);
    s.unlinkHierarchy();
    // Unlinked, the joints stand where the link found them: refused, they are placed again.
    linkCurrentSlot();
    selection.keyframe = -1;
    selection.keyframeListReset = true;
    SlotInfo& info = slotInfos[static_cast<size_t>(selection.currentSlot)];
    // The motion name is dropped so the slot title no longer names a file.
    info.motionFile.clear();
    showSlotTitle();
    // The timeline rows are rebuilt from the slot's object names now that the motion is gone.
    timeline.setRows(s.getObjectNames());
    fitFrameSlider();
    timeline.update(false);
    showSelectedValues();
}

// Command 32.
void PantomoApp::initSlot()
{
    CharacterSlot& s = slots[static_cast<size_t>(selection.currentSlot)];
    // An empty slot is ignored silently; the camera slot is refused with a status message before
    // any question is asked.
    if (s.getObjectCount() == 0)
        return;
    if (selection.currentSlot == kCameraSlot) {
        panel->setStatus("カメラを消去することはできません。");
        return;
    }
    if (!appSeams().ask("現在編集中のスロットを初期化します。\nよろしいですか？"))
        return;
    // The slot gets the same clearing clearWholeScene gives a character slot, followed by the same
    // panel reset as New Scene.
    s.removeFromScene(&scene);
    s.clearMotion();
    s.clear();
    SlotInfo& info = slotInfos[static_cast<size_t>(selection.currentSlot)];
    info.mode = ModeJointPosition;
    info.motionFile.clear();
    info.setupFile.clear();
    info.modelFile.clear();
    panel->keyframeBrowser->clear();
    panel->objectBrowser->clear();
    panel->frameSlider->value(0.0);
    fitFrameSlider();
    panel->lockButton->value(0);
    selection.object = -1;
    showSelectedValues();
    selection.keyframe = -1;
    selection.keyframeListReset = true;
    panel->setStatus(kLoadModelText);
    resetJointLinkLines(0);
    gizmo.removeFromScene(&scene);
    loop.gizmoRefresh = false;
    refillSlotChoice();
    showSlotTitle();
    timeline.reset(nullptr);
    timeline.update(false);
}

// Commands 13 to 17.
void PantomoApp::editLightMaterial(int command)
{
    zv_Material* m = lightModel.getMaterial();
    // Shininess is edited as text: the current value is shown with %lf and the answer is read with
    // atof. Values outside 1 to 128, text that reads as 0 among them, are ignored; "200" leaves it
    // unchanged, "64.5" sets it.
    if (command == CmdLightShininess) {
        char shown[64];
        std::snprintf(shown, sizeof shown, "%lf", static_cast<double>(m->getShininess()));
        std::string answer;
        if (!appSeams().input("Shininess", shown, &answer))
            return;
        float v = static_cast<float>(std::atof(answer.c_str()));
        if (v >= 1.0f && v <= 128.0f)
            m->setShininess(v);
        return;
    }
    zv_Color* colour;
    const char* title;
    // Any command other than diffuse, ambient or emission falls to the specular colour; the same
    // mapping is used again to write the result back.
    switch (command) {
    case CmdLightDiffuse:
        colour = m->getDiffuse();
        title = "Diffuse Color";
        break;
    case CmdLightAmbient:
        colour = m->getAmbient();
        title = "Ambient Color";
        break;
    case CmdLightEmission:
        colour = m->getEmission();
        title = "Emission Color";
        break;
    default:
        colour = m->getSpecular();
        title = "Specular Color";
        break;
    }
    double r = colour->getR(), g = colour->getG(), b = colour->getB();
    // The chooser works on copies of the three components, so cancelling leaves the material
    // unchanged.
    if (!appSeams().chooseColor(title, &r, &g, &b))
        return;
    switch (command) {
    case CmdLightDiffuse:
        m->setDiffuse(r, g, b);
        break;
    case CmdLightAmbient:
        m->setAmbient(r, g, b);
        break;
    case CmdLightEmission:
        m->setEmission(r, g, b);
        break;
    default:
        m->setSpecular(r, g, b);
        break;
    }
}
