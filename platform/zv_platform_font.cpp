/*
 * Asks fontconfig for the best match to ":lang=ja" after the configured and default substitutions.
 * It returns that font's file path only when the font's language set includes Japanese; otherwise,
 * or when the pattern fails to parse, it returns an empty string. Both patterns are destroyed
 * before returning.
 */
#include "zv_platform_font.h"

#include <fontconfig/fontconfig.h>

std::string zv_FindJapaneseFont()
{
    std::string file;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(":lang=ja"));
    if (!pattern)
        return file;
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    if (match) {
        // fontconfig always answers with some font: keep it only when it covers Japanese.
        FcLangSet* langs = nullptr;
        FcChar8* name = nullptr;
        if (FcPatternGetLangSet(match, FC_LANG, 0, &langs) == FcResultMatch &&
            FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) == FcLangEqual &&
            FcPatternGetString(match, FC_FILE, 0, &name) == FcResultMatch && name)
            file = reinterpret_cast<const char*>(name);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return file;
}
