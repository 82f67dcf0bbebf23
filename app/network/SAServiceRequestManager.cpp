/*
 * Sends a client's requests through one HTTP session and turns each reply's code into a callback,
 * a resend or a forced sign-out. request moves to the main thread, road checks network and token
 * and sets the header, send starts the task under a guard that answers once, and handleReply or
 * handleFailure ends it. A request held back or refused for its token is queued in
 * SAReNewTokenTools, and a replay count stops it from going round twice. initWithBaseURL must run
 * first, because the sending methods use the session it creates.
 */
#include "network/SAServiceRequestManager.h"

#include <charconv>
#include <cmath>

#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSString.h"
#include "Foundation/NSThread.h"
#include "Foundation/NSURL.h"
#include "Network/AFHTTPSessionManager.h"
#include "PLXProgressHUD/LVProgressHUD.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UITabBarController.h"
#include "UIKit/UIWindow.h"
#include "common/hud/STProgressHUD.h"
#include "common/hud/SATipsProgressHud.h"
#include "common/tools/SALocationRequest.h"
#include "network/SAReNewTokenTools.h"
#include "network/SARequestLog.h"
#include "network/SARequestManager.h"
#include "network/SAUserInfo.h"
#include "shell/AppDelegate.h"
#include "shell/SAMallTool.h"
#include "shell/UIWindow+Extension.h"

namespace {

// In seconds. It is the session's own time-out, the whole-request limit of GET, PUT and DELETE,
// and the fallback when a POST asks for zero or less.
constexpr NSTimeInterval defaultTimeout = 20;
// Compared with the bare apiName, before a realm prefix is added. The renewal is exempt from the
// whole-request timer and from being queued behind itself.
const std::string kServiceRenewalPath = "/user/renewal";

// Set by ReplayScope only while a resend is being started, and read on that same thread. It is
// back to its old value long before the reply arrives, so request takes a copy and passes it on.
thread_local int replayInProgress = 0;

// Asks userInfo() anew each time: a sign-out replaces the shared SAUserInfo object, so a kept
// pointer would go on answering with the old token.
std::string currentToken() { return SAUserInfo::userInfo()->token(); }

// What the caller hears when the road refuses a reply itself.
NSError badReplyError() {
    return NSError::errorWithDomain(SARequestErrorDomain, SARequestErrorBadReply,
                                    {{NSLocalizedDescriptionKey, "The reply is not a service reply."}});
}

// The parameters without the road's own time-out key, which never goes to the service; nothing when they
// carry none, so the caller's are sent as they are (most do not: no copy).
std::optional<PlistValue> withoutTimeoutKey(const PlistValue& params) {
    if (!params.isDictionary() || !params.contains("satimeoutInterval")) return std::nullopt;
    // Trimmed on a copy, since the caller's parameters must keep the key: they are what gets
    // queued if the request has to be sent again.
    PlistValue trimmed = params;
    trimmed.mutableDictionary().erase("satimeoutInterval");
    return trimmed;
}

NSError tokenRefusedError() {
    return NSError::errorWithDomain(SARequestErrorDomain, SARequestErrorTokenRefused,
                                    {{NSLocalizedDescriptionKey, "The renewed token was refused."}});
}

}  // namespace

int SAServiceRequestManager::currentReplay() { return replayInProgress; }

// Remembers the outer value so that scopes can nest: with 0 outside, ReplayScope(1) makes
// currentReplay() answer 1, and the destructor puts 0 back, also when the block is left early.
SAServiceRequestManager::ReplayScope::ReplayScope(int replay) : _previous(replayInProgress) {
    replayInProgress = replay;
}

SAServiceRequestManager::ReplayScope::~ReplayScope() { replayInProgress = _previous; }

