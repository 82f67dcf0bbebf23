#pragma once
// The service's settings file, <home>/settings.json (0600), made at first start with its identifiers, its
// ports, its demo account and the demo account's simulated devices, whose passwords are random and made then.

#include <map>
#include <string>

namespace LocalCloud {

// The demo account's simulated devices: a camera of the first generation and a four-channel NVR of the second.
inline constexpr const char* kDemoDeviceSerials[] = {"NBV100000001", "NBV200000002"};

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
    long long accessTokenExpire = 7200;
    long long refreshTokenExpire = 2592000;
};

// Reads the file, or writes it first when it is missing (*created then). False and *error when the file
// cannot be read, is not a JSON object, holds a member of the wrong kind, or cannot be written.
bool loadSettings(const std::string& path, Settings* settings, bool* created, std::string* error);

}  // namespace LocalCloud
