#pragma once
// What the device service's modules share: reading their request members, and whether the account may
// reach the device a request names. Every path but the three start-up ones needs a session; a device (or
// channel) the account neither owns nor has been shared is refused with 3007, whatever the operation; a
// receiver of a share gets what its permission grants and reads, never a change of the device's settings.
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "DeviceServiceStore.h"
#include "Members.h"
#include "Service.h"
#include "ShareStore.h"

namespace LocalCloud {

using json = nlohmann::json;

inline constexpr long long kDeviceOfflineCode = 3004;
// Also what an account that may not ask is told: a share's receiver for what the share does not grant or only
// the owner may do.
inline constexpr long long kNotYoursCode = 3007;
inline constexpr long long kSharedAlreadyCode = 3008;
inline constexpr size_t kListLimit = 256;

inline double secondsNow() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// A list member of objects (or, with texts, of texts), bounded; missing is empty unless required.
inline json listOf(const json& params, const char* name, bool required) {
    const auto found = params.find(name);
    if (found == params.end() || found->is_null()) {
        if (required) throw Refusal(kBadParameter, std::string("\"") + name + "\" is missing");
        return json::array();
    }
    if (!found->is_array()) throw Refusal(kBadParameter, std::string("\"") + name + "\" must be a list");
    if (found->size() > kListLimit) throw Refusal(kBadParameter, std::string("\"") + name + "\" is too long");
    return *found;
}

inline json objectAt(const json& item, const char* listName) {
    if (!item.is_object()) throw Refusal(kBadParameter, std::string("\"") + listName + "\" must hold objects");
    return item;
}

// A member that callers send as a text or as a number, read as its text.
inline std::string textOrNumber(const json& params, const char* name, bool required) {
    const auto found = params.find(name);
    if (found != params.end() && found->is_number_integer()) return std::to_string(found->get<long long>());
    return text(params, name, required, 64);
}

inline bool truth(const json& params, const char* name) {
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

inline std::vector<std::string> texts(const json& params, const char* name) {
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

inline std::vector<long long> ids(const json& params, const char* name) {
    std::vector<long long> out;
    for (const auto& item : listOf(params, name, true)) {
        json holder{{"id", item}};
        out.push_back(integer(holder, "id", 0));
    }
    return out;
}

// The device the request names, when the account may reach it: its own or shared to it, or (when asked)
// its own only.
inline DeviceRow reachable(DeviceServiceStore& tables, long long accountId, const json& params, bool ownerOnly,
                           DeviceAccess* how = nullptr) {
    const std::string serial = text(params, "deviceSn", true, 64);
    const DeviceAccess access = tables.access(accountId, serial);
    if (access == DeviceAccess::None) throw Refusal(kNotYoursCode, "the device is not this account's");
    if (ownerOnly && access != DeviceAccess::Owner) throw Refusal(kNotYoursCode, "only the device's owner may do this");
    const auto found = tables.device(serial);
    if (!found) throw Refusal(kNotYoursCode, "the device is not this account's");
    if (how) *how = access;
    return *found;
}

// The device when the account owns it or the share in force grants `right` (one of kShareRights); 3007 for a
// receiver whose share does not.
inline DeviceRow permitted(DeviceServiceStore& tables, long long accountId, const json& params, const char* right) {
    DeviceAccess how = DeviceAccess::None;
    DeviceRow device = reachable(tables, accountId, params, false, &how);
    if (how == DeviceAccess::Shared && !ShareStore::grants(tables.sharePermission(accountId, device.serial), right))
        throw Refusal(kNotYoursCode, std::string("the share does not grant \"") + right + "\"");
    return device;
}

// The device as `permitted` (with `right`) or `reachable` (without one) allows it, or when a remote-operation
// grant in force gives it to the account: on the paths of an installer's preview (live, talk, head, flip,
// commands) the grantee may do what the owner does. `how` is then Granted.
inline DeviceRow operable(DeviceServiceStore& tables, long long accountId, const json& params, const char* right,
                          bool ownerOnly = false, DeviceAccess* how = nullptr) {
    const std::string serial = text(params, "deviceSn", true, 64);
    if (tables.access(accountId, serial) != DeviceAccess::Owner && tables.granted(accountId, serial)) {
        if (const auto found = tables.device(serial)) {
            if (how) *how = DeviceAccess::Granted;
            return *found;
        }
    }
    if (right && !ownerOnly) {
        DeviceRow device = permitted(tables, accountId, params, right);
        if (how) *how = tables.access(accountId, serial);
        return device;
    }
    return reachable(tables, accountId, params, ownerOnly, how);
}

inline int channelOf(const json& params, const DeviceRow& device, const char* name = "channelId") {
    const long long channel = integer(params, name, 0);
    if (channel < 0 || channel >= device.channels) throw Refusal(kBadParameter, "no such channel");
    return int(channel);
}

}  // namespace LocalCloud

// A route's handler, which sees the module's tables and lambdas by value; REFUSE answers a code at once.
#define TABLE [=, this]([[maybe_unused]] Call& call) -> json
#define REFUSE(code, message) return reply(code, message)
