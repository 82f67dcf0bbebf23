#pragma once

// The return check of the playback pages with a rotation lock: a page locked in landscape stands in landscape
// again when it comes back from another page, its landscape layout shown and the lock still on (the page does
// not turn, the application allows landscape-right alone).

#include <gtest/gtest.h>

#include "Foundation/NSRunLoop.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UIEventInjector.h"
#include "UIKit/UIViewController.h"
#include "UIKit/UIWindow.h"

namespace PlaybackLockReturnCheck {

// `land` is the page's own landscape flag, `landscapeColumn` a view of its landscape layout.
inline void expectLocked(const char* from, bool land, const UIView& landscapeColumn, const UIButton& lockButton,
                         const UIViewController& page) {
    SCOPED_TRACE(from);
    EXPECT_TRUE(land);
    EXPECT_EQ(UIApplication::sharedApplication()->statusBarOrientation(), UIInterfaceOrientationLandscapeRight);
    EXPECT_FALSE(landscapeColumn.isHidden()) << "the landscape layout";
    EXPECT_TRUE(lockButton.isSelected());
    EXPECT_FALSE(page.shouldAutorotate());
    EXPECT_EQ(UIWindowScene::allowedInterfaceOrientations(), UIInterfaceOrientationMaskLandscapeRight);
}

// The phone held upright while another page shows: that page turns with it.
inline void holdUpright(NSRunLoop& loop, UIWindow& window) {
    UIDevice::currentDevice()->setOrientation(UIDeviceOrientationLandscapeLeft);
    UIDevice::currentDevice()->setOrientation(UIDeviceOrientationPortrait);
    loop.advance(1);
    window.layoutIfNeeded();
    EXPECT_EQ(UIApplication::sharedApplication()->statusBarOrientation(), UIInterfaceOrientationPortrait)
        << "the other page turns upright with the phone";
}

// Back by the swipe from the left edge: the page appears while the other one is on its way off the stack.
inline void swipeBack(UIEventInjector& input, NSRunLoop& loop, UIWindow& window) {
    input.pan(CGPointMake(2, 300), CGPointMake(300, 300), 10, 0.25);
    loop.advance(1);
    window.layoutIfNeeded();
}

}  // namespace PlaybackLockReturnCheck
