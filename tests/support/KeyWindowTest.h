#pragma once
// A fixture with a shown full-screen key window and an event injector on it, and the application delegate
// that answers that window for code reaching the main window through the delegate.

#include <gtest/gtest.h>

#include <memory>

#include "Foundation/NSRunLoop.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIEventInjector.h"
#include "UIKit/UIKeyboard.h"
#include "UIKit/UIResponder.h"
#include "UIKit/UIViewController.h"
#include "UIKit/UIWindow.h"
#include "support/Pixels.h"

namespace NimbravaTest {

// The application's delegate as far as the tests need it: the main window.
class WindowDelegate : public UIApplicationDelegate {
public:
    std::shared_ptr<UIWindow> window() const override { return mainWindow; }
    std::shared_ptr<UIWindow> mainWindow;
};

// Base is testing::Test or another fixture (RunLoopTest), set up before the window and torn down after it.
// A derived fixture chooses in its constructor: a white window (the default) or none, whether the window is the
// application delegate's, whether input goes into the window (window points) or, as on the phone, to the
// frontmost window that takes it (screen points), and how long tear-down lets timers and animations settle;
// a root controller given before SetUp becomes the window's root before the window is shown.
// Tear-down leaves no first responder, a fresh keyboard, the window hidden and the delegate gone.
template <class Base = testing::Test> class KeyWindowTest : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        resetInput();
        window = UIWindow::windowWithScreenBounds();
        if (whiteWindow) window->setBackgroundColor(UIColor::whiteColor());
        if (rootViewController) window->setRootViewController(rootViewController);
        window->makeKeyAndVisible();
        if (delegateWindow) {
            delegate = std::make_shared<WindowDelegate>();
            delegate->mainWindow = window;
            UIApplication::sharedApplication()->setDelegate(delegate);
        }
        input = std::make_unique<UIEventInjector>(frontmostInput ? nullptr : window);
    }
    void TearDown() override {
        input.reset();
        resetInput();
        window->setHidden(true);
        UIEventInjector::advance(settleTime);
        if (delegate) UIApplication::sharedApplication()->setDelegate(nullptr);
        Base::TearDown();
    }
    // No first responder and a fresh keyboard.
    static void resetInput() {
        if (auto responder = UIResponder::currentFirstResponder()) responder->resignFirstResponder();
        if (auto responder = UIResponder::currentFirstResponder()) responder->UIResponder::resignFirstResponder();
        UIKeyboard::resetForTesting();
    }
    // The window's picture after a frame, at a point.
    Pixel windowPixel(CGFloat x, CGFloat y) const { return windowPixelAt(window, x, y); }

    bool whiteWindow = true;
    bool delegateWindow = false;
    bool frontmostInput = false;
    NSTimeInterval settleTime = 2;
    UIViewController::Ptr rootViewController;
    UIWindow::Ptr window;
    std::unique_ptr<UIEventInjector> input;
    std::shared_ptr<WindowDelegate> delegate;
};

}  // namespace NimbravaTest
