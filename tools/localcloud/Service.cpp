/*
 * Takes each HTTPS request from the server to a JSON answer. The constructor fills the route
 * tables, prepare() loads the signing key and stores the demo and listed devices, and install()
 * hooks the service into the server. A request then passes through handle(), which turns a full
 * hashing queue into a 503, handleOne(), which applies what a test has forced, and serve(), which
 * finds the route, checks the session and runs the handler. Refusals travel as exceptions and end
 * as a normal reply with their code in the body.
 */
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
#include "CloudStreams.h"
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

// Holds for /storage/object alone; other paths are held to kBodyLimit.
constexpr size_t kUploadLimit = 8 * 1024 * 1024;
constexpr int kMaximumNesting = 64;

constexpr int kLoginAttempts = 5;
// Wrong passwords of one account from one client before that client is locked out of it, and for how long.
constexpr AttemptLimits::Rule kLoginRule{kLoginAttempts, std::chrono::seconds(1800), std::chrono::seconds(1800)};
// Codes sent to one receiver, and from one client, in ten minutes.
constexpr AttemptLimits::Rule kReceiverSendRule{6, std::chrono::seconds(600), std::chrono::seconds(600)};
constexpr AttemptLimits::Rule kClientSendRule{60, std::chrono::seconds(600), std::chrono::seconds(600)};
// Wrong codes given for one receiver, over all the codes it was sent, before its checks stop for a while.
constexpr AttemptLimits::Rule kCodeFailureRule{10, std::chrono::seconds(3600), std::chrono::seconds(900)};

// The server does not hand its connection's socket to handlers: find it by its two ends.
void dropConnection(const httplib::Request& request) {
    const int localPort = endPort(request, "LOCAL_PORT", request.local_port);
    const int remotePort = endPort(request, "REMOTE_PORT", request.remote_port);
    // Descriptors 0 to 2 are the standard streams, so the search starts at 3.
    for (int fd = 3; fd < 65536; ++fd) {
        sockaddr_in local{}, peer{};
        socklen_t localSize = sizeof local, peerSize = sizeof peer;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localSize) != 0) {
            // A closed descriptor is only a gap in the low range, but past 4096 the first gap ends
            // the search, which saves tens of thousands of system calls. Descriptors that are not
            // sockets fail with another error and are skipped.
            if (errno == EBADF && fd > 4096) break;
            continue;
        }
        if (local.sin_family != AF_INET || ntohs(local.sin_port) != localPort) continue;
        // The listening socket has the same local port but no peer, so this call fails for it and
        // it is passed over.
        if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0) continue;
        if (ntohs(peer.sin_port) == remotePort) {
            ::shutdown(fd, SHUT_RDWR);
            return;
        }
    }
}