// Text and numbers give the same code: 1000, 1000.0 and "1000" all yield 1000. Callers must tell
// an empty result, which is a bad reply, from 0, which is a reply without a code.
std::optional<long long> SAServiceRequestManager::replyCode(const PlistValue& reply) {
    if (!reply.isDictionary()) return std::nullopt;
    const PlistValue& code = reply["code"];
    switch (code.type()) {
    case PlistValue::Type::Null:
        return 0;
    case PlistValue::Type::Integer:
        return code.longLongValue();
    case PlistValue::Type::Real: {
        double value = code.doubleValue();
        // Below this bound a double still holds whole numbers exactly and the cast to long long is
        // defined; NaN, infinity or 1e300 would make it undefined. A fraction is cut off, so
        // 1000.7 reads as 1000.
        if (!std::isfinite(value) || std::fabs(value) > 9e15) return std::nullopt;
        return static_cast<long long>(value);
    }
    case PlistValue::Type::String: {
        const std::string& text = code.stringValue();
        long long value = 0;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // The whole text must be the number: "2301" passes, while "2301x", " 2301" and "" are
        // refused. from_chars also reports a value too large for long long as an error.
        if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
        return value;
    }
    default:
        return std::nullopt;
    }
}

// methodsInURI names the HTTP methods whose parameters go into the query string; the others carry
// them as a JSON body.
void SAServiceRequestManager::initWithBaseURL(const std::string& baseURL, std::set<std::string> methodsInURI) {
    _baseURL = baseURL;
    _sessionManager = AFHTTPSessionManager::manager();
    _sessionManager->initWithBaseURL(NSURL::URLWithString(baseURL));
    auto requestSerializer = AFJSONRequestSerializer::serializer();
    requestSerializer->setHTTPMethodsEncodingParametersInURI(std::move(methodsInURI));
    requestSerializer->setTimeoutInterval(defaultTimeout);
    _sessionManager->setRequestSerializer(requestSerializer);
    auto responseSerializer = AFJSONResponseSerializer::serializer();
    // The JSON serializer refuses a reply whose content type is not listed, so the text types let
    // through JSON that a server labels as plain text or HTML.
    responseSerializer->setAcceptableContentTypes(
        {"application/json", "text/html", "text/json", "text/plain", "text/javascript", "text/xml", "image/*"});
    _sessionManager->setResponseSerializer(responseSerializer);
}

// The callback gets a null task, as nothing was sent. It runs before the HUD, so a HUD the caller
// takes down in its callback does not take this message with it.
void SAServiceRequestManager::failOffline(const std::string& apiName, const SARequestFail& fail) {
    if (fail) fail(nullptr, NSError::errorWithDomain(NSCocoaErrorDomain, 404));
    if (showsOfflineHUD(apiName)) STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("network_error", ""));
}

void SAServiceRequestManager::applyBearerHeader() {
    // An empty value removes the header, so a signed-out client never carries the last account's token.
    std::string token = currentToken();
    _sessionManager->requestSerializer()->setValueForHTTPHeaderField(token.empty() ? "" : "Bearer " + token,
                                                                     "Authorization");
}

// An empty result means the request is already dealt with, failed or queued, and the caller must
// not touch the callbacks again. The network check comes first, so an offline request is never
// queued for a renewal.
std::optional<NSDictionary> SAServiceRequestManager::road(const std::string& apiName, const std::string& realmId,
                                                          const PlistValue& params, const std::string& netType,
                                                          SARequestSuccess success, SARequestFail fail) {
    NSInteger status = SARequestManager::sharedManager()->status();
    if (status == 0 || status == -1) {
        failOffline(apiName, fail);
        return std::nullopt;
    }
    if (SAReNewTokenTools::sharedManager()->checkToken(apiName)) {
        // afterReply is false here: nothing was sent yet, so queuedRealm keeps the request's own
        // realm for every method of the account client.
        holdForRenewal(netType, apiName, realmId, params, currentReplay(), success, fail, false);
        return std::nullopt;
    }
    // The header sits on the serializer that all requests of this client share, so it is set
    // afresh for each one, right before the sending.
    applyBearerHeader();
    auto trimmed = withoutTimeoutKey(params);
    // With "satimeoutInterval" 45 in params the result is 45 and the key is gone from
    // "parameters"; without it the result is 20 and params go in unchanged.
    const NSTimeInterval timeout = trimmed ? params["satimeoutInterval"].doubleValue() : defaultTimeout;
    return NSDictionary{{"apiNameString", fullPath(apiName, realmId)},
                        {"timeoutInterval", timeout},
                        {"parameters", trimmed ? std::move(*trimmed) : params}};
}

