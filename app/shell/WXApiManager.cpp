/*
 * Signs the user in with WeChat through one process-wide manager. A request stores the caller's
 * block and a random state and hands over to WeChat. onResp accepts an answer only when its state
 * matches, then trades the code for a token reply over HTTPS. The paths that fail before or after
 * that exchange meet in finish, which calls the stored block.
 */
#include "shell/WXApiManager.h"

#include <iomanip>
#include <random>
#include <sstream>

#include "Foundation/NSBundle.h"
#include "Foundation/NSJSONSerialization.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSURL.h"
#include "Foundation/NSURLComponents.h"
#include "Foundation/NSURLResponse.h"
#include "Foundation/NSURLSession.h"
#include "common/hud/STProgressHUD.h"
#include "network/SAAppSettings.h"
#include "shell/SAThridSdkConfig.h"

namespace {

// Holding the pointer in a function lets sharedManager fill it on first use and resetForTesting
// empty it again.
WXApiManager::Ptr& wxApiSlot() {
    static WXApiManager::Ptr manager;
    return manager;
}

// 128 bits from the system's generator, as hex.
std::string freshState() {
    // Four 32-bit draws padded to eight digits give 32 characters. The width is set inside the
    // loop because a stream forgets it after one output.
    std::random_device random;
    std::ostringstream text;
    for (int i = 0; i < 4; ++i) text << std::hex << std::setw(8) << std::setfill('0') << uint32_t(random());
    return text.str();
}

std::shared_ptr<NSURL> tokenURL(const std::string& code) {
    auto components = NSURLComponents::componentsWithString(SAAppSettings::shared().outsideSDK.wxOpenBaseURL);
    // The query carries the app secret, so any scheme but https gives null, as does a base address
    // that does not parse. exchangeCode reports null as a failure.
    if (!components || components->scheme() != std::optional<std::string>("https")) return nullptr;
    components->setPath("/sns/oauth2/access_token");
    components->setQueryItems(std::vector<NSURLQueryItem>{
        NSURLQueryItem::queryItemWithName("appid", SAThridSdkConfig::wxAppId()),
        NSURLQueryItem::queryItemWithName("secret", SAThridSdkConfig::wxAppSecret()),
        NSURLQueryItem::queryItemWithName("code", code),
        NSURLQueryItem::queryItemWithName("grant_type", "authorization_code"),
    });
    return components->URL();
}

}  // namespace

WXApiManager::Ptr WXApiManager::sharedManager() {
    if (!wxApiSlot()) wxApiSlot() = NSNew<WXApiManager>();
    return wxApiSlot();
}

void WXApiManager::resetForTesting() { wxApiSlot().reset(); }

void WXApiManager::sendWXAuthRequestInViewController(const std::shared_ptr<UIViewController>& viewController,
                                                     CompleteBlock completeBlock) {
    auto manager = sharedManager();
    // Block and state are stored before sendAuthReq, so a callback that arrives during the call
    // already finds them.
    manager->_completeBlock = std::move(completeBlock);
    manager->_isAuthing = true;
    manager->_pendingState = freshState();
    auto req = NSNew<SendAuthReq>();
    req->scope = "snsapi_userinfo";
    req->state = manager->_pendingState;
    // A request that never reached WeChat gets no answer: it fails now rather than spinning for good.
    std::weak_ptr<WXApiManager> weak = manager;
    // The state is captured by value: a late failure of an earlier request no longer matches and
    // cannot end a newer one.
    WXApi::sendAuthReq(req, viewController, manager, [weak, state = manager->_pendingState](bool sent) {
        auto self = weak.lock();
        if (sent || !self || self->_pendingState != state) return;
        self->_pendingState.clear();
        self->_isAuthing = false;
        self->finish(false, PlistValue());
    });
}

void WXApiManager::onResp(const BaseResp::Ptr& resp) {
    auto auth = std::dynamic_pointer_cast<SendAuthResp>(resp);
    if (!auth) return;
    // The empty check matters by itself: with nothing awaited, an answer with an empty state would
    // otherwise compare equal.
    if (_pendingState.empty() || auth->state != _pendingState) {
        NSLogMessage("WeChat answer ignored: it does not answer the request sent");
        return;
    }
    // Cleared before the outcome is looked at, so a state serves one answer and a repeat is
    // ignored.
    _pendingState.clear();
    _isAuthing = false;
    if (auth->errCode != WXSuccess) {
        STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString(
            auth->errCode == WXErrCodeAuthDeny ? "Login_User_Denied_Authorization" : "Login_User_Cancel", ""));
        finish(false, PlistValue());
        return;
    }
    exchangeCode(auth->code);
}

void WXApiManager::exchangeCode(const std::string& code) {
    auto url = tokenURL(code);
    if (!url) {
        finish(false, PlistValue());
        return;
    }
    std::weak_ptr<WXApiManager> weak = std::static_pointer_cast<WXApiManager>(shared_from_this());
    // The session reads on its own thread and answers on the main queue.
    auto task = NSURLSession::sharedSession()->dataTaskWithRequest(
        NSMutableURLRequest::requestWithURL(url),
        [weak](const NSData& data, const std::shared_ptr<NSURLResponse>& response, const std::optional<NSError>& error) {
            // The task does not keep the manager alive. If it is gone by now, the reply is dropped
            // and no block is called.
            auto self = weak.lock();
            if (!self) return;
            auto http = std::dynamic_pointer_cast<NSHTTPURLResponse>(response);
            if (error || !http || http->statusCode() != 200) {
                self->finish(false, PlistValue());
                return;
            }
            PlistValue reply = NSJSONSerialization::JSONObjectWithData(data.string());
            // A 200 status alone does not mean success. The dictionary test comes first, so only a
            // dictionary is indexed.
            bool hasOpenId =
                reply.isDictionary() && reply["openid"].isString() && !reply["openid"].stringValue().empty();
            self->finish(hasOpenId, hasOpenId ? reply : PlistValue());
        });
    task->resume();
}

void WXApiManager::finish(bool success, const PlistValue& info) {
    // The block is copied before the call, so a block that starts another sign-in can replace
    // _completeBlock while it is still running.
    if (auto block = _completeBlock) block(success, info);
}
