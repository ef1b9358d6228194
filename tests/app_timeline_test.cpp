// The timeline overlay: layout of rows, blocks, ticks and cursor in window
// pixels, scrolling by keys and arrow buttons with their limits, block
// colours, the blinking selected block, and the rows the slot fills.
#include "app_character_support.h"
#include "app_test_support.h"
#include "timeline_view.h"
#include "zv_display_list.h"
#include "zv_window.h"

#include <FL/Fl_Button.H>

#include <algorithm>
#include <cmath>

namespace {

// Each test builds a fresh 704×672 window whose overlay coordinates the helpers below turn back
// into pixels, so every pixel expectation in this file depends on that size.
class TimelineTest : public testing::Test
{
protected:
    // Members are built in declaration order, so the window and scene exist before the timeline
    // receives their addresses, and the guard is built first and destroyed last.
    TimelineTest() : window(0, 0, 704, 672, "timeline"), timeline(&window, &scene) {}

    // Window pixel of an overlay position (the inverse of the timeline's mapping).
    static int pixelX(const zv_Model* m, int w)
    {
        // w / 2 is integer division (352 here), so x = −1 maps to pixel 0 and x = 0 to pixel 352,
        // rounded to the nearest pixel.
        return static_cast<int>(std::lround((m->getPosition().x + 1) * (w / 2)));
    }
    static int pixelY(const zv_Model* m, int h)
    {
        // y is flipped: y = 1 is the top pixel 0 and y = −1 the bottom pixel 672, at 336 pixels
        // per overlay unit.
        return static_cast<int>(std::lround((1 - m->getPosition().y) * (h / 2)));
    }
    int px(const zv_Model* m) const { return pixelX(m, window.w()); }
    int py(const zv_Model* m) const { return pixelY(m, window.h()); }
    // Width in pixels of a unit shape scaled along x.
    double widthOf(const zv_Model* m) const { return m->getScale(0) * window.w() / 2.0; }
    // One overlay unit spans h / 2 pixels, so a y scale of 96/336 gives a 96-pixel height.
    double heightOf(const zv_Model* m) const { return m->getScale(1) * window.h() / 2.0; }

    app_test::SeamsGuard guard;
    // Setting clock.now fixes the blink phase in the selected-block test.
    app_test::FakeClock clock;
    zv_Window window;
    zv_Scene scene;
    TimelineView timeline;
};

TEST_F(TimelineTest, ThreeRowsInAView672High)
{
    timeline.setRows({"<base>", "torso", "head"});
    timeline.update(true);
    ASSERT_TRUE(timeline.isShown());

    // 560 is 112 pixels above the window's bottom edge, and the three row labels follow 16 pixels
    // apart from 576.
    EXPECT_EQ(py(timeline.getBackground()), 560);
    EXPECT_EQ(px(timeline.getBackground()), 0);
    EXPECT_DOUBLE_EQ(widthOf(timeline.getBackground()), 704.0);
    EXPECT_NEAR(heightOf(timeline.getBackground()), 96.0, 1e-9);
    EXPECT_DOUBLE_EQ(timeline.getBackground()->getPosition().z, 0.2);

    const int rowY[3] = {576, 592, 608};
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(timeline.getRowLabel(r)->getY(), rowY[r]) << r;
        EXPECT_EQ(timeline.getRowLabel(r)->getX(), 32);
        EXPECT_EQ(timeline.getRowLabel(r)->getWidth(), 80);
    }
    // Ticks every 30 frames from x 128 at 2 pixels a frame: labels at y 640,
    // lines standing on y 656 and reaching the background's top.
    for (int i : {0, 1, 7, 100}) {
        // Tick 100 lies at 6128, far past the 704-pixel window, so ticks are laid out whether they
        // are visible or not.
        EXPECT_EQ(timeline.getTickLabel(i)->getX(), 128 + 60 * i) << i;
        EXPECT_EQ(timeline.getTickLabel(i)->getY(), 640);
        EXPECT_EQ(px(timeline.getTickLine(i)), 128 + 60 * i);
        EXPECT_EQ(py(timeline.getTickLine(i)), 656);
        EXPECT_NEAR(heightOf(timeline.getTickLine(i)), 96.0, 1e-9);
    }
    EXPECT_EQ(px(timeline.getCursor()), 128);
    timeline.setCurrentFrame(45);
    timeline.update(true);
    // Frame 45 at 2 pixels a frame gives 128 + 90 = 218.
    EXPECT_EQ(px(timeline.getCursor()), 218);
    EXPECT_EQ(py(timeline.getCursor()), 656);

    // Everything is in the overlay list: background first, cursor last.
    const auto* overlays = scene.getOverlayList();
    EXPECT_EQ(overlays->front(), timeline.getBackground());
    EXPECT_EQ(overlays->back(), timeline.getCursor());
    // 1 background, 3 row labels, 101 ticks each with a label and a line, and 1 cursor make 207
    // overlays.
    EXPECT_EQ(overlays->size(), 1u + 3u + 2u * 101u + 1u);
    timeline.hide();
    // hide removes every overlay, including ticks that lie off screen.
    EXPECT_TRUE(scene.getOverlayList()->empty());
}

