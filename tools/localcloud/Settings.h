#pragma once
// The service's settings file, <home>/settings.json (0600), made at first start with its identifiers, its
// ports, its demo account and the demo account's simulated devices, whose passwords are random and made then.
// A file that holds device passwords but lacks a demo or seeded device added later gains its password at the
// next start.

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace LocalCloud {

// The demo account's simulated devices: a camera of the first generation (answering at a mapped address as well),
// a four-channel NVR and a camera of the second and a camera reached through the cloud.
struct DemoDevice {
    const char* serial;
    const char* name;
    const char* deviceType;
    const char* accessProtocol;
    int channels;
    const char* ip;
};
inline constexpr DemoDevice kDemoDevices[] = {
    {"NBV100000001", "Front door", "IPC", "REDERIRE1", 1, "10.10.0.1"},
    {"NBV200000002", "Warehouse NVR", "NVR", "ROROZEDA2", 4, ""},
    {"NBV300000003", "Garden camera", "IPC", "PUBLICCLOUD", 1, ""},
    // A wired second-generation camera of the account's own, with the settings pages of its generation.
    {"NBVD0000000D", "Hall camera", "IPC", "ROROZEDA2", 1, ""},
};

// The devices the device service gives the demo account at its first start beside the demo devices (a
// sixteen-channel cloud NVR, a camera another account shares with it, an offline camera, a cloud camera another
// account shares with it for its card's recordings). The file keeps their stream passwords as it keeps the demo
// devices', so that the demo account can watch them.
inline constexpr const char* kSharedCloudCamera = "NBV700000007";
inline constexpr const char* kSeededDeviceSerials[] = {"NBV400000004", "NBV500000005", "NBV600000006", kSharedCloudCamera};

// The demo account's phone number outside test mode.
inline constexpr const char* kDemoPhone = "13800000000";

// A simulated device the file lists ("devices": [{"serial", "password", ...}]) beside the demo ones; the members
// left out take these defaults. The values' ranges are the store's (DeviceServer::storeDevice).
struct SettingsDevice {
    std::string serial;
    std::string password;  // 8 or more characters
    std::string name;
    std::string deviceType = "IPC";
    std::string accessProtocol = "REDERIRE1";
    std::string user = "admin";
    int channels = 1;
    std::string ip;
    // What "dev_get_hwinfo" tells of playback from a point of time and timed snapshots; unset: the default.
    std::optional<bool> bSupportTimePointPlay;
    std::optional<bool> bSnapTimingSupport;
};

struct Settings {
    int port = 47443;
    int devicePort = 47444;
    std::string realm = "202612160000000000000001";
    std::string tenantId = "5a4e1c9b";
    std::string clientId = "100000000000000000000007";
    std::string demoAccount = "demo@nimbrava.local";
    std::string demoPassword;
    // Serial to password of each demo device; a file from before them has none, and so no demo devices.
    std::map<std::string, std::string> demoDevicePasswords;
    // Serial to password of each seeded device (kSeededDeviceSerials); a file without them gains them.
    std::map<std::string, std::string> seededDevicePasswords;
    // The verification codes and (activated ones) passwords of the world's devices that no account holds yet
    // (deviceadding/WorldDevices.h); a file without them gains them.
    std::map<std::string, std::string> worldDeviceCodes;
    std::map<std::string, std::string> worldDevicePasswords;
    // Stored for the demo account at every start, so the file stays their truth.
    std::vector<SettingsDevice> devices;
    // The WeChat application the exchange of sign-in codes serves: the application's own identifiers.
    std::string wechatAppId = "wxd8fc6855ce5a07d0";
    std::string wechatAppSecret = "a41628ad1cd9ce28f23f155a746abd50";
    // The key that signs the payment texts of cloud-storage orders (HMAC-SHA-256), random, made at first start.
    std::string paymentKey;
    long long accessTokenExpire = 7200;
    long long refreshTokenExpire = 2592000;
};

// Reads the file, or writes it first when it is missing (*created then). False and *error when the file
// cannot be read, is not a JSON object, holds a member of the wrong kind, or cannot be written.
bool loadSettings(const std::string& path, Settings* settings, bool* created, std::string* error);

}  // namespace LocalCloud
