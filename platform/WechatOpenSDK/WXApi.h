#pragma once
// The WeChat SDK, as far as the application uses it: registering the application (its WeChat app id and
// universal link, both from the settings), asking WeChat for an authorisation, and taking WeChat's
// answer back when WeChat opens the application again, by URL or by universal link.
//
// WeChat is not on this machine (see setWeChatAppPresent). Every call is recorded (callsForTesting, the app id and link among the
// arguments, kept in memory only). An authorisation request goes nowhere; WeChat answers when a test has
// the application open the return URL (authorizationReturnURLForTesting) or the universal link, which the
// application hands to handleOpenURL / handleOpenUniversalLink with its delegate, as it would on the phone.
// Whether WeChat is installed is a test's setting (installed unless set). Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "Foundation/NSObject.h"
#include "SDKRecorder/SDKCallLog.h"

#include "Foundation/Forward.h"
#include "UIKit/Forward.h"

enum WXErrCode : int {
    WXSuccess = 0,
    WXErrCodeCommon = -1,
    WXErrCodeUserCancel = -2,
    WXErrCodeSentFail = -3,
    WXErrCodeAuthDeny = -4,
    WXErrCodeUnsupport = -5,
};

class BaseReq : public NSObject {
public:
    using Ptr = std::shared_ptr<BaseReq>;
    int type = 0;
    std::string openID;
};

class SendAuthReq : public BaseReq {
public:
    using Ptr = std::shared_ptr<SendAuthReq>;
    std::string scope;
    std::string state;
};

class BaseResp : public NSObject {
public:
    using Ptr = std::shared_ptr<BaseResp>;
    int errCode = WXSuccess;
    std::string errStr;
    int type = 0;
};

// WeChat's answer to an authorisation: on success the code the application exchanges for a token.
class SendAuthResp : public BaseResp {
public:
    using Ptr = std::shared_ptr<SendAuthResp>;
    std::string code;
    std::string state;
    std::string lang;
    std::string country;
};

class WXApiDelegate {
public:
    virtual ~WXApiDelegate() = default;
    virtual void onReq(const BaseReq::Ptr&) {}
    virtual void onResp(const BaseResp::Ptr&) {}
};

class WXApi {
public:
    // False when either is empty or the link is not an https address ending in "/"; the application is
    // then not registered.
    static bool registerApp(const std::string& appid, const std::string& universalLink);
    static bool isWXAppInstalled();

    // A URL WeChat opened the application with: the registered app id as its scheme. Its "oauth" answer
    // reaches the delegate's onResp as a SendAuthResp; true when the URL was WeChat's.
    static bool handleOpenURL(const std::shared_ptr<NSURL>& url, const std::shared_ptr<WXApiDelegate>& delegate);
    // The same through the universal link: "<universal link><app id>/oauth?...".
    static bool handleOpenUniversalLink(const std::shared_ptr<NSURL>& webpageURL,
                                        const std::shared_ptr<WXApiDelegate>& delegate);

    // Hands the request to WeChat; the completion (main queue) says whether it went: not when WeChat is
    // missing or the application is not registered.
    static void sendAuthReq(const SendAuthReq::Ptr& req, const std::shared_ptr<UIViewController>& viewController,
                            const std::shared_ptr<WXApiDelegate>& delegate, std::function<void(bool success)> completion);

    // Whether a WeChat app is there to take a request (yes unless set). The program says no: WeChat is not
    // on this machine, so a request does not go and its completion says so; tests answer it themselves.
    static void setWeChatAppPresent(bool present);

    // Tests.
    static SDKCallLog& callsForTesting();
    static void setWXAppInstalledForTesting(bool installed);
    // WeChat's answer as the URL it opens: a code on success (errCode 0), else the error code. The state
    // is the last request's unless given.
    static std::shared_ptr<NSURL> authorizationReturnURLForTesting(int errCode, const std::string& code = {});
    static std::shared_ptr<NSURL> authorizationUniversalLinkForTesting(int errCode, const std::string& code = {});
    // Unregistered, installed, nothing recorded.
    static void resetForTesting();
};
