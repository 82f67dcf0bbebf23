#pragma once
// The application's older alert, as far as the multi-style alert relies on it: it shows on the
// application window and hides itself when "QZAlertViewHideNotification" is posted, so one post closes
// the showing alerts of both classes. Main thread only.

#include <memory>

#include "UIKit/UIView.h"
#include "UIKit/UIViewController.h"
#include "UIKit/UIWindow.h"

class QZAlertView : public UIView {
public:
    using Ptr = std::shared_ptr<QZAlertView>;

    // The platform initialisation over the screen bounds and the hide observation.
    void init();
    ~QZAlertView() override;

    bool isOnShowing() const { return _isOnShowing; }
    // Adds the alert to the application delegate's window (else the key window); the controller is
    // not used. Nothing while it shows.
    void show(const std::shared_ptr<UIViewController>& controller);
    // Takes the alert off its window; nothing when it is not showing.
    void hide();

private:
    bool _isOnShowing = false;
};
