/*
 * Turns the settings file into a checked Settings value, generating the secrets it lacks on the
 * way. loadSettings() either writes a complete new file or has addMissingDevicePasswords() fill
 * the gaps of an existing one. In both cases it then reads the file back from disk, so what counts
 * is what the file holds and not what this process generated. Members the file leaves out keep the
 * defaults of Settings, and the caller's object is assigned only after the last check has passed.
 */
#include "Settings.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "Secrets.h"
#include "deviceadding/WorldDevices.h"

namespace LocalCloud {

namespace {

// A label's verification code: six capital letters (no I or O, which read as digits).
std::string worldDeviceCode() {
    static constexpr char kLetters[] = "ABCDEFGHJKLMNPQRSTUVWXYZ";
    std::string code;
    // 240 is a multiple of the 24 letters: bytes past it are dropped, so every letter is equally likely.
    while (code.size() < 6) {
        // Sixteen bytes are usually enough for six letters even with some dropped; the outer loop
        // draws again when they are not.
        const std::string bytes = randomBytes(16);
        // An empty code means no random bytes were to be had; loadSettings() accepts no code
        // shorter than 6.
        if (bytes.empty()) return {};
        // The remainder picks the letter: byte 0 gives A, 25 gives B and 239 gives Z, while 240 to
        // 255 are skipped.
        for (unsigned char byte : bytes)
            if (byte < 240 && code.size() < 6) code += kLetters[byte % 24];
    }
    return code;
}

// Creates the file without ever replacing one: the text goes to a temporary name, which is then
// linked to the path, and link() fails when the path exists. That case counts as success, so true
// does not mean the file holds this text, and a caller that needs the content must read it back.
bool writeNew(const std::string& path, const std::string& text, std::string* error) {
    const std::string temporary = path + ".tmp-" + std::to_string(getpid());
    // The mode is given at creation because the text holds passwords; the process number keeps the
    // temporary names of two running instances apart.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        *error = "cannot write " + temporary + ": " + std::strerror(errno);
        return false;
    }
    // A short write counts as a failure. The data is flushed before the link is made, so the final
    // name does not appear ahead of its content.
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

// Copies one optional member into *value. A missing member is no error and leaves the default in
// place; one of the wrong kind sets *error and gives false. The type of *value selects the check,
// so the same call serves texts, whole numbers and optional booleans.
template <class T> bool member(const nlohmann::json& json, const char* name, T* value, std::string* error) {
    if (!json.contains(name)) return true;
    const auto& item = json[name];
    if constexpr (std::is_same_v<T, std::string>) {
        if (!item.is_string()) return *error = std::string("settings: \"") + name + "\" is not a text", false;
        *value = item.get<std::string>();
    } else if constexpr (std::is_same_v<T, std::optional<bool>>) {
        if (!item.is_boolean()) return *error = std::string("settings: \"") + name + "\" is not true or false", false;
        *value = item.get<bool>();
    } else {
        // Numbers with a fraction part are refused even when it is zero: 7200 passes, 7200.0 and
        // "7200" do not.
        if (!item.is_number_integer()) return *error = std::string("settings: \"") + name + "\" is not a whole number", false;
        *value = item.get<T>();
    }
    return true;
}

// Gives nullopt when the file cannot be opened. An empty file gives an empty text, which
// loadSettings() then refuses as not being a JSON object.
std::optional<std::string> readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in) return std::nullopt;
    return text.str();
}

