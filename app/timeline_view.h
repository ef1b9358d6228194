#pragma once
// TimelineView: the keyframes of the current slot as a strip along the bottom
// of the 3D view: one row per joint with its name, one block per keyframe
// (width its length in frames, colour its interpolation type), a frame scale
// labelled every 30 frames and a magenta cursor at the current frame.
//
// Everything is made of overlay models and pixel surfaces that the timeline
// owns and enters into (or takes out of) the scene's overlay list; it draws
// nothing itself. Rows are filled by the character slot (clearRow, addKey);
// the main loop sets the zoom and frame and calls update every turn.

#include <string>
#include <vector>

#include "zv_line_shapes.h"
#include "zv_overlay_model.h"
#include "zv_pixel_surface.h"
#include "zv_vector.h"

class ControlPanel;
class zv_Scene;
class zv_Window;

class TimelineView
{
public:
    TimelineView(zv_Window* window, zv_Scene* scene);
    ~TimelineView();
    TimelineView(const TimelineView&) = delete;
    TimelineView& operator=(const TimelineView&) = delete;

    // Remembers a non-null panel (for its arrow buttons); hides and drops every row.
    void reset(ControlPanel* panel);
    // reset(null), then one row per name.
    void setRows(const std::vector<std::string>& names);
    // Row r must exist.
    void clearRow(int row);
    void addKey(int row, int length, int type);
    // Pixels per frame become v * 10.
    void setZoom(double v);
    void setCurrentFrame(int frame) { currentFrame = frame; }
    // Scrolls by the held arrow buttons and keys, lays out when something
    // changed (always when onlyWhenChanged is false), places the cursor, shows.
    void update(bool onlyWhenChanged);
    void show();
    void hide();
    void selectRow(int row);
    void selectKey(int key);
    // The selected block's alpha follows |cos(t / 1000)|, t the time in ms mod 3141.
    void blinkSelectedKey();

    // --- state, for the loop and tests ---
    bool isShown() const { return shown; }
    int getRowCount() const { return static_cast<int>(rowNames.size()); }
    int getKeyCount(int row) const { return static_cast<int>(keyModels[row].size()); }
    int getKeyStart(int row, int key) const { return keyStarts[row][key]; }
    int getKeyLength(int row, int key) const { return keyLengths[row][key]; }
    zv_OverlayModel* getKeyModel(int row, int key) const { return keyModels[row][key]; }
    zv_PixelSurface* getRowLabel(int row) const { return rowLabels[row]; }
    zv_OverlayModel* getBackground() { return &background; }
    zv_OverlayModel* getCursor() { return &cursor; }
    zv_OverlayModel* getTickLine(int i) const { return tickLines[i]; }
    zv_PixelSurface* getTickLabel(int i) const { return tickLabels[i]; }
    int getTickCount() const { return tickCount; }
    double getPixelsPerFrame() const { return pixelsPerFrame; }
    const zv_Vector& getScroll() const { return scroll; }
    int getSelectedRow() const { return selectedRow; }
    int getSelectedKey() const { return selectedKey; }
    const std::string& getFontPath() const { return fontPath; }
    // Colour of an interpolation type's blocks.
    static zv_Color typeColor(int type);

private:
    // Window pixel (x, y) and a depth to the overlay's -1..1 coordinates.
    zv_Vector toViewPoint(double x, double y, double z) const;
    void layout();
    void placeCursor();
    void restoreSelectedAlpha();
    bool keyExists(int row, int key) const;

    zv_Window* window;
    zv_Scene* scene;
    ControlPanel* panel = nullptr;
    zv_Polygon backgroundShape;
    zv_OverlayModel background;
    zv_Line tickShape;
    zv_OverlayModel cursor;
    std::vector<zv_OverlayModel*> tickLines;
    std::vector<zv_PixelSurface*> tickLabels;
    std::vector<std::string> rowNames;
    std::vector<zv_PixelSurface*> rowLabels;
    std::vector<std::vector<zv_OverlayModel*>> keyModels;
    std::vector<std::vector<int>> keyStarts;
    std::vector<std::vector<int>> keyLengths;
    bool shown = false;
    int tickCount = 100;
    double pixelsPerFrame = 2.0;
    int currentFrame = 0;
    zv_Vector scroll;
    int selectedRow = -1;
    int selectedKey = -1;
    std::string fontPath;

    // What the last layout was made for (no layout yet: size 0 by 0).
    int layoutWidth = 0, layoutHeight = 0;
    int layoutRows = 0;
    double layoutZoom = 2.0;
};

// The font of the timeline's labels: meiryo.ttc in the Fonts folder under the
// system root when it is there, else MSGOTHIC.TTC there; without a system
// root, the Japanese font the platform finds.
std::string timelineFontPath(const char* systemRoot);
