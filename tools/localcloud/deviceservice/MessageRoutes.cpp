// The messages module: badges, alarm messages (and their clips and pictures), personal messages and the
// push switches.
#include <algorithm>
#include <memory>
#include <set>

#include "DeviceServiceMembers.h"

namespace LocalCloud {

void Service::addMessageRoutes(const std::shared_ptr<DeviceServiceStore>& tables) {
    const auto onDevice = [&](const std::string& path, Handler handler) { device("POST", path, std::move(handler)); };
    // The account's alarm messages leave out those of a device shared to it without "alarmMsg".
    const std::string granted = ShareStore::alarmsGranted();
    const auto alarmsOf = [this, tables, granted](long long accountId) {
        std::vector<json> list;
        for (const auto& row : _store.query(std::string("SELECT ") + DeviceServiceStore::alarmColumns() +
                                                " FROM alarm_messages WHERE account_id = ?" + granted + " ORDER BY id DESC",
                                            {accountId}))
            list.push_back(tables->alarmJson(row));
        return list;
    };
    onDevice("/v1/uac/msg/badges", TABLE {
        const auto alarms = _store.query("SELECT COUNT(*) FROM alarm_messages WHERE account_id = ? AND unread = 1" + granted,
                                         {call.accountId});
        const auto personal = _store.query("SELECT COUNT(*) FROM personal_messages WHERE account_id = ? AND unread = 1",
                                           {call.accountId});
        const long long alarm = Store::integer(alarms[0], 0), own = Store::integer(personal[0], 0);
        return ok({{"alarmCount", alarm}, {"personalCount", own}, {"todoCount", 0}, {"totalCount", alarm + own}});
    });
    onDevice("/v1/uac/alarm_msg/category_list", TABLE {
        json items = json::array();
        std::set<std::string> seen;
        for (auto& item : alarmsOf(call.accountId)) {
            if (!seen.insert(item["alarmCategory"].get<std::string>()).second) continue;
            const auto unread = _store.query("SELECT COUNT(*) FROM alarm_messages WHERE account_id = ? AND category = ? "
                                             "AND unread = 1" + granted,
                                             {call.accountId, item["alarmCategory"].get<std::string>()});
            item["unreadCount"] = Store::integer(unread[0], 0);
            items.push_back(item);
        }
        return ok({{"items", items}});
    });
    onDevice("/v1/uac/alarm_msg/list", TABLE {
        const auto categories = texts(call.params, "alarmCategories");
        const long long size = integer(call.params, "pageSize", 20), start = integer(call.params, "pageStartId", 0);
        if (size < 1 || size > 100) throw Refusal(kBadParameter, "\"pageSize\" from 1 to 100");
        const std::string day = text(call.params, "alarmDate", false, 10);
        std::set<std::pair<std::string, long long>> channels;
        for (const auto& item : listOf(call.params, "devices", false)) {
            const json entry = objectAt(item, "devices");
            const DeviceRow device = permitted(*tables, call.accountId, entry, "alarmMsg");
            channels.insert({device.serial, entry.contains("channelId") ? channelOf(entry, device) : -1});
        }
        json items = json::array(), days = json::object();
        for (const auto& item : alarmsOf(call.accountId)) {
            const std::string category = item["alarmCategory"], serial = item["deviceSn"];
            const long long channel = item["channelId"];
            if (!categories.empty() && std::find(categories.begin(), categories.end(), category) == categories.end())
                continue;
            if (!channels.empty() && !channels.count({serial, channel}) && !channels.count({serial, -1})) continue;
            const std::string itemDay = item["alarmTime"].get<std::string>().substr(0, 10);
            days[itemDay] = days.value(itemDay, 0) + 1;
            if (!day.empty() && itemDay != day) continue;
            if (start > 0 && item["id"].get<long long>() >= start) continue;
            if ((long long)items.size() < size) items.push_back(item);
        }
        return ok({{"items", items}, {"dayCount", days}});
    });
    const auto ownAlarm = [this, tables, granted](long long accountId, const json& params) {
        const auto rows = _store.query(std::string("SELECT ") + DeviceServiceStore::alarmColumns() +
                                           " FROM alarm_messages WHERE account_id = ? AND uuid = ?" + granted,
                                       {accountId, text(params, "alarmUuid", true, 64)});
        if (rows.empty()) throw Refusal(kNotFound, "no such alarm message");
        return tables->alarmJson(rows[0]);
    };
    onDevice("/v1/uac/alarm_msg/get_alarm_info", TABLE { return ok(ownAlarm(call.accountId, call.params)); });
    for (const bool deleting : {false, true}) {
        onDevice(deleting ? "/v1/uac/alarm_msg/delete" : "/v1/uac/alarm_msg/update", [=, this](Call& call) -> json {
            const auto categories = texts(call.params, "alarmCategories");
            std::vector<long long> chosen;
            if (call.params.contains("msgIdList") && !call.params["msgIdList"].empty()) chosen = ids(call.params, "msgIdList");
            // No list: every message of the categories (all of them without categories either).
            for (const auto& item : alarmsOf(call.accountId)) {
                const long long id = item["id"];
                const bool listed = chosen.empty() ? (categories.empty() || std::find(categories.begin(), categories.end(),
                                                                                      item["alarmCategory"]) != categories.end())
                                                   : std::find(chosen.begin(), chosen.end(), id) != chosen.end();
                if (!listed) continue;
                _store.execute(deleting ? "DELETE FROM alarm_messages WHERE id = ? AND account_id = ?"
                                        : "UPDATE alarm_messages SET unread = 0 WHERE id = ? AND account_id = ?",
                               {id, call.accountId});
            }
            return ok();
        });
    }
    onDevice("/v1/uac/alarm_msg/badges", TABLE {
        const DeviceRow device = permitted(*tables, call.accountId, call.params, "alarmMsg");
        const long long channel = channelOf(call.params, device);
        const auto rows = _store.query("SELECT COUNT(*) FROM alarm_messages WHERE account_id = ? AND serial = ? AND "
                                       "channel = ? AND unread = 1",
                                       {call.accountId, device.serial, channel});
        return ok({{"unreadCount", Store::integer(rows[0], 0)}});
    });
    onDevice("/v1/uac/alarm_msg/date_mask", TABLE {
        const DeviceRow device = permitted(*tables, call.accountId, call.params, "alarmMsg");
        const std::string month = textOrNumber(call.params, "yearMonth", true);
        texts(call.params, "alarmCategories");
        std::string mask(31, '0');
        for (const auto& row : _store.query("SELECT alarm_time FROM alarm_messages WHERE account_id = ? AND serial = ?",
                                            {call.accountId, device.serial})) {
            const std::string time = Store::text(row, 0);
            if (time.size() < 10) continue;
            const std::string compact = time.substr(0, 4) + time.substr(5, 2);
            if (compact == month || time.substr(0, 7) == month)
                mask[size_t(std::clamp(std::atoi(time.substr(8, 2).c_str()), 1, 31) - 1)] = '1';
        }
        return ok({{"yearMonth", month}, {"mask", mask}});
    });
    // An alarm's clip is played back from its source too: a receiver needs that source's right besides "alarmMsg".
    const auto alarmOfChannel = [tables, ownAlarm](long long accountId, const json& params, const char* source) {
        const DeviceRow device = permitted(*tables, accountId, params, "alarmMsg");
        if (source) permitted(*tables, accountId, params, source);
        channelOf(params, device);
        const json alarm = ownAlarm(accountId, params);
        if (alarm["deviceSn"] != device.serial) throw Refusal(kNotFound, "no such alarm message of the device");
        return std::make_pair(device, alarm);
    };
    onDevice("/v1/udms/device/cloudstorage/get_playback_url_by_alarm_uuid", TABLE {
        const auto [device, alarm] = alarmOfChannel(call.accountId, call.params, "cloudRecord");
        return ok({{"url", downloadURL("clip-" + alarm["alarmUuid"].get<std::string>() + ".mp4")},
                   {"startTime", alarm["alarmTime"]}, {"stopTime", alarm["stopTime"]}});
    });
    onDevice("/v1/udms/device/cloudstorage/get_image_url_by_alarm_uuid", TABLE {
        const auto [device, alarm] = alarmOfChannel(call.accountId, call.params, nullptr);
        return ok({{"url", downloadURL("picture-" + alarm["alarmUuid"].get<std::string>() + ".jpg")},
                   {"encryptIv", ""}, {"workingKey", ""}});
    });
    onDevice("/v1/udms/device/media/get_playback_url_by_alarm_uuid", TABLE {
        const auto [device, alarm] = alarmOfChannel(call.accountId, call.params, "localRecord");
        json info = connectInfo(device, alarm["channelId"].get<int>(), 0);
        info["startTime"] = alarm["alarmTime"];
        info["stopTime"] = alarm["stopTime"];
        return ok(info);
    });
    onDevice("/v1/uac/alarm_msg/get_alarm_image", TABLE {
        const json alarm = ownAlarm(call.accountId, call.params);
        return ok({{"url", downloadURL("picture-" + alarm["alarmUuid"].get<std::string>() + ".jpg")},
                   {"encryptIv", ""}, {"workingKey", ""}});
    });
    onDevice("/v1/uac/personal_msg/list", TABLE {
        const long long size = integer(call.params, "pageSize", 20), start = integer(call.params, "pageStartId", 0);
        if (size < 1 || size > 100) throw Refusal(kBadParameter, "\"pageSize\" from 1 to 100");
        json items = json::array();
        for (const auto& row : _store.query("SELECT id, uuid, title, content, send_time, unread FROM personal_messages "
                                            "WHERE account_id = ? AND (? = 0 OR id < ?) ORDER BY id DESC LIMIT ?",
                                            {call.accountId, start, start, size}))
            items.push_back({{"id", Store::integer(row, 0)}, {"msgId", Store::text(row, 1)}, {"title", Store::text(row, 2)},
                             {"content", Store::text(row, 3)}, {"sendTime", Store::text(row, 4)},
                             {"readStatus", Store::integer(row, 5) ? "UNREAD" : "READ"}});
        return ok({{"items", items}});
    });
    for (const bool deleting : {false, true}) {
        onDevice(deleting ? "/v1/uac/personal_msg/delete" : "/v1/uac/personal_msg/update", [=, this](Call& call) -> json {
            for (const long long id : ids(call.params, "msgIdList"))
                _store.execute(deleting ? "DELETE FROM personal_messages WHERE id = ? AND account_id = ?"
                                        : "UPDATE personal_messages SET unread = 0 WHERE id = ? AND account_id = ?",
                               {id, call.accountId});
            return ok();
        });
    }
    onDevice("/v1/uac/personal_msg/update_by_uuid", TABLE {
        _store.execute("UPDATE personal_messages SET unread = 0 WHERE uuid = ? AND account_id = ?",
                       {text(call.params, "msgId", true, 64), call.accountId});
        return ok();
    });
    onDevice("/v1/uac/personal_todo/list", TABLE { return ok({{"items", json::array()}}); });
    onDevice("/v1/mns/upload_token", TABLE {
        text(call.params, "deviceToken", false, 4096);  // checked, not kept
        return ok();
    });
    onDevice("/v1/mns/get_switch", TABLE {
        const auto rows = _store.query("SELECT alarm, user, notice, offline FROM push_switches WHERE account_id = ?",
                                       {call.accountId});
        const auto on = [&](size_t column) { return rows.empty() || Store::integer(rows[0], column) != 0; };
        return ok({{"alarmSwitch", on(0)}, {"userSwitch", on(1)}, {"noticeSwitch", on(2)}, {"offlineSwitch", on(3)}});
    });
    onDevice("/v1/mns/modify_switch", TABLE {
        const auto rows = _store.query("SELECT alarm, user, notice, offline FROM push_switches WHERE account_id = ?",
                                       {call.accountId});
        long long values[4];
        const char* names[4] = {"alarmSwitch", "userSwitch", "noticeSwitch", "offlineSwitch"};
        for (size_t i = 0; i < 4; ++i)
            values[i] = call.params.contains(names[i]) ? truth(call.params, names[i])
                                                       : (rows.empty() ? 1 : Store::integer(rows[0], i));
        _store.execute("INSERT INTO push_switches (account_id, alarm, user, notice, offline) VALUES (?, ?, ?, ?, ?) ON "
                       "CONFLICT (account_id) DO UPDATE SET alarm = excluded.alarm, user = excluded.user, notice = "
                       "excluded.notice, offline = excluded.offline",
                       {call.accountId, values[0], values[1], values[2], values[3]});
        return ok();
    });
}

}  // namespace LocalCloud