// Takes both cases, since clients write %2f as well as %2F.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decodes one name or value of a query: "a%20b+c" gives "a b c". An escape that is cut short or
// has a bad digit stays as it was written, so "50%" and "%zz" come out unchanged.
std::string percentDecoded(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out.push_back(' ');
        } else if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
                   hexValue(text[i + 2]) >= 0) {
            out.push_back(char(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
            // Steps over the two digits; the loop's own increment steps over the percent sign.
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

}  // namespace

// Prefers the port the server gave and falls back to the header only when that is zero or
// negative. Of repeated headers the last one counts. The result is -1 when there is neither, and 0
// when the header does not start with a number.
int endPort(const httplib::Request& request, const char* header, int given) {
    if (given > 0) return given;
    const size_t count = request.get_header_value_count(header);
    return count ? std::atoi(request.get_header_value(header, count - 1).c_str()) : -1;
}

double wallClockSeconds() { return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count(); }

// Does not throw on bad JSON: malformed or too deeply nested text gives a discarded value, for
// which is_object() is false. Callers must test the result before using it.
json parsedBody(const std::string& text) {
    bool tooDeep = false;
    json value = json::parse(
        text,
        [&tooDeep](int depth, json::parse_event_t, json&) {
            // Once the limit is passed the flag stays set, so the callback drops whatever the
            // parser still reads instead of building it.
            if (depth > kMaximumNesting) tooDeep = true;
            return !tooDeep;
        },
        false);
    return tooDeep ? json(json::value_t::discarded) : value;
}

// Turns the part after the question mark into an object whose values are all strings.
// "/p?a=1&b&a=2" gives a = "2", because a later pair replaces an earlier one, and b = "". Without
// a question mark the object is empty.
json queryOf(const std::string& target) {
    json query = json::object();
    const size_t mark = target.find('?');
    if (mark == std::string::npos) return query;
    std::string_view rest = std::string_view(target).substr(mark + 1);
    while (!rest.empty()) {
        // find() gives npos for the last pair, and min() turns that into the end of the text.
        const size_t end = std::min(rest.find('&'), rest.size());
        const std::string_view pair = rest.substr(0, end);
        // Split before decoding, so an escaped %26 or %3D inside a value does not act as a
        // separator. Only the first equals sign divides the pair.
        const size_t equals = pair.find('=');
        if (!pair.empty())
            query[percentDecoded(pair.substr(0, equals))] =
                equals == std::string_view::npos ? std::string() : percentDecoded(pair.substr(equals + 1));
        rest = end < rest.size() ? rest.substr(end + 1) : std::string_view();
    }
    return query;
}

// The two lifetimes are read from the member _settings, since the parameter has been moved from by
// then. Members are initialised in the order of their declaration, so _settings must be declared
// before them.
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
    // Stored without a closing slash; route() checks for it.
    for (const char* prefix : {"/v1/whale/api/realm/", "/v2/whale/api/realm/", "/v1/beetle/api/realm/"})
        _prefixes.push_back(prefix + _settings.realm);
    addRoutes();
}

Service::~Service() = default;

// The envelope shared by the JSON replies: code, msg and data.
json Service::reply(long long code, const std::string& message, json data) {
    return json{{"code", code}, {"msg", message}, {"data", std::move(data)}};
}

// Safe to repeat at every start: what exists already is kept or updated, not made twice. On false,
// `error` says why; the returns of the form `*error = ..., false` set the message and then give
// false.
bool Service::prepare(std::string* error) {
    const auto rows = _store.query("SELECT value FROM meta WHERE key = ?", {std::string("signing_key")});
    if (!rows.empty()) {
        _signingKey = Store::text(rows[0], 0);
    } else {
        // Made at the first start only. If it cannot be stored the start fails, because the next
        // start would make a different key.
        _signingKey = randomBytes(32);
        if (_signingKey.size() != 32 ||
            _store.execute("INSERT INTO meta (key, value) VALUES (?, ?)", {std::string("signing_key"), Blob{_signingKey}}) < 0)
            return *error = "cannot store the signing key", false;
    }
    // An account that exists keeps the password it has, even if the settings now name another.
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
            // A demo device without a password in the settings is not created.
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
        // Unlike the demo devices, which are left alone once they exist, listed devices are stored
        // again at each start. They come after the demo devices so that they can take over an
        // address just given to one.
        for (const SettingsDevice& listed : _settings.devices) {
            // A listed device may take a demo device's address, as a second-generation camera takes the
            // hotspot address 10.10.0.1 from the demo camera: the demo device is then reached by serial only.
            if (!listed.ip.empty()) {
                // The serial is compared so that a listed device which is itself a demo device
                // does not lose its own address.
                for (const DemoDevice& demo : kDemoDevices)
                    if (listed.serial != demo.serial)
                        _store.execute("UPDATE devices SET ip = '' WHERE serial = ? AND ip = ?",
                                       {std::string(demo.serial), listed.ip});
            }
            const DeviceRecord record{listed.serial, listed.name,     listed.deviceType, listed.accessProtocol,
                                      listed.user,   listed.channels, true,              listed.ip};
            // Kept apart from `error`, so the final message can name the device that failed.
            std::string failure;
            if (!_devices->storeDevice(*owner, record, listed.password, &failure))
                return *error = "settings: device " + listed.serial + ": " + failure, false;
        }
    }
    migrateAccountFiles();
    if (!prepareDeviceService(error)) return false;
    // The listed devices' playback facts as the file says them at every start, over what was scripted before.
    for (const SettingsDevice& listed : _settings.devices) {
        // A device for which the file sets neither fact keeps what is stored.
        if (!listed.bSupportTimePointPlay && !listed.bSnapTimingSupport) continue;
        DeviceServiceStore tables(_store);
        // Read, changed and written back whole, so the other facts stored under this key survive.
        json facts = tables.setting(listed.serial, -1, "hwinfo", json::object());
        // Indexing a stored array or number by name would throw, so such a value is replaced by an
        // empty object.
        if (!facts.is_object()) facts = json::object();
        // Tests whether the file gives the fact, not whether it is true: a given false is written
        // too, and an absent one leaves the stored value.
        if (listed.bSupportTimePointPlay) facts["bSupportTimePointPlay"] = *listed.bSupportTimePointPlay;
        if (listed.bSnapTimingSupport) facts["bSnapTimingSupport"] = *listed.bSnapTimingSupport;
        tables.setSetting(listed.serial, -1, "hwinfo", facts);
    }
    return prepareWorld(error) && prepareAlarms(error);
}

