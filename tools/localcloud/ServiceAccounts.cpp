// The service's accounts: sessions and their tokens, verification codes, the identities social sign-ins
// vouch for, and the accounts themselves.
#include "Service.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <stdexcept>

#include "AccountFiles.h"
#include "AttemptLimits.h"
#include "DevicePictures.h"
#include "DeviceServiceStore.h"
#include "Members.h"
#include "RecordingSchedule.h"
#include "Secrets.h"
#include "ServiceRequests.h"
#include "deviceadding/WorldDevices.h"
#include "deviceservice/RecordStore.h"

namespace LocalCloud {

namespace {

using json = nlohmann::json;

// In seconds from the moment of writing. confirmCode starts it anew: a code checked right after
// 590 seconds gives a confirmation that is good for another 600.
constexpr double kCodeLifetime = 600;
// Wrong tries one stored code survives. The fifth wrong try brings the row to 5, and from then on
// checkCode answers false even for the right digits until a new code is sent.
constexpr int kCodeAttempts = 5;

// How long an identity WeChat's exchange or a binding by code vouched for may sign in.
constexpr double kSocialGrantLifetime = 600;
// Bounds the ticket map, which lives in memory and grows with every new type, identity and client
// address.
constexpr size_t kSocialGrantLimit = 10'000;

}  // namespace

// ---- Sessions and tokens ----

json Service::issueSession(long long accountId, const std::string& terminalId) {
    // The plain tokens exist only here and in the reply. The tables get their SHA-256, so a lookup
    // must hash what the client sends.
    const std::string access = randomToken(), refresh = randomToken();
    // Each lifetime is read once, because the control paths may change it meanwhile: the expiry
    // stored and the one told to the client must come from the same value.
    const long long accessLifetime = _accessLifetime, refreshLifetime = _refreshLifetime;
    // True only when the session and both its tokens were stored; a failure at any insert skips
    // the ones after it and ends in the 500 below.
    const bool stored = _store.transaction([&] {
        if (_store.execute("INSERT INTO sessions (account_id, terminal_id, client_id) VALUES (?, ?, ?)",
                           {accountId, terminalId, _settings.clientId}) != 1)
            return false;
        // Read before the token inserts, since each of those moves last_insert_rowid() on to its
        // own row.
        const long long session = Store::integer(_store.query("SELECT last_insert_rowid()")[0], 0);
        return _store.execute("INSERT INTO tokens (hash, kind, session_id, expires) VALUES (?, 'access', ?, ?)",
                              {sha256Hex(access), session, wallClockSeconds() + double(accessLifetime)}) == 1 &&
               _store.execute("INSERT INTO tokens (hash, kind, session_id, expires) VALUES (?, 'refresh', ?, ?)",
                              {sha256Hex(refresh), session, wallClockSeconds() + double(refreshLifetime)}) == 1;
    });
    if (!stored) throw Refusal(500, "cannot store the session");
    // The expiries are told as lifetimes in seconds, while the table holds points in time.
    return {{"accessToken", access},   {"accessTokenExpire", accessLifetime}, {"refreshToken", refresh},
            {"refreshTokenExpire", refreshLifetime}, {"tokenType", "Bearer"}};
}

// Returns null when the token is good, having filled in the call's session and account; anything
// else is the reply to send instead of running the handler. The join with the accounts makes a
// token whose account is gone count as unknown, and the kind in the query keeps a refresh token
// from passing as an access token.
json Service::authorize(Call& call) {
    const std::string header = call.request.get_header_value("Authorization");
    static const std::string kBearer = "Bearer ";
    // The scheme is compared without regard to case. The "<=" also turns away a header of just
    // "Bearer " with no token behind it, and guarantees the substr below something to hash.
    if (header.size() <= kBearer.size() || strncasecmp(header.c_str(), kBearer.c_str(), kBearer.size()) != 0)
        return reply(kTokenInvalid, "token invalid");
    const auto rows = _store.query(
        "SELECT tokens.expires, sessions.id, sessions.account_id FROM tokens JOIN sessions ON sessions.id = tokens.session_id "
        "JOIN accounts ON accounts.id = sessions.account_id WHERE tokens.hash = ? AND tokens.kind = 'access'",
        {sha256Hex(header.substr(kBearer.size()))});
    if (rows.empty()) return reply(kTokenInvalid, "token invalid");
    // Expired has a code of its own so that a client can tell it should renew instead of signing
    // in again. A token is already expired in the instant its time is reached.
    if (Store::real(rows[0], 0) <= wallClockSeconds()) return reply(kTokenExpired, "token expired");
    call.sessionId = Store::integer(rows[0], 1);
    call.accountId = Store::integer(rows[0], 2);
    return nullptr;
}

// Adds another access token to the session the refresh token belongs to. The refresh token is
// neither replaced nor prolonged, so renewals end when it expires, and access tokens issued
// earlier stay good until their own expiry.
json Service::renew(Call& call) {
    const std::string refresh = text(call.params, "refreshToken");
    const json attributes = call.params.value("attributes", json::object());
    if (!attributes.is_object()) throw Refusal(kBadParameter, "\"attributes\" must be an object");
    if (text(attributes, "tenantId") != _settings.tenantId) return reply(kUnknownTenant, "unknown tenant");
    // An unknown and an expired refresh token are both 2302: the session cannot go on either way.
    const auto rows = _store.query(
        "SELECT tokens.session_id, tokens.expires FROM tokens JOIN sessions ON sessions.id = tokens.session_id "
        "WHERE tokens.hash = ? AND tokens.kind = 'refresh'",
        {sha256Hex(refresh)});
    // The emptiness of the rows must be tested before rows[0] is read; the short-circuit keeps
    // that order.
    if (refresh.empty() || rows.empty() || Store::real(rows[0], 1) <= wallClockSeconds()) return reply(kTokenInvalid, "token invalid");
    const std::string access = randomToken();
    const long long lifetime = _accessLifetime;
    if (_store.execute("INSERT INTO tokens (hash, kind, session_id, expires) VALUES (?, 'access', ?, ?)",
                       {sha256Hex(access), Store::integer(rows[0], 0), wallClockSeconds() + double(lifetime)}) != 1)
        throw Refusal(500, "cannot store the token");
    return ok({{"accessToken", access}, {"accessTokenExpire", lifetime}});
}

// Checks client and tenant first, then lets one of three grants find the account's id; what
// follows the branches is the same for all of them. A branch either sets the id, returns an error
// reply or throws, so the end is never reached with id 0.
json Service::login(Call& call) {
    const json& p = call.params;
    const json attributes = p.value("attributes", json::object());
    if (!attributes.is_object()) throw Refusal(kBadParameter, "\"attributes\" must be an object");
    const std::string clientId = text(p, "clientID"), tenantId = text(attributes, "tenantId");
    if (!constantTimeEqual(clientId, _settings.clientId)) return reply(kUnknownTenant, "unknown client");
    if (!constantTimeEqual(tenantId, _settings.tenantId)) return reply(kUnknownTenant, "unknown tenant");
    const std::string grant = text(p, "grantType", true);
    const std::string terminalId = text(p, "terminalID", false, 256), phoneModel = text(p, "phoneModel", false, 256);
    long long id = 0;
    if (grant == "PASSWORD") {
        const std::string account = text(p, "account", true), password = text(p, "password", true);
        const auto rows = _store.query("SELECT id, password_hash FROM accounts WHERE account = ?", {account});
        if (rows.empty()) return reply(kLoginFailed, "login failed");
        id = Store::integer(rows[0], 0);
        // Failures count per account and client: a stranger's guesses lock the stranger out, not the owner.
        const std::string key = std::to_string(id) + "\n" + call.request.remote_addr;
        // Asked before the password is verified: a locked client is refused even with the right
        // password, and its tries cost no scrypt run.
        if (const long long left = _loginFailures.lockedFor(key))
            return reply(kLocked, "account locked", {{"lockExpire", left}});
        if (!verifyPassword(password, Store::text(rows[0], 1))) {
            // count() records this failure and gives the tries left. At 0 this very failure has
            // started the lock, so the reply is the locked one with its remaining time, not a
            // "remainAttemptCount" of 0.
            const int remaining = _loginFailures.count(key);
            if (remaining == 0)
                return reply(kLocked, "account locked", {{"lockExpire", _loginFailures.lockedFor(key)}});
            return reply(kWrongPassword, "wrong password", {{"remainAttemptCount", remaining}});
        }
        // Only failures since the last right password add up towards the lock.
        _loginFailures.clear(key);
    } else if (grant == "VERIFY_CODE") {
        const std::string account = text(p, "account", true), code = text(p, "authValue", true);
        // The code is consumed here, so it signs in once.
        if (!checkCode(account, code, true, call.request.remote_addr)) return reply(kWrongCode, "wrong verification code");
        // A number signing in by code for the first time is registered then, without a password.
        auto found = accountId(account);
        if (!found) {
            const long long created = createAccount(account, std::string());
            if (!created) throw Refusal(500, "cannot store the account");
            found = created;
        }
        id = *found;
    } else if (grant == "SOCIAL") {
        const std::string type = text(p, "socialType", true, 16), openId = text(p, "authValue", true, 256);
        // A bare identity proves nothing: only one that WeChat's exchange or a binding by code just vouched for to
        // this client signs in. Without that the answer is the unbound one, so it tells nobody whether the identity
        // is bound. An unbound identity keeps its ticket for the registration or binding that follows.
        const std::string& client = call.request.remote_addr;
        if (!hasSocialGrant(type, openId, client)) return reply(kSocialUnbound, "no account is bound to this identity");
        const auto rows = _store.query("SELECT account_id FROM social WHERE type = ? AND open_id = ?", {type, openId});
        if (rows.empty()) return reply(kSocialUnbound, "no account is bound to this identity");
        // Spent only once a bound account is found; the next social sign-in needs a new ticket.
        spendSocialGrant(type, openId, client);
        id = Store::integer(rows[0], 0);
    } else {
        throw Refusal(kBadParameter, "\"grantType\" is not PASSWORD, VERIFY_CODE or SOCIAL");
    }
    // A phone seen before keeps the name it was first stored with; only its last sign-in changes.
    // Without a terminal id the session is still issued, but no terminal is listed.
    if (!terminalId.empty())
        _store.execute(
            "INSERT INTO terminals (account_id, terminal_id, name, last_login) VALUES (?, ?, ?, ?) "
            "ON CONFLICT (account_id, terminal_id) DO UPDATE SET last_login = excluded.last_login",
            {id, terminalId, phoneModel.empty() ? std::string("Phone") : phoneModel, localTime()});
    return ok(issueSession(id, terminalId));
}

// ---- Verification codes ----

std::string Service::sendCode(const std::string& receiver, const std::string& type, const std::string& client) {
    // A code a receiver and a client may ask for so often in a window; its failures outlive every new code.
    if (_codeSendsToReceiver.lockedFor(receiver) || _codeSendsFromClient.lockedFor(client))
        throw Refusal(kTooManyAttempts, "too many codes asked for: try again later");
    // Counted after the lock check, so refused requests do not count. With 6 codes a receiver, the
    // sixth is still sent and the seventh request throws.
    _codeSendsToReceiver.count(receiver);
    _codeSendsFromClient.count(client);
    const std::string code = randomDigits(6);
    // One row a receiver: a new code replaces the previous one, whatever its type, and starts with
    // fresh tries. The receiver is part of the hashed text, so the same six digits sent to two
    // receivers give different hashes; checkCode and confirmCode must build that text in the same
    // way.
    _store.execute(
        "INSERT INTO verify_codes (receiver, type, code_hash, expires, attempts) VALUES (?, ?, ?, ?, 0) "
        "ON CONFLICT (receiver) DO UPDATE SET type = excluded.type, code_hash = excluded.code_hash, "
        "expires = excluded.expires, attempts = 0",
        {receiver, type, sha256Hex(receiver + "\n" + code), wallClockSeconds() + kCodeLifetime});
    // Only test mode keeps the plain code, for the control path to read; elsewhere it goes to the
    // caller alone.
    if (_testMode) {
        std::lock_guard lock(_controlMutex);
        _lastCodes[receiver] = code;
    }
    return code;
}

bool Service::checkCode(const std::string& receiver, const std::string& code, bool consume, const std::string& client) {
    // Failures count per receiver and client: a stranger's guesses lock the stranger out, not the owner's phone.
    // The guesses at one receiver stay bounded for all clients together by each code's own tries and the sends
    // a receiver is allowed.
    const std::string key = receiver + "\n" + client;
    if (_codeFailures.lockedFor(key))
        throw Refusal(kTooManyAttempts, "too many wrong codes: try again later");
    const auto rows = _store.query("SELECT code_hash, expires, attempts FROM verify_codes WHERE receiver = ?", {receiver});
    // No code, an expired one and one out of tries are all a plain false, and none of them counts
    // as a failure of the client, since there was no live code to guess.
    if (rows.empty() || Store::real(rows[0], 1) <= wallClockSeconds() || Store::integer(rows[0], 2) >= kCodeAttempts) return false;
    if (!constantTimeEqual(sha256Hex(receiver + "\n" + code), Store::text(rows[0], 0))) {
        // Raised inside the statement rather than from the value read above, so that two wrong
        // tries at the same time both count.
        _store.execute("UPDATE verify_codes SET attempts = attempts + 1 WHERE receiver = ?", {receiver});
        _codeFailures.count(key);
        return false;
    }
    _codeFailures.clear(key);
    // Without consume the row stays, which confirmCode relies on to replace the code.
    if (consume) _store.execute("DELETE FROM verify_codes WHERE receiver = ?", {receiver});
    return true;
}

// To be called after checkCode said yes without consuming: the update needs the receiver's row,
// and a confirmation for a missing row would never check right. The confirmation takes the code's
// place in the same column, so checkCode later accepts it like a code, and the digits sent no
// longer work.
std::string Service::confirmCode(const std::string& receiver) {
    const std::string confirmation = randomToken(16);
    _store.execute("UPDATE verify_codes SET code_hash = ?, expires = ?, attempts = 0 WHERE receiver = ?",
                   {sha256Hex(receiver + "\n" + confirmation), wallClockSeconds() + kCodeLifetime, receiver});
    return confirmation;
}

bool Service::checkOwnCode(long long accountId, const std::string& code, const std::string& client) {
    const auto rows = _store.query("SELECT account, phone, mail FROM accounts WHERE id = ?", {accountId});
    if (rows.empty()) return false;
    // The code may have gone to the account's name, its bound phone or its bound mail.
    std::vector<std::string> receivers;
    // createAccount stores the name again as phone or mail, so the same receiver often appears
    // twice. Listing it once keeps one wrong code from counting as two failures.
    for (size_t column = 0; column < 3; ++column) {
        const std::string receiver = Store::text(rows[0], column);
        if (!receiver.empty() && std::find(receivers.begin(), receivers.end(), receiver) == receivers.end())
            receivers.push_back(receiver);
    }
    // The first receiver whose code matches ends the search, and only that code is spent. A wrong
    // code counts against each receiver that has a live one.
    for (const auto& receiver : receivers)
        if (checkCode(receiver, code, true, client)) return true;
    return false;
}

// ---- Social identities ----

void Service::grantSocial(const std::string& type, const std::string& openId, const std::string& client) {
    std::lock_guard lock(_grantsMutex);
    const double time = wallClockSeconds();
    // Expired tickets are swept only when the map is full, so an ordinary grant costs no scan.
    if (_socialGrants.size() >= kSocialGrantLimit)
        for (auto it = _socialGrants.begin(); it != _socialGrants.end();)
            it = it->second <= time ? _socialGrants.erase(it) : std::next(it);
    // Still full of live tickets: one goes to make room. It is the first in key order, not the
    // oldest.
    if (_socialGrants.size() >= kSocialGrantLimit) _socialGrants.erase(_socialGrants.begin());
    // A repeated grant overwrites the time, so the ten minutes start again.
    _socialGrants[{type, openId, client}] = time + kSocialGrantLifetime;
}

// Only looks, without spending. An expired ticket may still be in the map, hence the comparison of
// its time.
bool Service::hasSocialGrant(const std::string& type, const std::string& openId, const std::string& client) {
    std::lock_guard lock(_grantsMutex);
    const auto found = _socialGrants.find({type, openId, client});
    return found != _socialGrants.end() && found->second > wallClockSeconds();
}

void Service::spendSocialGrant(const std::string& type, const std::string& openId, const std::string& client) {
    std::lock_guard lock(_grantsMutex);
    _socialGrants.erase({type, openId, client});
}

// ---- Accounts ----

std::optional<long long> Service::accountId(const std::string& account) {
    const auto rows = _store.query("SELECT id FROM accounts WHERE account = ?", {account});
    if (rows.empty()) return std::nullopt;
    return Store::integer(rows[0], 0);
}

// Returns the new account's id, or 0 when hashing or storing failed. An empty password is allowed
// and stored as an empty hash, which userInfo reports as "pwdSet" NO.
long long Service::createAccount(const std::string& account, const std::string& password) {
    const std::string hash = password.empty() ? std::string() : hashPassword(password);
    // An empty hash for a given password means that hashing failed. Going on would store the
    // account as one without a password.
    if (!password.empty() && hash.empty()) return 0;
    const bool isMail = account.find('@') != std::string::npos;
    const std::string nickname = isMail ? account.substr(0, account.find('@')) : account;
    if (_store.execute("INSERT INTO accounts (account, password_hash, nickname, phone, mail, created) VALUES (?, ?, ?, ?, ?, ?)",
                       {account, hash, nickname, isMail ? std::string() : account, isMail ? account : std::string(),
                        localTime()}) != 1)
        return 0;
    return accountId(account).value_or(0);
}

// The old password stays when hashing fails, as nothing is written before that. The locks are
// cleared by the prefix of login()'s key, whose line break matters: "1\n" does not match the keys
// of account 12. Sessions are left as they are.
bool Service::setPassword(long long accountId, const std::string& password) {
    const std::string hash = hashPassword(password);
    if (hash.empty() || _store.execute("UPDATE accounts SET password_hash = ? WHERE id = ?", {hash, accountId}) != 1)
        return false;
    // A new password ends the locks of the old one.
    _loginFailures.clearStartingWith(std::to_string(accountId) + "\n");
    return true;
}

json Service::userInfo(long long id) {
    const auto rows = _store.query(
        "SELECT account, nickname, icon, phone, mail, password_hash, is_engineer, is_switch_engineer, agreement_version, "
        "privacy_version FROM accounts WHERE id = ?",
        {id});
    // The account can be gone although a session named it, so the client is told its token is no
    // longer valid.
    if (rows.empty()) throw Refusal(kTokenInvalid, "token invalid");
    const auto& row = rows[0];
    const auto bound = [&](const char* type) {
        return !_store.query("SELECT 1 FROM social WHERE account_id = ? AND type = ?", {id, std::string(type)}).empty();
    };
    // The row holds the file's name, not an address; the signed URL is made anew for each reply.
    const std::string icon = Store::text(row, 2);
    // "userID" is the row id plus 100000, so account 7 is shown as "100007"; other tables use the
    // bare id. The password hash only decides between YES and NO and does not leave the service.
    return {{"realmID", _settings.realm},
            {"userID", std::to_string(100000 + id)},
            {"account", Store::text(row, 0)},
            {"nickname", Store::text(row, 1)},
            {"icon", icon.empty() ? std::string() : accountFileURL(id, icon)},
            {"phone", Store::text(row, 3)},
            {"mail", Store::text(row, 4)},
            {"agreementVersion", Store::text(row, 8)},
            {"privacyVersion", Store::text(row, 9)},
            {"pwdSet", Store::text(row, 5).empty() ? "NO" : "YES"},
            {"wxBind", bound("WX")},
            {"qqBind", bound("QQ")},
            {"iosBind", bound("IOS")},
            {"isEngineer", Store::integer(row, 6) != 0},
            {"isSwitchEngineer", Store::integer(row, 7) != 0}};
}

std::string Service::published(const std::string& key, const std::string& fallback) {
    // The prefix keeps published values apart from the other keys in the meta table. A value
    // stored as empty text still wins over the fallback.
    const auto rows = _store.query("SELECT value FROM meta WHERE key = ?", {"published." + key});
    return rows.empty() ? fallback : Store::text(rows[0], 0);
}

void Service::deleteAccount(long long id) {
    _store.transaction([&] {
        // The order matters: tokens are found through their sessions, so they go before them, and
        // the account's own row goes last. Every statement is run with the id as its one
        // parameter, so one added here needs exactly one placeholder. The slash after the id in
        // the file pattern keeps account 1 from matching "account/12/". Deleting no rows is fine;
        // only a negative result stops the run.
        for (const char* sql : {"DELETE FROM tokens WHERE session_id IN (SELECT id FROM sessions WHERE account_id = ?)",
                                "DELETE FROM sessions WHERE account_id = ?", "DELETE FROM terminals WHERE account_id = ?",
                                "DELETE FROM social WHERE account_id = ?", "DELETE FROM feedback WHERE account_id = ?",
                                "DELETE FROM enterprise WHERE account_id = ?", "DELETE FROM push WHERE account_id = ?",
                                "DELETE FROM qr_logins WHERE account_id = ?",
                                // A later account may be given the same number: it starts with no files.
                                "DELETE FROM files WHERE name LIKE 'account/' || ? || '/%'",
                                "DELETE FROM accounts WHERE id = ?"})
            if (_store.execute(sql, {id}) < 0) return false;
        return true;
    });
}

}  // namespace LocalCloud
