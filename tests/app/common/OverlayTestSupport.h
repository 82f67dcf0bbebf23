#pragma once
// A fixture for the overlays that go on the application delegate's window: the key window fixture with the
// window as the delegate's and a plain root controller, on the manual clock.

#include <memory>

#include "QuartzCore/CARenderer.h"
#include "SVProgressHUD/SVProgressHUD.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIViewController.h"
#include "UIKit/UIWindow.h"
#include "support/KeyWindowTest.h"
#include "support/RunLoopTest.h"

namespace NimbravaTest {

class OverlayTest : public KeyWindowTest<RunLoopTest> {
protected:
    OverlayTest() { delegateWindow = true; }
    void SetUp() override {
        root = rootViewController = NSNew<UIViewController>();
        KeyWindowTest::SetUp();
        loop->runUntilIdle();
    }
    void TearDown() override {
        SVProgressHUD::dismiss();  // the class-wide settings stay, as for the rest of a process
        if (root->presentedViewController()) root->dismissViewControllerAnimated(false);
        KeyWindowTest::TearDown();
    }

    UIViewController::Ptr root;
};

}  // namespace NimbravaTest