// Keeps a pointer to the server and hands it callbacks that hold `this`, so the two must both live
// as long as requests or push arrivals can come.
void Service::install(HTTPSServer& server, int port) {
    _server = &server;
    _baseURL = "https://localhost:" + std::to_string(port);
    _push.setArrivalHook([this] { _server->wake(); });
    // Before the body is read: a length that is not plain digits, or a head holding a NUL, is refused and the
    // connection closed (what follows it on the connection cannot be told apart from a next request). So are
    // two lengths that differ and a length beside a transfer coding: a proxy in front may have read the body by
    // the other one.
    server.set_pre_routing_handler([](const httplib::Request& request, httplib::Response& response) {
        bool plain = true;
        const std::string* length = nullptr;
        // A repeated header shows up here as several entries, and each must pass. They are
        // compared as text, so "10" beside "010" is refused although the numbers are equal.
        for (auto [it, end] = request.headers.equal_range("Content-Length"); it != end; ++it) {
            // Eighteen digits always fit a signed 64-bit number, so a length that passes cannot
            // overflow one.
            plain = plain && !it->second.empty() && it->second.size() <= 18 &&
                    it->second.find_first_not_of("0123456789") == std::string::npos && (!length || *length == it->second);
            length = &it->second;
        }
        if (length && request.has_header("Transfer-Encoding")) plain = false;
        // Unhandled lets the server go on to read the body and call the handler below.
        if (plain && !HTTPSServer::headHadNul()) return httplib::Server::HandlerResponse::Unhandled;
        HTTPSServer::closeAfterReply();
        response.status = 400;
        response.set_content(reply(400, "bad request").dump(), "application/json");
        return httplib::Server::HandlerResponse::Handled;
    });
    // The patterns below match any path, because the choice of route is made in route(). The
    // server sends HEAD requests through the Get handlers.
    const auto handler = [this](const httplib::Request& request, httplib::Response& response) {
        handle(request, response);
    };
    server.Get(".*", handler);
    server.Post(".*", handler);
    server.Put(".*", handler);
    server.Delete(".*", handler);
    server.Patch(".*", handler);
    server.Options(".*", handler);
    // Catches what handle() lets through, that is exceptions other than HashingBusy. Their text is
    // not passed to the client.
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
    // Answered before anything is recorded or forced, so a test can always steer the service, even
    // while other requests are held. Outside test mode these paths look like any unknown one.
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
        // Recorded before it may be held, so a test can see that a held request has arrived.
        record(request);
        forced = takeForced(request.path);
        waitWhileHeld(request.path);
    }
    // The delay comes first and combines with the rest. After it the first match decides: drop,
    // then status, then body. A forced delay or code alone goes on to serve().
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

