#pragma once
// The service's settings file, <home>/settings.json (0600), made at first start with its identifiers, its
// port and its demo account, whose password is random and made then.

#include <string>

namespace LocalCloud {

struct Settings {
    int port = 47443;
    std::string realm = "202612160000000000000001";
    std::string tenantId = "5a4e1c9b";
    std::string clientId = "100000000000000000000007";
    std::string demoAccount = "demo@nimbrava.local";
    std::string demoPassword;
    long long accessTokenExpire = 7200;
    long long refreshTokenExpire = 2592000;
};

// Reads the file, or writes it first when it is missing (*created then). False and *error when the file
// cannot be read, is not a JSON object, holds a member of the wrong kind, or cannot be written.
bool loadSettings(const std::string& path, Settings* settings, bool* created, std::string* error);

}  // namespace LocalCloud
