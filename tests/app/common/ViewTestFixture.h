#pragma once
// Shared by the tests of the shared UI components: a visible key window with an event injector, a
// clean keyboard, and the window's picture.

#include <gtest/gtest.h>

#include <memory>

#include "UIKit/UIEventInjector.h"
#include "UIKit/UIGraphicsImageRenderer.h"
#include "UIKit/UIKeyboard.h"
#include "UIKit/UIResponder.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"
#include "support/TestSupport.h"

namespace NimbravaTest {

class ViewTestFixture : public testing::Test {
protected:
    void SetUp() override {
        reset();
        window = UIWindow::windowWithScreenBounds();
        window->setBackgroundColor(UIColor::whiteColor());
        window->makeKeyAndVisible();
        input = std::make_unique<UIEventInjector>(window);
    }
    void TearDown() override {
        input.reset();
        reset();
        window->setHidden(true);
        UIEventInjector::advance(2);  // let timers and animations settle
    }
    static void reset() {
        if (auto responder = UIResponder::currentFirstResponder()) responder->resignFirstResponder();
        if (auto responder = UIResponder::currentFirstResponder()) responder->UIResponder::resignFirstResponder();
        UIKeyboard::resetForTesting();
    }

    UIWindow::Ptr window;
    std::unique_ptr<UIEventInjector> input;
};

}  // namespace NimbravaTest
