#pragma once
// The requests of sign-in, registration, password reset, social binding and push registration, one class
// operation each: path, method and client fixed here, the caller's blocks passed on unchanged.

#include "Foundation/PlistValue.h"
#include "network/SAServiceRequestManager.h"

class SALoginModuleRequest {
public:
    // POST /send_verify_code (account service). Verification code to a phone or e-mail: "receiver", "sendBy", "type".
    static void smsSendCodeWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST /check_verify_code (account service). "receiver", "verifyValue", "type", "sendBy".
    static void checkCodeisRightWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST /user/login (account service). Sign-in; adds "terminalID" and "phoneModel".
    static void userLoginWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST /user/register (account service). Adds "terminalID" and "phoneModel".
    static void registerAccountWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST /user/reset_pwd (account service). "account", "newPassword", "verifyValue".
    static void resetPwdWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST /user/renewal (account service). No caller: the renewal sends its own request.
    static void reNewTokenWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST /user/check_social_type (account service). No caller.
    static void getOpenIDBindWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST /user/bind_social_type (account service). Adds "terminalID" and "phoneModel".
    static void noLoginBindWXWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST v1/mns/stop_push_msg (device service). "appType": "APP".
    static void stopPushMsgWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST /v1/ums/upload_userInfo (device service) with the stored push token (SAPushToken) and the
    // phone's facts; with no push token nothing is sent and neither block runs.
    static void upLoadUserInfoWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
};
