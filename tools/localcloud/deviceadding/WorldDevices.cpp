#include "WorldDevices.h"

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "Secrets.h"
#include "deviceservice/SettingsCommands.h"

namespace LocalCloud {

namespace {

constexpr const char* kWorldSchema = R"SQL(
CREATE TABLE IF NOT EXISTS world_devices (
    serial TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    access_protocol TEXT NOT NULL,
    device_type TEXT NOT NULL,
    channels INTEGER NOT NULL CHECK (channels BETWEEN 1 AND 16),
    state TEXT NOT NULL,
    ct INTEGER NOT NULL DEFAULT 0,
    code_hash TEXT NOT NULL DEFAULT '',
    ip TEXT NOT NULL DEFAULT '',
    wifi TEXT NOT NULL DEFAULT '',
    password_hash TEXT NOT NULL DEFAULT '');
CREATE TABLE IF NOT EXISTS world_device_codes (
    serial TEXT PRIMARY KEY,
    sealed BLOB NOT NULL);
CREATE TABLE IF NOT EXISTS world_device_joins (
    serial TEXT PRIMARY KEY,
    wifi TEXT NOT NULL DEFAULT '',
    queries_left INTEGER NOT NULL DEFAULT 0,
    join_after INTEGER NOT NULL DEFAULT 2);
CREATE TABLE IF NOT EXISTS device_logins (
    serial TEXT PRIMARY KEY,
    user TEXT NOT NULL,
    sealed BLOB NOT NULL);
)SQL";

constexpr const char* kWorldColumns =
    "SELECT serial, name, access_protocol, device_type, channels, state, ct, ip, wifi, password_hash FROM world_devices ";

constexpr size_t kNonce = 12, kTag = 16;
constexpr long long kWorldJoinAfterQueries = 2;
// Wrong codes and passwords of one device from one client: 5 within 10 minutes lock that client out of binding it
// for a minute, each later lock twice as long up to an hour. An owner who mistypes waits a minute; a guesser gets
// about five tries an hour.
constexpr AttemptLimits::Rule kProofRule{5, std::chrono::seconds(600), std::chrono::seconds(60), true,
                                         std::chrono::seconds(3600)};

bool valueOneOf(const std::string& value, std::initializer_list<const char*> allowed) {
    for (const char* item : allowed)
        if (value == item) return true;
    return false;
}

WorldDevice fromRow(const Store::Row& row) {
    return WorldDevice{Store::text(row, 0), Store::text(row, 1), Store::text(row, 2), Store::text(row, 3),
                       int(Store::integer(row, 4)), Store::text(row, 5), Store::integer(row, 6), Store::text(row, 7),
                       Store::text(row, 8), !Store::text(row, 9).empty()};
}

std::string blobText(const Store::Value& value) {
    if (const auto* blob = std::get_if<Blob>(&value)) return blob->bytes;
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    return {};
}

using Cipher = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

}  // namespace

WorldDevices::WorldDevices(Store& store, const std::string& sealingKey)
    : _store(store), _key(sealingKey), _proofFailures(kProofRule) {}

const char* WorldDevices::schema() { return kWorldSchema; }

bool WorldDevices::put(const WorldDevice& device, const std::string& code, const std::string& password,
                       std::string* error) {
    if (device.serial.empty() || device.serial.size() > 64) return *error = "the serial is empty or too long", false;
    if (!valueOneOf(device.accessProtocol, {"PUBLICCLOUD", "REDERIRE1", "ROROZEDA2"}))
        return *error = "accessProtocol is not PUBLICCLOUD, REDERIRE1 or ROROZEDA2", false;
    if (!valueOneOf(device.deviceType, {"IPC", "NVR", "DVR"})) return *error = "deviceType is not IPC, NVR or DVR", false;
    if (!valueOneOf(device.state, {"ONLINE", "OFFLINE", "UNREGISTERED"}))
        return *error = "state is not ONLINE, OFFLINE or UNREGISTERED", false;
    if (device.channels < 1 || device.channels > 16) return *error = "the channel count is not 1 to 16", false;
    if (device.activated && password.size() < 8) return *error = "an activated device needs a password of 8 or more", false;
    const std::string codeHash = code.empty() ? std::string() : hashPassword(code);
    const std::string passwordHash = device.activated ? hashPassword(password) : std::string();
    if ((!code.empty() && codeHash.empty()) || (device.activated && passwordHash.empty()))
        return *error = "cannot hash the secrets", false;
    if (_store.execute("INSERT OR REPLACE INTO world_devices (serial, name, access_protocol, device_type, channels, "
                       "state, ct, code_hash, ip, wifi, password_hash) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                       {device.serial, device.name, device.accessProtocol, device.deviceType,
                        static_cast<long long>(device.channels), device.state, device.ct, codeHash, device.ip,
                        device.wifi, passwordHash}) != 1)
        return *error = "cannot store the world device", false;
    // Placed anew: a join under way ends (its scripted delay stays), and guesses at its old secrets no longer count.
    _proofFailures.clearStartingWith(device.serial + "\n");
    _store.execute("UPDATE world_device_joins SET wifi = '', queries_left = 0 WHERE serial = ?", {device.serial});
    // The device tells its own code on its network (a LAN search): kept sealed beside the hash.
    _store.execute("DELETE FROM world_device_codes WHERE serial = ?", {device.serial});
    if (!code.empty()) {
        const std::string sealed = seal(code, "code\n" + device.serial);
        if (!sealed.empty())
            _store.execute("INSERT INTO world_device_codes (serial, sealed) VALUES (?, ?)", {device.serial, Blob{sealed}});
    }
    return true;
}

