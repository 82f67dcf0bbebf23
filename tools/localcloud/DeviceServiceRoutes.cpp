// The device service's request tables: home and scenes, device changes and settings, messages, sharing,
// live and playback addresses, cloud storage, installer speed test and the protocol query before adding.
// Every path but the three start-up ones needs a session; a device (or channel) the account neither owns
// nor has been shared is refused with 3007, whatever the operation.
#include <algorithm>
#include <chrono>
#include <memory>
#include <set>

#include "DeviceCommands.h"
#include "DeviceServiceStore.h"
#include "Members.h"
#include "Secrets.h"
#include "Service.h"
#include "StoredSettings.h"
#include "PanTilt.h"

namespace LocalCloud {

namespace {

using json = nlohmann::json;

constexpr long long kDeviceOfflineCode = 3004;
constexpr long long kNotYoursCode = 3007;
constexpr long long kSharedAlreadyCode = 3008;
constexpr double kShareCodeLifetime = 600;
constexpr size_t kListLimit = 256;
constexpr long long kSceneLimitCode = 3030;
constexpr long long kSceneLimit = 100;
constexpr size_t kSceneNameCharacters = 10;

double secondsNow() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// A list member of objects (or, with texts, of texts), bounded; missing is empty unless required.
json listOf(const json& params, const char* name, bool required) {
    const auto found = params.find(name);
    if (found == params.end() || found->is_null()) {
        if (required) throw Refusal(kBadParameter, std::string("\"") + name + "\" is missing");
        return json::array();
    }
    if (!found->is_array()) throw Refusal(kBadParameter, std::string("\"") + name + "\" must be a list");
    if (found->size() > kListLimit) throw Refusal(kBadParameter, std::string("\"") + name + "\" is too long");
    return *found;
}

json objectAt(const json& item, const char* listName) {
    if (!item.is_object()) throw Refusal(kBadParameter, std::string("\"") + listName + "\" must hold objects");
    return item;
}

// A member that callers send as a text or as a number, read as its text.
std::string textOrNumber(const json& params, const char* name, bool required) {
    const auto found = params.find(name);
    if (found != params.end() && found->is_number_integer()) return std::to_string(found->get<long long>());
    return text(params, name, required, 64);
}

bool truth(const json& params, const char* name) {
    const auto found = params.find(name);
    if (found == params.end() || found->is_null()) throw Refusal(kBadParameter, std::string("\"") + name + "\" is missing");
    if (found->is_boolean()) return found->get<bool>();
    if (found->is_number_integer()) return found->get<long long>() != 0;
    if (found->is_string()) {
        const std::string value = found->get<std::string>();
        if (value == "true" || value == "1") return true;
        if (value == "false" || value == "0") return false;
    }
    throw Refusal(kBadParameter, std::string("\"") + name + "\" must be true or false");
}

std::vector<std::string> texts(const json& params, const char* name) {
    std::vector<std::string> out;
    const auto found = params.find(name);
    if (found != params.end() && found->is_string()) {
        if (!found->get<std::string>().empty()) out.push_back(found->get<std::string>());
        return out;
    }
    for (const auto& item : listOf(params, name, false)) {
        if (!item.is_string() && !item.is_number_integer())
            throw Refusal(kBadParameter, std::string("\"") + name + "\" must hold texts");
        out.push_back(item.is_string() ? item.get<std::string>() : std::to_string(item.get<long long>()));
    }
    return out;
}

std::vector<long long> ids(const json& params, const char* name) {
    std::vector<long long> out;
    for (const auto& item : listOf(params, name, true)) {
        json holder{{"id", item}};
        out.push_back(integer(holder, "id", 0));
    }
    return out;
}

// A scene name: 1 to 10 characters once trimmed, no control characters; else 1001.
std::string sceneName(const json& params, bool required) {
    std::string name = text(params, "sceneName", required, 64);
    if (!required && name.empty()) return name;
    const auto first = name.find_first_not_of(" \t\r\n");
    const auto last = name.find_last_not_of(" \t\r\n");
    name = first == std::string::npos ? std::string() : name.substr(first, last - first + 1);
    size_t characters = 0;
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7f) throw Refusal(kBadParameter, "\"sceneName\" holds a control character");
        if ((c & 0xc0) != 0x80) ++characters;
    }
    if (characters == 0) throw Refusal(kBadParameter, "\"sceneName\" is empty");
    if (characters > kSceneNameCharacters) throw Refusal(kBadParameter, "\"sceneName\" is longer than 10 characters");
    return name;
}

// The device the request names, when the account may reach it (owners only, when asked).
DeviceRow reachable(DeviceServiceStore& tables, long long accountId, const json& params, bool ownerOnly,
                    DeviceAccess* how = nullptr) {
    const std::string serial = text(params, "deviceSn", true, 64);
    const DeviceAccess access = tables.access(accountId, serial);
    if (access == DeviceAccess::None || (ownerOnly && access != DeviceAccess::Owner))
        throw Refusal(kNotYoursCode, "the device is not this account's");
    const auto found = tables.device(serial);
    if (!found) throw Refusal(kNotYoursCode, "the device is not this account's");
    if (how) *how = access;
    return *found;
}

int channelOf(const json& params, const DeviceRow& device, const char* name = "channelId") {
    const long long channel = integer(params, name, 0);
    if (channel < 0 || channel >= device.channels) throw Refusal(kBadParameter, "no such channel");
    return int(channel);
}

std::string monthMask(int days, int seed) {
    std::string mask;
    for (int day = 0; day < days; ++day) mask.push_back((day * 7 + seed) % 3 ? '1' : '0');
    return mask;
}

}  // namespace

#define TABLE [=, this]([[maybe_unused]] Call& call) -> json
#define REFUSE(code, message) return reply(code, message)

