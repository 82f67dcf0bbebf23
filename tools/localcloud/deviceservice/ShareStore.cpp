#include "ShareStore.h"

#include <algorithm>
#include <cctype>

#include "DeviceServiceMembers.h"
#include "Secrets.h"

namespace LocalCloud {

namespace {

constexpr const char* kShareColumns =
    "SELECT share_number, serial, owner_id, receiver_id, permission, status, nickname, share_time FROM shares ";

json noRights() {
    json set = json::object();
    for (const char* right : kShareRights) set[right] = false;
    return set;
}

bool isRight(const std::string& key) {
    return std::any_of(std::begin(kShareRights), std::end(kShareRights), [&](const char* right) { return key == right; });
}

// A value of a set read by its truth: true or a number other than 0.
bool granted(const json& value) {
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_number()) return value.get<double>() != 0;
    return false;
}

// The words an older service kept, with the rights they stand for.
json fromWords(const std::vector<std::string>& words) {
    json set = noRights();
    for (std::string word : words) {
        word.erase(std::remove_if(word.begin(), word.end(), [](unsigned char c) { return std::isspace(c); }), word.end());
        std::string upper = word;
        std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
        if (upper == "LIVE" || upper == "VIEW") set["view"] = true;
        if (upper == "PLAYBACK") set["localRecord"] = set["cloudRecord"] = true;
        if (upper == "TALK" || upper == "VOICE") set["voice"] = true;
        if (upper == "PTZ") set["ptz"] = true;
        if (upper == "ALARM" || upper == "ALARMMSG") set["alarmMsg"] = true;
        if (upper == "LOCALRECORD") set["localRecord"] = true;
        if (upper == "CLOUDRECORD") set["cloudRecord"] = true;
    }
    return set;
}

}  // namespace

json ShareStore::permissionOf(const json& params) {
    const auto found = params.find("permission");
    if (found == params.end() || found->is_null()) {
        json set = noRights();
        set["view"] = true;
        return set;
    }
    if (!found->is_object()) throw Refusal(kBadParameter, "\"permission\" must be an object of truth values");
    json set = noRights();
    for (const auto& [key, value] : found->items()) {
        if (!isRight(key)) throw Refusal(kBadParameter, "\"permission\" holds an unknown right");
        if (!value.is_boolean() && !value.is_number())
            throw Refusal(kBadParameter, "\"permission\" values must be true, false or a number");
        set[key] = granted(value);
    }
    return set;
}

json ShareStore::storedPermission(const std::string& kept) {
    const json parsed = json::parse(kept, nullptr, false);
    if (parsed.is_object()) {
        json set = noRights();
        for (const char* right : kShareRights)
            if (parsed.contains(right)) set[right] = granted(parsed[right]);
        return set;
    }
    std::vector<std::string> words;
    if (parsed.is_array()) {
        for (const auto& item : parsed)
            if (item.is_string()) words.push_back(item.get<std::string>());
    } else {
        size_t start = 0;
        while (start <= kept.size()) {
            const size_t comma = std::min(kept.find(',', start), kept.size());
            words.push_back(kept.substr(start, comma - start));
            start = comma + 1;
        }
    }
    return fromWords(words);
}

bool ShareStore::grants(const std::string& kept, const std::string& right) {
    return storedPermission(kept).value(right, false);
}

std::string ShareStore::alarmsGranted() {
    return " AND NOT EXISTS (SELECT 1 FROM shares WHERE shares.serial = alarm_messages.serial AND shares.receiver_id = "
           "alarm_messages.account_id AND shares.status = 'SHARED' AND CASE WHEN json_valid(shares.permission) THEN "
           "COALESCE(json_extract(shares.permission, '$.alarmMsg'), 0) ELSE 0 END = 0)";
}

bool ShareStore::migrate() {
    return _store.transaction([&] {
        for (const char* table : {"shares", "share_codes"}) {
            const std::string key = std::string(table) == "shares" ? "share_number" : "token_hash";
            // Fixed table and column names; the values are bound.
            bool failed = false;
            const auto rows = _store.query("SELECT " + key + ", permission FROM " + table +
                                               " WHERE permission NOT LIKE '{%'",
                                           {}, &failed);
            if (failed) return false;
            for (const auto& row : rows)
                if (_store.execute("UPDATE " + std::string(table) + " SET permission = ? WHERE " + key + " = ?",
                                   {storedPermission(Store::text(row, 1)).dump(), Store::text(row, 0)}) != 1)
                    return false;
        }
        return true;
    });
}

std::string ShareStore::accountName(long long accountId) {
    const auto rows = _store.query("SELECT account FROM accounts WHERE id = ?", {accountId});
    return rows.empty() ? std::string() : Store::text(rows[0], 0);
}

json ShareStore::userInfo(long long accountId) {
    const auto rows = _store.query("SELECT account, nickname FROM accounts WHERE id = ?", {accountId});
    if (rows.empty()) return json{{"account", ""}, {"nickname", ""}};
    return json{{"account", Store::text(rows[0], 0)}, {"nickname", Store::text(rows[0], 1)}};
}

json ShareStore::shareJson(const Store::Row& row) {
    const auto device = _tables.device(Store::text(row, 1));
    return json{{"shareNumber", Store::text(row, 0)},
                {"deviceSn", Store::text(row, 1)},
                {"deviceName", device ? device->name : ""},
                {"deviceType", device ? device->deviceType : ""},
                {"account", accountName(Store::integer(row, 3))},
                {"shareAccount", accountName(Store::integer(row, 2))},
                {"permission", storedPermission(Store::text(row, 4))},
                {"shareStatus", Store::text(row, 5)},
                {"nickname", Store::text(row, 6)},
                {"shareTime", Store::text(row, 7)}};
}

