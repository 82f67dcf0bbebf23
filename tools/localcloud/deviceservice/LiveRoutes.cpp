// The live module: live and talk addresses, the pan-tilt token and moves (recordings: PlaybackRoutes.cpp).
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "DeviceCommands.h"
#include "DeviceServiceMembers.h"
#include "PanTilt.h"
#include "PtzHold.h"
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
            // A test scripts a device's answer here ("script:realtime", -1): {"code": N} for its entry (its connect
            // facts left out), {"data": null} or {"data": []} for the whole reply's "data".
            std::optional<json> scriptedData;
            for (const auto& item : listOf(call.params, "deviceChannels", true)) {
                const json entry = objectAt(item, "deviceChannels");
                try {
                    const DeviceRow device = operable(*tables, call.accountId, entry, "view");
                    const int channel = channelOf(entry, device);
                    const json scripted = tables->setting(device.serial, -1, "script:realtime", json());
                    if (scripted.is_object() && scripted.contains("data")) scriptedData = scripted["data"];
                    if (scripted.is_object() && scripted.contains("code") && scripted["code"].is_number_integer() &&
                        scripted["code"] != kSuccess) {
                        entries.push_back({{"code", scripted["code"]}, {"msg", "scripted refusal"}, {"deviceSn", device.serial},
                                           {"channelId", channel}});
                        continue;
                    }
                    entries.push_back(connectInfo(device, call.accountId, "view", channel, integer(entry, "streamId", 0)));
                } catch (const Refusal& refusal) {
                    // Each channel answers for itself: one refused leaves the others usable.
                    entries.push_back({{"code", refusal.code}, {"msg", refusal.what()}, {"deviceSn", entry.value("deviceSn", json())},
                                       {"channelId", entry.value("channelId", json())}});
                }
            }
            return ok(scriptedData ? *scriptedData : entries);
        });
    }
    onDevice("/v1/udms/device/media/get_voice_url", TABLE {
        const DeviceRow device = operable(*tables, call.accountId, call.params, "voice");
        // Talk goes over a live connection, so its login is the live one.
        return ok(connectInfo(device, call.accountId, "view", channelOf(call.params, device), 0));
    });
    // Every pan-tilt path asks what the relay and "trans_cmd" ask (DeviceCommands::receiverMay): the owner may
    // all, a receiver what its share lets it send. Taking, using and releasing the token count as moves.
    const json moveCommand = {{"method", "ptz_move_start"}};
    const auto steering = [tables](long long accountId, const json& params, const json& command) {
        DeviceAccess how = DeviceAccess::None;
        const DeviceRow device = operable(*tables, accountId, params, nullptr, false, &how);
        if (how == DeviceAccess::Shared &&
            !DeviceCommands::receiverMay(command, tables->sharePermission(accountId, device.serial)))
            throw Refusal(kNotYoursCode, "the share does not let its receiver do this with the head");
        return std::pair{device, how};
    };
    // The owner takes the token from a receiver; otherwise whoever holds it keeps it until released, or until
    // its hold lapses unused: another account is told 3040. The account's own sessions take it from each other.
    onDevice("/v1/udms/ptz/get_control_token", TABLE {
        const auto [device, how] = steering(call.accountId, call.params, moveCommand);
        const int channel = channelOf(call.params, device);
        const std::lock_guard<std::mutex> turn(ptzHoldTurn());
        const auto held = ptzHold(*tables, device.serial, channel);
        if (held && held->accountId != call.accountId && how != DeviceAccess::Owner &&
            !ptzHoldLapsed(*tables, device.serial, channel, *held))
            REFUSE(kPtzSteeredElsewhereCode, "another user steers the head");
        const std::string token = randomToken(16);
        keepPtzHold(*tables, device.serial, channel, PtzHold{sha256Hex(token), call.accountId, call.sessionId, secondsNow()});
        return ok({{"controlToken", token}, {"expireTime", kPtzTokenExpireSeconds}});
    });
    // A token is the channel's until another is taken or it is released; for its holder it never expires, so
    // 3012 (expired) comes only from a test's script. A missing or foreign token is 3013. A use renews the hold.
    const auto controlled = [tables](const DeviceRow& device, int channel, const json& params) {
        const std::lock_guard<std::mutex> turn(ptzHoldTurn());
        auto held = ptzHold(*tables, device.serial, channel);
        if (!holdsToken(held, params.value("controlToken", json())))
            throw Refusal(kPtzTokenUnknownCode, "the control token is not the channel's");
        held->usedAt = secondsNow();
        keepPtzHold(*tables, device.serial, channel, held);
    };
    // A release names the token it releases: in "controlToken", or (as the application sends it, with the channel
    // alone) as the one its own session took. Nothing held is released at once.
    onDevice("/v1/udms/ptz/release_control_token", TABLE {
        const DeviceRow device = steering(call.accountId, call.params, moveCommand).first;
        const int channel = channelOf(call.params, device);
        const json named = call.params.value("controlToken", json());
        const bool namesOne = !named.is_null() && named != "";
        const std::lock_guard<std::mutex> turn(ptzHoldTurn());
        const auto held = ptzHold(*tables, device.serial, channel);
        if (namesOne && !holdsToken(held, named)) REFUSE(kPtzTokenUnknownCode, "the control token is not the channel's");
        if (!namesOne && held && held->sessionId != call.sessionId)
            REFUSE(kPtzTokenUnknownCode, "the channel's control token is another session's");
        keepPtzHold(*tables, device.serial, channel, std::nullopt);
        return ok();
    });
    const auto commands = std::make_shared<DeviceCommands>(_store, *tables);
    for (const std::string path : {"/v1/udms/ptz/control_move_start", "/v1/udms/ptz/control_move_stop", "/v1/udms/send_ptz_cmd"}) {
        const bool start = path != "/v1/udms/ptz/control_move_stop";
        const json motion = {{"method", path == "/v1/udms/ptz/control_move_stop" ? "ptz_move_stop" : "ptz_move_start"}};
        onDevice(path, [=, this](Call& call) -> json {
            const DeviceRow device = steering(call.accountId, call.params, motion).first;
            const int channel = channelOf(call.params, device);
            controlled(device, channel, call.params);
            if (!device.online) REFUSE(kDeviceOfflineCode, "the device is offline");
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
            // The token lets its holder steer; what the head keeps stays the owner's.
            steering(call.accountId, call.params, command);
            const DeviceFaults faults = _devices ? _devices->faults(device.serial) : DeviceFaults();
            const json answer = commands->answerCloudDevice(device, channel, command, faults.offline);
            return ok(DeviceCommands::replyData(answer));
        });
    }
    onDevice("/v1/udms/device/media/get_voice_strength", TABLE {
        json params{{"deviceSn", textOrNumber(call.params, "deviceId", true)}};
        const DeviceRow device = operable(*tables, call.accountId, params, nullptr);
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
