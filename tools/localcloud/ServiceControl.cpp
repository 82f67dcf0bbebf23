// The service in test mode: the forced replies, the record of requests and the control paths a test steers
// the service and its devices by.
#include "Service.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <ctime>
#include <stdexcept>
#include <thread>

#include "AccountFiles.h"
#include "AttemptLimits.h"
#include "DevicePictures.h"
#include "DeviceServiceStore.h"
#include "Members.h"
#include "RecordingSchedule.h"
#include "Secrets.h"
#include "ServiceRequests.h"
#include "deviceadding/WorldDevices.h"
#include "deviceservice/CloudOrderStore.h"
#include "deviceservice/MessageStore.h"
#include "deviceservice/RecordStore.h"
#include "deviceservice/ShareStore.h"

namespace LocalCloud {

namespace {

using json = nlohmann::json;

// One minute. It caps the "delayMs" of a forced reply and the wait on a hold, so neither can keep
// a worker longer than this for one step.
constexpr int kMaximumDelayMs = 60'000;
// Test mode's record of requests: the newest this many, their bodies this many bytes together at most.
constexpr size_t kRecordLimit = 2000;
// 67,108,864 bytes, counted from the raw request bodies alone; headers and the parsed JSON's own
// overhead are not part of the sum.
constexpr size_t kRecordBodyBytes = 64 * 1024 * 1024;

// Reads an optional flag strictly: absent or null is false, true and false are themselves, and
// anything else, such as 1 or "true", is refused, so a mistyped flag does not pass silently as
// false.
bool paramFlag(const json& params, const char* name) {
    const auto found = params.find(name);
    if (found == params.end() || found->is_null()) return false;
    if (!found->is_boolean()) throw Refusal(kBadParameter, std::string("\"") + name + "\" must be true or false");
    return found->get<bool>();
}

}  // namespace

// ---- Test mode: forced replies, the record, the control paths ----

std::optional<Service::Forced> Service::takeForced(const std::string& path) {
    // Finds the first forced reply, in the order they were added, whose path is a suffix of the
    // request's path, and uses up one of its turns. The search and the countdown share one lock,
    // so two requests at once cannot both take the last turn.
    std::lock_guard lock(_controlMutex);
    for (auto it = _forced.begin(); it != _forced.end(); ++it) {
        if (!path.ends_with(it->path)) continue;
        // Copied before the countdown, because the entry may be erased on the next line; the copy
        // therefore still carries the count from before this turn.
        Forced taken = *it;
        // A negative count is never lowered, so such an entry answers until a reset. With a count
        // of 2, the first request leaves 1 and the second brings it to 0 and erases the entry.
        if (it->times > 0 && --it->times == 0) _forced.erase(it);
        return taken;
    }
    // With nothing forced for the path, the caller gets no value.
    return std::nullopt;
}

// On the request's worker, as a forced delay waits; a minute at the most, so that a hold a test left never keeps
// a client waiting for good.
void Service::waitWhileHeld(const std::string& path) {
    // The lock is given up while the wait sleeps; "release" and "reset" need the same mutex to end
    // the hold.
    std::unique_lock lock(_controlMutex);
    // The request waits on the first matching hold only; once that one ends, the others are not
    // looked at again.
    const auto held = std::find_if(_holds.begin(), _holds.end(), [&](const Hold& hold) { return path.ends_with(hold.path); });
    if (held == _holds.end()) return;
    // The id is kept instead of the iterator, since other threads may add or erase holds during
    // the wait and leave the iterator dangling. A hold released and made again for the same path
    // has a new id, so this request does not fall under it.
    const long long id = held->id;
    ++held->waiting;
    const auto mine = [this, id] { return std::find_if(_holds.begin(), _holds.end(), [id](const Hold& hold) { return hold.id == id; }); };
    // The condition variable serves every hold, so a wake-up may concern another one; the
    // predicate goes on sleeping until this request's own hold is gone or the minute is over.
    _holdsChanged.wait_for(lock, std::chrono::milliseconds(kMaximumDelayMs), [&] { return mine() == _holds.end(); });
    // The hold is still there only when the wait timed out. Taking this request off the count
    // keeps "release" from reporting it as let go.
    if (const auto still = mine(); still != _holds.end()) --still->waiting;
}

// Adds one request to the record that the "requests" control path returns. The JSON is built
// before the lock is taken, so that parsing a large body does not hold up other threads at the
// mutex.
void Service::record(const httplib::Request& request) {
    json headers = json::object();
    // The server adds the peer's addresses as headers of its own; the record keeps what the client sent.
    for (const auto& [name, value] : request.headers)
        if (name != "REMOTE_ADDR" && name != "REMOTE_PORT" && name != "LOCAL_ADDR" && name != "LOCAL_PORT")
            headers[name] = value;
    // Taken from the raw target, while "path" below comes from the field the server has already
    // split off.
    json query = queryOf(request.target);
    // An empty body and one that is not JSON both end up as discarded here, and the next line then
    // stores the raw text: "" for the first, the bytes as sent for the second. A discarded value
    // must not stay in the entry.
    json body = request.body.empty() ? json(json::value_t::discarded) : parsedBody(request.body);
    if (body.is_discarded()) body = request.body;
    std::lock_guard lock(_controlMutex);
    // Address and port together identify the client's connection, so requests sent over one
    // kept-alive connection share a number.
    const std::string peer = request.remote_addr + ":" + std::to_string(endPort(request, "REMOTE_PORT", request.remote_port));
    // Keeps the map from growing without end. After the clearing, a connection seen before is
    // given a new number at its next request.
    if (_connectionNumbers.size() >= kRecordLimit) _connectionNumbers.clear();
    // The counter goes up on every call, also when the peer is known and keeps its old number. If
    // one peer sends three requests and then a second peer appears, their numbers are 1 and 4:
    // they tell connections apart but do not count them.
    const auto number = _connectionNumbers.try_emplace(peer, ++_connectionsNumbered).first->second;
    json entry = {{"method", request.method}, {"path", request.path},     {"query", std::move(query)},
                  {"headers", std::move(headers)}, {"body", std::move(body)}, {"connection", number}};
    // Only the newest requests are kept, by number and by the size of their bodies.
    _recordBytes += request.body.size();
    // The body's size is stored beside the entry so that exactly the same amount can be subtracted
    // when the entry is dropped.
    _requests.push_back({std::move(entry), request.body.size()});
    // Drops from the oldest end until both limits hold. The size limit spares the last entry: a
    // single body above 64 MiB stays recorded until the next request arrives, and the newest
    // request can always be read back.
    while (_requests.size() > kRecordLimit || (_requests.size() > 1 && _recordBytes > kRecordBodyBytes)) {
        _recordBytes -= _requests.front().second;
        _requests.pop_front();
    }
}

// Picks the action by method and the rest of the path, and lets each branch fill the answer. A
// branch refuses by throwing Refusal, which becomes a reply at the end. Branches that depend on
// _devices or _world test it in their condition, so without it the path falls through to "not
// found".
void Service::control(const httplib::Request& request, httplib::Response& response) {
    // The path must be at least as long as the prefix, as substr throws otherwise; this is outside
    // the try block.
    const std::string what = request.path.substr(std::string("/__control/").size());
    // An empty body counts as an empty object, so that a path without parameters can be called
    // with no body at all.
    json params = json::object();
    if (!request.body.empty()) {
        params = parsedBody(request.body);
    }
    json answer;
    try {
        // Catches a body that did not parse as well as an array or a plain value. It stands inside
        // the try block so that the sender gets a reply instead of an exception reaching the
        // server.
        if (!params.is_object()) throw Refusal(kBadParameter, "the body is not a JSON object");
        const bool post = request.method == "POST", get = request.method == "GET";
        if (post && what == "force") {
            Forced forced;
            forced.path = text(params, "path", true);
            // A null is treated like a missing key. The contains test must come first, because
            // operator[] on a non-const object would insert the key.
            if (params.contains("code") && !params["code"].is_null()) forced.code = integer(params, "code", 0);
            forced.noCode = paramFlag(params, "noCode");
            forced.httpStatus = int(integer(params, "httpStatus", 0));
            if (params.contains("body") && !params["body"].is_null()) forced.body = text(params, "body", false, kBodyLimit);
            // Out-of-range delays are moved to the nearest limit, not refused: -5 becomes 0 and
            // 90000 becomes 60000.
            forced.delayMs = int(std::clamp(integer(params, "delayMs", 0), 0ll, static_cast<long long>(kMaximumDelayMs)));
            forced.drop = paramFlag(params, "drop");
            const long long times = params.contains("times") && params["times"].is_number_integer()
                                        ? params["times"].get<long long>()
                                        : 1;
            // Any negative count becomes -1, which takeForced never uses up. 0 is raised to 1,
            // 5,000,000 is lowered to 1,000,000, and a missing or non-integer count was already
            // taken as 1.
            forced.times = times < 0 ? -1 : int(std::max(1ll, std::min(times, 1'000'000ll)));
            // 0 means that no HTTP status is forced, so it skips the range check. The check runs
            // before the entry is queued, and a refused request leaves nothing behind.
            if (forced.httpStatus && (forced.httpStatus < 100 || forced.httpStatus > 599))
                throw Refusal(kBadParameter, "\"httpStatus\" is not an HTTP status");
            std::lock_guard lock(_controlMutex);
            _forced.push_back(std::move(forced));
            answer = ok();
        } else if (post && what == "hold") {
            const std::string path = text(params, "path", true);
            std::lock_guard lock(_controlMutex);
            // One hold per path: asking again leaves the present one, its id and its waiting
            // requests as they are. Ids come from a counter that "reset" does not set back, so
            // waitWhileHeld can rely on them being distinct.
            if (std::none_of(_holds.begin(), _holds.end(), [&](const Hold& hold) { return hold.path == path; }))
                _holds.push_back({path, ++_holdsMade, 0});
            answer = ok();
        } else if (post && what == "release") {
            const std::string path = text(params, "path", true);
            int released = 0;
            {
                std::lock_guard lock(_controlMutex);
                // Compared for equality, unlike the suffix match in waitWhileHeld: a hold is
                // released by the very text it was made with. An unknown path is no error and
                // answers 0.
                const auto held = std::find_if(_holds.begin(), _holds.end(), [&](const Hold& hold) { return hold.path == path; });
                if (held != _holds.end()) {
                    // Read before the erase, under the same lock, so it is the number of requests
                    // this release lets go; those that timed out have already taken themselves
                    // off.
                    released = held->waiting;
                    _holds.erase(held);
                }
            }
            // Sent after the lock is dropped, so the woken threads can take it at once. All are
            // woken, as waiters of different holds share the condition variable.
            _holdsChanged.notify_all();
            answer = ok({{"released", released}});
        } else if (post && what == "reset") {
            {
                // Covers the forced replies, remote refusals, holds and the record. Token
                // lifetimes, device faults, connection numbers and whatever is in the store are
                // left as they were.
                std::lock_guard lock(_controlMutex);
                _forced.clear();
                _remoteRefusals.clear();
                _holds.clear();
                _requests.clear();
                // Must go to 0 together with the list, or record would count bodies that are no
                // longer kept and drop new entries too early.
                _recordBytes = 0;
            }
            // Requests waiting on a cleared hold find their id gone and go on.
            _holdsChanged.notify_all();
            answer = ok();
        } else if (get && what == "requests") {
            std::lock_guard lock(_controlMutex);
            json list = json::array();
            // The entries are copied under the lock, so that turning them into text at the end
            // needs no lock and new requests can be recorded meanwhile.
            for (const auto& [entry, size] : _requests) list.push_back(entry);
            answer = ok(std::move(list));
        } else if (post && what == "hashing") {
            // How many password hashes may wait before the rest are refused at once.
            const long long limit = integer(params, "queueLimit", static_cast<long long>(hashingQueueLimit()));
            if (limit < 0 || limit > 100'000) throw Refusal(kBadParameter, "\"queueLimit\" is out of range");
            setHashingQueueLimit(size_t(limit));
            answer = ok();
        } else if (get && what == "connections") {
            answer = ok({{"opened", _connectionsOpened.load()}});
        } else if ((get || post) && what == "download_speed") {
            // A GET passes an empty object even if it came with a body, so its parameters cannot
            // have any effect.
            answer = speedTestControl(post ? params : json::object());
        } else if ((get || post) && what == "cloud_streams") {
            answer = cloudStreamsControl(params, post);
        } else if (post && what == "silent_connections") {
            // How many connections may be open without having begun a request, and for how long.
            const long long limit = integer(params, "limit", 1024), silenceMs = integer(params, "silenceMs", 5'000);
            if (limit < 1 || limit > 100'000 || silenceMs < 10 || silenceMs > 600'000)
                throw Refusal(kBadParameter, "\"limit\" or \"silenceMs\" is out of range");
            if (_server) _server->setSilentLimits(size_t(limit), std::chrono::milliseconds(silenceMs));
            answer = ok();
        } else if (post && what == "raise_alarm") {
            // A missing and an empty "account" both stand for the demo account.
            const auto owner = accountId(text(params, "account", false, 128).empty() ? _settings.demoAccount
                                                                                    : text(params, "account", false, 128));
            if (!owner) throw Refusal(kNotFound, "no such account");
            answer = ok(raiseAlarm(*owner, params));
        } else if (post && what == "token_lifetimes") {
            // Each lifetime falls back to its present value, so a test can change one alone.
            const long long access = integer(params, "accessTokenExpire", _accessLifetime);
            const long long refresh = integer(params, "refreshTokenExpire", _refreshLifetime);
            // And how long the cloud recordings' addresses minted from now on wait for their first read, and
            // how long an address stays good after a read.
            const long long record = integer(params, "recordAddressExpire", _recordAddressLifetime);
            const long long recordIdle = integer(params, "recordAddressIdle", _recordAddressIdle);
            // All four are checked before the first is stored: an access lifetime of 60 sent with
            // a refresh lifetime of -1 changes neither.
            if (access < 0 || refresh < 0 || record < 0 || recordIdle < 0)
                throw Refusal(kBadParameter, "a lifetime is negative");
            _accessLifetime = access;
            _refreshLifetime = refresh;
            _recordAddressLifetime = record;
            _recordAddressIdle = recordIdle;
            answer = ok();
        } else if (post && what == "expire_tokens") {
            // Moves the expiry to one second ago for access tokens that would end later than that.
            // Tokens of other kinds are not touched, so a client can still be tested on renewing,
            // and those long expired keep their time.
            _store.execute("UPDATE tokens SET expires = ? WHERE kind = 'access' AND expires > ?", {wallClockSeconds() - 1, wallClockSeconds() - 1});
            answer = ok();
        } else if (get && what == "verify_code") {
            const std::string receiver = queryOf(request.target).value("receiver", "");
            std::lock_guard lock(_controlMutex);
            // Holds the latest code per receiver, not a history; the lock is the one the other
            // control state uses.
            const auto found = _lastCodes.find(receiver);
            answer = found == _lastCodes.end() ? reply(kNotFound, "no code was sent to this receiver")
                                               : ok({{"receiver", receiver}, {"code", found->second}});
        } else if (post && what == "account") {
            const std::string account = text(params, "account", true), password = text(params, "password", true);
            const auto id = accountId(account);
            // An existing account gets the new password and an unknown one is created with it, so
            // a test can call this without knowing which applies. createAccount tells failure by
            // returning 0.
            const bool done = id ? setPassword(*id, password) : createAccount(account, password) != 0;
            answer = done ? ok() : reply(500, "cannot store the account");
        } else if (post && what == "published") {
            // Only the names the routes read; each a text.
            for (const char* key : {"appVersion", "appLink", "appNotes", "appForced", "appSize", "agreementVersion",
                                    "privacyVersion", "agreementLinkLifetime", "agreementLinkNow", "agreementLinksNull"}) {
                if (!params.contains(key)) continue;
                // Insert or overwrite in one statement; either way one row is affected, so any
                // other result means that nothing was stored.
                if (_store.execute("INSERT INTO meta (key, value) VALUES (?, ?) ON CONFLICT (key) DO UPDATE SET value = "
                                   "excluded.value",
                                   {std::string("published.") + key, text(params, key, false, 1024)}) != 1)
                    throw Refusal(500, "cannot store it");
            }
            answer = ok();
        } else if (post && what == "account_state") {
            const std::string account = params.contains("account") ? text(params, "account", true) : _settings.demoAccount;
            const auto id = accountId(account);
            if (!id) throw Refusal(kNotFound, "no such account");
            // Each part below is applied only if its key was sent, so one property can be changed
            // without resetting the others.
            if (params.contains("multiBind"))
                _store.execute("UPDATE accounts SET multi_bind = ? WHERE id = ?", {(long long)paramFlag(params, "multiBind"), *id});
            // Contractor mode, as "/v1/ums/engineer/switch" turns it on (which makes the account an engineer too).
            if (params.contains("isSwitchEngineer")) {
                const bool on = paramFlag(params, "isSwitchEngineer");
                // Turning it off clears the switch alone; is_engineer stays set.
                _store.execute(on ? "UPDATE accounts SET is_switch_engineer = 1, is_engineer = 1 WHERE id = ?"
                                  : "UPDATE accounts SET is_switch_engineer = 0 WHERE id = ?",
                               {*id});
            }
            // The company certification's status as review would set it; 0 removes the record. Without a record
            // a made-up company (no licence picture) is stored.
            if (params.contains("enterpriseStatus")) {
                const long long status = integer(params, "enterpriseStatus", 0);
                if (status == 0) {
                    _store.execute("DELETE FROM enterprise WHERE account_id = ?", {*id});
                } else {
                    // On a conflict only the status is replaced, so a company already on record
                    // keeps its name, contacts and id. The account text serves as the phone of a
                    // new record.
                    _store.execute(
                        "INSERT INTO enterprise (account_id, enterprise_id, name, contacts, phone, city, site, kor_contacts, "
                        "file_name, status, create_time) VALUES (?, ?, 'Nimbrava Installers', 'Lin', ?, 'Hangzhou', "
                        "'1 Binjiang Road', '', '', ?, ?) ON CONFLICT (account_id) DO UPDATE SET status = excluded.status",
                        {*id, randomToken(8), account, status, localTime()});
                }
            }
            if (params.contains("frequency"))
                _store.execute("UPDATE accounts SET multi_bind_frequency = ? WHERE id = ?",
                               {integer(params, "frequency", 0), *id});
            // A column's name cannot be a bound parameter, so it is joined into the statement from
            // this fixed list; the request supplies only the bound value.
            for (const auto& [key, column] : {std::pair{"agreementVersion", "agreement_version"},
                                              std::pair{"privacyVersion", "privacy_version"}, std::pair{"phone", "phone"}})
                if (params.contains(key))
                    _store.execute(std::string("UPDATE accounts SET ") + column + " = ? WHERE id = ?",
                                   {text(params, key, false, 256), *id});
            answer = ok();
        } else if (post && what == "qr_code") {
            // What a terminal that wants to sign in shows as its QR code.
            const std::string code = "QRCODELOGIN_" + randomToken(16);
            // Stored before it is answered, so the code is known by the time a test uses it.
            // "lifetime" is in seconds from now, 120 unless given.
            if (_store.execute("INSERT INTO qr_logins (code, state, expires) VALUES (?, 'waiting', ?)",
                               {code, wallClockSeconds() + double(integer(params, "lifetime", 120))}) != 1)
                throw Refusal(500, "cannot store the code");
            answer = ok({{"qrCode", code}});
        } else if (get && what == "qr_code") {
            // Reports the state as stored; the expiry is not looked at, so a code past its time
            // still answers with its last state.
            const auto rows = _store.query("SELECT state FROM qr_logins WHERE code = ?",
                                           {queryOf(request.target).value("qrCode", "")});
            answer = rows.empty() ? reply(kNotFound, "no such code") : ok({{"state", Store::text(rows[0], 0)}});
        } else if (post && what == "device" && _devices) {
            const std::string account = params.contains("account") ? text(params, "account", true) : _settings.demoAccount;
            const auto owner = accountId(account);
            if (!owner) throw Refusal(kNotFound, "no such account");
            // Replaces a missing or empty text by the fallback, so a test need name only what
            // matters to it.
            const auto chosen = [&params](const char* name, const char* fallback) {
                const std::string value = text(params, name);
                return value.empty() ? std::string(fallback) : value;
            };
            // The values are in the order of DeviceRecord's fields and must follow any change
            // there. "channels" is limited to -1 to 1000, and a device counts as online unless the
            // request says otherwise.
            DeviceRecord device{text(params, "serial", true), text(params, "name"), chosen("deviceType", "IPC"),
                                chosen("accessProtocol", "REDERIRE1"), chosen("user", "admin"),
                                int(std::clamp(integer(params, "channels", 1), -1ll, 1000ll)),
                                !params.contains("online") || paramFlag(params, "online"), text(params, "ip", false, 64)};
            std::string failure;
            const std::string password = text(params, "password", true);
            // The store's own reason is passed on as the refusal's text, and nothing after this
            // line runs for a device that was not stored.
            if (!_devices->storeDevice(*owner, device, password, &failure)) throw Refusal(kBadParameter, failure);
            // Reset to its factory state after it was added: no password, so it takes no login (1014).
            if (paramFlag(params, "factoryFresh"))
                _store.execute("UPDATE devices SET password_hash = '' WHERE serial = ?", {device.serial});
            {
                // The password is remembered as given, also for a factory-fresh device whose
                // stored hash was just emptied. Adding the same serial again replaces it.
                std::lock_guard added(_addedPasswordsMutex);
                _addedPasswords[device.serial] = password;
            }
            answer = ok();
        } else if (post && what == "world_device" && _world) {
            answer = worldControl(params);
        } else if (post && what == "world_join" && _world) {
            answer = worldJoinControl(params);
        } else if (post && what == "lan_script" && _devices) {
            answer = lanControl(params);
        } else if (post && what == "lan_device" && _devices) {
            answer = lanDeviceControl(params);
        } else if (post && what == "lan_crowd" && _world) {
            answer = lanCrowdControl(params);
        } else if (post && what == "device_fault" && _devices) {
            // Starts from DeviceFaults' defaults, not from the faults the device has now: a count
            // whose key is missing keeps its default, and a missing flag is false.
            DeviceFaults faults;
            faults.offline = paramFlag(params, "offline");
            faults.wrongPassword = paramFlag(params, "wrongPassword");
            if (params.contains("refuseAfter"))
                faults.refuseAfter = int(std::clamp(integer(params, "refuseAfter", 0), 0ll, 1'000'000ll));
            if (params.contains("dropAfterFrames"))
                faults.dropAfterFrames = int(std::clamp(integer(params, "dropAfterFrames", 0), 0ll, 1'000'000'000ll));
            faults.timeout = paramFlag(params, "timeout");
            if (params.contains("endAfterFrames"))
                faults.endAfterFrames = int(std::clamp(integer(params, "endAfterFrames", 0), 0ll, 1'000'000'000ll));
            if (params.contains("slowBytesPerSecond")) {
                const long long rate = integer(params, "slowBytesPerSecond", 0);
                // Refused, not limited: a rate of 0 would be no rate at all, and the sender should
                // learn of it.
                if (rate < 1 || rate > 1'000'000'000)
                    throw Refusal(kBadParameter, "\"slowBytesPerSecond\" is not 1 or more");
                faults.slowBytesPerSecond = int(rate);
            }
            faults.encrypted = paramFlag(params, "encrypted");
            faults.basicInfo = paramFlag(params, "basicInfo");
            if (params.contains("reconnectAfterFrames"))
                faults.reconnectAfterFrames =
                    int(std::clamp(integer(params, "reconnectAfterFrames", 0), 0ll, 1'000'000'000ll));
            faults.refuseTalk = paramFlag(params, "refuseTalk");
            faults.silentTalk = paramFlag(params, "silentTalk");
            if (params.contains("stallAfterFrames"))
                faults.stallAfterFrames = int(std::clamp(integer(params, "stallAfterFrames", 0), 0ll, 1'000'000'000ll));
            if (params.contains("spanEndAfterFrames"))
                faults.spanEndAfterFrames = int(std::clamp(integer(params, "spanEndAfterFrames", 0), 0ll, 1'000'000'000ll));
            if (params.contains("failTransfersAfter"))
                faults.failTransfersAfter = int(std::clamp(integer(params, "failTransfersAfter", 0), 0ll, 1'000'000'000ll));
            faults.shortTotal = paramFlag(params, "shortTotal");
            faults.missingFiles = paramFlag(params, "missingFiles");
            faults.listReply = text(params, "listReply", false, 32);
            // No text means that no list reply is forced; the word "empty" is a fault of its own
            // and not the same thing.
            if (!faults.listReply.empty() && faults.listReply != "empty" && faults.listReply != "not_object" &&
                faults.listReply != "no_file_path" && faults.listReply != "day_before")
                throw Refusal(kBadParameter, "\"listReply\" is not empty, not_object, no_file_path or day_before");
            if (params.contains("listErrorcode")) faults.listErrorcode = int(integer(params, "listErrorcode", 0));
            const std::string dataReply = text(params, "dataReply", false, 16);
            if (dataReply == "empty_msg") faults.dataReply = DataReplyFault::EmptyMsg;
            else if (dataReply == "silent") faults.dataReply = DataReplyFault::Silent;
            else if (!dataReply.empty()) throw Refusal(kBadParameter, "\"dataReply\" is not empty_msg or silent");
            // Handed over only after every check above has passed, so a refused request leaves the
            // device's faults as they were.
            _devices->setFaults(text(params, "serial", true), faults);
            answer = ok();
        } else if (post && what == "device_channel" && _devices) {
            const std::string serial = text(params, "serial", true);
            const long long channel = integer(params, "channel", 0);
            // Looked up by hand because paramFlag would take a missing key as false and quietly
            // put the channel offline.
            const auto found = params.find("online");
            if (found == params.end() || !found->is_boolean())
                throw Refusal(kBadParameter, "\"online\" must be true or false");
            // Stays without a value when "name" is missing or null, which setChannel can tell from
            // a text.
            std::optional<std::string> name;
            if (params.contains("name") && !params["name"].is_null()) name = text(params, "name", true, 64);
            // Channels count from 1 here, and the fallback of 0 makes a missing "channel" a
            // refusal. The range is tested first, so setChannel is not called with a number
            // outside 1 to 16.
            if (channel < 1 || channel > 16 || !_devices->setChannel(serial, int(channel), found->get<bool>(), name))
                throw Refusal(kNotFound, "no such device or channel");
            answer = ok();
        } else if (post && what == "service_centre") {
            answer = ok(serviceCentreControl(params));
        } else if (post && what == "remote_operation") {
            answer = ok(remoteOperationControl(params));
        } else if (post && what == "share") {
            // A share's state or creation time as a test needs them (an offer 48 hours old), or a share made
            // directly in a state.
            DeviceServiceStore tables(_store);
            // The lambda turns an account's text into its id, with an empty one standing for the
            // demo account, so the store needs no knowledge of the service's settings. The message
            // and order paths below do the same.
            answer = ok(ShareStore(_store, tables).control(params, [this](const std::string& account) {
                return accountId(account.empty() ? _settings.demoAccount : account);
            }));
        } else if (post && (what == "personal_messages" || what == "push_switches")) {
            // An account's personal messages and push switches as a page's test needs them.
            DeviceServiceStore tables(_store);
            MessageStore messages(_store, tables);
            const auto accountOf = [this](const std::string& account) {
                return accountId(account.empty() ? _settings.demoAccount : account);
            };
            answer = ok(what == "personal_messages" ? messages.messageControl(params, accountOf)
                                                    : messages.switchControl(params, accountOf));
        } else if (post && what == "storage_order") {
            // A cloud-storage order's times or state as a test needs them, its payment text, or many orders.
            answer = ok(CloudOrderStore(_store, _settings.paymentKey, _settings.tenantId)
                            .control(params, [this](const std::string& account) {
                                return accountId(account.empty() ? _settings.demoAccount : account);
                            }));
        } else if (post && what == "device_recordings") {
            // A channel's recordings changed as a test needs them: a span added with its type, emptied or
            // retyped, or the channel's schedule stopped or started ("recording").
            const std::string serial = text(params, "serial", true, 64);
            const int channel = int(integer(params, "channel", 0));
            const std::string action = text(params, "action", true, 16);
            // Reads a moment either as a JSON integer, used as it stands, or as local time text of
            // fourteen digits. The cast keeps both returns int64_t, which a lambda without a
            // declared return type requires.
            const auto moment = [&params](const char* name) {
                const auto found = params.find(name);
                int64_t value = 0;
                if (found != params.end() && found->is_number_integer()) return int64_t(found->get<long long>());
                if (!parseCompactLocalTime(text(params, name, true, 14), &value))
                    throw Refusal(kBadParameter, std::string("\"") + name + "\" is not a local yyyyMMddHHmmss time");
                return value;
            };
            RecordStore records(_store);
            bool done = false;
            if (action == "recording") {
                done = records.setRecording(serial, channel, paramFlag(params, "on"));
            } else {
                // Read only for the actions that work on a span, so "recording" can be sent
                // without "start" and "end".
                const int64_t start = moment("start"), end = moment("end");
                if (action == "add") done = records.add(serial, channel, start, end, text(params, "type", true, 32));
                else if (action == "remove") done = records.remove(serial, channel, start, end);
                else if (action == "type") done = records.retype(serial, channel, start, end, text(params, "type", true, 32));
                else throw Refusal(kBadParameter, "\"action\" is not add, remove, type or recording");
            }
            answer = done ? ok() : reply(kNotFound, "no such device, channel or span");
        } else if (post && what == "device_setting") {
            // What a simulated device keeps or tells of itself, scripted: a setting of a channel (-1: the device).
            const std::string serial = text(params, "serial", true, 64);
            const long long channel = integer(params, "channel", -1);
            const std::string key = text(params, "key", true, 64);
            // Only the key's presence is tested, so an explicit null is accepted and passed on as
            // the value.
            if (!params.contains("value")) throw Refusal(kBadParameter, "\"value\" is missing");
            DeviceServiceStore tables(_store);
            const auto device = tables.device(serial);
            // A camera in set-up mode is in no account yet; it is scripted as a whole (its hotspot's commands).
            const bool settingUp = !device && channel == -1 && _world && _world->find(serial);
            // Channels count from 0 here, unlike in "device_channel": a device with 4 channels
            // takes 0 to 3, and -1 for itself. The test for a missing device must come before its
            // channel count is read.
            if (!settingUp && (!device || channel < -1 || channel >= device->channels))
                throw Refusal(kNotFound, "no such device or channel");
            answer = tables.setSetting(serial, int(channel), key, params["value"]) ? ok() : reply(500, "cannot store it");
        } else if (get && what == "device_setting") {
            // What a simulated device keeps of itself now (a head's "ptz_pan" after a move), null when nothing.
            const json query = queryOf(request.target);
            const std::string serial = query.value("serial", ""), key = query.value("key", "");
            // Query values are texts, so the channel is parsed by hand; -1, the device itself, is
            // the default as in the POST.
            const std::string channelText = query.value("channel", "-1");
            int channel = 0;
            const auto parsed = std::from_chars(channelText.data(), channelText.data() + channelText.size(), channel);
            DeviceServiceStore tables(_store);
            const auto device = serial.empty() ? std::nullopt : tables.device(serial);
            const bool settingUp = !device && channel == -1 && !serial.empty() && _world && _world->find(serial);
            // The whole text must be a number: "2x" parses as 2 but stops before the end and is
            // refused, as is an empty text. A failed parse is caught here before the channel is
            // used for a lookup.
            if (key.empty() || parsed.ec != std::errc() || parsed.ptr != channelText.data() + channelText.size() ||
                (!settingUp && (!device || channel < -1 || channel >= device->channels)))
                throw Refusal(kNotFound, "no such device, channel or key");
            answer = ok({{"value", tables.setting(serial, channel, key, nullptr)}});
        } else {
            // The one place that sets an HTTP error status. Refusals and failed replies carry
            // their code in the JSON body and leave the HTTP status alone.
            response.status = 404;
            answer = reply(404, "not found");
        }
    } catch (const Refusal& refusal) {
        // Only Refusal is turned into an answer; any other exception leaves this method. Locks
        // taken in a branch are already released when control gets here.
        answer = reply(refusal.code, refusal.what());
    }
    // Written without indentation and with UTF-8 left unescaped. Invalid bytes are replaced
    // instead of making dump throw, which matters for "requests", as the record may hold a body
    // exactly as a client sent it.
    response.set_content(answer.dump(-1, ' ', false, json::error_handler_t::replace), "application/json");
}

}  // namespace LocalCloud
