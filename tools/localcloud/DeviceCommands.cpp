#include "DeviceCommands.h"

#include <functional>
#include <map>
#include <set>

#include "PanTilt.h"
#include "deviceservice/PtzStore.h"
#include "deviceservice/SettingsCommands.h"
#include "deviceservice/AlarmCommands.h"
#include "deviceservice/CloudAlarmCommands.h"
#include "deviceservice/RecordCommands.h"
#include "deviceservice/DayNightCommands.h"
#include "deviceservice/SoundCommands.h"
#include "deviceservice/DeviceTimeCommands.h"
#include "deviceservice/SnapshotCommands.h"
#include "deviceservice/TimingSnapCommands.h"
#include "Secrets.h"
#include "StoredSettings.h"
#include "deviceservice/ShareStore.h"

namespace LocalCloud {

namespace {

using json = nlohmann::json;

// The largest parameter object a device keeps for one setting.
constexpr size_t kCommandParamLimit = 16384;

struct InvalidDeviceCommand {
    std::string message;
};

struct Context {
    const DeviceRow& device;
    int channel;
    const json& param;
    DeviceServiceStore& tables;
    Store& store;
};

using DeviceCommand = std::function<json(Context&)>;

json contextObjectParam(const Context& context) {
    if (context.param.is_null()) return json::object();
    if (!context.param.is_object()) throw InvalidDeviceCommand{"\"param\" must be an object"};
    if (context.param.dump().size() > kCommandParamLimit) throw InvalidDeviceCommand{"\"param\" is too large"};
    return context.param;
}

std::string textParam(const json& param, const char* name, size_t limit) {
    const auto found = param.find(name);
    if (found == param.end() || !found->is_string() || found->get<std::string>().empty() ||
        found->get<std::string>().size() > limit)
        throw InvalidDeviceCommand{std::string("\"") + name + "\" must be a text"};
    return found->get<std::string>();
}

// A setting the device reads with one command and changes with another: the change merges the given members
// into what is kept (the pages send back the last result with their changes) and the read answers the whole.
struct Table {
    std::map<std::string, DeviceCommand> commands;
    std::set<std::string> reads;  // the commands that only ask the device
};

void setting(Table& table, const std::string& get, const std::string& set, const std::string& key,
             std::function<json(const Context&)> fallback) {
    table.reads.insert(get);
    table.commands[get] = [key, fallback](Context& context) {
        return context.tables.setting(context.device.serial, context.channel, key, fallback(context));
    };
    if (set.empty()) return;
    table.commands[set] = [key, fallback](Context& context) {
        const json given = contextObjectParam(context);
        json value = context.tables.setting(context.device.serial, context.channel, key, fallback(context));
        if (!value.is_object()) value = json::object();
        for (const auto& [member, item] : given.items())
            if (member != "channelid") value[member] = item;
        if (!context.tables.setSetting(context.device.serial, context.channel, key, value))
            throw InvalidDeviceCommand{"the setting could not be kept"};
        return json::object();
    };
}

std::string contextChannelName(const Context& context) {
    return context.tables.channel(context.device.serial, context.channel).name;
}

// The firmware a device runs, and the one its maker offers: an upgrade's end makes the device run the offered one.
constexpr const char* kRunningFirmware = "V2.4.1";
constexpr const char* kOfferedFirmware = "V2.5.0";

json firmwareOf(const Context& context) {
    json kept = context.tables.setting(context.device.serial, -1, "cmd:firmware", json::object());
    if (!kept.is_object()) kept = json::object();
    if (!kept.contains("firmware") || !kept["firmware"].is_string()) kept["firmware"] = kRunningFirmware;
    if (!kept.contains("offered") || !kept["offered"].is_string()) kept["offered"] = kOfferedFirmware;
    return kept;
}

// What the device tells of itself may be changed for the device as a whole (a test's scripted facts under the
// setting `key`, "hwinfo" for its information); a null member is one the device does not tell.
void overScriptedFacts(const Context& context, json& info, const char* key = "hwinfo") {
    const json facts = context.tables.setting(context.device.serial, -1, key, json::object());
    if (facts.is_object())
        for (const auto& [member, item] : facts.items()) {
            if (item.is_null()) info.erase(member);
            else info[member] = item;
        }
}

json hardwareInfo(const Context& context) {
    const bool camera = context.device.deviceType == "IPC";
    const std::string firmware = firmwareOf(context)["firmware"].get<std::string>();
    json info = {{"DeviceModel", camera ? "NBV-C2" : "NBV-R16"},
                 {"DeviceType", context.device.deviceType},
                 {"SerialNumber", context.device.serial},
                 {"FirmwareVersion", firmware},
                 {"firmware", firmware},
                 {"HardwareVersion", "H1.2"},
                 {"ChannelNum", context.device.channels},
                 {"RemoteChatAudioMode", camera ? "TWO_WAY" : "ONE_WAY"},
                 {"bPtzSupport", camera},
                 // A wired camera: its address is set on the device's own page.
                 {"bWifiSupport", false},
                 {"bSnapTimingSupport", camera},
                 {"bDualLightSupport", camera},
                 {"bAlarmLightSupport", false},
                 // The alarm page's abilities: its sound on the device, its volume, the head's tracking.
                 {"bAlarmSoundSupport", true},
                 {"AlarmSoundSampleRate", camera ? 16000 : 8000},
                 {"baoadjustSupport", true},
                 {"bPtzAutoTraceSupport", true}};
    // The demo recorder plays its card from any point of time and takes timed snapshots; other devices tell
    // "bSupportTimePointPlay" only when set (settings.json or a test), so their playback is file by file.
    if (context.device.serial == "NBV200000002") {
        info["bSupportTimePointPlay"] = true;
        info["bSnapTimingSupport"] = true;
    }
    overScriptedFacts(context, info);
    return info;
}

// The on-screen display of a channel: the name the device draws into its picture and what else it shows.
json osdOf(const Context& context) {
    // A camera draws its own name, a recorder each channel's.
    const std::string name = context.device.deviceType == "IPC" && !context.device.name.empty() ? context.device.name
                                                                                                : contextChannelName(context);
    return {{"channelName", name}, {"bShowName", true}, {"bShowTime", true},
            {"timeFormat", "YYYY-MM-DD hh:mm:ss"}, {"namePosition", "BOTTOM_RIGHT"}};
}

// The wired interface a device starts with.
json ethOf(const Context& context) {
    json eth = {{"bDHCP", true},           {"addr", "192.168.1.64"}, {"mask", "255.255.255.0"},
                {"gateway", "192.168.1.1"}, {"dns", "192.168.1.1"},  {"mac", "02:4e:42:56:00:02"},
                {"mtu", 1500}};
    const json kept = context.tables.setting(context.device.serial, -1, "cmd:eth", json::object());
    if (kept.is_object())
        for (const auto& [member, item] : kept.items()) eth[member] = item;
    return eth;
}

bool dottedFour(const std::string& text) {
    int parts = 0, digits = 0, value = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '.') {
            if (digits == 0 || value > 255) return false;
            ++parts, digits = 0, value = 0;
        } else if (text[i] >= '0' && text[i] <= '9' && digits < 3) {
            value = value * 10 + (text[i] - '0'), ++digits;
        } else {
            return false;
        }
    }
    return parts == 4;
}

