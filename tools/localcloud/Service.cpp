#include "Service.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>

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
#include "deviceadding/WorldDevices.h"
#include "deviceservice/RecordStore.h"

namespace LocalCloud {

namespace {

using json = nlohmann::json;

constexpr size_t kBodyLimit = 1024 * 1024;
constexpr size_t kUploadLimit = 8 * 1024 * 1024;
constexpr int kMaximumNesting = 64;
constexpr int kMaximumDelayMs = 60'000;
constexpr double kCodeLifetime = 600;
constexpr int kCodeAttempts = 5;
constexpr int kLoginAttempts = 5;
// Wrong passwords of one account from one client before that client is locked out of it, and for how long.
constexpr AttemptLimits::Rule kLoginRule{kLoginAttempts, std::chrono::seconds(1800), std::chrono::seconds(1800)};
// Codes sent to one receiver, and from one client, in ten minutes.
constexpr AttemptLimits::Rule kReceiverSendRule{6, std::chrono::seconds(600), std::chrono::seconds(600)};
constexpr AttemptLimits::Rule kClientSendRule{60, std::chrono::seconds(600), std::chrono::seconds(600)};
// Wrong codes given for one receiver, over all the codes it was sent, before its checks stop for a while.
constexpr AttemptLimits::Rule kCodeFailureRule{10, std::chrono::seconds(3600), std::chrono::seconds(900)};
// How long an identity WeChat's exchange or a binding by code vouched for may sign in.
constexpr double kSocialGrantLifetime = 600;
constexpr size_t kSocialGrantLimit = 10'000;
constexpr double kUploadLifetime = 3600;
// Test mode's record of requests: the newest this many, their bodies this many bytes together at most.
constexpr size_t kRecordLimit = 2000;
constexpr size_t kRecordBodyBytes = 64 * 1024 * 1024;

// The ports of the connection's two ends. The server gives them as headers of its own, added after the
// client's, so the last value is the server's.
int endPort(const httplib::Request& request, const char* header, int given) {
    if (given > 0) return given;
    const size_t count = request.get_header_value_count(header);
    return count ? std::atoi(request.get_header_value(header, count - 1).c_str()) : -1;
}

// The server does not hand its connection's socket to handlers: find it by its two ends.
void dropConnection(const httplib::Request& request) {
    const int localPort = endPort(request, "LOCAL_PORT", request.local_port);
    const int remotePort = endPort(request, "REMOTE_PORT", request.remote_port);
    for (int fd = 3; fd < 65536; ++fd) {
        sockaddr_in local{}, peer{};
        socklen_t localSize = sizeof local, peerSize = sizeof peer;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localSize) != 0) {
            if (errno == EBADF && fd > 4096) break;
            continue;
        }
        if (local.sin_family != AF_INET || ntohs(local.sin_port) != localPort) continue;
        if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0) continue;
        if (ntohs(peer.sin_port) == remotePort) {
            ::shutdown(fd, SHUT_RDWR);
            return;
        }
    }
}

bool paramFlag(const json& params, const char* name) {
    const auto found = params.find(name);
    if (found == params.end() || found->is_null()) return false;
    if (!found->is_boolean()) throw Refusal(kBadParameter, std::string("\"") + name + "\" must be true or false");
    return found->get<bool>();
}

double wallClockSeconds() { return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count(); }

