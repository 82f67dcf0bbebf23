/*
 * Takes the account fields a page has filled in, sends the login and turns the reply code into a
 * message, a further page or a signed-in session. loginWithRequestWithType builds the body and
 * sends it, handleLoginReply sorts the reply, and loginSucceeded stores the session and then
 * switches the window's root. Two side paths use the same fields: noLoginBindWX binds a social
 * identity and then starts the login again, and getCodeRequest sends a code and opens its page.
 * The shared helper sits in one slot, and request closures that need the helper hold it strongly,
 * so it outlasts being dropped from that slot.
 */
#include "account/SALoginHelper.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSDate.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSString.h"
#include "Foundation/NSUserDefaults.h"
#include "MJExtension/MJExtension.h"
#include "Network/AFNetworkReachabilityManager.h"
#include "PLXMacros/LVSystemCommon.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIWindow.h"
#include "account/SAAccountCommon.h"
#include "account/SALoginOrRegisterVC.h"
#include "account/SAMessageCodeVC.h"
#include "common/categories/NSDate+Extension.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SACommonTools.h"
#include "network/SAAppSettings.h"
#include "network/SABaseModel.h"
#include "network/SAPushToken.h"
#include "network/SAUserInfo.h"
#include "network/requests/SALoginModuleRequest.h"
#include "network/requests/SAShareRequest.h"
#include "shell/AppDelegate.h"
#include "shell/UIWindow+Extension.h"

namespace {

// The one place the shared helper is kept. The pointer has no lock, which is why shareHelper and
// clearData belong on the main thread.
SALoginHelper::Ptr& slot() {
    static SALoginHelper::Ptr helper;
    return helper;
}

// Null when there is no key window or its root is not a navigation controller; callers then skip
// the push.
std::shared_ptr<UINavigationController> signInNavigation() {
    auto window = lvKeyWindow();
    return window ? std::dynamic_pointer_cast<UINavigationController>(window->rootViewController()) : nullptr;
}

// Gives a new, empty model when the reply does not map to one, so callers can ask for code()
// without a null check.
std::shared_ptr<SABaseModel> envelope(const PlistValue& reply) {
    auto model = mj_objectWithKeyValues<SABaseModel>(reply);
    return model ? model : NSNew<SABaseModel>();
}

}  // namespace

SALoginHelper::Ptr SALoginHelper::shareHelper() {
    if (!slot()) slot() = NSNew<SALoginHelper>();
    return slot();
}

// The comparison with this matters for late replies: a helper that has already been replaced must
// not drop the helper of a newer attempt.
void SALoginHelper::clearData() {
    // The next shareHelper makes a fresh helper; this one lives on while its caller holds it.
    if (slot().get() == this) slot().reset();
}

std::string SALoginHelper::socialTypeForKind(NSInteger kind) {
    if (kind == WeChat) return "WX";
    if (kind == QQ) return "QQ";
    return "IOS";
}

// Empty fields are left out instead of being sent as empty strings. For kind 2 with openid "abc"
// the body gets grantType SOCIAL, authValue "abc" and socialType "WX", and a password or code
// still in the fields stays out.
NSDictionary SALoginHelper::loginBody(NSInteger kind) {
    const auto& settings = SAAppSettings::shared();
    NSDictionary body;
    if (!tellStr.empty()) body["account"] = tellStr;
    if (kind == Password && !pwd.empty()) body["password"] = pwd;
    if (kind == VerifyCode && !code.empty()) body["authValue"] = code;
    body["grantType"] = kind == Password ? "PASSWORD" : kind == VerifyCode ? "VERIFY_CODE" : "SOCIAL";
    body["clientID"] = settings.clientId;
    // authValue holds the code for a code login and openid for a social one. The conditions
    // exclude each other, so neither overwrites the other.
    if (!openid.empty() && kind != Password && kind != VerifyCode) {
        body["authValue"] = openid;
        body["socialType"] = socialTypeForKind(kind);
    }
    NSDictionary attributes;
    attributes["tenantId"] = settings.tenantId;
    body["attributes"] = attributes;

    auto session = SAUserInfo::userInfo();
    // Cleared first, so a mark from an earlier attempt does not stick: a code or social login
    // leaves it false, and a password login sets it if the strength check fails. This happens
    // before sending, whatever the reply turns out to be.
    session->setIsWeakPwd(false);
    if (kind == Password && !SACommonTools::checkStrongPassword(pwd, 8, 24)) session->setIsWeakPwd(true);
    return body;
}

