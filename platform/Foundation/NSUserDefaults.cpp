#include "Foundation/NSUserDefaults.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <strings.h>
#include <unistd.h>

#include "Foundation/NSError.h"
#include "Foundation/NSLocale.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSPathUtilities.h"
#include "Foundation/NSString.h"
#include "Foundation/PlistJSON.h"

namespace {
std::mutex standardMutex;
std::shared_ptr<NSUserDefaults> standardDefaults;

constexpr const char* fileName = "preferences.json";
constexpr mode_t fileMode = 0600;

// MARK: - Stored form: JSON has no date, data or non-finite number, so these become one-key objects.
// A dictionary that itself looks like such an object is wrapped in {"$dict": ...}.

constexpr const char* dateTag = "$date";
constexpr const char* dataTag = "$data";
constexpr const char* realTag = "$real";
constexpr const char* dictionaryTag = "$dict";

bool looksTagged(const NSDictionary& dictionary) {
    if (dictionary.size() != 1) return false;
    const auto& key = dictionary.begin()->first;
    return key == dateTag || key == dataTag || key == realTag || key == dictionaryTag;
}

PlistValue encode(const PlistValue& value) {
    switch (value.type()) {
    case PlistValue::Type::Date:
        return PlistValue::dictionary({{dateTag, value.dateValue().timeIntervalSince1970()}});
    case PlistValue::Type::Data:
        return PlistValue::dictionary({{dataTag, value.dataValue().base64EncodedStringWithOptions()}});
    case PlistValue::Type::Real: {
        double real = value.doubleValue();
        if (std::isnan(real)) return PlistValue::dictionary({{realTag, "nan"}});
        if (std::isinf(real)) return PlistValue::dictionary({{realTag, real > 0 ? "inf" : "-inf"}});
        return value;
    }
    case PlistValue::Type::Array: {
        NSArray items;
        items.reserve(value.count());
        for (const auto& item : value.arrayValue()) items.push_back(encode(item));
        return PlistValue(std::move(items));
    }
    case PlistValue::Type::Dictionary: {
        NSDictionary entries;
        for (const auto& [key, item] : value.dictionaryValue()) entries.emplace(key, encode(item));
        bool wrap = looksTagged(entries);
        PlistValue encoded(std::move(entries));
        return wrap ? PlistValue::dictionary({{dictionaryTag, encoded}}) : encoded;
    }
    default: return value;
    }
}

PlistValue decode(const PlistValue& value);

PlistValue decodeEntries(const NSDictionary& dictionary) {
    NSDictionary entries;
    for (const auto& [key, item] : dictionary) entries.emplace(key, decode(item));
    return PlistValue(std::move(entries));
}

PlistValue decode(const PlistValue& value) {
    if (value.isArray()) {
        NSArray items;
        items.reserve(value.count());
        for (const auto& item : value.arrayValue()) items.push_back(decode(item));
        return PlistValue(std::move(items));
    }
    if (!value.isDictionary()) return value;
    const auto& dictionary = value.dictionaryValue();
    if (looksTagged(dictionary)) {
        const auto& [key, inner] = *dictionary.begin();
        if (key == dateTag && inner.isNumber() && !inner.isBool())
            return NSDate::dateWithTimeIntervalSince1970(inner.doubleValue());
        if (key == dataTag && inner.isString())
            if (auto data = NSData::initWithBase64EncodedString(inner.stringValue())) return *data;
        if (key == realTag && inner.isString()) {
            auto text = inner.stringValue();
            if (text == "nan") return std::nan("");
            if (text == "inf") return HUGE_VAL;
            if (text == "-inf") return -HUGE_VAL;
        }
        if (key == dictionaryTag && inner.isDictionary()) return decodeEntries(inner.dictionaryValue());
    }
    return decodeEntries(dictionary);
}

// MARK: - Lenient reads

// The global domain behind every application's defaults: the phone's preferred languages.
PlistValue globalDomainValue(const std::string& key) {
    if (key != "AppleLanguages") return {};
    NSArray languages;
    for (auto& language : NSLocale::preferredLanguages()) languages.emplace_back(language);
    return PlistValue(std::move(languages));
}

PlistValue lookup(const NSDictionary& values, const NSDictionary& registered, const std::string& key) {
    if (auto it = values.find(key); it != values.end()) return it->second;
    if (auto it = registered.find(key); it != registered.end()) return it->second;
    return globalDomainValue(key);
}

bool readsAsNumber(const PlistValue& value) { return value.isNumber() || value.isString(); }
}  // namespace

std::shared_ptr<NSUserDefaults> NSUserDefaults::standardUserDefaults() {
    std::lock_guard lock(standardMutex);
    if (!standardDefaults) standardDefaults = NSNew<NSUserDefaults>();
    return standardDefaults;
}

void NSUserDefaults::resetStandardUserDefaults() {
    std::lock_guard lock(standardMutex);
    standardDefaults.reset();
}

void NSUserDefaults::init() {
    std::lock_guard lock(_mutex);
    _path = NSHomeDirectory() + "/Library/Preferences/" + fileName;
    load();
}

// MARK: - Loading

