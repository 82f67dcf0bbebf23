#include "Foundation/NSLocale.h"

#include <cstdlib>
#include <mutex>

namespace {
std::mutex languagesMutex;
std::vector<std::string> languagesOverride;

// "zh_CN.UTF-8" -> "zh-CN"; "C" and "POSIX" mean English.
std::string tagFromPosix(std::string name) {
    if (auto dot = name.find_first_of(".@"); dot != std::string::npos) name.erase(dot);
    if (name.empty() || name == "C" || name == "POSIX") return "en";
    for (auto& c : name)
        if (c == '_') c = '-';
    return name;
}
}  // namespace

std::shared_ptr<NSLocale> NSLocale::localeWithLocaleIdentifier(const std::string& identifier) {
    auto locale = NSAlloc<NSLocale>();
    locale->initWithLocaleIdentifier(identifier);
    return locale;
}

std::vector<std::string> NSLocale::preferredLanguages() {
    {
        std::lock_guard lock(languagesMutex);
        if (!languagesOverride.empty()) return languagesOverride;
    }
    std::vector<std::string> languages;
    if (const char* list = std::getenv("LANGUAGE"); list && *list) {
        std::string all = list;
        for (size_t start = 0; start <= all.size();) {
            size_t end = all.find(':', start);
            if (end == std::string::npos) end = all.size();
            if (end > start) languages.push_back(tagFromPosix(all.substr(start, end - start)));
            start = end + 1;
        }
    }
    if (languages.empty()) {
        const char* lang = std::getenv("LC_ALL");
        if (!lang || !*lang) lang = std::getenv("LANG");
        languages.push_back(tagFromPosix(lang ? lang : ""));
    }
    return languages;
}

void NSLocale::setPreferredLanguages(std::vector<std::string> languages) {
    std::lock_guard lock(languagesMutex);
    languagesOverride = std::move(languages);
}
