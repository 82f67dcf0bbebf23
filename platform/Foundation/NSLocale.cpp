/*
 * Answers locale questions through ICU, starting from an identifier text. A locale object either
 * keeps its own identifier or, when autoupdating, asks for the current locale's at each call. The
 * current locale and the preferred languages come from process-wide overrides when set, else from
 * environment variables read afresh each time. Identifiers pass through icuIdentifier before ICU
 * reads codes, symbols or keywords from them, so tags with "-" and names with "_" are both
 * accepted.
 */
#include "Foundation/NSLocale.h"

#include <unicode/dcfmtsym.h>
#include <unicode/locid.h>
#include <unicode/uloc.h>

#include <cstdlib>
#include <functional>
#include <mutex>

namespace {
// Guards both overrides below. An empty list or a null pointer means that no override is set.
std::mutex languagesMutex;
std::vector<std::string> languagesOverride;
std::shared_ptr<NSLocale> currentOverride;  // guarded by languagesMutex

// "zh_CN.UTF-8" -> "zh-CN"; "C" and "POSIX" mean English.
std::string tagFromPosix(std::string name) {
    if (auto dot = name.find_first_of(".@"); dot != std::string::npos) name.erase(dot);
    if (name.empty() || name == "C" || name == "POSIX") return "en";
    for (auto& c : name)
        if (c == '_') c = '-';
    return name;
}
// "zh_CN.UTF-8@euro" -> "zh_CN"; "C", "POSIX" and nothing are US English.
std::string identifierFromPosix(std::string name) {
    if (auto dot = name.find_first_of(".@"); dot != std::string::npos) name.erase(dot);
    if (name.empty() || name == "C" || name == "POSIX") return "en_US";
    return name;
}

// An identifier in ICU's form ("zh_Hans_CN"); tags with '-' go through the BCP-47 reader.
std::string icuIdentifier(const std::string& text) {
    UErrorCode status = U_ZERO_ERROR;
    char buffer[ULOC_FULLNAME_CAPACITY] = {};
    // Text that already has a "_" is not a language tag, so it skips the tag reader and gets its
    // separators unified below.
    if (text.find('-') != std::string::npos && text.find('_') == std::string::npos) {
        int32_t parsed = 0;
        uloc_forLanguageTag(text.c_str(), buffer, sizeof buffer, &parsed, &status);
        // The tag reader can succeed after stopping at a malformed subtag; a parsed count short of
        // the full length shows that the tail was dropped, so the result is not used.
        if (U_SUCCESS(status) && parsed == static_cast<int32_t>(text.size())) return buffer;
        // ICU calls return at once when handed a failing status, so it must be cleared before the
        // second attempt.
        status = U_ZERO_ERROR;
    }
    std::string underscored = text;
    for (auto& c : underscored)
        if (c == '-') c = '_';
    uloc_canonicalize(underscored.c_str(), buffer, sizeof buffer, &status);
    return U_SUCCESS(status) ? std::string(buffer) : underscored;
}

using CodeReader = int32_t (*)(const char*, char*, int32_t, UErrorCode*);
// Empty text means either that the identifier lacks this part or that ICU failed. For example
// "zh-Hans-CN" becomes "zh_Hans_CN", from which uloc_getScript reads "Hans".
std::string readCode(const std::string& identifier, CodeReader reader) {
    UErrorCode status = U_ZERO_ERROR;
    char buffer[ULOC_FULLNAME_CAPACITY] = {};
    reader(icuIdentifier(identifier).c_str(), buffer, sizeof buffer, &status);
    return U_SUCCESS(status) ? std::string(buffer) : std::string();
}

std::string numberSymbol(const std::string& identifier, icu::DecimalFormatSymbols::ENumberFormatSymbol which) {
    UErrorCode status = U_ZERO_ERROR;
    // The empty identifier, as systemLocale has, takes its symbols from en_US_POSIX.
    icu::DecimalFormatSymbols symbols(icu::Locale(identifier.empty() ? "en_US_POSIX" : icuIdentifier(identifier).c_str()),
                                      status);
    std::string text;
    if (U_SUCCESS(status)) symbols.getConstSymbol(which).toUTF8String(text);
    return text;
}
}  // namespace

