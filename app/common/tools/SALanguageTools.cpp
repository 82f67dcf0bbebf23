/*
 * Reduces the system's first preferred language to one of four short codes kept in user defaults,
 * where language() reads it back.
 */
#include "common/tools/SALanguageTools.h"

#include "Foundation/NSLocale.h"
#include "Foundation/NSUserDefaults.h"

namespace {
constexpr const char* languagesKey = "languages";
}

void SALanguageTools::getPhoneLanguage() {
    auto preferred = NSLocale::preferredLanguages();
    if (preferred.empty()) return;
    const std::string& first = preferred.front();
    // Languages further down the preferred list are not looked at: with "fr-FR" first and "de-DE"
    // second nothing is stored.
    for (const char* language : {"zh-Hans", "zh-Hant", "de", "en"}) {
        if (first.find(language) == std::string::npos) continue;
        auto defaults = NSUserDefaults::standardUserDefaults();
        defaults->setObject(PlistValue(language), languagesKey);
        defaults->synchronize();
        return;
    }
}

std::optional<std::string> SALanguageTools::language() {
    return NSUserDefaults::standardUserDefaults()->stringForKey(languagesKey);
}