// Gives the demo and seeded devices added since the file was made their passwords. The file is locked while it is read
// and replaced, so two instances starting at once agree on one password for each.
bool addMissingDevicePasswords(const std::string& path, std::string* error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // Waits until another instance has closed its descriptor; closing ours at the end releases the
    // lock.
    if (fd < 0 || ::flock(fd, LOCK_EX) != 0) {
        if (fd >= 0) ::close(fd);
        return *error = "cannot lock " + path + ": " + std::strerror(errno), false;
    }
    bool done = true;
    // Read by path and only once the lock is held, not through the descriptor: an instance that
    // waited may have the replaced file open, while the path already leads to the new one with its
    // passwords.
    const auto text = readText(path);
    auto json = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
    // Text that is no JSON object is left untouched and still returns true, since loadSettings()
    // reads the file again and reports it.
    if (json.is_object()) {
        bool added = false;
        // Keeps a password that is already there and notes in "added" whether the file has to be
        // rewritten.
        const auto addMissing = [&](nlohmann::json& passwords, const std::string& serial) {
            if (passwords.contains(serial)) return;
            passwords[serial] = randomPassword(20);
            added = true;
        };
        if (json.contains("demoDevicePasswords") && json["demoDevicePasswords"].is_object())
            for (const DemoDevice& demo : kDemoDevices) addMissing(json["demoDevicePasswords"], demo.serial);
        // The seeded devices are the device service's, made with or without demo devices.
        if (!json.contains("seededDevicePasswords")) json["seededDevicePasswords"] = nlohmann::json::object();
        // A member of another kind is skipped here and refused later by loadSettings().
        if (json["seededDevicePasswords"].is_object())
            for (const char* serial : kSeededDeviceSerials) addMissing(json["seededDevicePasswords"], serial);
        // The payment texts' key of a file from before the shop.
        if (!json.contains("paymentKey")) {
            json["paymentKey"] = randomToken(32);
            added = true;
        }
        // Both maps run over the same devices and differ only in which devices qualify and what is
        // generated.
        for (const char* name : {"worldDeviceCodes", "worldDevicePasswords"}) {
            if (!json.contains(name)) json[name] = nlohmann::json::object();
            if (!json[name].is_object()) continue;
            for (const WorldDevice& device : kSeededWorldDevices) {
                const bool code = std::string(name) == "worldDeviceCodes";
                // Codes go to PUBLICCLOUD devices and passwords to activated ones, so a
                // PUBLICCLOUD device not yet activated gets a code and no password. The rule must
                // match the one loadSettings() uses for a new file.
                if (json[name].contains(device.serial) || (code ? device.accessProtocol != "PUBLICCLOUD" : !device.activated))
                    continue;
                json[name][device.serial] = code ? worldDeviceCode() : randomPassword(20);
                added = true;
            }
        }
        if (added) {
            // writeNew() does not overwrite, so the new content gets a name of its own first. A
            // leftover of that name is removed beforehand: writeNew() would take it for success,
            // and the old content would be renamed into place.
            const std::string replacement = path + ".new-" + std::to_string(getpid());
            ::unlink(replacement.c_str());
            done = writeNew(replacement, json.dump(2) + "\n", error);
            // The rename swaps the file in one step, so a reader finds either the old content or
            // the new, not a part of it.
            if (done && ::rename(replacement.c_str(), path.c_str()) != 0) {
                *error = "cannot replace " + path + ": " + std::strerror(errno);
                done = false;
            }
            ::unlink(replacement.c_str());
        }
    }
    ::close(fd);
    return done;
}

}  // namespace

