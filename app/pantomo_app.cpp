/*
 * Builds and drives the program's single object. The constructor makes the main window with the
 * edition's renderer, the view window and the control panel. startUp sets up fonts, timers, the
 * key dispatch hook and the scene, reads the camera rig and builds the scene dialog. run then
 * calls turn until it answers false. Each turn waits for a frame, draws when the picture changed,
 * dispatches events, fits the view and panel to the window, follows camera work, switches slots
 * and runs the command table around the current mode's editing step. State between turns lives in
 * the selection, picking, playback and loop members.
 */
#include "pantomo_app.h"

#include <FL/Fl.H>
#include <FL/Fl_Browser.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Light_Button.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Multi_Browser.H>
#include <FL/Fl_Value_Slider.H>
#include <FL/Fl_Window.H>

#include <cmath>
#include <cstdlib>

#include "app_seams.h"
#include "display_text.h"
#include "gui_font.h"
#include "picture_output.h"
#include "zv_error.h"
#include "zv_graphics_engine.h"
#include "zv_material.h"

namespace {

const double kPi = 3.14159265358979323846;

const char* const kLoadModelText = "MQO Open でモデルデータを読み込んでください。";
const char* const kMotionModeText =
    "モーション作成モードです。各オブジェクトの関節角度を指定します。CTRL "
    "キーを押しながら左クリックもしくはカーソルキーでオブジェクトが移動できます。";
const char* const kJointModeText =
    "各オブジェクトの関節位置を指定します。CTRL "
    "キーを押しながら左クリックもしくはカーソルキーでマーカーを移動させてください。";

// The window is made before anything else, so the edition's render engine
// factory is set on the way.
Fl_Window* makeMainWindow(const AppEdition& edition)
{
    edition.useRenderer();
    return new Fl_Window(960, 720, edition.windowTitle);
}

// The program whose menu takes key presses before any widget does.
PantomoApp* shortcutApp = nullptr;

// FLTK hands a key to the focused widget first, and a text field keeps
// Ctrl+I, Ctrl+J, Ctrl+M, Ctrl+Z and Ctrl+V as editing keys: the main
// window's keys are offered to the menu's shortcuts before that, so every
// shortcut works whatever widget has the focus. Dialogs and open menus keep
// their keys.
int dispatchWithShortcutsFirst(int event, Fl_Window* window)
{
    PantomoApp* app = shortcutApp;
    if (app && event == FL_KEYBOARD && window && window->top_window() == app->mainWindow.get() &&
        !Fl::modal() && !Fl::grab() && app->panel->menuBar->visible_r() &&
        app->panel->menuBar->test_shortcut())
        return 1;
    // Any key the menu does not take, and every other event, goes through FLTK's normal dispatch.
    return Fl::handle_(event, window);
}

} // namespace

PantomoApp::PantomoApp(const AppEdition& edition)
    : edition(edition), mainWindow(makeMainWindow(edition)),
      view(new zv_Window(256, 24, 704, 672, "ZV Window")), cameraFallbackShape(4, 4.0, 8.0, 8.0)
{
    // The view is a window of its own and opened itself as the current group.
    view->end();
    // The view's constructor left itself as the current group; the main window is made current
    // again, so the panel's widgets become its children. The group stays open until startUp calls
    // end().
    mainWindow->begin();
    panel.reset(new ControlPanel());
    playback.slotRunning.fill(true);
}

PantomoApp::~PantomoApp()
{
    // Only the instance registered in startUp removes the hook; a null handler puts back FLTK's
    // default dispatch.
    if (shortcutApp == this) {
        shortcutApp = nullptr;
        Fl::event_dispatch(nullptr);
    }
    // Pairs with zv_BeginTimerPeriod in startUp.
    zv_EndTimerPeriod();
    // Nothing of the scene is drawn once the shutdown has begun.
    if (view)
        view->setScene(nullptr);
}