void SAServiceRequestManager::request(const std::string& method, const std::string& apiName,
                                      const std::string& realmId, const PlistValue& params, SARequestSuccess success,
                                      SARequestFail fail) {
    // Callers on another queue (the pan-tilt pages send from a global queue) are served on the main thread,
    // where the road, the session and its time-outs live.
    if (!NSThread::isMainThread()) {
        auto self = std::static_pointer_cast<SAServiceRequestManager>(shared_from_this());
        dispatch_async(dispatch_get_main_queue(), [self, method, apiName, realmId, params, success = std::move(success),
                                                   fail = std::move(fail)]() mutable {
            self->request(method, apiName, realmId, params, std::move(success), std::move(fail));
        });
        return;
    }
    // Taken now and handed down by value, because the ReplayScope around a resend ends long before
    // handleReply needs the count.
    int replay = currentReplay();
    // The callbacks are copied into road and moved only into send below, so they are still whole
    // when road lets the request through.
    std::optional<NSDictionary> prepared = road(apiName, realmId, params, method, success, fail);
    if (!prepared) return;
    NSTimeInterval timeout = method == "POST" ? (*prepared)["timeoutInterval"].doubleValue() : defaultTimeout;
    // The caller's params go on with the time-out key still in them: send trims what it transmits,
    // while handleReply queues the full set, so a resend can find its time-out again.
    send(method, apiName, realmId, (*prepared)["apiNameString"].stringValue(), params, timeout, replay,
         std::move(success), std::move(fail));
}

void SAServiceRequestManager::send(const std::string& method, const std::string& apiName,
                                   const std::string& realmId, const std::string& fullPath, const PlistValue& params,
                                   NSTimeInterval timeout, int replay, SARequestSuccess success,
                                   SARequestFail fail) {
    auto self = std::static_pointer_cast<SAServiceRequestManager>(shared_from_this());
    // Kept to compare when the reply comes: if the current token differs by then, another
    // request's renewal has already replaced it.
    std::string sentToken = currentToken();
    // The blocks hold the client: a reply still reaches its caller after destory dropped the instance.
    // The blocks are handed on, not copied: each holds the request's texts, parameters and both callbacks.
    AFHTTPSessionManager::Success onSuccess = [self, method, apiName, realmId, params, replay, sentToken,
                                               success = std::move(success),
                                               fail](const std::shared_ptr<NSURLSessionDataTask>& task,
                                                     const PlistValue& reply) {
        self->handleReply(method, apiName, realmId, params, replay, sentToken, task, reply, success, fail);
    };
    // fail is copied into the success block above and moved only here; in the other order the
    // success block would capture an emptied callback and bad replies would go unanswered.
    AFHTTPSessionManager::Failure onFail = [self, method, apiName, fullPath, params, fail = std::move(fail)](
                                               const std::shared_ptr<NSURLSessionDataTask>& task,
                                               const NSError& error) {
        self->handleFailure(method, apiName, fullPath, params, task, error, fail);
    };
    // The time-out bounds the whole request, not only its silences: a reply that trickles in, each byte
    // within the session's idle time, still ends then, its transfer stopped, as a time-out the caller hears.
    // The renewal keeps its own rule instead: one out for 30 s no longer blocks the next.
    auto bound = std::make_shared<WholeTaskBound>();
    // The unguarded block is stored before onFail is wrapped. The timer calls it after settling
    // the request itself; the wrapped one would find it settled and stay silent.
    bound->fail = onFail;
    onSuccess = [bound, onSuccess = std::move(onSuccess)](const std::shared_ptr<NSURLSessionDataTask>& task,
                                                          const PlistValue& reply) {
        if (bound->settle()) onSuccess(task, reply);
    };
    onFail = [bound](const std::shared_ptr<NSURLSessionDataTask>& task, const NSError& error) {
        // Copied out first, because settle() clears bound->fail. The timer block below does the
        // same for the same reason.
        auto fail = bound->fail;
        if (bound->settle() && fail) fail(task, error);
    };
    // trimmed must outlive the calls below, since parameters may refer to it.
    const auto trimmed = withoutTimeoutKey(params);
    const PlistValue& parameters = trimmed ? *trimmed : params;
    // A POST passes the path alone and its own time-out; the others pass the address joined from
    // _baseURL and the path. A method that is not POST, GET or PUT is sent as DELETE.
    std::shared_ptr<NSURLSessionDataTask> task;
    if (method == "POST") {
        task = _sessionManager->dataTaskWithHTTPMethod("POST", fullPath, parameters, timeout, std::move(onSuccess),
                                                       std::move(onFail));
    } else if (method == "GET") {
        task = _sessionManager->GET(_baseURL + fullPath, parameters, std::move(onSuccess), std::move(onFail));
    } else if (method == "PUT") {
        task = _sessionManager->PUT(_baseURL + fullPath, parameters, std::move(onSuccess), std::move(onFail));
    } else {
        task = _sessionManager->DELETE(_baseURL + fullPath, parameters, std::move(onSuccess), std::move(onFail));
    }
    // No timer without a task, or when a callback already ran inside the call above: settle() has
    // passed by then and nothing would stop the timer. The renewal is left out by its path.
    if (!task || bound->settled || apiName == kServiceRenewalPath) return;
    // Held weakly so that a waiting timer does not keep a finished task alive.
    std::weak_ptr<NSURLSessionDataTask> weakTask = task;
    bound->timer = NSRunLoop::mainRunLoop()->scheduleBlockAfterDelay(timeout > 0 ? timeout : defaultTimeout,
                                                                      [bound, weakTask] {
        // The block is running, so its number is spent; zero keeps settle() from cancelling it.
        // Settling comes before the cancel, otherwise the cancelled completion would answer first
        // and the caller would not hear a time-out.
        bound->timer = 0;
        auto fail = bound->fail;
        if (!bound->settle()) return;
        auto running = weakTask.lock();
        // Its own completion (cancelled) finds the request answered.
        if (running) running->cancel();
        if (fail) fail(running, NSError::errorWithDomain(NSURLErrorDomain, NSURLErrorTimedOut,
                                                          {{NSLocalizedDescriptionKey, "The request timed out."}}));
    });
}