void SALoginHelper::loginWithRequestWithType(NSInteger kind, Complete complete) {
    if (!AFNetworkReachabilityManager::sharedManager()->isReachable()) {
        SAAccountCommon::showText("network_error");
        return;
    }
    NSDictionary body = loginBody(kind);
    STProgressHUD::show();
    // The strong capture keeps the helper and its fields alive until the reply comes, even if the
    // slot has been emptied by then.
    auto self = std::static_pointer_cast<SALoginHelper>(shared_from_this());
    SALoginModuleRequest::userLoginWithParame(
        body,
        [self, kind, complete](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            self->handleLoginReply(kind, reply, complete);
        },
        [](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {});
}

void SALoginHelper::handleLoginReply(NSInteger kind, const PlistValue& reply, const Complete& complete) {
    // Comes before the outcomes, so that it takes away the progress display and not a message
    // shown below.
    STProgressHUD::dismiss();
    auto model = envelope(reply);
    const NSInteger code = model->code();
    switch (code) {
        case 1000:
            // A session that does not read signs nobody in: the attempt failed, and says so.
            if (!model->data().isDictionary() || !model->data()["accessToken"].isString() ||
                model->data()["accessToken"].stringValue().empty()) {
                SAAccountCommon::showText("Login_Login_Failed");
                return;
            }
            loginSucceeded(model->data());
            break;
        // Both codes share one path; pwdErrorText tells the lock from the attempts left.
        case 2227:
        case 2231: pwdError(model); break;
        // The social identity has no account yet. The entry page opens in its binding type 5 and
        // gets the openid and the same "WX", "QQ" or "IOS" name that the login body used.
        case 2240: {
            auto page = NSNew<SALoginOrRegisterVC>();
            page->setType(5);
            page->setThirdType(socialTypeForKind(kind));
            page->setOpenid(openid);
            if (auto navigation = signInNavigation()) navigation->pushViewController(page, true);
            break;
        }
        case 2229: getCodeRequest(); break;
        case 2001: SAAccountCommon::showText("Login_Tenant_Does_Not_Exist"); break;
        case 2219: SAAccountCommon::showText("Login_PWD_Format_Error"); break;
        case 2204: SAAccountCommon::showText("Login_SMS_Error"); break;
        case 2230: STProgressHUD::saas_otherShowErrorWithStatus(SAAccountCommon::accountCodeText(code)); break;
        default: SAAccountCommon::showText("Login_Login_Failed"); break;
    }
    // Some outcomes have just been started at this point: after 1000 the root switch is still 0.1
    // seconds away, and after 2229 the code request may be unanswered.
    if (complete) complete(code);
}

void SALoginHelper::loginSucceeded(const PlistValue& data) {
    NSDictionary record = data.isDictionary() ? data.dictionaryValue() : NSDictionary();
    record["dateStr"] = NSDateExtension::stringWithFormat(NSDate::date(), "yyyyMMdd HH:mm:ss");
    SAUserInfo::saveToken(record);
    SAUserInfo::saveAccount(tellStr);
    // The cast gives null for a delegate of another class, and the upload is then skipped.
    if (auto delegate = std::dynamic_pointer_cast<AppDelegate>(UIApplication::sharedApplication()->delegate()))
        delegate->uploadDeviceToken(SAPushToken::token());
    // The reply closure still holds this helper, so emptying the slot does not destroy it while
    // handleLoginReply has yet to call the completion. tellStr has been saved by now.
    clearData();
    // Reports the consent without holding up the sign-in. The stored SAAgreementUpdateKey is
    // emptied when the service answers 1000; after another code or a failed transport it keeps its
    // value.
    NSDictionary consent;
    consent["type"] = "1";
    SAShareRequest::agreeAgreementUrlWithParame(
        consent,
        [](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            if (envelope(reply)->code() != 1000) return;
            auto stored = NSUserDefaults::standardUserDefaults();
            stored->setObject(PlistValue(std::string()), "SAAgreementUpdateKey");
            stored->synchronize();
        },
        [](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {});
    // Waits 100,000,000 ns, so the completion in handleLoginReply runs before the root is
    // replaced. The key window is looked up when the block fires, not now.
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, static_cast<int64_t>(0.1 * NSEC_PER_SEC)), dispatch_get_main_queue(),
                   [] { UIWindowExtension::switchRootViewController(lvKeyWindow()); });
}

