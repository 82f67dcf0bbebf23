// The messages module: badges, alarm messages (and their clips and pictures), personal messages and the
// push switches.
#include <algorithm>
#include <memory>
#include <set>

#include "DeviceServiceMembers.h"
#include "MessageStore.h"

namespace LocalCloud {

void Service::addMessageRoutes(const std::shared_ptr<DeviceServiceStore>& tables) {
    const auto onDevice = [&](const std::string& path, Handler handler) { device("POST", path, std::move(handler)); };
    const auto messages = std::make_shared<MessageStore>(_store, *tables);
    onDevice("/v1/uac/msg/badges", TABLE {
        const long long alarm = messages->unreadAlarms(call.accountId), own = messages->unreadPersonal(call.accountId);
        return ok({{"alarmCount", alarm}, {"personalCount", own}, {"todoCount", 0}, {"totalCount", alarm + own}});
    });
    onDevice("/v1/uac/alarm_msg/category_list", TABLE {
        json items = json::array();
        std::set<std::string> seen;
        for (auto& item : messages->alarmsOf(call.accountId)) {
            if (!seen.insert(item["alarmCategory"].get<std::string>()).second) continue;
            item["unreadCount"] = messages->unreadAlarms(call.accountId, item["alarmCategory"].get<std::string>());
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
        for (const auto& item : messages->alarmsOf(call.accountId)) {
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
    onDevice("/v1/uac/alarm_msg/get_alarm_info", TABLE { return ok(messages->ownAlarm(call.accountId, call.params)); });
    for (const bool deleting : {false, true}) {
        onDevice(deleting ? "/v1/uac/alarm_msg/delete" : "/v1/uac/alarm_msg/update", [=, this](Call& call) -> json {
            const auto categories = texts(call.params, "alarmCategories");
            std::vector<long long> chosen;
            if (call.params.contains("msgIdList") && !call.params["msgIdList"].empty()) chosen = ids(call.params, "msgIdList");
            // No list: every message of the categories (all of them without categories either).
            for (const auto& item : messages->alarmsOf(call.accountId)) {
                const long long id = item["id"];
                const bool listed = chosen.empty() ? (categories.empty() || std::find(categories.begin(), categories.end(),
                                                                                      item["alarmCategory"]) != categories.end())
                                                   : std::find(chosen.begin(), chosen.end(), id) != chosen.end();
                if (listed) messages->settleAlarm(call.accountId, id, deleting);
            }
            return ok();
        });
    }
    onDevice("/v1/uac/alarm_msg/badges", TABLE {
        const DeviceRow device = permitted(*tables, call.accountId, call.params, "alarmMsg");
        const long long channel = channelOf(call.params, device);
        return ok({{"unreadCount", messages->unreadAlarmsOf(call.accountId, device.serial, channel)}});
    });
    onDevice("/v1/uac/alarm_msg/date_mask", TABLE {
        const DeviceRow device = permitted(*tables, call.accountId, call.params, "alarmMsg");
        const std::string month = textOrNumber(call.params, "yearMonth", true);
        texts(call.params, "alarmCategories");
        std::string mask(31, '0');
        for (const std::string& time : messages->alarmTimesOf(call.accountId, device.serial)) {
            if (time.size() < 10) continue;
            const std::string compact = time.substr(0, 4) + time.substr(5, 2);
            if (compact == month || time.substr(0, 7) == month)
                mask[size_t(std::clamp(std::atoi(time.substr(8, 2).c_str()), 1, 31) - 1)] = '1';
        }
        return ok({{"yearMonth", month}, {"mask", mask}});
    });
    // An alarm's clip is played back from its source too: a receiver needs that source's right besides "alarmMsg".
    const auto alarmOfChannel = [tables, messages](long long accountId, const json& params, const char* source) {
        const DeviceRow device = permitted(*tables, accountId, params, "alarmMsg");
        if (source) permitted(*tables, accountId, params, source);
        channelOf(params, device);
        const json alarm = messages->ownAlarm(accountId, params);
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
        json info = connectInfo(device, call.accountId, "localRecord", alarm["channelId"].get<int>(), 0);
        info["startTime"] = alarm["alarmTime"];
        info["stopTime"] = alarm["stopTime"];
        return ok(info);
    });
    onDevice("/v1/uac/alarm_msg/get_alarm_image", TABLE {
        const json alarm = messages->ownAlarm(call.accountId, call.params);
        return ok({{"url", downloadURL("picture-" + alarm["alarmUuid"].get<std::string>() + ".jpg")},
                   {"encryptIv", ""}, {"workingKey", ""}});
    });
    onDevice("/v1/uac/personal_msg/list", TABLE {
        const long long size = integer(call.params, "pageSize", 20), start = integer(call.params, "pageStartId", 0);
        if (size < 1 || size > 100) throw Refusal(kBadParameter, "\"pageSize\" from 1 to 100");
        return ok({{"items", messages->personalMessages(call.accountId, start, size)}});
    });
    for (const bool deleting : {false, true}) {
        onDevice(deleting ? "/v1/uac/personal_msg/delete" : "/v1/uac/personal_msg/update", [=, this](Call& call) -> json {
            for (const long long id : ids(call.params, "msgIdList")) messages->settlePersonal(call.accountId, id, deleting);
            return ok();
        });
    }
    onDevice("/v1/uac/personal_msg/update_by_uuid", TABLE {
        messages->readPersonal(call.accountId, text(call.params, "msgId", true, 64));
        return ok();
    });
    onDevice("/v1/uac/personal_todo/list", TABLE { return ok({{"items", json::array()}}); });
    onDevice("/v1/mns/upload_token", TABLE {
        text(call.params, "deviceToken", false, 4096);  // checked, not kept
        return ok();
    });
    onDevice("/v1/mns/get_switch", TABLE {
        const auto on = messages->switches(call.accountId);
        return ok({{"alarmSwitch", on[0]}, {"userSwitch", on[1]}, {"noticeSwitch", on[2]}, {"offlineSwitch", on[3]}});
    });
    onDevice("/v1/mns/modify_switch", TABLE {
        auto values = messages->switches(call.accountId);
        const char* names[4] = {"alarmSwitch", "userSwitch", "noticeSwitch", "offlineSwitch"};
        for (size_t i = 0; i < values.size(); ++i)
            if (call.params.contains(names[i])) values[i] = truth(call.params, names[i]);
        messages->setSwitches(call.accountId, values);
        return ok();
    });
}

}  // namespace LocalCloud