std::string WorldDevices::code(const std::string& serial) {
    const auto rows = _store.query("SELECT sealed FROM world_device_codes WHERE serial = ?", {serial});
    if (rows.empty()) return {};
    return open(blobText(rows[0][0]), "code\n" + serial).value_or(std::string());
}

std::optional<WorldDevice> WorldDevices::find(const std::string& serial) {
    const auto rows = _store.query(std::string(kWorldColumns) + "WHERE serial = ?", {serial});
    if (rows.empty()) return std::nullopt;
    return fromRow(rows[0]);
}

WorldDevices::Proof WorldDevices::proveByCode(const std::string& serial, const std::string& code,
                                              const std::string& client) {
    return proven(serial, client, [&] {
        const auto rows = _store.query("SELECT code_hash FROM world_devices WHERE serial = ?", {serial});
        return !rows.empty() && !Store::text(rows[0], 0).empty() && verifyPassword(code, Store::text(rows[0], 0));
    });
}

WorldDevices::Proof WorldDevices::proveByPassword(const std::string& serial, const std::string& password,
                                                  const std::string& client) {
    return proven(serial, client, [&] {
        const auto rows = _store.query("SELECT password_hash FROM world_devices WHERE serial = ?", {serial});
        if (rows.empty()) return false;
        // Factory-fresh: it takes no login until it is activated, and whoever activates it sets the password.
        return Store::text(rows[0], 0).empty() || verifyPassword(password, Store::text(rows[0], 0));
    });
}

WorldDevices::Proof WorldDevices::proven(const std::string& serial, const std::string& client,
                                         const std::function<bool()>& right) {
    const std::string key = serial + "\n" + client;
    // Counted before the hash is checked: concurrent guesses cannot all get in before the lock.
    if (!_proofFailures.take(key)) return Proof::Locked;
    if (!right()) return Proof::Wrong;
    _proofFailures.clear(key);
    return Proof::Right;
}

std::string WorldDevices::passwordHash(const std::string& serial) {
    const auto rows = _store.query("SELECT password_hash FROM world_devices WHERE serial = ?", {serial});
    return rows.empty() ? std::string() : Store::text(rows[0], 0);
}

bool WorldDevices::activate(const std::string& serial, const std::string& password) {
    const std::string hash = hashPassword(password);
    return !hash.empty() &&
           _store.execute("UPDATE world_devices SET password_hash = ? WHERE serial = ?", {hash, serial}) == 1;
}

std::vector<WorldDevice> WorldDevices::onNetwork(const std::string& wifi) {
    std::vector<WorldDevice> found;
    for (const auto& row : _store.query(std::string(kWorldColumns) + "WHERE wifi = ? AND wifi != '' ORDER BY serial", {wifi}))
        found.push_back(fromRow(row));
    return found;
}

bool WorldDevices::joinNetwork(const std::string& serial, const std::string& name, const std::string& password) {
    const auto device = find(serial);
    if (!device || device->state != "OFFLINE" || !SettingsCommands::networkAccepts(name, password)) return false;
    // Told again (the sound wave repeats) while joining that network: the join goes on as it was.
    if (joining(serial) == name) return true;
    const auto rows = _store.query("SELECT join_after FROM world_device_joins WHERE serial = ?", {serial});
    const long long after = rows.empty() ? kWorldJoinAfterQueries : Store::integer(rows[0], 0);
    if (after <= 0) return _store.execute("UPDATE world_devices SET state = 'ONLINE', wifi = ? WHERE serial = ?",
                                          {name, serial}) == 1;
    return _store.execute("INSERT INTO world_device_joins (serial, wifi, queries_left, join_after) VALUES (?, ?, ?, ?) "
                          "ON CONFLICT (serial) DO UPDATE SET wifi = excluded.wifi, queries_left = excluded.queries_left",
                          {serial, name, after, after}) == 1;
}

bool WorldDevices::setJoinAfter(const std::string& serial, int queries) {
    return _store.execute("INSERT INTO world_device_joins (serial, join_after) VALUES (?, ?) "
                          "ON CONFLICT (serial) DO UPDATE SET join_after = excluded.join_after",
                          {serial, static_cast<long long>(std::max(0, queries))}) == 1;
}