// Reply, failure and timer all pass through here, and only the first gets true. With a reply after
// 19 s of 20, the timer is cancelled and the reply delivered; at 20 s the timer wins and a later
// reply is dropped.
bool SAServiceRequestManager::WholeTaskBound::settle() {
    if (settled) return false;
    settled = true;
    if (timer) NSRunLoop::mainRunLoop()->cancelScheduledBlock(timer);
    timer = 0;
    fail = nullptr;
    return true;
}

void SAServiceRequestManager::ordinaryPost(const PlistValue& params, const std::string& apiName,
                                           SARequestSuccess success, SARequestFail fail) {
    // Without the WholeTaskBound only the session's own time-out applies. The wrappers let a
    // caller leave either callback empty.
    _sessionManager->POST(
        apiName, params,
        [success](const std::shared_ptr<NSURLSessionDataTask>& task, const PlistValue& reply) {
            if (success) success(task, reply);
        },
        [fail](const std::shared_ptr<NSURLSessionDataTask>& task, const NSError& error) {
            if (fail) fail(task, error);
        });
}

// For the account client with realm "r1", a GET held before sending is queued with "r1", but one
// refused by a reply gets the default realm; a POST keeps "r1" in both cases. An empty realm
// becomes the default.
std::string SAServiceRequestManager::queuedRealm(const std::string& method, const std::string& realmId,
                                                bool afterReply) const {
    // After a reply only a POST keeps its own realm; the device client never uses one.
    bool own = !isDeviceServer() && !realmId.empty() && (!afterReply || method == "POST");
    return own ? realmId : SARequestManager::defaultRealmId();
}

void SAServiceRequestManager::holdForRenewal(const std::string& method, const std::string& apiName,
                                             const std::string& realmId, const PlistValue& params, int replay,
                                             const SARequestSuccess& success, const SARequestFail& fail,
                                             bool afterReply) {
    // A request that was already replayed once with a renewed token is not queued again: it would loop.
    if (replay > 0) {
        if (fail) fail(nullptr, tokenRefusedError());
        return;
    }
    std::string realm = queuedRealm(method, realmId, afterReply);
    auto tools = SAReNewTokenTools::sharedManager();
    // Queued before the renewal starts: a renewal that fails at once then fails this request too.
    tools->saveRequest(apiName, realm, params, method, isDeviceServer(), success, fail);
    tools->reNewTokenRequest();
}