// The default course of an upgrade, one step per progress query: the download, the write, the write-back, then
// the restart into the new firmware.
json upgradeCourse(const Context& context) {
    const json scripted = context.tables.setting(context.device.serial, -1, "secondUpgradeScript", json());
    if (scripted.is_array() && !scripted.empty()) return scripted;
    return json::array({{{"phase", "download"}, {"progress", 0}},   {{"phase", "download"}, {"progress", 46}},
                        {{"phase", "download"}, {"progress", 100}}, {{"phase", "write"}, {"progress", 0}},
                        {{"phase", "write"}, {"progress", 58}},     {{"phase", "write"}, {"progress", 100}},
                        {{"phase", "backwrite"}, {"progress", 100}}});
}

void addSecondGenerationCommands(Table& t) {
    const auto upgradeParam = [](const Context& context) {
        const json given = contextObjectParam(context);
        if (textParam(given, "type", 16) != "sctrl") throw InvalidDeviceCommand{"\"type\" must be sctrl"};
        return given;
    };
    t.reads.insert({"dev_update_check", "dev_update_get_progress", "chnosd_get_param", "image_get_adjust_param",
                    "image_get_expertsetting_param"});
    t.commands["dev_update_check"] = [upgradeParam](Context& context) {
        upgradeParam(context);
        const json firmware = firmwareOf(context);
        return json{{"version", firmware["offered"]}, {"bNeedUpdate", firmware["offered"] != firmware["firmware"]}};
    };
    t.commands["dev_update"] = [upgradeParam](Context& context) {
        upgradeParam(context);
        const json firmware = firmwareOf(context);
        if (firmware["offered"] == firmware["firmware"]) throw InvalidDeviceCommand{"the device runs the newest firmware"};
        context.tables.setSetting(context.device.serial, -1, "cmd:upgrade", {{"step", 0}});
        return json::object();
    };
    t.commands["dev_update_get_progress"] = [upgradeParam](Context& context) {
        upgradeParam(context);
        json state = context.tables.setting(context.device.serial, -1, "cmd:upgrade", json());
        if (!state.is_object()) return json{{"finished", false}, {"progress", 0}, {"phase", ""}};
        const json course = upgradeCourse(context);
        const long long step = state.value("step", 0LL);
        if (step >= (long long)course.size()) {
            // Restarted into the new firmware.
            return json{{"finished", true}, {"progress", 100}, {"phase", "backwrite"}};
        }
        json answer = course[size_t(step)];
        if (!answer.is_object()) answer = json::object();
        const json progress = answer.value("progress", json(0));
        // An error code stays what the device reports; the firmware it runs stays the old one.
        if (!(progress.is_number() && progress.get<double>() < 0)) {
            state["step"] = step + 1;
            context.tables.setSetting(context.device.serial, -1, "cmd:upgrade", state);
            if (answer.value("phase", std::string()) == "backwrite") {
                json firmware = firmwareOf(context);
                firmware["firmware"] = firmware["offered"];
                context.tables.setSetting(context.device.serial, -1, "cmd:firmware", firmware);
                // It restarts into the new firmware: its streams end.
                context.tables.noteRestart(context.device.serial);
            }
        }
        answer["finished"] = false;
        if (!answer.contains("progress")) answer["progress"] = 0;
        return answer;
    };
    t.commands["chnosd_get_param"] = [](Context& context) {
        json osd = osdOf(context);
        const json kept = context.tables.setting(context.device.serial, context.channel, "cmd:osd", json::object());
        if (kept.is_object())
            for (const auto& [member, item] : kept.items()) osd[member] = item;
        return osd;
    };
    t.commands["chnosd_set_param"] = [](Context& context) {
        const json given = contextObjectParam(context);
        const auto attr = given.find("attr");
        if (attr == given.end() || !attr->is_object()) throw InvalidDeviceCommand{"\"attr\" must be an object"};
        if (attr->contains("channelName")) {
            const json& name = (*attr)["channelName"];
            // Ten characters of the picture's font at most.
            if (!name.is_string() || name.get<std::string>().empty() || name.get<std::string>().size() > 40)
                throw InvalidDeviceCommand{"\"channelName\" must be a text"};
        }
        json kept = context.tables.setting(context.device.serial, context.channel, "cmd:osd", json::object());
        if (!kept.is_object()) kept = json::object();
        for (const auto& [member, item] : attr->items()) kept[member] = item;
        if (!context.tables.setSetting(context.device.serial, context.channel, "cmd:osd", kept))
            throw InvalidDeviceCommand{"the setting could not be kept"};
        // A recorder draws its channel's own name (a camera its device's): the device lists show it too.
        if (attr->contains("channelName") && context.device.deviceType != "IPC" &&
            !context.tables.renameChannel(context.device.serial, context.channel, (*attr)["channelName"].get<std::string>()))
            throw InvalidDeviceCommand{"the name could not be kept"};
        return json::object();
    };
    const auto constant = [](json value) { return [value](const Context&) { return value; }; };
    setting(t, "image_get_adjust_param", "image_set_adjust_param", "cmd:adjust",
            constant({{"bEnableST", false}, {"bEnableMI", false}, {"brightness", 50}, {"contrast", 50},
                      {"saturation", 50}, {"sharpness", 50}}));
    setting(t, "image_get_expertsetting_param", "image_set_expertsetting_param", "cmd:expert",
            constant({{"bEnableCPMode", false}, {"bEnableWDR", false}, {"wdrLevel", 50}, {"bEnableBLC", false},
                      {"antiFlicker", "50HZ"}, {"exposureMode", "AUTO"}}));
    t.commands["ifconfig_eth_set"] = [](Context& context) {
        const json given = contextObjectParam(context);
        json eth = ethOf(context);
        if (!given.contains("bDHCP") || !given["bDHCP"].is_boolean()) throw InvalidDeviceCommand{"\"bDHCP\" must be true or false"};
        // With DHCP the fixed entries are only kept when given; a fixed address needs all four.
        const bool dhcp = given["bDHCP"].get<bool>();
        for (const char* name : {"addr", "mask", "gateway", "dns"}) {
            const auto found = given.find(name);
            const bool empty = found == given.end() || (found->is_string() && found->get<std::string>().empty());
            if (dhcp && empty) continue;
            const std::string value = textParam(given, name, 15);
            if (!dottedFour(value)) throw InvalidDeviceCommand{std::string("\"") + name + "\" must be a dotted address"};
            eth[name] = value;
        }
        for (const auto& [member, item] : given.items())
            if (member != "mac" && member != "channelid" && !eth.contains(member)) eth[member] = item;
        eth["bDHCP"] = given["bDHCP"];
        eth.erase("mac");
        context.tables.setSetting(context.device.serial, -1, "cmd:eth", eth);
        return json::object();
    };
    t.commands["dev_factory_default"] = [](Context& context) {
        const json given = contextObjectParam(context);
        if (given.contains("bHard") && !given["bHard"].is_boolean()) throw InvalidDeviceCommand{"\"bHard\" must be true or false"};
        // Back to the settings it left the factory with.
        if (context.store.execute("DELETE FROM channel_settings WHERE serial = ? AND key IN ('cmd:osd', 'cmd:adjust', "
                                  "'cmd:expert', 'cmd:eth', 'cmd:upgrade')",
                                  {context.device.serial}) < 0)
            throw InvalidDeviceCommand{"the settings could not be reset"};
        // Back to no password: until it is activated again it takes no login (the device port answers 14,
        // which the player reports as 1014), and on its network it shows as waiting for activation.
        if (context.store.execute("UPDATE devices SET password_hash = '' WHERE serial = ?", {context.device.serial}) != 1)
            throw InvalidDeviceCommand{"the password could not be reset"};
        context.store.execute("UPDATE world_devices SET password_hash = '' WHERE serial = ?", {context.device.serial});
        context.tables.noteRestart(context.device.serial);
        return json::object();
    };
}

