#pragma once
// The local stand-in of the maker's cloud: the account service (under the realm prefixes), the device
// service (paths without prefix), the web host and signed storage URLs, all on one HTTPS server. In test
// mode it also serves the control paths under "/__control/" and keeps a record of what it received.
//
// Paths: the account service under the realm prefixes ("/v1/whale/api/realm/<realm>", "/v2/whale/...",
// "/v1/beetle/..."), the device service's without prefix, the renewal, the web host's link list and shop paths,
// the advertising list (splash and banner off, their orders as JSON text), the push service (PushRelay.h),
// WeChat's exchange of a sign-in code ("/sns/oauth2/access_token", its own reply shapes, one "openid" a code,
// only for the settings' "wechatAppId" with its "wechatAppSecret"), and signed storage URLs ("/storage/object": a
// PUT of the bytes within an hour of the URL, a GET for good) for avatars, feedback pictures and certification
// files, each under its account's namespace (AccountFiles.h), so an account is handed URLs of its own uploads
// only and the replies keep the client's "fileName"; the pictures the device replies name are drawn when
// fetched (DevicePictures.h). Replies are {"code", "msg", "data"}; an unknown path is HTTP 404, a body that is
// not a JSON object or a member of the wrong kind code 1001, a body over 1 MiB (8 MiB for storage) 413.
//
// Sessions: a bearer token that is missing or unknown is code 2302, an expired one 2301 (HTTP 200); a refresh
// token unknown or expired is 2302 too. Five wrong passwords lock an account for 30 minutes (2227) for the
// client address that gave them (another client, the owner's phone, still signs in); a wrong password is 2231
// with "remainAttemptCount". A code checked right ("/check_verify_code") is replaced by a random confirmation in
// its reply's "verifyValue", which the reset, the registration and the binding then take; a number signing in
// by code for the first time is registered then, without a password. Limits (AttemptLimits, in memory): 6
// codes a receiver and 60 a client address in 10 minutes, then 2230; 10 wrong codes of a receiver from one client
// address over all its codes lock that client's checks of it for 15 minutes (2230; the owner's phone still checks
// its codes). A social sign-in ("SOCIAL") signs in only an identity that WeChat's exchange or a binding by code
// ("/user/bind_social_type") vouched for in the last 10 minutes to the same client address, once (a ticket the
// sign-in or a registration spends; the application's requests carry no ticket of their own, so the service keeps
// it for the address); otherwise 2240. A registration binds only identities with such a ticket (else 2234, and
// nothing is stored); "/user/check_social_type" answers only a session or such an identity (else 2302). Password
// hashes (scrypt N 16384, r 8, p 1, a 16-byte salt, compared in constant time) run at most one a core at a
// time; past 224 waiting a sign-in is refused at once with HTTP 503.
//
// The account's state behind the account pages: "/user/qr_login" and "/user/qr_confirm" (a code is scanned
// once by a signed-in account, then confirmed or refused by it before it expires, else 2241), "has_device" from
// the account's devices, the multi-binding check and clearing from the account's row, "/app/aa" and the
// agreement links from the published values, the consent recording them as accepted, "/v1/ums/cancel" taking
// a code sent to the account's own name, phone or mail only.
//
// Test mode: "/__control/" forces a reply by the end of the path (a code, no code, an HTTP status, a body, a
// delay, a dropped connection, for a number of times), holds every request to a path until released (a minute
// at most), resets, gives the record of the newest 2000 requests (64 MiB of bodies at most), and sets the
// hashing queue's limit, token and cloud-address lifetimes, the caps on cloud recordings' streams (and tells how
// many are sent), expiry of every access token, the last code sent to a receiver,
// accounts, simulated devices, their channels and faults, what the service publishes and an account's state,
// and the service centre's list (its reply data for an application type, the icons drawn into the storage).
// Without test mode those paths are 404 and nothing is recorded.

#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "AttemptLimits.h"
#include "DeviceServer.h"
#include "HTTPSServer.h"
#include "PushRelay.h"
#include "Settings.h"
#include "Store.h"

