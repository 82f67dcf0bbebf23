/*
 * Posts device commands to the relay through one shared HTTP session and sorts the outcomes into a
 * success or a fail block. A command passes through POST on the main thread, where the network
 * check, the relay address and its scheme are tested before a task is made. A reply must then pass
 * isReadableReply before the success block sees it, while other outcomes mostly meet in failed,
 * which handles the HUD, the block and the log. A request set can tie commands to a page, so that
 * cancelling it stops the running ones and refuses later ones.
 */
#include "network/devicelink/SASecondTransmission.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSJSONSerialization.h"
#include "Foundation/NSString.h"
#include "Foundation/NSThread.h"
#include "Foundation/NSURL.h"
#include "Foundation/NSURLError.h"
#include "Foundation/NSUserDefaults.h"
#include "Network/AFHTTPSessionManager.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "common/hud/STProgressHUD.h"
#include "network/SAAppSettings.h"
#include "network/SADeviceRequestManager.h"
#include "network/SARequestLog.h"
#include "network/SARequestManager.h"
#include "network/SASharedSlot.h"

namespace {

constexpr const char* kRelayURLKey = "secondSeverceUrl";
constexpr const char* kLogFolder = "SecondTransLOG";
constexpr NSTimeInterval kDefaultTimeout = 20;

SASharedSlot<SASecondTransmission>& transmissionSlot() {
    static SASharedSlot<SASecondTransmission> shared;
    return shared;
}

// Both values block a request before it is made; with another status, such as 1, it goes ahead and
// a dead connection shows up as a transport error instead.
bool isOffline() {
    NSInteger status = SARequestManager::sharedManager()->status();
    return status == 0 || status == -1;
}

NSError transmissionError(long code, const std::string& description) {
    return NSError::errorWithDomain(SASecondTransmissionErrorDomain, code, {{NSLocalizedDescriptionKey, description}});
}

// The relay is reached only over TLS: the envelope carries the device's login.
bool isSecureRelay(const std::string& url) {
    auto parsed = NSURL::URLWithString(url);
    return parsed && NSString::lowercaseString(parsed->scheme()) == "https" && !parsed->host().empty();
}

}  // namespace

std::shared_ptr<SASecondTransmission> SASecondTransmission::sharedManager() {
    return transmissionSlot().get();
}

void SASecondTransmission::init() {
    // The stored address without its last character names the relay in the debug log.
    std::string stored = NSUserDefaults::standardUserDefaults()->stringForKey(kRelayURLKey).value_or("");
    _baseURL = stored.empty() ? "" : stored.substr(0, stored.size() - 1);
    _sessionManager = AFHTTPSessionManager::manager();
    _sessionManager->initWithBaseURL(_baseURL.empty() ? nullptr : NSURL::URLWithString(_baseURL));
    auto requestSerializer = AFJSONRequestSerializer::serializer();
    requestSerializer->setTimeoutInterval(kDefaultTimeout);
    _sessionManager->setRequestSerializer(requestSerializer);
    auto responseSerializer = AFJSONResponseSerializer::serializer();
    // The list is wide so that a JSON body labelled as plain text or HTML is still parsed rather
    // than refused for its content type.
    responseSerializer->setAcceptableContentTypes(
        {"application/json", "text/html", "text/json", "text/plain", "text/javascript", "text/xml", "image/*"});
    _sessionManager->setResponseSerializer(responseSerializer);
}

void SASecondTransmission::destory() {
    transmissionSlot().reset(this);
}

std::string SASecondTransmission::getBaseUrl() {
    std::optional<std::string> url = QZSPlayerSDK::shareInstanceSDK()->QZSPlayerGetUrl();
    auto defaults = NSUserDefaults::standardUserDefaults();
    if (!url || url->empty()) {
        defaults->removeObjectForKey(kRelayURLKey);
        return "";
    }
    // With nothing stored yet the optional is empty and compares unequal to any text, so the first
    // address is written too. An unchanged address skips the write.
    if (defaults->stringForKey(kRelayURLKey) != *url) {
        defaults->setObject(*url, kRelayURLKey);
        defaults->synchronize();
    }
    return *url;
}

void SASecondTransmission::failOnMain(const SARequestFail& fail, const NSError& error) {
    // Calling an empty std::function would throw, so a caller without a fail block ends here.
    if (!fail) return;
    if (NSThread::isMainThread()) {
        fail(nullptr, error);
        return;
    }
    // The block and the error are captured by value because both references may be gone by the
    // time the main queue runs this.
    dispatch_async(dispatch_get_main_queue(), [fail, error] { fail(nullptr, error); });
}

