/*
 * Signs the user in with Apple and reports the outcome through one callback. A single shared
 * manager holds the agreement check and the result callback, so a new caller replaces those of the
 * one before. authorizationAppleID checks the conditions and starts the system's request; the
 * answer comes back later in one of the two didComplete methods, and both pass it to deliver. A
 * user ID that arrives is kept in the keychain under the bundle identifier.
 */
#include "shell/SAAppleLoginManager.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSProcessInfo.h"
#include "Security/SAMKeychain.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIControl.h"
#include "common/hud/STProgressHUD.h"

namespace {

// Returns a reference to the slot itself, so that shareInstance can fill it and resetForTesting
// can empty it.
SAAppleLoginManager::Ptr& appleLoginSlot() {
    static SAAppleLoginManager::Ptr manager;
    return manager;
}

bool systemHasAppleSignIn() { return NSProcessInfo::processInfo()->isOperatingSystemAtLeastVersion({13, 0, 0}); }

std::string appleKeychainService() { return NSBundle::mainBundle()->bundleIdentifier(); }

void storeUserId(const std::string& user) {
    SAMKeychain::setPassword(user, appleKeychainService(), SAAppleLoginManager::keychainAccount);
}

}  // namespace

SAAppleLoginManager::Ptr SAAppleLoginManager::shareInstance() {
    if (!appleLoginSlot()) appleLoginSlot() = NSNew<SAAppleLoginManager>();
    return appleLoginSlot();
}

void SAAppleLoginManager::resetForTesting() { appleLoginSlot().reset(); }

ASAuthorizationAppleIDButton::Ptr SAAppleLoginManager::creatAppleButton(AgreementCallBack agreementAgreeCallBack,
                                                                        ClickBlock clickBlock) {
    auto manager = shareInstance();
    // Stored before the system check, so the callbacks are replaced even when the system is older
    // than 13 and no button is returned.
    manager->_agreementAgreeCallBack = std::move(agreementAgreeCallBack);
    manager->_clickBlock = std::move(clickBlock);
    if (!systemHasAppleSignIn()) return nullptr;
    auto button = ASAuthorizationAppleIDButton::buttonWithType(ASAuthorizationAppleIDButtonTypeSignIn,
                                                               ASAuthorizationAppleIDButtonStyleWhiteOutline);
    button->setFrame(CGRectMake(30, 60, 60, 40));
    button->addTarget(manager, [](auto&&...) { shareInstance()->authorizationAppleID(); }, UIControlEventTouchUpInside);
    return button;
}

void SAAppleLoginManager::startAuthAction(AgreementCallBack agreementAgreeCallBack, ClickBlock clickBlock) {
    auto manager = shareInstance();
    manager->authorizationAppleID();
    manager->_agreementAgreeCallBack = std::move(agreementAgreeCallBack);
    manager->_clickBlock = std::move(clickBlock);
}

void SAAppleLoginManager::checkUserId() {
    std::string user = storedUserId();
    if (user.empty() || !systemHasAppleSignIn()) return;
    NSNew<ASAuthorizationAppleIDProvider>()->getCredentialStateForUserID(
        user, [](ASAuthorizationAppleIDProviderCredentialState, const NSError*) {});
}

std::string SAAppleLoginManager::storedUserId() {
    return SAMKeychain::passwordForService(appleKeychainService(), keychainAccount).value_or("");
}

void SAAppleLoginManager::authorizationAppleID() {
    // Without an agreement callback the check counts as passed. A refusal here, like an old system
    // below, shows a notice and returns without calling the result callback.
    if (_agreementAgreeCallBack && !_agreementAgreeCallBack()) {
        STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("Please_agree_to_the_agreement", ""));
        return;
    }
    if (!systemHasAppleSignIn()) {
        STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("系统不支持Apple登录", ""));
        return;
    }
    auto request = NSNew<ASAuthorizationAppleIDProvider>()->createRequest();
    // Kept in a field because the request outlives this call; a local controller would be released
    // before its answer arrives. A further call replaces it.
    _controller = NSNew<ASAuthorizationController>();
    _controller->initWithAuthorizationRequests({request});
    // shared_from_this needs a manager that is owned by a shared pointer, which shareInstance
    // provides.
    auto self = std::static_pointer_cast<SAAppleLoginManager>(shared_from_this());
    _controller->setDelegate(self);
    _controller->setPresentationContextProvider(self);
    _controller->performRequests();
}

void SAAppleLoginManager::didCompleteWithAuthorization(ASAuthorizationController&,
                                                       const ASAuthorization::Ptr& authorization) {
    auto credential = authorization ? authorization->credential() : nullptr;
    std::string user;
    // The two credential kinds name the user in unrelated classes, hence the casts. Any other
    // kind, or none, leaves the name empty and is reported as a failure.
    if (auto appleID = std::dynamic_pointer_cast<ASAuthorizationAppleIDCredential>(credential))
        user = appleID->user();
    else if (auto password = std::dynamic_pointer_cast<ASPasswordCredential>(credential))
        user = password->user();
    if (user.empty()) {
        deliver(false, {});
        return;
    }
    // Stored before the report, so a callback that reads storedUserId already finds the new user.
    storeUserId(user);
    deliver(true, {{"openid", user}});
}

// A sign-in cancelled by the user also arrives here and looks like any other failure to the
// callback.
void SAAppleLoginManager::didCompleteWithError(ASAuthorizationController&, const NSError&) { deliver(false, {}); }

std::shared_ptr<UIWindow> SAAppleLoginManager::presentationAnchorForAuthorizationController(ASAuthorizationController&) {
    auto delegate = UIApplication::sharedApplication()->delegate();
    return delegate ? delegate->window() : nullptr;
}

void SAAppleLoginManager::deliver(bool success, const NSDictionary& info) {
    // Calls a copy, so a callback that installs a new _clickBlock does not destroy the function
    // that is running.
    if (auto block = _clickBlock) block(success, info);
}