std::shared_ptr<NSLocale> NSLocale::localeWithLocaleIdentifier(const std::string& identifier) {
    auto locale = NSAlloc<NSLocale>();
    locale->initWithLocaleIdentifier(identifier);
    return locale;
}

std::shared_ptr<NSLocale> NSLocale::currentLocale() {
    {
        // The lock covers only the override; the environment is read and the locale built after it
        // is released.
        std::lock_guard lock(languagesMutex);
        if (currentOverride) return currentOverride;
    }
    const char* name = std::getenv("LC_ALL");
    // A variable set to empty text counts as unset: LC_ALL="" with LANG="de_DE.UTF-8" gives
    // "de_DE".
    if (!name || !*name) name = std::getenv("LANG");
    return localeWithLocaleIdentifier(identifierFromPosix(name ? name : ""));
}

void NSLocale::setCurrentLocale(std::shared_ptr<NSLocale> locale) {
    std::lock_guard lock(languagesMutex);
    // Passing null brings back the locale from the environment.
    currentOverride = std::move(locale);
}

std::shared_ptr<NSLocale> NSLocale::autoupdatingCurrentLocale() {
    // Built once and shared by all callers. It is given no identifier, since the flag sends
    // localeIdentifier to the current locale.
    static const std::shared_ptr<NSLocale> locale = [] {
        auto made = NSAlloc<NSLocale>();
        made->_autoupdating = true;
        return made;
    }();
    return locale;
}

std::shared_ptr<NSLocale> NSLocale::systemLocale() {
    static const std::shared_ptr<NSLocale> locale = localeWithLocaleIdentifier("");
    return locale;
}

std::string NSLocale::localeIdentifier() const {
    return _autoupdating ? currentLocale()->localeIdentifier() : _identifier;
}

// These readers go through localeIdentifier() rather than the field, so the autoupdating locale
// follows changes here too.
std::string NSLocale::languageCode() const { return readCode(localeIdentifier(), uloc_getLanguage); }
std::string NSLocale::countryCode() const { return readCode(localeIdentifier(), uloc_getCountry); }
std::string NSLocale::scriptCode() const { return readCode(localeIdentifier(), uloc_getScript); }
std::string NSLocale::variantCode() const { return readCode(localeIdentifier(), uloc_getVariant); }

std::string NSLocale::decimalSeparator() const {
    return numberSymbol(localeIdentifier(), icu::DecimalFormatSymbols::kDecimalSeparatorSymbol);
}
std::string NSLocale::groupingSeparator() const {
    return numberSymbol(localeIdentifier(), icu::DecimalFormatSymbols::kGroupingSeparatorSymbol);
}

std::string NSLocale::canonicalLocaleIdentifierFromString(const std::string& text) { return icuIdentifier(text); }

std::string NSLocale::canonicalLanguageIdentifierFromString(const std::string& text) {
    UErrorCode status = U_ZERO_ERROR;
    char buffer[ULOC_FULLNAME_CAPACITY] = {};
    // The false turns strict mode off, so ICU leaves out parts that cannot be put in a tag instead
    // of failing. "zh_Hans_CN" gives "zh-Hans-CN"; on failure the input comes back unchanged.
    uloc_toLanguageTag(icuIdentifier(text).c_str(), buffer, sizeof buffer, false, &status);
    return U_SUCCESS(status) ? std::string(buffer) : text;
}

std::map<std::string, std::string> NSLocale::componentsFromLocaleIdentifier(const std::string& identifier) {
    std::map<std::string, std::string> components;
    auto put = [&](const std::string& key, CodeReader reader) {
        // Parts the identifier lacks get no key at all, rather than an empty value.
        if (auto code = readCode(identifier, reader); !code.empty()) components[key] = code;
    };
    put(NSLocaleLanguageCode, uloc_getLanguage);
    put(NSLocaleScriptCode, uloc_getScript);
    put(NSLocaleCountryCode, uloc_getCountry);
    put(NSLocaleVariantCode, uloc_getVariant);
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale(icuIdentifier(identifier).c_str());
    // The caller owns the enumeration, and it is null when the identifier has no keywords.
    std::unique_ptr<icu::StringEnumeration> keywords(locale.createKeywords(status));
    if (U_SUCCESS(status) && keywords) {
        while (const char* key = keywords->next(nullptr, status)) {
            if (U_FAILURE(status)) break;
            char value[ULOC_KEYWORDS_CAPACITY] = {};
            // A separate status keeps one unreadable value from ending the walk over the remaining
            // keywords.
            UErrorCode valueStatus = U_ZERO_ERROR;
            locale.getKeywordValue(key, value, sizeof value, valueStatus);
            if (U_SUCCESS(valueStatus)) components[key] = value;
        }
    }
    return components;
}