// A JSON text's value, discarded when it is malformed or nests deeper than any request of the application
// (a hostile body then builds no deep value that would take deep recursion to free).
json parsedBody(const std::string& text) {
    bool tooDeep = false;
    json value = json::parse(
        text,
        [&tooDeep](int depth, json::parse_event_t, json&) {
            if (depth > kMaximumNesting) tooDeep = true;
            return !tooDeep;
        },
        false);
    return tooDeep ? json(json::value_t::discarded) : value;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string percentDecoded(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out.push_back(' ');
        } else if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
                   hexValue(text[i + 2]) >= 0) {
            out.push_back(char(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

// The members of the URL's query only (the server would also read a form body as parameters).
json queryOf(const std::string& target) {
    json query = json::object();
    const size_t mark = target.find('?');
    if (mark == std::string::npos) return query;
    std::string_view rest = std::string_view(target).substr(mark + 1);
    while (!rest.empty()) {
        const size_t end = std::min(rest.find('&'), rest.size());
        const std::string_view pair = rest.substr(0, end);
        const size_t equals = pair.find('=');
        if (!pair.empty())
            query[percentDecoded(pair.substr(0, equals))] =
                equals == std::string_view::npos ? std::string() : percentDecoded(pair.substr(equals + 1));
        rest = end < rest.size() ? rest.substr(end + 1) : std::string_view();
    }
    return query;
}

std::string percentEncoded(const std::string& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out.push_back(char(c));
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}

}  // namespace

Service::Service(Store& store, Settings settings, bool testMode)
    : _store(store),
      _settings(std::move(settings)),
      _testMode(testMode),
      _loginFailures(kLoginRule),
      _codeSendsToReceiver(kReceiverSendRule),
      _codeSendsFromClient(kClientSendRule),
      _codeFailures(kCodeFailureRule),
      _accessLifetime(_settings.accessTokenExpire),
      _refreshLifetime(_settings.refreshTokenExpire) {
    for (const char* prefix : {"/v1/whale/api/realm/", "/v2/whale/api/realm/", "/v1/beetle/api/realm/"})
        _prefixes.push_back(prefix + _settings.realm);
    addRoutes();
}

json Service::reply(long long code, const std::string& message, json data) {
    return json{{"code", code}, {"msg", message}, {"data", std::move(data)}};
}

bool Service::prepare(std::string* error) {
    const auto rows = _store.query("SELECT value FROM meta WHERE key = ?", {std::string("signing_key")});
    if (!rows.empty()) {
        _signingKey = Store::text(rows[0], 0);
    } else {
        _signingKey = randomBytes(32);
        if (_signingKey.size() != 32 ||
            _store.execute("INSERT INTO meta (key, value) VALUES (?, ?)", {std::string("signing_key"), Blob{_signingKey}}) < 0)
            return *error = "cannot store the signing key", false;
    }
    if (!accountId(_settings.demoAccount) && !createAccount(_settings.demoAccount, _settings.demoPassword))
        return *error = "cannot create the demo account", false;
    const auto owner = accountId(_settings.demoAccount);
    // Outside tests nobody can read a verification code, so an account without a phone would stop at the
    // phone-binding prompt after every sign-in: the demo account has a number (tests set their own).
    if (!_testMode && owner)
        _store.execute("UPDATE accounts SET phone = ? WHERE id = ? AND phone = ''", {std::string(kDemoPhone), *owner});
    if (_devices && owner) {
        for (const DemoDevice& demo : kDemoDevices) {
            const auto password = _settings.demoDevicePasswords.find(demo.serial);
            if (password == _settings.demoDevicePasswords.end()) continue;
            if (_devices->device(demo.serial)) {
                // A store from before the addresses gives the demo device its address, unless another has it.
                if (*demo.ip)
                    _store.execute("UPDATE devices SET ip = ? WHERE serial = ? AND ip = '' AND NOT EXISTS "
                                   "(SELECT 1 FROM devices WHERE ip = ?)",
                                   {std::string(demo.ip), std::string(demo.serial), std::string(demo.ip)});
                continue;
            }
            const DeviceRecord record{demo.serial, demo.name,      demo.deviceType, demo.accessProtocol,
                                      "admin",     demo.channels, true,            demo.ip};
            if (!_devices->storeDevice(*owner, record, password->second, error)) return false;
        }
        for (const SettingsDevice& listed : _settings.devices) {
            // A listed device may take a demo device's address, as a second-generation camera takes the
            // hotspot address 10.10.0.1 from the demo camera: the demo device is then reached by serial only.
            if (!listed.ip.empty()) {
                for (const DemoDevice& demo : kDemoDevices)
                    if (listed.serial != demo.serial)
                        _store.execute("UPDATE devices SET ip = '' WHERE serial = ? AND ip = ?",
                                       {std::string(demo.serial), listed.ip});
            }
            const DeviceRecord record{listed.serial, listed.name,     listed.deviceType, listed.accessProtocol,
                                      listed.user,   listed.channels, true,              listed.ip};
            std::string failure;
            if (!_devices->storeDevice(*owner, record, listed.password, &failure))
                return *error = "settings: device " + listed.serial + ": " + failure, false;
        }
    }
    migrateAccountFiles();
    if (!prepareDeviceService(error)) return false;
    // The listed devices' playback facts as the file says them at every start, over what was scripted before.
    for (const SettingsDevice& listed : _settings.devices) {
        if (!listed.bSupportTimePointPlay && !listed.bSnapTimingSupport) continue;
        DeviceServiceStore tables(_store);
        json facts = tables.setting(listed.serial, -1, "hwinfo", json::object());
        if (!facts.is_object()) facts = json::object();
        if (listed.bSupportTimePointPlay) facts["bSupportTimePointPlay"] = *listed.bSupportTimePointPlay;
        if (listed.bSnapTimingSupport) facts["bSnapTimingSupport"] = *listed.bSnapTimingSupport;
        tables.setSetting(listed.serial, -1, "hwinfo", facts);
    }
    return prepareWorld(error) && prepareAlarms(error);
}

void Service::install(HTTPSServer& server, int port) {
    _server = &server;
    _baseURL = "https://localhost:" + std::to_string(port);
    _push.setArrivalHook([this] { _server->wake(); });
    // Before the body is read: a length that is not plain digits, or a head holding a NUL, is refused and the
    // connection closed (what follows it on the connection cannot be told apart from a next request).
    server.set_pre_routing_handler([](const httplib::Request& request, httplib::Response& response) {
        bool plain = true;
        for (auto [it, end] = request.headers.equal_range("Content-Length"); it != end; ++it)
            plain = plain && !it->second.empty() && it->second.size() <= 18 &&
                    it->second.find_first_not_of("0123456789") == std::string::npos;
        if (plain && !HTTPSServer::headHadNul()) return httplib::Server::HandlerResponse::Unhandled;
        HTTPSServer::closeAfterReply();
        response.status = 400;
        response.set_content(reply(400, "bad request").dump(), "application/json");
        return httplib::Server::HandlerResponse::Handled;
    });
    const auto handler = [this](const httplib::Request& request, httplib::Response& response) {
        handle(request, response);
    };
    server.Get(".*", handler);
    server.Post(".*", handler);
    server.Put(".*", handler);
    server.Delete(".*", handler);
    server.Patch(".*", handler);
    server.Options(".*", handler);
    server.set_exception_handler([](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
        response.status = 500;
        response.set_content(reply(500, "internal error").dump(), "application/json");
    });
}

// ---- The road of every request ----

void Service::handle(const httplib::Request& request, httplib::Response& response) {
    try {
        handleOne(request, response);
    } catch (const HashingBusy&) {
        // A quick refusal the client can try again after, instead of a wait behind every hash in the queue.
        response.status = 503;
        response.set_header("Retry-After", "1");
        response.set_content(reply(503, "busy: try again").dump(), "application/json");
    }
}

void Service::handleOne(const httplib::Request& request, httplib::Response& response) {
    if (request.path.rfind("/__control/", 0) == 0) {
        if (_testMode) {
            control(request, response);
        } else {
            response.status = 404;
            response.set_content(reply(404, "not found").dump(), "application/json");
        }
        return;
    }
    std::optional<Forced> forced;
    if (_testMode) {
        record(request);
        forced = takeForced(request.path);
        waitWhileHeld(request.path);
    }
    if (forced) {
        if (forced->delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(forced->delayMs));
        if (forced->drop) {
            // Shut the socket so the reply can never be written; the server then closes the connection.
            dropConnection(request);
            response.status = 500;
            return;
        }
        if (forced->httpStatus) {
            response.status = forced->httpStatus;
            // A forced redirect leads back to what was asked, so a client that followed it would be answered.
            if (forced->httpStatus >= 300 && forced->httpStatus < 400) response.set_header("Location", _baseURL + request.target);
            return;
        }
        if (forced->body) {
            response.set_content(*forced->body, "text/plain");
            return;
        }
    }
    serve(request, response, forced);
}

void Service::serve(const httplib::Request& request, httplib::Response& response, const std::optional<Forced>& forced) {
    const bool isStorage = request.path == "/storage/object";
    if (request.body.size() > (isStorage ? kUploadLimit : kBodyLimit)) {
        response.status = 413;
        response.set_content(reply(413, "the body is too large").dump(), "application/json");
        return;
    }
    const bool forcesCode = forced && (forced->code || forced->noCode);
    if (request.path.rfind("/web/", 0) == 0 && !forcesCode) return webPage(request, response);
    if (request.path == kCloudRecordPath && !forcesCode) return cloudRecording(request, queryOf(request.target), response);
    if (request.path.starts_with(kAlarmObjectPath) && !forcesCode) return alarmObject(request, queryOf(request.target), response);
    json answer;
    const Route* found = isStorage ? nullptr : route(request.method, request.path);
    if (isStorage) {
        storage(request, response);
        if (!forcesCode) return;
        answer = json::parse(response.body, nullptr, false);
        if (!answer.is_object()) answer = ok();
    } else if (!found) {
        if (!forcesCode) {
            response.status = 404;
            response.set_content(reply(404, "not found").dump(), "application/json");
            return;
        }
        answer = ok();
    } else {
        Call call{request, json::object()};
        try {
            if (request.method == "GET" || request.method == "HEAD") {
                call.params = queryOf(request.target);
            } else if (!request.body.empty()) {
                json body = parsedBody(request.body);
                if (!body.is_object()) throw Refusal(kBadParameter, "the body is not a JSON object");
                call.params = std::move(body);
            }
            answer = found->needsSession ? authorize(call) : json();
            if (answer.is_null()) answer = found->handler(call);
        } catch (const Refusal& refusal) {
            answer = reply(refusal.code, refusal.what());
        }
    }
    if (forcesCode) {
        if (forced->noCode)
            answer.erase("code");
        else
            answer["code"] = *forced->code;
    }
    response.status = 200;
    response.set_content(answer.dump(-1, ' ', false, json::error_handler_t::replace), "application/json;charset=UTF-8");
}

const Service::Route* Service::route(const std::string& method, const std::string& path) const {
    const std::string verb = method == "HEAD" ? "GET" : method;
    for (const auto& prefix : _prefixes) {
        if (path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0 && path[prefix.size()] == '/') {
            const auto found = _accountRoutes.find({verb, path.substr(prefix.size())});
            return found == _accountRoutes.end() ? nullptr : &found->second;
        }
    }
    const auto found = _deviceRoutes.find({verb, path});
    return found == _deviceRoutes.end() ? nullptr : &found->second;
}

void Service::account(const std::string& method, const std::string& path, bool needsSession, Handler handler) {
    _accountRoutes[{method, path}] = Route{needsSession, std::move(handler)};
}

void Service::device(const std::string& method, const std::string& path, Handler handler) {
    _deviceRoutes[{method, path}] = Route{true, std::move(handler)};
}

// ---- Sessions and tokens ----

json Service::issueSession(long long accountId, const std::string& terminalId) {
    const std::string access = randomToken(), refresh = randomToken();
    const long long accessLifetime = _accessLifetime, refreshLifetime = _refreshLifetime;
    const bool stored = _store.transaction([&] {
        if (_store.execute("INSERT INTO sessions (account_id, terminal_id, client_id) VALUES (?, ?, ?)",
                           {accountId, terminalId, _settings.clientId}) != 1)
            return false;
        const long long session = Store::integer(_store.query("SELECT last_insert_rowid()")[0], 0);
        return _store.execute("INSERT INTO tokens (hash, kind, session_id, expires) VALUES (?, 'access', ?, ?)",
                              {sha256Hex(access), session, wallClockSeconds() + double(accessLifetime)}) == 1 &&
               _store.execute("INSERT INTO tokens (hash, kind, session_id, expires) VALUES (?, 'refresh', ?, ?)",
                              {sha256Hex(refresh), session, wallClockSeconds() + double(refreshLifetime)}) == 1;
    });
    if (!stored) throw Refusal(500, "cannot store the session");
    return {{"accessToken", access},   {"accessTokenExpire", accessLifetime}, {"refreshToken", refresh},
            {"refreshTokenExpire", refreshLifetime}, {"tokenType", "Bearer"}};
}

json Service::authorize(Call& call) {
    const std::string header = call.request.get_header_value("Authorization");
    static const std::string kBearer = "Bearer ";
    if (header.size() <= kBearer.size() || strncasecmp(header.c_str(), kBearer.c_str(), kBearer.size()) != 0)
        return reply(kTokenInvalid, "token invalid");
    const auto rows = _store.query(
        "SELECT tokens.expires, sessions.id, sessions.account_id FROM tokens JOIN sessions ON sessions.id = tokens.session_id "
        "JOIN accounts ON accounts.id = sessions.account_id WHERE tokens.hash = ? AND tokens.kind = 'access'",
        {sha256Hex(header.substr(kBearer.size()))});
    if (rows.empty()) return reply(kTokenInvalid, "token invalid");
    if (Store::real(rows[0], 0) <= wallClockSeconds()) return reply(kTokenExpired, "token expired");
    call.sessionId = Store::integer(rows[0], 1);
    call.accountId = Store::integer(rows[0], 2);
    return nullptr;
}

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
    if (refresh.empty() || rows.empty() || Store::real(rows[0], 1) <= wallClockSeconds()) return reply(kTokenInvalid, "token invalid");
    const std::string access = randomToken();
    const long long lifetime = _accessLifetime;
    if (_store.execute("INSERT INTO tokens (hash, kind, session_id, expires) VALUES (?, 'access', ?, ?)",
                       {sha256Hex(access), Store::integer(rows[0], 0), wallClockSeconds() + double(lifetime)}) != 1)
        throw Refusal(500, "cannot store the token");
    return ok({{"accessToken", access}, {"accessTokenExpire", lifetime}});
}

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
        if (const long long left = _loginFailures.lockedFor(key))
            return reply(kLocked, "account locked", {{"lockExpire", left}});
        if (!verifyPassword(password, Store::text(rows[0], 1))) {
            const int remaining = _loginFailures.count(key);
            if (remaining == 0)
                return reply(kLocked, "account locked", {{"lockExpire", _loginFailures.lockedFor(key)}});
            return reply(kWrongPassword, "wrong password", {{"remainAttemptCount", remaining}});
        }
        _loginFailures.clear(key);
    } else if (grant == "VERIFY_CODE") {
        const std::string account = text(p, "account", true), code = text(p, "authValue", true);
        if (!checkCode(account, code, true)) return reply(kWrongCode, "wrong verification code");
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
        // A bare identity proves nothing: only one that WeChat's exchange or a binding by code just vouched for
        // signs in. Without that the answer is the unbound one, so it tells nobody whether the identity is bound.
        if (!hasSocialGrant(type, openId)) return reply(kSocialUnbound, "no account is bound to this identity");
        const auto rows = _store.query("SELECT account_id FROM social WHERE type = ? AND open_id = ?", {type, openId});
        if (rows.empty()) return reply(kSocialUnbound, "no account is bound to this identity");
        spendSocialGrant(type, openId);
        id = Store::integer(rows[0], 0);
    } else {
        throw Refusal(kBadParameter, "\"grantType\" is not PASSWORD, VERIFY_CODE or SOCIAL");
    }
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
    _codeSendsToReceiver.count(receiver);
    _codeSendsFromClient.count(client);
    const std::string code = randomDigits(6);
    _store.execute(
        "INSERT INTO verify_codes (receiver, type, code_hash, expires, attempts) VALUES (?, ?, ?, ?, 0) "
        "ON CONFLICT (receiver) DO UPDATE SET type = excluded.type, code_hash = excluded.code_hash, "
        "expires = excluded.expires, attempts = 0",
        {receiver, type, sha256Hex(receiver + "\n" + code), wallClockSeconds() + kCodeLifetime});
    if (_testMode) {
        std::lock_guard lock(_controlMutex);
        _lastCodes[receiver] = code;
    }
    return code;
}