namespace LocalCloud {

class AlarmStore;
class CloudStreams;
class DeviceCommands;
class DeviceServiceStore;
class WorldDevices;
struct DeviceRow;

// Where the cloud's recordings are played from, by the addresses the playback module mints.
inline constexpr const char* kCloudRecordPath = "/cloudrecord/play";
// Where the alarms' encrypted pictures are fetched from, by their pre-signed addresses.
inline constexpr const char* kAlarmObjectPath = "/alarmobjects/";
// The download-speed test file that "/v1/udms/enterprise/download_speed" names.
inline constexpr const char* kSpeedTestPath = "/speedtest/file.bin";

// The kinds of link the web host lists ("webKind"), each a page of its own under "/web/".
inline constexpr const char* kWebKinds[] = {"mall", "help", "agreement", "privacy"};

class Service {
public:
    Service(Store& store, Settings settings, bool testMode);
    ~Service();

    // The device listener whose devices and faults the control paths change (and prepare() makes demo ones in).
    void setDevices(DeviceServer* devices) { _devices = devices; }
    // The port of the device listener, which the live and playback addresses name.
    void setDevicePort(int port) { _devicePort = port; }
    // The signing key, the demo account and its devices, made when missing. False and *error on failure.
    bool prepare(std::string* error);
    // Serves every path on `server`; `port` is where clients reach it (for the URLs it hands out).
    void install(HTTPSServer& server, int port);
    // Counts the TCP connections the server accepts.
    void connectionAccepted() { ++_connectionsOpened; }
    // Ends the cloud recordings being sent, whose connections the server let go of (before the server goes).
    void stopStreams();

private:
    using json = nlohmann::json;
    // One request on its way to a handler: its members, and who sent it once the bearer token is checked.
    struct Call {
        const httplib::Request& request;
        json params;
        long long accountId = 0;
        long long sessionId = 0;
    };
    using Handler = std::function<json(Call&)>;
    struct Route {
        bool needsSession = true;
        Handler handler;
    };
    struct Forced {
        std::string path;
        std::optional<long long> code;
        bool noCode = false;
        int httpStatus = 0;
        std::optional<std::string> body;
        int delayMs = 0;
        bool drop = false;
        int times = 1;
    };

