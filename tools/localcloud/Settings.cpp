#include "Settings.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "Secrets.h"

namespace LocalCloud {

namespace {

bool writeNew(const std::string& path, const std::string& text, std::string* error) {
    const std::string temporary = path + ".tmp-" + std::to_string(getpid());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        *error = "cannot write " + temporary + ": " + std::strerror(errno);
        return false;
    }
    const bool written = ::write(fd, text.data(), text.size()) == ssize_t(text.size()) && ::fsync(fd) == 0;
    ::close(fd);
    // A second instance starting at the same moment keeps the first one's file (and its demo password).
    if (!written || (::link(temporary.c_str(), path.c_str()) != 0 && errno != EEXIST)) {
        *error = "cannot write " + path + ": " + std::strerror(errno);
        ::unlink(temporary.c_str());
        return false;
    }
    ::unlink(temporary.c_str());
    return true;
}

template <class T> bool member(const nlohmann::json& json, const char* name, T* value, std::string* error) {
    if (!json.contains(name)) return true;
    const auto& item = json[name];
    if constexpr (std::is_same_v<T, std::string>) {
        if (!item.is_string()) return *error = std::string("settings: \"") + name + "\" is not a text", false;
        *value = item.get<std::string>();
    } else {
        if (!item.is_number_integer()) return *error = std::string("settings: \"") + name + "\" is not a whole number", false;
        *value = item.get<T>();
    }
    return true;
}

}  // namespace

bool loadSettings(const std::string& path, Settings* settings, bool* created, std::string* error) {
    *created = false;
    if (::access(path.c_str(), F_OK) != 0) {
        Settings fresh;
        fresh.demoPassword = randomPassword(20);
        for (const char* serial : kDemoDeviceSerials) fresh.demoDevicePasswords[serial] = randomPassword(20);
        const nlohmann::json json = {{"port", fresh.port},
                                     {"devicePort", fresh.devicePort},
                                     {"realm", fresh.realm},
                                     {"tenantId", fresh.tenantId},
                                     {"clientId", fresh.clientId},
                                     {"demoAccount", fresh.demoAccount},
                                     {"demoPassword", fresh.demoPassword},
                                     {"demoDevicePasswords", fresh.demoDevicePasswords},
                                     {"accessTokenExpire", fresh.accessTokenExpire},
                                     {"refreshTokenExpire", fresh.refreshTokenExpire}};
        if (!writeNew(path, json.dump(2) + "\n", error)) return false;
        *created = true;
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in) return *error = "cannot read " + path, false;
    const auto json = nlohmann::json::parse(text.str(), nullptr, false);
    if (!json.is_object()) return *error = path + " is not a JSON object", false;
    Settings read;
    if (!member(json, "port", &read.port, error) || !member(json, "devicePort", &read.devicePort, error) ||
        !member(json, "realm", &read.realm, error) ||
        !member(json, "tenantId", &read.tenantId, error) || !member(json, "clientId", &read.clientId, error) ||
        !member(json, "demoAccount", &read.demoAccount, error) ||
        !member(json, "demoPassword", &read.demoPassword, error) ||
        !member(json, "accessTokenExpire", &read.accessTokenExpire, error) ||
        !member(json, "refreshTokenExpire", &read.refreshTokenExpire, error))
        return false;
    if (read.port < 0 || read.port > 65535) return *error = "settings: \"port\" is out of range", false;
    if (read.devicePort < 0 || read.devicePort > 65535)
        return *error = "settings: \"devicePort\" is out of range", false;
    if (json.contains("demoDevicePasswords")) {
        const auto& passwords = json["demoDevicePasswords"];
        if (!passwords.is_object()) return *error = "settings: \"demoDevicePasswords\" is not an object", false;
        for (const auto& [serial, password] : passwords.items()) {
            if (!password.is_string() || password.get<std::string>().size() < 16)
                return *error = "settings: the password of demo device " + serial + " is shorter than 16", false;
            read.demoDevicePasswords[serial] = password.get<std::string>();
        }
    }
    if (read.demoPassword.size() < 16) return *error = "settings: \"demoPassword\" is shorter than 16", false;
    *settings = read;
    return true;
}

}  // namespace LocalCloud
