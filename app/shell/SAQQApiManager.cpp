/*
 * Signs in with QQ through one shared manager: startQQLogin asks the SDK to authorise and stores
 * the block, and the SDK's later delegate calls hand that block the outcome.
 */
#include "shell/SAQQApiManager.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSDate.h"
#include "common/hud/STProgressHUD.h"
#include "shell/SAThridSdkConfig.h"

namespace {

SAQQApiManager::Ptr& qqApiSlot() {
    static SAQQApiManager::Ptr manager;
    return manager;
}

// Whole seconds of the system clock.
int64_t nowSeconds() { return static_cast<int64_t>(NSDate::date().timeIntervalSince1970()); }

}  // namespace

SAQQApiManager::Ptr SAQQApiManager::shareInstance() {
    if (!qqApiSlot()) qqApiSlot() = NSNew<SAQQApiManager>();
    return qqApiSlot();
}

void SAQQApiManager::resetForTesting() { qqApiSlot().reset(); }

void SAQQApiManager::initQQApiManger() {
    if (!TencentOAuth::isUserAgreedAuthorization()) TencentOAuth::setIsUserAgreedAuthorization(true);
    _oauth = NSNew<TencentOAuth>();
    // shared_from_this needs a manager already owned by a shared pointer, as shareInstance makes
    // it.
    _oauth->initWithAppId(SAThridSdkConfig::qqAppId(), SAThridSdkConfig::UNIVERSAL_LINK(),
                          std::static_pointer_cast<SAQQApiManager>(shared_from_this()));
}

void SAQQApiManager::startQQLogin(ResultBlock block) {
    int64_t now = nowSeconds();
    // A login begun at second 100 drops calls at 101 and 102, whose blocks never run; 103 starts a
    // new one.
    if (_hasStarted && now - _loginTime < 3) return;
    if (!TencentOAuth::iphoneQQInstalled()) {
        STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("Login_Not_Installed_QQ", ""));
        return;
    }
    if (!_oauth) initQQApiManger();
    _oauth->setAuthMode(kAuthModeClientSideToken);
    _oauth->authorize({"get_user_info"}, SAThridSdkConfig::qqAppId());
    // Noted only for a login that started, so a try without QQ installed does not use up the
    // interval.
    _loginTime = now;
    _hasStarted = true;
    _block = std::move(block);
}

void SAQQApiManager::deliver(bool success, const NSDictionary& info) {
    // The copy keeps the block alive while it runs, even if it starts another login that replaces
    // _block.
    if (auto block = _block) block(success, info);
}

void SAQQApiManager::tencentDidLogin() {
    deliver(true, {{"openid", _oauth ? _oauth->openId() : std::string()}});
}

void SAQQApiManager::tencentDidNotLogin(bool) { deliver(false, {}); }

void SAQQApiManager::tencentDidNotNetWork() { deliver(false, {}); }
