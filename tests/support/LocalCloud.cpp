/*
 * Runs the local cloud service as a child process and steers it from tests over HTTPS. The
 * constructor forks, reads two announcement lines to learn the ports, then loads settings.json
 * from the home folder, and the plain accessors answer from that one reading. The other calls
 * mostly build a JSON body and pass it to control(), which insists on success and returns the
 * reply's data; control() in turn uses post(), where a mutex lets one request at a time use a kept
 * curl handle. The destructor stops the child before it removes a folder the object made itself.
 */
#include "support/LocalCloud.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "Foundation/PlistJSON.h"
#include "support/TestSupport.h"

namespace NimbravaTest {

namespace {

// A text as one query value.
std::string escaped(const std::string& text) {
    // Curl allocates the escaped text, so it is copied before curl_free. An ampersand becomes %26
    // and a space %20, which keeps a value from breaking up the query; a failed escape gives an
    // empty text.
    CURL* escaper = curl_easy_init();
    char* done = curl_easy_escape(escaper, text.c_str(), int(text.size()));
    const std::string query = done ? done : "";
    curl_free(done);
    curl_easy_cleanup(escaper);
    return query;
}

// A first start makes a CA, a certificate and the demo account's password hash.
constexpr int kStartTimeoutMs = 60'000;
// Limits one whole request, connecting included. post() sets it anew each time because it resets
// the handle.
constexpr long kControlTimeoutMs = 30'000;

std::string newHome() {
    const char* testHome = std::getenv("NIMBRAVA_HOME");
    // An unset and an empty NIMBRAVA_HOME both fall back to the system's temporary folder. That
    // temporary path lives until the end of the full expression, so its c_str() is still valid
    // when the string copies it.
    std::string pattern = std::string(testHome && *testHome ? testHome : std::filesystem::temp_directory_path().c_str()) +
                          "/localcloud-XXXXXX";
    // mkdtemp replaces the six X in place and creates the folder, so pattern holds the real path
    // afterwards.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("LocalCloud: cannot make its folder");
    return pattern;
}

// Reads `count` lines from the descriptor within the time-out; those read so far when it ends early.
std::vector<std::string> readLines(int fd, size_t count, int timeoutMs) {
    std::string text;
    // One deadline covers all the reads. Each poll gets only the time that is left, so output
    // arriving in small pieces cannot stretch the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    const auto lines = [&text] { return size_t(std::count(text.begin(), text.end(), '\n')); };
    while (lines() < count) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd poller{fd, POLLIN, 0};
        // A time-out and a poll error both end the reading; the caller tells from the number of
        // lines that something is missing.
        if (::poll(&poller, 1, int(left.count())) <= 0) break;
        char buffer[256];
        const ssize_t read = ::read(fd, buffer, sizeof buffer);
        // Zero is end of file: the writer has gone, and waiting longer would bring nothing.
        if (read <= 0) break;
        text.append(buffer, size_t(read));
    }
    std::vector<std::string> result;
    size_t start = 0;
    // Text after the wanted lines is dropped, but an unfinished last line is kept so that it can
    // appear in an error message. With count 2, "a\nb" gives "a" and "b".
    while (result.size() < count && start < text.size()) {
        const size_t end = text.find('\n', start);
        result.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return result;
}

// The write callback for curl, which may call it several times for one reply, hence the append.
// Returning fewer bytes than were given would make curl abort the transfer.
size_t collect(char* data, size_t size, size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

// Waits for the child, bounded; kills it when it does not go.
void reap(int pid, int signal) {
    ::kill(pid, signal);
    // 500 rounds of 10 ms give the child about 5 seconds to go before it is killed outright.
    // Collecting it with waitpid also keeps it from staying behind as a zombie.
    for (int i = 0; i < 500; ++i) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

}  // namespace

// One kept connection for the control calls, verified with the instance's CA.
struct LocalCloud::ControlConnection {
    // Held for a whole request, since a curl handle must not be used by two threads at once.
    std::mutex mutex;
    // Made by the first post() and then kept, so that later calls can reuse its open connection.
    CURL* curl = nullptr;
    ~ControlConnection() {
        if (curl) curl_easy_cleanup(curl);
    }
};

LocalCloud::LocalCloud(bool testMode, const std::string& home) : _home(home.empty() ? newHome() : home) {
    // Only a folder made here is removed by the destructor; a home passed in stays, with its
    // contents, for another instance to start on.
    _ownsHome = home.empty();
    _connection = std::make_unique<ControlConnection>();
    int output[2];
    // Close-on-exec drops both pipe ends in the started program. The copy that dup2 puts on
    // standard output does not inherit the flag, so that is the one end the service keeps.
    if (::pipe2(output, O_CLOEXEC) != 0) throw std::runtime_error("LocalCloud: no pipe");
    // Taken before the fork, because getpid() in the child would give the child's own number.
    const std::string parent = std::to_string(getpid());
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("LocalCloud: cannot fork");
    // Both ports are passed as 0, so the real numbers are known only from what the service prints.
    // Without test mode the first null pointer already ends the argument list.
    if (pid == 0) {
        ::dup2(output[1], STDOUT_FILENO);
        ::setenv("NIMBRAVA_LOCALCLOUD_PARENT", parent.c_str(), 1);
        ::execl(NIMBRAVA_LOCALCLOUD_PROGRAM, NIMBRAVA_LOCALCLOUD_PROGRAM, "--port", "0", "--device-port", "0", "--home",
                _home.c_str(),
                testMode ? "--test-mode" : static_cast<char*>(nullptr), static_cast<char*>(nullptr));
        // Reached only when exec failed. _exit leaves out the exit handlers and buffered output
        // inherited from the parent, which then finds the pipe closed without any lines.
        _exit(127);
    }
    _pid = pid;
    ::close(output[1]);
    // The parent has closed its own write end, so a child that dies early shows up here as end of
    // file instead of using up the whole minute.
    const auto lines = readLines(output[0], 2, kStartTimeoutMs);
    ::close(output[0]);
    static const std::string kListening = "localcloud listening on ";
    static const std::string kDevices = "localcloud devices on ";
    const std::string line = lines.empty() ? std::string() : lines[0];
    const std::string deviceLine = lines.size() < 2 ? std::string() : lines[1];
    // Both announcements must be there, in this order; rfind with position 0 tests for a prefix.
    if (line.rfind(kListening, 0) != 0 || deviceLine.rfind(kDevices, 0) != 0) {
        // The destructor does not run for a constructor that throws, so the child is stopped and
        // collected here.
        reap(_pid, SIGKILL);
        _pid = 0;
        throw std::runtime_error("LocalCloud: the service did not start (it said \"" + line + "\" \"" + deviceLine + "\")");
    }
    // The number starts right after the prefix, and atoi stops at the first character that is not
    // a digit: "localcloud listening on 8443" gives 8443.
    _port = std::atoi(line.c_str() + kListening.size());
    _devicePort = std::atoi(deviceLine.c_str() + kDevices.size());
    // Read once, after the service has announced itself. Changes made to the file later are not
    // seen by the accessors.
    auto settings = PlistValueFromJSONText(readFile(_home + "/settings.json"));
    if (!settings || !settings->isDictionary()) throw std::runtime_error("LocalCloud: unreadable settings file");
    _settings = *settings;
}

LocalCloud::~LocalCloud() {
    // Skipped after kill(), which has already collected the child and set the number to 0. The
    // service goes before its folder does, so it is not writing there during the removal.
    if (_pid > 0) reap(_pid, SIGTERM);
    _connection.reset();
    // With an error code remove_all reports a failure instead of throwing, which a destructor must
    // not do.
    std::error_code error;
    if (_ownsHome) std::filesystem::remove_all(_home, error);
}

std::string LocalCloud::baseURL() const { return "https://localhost:" + std::to_string(_port); }
std::string LocalCloud::caFile() const { return _home + "/ca.pem"; }
std::string LocalCloud::realm() const { return _settings["realm"].stringValue(); }
std::string LocalCloud::tenantId() const { return _settings["tenantId"].stringValue(); }
std::string LocalCloud::clientId() const { return _settings["clientId"].stringValue(); }
std::string LocalCloud::demoAccount() const { return _settings["demoAccount"].stringValue(); }
std::string LocalCloud::demoPassword() const { return _settings["demoPassword"].stringValue(); }
std::string LocalCloud::wechatAppId() const { return _settings["wechatAppId"].stringValue(); }
std::string LocalCloud::wechatAppSecret() const { return _settings["wechatAppSecret"].stringValue(); }

// Returns the HTTP status and the parsed body without judging either; it throws only when there is
// no handle or the transfer itself fails. Callers that need a successful answer use control().
std::pair<long, PlistValue> LocalCloud::post(const std::string& method, const std::string& path,
                                             const PlistValue& body) const {
    std::lock_guard lock(_connection->mutex);
    CURL*& curl = _connection->curl;
    if (!curl) curl = curl_easy_init();
    if (!curl) throw std::runtime_error("LocalCloud: no curl handle");
    // Clears the options of the previous call, such as its verb and body, but keeps the open
    // connections.
    curl_easy_reset(curl);
    const std::string url = baseURL() + path;
    std::string reply;
    // A body that cannot be written as JSON goes out as an empty object; a GET sends none at all.
    const std::string text = method == "GET" ? std::string() : PlistValueToJSONText(body).value_or("{}");
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_CAINFO, caFile().c_str());
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, kControlTimeoutMs);
    // Stops curl from using signals for its time-outs, which do not go well with several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
    if (method != "GET") {
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
        // Curl keeps only the pointer, so text has to outlive the transfer. The same holds for
        // headers, url and reply.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, text.c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, long(text.size()));
    }
    const CURLcode result = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    // Freed before the result is checked, so the list is released on the throwing path as well.
    curl_slist_free_all(headers);
    if (result != CURLE_OK)
        throw std::runtime_error("LocalCloud: " + path + ": " + curl_easy_strerror(result));
    const auto parsed = PlistValueFromJSONText(reply);
    // A reply that is not JSON still hands over its status, with an empty value for the body.
    if (!parsed) return {status, PlistValue()};
    return {status, *parsed};
}

PlistValue LocalCloud::control(const std::string& method, const std::string& path, const PlistValue& body) const {
    const auto [status, parsed] = post(method, path, body);
    // Both layers must agree: a reply with status 200 but another code in its body throws just as
    // a 404 does. The message carries the whole reply, so a failed test shows what the service
    // said.
    if (status != 200 || parsed["code"].integerValue() != 1000)
        throw std::runtime_error("LocalCloud: " + path + " answered " + std::to_string(status) + " " +
                                 PlistValueToJSONText(parsed).value_or("(no JSON)"));
    return parsed["data"];
}

std::vector<std::string> LocalCloud::demoDeviceSerials() const {
    std::vector<std::string> serials;
    const PlistValue passwords = _settings["demoDevicePasswords"];
    // Settings without this dictionary give an empty list rather than an error.
    if (passwords.isDictionary())
        for (const auto& [serial, password] : passwords.dictionaryValue()) serials.push_back(serial);
    return serials;
}

std::string LocalCloud::demoDevicePassword(const std::string& serial) const {
    return _settings["demoDevicePasswords"][serial].stringValue();
}

void LocalCloud::addDevice(const SimulatedDevice& device) {
    PlistValue body;
    body["serial"] = device.serial;
    body["password"] = device.password;
    body["name"] = device.name;
    body["deviceType"] = device.deviceType;
    body["accessProtocol"] = device.accessProtocol;
    body["user"] = device.user;
    body["channels"] = device.channels;
    body["online"] = device.online;
    // An empty account or ip is left out of the body, not sent as an empty text.
    if (!device.account.empty()) body["account"] = device.account;
    if (!device.ip.empty()) body["ip"] = device.ip;
    control("POST", "/__control/device", body);
}

// Unlike addDevice(), this sends every field, empty ones included.
void LocalCloud::addWorldDevice(const WorldDevice& device) {
    PlistValue body;
    body["serial"] = device.serial;
    body["accessProtocol"] = device.accessProtocol;
    body["deviceType"] = device.deviceType;
    body["channels"] = device.channels;
    body["state"] = device.state;
    body["verificationCode"] = device.verificationCode;
    body["password"] = device.password;
    body["activated"] = device.activated;
    body["ct"] = device.ct;
    body["name"] = device.name;
    body["ip"] = device.ip;
    body["wifi"] = device.wifi;
    control("POST", "/__control/world_device", body);
}

// Shares its path with showToWorldCamera() and setWorldJoinAfter(); the keys in the body tell the
// three apart, here a network name and password.
bool LocalCloud::tellWorldCamera(const std::string& serial, const std::string& network, const std::string& password) {
    PlistValue body;
    body["serial"] = serial;
    body["name"] = network;
    body["password"] = password;
    const PlistValue reply = control("POST", "/__control/world_join", body);
    // True only for a real boolean true in the reply; a missing or differently typed field counts
    // as not joining.
    return reply["joining"].isBool() && reply["joining"].boolValue();
}

bool LocalCloud::showToWorldCamera(const std::string& serial, const std::string& code) {
    PlistValue body;
    body["serial"] = serial;
    body["code"] = code;
    const PlistValue reply = control("POST", "/__control/world_join", body);
    return reply["joining"].isBool() && reply["joining"].boolValue();
}

// Sends joinAfter without a network or a code, and ignores the reply beyond the check in
// control().
void LocalCloud::setWorldJoinAfter(const std::string& serial, int queries) {
    PlistValue body;
    body["serial"] = serial;
    body["joinAfter"] = queries;
    control("POST", "/__control/world_join", body);
}

// Every field goes out on each call, so a script always states all its values, including those the
// caller left at their defaults.
void LocalCloud::setLanScript(const LanScript& script) {
    PlistValue body;
    body["wifi"] = script.wifi;
    body["silent"] = script.silent;
    body["duplicates"] = script.duplicates;
    body["replies"] = script.replies;
    body["repeats"] = script.repeats;
    body["malformed"] = script.malformed;
    body["activation"] = script.activation;
    control("POST", "/__control/lan_script", body);
}

void LocalCloud::setDeviceFaults(const std::string& serial, const DeviceFaults& faults) {
    PlistValue body;
    body["serial"] = serial;
    body["offline"] = faults.offline;
    body["wrongPassword"] = faults.wrongPassword;
    // The optional faults are tested for presence, not for value: a refuseAfter of 0 is sent, an
    // unset one is left out. The plain flags are sent either way.
    if (faults.refuseAfter) body["refuseAfter"] = *faults.refuseAfter;
    if (faults.dropAfterFrames) body["dropAfterFrames"] = *faults.dropAfterFrames;
    body["timeout"] = faults.timeout;
    if (faults.endAfterFrames) body["endAfterFrames"] = *faults.endAfterFrames;
    if (faults.slowBytesPerSecond) body["slowBytesPerSecond"] = *faults.slowBytesPerSecond;
    body["encrypted"] = faults.encrypted;
    body["basicInfo"] = faults.basicInfo;
    if (faults.reconnectAfterFrames) body["reconnectAfterFrames"] = *faults.reconnectAfterFrames;
    body["refuseTalk"] = faults.refuseTalk;
    body["silentTalk"] = faults.silentTalk;
    if (faults.stallAfterFrames) body["stallAfterFrames"] = *faults.stallAfterFrames;
    if (faults.spanEndAfterFrames) body["spanEndAfterFrames"] = *faults.spanEndAfterFrames;
    if (faults.failTransfersAfter) body["failTransfersAfter"] = *faults.failTransfersAfter;
    body["shortTotal"] = faults.shortTotal;
    body["missingFiles"] = faults.missingFiles;
    if (!faults.listReply.empty()) body["listReply"] = faults.listReply;
    if (faults.listErrorcode) body["listErrorcode"] = *faults.listErrorcode;
    if (!faults.dataReply.empty()) body["dataReply"] = faults.dataReply;
    control("POST", "/__control/device_fault", body);
}

// The action comes from the caller and travels with the span and type. setRecording() uses the
// same path with the fixed action "recording" and an on flag instead.
void LocalCloud::changeRecordings(const RecordingChange& change) {
    control("POST", "/__control/device_recordings",
            PlistValue::dictionary({{"serial", change.serial}, {"channel", change.channel}, {"action", change.action},
                                    {"start", change.start}, {"end", change.end}, {"type", change.type}}));
}

PlistValue LocalCloud::raiseAlarm(const RaisedAlarm& alarm) {
    return control("POST", "/__control/raise_alarm",
                   PlistValue::dictionary({{"deviceSn", alarm.serial},
                                           {"channelId", alarm.channel},
                                           {"alarmCategory", alarm.category},
                                           {"alarmType", alarm.type},
                                           {"duration", alarm.duration},
                                           {"picture", alarm.picture},
                                           {"account", alarm.account},
                                           {"age", static_cast<long long>(alarm.age)}}));
}

void LocalCloud::setRecording(const std::string& serial, int channel, bool on) {
    control("POST", "/__control/device_recordings",
            PlistValue::dictionary({{"serial", serial}, {"channel", channel}, {"action", "recording"}, {"on", on}}));
}

void LocalCloud::setChannelOnline(const std::string& serial, int channel, bool online) {
    control("POST", "/__control/device_channel",
            PlistValue::dictionary({{"serial", serial}, {"channel", channel}, {"online", online}}));
}

void LocalCloud::setDeviceSetting(const std::string& serial, int channel, const std::string& key,
                                  const PlistValue& value) {
    control("POST", "/__control/device_setting",
            PlistValue::dictionary({{"serial", serial}, {"channel", channel}, {"key", key}, {"value", value}}));
}

PlistValue LocalCloud::deviceSetting(const std::string& serial, int channel, const std::string& key) const {
    // Serial and key are escaped because they stand in the URL; the channel is a number and needs
    // no escaping. The empty value is only a placeholder, as post() sends no body with a GET.
    return control("GET", "/__control/device_setting?serial=" + escaped(serial) + "&channel=" + std::to_string(channel) +
                              "&key=" + escaped(key),
                   PlistValue())["value"];
}

void LocalCloud::force(const ForcedReply& reply) {
    PlistValue body;
    body["path"] = reply.path;
    // An optional code is sent even when it is 0, whereas httpStatus and delayMs are plain numbers
    // for which 0 means not given.
    if (reply.code) body["code"] = *reply.code;
    if (reply.noCode) body["noCode"] = true;
    if (reply.httpStatus) body["httpStatus"] = reply.httpStatus;
    if (reply.body) body["body"] = *reply.body;
    if (reply.delayMs) body["delayMs"] = reply.delayMs;
    if (reply.drop) body["drop"] = true;
    body["times"] = reply.times;
    control("POST", "/__control/force", body);
}

void LocalCloud::hold(const std::string& path) { control("POST", "/__control/hold", PlistValue::dictionary({{"path", path}})); }

int LocalCloud::release(const std::string& path) {
    return control("POST", "/__control/release", PlistValue::dictionary({{"path", path}}))["released"].intValue();
}

void LocalCloud::reset() { control("POST", "/__control/reset", PlistValue::dictionary()); }

PlistValue LocalCloud::requests() const { return control("GET", "/__control/requests", PlistValue()); }

int LocalCloud::connectionsOpened() const {
    return control("GET", "/__control/connections", PlistValue())["opened"].intValue();
}

// Names only the two token keys; setRecordAddressLifetime() posts to the same path with a key of
// its own.
void LocalCloud::setTokenLifetimes(long accessSeconds, long refreshSeconds) {
    control("POST", "/__control/token_lifetimes",
            PlistValue::dictionary({{"accessTokenExpire", accessSeconds}, {"refreshTokenExpire", refreshSeconds}}));
}

void LocalCloud::setRecordAddressLifetime(long seconds) {
    control("POST", "/__control/token_lifetimes", PlistValue::dictionary({{"recordAddressExpire", seconds}}));
}

void LocalCloud::expireTokens() { control("POST", "/__control/expire_tokens", PlistValue::dictionary()); }

void LocalCloud::setHashingQueueLimit(int limit) {
    control("POST", "/__control/hashing", PlistValue::dictionary({{"queueLimit", long(limit)}}));
}

// Ends the service at once, with no chance to finish its work. The number is cleared so that the
// destructor cannot signal a process that has since been given the same one. The home folder stays
// until the destructor.
void LocalCloud::kill() {
    if (_pid > 0) reap(_pid, SIGKILL);
    _pid = 0;
}

std::string LocalCloud::verifyCode(const std::string& receiver) const {
    // control() throws for a refusal and for a failed transfer alike, and both become an empty
    // text here, so a test can ask for a code that may not exist.
    try {
        return control("GET", "/__control/verify_code?receiver=" + escaped(receiver), PlistValue())["code"].stringValue();
    } catch (const std::runtime_error&) {
        return {};
    }
}

void LocalCloud::setAccount(const std::string& account, const std::string& password) {
    control("POST", "/__control/account", PlistValue::dictionary({{"account", account}, {"password", password}}));
}

void LocalCloud::setPublished(const PlistValue& values) { control("POST", "/__control/published", values); }

void LocalCloud::setAccountState(const PlistValue& values, const std::string& account) {
    PlistValue body = values;
    // An account given as an argument replaces one already in the values; an empty one leaves the
    // body as the caller wrote it.
    if (!account.empty()) body["account"] = account;
    control("POST", "/__control/account_state", body);
}

void LocalCloud::setPhoneAccount(const std::string& account, const std::string& password, const std::string& phone) {
    // The account is set first, so that the phone number goes to an account the service has
    // already been told about.
    setAccount(account, password);
    setAccountState(PlistValue::dictionary({{"phone", phone}}), account);
}

std::string LocalCloud::addShare(const std::string& serial, const std::string& receiver, const std::string& status,
                                 const PlistValue& permission) {
    PlistValue body = PlistValue::dictionary(
        {{"add", true}, {"deviceSn", serial}, {"account", receiver}, {"shareStatus", status}});
    // The permission is sent only when it is a dictionary. The "add" key marks a new share;
    // setShare() uses the same path with a share number instead.
    if (permission.isDictionary()) body["permission"] = permission;
    return control("POST", "/__control/share", body)["shareNumber"].stringValue();
}

PlistValue LocalCloud::setShare(const std::string& shareNumber, const PlistValue& changes) {
    PlistValue body = changes;
    // Written after the copy, so the argument wins over a shareNumber among the changes.
    body["shareNumber"] = shareNumber;
    return control("POST", "/__control/share", body);
}

void LocalCloud::setShareStatus(const std::string& shareNumber, const std::string& status) {
    setShare(shareNumber, PlistValue::dictionary({{"shareStatus", status}}));
}

void LocalCloud::setShareAge(const std::string& shareNumber, long seconds) {
    setShare(shareNumber, PlistValue::dictionary({{"ageSeconds", seconds}}));
}

// Sends all the messages in one request and returns the ids in the order the reply lists them.
std::vector<long long> LocalCloud::addPersonalMessages(const std::vector<PersonalMessage>& messages) {
    PlistValue items = PlistValue::array();
    for (const auto& message : messages) {
        PlistValue item = PlistValue::dictionary({{"msgContent", message.content},
                                                  {"createTime", message.createTime},
                                                  {"readStatus", message.unread ? "UNREAD" : "READ"},
                                                  {"shareDetail", message.shareDetail}});
        // An empty account is left out of its own item, so one call may mix messages with and
        // without an account.
        if (!message.account.empty()) item["account"] = message.account;
        items.append(std::move(item));
    }
    std::vector<long long> ids;
    const PlistValue made = control("POST", "/__control/personal_messages",
                                    PlistValue::dictionary({{"action", "add"}, {"items", items}}));
    for (const auto& id : made["ids"].arrayValue()) ids.push_back(id.longLongValue());
    return ids;
}

long long LocalCloud::addPersonalMessage(const PersonalMessage& message) {
    const auto ids = addPersonalMessages({message});
    // Anything but exactly one id is an error, which also guards the access to the first element
    // below.
    if (ids.size() != 1) throw std::runtime_error("LocalCloud: no personal message was added");
    return ids[0];
}

void LocalCloud::clearPersonalMessages(const std::string& account) {
    PlistValue body = PlistValue::dictionary({{"action", "clear"}});
    if (!account.empty()) body["account"] = account;
    control("POST", "/__control/personal_messages", body);
}

PlistValue LocalCloud::personalMessages(const std::string& account) const {
    PlistValue body = PlistValue::dictionary({{"action", "list"}});
    if (!account.empty()) body["account"] = account;
    return control("POST", "/__control/personal_messages", body)["items"];
}

std::string LocalCloud::shareDetail(const std::string& shareNumber, const std::string& status) {
    // With no changes the request carries the share number alone, and its reply serves as the
    // record.
    PlistValue record = setShare(shareNumber, PlistValue::dictionary({}));
    // Changes the local copy only: the returned text can show another status while the service
    // keeps its own.
    if (!status.empty()) record["shareStatus"] = status;
    return PlistValueToJSONText(record).value_or("{}");
}

PushSwitches LocalCloud::pushSwitches(const std::string& account) const {
    // Without the "set" key that setPushSwitches() adds, the same path is used just to read the
    // switches.
    PlistValue body = PlistValue::dictionary({});
    if (!account.empty()) body["account"] = account;
    const PlistValue on = control("POST", "/__control/push_switches", body);
    // Filled by position, so the order alarm, user, notice, offline has to match the members of
    // PushSwitches. Any number other than 1 reads as off.
    return {on["alarmSwitch"].integerValue() == 1, on["userSwitch"].integerValue() == 1,
            on["noticeSwitch"].integerValue() == 1, on["offlineSwitch"].integerValue() == 1};
}

void LocalCloud::setPushSwitches(const PushSwitches& switches, const std::string& account) {
    PlistValue body = PlistValue::dictionary({{"alarmSwitch", switches.alarm ? 1 : 0},
                                              {"userSwitch", switches.user ? 1 : 0},
                                              {"noticeSwitch", switches.notice ? 1 : 0},
                                              {"offlineSwitch", switches.offline ? 1 : 0},
                                              {"set", true}});
    if (!account.empty()) body["account"] = account;
    control("POST", "/__control/push_switches", body);
}

std::string LocalCloud::makeLoginCode(long lifetime) {
    return control("POST", "/__control/qr_code", PlistValue::dictionary({{"lifetime", lifetime}}))["qrCode"].stringValue();
}

std::string LocalCloud::loginCodeState(const std::string& code) const {
    // As in verifyCode(), each failure of the call becomes an empty state.
    try {
        return control("GET", "/__control/qr_code?qrCode=" + escaped(code), PlistValue())["state"].stringValue();
    } catch (const std::runtime_error&) {
        return {};
    }
}

// Pays in two steps: it asks the control side for the order's prepayInfo, then sends that text
// back as a payment notice. A refused notice throws, and an accepted one returns its data.
PlistValue LocalCloud::payOrder(const std::string& orderNumber, const std::string& resultStatus) {
    const PlistValue fresh =
        control("POST", "/__control/storage_order", PlistValue::dictionary({{"orderNumber", orderNumber}, {"prepayInfo", true}}));
    const PlistValue notice = notifyPayment(fresh["prepayInfo"].stringValue(), resultStatus);
    // notifyPayment() passes on the body without the HTTP status, so success is judged by the code
    // alone.
    if (notice["code"].integerValue() != 1000)
        throw std::runtime_error("LocalCloud: the payment notice of " + orderNumber + " was refused: " +
                                 PlistValueToJSONText(notice).value_or("(no JSON)"));
    return notice["data"];
}

// Uses post() rather than control(), so a refused notice comes back as a value that a test can
// examine. Only a failed transfer throws.
PlistValue LocalCloud::notifyPayment(const std::string& prepayInfo, const std::string& resultStatus) const {
    return post("POST", "/pay/notify", PlistValue::dictionary({{"prepayInfo", prepayInfo}, {"resultStatus", resultStatus}}))
        .second;
}

void LocalCloud::setOrder(const std::string& orderNumber, const PlistValue& changes) {
    PlistValue body = changes;
    // Written last, so a number among the changes cannot redirect the call to another order.
    body["orderNumber"] = orderNumber;
    control("POST", "/__control/storage_order", body);
}

void LocalCloud::setOrderCreateTime(const std::string& orderNumber, const std::string& createTime) {
    setOrder(orderNumber, PlistValue::dictionary({{"createTime", createTime}}));
}

void LocalCloud::setOrderStatus(const std::string& orderNumber, const std::string& status) {
    setOrder(orderNumber, PlistValue::dictionary({{"status", status}}));
}

std::vector<std::string> LocalCloud::addOrders(int count, const std::string& serial, int channel, long long packageId,
                                               const std::string& account) {
    PlistValue body = PlistValue::dictionary({{"add", count}, {"deviceSn", serial}, {"channelId", channel}});
    // A packageId of 0 means that none was chosen and is left out, as is an empty account.
    if (packageId) body["packageId"] = packageId;
    if (!account.empty()) body["account"] = account;
    std::vector<std::string> numbers;
    const PlistValue made = control("POST", "/__control/storage_order", body);
    for (const auto& number : made["orderNumbers"].arrayValue()) numbers.push_back(number.stringValue());
    return numbers;
}

namespace {

PlistValue serialList(const std::vector<std::string>& serials) {
    PlistValue list = PlistValue::array();
    for (const auto& serial : serials) list.append(serial);
    return list;
}

}  // namespace

PlistValue LocalCloud::setServiceCentre(const PlistValue& data, const std::string& appType) {
    // The "data" key makes this a change; clearServiceCentre() sends the same request without it.
    return control("POST", "/__control/service_centre",
                   PlistValue::dictionary({{"appType", appType}, {"data", data}}))["icons"];
}

PlistValue LocalCloud::clearServiceCentre(const std::string& appType) {
    return control("POST", "/__control/service_centre", PlistValue::dictionary({{"appType", appType}}))["icons"];
}

PlistValue LocalCloud::requestRemoteOffer(const std::string& ownerAccount, const std::vector<std::string>& serials,
                                          long lifetime) {
    PlistValue body = PlistValue::dictionary({{"action", "offer"}, {"account", ownerAccount}, {"serials", serialList(serials)}});
    // Zero and negative lifetimes are left out: 60 is sent, while 0 and -1 send no lifetime at
    // all.
    if (lifetime > 0) body["lifetime"] = lifetime;
    return control("POST", "/__control/remote_operation", body);
}

std::string LocalCloud::requestRemoteCode(const std::string& ownerAccount, const std::vector<std::string>& serials,
                                          long lifetime) {
    // Makes a full offer and keeps only its code, for tests that do not need the other fields.
    return requestRemoteOffer(ownerAccount, serials, lifetime)["operationCode"].stringValue();
}

std::string LocalCloud::grantRemoteOperation(const std::string& ownerAccount, const std::string& installerAccount,
                                             const std::vector<std::string>& serials) {
    // The "action" key selects the operation on this shared path; offer, expire, refuse, grants
    // and offers are the others used here.
    return control("POST", "/__control/remote_operation",
                   PlistValue::dictionary({{"action", "grant"},
                                           {"account", ownerAccount},
                                           {"installer", installerAccount},
                                           {"serials", serialList(serials)}}))["operationCode"]
        .stringValue();
}

void LocalCloud::expireRemoteCode(const std::string& code) {
    control("POST", "/__control/remote_operation", PlistValue::dictionary({{"action", "expire"}, {"operationCode", code}}));
}

void LocalCloud::scriptRemoteRefusal(const std::string& path, long code, int times) {
    control("POST", "/__control/remote_operation",
            PlistValue::dictionary({{"action", "refuse"}, {"path", path}, {"code", code}, {"times", times}}));
}

PlistValue LocalCloud::remoteGrants(const std::string& installerAccount) const {
    // The installer is sent even when it is empty, unlike the optional account in pushSwitches().
    return control("POST", "/__control/remote_operation",
                   PlistValue::dictionary({{"action", "grants"}, {"installer", installerAccount}}));
}

PlistValue LocalCloud::remoteOffers(const std::string& ownerAccount) const {
    return control("POST", "/__control/remote_operation",
                   PlistValue::dictionary({{"action", "offers"}, {"account", ownerAccount}}));
}

void LocalCloud::setContractorMode(bool on, const std::string& account) {
    // An empty account is dealt with in setAccountState(), which then leaves the key out.
    setAccountState(PlistValue::dictionary({{"isSwitchEngineer", on}}), account);
}

void LocalCloud::setCertificationStatus(long long status, const std::string& account) {
    setAccountState(PlistValue::dictionary({{"enterpriseStatus", status}}), account);
}

std::string LocalCloud::setSpeedTestFile(long long bytes, long long bytesPerSecond) {
    return control("POST", "/__control/download_speed",
                   PlistValue::dictionary({{"bytes", bytes}, {"bytesPerSecond", bytesPerSecond}}))["fileLink"]
        .stringValue();
}

void LocalCloud::setLanDeviceAnswer(const std::string& serial, const std::string& answer, std::optional<int> errorcode) {
    PlistValue body = PlistValue::dictionary({{"serial", serial}, {"answer", answer}});
    // Tested for presence, so an errorcode of 0 is sent as well.
    if (errorcode) body["errorcode"] = *errorcode;
    control("POST", "/__control/lan_device", body);
}

void LocalCloud::placeFreshLanDevices(const std::string& wifi, const std::vector<std::string>& serials) {
    // Builds the array straight from the range, one element for each serial, so that the whole
    // group goes out in a single request.
    NSArray listed(serials.begin(), serials.end());
    control("POST", "/__control/lan_crowd", PlistValue::dictionary({{"wifi", wifi}, {"serials", listed}}));
}

}  // namespace NimbravaTest