// A numeric code first chooses an action: 2301 and 2302 are settled here for both clients, the
// rest by the client's replyAction hook. Only POSTs are logged.
void SAServiceRequestManager::handleReply(const std::string& method, const std::string& apiName,
                                          const std::string& realmId, const PlistValue& params, int replay,
                                          const std::string& sentToken,
                                          const std::shared_ptr<NSURLSessionDataTask>& task, const PlistValue& reply,
                                          const SARequestSuccess& success, const SARequestFail& fail) {
    const std::string path = fullPath(apiName, realmId);
    std::optional<long long> code = replyCode(reply);
    if (!code) {
        // The server did answer, but without a readable code there is nothing to decide on, so the
        // caller hears a failure and a POST is logged as one.
        handleFailure(method, apiName, path, params, task, badReplyError(), fail);
        return;
    }
    const bool logged = method == "POST";
    const std::string codeText = std::to_string(*code);
    auto logBare = [&] {
        if (logged) outLogwithRequestApiName(path, params, reply, codeText);
    };
    // The renewal's own 2301 or 2302 is delivered to its caller: queued, it would wait for a
    // renewal that is itself.
    ReplyAction action = (*code == 2301 || *code == 2302)
                             ? (apiName == kServiceRenewalPath ? ReplyAction::Deliver : ReplyAction::Replay)
                             : replyAction(method, *code);
    switch (action) {
    case ReplyAction::Replay: {
        logBare();
        std::string token = currentToken();
        // Sent with token "A" and now "B": resend at once. Still "A", or signed out and empty,
        // goes on to holdForRenewal, and so does a request already replayed, which fails there
        // with SARequestErrorTokenRefused.
        if (replay == 0 && !token.empty() && token != sentToken) {
            // Renewed while this request was out: send it again with the new token, no second renewal.
            SAReNewTokenTools::replay(SAReNewModel::modelWith(isDeviceServer(), apiName,
                                                              queuedRealm(method, realmId, true), params, method,
                                                              success, fail),
                                      1);
            return;
        }
        holdForRenewal(method, apiName, realmId, params, replay, success, fail, true);
        return;
    }
    case ReplyAction::SignOutTip:
        logBare();
        // The renewal hears it first, so that the requests waiting for it are answered before the
        // sign-out empties their queue.
        if (apiName == kServiceRenewalPath && fail)
            fail(task, NSError::errorWithDomain(SARequestErrorDomain, long(*code)));
        signOutAction();
        SATipsProgressHud::showHUDWithTips(NSLocalizedString("login_isValid", ""));
        return;
    case ReplyAction::SignOutRequestError:
        logBare();
        // Signing out dismisses STProgressHUD, so the error is shown after it; the other way round
        // it would vanish at once.
        signOutAction();
        STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("request_error", ""));
        return;
    case ReplyAction::SignOutThenDeliver:
        signOutAction();
        [[fallthrough]];
    case ReplyAction::Deliver:
        if (isDeviceServer()) {
            logBare();
            if (success) success(task, reply);
        } else {
            // A POST of the account client with code 1000 is logged once, after its callback; with
            // another code it is logged before the callback as well, so two entries appear.
            if (*code != 1000) logBare();
            if (success) success(task, reply);
            if (logged) outLogwithRequestApiName(path, params, reply, "成功回调-errorcode:" + codeText);
        }
        return;
    }
}

// A cancelled POST stays quiet, and so does a time-out while the phone is on a Wi-Fi whose name
// begins with "ZUD-A-". Without a known Wi-Fi name the time-out is shown.
bool SAServiceRequestManager::showsPostFailureHUD(const std::string&, const NSError& error) const {
    if (error.code == NSURLErrorCancelled) return false;
    if (error.code == NSURLErrorTimedOut) {
        std::optional<std::string> wifi = SALocationRequest::shareInstance()->getCurrentWifiName();
        if (wifi && wifi->rfind("ZUD-A-", 0) == 0) return false;
    }
    return true;
}

