#include "common/alerts/QZCAlertHelper.h"

#include <algorithm>
#include <mutex>

#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIWindow.h"

namespace {

std::mutex& classLock() {
    static std::mutex lock;
    return lock;
}

QZCAlertHelper::Ptr& alertHelperSlot() {
    static QZCAlertHelper::Ptr helper;
    return helper;
}

UIView::Ptr keyWindow() { return UIApplication::sharedApplication()->keyWindow(); }

// The top page: the key window's root and what it presents, down to the last.
UIViewController::Ptr topPage() {
    auto window = UIApplication::sharedApplication()->keyWindow();
    auto page = window ? window->rootViewController() : nullptr;
    while (page && page->presentedViewController()) page = page->presentedViewController();
    return page;
}

double byteRule(const std::string& text) { return double(text.size()) / 20; }

}  // namespace

QZCAlertHelper::Ptr QZCAlertHelper::shareAlertHelper() {
    std::lock_guard guard(classLock());
    if (!alertHelperSlot()) alertHelperSlot() = std::make_shared<QZCAlertHelper>();
    return alertHelperSlot();
}

QZCAlertHelper::Ptr QZCAlertHelper::alloc() {
    std::lock_guard guard(classLock());
    return alertHelperSlot() ? nullptr : std::make_shared<QZCAlertHelper>();
}

NSTimeInterval QZCAlertHelper::toastDuration(const std::string& text) {
    double d = byteRule(text);
    return d > 3 ? 3 : d < 1 ? 1 : d;
}

NSTimeInterval QZCAlertHelper::mainThreadToastDuration(const std::string& text) {
    double d = byteRule(text);
    return d > 3 ? 3 : d < 1 ? 1.5 : d;
}

MBProgressHUD::Ptr QZCAlertHelper::textToast(const UIView::Ptr& view, const std::string& message, bool zoom) {
    if (!view) return nullptr;
    auto hud = NSAlloc<MBProgressHUD>();
    hud->initWithView(view);
    hud->setRemoveFromSuperViewOnHide(true);
    hud->setMode(MBProgressHUDModeText);
    if (zoom) hud->setAnimationType(MBProgressHUDAnimationZoomOut);
    hud->setMargin(10);
    hud->label()->setText(message);
    hud->label()->setNumberOfLines(0);
    view->addSubview(hud);
    hud->showAnimated(true);
    return hud;
}

void QZCAlertHelper::hideTaggedToast() {
    auto window = keyWindow();
    if (!window) return;
    if (auto tagged = window->viewWithTag(toastTag); tagged && tagged != window) tagged->removeFromSuperview();
}

void QZCAlertHelper::alertToastWithKeyWindowWithMessage(const std::string& message) {
    alertToastWithMessage(message, UIView::Ptr());
}

void QZCAlertHelper::alertToastWithKeyWindowWithMessage(const std::string& message, float afterTime) {
    hideTaggedToast();
    if (auto hud = textToast(keyWindow(), message, true)) {
        hud->setTag(toastTag);
        hud->hideAnimated(false, afterTime);
    }
}

void QZCAlertHelper::alertToastMainThreadOnWindow(const std::string& message) {
    dispatch_async(dispatch_get_main_queue(), [message] {
        if (auto hud = textToast(keyWindow(), message, true)) hud->hideAnimated(false, mainThreadToastDuration(message));
    });
}

void QZCAlertHelper::alertToastWithController(const UIView::Ptr& view) {
    hideTaggedToast();
    if (!view) return;
    auto hud = std::dynamic_pointer_cast<MBProgressHUD>(view->viewWithTag(toastTag));
    if (!hud) {
        hud = MBProgressHUD::showHUDAddedTo(view, true);
        hud->setMode(MBProgressHUDModeIndeterminate);
        hud->bezelView()->setStyle(MBProgressHUDBackgroundStyleSolidColor);
        hud->bezelView()->setColor(UIColor::clearColor());
        hud->setTag(toastTag);
    }
    if (auto parent = hud->superview()) parent->bringSubviewToFront(hud);
}

void QZCAlertHelper::alertHidenToastOnWindow() { hideTaggedToast(); }

