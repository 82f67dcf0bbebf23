// The command relay of second-generation devices: the application posts an envelope naming the device (by
// serial, or by the address it answers to over its own hotspot) with its login and the command as JSON text
// in "data"; the relay hands the command to the device and answers {"code": 1000, "msg", "data": the device's
// answer as JSON text}. A device the relay cannot reach (unknown, offline, not of the second generation) is
// code 3004 without "data", one that never answers 1003; a wrong login is the device's own refusal (errorcode
// 1004 in "data"; after too many, every login for a while). The envelope carries the device's password: nothing here writes it anywhere.
// A share's receiver sends its share's own login instead (DeviceServer.h): it may ask the device and, with
// "ptz", steer its head; anything that changes the device (the head's presets, patrols, trails and timed tasks
// too) is refused with errorcode 3007 in "data".
#include "DeviceCommands.h"
#include "DeviceServiceStore.h"
#include "Members.h"
#include "Service.h"
#include "deviceadding/Hotspots.h"
#include "deviceadding/WorldDevices.h"
#include "deviceservice/RemoteOperationStore.h"
#include "deviceservice/ShareStore.h"
#include "deviceservice/SoundCommands.h"

namespace LocalCloud {

namespace {

using json = nlohmann::json;

constexpr long long kRelayDeviceUnreachable = 3004;
constexpr long long kRelayDeviceSilent = 1003;
// A command text larger than any page sends: a sound upload's (SoundCommands.h), other commands' far less.
constexpr size_t kCommandTextLimit = SoundCommands::kSoundCommandTextLimit;

// The relay's own answer when no device answered: no "data" at all.
json unreached(long long code, const std::string& message) { return json{{"code", code}, {"msg", message}}; }

// "port" comes as a text, or as a number over a hotspot; it only names where the device listens.
void checkPort(const json& envelope) {
    const auto found = envelope.find("port");
    if (found == envelope.end() || found->is_null() || found->is_number_integer()) return;
    text(envelope, "port", false, 8);
}

}  // namespace

// A camera in set-up mode over its hotspot: its login is the world's ("admin", none while it has no password), its
// first password comes with "account_modify_user", and it lists the networks it sees and takes one to join.
json Service::hotspotAnswer(const DeviceRow& camera, const std::string& user, const std::string& password,
                            const std::string& commandText, DeviceServiceStore& tables, DeviceCommands& commands) {
    const DeviceFaults faults = _devices ? _devices->faults(camera.serial) : DeviceFaults();
    if (faults.offline) return unreached(kRelayDeviceUnreachable, "the device is offline");
    if (faults.timeout) return unreached(kRelayDeviceSilent, "the device did not answer");
    const json command = json::parse(commandText, nullptr, false);
    const std::string method =
        command.is_object() && command.contains("method") && command["method"].is_string() ? command["method"].get<std::string>() : "";
    const json scripted = tables.setting(camera.serial, -1, "script:" + method, json());
    if (scripted.is_object() && scripted.value("silent", false)) return unreached(kRelayDeviceSilent, "the device did not answer");
    if (faults.wrongPassword || !hotspotLoginMatches(*_world, camera.serial, user, password))
        return ok(DeviceCommands::replyData(DeviceCommands::refusal(command, kCommandWrongLogin, "wrong user or password")));
    if (scripted.is_object() && scripted.value("errorcode", 0LL) != 0)
        return ok(DeviceCommands::replyData(DeviceCommands::refusal(command, scripted.value("errorcode", 0LL), "scripted refusal")));
    const auto success = [&](json result) {
        return ok(DeviceCommands::replyData(
            {{"method", method}, {"result", std::move(result)}, {"error", {{"errorcode", kCommandOK}, {"message", "Success"}}}}));
    };
    const auto invalid = [&](const char* why) {
        return ok(DeviceCommands::replyData(DeviceCommands::refusal(command, kCommandInvalidParams, why)));
    };
    const json param = command.is_object() ? command.value("param", json()) : json();
    const auto member = [&](const char* name) {
        return param.is_object() && param.contains(name) && param[name].is_string() ? param[name].get<std::string>() : std::string();
    };
    if (method == "account_get_users")
        return success({{"users", json::array({{{"name", "admin"}, {"level", "Administrator"}}})}});
    if (method == "account_modify_user") {
        const std::string given = member("passwd");
        if (member("name") != "admin") return invalid("no such user");
        if (given.size() < 8 || given.size() > 64) return invalid("\"passwd\" must be 8 to 64 characters");
        if (!_world->activate(camera.serial, given)) return invalid("the password could not be kept");
        return success(json::object());
    }
    if (method == "ifconfig_wifi_list_ap") return success({{"apList", hotspotNetworksInReach(_store)}});
    if (method == "ifconfig_wifi_apconfig") {
        const std::string name = member("name");
        if (name.empty() || name.size() > 64) return invalid("\"name\" must be a text");
        if (!param.contains("passwd") || !param["passwd"].is_string() || param["passwd"].get<std::string>().size() > 64)
            return invalid("\"passwd\" must be a text");
        // The camera tries the network: with its right password it turns ONLINE at the service after the world's
        // delay; the password is the world's to check and is kept nowhere. The name is kept for tests to read.
        _world->joinNetwork(camera.serial, name, param["passwd"].get<std::string>());
        tables.setSetting(camera.serial, -1, "cmd:hotspot_join", {{"name", name}});
        return success(json::object());
    }
    return ok(DeviceCommands::replyData(commands.answer(camera, 0, command)));
}

void Service::addRelayRoutes() {
    const auto tables = std::make_shared<DeviceServiceStore>(_store);
    const auto commands = std::make_shared<DeviceCommands>(_store, *tables);
    _deviceRoutes[{"POST", "/relay"}] = Route{false, [this, tables, commands](Call& call) -> json {
        const json& envelope = call.params;
        if (text(envelope, "protocol", true, 16) != "ROROZEDA2")
            throw Refusal(kBadParameter, "\"protocol\" must be ROROZEDA2");
        const std::string serial = text(envelope, "sn", false, 64);
        const std::string ip = text(envelope, "ip", false, 64);
        checkPort(envelope);
        const std::string user = text(envelope, "user", false, 64);
        const std::string password = text(envelope, "password", false, 128);
        const std::string commandText = text(envelope, "data", true, kCommandTextLimit);
        if (commandText.size() > SoundCommands::kCommandTextLimit &&
            commandText.size() > SoundCommands::commandTextLimit(json::parse(commandText, nullptr, false)))
            throw Refusal(kBadParameter, "\"data\" is too long");
        if (serial.empty() && ip.empty()) throw Refusal(kBadParameter, "the envelope names no device");

        std::string found = serial;
        std::optional<DeviceRow> device;
        if (found.empty() && ip == kHotspotAddress) {
            // The hotspot address is whatever camera answers on the phone's network, which the relay address names.
            const auto camera = _world ? hotspotCamera(_store, *_world, call.request.get_param_value("wifi")) : std::nullopt;
            if (!camera) return unreached(kRelayDeviceUnreachable, "no device answers there");
            if (!camera->inStore) return hotspotAnswer(camera->row, user, password, commandText, *tables, *commands);
            device = camera->row;
        } else {
            if (found.empty()) {
                const auto rows = _store.query("SELECT serial FROM devices WHERE ip = ?", {ip});
                if (!rows.empty()) found = Store::text(rows[0], 0);
            }
            if (!found.empty()) device = tables->device(found);
        }
        if (!device || device->accessProtocol != "ROROZEDA2")
            return unreached(kRelayDeviceUnreachable, "no device answers there");
        const DeviceFaults faults = _devices ? _devices->faults(device->serial) : DeviceFaults();
        if (!device->online || faults.offline) return unreached(kRelayDeviceUnreachable, "the device is offline");
        if (faults.timeout) return unreached(kRelayDeviceSilent, "the device did not answer");

        const json command = json::parse(commandText, nullptr, false);
        json answer;
        // Guesses count for the device and client as on its stream port; while the client is backed off nothing
        // is looked at.
        const std::string& client = call.request.remote_addr;
        const bool backedOff = _devices && _devices->loginBackedOff(device->serial, client);
        // A share's receiver logs in with its share's login; its right login does not clear the count of guesses.
        const auto share = !backedOff && user == device->user ? ShareStore::loginOf(_store, device->serial, password)
                                                              : std::nullopt;
        // So does an installer with its remote-operation grant's login, while the grant lasts.
        const bool granted = !backedOff && !share && user == device->user &&
                             RemoteOperationStore::loginOf(_store, device->serial, password).has_value();
        const bool loginRight =
            !backedOff && (share || granted || commands->loginMatches(device->serial, user, password));
        if (_devices && !backedOff && !share && !granted) _devices->loginChecked(device->serial, client, loginRight);
        if (faults.wrongPassword || !loginRight) {
            answer = DeviceCommands::refusal(command, kCommandWrongLogin,
                                             backedOff ? "too many wrong logins: try again later" : "wrong user or password");
        } else if (share && !DeviceCommands::receiverMay(command, share->permission)) {
            answer = DeviceCommands::refusal(command, kCommandNotPermitted, "the share does not let its receiver send this");
        } else if (const int channel = DeviceCommands::channelOfCommand(*device, command); channel < 0) {
            answer = DeviceCommands::refusal(command, kCommandInvalidParams, "Invalid params");
        } else if (!tables->channel(device->serial, channel).online) {
            answer = DeviceCommands::refusal(command, kCommandDeviceOffline, "the channel is offline");
        } else {
            answer = commands->answer(*device, channel, command);
        }
        if (answer.is_object() && answer.contains(kSilentAnswer))
            return unreached(kRelayDeviceSilent, "the device did not answer");
        return ok(DeviceCommands::replyData(answer));
    }};
}

}  // namespace LocalCloud
