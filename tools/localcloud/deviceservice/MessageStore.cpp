#include "MessageStore.h"

#include "DeviceServiceMembers.h"
#include "ShareStore.h"

namespace LocalCloud {

std::vector<json> MessageStore::alarmsOf(long long accountId) {
    std::vector<json> list;
    for (const auto& row : _store.query(std::string("SELECT ") + DeviceServiceStore::alarmColumns() +
                                            " FROM alarm_messages WHERE account_id = ?" + ShareStore::alarmsGranted() +
                                            " ORDER BY alarm_time DESC, id DESC",
                                        {accountId}))
        list.push_back(_tables.alarmJson(row));
    return list;
}

long long MessageStore::unreadAlarms(long long accountId, const std::string& category) {
    const auto rows = category.empty()
                          ? _store.query("SELECT COUNT(*) FROM alarm_messages WHERE account_id = ? AND unread = 1" +
                                             ShareStore::alarmsGranted(),
                                         {accountId})
                          : _store.query("SELECT COUNT(*) FROM alarm_messages WHERE account_id = ? AND category = ? AND "
                                         "unread = 1" + ShareStore::alarmsGranted(),
                                         {accountId, category});
    return rows.empty() ? 0 : Store::integer(rows[0], 0);
}

long long MessageStore::unreadAlarmsOf(long long accountId, const std::string& serial, long long channel) {
    const auto rows = _store.query("SELECT COUNT(*) FROM alarm_messages WHERE account_id = ? AND serial = ? AND "
                                   "channel = ? AND unread = 1" + ShareStore::alarmsGranted(),
                                   {accountId, serial, channel});
    return rows.empty() ? 0 : Store::integer(rows[0], 0);
}

std::vector<std::string> MessageStore::alarmTimesOf(long long accountId, const std::string& serial) {
    std::vector<std::string> times;
    for (const auto& row : _store.query("SELECT alarm_time FROM alarm_messages WHERE account_id = ? AND serial = ?" +
                                            ShareStore::alarmsGranted(),
                                        {accountId, serial}))
        times.push_back(Store::text(row, 0));
    return times;
}

json MessageStore::ownAlarm(long long accountId, const json& params) {
    const auto rows = _store.query(std::string("SELECT ") + DeviceServiceStore::alarmColumns() +
                                       " FROM alarm_messages WHERE account_id = ? AND uuid = ?" + ShareStore::alarmsGranted(),
                                   {accountId, text(params, "alarmUuid", true, 64)});
    if (rows.empty()) throw Refusal(kNotFound, "no such alarm message");
    return _tables.alarmJson(rows[0]);
}

void MessageStore::settleAlarm(long long accountId, long long id, bool deleting) {
    _store.execute(deleting ? "DELETE FROM alarm_messages WHERE id = ? AND account_id = ?"
                            : "UPDATE alarm_messages SET unread = 0 WHERE id = ? AND account_id = ?",
                   {id, accountId});
}

json MessageStore::personalMessages(long long accountId, long long start, long long size) {
    json items = json::array();
    for (const auto& row : _store.query("SELECT id, uuid, title, content, send_time, unread, share_detail FROM "
                                        "personal_messages WHERE account_id = ? AND (? = 0 OR id < ?) ORDER BY id DESC "
                                        "LIMIT ?",
                                        {accountId, start, start, size}))
        // The page's own names beside the older ones: "msgContent", "createTime", "msgUuid", and the share the
        // message is about as JSON text ("shareDetail", empty for other messages).
        items.push_back({{"id", Store::integer(row, 0)}, {"msgId", Store::text(row, 1)}, {"title", Store::text(row, 2)},
                         {"content", Store::text(row, 3)}, {"sendTime", Store::text(row, 4)},
                         {"readStatus", Store::integer(row, 5) ? "UNREAD" : "READ"}, {"msgContent", Store::text(row, 3)},
                         {"createTime", Store::text(row, 4)}, {"msgUuid", Store::text(row, 1)},
                         {"shareDetail", Store::text(row, 6)}});
    return items;
}

long long MessageStore::unreadPersonal(long long accountId) {
    const auto rows = _store.query("SELECT COUNT(*) FROM personal_messages WHERE account_id = ? AND unread = 1", {accountId});
    return rows.empty() ? 0 : Store::integer(rows[0], 0);
}

void MessageStore::settlePersonal(long long accountId, long long id, bool deleting) {
    _store.execute(deleting ? "DELETE FROM personal_messages WHERE id = ? AND account_id = ?"
                            : "UPDATE personal_messages SET unread = 0 WHERE id = ? AND account_id = ?",
                   {id, accountId});
}

void MessageStore::readPersonal(long long accountId, const std::string& uuid) {
    _store.execute("UPDATE personal_messages SET unread = 0 WHERE uuid = ? AND account_id = ?", {uuid, accountId});
}

std::array<bool, 4> MessageStore::switches(long long accountId) {
    const auto rows = _store.query("SELECT alarm, user, notice, offline FROM push_switches WHERE account_id = ?", {accountId});
    std::array<bool, 4> values{true, true, true, true};
    if (!rows.empty())
        for (size_t i = 0; i < values.size(); ++i) values[i] = Store::integer(rows[0], i) != 0;
    return values;
}

void MessageStore::setSwitches(long long accountId, const std::array<bool, 4>& values) {
    _store.execute("INSERT INTO push_switches (account_id, alarm, user, notice, offline) VALUES (?, ?, ?, ?, ?) ON "
                   "CONFLICT (account_id) DO UPDATE SET alarm = excluded.alarm, user = excluded.user, notice = "
                   "excluded.notice, offline = excluded.offline",
                   {accountId, (long long)values[0], (long long)values[1], (long long)values[2], (long long)values[3]});
}

}  // namespace LocalCloud