    void handle(const httplib::Request& request, httplib::Response& response);
    void handleOne(const httplib::Request& request, httplib::Response& response);
    void serve(const httplib::Request& request, httplib::Response& response, const std::optional<Forced>& forced);
    std::optional<Forced> takeForced(const std::string& path);
    void waitWhileHeld(const std::string& path);
    void record(const httplib::Request& request);
    void control(const httplib::Request& request, httplib::Response& response);
    const Route* route(const std::string& method, const std::string& path) const;
    void addRoutes();
    // The device service's request tables and their demo state (DeviceServiceRoutes.cpp), a module a file
    // under deviceservice/, each over the service's own tables.
    void addDeviceServiceRoutes();
    void addHomeRoutes(const std::shared_ptr<DeviceServiceStore>& tables);
    void addDeviceCommandRoutes(const std::shared_ptr<DeviceServiceStore>& tables);
    void addDeviceSettingsRoutes(const std::shared_ptr<DeviceServiceStore>& tables);
    void addMessageRoutes(const std::shared_ptr<DeviceServiceStore>& tables);
    void addShareRoutes(const std::shared_ptr<DeviceServiceStore>& tables);
    void addLiveRoutes(const std::shared_ptr<DeviceServiceStore>& tables);
    void addCloudStorageRoutes(const std::shared_ptr<DeviceServiceStore>& tables);
    void addCloudOrderRoutes(const std::shared_ptr<DeviceServiceStore>& tables);
    void addPlaybackRoutes(const std::shared_ptr<DeviceServiceStore>& tables);
    // Remote operation: an owner's codes, an installer's grants (deviceservice/RemoteOperationRoutes.cpp), and
    // their control path.
    void addRemoteOperationRoutes(const std::shared_ptr<DeviceServiceStore>& tables);
    json remoteOperationControl(const json& params);
    // The service centre's list (deviceservice/HomeRoutes.cpp): a test's reply data for an application type,
    // and the download address of a drawn entry icon ("chat", "feedback", "remote", "web", "search", "wifi").
    json serviceCentreControl(const json& params);
    std::string serviceCentreIcon(const std::string& kind);
    // Device adding and the simulated world's unbound devices (deviceadding/AddingRoutes.cpp).
    void addAddingRoutes(const std::shared_ptr<DeviceServiceStore>& tables);
    bool prepareWorld(std::string* error);
    json worldControl(const json& params);
    json lanControl(const json& params);
    json lanDeviceControl(const json& params);
    json lanCrowdControl(const json& params);
    json worldJoinControl(const json& params);
    // The relay's answer for a camera in set-up mode reached over its own hotspot (RelayRoutes.cpp).
    json hotspotAnswer(const DeviceRow& camera, const std::string& user, const std::string& password,
                       const std::string& commandText, DeviceServiceStore& tables, DeviceCommands& commands);
    // The cloud's recordings by a minted address (deviceservice/PlaybackRoutes.cpp); the control path of their
    // caps ({"perAddress", "perAccount", "perDevice", "total"}, each optional) and the streams being sent.
    void cloudRecording(const httplib::Request& request, const json& query, httplib::Response& response);
    json cloudStreamsControl(const json& params, bool change);
    // The alarm messages and their pictures (alarms/AlarmRoutes.cpp).
    void addAlarmRoutes(const std::shared_ptr<DeviceServiceStore>& tables);
    // Alarm records and clips (alarms/AlarmClipRoutes.cpp); a raised alarm's recording on its device.
    void addAlarmClipRoutes(const std::shared_ptr<DeviceServiceStore>& tables);
    void recordAlarmClip(const std::string& serial, int channel, long long durationSeconds, long long ageSeconds = 0);
    void alarmObject(const httplib::Request& request, const json& query, httplib::Response& response);
    std::string alarmAccessKeyId(long long accountId) const;
    std::string alarmObjectURL(long long accountId, const std::string& uuid) const;
    json alarmReplyItem(AlarmStore& alarms, long long accountId, json alarm) const;
    // A simulated device of the account raises an alarm: stored with its picture, and pushed.
    json raiseAlarm(long long accountId, const json& params);
    // Gives the seeded alarms their pictures' kinds.
    bool prepareAlarms(std::string* error);
    bool prepareDeviceService(std::string* error);
    // A device's stream password where the service knows it, and the connect info of one of its channels.
    std::string streamPassword(const std::string& serial);
    // The stream login the account is handed for the device: the owner's password to its owner, a login of the
    // share's own (for `purpose`, "view" or "localRecord") to a receiver, nothing to anyone else.
    std::string streamLogin(const DeviceRow& device, long long accountId, const char* purpose);
    // The user that goes with it: the one kept for the owner, else the device's own.
    std::string streamUser(const DeviceRow& device, long long accountId);
    json connectInfo(const DeviceRow& device, long long accountId, const char* purpose, int channel, long long stream);
    // The advertising list and the push service (ShellRoutes.cpp).
    void addShellRoutes();
    // The command relay of second-generation devices (RelayRoutes.cpp).
    void addRelayRoutes();
    void account(const std::string& method, const std::string& path, bool needsSession, Handler handler);
    void device(const std::string& method, const std::string& path, Handler handler);

    // Sessions and tokens.
    json issueSession(long long accountId, const std::string& terminalId);
    json authorize(Call& call);
    json login(Call& call);
    json renew(Call& call);

    // Verification codes: stored hashed; the last one sent to a receiver is kept in memory in test mode.
    // Sends are limited per receiver and per client (`client`: its address), refused with 2230 past that.
    std::string sendCode(const std::string& receiver, const std::string& type, const std::string& client);
    // Whether the code is the receiver's live one. Wrong codes count for the receiver and the client over all its
    // codes; too many lock that client's checks of the receiver for a while (Refusal 2230).
    bool checkCode(const std::string& receiver, const std::string& code, bool consume, const std::string& client);
    // After a code checked right: the code is replaced by a random confirmation (same lifetime, tries anew),
    // which the reset, the registration and the binding then take as the verification value.
    std::string confirmCode(const std::string& receiver);
    // Checks and spends a code sent to the account's own name, bound phone or bound mail.
    bool checkOwnCode(long long accountId, const std::string& code, const std::string& client);

    // Social identities that may sign in for a while: vouched for by WeChat's exchange (its secret checked)
    // or by a binding proven with the account's code, each to the client (its address) that asked. A sign-in
    // or a registration spends the ticket; another client's tickets are no proof.
    void grantSocial(const std::string& type, const std::string& openId, const std::string& client);
    bool hasSocialGrant(const std::string& type, const std::string& openId, const std::string& client);
    void spendSocialGrant(const std::string& type, const std::string& openId, const std::string& client);

    // Accounts.
    long long createAccount(const std::string& account, const std::string& password);
    bool setPassword(long long accountId, const std::string& password);
    std::optional<long long> accountId(const std::string& account);
    json userInfo(long long accountId);
    // What the service publishes (the app version, the agreement versions): the meta table's text under `key`,
    // `fallback` while none was set.
    std::string published(const std::string& key, const std::string& fallback);
    void deleteAccount(long long accountId);