void PantomoApp::startUp()
{
    // Numbers stay in the C locale: no Japanese locale exists here, and the
    // files need "." as the decimal point.
    zv_SetErrorMode(5);
    zv_InitMaterials();
    guiFontName = chooseGuiFontName(std::getenv("SystemRoot"));
    applyGuiFont(guiFontName);
    zv_BeginTimerPeriod();

    // Closes the group opened in the constructor. A zero maximum in size_range lets the window
    // grow without limit from 960 by 720.
    mainWindow->end();
    mainWindow->size_range(960, 720, 0, 0);
    mainWindow->callback(onMainWindowClose, this);
    // Set before the hook is installed, because the hook reads it on every event.
    shortcutApp = this;
    Fl::event_dispatch(dispatchWithShortcutsFirst);
    mainWindow->show();
    view->show();
    markerSphere.makeSphere(4, 1.0);
    Fl::check();

    view->make_current();
    if (!edition.direct3D) {
        if (zv_InitVSyncControl())
            zv_DisableVSync();
        else
            zv_Printf("この環境では垂直同期が制御できない");
    }
    // Matches the view's size from the constructor; each turn later sets it to the window size
    // less 256 and 48.
    zv_PixelSurface::setScreenSize(704, 672);

    buildScene();
    const bool cameraLinked = loadCamera();

    // The rig's two joints stand at the origin, which every link keeps; a camera left unlinked
    // would wait in joint-position mode.
    slotInfos[kCameraSlot].mode = cameraLinked ? ModeMotionMaking : ModeJointPosition;
    slots[kCameraSlot].setRecordHistory(true);
    playback.slotRunning.fill(true);
    buildSceneDialog();
    // Without a settings file, or one naming no mode, snapshots read the back buffer.
    if (!edition.direct3D) {
        // A missing or unreadable settings file keeps the default mode; nothing to tell.
        (void)readSettingsFile(kSettingsFileName, snapMode);
    }
}