const Table& commands() {
    static const Table table = [] {
        Table t;
        const auto constant = [](json value) { return [value](const Context&) { return value; }; };
        // A cloud device's; a second-generation device's are AlarmCommands' (kept whole as given).
        setting(t, "ptz_trace_get_param", "ptz_trace_set_param", "cmd:ptz_trace", constant({{"autoEnable", false}, {"sens", 50}}));
        t.reads.insert("ao_get_param");
        t.commands["ao_get_param"] = [](Context& c) { return CloudAlarmCommands::audioOut(c.tables, c.device, c.channel); };
        t.commands["ao_set_param"] = [](Context& c) {
            CloudAlarmCommands::setAudioOut(c.tables, c.device, c.channel, c.param);
            return json::object();
        };
        for (const char* sound : {"alarm_sound_get", "alarm_sound_set"})
            t.commands[sound] = [method = std::string(sound)](Context& context) {
                return SoundCommands(context.tables).answer(context.device, context.channel, method, context.param);
            };
        t.reads.insert("alarm_sound_get");
        setting(t, "chat_get_param", "chat_set_param", "cmd:chat", constant({{"chartAttr", {{"chatMode", "TWO_WAY"}}}}));
        // Shared with the device service's own paths: the status light and the storage facts.
        // The light's "mode" is the "status" set_led_status keeps: 1 on, 2 off; a light never set is on.
        t.reads.insert("dev_get_indicatorled");
        t.commands["dev_get_indicatorled"] = [](Context& context) {
            const json kept = context.tables.setting(context.device.serial, context.channel, "led", json::object());
            const json status = kept.is_object() ? kept.value("status", json()) : json();
            const bool off = status == json("2") || status == json(2);
            return json{{"mode", off ? 2 : 1}};
        };
        // The settings page's own commands (storage and its format, detection, cover alarm, network) are
        // SettingsCommands'.
        t.reads.insert({"storage_get_info", "mdetect_get_param", "ivp_rl_get_param", "ivp_hide_get_param"});
        t.reads.insert({"storage_format_get_progress", "dev_get_hwinfo", "image_get_ability", "channels_features_get",
                         "ifconfig_get_inet", "ifconfig_wifi_list_ap", "account_get_users"});
        t.commands["dev_get_hwinfo"] = [](Context& context) { return hardwareInfo(context); };
        t.commands["image_get_ability"] = [](Context& context) {
            const bool camera = context.device.deviceType == "IPC";
            json ability = {{"dncut", true}, {"ircut", true}, {"wdr", false}, {"mirror", true}, {"bSTSup", true},
                            {"bCPModeSup", camera},
                            {"LightModeList", camera ? json::array({"IR", "FullColor", "SmartLight"}) : json::array({"IR"})}};
            // A test may script what the device can.
            const json facts = context.tables.setting(context.device.serial, -1, "imageAbility", json::object());
            if (facts.is_object())
                for (const auto& [member, item] : facts.items()) ability[member] = item;
            return ability;
        };
        t.commands["channels_features_get"] = [](Context& context) {
            json channels = json::array();
            for (int channel = 0; channel < context.device.channels; ++channel)
                channels.push_back({{"channelid", channel}, {"features", json::array({"talk", "ptz", "storage"})}});
            // "all": the asked channel's talk mode and pan-tilt support, as the device's own information tells them,
            // and the alarm abilities of the camera on that channel (a recorder's channels' too), scripted with the
            // device's information.
            const json info = hardwareInfo(context);
            json abilities = {{"bAlarmSoundSupport", true}, {"baoadjustSupport", true}, {"bPtzAutoTraceSupport", true},
                              {"bDualLightSupport", true}, {"bAlarmLightSupport", false},
                              {"AlarmSoundSampleRate", context.device.deviceType == "IPC" ? 16000 : 8000}};
            overScriptedFacts(context, abilities);
            json first = {{"channelid", context.channel},
                          {"RemoteChatAudioMode", info.value("RemoteChatAudioMode", json("TWO_WAY"))},
                          {"bPtzSupport", info.value("bPtzSupport", json(false))}};
            for (const char* name : {"bAlarmSoundSupport", "baoadjustSupport", "bPtzAutoTraceSupport", "bDualLightSupport",
                                     "bAlarmLightSupport", "AlarmSoundSampleRate"})
                if (abilities.contains(name)) first[name] = abilities[name];
            return json{{"channels", channels}, {"all", json::array({first})}};
        };
        // The detections the device can (a test scripts them: "ivpSupport"), and its audio output's abilities,
        // which its information tells.
        t.reads.insert({"ivp_support_get", "aduio_get_ability"});
        t.commands["ivp_support_get"] = [](Context& context) {
            json support = {{"bHideSupport", true}, {"bRLSupport", true}, {"bTemperatureSupport", false},
                            {"bFaceCapSupport", context.device.deviceType == "IPC"}};
            overScriptedFacts(context, support, "ivpSupport");
            return support;
        };
        t.commands["aduio_get_ability"] = [](Context& context) {
            json ability = {{"baoadjustSupport", true}};
            overScriptedFacts(context, ability);
            json answer = json::object();
            if (ability.contains("baoadjustSupport")) answer["baoadjustSupport"] = ability["baoadjustSupport"];
            return answer;
        };
        const auto joinWifi = [](Context& context) {
            const json given = contextObjectParam(context);
            // {"name", "passwd"}: the network's password is the device's business, never kept here.
            const std::string name = textParam(given, "name", 64);
            if (!given.contains("passwd") || !given["passwd"].is_string() || given["passwd"].get<std::string>().size() > 64)
                throw InvalidDeviceCommand{"\"passwd\" must be a text"};
            context.tables.setSetting(context.device.serial, -1, "cmd:wifi", {{"name", name}});
            return json::object();
        };
        t.commands["ifconfig_wifi_apconfig"] = joinWifi;
        t.commands["dev_reboot"] = [](Context& context) {
            const json given = contextObjectParam(context);
            if (given.contains("delaymSec") && !given["delaymSec"].is_number_integer())
                throw InvalidDeviceCommand{"\"delaymSec\" must be a number"};
            json kept = context.tables.setting(context.device.serial, -1, "cmd:reboots", json{{"count", 0}});
            if (!kept.is_object()) kept = json{{"count", 0}};
            kept["count"] = kept.value("count", 0LL) + 1;
            context.tables.setSetting(context.device.serial, -1, "cmd:reboots", kept);
            context.tables.noteRestart(context.device.serial);
            return json::object();
        };
        addSecondGenerationCommands(t);
        t.commands["account_get_users"] = [](Context& context) {
            return json{{"users", json::array({{{"name", context.device.user}, {"level", "Administrator"}}})}};
        };
        // The login of the device changes; the user name stays.
        t.commands["account_modify_user"] = [](Context& context) {
            const json given = contextObjectParam(context);
            if (textParam(given, "name", 64) != context.device.user) throw InvalidDeviceCommand{"no such user"};
            const std::string password = textParam(given, "passwd", 64);
            const std::string hash = hashPassword(password);
            if (hash.empty() || context.store.execute("UPDATE devices SET password_hash = ? WHERE serial = ?",
                                                      {hash, context.device.serial}) != 1)
                throw InvalidDeviceCommand{"the password could not be kept"};
            // The device keeps it when it leaves the account: whoever binds it next proves it with this one.
            context.store.execute("UPDATE world_devices SET password_hash = ? WHERE serial = ?", {hash, context.device.serial});
            return json::object();
        };
        return t;
    }();
    return table;
}

}  // namespace

