#pragma once
// What the ToolBox tests share: an application delegate with a window.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "CoreGraphics/CGBitmapContext.h"
#include "CoreGraphics/CGColorSpace.h"
#include "CoreGraphics/CGContext.h"
#include "CoreGraphics/CGImage.h"
#include "Foundation/NSRunLoop.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"
#include "support/KeyWindowTest.h"

namespace ToolBoxTest {

// A fresh application whose delegate holds a visible full-screen window.
class WindowFixture : public testing::Test {
protected:
    void SetUp() override {
        UIApplication::sharedApplication()->resetForTesting();
        UIScreen::mainScreen()->resetToDefaults();
        delegate = std::make_shared<NimbravaTest::WindowDelegate>();
        window = UIWindow::windowWithScreenBounds();
        window->makeKeyAndVisible();
        delegate->mainWindow = window;
        UIApplication::sharedApplication()->setDelegate(delegate);
    }
    void TearDown() override {
        window->setRootViewController(nullptr);
        NSRunLoop::mainRunLoop()->advance(1);
        UIApplication::sharedApplication()->setDelegate(nullptr);
        delegate->mainWindow = nullptr;
        window = nullptr;
        UIScreen::mainScreen()->resetToDefaults();
    }
    std::shared_ptr<NimbravaTest::WindowDelegate> delegate;
    std::shared_ptr<UIWindow> window;
};

}  // namespace ToolBoxTest