    // Storage URLs, signed with the service's own key. What an account uploads is stored under a name inside
    // its own namespace, whatever name the client chose, and the account is handed URLs of those names only.
    std::string uploadURL(long long accountId, const std::string& name) const;
    std::string accountFileURL(long long accountId, const std::string& name) const;
    // The service's own files (the devices' pictures), outside every account's namespace.
    std::string downloadURL(const std::string& name) const;
    // Files an older store kept under the names the clients chose, copied into their accounts' namespaces.
    void migrateAccountFiles();
    std::string signature(const std::string& method, const std::string& name, const std::string& expires) const;
    void storage(const httplib::Request& request, httplib::Response& response);
    void webPage(const httplib::Request& request, httplib::Response& response);
    // The speed test file: its length and pace as "/__control/download_speed" set them (HomeRoutes.cpp).
    void speedTestFile(const httplib::Request& request, httplib::Response& response);
    json speedTestControl(const json& params);

    static json reply(long long code, const std::string& message, json data = nullptr);
    static json ok(json data = nullptr) { return reply(1000, "success", std::move(data)); }

    Store& _store;
    DeviceServer* _devices = nullptr;
    HTTPSServer* _server = nullptr;
    int _devicePort = 0;
    const Settings _settings;
    const bool _testMode;
    // Stream passwords of the devices a test stored through the control path (the store keeps only hashes).
    mutable std::mutex _addedPasswordsMutex;
    std::map<std::string, std::string> _addedPasswords;
    std::shared_ptr<WorldDevices> _world;
    std::string _baseURL;
    std::string _signingKey;
    AttemptLimits _loginFailures;        // by account id and client address
    AttemptLimits _codeSendsToReceiver;  // by receiver
    AttemptLimits _codeSendsFromClient;  // by client address
    AttemptLimits _codeFailures;         // by receiver and client address
    std::mutex _grantsMutex;
    // (type, open id, client address) -> until
    std::map<std::tuple<std::string, std::string, std::string>, double> _socialGrants;
    std::atomic<long long> _accessLifetime;
    std::atomic<long long> _refreshLifetime;
    // Cloud recordings' addresses: a minute to their first read (the pages read one at once), then good while
    // read and for ten minutes after each read (a paused player lets its stream go and reads again).
    std::atomic<long long> _recordAddressLifetime{60};
    std::atomic<long long> _recordAddressIdle{600};
    std::atomic<int> _connectionsOpened{0};
    // The speed test file: 64 MiB at 1 MiB/s, so that a check lasts its three seconds (0 bytes/s: no pace).
    std::atomic<long long> _speedFileBytes{64ll << 20};
    std::atomic<long long> _speedFileRate{1ll << 20};
    std::vector<std::string> _prefixes;
    std::map<std::pair<std::string, std::string>, Route> _accountRoutes;
    std::map<std::pair<std::string, std::string>, Route> _deviceRoutes;
    PushRelay _push;
    std::shared_ptr<DeviceServiceStore> _alarmTables;

    // Test mode only.
    std::mutex _controlMutex;
    // Test mode: the refusals scripted for the remote-operation paths (their last part), each with how many
    // requests it still answers (-1: until changed); under _controlMutex.
    std::map<std::string, std::pair<long long, int>> _remoteRefusals;
    // The scripted refusal of the path's next request, if any (RemoteOperationRoutes.cpp).
    std::optional<long long> takeRemoteRefusal(const std::string& path);
    std::vector<Forced> _forced;
    // Paths whose requests wait for their replies until released, each with how many wait now.
    struct Hold {
        std::string path;
        long long id = 0;
        int waiting = 0;
    };
    std::vector<Hold> _holds;
    long long _holdsMade = 0;
    std::condition_variable _holdsChanged;
    std::deque<std::pair<json, size_t>> _requests;  // each with its body's size
    size_t _recordBytes = 0;
    std::map<std::string, int> _connectionNumbers;
    int _connectionsNumbered = 0;
    std::map<std::string, std::string> _lastCodes;

    // The cloud recordings being read (deviceservice/PlaybackRoutes.cpp), last: its streams end first.
    std::unique_ptr<CloudStreams> _cloudStreams;
};

}  // namespace LocalCloud
