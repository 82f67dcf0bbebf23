/*
 * Keeps each account's alarm messages, personal messages and push switches in SQL tables and turns
 * the rows into the JSON the routes reply with. Alarm reads add the clause from
 * ShareStore::alarmsGranted() to the account condition, so lists and badge counts follow the same
 * share rule. Marking and deleting name the account in the WHERE clause, so another account's id
 * or uuid changes nothing. The switches travel as an array of four whose positions carry the
 * meaning from the request through the table to pushAllowed. The control methods at the end run
 * test requests through the same methods the routes use.
 */
#include "MessageStore.h"

#include "DeviceServiceMembers.h"
#include "Secrets.h"
#include "ShareStore.h"

namespace LocalCloud {

// The columns come from DeviceServiceStore::alarmColumns() and alarmJson reads the row, so those
// two must agree on the order. The id breaks ties between alarms of the same time and keeps the
// list stable from call to call.
std::vector<json> MessageStore::alarmsOf(long long accountId) {
    std::vector<json> list;
    for (const auto& row : _store.query(std::string("SELECT ") + DeviceServiceStore::alarmColumns() +
                                            " FROM alarm_messages WHERE account_id = ?" + ShareStore::alarmsGranted() +
                                            " ORDER BY alarm_time DESC, id DESC",
                                        {accountId}))
        list.push_back(_tables.alarmJson(row));
    return list;
}

// An empty category counts across all categories. The two statements differ in how many values
// they bind, and the clause from alarmsGranted() comes after the placeholders with nothing bound
// for it, so it must not bring a "?" of its own.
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

// The rows come in no promised order, and alarms of the same second each give their own entry, so
// a caller that needs sorted or distinct times must see to it.
std::vector<std::string> MessageStore::alarmTimesOf(long long accountId, const std::string& serial) {
    std::vector<std::string> times;
    for (const auto& row : _store.query("SELECT alarm_time FROM alarm_messages WHERE account_id = ? AND serial = ?" +
                                            ShareStore::alarmsGranted(),
                                        {accountId, serial}))
        times.push_back(Store::text(row, 0));
    return times;
}

// Account and uuid must both match, so another account's alarm is refused just like one that does
// not exist. The device is not compared here; a caller that was also given a device must compare
// "deviceSn" itself.
json MessageStore::ownAlarm(long long accountId, const json& params) {
    const auto rows = _store.query(std::string("SELECT ") + DeviceServiceStore::alarmColumns() +
                                       " FROM alarm_messages WHERE account_id = ? AND uuid = ?" + ShareStore::alarmsGranted(),
                                   {accountId, text(params, "alarmUuid", true, 64)});
    if (rows.empty()) throw Refusal(kNotFound, "no such alarm message");
    return _tables.alarmJson(rows[0]);
}

// The number of changed rows is not looked at: an id that is gone or belongs to another account
// passes silently, and repeating the call does no harm.
void MessageStore::settleAlarm(long long accountId, long long id, bool deleting) {
    _store.execute(deleting ? "DELETE FROM alarm_messages WHERE id = ? AND account_id = ?"
                            : "UPDATE alarm_messages SET unread = 0 WHERE id = ? AND account_id = ?",
                   {id, accountId});
}

namespace {

// personalItem reads these columns by position (0 id, 1 uuid, 2 content, 3 send_time, 4 unread, 5
// share_detail), so a new column belongs at the end. The trailing space lets a WHERE follow
// directly.
constexpr const char* kPersonalColumns = "SELECT id, uuid, content, send_time, unread, share_detail FROM personal_messages ";
// The page cursor in personalPage compares the same pair (send_time, id). Changing one without the
// other would make pages skip or repeat messages.
constexpr const char* kPersonalOrder = " ORDER BY send_time DESC, id DESC";
// Messages a test's control call may add at once.
constexpr size_t kAddLimit = 5000;
// The index is the switch's place in every array of four, and matches the column order in
// switches() and setSwitches() and the indexes in pushAllowed().
constexpr const char* kSwitchNames[4] = {"alarmSwitch", "userSwitch", "noticeSwitch", "offlineSwitch"};

json personalItem(const Store::Row& row) {
    return json{{"id", Store::integer(row, 0)},
                {"msgContent", Store::text(row, 2)},
                {"createTime", Store::text(row, 3)},
                {"readStatus", Store::integer(row, 4) ? "UNREAD" : "READ"},
                {"shareDetail", Store::text(row, 5)},
                {"msgUuid", Store::text(row, 1)}};
}

}  // namespace

json MessageStore::personalPage(long long accountId, long long startId, long long size) {
    std::vector<Store::Row> rows;
    // The start message is looked up within the account, so another account's id is treated like a
    // deleted one.
    const auto cursor = startId > 0 ? _store.query("SELECT send_time FROM personal_messages WHERE id = ? AND account_id = ?",
                                                   {startId, accountId})
                                    : std::vector<Store::Row>();
    // Comparing the pair keeps messages of the same second apart. With ids 9 and 7 both at 10:00
    // and id 4 at 09:00, the order is 9, 7, 4; starting after 9 gives 7 and 4, where comparing the
    // time alone would lose 7.
    if (startId <= 0)
        rows = _store.query(kPersonalColumns + std::string("WHERE account_id = ?") + kPersonalOrder + " LIMIT ?",
                            {accountId, size});
    else if (!cursor.empty())
        rows = _store.query(kPersonalColumns + std::string("WHERE account_id = ? AND (send_time, id) < (?, ?)") +
                                kPersonalOrder + " LIMIT ?",
                            {accountId, Store::text(cursor[0], 0), startId, size});
    else
        // The last message seen is gone (deleted in between): those that came before it.
        rows = _store.query(kPersonalColumns + std::string("WHERE account_id = ? AND id < ?") + kPersonalOrder + " LIMIT ?",
                            {accountId, startId, size});
    json items = json::array();
    for (const auto& row : rows) items.push_back(personalItem(row));
    // The first ten characters of "yyyy-MM-dd HH:mm:ss" are the day. The count ignores the cursor
    // and page size, so each page carries the same totals while the messages stay unchanged.
    json days = json::object();
    for (const auto& row : _store.query("SELECT substr(send_time, 1, 10), COUNT(*) FROM personal_messages WHERE account_id "
                                        "= ? GROUP BY 1",
                                        {accountId}))
        days[Store::text(row, 0)] = Store::integer(row, 1);
    return json{{"items", items}, {"dayCount", days}};
}

json MessageStore::personalMessages(long long accountId) {
    json items = json::array();
    for (const auto& row : _store.query(kPersonalColumns + std::string("WHERE account_id = ?") + kPersonalOrder, {accountId}))
        items.push_back(personalItem(row));
    return items;
}

long long MessageStore::unreadPersonal(long long accountId) {
    const auto rows = _store.query("SELECT COUNT(*) FROM personal_messages WHERE account_id = ? AND unread = 1", {accountId});
    return rows.empty() ? 0 : Store::integer(rows[0], 0);
}

// No list and an empty list differ: std::nullopt settles all of the account's messages, an empty
// vector none.
void MessageStore::settlePersonal(long long accountId, const std::optional<std::vector<long long>>& ids, bool deleting) {
    if (!ids) {
        _store.execute(deleting ? "DELETE FROM personal_messages WHERE account_id = ?"
                                : "UPDATE personal_messages SET unread = 0 WHERE account_id = ?",
                       {accountId});
        return;
    }
    for (const long long id : *ids)
        _store.execute(deleting ? "DELETE FROM personal_messages WHERE id = ? AND account_id = ?"
                                : "UPDATE personal_messages SET unread = 0 WHERE id = ? AND account_id = ?",
                       {id, accountId});
}

void MessageStore::readPersonal(long long accountId, const std::string& uuid) {
    _store.execute("UPDATE personal_messages SET unread = 0 WHERE uuid = ? AND account_id = ?", {uuid, accountId});
}

MessageStore::Stored MessageStore::addPersonal(long long accountId, const std::string& content, const std::string& createTime,
                                               bool unread, const std::string& shareDetail) {
    // The uuid is made before the insert so that the new row can be found by it afterwards; the id
    // stays 0 until then.
    Stored stored{0, randomToken(16)};
    // The title is what older replies carried; the pages show the content.
    if (_store.execute("INSERT INTO personal_messages (account_id, uuid, title, content, send_time, unread, share_detail) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?)",
                       {accountId, stored.uuid, std::string(shareDetail.empty() ? "Message" : "Device sharing"), content,
                        createTime.empty() ? localTime() : createTime, (long long)unread, shareDetail}) != 1)
        throw Refusal(500, "cannot store the personal message");
    const auto rows = _store.query("SELECT id FROM personal_messages WHERE uuid = ?", {stored.uuid});
    if (rows.empty()) throw Refusal(500, "cannot store the personal message");
    stored.id = Store::integer(rows[0], 0);
    return stored;
}

// An account without a row reads as all on, and reading does not create the row.
std::array<bool, 4> MessageStore::switches(long long accountId) {
    const auto rows = _store.query("SELECT alarm, user, notice, offline FROM push_switches WHERE account_id = ?", {accountId});
    std::array<bool, 4> values{true, true, true, true};
    if (!rows.empty())
        for (size_t i = 0; i < values.size(); ++i) values[i] = Store::integer(rows[0], i) != 0;
    return values;
}

// One row per account: the first call inserts, later ones overwrite all four columns. To change a
// single switch, pass the other three with their current values. The conflict clause needs
// account_id to be unique in the table.
void MessageStore::setSwitches(long long accountId, const std::array<bool, 4>& values) {
    _store.execute("INSERT INTO push_switches (account_id, alarm, user, notice, offline) VALUES (?, ?, ?, ?, ?) ON "
                   "CONFLICT (account_id) DO UPDATE SET alarm = excluded.alarm, user = excluded.user, notice = "
                   "excluded.notice, offline = excluded.offline",
                   {accountId, (long long)values[0], (long long)values[1], (long long)values[2], (long long)values[3]});
}

// One missing or wrong switch refuses the whole request before anything is stored, because callers
// pass the finished array to setSwitches(). The values true, "1" and 1.0 are refused as well as 2.
std::array<bool, 4> MessageStore::switchesOf(const json& params) {
    std::array<bool, 4> values{};
    for (size_t i = 0; i < values.size(); ++i) {
        const auto found = params.find(kSwitchNames[i]);
        // A number only: a truth value or a text is no switch position the application sends.
        if (found == params.end() || !found->is_number_integer() || (*found != 0 && *found != 1))
            throw Refusal(kBadParameter, std::string("\"") + kSwitchNames[i] + "\" must be 1 or 0");
        values[i] = *found == 1;
    }
    return values;
}

json MessageStore::switchesJson(const std::array<bool, 4>& values) {
    json reply = json::object();
    for (size_t i = 0; i < values.size(); ++i) reply[kSwitchNames[i]] = values[i] ? 1 : 0;
    return reply;
}

// The switches are read afresh on each call, so a change holds from the next push on. With alarm
// off and offline on, an online or offline notice is still held back.
bool MessageStore::pushAllowed(long long accountId, PushKind kind) {
    const auto on = switches(accountId);
    switch (kind) {
    case PushKind::Alarm: return on[0];
    case PushKind::Share: return on[1];
    case PushKind::Notice: return on[2];
    // The online and offline notices are a part of the alarm messages: the page shows their switch under
    // the alarm switch only.
    case PushKind::OnlineOffline: return on[0] && on[3];
    }
    // Reached only by a value outside the enum, which is held back.
    return false;
}

// Both parts must match: "DEVICE_OFFLINE" under another category counts as a plain alarm and
// follows the alarm switch alone.
PushKind MessageStore::alarmKind(const std::string& category, const std::string& type) {
    return category == "DEVICE_ALARM" && (type == "DEVICE_OFFLINE" || type == "DEVICE_ONLINE") ? PushKind::OnlineOffline
                                                                                               : PushKind::Alarm;
}

json MessageStore::messageControl(const json& params, const AccountOf& accountOf) {
    const auto account = [&](const json& object) {
        const auto found = accountOf(text(object, "account", false, 256));
        if (!found) throw Refusal(kNotFound, "no such account");
        return *found;
    };
    const std::string action = text(params, "action", true, 16);
    if (action == "list") return json{{"items", personalMessages(account(params))}};
    if (action == "clear") {
        settlePersonal(account(params), std::nullopt, true);
        return json::object();
    }
    if (action != "add") throw Refusal(kBadParameter, "\"action\" is add, clear or list");
    const auto found = params.find("items");
    if (found == params.end() || !found->is_array() || found->size() > kAddLimit)
        throw Refusal(kBadParameter, "\"items\" must be a list of at most 5000 messages");
    json ids = json::array();
    // Items are checked and inserted one by one, so a bad third item is refused after two inserts.
    // Storing all or none therefore rests on the transaction.
    const bool stored = _store.transaction([&] {
        for (const auto& item : *found) {
            if (!item.is_object()) throw Refusal(kBadParameter, "\"items\" must hold objects");
            // The presence of "account" decides, not its content: an item with an empty one does
            // not fall back to the request's account.
            const json& owner = item.contains("account") ? item : params;
            // A missing status counts as unread; only "READ" stores the message as read.
            const std::string status = text(item, "readStatus", false, 16);
            if (!status.empty() && status != "UNREAD" && status != "READ")
                throw Refusal(kBadParameter, "\"readStatus\" is UNREAD or READ");
            ids.push_back(addPersonal(account(owner), text(item, "msgContent", false, 4096), text(item, "createTime", false, 64),
                                      status != "READ", text(item, "shareDetail", false, 65536))
                              .id);
        }
        return true;
    });
    if (!stored) throw Refusal(500, "cannot store the personal messages");
    return json{{"ids", ids}};
}

json MessageStore::switchControl(const json& params, const AccountOf& accountOf) {
    const auto found = accountOf(text(params, "account", false, 256));
    if (!found) throw Refusal(kNotFound, "no such account");
    // Only the JSON value true changes anything; a 1 just reads. The reply is read back from the
    // table after the change.
    if (params.contains("set") && params["set"] == true) setSwitches(*found, switchesOf(params));
    return switchesJson(switches(*found));
}

}  // namespace LocalCloud
