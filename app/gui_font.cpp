/*
 * Picks the widget font and installs it as FLTK font 0. It prefers Meiryo, then MS Gothic, in
 * SystemRoot's Fonts folder, and otherwise uses the Japanese family the platform lookup finds.
 */
#include "gui_font.h"

#include <FL/Fl.H>

#include <set>

#include "zv_platform_file.h"
#include "zv_platform_font.h"

std::string chooseGuiFontName(const char* systemRoot)
{
    if (systemRoot && *systemRoot) {
        std::string fonts = std::string(systemRoot) + "/Fonts/";
        if (zv_FileExists(fonts + "meiryo.ttc"))
            return " メイリオ";
        if (zv_FileExists(fonts + "MSGOTHIC.TTC"))
            return " ＭＳ ゴシック";
    }
    std::string family = zv_FindJapaneseFontFamily();
    return family.empty() ? std::string() : " " + family;
}

void applyGuiFont(const std::string& fltkName)
{
    if (fltkName.empty())
        return;
    // FLTK keeps the pointer: the names live until the process ends.
    static std::set<std::string> names;
    // insert hands back the stored copy even for a repeated name, so the set keeps one string per
    // name and the pointer stays valid.
    Fl::set_font(FL_HELVETICA, names.insert(fltkName).first->c_str());
}
