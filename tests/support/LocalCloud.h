#pragma once
// The local cloud service (tools/localcloud) for tests: each LocalCloud starts its own instance in test
// mode on a free port of 127.0.0.1, with its state, its test CA and its certificate in a new folder, and
// stops it when destroyed (the service also stops by itself when the test process goes away). The control
// calls go over HTTPS to the instance's control paths, verified with its CA like every other client.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Foundation/PlistValue.h"

namespace NimbravaTest {

// What the service answers, for the next `times` requests whose path ends with `path` (-1: until reset).
struct ForcedReply {
    std::string path;
    std::optional<long> code{};        // the reply's "code" (the rest of the normal reply kept); nothing: unchanged
    bool noCode = false;               // a reply without "code"
    int httpStatus = 0;                // an HTTP error status with an empty body instead of the reply
    std::optional<std::string> body{}; // this body, as is (content type text/plain), instead of the reply
    int delayMs = 0;                   // wait before answering
    bool drop = false;                 // close the connection without answering
    int times = 1;
};

// A simulated device to store (or replace) in the instance, owned by `account` (empty: the demo account).
struct SimulatedDevice {
    std::string serial;
    std::string password;
    std::string name;
    std::string deviceType = "IPC";
    std::string accessProtocol = "REDERIRE1";
    std::string user = "admin";
    int channels = 1;
    bool online = true;
    std::string account;
    std::string ip;  // the address it answers to in a hello without serial (unique among the devices)
};

// A device of the simulated world that no account holds yet, which an account can add (by its serial, its
// label's verification code or, on a LAN, after activation).
struct WorldDevice {
    std::string serial;
    std::string accessProtocol = "PUBLICCLOUD";
    std::string deviceType = "IPC";
    int channels = 1;
    std::string state = "ONLINE";  // "ONLINE", "OFFLINE" or "UNREGISTERED"
    std::string verificationCode;  // empty: none
    std::string password;          // its own, 8 or more characters when activated
    bool activated = true;
    long long ct = 0;
    std::string name;
    std::string ip;
    std::string wifi;
};

// How the world's devices on one Wi-Fi network answer a LAN search and an activation.
struct LanScript {
    std::string wifi{};
    bool silent = false;      // no search reply: the phone's time-out ends the search
    bool duplicates = false;  // every record twice
    int replies = 1;          // the records spread over this many replies
    int repeats = 0;          // then those replies again this many times (at most 5000)
    bool malformed = false;   // a reply that is not JSON and a record without "sn" first
    std::string activation{};  // "" answers; "refuse", "silent", "foreign" (a success naming another serial)
};

// Faults of one simulated device; setting them replaces the earlier ones and starts its connection count anew.
struct DeviceFaults {
    bool offline = false;
    bool wrongPassword = false;
    std::optional<int> refuseAfter{};         // connections taken before it refuses the rest
    std::optional<int> dropAfterFrames{};     // video frames sent before it closes a stream (a broken stream)
    bool timeout = false;                     // reads the hello and auth and never answers
    std::optional<int> endAfterFrames{};      // video frames sent before it ends a stream ({"event": "end"}, close)
    std::optional<int> slowBytesPerSecond{};  // the most it writes a second on a stream after the result (1 or more)
    bool encrypted = false;                   // tells the stream is encrypted before the first video frame
    bool basicInfo = false;                   // asks for the phone's basic information before the first frame
    std::optional<int> reconnectAfterFrames{};  // video frames sent before it asks for a new connection and closes
    bool refuseTalk = false;                  // refuses talk audio instead of playing it back
    bool silentTalk = false;                  // takes talk audio and never answers it
    std::optional<int> stallAfterFrames{};    // video frames sent before it goes silent, the connection kept open
    // Its recordings.
    std::optional<int> spanEndAfterFrames{};  // a playback of a span ends after N pictures
    std::optional<int> failTransfersAfter{};  // a download or picture transfer fails after N pictures or chunks
    bool shortTotal = false;                  // a download announces half its pictures (its progress passes 100)
    bool missingFiles = false;                // every listed file is gone when asked for
    std::string listReply{};                  // "empty", "not_object", "no_file_path" or "day_before"
    std::optional<int> listErrorcode{};       // list and month replies with this errorcode and nothing else
    std::string dataReply{};                  // first generation: "empty_msg" (answers without items) or "silent"
};

// A change of one channel's recordings (channel 0 on; times are seconds since 1970).
struct RecordingChange {
    std::string serial;
    int channel = 0;
    std::string action;  // "add" (a file of `type` over [start, end)), "remove", "type" (retype what overlaps)
    long long start = 0;
    long long end = 0;
    std::string type = "normal";
};

// An alarm a simulated device raises (its owner's account; empty: the demo account).
struct RaisedAlarm {
    std::string serial;
    int channel = 0;
    std::string category = "MOTION_DETECTION";
    std::string type{};          // empty: the category's own type ("DEVICE_OFFLINE" for "DEVICE_ALARM")
    int duration = 30;           // seconds of clip
    std::string picture{};       // "encrypted", "base64", "none", "device"; empty: what the device implies
    std::string account{};
    long age = 0;                // seconds before the service's now (a past alarm, its clip left unrecorded)
};

// A personal message to store for an account (the control call "/__control/personal_messages").
struct PersonalMessage {
    std::string content;             // "msgContent"
    std::string createTime{};        // "yyyy-MM-dd HH:mm:ss" (any text is kept as is); empty: now
    bool unread = true;              // "readStatus" "UNREAD", else "READ"
    std::string shareDetail{};       // the share as JSON text (see LocalCloud::shareDetail); empty: none
    std::string account{};           // empty: the demo account
};

// An account's four push switches (the service's "alarmSwitch", "userSwitch", "noticeSwitch", "offlineSwitch").
struct PushSwitches {
    bool alarm = true;
    bool user = true;
    bool notice = true;
    bool offline = true;
    bool operator==(const PushSwitches&) const = default;
};

class LocalCloud {
public:
    LocalCloud() : LocalCloud(true) {}
    // Without test mode the instance serves as `scripts/run` starts it: no control paths, no request record.
    // With a home, it runs in that folder (kept afterwards, for another start in it) instead of a new one.
    explicit LocalCloud(bool testMode, const std::string& home = {});
    ~LocalCloud();
    LocalCloud(const LocalCloud&) = delete;
    LocalCloud& operator=(const LocalCloud&) = delete;

