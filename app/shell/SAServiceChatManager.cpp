#include "shell/SAServiceChatManager.h"

#include <random>

#include "Foundation/NSProcessInfo.h"
#include "UIKit/UINavigationController.h"
#include "common/hud/STProgressHUD.h"
#include "network/SAUserInfo.h"

void SAServiceChatPage::viewDidLoad() {
    UIViewController::viewDidLoad();
    view()->setBackgroundColor(UIColor::whiteColor());
}

void SAServiceChatPage::viewDidAppear(bool animated) {
    UIViewController::viewDidAppear(animated);
    // Only the first appearance completes the push.
    if (auto shown = std::exchange(onShown, nullptr)) shown();
}

void SAServiceChatPage::viewDidDisappear(bool animated) {
    UIViewController::viewDidDisappear(animated);
    if (isMovingFromParentViewController() && onLeave) std::exchange(onLeave, nullptr)();
}

UIStatusBarStyle SAServiceChatManager::darkContentStyle() {
    return NSProcessInfo::processInfo()->isOperatingSystemAtLeastVersion({13, 0, 0}) ? UIStatusBarStyleDarkContent
                                                                                     : UIStatusBarStyleDefault;
}

UIStatusBarStyle SAServiceChatPage::preferredStatusBarStyle() const { return SAServiceChatManager::darkContentStyle(); }

SAServiceChatManager::SAServiceChatManager(const UIViewController::Ptr& controller, UIStatusBarStyle statusBarStyle)
    : _controller(controller), _currentBarStyle(statusBarStyle) {
    std::random_device random;
    _customer.token = std::to_string(static_cast<uint32_t>(random()));
    _customer.nickname = SAUserInfo::getNickname().value_or("");
    _customer.description = "SAAS_iOS用户";
}

SAServiceChatManager::~SAServiceChatManager() { cancelTimeOut(); }

void SAServiceChatManager::cancelTimeOut() {
    if (_timeOut) NSRunLoop::mainRunLoop()->cancelScheduledBlock(*_timeOut);
    _timeOut.reset();
}

void SAServiceChatManager::timeOutMethod() { STProgressHUD::dismiss(); }

void SAServiceChatManager::toServiceChatVc() {
    STProgressHUD::show();
    cancelTimeOut();
    std::weak_ptr<SAServiceChatManager> weak = weak_from_this();
    _timeOut = NSRunLoop::mainRunLoop()->scheduleBlockAfterDelay(timeOutDelay, [weak] {
        if (auto self = weak.lock()) {
            self->_timeOut.reset();
            self->timeOutMethod();
        }
    });
    auto host = _controller.lock();
    auto navigation = host ? host->navigationController() : nullptr;
    // Without a stack to push on the time-out hides the HUD and the host stays as it was.
    if (!navigation) return;
    auto page = NSNew<SAServiceChatPage>();
    page->onShown = [weak] {
        auto self = weak.lock();
        if (!self) return;
        self->_isServiceChatPage = true;
        if (auto host = self->_controller.lock()) host->setNeedsStatusBarAppearanceUpdate();
        self->cancelTimeOut();
        STProgressHUD::dismiss();
    };
    page->onLeave = [weak] {
        auto self = weak.lock();
        if (!self) return;
        self->_isServiceChatPage = false;
        if (auto host = self->_controller.lock()) host->setNeedsStatusBarAppearanceUpdate();
    };
    navigation->pushViewController(page, true);
}

UIStatusBarStyle SAServiceChatManager::preferredStatusBarStyle() const {
    return _isServiceChatPage ? darkContentStyle() : _currentBarStyle;
}
