#pragma once
// A folder of resources: the main bundle is the installed resources folder (NimbravaResourcesDirectory()).
// Layout, flat as on the phone: resources at the top, "Info.json" (the info dictionary, one JSON object),
// and per language "<lang>.lproj/" folders holding string tables "<table>.strings".
//
// The language of a lookup is the first of NSLocale::preferredLanguages() that the bundle has, else the
// development localization. Tables are read once per bundle, language and table, then kept; the info
// dictionary and the list of localizations are read when the bundle is made. Thread-safe.

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Foundation/NSObject.h"
#include "Foundation/PlistValue.h"

class NSBundle : public NSObject {
public:
    // The bundle of the resources folder; made anew when that folder's path changes.
    static std::shared_ptr<NSBundle> mainBundle();
    // nullptr when the path is not a folder.
    static std::shared_ptr<NSBundle> bundleWithPath(const std::string& path);
    // Prefer bundleWithPath, which checks the folder; this one takes the path as it is.
    void initWithPath(const std::string& path);

    const std::string& bundlePath() const { return _path; }
    const std::string& resourcePath() const { return _path; }

    // From Info.json, read as any JSON (nesting bounded); empty when the file is missing or is not a JSON object.
    const NSDictionary& infoDictionary() const { return _info; }
    const PlistValue& objectForInfoDictionaryKey(const std::string& key) const;
    // "CFBundleIdentifier"; empty when absent.
    std::string bundleIdentifier() const;

    // Paths of resources, empty (nil) when there is none. The name may carry its type ("logo.png"
    // with an empty type). Looks in the folder (or its subfolder), then in the .lproj of the preferred
    // localization, of the development localization and of Base. Names or folders with a ".."
    // component, or absolute ones, find nothing: a lookup never leaves the bundle.
    std::string pathForResource(const std::string& name, const std::string& type) const;
    std::string pathForResource(const std::string& name, const std::string& type, const std::string& directory) const;
    // Every file of the type (every file for an empty type) in the folder and the preferred .lproj, sorted.
    std::vector<std::string> pathsForResourcesOfType(const std::string& type, const std::string& directory = "") const;

    // The names of the .lproj folders, sorted.
    const std::vector<std::string>& localizations() const { return _localizations; }
    // The one localization lookups use now: see the header comment.
    std::vector<std::string> preferredLocalizations() const;
    // "CFBundleDevelopmentRegion" of the info dictionary, else "en".
    std::string developmentLocalization() const;
    // The first of the localizations that serves the first preference it can, as the platform matches:
    // "en-US" takes "en", "zh-Hans-CN" and "zh-CN" take "zh-Hans"; "zh-TW" and "zh-HK" mean Traditional
    // Chinese and take only "zh-Hant". Empty when none serves any preference.
    static std::vector<std::string> preferredLocalizationsFromArray(const std::vector<std::string>& localizations,
                                                                    const std::vector<std::string>& preferences);

    // The text of the key in "<lang>.lproj/<table>.strings" ("Localizable" for an empty table). A key
    // the table lacks gives the value when that is not empty, else the key itself.
    std::string localizedStringForKey(const std::string& key, const std::string& value, const std::string& table) const;

private:
    using Table = std::map<std::string, std::string>;
    std::shared_ptr<const Table> tableFor(const std::string& localization, const std::string& table) const;
    std::string findResource(const std::string& fileName, const std::string& directory,
                             const std::string& localization) const;

    std::string _path;
    NSDictionary _info;
    std::vector<std::string> _localizations;
    mutable std::mutex _tablesMutex;
    mutable std::map<std::string, std::shared_ptr<const Table>> _tables;
};

// The main bundle's text of a key; the comment is for translators only.
std::string NSLocalizedString(const std::string& key, const std::string& comment);
std::string NSLocalizedStringFromTable(const std::string& key, const std::string& table, const std::string& comment);
std::string NSLocalizedStringFromTableInBundle(const std::string& key, const std::string& table,
                                               const std::shared_ptr<NSBundle>& bundle, const std::string& comment);
std::string NSLocalizedStringWithDefaultValue(const std::string& key, const std::string& table,
                                              const std::shared_ptr<NSBundle>& bundle, const std::string& value,
                                              const std::string& comment);
