#pragma once
// A key-window test run once for each phone size it is instantiated with (TextFit.h's phoneSizes): the main
// screen takes the size before the window is made, and the common size again afterwards.

#include <gtest/gtest.h>

#include "UIKit/UIScreen.h"
#include "support/KeyWindowTest.h"
#include "support/RunLoopTest.h"
#include "support/TextFit.h"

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

// A page fixture with a navigation stack, on each phone size: the bar opaque as the application's stacks are
// (pages start under it), and every text of the window checked whole once the loop is idle.
template <class Base>
class TextsOnPhoneSizes : public OnPhoneSizes<Base> {
protected:
    void SetUp() override {
        OnPhoneSizes<Base>::SetUp();
        this->navigation->navigationBar()->setTranslucent(false);
    }
    void expectReadable(const std::string& what) {
        this->loop->runUntilIdle();
        expectTextsWhole(this->window, what);
    }
};

}  // namespace NimbravaTest
