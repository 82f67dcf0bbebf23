#include "AlarmStore.h"

#include "Members.h"
#include "Secrets.h"

namespace LocalCloud {

using json = nlohmann::json;

AlarmStore::AlarmStore(Store& store, DeviceServiceStore& tables) : _store(store), _tables(tables) {
    _store.execute(
        "CREATE TABLE IF NOT EXISTS alarm_pictures (uuid TEXT PRIMARY KEY, kind TEXT NOT NULL, working_key TEXT NOT "
        "NULL DEFAULT '', encrypt_iv TEXT NOT NULL DEFAULT '')");
}

AlarmPicture AlarmStore::picture(const json& alarm) {
    const std::string uuid = alarm.value("alarmUuid", "");
    auto rows = _store.query("SELECT kind, working_key, encrypt_iv FROM alarm_pictures WHERE uuid = ?", {uuid});
    if (rows.empty()) {
        const std::string protocol = alarm.value("accessProtocol", ""), category = alarm.value("alarmCategory", "");
        setPicture(uuid, category == "DEVICE_ALARM"                               ? kPictureNone
                         : protocol == "REDERIRE1" || protocol == "ROROZEDA2" ? kPictureOnDevice
                                                                              : kPictureEncrypted);
        rows = _store.query("SELECT kind, working_key, encrypt_iv FROM alarm_pictures WHERE uuid = ?", {uuid});
        if (rows.empty()) return {kPictureNone, {}};
    }
    return {Store::text(rows[0], 0), {Store::text(rows[0], 1), Store::text(rows[0], 2)}};
}

void AlarmStore::setPicture(const std::string& uuid, const std::string& kind) {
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
    return std::make_pair(Store::integer(rows[0], 9), _tables.alarmJson(rows[0]));
}

json AlarmStore::addAlarm(long long accountId, const std::string& serial, int channel, const std::string& category,
                          const std::string& type, int durationSeconds, const std::string& kind) {
    const std::string uuid = randomToken(16);
    if (_store.execute("INSERT INTO alarm_messages (account_id, uuid, serial, channel, category, type, alarm_time, "
                       "stop_time, unread) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1)",
                       {accountId, uuid, serial, (long long)channel, category, type, localTime(),
                        category == "DEVICE_ALARM" ? std::string() : localTime(durationSeconds)}) != 1)
        throw Refusal(kBadParameter, "cannot store the alarm");
    setPicture(uuid, kind);
    return alarmByUuid(uuid)->second;
}

}  // namespace LocalCloud
