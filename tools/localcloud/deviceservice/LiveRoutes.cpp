// The live module: live and talk addresses, the pan-tilt token and moves (recordings: PlaybackRoutes.cpp).
#include <memory>

#include "DeviceCommands.h"
#include "DeviceServiceMembers.h"
#include "PanTilt.h"
#include "PtzStore.h"
#include "Secrets.h"
#include "StoredSettings.h"

namespace LocalCloud {

namespace {

constexpr long long kPtzTokenUnknownCode = 3013;

}  // namespace

void Service::addLiveRoutes(const std::shared_ptr<DeviceServiceStore>& tables) {
    const auto onDevice = [&](const std::string& path, Handler handler) { device("POST", path, std::move(handler)); };
    for (const char* path : {"/v1/udms/device/media/get_realtime_url", "/v1/udms/device/media/get_qmv_realtime_url"}) {
        onDevice(path, TABLE {
            json entries = json::array();
            for (const auto& item : listOf(call.params, "deviceChannels", true)) {
                const json entry = objectAt(item, "deviceChannels");
                try {
                    const DeviceRow device = permitted(*tables, call.accountId, entry, "view");
                    entries.push_back(connectInfo(device, call.accountId, "view", channelOf(entry, device),
                                                  integer(entry, "streamId", 0)));
                } catch (const Refusal& refusal) {
                    // Each channel answers for itself: one refused leaves the others usable.
                    entries.push_back({{"code", refusal.code}, {"msg", refusal.what()}, {"deviceSn", entry.value("deviceSn", json())},
                                       {"channelId", entry.value("channelId", json())}});
                }
            }
            return ok(entries);
        });
    }
    onDevice("/v1/udms/device/media/get_voice_url", TABLE {
        const DeviceRow device = permitted(*tables, call.accountId, call.params, "voice");
        // Talk goes over a live connection, so its login is the live one.
        return ok(connectInfo(device, call.accountId, "view", channelOf(call.params, device), 0));
    });
    onDevice("/v1/udms/ptz/get_control_token", TABLE {
        const DeviceRow device = permitted(*tables, call.accountId, call.params, "ptz");
        const int channel = channelOf(call.params, device);
        const std::string token = randomToken(16);
        tables->setSetting(device.serial, channel, "ptzToken", sha256Hex(token));
        return ok({{"controlToken", token}, {"expireTime", 60}});
    });
    // A token is the channel's until another is taken or it is released; it never expires, so 3012 (expired)
    // comes only from a test's script. A missing or foreign token is 3013.
    const auto controlled = [tables](long long accountId, const json& params, bool release) {
        const DeviceRow device = permitted(*tables, accountId, params, "ptz");
        const int channel = channelOf(params, device);
        if (!release) {
            const auto given = params.find("controlToken");
            const bool usable = given != params.end() && given->is_string() && !given->get<std::string>().empty() &&
                                given->get<std::string>().size() <= 256;
            if (!usable || tables->setting(device.serial, channel, "ptzToken", "") !=
                               json(sha256Hex(given->get<std::string>())))
                throw Refusal(kPtzTokenUnknownCode, "the control token is not the channel's");
        }
        if (release) tables->setSetting(device.serial, channel, "ptzToken", "");
        return device;
    };
    onDevice("/v1/udms/ptz/release_control_token", TABLE {
        controlled(call.accountId, call.params, true);
        return ok();
    });
    const auto commands = std::make_shared<DeviceCommands>(_store, *tables);
    for (const std::string path : {"/v1/udms/ptz/control_move_start", "/v1/udms/ptz/control_move_stop", "/v1/udms/send_ptz_cmd"}) {
        const bool start = path != "/v1/udms/ptz/control_move_stop";
        onDevice(path, [=, this](Call& call) -> json {
            const DeviceRow device = controlled(call.accountId, call.params, false);
            if (!device.online) REFUSE(kDeviceOfflineCode, "the device is offline");
            const int channel = channelOf(call.params, device);
            // A scripted answer of the channel's head to every start: 3012 or 3013 (the token is stale or
            // unknown), 3040 (another user steers it).
            const json refusal = tables->setting(device.serial, channel, "ptz_refusal", 0);
            if (start && refusal.is_number_integer() && refusal.get<long long>() != 0) throw Refusal(refusal.get<long long>(), "the pan-tilt head refuses this control");
            if (path == "/v1/udms/ptz/control_move_start") {
                StoredSettings head(_store, device.serial);
                const long long panLeft = integer(call.params, "panLeft", 0), tiltUp = integer(call.params, "tiltUp", 0);
                movePanTilt(head, channel + 1, panLeft, tiltUp);
                PtzStore(*tables).recordMove(device.serial, channel, panLeft, tiltUp);
            }
            if (path != "/v1/udms/send_ptz_cmd") return ok();
            // The command goes to the channel's device as through the relay; its answer comes back as text.
            const std::string commandText = text(call.params, "data", true, 65536);
            const json command = json::parse(commandText, nullptr, false);
            if (!command.is_object() || !command.contains("method") || !command["method"].is_string() ||
                command["method"].get<std::string>().rfind("ptz_", 0) != 0)
                throw Refusal(kBadParameter, "\"data\" must be a pan-tilt command {\"method\", \"param\"}");
            const DeviceFaults faults = _devices ? _devices->faults(device.serial) : DeviceFaults();
            const json answer = commands->answerCloudDevice(device, channel, command, faults.offline);
            return ok(DeviceCommands::replyData(answer));
        });
    }
    onDevice("/v1/udms/device/media/get_voice_strength", TABLE {
        json params{{"deviceSn", textOrNumber(call.params, "deviceId", true)}};
        const DeviceRow device = reachable(*tables, call.accountId, params, false);
        // "status": whether the device takes a talk gain; both may be scripted per device ("voiceStrength").
        json answer{{"status", false}, {"strength", 80}};
        const json scripted = tables->setting(device.serial, -1, "voiceStrength", json::object());
        if (scripted.is_object())
            for (const auto& [member, item] : scripted.items())
                if (member == "status" || member == "strength") answer[member] = item;
        return ok(answer);
    });
}

}  // namespace LocalCloud