std::string NSLocale::localeIdentifierFromComponents(const std::map<std::string, std::string>& components) {
    auto part = [&](const std::string& key) {
        auto it = components.find(key);
        return it == components.end() ? std::string() : it->second;
    };
    std::string identifier = part(NSLocaleLanguageCode);
    if (auto script = part(NSLocaleScriptCode); !script.empty()) identifier += "_" + script;
    auto country = part(NSLocaleCountryCode);
    auto variant = part(NSLocaleVariantCode);
    // A variant without a country still needs the empty country slot: language "de" with variant
    // "1996" gives "de__1996", so the variant does not land in the country's place.
    if (!country.empty() || !variant.empty()) identifier += "_" + country;
    if (!variant.empty()) identifier += "_" + variant;
    std::string keywords;
    for (const auto& [key, value] : components) {
        if (key == NSLocaleLanguageCode || key == NSLocaleScriptCode || key == NSLocaleCountryCode ||
            key == NSLocaleVariantCode)
            continue;
        // The first keyword follows "@" and later ones ";", in the map's key order:
        // "th_TH@calendar=buddhist;currency=THB".
        keywords += (keywords.empty() ? "@" : ";") + key + "=" + value;
    }
    return identifier + keywords;
}

std::vector<std::string> NSLocale::availableLocaleIdentifiers() {
    std::vector<std::string> identifiers;
    int32_t count = 0;
    const icu::Locale* locales = icu::Locale::getAvailableLocales(count);
    for (int32_t i = 0; i < count; ++i) identifiers.emplace_back(locales[i].getName());
    return identifiers;
}

bool NSLocale::isEqual(const std::shared_ptr<const NSObject>& other) const {
    auto locale = std::dynamic_pointer_cast<const NSLocale>(other);
    // Compares identifiers as they are now, so the autoupdating locale equals a plain one with the
    // current identifier. Null or another class is unequal.
    return locale && locale->localeIdentifier() == localeIdentifier();
}

// Hashes the same text that isEqual compares, so equal locales hash alike; the autoupdating
// locale's hash changes with the current locale.
size_t NSLocale::hash() const { return std::hash<std::string>()(localeIdentifier()); }

std::vector<std::string> NSLocale::preferredLanguages() {
    {
        std::lock_guard lock(languagesMutex);
        if (!languagesOverride.empty()) return languagesOverride;
    }
    std::vector<std::string> languages;
    if (const char* list = std::getenv("LANGUAGE"); list && *list) {
        std::string all = list;
        // Splits at colons and skips empty entries: "de_DE::fr" gives "de-DE" and "fr". After the
        // last entry start becomes size + 1, which ends the loop.
        for (size_t start = 0; start <= all.size();) {
            size_t end = all.find(':', start);
            if (end == std::string::npos) end = all.size();
            if (end > start) languages.push_back(tagFromPosix(all.substr(start, end - start)));
            start = end + 1;
        }
    }
    // Also reached when LANGUAGE holds nothing but colons, so the result has at least one
    // language.
    if (languages.empty()) {
        const char* lang = std::getenv("LC_ALL");
        if (!lang || !*lang) lang = std::getenv("LANG");
        languages.push_back(tagFromPosix(lang ? lang : ""));
    }
    return languages;
}

void NSLocale::setPreferredLanguages(std::vector<std::string> languages) {
    std::lock_guard lock(languagesMutex);
    // An empty list removes the override, and the environment decides again.
    languagesOverride = std::move(languages);
}