    int port() const { return _port; }
    // The loopback TCP port of its simulated devices' streams.
    int devicePort() const { return _devicePort; }
    // "https://localhost:<port>": the account, device and web hosts of this instance.
    std::string baseURL() const;
    // The PEM file of the CA that signed the instance's certificate (for "localhost").
    std::string caFile() const;
    // The instance's own folder.
    const std::string& home() const { return _home; }
    // Its identifiers and demo account, as its settings file holds them.
    std::string realm() const;
    std::string tenantId() const;
    std::string clientId() const;
    std::string demoAccount() const;
    std::string demoPassword() const;
    // The WeChat application whose sign-in codes its exchange takes ("/sns/oauth2/access_token").
    std::string wechatAppId() const;
    std::string wechatAppSecret() const;
    // The serials of the demo account's simulated devices, and the password of one (empty for another serial).
    std::vector<std::string> demoDeviceSerials() const;
    std::string demoDevicePassword(const std::string& serial) const;
    void addDevice(const SimulatedDevice& device);
    // Places (or replaces) a device of the world that no account holds (the control call "/__control/world_device").
    void addWorldDevice(const WorldDevice& device);
    // A world camera in set-up mode is told a network's name and password, as its hotspot, a QR code or a sound
    // wave tells it: true when it takes them and joins (ONLINE after its scripted number of protocol queries).
    bool tellWorldCamera(const std::string& serial, const std::string& network, const std::string& password);
    // A world camera's lens reads the QR text (the provisioning code read off the phone's screen): true when it
    // names a network of the world with its right password, which the camera then joins.
    bool showToWorldCamera(const std::string& serial, const std::string& code);
    // How many protocol queries of the service a joining camera takes before it is ONLINE (2 unless set).
    void setWorldJoinAfter(const std::string& serial, int queries);
    void setDeviceFaults(const std::string& serial, const DeviceFaults& faults);
    // Replaces the network's script (a default one: answers as the world stands).
    void setLanScript(const LanScript& script);
    // One channel's state: an offline channel of an online device answers result 5. Storing the device again
    // brings all its channels back online.
    void setChannelOnline(const std::string& serial, int channel, bool online);
    // What a simulated device keeps or tells of itself under `key` for one channel (0 on; -1 the whole device),
    // as the device commands read it ("hwinfo" on -1: members of the hardware information).
    void setDeviceSetting(const std::string& serial, int channel, const std::string& key, const PlistValue& value);
    // What the device keeps under `key` now (a head's position: "ptz_pan", "ptz_tilt"); null when nothing.
    PlistValue deviceSetting(const std::string& serial, int channel, const std::string& key) const;
    // The channel's recordings as a test needs them, and whether it goes on recording by its schedule.
    void changeRecordings(const RecordingChange& change);
    void setRecording(const std::string& serial, int channel, bool on);

