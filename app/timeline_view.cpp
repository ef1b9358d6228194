/*
 * Builds a keyframe timeline from overlay models and pixel surfaces and enters them into the
 * scene's overlay list, drawing nothing itself. The constructor makes one unit square and one unit
 * vertical line; the background, every key block, the cursor and the tick lines all reuse them,
 * placed and scaled by layout. setRows, clearRow and addKey fill the parallel per-row vectors
 * keyModels, keyStarts and keyLengths, which must stay the same length. update scrolls, lays out
 * again only when size, rows, zoom or scroll changed, then places the cursor and shows. hide must
 * run before owned objects are deleted, which reset and the destructor both do.
 */
#include "timeline_view.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app_seams.h"
#include "control_panel.h"
#include "zv_display_list.h"
#include "zv_material.h"
#include "zv_platform_file.h"
#include "zv_platform_font.h"
#include "zv_platform_time.h"
#include "zv_window.h"

namespace {

// Pixel distance between rows, also the height of the band below the last row where the ticks
// start.
const int kRowPitch = 16;
// Pixel x of frame 0; row labels sit at x 32, to its left.
const int kLeftMargin = 128;

// The material of a block or of the background: one colour for all four
// colours, half transparent, no shine.
zv_Material flatMaterial(const zv_Color& c, double alpha)
{
    zv_Material m;
    m.setAlpha(alpha);
    m.setAmbient(c);
    m.setDiffuse(c);
    m.setEmission(c);
    m.setSpecular(c);
    m.setShininess(0.0f);
    return m;
}

// Truncates toward zero, so -2.5 becomes -2, not -3.
int toInt(double v)
{
    return static_cast<int>(v);
}

// A label strip: width pixels wide, transparent, with the text in the font.
void makeLabel(zv_PixelSurface* s, int width, const std::string& font, int size, const std::string& text)
{
    s->setTextLine(width, 1.0);
    s->setDepth(0.0);
    s->initFont(font);
    s->setFontSize(size);
    s->setEmbolden(32);
    s->setCharGap(1);
    s->setAntiAlias(true);
    s->setAlpha(0.0);
    s->drawText(text, 0, 0, 0);
}

} // namespace

std::string timelineFontPath(const char* systemRoot)
{
    // An empty string counts as no system root, the same as null.
    if (systemRoot && *systemRoot) {
        std::string fonts = std::string(systemRoot) + "/Fonts/";
        // Only meiryo is tested for existence; MSGOTHIC.TTC is returned unchecked.
        if (zv_FileExists(fonts + "meiryo.ttc"))
            return fonts + "meiryo.ttc";
        return fonts + "MSGOTHIC.TTC";
    }
    return zv_FindJapaneseFont();
}

// Types 0 to 5 get red, green, blue, cyan, grey and dark purple; any other value, negative
// included, gives black.
zv_Color TimelineView::typeColor(int type)
{
    switch (type) {
    case 0:
        return zv_Color(1.0f, 0.0f, 0.0f);
    case 1:
        return zv_Color(0.0f, 1.0f, 0.0f);
    case 2:
        return zv_Color(0.0f, 0.0f, 1.0f);
    case 3:
        return zv_Color(0.0f, 1.0f, 1.0f);
    case 4:
        return zv_Color(0.5f, 0.5f, 0.5f);
    case 5:
        return zv_Color(0.3f, 0.0f, 0.3f);
    default:
        return zv_Color(0.0f, 0.0f, 0.0f);
    }
}

