#pragma once

#include <memory>

#include "Foundation/NSNotificationCenter.h"
#include "common/categories/NSObject+Property.h"

// What the playback pages that play through the player SDK follow alike outside their own views.
namespace SAPlaybackPageEvents {

// The application's notices a page follows (the page held weakly): mobile data ("SANotificationNetworkWWAN",
// chenNetworkState), the foreground (enterForeground) and the background (enterBackGround).
template <class Page>
void observeApplication(const std::shared_ptr<Page>& page) {
    auto centre = NSNotificationCenter::defaultCenter();
    const std::weak_ptr<Page> weak = page;
    const std::weak_ptr<NSObject> observer = page->template self<NSObject>();
    const auto on = [&](const char* name, void (Page::*handler)()) {
        centre->addObserver(observer, [weak, handler](const NSNotification&) {
            if (auto shown = weak.lock()) ((*shown).*handler)();
        }, name, nullptr);
    };
    on("SANotificationNetworkWWAN", &Page::chenNetworkState);
    on("WillEnterForeground", &Page::enterForeground);
    on("didEnterBackGround", &Page::enterBackGround);
}

// Coming back to a page whose rotation lock was set in landscape: the lock is lifted for the turn to
// landscape (`turn`) and set again.
template <class Page>
void turnThroughLock(Page& page, bool& autoLand, void (Page::*turn)()) {
    autoLand = true;
    Property::setDelegateLockScreenTurn(page, true);
    (page.*turn)();
    autoLand = false;
    Property::setDelegateLockScreenTurn(page, false);
}

}  // namespace SAPlaybackPageEvents
