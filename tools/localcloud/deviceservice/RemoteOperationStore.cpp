/*
 * Takes a one-time code from the owner who offers it to the installer who accepts it, and on to
 * stream logins. offer writes a code and its serials, accept turns them into one grant per device,
 * and issueLogin gives a grant the login that loginOf later recognises, so a grant has no working
 * login until issueLogin has run for it. Codes and grants end by the clock: queries compare the
 * stored expiry with the present time, and nothing here deletes a code or grant row when it ends.
 * With another key, waiting codes can no longer be found.
 */
#include "RemoteOperationStore.h"

#include <cmath>

#include "DeviceServiceMembers.h"
#include "Members.h"
#include "Secrets.h"

namespace LocalCloud {

namespace {

using json = nlohmann::json;

// A grant's own: a new grant of the same device (another code) gets another login.
std::string grantLogin(const std::string& key, const std::string& serial, long long grantId, const std::string& codeHash) {
    // The same grant gives the same login on each call, so it can be handed out again without
    // being kept. Accepting another code changes codeHash and with it the login, though the
    // grant's id stays. The leading label keeps these hashes apart from the code hashes made with
    // the same key.
    return hmacSha256Hex(key, "remote operation login\n" + serial + "\n" + std::to_string(grantId) + "\n" + codeHash)
        .substr(0, 32);
}

// Needs remote_grants aliased as g. Its one placeholder is the present time, and the queries here
// append it last, so secondsNow() must be the last bound value. Ownership is looked up at query
// time: a grant stops counting once the device's account differs from owner_id, with no write to
// the grant.
constexpr const char* kInForce =
    "g.expires > ? AND EXISTS (SELECT 1 FROM devices d WHERE d.serial = g.serial AND d.account_id = g.owner_id)";

}  // namespace

const char* RemoteOperationStore::inForceCondition() { return kInForce; }

std::string RemoteOperationStore::codeHash(const std::string& code) const {
    return hmacSha256Hex(_key, "remote operation code\n" + code);
}

RemoteOperationStore::Offer RemoteOperationStore::offer(long long ownerId, const std::vector<std::string>& serials,
                                                        double lifetime) {
    const double now = secondsNow();
    // A million codes: one still live is never given twice; an ended one may come again, its record replaced.
    for (int attempt = 0; attempt < 64; ++attempt) {
        const std::string code = randomDigits(kRemoteCodeDigits);
        const std::string hash = codeHash(code);
        const double expires = now + lifetime;
        const std::string expiredTime = localTime(long(std::llround(lifetime)));
        bool taken = false;
        const bool stored = _store.transaction([&] {
            // installer_id 0 means nobody has accepted the code yet. A hash whose code expired or
            // was accepted passes this check, and its row is taken over below.
            if (!_store.query("SELECT 1 FROM remote_codes WHERE code_hash = ? AND expires > ? AND installer_id = 0",
                              {hash, now})
                     .empty())
                return taken = true, false;
            // The earlier record's serials must go first, or accept could also grant devices from
            // that older offer. Zero rows deleted is the usual case, so only a negative count is a
            // failure.
            if (_store.execute("DELETE FROM remote_code_devices WHERE code_hash = ?", {hash}) < 0) return false;
            if (_store.execute("INSERT INTO remote_codes (code_hash, owner_id, expires, expired_time, installer_id) VALUES "
                               "(?, ?, ?, ?, 0) ON CONFLICT (code_hash) DO UPDATE SET owner_id = excluded.owner_id, "
                               "expires = excluded.expires, expired_time = excluded.expired_time, installer_id = 0",
                               {hash, ownerId, expires, expiredTime}) != 1)
                return false;
            for (const auto& serial : serials)
                if (_store.execute("INSERT OR IGNORE INTO remote_code_devices (code_hash, serial) VALUES (?, ?)",
                                   {hash, serial}) < 0)
                    return false;
            return true;
        });
        if (stored) return {code, expiredTime};
        // Only a code in use is worth another draw. A failed store ends the loop at once, and 64
        // taken codes end it too, both with the same 500.
        if (!taken) break;
    }
    throw Refusal(500, "cannot store the operation code");
}

std::vector<std::string> RemoteOperationStore::accept(const std::string& code, long long installerId) {
    const std::string hash = codeHash(code);
    const double now = secondsNow();
    std::vector<std::string> granted;
    long long refusal = 0;
    // The lambda returns only a bool, so the reason for a refusal leaves through refusal and is
    // thrown after the transaction has ended.
    const bool done = _store.transaction([&] {
        const auto rows = _store.query("SELECT owner_id, expires, expired_time, installer_id FROM remote_codes WHERE "
                                       "code_hash = ?",
                                       {hash});
        if (rows.empty()) return refusal = kRemoteCodeUnknownCode, false;
        const long long owner = Store::integer(rows[0], 0);
        // An expiry equal to now counts as over, in line with the "expires > ?" tests elsewhere.
        if (Store::integer(rows[0], 3) != 0 || Store::real(rows[0], 1) <= now) return refusal = kRemoteCodeSpentCode, false;
        // The owner reaches its devices already; a code is for someone else.
        if (owner == installerId) return refusal = kRemoteOwnCode, false;
        // Spent by this one statement, so two accepts at once cannot both win.
        if (_store.execute("UPDATE remote_codes SET installer_id = ? WHERE code_hash = ? AND installer_id = 0",
                           {installerId, hash}) != 1)
            return refusal = kRemoteCodeSpentCode, false;
        // The grant takes over the code's expiry instead of starting a lifetime of its own: a code
        // offered for 24 hours and accepted after 20 leaves 4 hours of access.
        const double expires = Store::real(rows[0], 1);
        const std::string expiredTime = Store::text(rows[0], 2);
        // Only the devices still the owner's when the code is accepted.
        const auto devices = _store.query("SELECT c.serial FROM remote_code_devices c JOIN devices d ON d.serial = "
                                          "c.serial AND d.account_id = ? WHERE c.code_hash = ? ORDER BY c.serial",
                                          {owner, hash});
        for (const auto& row : devices) {
            const std::string serial = Store::text(row, 0);
            // An installer has one grant per device. A second code overwrites the first one's
            // expiry, even with an earlier one, and empties login_hash, so the former login stops
            // matching and issueLogin has to store the new one.
            if (_store.execute("INSERT INTO remote_grants (serial, owner_id, installer_id, code_hash, expires, "
                               "expired_time) VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (serial, installer_id) DO UPDATE "
                               "SET owner_id = excluded.owner_id, code_hash = excluded.code_hash, expires = "
                               "excluded.expires, expired_time = excluded.expired_time, login_hash = ''",
                               {serial, owner, installerId, hash, expires, expiredTime}) != 1)
                return refusal = 500, false;
            granted.push_back(serial);
        }
        return true;
    });
    if (done) return granted;
    // The default case takes the 500 set above and also a refusal still at 0, when the transaction
    // failed without the lambda giving a reason.
    switch (refusal) {
    case kRemoteCodeUnknownCode: throw Refusal(refusal, "no such operation code");
    case kRemoteCodeSpentCode: throw Refusal(refusal, "the operation code expired or was used");
    case kRemoteOwnCode: throw Refusal(refusal, "the owner cannot accept its own operation code");
    default: throw Refusal(500, "cannot store the grant");
    }
}

bool RemoteOperationStore::expire(const std::string& code) {
    const std::string hash = codeHash(code);
    const double past = secondsNow() - 1;
    const std::string pastText = localTime(-1);
    if (_store.execute("UPDATE remote_codes SET expires = ?, expired_time = ? WHERE code_hash = ?", {past, pastText, hash}) != 1)
        return false;
    // Grants hold their own copy of the expiry, so ending the code row alone would leave them in
    // force. A code nobody accepted has no grants, and the result is still true.
    _store.execute("UPDATE remote_grants SET expires = ?, expired_time = ? WHERE code_hash = ?", {past, pastText, hash});
    return true;
}

std::vector<RemoteOperationStore::LiveOffer> RemoteOperationStore::offersOf(long long ownerId) {
    std::vector<LiveOffer> offers;
    const auto rows = _store.query("SELECT code_hash, expired_time FROM remote_codes WHERE owner_id = ? AND "
                                   "installer_id = 0 AND expires > ? ORDER BY rowid",
                                   {ownerId, secondsNow()});
    for (const auto& row : rows) {
        LiveOffer offer{{}, Store::text(row, 1)};
        for (const auto& device : _store.query("SELECT serial FROM remote_code_devices WHERE code_hash = ? ORDER BY serial",
                                               {Store::text(row, 0)}))
            offer.serials.push_back(Store::text(device, 0));
        offers.push_back(std::move(offer));
    }
    return offers;
}

std::vector<RemoteOperationStore::Grant> RemoteOperationStore::grantsOf(long long installerId) {
    std::vector<Grant> grants;
    const auto rows = _store.query(std::string("SELECT g.id, g.serial, g.owner_id, g.expired_time FROM remote_grants g "
                                               "WHERE g.installer_id = ? AND ") +
                                       kInForce + " ORDER BY g.id",
                                   {installerId, secondsNow()});
    for (const auto& row : rows)
        grants.push_back({Store::integer(row, 0), Store::text(row, 1), Store::integer(row, 2), Store::text(row, 3)});
    return grants;
}

std::string RemoteOperationStore::issueLogin(long long installerId, const std::string& serial) {
    const auto rows = _store.query(std::string("SELECT g.id, g.code_hash FROM remote_grants g WHERE g.installer_id = ? "
                                               "AND g.serial = ? AND ") +
                                       kInForce,
                                   {installerId, serial, secondsNow()});
    if (rows.empty()) return {};
    const long long id = Store::integer(rows[0], 0);
    const std::string login = grantLogin(_key, serial, id, Store::text(rows[0], 1));
    // Only the hash is kept. The login is returned only once that is written, since loginOf would
    // not recognise it otherwise.
    if (_store.execute("UPDATE remote_grants SET login_hash = ? WHERE id = ?", {sha256Hex(login), id}) != 1) return {};
    return login;
}

std::optional<long long> RemoteOperationStore::loginOf(Store& store, const std::string& serial, const std::string& password) {
    if (password.empty()) return std::nullopt;
    const std::string hash = sha256Hex(password);
    const auto rows = store.query(std::string("SELECT g.login_hash, g.id FROM remote_grants g WHERE g.serial = ? AND "
                                              "g.login_hash != '' AND ") +
                                      kInForce,
                                  {serial, secondsNow()});
    // Several installers can hold a grant for one device, so more than one row can come back.
    std::optional<long long> found;
    // Every row is compared, so the time tells nothing of which one matched.
    for (const auto& row : rows)
        if (constantTimeEqual(hash, Store::text(row, 0)) && !found) found = Store::integer(row, 1);
    return found;
}

bool RemoteOperationStore::inForce(Store& store, long long grantId) {
    return !store.query(std::string("SELECT 1 FROM remote_grants g WHERE g.id = ? AND ") + kInForce, {grantId, secondsNow()})
                .empty();
}

json RemoteOperationStore::deviceList(DeviceServiceStore& tables, long long installerId) {
    json list = json::array();
    // Listing also writes: issueLogin stores the hash of each login it returns, which is what lets
    // loginOf accept the logins listed here.
    for (const auto& grant : grantsOf(installerId)) {
        const auto device = tables.device(grant.serial);
        if (!device) continue;
        // The device list's record, cut to what an installer is told: no owner's password, no sharing state.
        const json full = tables.deviceJson(*device, DeviceAccess::Owner, issueLogin(installerId, grant.serial));
        json channels = json::array();
        for (const auto& channel : full["channelList"])
            channels.push_back({{"channelId", channel["channelId"]},
                                {"channelName", channel["channelName"]},
                                {"channelAbility", channel["channelAbility"]},
                                {"channelState", channel["channelState"]}});
        json entry = json::object();
        // Members are picked by name, so anything added to deviceJson stays out of the installer's
        // list until it is named here. full is const, and reading a missing member of a const json
        // is undefined, so deviceJson must supply each of these.
        for (const char* member : {"deviceSn", "deviceName", "accessProtocol", "deviceUser", "devicePwd", "deviceType",
                                   "ability", "onlineState", "channelCnt"})
            entry[member] = full[member];
        entry["expiredTime"] = grant.expiredTime;
        entry["channelList"] = std::move(channels);
        list.push_back(std::move(entry));
    }
    return list;
}

}  // namespace LocalCloud