void Service::addDeviceServiceRoutes() {
    const auto tables = std::make_shared<DeviceServiceStore>(_store);
    const auto onDevice = [&](const std::string& path, Handler handler) { device("POST", path, std::move(handler)); };
    const auto beforeSignIn = [&](const std::string& path, Handler handler) {
        _deviceRoutes[{"POST", path}] = Route{false, std::move(handler)};
    };
    // A channel setting: the get path answers it (or its fallback), the set path stores the named members.
    const auto channelSetting = [&](const std::string& getPath, const std::string& setPath, const std::string& key,
                                    std::vector<std::string> members, json fallback, bool ownerOnly) {
        onDevice(getPath, [this, tables, key, fallback](Call& call) -> json {
            const DeviceRow device = reachable(*tables, call.accountId, call.params, false);
            return ok(tables->setting(device.serial, channelOf(call.params, device), key, fallback));
        });
        if (setPath.empty()) return;
        onDevice(setPath, [this, tables, key, members, fallback, ownerOnly](Call& call) -> json {
            const DeviceRow device = reachable(*tables, call.accountId, call.params, ownerOnly);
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
    // The stream password of a device the settings file holds (the demo and seeded devices and those it lists)
    // or a test stored; the store keeps only hashes, so any other device's is unknown here.
    const auto streamPassword = [this](const std::string& serial) {
        for (const auto* kept : {&_settings.demoDevicePasswords, &_settings.seededDevicePasswords})
            if (const auto found = kept->find(serial); found != kept->end()) return found->second;
        for (const auto& listed : _settings.devices)
            if (listed.serial == serial) return listed.password;
        std::lock_guard added(_addedPasswordsMutex);
        const auto found = _addedPasswords.find(serial);
        return found == _addedPasswords.end() ? std::string() : found->second;
    };
    const auto connectInfo = [this, streamPassword](const DeviceRow& device, int channel, long long stream) {
        return json{{"code", device.online ? kSuccess : kDeviceOfflineCode},
                    {"msg", device.online ? "success" : "the device is offline"},
                    {"deviceSn", device.serial},
                    {"sn", device.serial},  // the player's hello names the device by it
                    {"channelId", channel},
                    {"streamId", stream},
                    {"ip", "127.0.0.1"},
                    {"port", _devicePort},
                    {"user", device.user},
                    {"password", streamPassword(device.serial)},
                    {"protocol", device.accessProtocol},
                    {"channel_count", device.channels}};
    };
    const auto sceneOf = [tables, this](long long accountId, const json& params) {
        const long long scene = integer(params, "sceneId", 0);
        if (_store.query("SELECT 1 FROM scenes WHERE id = ? AND account_id = ?", {scene, accountId}).empty())
            throw Refusal(kNotFound, "no such scene");
        return scene;
    };
    // The channels of a scene request, each checked before anything is stored.
    const auto sceneChannels = [tables](long long accountId, const json& params) {
        std::vector<std::pair<std::string, int>> channels;
        for (const auto& item : listOf(params, "devices", false)) {
            const json entry = objectAt(item, "devices");
            const DeviceRow device = reachable(*tables, accountId, entry, false);
            channels.emplace_back(device.serial, channelOf(entry, device));
        }
        return channels;
    };
    const auto sceneJson = [this](const Store::Row& row) {
        const long long id = Store::integer(row, 0);
        const auto count = _store.query("SELECT COUNT(*) FROM scene_channels WHERE scene_id = ?", {id});
        return json{{"sceneId", std::to_string(id)},
                    {"sceneName", Store::text(row, 1)},
                    {"sort", std::to_string(Store::integer(row, 2))},
                    {"channelNum", std::to_string(Store::integer(count[0], 0))}};
    };

    // -- Scenes --
    onDevice("/v1/udms/scene/list", TABLE {
        json scenes = json::array();
        for (const auto& row : _store.query("SELECT id, name, sort FROM scenes WHERE account_id = ? ORDER BY sort, id",
                                            {call.accountId}))
            scenes.push_back(sceneJson(row));
        return ok(scenes);
    });
    for (const bool adding : {true, false}) {
        onDevice(adding ? "/v1/udms/scene/add" : "/v1/udms/scene/update", [=, this](Call& call) -> json {
            const long long existing = adding ? 0 : sceneOf(call.accountId, call.params);
            const std::string name = sceneName(call.params, adding);
            if (adding && Store::integer(_store.query("SELECT COUNT(*) FROM scenes WHERE account_id = ?",
                                                      {call.accountId})[0], 0) >= kSceneLimit)
                REFUSE(kSceneLimitCode, "an account holds at most 100 scenes");
            const bool replacesChannels = adding || call.params.contains("devices");
            const auto channels = sceneChannels(call.accountId, call.params);
            long long scene = existing;
            const bool stored = _store.transaction([&] {
                if (adding) {
                    const auto last = _store.query("SELECT COALESCE(MAX(sort), 0) + 1 FROM scenes WHERE account_id = ?",
                                                   {call.accountId});
                    if (_store.execute("INSERT INTO scenes (account_id, name, sort) VALUES (?, ?, ?)",
                                       {call.accountId, name, Store::integer(last[0], 0)}) != 1)
                        return false;
                    scene = Store::integer(_store.query("SELECT last_insert_rowid()")[0], 0);
                } else if (!name.empty() && _store.execute("UPDATE scenes SET name = ? WHERE id = ?", {name, scene}) != 1) {
                    return false;
                }
                if (replacesChannels) {
                    _store.execute("DELETE FROM scene_channels WHERE scene_id = ?", {scene});
                    for (const auto& [serial, channel] : channels)
                        if (_store.execute("INSERT OR IGNORE INTO scene_channels (scene_id, serial, channel) VALUES (?, "
                                           "?, ?)",
                                           {scene, serial, (long long)channel}) < 0)
                            return false;
                }
                return true;
            });
            if (!stored) REFUSE(500, "cannot store the scene");
            return ok({{"sceneId", std::to_string(scene)}});
        });
    }
    onDevice("/v1/udms/scene/channel_list", TABLE {
        const long long scene = sceneOf(call.accountId, call.params);
        json channels = json::array();
        for (const auto& row : _store.query("SELECT serial, channel FROM scene_channels WHERE scene_id = ? ORDER BY "
                                            "rowid",
                                            {scene})) {
            const std::string serial = Store::text(row, 0);
            const auto device = tables->device(serial);
            // A channel whose device went away or is no longer shared drops out of the scene's list.
            if (!device || tables->access(call.accountId, serial) == DeviceAccess::None) continue;
            const int channel = int(Store::integer(row, 1));
            if (channel < device->channels) channels.push_back(tables->channelJson(*device, channel));
        }
        return ok({{"channelList", channels}});
    });
    onDevice("/v1/udms/scene/delete", TABLE {
        const long long scene = sceneOf(call.accountId, call.params);
        const bool deleted = _store.transaction([&] {
            return _store.execute("DELETE FROM scene_channels WHERE scene_id = ?", {scene}) >= 0 &&
                   _store.execute("DELETE FROM scenes WHERE id = ?", {scene}) == 1;
        });
        if (!deleted) REFUSE(500, "cannot delete the scene");
        return ok();
    });
    onDevice("/v1/udms/scene/order", TABLE {
        std::vector<std::pair<long long, long long>> order;
        for (const auto& item : listOf(call.params, "scenes", true)) {
            const json entry = objectAt(item, "scenes");
            const long long sort = integer(entry, "sort", -1);
            if (sort < 0) throw Refusal(kBadParameter, "\"sort\" must be a whole number from 0");
            order.emplace_back(sceneOf(call.accountId, entry), sort);
        }
        const bool sorted = _store.transaction([&] {
            for (const auto& [scene, sort] : order)
                if (_store.execute("UPDATE scenes SET sort = ? WHERE id = ?", {sort, scene}) != 1) return false;
            return true;
        });
        if (!sorted) REFUSE(500, "cannot store the order");
        return ok();
    });
    onDevice("/v1/udms/scene/device_list", TABLE {
        const DeviceRow device = reachable(*tables, call.accountId, call.params, false);
        const int channel = channelOf(call.params, device);
        json scenes = json::array();
        for (const auto& row : _store.query("SELECT id, name, sort FROM scenes WHERE account_id = ? ORDER BY sort, id",
                                            {call.accountId})) {
            json scene = sceneJson(row);
            const bool belongs = !_store.query("SELECT 1 FROM scene_channels WHERE scene_id = ? AND serial = ? AND "
                                               "channel = ?",
                                               {Store::integer(row, 0), device.serial, (long long)channel})
                                      .empty();
            scene["belongStatus"] = belongs ? "BELONG" : "NOT_BELONG";
            scenes.push_back(scene);
        }
        return ok(scenes);
    });
    onDevice("/v1/udms/scene/add_device_scenes", TABLE {
        const DeviceRow device = reachable(*tables, call.accountId, call.params, false);
        const long long channel = channelOf(call.params, device);
        std::vector<std::pair<long long, bool>> changes;
        for (const auto& item : listOf(call.params, "scenes", true)) {
            const json entry = objectAt(item, "scenes");
            const std::string action = text(entry, "action", true, 16);
            if (action != "ADD" && action != "REMOVE") throw Refusal(kBadParameter, "\"action\" must be ADD or REMOVE");
            changes.emplace_back(sceneOf(call.accountId, entry), action == "ADD");
        }
        const bool changed = _store.transaction([&] {
            for (const auto& [scene, add] : changes)
                if (_store.execute(add ? "INSERT OR IGNORE INTO scene_channels (scene_id, serial, channel) VALUES (?, ?, ?)"
                                       : "DELETE FROM scene_channels WHERE scene_id = ? AND serial = ? AND channel = ?",
                                   {scene, device.serial, channel}) < 0)
                    return false;
            return true;
        });
        if (!changed) REFUSE(500, "cannot store the scenes of the device");
        return ok();
    });

    // -- Devices --
    onDevice("/v1/udms/device/list", TABLE {
        json list = json::array();
        for (const auto& [device, access] : tables->devicesOf(call.accountId))
            list.push_back(tables->deviceJson(device, access, streamPassword(device.serial)));
        return ok({{"deviceList", list}});
    });
    onDevice("/v1/udms/device/add", TABLE {
        const std::string serial = text(call.params, "deviceSn", true, 64);
        const std::string protocol = text(call.params, "accessProtocol", true, 16);
        std::string user = text(call.params, "deviceUser", false, 64);
        std::string password = text(call.params, "devicePassword", false, 256);
        if (protocol == "PUBLICCLOUD") {
            // The verification code is checked when the device itself calls in; its stream login stays the service's.
            text(call.params, "validateCode", false, 64);
            text(call.params, "ct", false, 64);
            password = randomPassword(20);
        }
        if (user.empty()) user = "admin";
        if (const auto found = tables->device(serial)) {
            if (found->ownerId != call.accountId) REFUSE(kNotYoursCode, "the device is bound to another account");
            REFUSE(kSharedAlreadyCode, "the device is added already");
        }
        if (!_devices) REFUSE(500, "no device store");
        DeviceRecord record{serial, serial, "IPC", protocol, user, 1, true, ""};
        std::string failure;
        if (!_devices->storeDevice(call.accountId, record, password, &failure)) throw Refusal(kBadParameter, failure);
        return ok({{"deviceSn", serial}});
    });
    onDevice("/v1/udms/device/del_devices", TABLE {
        std::vector<std::pair<std::string, DeviceAccess>> chosen;
        for (const auto& item : listOf(call.params, "devices", true)) {
            DeviceAccess how = DeviceAccess::None;
            chosen.emplace_back(reachable(*tables, call.accountId, objectAt(item, "devices"), false, &how).serial, how);
        }
        const bool done = _store.transaction([&] {
            for (const auto& [serial, how] : chosen) {
                if (how == DeviceAccess::Shared) {
                    // One shared to the account goes from its list only; the owner keeps it.
                    _store.execute("DELETE FROM shares WHERE serial = ? AND receiver_id = ?", {serial, call.accountId});
                    continue;
                }
                tables->forgetDevice(serial);
                if (_store.execute("DELETE FROM devices WHERE serial = ?", {serial}) != 1) return false;
            }
            return true;
        });
        if (!done) REFUSE(500, "cannot delete the devices");
        return ok();
    });
    onDevice("/v1/udms/device/edit_device_name", TABLE {
        const DeviceRow device = reachable(*tables, call.accountId, call.params, true);
        const std::string name = text(call.params, "deviceName", true, 64);
        _store.execute("UPDATE devices SET name = ? WHERE serial = ?", {name, device.serial});
        return ok();
    });
    // What the application tells the service after it changed a first-generation device itself: the name is
    // kept; the login stays what the device holds (its row is the device's own state, changed by its packets),
    // so the user and password are only checked for shape.
    onDevice("/v1/udms/device/edit_device_qmv", TABLE {
        const DeviceRow device = reachable(*tables, call.accountId, call.params, true);
        const std::string name = text(call.params, "deviceName", false, 64);
        text(call.params, "deviceUser", false, 64);
        text(call.params, "devicePwd", false, 256);
        if (!name.empty()) _store.execute("UPDATE devices SET name = ? WHERE serial = ?", {name, device.serial});
        return ok();
    });
    onDevice("/v1/udms/device/edit_qmv_channel_name", TABLE {
        const DeviceRow device = reachable(*tables, call.accountId, call.params, true);
        const int channel = channelOf(call.params, device);
        const std::string name = text(call.params, "channelName", true, 64);
        if (!tables->renameChannel(device.serial, channel, name)) REFUSE(500, "cannot store the name");
        return ok();
    });
    channelSetting("/v1/udms/device/privacy_hide_get_param", "/v1/udms/device/privacy_hide_set_param", "privacy",
                   {"enable"}, {{"enable", false}}, false);
    channelSetting("/v1/udms/device/get_audio_param", "/v1/udms/device/set_audio_param", "audio", {"enable"},
                   {{"enable", true}}, false);
    channelSetting("/v1/udms/device/media/get_record_model", "/v1/udms/device/media/set_record_model", "record",
                   {"type", "time"}, {{"type", "ALL_DAY"}, {"time", "60"}}, false);
    channelSetting("/v1/udms/device/get_screen_overturn", "/v1/udms/device/control_screen_overturn", "overturn",
                   {"overTurn", "rotation"}, {{"overTurn", false}, {"rotation", 0}}, false);
    channelSetting("/v1/udms/device/get_storage", "", "storage",
                   {}, {{"status", "NORMAL"}, {"totalSize", 30436}, {"usedSize", 12048}, {"freeSize", 18388}}, false);
    onDevice("/v1/udms/device/set_led_status", TABLE {
        const DeviceRow device = reachable(*tables, call.accountId, call.params, false);
        const int channel = channelOf(call.params, device);
        const std::string status = textOrNumber(call.params, "status", true);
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
    onDevice("/v1/udms/device/firmware/get_version", TABLE {
        const DeviceRow device = reachable(*tables, call.accountId, call.params, false);
        const json version = tables->setting(device.serial, -1, "firmware", json::object());
        const std::string current = version.value("currentVersion", "V1.2.0"), latest = version.value("latestVersion", "V1.3.0");
        return ok({{"deviceSn", device.serial}, {"currentVersion", current}, {"latestVersion", latest},
                   {"isNeedUpgrade", current != latest}, {"upgradeDesc", "Stability fixes."}});
    });
    onDevice("/v1/udms/device/firmware/upgrade_version", TABLE {
        const DeviceRow device = reachable(*tables, call.accountId, call.params, true);
        if (!device.online) REFUSE(kDeviceOfflineCode, "the device is offline");
        // The simulated upgrade is over at once: the next status query reports it done.
        tables->setSetting(device.serial, -1, "firmware", {{"currentVersion", "V1.3.0"}, {"latestVersion", "V1.3.0"}});
        return ok();
    });
    onDevice("/v1/udms/device/firmware/get_upgrade_status", TABLE {
        const DeviceRow device = reachable(*tables, call.accountId, call.params, false);
        const json version = tables->setting(device.serial, -1, "firmware", json::object());
        const bool done = version.value("currentVersion", "") == "V1.3.0";
        return ok({{"status", done ? "SUCCESS" : "INIT"}, {"progress", done ? 100 : 0}});
    });
    for (const char* path : {"/v1/udms/device/control_reboot", "/v1/udms/device/set_default_factory"}) {
        onDevice(path, TABLE {
            const DeviceRow device = reachable(*tables, call.accountId, call.params, true);
            if (call.params.contains("channelId")) channelOf(call.params, device);
            if (!device.online) REFUSE(kDeviceOfflineCode, "the device is offline");
            return ok();
        });
    }
    onDevice("/v1/udms/device/control_stream_snapshot", TABLE {
        const DeviceRow device = reachable(*tables, call.accountId, call.params, false);
        const int channel = channelOf(call.params, device);
        if (!device.online) REFUSE(kDeviceOfflineCode, "the device is offline");
        return ok({{"url", downloadURL("snapshot-" + device.serial + "-" + std::to_string(channel) + ".jpg")}});
    });
    // The device service relays a command to a cloud device that keeps its connection to it; a device it cannot
    // reach (offline, or not a cloud device) answers 3208 in the device's words, the service itself says 1000.
    const auto commands = std::make_shared<DeviceCommands>(_store, *tables);
    onDevice("/v1/udms/trans_cmd", [this, tables, commands](Call& call) -> json {
        const DeviceRow device = reachable(*tables, call.accountId, call.params, false);
        const int channel = channelOf(call.params, device);
        // The command comes as one-line JSON text, or (the reboot of an NVR channel) as the object itself.
        json command = call.params.value("data", json());
        if (command.is_string()) {
            if (command.get<std::string>().size() > 65536) throw Refusal(kBadParameter, "\"data\" is too long");
            command = json::parse(command.get<std::string>(), nullptr, false);
        }
        if (!command.is_object() || !command.contains("method") || !command["method"].is_string())
            throw Refusal(kBadParameter, "\"data\" must be a command {\"method\", \"param\"}");
        const DeviceFaults faults = _devices ? _devices->faults(device.serial) : DeviceFaults();
        json answer;
        if (device.accessProtocol != "PUBLICCLOUD" || !device.online || faults.offline)
            answer = DeviceCommands::refusal(command, kCommandDeviceOffline, "the device is offline");
        else if (!tables->channel(device.serial, channel).online)
            answer = DeviceCommands::refusal(command, kCommandDeviceOffline, "the channel is offline");
        else
            answer = commands->answer(device, channel, command);
        return ok(answer.dump(-1, ' ', false, json::error_handler_t::replace));
    });
    onDevice("/v1/ums/weather/get_by_district", TABLE {
        const std::string district = textOrNumber(call.params, "districtId", true);
        return ok({{"districtId", district}, {"weather", "Sunny"}, {"temperature", "18"}, {"humidity", "40"},
                   {"windDirection", "N"}, {"windPower", "2"}, {"updateTime", localTime()}});
    });
    account("POST", "/app/aa", true, TABLE {
        text(call.params, "aa", false, 32);
        text(call.params, "ff", false, 32);
        // aa version, bb download link, cc notes, dd "YES" when forced, ee size.
        return ok({{"aa", published("appVersion", "1.0.0")}, {"bb", published("appLink", "")},
                   {"cc", published("appNotes", "")}, {"dd", published("appForced", "NO")}, {"ee", published("appSize", "")}});
    });
    onDevice("/v1/udms/device/batch_query_device_protocol", TABLE {
        json list = json::array();
        for (const auto& serial : texts(call.params, "deviceSns")) {
            if (serial.size() > 64) throw Refusal(kBadParameter, "a serial is too long");
            const auto device = tables->device(serial);
            list.push_back({{"deviceSn", serial}, {"accessProtocol", device ? device->accessProtocol : "PUBLICCLOUD"}});
        }
        return ok(list);
    });
    onDevice("/v1/ums/service_centre/list", TABLE {
        const std::string app = text(call.params, "appType", false, 16);
        json items = json::array({{{"title", "Help"}, {"url", _baseURL + "/web/help"}},
                                  {{"title", "Privacy"}, {"url", _baseURL + "/web/privacy"}}});
        if (app == "IOS_ENGINEER") items.push_back({{"title", "Installer guide"}, {"url", _baseURL + "/web/help"}});
        return ok(items);
    });

    // -- Messages --
    const auto alarmsOf = [this, tables](long long accountId) {
        std::vector<json> list;
        for (const auto& row : _store.query(std::string("SELECT ") + DeviceServiceStore::alarmColumns() +
                                                " FROM alarm_messages WHERE account_id = ? ORDER BY id DESC",
                                            {accountId}))
            list.push_back(tables->alarmJson(row));
        return list;
    };
    onDevice("/v1/uac/msg/badges", TABLE {
        const auto alarms = _store.query("SELECT COUNT(*) FROM alarm_messages WHERE account_id = ? AND unread = 1",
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
                                             "AND unread = 1",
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
            const DeviceRow device = reachable(*tables, call.accountId, entry, false);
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
    const auto ownAlarm = [this, tables](long long accountId, const json& params) {
        const auto rows = _store.query(std::string("SELECT ") + DeviceServiceStore::alarmColumns() +
                                           " FROM alarm_messages WHERE account_id = ? AND uuid = ?",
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
        const DeviceRow device = reachable(*tables, call.accountId, call.params, false);
        const long long channel = channelOf(call.params, device);
        const auto rows = _store.query("SELECT COUNT(*) FROM alarm_messages WHERE account_id = ? AND serial = ? AND "
                                       "channel = ? AND unread = 1",
                                       {call.accountId, device.serial, channel});
        return ok({{"unreadCount", Store::integer(rows[0], 0)}});
    });
    onDevice("/v1/uac/alarm_msg/date_mask", TABLE {
        const DeviceRow device = reachable(*tables, call.accountId, call.params, false);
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
    const auto alarmOfChannel = [tables, ownAlarm](long long accountId, const json& params) {
        const DeviceRow device = reachable(*tables, accountId, params, false);
        channelOf(params, device);
        const json alarm = ownAlarm(accountId, params);
        if (alarm["deviceSn"] != device.serial) throw Refusal(kNotFound, "no such alarm message of the device");
        return std::make_pair(device, alarm);
    };
    onDevice("/v1/udms/device/cloudstorage/get_playback_url_by_alarm_uuid", TABLE {
        const auto [device, alarm] = alarmOfChannel(call.accountId, call.params);
        return ok({{"url", downloadURL("clip-" + alarm["alarmUuid"].get<std::string>() + ".mp4")},
                   {"startTime", alarm["alarmTime"]}, {"stopTime", alarm["stopTime"]}});
    });
    onDevice("/v1/udms/device/cloudstorage/get_image_url_by_alarm_uuid", TABLE {
        const auto [device, alarm] = alarmOfChannel(call.accountId, call.params);
        return ok({{"url", downloadURL("picture-" + alarm["alarmUuid"].get<std::string>() + ".jpg")},
                   {"encryptIv", ""}, {"workingKey", ""}});
    });
    onDevice("/v1/udms/device/media/get_playback_url_by_alarm_uuid", TABLE {
        const auto [device, alarm] = alarmOfChannel(call.accountId, call.params);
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
    onDevice("/v1/udms/device/details", TABLE {
        const DeviceRow device = reachable(*tables, call.accountId, call.params, false);
        const json listed = tables->deviceJson(device, tables->access(call.accountId, device.serial), "");
        return ok({{"deviceSn", device.serial}, {"deviceName", device.name}, {"onlineState", listed["onlineState"]},
                   {"deviceType", device.deviceType}, {"linkMode", 1}, {"bindTime", "2026-11-02 09:30:00"},
                   {"ability", listed["ability"]}, {"channelNum", device.channels}, {"ct", ""},
                   {"accessProtocol", device.accessProtocol}, {"deviceIp", device.ip},
                   {"devicePort", std::to_string(_devicePort)}, {"deviceUser", device.user}, {"devicePwd", ""},
                   {"weakPwd", "0"}, {"ownType", listed["ownType"]}});
    });
    onDevice("/v1/udms/device/channel_detail", TABLE {
        const DeviceRow device = reachable(*tables, call.accountId, call.params, false);
        json channels = json::array();
        for (int channel = 0; channel < device.channels; ++channel) channels.push_back(tables->channelJson(device, channel));
        return ok({{"deviceSn", device.serial}, {"channelList", channels}});
    });

    // -- Sharing --
    const auto shareJson = [this, tables](const Store::Row& row) {
        const auto device = tables->device(Store::text(row, 1));
        const auto name = [this](long long id) {
            const auto rows = _store.query("SELECT account FROM accounts WHERE id = ?", {id});
            return rows.empty() ? std::string() : Store::text(rows[0], 0);
        };
        return json{{"shareNumber", Store::text(row, 0)},   {"deviceSn", Store::text(row, 1)},
                    {"deviceName", device ? device->name : ""}, {"deviceType", device ? device->deviceType : ""},
                    {"account", name(Store::integer(row, 3))}, {"shareAccount", name(Store::integer(row, 2))},
                    {"permission", Store::text(row, 4)},       {"shareStatus", Store::text(row, 5)},
                    {"nickname", Store::text(row, 6)},         {"shareTime", Store::text(row, 7)}};
    };
    constexpr const char* kShareColumns =
        "SELECT share_number, serial, owner_id, receiver_id, permission, status, nickname, share_time FROM shares ";
    const auto sharesWhere = [this, shareJson](const std::string& condition, const std::vector<Store::Value>& values) {
        json list = json::array();
        for (const auto& row : _store.query(kShareColumns + condition + " ORDER BY share_time, share_number", values))
            list.push_back(shareJson(row));
        return list;
    };
    const auto shareTo = [this](const std::string& serial, long long owner, long long receiver,
                                const std::string& permission) {
        if (receiver == owner) throw Refusal(kBadParameter, "a device is not shared with its owner");
        const std::string number = randomDigits(12);
        // A share that either side cancelled may be made again; one in force may not.
        if (_store.execute("INSERT INTO shares (share_number, serial, owner_id, receiver_id, permission, status, "
                           "share_time) VALUES (?, ?, ?, ?, ?, 'SHARED', ?) ON CONFLICT (serial, receiver_id) DO UPDATE "
                           "SET share_number = excluded.share_number, owner_id = excluded.owner_id, permission = "
                           "excluded.permission, status = 'SHARED', nickname = '', share_time = excluded.share_time "
                           "WHERE shares.status != 'SHARED'",
                           {number, serial, owner, receiver, permission, localTime()}) != 1)
            throw Refusal(kSharedAlreadyCode, "the device is shared with that account already");
        return number;
    };
    const auto permissionOf = [](const json& params) {
        const json given = params.value("permission", json());
        const std::string permission = given.is_array() ? given.dump() : textOrNumber(params, "permission", false);
        if (permission.size() > 256) throw Refusal(kBadParameter, "\"permission\" is too long");
        return permission.empty() ? std::string("LIVE") : permission;
    };
    const auto ownShare = [this](long long accountId, const json& params, bool owner) {
        const std::string number = textOrNumber(params, "shareNumber", true);
        const auto rows = _store.query(owner ? "SELECT 1 FROM shares WHERE share_number = ? AND owner_id = ?"
                                             : "SELECT 1 FROM shares WHERE share_number = ? AND (owner_id = ? OR "
                                               "receiver_id = ?)",
                                       owner ? std::vector<Store::Value>{number, accountId}
                                             : std::vector<Store::Value>{number, accountId, accountId});
        if (rows.empty()) throw Refusal(kNotYoursCode, "the share is not this account's");
        return number;
    };
    onDevice("/v1/udms/device/share/myShare", TABLE {
        if (!text(call.params, "deviceSn", false, 64).empty()) {
            const DeviceRow device = reachable(*tables, call.accountId, call.params, true);
            return ok(sharesWhere("WHERE owner_id = ? AND serial = ?", {call.accountId, device.serial}));
        }
        return ok(sharesWhere("WHERE owner_id = ?", {call.accountId}));
    });
    onDevice("/v1/udms/device/share/add", TABLE {
        const DeviceRow device = reachable(*tables, call.accountId, call.params, true);
        const auto receiver = accountId(text(call.params, "account", true, 256));
        if (!receiver) REFUSE(kNoAccount, "no such account");
        return ok({{"shareNumber", shareTo(device.serial, call.accountId, *receiver, permissionOf(call.params))}});
    });
    onDevice("/v1/udms/device/share/list", TABLE {
        const DeviceRow device = reachable(*tables, call.accountId, call.params, true);
        return ok(sharesWhere("WHERE serial = ?", {device.serial}));
    });
    onDevice("/v1/udms/device/share/updatePermission", TABLE {
        const std::string number = ownShare(call.accountId, call.params, true);
        _store.execute("UPDATE shares SET permission = ? WHERE share_number = ?", {permissionOf(call.params), number});
        return ok();
    });
    onDevice("/v1/udms/device/share/shareToMe", TABLE {
        if (!text(call.params, "deviceSn", false, 64).empty())
            return ok(sharesWhere("WHERE receiver_id = ? AND serial = ?",
                                  {call.accountId, text(call.params, "deviceSn", true, 64)}));
        return ok(sharesWhere("WHERE receiver_id = ?", {call.accountId}));
    });
    onDevice("/v1/udms/device/share/updateSharedNickName", TABLE {
        const std::string number = ownShare(call.accountId, call.params, false);
        _store.execute("UPDATE shares SET nickname = ? WHERE share_number = ?", {text(call.params, "nickname", true, 64), number});
        return ok();
    });
    onDevice("/v1/udms/device/share/cancel", TABLE {
        std::vector<std::pair<std::string, DeviceAccess>> chosen;
        for (const auto& item : listOf(call.params, "deviceList", true)) {
            DeviceAccess how = DeviceAccess::None;
            const json entry = item.is_object() ? item : json{{"deviceSn", item}};
            chosen.emplace_back(reachable(*tables, call.accountId, entry, false, &how).serial, how);
        }
        for (const auto& [serial, how] : chosen)
            _store.execute(how == DeviceAccess::Owner ? "DELETE FROM shares WHERE serial = ? AND owner_id = ?"
                                                      : "DELETE FROM shares WHERE serial = ? AND receiver_id = ?",
                           {serial, call.accountId});
        return ok();
    });
    onDevice("/v1/udms/device/share/detail", TABLE {
        const std::string number = ownShare(call.accountId, call.params, false);
        const auto list = sharesWhere("WHERE share_number = ?", {number});
        return ok(list.empty() ? json::object() : list[0]);
    });
    onDevice("/v1/udms/device/share/updateShareStatus", TABLE {
        const std::string number = ownShare(call.accountId, call.params, false);
        const std::string status = text(call.params, "shareStatus", true, 32);
        // Either side may end a share; none may bring one back (the owner shares again instead).
        if (status != "SHARED_CANCEL" && status != "SHARE_CANCEL")
            throw Refusal(kBadParameter, "\"shareStatus\" must be SHARED_CANCEL or SHARE_CANCEL");
        _store.execute("UPDATE shares SET status = ? WHERE share_number = ?", {status, number});
        return ok();
    });
    onDevice("/v1/udms/device/share/create_qrcode", TABLE {
        const DeviceRow device = reachable(*tables, call.accountId, call.params, true);
        const std::string token = randomToken(24);
        _store.execute("INSERT INTO share_codes (token_hash, serial, owner_id, permission, expires) VALUES (?, ?, ?, ?, ?)",
                       {sha256Hex(token), device.serial, call.accountId, permissionOf(call.params),
                        secondsNow() + kShareCodeLifetime});
        return ok({{"shareToken", token}, {"expireTime", localTime(long(kShareCodeLifetime))}});
    });
    // Only the token's hash is kept; a code works until it expires or is received once.
    const auto shareCode = [this](const json& params) {
        const auto rows = _store.query("SELECT serial, owner_id, permission, expires, token_hash FROM share_codes WHERE "
                                       "token_hash = ?",
                                       {sha256Hex(text(params, "shareToken", true, 256))});
        if (rows.empty() || Store::real(rows[0], 3) <= secondsNow()) throw Refusal(kNotFound, "the code is unknown or expired");
        return rows[0];
    };
    onDevice("/v1/udms/device/share/qrcode_detail", TABLE {
        const auto code = shareCode(call.params);
        const auto device = tables->device(Store::text(code, 0));
        const auto owner = _store.query("SELECT account FROM accounts WHERE id = ?", {Store::integer(code, 1)});
        return ok({{"deviceSn", Store::text(code, 0)}, {"deviceName", device ? device->name : ""},
                   {"account", owner.empty() ? "" : Store::text(owner[0], 0)}, {"permission", Store::text(code, 2)}});
    });
    onDevice("/v1/udms/device/share/receive_qrcode", TABLE {
        const auto code = shareCode(call.params);
        const std::string number = shareTo(Store::text(code, 0), Store::integer(code, 1), call.accountId, Store::text(code, 2));
        _store.execute("DELETE FROM share_codes WHERE token_hash = ?", {Store::text(code, 4)});
        return ok({{"shareNumber", number}, {"deviceSn", Store::text(code, 0)}});
    });
    const auto tenantChecked = [this](const json& params) {
        if (text(params, "tenantId", true, 64) != _settings.tenantId) throw Refusal(kUnknownTenant, "unknown tenant");
    };
    beforeSignIn("/v1/ums/agreement/get_enable_link", TABLE {
        tenantChecked(call.params);
        return ok({{"agreementLink", _baseURL + "/web/agreement"}, {"privacyLink", _baseURL + "/web/privacy"},
                   {"agreementVersion", published("agreementVersion", "1.0")},
                   {"privacyVersion", published("privacyVersion", "1.0")}});
    });
    onDevice("/v1/ums/agreement/agree", TABLE {
        textOrNumber(call.params, "type", true);
        // The account has accepted the versions published now.
        if (_store.execute("UPDATE accounts SET agreement_version = ?, privacy_version = ? WHERE id = ?",
                           {published("agreementVersion", "1.0"), published("privacyVersion", "1.0"), call.accountId}) != 1)
            REFUSE(500, "cannot store the consent");
        return ok();
    });
    beforeSignIn("/v1/ums/question/link", TABLE {
        tenantChecked(call.params);
        return ok({{"link", _baseURL + "/web/help"}});
    });
    // "/v1/ums/get_adList" is the shell's (ShellRoutes.cpp): its data is the switches and orders start-up reads.

    // -- Live view and pan-tilt --
    for (const char* path : {"/v1/udms/device/media/get_realtime_url", "/v1/udms/device/media/get_qmv_realtime_url"}) {
        onDevice(path, TABLE {
            json entries = json::array();
            for (const auto& item : listOf(call.params, "deviceChannels", true)) {
                const json entry = objectAt(item, "deviceChannels");
                try {
                    const DeviceRow device = reachable(*tables, call.accountId, entry, false);
                    entries.push_back(connectInfo(device, channelOf(entry, device), integer(entry, "streamId", 0)));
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
        const DeviceRow device = reachable(*tables, call.accountId, call.params, false);
        return ok(connectInfo(device, channelOf(call.params, device), 0));
    });
    onDevice("/v1/udms/ptz/get_control_token", TABLE {
        const DeviceRow device = reachable(*tables, call.accountId, call.params, false);
        const int channel = channelOf(call.params, device);
        const std::string token = randomToken(16);
        tables->setSetting(device.serial, channel, "ptzToken", sha256Hex(token));
        return ok({{"controlToken", token}, {"expireTime", 60}});
    });
    const auto controlled = [tables](long long accountId, const json& params, bool release) {
        const DeviceRow device = reachable(*tables, accountId, params, false);
        const int channel = channelOf(params, device);
        if (!release && tables->setting(device.serial, channel, "ptzToken", "") !=
                            json(sha256Hex(text(params, "controlToken", true, 256))))
            throw Refusal(kBadParameter, "the control token is not the channel's");
        if (release) tables->setSetting(device.serial, channel, "ptzToken", "");
        return device;
    };
    onDevice("/v1/udms/ptz/release_control_token", TABLE {
        controlled(call.accountId, call.params, true);
        return ok();
    });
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
                movePanTilt(head, channel + 1, integer(call.params, "panLeft", 0), integer(call.params, "tiltUp", 0));
            }
            return ok();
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

    // -- Playback from the device's storage or the cloud --
    for (const std::string base : {"/v1/udms/device/cloudstorage/", "/v1/udms/device/media/"}) {
        const bool cloud = base.find("cloudstorage") != std::string::npos;
        onDevice(base + "get_record_mask", [=, this](Call& call) -> json {
            const DeviceRow device = reachable(*tables, call.accountId, call.params, false);
            const int channel = channelOf(call.params, device);
            const long long year = integer(call.params, "year", 0), month = integer(call.params, "month", 0);
            if (year < 1970 || year > 9999 || month < 1 || month > 12) throw Refusal(kBadParameter, "no such month");
            // "recordBitmap" of the channel (a test's script) stands for both sources; "bitmap" is what the
            // live page reads, "mask" what older clients read.
            json mask = tables->setting(device.serial, channel, "recordBitmap", json());
            if (!mask.is_string()) mask = monthMask(31, int(month) + channel + (cloud ? 1 : 0));
            return ok({{"year", year}, {"month", month}, {"mask", mask}, {"bitmap", mask}});
        });
        onDevice(base + "get_record_list", [=, this](Call& call) -> json {
            const DeviceRow device = reachable(*tables, call.accountId, call.params, false);
            const int channel = channelOf(call.params, device);
            const std::string start = textOrNumber(call.params, "startTime", true);
            textOrNumber(call.params, "endTime", true);
            // Pages count from 1 ("pageStart" 0 reads as the first page as well).
            const long long page = std::max(integer(call.params, "pageStart", 1), 1LL) - 1, size = integer(call.params, "pageSize", 20);
            if (page < 0 || size < 1 || size > 500) throw Refusal(kBadParameter, "\"pageStart\" from 1, \"pageSize\" 1 to 500");
            if (start.size() < 8) throw Refusal(kBadParameter, "\"startTime\" must begin with the day");
            const std::string day = start.substr(0, 8);
            json items = json::array();
            // A channel's scripted list ("cloudRecords" or "mediaRecords", items as the reply gives them) is
            // every day's, paged as asked.
            const json scripted = tables->setting(device.serial, channel, cloud ? "cloudRecords" : "mediaRecords", json());
            if (scripted.is_array()) {
                const long long total = static_cast<long long>(scripted.size());
                for (long long i = page * size; i < std::min(total, (page + 1) * size); ++i) items.push_back(scripted[size_t(i)]);
                return ok({{"items", items}, {"total", total}});
            }
            constexpr long long kClips = 24;  // one clip an hour
            for (long long i = page * size; i < std::min(kClips, (page + 1) * size); ++i) {
                char hour[24];
                std::snprintf(hour, sizeof hour, "%02lld", i);
                items.push_back({{"fileName", device.serial + "_" + std::to_string(channel) + "_" + day + hour + ".mp4"},
                                 {"startTime", day + hour + "0000"}, {"endTime", day + hour + "1000"},
                                 {"recordType", i % 3 ? "TIMING" : "ALARM"}, {"size", 10485760}});
            }
            return ok({{"items", items}, {"total", kClips}});
        });
        for (const char* name : {"get_playback_url_byfile", "get_playback_url_bytime"}) {
            const bool byFile = std::string(name).find("byfile") != std::string::npos;
            onDevice(base + name, [=, this](Call& call) -> json {
                const DeviceRow device = reachable(*tables, call.accountId, call.params, false);
                const int channel = channelOf(call.params, device);
                if (byFile) {
                    text(call.params, "fileName", true, 256);
                    integer(call.params, "startPos", 0);
                } else {
                    textOrNumber(call.params, "startTime", true);
                    textOrNumber(call.params, "endTime", true);
                }
                if (cloud)
                    return ok({{"url", downloadURL("playback-" + device.serial + "-" + std::to_string(channel) + ".mp4")}});
                return ok(connectInfo(device, channel, 0));
            });
        }
    }

    // -- Cloud storage --
    const auto plans = json::array({{{"tenantStorageId", "CS7"}, {"name", "7-day loop"}, {"days", 7}, {"price", "9.90"},
                                     {"currency", "CNY"}, {"months", 1}},
                                    {{"tenantStorageId", "CS30"}, {"name", "30-day loop"}, {"days", 30},
                                     {"price", "29.90"}, {"currency", "CNY"}, {"months", 1}}});
    const auto packageJson = [](const Store::Row& row) {
        return json{{"packageId", std::to_string(Store::integer(row, 0))}, {"tenantStorageId", Store::text(row, 1)},
                    {"deviceSn", Store::text(row, 2)}, {"channelId", Store::integer(row, 3)},
                    {"status", Store::text(row, 4)}, {"startTime", Store::text(row, 5)}, {"endTime", Store::text(row, 6)}};
    };
    constexpr const char* kPackageColumns =
        "SELECT id, tenant_storage_id, serial, channel, status, start_time, end_time FROM storage_packages ";
    onDevice("/v1/udms/cloud_storage_package/get_enabled", TABLE {
        const DeviceRow device = reachable(*tables, call.accountId, call.params, false);
        const long long channel = channelOf(call.params, device);
        const auto rows = _store.query(kPackageColumns + std::string("WHERE serial = ? AND channel = ? AND status = 'USING'"),
                                       {device.serial, channel});
        // "enable" for the live page, "enabled" for the cloud pages.
        return ok(rows.empty() ? json{{"enabled", false}, {"enable", false}}
                               : json{{"enabled", true}, {"enable", true}, {"package", packageJson(rows[0])}});
    });
    onDevice("/v1/udms/device/get_cloud_storage_status", TABLE {
        const DeviceRow device = reachable(*tables, call.accountId, call.params, false);
        return ok({{"status", tables->setting(device.serial, channelOf(call.params, device), "cloudStorageStatus", "CLOSE")}});
    });
    onDevice("/v1/udms/device/update_cloud_storage_status", TABLE {
        const DeviceRow device = reachable(*tables, call.accountId, call.params, true);
        const std::string status = text(call.params, "status", true, 16);
        if (status != "OPEN" && status != "CLOSE") throw Refusal(kBadParameter, "\"status\" must be OPEN or CLOSE");
        tables->setSetting(device.serial, channelOf(call.params, device), "cloudStorageStatus", status);
        return ok();
    });
    onDevice("/v1/ums/cloudstorage/list", [this, plans](Call&) -> json { return ok(plans); });
    const auto ownPackage = [this](long long accountId, const json& params) {
        const long long id = integer(params, "packageId", 0);
        if (_store.query("SELECT 1 FROM storage_packages WHERE id = ? AND account_id = ?", {id, accountId}).empty())
            throw Refusal(kNotYoursCode, "the package is not this account's");
        return id;
    };
    onDevice("/v1/udms/cloud_storage_package/enable", TABLE {
        const DeviceRow device = reachable(*tables, call.accountId, call.params, true);
        const long long channel = channelOf(call.params, device);
        const long long id = ownPackage(call.accountId, call.params);
        _store.execute("UPDATE storage_packages SET serial = ?, channel = ?, status = 'USING' WHERE id = ?",
                       {device.serial, channel, id});
        tables->setSetting(device.serial, int(channel), "cloudStorageStatus", "OPEN");
        return ok();
    });
    onDevice("/v1/udms/cloud_storage_package/unbind_channel", TABLE {
        const DeviceRow device = reachable(*tables, call.accountId, call.params, true);
        const long long channel = channelOf(call.params, device);
        const long long id = ownPackage(call.accountId, call.params);
        _store.execute("UPDATE storage_packages SET serial = '', channel = -1, status = 'UNUSED' WHERE id = ?", {id});
        tables->setSetting(device.serial, int(channel), "cloudStorageStatus", "CLOSE");
        return ok();
    });
    onDevice("/v1/udms/cloud_storage_package/purchase", [this, tables, plans](Call& call) -> json {
        const DeviceRow device = reachable(*tables, call.accountId, call.params, true);
        const long long channel = channelOf(call.params, device);
        const std::string plan = textOrNumber(call.params, "tenantStorageId", true);
        const long long amount = integer(call.params, "amount", 1);
        if (amount < 1 || amount > 36) throw Refusal(kBadParameter, "\"amount\" from 1 to 36");
        if (std::none_of(plans.begin(), plans.end(), [&](const json& p) { return p["tenantStorageId"] == plan; }))
            REFUSE(kNotFound, "no such plan");
        const std::string number = "CS" + randomDigits(14);
        _store.execute("INSERT INTO storage_orders (order_number, account_id, tenant_storage_id, serial, channel, amount, "
                       "status, create_time) VALUES (?, ?, ?, ?, ?, ?, 'UNPAID', ?)",
                       {number, call.accountId, plan, device.serial, channel, amount, localTime()});
        return ok({{"orderNumber", number}});
    });
    onDevice("/v1/udms/cloud_storage_package/list", TABLE {
        const std::string status = text(call.params, "status", false, 16);
        const std::string serial = text(call.params, "deviceSn", false, 64);
        if (!serial.empty()) channelOf(call.params, reachable(*tables, call.accountId, call.params, false));
        json list = json::array();
        for (const auto& row : _store.query(kPackageColumns + std::string("WHERE account_id = ? ORDER BY id"), {call.accountId})) {
            const json item = packageJson(row);
            if (!status.empty() && item["status"] != status) continue;
            list.push_back(item);
        }
        return ok(list);
    });
    const auto orderJson = [plans](const Store::Row& row) {
        json plan = json::object();
        for (const auto& p : plans)
            if (p["tenantStorageId"] == Store::text(row, 1)) plan = p;
        return json{{"orderNumber", Store::text(row, 0)}, {"tenantStorageId", Store::text(row, 1)},
                    {"deviceSn", Store::text(row, 2)},    {"channelId", Store::integer(row, 3)},
                    {"amount", Store::integer(row, 4)},    {"orderStatus", Store::text(row, 5)},
                    {"createTime", Store::text(row, 6)},   {"packageName", plan.value("name", "")},
                    {"price", plan.value("price", "")}};
    };
    constexpr const char* kOrderColumns =
        "SELECT order_number, tenant_storage_id, serial, channel, amount, status, create_time, rowid FROM storage_orders ";
    for (const char* path : {"/v1/udms/cloud_storage_package/order/list", "/v1/inner/udms/cloud_storage_package/order/list"}) {
        onDevice(path, [this, orderJson](Call& call) -> json {
            const long long start = integer(call.params, "pageStartId", 0), size = integer(call.params, "pageSize", 20);
            if (size < 1 || size > 100) throw Refusal(kBadParameter, "\"pageSize\" from 1 to 100");
            json list = json::array();
            for (const auto& row : _store.query(kOrderColumns + std::string("WHERE account_id = ? AND (? = 0 OR rowid < ?) "
                                                                            "ORDER BY rowid DESC LIMIT ?"),
                                                {call.accountId, start, start, size})) {
                json item = orderJson(row);
                item["id"] = Store::integer(row, 7);
                list.push_back(item);
            }
            return ok(list);
        });
    }
    const auto ownOrder = [this](long long accountId, const json& params) {
        const auto rows = _store.query(kOrderColumns + std::string("WHERE order_number = ? AND account_id = ?"),
                                       {text(params, "orderNumber", true, 64), accountId});
        if (rows.empty()) throw Refusal(kNotYoursCode, "the order is not this account's");
        return rows[0];
    };
    onDevice("/v1/udms/cloud_storage_package/order/info", [this, ownOrder, orderJson](Call& call) -> json {
        return ok(orderJson(ownOrder(call.accountId, call.params)));
    });
    onDevice("/v1/udms/cloud_storage_package/order/pay", [this, ownOrder](Call& call) -> json {
        const auto order = ownOrder(call.accountId, call.params);
        if (Store::text(order, 5) == "PAID") REFUSE(kBadParameter, "the order is paid already");
        const bool done = _store.transaction([&] {
            if (_store.execute("UPDATE storage_orders SET status = 'PAID' WHERE order_number = ?", {Store::text(order, 0)}) != 1)
                return false;
            return _store.execute("INSERT INTO storage_packages (account_id, tenant_storage_id, serial, channel, status, "
                                  "start_time, end_time) VALUES (?, ?, '', -1, 'UNUSED', ?, ?)",
                                  {call.accountId, Store::text(order, 1), localTime(),
                                   localTime(long(Store::integer(order, 4)) * 30 * 24 * 3600)}) == 1;
        });
        if (!done) REFUSE(500, "cannot store the payment");
        return ok({{"orderNumber", Store::text(order, 0)}, {"orderStatus", "PAID"}});
    });

    // -- Installer mode and device adding --
    onDevice("/v1/udms/enterprise/download_speed", TABLE {
        return ok({{"url", _baseURL + "/web/help"}, {"size", 1048576}});
    });
    onDevice("/v1/udms/device/get_device_protocol", TABLE {
        const std::string serial = text(call.params, "deviceSn", true, 64);
        const auto device = tables->device(serial);
        // Whether someone else holds the serial is all a stranger learns of it.
        return ok({{"deviceSn", serial},
                   {"accessProtocol", device ? device->accessProtocol : "PUBLICCLOUD"},
                   {"bindStatus", !device ? "UNBIND" : device->ownerId == call.accountId ? "BIND_SELF" : "BIND_OTHER"}});
    });
}

#undef TABLE
#undef REFUSE

bool Service::prepareDeviceService(std::string* error) {
    static const std::string kSeeded = "device_service_seeded";
    // The seeded devices' stream passwords are the settings file's; those of a store seeded before the file
    // kept them were random and known to nobody, and are set to the file's once.
    static const std::string kSeededPasswords = "seeded_device_passwords_kept";
    const auto seededPassword = [this](const std::string& serial) {
        const auto found = _settings.seededDevicePasswords.find(serial);
        return found == _settings.seededDevicePasswords.end() ? randomPassword(20) : found->second;
    };
    if (!_store.query("SELECT 1 FROM meta WHERE key = ?", {kSeeded}).empty()) {
        if (!_store.query("SELECT 1 FROM meta WHERE key = ?", {kSeededPasswords}).empty()) return true;
        for (const char* serial : kSeededDeviceSerials) {
            if (!_settings.seededDevicePasswords.count(serial)) continue;
            const std::string hash = hashPassword(seededPassword(serial));
            if (hash.empty() || _store.execute("UPDATE devices SET password_hash = ? WHERE serial = ?",
                                               {hash, std::string(serial)}) < 0)
                return *error = "cannot store the password of seeded device " + std::string(serial), false;
        }
        if (_store.execute("INSERT INTO meta (key, value) VALUES (?, ?)", {kSeededPasswords, std::string("1")}) != 1)
            return *error = "cannot store the device service's seed", false;
        return true;
    }
    const auto demo = accountId(_settings.demoAccount);
    if (!demo || !_devices) return true;
    // A sixteen-channel recorder, an offline camera and a camera another account shares, beside the demo
    // devices of the settings; their stream passwords are the settings file's.
    std::string owner = "owner@nimbrava.local";
    auto sharer = accountId(owner);
    if (!sharer) {
        if (!createAccount(owner, randomPassword(24))) return *error = "cannot create the sharing account", false;
        sharer = accountId(owner);
    }
    const struct {
        const char* serial;
        const char* name;
        const char* type;
        const char* protocol;
        int channels;
        bool online;
        long long account;
    } seeds[] = {{"NBV400000004", "Office NVR", "NVR", "PUBLICCLOUD", 16, true, *demo},
                 {"NBV500000005", "Shop entrance", "IPC", "ROROZEDA2", 1, true, *sharer},
                 {"NBV600000006", "Garage", "IPC", "PUBLICCLOUD", 1, false, *demo}};
    for (const auto& seed : seeds) {
        if (_devices->device(seed.serial)) continue;
        DeviceRecord record{seed.serial, seed.name, seed.type, seed.protocol, "admin", seed.channels, seed.online, ""};
        if (!_devices->storeDevice(seed.account, record, seededPassword(seed.serial), error)) return false;
    }
    _store.execute("INSERT OR IGNORE INTO shares (share_number, serial, owner_id, receiver_id, permission, status, "
                   "share_time) VALUES (?, ?, ?, ?, 'LIVE,PLAYBACK', 'SHARED', ?)",
                   {randomDigits(12), std::string("NBV500000005"), *sharer, *demo, localTime(-86400)});
    DeviceServiceStore tables(_store);
    for (int channel = 0; channel < 16; ++channel)
        tables.renameChannel("NBV400000004", channel, "Office " + std::to_string(channel + 1));
    const struct {
        const char* serial;
        int channel;
        const char* category;
        const char* type;
        long age;
        bool unread;
    } alarms[] = {{"NBV300000003", 0, "MOTION_DETECTION", "MOTION_DETECTION", 600, true},
                  {"NBV400000004", 2, "PD_ALARM", "PD_ALARM", 3600, true},
                  {"NBV400000004", 5, "REGION_INVASION_ALARM", "REGION_INVASION_ALARM", 7200, false},
                  {kDemoDevices[0].serial, 0, "DEVICE_ALARM", "DEVICE_OFFLINE", 86400 + 300, false},
                  {"NBV300000003", 0, "COVER_ALARM", "COVER_ALARM", 2 * 86400, true}};
    for (const auto& alarm : alarms)
        _store.execute("INSERT INTO alarm_messages (account_id, uuid, serial, channel, category, type, alarm_time, "
                       "stop_time, unread) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                       {*demo, randomToken(16), std::string(alarm.serial), (long long)alarm.channel,
                        std::string(alarm.category), std::string(alarm.type), localTime(-alarm.age),
                        localTime(-alarm.age + 30), (long long)alarm.unread});
    _store.execute("INSERT INTO personal_messages (account_id, uuid, title, content, send_time) VALUES (?, ?, ?, ?, ?)",
                   {*demo, randomToken(16), std::string("Welcome"), std::string("Your devices are ready."), localTime(-3600)});
    _store.execute("INSERT INTO scenes (account_id, name, sort) VALUES (?, 'Downstairs', 1)", {*demo});
    const long long scene = Store::integer(_store.query("SELECT last_insert_rowid()")[0], 0);
    for (const auto& [serial, channel] : {std::pair<std::string, long long>{"NBV300000003", 0}, {"NBV400000004", 0}})
        _store.execute("INSERT OR IGNORE INTO scene_channels (scene_id, serial, channel) VALUES (?, ?, ?)",
                       {scene, serial, channel});
    if (_store.execute("INSERT INTO meta (key, value) VALUES (?, ?)", {kSeeded, std::string("1")}) != 1 ||
        _store.execute("INSERT INTO meta (key, value) VALUES (?, ?)", {kSeededPasswords, std::string("1")}) != 1)
        return *error = "cannot store the device service's seed", false;
    return true;
}

}  // namespace LocalCloud