bool Service::checkCode(const std::string& receiver, const std::string& code, bool consume) {
    if (_codeFailures.lockedFor(receiver))
        throw Refusal(kTooManyAttempts, "too many wrong codes: try again later");
    const auto rows = _store.query("SELECT code_hash, expires, attempts FROM verify_codes WHERE receiver = ?", {receiver});
    if (rows.empty() || Store::real(rows[0], 1) <= wallClockSeconds() || Store::integer(rows[0], 2) >= kCodeAttempts) return false;
    if (!constantTimeEqual(sha256Hex(receiver + "\n" + code), Store::text(rows[0], 0))) {
        _store.execute("UPDATE verify_codes SET attempts = attempts + 1 WHERE receiver = ?", {receiver});
        _codeFailures.count(receiver);
        return false;
    }
    _codeFailures.clear(receiver);
    if (consume) _store.execute("DELETE FROM verify_codes WHERE receiver = ?", {receiver});
    return true;
}

std::string Service::confirmCode(const std::string& receiver) {
    const std::string confirmation = randomToken(16);
    _store.execute("UPDATE verify_codes SET code_hash = ?, expires = ?, attempts = 0 WHERE receiver = ?",
                   {sha256Hex(receiver + "\n" + confirmation), wallClockSeconds() + kCodeLifetime, receiver});
    return confirmation;
}

