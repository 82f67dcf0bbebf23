/*
 * Turns sign-in, registration, password and push calls into POST requests, with the path fixed
 * here and the reply left to the caller's blocks. Account operations go through SARequestManager;
 * stopping push messages and uploading the user's facts go through SADeviceRequestManager.
 * Sign-in, registration and social binding first pass the caller's dictionary through
 * withTerminal, while the user upload builds a larger set from the phone, SAUserInfo and the
 * stored push token. No state is kept between calls.
 */
#include "network/requests/SALoginModuleRequest.h"

#include "Foundation/NSString.h"
#include "UIKit/UIDevice.h"
#include "common/tools/XQFastMethod.h"
#include "network/SADeviceRequestManager.h"
#include "network/SAPushToken.h"
#include "network/SARequestManager.h"
#include "network/SAUserInfo.h"

namespace {

// The phone's identifier and model, which sign-in, registration and binding carry.
NSDictionary withTerminal(const NSDictionary& parame) {
    // The caller's dictionary is const, so the additions go into a local one; an entry the caller
    // already had under either key is replaced.
    NSDictionary parameters = parame;
    // With no identifier the key is still sent, holding an empty string, so the request keeps the
    // same shape.
    parameters["terminalID"] = XQFastMethod::generateUUID().value_or("");
    parameters["phoneModel"] = XQFastMethod::deviceVersion();
    return parameters;
}

// Coordinates travel as text with six digits after the point: 31.5 becomes "31.500000".
std::string sixDecimals(double value) { return NSString::stringWithFormat("%f", value); }

}  // namespace

void SALoginModuleRequest::smsSendCodeWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail) {
    SARequestManager::POST("/send_verify_code", parame, std::move(success), std::move(fail));
}

void SALoginModuleRequest::checkCodeisRightWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail) {
    SARequestManager::POST("/check_verify_code", parame, std::move(success), std::move(fail));
}

void SALoginModuleRequest::userLoginWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail) {
    SARequestManager::POST("/user/login", withTerminal(parame), std::move(success), std::move(fail));
}

void SALoginModuleRequest::registerAccountWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail) {
    SARequestManager::POST("/user/register", withTerminal(parame), std::move(success), std::move(fail));
}

void SALoginModuleRequest::resetPwdWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail) {
    SARequestManager::POST("/user/reset_pwd", parame, std::move(success), std::move(fail));
}

void SALoginModuleRequest::reNewTokenWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail) {
    SARequestManager::POST("/user/renewal", parame, std::move(success), std::move(fail));
}

void SALoginModuleRequest::getOpenIDBindWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail) {
    SARequestManager::POST("/user/check_social_type", parame, std::move(success), std::move(fail));
}

void SALoginModuleRequest::noLoginBindWXWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail) {
    SARequestManager::POST("/user/bind_social_type", withTerminal(parame), std::move(success), std::move(fail));
}

void SALoginModuleRequest::stopPushMsgWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail) {
    SADeviceRequestManager::POST("v1/mns/stop_push_msg", parame, std::move(success), std::move(fail));
}

void SALoginModuleRequest::upLoadUserInfoWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail) {
    // Read once and reused for "thirdToken" below, so the value sent is the very one that passed
    // the empty check.
    std::string pushToken = SAPushToken::token();
    if (pushToken.empty()) return;
    auto userInfo = SAUserInfo::userInfo();
    // Starts from the caller's entries; the assignments that follow win over any of the same name,
    // so a caller cannot override the language, version or token from outside.
    NSDictionary parameters = parame;
    parameters["language"] = XQFastMethod::getCurrentLanguage();
    parameters["appVersion"] = XQFastMethod::currentVersion();
    parameters["appType"] = "IOS";
    parameters["phoneModel"] = XQFastMethod::deviceVersion();
    parameters["phoneVersion"] = UIDevice::currentDevice()->systemVersion();
    parameters["longitude"] = sixDecimals(userInfo->longitude());
    parameters["latitude"] = sixDecimals(userInfo->latitude());
    parameters["appName"] = "NIMBRAVA";
    parameters["thirdToken"] = pushToken;
    parameters["tokenType"] = "IOS";
    SADeviceRequestManager::POST("/v1/ums/upload_userInfo", parameters, std::move(success), std::move(fail));
}