// Produces the answer for a request that was not cut short. Pages, recordings, the speed test file
// and alarm objects write their own response; the rest become a JSON envelope. A forced code needs
// an envelope to sit in, so it turns those special paths off and they fall through to the JSON
// part.
void Service::serve(const httplib::Request& request, httplib::Response& response, const std::optional<Forced>& forced) {
    const bool isStorage = request.path == "/storage/object";
    // Checked before any handler sees the body.
    if (request.body.size() > (isStorage ? kUploadLimit : kBodyLimit)) {
        response.status = 413;
        response.set_content(reply(413, "the body is too large").dump(), "application/json");
        return;
    }
    const bool forcesCode = forced && (forced->code || forced->noCode);
    if (request.path.rfind("/web/", 0) == 0 && !forcesCode) return webPage(request, response);
    if (request.path == "/cloudH5/index.html" && !forcesCode) return webPage(request, response);
    if (request.path == kCloudRecordPath && !forcesCode) return cloudRecording(request, queryOf(request.target), response);
    if (request.path == kSpeedTestPath && !forcesCode) return speedTestFile(request, response);
    if (request.path.starts_with(kAlarmObjectPath) && !forcesCode) return alarmObject(request, queryOf(request.target), response);
    json answer;
    const Route* found = isStorage ? nullptr : route(request.method, request.path);
    if (isStorage) {
        storage(request, response);
        if (!forcesCode) return;
        // The storage handler has already done its work and written its response. Its JSON is read
        // back so the forced code can be put in; a response that is not a JSON object is replaced
        // by a plain success.
        answer = json::parse(response.body, nullptr, false);
        if (!answer.is_object()) answer = ok();
    } else if (!found) {
        if (!forcesCode) {
            response.status = 404;
            response.set_content(reply(404, "not found").dump(), "application/json");
            return;
        }
        // With a forced code even an unknown path gets an envelope instead of a 404.
        answer = ok();
    } else {
        Call call{request, json::object()};
        try {
            if (request.method == "GET" || request.method == "HEAD") {
                // Parameters come from the query for GET and HEAD and from the body for other
                // methods, whose query is ignored. An empty body leaves an empty object.
                call.params = queryOf(request.target);
            } else if (!request.body.empty()) {
                json body = parsedBody(request.body);
                // Covers malformed text, too deep nesting and valid JSON that is an array or a
                // bare value, so handlers can rely on params being an object.
                if (!body.is_object()) throw Refusal(kBadParameter, "the body is not a JSON object");
                call.params = std::move(body);
            }
            // Null means go on. A non-null value from authorize() is already the answer, and the
            // handler is then not called.
            answer = found->needsSession ? authorize(call) : json();
            // HashingBusy thrown in here is not a Refusal, so it passes this catch and reaches
            // handle().
            if (answer.is_null()) answer = found->handler(call);
        } catch (const Refusal& refusal) {
            answer = reply(refusal.code, refusal.what());
        }
    }
    // Changes the reply only: the handler has run by now and its effects stay. When both are set,
    // leaving the code out wins over replacing it.
    if (forcesCode) {
        if (forced->noCode)
            answer.erase("code");
        else
            answer["code"] = *forced->code;
    }
    // Refusals also go out with status 200, and clients find the outcome in the body's code. With
    // a forced code this replaces the status the storage handler set.
    response.status = 200;
    // Invalid UTF-8 in a string is written as the replacement character; by default dump() would
    // throw on it.
    response.set_content(answer.dump(-1, ' ', false, json::error_handler_t::replace), "application/json;charset=UTF-8");
}

// Finds the entry for a method and path, or null. HEAD uses the route of GET. With a realm "r1",
// "/v1/whale/api/realm/r1/x" is looked up among the account routes as "/x", and paths under none
// of the prefixes are looked up whole among the device routes.
const Service::Route* Service::route(const std::string& method, const std::string& path) const {
    const std::string verb = method == "HEAD" ? "GET" : method;
    for (const auto& prefix : _prefixes) {
        // The slash after the prefix is required, so realm "r1" does not match a path of realm
        // "r12".
        if (path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0 && path[prefix.size()] == '/') {
            const auto found = _accountRoutes.find({verb, path.substr(prefix.size())});
            // A path under an account prefix that has no route ends here and is not tried as a
            // device route.
            return found == _accountRoutes.end() ? nullptr : &found->second;
        }
    }
    const auto found = _deviceRoutes.find({verb, path});
    return found == _deviceRoutes.end() ? nullptr : &found->second;
}

// `path` is what follows the realm, with its leading slash. Registering the same method and path
// again replaces the earlier handler.
void Service::account(const std::string& method, const std::string& path, bool needsSession, Handler handler) {
    _accountRoutes[{method, path}] = Route{needsSession, std::move(handler)};
}

// `path` is the whole request path. Device routes always need a session; there is no parameter to
// leave it out.
void Service::device(const std::string& method, const std::string& path, Handler handler) {
    _deviceRoutes[{method, path}] = Route{true, std::move(handler)};
}

}  // namespace LocalCloud