TEST_F(TimelineTest, BlocksOfKnownTracksAtAZoom)
{
    timeline.setRows({"<base>", "arm"});
    const int lengths[3] = {10, 20, 5};
    const int types[3] = {0, 5, 9};
    // Keys are appended to row 1, each one starting where the previous one ended.
    for (int k = 0; k < 3; ++k)
        timeline.addKey(1, lengths[k], types[k]);
    // At zoom 0.2 a frame is 2 pixels, the same spacing as in the first test.
    timeline.setZoom(0.2);
    timeline.update(false);

    // Starts are running sums of the lengths (0, 10, 10 + 20 = 30); x is 128 + 2·start and the
    // width is 2·length.
    const int startFrame[3] = {0, 10, 30};
    const int startX[3] = {128, 148, 188};
    const double width[3] = {20, 40, 10};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(timeline.getKeyStart(1, k), startFrame[k]);
        EXPECT_EQ(timeline.getKeyLength(1, k), lengths[k]);
        zv_OverlayModel* block = timeline.getKeyModel(1, k);
        EXPECT_EQ(px(block), startX[k]) << k;
        // Blocks are centred on their row label's y and are 12 pixels high, 4 less than the
        // 16-pixel row pitch.
        EXPECT_EQ(py(block), timeline.getRowLabel(1)->getY());
        EXPECT_NEAR(widthOf(block), width[k], 1e-9) << k;
        EXPECT_NEAR(heightOf(block), 12.0, 1e-9);
    }
    // Type 5 in dark violet, an unknown type black, all half transparent.
    zv_Material* violet = timeline.getKeyModel(1, 1)->getMaterial();
    EXPECT_FLOAT_EQ(violet->getDiffuse()->getR(), 0.3f);
    EXPECT_FLOAT_EQ(violet->getDiffuse()->getB(), 0.3f);
    EXPECT_FLOAT_EQ(violet->getAlpha(), 0.5f);
    EXPECT_FLOAT_EQ(timeline.getKeyModel(1, 1)->getLineColor()->getR(), 0.3f);
    // Type 9 has no colour of its own and falls back to black.
    EXPECT_FLOAT_EQ(timeline.getKeyModel(1, 2)->getMaterial()->getDiffuse()->getR(), 0.0f);

    // Half a pixel a frame: tick labels 15 pixels apart.
    timeline.setZoom(0.05);
    timeline.update(true);
    EXPECT_EQ(timeline.getTickLabel(1)->getX() - timeline.getTickLabel(0)->getX(), 15);
    // Key 2 starts at frame 30, and 30 × 0.5 = 15 pixels past 128.
    EXPECT_EQ(px(timeline.getKeyModel(1, 2)), 128 + 15);

    size_t shown = scene.getOverlayList()->size();
    timeline.clearRow(1);
    EXPECT_EQ(timeline.getKeyCount(1), 0);
    // Clearing row 1 takes exactly its three blocks out of the overlay list.
    EXPECT_EQ(scene.getOverlayList()->size(), shown - 3);
}

TEST_F(TimelineTest, KeyOfNoLengthHasNoBlockAndNoReport)
{
    timeline.setRows({"<base>"});
    timeline.addKey(0, 0, 0);
    timeline.addKey(0, 10, 0);
    const std::string reports = zv_test::captureReports([&] { timeline.update(true); });
    EXPECT_EQ(reports.find("Zero Scale"), std::string::npos) << reports;
    // The zero-length key gets draw mode 0, so it draws nothing and no zero scale is reported; the
    // next key still starts at frame 0, at x 128 with a width of 10 × 2 = 20.
    EXPECT_EQ(timeline.getKeyModel(0, 0)->getDrawMode(), 0);
    EXPECT_EQ(timeline.getKeyModel(0, 1)->getDrawMode(), 6);
    EXPECT_EQ(px(timeline.getKeyModel(0, 1)), 128);
    EXPECT_NEAR(widthOf(timeline.getKeyModel(0, 1)), 20.0, 1e-9);
}