json DeviceCommands::refusal(const json& command, long long errorcode, const std::string& message) {
    json answer = {{"error", {{"errorcode", errorcode}, {"message", message}}}};
    if (command.is_object() && command.contains("method") && command["method"].is_string())
        answer["method"] = command["method"];
    return answer;
}

int DeviceCommands::channelOfCommand(const DeviceRow& device, const json& command) {
    if (!command.is_object()) return 0;
    const json param = command.value("param", json());
    if (!param.is_object() || !param.contains("channelid")) return 0;
    const json& given = param["channelid"];
    long long channel = -1;
    if (given.is_number_integer()) {
        channel = given.get<long long>();
    } else if (given.is_string()) {
        const std::string text = given.get<std::string>();
        if (!text.empty() && text.size() < 4 && text.find_first_not_of("0123456789") == std::string::npos)
            channel = std::stoll(text);
    }
    return channel >= 0 && channel < device.channels ? int(channel) : -1;
}

bool DeviceCommands::onlyReads(const std::string& method) {
    return commands().reads.count(method) != 0 || SnapshotCommands::handles(method) || RecordCommands::onlyReads(method) ||
           AlarmCommands::onlyReads(method) ||
           DeviceTimeCommands::onlyReads(method) ||
           TimingSnapCommands::onlyReads(method) || DayNightCommands::onlyReads(method);
}

