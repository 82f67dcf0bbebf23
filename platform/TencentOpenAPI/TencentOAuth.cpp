/*
 * Plays QQ's side of a login with one process-wide state and a waiting flag on each authorisation
 * object. authorize raises the flag; a matching URL, or a reported network failure, lowers it and
 * calls the session delegate of the newest object. initWithAppId has to come first, since the URL
 * checks compare with that object's app id and universal link, and authorize refuses until the
 * agreed flag is set.
 */
#include "TencentOpenAPI/TencentOAuth.h"

#include "Foundation/NSURL.h"
#include "SDKRecorder/SDKReturnURL.h"

namespace {

struct QQState {
    bool agreed = false;
    bool installed = true;
    // Weak, so this state keeps no object alive: once the owner lets go, lock gives null and both
    // URL checks refuse.
    std::weak_ptr<TencentOAuth> newest;
};

QQState& qq() {
    static QQState state;
    return state;
}

// Joins with commas, {"a", "b"} giving "a,b". The comma depends on the text so far, so an empty
// first item leaves none behind.
std::string vectorText(const std::vector<std::string>& items) {
    std::string text;
    for (auto& item : items) text += (text.empty() ? "" : ",") + item;
    return text;
}

// An empty open id makes a cancellation, and the access token is then dropped.
SDKReturnURL::Parameters loginParameters(const std::string& openId, const std::string& accessToken) {
    if (openId.empty()) return {{"cancel", "1"}};
    return {{"openid", openId}, {"access_token", accessToken}};
}

}  // namespace

SDKCallLog& TencentOAuth::callsForTesting() {
    static SDKCallLog log;
    return log;
}

void TencentOAuth::initWithAppId(std::string appId, std::string universalLink,
                                 std::weak_ptr<TencentSessionDelegate> delegate) {
    // Recorded before the strings are moved from below.
    callsForTesting().record("initWithAppId", {{"appId", appId}, {"universalLink", universalLink}});
    _appId = std::move(appId);
    _universalLink = std::move(universalLink);
    // The checks append "qq_conn/" directly, so the link must end in a slash. An empty link stays
    // empty, which turns universal links off.
    if (!_universalLink.empty() && !_universalLink.ends_with("/")) _universalLink += "/";
    _delegate = std::move(delegate);
    // The object must already be owned by a shared pointer here. A login still waiting on an
    // earlier object is no longer reached by answers.
    qq().newest = std::static_pointer_cast<TencentOAuth>(shared_from_this());
}

bool TencentOAuth::isUserAgreedAuthorization() { return qq().agreed; }

void TencentOAuth::setIsUserAgreedAuthorization(bool agreed) {
    callsForTesting().record("setIsUserAgreedAuthorization", {{"agreed", agreed}});
    qq().agreed = agreed;
}

bool TencentOAuth::authorize(const std::vector<std::string>& permissions, const std::string& localAppId) {
    // Refused attempts are recorded too.
    callsForTesting().record("authorize", {{"permissions", vectorText(permissions)},
                                           {"localAppId", localAppId},
                                           {"authMode", static_cast<NSInteger>(_authMode)}});
    if (!qq().agreed || !qq().installed || _appId.empty()) return false;
    // A flag, not a count: two calls in a row are settled by one answer.
    _loginWaiting = true;
    return true;
}

bool TencentOAuth::iphoneQQInstalled() { return qq().installed; }

bool TencentOAuth::CanHandleOpenURL(const std::shared_ptr<NSURL>& url) {
    auto oauth = qq().newest.lock();
    return oauth && url && url->scheme() == "tencent" + oauth->_appId;
}

bool TencentOAuth::HandleOpenURL(const std::shared_ptr<NSURL>& url) {
    callsForTesting().record("HandleOpenURL", {{"url", url ? url->absoluteString() : ""}});
    // The check runs first, so a foreign URL returns false and leaves a waiting login waiting.
    return CanHandleOpenURL(url) && answer(url);
}

bool TencentOAuth::CanHandleUniversalLink(const std::shared_ptr<NSURL>& url) {
    auto oauth = qq().newest.lock();
    // Only the beginning is compared, because the answer's parameters follow it.
    return oauth && url && !oauth->_universalLink.empty() &&
           url->absoluteString().starts_with(oauth->_universalLink + "qq_conn/" + oauth->_appId);
}

bool TencentOAuth::HandleUniversalLink(const std::shared_ptr<NSURL>& url) {
    callsForTesting().record("HandleUniversalLink", {{"url", url ? url->absoluteString() : ""}});
    return CanHandleUniversalLink(url) && answer(url);
}

bool TencentOAuth::answer(const std::shared_ptr<NSURL>& url) {
    auto oauth = qq().newest.lock();
    // A URL of QQ's with no login waiting is QQ's all the same; it just answers nothing.
    if (!oauth || !std::exchange(oauth->_loginWaiting, false)) return true;
    auto parameters = SDKReturnURL::parameters(url);
    auto delegate = oauth->_delegate.lock();
    // The ids are stored before the delegate is called, so it can read them from the object during
    // tencentDidLogin. A missing open id reads as empty and counts as no login.
    if (!parameters["openid"].empty()) {
        oauth->_openId = parameters["openid"];
        oauth->_accessToken = parameters["access_token"];
        if (delegate) delegate->tencentDidLogin();
    } else if (delegate) {
        // Without an open id, the presence of "cancel" separates a cancellation (true) from
        // another failure (false); its value is not looked at.
        delegate->tencentDidNotLogin(parameters.count("cancel") > 0);
    }
    return true;
}

void TencentOAuth::setQQInstalledForTesting(bool installed) { qq().installed = installed; }

std::shared_ptr<NSURL> TencentOAuth::loginReturnURLForTesting(const std::string& openId, const std::string& accessToken) {
    auto oauth = qq().newest.lock();
    if (!oauth) return nullptr;
    return SDKReturnURL::make("tencent" + oauth->_appId, "qzapp", "/mqzone/0", loginParameters(openId, accessToken));
}

std::shared_ptr<NSURL> TencentOAuth::loginUniversalLinkForTesting(const std::string& openId,
                                                                  const std::string& accessToken) {
    auto oauth = qq().newest.lock();
    if (!oauth || oauth->_universalLink.empty()) return nullptr;
    return SDKReturnURL::withParameters(oauth->_universalLink + "qq_conn/" + oauth->_appId,
                                        loginParameters(openId, accessToken));
}

bool TencentOAuth::failNetworkForTesting() {
    auto oauth = qq().newest.lock();
    // Uses up the waiting login as answer does, so a URL arriving later calls no delegate.
    if (!oauth || !std::exchange(oauth->_loginWaiting, false)) return false;
    if (auto delegate = oauth->_delegate.lock()) delegate->tencentDidNotNetWork();
    return true;
}

bool TencentOAuth::askIncrementalAuthorizationForTesting(const std::vector<std::string>& permissions) {
    auto oauth = qq().newest.lock();
    auto delegate = oauth ? oauth->_delegate.lock() : nullptr;
    // False as well when there is no object or its delegate is gone.
    return delegate && delegate->tencentNeedPerformIncrAuth(*oauth, permissions);
}

void TencentOAuth::resetForTesting() {
    // The authorisation object itself lives on with its owner, but URLs no longer find it until
    // another initWithAppId.
    qq() = QQState{};
    callsForTesting().clear();
}