TimelineView::TimelineView(zv_Window* window, zv_Scene* scene) : window(window), scene(scene)
{
    // The unit square hangs down and to the right from its placement.
    const std::vector<zv_Vector> corners = {zv_Vector(0, 0, 0), zv_Vector(0, -1, 0), zv_Vector(1, -1, 0),
                                            zv_Vector(1, 0, 0)};
    // The square spans one unit down and right from its placement, so layout only moves it to a
    // block's top-left corner and scales it to size.
    backgroundShape.makePolygon(&corners, false, true);
    background.setShape(&backgroundShape);
    background.setMaterial(flatMaterial(zv_Color(0.0f, 0.0f, 0.0f), 0.5));
    background.setLineColor(0.8f, 0.8f, 0.8f);
    background.setDrawMode(6);

    // A one-unit line pointing up, shared by the cursor and every tick line; layout stretches it
    // over the strip's height.
    tickShape.pushLine(zv_Vector(0, 0, 0), zv_Vector(0, 1, 0));
    cursor.setShape(&tickShape);
    cursor.setLineColor(1.0f, 0.0f, 1.0f);
    cursor.setLineWidth(2.0);
    cursor.setDrawMode(2);

    // Ticks run 0 to 100 inclusive, so 101 lines and labels, labelled 0, 30, ..., 3000.
    tickCount = 100;
    // Chosen once; setRows uses the same font for the row labels.
    fontPath = timelineFontPath(std::getenv("SystemRoot"));
    for (int i = 0; i <= tickCount; ++i) {
        zv_PixelSurface* label = new zv_PixelSurface;
        char text[16];
        std::snprintf(text, sizeof text, "%d", 30 * i);
        makeLabel(label, 48, fontPath, 10, text);
        tickLabels.push_back(label);
        zv_OverlayModel* line = new zv_OverlayModel;
        line->setShape(&tickShape);
        line->setLineColor(0.8f, 0.8f, 0.8f);
        line->setDrawMode(2);
        tickLines.push_back(line);
    }
}

// hide first so the scene no longer lists any model when reset and the loops below delete them.
TimelineView::~TimelineView()
{
    hide();
    reset(nullptr);
    for (zv_PixelSurface* s : tickLabels)
        delete s;
    for (zv_OverlayModel* m : tickLines)
        delete m;
}

// hide runs before any delete, so the scene never keeps a pointer to a deleted block or label.
void TimelineView::reset(ControlPanel* p)
{
    if (p)
        panel = p;
    hide();
    for (auto& row : keyModels) {
        for (zv_OverlayModel* m : row)
            delete m;
    }
    for (zv_PixelSurface* s : rowLabels)
        delete s;
    keyModels.clear();
    keyStarts.clear();
    keyLengths.clear();
    rowLabels.clear();
    rowNames.clear();
    // Selection is cleared because its indices would name rows that no longer exist.
    selectedRow = -1;
    selectedKey = -1;
    scroll.set(0.0, 0.0, 0.0);
}

// The row count comes from rowNames; the three key vectors get n empty lists each.
void TimelineView::setRows(const std::vector<std::string>& names)
{
    reset(nullptr);
    size_t n = names.size();
    rowNames = names;
    keyModels.resize(n);
    keyStarts.resize(n);
    keyLengths.resize(n);
    for (size_t r = 0; r < n; ++r) {
        zv_PixelSurface* label = new zv_PixelSurface;
        makeLabel(label, 80, fontPath, 9, names[r]);
        rowLabels.push_back(label);
    }
}

// Each block leaves the scene before it is deleted, because the timeline may be shown; selectedRow
// is kept, only the key is cleared.
void TimelineView::clearRow(int row)
{
    for (zv_OverlayModel* m : keyModels[row]) {
        scene->removeOverlayModel(m);
        delete m;
    }
    keyModels[row].clear();
    keyStarts[row].clear();
    keyLengths[row].clear();
    selectedKey = -1;
}

// The new block is not entered into the scene here; the next show adds it.
void TimelineView::addKey(int row, int length, int type)
{
    zv_Color c = typeColor(type);
    zv_OverlayModel* m = new zv_OverlayModel;
    keyModels[row].push_back(m);
    m->setShape(&backgroundShape);
    m->setLineColor(c.getR(), c.getG(), c.getB());
    m->setMaterial(flatMaterial(c, 0.5));
    m->setDrawMode(6);
    // The block starts where the row's last block ends.
    const int start = keyStarts[row].empty() ? 0 : keyStarts[row].back() + keyLengths[row].back();
    keyStarts[row].push_back(start);
    keyLengths[row].push_back(length);
}

