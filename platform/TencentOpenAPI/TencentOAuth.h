#pragma once
// The QQ SDK, as far as the application uses it: the authorisation object made with the QQ app id and the
// universal link (both from the settings), the user-agreed flag the SDK wants before it does anything, a
// login, and QQ's answer when QQ opens the application again.
//
// QQ is not on this machine. Every call is recorded (callsForTesting). A login goes nowhere; QQ answers when
// a test has the application open QQ's return URL (loginReturnURLForTesting) or universal link, which the
// application hands to HandleOpenURL / HandleUniversalLink, or reports no network (failNetworkForTesting).
// The answer reaches the session delegate of the authorisation object that asked, held weakly. Whether
// QQ is installed is a test's setting (installed unless set). Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "Foundation/NSObject.h"
#include "SDKRecorder/SDKCallLog.h"

#include "Foundation/Forward.h"

enum TencentAuthMode : NSInteger {
    kAuthModeClientSideToken = 0,
    kAuthModeServerSideCode = 1,
};

class TencentOAuth;

class TencentSessionDelegate {
public:
    virtual ~TencentSessionDelegate() = default;
    virtual void tencentDidLogin() {}
    virtual void tencentDidNotLogin(bool /*cancelled*/) {}
    virtual void tencentDidNotNetWork() {}
    // QQ asks whether to authorise more permissions, or again; the answer lets it go on.
    virtual bool tencentNeedPerformIncrAuth(TencentOAuth&, const std::vector<std::string>& /*permissions*/) {
        return true;
    }
    virtual bool tencentNeedPerformReAuth(TencentOAuth&) { return true; }
};

class TencentOAuth : public NSObject {
public:
    using Ptr = std::shared_ptr<TencentOAuth>;

    // The newest object is the one QQ's answers are for.
    void initWithAppId(std::string appId, std::string universalLink, std::weak_ptr<TencentSessionDelegate> delegate);
    static bool isUserAgreedAuthorization();
    static void setIsUserAgreedAuthorization(bool agreed);

    const std::string& appId() const { return _appId; }
    TencentAuthMode authMode() const { return _authMode; }
    void setAuthMode(TencentAuthMode mode) { _authMode = mode; }
    // False, and nothing asked, before the person agreed, without QQ or without an app id.
    bool authorize(const std::vector<std::string>& permissions, const std::string& localAppId);
    // Filled by a successful login.
    const std::string& openId() const { return _openId; }
    const std::string& accessToken() const { return _accessToken; }

    static bool iphoneQQInstalled();
    // QQ's URLs have the scheme "tencent<app id>"; its universal links are "<universal link>qq_conn/<app id>".
    static bool CanHandleOpenURL(const std::shared_ptr<NSURL>& url);
    static bool HandleOpenURL(const std::shared_ptr<NSURL>& url);
    static bool CanHandleUniversalLink(const std::shared_ptr<NSURL>& url);
    static bool HandleUniversalLink(const std::shared_ptr<NSURL>& url);

    // Tests.
    static SDKCallLog& callsForTesting();
    static void setQQInstalledForTesting(bool installed);
    // QQ's answer to the login asked for last: a login (open id given) or, with an empty open id, a
    // cancellation; as a URL or as a universal link. Nil before an authorisation object exists.
    static std::shared_ptr<NSURL> loginReturnURLForTesting(const std::string& openId, const std::string& accessToken = {});
    static std::shared_ptr<NSURL> loginUniversalLinkForTesting(const std::string& openId, const std::string& accessToken = {});
    // QQ could not reach its service; false when no login waits.
    static bool failNetworkForTesting();
    // QQ asks the newest object's delegate for more permissions; its answer.
    static bool askIncrementalAuthorizationForTesting(const std::vector<std::string>& permissions);
    // Not agreed, installed, no object, nothing recorded.
    static void resetForTesting();

private:
    static bool answer(const std::shared_ptr<NSURL>& url);

    std::string _appId;
    std::string _universalLink;
    std::weak_ptr<TencentSessionDelegate> _delegate;
    TencentAuthMode _authMode = kAuthModeClientSideToken;
    std::string _openId;
    std::string _accessToken;
    bool _loginWaiting = false;
};
