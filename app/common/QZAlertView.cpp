/*
 * Keeps a screen-sized alert on a window until hide() runs, called directly or through the
 * observer that init() registers; _isOnShowing turns repeated calls into no-ops.
 */
#include "common/QZAlertView.h"

#include "Foundation/NSNotificationCenter.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIScreen.h"

void QZAlertView::init() {
    UIView::initWithFrame(UIScreen::mainScreen()->bounds());
    // The handler holds a weak pointer, so it does not itself keep the alert alive.
    std::weak_ptr<QZAlertView> weakSelf = std::static_pointer_cast<QZAlertView>(shared_from_this());
    NSNotificationCenter::defaultCenter()->addObserver(
        shared_from_this(),
        [weakSelf](const NSNotification&) {
            if (auto alert = weakSelf.lock()) alert->hide();
        },
        "QZAlertViewHideNotification", nullptr);
}

QZAlertView::~QZAlertView() { NSNotificationCenter::defaultCenter()->removeObserver(this); }

void QZAlertView::show(const std::shared_ptr<UIViewController>&) {
    if (_isOnShowing) return;
    auto application = UIApplication::sharedApplication();
    auto delegate = application->delegate();
    auto window = delegate ? delegate->window() : nullptr;
    if (!window) window = application->keyWindow();
    if (!window) return;
    window->addSubview(std::static_pointer_cast<UIView>(shared_from_this()));
    // Set only once a window was found, so a failed call can be repeated.
    _isOnShowing = true;
}

void QZAlertView::hide() {
    if (!_isOnShowing) return;
    _isOnShowing = false;
    // Removal may drop the window's reference; this one keeps the object alive until the return.
    auto keep = shared_from_this();
    removeFromSuperview();
}
