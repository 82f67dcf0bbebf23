// The messages module: badges, alarm pictures by address, personal messages and the push switches (the alarm
// lists and pictures: alarms/AlarmRoutes.cpp; alarm records and clips: alarms/AlarmClipRoutes.cpp).
#include <memory>
#include <optional>
#include <vector>

#include "DeviceServiceMembers.h"
#include "MessageStore.h"

namespace LocalCloud {

void Service::addMessageRoutes(const std::shared_ptr<DeviceServiceStore>& tables) {
    const auto onDevice = [&](const std::string& path, Handler handler) { device("POST", path, std::move(handler)); };
    const auto messages = std::make_shared<MessageStore>(_store, *tables);
    // No system messages exist: their count is 0.
    onDevice("/v1/uac/msg/badges", TABLE {
        const long long alarm = messages->unreadAlarms(call.accountId), own = messages->unreadPersonal(call.accountId);
        const long long todo = (long long)ShareStore(_store, *tables).todos(call.accountId).size();
        return ok({{"alarmCount", alarm}, {"personalCount", own}, {"systemCount", 0}, {"todoCount", todo},
                   {"totalCount", alarm + own + todo}});
    });
    onDevice("/v1/uac/alarm_msg/badges", TABLE {
        const DeviceRow device = permitted(*tables, call.accountId, call.params, "alarmMsg");
        const long long channel = channelOf(call.params, device);
        return ok({{"unreadCount", messages->unreadAlarmsOf(call.accountId, device.serial, channel)}});
    });
    const auto alarmOfChannel = [tables, messages](long long accountId, const json& params) {
        const DeviceRow device = permitted(*tables, accountId, params, "alarmMsg");
        channelOf(params, device);
        const json alarm = messages->ownAlarm(accountId, params);
        if (alarm["deviceSn"] != device.serial) throw Refusal(kNotFound, "no such alarm message of the device");
        return std::make_pair(device, alarm);
    };
    onDevice("/v1/udms/device/cloudstorage/get_image_url_by_alarm_uuid", TABLE {
        const auto [device, alarm] = alarmOfChannel(call.accountId, call.params);
        return ok({{"url", downloadURL("picture-" + alarm["alarmUuid"].get<std::string>() + ".jpg")},
                   {"encryptIv", ""}, {"workingKey", ""}});
    });
    // "pageStartId" is the id of the last message seen; without it the page starts at the newest.
    onDevice("/v1/uac/personal_msg/list", TABLE {
        const long long size = integer(call.params, "pageSize", 20), start = integer(call.params, "pageStartId", 0);
        if (size < 1 || size > 100) throw Refusal(kBadParameter, "\"pageSize\" from 1 to 100");
        return ok(messages->personalPage(call.accountId, start, size));
    });
    // Without "msgIdList" all of the account's messages; with it, those of its ids that are the account's.
    for (const bool deleting : {false, true}) {
        onDevice(deleting ? "/v1/uac/personal_msg/delete" : "/v1/uac/personal_msg/update", [=, this](Call& call) -> json {
            std::optional<std::vector<long long>> chosen;
            if (call.params.contains("msgIdList") && !call.params["msgIdList"].is_null()) chosen = ids(call.params, "msgIdList");
            messages->settlePersonal(call.accountId, chosen, deleting);
            return ok();
        });
    }
    onDevice("/v1/uac/personal_msg/update_by_uuid", TABLE {
        messages->readPersonal(call.accountId, text(call.params, "msgId", true, 64));
        return ok();
    });
    // The to-dos are the offers waiting for the account's answer.
    onDevice("/v1/uac/personal_todo/list", TABLE { return ok({{"items", ShareStore(_store, *tables).todos(call.accountId)}}); });
    onDevice("/v1/mns/upload_token", TABLE {
        text(call.params, "deviceToken", false, 4096);  // checked, not kept
        return ok();
    });
    onDevice("/v1/mns/get_switch", TABLE { return ok(MessageStore::switchesJson(messages->switches(call.accountId))); });
    // All four switches at once, as the page sends them.
    onDevice("/v1/mns/modify_switch", TABLE {
        messages->setSwitches(call.accountId, MessageStore::switchesOf(call.params));
        return ok();
    });
}

}  // namespace LocalCloud
