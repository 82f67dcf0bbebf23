#pragma once
// Locales by identifier ("en_US", "zh_CN", "zh-Hans-CN"), the user's locale, and the user's preferred
// languages ("zh-Hans-CN", "en-US").
//
// A locale is immutable and may be used from any thread. Identifiers are kept as given; the codes are
// read from them with '-' and '_' both accepted as separators.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Foundation/NSObject.h"

// Keys of componentsFromLocaleIdentifier / localeIdentifierFromComponents.
inline const std::string NSLocaleLanguageCode = "kCFLocaleLanguageCodeKey";
inline const std::string NSLocaleCountryCode = "kCFLocaleCountryCodeKey";
inline const std::string NSLocaleScriptCode = "kCFLocaleScriptCodeKey";
inline const std::string NSLocaleVariantCode = "kCFLocaleVariantCodeKey";

class NSLocale : public NSObject {
public:
    static std::shared_ptr<NSLocale> localeWithLocaleIdentifier(const std::string& identifier);
    void initWithLocaleIdentifier(const std::string& identifier) { _identifier = identifier; }

    // The user's locale: set by setCurrentLocale, else from $LC_ALL or $LANG ("zh_CN.UTF-8" gives
    // "zh_CN"); "C", "POSIX" or nothing give "en_US". Read anew on every call.
    static std::shared_ptr<NSLocale> currentLocale();
    // Tests and the program's options fix the current locale; a null goes back to the environment's.
    static void setCurrentLocale(std::shared_ptr<NSLocale> locale);
    // A locale that always behaves as the current locale of the moment.
    static std::shared_ptr<NSLocale> autoupdatingCurrentLocale();
    // The neutral locale, identifier "": formats as "en_US_POSIX" does.
    static std::shared_ptr<NSLocale> systemLocale();

    // The identifier as given; for the auto-updating locale, the current locale's.
    std::string localeIdentifier() const;
    std::string languageCode() const;  // "zh" of "zh-Hans-CN"
    std::string countryCode() const;   // "CN"; empty when the identifier names no region
    std::string regionCode() const { return countryCode(); }
    std::string scriptCode() const;    // "Hans"; empty when the identifier names no script
    std::string variantCode() const;   // "POSIX" of "en_US_POSIX"
    // Separators of numbers in this locale: "." and "," for en_US.
    std::string decimalSeparator() const;
    std::string groupingSeparator() const;

    // "en-US" -> "en_US", "zh-Hans-CN" -> "zh_Hans_CN", "EN" -> "en".
    static std::string canonicalLocaleIdentifierFromString(const std::string& text);
    // BCP-47 tags: "zh_CN" -> "zh-CN", "zh-hans" -> "zh-Hans", "en_US_POSIX" -> "en-US-u-va-posix".
    static std::string canonicalLanguageIdentifierFromString(const std::string& text);
    // Language, script, country and variant codes under the NSLocale...Code keys, and keywords
    // ("@calendar=gregorian") under their own names. Missing parts have no entry.
    static std::map<std::string, std::string> componentsFromLocaleIdentifier(const std::string& identifier);
    static std::string localeIdentifierFromComponents(const std::map<std::string, std::string>& components);
    static std::vector<std::string> availableLocaleIdentifiers();

    // The user's languages, most preferred first, as BCP-47 tags. From $LANGUAGE / $LANG unless set.
    static std::vector<std::string> preferredLanguages();
    // Tests and the language switch set them; an empty list goes back to the environment's.
    static void setPreferredLanguages(std::vector<std::string> languages);

    bool isEqual(const std::shared_ptr<const NSObject>& other) const override;
    size_t hash() const override;
    std::string description() const override { return localeIdentifier(); }

private:
    std::string _identifier;
    bool _autoupdating = false;
};
