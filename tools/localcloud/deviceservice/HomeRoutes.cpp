// The home module: scenes, the device list and its changes, the device details and the start-up paths
// (agreement links, app version, weather, service centre, the protocol query before adding).
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <thread>

#include "DeviceServiceMembers.h"
#include "SceneStore.h"
#include "Secrets.h"
#include "deviceadding/WorldDevices.h"

namespace LocalCloud {

namespace {

constexpr long long kSceneLimitCode = 3030;
constexpr long long kSceneLimit = 100;
constexpr size_t kSceneNameCharacters = 10;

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

// Where a test's service-centre reply for an application type is kept.
constexpr const char* kServiceCentreKey = "service_centre.";
constexpr const char* kServiceCentreIcons[] = {"chat", "feedback", "remote", "web", "search", "wifi"};

void writePNG(std::string* out, const unsigned char* data, unsigned int length) {
    out->append(reinterpret_cast<const char*>(data), length);
}

// A service-centre icon: a round tile in the entry's colour with a white mark of its kind, 96 px square.
std::string drawnServiceIcon(const std::string& kind) {
    constexpr int kSide = 96;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSide, kSide);
    cairo_t* cr = cairo_create(surface);
    const auto index = size_t(std::find(std::begin(kServiceCentreIcons), std::end(kServiceCentreIcons), kind) -
                              std::begin(kServiceCentreIcons));
    static constexpr double kColours[][3] = {{0.00, 0.58, 1.00}, {1.00, 0.60, 0.16}, {0.20, 0.74, 0.46},
                                             {0.56, 0.40, 0.94}, {0.96, 0.36, 0.40}, {0.10, 0.70, 0.80}};
    const auto& colour = kColours[index % std::size(kColours)];
    cairo_set_source_rgb(cr, colour[0], colour[1], colour[2]);
    cairo_arc(cr, kSide / 2.0, kSide / 2.0, kSide / 2.0 - 2, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 6);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    switch (index) {
        case 0:  // a speech bubble
            cairo_rectangle(cr, 26, 30, 44, 28);
            cairo_move_to(cr, 36, 58);
            cairo_line_to(cr, 32, 70);
            cairo_line_to(cr, 48, 58);
            break;
        case 1:  // a sheet with lines
            cairo_rectangle(cr, 30, 24, 36, 48);
            cairo_move_to(cr, 38, 38);
            cairo_line_to(cr, 58, 38);
            cairo_move_to(cr, 38, 52);
            cairo_line_to(cr, 58, 52);
            break;
        case 2:  // a screen with a link to it
            cairo_rectangle(cr, 26, 26, 44, 30);
            cairo_move_to(cr, 48, 56);
            cairo_line_to(cr, 48, 68);
            cairo_move_to(cr, 36, 70);
            cairo_line_to(cr, 60, 70);
            break;
        case 3:  // a globe
            cairo_arc(cr, 48, 48, 22, 0, 2 * M_PI);
            cairo_move_to(cr, 26, 48);
            cairo_line_to(cr, 70, 48);
            cairo_move_to(cr, 48, 26);
            cairo_line_to(cr, 48, 70);
            break;
        case 4:  // a magnifier
            cairo_arc(cr, 44, 44, 14, 0, 2 * M_PI);
            cairo_move_to(cr, 55, 55);
            cairo_line_to(cr, 68, 68);
            break;
        default:  // waves
            for (const double radius : {10.0, 20.0, 30.0}) {
                cairo_new_sub_path(cr);
                cairo_arc(cr, 48, 66, radius, 1.25 * M_PI, 1.75 * M_PI);
            }
            break;
    }
    cairo_stroke(cr);
    cairo_destroy(cr);
    std::string bytes;
    cairo_surface_write_to_png_stream(
        surface,
        [](void* closure, const unsigned char* data, unsigned int length) {
            writePNG(static_cast<std::string*>(closure), data, length);
            return CAIRO_STATUS_SUCCESS;
        },
        &bytes);
    cairo_surface_destroy(surface);
    return bytes;
}

}  // namespace