void TimelineView::setZoom(double v)
{
    // Example: v 0.2 gives 2 pixels per frame, the initial value; update sees the change through
    // layoutZoom.
    pixelsPerFrame = v * 10.0;
}

// Example, window 800 by 600: pixel (0, 600) maps to (-1, -1), pixel (400, 300) to (0, 0); y grows
// downward in pixels and upward in the result.
zv_Vector TimelineView::toViewPoint(double x, double y, double z) const
{
    int w2 = window->w() / 2;
    int h2 = window->h() / 2;
    // Clamping to 1 avoids a division by zero for a window under 2 pixels.
    if (w2 < 1)
        w2 = 1;
    if (h2 < 1)
        h2 = 1;
    return zv_Vector(x / w2 - 1.0, 1.0 - y / h2, z);
}

// Each held arrow or key scrolls 2 pixels per call; x is kept at or below 0 and y at or above 0,
// so frame 0 never moves right of the margin.
void TimelineView::update(bool onlyWhenChanged)
{
    AppSeams& in = appSeams();
    // Without a panel only the keyboard scrolls.
    auto arrow = [this](int i) { return panel && panel->isArrowDown(i); };
    bool scrolled = false;
    if (arrow(2) || in.specialKey(window, zv_KeyHome, false)) {
        scroll.x -= 2.0;
        scrolled = true;
    }
    if (arrow(3) || in.specialKey(window, zv_KeyEnd, false)) {
        scroll.x += 2.0;
        if (scroll.x > 0.0)
            scroll.x = 0.0;
        scrolled = true;
    }
    if (arrow(1) || in.specialKey(window, zv_KeyPageDown, false)) {
        scroll.y += 2.0;
        scrolled = true;
    }
    if (arrow(0) || in.specialKey(window, zv_KeyPageUp, false)) {
        scroll.y -= 2.0;
        if (scroll.y < 0.0)
            scroll.y = 0.0;
        scrolled = true;
    }

    int rows = getRowCount();
    bool due = !onlyWhenChanged || window->w() != layoutWidth || window->h() != layoutHeight ||
               rows != layoutRows || std::fabs(pixelsPerFrame - layoutZoom) > 1e-8 || scrolled;
    if (due)
        layout();
    // Runs every call, because the current frame can change without anything that triggers a
    // layout.
    placeCursor();
    show();
}

void TimelineView::layout()
{
    int w = window->w(), h = window->h();
    int rows = getRowCount();
    int sx = toInt(scroll.x), sy = toInt(scroll.y);
    // Height of rows + 3 pitches in overlay units (2/h per pixel); 5 rows at h 600 give 8 * 16 * 2
    // / 600 ≈ 0.427.
    double stripScale = (rows + 3) * kRowPitch * 2.0 / h;

    // The top sits at h - (rows + 4) * 16 pixels and the square hangs (rows + 3) * 16 pixels down,
    // ending at h - 16; x scale 2 spans the full width.
    background.glMoveTo(toViewPoint(0, h - (rows + 4) * kRowPitch + sy, 0.2));
    background.setScale(2.0, stripScale, 1.0);

    for (int i = 0; i <= tickCount; ++i) {
        // Tick i marks frame 30 * i; at 2 pixels per frame, tick 3 with no scroll lands at 128 +
        // 180 = 308.
        int x = kLeftMargin + toInt(30 * i * pixelsPerFrame) + sx;
        tickLabels[i]->updateScale();
        tickLabels[i]->setPosition(x, h - 32 + sy);
        // The line rises from h - 16 by stripScale, reaching the background's top edge.
        tickLines[i]->glMoveTo(toViewPoint(x, h - kRowPitch + sy, 0.15));
        tickLines[i]->setScale(1.0, stripScale, 1.0);
    }
    for (int r = 0; r < rows; ++r) {
        // Row 0 is topmost; with 5 rows at h 600, row 0 is at y 472 and row 4 at 536.
        int y = h + (r - rows - 3) * kRowPitch + sy;
        rowLabels[r]->updateScale();
        rowLabels[r]->setPosition(32, y);
        for (size_t k = 0; k < keyModels[r].size(); ++k) {
            zv_OverlayModel* m = keyModels[r][k];
            int x = kLeftMargin + toInt(keyStarts[r][k] * pixelsPerFrame) + sx;
            m->glMoveTo(toViewPoint(x, y, 0.1));
            // A key of no length (a first key at frame 0) has no block.
            const double width = keyLengths[r][k] * pixelsPerFrame * 2.0 / w;
            if (width == 0.0) {
                m->setDrawMode(0);
                continue;
            }
            // Restored each layout, since a block hidden at zero width must reappear when the
            // width grows again.
            m->setDrawMode(6);
            // 24 / h overlay units is 12 pixels of height.
            m->setScale(width, 24.0 / h, 1.0);
        }
    }
    // Recorded so update can tell whether the next layout is due.
    layoutWidth = w;
    layoutHeight = h;
    layoutRows = rows;
    layoutZoom = pixelsPerFrame;
}

