// The paths the service answers: the account service's (under a realm prefix), the device service's and
// the web host's, each with the members the application's screens read from its reply.
#include <chrono>

#include "Members.h"
#include "Secrets.h"
#include "Service.h"

namespace LocalCloud {

namespace {

using json = nlohmann::json;

// Seconds since the epoch with their fraction. It takes the system clock and not a steady one
// because the value is compared with the "expires" columns of tokens and qr_logins, which must
// still mean the same moment after a restart.
double nowSeconds() { return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count(); }

}  // namespace

// The head shared by the handlers below. The written json return type lets one body return
// ok(...), reply(...) or a bare json object without the compiler having to deduce a common type.
// Each handler captures the raw service pointer, so the service must stay where it is for as long
// as a handler can run.
#define CALL [this]([[maybe_unused]] Call& call) -> json
// Returns from the innermost function, so it works only directly in a handler's body: inside a
// nested lambda, such as the transaction of "/v1/ums/feedback/add", it would leave just that
// lambda. Being a single return statement, it can follow an if without braces.
#define REFUSE(code, message) return reply(code, message)

// Only fills the route tables; no handler runs here. A handler ends a bad request in one of two
// ways: by throwing Refusal, which also works from a helper such as text(), or by returning a
// reply through REFUSE. Handlers mostly read and check their parameters before they spend a code
// or write a row, and a new one should keep that order.
void Service::addRoutes() {
    // The false asks for no session, so handlers added through it must not rely on call.accountId.
    // They find the account by its name with accountId(), and a verification code or a social
    // grant stands in for the session.
    const auto open = [&](const std::string& method, const std::string& path, Handler handler) {
        account(method, path, false, std::move(handler));
    };
    // The true asks for a session. These handlers take call.accountId as settled and put it into
    // their SQL conditions, which is what keeps one account from reading or changing another's
    // rows.
    const auto signedIn = [&](const std::string& method, const std::string& path, Handler handler) {
        account(method, path, true, std::move(handler));
    };
    // Fixes the method to POST, so even the device service's pure reads, such as "has_device", are
    // posted.
    const auto onDevice = [&](const std::string& path, Handler handler) { device("POST", path, std::move(handler)); };

    // -- Account service, no session needed --
    open("POST", "/client/token", CALL { return ok({{"accessToken", randomToken()}, {"accessTokenExpire", 7200}}); });
    open("POST", "/user/renewal", CALL { return renew(call); });
    open("POST", "/user/login", CALL { return login(call); });
    // The caller's address is passed along with the receiver, as it is in the checkCode calls of
    // the handlers below. "type" may be left out.
    open("POST", "/send_verify_code", CALL {
        const std::string receiver = text(call.params, "receiver", true, 256);
        sendCode(receiver, text(call.params, "type", false, 32), call.request.remote_addr);
        return ok();
    });
    // The false leaves the code unspent, where registering and resetting a password pass true. The
    // reply's "verifyValue" comes from confirmCode and bears the name those later requests read,
    // so the client can carry it straight into the next step.
    open("POST", "/check_verify_code", CALL {
        const std::string receiver = text(call.params, "receiver", true, 256);
        if (!checkCode(receiver, text(call.params, "verifyValue", true, 32), false, call.request.remote_addr))
            REFUSE(kWrongCode, "wrong verification code");
        return ok({{"verifyValue", confirmCode(receiver)}});
    });
    // The order matters: the form of the input, then whether the account exists, then the social
    // grants, then the code, and only then the writes. createAccount gives 0 when it could not
    // store the row. The "userID" in the reply is the row id plus 100000, so row 7 is told as
    // "100007".
    open("POST", "/user/register", CALL {
        const std::string account = text(call.params, "account", true, 256);
        const std::string password = text(call.params, "password", true, 256);
        const std::string code = text(call.params, "verifyValue", true, 32);
        checkNewPassword(password);
        const auto social = call.params.value("social", json::array());
        if (!social.is_array()) throw Refusal(kBadParameter, "\"social\" must be a list");
        // Read every member before anything is stored, so a bad one leaves nothing behind.
        std::vector<std::pair<std::string, std::string>> identities;
        for (const auto& item : social) {
            // text() looks up a named member, so an element has to be known as an object before it
            // is read.
            if (!item.is_object()) throw Refusal(kBadParameter, "\"social\" must be a list of {\"type\", \"openID\"}");
            identities.emplace_back(text(item, "type", true, 16), text(item, "openID", true, 256));
        }
        if (accountId(account)) REFUSE(kAccountExists, "the account exists");
        // The code proves the account, not the identities: each needs the ticket of an exchange (or a binding)
        // this client just made, checked before the code is spent so a refusal costs the user no code.
        const std::string& client = call.request.remote_addr;
        for (const auto& [type, openId] : identities)
            if (!hasSocialGrant(type, openId, client))
                REFUSE(kSocialNotBindable, "the identity was not vouched for to this client");
        if (!checkCode(account, code, true, client)) REFUSE(kWrongCode, "wrong verification code");
        const long long id = createAccount(account, password);
        if (!id) REFUSE(500, "cannot store the account");
        for (const auto& [type, openId] : identities) {
            // An identity that already has a row keeps it: the insert is ignored and the
            // registration still succeeds. The same goes for an identity listed twice in one
            // request, whose second insert changes nothing.
            _store.execute("INSERT OR IGNORE INTO social (type, open_id, account_id) VALUES (?, ?, ?)", {type, openId, id});
            // Spent only once the account is stored, so an earlier refusal, for instance for a
            // wrong code, leaves the grant for the next try.
            spendSocialGrant(type, openId, client);
        }
        return ok({{"userID", std::to_string(100000 + id)}});
    });
    // The new password and the account's existence are checked before the code, because checkCode
    // with true spends it: a password that breaks the rules or a mistyped account name must not
    // cost the user the code.
    open("POST", "/user/reset_pwd", CALL {
        const std::string account = text(call.params, "account", true, 256);
        const std::string password = text(call.params, "newPassword", true, 256);
        checkNewPassword(password);
        const auto id = accountId(account);
        if (!id) REFUSE(kNoAccount, "no such account");
        if (!checkCode(account, text(call.params, "verifyValue", true, 32), true, call.request.remote_addr))
            REFUSE(kWrongCode, "wrong verification code");
        return setPassword(*id, password) ? ok() : reply(500, "cannot store the password");
    });
    // authorize() answers null when the session is good and something else when it is not, hence
    // the negated is_null(). With a grant for this client the left side is already false and no
    // session is looked for. A failed authorize() is always told as kTokenInvalid, not by its own
    // answer.
    open("POST", "/user/check_social_type", CALL {
        const std::string type = text(call.params, "socialType", true, 16), openId = text(call.params, "openID", true, 256);
        // Whether an identity is bound is told only to a session or for an identity WeChat just vouched for.
        if (!hasSocialGrant(type, openId, call.request.remote_addr) && !authorize(call).is_null())
            REFUSE(kTokenInvalid, "token invalid");
        const auto rows = _store.query("SELECT 1 FROM social WHERE type = ? AND open_id = ?", {type, openId});
        return ok({{"bind", !rows.empty()}});
    });
    // Three cases follow once the code is right: no row for the identity, which inserts one; a row
    // of this account, which counts as done; a row of another, which is refused. If account 5
    // holds the identity, a request for 5 succeeds and one for 8 gets kSocialBound. The insert's
    // count is checked too, since another request may bind the identity between the query and the
    // insert. Checking the code first means the bound state is told only to someone who proved the
    // account.
    open("POST", "/user/bind_social_type", CALL {
        const std::string type = text(call.params, "socialType", true, 16), openId = text(call.params, "openID", true, 256);
        const std::string account = text(call.params, "account", true, 256);
        const auto id = accountId(account);
        if (!id) REFUSE(kNoAccount, "no such account");
        if (!checkCode(account, text(call.params, "verifyValue", true, 32), true, call.request.remote_addr))
            REFUSE(kWrongCode, "wrong verification code");
        // Bound to this account already (an identity without an exchange of its own binds again at each
        // sign-in): the code proves the account, so that counts as done.
        const auto holder = _store.query("SELECT account_id FROM social WHERE type = ? AND open_id = ?", {type, openId});
        if (!holder.empty() && Store::integer(holder[0], 0) != *id)
            REFUSE(kSocialBound, "the identity is bound to an account already");
        if (holder.empty() &&
            _store.execute("INSERT OR IGNORE INTO social (type, open_id, account_id) VALUES (?, ?, ?)", {type, openId, *id}) != 1)
            REFUSE(kSocialBound, "the identity is bound to an account already");
        // The application signs in with the identity right after binding it.
        grantSocial(type, openId, call.request.remote_addr);
        return ok();
    });

    // -- Account service, signed in --
    signedIn("GET", "/user/info", CALL { return ok(userInfo(call.accountId)); });
    signedIn("PUT", "/user/nickname", CALL {
        const std::string nickname = text(call.params, "nickname", true, 64);
        _store.execute("UPDATE accounts SET nickname = ? WHERE id = ?", {nickname, call.accountId});
        return ok();
    });
    // First half of changing an icon: it hands out where to upload the picture and stores nothing.
    // The PUT below then records the name.
    signedIn("GET", "/user/icon", CALL {
        const std::string name = text(call.params, "fileName", true, 256);
        return ok({{"url", uploadURL(call.accountId, name)}, {"fileName", name}});
    });
    // Only the file name is stored; the address is built for each reply. A missing or empty
    // "fileName" clears the icon, and the reply then carries an empty text rather than the address
    // of a file without a name.
    signedIn("PUT", "/user/icon", CALL {
        const std::string name = text(call.params, "fileName", false, 256);
        _store.execute("UPDATE accounts SET icon = ? WHERE id = ?", {name, call.accountId});
        return ok({{"icon", name.empty() ? std::string() : accountFileURL(call.accountId, name)}});
    });
    // Ends this session only and leaves its terminal in the list of "/user/terminals". Deleting
    // the tokens also ends the account's hold on its push token: the check in
    // "/v1/ums/upload_userInfo" finds no live token for the session and lets another account take
    // the phone.
    signedIn("POST", "/user/logout", CALL {
        _store.execute("DELETE FROM tokens WHERE session_id = ?", {call.sessionId});
        _store.execute("DELETE FROM sessions WHERE id = ?", {call.sessionId});
        return ok();
    });
    // Latest login first; terminal_id settles ties, so equal times give the same order on every
    // call.
    signedIn("GET", "/user/terminals", CALL {
        json terminals = json::array();
        for (const auto& row : _store.query(
                 "SELECT terminal_id, name, last_login FROM terminals WHERE account_id = ? ORDER BY last_login DESC, terminal_id",
                 {call.accountId}))
            terminals.push_back({{"terminalID", Store::text(row, 0)}, {"terminalName", Store::text(row, 1)},
                                 {"lastLoginTime", Store::text(row, 2)}});
        return ok({{"terminals", terminals}});
    });
    // A count other than 1 covers both an unknown terminal and one of another account, and both
    // get the same answer.
    signedIn("PUT", "/user/terminal", CALL {
        const std::string terminal = text(call.params, "terminalID", true, 256);
        const std::string name = text(call.params, "terminalName", true, 64);
        if (_store.execute("UPDATE terminals SET name = ? WHERE account_id = ? AND terminal_id = ?",
                           {name, call.accountId, terminal}) != 1)
            REFUSE(kNotFound, "no such terminal");
        return ok();
    });
    // Here POST removes terminals, while PUT on the same path renames one. A missing list reads as
    // null and is refused like an empty one. An id the account does not have matches no row and is
    // passed over. The caller's own terminal is not exempt: naming it ends the current session as
    // well.
    signedIn("POST", "/user/terminal", CALL {
        const auto list = call.params.value("terminalIDs", json());
        if (!list.is_array() || list.empty()) throw Refusal(kBadParameter, "\"terminalIDs\" must be a list of {\"terminalID\"}");
        for (const auto& item : list) {
            if (!item.is_object()) throw Refusal(kBadParameter, "\"terminalIDs\" must be a list of {\"terminalID\"}");
            const std::string terminal = text(item, "terminalID", true, 256);
            // The terminal's sessions end with it.
            _store.execute("DELETE FROM tokens WHERE session_id IN (SELECT id FROM sessions WHERE account_id = ? AND "
                           "terminal_id = ?)",
                           {call.accountId, terminal});
            // The token delete above finds its rows through the sessions table, so the sessions
            // may go only after it; the other way round the subquery would be empty and the tokens
            // would stay.
            _store.execute("DELETE FROM sessions WHERE account_id = ? AND terminal_id = ?", {call.accountId, terminal});
            _store.execute("DELETE FROM terminals WHERE account_id = ? AND terminal_id = ?", {call.accountId, terminal});
        }
        return ok();
    });
    // For an account that has a password: the old one must match the stored hash. An account
    // without one uses "/user/set_pwd" below.
    signedIn("POST", "/user/modify_pwd", CALL {
        const std::string old = text(call.params, "password", true, 256), password = text(call.params, "newPassword", true, 256);
        checkNewPassword(password);
        const auto rows = _store.query("SELECT password_hash FROM accounts WHERE id = ?", {call.accountId});
        if (rows.empty() || !verifyPassword(old, Store::text(rows[0], 0))) REFUSE(kWrongPassword, "wrong password");
        return setPassword(call.accountId, password) ? ok() : reply(500, "cannot store the password");
    });
    // An empty password_hash marks an account without a password, and only such an account may set
    // one here. Without that condition a session alone could replace a password, going round the
    // check of the old one in "/user/modify_pwd".
    signedIn("POST", "/user/set_pwd", CALL {
        const std::string password = text(call.params, "password", true, 256);
        checkNewPassword(password);
        const auto rows = _store.query("SELECT password_hash FROM accounts WHERE id = ?", {call.accountId});
        if (rows.empty() || !Store::text(rows[0], 0).empty()) REFUSE(kBadParameter, "the account has a password already");
        return setPassword(call.accountId, password) ? ok() : reply(500, "cannot store the password");
    });
    // "type" is held to two values because it picks the column, and a column name cannot be a
    // bound parameter; hence two fixed statements. A wrong old code is refused before the new one
    // is looked at, so the new one is not spent.
    signedIn("PUT", "/user/change/auth_info", CALL {
        const std::string type = text(call.params, "type", true, 16), receiver = text(call.params, "newAccount", true, 256);
        if (type != "MAIL" && type != "PHONE") throw Refusal(kBadParameter, "\"type\" must be MAIL or PHONE");
        const std::string oldCode = text(call.params, "oldVerifyValue", false, 32);
        if (!oldCode.empty() && !checkOwnCode(call.accountId, oldCode, call.request.remote_addr))
            REFUSE(kWrongCode, "wrong verification code");
        if (!checkCode(receiver, text(call.params, "newVerifyValue", true, 32), true, call.request.remote_addr))
            REFUSE(kWrongCode, "wrong verification code");
        _store.execute(type == "MAIL" ? "UPDATE accounts SET mail = ? WHERE id = ?" : "UPDATE accounts SET phone = ? WHERE id = ?",
                       {receiver, call.accountId});
        return ok();
    });
    signedIn("POST", "/user/bind/auth_info", CALL {
        const std::string receiver = text(call.params, "account", true, 256);
        if (!checkCode(receiver, text(call.params, "verifyValue", true, 32), true, call.request.remote_addr))
            REFUSE(kWrongCode, "wrong verification code");
        const bool mail = receiver.find('@') != std::string::npos;
        _store.execute(mail ? "UPDATE accounts SET mail = ? WHERE id = ?" : "UPDATE accounts SET phone = ? WHERE id = ?",
                       {receiver, call.accountId});
        return ok();
    });
    // Another terminal's login code: scanned by a signed-in account, then confirmed or refused by it.
    signedIn("POST", "/user/qr_login", CALL {
        const std::string code = text(call.params, "qrCode", true, 256);
        if (_store.execute("UPDATE qr_logins SET state = 'scanned', account_id = ? WHERE code = ? AND state = 'waiting' "
                           "AND expires > ?",
                           {call.accountId, code, nowSeconds()}) != 1)
            REFUSE(kQrCodeInvalid, "the login code is unknown or expired");
        return ok();
    });
    // A login code goes from waiting to scanned to confirmed or refused, and each step is one
    // conditional UPDATE, so of two requests racing for a step only one changes the row. The
    // account_id condition lets only the account that scanned the code decide, and the state
    // condition lets it decide once: a second confirm changes 0 rows and gets kQrCodeInvalid, like
    // an expired code.
    signedIn("POST", "/user/qr_confirm", CALL {
        const std::string code = text(call.params, "qrCode", true, 256);
        const auto confirmed = call.params.find("confirmed");
        if (confirmed == call.params.end() || !confirmed->is_boolean())
            throw Refusal(kBadParameter, "\"confirmed\" must be true or false");
        if (_store.execute("UPDATE qr_logins SET state = ? WHERE code = ? AND account_id = ? AND state = 'scanned' AND "
                           "expires > ?",
                           {std::string(confirmed->get<bool>() ? "confirmed" : "refused"), code, call.accountId,
                            nowSeconds()}) != 1)
            REFUSE(kQrCodeInvalid, "the login code is unknown or expired");
        return ok();
    });
    signedIn("POST", "/v1/ums/get_modify_phone_auth_code", CALL {
        if (!checkCode(text(call.params, "account", true, 256), text(call.params, "verificationCode", true, 32), true,
                       call.request.remote_addr))
            REFUSE(kWrongCode, "wrong verification code");
        return ok({{"authCode", randomToken(16)}});
    });
    // "/v1/udms/device/transfer_device" moves a device: deviceservice/DeviceSettingsRoutes.cpp.
    signedIn("POST", "/v1/ums/get_bind_status", CALL {
        const json info = userInfo(call.accountId);
        return ok({{"wxBind", info["wxBind"]}, {"qqBind", info["qqBind"]}, {"iosBind", info["iosBind"]}});
    });
    // Without "socialType" the identity of type "WX" is meant. Every identity of that type on the
    // account goes, and having none is no error.
    signedIn("POST", "/v1/ums/unbind_openid", CALL {
        const std::string type = text(call.params, "socialType", false, 16);
        _store.execute("DELETE FROM social WHERE account_id = ? AND type = ?", {call.accountId, type.empty() ? std::string("WX") : type});
        return ok();
    });
    // "type" is the action and "socialType" the kind of identity. Only "UNBIND" unbinds; any other
    // action, or none, binds. "openID" is therefore required just for binding, which is what the
    // third argument of text() expresses. Binding an identity the account itself already holds is
    // refused here, unlike in "/user/bind_social_type".
    signedIn("POST", "/user/social_type", CALL {
        const std::string type = text(call.params, "socialType", true, 16), action = text(call.params, "type", false, 16);
        const std::string openId = text(call.params, "openID", action != "UNBIND", 256);
        if (action == "UNBIND") {
            // Goes by account and type alone; an "openID" sent with the request plays no part.
            _store.execute("DELETE FROM social WHERE account_id = ? AND type = ?", {call.accountId, type});
            return ok();
        }
        if (_store.execute("INSERT OR IGNORE INTO social (type, open_id, account_id) VALUES (?, ?, ?)",
                           {type, openId, call.accountId}) != 1)
            REFUSE(kSocialBound, "the identity is bound to an account already");
        return ok();
    });

    // -- Device service (no prefix), all signed in --
    onDevice("/v1/ums/upload_userInfo", CALL {
        // A token the local push service made routes the account's pushes to that phone (ShellRoutes.cpp). A token
        // another account took moves only once that account's session is over (signed out, removed, expired) or
        // when the same phone (its terminal id) signs in again; either way the answer is the same, as for a token
        // never made, so it tells nobody whose phone it is.
        const auto terminal = _store.query("SELECT terminal_id FROM sessions WHERE id = ?", {call.sessionId});
        const PushRelay::Holder holder{call.accountId, call.sessionId, terminal.empty() ? std::string() : Store::text(terminal[0], 0)};
        _push.bind(holder, text(call.params, "thirdToken", true, 4096), [&](const PushRelay::Holder& current) {
            // True means the present hold has ended. The test for an empty id keeps two sessions
            // without a terminal id from passing as the same phone. For example, if session 12
            // holds the push token and has a login token that expires in 60 seconds, the query
            // finds a row and the hold stays; after its logout the query is empty and the token
            // may move.
            return (!holder.terminal.empty() && holder.terminal == current.terminal) ||
                   _store.query("SELECT 1 FROM tokens WHERE session_id = ? AND expires > ? LIMIT 1",
                                {current.sessionId, nowSeconds()})
                       .empty();
        });
        _store.execute("INSERT INTO push (account_id, app_type, phone_model, language, active) VALUES (?, ?, ?, ?, 1) "
                       "ON CONFLICT (account_id) DO UPDATE SET app_type = excluded.app_type, phone_model = "
                       "excluded.phone_model, language = excluded.language, active = 1",
                       {call.accountId, text(call.params, "appType", false, 16), text(call.params, "phoneModel", false, 256),
                        text(call.params, "language", false, 32)});
        return ok();
    });
    // Pushes are switched off in two places: the relay's binding in memory, which does the
    // routing, and the stored push row. "/v1/ums/upload_userInfo" sets both again. "appType" is
    // read only so that a malformed one is refused.
    onDevice("/v1/mns/stop_push_msg", CALL {
        _push.unbind(call.accountId);
        text(call.params, "appType", false, 16);
        _store.execute("UPDATE push SET active = 0 WHERE account_id = ?", {call.accountId});
        return ok();
    });
    // The same answer as GET "/user/info", reached by the device service's path.
    onDevice("/v1/ums/get_user_info", CALL { return ok(userInfo(call.accountId)); });
    // Deletes the account, so a code is demanded on top of the session. It may come as
    // "verificationCode" or "verifyCode"; the second is required only when the first is missing or
    // empty.
    onDevice("/v1/ums/cancel", CALL {
        std::string code = text(call.params, "verificationCode", false, 32);
        if (code.empty()) code = text(call.params, "verifyCode", true, 32);
        // The code may have gone to the account's bound phone or mail instead of its name; never to another receiver.
        const std::string receiver = text(call.params, "account", false, 256);
        bool right = false;
        if (receiver.empty()) {
            // With no receiver named, checkOwnCode decides whether the code belongs to this
            // account.
            right = checkOwnCode(call.accountId, code, call.request.remote_addr);
        } else {
            // The one receiver is bound three times, to be compared with the account's name, phone
            // and mail in this account's row only.
            const auto own = _store.query("SELECT 1 FROM accounts WHERE id = ? AND (account = ? OR phone = ? OR mail = ?)",
                                          {call.accountId, receiver, receiver, receiver});
            // The order of the two conditions counts: checkCode spends the code, so it is reached
            // only for a receiver that is the account's own.
            right = !own.empty() && checkCode(receiver, code, true, call.request.remote_addr);
        }
        if (!right) REFUSE(kWrongCode, "wrong verification code");
        deleteAccount(call.accountId);
        return ok();
    });
    // Only existence is asked, so one row is enough. Devices are counted by the account_id of
    // their own row.
    onDevice("/v1/udms/device/has_device", CALL {
        return ok({{"hasDevice", !_store.query("SELECT 1 FROM devices WHERE account_id = ? LIMIT 1", {call.accountId}).empty()}});
    });
    onDevice("/v1/udms/safe/check_multi_bind", CALL {
        const auto rows = _store.query("SELECT multi_bind, multi_bind_frequency FROM accounts WHERE id = ?", {call.accountId});
        if (rows.empty()) REFUSE(kNotFound, "no such account");
        return ok({{"isMultiUserBind", Store::integer(rows[0], 0) != 0}, {"frequency", Store::integer(rows[0], 1)}});
    });
    // Clears the flag alone; multi_bind_frequency keeps its value and "check_multi_bind" goes on
    // reporting it.
    onDevice("/v1/udms/safe/clear_multi_bind", CALL {
        _store.execute("UPDATE accounts SET multi_bind = 0 WHERE id = ?", {call.accountId});
        return ok();
    });
    // "pictures" is stored as it comes, a list of file names parted by commas, which
    // "/v1/ums/feedback/info" splits into addresses.
    onDevice("/v1/ums/feedback/add", CALL {
        const std::string type = text(call.params, "type", true, 32), problem = text(call.params, "problem", true, 4096);
        const std::string pictures = text(call.params, "pictures", false, 4096);
        const std::string version = text(call.params, "appVersion", false, 32);
        std::string id;
        const bool stored = _store.transaction([&] {
            // Failure is told by false and turned into a reply after the transaction, since REFUSE
            // would return from this inner lambda with the wrong type.
            if (_store.execute("INSERT INTO feedback (account_id, type, problem, pictures, app_version, add_time) "
                               "VALUES (?, ?, ?, ?, ?, ?)",
                               {call.accountId, type, problem, pictures, version, localTime()}) != 1)
                return false;
            // last_insert_rowid() names the latest insert on the connection, so it has to be read
            // right after this insert, before another row is added through it.
            id = Store::text(_store.query("SELECT last_insert_rowid()")[0], 0);
            return true;
        });
        if (!stored) REFUSE(500, "cannot store the feedback");
        return ok({{"feedbackId", id}});
    });
    // Pages count from 1 and the newest entry comes first: page 3 of size 10 skips (3 - 1) * 10 =
    // 20 entries. "total" counts all of the account's entries, not those of the page, so a page
    // past the end has empty "items" beside the full total. The count query gives one row even
    // when nothing matches, so total[0] exists.
    onDevice("/v1/ums/feedback/list", CALL {
        const long long page = integer(call.params, "pageStart", 1), size = integer(call.params, "pageSize", 10);
        if (page < 1 || size < 1 || size > 100) throw Refusal(kBadParameter, "\"pageStart\" from 1, \"pageSize\" from 1 to 100");
        json items = json::array();
        for (const auto& row : _store.query("SELECT id, type, problem, add_time FROM feedback WHERE account_id = ? "
                                            "ORDER BY id DESC LIMIT ? OFFSET ?",
                                            {call.accountId, size, (page - 1) * size}))
            items.push_back({{"id", Store::text(row, 0)}, {"type", Store::text(row, 1)}, {"problem", Store::text(row, 2)},
                             {"addTime", Store::text(row, 3)}, {"answerTime", ""}, {"answerStatus", 0}, {"contact", ""}});
        const auto total = _store.query("SELECT count(*) FROM feedback WHERE account_id = ?", {call.accountId});
        return ok({{"items", items}, {"total", Store::integer(total[0], 0)}});
    });
    // The id is accepted as a number or as text. Text is read by strtoll, which stops at the first
    // character that is no digit: "12ab" looks for 12, "ab" for 0. The account condition makes
    // another account's entry look like one that does not exist.
    const auto feedbackInfo = CALL {
        const auto found = call.params.find("feedbackId");
        std::string id;
        if (found != call.params.end() && found->is_number_integer()) id = std::to_string(found->get<long long>());
        else id = text(call.params, "feedbackId", true, 32);
        const auto rows = _store.query(
            "SELECT id, type, problem, pictures, add_time FROM feedback WHERE id = ? AND account_id = ?",
            {static_cast<long long>(std::strtoll(id.c_str(), nullptr, 10)), call.accountId});
        if (rows.empty()) REFUSE(kNotFound, "no such feedback");
        json pictures = json::array();
        const std::string names = Store::text(rows[0], 3);
        for (size_t start = 0; start < names.size();) {
            // Traced for "a.jpg,,b.jpg" (12 characters): start 0 finds the comma at 5 and takes
            // "a.jpg"; start 6 finds one at 6, an empty name, which is skipped; start 7 finds
            // none, so end becomes 12 and "b.jpg" is taken.
            size_t end = names.find(',', start);
            if (end == std::string::npos) end = names.size();
            if (end > start) pictures.push_back(accountFileURL(call.accountId, names.substr(start, end - start)));
            // After the last name this is one past the size (13 in the trace above), so the loop
            // must test with < and not with !=.
            start = end + 1;
        }
        return ok({{"id", Store::text(rows[0], 0)}, {"type", Store::text(rows[0], 1)}, {"problem", Store::text(rows[0], 2)},
                   {"addTime", Store::text(rows[0], 4)}, {"pictures", pictures}});
    };
    onDevice("/v1/ums/feedback/info", feedbackInfo);
    // The server chooses the name, with a random part so that uploads do not overwrite each other.
    // The client gets it back as "fileName", the form of name that feedback entries keep in
    // "pictures". "businessType" is read only for its check.
    onDevice("/v1/ums/get_upload_file_url", CALL {
        integer(call.params, "businessType", 0);
        const std::string name = "feedback_" + randomToken(12) + "." + fileSuffix(call.params);
        return ok({{"url", uploadURL(call.accountId, name)}, {"fileName", name}});
    });
    // The name returned here is what "/v1/ums/enterprise/add" takes as "fileName" and
    // "/v1/ums/enterprise/get" turns into "businessLicenseUrl".
    onDevice("/v1/ums/get_upload_enterprise_file_url", CALL {
        const std::string name = "enterprise_" + randomToken(12) + "." + fileSuffix(call.params);
        return ok({{"url", uploadURL(call.accountId, name)}, {"fileName", name}});
    });
    // An account that never sent a certification gets a plain success without data, not an error.
    // The column numbers follow the SELECT list (file_name is 7, status 8, create_time 9), so a
    // column added in the middle shifts those after it.
    onDevice("/v1/ums/enterprise/get", CALL {
        text(call.params, "phone", false, 256);
        const auto rows = _store.query(
            "SELECT enterprise_id, name, contacts, phone, city, site, kor_contacts, file_name, status, create_time "
            "FROM enterprise WHERE account_id = ?",
            {call.accountId});
        if (rows.empty()) return ok();
        const auto& row = rows[0];
        const std::string file = Store::text(row, 7);
        return ok({{"enterpriseId", Store::text(row, 0)}, {"enterpriseName", Store::text(row, 1)},
                   {"contacts", Store::text(row, 2)}, {"phone", Store::text(row, 3)}, {"city", Store::text(row, 4)},
                   {"enterpriseSite", Store::text(row, 5)}, {"korContacts", Store::text(row, 6)},
                   {"status", Store::integer(row, 8)}, {"businessLicenseUrl", file.empty() ? std::string() : accountFileURL(call.accountId, file)},
                   {"createTime", Store::text(row, 9)}});
    });
    // One row per account: sending again overwrites the details and puts the status back to 2.
    // enterprise_id and create_time are not in the update list, so they keep their first values
    // and the random id made for a repeated request is dropped.
    onDevice("/v1/ums/enterprise/add", CALL {
        const json& p = call.params;
        // Under review (2) from the moment it is sent.
        if (_store.execute(
                "INSERT INTO enterprise (account_id, enterprise_id, name, contacts, phone, city, site, kor_contacts, file_name, "
                "status, create_time) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 2, ?) ON CONFLICT (account_id) DO UPDATE SET "
                "name = excluded.name, contacts = excluded.contacts, phone = excluded.phone, city = excluded.city, "
                "site = excluded.site, kor_contacts = excluded.kor_contacts, file_name = excluded.file_name, status = 2",
                {call.accountId, randomToken(8), text(p, "enterpriseName", true, 256), text(p, "contacts", true, 256),
                 text(p, "phone", true, 256), text(p, "city", false, 256), text(p, "enterpriseSite", false, 512),
                 text(p, "korContacts", false, 256), text(p, "fileName", false, 256), localTime()}) != 1)
            REFUSE(500, "cannot store the certification");
        return ok();
    });
    // Switching to ENGINEER sets both flags, switching back to USER clears only
    // is_switch_engineer, so is_engineer stays 1 after the first switch. Other values must be
    // refused beforehand, as the choice of statement would treat them as USER.
    onDevice("/v1/ums/engineer/switch", CALL {
        const std::string type = text(call.params, "switchType", true, 16);
        if (type != "ENGINEER" && type != "USER") throw Refusal(kBadParameter, "\"switchType\" must be ENGINEER or USER");
        _store.execute(type == "ENGINEER" ? "UPDATE accounts SET is_switch_engineer = 1, is_engineer = 1 WHERE id = ?"
                                          : "UPDATE accounts SET is_switch_engineer = 0 WHERE id = ?",
                       {call.accountId});
        return ok({{"switchType", type}});
    });
    addDeviceServiceRoutes();

    // -- Web host: no session, its own reply shapes --
    _deviceRoutes[{"GET", "/publicService/otherManage/getwzList.do"}] = Route{false, CALL {
        json items = json::array();
        for (const char* kind : kWebKinds)
            items.push_back({{"webKind", kind}, {"wz", _baseURL + "/web/" + kind}});
        return json{{"root", {{"data", items}}}};
    }};
    // The double braces matter to the json library: a list of name and value pairs becomes an
    // object, while a single {"access_token", value} would become an array of two texts.
    _deviceRoutes[{"GET", "/youzan/initToken"}] = Route{false, CALL {
        return json{{"root", {{"data", {{"access_token", randomToken(16)}}}}}};
    }};
    // "open_user_id" has to be present, though its value does not enter the reply; both tokens are
    // made anew on each call.
    _deviceRoutes[{"GET", "/youzan/login"}] = Route{false, CALL {
        text(call.params, "open_user_id", true, 256);
        return json{{"root", {{"data", {{"access_token", randomToken(16)}, {"cookie_key", "open_cookie_nimbrava"},
                                        {"cookie_value", randomToken(16)}}}}}};
    }};

    addShellRoutes();
    // Adds POST "/relay", which asks for no session: the device's own login, or that of a share or
    // a grant, travels in the envelope and is checked there.
    addRelayRoutes();
}

#undef CALL
#undef REFUSE

}  // namespace LocalCloud