    // The device snapshots its picture, the service stores it (encrypted under a fresh key and IV when so) with
    // the message and pushes the alarm to the account's phone. {"id", "alarmUuid", "pushed"}.
    PlistValue raiseAlarm(const RaisedAlarm& alarm);

    void force(const ForcedReply& reply);
    // From now on every request whose path ends with `path` is recorded on arrival and then waits for its reply
    // until release(path) or reset() (a minute at the most): a reply held for as long as the test needs it.
    void hold(const std::string& path);
    // Lets the requests held by hold(path) be answered, and the path's next ones at once; how many were waiting.
    int release(const std::string& path);
    // Forgets forced replies, holds (releasing what they hold) and the request record.
    void reset();
    // Every request received since start or reset, oldest first: [{"method", "path", "query", "headers" {name:
    // value}, "body" (JSON when it parses, else text), "connection" (a number per TCP connection)}].
    PlistValue requests() const;
    // TCP connections accepted since start.
    int connectionsOpened() const;
    // Lifetimes of the tokens it issues from now on, in seconds.
    void setTokenLifetimes(long accessSeconds, long refreshSeconds);
    // How long a cloud recording's address the service mints from now on waits for its first read, in seconds
    // (0: expired at once); once read it lives while read and for the idle time after.
    void setRecordAddressLifetime(long seconds);
    // Every access token issued so far counts as expired (2301).
    void expireTokens();
    // How many password hashes may wait for a core before the rest are refused at once (HTTP 503).
    void setHashingQueueLimit(int limit);
    // Kills the instance at once (SIGKILL), as a crash would.
    void kill();
    // The last verification code the instance sent to `receiver` (empty when none).
    std::string verifyCode(const std::string& receiver) const;
    // Creates the account, or gives an existing one this password.
    void setAccount(const std::string& account, const std::string& password);
    // What the service publishes from now on: the app version reply ("appVersion", "appLink", "appNotes",
    // "appForced" "YES"/"NO", "appSize"), the agreement versions ("agreementVersion", "privacyVersion") and
    // the links' expiry: "agreementLinkLifetime" (seconds, default 3600) after "agreementLinkNow" (Unix
    // seconds; the service's clock when unset), or no links at all with "agreementLinksNull" "YES".
    void setPublished(const PlistValue& values);
    // An account's state (empty account: the demo account): "multiBind" (bool), "frequency" (integer),
    // "agreementVersion", "privacyVersion" (accepted), "phone".
    void setAccountState(const PlistValue& values, const std::string& account = {});
    // Creates (or gives this password to) an account whose bound phone is `phone`: shares are offered by phone.
    void setPhoneAccount(const std::string& account, const std::string& password, const std::string& phone);
    // Shares. A share made directly, of the device to the receiving account (its name, not its phone), in the
    // state given ("INIT", "ACCEPT", "IGNORE", "AUTO_CANCEL", "SHARE_CANCEL", "SHARED_CANCEL"), with the set
    // (empty: live view only); its number. No message and no push is sent for it.
    std::string addShare(const std::string& serial, const std::string& receiver, const std::string& status = "ACCEPT",
                         const PlistValue& permission = PlistValue());
    // Changes a share ("/__control/share"): {"shareStatus"}, {"ageSeconds": made that long before now (past 48 h
    // an offer times out at the next share request)}, {"createTime": ms since 1970}; the share's record as a
    // personal message's "shareDetail" carries it.
    PlistValue setShare(const std::string& shareNumber, const PlistValue& changes);
    void setShareStatus(const std::string& shareNumber, const std::string& status);
    void setShareAge(const std::string& shareNumber, long seconds);
    // Personal messages ("/__control/personal_messages"). Adds one, with no push: its "id". The list pages
    // show an account's messages newest first by "createTime", then by id, so messages added oldest first page
    // as they would arrive.
    long long addPersonalMessage(const PersonalMessage& message);
    // Adds several at once (oldest first is the usual order): their ids, in the same order.
    std::vector<long long> addPersonalMessages(const std::vector<PersonalMessage>& messages);
    // Deletes every personal message of the account (empty: the demo account), the seeded ones included.
    void clearPersonalMessages(const std::string& account = {});
    // What the service holds for the account, all of it, in the list's order: [{"id", "msgContent",
    // "createTime", "readStatus", "shareDetail", "msgUuid"}] (what "personal_msg/list" pages through).
    PlistValue personalMessages(const std::string& account = {}) const;
    // A share's record as JSON text, as a personal message's "shareDetail" carries it (see setShare); with
    // `status` the same record as if the share were in that state (the share itself unchanged).
    std::string shareDetail(const std::string& shareNumber, const std::string& status = {});
    // The account's push switches ("/__control/push_switches"; empty account: the demo account); all on until
    // the account or a test changes one. A switch off holds back those pushes, never the messages.
    PushSwitches pushSwitches(const std::string& account = {}) const;
    void setPushSwitches(const PushSwitches& switches, const std::string& account = {});
    // The account's open to-dos are its offers in "INIT": make them with addShare(serial, account, "INIT").