bool Service::checkOwnCode(long long accountId, const std::string& code) {
    const auto rows = _store.query("SELECT account, phone, mail FROM accounts WHERE id = ?", {accountId});
    if (rows.empty()) return false;
    // The code may have gone to the account's name, its bound phone or its bound mail.
    std::vector<std::string> receivers;
    for (size_t column = 0; column < 3; ++column) {
        const std::string receiver = Store::text(rows[0], column);
        if (!receiver.empty() && std::find(receivers.begin(), receivers.end(), receiver) == receivers.end())
            receivers.push_back(receiver);
    }
    for (const auto& receiver : receivers)
        if (checkCode(receiver, code, true)) return true;
    return false;
}

// ---- Social identities ----

void Service::grantSocial(const std::string& type, const std::string& openId) {
    std::lock_guard lock(_grantsMutex);
    const double time = wallClockSeconds();
    if (_socialGrants.size() >= kSocialGrantLimit)
        for (auto it = _socialGrants.begin(); it != _socialGrants.end();)
            it = it->second <= time ? _socialGrants.erase(it) : std::next(it);
    if (_socialGrants.size() >= kSocialGrantLimit) _socialGrants.erase(_socialGrants.begin());
    _socialGrants[{type, openId}] = time + kSocialGrantLifetime;
}

