/*
 * Keeps, next to the alarm messages, how each alarm's picture is held and where a device stores
 * its files, in two tables keyed by the alarm's uuid. Adding an alarm writes the message first,
 * then its picture kind, and for the on-device kind also a recording and both paths. Looking up a
 * picture can write too, since a missing kind is worked out and saved on the spot. The constructor
 * creates these two tables but not alarm_messages, which must exist already. The object holds
 * references only, so the store and the tables must outlive it.
 */
#include "AlarmStore.h"

#include <algorithm>
#include <ctime>

#include "Members.h"
#include "deviceservice/RecordStore.h"
#include "Secrets.h"

namespace LocalCloud {

using json = nlohmann::json;

AlarmStore::AlarmStore(Store& store, DeviceServiceStore& tables) : _store(store), _tables(tables) {
    _store.execute(
        "CREATE TABLE IF NOT EXISTS alarm_pictures (uuid TEXT PRIMARY KEY, kind TEXT NOT NULL, working_key TEXT NOT "
        "NULL DEFAULT '', encrypt_iv TEXT NOT NULL DEFAULT '')");
    _store.execute(
        "CREATE TABLE IF NOT EXISTS alarm_device_files (uuid TEXT PRIMARY KEY, serial TEXT NOT NULL, picture_path TEXT "
        "NOT NULL, video_path TEXT NOT NULL)");
}

// The first call for an alarm without a row settles its kind and key; later calls return that same
// row, so the key stays stable between replies.
AlarmPicture AlarmStore::picture(const json& alarm) {
    const std::string uuid = alarm.value("alarmUuid", "");
    auto rows = _store.query("SELECT kind, working_key, encrypt_iv FROM alarm_pictures WHERE uuid = ?", {uuid});
    if (rows.empty()) {
        const std::string protocol = alarm.value("accessProtocol", ""), category = alarm.value("alarmCategory", "");
        // The category is tested before the protocol: a "DEVICE_ALARM" from a "REDERIRE1" device
        // gets none, not on-device.
        setPicture(uuid, category == "DEVICE_ALARM"                               ? kPictureNone
                         : protocol == "REDERIRE1" || protocol == "ROROZEDA2" ? kPictureOnDevice
                                                                              : kPictureEncrypted);
        rows = _store.query("SELECT kind, working_key, encrypt_iv FROM alarm_pictures WHERE uuid = ?", {uuid});
        if (rows.empty()) return {kPictureNone, {}};
    }
    return {Store::text(rows[0], 0), {Store::text(rows[0], 1), Store::text(rows[0], 2)}};
}

void AlarmStore::setPicture(const std::string& uuid, const std::string& kind) {
    // Kinds other than encrypted get an empty key, so the upsert below also wipes a key left from
    // an earlier kind. Setting encrypted again replaces the key, and data encrypted under the
    // former one no longer matches the row.
    const PictureKey key = kind == kPictureEncrypted ? freshPictureKey() : PictureKey{};
    _store.execute("INSERT INTO alarm_pictures (uuid, kind, working_key, encrypt_iv) VALUES (?, ?, ?, ?) ON CONFLICT "
                   "(uuid) DO UPDATE SET kind = excluded.kind, working_key = excluded.working_key, encrypt_iv = "
                   "excluded.encrypt_iv",
                   {uuid, kind, key.workingKey, key.encryptIv});
}

std::optional<std::pair<long long, json>> AlarmStore::alarmByUuid(const std::string& uuid) {
    const auto rows = _store.query(std::string("SELECT ") + DeviceServiceStore::alarmColumns() +
                                       ", account_id FROM alarm_messages WHERE uuid = ?",
                                   {uuid});
    if (rows.empty()) return std::nullopt;
    // account_id follows the shared column list, so index 9 holds only while alarmColumns() names
    // exactly nine columns (0 to 8).
    return std::make_pair(Store::integer(rows[0], 9), _tables.alarmJson(rows[0]));
}

json AlarmStore::addAlarm(long long accountId, const std::string& serial, int channel, const std::string& category,
                          const std::string& type, int durationSeconds, const std::string& kind) {
    return addAlarm(accountId, serial, channel, category, type, durationSeconds, kind, 0, true);
}

json AlarmStore::addAlarm(long long accountId, const std::string& serial, int channel, const std::string& category,
                          const std::string& type, int durationSeconds, const std::string& kind, long age, bool unread) {
    const std::string uuid = randomToken(16);
    // Both times are offsets from now: age 3600 with a 20 s duration gives -3600 and -3580. A
    // "DEVICE_ALARM" has no stop time.
    if (_store.execute("INSERT INTO alarm_messages (account_id, uuid, serial, channel, category, type, alarm_time, "
                       "stop_time, unread) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                       {accountId, uuid, serial, (long long)channel, category, type, localTime(-age),
                        category == "DEVICE_ALARM" ? std::string() : localTime(durationSeconds - age),
                        (long long)unread}) != 1)
        throw Refusal(kBadParameter, "cannot store the alarm");
    setPicture(uuid, kind);
    if (kind == kPictureOnDevice) {
        // The clip starts 5 s before the alarm, as the devices record it.
        const int64_t moment = int64_t(std::time(nullptr)) - age;
        // At least one second follows the alarm: with moment 1000, duration 0 gives 995 to 1001
        // and duration 20 gives 995 to 1020.
        placeOnDevice(uuid, serial, channel, moment - 5, moment + std::max(durationSeconds, 1));
    }
    return alarmByUuid(uuid)->second;
}

void AlarmStore::placeOnDevice(const std::string& uuid, const std::string& serial, int channel, int64_t start,
                               int64_t end) {
    RecordStore records(_store);
    // Without a recording no paths are stored, and deviceFiles() then returns nothing for this
    // alarm.
    if (!records.add(serial, channel, start, end, "alarm")) return;
    const auto clip = records.overlapping(serial, channel, start, start + 1);
    if (clip.empty()) return;
    _store.execute("INSERT OR REPLACE INTO alarm_device_files (uuid, serial, picture_path, video_path) VALUES (?, ?, ?, ?)",
                   {uuid, serial, "/mnt/sd/alarm/" + uuid + ".jpg", clip.back().filePath});
}

std::optional<AlarmDeviceFiles> AlarmStore::deviceFiles(const std::string& uuid) {
    const auto rows = _store.query("SELECT picture_path, video_path FROM alarm_device_files WHERE uuid = ?", {uuid});
    if (rows.empty()) return std::nullopt;
    return AlarmDeviceFiles{Store::text(rows[0], 0), Store::text(rows[0], 1)};
}

std::optional<std::string> AlarmStore::alarmOfDevicePicture(const std::string& serial, const std::string& path) {
    // Serial and path must both match exactly, so a path kept by one device finds nothing under
    // another's serial.
    const auto rows =
        _store.query("SELECT uuid FROM alarm_device_files WHERE serial = ? AND picture_path = ?", {serial, path});
    if (rows.empty()) return std::nullopt;
    return Store::text(rows[0], 0);
}

}  // namespace LocalCloud
