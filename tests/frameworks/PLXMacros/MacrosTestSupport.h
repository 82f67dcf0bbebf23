#pragma once
// A fixture for the screen and system shortcuts: each test sets the screen, status bar, orientation and
// system version it needs; afterwards everything is as at launch again (375 x 667 at scale 2, portrait,
// a 20-point status bar, system version 16.0) and the main run loop has nothing left to run.

#include <gtest/gtest.h>

#include <string>

#include "Foundation/NSProcessInfo.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UIScreen.h"
#include "support/RunLoopTest.h"

namespace MacrosTest {

class ScreenTest : public NimbravaTest::RunLoopTest {
protected:
    void TearDown() override {
        NimbravaTest::RunLoopTest::TearDown();
        UIApplication::setKeyWindowHook(nullptr);
        UIApplication::sharedApplication()->resetForTesting();
        UIScreen::mainScreen()->resetToDefaults();
        UIDevice::currentDevice()->resetForTesting();
        NSProcessInfo::processInfo()->setSystemVersion("16.0");
    }

    // A portrait size; the orientation turns the screen's bounds as the interface turns.
    static void setScreen(CGSize portrait, UIInterfaceOrientation orientation = UIInterfaceOrientationPortrait,
                          CGFloat scale = 2) {
        auto screen = UIScreen::mainScreen();
        screen->setInterfaceOrientation(UIInterfaceOrientationPortrait);
        screen->setPortraitSize(portrait);
        screen->setScale(scale);
        screen->setInterfaceOrientation(orientation);
    }
    static void setSystemVersion(const std::string& version) {
        ASSERT_TRUE(NSProcessInfo::processInfo()->setSystemVersion(version)) << version;
    }
};

}  // namespace MacrosTest