bool Service::hasSocialGrant(const std::string& type, const std::string& openId) {
    std::lock_guard lock(_grantsMutex);
    const auto found = _socialGrants.find({type, openId});
    return found != _socialGrants.end() && found->second > wallClockSeconds();
}

void Service::spendSocialGrant(const std::string& type, const std::string& openId) {
    std::lock_guard lock(_grantsMutex);
    _socialGrants.erase({type, openId});
}

// ---- Accounts ----

std::optional<long long> Service::accountId(const std::string& account) {
    const auto rows = _store.query("SELECT id FROM accounts WHERE account = ?", {account});
    if (rows.empty()) return std::nullopt;
    return Store::integer(rows[0], 0);
}

long long Service::createAccount(const std::string& account, const std::string& password) {
    const std::string hash = password.empty() ? std::string() : hashPassword(password);
    if (!password.empty() && hash.empty()) return 0;
    const bool isMail = account.find('@') != std::string::npos;
    const std::string nickname = isMail ? account.substr(0, account.find('@')) : account;
    if (_store.execute("INSERT INTO accounts (account, password_hash, nickname, phone, mail, created) VALUES (?, ?, ?, ?, ?, ?)",
                       {account, hash, nickname, isMail ? std::string() : account, isMail ? account : std::string(),
                        localTime()}) != 1)
        return 0;
    return accountId(account).value_or(0);
}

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
    if (rows.empty()) throw Refusal(kTokenInvalid, "token invalid");
    const auto& row = rows[0];
    const auto bound = [&](const char* type) {
        return !_store.query("SELECT 1 FROM social WHERE account_id = ? AND type = ?", {id, std::string(type)}).empty();
    };
    const std::string icon = Store::text(row, 2);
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
    const auto rows = _store.query("SELECT value FROM meta WHERE key = ?", {"published." + key});
    return rows.empty() ? fallback : Store::text(rows[0], 0);
}

