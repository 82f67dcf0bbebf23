// The device commands module: channel settings, the light, encryption, firmware, reboot and reset, snapshots
// and the transparent commands relayed to cloud devices.
#include <memory>

#include "DeviceCommands.h"
#include "DeviceServiceMembers.h"
#include "PtzHold.h"
#include "RecordModelSettings.h"
#include "SoundCommands.h"

namespace LocalCloud {

void Service::addDeviceCommandRoutes(const std::shared_ptr<DeviceServiceStore>& tables) {
    const auto onDevice = [&](const std::string& path, Handler handler) { device("POST", path, std::move(handler)); };
    // A channel setting: the get path answers it (or its fallback) to whoever reaches the device, the set path
    // stores the named members for its owner only.
    const auto channelSetting = [&](const std::string& getPath, const std::string& setPath, const std::string& key,
                                    std::vector<std::string> members, json fallback) {
        onDevice(getPath, [this, tables, key, fallback](Call& call) -> json {
            const DeviceRow device = reachable(*tables, call.accountId, call.params, false);
            return ok(tables->setting(device.serial, channelOf(call.params, device), key, fallback));
        });
        if (setPath.empty()) return;
        onDevice(setPath, [this, tables, key, members, fallback](Call& call) -> json {
            const DeviceRow device = reachable(*tables, call.accountId, call.params, true);
            const int channel = channelOf(call.params, device);
            json value = tables->setting(device.serial, channel, key, fallback);
            for (const auto& member : members) {
                if (!call.params.contains(member) || call.params[member].is_null())
                    throw Refusal(kBadParameter, "\"" + member + "\" is missing");
                const json& given = call.params[member];
                if (given.is_structured() || (given.is_string() && given.get<std::string>().size() > 256))
                    throw Refusal(kBadParameter, "\"" + member + "\" must be a short text, number or flag");
                value[member] = given;
            }
            if (!tables->setSetting(device.serial, channel, key, value)) REFUSE(500, "cannot store the setting");
            return ok();
        });
    };
    channelSetting("/v1/udms/device/privacy_hide_get_param", "/v1/udms/device/privacy_hide_set_param", "privacy",
                   {"enable"}, {{"enable", false}});
    channelSetting("/v1/udms/device/get_audio_param", "/v1/udms/device/set_audio_param", "audio", {"enable"},
                   {{"enable", true}});
    onDevice("/v1/udms/device/media/get_record_model", TABLE {
        const DeviceRow device = reachable(*tables, call.accountId, call.params, false);
        return ok(RecordModelSettings(*tables).read(device, channelOf(call.params, device)));
    });
    onDevice("/v1/udms/device/media/set_record_model", TABLE {
        const DeviceRow device = reachable(*tables, call.accountId, call.params, true);
        RecordModelSettings(*tables).write(device, channelOf(call.params, device), call.params);
        return ok();
    });
    // The picture's flip: two flags the page turns together (sent as flags or as 0 and 1), kept as flags so
    // the read always answers both as the page reads them.
    onDevice("/v1/udms/device/get_screen_overturn", TABLE {
        const DeviceRow device = operable(*tables, call.accountId, call.params, nullptr);
        const json kept = tables->setting(device.serial, channelOf(call.params, device), "overturn", json::object());
        json flags = {{"overTurn", false}, {"rotation", false}};
        for (const char* member : {"overTurn", "rotation"}) {
            const json value = kept.is_object() ? kept.value(member, json()) : json();
            flags[member] = value.is_boolean() ? value.get<bool>() : value.is_number() && value != json(0);
        }
        return ok(flags);
    });
    onDevice("/v1/udms/device/control_screen_overturn", TABLE {
        const DeviceRow device = operable(*tables, call.accountId, call.params, nullptr, true);
        const int channel = channelOf(call.params, device);
        const json flags = {{"overTurn", truth(call.params, "overTurn")}, {"rotation", truth(call.params, "rotation")}};
        if (!tables->setSetting(device.serial, channel, "overturn", flags)) REFUSE(500, "cannot store the setting");
        return ok();
    });
    // The cards of the channel's device as a list: the kept card (the facts storage_get_info answers) as its one
    // element, or the kept list itself; [] for a device without a card.
    onDevice("/v1/udms/device/get_storage", TABLE {
        const DeviceRow device = reachable(*tables, call.accountId, call.params, false);
        const json card = {{"status", "NORMAL"}, {"totalSize", 30436}, {"usedSize", 12048}, {"freeSize", 18388}};
        const json kept = tables->setting(device.serial, channelOf(call.params, device), "storage", card);
        if (kept.is_array()) return ok(kept);
        return ok(json::array({kept.is_object() ? kept : card}));
    });
    onDevice("/v1/udms/device/set_led_status", TABLE {
        const DeviceRow device = reachable(*tables, call.accountId, call.params, true);
        const int channel = channelOf(call.params, device);
        const std::string status = textOrNumber(call.params, "status", true);
        // 1 on, 2 off: what the light's "mode" answers.
        if (status != "1" && status != "2") throw Refusal(kBadParameter, "\"status\" must be 1 or 2");
        tables->setSetting(device.serial, channel, "led", {{"status", status}});
        return ok();
    });
    onDevice("/v1/udms/device/encrypt_get_params", TABLE {
        const DeviceRow device = reachable(*tables, call.accountId, call.params, false);
        json channels = json::array();
        for (int channel = 0; channel < device.channels; ++channel)
            channels.push_back({{"channelId", channel},
                                {"enable", tables->setting(device.serial, channel, "encrypt", "false")}});
        return ok({{"enable", tables->setting(device.serial, 0, "encrypt", "false")}, {"channels", channels}});
    });
    onDevice("/v1/udms/device/encrypt_set_params", TABLE {
        const DeviceRow device = reachable(*tables, call.accountId, call.params, true);
        const int channel = channelOf(call.params, device);
        tables->setSetting(device.serial, channel, "encrypt", truth(call.params, "enable") ? "true" : "false");
        return ok();
    });
    // The firmware paths are the device settings module's (DeviceSettingsRoutes.cpp).
    for (const char* path : {"/v1/udms/device/control_reboot", "/v1/udms/device/set_default_factory"}) {
        onDevice(path, TABLE {
            const DeviceRow device = reachable(*tables, call.accountId, call.params, true);
            if (call.params.contains("channelId")) channelOf(call.params, device);
            if (!device.online) REFUSE(kDeviceOfflineCode, "the device is offline");
            return ok();
        });
    }
    onDevice("/v1/udms/device/control_stream_snapshot", TABLE {
        const DeviceRow device = permitted(*tables, call.accountId, call.params, "view");
        const int channel = channelOf(call.params, device);
        if (!device.online) REFUSE(kDeviceOfflineCode, "the device is offline");
        return ok({{"url", downloadURL("snapshot-" + device.serial + "-" + std::to_string(channel) + ".jpg")}});
    });
    // The device service relays a command to a cloud device that keeps its connection to it; a device it cannot
    // reach (offline, or not a cloud device) answers 3208 in the device's words, the service itself says 1000.
    const auto commands = std::make_shared<DeviceCommands>(_store, *tables);
    onDevice("/v1/udms/trans_cmd", [this, tables, commands](Call& call) -> json {
        DeviceAccess how = DeviceAccess::None;
        const DeviceRow device = operable(*tables, call.accountId, call.params, nullptr, false, &how);
        const int channel = channelOf(call.params, device);
        // The command comes as one-line JSON text, or (the reboot of an NVR channel) as the object itself.
        json command = call.params.value("data", json());
        if (command.is_string()) {
            const std::string commandText = command.get<std::string>();
            if (commandText.size() > SoundCommands::kSoundCommandTextLimit) throw Refusal(kBadParameter, "\"data\" is too long");
            command = json::parse(commandText, nullptr, false);
            // Only a sound upload is larger than any other command.
            if (commandText.size() > SoundCommands::commandTextLimit(command)) throw Refusal(kBadParameter, "\"data\" is too long");
        }
        if (!command.is_object() || !command.contains("method") || !command["method"].is_string())
            throw Refusal(kBadParameter, "\"data\" must be a command {\"method\", \"param\"}");
        // A share's receiver may ask the device, and steer its head with "ptz"; what changes the device is the owner's.
        if (how == DeviceAccess::Shared &&
            !DeviceCommands::receiverMay(command, tables->sharePermission(call.accountId, device.serial)))
            REFUSE(kNotYoursCode, "the share does not let its receiver send this command");
        // Nor does it steer past the one who holds the head's control token.
        if (how == DeviceAccess::Shared && DeviceCommands::steersHead(command["method"].get<std::string>()) &&
            steeredByAnother(*tables, device.serial, channel, call.accountId))
            REFUSE(kPtzSteeredElsewhereCode, "another user steers the head");
        const DeviceFaults faults = _devices ? _devices->faults(device.serial) : DeviceFaults();
        const json answer = commands->answerCloudDevice(device, channel, command, faults.offline);
        return ok(DeviceCommands::replyData(answer));
    });
}

}  // namespace LocalCloud
