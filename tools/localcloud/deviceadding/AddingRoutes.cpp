// Device adding: the protocol query before adding, binding a device of the simulated world to the account,
// the batch query of a LAN search's serials, and the world's control call for tests.
#include <cctype>
#include <memory>

#include "Secrets.h"
#include "CameraSenses.h"
#include "WorldDevices.h"
#include "deviceservice/DeviceServiceMembers.h"

namespace LocalCloud {

namespace {

constexpr long long kAddedAlreadyCode = 3001;
constexpr long long kBoundToYouCode = 3002;
constexpr long long kUnknownDeviceCode = 3003;
constexpr long long kWrongValidateCode = 3005;
constexpr long long kBoundToOtherCode = 3048;

// A serial as labels print it: 1 to 64 letters and digits.
std::string serialOf(const json& params) {
    const auto found = params.find("deviceSn");
    if (found == params.end() || !found->is_string()) throw Refusal(kBadParameter, "\"deviceSn\" must be a text");
    const std::string serial = found->get<std::string>();
    if (serial.empty() || serial.size() > 64) throw Refusal(kBadParameter, "\"deviceSn\" is empty or too long");
    for (unsigned char c : serial)
        if (!std::isalnum(c)) throw Refusal(kBadParameter, "\"deviceSn\" holds other than letters and digits");
    return serial;
}

json protocolJson(const std::string& serial, const std::string& state, const std::string& protocol,
                  const std::string& type, int channels) {
    return {{"deviceSn", serial}, {"deviceState", state}, {"accessProtocol", protocol}, {"deviceType", type},
            {"channelCount", channels}};
}

}  // namespace

bool Service::prepareWorld(std::string* error) {
    if (!_world) _world = std::make_shared<WorldDevices>(_store, _signingKey);
    if (_devices) _devices->lan().setWorld(_world);
    static const std::string kSeeded = "world_devices_seeded";
    if (!_store.query("SELECT 1 FROM meta WHERE key = ?", {kSeeded}).empty()) return true;
    for (const WorldDevice& device : kSeededWorldDevices) {
        if (DeviceServiceStore(_store).device(device.serial)) continue;
        const auto code = _settings.worldDeviceCodes.find(device.serial);
        const auto password = _settings.worldDevicePasswords.find(device.serial);
        if (!_world->put(device, code == _settings.worldDeviceCodes.end() ? "" : code->second,
                         password == _settings.worldDevicePasswords.end() ? "" : password->second, error))
            return false;
    }
    if (_store.execute("INSERT INTO meta (key, value) VALUES (?, '1')", {kSeeded}) != 1)
        return *error = "cannot mark the world devices seeded", false;
    return true;
}

void Service::addAddingRoutes(const std::shared_ptr<DeviceServiceStore>& tables) {
    const auto onDevice = [&](const std::string& path, Handler handler) { device("POST", path, std::move(handler)); };
    if (!_world) _world = std::make_shared<WorldDevices>(_store, _signingKey);
    const auto world = _world;

    onDevice("/v1/udms/device/get_device_protocol", TABLE {
        const std::string serial = serialOf(call.params);
        if (const auto bound = tables->device(serial)) {
            if (bound->ownerId == call.accountId) REFUSE(kBoundToYouCode, "the device is bound to this account");
            REFUSE(kBoundToOtherCode, "the device is bound to another account");
        }
        world->askedAbout(serial);
        const auto found = world->find(serial);
        if (!found) REFUSE(kUnknownDeviceCode, "no such device");
        return ok(protocolJson(serial, found->state, found->accessProtocol, found->deviceType, found->channels));
    });

    onDevice("/v1/udms/device/add", TABLE {
        const std::string serial = serialOf(call.params);
        const std::string protocol = text(call.params, "accessProtocol", true, 16);
        if (protocol != "PUBLICCLOUD" && protocol != "REDERIRE1" && protocol != "ROROZEDA2" && protocol != "GB")
            throw Refusal(kBadParameter, "\"accessProtocol\" is not a known protocol");
        if (call.params.contains("ct") && !call.params["ct"].is_number_integer())
            throw Refusal(kBadParameter, "\"ct\" must be a number");
        const std::string code = text(call.params, "validateCode", false, 64);
        std::string user = text(call.params, "deviceUser", false, 64);
        const std::string password = text(call.params, "devicePassword", false, 256);
        if (const auto bound = tables->device(serial)) {
            if (bound->ownerId == call.accountId) REFUSE(kAddedAlreadyCode, "the device is added already");
            REFUSE(kBoundToOtherCode, "the device is bound to another account");
        }
        const auto found = world->find(serial);
        if (!found || found->state == "UNREGISTERED") REFUSE(kUnknownDeviceCode, "no such device");
        if (found->state != "ONLINE") REFUSE(kDeviceOfflineCode, "the device is offline");
        // Whoever binds a device proves they hold it: a cloud device by its label's code, any other by its own
        // password, the one its stream port takes. A wrong proof and a client locked out of the device after too
        // many both answer 3005, the add's one answer for a device that did not take what was given.
        const bool byCode = protocol == "PUBLICCLOUD" || protocol == "GB";
        const auto proof = byCode ? world->proveByCode(serial, code, call.request.remote_addr)
                                  : world->proveByPassword(serial, password, call.request.remote_addr);
        if (proof == WorldDevices::Proof::Locked) REFUSE(kWrongValidateCode, "too many wrong tries: try again later");
        if (proof != WorldDevices::Proof::Right)
            REFUSE(kWrongValidateCode, byCode ? "wrong verification code" : "wrong device password");
        if (user.empty()) user = "admin";
        if (!_devices) REFUSE(500, "no device store");
        // A cloud device's stream login is the service's own; the device takes it with the binding.
        const std::string login = byCode ? randomPassword(20) : password;
        DeviceRecord record{serial, found->name, found->deviceType, found->accessProtocol, user, found->channels,
                            true, ""};
        std::string failure;
        // The device store keeps its own transaction; a later step that fails takes the binding back.
        if (!_devices->storeDevice(call.accountId, record, login.empty() ? randomPassword(20) : login, &failure))
            REFUSE(500, failure);
        // What the device itself takes is its own password (none while factory-fresh), whatever was typed.
        const bool bound = (byCode || _store.execute("UPDATE devices SET password_hash = ? WHERE serial = ?",
                                                     {world->passwordHash(serial), serial}) == 1) &&
                           world->keepLogin(serial, user, login);
        if (!bound) {
            tables->forgetDevice(serial);
            _store.execute("DELETE FROM devices WHERE serial = ?", {serial});
            REFUSE(500, "cannot bind the device");
        }
        if (byCode) world->activate(serial, login);
        return ok({{"deviceSn", serial}});
    });

    onDevice("/v1/udms/device/batch_query_device_protocol", TABLE {
        // A LAN pass asks for every device the phone found on its network at once: as many as one search reply
        // may hold (4096), more than the service's other lists.
        constexpr size_t kPassLimit = 4096;
        std::vector<std::string> serials;
        const auto asked = call.params.find("deviceSns");
        if (asked != call.params.end() && asked->is_array()) {
            if (asked->size() > kPassLimit) throw Refusal(kBadParameter, "\"deviceSns\" is too long");
            for (const auto& item : *asked) {
                if (!item.is_string()) throw Refusal(kBadParameter, "\"deviceSns\" must hold texts");
                serials.push_back(item.get<std::string>());
            }
        } else {
            serials = texts(call.params, "deviceSns");
        }
        json list = json::array();
        for (const auto& serial : serials) {
            if (serial.size() > 64) throw Refusal(kBadParameter, "a serial is too long");
            if (const auto bound = tables->device(serial)) {
                list.push_back(protocolJson(serial, bound->online ? "ONLINE" : "OFFLINE", bound->accessProtocol,
                                            bound->deviceType, bound->channels));
            } else if (const auto found = world->find(serial)) {
                list.push_back(protocolJson(serial, found->state, found->accessProtocol, found->deviceType,
                                            found->channels));
            }
        }
        return ok(list);
    });
}

// A world device a test places (test mode only): {"serial", "name", "accessProtocol", "deviceType", "channels",
// "state", "ct", "ip", "wifi", "activated", "verificationCode", "password"}.
json Service::worldControl(const json& params) {
    WorldDevice device;
    device.serial = text(params, "serial", true, 64);
    device.name = text(params, "name", false, 64);
    device.accessProtocol = text(params, "accessProtocol", false, 16);
    if (device.accessProtocol.empty()) device.accessProtocol = "PUBLICCLOUD";
    device.deviceType = text(params, "deviceType", false, 8);
    if (device.deviceType.empty()) device.deviceType = "IPC";
    device.channels = int(std::clamp(integer(params, "channels", 1), -1ll, 1000ll));
    device.state = text(params, "state", false, 16);
    if (device.state.empty()) device.state = "ONLINE";
    device.ct = integer(params, "ct", 0);
    device.ip = text(params, "ip", false, 64);
    device.wifi = text(params, "wifi", false, 64);
    device.activated = !params.contains("activated") || params["activated"] == true;
    std::string failure;
    if (!_world->put(device, text(params, "verificationCode", false, 64), text(params, "password", false, 256), &failure))
        throw Refusal(kBadParameter, failure);
    return ok();
}

// A camera in set-up mode told a network (test mode only): {"serial", "name", "password"} joins when the network
// takes the password; {"serial", "code": a QR text its lens read} joins the network the code names;
// {"serial", "joinAfter": N} scripts its delay. Answers {"joining": bool}.
json Service::worldJoinControl(const json& params) {
    const std::string serial = text(params, "serial", true, 64);
    if (params.contains("code")) {
        const auto told = readProvisioningCode(text(params, "code", false, 4096), provisioningKey());
        return ok({{"joining", told && _world->joinNetwork(serial, told->name, told->password)}});
    }
    if (params.contains("joinAfter")) {
        if (!_world->setJoinAfter(serial, int(std::clamp(integer(params, "joinAfter", 2), 0ll, 1000ll))))
            throw Refusal(500, "cannot keep the delay");
        if (!params.contains("name")) return ok({{"joining", false}});
    }
    const bool joining = _world->joinNetwork(serial, text(params, "name", true, 64), text(params, "password", false, 64));
    return ok({{"joining", joining}});
}

// How the devices of one network answer (test mode only): {"wifi", "silent", "duplicates", "replies",
// "repeats", "malformed", "activation" ("", "refuse", "silent", "foreign")}.
json Service::lanControl(const json& params) {
    if (!_devices) throw Refusal(500, "no device port");
    LanScript script;
    const std::string network = text(params, "wifi", true, 64);
    script.silent = params.contains("silent") && params["silent"] == true;
    script.duplicates = params.contains("duplicates") && params["duplicates"] == true;
    script.malformed = params.contains("malformed") && params["malformed"] == true;
    script.replies = int(std::clamp(integer(params, "replies", 1), 1ll, 16ll));
    script.repeats = int(std::clamp(integer(params, "repeats", 0), 0ll, 5000ll));
    script.activation = text(params, "activation", false, 16);
    if (!script.activation.empty() && script.activation != "refuse" && script.activation != "silent" &&
        script.activation != "foreign")
        throw Refusal(kBadParameter, "\"activation\" is not refuse, silent or foreign");
    _devices->lan().setScript(network, script);
    return ok();
}

// How one device answers an activation (test mode only): {"serial", "answer" ("", "silent", "late",
// "duplicate", "foreign"), "errorcode" (optional: a refusal with that code)}.
json Service::lanDeviceControl(const json& params) {
    if (!_devices) throw Refusal(500, "no device port");
    const std::string serial = text(params, "serial", true, 64);
    LanDeviceAnswer answer;
    answer.answer = text(params, "answer", false, 16);
    if (!answer.answer.empty() && answer.answer != "silent" && answer.answer != "late" &&
        answer.answer != "duplicate" && answer.answer != "foreign")
        throw Refusal(kBadParameter, "\"answer\" is not silent, late, duplicate or foreign");
    if (params.contains("errorcode")) {
        if (!params["errorcode"].is_number_integer()) throw Refusal(kBadParameter, "\"errorcode\" is not a whole number");
        answer.errorcode = int(std::clamp(params["errorcode"].get<long long>(), -1'000'000ll, 1'000'000ll));
    }
    _devices->lan().setDeviceAnswer(serial, answer);
    return ok();
}

// Many factory-fresh cameras on one network at once (test mode only): {"wifi", "serials": [texts]}, each a
// second-generation camera with an address of its own; at most 1000.
json Service::lanCrowdControl(const json& params) {
    const std::string network = text(params, "wifi", true, 64);
    const auto found = params.find("serials");
    if (found == params.end() || !found->is_array()) throw Refusal(kBadParameter, "\"serials\" is not a list");
    if (found->size() > 1000) throw Refusal(kBadParameter, "too many serials");
    // Addresses follow those of the devices already there.
    int index = int(_world->onNetwork(network).size());
    const int first = index;
    for (const json& serial : *found) {
        if (!serial.is_string() || serial.get<std::string>().empty() || serial.get<std::string>().size() > 64)
            throw Refusal(kBadParameter, "a serial is not a text of 1 to 64 characters");
        WorldDevice device;
        device.serial = serial.get<std::string>();
        device.name = "Camera " + device.serial;
        device.accessProtocol = "ROROZEDA2";
        device.deviceType = "IPC";
        device.state = "ONLINE";
        device.ip = "192.168." + std::to_string(20 + index / 250) + "." + std::to_string(2 + index % 250);
        device.wifi = network;
        device.activated = false;
        ++index;
        std::string failure;
        if (!_world->put(device, "", "", &failure)) throw Refusal(kBadParameter, failure);
    }
    return ok({{"placed", index - first}});
}

}  // namespace LocalCloud