    // Remote operation ("/__control/remote_operation"; an empty account is the demo account). A one-time code
    // of the owner's devices (each must be the owner's), as "request_remote_operations" answers it, valid
    // `lifetime` seconds (0: a day): {"operationCode", "expiredTime"}.
    PlistValue requestRemoteOffer(const std::string& ownerAccount, const std::vector<std::string>& serials,
                                  long lifetime = 0);
    // Its code alone.
    std::string requestRemoteCode(const std::string& ownerAccount, const std::vector<std::string>& serials,
                                  long lifetime = 0);
    // A code of the owner's devices accepted at once by the installer, who then lists them and previews them
    // with the grant's own login; the code.
    std::string grantRemoteOperation(const std::string& ownerAccount, const std::string& installerAccount,
                                     const std::vector<std::string>& serials);
    // The code and every grant made with it end now (its time is up): the code answers 3059, the grant's
    // login and streams stop.
    void expireRemoteCode(const std::string& code);
    // The next `times` requests (-1: every) of a remote-operation path, named by its last part
    // ("support_remote_list", "request_remote_operations", "accept_remote_operations",
    // "remote_operations_list"), answer `code` without doing anything; code 0 ends the script.
    void scriptRemoteRefusal(const std::string& path, long code, int times = 1);
    // The installer's grants in force: [{"deviceSn", "ownerAccount", "expiredTime"}], oldest first.
    PlistValue remoteGrants(const std::string& installerAccount = {}) const;
    // The owner's codes not yet accepted nor expired: [{"serials", "expiredTime"}], oldest first (never the code).
    PlistValue remoteOffers(const std::string& ownerAccount = {}) const;
    // Contractor mode of the account on or off (what "/v1/ums/engineer/switch" sets; on makes it an engineer).
    void setContractorMode(bool on, const std::string& account = {});
    // The account that owns the cameras and recorder offered to the demo account for remote operation:
    // "NBV720000072" (first generation), "NBV500000005" (second), "NBV550000055" (cloud), "NBV730000073" (a
    // four-channel first-generation recorder).
    static std::string remoteOwnerAccount() { return "owner@nimbrava.local"; }

