#include "Foundation/NSUserDefaults.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <strings.h>
#include <unistd.h>

#include "Foundation/NSClock.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSError.h"
#include "Foundation/NSLocale.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSPathUtilities.h"
#include "Foundation/NSRunLoop.h"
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

PlistValue toStoredForm(const PlistValue& value) {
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
        for (const auto& item : value.arrayValue()) items.push_back(toStoredForm(item));
        return PlistValue(std::move(items));
    }
    case PlistValue::Type::Dictionary: {
        NSDictionary entries;
        for (const auto& [key, item] : value.dictionaryValue()) entries.emplace(key, toStoredForm(item));
        bool wrap = looksTagged(entries);
        PlistValue encoded(std::move(entries));
        return wrap ? PlistValue::dictionary({{dictionaryTag, encoded}}) : encoded;
    }
    default: return value;
    }
}

PlistValue fromStoredForm(const PlistValue& value);

PlistValue decodeEntries(const NSDictionary& dictionary) {
    NSDictionary entries;
    for (const auto& [key, item] : dictionary) entries.emplace(key, fromStoredForm(item));
    return PlistValue(std::move(entries));
}

PlistValue fromStoredForm(const PlistValue& value) {
    if (value.isArray()) {
        NSArray items;
        items.reserve(value.count());
        for (const auto& item : value.arrayValue()) items.push_back(fromStoredForm(item));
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

// The held-back saves of every defaults object, one at a time, off the main thread.
const dispatch_queue_t& saveQueue() {
    static const dispatch_queue_t queue = dispatch_queue_create("NSUserDefaults.save", DISPATCH_QUEUE_SERIAL);
    return queue;
}

void saveAtExit() { NSUserDefaults::saveStandardUserDefaults(); }
}  // namespace

void NSUserDefaults::saveOnQueue(const std::weak_ptr<NSUserDefaults>& weak) {
    dispatch_async(saveQueue(), [weak] {
        if (auto defaults = weak.lock()) defaults->save(false);
    });
}

std::shared_ptr<NSUserDefaults> NSUserDefaults::standardUserDefaults() {
    std::lock_guard lock(standardMutex);
    if (!standardDefaults) {
        // A normal exit saves what is held back.
        static const bool atExit = (std::atexit(saveAtExit), true);
        (void)atExit;
        standardDefaults = NSNew<NSUserDefaults>();
    }
    return standardDefaults;
}

void NSUserDefaults::resetStandardUserDefaults() {
    std::shared_ptr<NSUserDefaults> dropped;
    {
        std::lock_guard lock(standardMutex);
        dropped.swap(standardDefaults);
    }
    if (dropped) dropped->synchronizeAndWait();
}

bool NSUserDefaults::saveStandardUserDefaults() {
    std::shared_ptr<NSUserDefaults> defaults;
    {
        std::lock_guard lock(standardMutex);
        defaults = standardDefaults;
    }
    return !defaults || defaults->synchronizeAndWait();
}

NSUserDefaults::~NSUserDefaults() {
    bool pending;
    {
        std::lock_guard lock(_mutex);
        pending = _dirty || _unsaved;
    }
    if (pending) save(true);
    else if (_saveTask) NSRunLoop::mainRunLoop()->cancelScheduledBlock(*_saveTask);
}

void NSUserDefaults::init() {
    std::lock_guard lock(_mutex);
    _path = NSHomeDirectory() + "/Library/Preferences/" + fileName;
    load();
}

// MARK: - Loading

struct NSUserDefaultsFile {
    enum class State { Missing, Read, Unreadable } state = State::Missing;
    std::string bytes;
    NSDictionary values;
    std::string problem;  // never holds the contents
};

namespace {

// The file's bytes (Read, not yet parsed), or Missing, or Unreadable when it could not be read.
NSUserDefaultsFile readPreferences(const std::string& path) {
    NSUserDefaultsFile file;
    NSError readError;
    auto data = NSData::dataWithContentsOfFile(path, &readError);
    if (!data) {
        if (readError.code == 260) return file;  // no file yet
        file.state = NSUserDefaultsFile::State::Unreadable;
        file.problem = "the file could not be read";
        return file;
    }
    file.state = NSUserDefaultsFile::State::Read;
    file.bytes = data->string();
    return file;
}

// Fills the values of a file read whole; one that holds no JSON object becomes Unreadable, with the reason.
NSUserDefaultsFile& parsePreferences(NSUserDefaultsFile& file) {
    if (file.state != NSUserDefaultsFile::State::Read) return file;
    std::string parseProblem;
    auto value = PlistValueFromJSONText(file.bytes, &parseProblem);
    if (value && value->isDictionary()) {
        file.values = fromStoredForm(*value).dictionaryValue();
        return file;
    }
    file.state = NSUserDefaultsFile::State::Unreadable;
    file.problem = value ? "the file does not hold a JSON object" : "the file is not valid JSON (" + parseProblem + ")";
    return file;
}

// The whole value as it would be stored under the key, so that one value JSON cannot hold is refused alone.
bool storable(const std::string& key, const PlistValue& value) {
    return PlistValueToJSONText(PlistValue::dictionary({{key, toStoredForm(value)}})).has_value();
}

}  // namespace

void NSUserDefaults::load() {
    // Temporary files of writes that never reached their rename (a crash) are of no further use.
    auto lock = NimbravaFileLock::ifFolderExists(_path + ".lock");
    if (lock) NimbravaRemoveStaleTemporaryFiles(_path);
    auto file = readPreferences(_path);
    adopt(parsePreferences(file));
}

// Takes the file's values with this process's unsaved changes over them. False when the file is unreadable
// and could not be moved aside: it is then never written again.
bool NSUserDefaults::adopt(const NSUserDefaultsFile& file) {
    _fileBytes.reset();
    _values.clear();
    if (file.state == NSUserDefaultsFile::State::Read) {
        _values = file.values;
        _fileBytes = file.bytes;
    } else if (file.state == NSUserDefaultsFile::State::Unreadable) {
        std::string keptAs;
        if (moveAside(keptAs)) {
            _loadProblem = "NSUserDefaults: " + file.problem + "; kept as " + keptAs + ", starting with empty defaults";
        } else {
            _keepFileUntouched = true;
            _loadProblem = "NSUserDefaults: " + file.problem + " and could not be moved aside; changes stay in memory";
        }
        NSLogMessage(*_loadProblem);
    }
    for (const auto& [key, value] : _changed) {
        if (value.isNull())
            _values.erase(key);
        else
            _values[key] = value;
    }
    return !_keepFileUntouched;
}

bool NSUserDefaults::moveAside(std::string& keptAs) {
    for (int n = 1; n < 10000; ++n) {
        std::string name = std::string(fileName) + ".corrupt-" + std::to_string(n);
        std::string target = std::filesystem::path(_path).replace_filename(name).string();
        // Never replaces an earlier kept file.
        int code = 0;
        if (NimbravaRenameWithoutReplacing(_path, target, &code)) {
            keptAs = name;
            return true;
        }
        if (code != EEXIST) return false;
    }
    return false;
}

// MARK: - Writing

void NSUserDefaults::scheduleSaveLocked() {
    if (_saveTask || _keepFileUntouched) return;
    std::weak_ptr<NSUserDefaults> weak = NSWeak(this);
    // Only hands the save to its queue: runs on time on the real clock even while the main thread is busy.
    _saveTask = NSRunLoop::mainRunLoop()->scheduleBlock(
        NSClock::uptimeNanoseconds() + int64_t(writeDelay * 1e9), [weak] { saveOnQueue(weak); }, false);
}

bool NSUserDefaults::save(bool synchronizing) {
    std::lock_guard oneSave(_saveMutex);
    {
        std::lock_guard lock(_mutex);
        // This save takes the scheduled one's work (or is it).
        if (_saveTask) NSRunLoop::mainRunLoop()->cancelScheduledBlock(*_saveTask);
        _saveTask.reset();
        if (_keepFileUntouched) {
            _unsaved = _unsaved || _dirty;
            _dirty = false;
            return !_unsaved;
        }
        if (!synchronizing && !_dirty && !_unsaved) return true;
    }
    auto folder = std::filesystem::path(_path).parent_path();
    if (!NimbravaCreateDirectories(folder.string())) {
        std::lock_guard lock(_mutex);
        bool wanted = _dirty || _unsaved;
        if (wanted && !_unsaved) NSLogMessage("NSUserDefaults: could not save the preferences: no folder " + folder.string());
        _unsaved = wanted;
        _dirty = false;
        return !_unsaved;
    }
    // Another process may have saved since this one read the file: its keys are taken in, this process's
    // own changes stay over them.
    NimbravaFileLock fileLock(_path + ".lock");
    auto file = readPreferences(_path);
    bool same;
    {
        // Only saves change _fileBytes, and they run one at a time.
        std::lock_guard lock(_mutex);
        same = file.state == NSUserDefaultsFile::State::Read ? _fileBytes == file.bytes
                                                             : file.state == NSUserDefaultsFile::State::Missing && !_fileBytes;
    }
    // Unchanged bytes were parsed when this process last read or wrote them: only a changed file is parsed.
    if (!same) parsePreferences(file);
    PlistValue encoded;
    NSDictionary saving;
    {
        std::lock_guard lock(_mutex);
        if (!same && !adopt(file)) {
            _unsaved = _unsaved || _dirty;
            _dirty = false;
            return false;
        }
        if (!_dirty && !_unsaved) return true;
        encoded = toStoredForm(PlistValue(_values));
        saving = _changed;
        _dirty = false;
    }

    PlistJSONWriting style;
    style.prettyPrinted = true;
    style.escapeSlashes = false;
    style.keepRealKind = true;
    auto text = PlistValueToJSONText(encoded, style);
    NSError error;
    bool saved = text && NimbravaWriteFileAtomically(_path, *text + "\n", fileMode, &error);

    std::lock_guard lock(_mutex);
    if (!saved && !_unsaved)
        NSLogMessage(text ? "NSUserDefaults: could not save the preferences: " + error.localizedDescription()
                          : std::string("NSUserDefaults: could not save the preferences: a value nests too deeply"));
    _unsaved = !saved;
    if (!saved) return false;
    _fileBytes = *text + "\n";
    // Changes made while the file was written stay this process's own until their save.
    for (const auto& [key, value] : saving)
        if (auto it = _changed.find(key); it != _changed.end() && it->second == value) _changed.erase(it);
    return !_dirty;
}

namespace {
thread_local int heldBackSynchronizes = 0;
}  // namespace

NSUserDefaults::HeldBackSynchronize::HeldBackSynchronize() { ++heldBackSynchronizes; }
NSUserDefaults::HeldBackSynchronize::~HeldBackSynchronize() { --heldBackSynchronizes; }

bool NSUserDefaults::synchronize() {
    if (heldBackSynchronizes > 0) {
        std::lock_guard lock(_mutex);
        if (_keepFileUntouched) return false;
        // A failed save is tried again with the held-back one.
        if (_dirty || _unsaved) scheduleSaveLocked();
        return !_unsaved;
    }
    return synchronizeAndWait();
}

bool NSUserDefaults::synchronizeAndWait() {
    {
        std::lock_guard lock(_mutex);
        if (_keepFileUntouched) return false;
    }
    // Waits: a process may end right after it, and its answer must say whether the values are on disk.
    return save(true);
}

// MARK: - Values

PlistValue NSUserDefaults::objectForKey(const std::string& key) const {
    std::lock_guard lock(_mutex);
    return lookup(_values, _registered, key);
}

void NSUserDefaults::setObject(const PlistValue& value, const std::string& key) {
    std::lock_guard lock(_mutex);
    if (value.isNull()) {
        _values.erase(key);
    } else {
        if (!storable(key, value)) {
            NSLogMessage("NSUserDefaults: the value for \"" + key + "\" nests too deeply to be stored; it was not set");
            return;
        }
        _values[key] = value;
    }
    _changed[key] = value;
    if (_keepFileUntouched) {
        _unsaved = true;
        return;
    }
    _dirty = true;
    scheduleSaveLocked();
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