void NSUserDefaults::load() {
    auto folder = std::filesystem::path(_path).parent_path();
    // Temporary files of writes that never reached their rename (a crash) are of no further use.
    std::error_code ignored;
    std::string temporaryPrefix = std::string(fileName) + ".tmp-";
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
        if (entry.path().filename().string().rfind(temporaryPrefix, 0) == 0) std::filesystem::remove(entry.path(), ignored);

    NSError readError;
    auto data = NSData::dataWithContentsOfFile(_path, &readError);
    std::string problem;
    if (!data) {
        if (readError.code == 260) return;  // no file yet: empty defaults
        problem = "the file could not be read";
    } else {
        std::string parseProblem;
        auto value = PlistValueFromJSONText(std::string_view(reinterpret_cast<const char*>(data->bytes()), data->length()),
                                            &parseProblem);
        if (value && value->isDictionary()) {
            _values = decode(*value).dictionaryValue();
            return;
        }
        problem = value ? "the file does not hold a JSON object" : "the file is not valid JSON (" + parseProblem + ")";
    }
    std::string keptAs;
    if (moveAside(keptAs)) {
        _loadProblem = "NSUserDefaults: " + problem + "; kept as " + keptAs + ", starting with empty defaults";
    } else {
        _keepFileUntouched = true;
        _loadProblem = "NSUserDefaults: " + problem + " and could not be moved aside; changes stay in memory";
    }
    NSLogMessage(*_loadProblem);
}

bool NSUserDefaults::moveAside(std::string& keptAs) {
    for (int n = 1; n < 10000; ++n) {
        std::string name = std::string(fileName) + ".corrupt-" + std::to_string(n);
        std::string target = std::filesystem::path(_path).replace_filename(name).string();
        // Never replaces an earlier kept file: the rename refuses an existing target.
        if (::renameat2(AT_FDCWD, _path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
            keptAs = name;
            return true;
        }
        if (errno == EEXIST) continue;
        if (errno != EINVAL && errno != ENOSYS) return false;
        // A file system without that rename: a hard link refuses an existing target too.
        if (::link(_path.c_str(), target.c_str()) == 0) {
            ::unlink(_path.c_str());
            keptAs = name;
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

// MARK: - Writing

void NSUserDefaults::writeLocked() {
    if (_keepFileUntouched) {
        _unsaved = true;
        return;
    }
    PlistJSONWriting style;
    style.prettyPrinted = true;
    style.escapeSlashes = false;
    style.keepRealKind = true;
    auto text = PlistValueToJSONText(encode(PlistValue(_values)), style);
    NSError error;
    bool saved = text && NimbravaWriteFileAtomically(_path, *text + "\n", fileMode, &error);
    if (!saved && !_unsaved)
        NSLogMessage(text ? "NSUserDefaults: could not save the preferences: " + error.localizedDescription()
                          : std::string("NSUserDefaults: could not save the preferences: a value nests too deeply"));
    _unsaved = !saved;
}

bool NSUserDefaults::synchronize() {
    std::lock_guard lock(_mutex);
    if (_unsaved) writeLocked();
    return !_unsaved;
}

// MARK: - Values

PlistValue NSUserDefaults::objectForKey(const std::string& key) const {
    std::lock_guard lock(_mutex);
    return lookup(_values, _registered, key);
}

void NSUserDefaults::setObject(const PlistValue& value, const std::string& key) {
    std::lock_guard lock(_mutex);
    if (value.isNull()) {
        if (_values.erase(key) == 0) return;
    } else {
        _values[key] = value;
    }
    writeLocked();
}

void NSUserDefaults::removeObjectForKey(const std::string& key) { setObject(PlistValue(), key); }

std::optional<std::string> NSUserDefaults::stringForKey(const std::string& key) const {
    auto value = objectForKey(key);
    if (value.isString() || value.isNumber()) return value.stringValue();
    return std::nullopt;
}

std::optional<NSArray> NSUserDefaults::arrayForKey(const std::string& key) const {
    auto value = objectForKey(key);
    if (!value.isArray()) return std::nullopt;
    return value.arrayValue();
}

std::optional<NSDictionary> NSUserDefaults::dictionaryForKey(const std::string& key) const {
    auto value = objectForKey(key);
    if (!value.isDictionary()) return std::nullopt;
    return value.dictionaryValue();
}

std::optional<NSData> NSUserDefaults::dataForKey(const std::string& key) const {
    auto value = objectForKey(key);
    if (!value.isData()) return std::nullopt;
    return value.dataValue();
}

NSInteger NSUserDefaults::integerForKey(const std::string& key) const {
    auto value = objectForKey(key);
    return readsAsNumber(value) ? value.integerValue() : 0;
}

double NSUserDefaults::doubleForKey(const std::string& key) const {
    auto value = objectForKey(key);
    return readsAsNumber(value) ? value.doubleValue() : 0;
}

float NSUserDefaults::floatForKey(const std::string& key) const { return static_cast<float>(doubleForKey(key)); }

bool NSUserDefaults::boolForKey(const std::string& key) const {
    auto value = objectForKey(key);
    if (value.isNumber()) return value.boolValue();
    if (!value.isString()) return false;
    auto text = value.stringValue();
    if (strcasecmp(text.c_str(), "yes") == 0 || strcasecmp(text.c_str(), "true") == 0) return true;
    return NSString::integerValue(text) != 0;
}

void NSUserDefaults::registerDefaults(const NSDictionary& defaults) {
    std::lock_guard lock(_mutex);
    for (const auto& [key, value] : defaults)
        if (!value.isNull()) _registered[key] = value;
}

NSDictionary NSUserDefaults::dictionaryRepresentation() const {
    std::lock_guard lock(_mutex);
    NSDictionary merged = _registered;
    for (const auto& [key, value] : _values) merged[key] = value;
    return merged;
}

std::optional<std::string> NSUserDefaults::lastLoadProblem() const {
    std::lock_guard lock(_mutex);
    return _loadProblem;
}
