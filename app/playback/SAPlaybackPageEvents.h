#pragma once

#include <memory>

#include "common/categories/NSObject+Property.h"
#include "common/tools/SAPageNotices.h"

// What the playback pages that play through the player SDK follow alike outside their own views.
namespace SAPlaybackPageEvents {

// The application's notices a page follows (the page held weakly): mobile data ("SANotificationNetworkWWAN",
// chenNetworkState), the foreground (enterForeground) and the background (enterBackGround).
template <class Page>
void observeApplication(const std::shared_ptr<Page>& page) {
    SAPageNotices::observe(page, {{"SANotificationNetworkWWAN", &Page::chenNetworkState},
                                  {"WillEnterForeground", &Page::enterForeground},
                                  {"didEnterBackGround", &Page::enterBackGround}});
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