bool loadSettings(const std::string& path, Settings* settings, bool* created, std::string* error) {
    *created = false;
    // Two instances may both find no file here; writeNew() lets one of them win, and the read
    // further down gives both the same secrets.
    if (::access(path.c_str(), F_OK) != 0) {
        Settings fresh;
        fresh.demoPassword = randomPassword(20);
        fresh.paymentKey = randomToken(32);
        for (const DemoDevice& demo : kDemoDevices) fresh.demoDevicePasswords[demo.serial] = randomPassword(20);
        for (const char* serial : kSeededDeviceSerials) fresh.seededDevicePasswords[serial] = randomPassword(20);
        // The two conditions are independent: a device can get a code, a password, both or
        // neither.
        for (const WorldDevice& device : kSeededWorldDevices) {
            if (device.accessProtocol == "PUBLICCLOUD") fresh.worldDeviceCodes[device.serial] = worldDeviceCode();
            if (device.activated) fresh.worldDevicePasswords[device.serial] = randomPassword(20);
        }
        // "devices" is not written, since a new file lists none; it is read below when someone has
        // added it.
        const nlohmann::json json = {{"port", fresh.port},
                                     {"devicePort", fresh.devicePort},
                                     {"realm", fresh.realm},
                                     {"tenantId", fresh.tenantId},
                                     {"clientId", fresh.clientId},
                                     {"demoAccount", fresh.demoAccount},
                                     {"demoPassword", fresh.demoPassword},
                                     {"demoDevicePasswords", fresh.demoDevicePasswords},
                                     {"wechatAppId", fresh.wechatAppId},
                                     {"wechatAppSecret", fresh.wechatAppSecret},
                                     {"seededDevicePasswords", fresh.seededDevicePasswords},
                                     {"worldDeviceCodes", fresh.worldDeviceCodes},
                                     {"worldDevicePasswords", fresh.worldDevicePasswords},
                                     {"accessTokenExpire", fresh.accessTokenExpire},
                                     {"refreshTokenExpire", fresh.refreshTokenExpire},
                                     {"paymentKey", fresh.paymentKey}};
        if (!writeNew(path, json.dump(2) + "\n", error)) return false;
        *created = true;
    } else if (!addMissingDevicePasswords(path, error)) {
        return false;
    }
    // Runs after both branches, so a new file passes the same checks as an old one.
    const auto text = readText(path);
    if (!text) return *error = "cannot read " + path, false;
    // With exceptions switched off, malformed text gives a discarded value, which is no object and
    // so fails the next check.
    const auto json = nlohmann::json::parse(*text, nullptr, false);
    if (!json.is_object()) return *error = path + " is not a JSON object", false;
    // Starts from the defaults and collects the values, so a refusal at any later point leaves
    // *settings unchanged.
    Settings read;
    if (!member(json, "port", &read.port, error) || !member(json, "devicePort", &read.devicePort, error) ||
        !member(json, "realm", &read.realm, error) ||
        !member(json, "tenantId", &read.tenantId, error) || !member(json, "clientId", &read.clientId, error) ||
        !member(json, "demoAccount", &read.demoAccount, error) ||
        !member(json, "demoPassword", &read.demoPassword, error) ||
        !member(json, "wechatAppId", &read.wechatAppId, error) ||
        !member(json, "wechatAppSecret", &read.wechatAppSecret, error) ||
        !member(json, "accessTokenExpire", &read.accessTokenExpire, error) ||
        !member(json, "refreshTokenExpire", &read.refreshTokenExpire, error) ||
        !member(json, "paymentKey", &read.paymentKey, error))
        return false;
    // Both 0 and 65535 are accepted.
    if (read.port < 0 || read.port > 65535) return *error = "settings: \"port\" is out of range", false;
    if (read.devicePort < 0 || read.devicePort > 65535)
        return *error = "settings: \"devicePort\" is out of range", false;
    // One rule serves the three maps: each entry must be a text of at least 16 characters. Serials
    // are not compared with the built-in tables, so entries for other devices are kept too.
    for (const auto& [name, kept] : {std::pair{"demoDevicePasswords", &read.demoDevicePasswords},
                                      std::pair{"seededDevicePasswords", &read.seededDevicePasswords},
                                      std::pair{"worldDevicePasswords", &read.worldDevicePasswords}}) {
        if (!json.contains(name)) continue;
        const auto& passwords = json[name];
        if (!passwords.is_object()) return *error = std::string("settings: \"") + name + "\" is not an object", false;
        for (const auto& [serial, password] : passwords.items()) {
            if (!password.is_string() || password.get<std::string>().size() < 16)
                return *error = "settings: the password of device " + serial + " is shorter than 16", false;
            (*kept)[serial] = password.get<std::string>();
        }
    }
    // Handled apart from the passwords because codes need only 6 characters, the length
    // worldDeviceCode() makes.
    if (json.contains("worldDeviceCodes")) {
        if (!json["worldDeviceCodes"].is_object()) return *error = "settings: \"worldDeviceCodes\" is not an object", false;
        for (const auto& [serial, code] : json["worldDeviceCodes"].items()) {
            if (!code.is_string() || code.get<std::string>().size() < 6)
                return *error = "settings: the verification code of device " + serial + " is shorter than 6", false;
            read.worldDeviceCodes[serial] = code.get<std::string>();
        }
    }
    if (json.contains("devices")) {
        const auto& devices = json["devices"];
        if (!devices.is_array()) return *error = "settings: \"devices\" is not a list", false;
        for (const auto& item : devices) {
            if (!item.is_object()) return *error = "settings: an item of \"devices\" is not an object", false;
            // A fresh object for each item, so what one device sets does not carry over to the
            // next.
            SettingsDevice device;
            if (!member(item, "serial", &device.serial, error) || !member(item, "password", &device.password, error) ||
                !member(item, "name", &device.name, error) || !member(item, "deviceType", &device.deviceType, error) ||
                !member(item, "accessProtocol", &device.accessProtocol, error) ||
                !member(item, "user", &device.user, error) || !member(item, "channels", &device.channels, error) ||
                !member(item, "ip", &device.ip, error) ||
                !member(item, "bSupportTimePointPlay", &device.bSupportTimePointPlay, error) ||
                !member(item, "bSnapTimingSupport", &device.bSnapTimingSupport, error))
                return false;
            if (device.serial.empty()) return *error = "settings: a device of \"devices\" has no serial", false;
            // Listed devices need 8 characters, not the 16 asked of the generated passwords. The
            // serial is checked first because this message names it.
            if (device.password.size() < 8)
                return *error = "settings: the password of device " + device.serial + " is shorter than 8", false;
            read.devices.push_back(std::move(device));
        }
    }
    // The demo password is generated only with a new file, so an existing file without one is
    // refused here. A missing payment key was already filled in, which leaves this check to catch
    // one that is too short.
    if (read.demoPassword.size() < 16) return *error = "settings: \"demoPassword\" is shorter than 16", false;
    if (read.paymentKey.size() < 32) return *error = "settings: \"paymentKey\" is shorter than 32", false;
    *settings = read;
    return true;
}

}  // namespace LocalCloud
