#pragma once
// A fixture for the overlays that go on the application delegate's window: a delegate with one shown
// full-screen window, on the manual clock.

#include <memory>

#include "QuartzCore/CARenderer.h"
#include "SVProgressHUD/SVProgressHUD.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIViewController.h"
#include "UIKit/UIWindow.h"
#include "support/RunLoopTest.h"

namespace NimbravaTest {

class WindowDelegate : public UIApplicationDelegate {
public:
    std::shared_ptr<UIWindow> window() const override { return mainWindow; }
    std::shared_ptr<UIWindow> mainWindow;
};

class OverlayTest : public RunLoopTest {
protected:
    void SetUp() override {
        RunLoopTest::SetUp();
        delegate = std::make_shared<WindowDelegate>();
        window = UIWindow::windowWithScreenBounds();
        window->setBackgroundColor(UIColor::whiteColor());
        root = NSNew<UIViewController>();
        window->setRootViewController(root);
        delegate->mainWindow = window;
        UIApplication::sharedApplication()->setDelegate(delegate);
        window->makeKeyAndVisible();
        loop->runUntilIdle();
    }
    void TearDown() override {
        SVProgressHUD::dismiss();  // the class-wide settings stay, as for the rest of a process
        if (root->presentedViewController()) root->dismissViewControllerAnimated(false);
        loop->advance(2);  // what UIKit keeps for a moment after a window's first frames
        UIApplication::sharedApplication()->setDelegate(nullptr);
        RunLoopTest::TearDown();
        window->setHidden(true);
    }

    // The window's pixel at a point after a frame, as 0xAARRGGBB.
    uint32_t pixelAt(CGFloat x, CGFloat y) {
        window->render();
        auto& renderer = window->renderer();
        return renderer->pixelAt(size_t(x * renderer->scale()), size_t(y * renderer->scale()));
    }

    std::shared_ptr<WindowDelegate> delegate;
    UIWindow::Ptr window;
    UIViewController::Ptr root;
};

}  // namespace NimbravaTest