namespace {

// Pan-tilt commands are taken by their prefix; only a move start changes the head (PanTilt.h).
bool takenByHead(const std::string& method) {
    return !commands().commands.count(method) && method.rfind("ptz_", 0) == 0 && method.size() <= 64;
}

}  // namespace

bool DeviceCommands::asksHead(const std::string& method) {
    static const std::set<std::string> asks{"ptz_ability_get", "ptz_presets_get", "ptz_patrols_get", "ptz_trail_get",
                                            "ptz_guard_get", "ptz_time_task_list_get", "ptz_time_task_get"};
    return asks.count(method) != 0;
}

// Named one by one: a pan-tilt command the head takes that is not here changes what it keeps.
bool DeviceCommands::steersHead(const std::string& method) {
    static const std::set<std::string> steers{"ptz_move_start", "ptz_move_stop",     "ptz_fi_start",
                                              "ptz_fi_stop",    "ptz_auto",          "ptz_preset_locate",
                                              "ptz_patrol_locate", "ptz_patrol_stop", "ptz_trail_action"};
    return steers.count(method) != 0;
}

bool DeviceCommands::loginMatches(const std::string& serial, const std::string& user, const std::string& password) {
    const auto rows = _store.query("SELECT user, password_hash FROM devices WHERE serial = ?", {serial});
    if (rows.empty()) return false;
    const bool passwordRight = verifyPassword(password, Store::text(rows[0], 1));
    return passwordRight && user == Store::text(rows[0], 0);
}

