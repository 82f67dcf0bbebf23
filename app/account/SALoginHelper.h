#pragma once
// One sign-in attempt, from the moment a page has collected the account data to the service's verdict:
// the login body of each grant, the outcome of every reply code (session saved and tab bar after 0.1 s,
// lock and attempts messages, hand-over to social binding or to a login code), the binding of a social
// identity while signed out, and the upload of the push token with the phone's facts. No screen; main
// thread only. One helper per attempt: clearData after a successful login makes the next shareHelper a
// fresh one; after a failure the fields keep their values.

#include <functional>
#include <memory>
#include <string>

#include "Foundation/NSObjCRuntime.h"
#include "Foundation/NSObject.h"
#include "Foundation/PlistValue.h"

class SABaseModel;

class SALoginHelper : public NSObject {
public:
    using Ptr = std::shared_ptr<SALoginHelper>;
    using Complete = std::function<void(NSInteger code)>;
    using UploadComplete = std::function<void(bool accepted, const PlistValue& replyOrError)>;

    // Kinds of an attempt.
    enum : NSInteger { Password = 0, VerifyCode = 1, WeChat = 2, QQ = 3, Apple = 4 };

    static Ptr shareHelper();
    void clearData();

    NSInteger type = Password;
    std::string tellStr;
    std::string pwd;
    std::string code;
    std::string openid;

    // Sends the login of the kind; the completion runs with the reply's code after its outcome, never when
    // the network is missing or the transport fails. The password goes only with a password login, the
    // code only with a code login, so what a failed attempt left behind never rides along.
    void loginWithRequestWithType(NSInteger type, Complete complete = {});
    // The lock message (2227) or the attempts left (2231).
    static void pwdError(const std::shared_ptr<SABaseModel>& reply);
    // The text pwdError shows for the reply.
    static std::string pwdErrorText(const std::shared_ptr<SABaseModel>& reply);
    // Binds openid to tellStr, proven by code, while nobody is signed in; then the social login again.
    void noLoginBindWX();
    // Sends a login code to tellStr and opens the code page.
    void getCodeRequest();
    // Uploads the push token with the phone's facts; nothing (and no completion) without a push token.
    void uploadUserInfoComplete(UploadComplete complete);

    // The login body for the kind, as loginWithRequestWithType sends it (before the request table adds the
    // terminal). Also sets the session's weak-password mark.
    NSDictionary loginBody(NSInteger type);
    // "WX" (2), "QQ" (3), "IOS" (anything else).
    static std::string socialTypeForKind(NSInteger type);

private:
    void handleLoginReply(NSInteger type, const PlistValue& reply, const Complete& complete);
    void loginSucceeded(const PlistValue& data);
};
