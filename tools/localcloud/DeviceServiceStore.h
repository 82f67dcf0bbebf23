#pragma once
// The device service's own state beside the device store's tables: per-channel settings, scenes,
// alarm and personal messages, push switches, shares, share codes, cloud-storage packages (their orders live in
// the shop's own table). The readers here build the reply members the application's pages read.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Store.h"

namespace LocalCloud {

// The tables, created with the service's own (fixed SQL text, no request value in it).
const char* deviceServiceSchema();

// How an account reaches a device: its own, shared to it (an accepted share), or not at all. An installer's
// remote-operation grant is Granted: only the paths of its preview take it (`operable`), never `access`.
enum class DeviceAccess { None, Owner, Shared, Granted };

struct DeviceRow {
    std::string serial;
    long long ownerId = 0;
    std::string name;
    std::string deviceType;
    std::string accessProtocol;
    std::string user;
    int channels = 1;
    bool online = true;
    std::string ip;  // the address it answers to on a LAN or its hotspot; may be empty
};

class DeviceServiceStore {
public:
    explicit DeviceServiceStore(Store& store) : _store(store) {}

    std::optional<DeviceRow> device(const std::string& serial);
    DeviceAccess access(long long accountId, const std::string& serial);
    // Whether a remote-operation grant in force gives the device to the account.
    bool granted(long long accountId, const std::string& serial);
    // The permission set, as kept, of the share in force that gives the device to the account; empty when none.
    std::string sharePermission(long long accountId, const std::string& serial);
    // The devices the account owns, then those shared to it, each once, in a stable order.
    std::vector<std::pair<DeviceRow, DeviceAccess>> devicesOf(long long accountId);

    struct Channel {
        std::string name;
        bool online = true;
    };
    // A channel by its identifier (0 on), as the device store keeps it.
    Channel channel(const std::string& serial, int channel);
    bool renameChannel(const std::string& serial, int channel, const std::string& name);
    // The device list's record of a device with its "channelList"; devicePwd only when one is given.
    nlohmann::json deviceJson(const DeviceRow& device, DeviceAccess access, const std::string& devicePwd);
    nlohmann::json channelJson(const DeviceRow& device, int channel);

    // One setting of a channel (-1: of the whole device), kept as JSON text; the fallback when none is kept.
    nlohmann::json setting(const std::string& serial, int channel, const std::string& key, nlohmann::json fallback);
    bool setSetting(const std::string& serial, int channel, const std::string& key, const nlohmann::json& value);
    // How often the device restarted (a reboot, a factory reset, a new firmware); a restart ends its streams.
    long long restartCount(const std::string& serial);
    void noteRestart(const std::string& serial);

    // An alarm's record, its "photoUrl" naming the picture the service draws for it (DevicePictures.h) through
    // pictureURL, when set.
    nlohmann::json alarmJson(const Store::Row& row);
    std::function<std::string(const std::string& name)> pictureURL;
    // The columns alarmJson reads, for a SELECT ... FROM alarm_messages.
    static const char* alarmColumns();

    // Everything of a device but its row (which DeviceServer owns): removed when the device goes.
    void forgetDevice(const std::string& serial);

private:
    Store& _store;
};

}  // namespace LocalCloud