TEST_F(TimelineTest, ScrollingKeysAndTheirLimits)
{
    timeline.setRows({"<base>"});
    timeline.update(true);
    // keys refers to the seams' held special keys, which each update reads.
    auto& keys = guard.seams.specialKeys;
    struct Case
    {
        int key;
        int turns;
        double x, y;
    } cases[] = {
        {zv_KeyEnd, 3, 0, 0},        // right at 0 stays 0
        {zv_KeyPageUp, 3, 0, 0},     // up at 0 stays 0
        {zv_KeyHome, 5, -10, 0},     // left without limit
        {zv_KeyPageDown, 4, -10, 8}, // down without limit
        {zv_KeyEnd, 2, -6, 8},       {zv_KeyPageUp, 10, -6, 0},
    };
    // Each held key moves the scroll by 2 per update: Home and End along x, PageDown and PageUp
    // along y, and the limit at 0 holds only for End and PageUp.
    for (const Case& c : cases) {
        keys = {c.key};
        for (int i = 0; i < c.turns; ++i)
            timeline.update(true);
        EXPECT_DOUBLE_EQ(timeline.getScroll().x, c.x) << c.key;
        EXPECT_DOUBLE_EQ(timeline.getScroll().y, c.y) << c.key;
    }
    keys.clear();
    keys = {zv_KeyHome, zv_KeyPageDown};
    // One turn with both keys held, starting from (−6, 0), gives (−8, 2).
    timeline.update(true);
    // The frame scale moves with scroll.x and the strip with scroll.y.
    EXPECT_EQ(timeline.getTickLabel(0)->getX(), 128 - 8);
    EXPECT_EQ(timeline.getTickLabel(0)->getY(), 640 + 2);
    // With one row the background sits 80 pixels above the bottom, then 2 pixels lower for
    // scroll.y.
    EXPECT_EQ(py(timeline.getBackground()), 672 - 5 * 16 + 2);
    EXPECT_EQ(px(timeline.getCursor()), 128 - 8);

    // A new set of rows starts unscrolled.
    timeline.setRows({"<base>"});
    // setRows resets the scroll.
    EXPECT_DOUBLE_EQ(timeline.getScroll().x, 0.0);
}

TEST_F(TimelineTest, SelectedBlockBlinksAndOtherRowRestoresIt)
{
    timeline.setRows({"<base>", "arm"});
    timeline.addKey(1, 10, 5);
    timeline.addKey(1, 10, 0);
    timeline.selectKey(0); // no row selected: ignored
    EXPECT_EQ(timeline.getSelectedKey(), -1);
    timeline.selectRow(1);
    timeline.selectKey(1);
    timeline.selectRow(7); // not a row: ignored
    EXPECT_EQ(timeline.getSelectedRow(), 1);

    // The expected alphas follow |cos((now mod 3141) / 1000)|: 1571 is about a quarter period and
    // gives nearly 0, and 4141 wraps to 1000 and gives cos 1.0 ≈ 0.540.
    const struct
    {
        uint32_t now;
        double alpha;
    } times[] = {
        {0, 1.0}, {1571, std::fabs(std::cos(1.571))}, {3141, 1.0}, {3141 + 1000, std::fabs(std::cos(1.0))}};
    zv_Material* m = timeline.getKeyModel(1, 1)->getMaterial();
    for (const auto& t : times) {
        clock.now = t.now;
        timeline.blinkSelectedKey();
        EXPECT_NEAR(m->getAlpha(), t.alpha, 1e-6) << t.now;
    }
    // The unselected block keeps the half alpha of its colour.
    EXPECT_FLOAT_EQ(timeline.getKeyModel(1, 0)->getMaterial()->getAlpha(), 0.5f);
    timeline.selectRow(0);
    // Selecting another row puts the blinking block back to 0.5 and drops the key selection.
    EXPECT_FLOAT_EQ(m->getAlpha(), 0.5f);
    EXPECT_EQ(timeline.getSelectedKey(), -1);
}

TEST_F(TimelineTest, TheSlotFillsARowFromItsTrack)
{
    app_test::WorkDir dir(false, false);
    app_test::writeCharacterMQO("figure.mqo", app_test::figureBoxes());
    CharacterSlot slot;
    ASSERT_TRUE(slot.loadMQO("figure.mqo"));
    KeyframeTrack* track = slot.getTrack(2);
    zv_Quaternion q;
    q.init();
    // The fourth argument becomes the block's length in frames, so the row gets blocks of 12 and 8
    // frames, the second one starting at frame 12.
    track->insertKey(q, zv_Vector(), zv_Vector(1, 1, 1), 12, 1, -1);
    track->insertKey(q, zv_Vector(), zv_Vector(1, 1, 1), 8, 3, -1);
    timeline.setRows(slot.getObjectNames());
    // fillTimelineRow clears the row first, so this 99-frame block is dropped and only the track's
    // two keys remain.
    timeline.addKey(2, 99, 0); // stale block, replaced
    slot.fillTimelineRow(&timeline, 2);
    ASSERT_EQ(timeline.getKeyCount(2), 2);
    EXPECT_EQ(timeline.getKeyStart(2, 1), 12);
    EXPECT_EQ(timeline.getKeyLength(2, 1), 8);
    // The second key's block shows full green and blue, unlike the violet of type 5.
    EXPECT_FLOAT_EQ(timeline.getKeyModel(2, 1)->getMaterial()->getDiffuse()->getG(), 1.0f);
    EXPECT_FLOAT_EQ(timeline.getKeyModel(2, 1)->getMaterial()->getDiffuse()->getB(), 1.0f);
}

} // namespace
