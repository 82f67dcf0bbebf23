/*
 * Drives two button classes with injected touches and a run loop whose time the tests advance by
 * hand. A counter captured by each action block shows how often a touch got through. HBButton is
 * disabled after firing and needs time to pass before it fires again, while HBExButton fires for
 * consecutive taps.
 */
#include <gtest/gtest.h>

#include <memory>

#include "UIKit/UIEventInjector.h"
#include "UIKit/UIWindow.h"
#include "common/controls/HBButton.h"
#include "common/controls/HBExButton.h"
#include "support/KeyWindowTest.h"
#include "support/RunLoopTest.h"

namespace {

class HBButtonTest : public NimbravaTest::KeyWindowTest<NimbravaTest::RunLoopTest> {
protected:
    HBButtonTest() { whiteWindow = false; }
};

TEST_F(HBButtonTest, ATapDisablesTheButtonForHalfASecond) {
    struct Case {
        double gap;
        int fired;
    } cases[] = {{0.3, 1}, {0.6, 2}};
    // With a gap of 0.3 s the second tap meets a disabled button and the count stays 1; after 0.6
    // s the button is enabled again and the count reaches 2.
    for (const auto& c : cases) {
        auto button = NSAlloc<HBButton>();
        button->initWithFrame(CGRectMake(100, 100, 80, 40));
        window->addSubview(button);
        int fired = 0;
        button->setAction([&](const HBButton::Ptr& sender) {
            EXPECT_EQ(sender, button);
            ++fired;
        });
        input->tap(CGPointMake(140, 120));
        EXPECT_FALSE(button->isEnabled());
        loop->advance(c.gap);
        input->tap(CGPointMake(140, 120));
        EXPECT_EQ(fired, c.fired) << "taps " << c.gap << " s apart";
        // In the 0.6 s case the second tap disabled the button again, so that period must also run
        // out before the check.
        loop->advance(1);
        EXPECT_TRUE(button->isEnabled());
        button->removeFromSuperview();
    }
}

TEST_F(HBButtonTest, ATouchLiftedOutsideFiresToo) {
    auto button = NSAlloc<HBButton>();
    button->initWithFrame(CGRectMake(100, 100, 80, 40));
    window->addSubview(button);
    int fired = 0;
    button->setAction([&](const HBButton::Ptr&) { ++fired; });
    input->touchDown(CGPointMake(140, 120));
    // The button ends at y 140, so y 300 is well outside it when the finger lifts.
    input->touchMove(CGPointMake(140, 300));
    input->touchUp();
    EXPECT_EQ(fired, 1);
    loop->advance(1);

    // Without a block nothing happens, and the button stays enabled.
    button->setAction(nullptr);
    input->tap(CGPointMake(140, 120));
    EXPECT_TRUE(button->isEnabled());
}

TEST_F(HBButtonTest, HBExButtonFiresOnEveryTouchUp) {
    auto button = NSAlloc<HBExButton>();
    button->initWithFrame(CGRectMake(100, 100, 80, 40));
    window->addSubview(button);
    int fired = 0;
    button->setAction([&] { ++fired; });
    input->tap(CGPointMake(140, 120));
    input->tap(CGPointMake(140, 120));
    EXPECT_EQ(fired, 2);
    EXPECT_TRUE(button->isEnabled());
}

}  // namespace