void QZCAlertHelper::alertToastWithMessage(const std::string& message, const UIView::Ptr& toView) {
    hideTaggedToast();
    if (auto hud = textToast(toView ? toView : keyWindow(), message, true)) {
        hud->setTag(toastTag);
        hud->hideAnimated(false, toastDuration(message));
    }
}

void QZCAlertHelper::alertToastWithMessage(const std::string& message, double /*andTimer*/) {
    hideTaggedToast();
    if (auto hud = textToast(keyWindow(), message, true)) hud->hideAnimated(false, std::min(3.0, byteRule(message)));
}

void QZCAlertHelper::alertToastWithController(const std::shared_ptr<UIViewController>& controller,
                                              const std::string& message) {
    auto page = controller && controller->view() ? controller : topPage();
    hideTaggedToast();
    if (auto hud = textToast(page ? page->view() : nullptr, message, false)) hud->hideAnimated(false, 1);
}

void QZCAlertHelper::faceAlertToastWithController(const std::shared_ptr<UIViewController>& controller,
                                                  const std::string& message) {
    auto page = controller && controller->view() ? controller : topPage();
    hideTaggedToast();
    if (auto hud = textToast(page ? page->view() : nullptr, message, true)) {
        hud->setTag(toastTag);
        hud->hideAnimated(false, toastDuration(message));
    }
}

void QZCAlertHelper::alertShowToastOnWindow() {
    auto window = keyWindow();
    if (!window) return;
    auto hud = std::dynamic_pointer_cast<MBProgressHUD>(window->viewWithTag(toastTag));
    if (!hud) {
        hud = MBProgressHUD::showHUDAddedTo(window, true);
        hud->setMode(MBProgressHUDModeIndeterminate);
        hud->setTag(toastTag);
    }
    if (auto parent = hud->superview()) parent->bringSubviewToFront(hud);
}

void QZCAlertHelper::alertToastOnWindowWithText(const std::string& text, NSInteger delayTime) {
    auto hud = MBProgressHUD::showHUDAddedTo(keyWindow(), true);
    if (!hud) return;
    hud->setMode(MBProgressHUDModeIndeterminate);
    hud->label()->setText(text);
    hud->setTag(toastTag);
    hud->hideAnimated(false, NSTimeInterval(delayTime));
}

void QZCAlertHelper::presentAlert(const std::optional<std::string>& title, const std::string& message) {
    _alertViewIos7 = UIAlertController::alertControllerWithTitle(title.value_or(""), message, UIAlertControllerStyleAlert);
    _alertViewIos7->addAction(
        UIAlertAction::actionWithTitle(NSLocalizedString("Alert_btn_sure", ""), UIAlertActionStyleDefault, nullptr));
    if (auto page = topPage()) page->presentViewController(_alertViewIos7, true);
}

void QZCAlertHelper::alertWithMessage(const std::string& message) { presentAlert(std::nullopt, message); }

void QZCAlertHelper::alertWithTitile(const std::string& title, const std::string& message) {
    presentAlert(title, message);
}

void QZCAlertHelper::alertControllerWithTitle(const std::string& title, const std::shared_ptr<NSObject>& delegate,
                                              std::function<void()> selectAction, std::function<void()> cancelAction,
                                              const std::optional<std::string>& selectTitle,
                                              const std::optional<std::string>& cancelTitle, NSInteger /*alertTage*/) {
    auto alert = UIAlertController::alertControllerWithTitle(title, "", UIAlertControllerStyleAlert);
    std::weak_ptr<NSObject> target = delegate;
    auto add = [&](const std::optional<std::string>& buttonTitle, std::function<void()> action) {
        if (!buttonTitle) return;
        alert->addAction(UIAlertAction::actionWithTitle(*buttonTitle, UIAlertActionStyleDefault,
                                                        [target, action](UIAlertAction&) {
                                                            if (target.lock() && action) action();
                                                        }));
    };
    add(selectTitle, std::move(selectAction));
    add(cancelTitle, std::move(cancelAction));
    UIViewController::Ptr presenter = std::dynamic_pointer_cast<UIViewController>(delegate);
    if (!presenter) {
        auto appDelegate = UIApplication::sharedApplication()->delegate();
        auto window = appDelegate ? appDelegate->window() : nullptr;
        presenter = window ? window->rootViewController() : nullptr;
    }
    if (presenter) presenter->presentViewController(alert, true);
}
