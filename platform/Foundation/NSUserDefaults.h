#pragma once
// The user's preferences, as the platform's NSUserDefaults, kept in one JSON file:
// <home>/Library/Preferences/preferences.json, mode 0600 (it may hold personal data).
//
// Every change is written at once and atomically (temporary file, fsync, rename), so synchronize() has
// nothing left to do unless a write failed; it then tries again. Processes sharing the home lock the file
// (preferences.json.lock) around every read and write, and a write first takes in what another process
// saved since: its keys survive, and this process's own changes win for the keys it set. synchronize()
// takes in other processes' changes too. A value nested too deeply for the file is refused by the set
// (logged); the others keep being saved. A file that cannot be read or is not a
// JSON object is never overwritten: it is moved aside to "preferences.json.corrupt-<n>" (a fresh n),
// reported once to the log, and the defaults start empty. Values are never logged.
// Dates and data are stored as {"$date": seconds since 1970} and {"$data": Base64} and read back as such.
//
// Thread-safe. Posts no notifications.

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "Foundation/NSObject.h"
#include "Foundation/PlistValue.h"

struct NSUserDefaultsFile;  // what a read of the file found

class NSUserDefaults : public NSObject {
public:
    // The shared defaults, loaded from the current home on first use.
    static std::shared_ptr<NSUserDefaults> standardUserDefaults();
    // Tests: drops the shared defaults, so that the next call reloads from the then current home.
    static void resetStandardUserDefaults();

    // Loads the defaults of the current home.
    void init();

    // The stored value, else the registered one, else null.
    PlistValue objectForKey(const std::string& key) const;
    // A null value removes the key.
    void setObject(const PlistValue& value, const std::string& key);
    void removeObjectForKey(const std::string& key);

    // Typed reads with the platform's lenient conversions. Absent or unconvertible values give nothing
    // (the platform's nil) or 0 / NO.
    std::optional<std::string> stringForKey(const std::string& key) const;  // a text, or a number as text
    std::optional<NSArray> arrayForKey(const std::string& key) const;
    std::optional<NSDictionary> dictionaryForKey(const std::string& key) const;
    std::optional<NSData> dataForKey(const std::string& key) const;
    NSInteger integerForKey(const std::string& key) const;  // numbers, and texts by their numeric prefix
    double doubleForKey(const std::string& key) const;
    float floatForKey(const std::string& key) const;
    // Numbers are YES when not zero; texts "YES" and "true" (any case) are YES, other texts by their
    // integer prefix ("1" YES, "0" and "abc" NO).
    bool boolForKey(const std::string& key) const;

    void setInteger(NSInteger value, const std::string& key) { setObject(PlistValue(value), key); }
    void setBool(bool value, const std::string& key) { setObject(PlistValue(value), key); }
    void setDouble(double value, const std::string& key) { setObject(PlistValue(value), key); }
    void setFloat(float value, const std::string& key) { setObject(PlistValue(value), key); }

    // Fallback values read where nothing is stored; kept in memory only, never written. Later
    // registrations replace earlier ones key by key.
    void registerDefaults(const NSDictionary& defaults);
    // The registered values overlaid with the stored ones.
    NSDictionary dictionaryRepresentation() const;

    // True when everything is on disk: writes are already durable; this retries one that failed.
    bool synchronize();

    // The report of the last load when the file had to be moved aside, else nothing.
    std::optional<std::string> lastLoadProblem() const;
    const std::string& path() const { return _path; }

private:
    void load();
    bool adopt(const NSUserDefaultsFile& file);
    bool moveAside(std::string& keptAs);
    // Under the file lock: takes in what another process saved since, then writes when asked.
    void syncLocked(bool save);

    mutable std::mutex _mutex;
    std::string _path;
    NSDictionary _values;  // the file's values with _changed over them
    NSDictionary _changed;  // set since the last save (null: removed); they win over the file's
    std::optional<std::string> _fileBytes;  // the file as last read or written; nothing: there was none
    NSDictionary _registered;
    std::optional<std::string> _loadProblem;
    bool _unsaved = false;
    // The file could not be moved aside: changes stay in memory so that it is never overwritten.
    bool _keepFileUntouched = false;
};
