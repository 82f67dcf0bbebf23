/*
 * Opens the customer-service chat from a host page. The constructor hands the SDK the customer and
 * the organisation; toServiceChatVc then shows the HUD, starts a time-out and pushes the chat.
 * Completion of the push and the time-out both hide the HUD, and completion cancels a time-out
 * still pending. _isServiceChatPage follows the chat's arrival and leaving and selects the status
 * bar style. The manager must be owned by a shared pointer, since its blocks reach it through
 * weak_from_this.
 */
#include "shell/SAServiceChatManager.h"

#include <random>

#include "Foundation/NSProcessInfo.h"
#include "UIKit/UINavigationController.h"
#include "common/hud/STProgressHUD.h"
#include "network/SAAppSettings.h"
#include "account/SAUserInfoModel.h"
#include "network/SAUserInfo.h"

UIStatusBarStyle SAServiceChatManager::darkContentStyle() {
    // The dark-content style exists from system 13; before that the default style already draws
    // dark text.
    return NSProcessInfo::processInfo()->isOperatingSystemAtLeastVersion({13, 0, 0}) ? UIStatusBarStyleDarkContent
                                                                                     : UIStatusBarStyleDefault;
}

SAServiceChatManager::SAServiceChatManager(const UIViewController::Ptr& controller, UIStatusBarStyle statusBarStyle)
    : _controller(controller), _currentBarStyle(statusBarStyle) {
    std::random_device random;
    // Drawn anew for each manager, a number from 0 to 4294967295 as text; it is not derived from
    // the signed-in person.
    _customer.token = std::to_string(static_cast<uint32_t>(random()));
    // The signed-in person as the profile knows them; the stored nickname until a profile has loaded.
    const auto profile = SAUserInfo::userInfo()->userInfoModel();
    _customer.nickname = profile && !profile->nickname.empty() ? profile->nickname : SAUserInfo::getNickname().value_or("");
    // Unlike the nickname, the phone has no stored fallback and stays empty without a profile.
    _customer.phone = profile ? profile->phone : std::string();
    _customer.description = "SAAS_iOS用户";
    const auto& settings = SAAppSettings::shared().outsideSDK;
    auto organization = NSNew<UdeskOrganization>();
    organization->initWithUdeskDomain(settings.chatDomain, settings.chatAppKey, settings.chatAppId);
    auto customer = NSNew<UdeskCustomer>();
    customer->sdkToken = _customer.token;
    customer->nickName = _customer.nickname;
    customer->cellphone = _customer.phone;
    customer->email = _customer.email;
    customer->customerDescription = _customer.description;
    UdeskManager::updateCustomer(customer);
    UdeskManager::initWithOrganization(organization, customer);
}

SAServiceChatManager::~SAServiceChatManager() { cancelTimeOut(); }

void SAServiceChatManager::cancelTimeOut() {
    // _timeOut has a value only while a block is pending, so a repeated call does nothing.
    if (_timeOut) NSRunLoop::mainRunLoop()->cancelScheduledBlock(*_timeOut);
    _timeOut.reset();
}

void SAServiceChatManager::timeOutMethod() { STProgressHUD::dismiss(); }

void SAServiceChatManager::toServiceChatVc() {
    STProgressHUD::show();
    // Without this, the time-out of an earlier call would hide the HUD of the new one too soon.
    cancelTimeOut();
    std::weak_ptr<SAServiceChatManager> weak = weak_from_this();
    _timeOut = NSRunLoop::mainRunLoop()->scheduleBlockAfterDelay(timeOutDelay, [weak] {
        if (auto self = weak.lock()) {
            // The block has already fired, so its handle is dropped here and cancelTimeOut will
            // not use it again.
            self->_timeOut.reset();
            self->timeOutMethod();
        }
    });
    auto style = UdeskSDKStyle::customStyle();
    style->titleColor = UIColor::blackColor();
    style->navBackButtonColor = UIColor::blackColor();
    style->transferButtonColor = UIColor::blackColor();
    style->navRightButtonColor = UIColor::blackColor();
    style->recordViewColor = UIColor::whiteColor();
    auto actions = NSNew<UdeskSDKActionConfig>();
    // This manager owns the SDK manager, which is given these actions; a strong capture could
    // close a ring.
    actions->leaveChatViewControllerBlock = [weak] {
        auto self = weak.lock();
        if (!self) return;
        // The flag changes before the update, which makes the platform ask for the style again.
        self->_isServiceChatPage = false;
        if (auto host = self->_controller.lock()) host->setNeedsStatusBarAppearanceUpdate();
    };
    _chatManager = NSNew<UdeskSDKManager>();
    _chatManager->initWithSDKStyle(style, UdeskSDKConfig::customConfig(), actions);
    // Without a stack to push on the time-out hides the HUD and the host stays as it was.
    _chatManager->pushUdeskInViewController(_controller.lock(), [weak] {
        auto self = weak.lock();
        if (!self) return;
        self->_isServiceChatPage = true;
        if (auto host = self->_controller.lock()) host->setNeedsStatusBarAppearanceUpdate();
        self->cancelTimeOut();
        STProgressHUD::dismiss();
    });
}

UIStatusBarStyle SAServiceChatManager::preferredStatusBarStyle() const {
    return _isServiceChatPage ? darkContentStyle() : _currentBarStyle;
}
