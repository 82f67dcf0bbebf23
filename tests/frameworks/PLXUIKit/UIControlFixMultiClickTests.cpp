/*
 * Checks the guard that LVFixMultiClick puts in UIControl's process-wide send-action hook. The
 * first action of a plain UIButton goes through, marks the button as ignoring events and schedules
 * a reset after its interval; actions in between are dropped. The fixture installs the hook around
 * its tests and moves time with the run loop, while handlers write names to a log that shows what
 * was delivered. The load test works outside the fixture and sets and clears the hook itself.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PLXUIKit/UIControl+FixMultiClick.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIEventInjector.h"
#include "UIKit/UISegmentedControl.h"
#include "UIKit/UISwitch.h"
#include "UIKit/UIWindow.h"
#include "support/KeyWindowTest.h"
#include "support/RunLoopTest.h"
#include "support/TestSupport.h"

namespace {

// Adds nothing to UIButton, so a difference in the results can come only from the class itself.
class FancyButton : public UIButton {};

class FixMultiClickTest : public NimbravaTest::KeyWindowTest<NimbravaTest::RunLoopTest> {
protected:
    FixMultiClickTest() {
        whiteWindow = false;
        // Longer than the longest interval that schedules a reset in these tests, which is 2.
        settleTime = 5;  // pending resets run
    }
    void SetUp() override {
        // The base goes first because the window and the run loop are used below.
        KeyWindowTest::SetUp();
        UIControl::setSendActionHook(LVFixMultiClick::mySendAction);
        button = UIButton::buttonWithType(UIButtonTypeCustom);
        button->setFrame(CGRectMake(100, 100, 80, 40));
        window->addSubview(button);
        loop->runUntilIdle();
    }
    void TearDown() override {
        // The hook is shared by the whole process, so leaving it in place would filter the actions
        // of later tests.
        UIControl::setSendActionHook(nullptr);
        KeyWindowTest::TearDown();
    }
    // Counts the control's actions for the events under the name.
    void count(const UIControl::Ptr& control, UIControlEvents events, const std::string& name,
               std::function<void(const UIControl::Ptr&)> also = nullptr) {
        // The extra handler runs inside the delivery, after the name is logged. That lets a test
        // change the guard's flag before the next action of the same gesture is sent.
        control->addTarget(
            nullptr,
            [this, name, also](const UIControl::Ptr& sender, UIEvent*) {
                log.push_back(name);
                if (also) also(sender);
            },
            events, name);
    }
    int countOf(const std::string& name) const { return int(std::count(log.begin(), log.end(), name)); }

    UIButton::Ptr button;
    std::vector<std::string> log;
};

TEST_F(FixMultiClickTest, APlainButtonTakesOneTapPerHalfSecond) {
    // Only touch-up has a target here. The touch-down that comes first delivers no action, so it
    // does not use up the button's one pass.
    count(button, UIControlEventTouchUpInside, "tap");
    input->tap(button);
    loop->advance(0.3);
    input->tap(button);
    EXPECT_EQ(countOf("tap"), 1);
    EXPECT_DOUBLE_EQ(LVFixMultiClick::timeInterval(button), 0.5);  // stored on the first action
    EXPECT_TRUE(LVFixMultiClick::isIgnoreEvent(button));

    // About 0.9 seconds have now gone by since the accepted tap, past the default interval of 0.5.
    loop->advance(0.6);
    EXPECT_FALSE(LVFixMultiClick::isIgnoreEvent(button));  // the reset ran
    input->tap(button);
    EXPECT_EQ(countOf("tap"), 2);
}

TEST_F(FixMultiClickTest, OnlyTheExactButtonClassIsGuarded) {
    struct Case {
        const char* name;
        std::function<UIControl::Ptr()> make;
        int delivered;  // of three quick sends
    } cases[] = {
        {"plain button", [] { return UIControl::Ptr(UIButton::buttonWithType(UIButtonTypeCustom)); }, 1},
        {"system button", [] { return UIControl::Ptr(UIButton::buttonWithType(UIButtonTypeSystem)); }, 1},
        {"button subclass",
         [] {
             // The factory method makes a plain UIButton, so the subclass is allocated and
             // initialised by hand.
             auto fancy = NSAlloc<FancyButton>();
             fancy->initWithFrame(CGRectMake(0, 0, 40, 40));
             return UIControl::Ptr(fancy);
         },
         3},
        {"switch", [] { return UIControl::Ptr(UISwitch::switchWithFrame(CGRectZero)); }, 3},
        {"segmented control", [] { return UIControl::Ptr(UISegmentedControl::segmentedControlWithItems({})); }, 3},
    };
    for (const auto& c : cases) {
        log.clear();
        auto control = c.make();
        count(control, UIControlEventValueChanged, "value");
        // The run loop does not advance between the sends, so no reset can run. A guarded control
        // delivers one and an unguarded one all three.
        for (int i = 0; i < 3; ++i) control->sendActionsForControlEvents(UIControlEventValueChanged);
        EXPECT_EQ(countOf("value"), c.delivered) << c.name;
    }
}

TEST_F(FixMultiClickTest, TheSecondTargetOfATapIsDropped) {
    // The guard works on actions, not on gestures. Both targets belong to one tap, but the first
    // delivery sets the flag and the second is dropped.
    count(button, UIControlEventTouchUpInside, "first");
    count(button, UIControlEventTouchUpInside, "second");
    input->tap(button);
    EXPECT_EQ(log, (std::vector<std::string>{"first"}));
}

TEST_F(FixMultiClickTest, AHandlerThatClearsTheFlagLetsTheNextActionOfItsGestureThrough) {
    count(button, UIControlEventTouchDown, "down");
    count(button, UIControlEventTouchUpInside, "up");
    // The touch-down action passes and blocks the button, so the touch-up of the same tap arrives
    // too early.
    input->tap(button);
    EXPECT_EQ(log, (std::vector<std::string>{"down"}));

    loop->advance(1);
    log.clear();
    auto pad = UIButton::buttonWithType(UIButtonTypeCustom);
    pad->setFrame(CGRectMake(100, 200, 80, 40));
    window->addSubview(pad);
    loop->runUntilIdle();
    // The guard has to set its flag before it delivers the action. Set afterwards, it would undo
    // this clearing and "stop" would never be logged.
    auto clear = [](const UIControl::Ptr& sender) { LVFixMultiClick::setIsIgnoreEvent(sender, false); };
    count(pad, UIControlEventTouchDown, "start", clear);
    count(pad, UIControlEventTouchUpInside | UIControlEventTouchUpOutside, "stop", clear);
    input->tap(pad);
    input->tap(pad);  // a second press at once is reported too
    EXPECT_EQ(log, (std::vector<std::string>{"start", "stop", "start", "stop"}));
}

TEST_F(FixMultiClickTest, IntervalsOfTheirOwn) {
    count(button, UIControlEventTouchUpInside, "tap");
    // A value set beforehand is kept; the default of 0.5 does not replace it.
    LVFixMultiClick::setTimeInterval(button, 2);
    input->tap(button);
    loop->advance(1);
    input->tap(button);
    loop->advance(0.8);
    input->tap(button);
    EXPECT_EQ(countOf("tap"), 1);
    // The clock is now at about 2.3 seconds. The dropped taps at 1 and 1.8 did not restart the
    // interval, or the button would still be blocked.
    loop->advance(0.5);
    input->tap(button);
    EXPECT_EQ(countOf("tap"), 2);
    EXPECT_DOUBLE_EQ(LVFixMultiClick::timeInterval(button), 2);

    // A negative interval schedules no reset: silent until code clears the flag.
    auto once = UIButton::buttonWithType(UIButtonTypeCustom);
    count(once, UIControlEventTouchUpInside, "once");
    LVFixMultiClick::setTimeInterval(once, -1);
    once->sendActionsForControlEvents(UIControlEventTouchUpInside);
    // Far beyond the default interval, so a fallback to 0.5 for negative values would show as a
    // second action.
    loop->advance(10);
    once->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(countOf("once"), 1);
    LVFixMultiClick::resetState(once);
    once->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(countOf("once"), 2);
}

TEST_F(FixMultiClickTest, UnsetValuesReadAsZero) {
    // The default interval is written by the first action, so a button that has sent none still
    // reads 0.
    auto fresh = UIButton::buttonWithType(UIButtonTypeCustom);
    EXPECT_EQ(LVFixMultiClick::timeInterval(fresh), 0);
    EXPECT_FALSE(LVFixMultiClick::isIgnoreEvent(fresh));
    EXPECT_EQ(LVFixMultiClick::timeInterval(nullptr), 0);
    EXPECT_FALSE(LVFixMultiClick::isIgnoreEvent(nullptr));
}

TEST_F(FixMultiClickTest, AButtonThatGoesAwayWhileBlockedIsReleased) {
    auto shortLived = UIButton::buttonWithType(UIButtonTypeCustom);
    std::weak_ptr<UIButton> weak = shortLived;
    // No target is registered yet, so this send delivers nothing. The send after count() is the
    // one that blocks the button and schedules its reset.
    shortLived->sendActionsForControlEvents(UIControlEventTouchUpInside);
    count(shortLived, UIControlEventTouchUpInside, "tap");
    shortLived->sendActionsForControlEvents(UIControlEventTouchUpInside);
    // Drops the test's own reference. The handler captures the fixture and not the button, so it
    // does not keep the button alive either.
    shortLived.reset();
    loop->advance(0.6);
    EXPECT_TRUE(weak.expired());  // the scheduled reset held it no longer than its interval
}

// What the first load() of the process installed: it runs once, so every round of the test sees that guard.
const UIControl::SendActionHook& loadedGuard() {
    return NimbravaTest::firstInstall([] {
        // With the hook emptied first, the one read back below can only come from load().
        UIControl::setSendActionHook(nullptr);
        LVFixMultiClick::load();
        return UIControl::sendActionHook();
    });
}

TEST(FixMultiClickLoad, InstallsTheGuardOnce) {
    ASSERT_TRUE(loadedGuard());
    // Set explicitly, because in a repeated round the stored guard is returned without load()
    // installing it again.
    UIControl::setSendActionHook(loadedGuard());
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    int taps = 0;
    button->addTarget(nullptr, [&](const UIControl::Ptr&, UIEvent*) { ++taps; }, UIControlEventTouchUpInside);
    button->sendActionsForControlEvents(UIControlEventTouchUpInside);
    button->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(taps, 1);
    // Loading again leaves a hook installed after the first load alone.
    int hooked = 0;
    // Counts the actions that reach it. If the second load() put the guard back, the count would
    // stay at 0.
    UIControl::setSendActionHook([&](UIControl&, const UIControl::Action&, UIEvent*) { return ++hooked, true; });
    LVFixMultiClick::load();
    auto other = UIButton::buttonWithType(UIButtonTypeCustom);
    other->addTarget(nullptr, [](const UIControl::Ptr&, UIEvent*) {}, UIControlEventTouchUpInside);
    other->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(hooked, 1);
    // The hook refers to a local counter, so it must be gone before the test returns.
    UIControl::setSendActionHook(nullptr);
    // Lets the half-second reset of the first button run here and not during a later test.
    NSRunLoop::mainRunLoop()->advance(1);
}

}  // namespace
