#pragma once
// SceneDialog: the window in which the user checks and changes the 25 file
// names of a scene before it is read or written. Its widgets are the panel's
// scene-dialog members; the dialog makes them (hidden) and deletes them. The
// inputs keep their text from one use to the next.

#include <array>
#include <functional>
#include <string>

#include "scene_file.h"
#include "slot_info.h"

class ControlPanel;
class Fl_Widget;

class SceneDialog
{
public:
    static constexpr int kSlotCount = 9;
    using SlotInfos = std::array<SlotInfo, kSlotCount>;

    explicit SceneDialog(ControlPanel& panel);
    ~SceneDialog();
    SceneDialog(const SceneDialog&) = delete;
    SceneDialog& operator=(const SceneDialog&) = delete;

    // load: the scene file at path is read into the inputs (a file whose
    // first line is not the scene magic leaves them as they were); otherwise
    // the inputs are filled from slotInfos. True when the user confirmed with
    // OK: then the 25 names have been copied into slotInfos. False when the
    // file does not open (load), on Cancel, when the window was closed or no
    // window is left.
    bool run(SlotInfos& slotInfos, bool load, const std::string& path);

    // The text of the row's input.
    std::string name(int row) const;
    // The row's input takes the text, its button the label the text asks for.
    void setName(int row, const std::string& text);

    // "Select*" when the name is not empty and no such file exists.
    static const char* selectLabel(const std::string& name);

    // Waits for the next event (Fl::wait); 0 when no window is left. Tests
    // replace it to act on the dialog's widgets.
    std::function<int()> waitEvent;

private:
    // The OK checks; false keeps the dialog open.
    bool acceptLoad();
    bool acceptSave(const SlotInfos& slotInfos);
    void chooseFile(int row, bool load);
    // The row's button by the row's text.
    void showNameState(int row);
    // The callback of the rows' inputs (data: the dialog).
    static void onNameEdited(Fl_Widget* input, void* data);
    void close();
    // Releases the buttons and forgets presses they remember.
    void forgetPresses();

    ControlPanel& panel;
};