void WorldDevices::askedAbout(const std::string& serial) {
    const auto rows = _store.query("SELECT wifi, queries_left FROM world_device_joins WHERE serial = ? AND wifi != ''",
                                   {serial});
    if (rows.empty()) return;
    const long long left = Store::integer(rows[0], 1) - 1;
    if (left > 0) {
        _store.execute("UPDATE world_device_joins SET queries_left = ? WHERE serial = ?", {left, serial});
        return;
    }
    _store.execute("UPDATE world_devices SET state = 'ONLINE', wifi = ? WHERE serial = ? AND state = 'OFFLINE'",
                   {Store::text(rows[0], 0), serial});
    _store.execute("UPDATE world_device_joins SET wifi = '', queries_left = 0 WHERE serial = ?", {serial});
}

std::vector<std::string> WorldDevices::inSetUpMode() {
    std::vector<std::string> serials;
    for (const auto& row : _store.query("SELECT serial FROM world_devices WHERE state = 'OFFLINE' ORDER BY serial", {}))
        serials.push_back(Store::text(row, 0));
    return serials;
}

std::string WorldDevices::joining(const std::string& serial) {
    const auto rows = _store.query("SELECT wifi FROM world_device_joins WHERE serial = ?", {serial});
    return rows.empty() ? std::string() : Store::text(rows[0], 0);
}

bool WorldDevices::keepLogin(const std::string& serial, const std::string& user, const std::string& password) {
    const std::string sealed = seal(password, serial);
    if (sealed.empty()) return false;
    return _store.execute("INSERT OR REPLACE INTO device_logins (serial, user, sealed) VALUES (?, ?, ?)",
                          {serial, user, Blob{sealed}}) == 1;
}

std::optional<std::string> WorldDevices::keptPassword(const std::string& serial) {
    const auto rows = _store.query("SELECT sealed FROM device_logins WHERE serial = ?", {serial});
    if (rows.empty()) return std::nullopt;
    return open(blobText(rows[0][0]), serial);
}

std::optional<std::string> WorldDevices::keptUser(const std::string& serial) {
    const auto rows = _store.query("SELECT user FROM device_logins WHERE serial = ?", {serial});
    if (rows.empty()) return std::nullopt;
    return Store::text(rows[0], 0);
}

void WorldDevices::forgetLogin(const std::string& serial) {
    _store.execute("DELETE FROM device_logins WHERE serial = ?", {serial});
}

// nonce | cipher text | tag; the serial is bound in as associated data, so a copy moved to another row fails.
std::string WorldDevices::seal(const std::string& plain, const std::string& serial) const {
    unsigned char key[SHA256_DIGEST_LENGTH];
    if (_key.empty()) return {};
    const std::string material = "device logins\n" + _key;
    SHA256(reinterpret_cast<const unsigned char*>(material.data()), material.size(), key);
    const std::string nonce = randomBytes(kNonce);
    if (nonce.size() != kNonce) return {};
    Cipher context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    std::string out = nonce;
    out.resize(kNonce + plain.size() + kTag);
    int written = 0, extra = 0;
    auto* bytes = reinterpret_cast<unsigned char*>(out.data());
    if (!context || EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key,
                                       reinterpret_cast<const unsigned char*>(nonce.data())) != 1 ||
        EVP_EncryptUpdate(context.get(), nullptr, &written, reinterpret_cast<const unsigned char*>(serial.data()),
                          int(serial.size())) != 1 ||
        EVP_EncryptUpdate(context.get(), bytes + kNonce, &written, reinterpret_cast<const unsigned char*>(plain.data()),
                          int(plain.size())) != 1 ||
        EVP_EncryptFinal_ex(context.get(), bytes + kNonce + written, &extra) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, int(kTag), bytes + kNonce + plain.size()) != 1)
        return {};
    return out;
}

std::optional<std::string> WorldDevices::open(const std::string& sealed, const std::string& serial) const {
    if (sealed.size() < kNonce + kTag) return std::nullopt;
    unsigned char key[SHA256_DIGEST_LENGTH];
    const std::string material = "device logins\n" + _key;
    SHA256(reinterpret_cast<const unsigned char*>(material.data()), material.size(), key);
    const size_t length = sealed.size() - kNonce - kTag;
    std::string plain(length, '\0');
    std::string tag = sealed.substr(kNonce + length);
    Cipher context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    int written = 0, extra = 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(sealed.data());
    if (!context || EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key, bytes) != 1 ||
        EVP_DecryptUpdate(context.get(), nullptr, &written, reinterpret_cast<const unsigned char*>(serial.data()),
                          int(serial.size())) != 1 ||
        EVP_DecryptUpdate(context.get(), reinterpret_cast<unsigned char*>(plain.data()), &written, bytes + kNonce,
                          int(length)) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, int(kTag), tag.data()) != 1 ||
        EVP_DecryptFinal_ex(context.get(), reinterpret_cast<unsigned char*>(plain.data()) + written, &extra) != 1)
        return std::nullopt;
    return plain;
}

}  // namespace LocalCloud
