// Font lookup, in place of the Windows font folder.
// Provides: the file and the family name of an installed font that covers
// Japanese (fontconfig, ":lang=ja").
// Lacks: Windows font names ("メイリオ", "ＭＳ ゴシック"); callers use this font in their place.
#pragma once
#include <string>

// The file name of the best installed font for Japanese text, or an empty
// string when no installed font covers Japanese.
std::string zv_FindJapaneseFont();
// The family name of that font (as fontconfig and FLTK's Xft fonts name it),
// or an empty string when no installed font covers Japanese.
std::string zv_FindJapaneseFontFamily();