json ShareStore::sharesWhere(const std::string& condition, const std::vector<Store::Value>& values) {
    json list = json::array();
    for (const auto& row : _store.query(kShareColumns + condition + " ORDER BY share_time, share_number", values))
        list.push_back(shareJson(row));
    return list;
}

std::string ShareStore::shareTo(const std::string& serial, long long owner, long long receiver, const json& permission) {
    if (receiver == owner) throw Refusal(kBadParameter, "a device is not shared with its owner");
    const std::string number = randomDigits(12);
    // A share that either side cancelled may be made again; one in force may not.
    if (_store.execute("INSERT INTO shares (share_number, serial, owner_id, receiver_id, permission, status, "
                       "share_time) VALUES (?, ?, ?, ?, ?, 'SHARED', ?) ON CONFLICT (serial, receiver_id) DO UPDATE "
                       "SET share_number = excluded.share_number, owner_id = excluded.owner_id, permission = "
                       "excluded.permission, status = 'SHARED', nickname = '', share_time = excluded.share_time "
                       "WHERE shares.status != 'SHARED'",
                       {number, serial, owner, receiver, permission.dump(), localTime()}) != 1)
        throw Refusal(kSharedAlreadyCode, "the device is shared with that account already");
    return number;
}

std::string ShareStore::ownShare(long long accountId, const json& params, bool owner) {
    const std::string number = textOrNumber(params, "shareNumber", true);
    const auto rows = _store.query(owner ? "SELECT 1 FROM shares WHERE share_number = ? AND owner_id = ?"
                                         : "SELECT 1 FROM shares WHERE share_number = ? AND (owner_id = ? OR "
                                           "receiver_id = ?)",
                                   owner ? std::vector<Store::Value>{number, accountId}
                                         : std::vector<Store::Value>{number, accountId, accountId});
    if (rows.empty()) throw Refusal(kNotYoursCode, "the share is not this account's");
    return number;
}

bool ShareStore::setPermission(const std::string& number, const json& permission) {
    return _store.execute("UPDATE shares SET permission = ? WHERE share_number = ?", {permission.dump(), number}) == 1;
}

std::string ShareStore::createCode(const std::string& serial, long long owner, const json& permission, double lifetime) {
    const std::string token = randomToken(24);
    if (_store.execute("INSERT INTO share_codes (token_hash, serial, owner_id, permission, expires) VALUES (?, ?, ?, ?, ?)",
                       {sha256Hex(token), serial, owner, permission.dump(), secondsNow() + lifetime}) != 1)
        throw Refusal(500, "cannot store the share code");
    return token;
}

// Only the token's hash is kept; a code works until it expires or is received once.
ShareStore::Code ShareStore::code(const json& params) {
    const auto rows = _store.query("SELECT serial, owner_id, permission, expires, token_hash FROM share_codes WHERE "
                                   "token_hash = ?",
                                   {sha256Hex(text(params, "shareToken", true, 256))});
    if (rows.empty() || Store::real(rows[0], 3) <= secondsNow()) throw Refusal(kNotFound, "the code is unknown or expired");
    return {Store::text(rows[0], 0), Store::integer(rows[0], 1), Store::text(rows[0], 2), Store::text(rows[0], 4)};
}

std::string ShareStore::issueLogin(Store& store, const std::string& key, const std::string& serial, long long receiverId,
                                   const std::string& purpose) {
    const auto rows = store.query("SELECT share_number FROM shares WHERE serial = ? AND receiver_id = ? AND status = "
                                  "'SHARED'",
                                  {serial, receiverId});
    if (rows.empty()) return {};
    const std::string number = Store::text(rows[0], 0);
    // A share made again has a new number, so a login of the old one is no longer any share's.
    const std::string login = hmacSha256Hex(key, "share stream login\n" + serial + "\n" + number + "\n" + purpose).substr(0, 32);
    if (store.execute("INSERT INTO share_logins (serial, receiver_id, purpose, share_number, login_hash) VALUES (?, ?, ?, "
                      "?, ?) ON CONFLICT (serial, receiver_id, purpose) DO UPDATE SET share_number = "
                      "excluded.share_number, login_hash = excluded.login_hash",
                      {serial, receiverId, purpose, number, sha256Hex(login)}) < 0)
        return {};
    return login;
}

std::optional<ShareStore::Login> ShareStore::loginOf(Store& store, const std::string& serial, const std::string& password) {
    if (password.empty()) return std::nullopt;
    const std::string hash = sha256Hex(password);
    const auto rows = store.query("SELECT share_logins.login_hash, shares.share_number, share_logins.purpose, "
                                  "shares.permission FROM share_logins JOIN shares ON shares.share_number = "
                                  "share_logins.share_number AND shares.serial = share_logins.serial AND "
                                  "shares.receiver_id = share_logins.receiver_id WHERE share_logins.serial = ? AND "
                                  "shares.status = 'SHARED'",
                                  {serial});
    std::optional<Login> found;
    // Every row is compared, so the time tells nothing of which one matched.
    for (const auto& row : rows)
        if (constantTimeEqual(hash, Store::text(row, 0)) && !found)
            found = Login{Store::text(row, 1), Store::text(row, 2), Store::text(row, 3)};
    return found;
}

std::string ShareStore::permissionInForce(Store& store, const std::string& shareNumber) {
    const auto rows = store.query("SELECT permission FROM shares WHERE share_number = ? AND status = 'SHARED'", {shareNumber});
    return rows.empty() ? std::string() : Store::text(rows[0], 0);
}

void ShareStore::spend(const Code& code) {
    _store.execute("DELETE FROM share_codes WHERE token_hash = ?", {code.tokenHash});
}

}  // namespace LocalCloud
