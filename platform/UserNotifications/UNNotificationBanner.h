#pragma once
// The banner of a notification that arrives while the application is in front and that the application
// lets show as an alert: a white card at the top of the key window with the notification's title and body,
// for kShowSeconds on the run loop's clock. Its tap closes it and is told to the notification centre's
// delegate as a response with the default action; a newer banner replaces an older one. Main thread only.

#include <memory>

#include "Foundation/NSTimer.h"
#include "UIKit/UIControl.h"
#include "UIKit/UILabel.h"
#include "UserNotifications/UNUserNotificationCenter.h"

class UNNotificationBanner : public UIControl {
public:
    using Ptr = std::shared_ptr<UNNotificationBanner>;
    static constexpr NSTimeInterval kShowSeconds = 4;
    static constexpr const char* kIdentifier = "UNNotificationBanner";

    // Shows the notification's banner on the key window (nothing without one); the banner shown.
    static Ptr show(const UNNotification::Ptr& notification);
    // The banner on screen, if any.
    static Ptr current();
    // Takes the banner off the screen without a response.
    static void hide();

    const UNNotification::Ptr& notification() const { return _notification; }
    const UILabel::Ptr& titleLabel() const { return _title; }
    const UILabel::Ptr& bodyLabel() const { return _body; }
    void layoutSubviews() override;

private:
    void tapped();

    UNNotification::Ptr _notification;
    UILabel::Ptr _title, _body;
    std::shared_ptr<NSTimer> _timer;
};
