#pragma once
// What the ToolBox tests share: an application delegate with a window.

#include <gtest/gtest.h>

#include <memory>

#include "UIKit/UIApplication.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"
#include "support/KeyWindowTest.h"

namespace ToolBoxTest {

// A fresh application whose delegate holds a visible full-screen window.
class WindowFixture : public NimbravaTest::KeyWindowTest<> {
protected:
    WindowFixture() {
        whiteWindow = false;
        delegateWindow = true;
    }
    void SetUp() override {
        UIApplication::sharedApplication()->resetForTesting();
        UIScreen::mainScreen()->resetToDefaults();
        KeyWindowTest::SetUp();
    }
    void TearDown() override {
        window->setRootViewController(nullptr);
        KeyWindowTest::TearDown();
        delegate->mainWindow = nullptr;
        window = nullptr;
        UIScreen::mainScreen()->resetToDefaults();
    }
};

}  // namespace ToolBoxTest