void PantomoApp::buildScene()
{
    lightModel.setShape(&light);
    lightModel.setMaterial(zv_PredefinedMaterials[38]);
    lightModel.glMoveTo(0.0, 0.0, 0.0);
    lightModel.glFocus(-1.0, -1.0, -1.0);

    // i runs from -25 to 25 while j runs from 25 to -25. This gives 51 lines along z at x = -250
    // to 250 and 51 lines along x at z = 250 to -250: a 500 by 500 grid in the y = 0 plane with
    // 10-unit squares.
    for (int i = -25, j = 25; i <= 25; ++i, --j) {
        gridLines.pushLine(zv_Vector(10.0 * i, 0.0, -250.0), zv_Vector(10.0 * i, 0.0, 250.0));
        gridLines.pushLine(zv_Vector(250.0, 0.0, 10.0 * j), zv_Vector(-250.0, 0.0, 10.0 * j));
    }
    gridModel.setShape(&gridLines);
    gridModel.setLineWidth(1.0);

    // Each axis line runs from 250 on its axis to the origin, coloured red, green and blue for x,
    // y and z.
    const zv_Vector axisEnds[3] = {zv_Vector(250.0, 0.0, 0.0), zv_Vector(0.0, 250.0, 0.0),
                                   zv_Vector(0.0, 0.0, 250.0)};
    const float axisColors[3][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    for (int i = 0; i < 3; ++i) {
        axisLines[i].pushLine(axisEnds[i], zv_Vector(0.0, 0.0, 0.0));
        axisModels[i].setLineColor(axisColors[i][0], axisColors[i][1], axisColors[i][2]);
    }
    jointLinkModel.setShape(&jointLinkLines);
    jointLinkModel.setLineColor(0.0f, 1.0f, 1.0f);
    jointLinkModel.setLineWidth(3.0);

    scene.setBlendMode(true);
    scene.setBackgroundColor(0.5f, 0.5f, 0.5f);
    scene.setCamera(&viewCamera);
    scene.addModel(&lightModel);
    scene.addModel(&jointLinkModel);
    for (int i = 0; i < 3; ++i) {
        axisModels[i].setShape(&axisLines[i]);
        axisModels[i].setLineWidth(3.0);
        scene.addModel(&axisModels[i]);
    }
    scene.addModel(&gridModel);
    timeline.reset(panel.get());
    view->setScene(&scene);

    // cos(3π/4) is about -0.707 and sin(3π/4) about 0.707. The camera stands near (-70.7, 66,
    // 70.7), 100 from the y axis, looking at the origin with y up.
    viewCamera.glMoveTo(100.0 * std::cos(3.0 * kPi / 4.0), 66.0, 100.0 * std::sin(3.0 * kPi / 4.0));
    viewCamera.glFocus(0.0, 0.0, 0.0);
    viewCamera.glUpvec(0.0, 1.0, 0.0);
}

bool PantomoApp::loadCamera()
{
    // Both reads always run. If either fails, the alert shows, the rig is built on the prism
    // fallback, and cameraModelRead stays false.
    bool modelRead = cameraShape.readMQOFile("zvp_camera.dat", "obj1", true, true, false);
    bool pictureRead = cameraOverlay.loadImage("camera.png", -1.0);
    cameraModelRead = modelRead && pictureRead;
    if (!cameraModelRead) {
        appSeams().alert("カメラモデルが読み込めませんでした。\n"
                         "実行ファイルとzvp_camera.datを同じフォルダに置いて起動してください。");
        // setupCamera's answer says whether the rig linked; startUp picks the camera slot's mode
        // from it.
        return slots[kCameraSlot].setupCamera(&cameraFallbackShape);
    }
    return slots[kCameraSlot].setupCamera(&cameraShape);
}

int PantomoApp::run()
{
    startUp();
    while (turn()) {
    }
    return 0;
}

void PantomoApp::onMainWindowClose(Fl_Widget*, void* data)
{
    PantomoApp* app = static_cast<PantomoApp*>(data);
    // Choosing No keeps the program running.
    if (!appSeams().ask("終了してもよろしいですか？"))
        return;
    if (app)
        app->loop.exitRequested = true;
    appSeams().exitProcess(0);
}

bool PantomoApp::ctrlHeld()
{
    // Either Control key counts.
    return appSeams().keyHeld(FL_Control_L) || appSeams().keyHeld(FL_Control_R);
}

bool PantomoApp::turn()
{
    if (loop.exitRequested)
        return false;
    ++loop.turns;
    frameController.waitFrame();
    // While the main window is not visible, a turn only blocks in Fl::wait, with no drawing or
    // editing. A zero from Fl::wait ends the loop.
    if (!mainWindow->visible())
        return Fl::wait() != 0 && !loop.exitRequested;
    // A turn draws only when the picture would change; exposes draw on their own.
    if (frameController.getDrawFlag() && view->pictureChanged())
        view->drawWindow(true);
    panel->forgetPresses();
    if (Fl::check() == 0 || loop.exitRequested)
        return false;
    // When the view cannot draw, the turn ends after event dispatch with nothing edited.
    if (!view->getDrawStatus())
        return true;

    bool ctrl = ctrlHeld();
    bool tab = appSeams().specialKey(view.get(), zv_KeyTab, false);
    // Ctrl+Tab flips the local check only on the turn Tab goes down, so holding it does not flip
    // it every turn.
    if (ctrl && tab && !loop.tabWasDown)
        panel->localCheck->value(panel->localCheck->value() ? 0 : 1);
    loop.tabWasDown = tab;

    // Example: a 1200 by 800 window gives a view at (256, 24) of 944 by 752, leaving 256 pixels on
    // the left and 24 above and below.
    int w = mainWindow->w(), h = mainWindow->h();
    view->resizeWindow(256, 24, w - 256, h - 48);
    panel->fitToWindow(mainWindow.get());
    zv_PixelSurface::setScreenSize(w - 256, h - 48);
    cameraOverlay.updateScale();

    followCameraWork(ctrl);

    // While the current slot plays, the slot choice is not read, so the slot cannot change
    // mid-playback.
    if (slotInfos[selection.currentSlot].mode != ModePlaying) {
        selection.currentSlot = panel->showSelectedSlot();
        if (selection.currentSlot != selection.previousSlot)
            switchSlot();
        selection.previousSlot = selection.currentSlot;
    }

    // A command of this phase may set exitRequested, so it is tested before any editing.
    runCommands(TurnPhase::BeforeEditing);
    if (loop.exitRequested)
        return false;
    runEditingStep();
    runCommands(TurnPhase::AfterEditing);

    // Stored last, so that next turn's click test in chooseSelectedObject sees a press only on the
    // turn it starts.
    loop.leftButtonLastTurn = appSeams().mouseButton(view.get(), 0, false);
    return !loop.exitRequested;
}

void PantomoApp::followCameraWork(bool ctrl)
{
    const EdgeState edge = panel->cameraWorkToggleEdge();
    viewController.pan();
    viewController.zoom();
    viewController.orbit(isOn(edge));
    // With Ctrl held, the preset view applies and the panel is made inactive.
    if (ctrl)
        viewController.applyPreset();
    panel->setPanelActive(!ctrl);

    CharacterSlot& camera = slots[kCameraSlot];
    // Camera work on: the scene is seen from the rig's joint 1 (null when the rig has one object)
    // and the controller moves joint 0. Only on the turn it turns on does the focus jump to joint
    // 0. The rig leaves the scene while the overlay shows.
    if (isOn(edge)) {
        scene.setCamera(camera.getObjectCount() > 1 ? camera.getJointModel(1) : nullptr);
        if (zv_Model* target = camera.getJointModel(0)) {
            viewController.setCamera(target);
            if (edge == EdgeTurnsOn)
                viewController.setFocus(target->getPosition());
        }
        scene.addOverlayModel(&cameraOverlay);
        camera.removeFromScene(&scene);
    } else {
        scene.setCamera(&viewCamera);
        viewController.setCamera(&viewCamera);
        scene.removeOverlayModel(&cameraOverlay);
        if (edge == EdgeTurnsOff) {
            camera.addToScene(&scene);
            zv_Model* root = slots[selection.currentSlot].getJointModel(0);
            zv_HVector at = root ? root->getWorldPosition() : zv_HVector();
            viewController.setFocus(zv_Vector(at.x, at.y, at.z));
        }
    }
}

void PantomoApp::resetJointLinkLines(int objectCount)
{
    jointLinkLines.clearAll(true);
    for (int i = 0; i < objectCount; ++i)
        jointLinkLines.pushLine(zv_Vector(0.0, 0.0, 0.0), zv_Vector(0.0, 0.0, 0.0));
}

void PantomoApp::switchSlot()
{
    CharacterSlot& s = slots[selection.currentSlot];
    panel->objectBrowser->clear();
    panel->keyframeBrowser->clear();
    // Emptied here, then one segment is pushed per object below, so line i belongs to object i for
    // updateJointLinkLines.
    resetJointLinkLines(0);
    timeline.reset(nullptr);

    const std::vector<std::string>& names = s.getObjectNames();
    for (int i = 0; i < s.getObjectCount(); ++i) {
        panel->objectBrowser->add(displayText(names[static_cast<size_t>(i)]).c_str());
        s.getJointModel(i)->setSmoothMode(true);
        jointLinkLines.pushLine(zv_Vector(0.0, 0.0, 0.0), zv_Vector(0.0, 0.0, 0.0));
    }
    s.setJointMarkers(&markerSphere);
    s.addToScene(&scene);
    // As the toggles stand: reading their edges here would take a pick of this turn from
    // the display step, which then leaves every slot as it was.
    applyDisplayToggles(s);

    const int mode = slotInfos[selection.currentSlot].mode;
    panel->lockButton->value(mode);
    if (mode == ModeMotionMaking) {
        // A slot left unlinked that cannot link now takes its joints' places again.
        if (linkCurrentSlot()) {
            panel->setStatus(kMotionModeText);
            // The gizmo is rebuilt only when the ring toggle stays on.
            if (panel->ringToggleEdge() == EdgeStaysOn)
                loop.gizmoRefresh = true;
        }
    } else if (mode == ModeJointPosition) {
        s.unlinkHierarchy();
        panel->setStatus(kJointModeText);
        gizmo.removeFromScene(&scene);
    }

    // An empty slot keeps no selection and shows the load prompt. It returns before
    // refreshSlotView, which would select object 0.
    if (s.getObjectCount() == 0) {
        selection.object = -1;
        showSelectedValues();
        panel->setStatus(kLoadModelText);
        return;
    }
    refreshSlotView();
}

void PantomoApp::refreshSlotView()
{
    CharacterSlot& s = slots[selection.currentSlot];
    panel->objectBrowser->select(1);
    selection.object = 0;
    selection.keyframe = -1;
    // chooseSelectedKeyframe clears the keyframe choice on its next call instead of reading the
    // list.
    selection.keyframeListReset = true;
    panel->keyframeBrowser->deselect();

    // Rows are set before each object's row is filled and before the timeline is updated.
    timeline.setRows(s.getObjectNames());
    fillKeyframeBrowser(panel->keyframeBrowser, s.getTrack(0));
    timeline.selectRow(0);
    fitFrameSlider();
    for (int i = 0; i < s.getObjectCount(); ++i)
        s.fillTimelineRow(&timeline, i);
    timeline.update(false);
    showSlotTitle();
    showSelectedValues();
}

void PantomoApp::setTitle(const std::string& name)
{
    composeTitle(&name);
}

void PantomoApp::showSlotTitle()
{
    composeTitle(&slotInfos[selection.currentSlot].motionFile);
}

void PantomoApp::setBaseTitle()
{
    composeTitle(nullptr);
}

void PantomoApp::composeTitle(const std::string* name)
{
    // The name may be bytes from a scene file: shown as text.
    std::string title = edition.windowTitle;
    if (name)
        title += " - " + displayText(*name);
    // The "*" follows the current slot's modified state, whatever name is shown.
    if (slots[selection.currentSlot].isModified())
        title += "*";
    // The label is copied only when the text differs, so repeated calls with the same title do
    // nothing.
    const char* shown = mainWindow->label();
    if (!shown || title != shown)
        mainWindow->copy_label(title.c_str());
}

void PantomoApp::endEdit()
{
    slots[selection.currentSlot].markGroupEnd();
    showSlotTitle();
}

void PantomoApp::showModeStatus(const char* motionMakingText)
{
    if (slots[selection.currentSlot].getObjectCount() == 0)
        panel->setStatus(kLoadModelText);
    else if (slotInfos[selection.currentSlot].mode == ModeJointPosition)
        panel->setStatus(kJointModeText);
    else
        panel->setStatus(motionMakingText);
}

void PantomoApp::clearRefusal()
{
    const bool jointPosition = slotInfos[selection.currentSlot].mode == ModeJointPosition;
    panel->replaceRefusal(jointPosition ? kJointModeText : kMotionModeText);
}

void PantomoApp::runEditingStep()
{
    runViewToggles();
    CharacterSlot& s = slots[selection.currentSlot];
    // Any mode other than joint position or motion making runs playback. An empty slot only
    // updates the link lines, and the timeline steps in every case.
    if (s.getObjectCount() > 0) {
        if (slotInfos[selection.currentSlot].mode == ModeJointPosition)
            runJointPositionMode();
        else if (slotInfos[selection.currentSlot].mode == ModeMotionMaking)
            runMotionMakingMode();
        else
            runPlayback();
        runCommands(TurnPhase::AfterModeBlock);
        runPickingStep();
    } else {
        updateJointLinkLines();
    }
    stepTimeline();
}
