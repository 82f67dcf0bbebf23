#pragma once
// A key-window test run once for each phone size it is instantiated with (TextFit.h's phoneSizes): the main
// screen takes the size before the window is made, and the common size again afterwards.

#include <gtest/gtest.h>

#include "UIKit/UIScreen.h"
#include "support/KeyWindowTest.h"
#include "support/RunLoopTest.h"

namespace NimbravaTest {

class PhoneSizeWindowTest : public KeyWindowTest<RunLoopTest>, public testing::WithParamInterface<CGSize> {
protected:
    void SetUp() override {
        UIScreen::mainScreen()->setPortraitSize(GetParam());
        KeyWindowTest::SetUp();
    }
    void TearDown() override {
        KeyWindowTest::TearDown();
        UIScreen::mainScreen()->setPortraitSize(CGSizeMake(375, 667));
    }
};

// Any window fixture run once for each phone size, the same way.
template <class Base>
class OnPhoneSizes : public Base, public testing::WithParamInterface<CGSize> {
protected:
    void SetUp() override {
        UIScreen::mainScreen()->setPortraitSize(this->GetParam());
        Base::SetUp();
    }
    void TearDown() override {
        Base::TearDown();
        UIScreen::mainScreen()->setPortraitSize(CGSizeMake(375, 667));
    }
};

}  // namespace NimbravaTest