// Same x formula as the blocks, and the same base and height as the tick lines, so the cursor
// spans the strip at the current frame.
void TimelineView::placeCursor()
{
    int h = window->h();
    int x = kLeftMargin + toInt(currentFrame * pixelsPerFrame) + toInt(scroll.x);
    cursor.glMoveTo(toViewPoint(x, h - kRowPitch + toInt(scroll.y), 0.0));
    cursor.setScale(1.0, (getRowCount() + 3) * kRowPitch * 2.0 / h, 1.0);
}

// Adds everything each time update calls it: background first, each row's blocks before its label,
// then ticks, cursor last.
void TimelineView::show()
{
    scene->addOverlayModel(&background);
    for (size_t r = 0; r < rowLabels.size(); ++r) {
        for (zv_OverlayModel* m : keyModels[r])
            scene->addOverlayModel(m);
        scene->addOverlayModel(rowLabels[r]);
    }
    for (int i = 0; i <= tickCount; ++i) {
        scene->addOverlayModel(tickLines[i]);
        scene->addOverlayModel(tickLabels[i]);
    }
    scene->addOverlayModel(&cursor);
    shown = true;
}

// Removes the same set show adds, for the current rows, so it must run before rows are deleted.
void TimelineView::hide()
{
    if (!shown)
        return;
    scene->removeOverlayModel(&background);
    for (size_t r = 0; r < rowLabels.size(); ++r) {
        for (zv_OverlayModel* m : keyModels[r])
            scene->removeOverlayModel(m);
        scene->removeOverlayModel(rowLabels[r]);
    }
    for (int i = 0; i <= tickCount; ++i) {
        scene->removeOverlayModel(tickLines[i]);
        scene->removeOverlayModel(tickLabels[i]);
    }
    scene->removeOverlayModel(&cursor);
    shown = false;
}

// Also guards the selection values -1 that mean nothing selected.
bool TimelineView::keyExists(int row, int key) const
{
    return row >= 0 && row < getRowCount() && key >= 0 && key < getKeyCount(row);
}

void TimelineView::restoreSelectedAlpha()
{
    if (keyExists(selectedRow, selectedKey))
        keyModels[selectedRow][selectedKey]->getMaterial()->setAlpha(0.5);
}

void TimelineView::selectRow(int row)
{
    if (row < 0 || row >= getRowCount())
        return;
    // The old block gets its alpha back first so it does not keep a blink value.
    restoreSelectedAlpha();
    selectedRow = row;
    selectedKey = -1;
}

void TimelineView::selectKey(int key)
{
    if (selectedRow < 0 || selectedRow >= getRowCount())
        return;
    restoreSelectedAlpha();
    // The key is not checked here; keyExists guards every later use.
    selectedKey = key;
}

void TimelineView::blinkSelectedKey()
{
    if (!keyExists(selectedRow, selectedKey))
        return;
    // t / 1000 runs from 0 to about 3.14, so |cos| goes from 1 down to 0 and back to about 1 each
    // period, with no jump at the wrap.
    uint32_t t = zv_TimeMs() % 3141u;
    keyModels[selectedRow][selectedKey]->getMaterial()->setAlpha(std::fabs(std::cos(t / 1000.0)));
}
