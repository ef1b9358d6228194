// Japanese text in the widgets: text committed by the X input method arrives
// in an input field as UTF-8, the interface font measures Japanese labels by
// their real glyph widths, and draws real glyphs (not empty boxes); every
// widget that shows a name shows all of its characters.
#include "app_test_support.h"
#include "control_panel.h"
#include "gui_font.h"
#include "zv_display_support.h"
#include "zv_platform_screen.h"

#include <FL/Fl_Box.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Multi_Browser.H>
#include <FL/Fl_Output.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#include <FL/fl_utf8.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Delivers text the way FLTK reports a commit of the input method: one
// keyboard event whose text is the committed UTF-8.
void commitText(Fl_Window* window, const char* text)
{
    static std::string buffer;
    buffer = text;
    Fl::e_text = &buffer[0];
    Fl::e_length = static_cast<int>(buffer.size());
    Fl::e_keysym = 0;
    Fl::e_state = 0;
    Fl::handle(FL_KEYBOARD, window);
}

void pump()
{
    for (int i = 0; i < 20; ++i)
        Fl::wait(0.01);
}

// The ink of one character drawn black on white in a 40 x 40 box, as 0/1 cells.
std::vector<int> inkOf(const char* character)
{
    Fl_Window window(40, 40);
    Fl_Box box(0, 0, 40, 40, character);
    box.box(FL_FLAT_BOX);
    box.color(FL_WHITE);
    box.labelcolor(FL_BLACK);
    box.labelfont(FL_HELVETICA);
    box.labelsize(28);
    window.end();
    window.position(300, 300);
    window.show();
    pump();
    std::vector<unsigned char> rgba;
    int w = 0, h = 0;
    std::vector<int> ink;
    if (!zv_CopyWindowPixels(&window, &w, &h, &rgba))
        return ink;
    for (size_t i = 0; i < rgba.size(); i += 4)
        ink.push_back(rgba[i] < 128 ? 1 : 0);
    return ink;
}

int count(const std::vector<int>& v)
{
    int n = 0;
    for (int x : v)
        n += x;
    return n;
}

} // namespace

TEST(AppTextInput, CommittedJapaneseArrivesInAnInputField)
{
    ZV_REQUIRE_DISPLAY();
    applyGuiFont(chooseGuiFontName(nullptr));
    std::unique_ptr<Fl_Window> window(new Fl_Window(960, 720));
    ControlPanel panel;
    window->end();
    window->show();
    pump();
    Fl_Input* field = panel.posXInput;
    field->value("");
    ASSERT_TRUE(field->take_focus());
    commitText(window.get(), "日本語");
    commitText(window.get(), "テスト");
    EXPECT_STREQ(field->value(), "日本語テスト");
    EXPECT_EQ(fl_utf_nb_char(reinterpret_cast<const unsigned char*>(field->value()), field->size()), 6);
    EXPECT_EQ(field->position(), field->size());
}

TEST(AppTextInput, JapaneseLabelsHaveTheirGlyphWidthsAndRealGlyphs)
{
    ZV_REQUIRE_DISPLAY();
    std::string font = chooseGuiFontName(nullptr);
    if (font.empty())
        GTEST_SKIP() << "no installed font covers Japanese (fonts-ipafont-gothic)";
    EXPECT_EQ(font[0], ' ');
    applyGuiFont(font);
    Fl_Window window(100, 100);
    window.end();
    window.show();
    pump();

    fl_font(FL_HELVETICA, 14);
    double one = fl_width("日");
    EXPECT_NEAR(one, 14.0, 2.0) << "a full-width character is about one em wide";
    EXPECT_NEAR(fl_width("日本語"), 3 * one, 1.0);
    EXPECT_LT(fl_width("A"), 0.75 * one);
    // A label of eight full-width characters, as FLTK lays it out.
    fl_font(FL_HELVETICA, 10);
    EXPECT_NEAR(fl_width("親子関係をロック"), 8 * fl_width("親"), 1.0);

    // Three different characters leave three different marks; an empty box
    // drawn for a missing glyph would leave the same mark three times.
    std::vector<int> a = inkOf("日"), b = inkOf("本"), c = inkOf("語");
    ASSERT_FALSE(a.empty());
    EXPECT_GT(count(a), 20);
    EXPECT_GT(count(b), 20);
    EXPECT_GT(count(c), 20);
    EXPECT_NE(a, b);
    EXPECT_NE(b, c);
    EXPECT_NE(a, c);
}

TEST(AppTextInput, EveryWidgetShowingANameShowsEachOfItsCharacters)
{
    ZV_REQUIRE_DISPLAY();
    std::string font = chooseGuiFontName(nullptr);
    if (font.empty())
        GTEST_SKIP() << "no installed font covers Japanese (fonts-ipafont-gothic)";
    applyGuiFont(font);
    std::unique_ptr<Fl_Window> window(new Fl_Window(960, 720));
    ControlPanel panel;
    window->end();
    window->position(0, 0);
    window->show();
    pump();

    // Each widget shows a name the way the program fills it; the choosers'
    // items are menu paths, where "_" comes escaped.
    struct Case
    {
        const char* name;
        Fl_Widget* widget;
        std::function<void(const std::string&)> show;
    };
    const Case cases[] = {
        {"slot chooser", panel.slotChoice,
         [&](const std::string& name) {
             panel.slotChoice->clear();
             panel.slotChoice->add(("#1:" + name).c_str());
             panel.slotChoice->value(0);
         }},
        {"interpolation chooser", panel.interpolationChoice,
         [&](const std::string& name) {
             panel.interpolationChoice->clear();
             panel.interpolationChoice->add(name.c_str());
             panel.interpolationChoice->value(0);
         }},
        {"parent field", panel.parentOutput, [&](const std::string& name) { panel.setParentName(name); }},
        {"object list", panel.objectBrowser,
         [&](const std::string& name) {
             panel.objectBrowser->clear();
             panel.objectBrowser->add(name.c_str());
         }},
        {"status line", panel.statusLine, [&](const std::string& name) { panel.setStatus(name); }},
    };
    // The widget's pixels with the name shown.
    auto shown = [&](const Case& c, const std::string& name) {
        c.show(name);
        window->redraw();
        pump();
        std::vector<unsigned char> rgba, box;
        int w = 0, h = 0;
        EXPECT_TRUE(zv_CopyWindowPixels(window.get(), &w, &h, &rgba));
        for (int y = c.widget->y(); y < c.widget->y() + c.widget->h() && y < h; ++y)
            for (int x = c.widget->x(); x < c.widget->x() + c.widget->w() && x < w; ++x)
                box.insert(box.end(), &rgba[(size_t(y) * w + x) * 4], &rgba[(size_t(y) * w + x) * 4 + 3]);
        return box;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool menu = c.widget == panel.slotChoice || c.widget == panel.interpolationChoice;
        const std::vector<unsigned char> underscore = shown(c, menu ? "Golem\\_b" : "Golem_b");
        const std::vector<unsigned char> blank = shown(c, "Golem b");
        ASSERT_FALSE(blank.empty());
        int differing = 0;
        for (size_t i = 0; i < blank.size(); i += 3)
            differing += blank[i] != underscore[i] || blank[i + 1] != underscore[i + 1] ||
                         blank[i + 2] != underscore[i + 2];
        EXPECT_GE(differing, 3) << "the \"_\" left no mark";
    }
}
