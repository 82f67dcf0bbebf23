/*
 * Runs a chain of requests in which each answer or retry timer starts the next step: register for
 * a token, then poll, deliver what came, and poll again. All steps share one State and carry the
 * generation they were started under; a step whose generation is no longer current does nothing.
 * The token is kept both for the poll's address and for the application, which may register for
 * notifications long after the token arrived.
 */
#include "UserNotifications/UNRemotePushService.h"

#include <nlohmann/json.hpp>

#include "Foundation/NSClock.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSTimer.h"
#include "Foundation/NSURL.h"
#include "Foundation/NSURLResponse.h"
#include "Foundation/NSURLSession.h"
#include "Foundation/PlistJSON.h"
#include "UserNotifications/UNRemotePush.h"

namespace {

using json = nlohmann::json;

// One start and its steps share a generation. The first start counts to 1 in stop() and then runs
// as 2; a second start runs as 4, so an answer still on its way for 2 no longer matches and is
// dropped.
struct State {
    unsigned generation = 0;  // every start and stop makes the steps of the one before stale
    bool running = false;
    std::string baseURL;
    std::shared_ptr<NSURLSession> session;
    std::shared_ptr<NSURLSessionDataTask> task;
    std::shared_ptr<NSTimer> retry;
    std::string token;
    bool tokenTold = false;
};

State& state() {
    static State shared;
    return shared;
}

void registerDevice(unsigned generation);
void poll(unsigned generation);

bool current(unsigned generation) { return state().running && state().generation == generation; }

// A timer, so that a stop takes the pending try away.
void later(unsigned generation, void (*step)(unsigned)) {
    state().retry = NSTimer::scheduledTimerWithTimeInterval(UNRemotePushService::kRetryDelay, false,
                                                            [generation, step](NSTimer&) {
                                                                // Checked again here because a step may set a timer
                                                                // after its own delivery to the delegate has stopped
                                                                // the service; that timer then fires without effect.
                                                                if (current(generation)) step(generation);
                                                            });
}

bool isHexToken(const std::string& text) {
    // Upper-case digits are refused too. What passes can go into the poll's address without
    // escaping and through bytesOf() without a conversion error.
    if (text.size() != 64) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

std::string bytesOf(const std::string& hex) {
    std::string bytes;
    // Two digits make one byte, so \"0aff\" gives 0x0a and 0xff, and a full token of 64 digits
    // gives 32 bytes. std::stoi throws on text that is not hex, hence the check by isHexToken()
    // before a token is stored.
    for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(char(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// The reply's JSON object when the transfer worked and the status is 200; discarded otherwise.
json replyOf(const NSData& data, const std::shared_ptr<NSURLResponse>& response, const std::optional<NSError>& error) {
    auto http = std::dynamic_pointer_cast<NSHTTPURLResponse>(response);
    if (error || !http || http->statusCode() != 200) return json(json::value_t::discarded);
    // With exceptions turned off, a body that is not JSON parses to a discarded value, which is
    // not an object and so ends as a failed reply.
    json reply = json::parse(data.string(), nullptr, false);
    return reply.is_object() ? reply : json(json::value_t::discarded);
}

void send(unsigned generation, const std::string& method, const std::string& path,
          NSURLSession::CompletionHandler done) {
    auto request = NSMutableURLRequest::requestWithURL(NSURL::URLWithString(state().baseURL + path));
    request->setHTTPMethod(method);
    // 25 + 5 = 30 seconds, so that a poll held for its full time is answered before the request
    // times out.
    request->setTimeoutInterval(UNRemotePushService::kPollSeconds + UNRemotePushService::kRetryDelay);
    if (method == "POST") {
        request->setValueForHTTPHeaderField("application/json", "Content-Type");
        request->setHTTPBody(NSData::dataWithString("{}"));
    }
    state().task = state().session->dataTaskWithRequest(request, [generation, done](auto&&... reply) {
        // Cancelling a task may still bring its completion, and this check keeps such an answer
        // from starting a new step.
        if (current(generation)) done(reply...);
    });
    state().task->resume();
}

// The application hears of the token once, as bytes, after it registered for remote notifications.
void tellToken() {
    auto& s = state();
    if (s.tokenTold || s.token.empty()) return;
    // Marked as told only on success; a false leaves the token for the next call.
    if (UNRemotePush::deliverDeviceToken(NSData::dataWithString(bytesOf(s.token)))) s.tokenTold = true;
}

void registerDevice(unsigned generation) {
    send(generation, "POST", "/push/register", [generation](const NSData& data, const auto& response,
                                                            const auto& error) {
        const json reply = replyOf(data, response, error);
        const json token = reply.is_object() && reply.value("code", 0) == 1000 && reply["data"].is_object()
                               ? reply["data"].value("deviceToken", json())
                               : json();
        if (!token.is_string() || !isHexToken(token.get<std::string>())) {
            NSLog("UNRemotePushService: the push service gave no device token");
            UNRemotePush::failRegistration("the push service gave no device token");
            later(generation, registerDevice);
            return;
        }
        state().token = token.get<std::string>();
        state().tokenTold = false;
        tellToken();
        poll(generation);
    });
}

void poll(unsigned generation) {
    const double asked = NSClock::uptime();
    const std::string path = "/push/poll?deviceToken=" + state().token + "&wait=" +
                             std::to_string(UNRemotePushService::kPollSeconds);
    send(generation, "GET", path, [generation, asked](const NSData& data, const auto& response, const auto& error) {
        const json reply = replyOf(data, response, error);
        if (!reply.is_object() || !reply.contains("code") || !reply["code"].is_number_integer()) {
            later(generation, poll);
            return;
        }
        // The old token is dropped first, so deviceToken() is empty until the new registration
        // succeeds. That registration also clears tokenTold, and the application is told the new
        // token.
        if (reply["code"] == 1002) {
            state().token.clear();
            registerDevice(generation);
            return;
        }
        // Comes before the payloads, so an application that has registered by now gets its token
        // ahead of the notifications in this answer.
        tellToken();
        if (reply["code"] == 1000 && reply.contains("data") && reply["data"].is_array()) {
            // A service that does not hold an empty poll is not asked again in a tight loop.
            if (reply["data"].empty() && NSClock::uptime() - asked < 1) {
                later(generation, poll);
                return;
            }
            for (const json& payload : reply["data"]) {
                // Only objects are notifications; anything else in the list is skipped.
                if (!payload.is_object()) continue;
                UNRemotePush::deliverRemoteNotification(PlistValueFromJSON(payload).dictionaryValue());
                if (!current(generation)) return;  // a delivery that stopped the service ends here
            }
            poll(generation);
        } else {
            later(generation, poll);
        }
    });
}

}  // namespace

void UNRemotePushService::start(const std::string& baseURL, const std::string& trustedCertificatesFile) {
    // Ends the earlier run before its session and token are replaced.
    stop();
    auto& s = state();
    auto configuration = NSURLSessionConfiguration::defaultSessionConfiguration();
    configuration->trustedCertificatesFile = trustedCertificatesFile;
    configuration->HTTPMaximumConnectionsPerHost = 1;
    s.session = NSURLSession::sessionWithConfiguration(configuration);
    s.baseURL = baseURL;
    s.running = true;
    registerDevice(++s.generation);
}

void UNRemotePushService::stop() {
    auto& s = state();
    // The generation and the flag change before anything is cancelled, so a completion brought on
    // by the cancelling is already stale.
    ++s.generation;
    s.running = false;
    if (s.retry) s.retry->invalidate();
    if (s.task) s.task->cancel();
    if (s.session) s.session->invalidateAndCancel();
    s.retry.reset();
    s.task.reset();
    s.session.reset();
    s.token.clear();
    s.tokenTold = false;
}

bool UNRemotePushService::isRunning() { return state().running; }

std::string UNRemotePushService::deviceToken() { return state().token; }
