/*
 * Builds a card of two labels on the key window and takes it down after a time, a tap or a newer
 * card. The window's view tree keeps the card alive, while shown() holds a weak note of the latest
 * one that the timer, the tap and hide() consult. A tap goes on to the notification centre.
 */
#include "UserNotifications/UNNotificationBanner.h"

#include <algorithm>

#include "QuartzCore/CALayer.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIWindow.h"

namespace {

constexpr CGFloat kMargin = 8, kHeight = 64, kInset = 14;

std::weak_ptr<UNNotificationBanner>& shown() {
    static std::weak_ptr<UNNotificationBanner> banner;
    return banner;
}

}  // namespace

UNNotificationBanner::Ptr UNNotificationBanner::show(const UNNotification::Ptr& notification) {
    auto key = UIApplication::sharedApplication()->keyWindow();
    // This guard comes before hide(), so a call without a key window or a notification leaves a
    // banner already on screen alone.
    if (!key || !notification) return nullptr;
    hide();
    auto banner = NSAlloc<UNNotificationBanner>();
    banner->initWithFrame(CGRectZero);
    banner->_notification = notification;
    banner->setAccessibilityIdentifier(kIdentifier);
    banner->setBackgroundColor(UIColor::whiteColor());
    banner->layer()->setCornerRadius(12);
    banner->layer()->setShadowColor(UIColor::blackColor()->CGColor());
    banner->layer()->setShadowOpacity(0.25f);
    banner->layer()->setShadowOffset(CGSizeMake(0, 2));
    banner->layer()->setShadowRadius(6);
    const auto& content = notification->request()->content();
    banner->_title = NSNew<UILabel>();
    banner->_title->setFont(UIFont::boldSystemFontOfSize(15));
    banner->_title->setText(content ? content->title : std::string());
    banner->_body = NSNew<UILabel>();
    banner->_body->setFont(UIFont::systemFontOfSize(14));
    banner->_body->setTextColor(UIColor::darkGrayColor());
    banner->_body->setText(content ? content->body : std::string());
    for (const auto& label : {banner->_title, banner->_body}) {
        label->setUserInteractionEnabled(false);
        banner->addSubview(label);
    }
    const CGFloat top = UIApplication::sharedApplication()->statusBarFrame().size.height + kMargin;
    // With a window 375 wide and a status bar 20 high, the card is 359 wide and starts at 28; the
    // clamp stops a negative width.
    banner->setFrame(CGRectMake(kMargin, top, std::max<CGFloat>(0, key->bounds().size.width - 2 * kMargin), kHeight));
    // The banner owns its timer and its tap action, so a strong pointer in either block would make
    // a cycle that keeps the card alive.
    std::weak_ptr<UNNotificationBanner> weak = banner;
    banner->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto tapped = weak.lock()) tapped->tapped();
    }, UIControlEventTouchUpInside);
    banner->_timer = NSTimer::scheduledTimerWithTimeInterval(kShowSeconds, false, [weak](NSTimer&) {
        // The comparison keeps the timer of an older banner from taking down a newer one.
        if (auto done = weak.lock(); done && shown().lock() == done) hide();
    });
    key->addSubview(banner);
    shown() = banner;
    return banner;
}

UNNotificationBanner::Ptr UNNotificationBanner::current() { return shown().lock(); }

void UNNotificationBanner::hide() {
    auto banner = shown().lock();
    shown().reset();
    if (!banner) return;
    if (banner->_timer) banner->_timer->invalidate();
    banner->removeFromSuperview();
}

void UNNotificationBanner::tapped() {
    // hide() drops the window's hold on the banner, and _notification is still read afterwards, so
    // the banner must hold itself until the response is sent.
    auto keep = self<UNNotificationBanner>();
    if (shown().lock() == keep) hide();
    UNUserNotificationCenter::currentNotificationCenter()->respondToNotification(_notification,
                                                                                  UNNotificationDefaultActionIdentifier);
}

void UNNotificationBanner::layoutSubviews() {
    UIControl::layoutSubviews();
    const CGFloat width = std::max<CGFloat>(0, bounds().size.width - 2 * kInset);
    _title->setFrame(CGRectMake(kInset, 10, width, 22));
    _body->setFrame(CGRectMake(kInset, 34, width, 20));
}