// Accepts a null reply, which counts as code 0 and gives the general wrong-password text.
std::string SALoginHelper::pwdErrorText(const std::shared_ptr<SABaseModel>& reply) {
    const NSInteger code = reply ? reply->code() : 0;
    const PlistValue data = reply ? reply->data() : PlistValue();
    if (code == 2227) {
        // Whole minutes from lockExpire, which is divided by 60: 1799 gives 29, and 45 gives 0,
        // which is raised to 1 so the message does not promise zero minutes. Without the field it
        // says 30.
        long minutes = 30;
        if (data.isDictionary() && data.dictionaryValue().count("lockExpire"))
            minutes = std::max(1L, static_cast<long>(data["lockExpire"].integerValue() / 60));
        return NSString::stringWithFormat(NSLocalizedString("Login_Account_Is_Locked", ""), minutes);
    }
    if (code == 2231 && data.isDictionary() && data.dictionaryValue().count("remainAttemptCount")) {
        // A negative count is shown as 0. Without a count in the reply, code 2231 falls through to
        // the general text.
        const long left = std::max(0L, static_cast<long>(data["remainAttemptCount"].integerValue()));
        return NSString::stringWithFormat(NSLocalizedString("login_fail_can_login_count", ""), left);
    }
    return NSLocalizedString("Login_Account_PWD_Error_Re_Input", "");
}

void SALoginHelper::pwdError(const std::shared_ptr<SABaseModel>& reply) {
    STProgressHUD::saas_otherShowErrorWithStatus(pwdErrorText(reply));
}

// Works for each social type in spite of the WX in its name, as type chooses the socialType. type,
// openid, code and tellStr must be filled in beforehand.
void SALoginHelper::noLoginBindWX() {
    NSDictionary body;
    body["socialType"] = socialTypeForKind(type);
    body["openID"] = openid;
    body["verifyValue"] = code;
    body["account"] = tellStr;
    STProgressHUD::show();
    auto self = std::static_pointer_cast<SALoginHelper>(shared_from_this());
    SALoginModuleRequest::noLoginBindWXWithParame(
        body,
        [self](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            STProgressHUD::dismiss();
            const NSInteger code = envelope(reply)->code();
            // The identity is now bound, so the same social login is sent again and its reply goes
            // through handleLoginReply. This second login has no completion.
            if (code == 1000) self->loginWithRequestWithType(self->type);
            else if (code == 2222) SAAccountCommon::showText("Login_openId_Exist");
            else if (code == 2204) SAAccountCommon::showText("Login_SMS_Error");
            else STProgressHUD::saas_otherShowErrorWithStatus(SAAccountCommon::accountCodeText(code));
        },
        SAAccountCommon::leaveNetworkMessage());
}

void SALoginHelper::getCodeRequest() {
    if (tellStr.empty()) {
        SAAccountCommon::showText("Login_Account_Does_Not_Exist_Register_An_Account");
        return;
    }
    NSDictionary body;
    body["receiver"] = tellStr;
    body["type"] = "LOGIN";
    // An at sign makes the receiver a mail address, anything else a phone number.
    body["sendBy"] = tellStr.find('@') != std::string::npos ? "MAIL" : "PHONE";
    STProgressHUD::show();
    // A copy, so the code page names the receiver the code went to even if tellStr changes before
    // the reply.
    const std::string receiver = tellStr;
    SALoginModuleRequest::smsSendCodeWithParame(
        body,
        [receiver](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            STProgressHUD::dismiss();
            const NSInteger code = envelope(reply)->code();
            if (code == 1000) {
                auto page = NSNew<SAMessageCodeVC>();
                page->setTellStr(receiver);
                page->setType(0);
                if (auto navigation = signInNavigation()) navigation->pushViewController(page, true);
                return;
            }
            STProgressHUD::saas_otherShowErrorWithStatus(SAAccountCommon::accountCodeText(code, "code_send_fail"));
        },
        SAAccountCommon::leaveNetworkMessage());
}

void SALoginHelper::uploadUserInfoComplete(UploadComplete complete) {
    SALoginModuleRequest::upLoadUserInfoWithParame(
        NSDictionary(),
        [complete](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            // The reply is passed on for a refusal too, so the caller can read its code.
            if (complete) complete(envelope(reply)->code() == 1000, reply);
        },
        [complete](const std::shared_ptr<NSURLSessionDataTask>&, const NSError& error) {
            // A transport failure has no reply, so the error's domain and code are packed into a
            // dictionary that fits the same completion parameter.
            NSDictionary info;
            info["domain"] = error.domain;
            info["code"] = static_cast<long long>(error.code);
            if (complete) complete(false, info);
        });
}