// An empty result means the failure has already been reported, so callers just return and must not
// call the fail block again. The network type and the success block are not used.
std::optional<NSDictionary> SASecondTransmission::netDataApiName(const std::string& apiName, const PlistValue& param,
                                                                 const std::string&, SARequestSuccess,
                                                                 SARequestFail fail) {
    if (isOffline()) {
        // The HUD and the block belong to the main thread, whichever thread asked.
        auto report = [fail] {
            if (fail) fail(nullptr, NSError::errorWithDomain(NSCocoaErrorDomain, 404));
            STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("network_error", ""));
        };
        if (NSThread::isMainThread()) report();
        else dispatch_async(dispatch_get_main_queue(), report);
        return std::nullopt;
    }
    // Anything but a dictionary is replaced by an empty one, so the lookup and the erase below
    // have a dictionary to work on.
    PlistValue parameters = param.isDictionary() ? param : PlistValue(NSDictionary{});
    NSTimeInterval timeout = kDefaultTimeout;
    // The key steers the client and must not travel in the envelope: {"satimeoutInterval": 40,
    // "a": 1} gives a time-out of 40 and the parameters {"a": 1}.
    if (parameters.contains("satimeoutInterval")) {
        timeout = parameters["satimeoutInterval"].doubleValue();
        parameters.mutableDictionary().erase("satimeoutInterval");
    }
    return NSDictionary{{"apiNameString", apiName}, {"timeoutInterval", timeout}, {"parameters", parameters}};
}

// For example, {"code": 404} is readable without data. {"code": 1000, "data": "[1]"} is not,
// because its text holds an array and not an object.
bool SASecondTransmission::isReadableReply(const PlistValue& reply) {
    std::optional<long long> code = SAServiceRequestManager::replyCode(reply);
    if (!code) return false;
    // The relay's own refusal (an unreachable device) carries no answer; the callers read its code.
    if (*code != 0 && *code != 1000) return true;
    return deviceAnswer(reply).isDictionary();
}

// The answer is encoded twice: "data" is a string whose content is parsed as JSON once more. An
// object placed directly in "data" therefore counts as no answer.
PlistValue SASecondTransmission::deviceAnswer(const PlistValue& reply) {
    if (!reply.isDictionary() || !reply["data"].isString()) return {};
    PlistValue answer = NSJSONSerialization::JSONObjectWithData(std::string_view(reply["data"].stringValue()));
    return answer.isDictionary() ? answer : PlistValue();
}

void SASecondRequestSet::cancel() {
    _cancelled = true;
    // The list is moved out first, so a cancellation that leads back into this set cannot change
    // the vector being walked. The flag is already set by then, which lets the failure block
    // recognise the cancellation.
    const auto tasks = std::move(_tasks);
    _tasks.clear();
    for (const auto& weak : tasks)
        if (auto task = weak.lock()) task->cancel();
}

void SASecondRequestSet::add(const std::shared_ptr<NSURLSessionTask>& task) {
    if (!task) return;
    // Finished tasks are dropped on each add, so the list of a page that stays open for long does
    // not keep growing. The weak pointers leave the tasks' lifetime to the session.
    std::erase_if(_tasks, [](const std::weak_ptr<NSURLSessionTask>& weak) { return weak.expired(); });
    _tasks.push_back(task);
}