void Service::addHomeRoutes(const std::shared_ptr<DeviceServiceStore>& tables) {
    const auto onDevice = [&](const std::string& path, Handler handler) { device("POST", path, std::move(handler)); };
    const auto beforeSignIn = [&](const std::string& path, Handler handler) {
        _deviceRoutes[{"POST", path}] = Route{false, std::move(handler)};
    };
    const auto scenes = std::make_shared<SceneStore>(_store);
    // The channels of a scene request, each checked before anything is stored.
    const auto sceneChannels = [tables](long long accountId, const json& params) {
        SceneStore::Channels channels;
        for (const auto& item : listOf(params, "devices", false)) {
            const json entry = objectAt(item, "devices");
            const DeviceRow device = reachable(*tables, accountId, entry, false);
            channels.emplace_back(device.serial, channelOf(entry, device));
        }
        return channels;
    };

    // -- Scenes --
    onDevice("/v1/udms/scene/list", TABLE { return ok(scenes->scenesOf(call.accountId)); });
    for (const bool adding : {true, false}) {
        onDevice(adding ? "/v1/udms/scene/add" : "/v1/udms/scene/update", [=, this](Call& call) -> json {
            const long long existing = adding ? 0 : scenes->ownScene(call.accountId, call.params);
            const std::string name = sceneName(call.params, adding);
            if (adding && scenes->count(call.accountId) >= kSceneLimit)
                REFUSE(kSceneLimitCode, "an account holds at most 100 scenes");
            const bool replacesChannels = adding || call.params.contains("devices");
            const auto channels = sceneChannels(call.accountId, call.params);
            const long long scene = scenes->store(call.accountId, existing, name, replacesChannels, channels);
            if (scene == 0) REFUSE(500, "cannot store the scene");
            return ok({{"sceneId", std::to_string(scene)}});
        });
    }
    onDevice("/v1/udms/scene/channel_list", TABLE {
        json channels = json::array();
        for (const auto& [serial, channel] : scenes->channelsOf(scenes->ownScene(call.accountId, call.params))) {
            const auto device = tables->device(serial);
            // A channel whose device went away or is no longer shared drops out of the scene's list.
            if (!device || tables->access(call.accountId, serial) == DeviceAccess::None) continue;
            if (channel < device->channels) channels.push_back(tables->channelJson(*device, channel));
        }
        return ok({{"channelList", channels}});
    });
    onDevice("/v1/udms/scene/delete", TABLE {
        if (!scenes->remove(scenes->ownScene(call.accountId, call.params))) REFUSE(500, "cannot delete the scene");
        return ok();
    });
    onDevice("/v1/udms/scene/order", TABLE {
        std::vector<std::pair<long long, long long>> order;
        for (const auto& item : listOf(call.params, "scenes", true)) {
            const json entry = objectAt(item, "scenes");
            const long long sort = integer(entry, "sort", -1);
            if (sort < 0) throw Refusal(kBadParameter, "\"sort\" must be a whole number from 0");
            order.emplace_back(scenes->ownScene(call.accountId, entry), sort);
        }
        if (!scenes->reorder(order)) REFUSE(500, "cannot store the order");
        return ok();
    });
    onDevice("/v1/udms/scene/device_list", TABLE {
        const DeviceRow device = reachable(*tables, call.accountId, call.params, false);
        return ok(scenes->scenesOf(call.accountId, device.serial, channelOf(call.params, device)));
    });
    onDevice("/v1/udms/scene/add_device_scenes", TABLE {
        const DeviceRow device = reachable(*tables, call.accountId, call.params, false);
        const long long channel = channelOf(call.params, device);
        std::vector<std::pair<long long, bool>> changes;
        for (const auto& item : listOf(call.params, "scenes", true)) {
            const json entry = objectAt(item, "scenes");
            const std::string action = text(entry, "action", true, 16);
            if (action != "ADD" && action != "REMOVE") throw Refusal(kBadParameter, "\"action\" must be ADD or REMOVE");
            changes.emplace_back(scenes->ownScene(call.accountId, entry), action == "ADD");
        }
        if (!scenes->changeChannel(device.serial, channel, changes)) REFUSE(500, "cannot store the scenes of the device");
        return ok();
    });

    // -- Devices --
    onDevice("/v1/udms/device/list", TABLE {
        json list = json::array();
        for (const auto& [device, access] : tables->devicesOf(call.accountId)) {
            json entry = tables->deviceJson(device, access, streamLogin(device, call.accountId, "view"));
            entry["deviceUser"] = streamUser(device, call.accountId);
            // A simulated device that is gone is offline to the service too, as a real one's lost link is.
            if (_devices && _devices->faults(device.serial).offline) {
                entry["onlineState"] = "OFFLINE";
                for (auto& channel : entry["channelList"]) channel["channelState"] = "OFFLINE";
            }
            list.push_back(std::move(entry));
        }
        return ok({{"deviceList", list}});
    });
    // "/v1/udms/device/add" binds a device of the simulated world (deviceadding/AddingRoutes.cpp).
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
        if (!device.online) REFUSE(kDeviceOfflineCode, "the device is offline");
        _store.execute("UPDATE devices SET name = ? WHERE serial = ?", {name, device.serial});
        return ok();
    });
    // What the application tells the service of a device it reaches directly: a new name, and the user and password
    // it connects with (after it changed the device's password, or as the user set them), each only when sent. The
    // login is kept sealed for the owner's list and connect info; the device's own row stays what the device holds
    // (its own state, changed by its packets), so a login the device does not take fails at the next connect.
    onDevice("/v1/udms/device/edit_device_qmv", TABLE {
        const DeviceRow device = reachable(*tables, call.accountId, call.params, true);
        const std::string name = text(call.params, "deviceName", false, 64);
        const std::string user = text(call.params, "deviceUser", false, 64);
        const std::string password = text(call.params, "devicePwd", false, 256);
        if (!user.empty() || !password.empty()) {
            const std::string keptUser = user.empty() ? streamUser(device, call.accountId) : user;
            const std::string keptPassword = password.empty() ? streamPassword(device.serial) : password;
            if (!_world || !_world->keepLogin(device.serial, keptUser, keptPassword)) REFUSE(500, "cannot store the login");
        }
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
    onDevice("/v1/ums/service_centre/list", TABLE {
        const std::string app = text(call.params, "appType", false, 16);
        // What a test set for the application type, as it is, or the entries every account sees.
        const auto rows = _store.query("SELECT value FROM meta WHERE key = ?", {std::string(kServiceCentreKey) + app});
        if (!rows.empty()) return ok(json::parse(Store::text(rows[0], 0), nullptr, false));
        const auto icon = [this](const char* kind) { return serviceCentreIcon(kind); };
        const auto entry = [&](const char* type, const char* title, const char* kind, const std::string& url = {}) {
            return json{{"type", type},       {"title", title},
                        {"photoUrl", icon(kind)}, {"status", "1"},
                        {"serviceType", url.empty() ? "1" : "2"}, {"serviceUrl", url}};
        };
        if (app == "IOS_ENGINEER")
            return ok({{"engineers",
                        json::array({{{"modeName", "Installer tools"},
                                      {"mode", "ENGINEER_TOOLS"},
                                      // The installer's tools: 1 Wi-Fi check, 2 LAN search, 5 remote operation.
                                      {"serviceInfos", json::array({entry("1", "Wi-Fi check", "wifi"),
                                                                    entry("2", "LAN search", "search"),
                                                                    entry("5", "Remote operation", "remote")})}},
                                     {{"modeName", "Service"},
                                      {"mode", "ENGINEER_SERVICE"},
                                      // 6 the customer-service chat; a web entry opens its page whatever its type.
                                      {"serviceInfos", json::array({entry("6", "Online service", "chat"),
                                                                    entry("3", "Installer guide", "web", _baseURL + "/web/help")})}}})}});
        return ok({{"afterServices", json::array({entry("1", "Online service", "chat"), entry("2", "Feedback", "feedback"),
                                                  entry("6", "Remote operation", "remote")})},
                   {"tools", json::array({entry("3", "Help centre", "web", _baseURL + "/web/help")})}});
    });

    onDevice("/v1/udms/device/details", TABLE {
        const DeviceRow device = reachable(*tables, call.accountId, call.params, false);
        const json listed = tables->deviceJson(device, tables->access(call.accountId, device.serial), "");
        return ok({{"deviceSn", device.serial}, {"deviceName", device.name}, {"onlineState", listed["onlineState"]},
                   {"deviceType", device.deviceType}, {"linkMode", 1}, {"bindTime", "2026-11-02 09:30:00"},
                   {"ability", listed["ability"]}, {"channelNum", device.channels}, {"ct", ""},
                   {"accessProtocol", device.accessProtocol}, {"deviceIp", device.ip},
                   {"devicePort", std::to_string(_devicePort)}, {"deviceUser", streamUser(device, call.accountId)},
                   {"devicePwd", ""},
                   {"weakPwd", "0"}, {"ownType", listed["ownType"]}});
    });
    onDevice("/v1/udms/device/channel_detail", TABLE {
        const DeviceRow device = reachable(*tables, call.accountId, call.params, false);
        json channels = json::array();
        for (int channel = 0; channel < device.channels; ++channel) channels.push_back(tables->channelJson(device, channel));
        return ok({{"deviceSn", device.serial}, {"channelList", channels}});
    });

    const auto tenantChecked = [this](const json& params) {
        if (text(params, "tenantId", true, 64) != _settings.tenantId) throw Refusal(kUnknownTenant, "unknown tenant");
    };
    beforeSignIn("/v1/ums/agreement/get_enable_link", TABLE {
        tenantChecked(call.params);
        // Each link expires: now (the service's clock, or the published "agreementLinkNow") plus the
        // published lifetime in seconds; "agreementLinksNull" "YES" gives no links at all.
        json agreementLink = nullptr, privacyLink = nullptr;
        if (published("agreementLinksNull", "NO") != "YES") {
            const auto seconds = [this](const char* key, long long fallback) {
                const std::string value = published(key, "");
                char* end = nullptr;
                const long long number = value.empty() ? fallback : std::strtoll(value.c_str(), &end, 10);
                return value.empty() || (end && *end == 0) ? number : fallback;
            };
            const long long now = seconds("agreementLinkNow", std::chrono::duration_cast<std::chrono::seconds>(
                                                                  std::chrono::system_clock::now().time_since_epoch())
                                                                  .count());
            const std::string expires = "?Expires=" + std::to_string(now + seconds("agreementLinkLifetime", 3600));
            agreementLink = _baseURL + "/web/agreement" + expires;
            privacyLink = _baseURL + "/web/privacy" + expires;
        }
        return ok({{"agreementLink", agreementLink}, {"privacyLink", privacyLink},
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

    // -- Installer mode and device adding --
    // The Wi-Fi check's test file, on this service (its pace set by "/__control/download_speed").
    onDevice("/v1/udms/enterprise/download_speed", TABLE { return ok({{"fileLink", _baseURL + kSpeedTestPath}}); });
    // The protocol query before adding is the adding module's (deviceadding/AddingRoutes.cpp).
}

}  // namespace LocalCloud

namespace LocalCloud {

std::string Service::serviceCentreIcon(const std::string& kind) {
    const std::string name = "service_centre/" + kind + ".png";
    // Drawn once into the storage; the address is the storage's own signed download.
    if (_store.query("SELECT 1 FROM files WHERE name = ?", {name}).empty())
        _store.execute("INSERT INTO files (name, content, uploaded) VALUES (?, ?, ?) ON CONFLICT (name) DO NOTHING",
                       {name, Blob{drawnServiceIcon(kind)}, localTime()});
    return downloadURL(name);
}

json Service::serviceCentreControl(const json& params) {
    const std::string app = text(params, "appType", false, 16);
    const std::string key = std::string(kServiceCentreKey) + (app.empty() ? "IOS" : app);
    // {"data": any JSON}: the list's data from now on, as it is; without "data" the own entries again.
    if (!params.contains("data")) {
        _store.execute("DELETE FROM meta WHERE key = ?", {key});
    } else if (_store.execute("INSERT INTO meta (key, value) VALUES (?, ?) ON CONFLICT (key) DO UPDATE SET value = "
                              "excluded.value",
                              {key, params["data"].dump()}) != 1) {
        throw Refusal(500, "cannot store it");
    }
    json icons = json::object();
    for (const char* kind : kServiceCentreIcons) icons[kind] = serviceCentreIcon(kind);
    return {{"icons", icons}};
}

// The speed test file: made up as it is sent (nothing of it is stored), at most one block ahead of its pace, each
// wait short so that a client that left ends the reply soon. The pace is the one in force when the read begins.
void Service::speedTestFile(const httplib::Request&, httplib::Response& response) {
    const long long bytes = _speedFileBytes.load(), rate = _speedFileRate.load();
    const size_t block = rate > 0 ? size_t(std::clamp(rate / 20, 1ll, 64ll * 1024)) : 64 * 1024;
    const auto begun = std::chrono::steady_clock::now();
    response.set_header("Cache-Control", "no-store");
    response.set_content_provider(
        size_t(bytes), "application/octet-stream",
        [rate, block, begun](size_t offset, size_t length, httplib::DataSink& sink) {
            static const std::string filler(64 * 1024, 'N');
            if (rate > 0) {
                const auto due = begun + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                             std::chrono::duration<double>(double(offset) / double(rate)));
                std::this_thread::sleep_until(due);
            }
            return sink.write(filler.data(), std::min({length, block, filler.size()}));
        });
}

// {"bytes": the file's length, 1 byte to 16 GiB; "bytesPerSecond": its pace, 0 for none}: either or both; the
// answer is the file's address and both values in force.
json Service::speedTestControl(const json& params) {
    const long long bytes = integer(params, "bytes", _speedFileBytes.load());
    const long long rate = integer(params, "bytesPerSecond", _speedFileRate.load());
    if (bytes < 1 || bytes > (16ll << 30)) throw Refusal(kBadParameter, "\"bytes\" is out of range");
    if (rate < 0 || rate > (16ll << 30)) throw Refusal(kBadParameter, "\"bytesPerSecond\" is out of range");
    _speedFileBytes = bytes;
    _speedFileRate = rate;
    return ok({{"fileLink", _baseURL + kSpeedTestPath}, {"bytes", bytes}, {"bytesPerSecond", rate}});
}

}  // namespace LocalCloud
