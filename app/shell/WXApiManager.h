#pragma once
// The glue to the WeChat SDK for signing in: sends the authorisation request and turns WeChat's answer
// into a success flag and WeChat's token reply (a dictionary carrying at least "openid").
//
// Each request carries a fresh random "state" that the answer must bring back; an answer with another
// state, or with none awaited, is ignored. A token reply without "openid" (WeChat's error reply) is a
// failure. The code is exchanged at the WeChat
// open platform's token endpoint (a setting) with the app id and secret (settings, never logged); the
// exchange runs off the main thread and the block runs on the main queue. Main thread only otherwise.

#include <functional>
#include <memory>
#include <string>

#include "Foundation/PlistValue.h"
#include "WechatOpenSDK/WXApi.h"

#include "UIKit/Forward.h"

class WXApiManager : public NSObject, public WXApiDelegate {
public:
    using Ptr = std::shared_ptr<WXApiManager>;
    // Success flag and WeChat's token reply (null when there is none).
    using CompleteBlock = std::function<void(bool success, const PlistValue& info)>;

    static Ptr sharedManager();

    // Keeps the block (replacing an earlier one), sets isAuthing and asks WeChat for "snsapi_userinfo".
    static void sendWXAuthRequestInViewController(const std::shared_ptr<UIViewController>& viewController,
                                                  CompleteBlock completeBlock);

    // WeChat's answer (authorisation answers only; others are ignored).
    void onResp(const BaseResp::Ptr& resp) override;

    bool isAuthing() const { return _isAuthing; }
    // The login page clears it when the application comes back without WeChat's answer.
    void setIsAuthing(bool isAuthing) { _isAuthing = isAuthing; }
    const CompleteBlock& completeBlock() const { return _completeBlock; }
    // The state the last request carries; empty when no answer is awaited.
    const std::string& pendingState() const { return _pendingState; }

    // Tests: a fresh manager for the process.
    static void resetForTesting();

private:
    void finish(bool success, const PlistValue& info);
    void exchangeCode(const std::string& code);

    CompleteBlock _completeBlock;
    bool _isAuthing = false;
    std::string _pendingState;
};
