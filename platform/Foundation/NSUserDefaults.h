#pragma once
// The user's preferences, as the platform's NSUserDefaults, kept in one JSON file:
// <home>/Library/Preferences/preferences.json, mode 0600 (it may hold personal data).
//
// Writes are held back and coalesced: the first change schedules a save writeDelay seconds later on the
// main run loop's clock, and that save runs off the calling thread (on a serial queue), taking every change
// made meanwhile, so ordinary changes never make the main thread wait for the disk; a kill loses at most
// the changes of the last writeDelay. synchronize() saves on the calling thread and returns once the file
// is on disk, so a process that ends right after it keeps its changes (but see HeldBackSynchronize). A save is atomic (temporary file,
// fsync, rename): a failed one leaves the previous file as it was, is reported once, and is tried again by
// the next change or synchronize. What is held back is also saved, waiting, when the application enters the background or
// terminates (saveStandardUserDefaults), when the shared defaults are reset, when a defaults object is
// destroyed and at the process's normal exit. Reads always see the latest values in memory.
//
// Processes sharing the home lock the file (preferences.json.lock) around every read and write, and a
// save first takes in what another process saved since: its keys survive, and this process's own changes
// win for the keys it set. synchronize() takes in other processes' changes too. A value nested too deeply
// for the file is refused by the set (logged); the others keep being saved. A file that cannot be read or
// is not a JSON object is never overwritten: it is moved aside to "preferences.json.corrupt-<n>" (a fresh n),
// reported once to the log, and the defaults start empty. Values are never logged.
// Dates and data are stored as {"$date": seconds since 1970} and {"$data": Base64} and read back as such.
//
// Thread-safe. Posts no notifications.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "Foundation/NSDate.h"
#include "Foundation/NSObject.h"
#include "Foundation/PlistValue.h"

struct NSUserDefaultsFile;  // what a read of the file found

class NSUserDefaults : public NSObject {
public:
    // The shared defaults, loaded from the current home on first use.
    static std::shared_ptr<NSUserDefaults> standardUserDefaults();
    // Tests: saves and drops the shared defaults, so that the next call reloads from the then current home.
    static void resetStandardUserDefaults();
    // Saves what the shared defaults hold back, when they were loaded; the application's background and
    // termination call it. True when nothing is left unsaved.
    static bool saveStandardUserDefaults();
    // How long after the first unsaved change its save runs (seconds of the main run loop's clock).
    static constexpr NSTimeInterval writeDelay = 0.1;

    ~NSUserDefaults() override;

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

    // Saves now, on the calling thread after any save under way: what is held back, taking in what other
    // processes saved. True once everything is on disk; false when it is not (the write failed, or the
    // file is kept untouched). Under a HeldBackSynchronize of the calling thread it waits for nothing: the
    // save is held back as a change's is, and the answer says whether the last save went well.
    bool synchronize();
    // Saves now and waits, whatever HeldBackSynchronize is alive.
    bool synchronizeAndWait();

    // While one lives on a thread, that thread's synchronize() calls do not wait for the disk: their changes
    // reach it with the held-back save, writeDelay later, off the thread. UIApplication holds one while the
    // application finishes launching: the launch's own calls store what every launch stores again (the
    // window's orientation flag, the service address, the first-run mark), so a kill within writeDelay of
    // the launch loses nothing the next launch does not write anew, and the first frame does not wait for
    // a write and an fsync. Nests.
    class HeldBackSynchronize {
    public:
        HeldBackSynchronize();
        ~HeldBackSynchronize();
        HeldBackSynchronize(const HeldBackSynchronize&) = delete;
        HeldBackSynchronize& operator=(const HeldBackSynchronize&) = delete;
    };

    // The report of the last load when the file had to be moved aside, else nothing.
    std::optional<std::string> lastLoadProblem() const;
    const std::string& path() const { return _path; }

private:
    void load();
    bool adopt(const NSUserDefaultsFile& file);
    bool moveAside(std::string& keptAs);
    // Schedules the held-back save unless one is scheduled; under _mutex.
    void scheduleSaveLocked();
    static void saveOnQueue(const std::weak_ptr<NSUserDefaults>& weak);
    // Under the file lock: takes in what another process saved since, then writes what is unsaved. The
    // disk is touched outside _mutex, so readers and setters on other threads never wait for it. With
    // `synchronizing` false (the held-back save) nothing is read when nothing changed.
    bool save(bool synchronizing);

    mutable std::mutex _mutex;
    std::mutex _saveMutex;  // one save at a time: held-back, synchronize, destruction
    std::string _path;
    NSDictionary _values;  // the file's values with _changed over them
    NSDictionary _changed;  // set since the last save (null: removed); they win over the file's
    std::optional<std::string> _fileBytes;  // the file as last read or written; nothing: there was none
    NSDictionary _registered;
    std::optional<std::string> _loadProblem;
    bool _unsaved = false;  // a save failed; the next one retries
    bool _dirty = false;  // changed since the last save began
    std::optional<uint64_t> _saveTask;  // the scheduled held-back save
    // The file could not be moved aside: changes stay in memory so that it is never overwritten.
    bool _keepFileUntouched = false;
};