void SAServiceRequestManager::handleFailure(const std::string& method, const std::string& apiName,
                                            const std::string& path, const PlistValue& params, const std::shared_ptr<NSURLSessionDataTask>& task,
                                            const NSError& error, const SARequestFail& fail) {
    // A progress HUD still up is taken down even when no message follows, as nothing else here
    // would end it. It must go before the new message, which uses the same HUD.
    if (STProgressHUD::isVisible()) STProgressHUD::dismiss();
    bool isPost = method == "POST";
    if (!isPost || showsPostFailureHUD(apiName, error))
        STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("network_error_again", ""));
    if (isPost) {
        outLogwithRequestApiName(path, params, NSDictionary{{"error", "请求异常了"}},
                                 "请求失败回调" + std::to_string(error.code) + "  " + error.localizedDescription());
    }
    // Called last, so a page that shows its own message in the callback has the final word over
    // the HUD.
    if (fail) fail(task, error);
}

void SAServiceRequestManager::signOutAction() {
    // Everything on the main thread: stopping push sends a request, and the client is main-thread only.
    if (!NSThread::isMainThread()) {
        auto self = shared_from_this();
        dispatch_async(dispatch_get_main_queue(),
                       [self] { std::static_pointer_cast<SAServiceRequestManager>(self)->signOutAction(); });
        return;
    }
    auto application = UIApplication::sharedApplication();
    // Push is stopped while the token is still held, since clearUserToken below drops it.
    if (auto delegate = std::dynamic_pointer_cast<AppDelegate>(application->delegate())) delegate->stopPush();
    SAMallTool::loginOutMethod();
    SAUserInfo::clearUserToken();
    auto window = application->keyWindow();
    if (window) {
        if (auto tabBar = std::dynamic_pointer_cast<UITabBarController>(window->rootViewController())) {
            // The pop comes before the switch to tab 0, because selectedViewController must still
            // be the tab the user was on; afterwards that tab would keep its pushed pages.
            if (auto navigation = std::dynamic_pointer_cast<UINavigationController>(tabBar->selectedViewController()))
                navigation->popToRootViewControllerAnimated(false);
            tabBar->setSelectedIndex(0);
        }
    }
    STProgressHUD::dismiss();
    LVProgressHUD::hideHUD();
    if (window) UIWindowExtension::logout(window);
}

void SAServiceRequestManager::popToHome(bool selectFirstTab) {
    NSNotificationCenter::defaultCenter()->postNotificationName("SANotificationAddDeviceComplete");
    auto window = UIApplication::sharedApplication()->keyWindow();
    auto root = window ? window->rootViewController() : nullptr;
    auto tabBar = std::dynamic_pointer_cast<UITabBarController>(root);
    if (selectFirstTab && tabBar) tabBar->setSelectedIndex(0);
    // Here the first child of the root is popped, whichever tab is selected, unlike signOutAction,
    // which pops the selected one. A missing window or root skips the page changes but not the
    // disconnecting below.
    if (root && !root->childViewControllers().empty()) {
        if (auto navigation = std::dynamic_pointer_cast<UINavigationController>(root->childViewControllers().front()))
            navigation->popToRootViewControllerAnimated(true);
    }
    SAUserInfo::userInfo()->clearPlayerLink();
}

// A POST cancelled this way still calls its fail block, but shows no HUD, because
// showsPostFailureHUD leaves out NSURLErrorCancelled.
void SAServiceRequestManager::cancelTasks() {
    for (const auto& task : _sessionManager->tasks()) task->cancel();
}

void SAServiceRequestManager::outLogwithRequestApiName(const std::string& apiName, const PlistValue& params,
                                                       const PlistValue& result, const std::string& errorCode) {
    // Asked first so that the record is not built while the log is off.
    if (!SARequestLog::isOn()) return;
    SARequestLog::write(logFolder(), _baseURL + " " + apiName, errorCode, recordDictWithIn(params, result));
}

PlistValue SAServiceRequestManager::recordDictWithIn(const PlistValue& inDict, const PlistValue& outDict) {
    return SARequestLog::recordDictWithIn(inDict, outDict);
}
