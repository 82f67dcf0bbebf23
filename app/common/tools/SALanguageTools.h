#pragma once
// The phone language under the user default "languages", which many pages read to pick localised
// pictures and layouts.

#include <optional>
#include <string>

class SALanguageTools {
public:
    // Stores "zh-Hans", "zh-Hant", "de" or "en": the first of them that the first preferred language
    // contains as a plain substring (so "zh-Hans-CN" gives "zh-Hans", "de-AT" "de"). When none is
    // contained the default keeps its earlier value. Run at start-up and again at launch.
    static void getPhoneLanguage();
    // The stored text; nothing on a fresh installation whose language matched none of the four.
    static std::optional<std::string> language();
};
