// The messages module: badges, alarm pictures by address, personal messages and the push switches (the alarm
// lists and pictures: alarms/AlarmRoutes.cpp; alarm records and clips: alarms/AlarmClipRoutes.cpp).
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
        const long long todo = (long long)ShareStore(_store, *tables).todos(call.accountId).size();
        return ok({{"alarmCount", alarm}, {"personalCount", own}, {"todoCount", todo}, {"totalCount", alarm + own + todo}});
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
    // The to-dos are the offers waiting for the account's answer.
    onDevice("/v1/uac/personal_todo/list", TABLE { return ok({{"items", ShareStore(_store, *tables).todos(call.accountId)}}); });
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
