/*
 * Holds requests back while the access token is renewed and settles them once the renewal is
 * answered. checkToken judges by the age of the saved token whether a request must wait,
 * saveRequest queues it, and reNewTokenRequest posts the refresh token. A good answer stores the
 * new token and replays the queue; a bad one or a transport error calls the queued fail blocks,
 * and some codes also end the session. The queue is copied under the lock but walked outside it,
 * since a replay or a block may come back to saveRequest, which takes the same non-recursive
 * mutex.
 */
#include "network/SAReNewTokenTools.h"

#include <set>

#include "UIKit/UIApplication.h"
#include "UIKit/UIWindow.h"
#include "network/SAAppSettings.h"
#include "network/SADeviceRequestManager.h"
#include "network/SARequestLog.h"
#include "network/SAUserInfo.h"
#include "shell/SAMallTool.h"
#include "shell/UIWindow+Extension.h"

namespace {

// Returned by reference so that resetForTesting can put another instance in the same slot; a
// renewal still out keeps the old one alive through the pointer its blocks captured.
std::shared_ptr<SAReNewTokenTools>& renewTokenSlot() {
    static auto shared = NSNew<SAReNewTokenTools>();
    return shared;
}

}  // namespace

std::shared_ptr<SAReNewTokenTools> SAReNewTokenTools::sharedManager() { return renewTokenSlot(); }

void SAReNewTokenTools::resetForTesting() { renewTokenSlot() = NSNew<SAReNewTokenTools>(); }

void SAReNewTokenTools::saveRequest(const std::string& apiName, const std::string& realmId, const PlistValue& parames,
                                    const std::string& netType, bool serverType, SARequestSuccess success,
                                    SARequestFail fail) {
    // An empty prefix is settled while queueing, from the realm set at that moment. Building the
    // model before taking the lock keeps the guarded part down to the append.
    auto model = SAReNewModel::modelWith(serverType, apiName,
                                         realmId.empty() ? SARequestManager::defaultRealmId() : realmId, parames,
                                         netType, std::move(success), std::move(fail));
    std::lock_guard<std::mutex> guard(_lock);
    _requests.push_back(std::move(model));
}

void SAReNewTokenTools::clearSaceRequest() {
    std::lock_guard<std::mutex> guard(_lock);
    _requests.clear();
}

std::vector<std::shared_ptr<SAReNewModel>> SAReNewTokenTools::requests() const {
    std::lock_guard<std::mutex> guard(_lock);
    return _requests;
}

namespace {

// Must stay equal to its entry in checkToken's list: a renewal that had to wait for a renewal
// would never go out.
const std::string kRenewTokenPath = "/user/renewal";
// In seconds. A renewal unanswered for this long no longer blocks the next one, so a reply that
// never comes does not stop renewals for good.
constexpr NSTimeInterval staleRenewal = 30;
constexpr NSTimeInterval expiryMargin = 15;

}  // namespace

bool SAReNewTokenTools::checkToken(const std::string& apiName) const {
    static const std::set<std::string> neverWait{"/client/token",       "/user/renewal",
                                                 "/send_verify_code",   "/check_verify_code",
                                                 "/user/login",         "/user/register",
                                                 "/user/reset_pwd",     "/user/check_social_type",
                                                 "/user/bind_social_type"};
    // Matched as the whole path without the realm prefix, and before the token's age is looked at,
    // so these paths pass even when no token was ever saved.
    if (neverWait.count(apiName)) return false;
    auto userInfo = SAUserInfo::userInfo();
    std::optional<NSTimeInterval> elapsed = userInfo->secondsSinceTokenSaved();
    if (!elapsed) return true;
    // With a valid period of 7200 a request waits once more than 7185 seconds have passed; at
    // exactly 7185 it still goes out. A period of 15 or less makes a token of any positive age
    // wait.
    return *elapsed > double(userInfo->tokenValidPeriod().longLongValue()) - expiryMargin;
}

void SAReNewTokenTools::setReNewing(bool renewing) {
    std::lock_guard<std::mutex> guard(_lock);
    _isReNewing = renewing;
}

void SAReNewTokenTools::reNewTokenRequest() {
    NSDate now = NSDate::date();
    // A second call 10 s after the start returns here while the first is still out; at 30 s it
    // starts another. Once an answer has cleared the flag, the date no longer matters.
    if (_isReNewing && now.timeIntervalSinceDate(_reNewdate) < staleRenewal) return;
    _reNewdate = now;
    setReNewing(true);
    PlistValue body = NSDictionary{{"refreshToken", SAUserInfo::userInfo()->tiken()},
                                   {"attributes", NSDictionary{{"tenantId", SAAppSettings::shared().tenantId}}}};
    auto self = std::static_pointer_cast<SAReNewTokenTools>(shared_from_this());
    SARequestManager::POST(
        kRenewTokenPath, body,
        [self, body](const std::shared_ptr<NSURLSessionDataTask>& task, const PlistValue& reply) {
            self->renewalAnswered(task, body, reply);
        },
        [self, body](const std::shared_ptr<NSURLSessionDataTask>& task, const NSError& error) {
            self->renewalFailed(task, body, error);
        });
}

