#pragma once
// Text toasts on the key window and loading spinners inside views, over the view-attached HUD. A tagged
// toast or spinner carries the tag 54545554, so the next one or a hide request finds it by a tag search
// of the window (at any depth: a spinner inside an alert shown on the window is found too). One tagged
// toast per key window: each removes the previous one; untagged toasts can stack.
//
// Toast durations, with d the text's length in UTF-8 bytes: d / 20 seconds, at least 1 and at most 3
// (the main-thread toast: at least 1.5). Toasts are text-only, come in with the zoom-out animation,
// have a margin of 10 and leave their view without animation when their time is up.
// Main thread, except alertToastMainThreadOnWindow.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "MBProgressHUD/MBProgressHUD.h"
#include "UIKit/UIAlertController.h"
#include "UIKit/UIViewController.h"

class QZCAlertHelper : public NSObject {
public:
    using Ptr = std::shared_ptr<QZCAlertHelper>;
    static constexpr NSInteger toastTag = 54545554;

    // The one instance, made on first use under a lock.
    static Ptr shareAlertHelper();
    // A new instance while none exists; nil once the shared one exists.
    static Ptr alloc();

    // The durations of the rule above.
    static NSTimeInterval toastDuration(const std::string& text);
    static NSTimeInterval mainThreadToastDuration(const std::string& text);

    void alertToastWithKeyWindowWithMessage(const std::string& message);
    void alertToastWithKeyWindowWithMessage(const std::string& message, float afterTime);
    // Any thread: the toast is made on the main queue, later; untagged, the older toast stays.
    void alertToastMainThreadOnWindow(const std::string& message);
    // A spinner with a clear bezel inside the view (the view's tagged one when it has one), in front.
    void alertToastWithController(const UIView::Ptr& view);
    // Removes the key window's tagged view, when there is one.
    void alertHidenToastOnWindow();
    // On the view, or the key window when nil.
    void alertToastWithMessage(const std::string& message, const UIView::Ptr& toView);
    // Untagged, d / 20 seconds at most 3; the timer argument is not used.
    void alertToastWithMessage(const std::string& message, double andTimer);
    // On the page's view (the top page when the page or its view is missing): untagged, no zoom, 1 s.
    void alertToastWithController(const std::shared_ptr<UIViewController>& controller, const std::string& message);
    // As the previous, tagged, with the duration rule.
    void faceAlertToastWithController(const std::shared_ptr<UIViewController>& controller,
                                      const std::string& message);
    // A spinner on the key window (its tagged one when it has one), in front.
    void alertShowToastOnWindow();
    // A spinner with the text on the key window, tagged, hidden without animation after the seconds.
    void alertToastOnWindowWithText(const std::string& text, NSInteger delayTime);

    // A system alert with the text and one button "Alert_btn_sure", kept in alertViewIos7 and shown.
    void alertWithMessage(const std::string& message);
    void alertWithTitile(const std::string& title, const std::string& message);
    const UIAlertController::Ptr& alertViewIos7() const { return _alertViewIos7; }

    // An alert with the title and a default-style action per given title; each runs its action when the
    // target still exists. Presented by the target when it is a page, else by the root page of the
    // application delegate's window. The tag is not used.
    void alertControllerWithTitle(const std::string& title, const std::shared_ptr<NSObject>& delegate,
                                  std::function<void()> selectAction, std::function<void()> cancelAction,
                                  const std::optional<std::string>& selectTitle,
                                  const std::optional<std::string>& cancelTitle, NSInteger alertTage);

private:
    static MBProgressHUD::Ptr textToast(const UIView::Ptr& view, const std::string& message, bool zoom);
    static void hideTaggedToast();
    void presentAlert(const std::optional<std::string>& title, const std::string& message);

    UIAlertController::Ptr _alertViewIos7;
};