    // The service centre's list ("/__control/service_centre"): the reply's data for the application type from
    // now on, as given (any JSON, an array or a text included), until clearServiceCentre; either answers the
    // download addresses of the drawn entry icons {"chat", "feedback", "remote", "web", "search", "wifi"}.
    PlistValue setServiceCentre(const PlistValue& data, const std::string& appType = "IOS");
    // The service's own entries again.
    PlistValue clearServiceCentre(const std::string& appType = "IOS");

    // A new login code as another terminal would show it ("QRCODELOGIN_..."), valid `lifetime` seconds.
    std::string makeLoginCode(long lifetime = 120);
    // "waiting", "scanned", "confirmed" or "refused"; empty for an unknown code.
    std::string loginCodeState(const std::string& code) const;
    // The instance's process id (0 once it was stopped or killed).
    int pid() const { return _pid; }

    // Cloud-storage orders. The payment provider's notice ("/pay/notify") for the order, with a fresh payment
    // text of it as the provider would hold it, and the payment's result ("9000" paid, "6001" cancelled):
    // the notice's data {"orderNumber", "orderStatus"}; throws when the service refuses the notice.
    PlistValue payOrder(const std::string& orderNumber, const std::string& resultStatus = "9000");
    // The notice for a payment text as given (forged, altered, stale): the whole reply {"code", "msg", "data"}.
    PlistValue notifyPayment(const std::string& prepayInfo, const std::string& resultStatus = "9000") const;
    // Changes an order on the service's clock: {"ageSeconds": its creation that long before now (past 72 h a
    // waiting order is cancelled)}, {"createTime": the text the replies show, any text}, {"status"},
    // {"updateTime"}; several at once.
    void setOrder(const std::string& orderNumber, const PlistValue& changes);
    void setOrderCreateTime(const std::string& orderNumber, const std::string& createTime);
    void setOrderStatus(const std::string& orderNumber, const std::string& status);
    // Makes `count` waiting orders of the package (0: the first on sale) for the channel at once (account
    // empty: the demo account); their numbers, oldest first.
    std::vector<std::string> addOrders(int count, const std::string& serial, int channel = 0, long long packageId = 0,
                                       const std::string& account = {});

    // The account's company certification status as "/v1/ums/enterprise/get" reports it (1 certified, 2 under
    // review, 3 frozen, 4 failed, any other number as is; 0 removes the record): without a record a made-up
    // company without licence picture is stored ("enterpriseStatus" of setAccountState).
    void setCertificationStatus(long long status, const std::string& account = {});

    // The Wi-Fi check's test file ("/__control/download_speed"): its length and pace (bytes per second, 0: as
    // fast as it goes) for the reads that begin from now on; its address. The service's own: 64 MiB at 1 MiB/s.
    std::string setSpeedTestFile(long long bytes, long long bytesPerSecond);

    // How one world device answers an activation ("/__control/lan_device"): "" as the world stands, "silent",
    // "late" (held until the next activation on its network, then first there), "duplicate", "foreign" (a
    // success naming another serial); an errorcode refuses with it. Factory-fresh cameras placed on the network
    // at once ("/__control/lan_crowd"), with addresses of their own.
    void setLanDeviceAnswer(const std::string& serial, const std::string& answer, std::optional<int> errorcode = {});
    void placeFreshLanDevices(const std::string& wifi, const std::vector<std::string>& serials);

private:
    PlistValue control(const std::string& method, const std::string& path, const PlistValue& body) const;
    // One request to the instance: its HTTP status and its body as JSON (null when it is not JSON).
    std::pair<long, PlistValue> post(const std::string& method, const std::string& path, const PlistValue& body) const;
    struct ControlConnection;
    std::unique_ptr<ControlConnection> _connection;
    bool _ownsHome = true;
    std::string _home;
    PlistValue _settings;
    int _port = 0;
    int _devicePort = 0;
    int _pid = 0;
};

}  // namespace NimbravaTest