// The checks run in a fixed order: thread, cancelled set, network, relay address, https. The first
// one that stops the command reports it through the fail block, and nothing is sent.
void SASecondTransmission::POST(const std::string& apiName, const PlistValue& params, SARequestSuccess success,
                                SARequestFail fail, const PlistValue& oldParame,
                                const std::shared_ptr<SASecondRequestSet>& requests) {
    if (!NSThread::isMainThread()) {
        // The whole call is repeated on the main queue with copies of its arguments. The set is
        // held strongly meanwhile, so a cancel that happens before the block runs is still seen by
        // the check below.
        dispatch_async(dispatch_get_main_queue(), [apiName, params, success, fail, oldParame, requests] {
            POST(apiName, params, success, fail, oldParame, requests);
        });
        return;
    }
    if (requests && requests->isCancelled()) {
        failOnMain(fail, NSError::errorWithDomain(NSURLErrorDomain, NSURLErrorCancelled));
        return;
    }
    std::optional<NSDictionary> prepared = netDataApiName(apiName, params, "POST", success, fail);
    if (!prepared) return;
    // The blocks below hold this pointer, so the instance outlives a destory call made while a
    // command is running.
    auto self = sharedManager();
    const std::string url = getBaseUrl();
    const std::string method = oldParame["method"].stringValue();
    const PlistValue envelope = (*prepared)["parameters"];
    if (url.empty()) {
        self->failed(url, envelope, method, nullptr,
                     transmissionError(SASecondTransmissionErrorNoRelay, "The player SDK gives no relay address."),
                     fail);
        return;
    }
    if (!isSecureRelay(url)) {
        self->failed(url, envelope, method, nullptr,
                     transmissionError(SASecondTransmissionErrorInsecureRelay, "The relay address is not https."),
                     fail);
        return;
    }
    const NSTimeInterval timeout = (*prepared)["timeoutInterval"].doubleValue();
    // The serializer is shared and keeps its last value, so each command sets its own: after one
    // with 40 seconds, the next one without the key is back at 20.
    self->_sessionManager->requestSerializer()->setTimeoutInterval(timeout);
    auto task = self->_sessionManager->dataTaskWithHTTPMethod(
        "POST", url, envelope, timeout,
        [self, url, envelope, method, success, fail](const std::shared_ptr<NSURLSessionDataTask>& task,
                                                     const PlistValue& reply) {
            // A reply delivered by the session can still fail here. A refusal code from the relay,
            // by contrast, goes to the success block, where the caller has to read it.
            if (!isReadableReply(reply)) {
                self->failed(url, envelope, method, task,
                             transmissionError(SASecondTransmissionErrorBadReply, "The relay's reply does not read."),
                             fail);
                return;
            }
            if (success) success(task, reply);
            // Logging waits for a later turn of the main queue, after the success block has
            // returned. Replies without a device answer are not logged here.
            dispatch_async(dispatch_get_main_queue(), [self, url, envelope, reply] {
                PlistValue answer = deviceAnswer(reply);
                if (answer.isNull()) return;
                // "error" may be a bare value and not an object, which the writer accepts only
                // with the fragments option; a number 0 is logged as "0".
                std::string code = NSJSONSerialization::stringWithJSONObject(answer["error"],
                                                                             NSJSONWritingFragmentsAllowed |
                                                                                 NSJSONWritingWithoutEscapingSlashes)
                                       .value_or("");
                self->outLogwithRequestApiName(url, envelope, reply, code);
            });
        },
        [self, url, envelope, method, fail, weakRequests = std::weak_ptr<SASecondRequestSet>(requests)](
            const std::shared_ptr<NSURLSessionDataTask>& task, const NSError& error) {
            // A set cancelled its command as its page was left: the HUD shown by then is another page's.
            auto requests = weakRequests.lock();
            // The set is captured weakly, so a running command does not keep it alive. If it is
            // already gone, the error takes the ordinary path through failed, which shows no
            // message for a cancellation either.
            if (requests && requests->isCancelled() && error.code == NSURLErrorCancelled) {
                if (fail) fail(task, error);
                return;
            }
            self->failed(url, envelope, method, task, error, fail);
        });
    if (requests) requests->add(task);
}

// The dismissal comes first, or it would take down the message shown next. The command name is
// tested only at its start, so "ptz_left" stays silent while "get_ptz_" does not.
void SASecondTransmission::failed(const std::string& url, const PlistValue& params, const std::string& method,
                                  const std::shared_ptr<NSURLSessionDataTask>& task, const NSError& error,
                                  const SARequestFail& fail) {
    if (STProgressHUD::isVisible()) STProgressHUD::dismiss();
    // Pan-tilt moves come in runs while a finger holds the control: one failure is not worth a message.
    if (error.code != NSURLErrorCancelled && method.rfind("ptz_", 0) != 0)
        STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("network_error_again", ""));
    // Called after the HUD work, so a HUD that the caller's block puts up is not dismissed by this
    // method.
    if (fail) fail(task, error);
    outLogwithRequestApiName(url, params, NSDictionary{{"error", "请求异常了"}}, error.localizedDescription());
}

void SASecondTransmission::GET(const std::string& apiName, const PlistValue& params, SARequestSuccess success,
                               SARequestFail fail) {
    // Only the offline check matters here; the parameters go out as the caller gave them, and the
    // reply reaches the success block without the test for a readable relay reply.
    if (!netDataApiName(apiName, params, "GET", success, fail)) return;
    sharedManager()->_sessionManager->GET(SAAppSettings::shared().deviceBaseURL + apiName, params, success, fail);
}

void SASecondTransmission::PUT(const std::string& apiName, const PlistValue& params, SARequestSuccess success,
                               SARequestFail fail) {
    if (!netDataApiName(apiName, params, "PUT", success, fail)) return;
    // The name is passed on its own, without an address in front, so it depends on the base
    // address that init gave the session.
    sharedManager()->_sessionManager->PUT(apiName, params, success, fail);
}

void SASecondTransmission::cancelRequest() {
    // This goes past the request sets: their flags stay unset, so commands they post later are
    // still sent.
    for (const auto& task : sharedManager()->_sessionManager->tasks()) task->cancel();
}

void SASecondTransmission::signOutAction() { SADeviceRequestManager::sharedManager()->signOutAction(); }

void SASecondTransmission::popToHome(bool selectFirstTab) {
    SADeviceRequestManager::sharedManager()->popToHome(selectFirstTab);
}

void SASecondTransmission::outLogwithRequestApiName(const std::string& apiName, const PlistValue& params,
                                                    const PlistValue& result, const std::string& errorCode) {
    // Tested first, so no record is built from the parameters and the result while the log is off.
    if (!SARequestLog::isOn()) return;
    SARequestLog::write(kLogFolder, apiName, errorCode, recordDictWithIn(params, result));
}

PlistValue SASecondTransmission::recordDictWithIn(const PlistValue& inDict, const PlistValue& outDict) {
    return SARequestLog::recordDictWithIn(inDict, outDict);
}