json DeviceCommands::answer(const DeviceRow& device, int channel, const json& command) {
    if (!command.is_object() || !command.contains("method") || !command["method"].is_string())
        return refusal(command, kCommandInvalidParams, "Invalid request");
    const std::string method = command["method"].get<std::string>();
    const auto& table = commands().commands;
    const bool alarm = AlarmCommands::handles(device, method);
    auto found = alarm ? table.end() : table.find(method);
    const bool panTilt = !alarm && takenByHead(method);
    const bool settingsPage = !alarm && SettingsCommands::handles(method);
    const bool records = RecordCommands::handles(method);
    const bool deviceTime = DeviceTimeCommands::handles(method);
    const bool snapshots = SnapshotCommands::handles(method);
    const bool snapTasks = TimingSnapCommands::handles(method);
    const bool dayNight = DayNightCommands::handles(method);
    if (found == table.end() && !alarm && !panTilt && !settingsPage && !snapshots && !records && !deviceTime && !snapTasks &&
        !dayNight)
        return refusal(command, kCommandUnknownMethod, "Method not found");
    if (channel < 0 || channel >= device.channels) return refusal(command, kCommandInvalidParams, "Invalid params");
    const json param = command.value("param", json());
    Context context{device, channel, param, _tables, _store};
    // A test may script how the device takes one command: refused with an error code, answered with a "data" text
    // of its own (one that need not read as JSON), with "data" that does not read ("unreadable": true), with an
    // empty result ("emptyResult": true), or carried out without an answer (a device that moves to a new address
    // before it replies). Refused, unread and empty answers leave the device as it was.
    const json scripted = _tables.setting(device.serial, -1, "script:" + method, json());
    if (scripted.is_object() && scripted.value("errorcode", 0LL) != 0)
        return refusal(command, scripted.value("errorcode", 0LL), "scripted refusal");
    if (scripted.is_object() && scripted.contains("data") && (scripted["data"].is_string() || scripted["data"].is_null()))
        return {{"method", method}, {kScriptedData, scripted["data"]}};
    const auto scriptedFlag = [&](const char* name) {
        return scripted.is_object() && scripted.contains(name) && scripted[name] == json(true);
    };
    if (scriptedFlag("unreadable"))
        return {{"method", method}, {kScriptedData, "{\"method\": \"" + method + "\", \"result\": {"}};
    if (scriptedFlag("emptyResult"))
        return {{"method", method}, {"result", json::object()}, {"error", {{"errorcode", kCommandOK}, {"message", "Success"}}}};
    if (snapshots) return SnapshotCommands(_store, _tables).answer(device, channel, command);
    const bool silent = scripted.is_object() && scripted.value("silent", false);
    try {
        StoredSettings head(_store, device.serial);
        if (panTilt) {
            const json fault = PtzStore(_tables).fault(device.serial, channel, method);
            if (fault.is_object()) {
                const json code = fault.value("errorcode", json(0));
                if (code.is_number_integer() && code != 0) return refusal(command, code.get<long long>(), "scripted refusal");
                if (fault.contains("data")) return {{"method", method}, {kScriptedData, fault["data"]}};
            }
        }
        json result = alarm ? AlarmCommands(_tables).answer(device, channel, method, param)
                      : settingsPage ? SettingsCommands(_tables).answer(device, channel, method, param)
                      : records      ? RecordCommands(_tables).answer(device, method, param)
                      : deviceTime   ? DeviceTimeCommands(_tables).answer(device, method, param)
                      : snapTasks    ? TimingSnapCommands(_tables).answer(device, channel, method, param)
                      : dayNight     ? DayNightCommands(_tables).answer(device, channel, method, param)
                      : !panTilt                  ? found->second(context)
                      : PtzStore::handles(method) ? PtzStore(_tables).answer(device.serial, channel, method, param, head)
                                                  : (contextObjectParam(context), json::object());
        if (method == "ptz_move_start") {
            // The head turns one step, which the channel's picture shows.
            const auto motion = [&](const char* key) {
                return param.contains(key) && param[key].is_number_integer() ? param[key].get<long long>() : 0;
            };
            movePanTilt(head, channel + 1, motion("panLeft"), motion("tiltUp"));
            PtzStore(_tables).recordMove(device.serial, channel, motion("panLeft"), motion("tiltUp"));
        }
        if (method == "ifconfig_get_inet" && result.is_object()) result["eth"] = ethOf(context);
        if (silent) return {{"method", method}, {kSilentAnswer, true}};
        return {{"method", method}, {"result", result}, {"error", {{"errorcode", kCommandOK}, {"message", "Success"}}}};
    } catch (const InvalidDeviceCommand& invalid) {
        return refusal(command, kCommandInvalidParams, invalid.message);
    } catch (const SettingsCommands::Invalid& invalid) {
        return refusal(command, kCommandInvalidParams, invalid.message);
    } catch (const AlarmCommands::Invalid& invalid) {
        return refusal(command, kCommandInvalidParams, invalid.message);
    } catch (const PtzStore::Invalid& invalid) {
        return refusal(command, kCommandInvalidParams, invalid.message);
    }
}

json DeviceCommands::answerCloudDevice(const DeviceRow& device, int channel, const json& command, bool unreachable) {
    if (device.accessProtocol != "PUBLICCLOUD" || !device.online || unreachable)
        return refusal(command, kCommandDeviceOffline, "the device is offline");
    if (!_tables.channel(device.serial, channel).online)
        return refusal(command, kCommandDeviceOffline, "the channel is offline");
    return answer(device, channel, command);
}

json DeviceCommands::replyData(const json& answer) {
    if (answer.is_object() && answer.contains(kScriptedData)) return answer[kScriptedData];
    return answer.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace LocalCloud

namespace LocalCloud {

bool DeviceCommands::receiverMay(const json& command, const std::string& permission) {
    if (!command.is_object() || !command.contains("method") || !command["method"].is_string()) return false;
    const std::string method = command["method"].get<std::string>();
    if (onlyReads(method)) return true;
    return (asksHead(method) || steersHead(method)) && ShareStore::grants(permission, "ptz");
}

}  // namespace LocalCloud