void SAReNewTokenTools::renewalAnswered(const std::shared_ptr<NSURLSessionDataTask>& task, const PlistValue& body,
                                        const PlistValue& reply) {
    // Cleared before any replay or fail block runs, so that one asking for a renewal can start it
    // instead of being turned away by the 30-second check.
    setReNewing(false);
    // A reply without a code counts as 0, which fails the queue and ends the session like the
    // other unlisted codes.
    long long code = SAServiceRequestManager::replyCode(reply).value_or(0);
    const PlistValue& data = reply["data"];
    bool renewed = code == 1000 && data.isDictionary() && data["accessToken"].isString() &&
                   !data["accessToken"].stringValue().empty();
    if (renewed) {
        // The new token has to be stored before the first replay, which would otherwise go out
        // with the old one.
        SAUserInfo::reNewToken(data.dictionaryValue());
        outLogwithRequestApiName(kRenewTokenPath, body, reply, "", "成功回调code:" + std::to_string(code));
        auto walked = walkedCopy();
        for (const auto& model : walked) replay(model, 1);
        removeWalked(walked);
        return;
    }
    outLogwithRequestApiName(kRenewTokenPath, body, reply, "", std::to_string(code));
    failQueued(task);
    // 404, or a success without a usable token: the session stays. Any other code ends it.
    if (code == 404 || code == 1000) return;
    // Reached after failQueued, so the callers' fail blocks run before the token is cleared.
    // Without a key window the token is still cleared and only the window's own logout is left
    // out.
    SAMallTool::loginOutMethod();
    SAUserInfo::clearUserToken();
    if (auto window = UIApplication::sharedApplication()->keyWindow()) UIWindowExtension::logout(window);
}

void SAReNewTokenTools::renewalFailed(const std::shared_ptr<NSURLSessionDataTask>& task, const PlistValue& body,
                                      const NSError& error) {
    setReNewing(false);
    outLogwithRequestApiName(kRenewTokenPath, body, NSDictionary{{"error", "请求异常了"}}, "",
                             error.localizedDescription());
    failQueued(task);
}

void SAReNewTokenTools::failQueued(const std::shared_ptr<NSURLSessionDataTask>& task) {
    auto walked = walkedCopy();
    // Removed before the blocks run, the reverse of the success path, so a fail block that looks
    // at the queue no longer finds its own request there.
    removeWalked(walked);
    for (const auto& model : walked)
        if (model->fail) model->fail(task, NSError{});
}

void SAReNewTokenTools::removeWalked(const std::vector<std::shared_ptr<SAReNewModel>>& walked) {
    // Compared by address, so two identical requests queued separately count as two. The raw
    // pointers stay valid because walked holds the models.
    std::set<const SAReNewModel*> done;
    for (const auto& model : walked) done.insert(model.get());
    std::lock_guard<std::mutex> guard(_lock);
    std::erase_if(_requests, [&](const std::shared_ptr<SAReNewModel>& model) { return done.count(model.get()); });
}

void SAReNewTokenTools::replay(const std::shared_ptr<SAReNewModel>& model, int replay) {
    // Carries the replay number to the calls below, which have no parameter for it, so it must
    // live until they have returned.
    SAServiceRequestManager::ReplayScope scope(replay);
    const std::string& type = model->netType;
    if (model->isDeviceServer) {
        if (type == "GET")
            SADeviceRequestManager::GET(model->apiName, model->parames, model->success, model->fail);
        else if (type == "PUT")
            SADeviceRequestManager::PUT(model->apiName, model->parames, model->success, model->fail);
        else
            SADeviceRequestManager::POST(model->apiName, model->parames, model->success, model->fail);
        return;
    }
    if (type == "GET")
        SARequestManager::GET(model->apiName, model->parames, model->success, model->fail);
    else if (type == "PUT")
        SARequestManager::PUT(model->apiName, model->parames, model->success, model->fail);
    else if (type == "DELETE")
        SARequestManager::DELETE(model->apiName, model->parames, model->success, model->fail);
    else
        SARequestManager::POST(model->apiName, model->realmId, model->parames, model->success, model->fail);
}

void SAReNewTokenTools::outLogwithRequestApiName(const std::string& apiName, const PlistValue& params,
                                                 const PlistValue& result, const std::string& token,
                                                 const std::string& errorCode) {
    // Asked here as well as in write, so that no record is built and masked while the log is off.
    if (!SARequestLog::isOn()) return;
    SARequestLog::write("AcoountLOG", apiName, errorCode, recordDictWithIn(params, result, token));
}

PlistValue SAReNewTokenTools::recordDictWithIn(const PlistValue& inDict, const PlistValue& outDict,
                                               const std::string&) {
    return SARequestLog::recordDictWithIn(inDict, outDict);
}