void Service::deleteAccount(long long id) {
    _store.transaction([&] {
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

// ---- Storage ----

std::string Service::signature(const std::string& method, const std::string& name, const std::string& expires) const {
    return hmacSha256Hex(_signingKey, method + "\n" + name + "\n" + expires);
}

std::string Service::uploadURL(long long accountId, const std::string& name) const {
    const std::string stored = accountFileName(accountId, name);
    const std::string expires = std::to_string(static_cast<long long>(wallClockSeconds() + kUploadLifetime));
    return _baseURL + "/storage/object?name=" + percentEncoded(stored) + "&expires=" + expires +
           "&signature=" + signature("PUT", stored, expires);
}

std::string Service::accountFileURL(long long accountId, const std::string& name) const {
    return downloadURL(accountFileName(accountId, name));
}

std::string Service::downloadURL(const std::string& name) const {
    return _baseURL + "/storage/object?name=" + percentEncoded(name) + "&expires=0&signature=" +
           signature("GET", name, "0");
}

void Service::storage(const httplib::Request& request, httplib::Response& response) {
    const json query = queryOf(request.target);
    const std::string name = query.value("name", ""), expires = query.value("expires", "");
    const bool isPut = request.method == "PUT", isGet = request.method == "GET" || request.method == "HEAD";
    const auto refuse = [&](int status, const std::string& message) {
        response.status = status;
        response.set_content(reply(status, message).dump(), "application/json");
    };
    if ((!isPut && !isGet) || name.empty() || expires.empty()) return refuse(404, "not found");
    if (!constantTimeEqual(query.value("signature", ""), signature(isPut ? "PUT" : "GET", name, expires)))
        return refuse(403, "bad signature");
    if (isPut) {
        char* end = nullptr;
        const double until = std::strtod(expires.c_str(), &end);
        if (*end || until < wallClockSeconds()) return refuse(403, "the address has expired");
        if (_store.execute("INSERT INTO files (name, content, uploaded) VALUES (?, ?, ?) ON CONFLICT (name) DO UPDATE "
                           "SET content = excluded.content, uploaded = excluded.uploaded",
                           {name, Blob{request.body}, localTime()}) != 1)
            return refuse(500, "cannot store the file");
        response.set_content(ok().dump(), "application/json");
        return;
    }
    const auto rows = _store.query("SELECT content FROM files WHERE name = ?", {name});
    const std::optional<std::string> drawn = rows.empty() ? devicePicture(_store, name) : std::nullopt;
    if (rows.empty() && !drawn) return refuse(404, "not found");
    const bool jpeg = name.ends_with(".jpg") || name.ends_with(".jpeg");
    response.set_content(drawn ? *drawn : Store::text(rows[0], 0),
                         jpeg ? "image/jpeg" : name.ends_with(".png") ? "image/png" : "application/octet-stream");
}

// The pages the web host's link list points at: a title and a line, enough for a web view to show.
void Service::webPage(const httplib::Request& request, httplib::Response& response) {
    const std::string kind = request.path.substr(std::string("/web/").size());
    const auto known = std::find(std::begin(kWebKinds), std::end(kWebKinds), kind);
    if ((request.method != "GET" && request.method != "HEAD") || known == std::end(kWebKinds)) {
        response.status = 404;
        response.set_content(reply(404, "not found").dump(), "application/json");
        return;
    }
    response.set_content("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + kind +
                             "</title></head><body><h1>NimbravaPro " + kind +
                             "</h1><p>A page of the local cloud service.</p></body></html>",
                         "text/html;charset=UTF-8");
}

// ---- Test mode: forced replies, the record, the control paths ----

std::optional<Service::Forced> Service::takeForced(const std::string& path) {
    std::lock_guard lock(_controlMutex);
    for (auto it = _forced.begin(); it != _forced.end(); ++it) {
        if (!path.ends_with(it->path)) continue;
        Forced taken = *it;
        if (it->times > 0 && --it->times == 0) _forced.erase(it);
        return taken;
    }
    return std::nullopt;
}

// On the request's worker, as a forced delay waits; a minute at the most, so that a hold a test left never keeps
// a client waiting for good.
void Service::waitWhileHeld(const std::string& path) {
    std::unique_lock lock(_controlMutex);
    const auto held = std::find_if(_holds.begin(), _holds.end(), [&](const Hold& hold) { return path.ends_with(hold.path); });
    if (held == _holds.end()) return;
    const long long id = held->id;
    ++held->waiting;
    const auto mine = [this, id] { return std::find_if(_holds.begin(), _holds.end(), [id](const Hold& hold) { return hold.id == id; }); };
    _holdsChanged.wait_for(lock, std::chrono::milliseconds(kMaximumDelayMs), [&] { return mine() == _holds.end(); });
    if (const auto still = mine(); still != _holds.end()) --still->waiting;
}

void Service::record(const httplib::Request& request) {
    json headers = json::object();
    // The server adds the peer's addresses as headers of its own; the record keeps what the client sent.
    for (const auto& [name, value] : request.headers)
        if (name != "REMOTE_ADDR" && name != "REMOTE_PORT" && name != "LOCAL_ADDR" && name != "LOCAL_PORT")
            headers[name] = value;
    json query = queryOf(request.target);
    json body = request.body.empty() ? json(json::value_t::discarded) : parsedBody(request.body);
    if (body.is_discarded()) body = request.body;
    std::lock_guard lock(_controlMutex);
    const std::string peer = request.remote_addr + ":" + std::to_string(endPort(request, "REMOTE_PORT", request.remote_port));
    if (_connectionNumbers.size() >= kRecordLimit) _connectionNumbers.clear();
    const auto number = _connectionNumbers.try_emplace(peer, ++_connectionsNumbered).first->second;
    json entry = {{"method", request.method}, {"path", request.path},     {"query", std::move(query)},
                  {"headers", std::move(headers)}, {"body", std::move(body)}, {"connection", number}};
    // Only the newest requests are kept, by number and by the size of their bodies.
    _recordBytes += request.body.size();
    _requests.push_back({std::move(entry), request.body.size()});
    while (_requests.size() > kRecordLimit || (_requests.size() > 1 && _recordBytes > kRecordBodyBytes)) {
        _recordBytes -= _requests.front().second;
        _requests.pop_front();
    }
}

void Service::control(const httplib::Request& request, httplib::Response& response) {
    const std::string what = request.path.substr(std::string("/__control/").size());
    json params = json::object();
    if (!request.body.empty()) {
        params = parsedBody(request.body);
    }
    json answer;
    try {
        if (!params.is_object()) throw Refusal(kBadParameter, "the body is not a JSON object");
        const bool post = request.method == "POST", get = request.method == "GET";
        if (post && what == "force") {
            Forced forced;
            forced.path = text(params, "path", true);
            if (params.contains("code") && !params["code"].is_null()) forced.code = integer(params, "code", 0);
            forced.noCode = paramFlag(params, "noCode");
            forced.httpStatus = int(integer(params, "httpStatus", 0));
            if (params.contains("body") && !params["body"].is_null()) forced.body = text(params, "body", false, kBodyLimit);
            forced.delayMs = int(std::clamp(integer(params, "delayMs", 0), 0ll, static_cast<long long>(kMaximumDelayMs)));
            forced.drop = paramFlag(params, "drop");
            const long long times = params.contains("times") && params["times"].is_number_integer()
                                        ? params["times"].get<long long>()
                                        : 1;
            forced.times = times < 0 ? -1 : int(std::max(1ll, std::min(times, 1'000'000ll)));
            if (forced.httpStatus && (forced.httpStatus < 100 || forced.httpStatus > 599))
                throw Refusal(kBadParameter, "\"httpStatus\" is not an HTTP status");
            std::lock_guard lock(_controlMutex);
            _forced.push_back(std::move(forced));
            answer = ok();
        } else if (post && what == "hold") {
            const std::string path = text(params, "path", true);
            std::lock_guard lock(_controlMutex);
            if (std::none_of(_holds.begin(), _holds.end(), [&](const Hold& hold) { return hold.path == path; }))
                _holds.push_back({path, ++_holdsMade, 0});
            answer = ok();
        } else if (post && what == "release") {
            const std::string path = text(params, "path", true);
            int released = 0;
            {
                std::lock_guard lock(_controlMutex);
                const auto held = std::find_if(_holds.begin(), _holds.end(), [&](const Hold& hold) { return hold.path == path; });
                if (held != _holds.end()) {
                    released = held->waiting;
                    _holds.erase(held);
                }
            }
            _holdsChanged.notify_all();
            answer = ok({{"released", released}});
        } else if (post && what == "reset") {
            {
                std::lock_guard lock(_controlMutex);
                _forced.clear();
                _holds.clear();
                _requests.clear();
                _recordBytes = 0;
            }
            _holdsChanged.notify_all();
            answer = ok();
        } else if (get && what == "requests") {
            std::lock_guard lock(_controlMutex);
            json list = json::array();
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
        } else if (post && what == "raise_alarm") {
            const auto owner = accountId(text(params, "account", false, 128).empty() ? _settings.demoAccount
                                                                                    : text(params, "account", false, 128));
            if (!owner) throw Refusal(kNotFound, "no such account");
            answer = ok(raiseAlarm(*owner, params));
        } else if (post && what == "token_lifetimes") {
            const long long access = integer(params, "accessTokenExpire", _accessLifetime);
            const long long refresh = integer(params, "refreshTokenExpire", _refreshLifetime);
            // And how long the cloud recordings' addresses minted from now on play.
            const long long record = integer(params, "recordAddressExpire", _recordAddressLifetime);
            if (access < 0 || refresh < 0 || record < 0) throw Refusal(kBadParameter, "a lifetime is negative");
            _accessLifetime = access;
            _refreshLifetime = refresh;
            _recordAddressLifetime = record;
            answer = ok();
        } else if (post && what == "expire_tokens") {
            _store.execute("UPDATE tokens SET expires = ? WHERE kind = 'access' AND expires > ?", {wallClockSeconds() - 1, wallClockSeconds() - 1});
            answer = ok();
        } else if (get && what == "verify_code") {
            const std::string receiver = queryOf(request.target).value("receiver", "");
            std::lock_guard lock(_controlMutex);
            const auto found = _lastCodes.find(receiver);
            answer = found == _lastCodes.end() ? reply(kNotFound, "no code was sent to this receiver")
                                               : ok({{"receiver", receiver}, {"code", found->second}});
        } else if (post && what == "account") {
            const std::string account = text(params, "account", true), password = text(params, "password", true);
            const auto id = accountId(account);
            const bool done = id ? setPassword(*id, password) : createAccount(account, password) != 0;
            answer = done ? ok() : reply(500, "cannot store the account");
        } else if (post && what == "published") {
            // Only the names the routes read; each a text.
            for (const char* key : {"appVersion", "appLink", "appNotes", "appForced", "appSize", "agreementVersion",
                                    "privacyVersion"}) {
                if (!params.contains(key)) continue;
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
            if (params.contains("multiBind"))
                _store.execute("UPDATE accounts SET multi_bind = ? WHERE id = ?", {(long long)paramFlag(params, "multiBind"), *id});
            if (params.contains("frequency"))
                _store.execute("UPDATE accounts SET multi_bind_frequency = ? WHERE id = ?",
                               {integer(params, "frequency", 0), *id});
            for (const auto& [key, column] : {std::pair{"agreementVersion", "agreement_version"},
                                              std::pair{"privacyVersion", "privacy_version"}, std::pair{"phone", "phone"}})
                if (params.contains(key))
                    _store.execute(std::string("UPDATE accounts SET ") + column + " = ? WHERE id = ?",
                                   {text(params, key, false, 256), *id});
            answer = ok();
        } else if (post && what == "qr_code") {
            // What a terminal that wants to sign in shows as its QR code.
            const std::string code = "QRCODELOGIN_" + randomToken(16);
            if (_store.execute("INSERT INTO qr_logins (code, state, expires) VALUES (?, 'waiting', ?)",
                               {code, wallClockSeconds() + double(integer(params, "lifetime", 120))}) != 1)
                throw Refusal(500, "cannot store the code");
            answer = ok({{"qrCode", code}});
        } else if (get && what == "qr_code") {
            const auto rows = _store.query("SELECT state FROM qr_logins WHERE code = ?",
                                           {queryOf(request.target).value("qrCode", "")});
            answer = rows.empty() ? reply(kNotFound, "no such code") : ok({{"state", Store::text(rows[0], 0)}});
        } else if (post && what == "device" && _devices) {
            const std::string account = params.contains("account") ? text(params, "account", true) : _settings.demoAccount;
            const auto owner = accountId(account);
            if (!owner) throw Refusal(kNotFound, "no such account");
            const auto chosen = [&params](const char* name, const char* fallback) {
                const std::string value = text(params, name);
                return value.empty() ? std::string(fallback) : value;
            };
            DeviceRecord device{text(params, "serial", true), text(params, "name"), chosen("deviceType", "IPC"),
                                chosen("accessProtocol", "REDERIRE1"), chosen("user", "admin"),
                                int(std::clamp(integer(params, "channels", 1), -1ll, 1000ll)),
                                !params.contains("online") || paramFlag(params, "online"), text(params, "ip", false, 64)};
            std::string failure;
            const std::string password = text(params, "password", true);
            if (!_devices->storeDevice(*owner, device, password, &failure)) throw Refusal(kBadParameter, failure);
            // Reset to its factory state after it was added: no password, so it takes no login (1014).
            if (paramFlag(params, "factoryFresh"))
                _store.execute("UPDATE devices SET password_hash = '' WHERE serial = ?", {device.serial});
            {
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
        } else if (post && what == "device_fault" && _devices) {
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
            if (!faults.listReply.empty() && faults.listReply != "empty" && faults.listReply != "not_object" &&
                faults.listReply != "no_file_path" && faults.listReply != "day_before")
                throw Refusal(kBadParameter, "\"listReply\" is not empty, not_object, no_file_path or day_before");
            if (params.contains("listErrorcode")) faults.listErrorcode = int(integer(params, "listErrorcode", 0));
            _devices->setFaults(text(params, "serial", true), faults);
            answer = ok();
        } else if (post && what == "device_channel" && _devices) {
            const std::string serial = text(params, "serial", true);
            const long long channel = integer(params, "channel", 0);
            const auto found = params.find("online");
            if (found == params.end() || !found->is_boolean())
                throw Refusal(kBadParameter, "\"online\" must be true or false");
            std::optional<std::string> name;
            if (params.contains("name") && !params["name"].is_null()) name = text(params, "name", true, 64);
            if (channel < 1 || channel > 16 || !_devices->setChannel(serial, int(channel), found->get<bool>(), name))
                throw Refusal(kNotFound, "no such device or channel");
            answer = ok();
        } else if (post && what == "device_recordings") {
            // A channel's recordings changed as a test needs them: a span added with its type, emptied or
            // retyped, or the channel's schedule stopped or started ("recording").
            const std::string serial = text(params, "serial", true, 64);
            const int channel = int(integer(params, "channel", 0));
            const std::string action = text(params, "action", true, 16);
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
            if (!params.contains("value")) throw Refusal(kBadParameter, "\"value\" is missing");
            DeviceServiceStore tables(_store);
            const auto device = tables.device(serial);
            // A camera in set-up mode is in no account yet; it is scripted as a whole (its hotspot's commands).
            const bool settingUp = !device && channel == -1 && _world && _world->find(serial);
            if (!settingUp && (!device || channel < -1 || channel >= device->channels))
                throw Refusal(kNotFound, "no such device or channel");
            answer = tables.setSetting(serial, int(channel), key, params["value"]) ? ok() : reply(500, "cannot store it");
        } else if (get && what == "device_setting") {
            // What a simulated device keeps of itself now (a head's "ptz_pan" after a move), null when nothing.
            const json query = queryOf(request.target);
            const std::string serial = query.value("serial", ""), key = query.value("key", "");
            const std::string channelText = query.value("channel", "-1");
            int channel = 0;
            const auto parsed = std::from_chars(channelText.data(), channelText.data() + channelText.size(), channel);
            DeviceServiceStore tables(_store);
            const auto device = serial.empty() ? std::nullopt : tables.device(serial);
            const bool settingUp = !device && channel == -1 && !serial.empty() && _world && _world->find(serial);
            if (key.empty() || parsed.ec != std::errc() || parsed.ptr != channelText.data() + channelText.size() ||
                (!settingUp && (!device || channel < -1 || channel >= device->channels)))
                throw Refusal(kNotFound, "no such device, channel or key");
            answer = ok({{"value", tables.setting(serial, channel, key, nullptr)}});
        } else {
            response.status = 404;
            answer = reply(404, "not found");
        }
    } catch (const Refusal& refusal) {
        answer = reply(refusal.code, refusal.what());
    }
    response.set_content(answer.dump(-1, ' ', false, json::error_handler_t::replace), "application/json");
}

}  // namespace LocalCloud
