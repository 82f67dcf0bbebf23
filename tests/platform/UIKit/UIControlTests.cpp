/*
 * Feeds simulated touches to a window and checks which control events, actions and hit-test
 * results come out. A plain control with an event log serves the touch tests; others add buttons
 * and count calls in their action closures. Two hooks, installed by the tests that need them,
 * change how actions are sent and how far a button reaches. Time moves by
 * UIEventInjector::advance(), so taps that must not count as repeats are separated by advancing
 * it.
 */
#include <gtest/gtest.h>

#include "ControlTestSupport.h"
#include "Foundation/NSDispatch.h"
#include "UIKit/UISwitch.h"
#include "UIKit/UITapGestureRecognizer.h"

namespace {

using ControlTest::EventLog;
using ControlTest::Events;

// Gives each test a 100 x 50 control at (100, 100), already in the window and with its events
// logged.
class UIControlTest : public ControlTest::Fixture {
protected:
    void SetUp() override {
        // The base has to run first, since the window used below comes from it.
        Fixture::SetUp();
        control = UIControl::controlWithFrame(CGRectMake(100, 100, 100, 50));
        window->addSubview(control);
        log.attach(control);
    }
    UIControl::Ptr control;
    EventLog log;
};

// The application's repeat-tap guard, as it installs it: plain buttons deliver one action per 0.5 s.
void installRepeatTapGuard() {
    // The hook decides for each send: true lets the action through, false drops it.
    UIControl::setSendActionHook([](UIControl& control, const UIControl::Action&, UIEvent*) {
        // This matches the exact class, so subclasses of UIButton and other controls are never
        // throttled.
        if (!control.isMemberOfClass<UIButton>()) return true;
        // Before the first tap no value is stored and the pointer is null; after the delay it
        // points to false. Both let the action through.
        if (auto* ignoring = control.associatedValueAs<bool>("isIgnoreEvent"); ignoring && *ignoring) return false;
        // Set before the action goes out, so that a further send within the delay already finds
        // it. The mark belongs to the control, not to one action.
        control.setAssociatedValue("isIgnoreEvent", true);
        // The delayed block holds the button weakly: a strong reference would keep a removed
        // button alive until the delay ran out.
        std::weak_ptr<NSObject> weak = control.shared_from_this();
        // The delay is in nanoseconds: 500000000 is 0.5 s.
        dispatch_after(dispatch_time(DISPATCH_TIME_NOW, 500000000), dispatch_get_main_queue(), [weak] {
            if (auto object = weak.lock()) object->setAssociatedValue("isIgnoreEvent", false);
        });
        return true;
    });
}

// The application's hit-test rule of buttons: the bounds grown about their centre to 44 x 44 points.
void installMinimumHitArea() {
    UIButton::setPointInsideHook([](UIButton& button, CGPoint point, UIEvent*) -> std::optional<bool> {
        CGRect b = button.bounds();
        // Half of the missing size goes on each side. A 20 x 20 button gets (44 - 20) / 2 = 12 all
        // round; a 100 x 30 one gets 0 across, as max() stops it from shrinking, and 7 above and
        // below.
        CGFloat dx = std::max<CGFloat>(0, 44 - b.size.width) / 2, dy = std::max<CGFloat>(0, 44 - b.size.height) / 2;
        // Negative insets grow the rectangle.
        return CGRectContainsPoint(CGRectInset(b, -dx, -dy), point);
    });
}

TEST_F(UIControlTest, TouchesBecomeTheEventsOfTheTable) {
    // The control spans x 100...200, y 100...150; "inside" reaches 70 points beyond.
    struct Case {
        const char* name;
        // Points visited after touching down at (150, 125). The right limit is 200 + 70 = 270, so
        // 265 is still inside and 275 is out; the lower one is 150 + 70 = 220, so 221 is out.
        // Crossing a limit logs "exit" or "enter" before the drag event of the same move.
        std::vector<CGPoint> moves;
        bool cancel;
        Events expected;
    } cases[] = {
        {"tap", {}, false, {"down", "up-in", "primary"}},
        {"drag within the tolerance", {{250, 125}, {265, 125}}, false, {"down", "drag-in", "drag-in", "up-in"}},
        {"drag out and lift", {{150, 125}, {275, 125}}, false, {"down", "drag-in", "exit", "drag-out", "up-out"}},
        {"out and back", {{280, 125}, {190, 125}}, false, {"down", "exit", "drag-out", "enter", "drag-in", "up-in"}},
        {"below, beyond the tolerance", {{150, 221}}, false, {"down", "exit", "drag-out", "up-out"}},
        {"cancelled", {{160, 130}}, true, {"down", "drag-in", "cancel"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        input->touchDown({150, 125});
        EXPECT_TRUE(control->isHighlighted());
        EXPECT_TRUE(control->isTracking());
        for (CGPoint p : c.moves) input->touchMove(p);
        if (c.cancel)
            input->touchCancel();
        else
            input->touchUp();
        EXPECT_FALSE(control->isHighlighted());
        EXPECT_FALSE(control->isTracking());
        // A copy, because the row's list is shortened before comparing.
        Events expected = c.expected;
        // A plain control sends no primary action; only buttons do.
        std::erase(expected, "primary");
        // Taking the events also empties the log, so each case sees only its own.
        EXPECT_EQ(log.take(), expected);
        UIEventInjector::advance(1);  // no double taps between the cases
    }
}

TEST_F(UIControlTest, HighlightFollowsTheTouchAndRepeatedTapsAreMarked) {
    input->touchDown({150, 125});
    input->touchMove({300, 125});
    EXPECT_FALSE(control->isHighlighted());
    EXPECT_FALSE(control->isTouchInside());
    // 205 is outside the bounds but within the tolerance, which is enough to highlight the control
    // again.
    input->touchMove({205, 125});
    EXPECT_TRUE(control->isHighlighted());
    EXPECT_TRUE(control->isTouchInside());
    input->touchUp();
    // Drops the events of the drag, so that only the double tap is compared below.
    log.take();
    UIEventInjector::advance(1);

    input->tap({150, 125}, 2);
    // The repeat comes in addition to the second "down", not in place of it, and the first touch
    // has none.
    EXPECT_EQ(log.take(), (Events{"down", "up-in", "down", "repeat", "up-in"}));
}

TEST_F(UIControlTest, DisabledControlsSendNothing) {
    control->setEnabled(false);
    EXPECT_EQ(control->state(), UIControlStateDisabled);
    input->tap({150, 125});
    EXPECT_TRUE(log.take().empty());
    control->setEnabled(true);
    control->setSelected(true);
    // The state is a set of flags; equality shows that enabling has removed the disabled one.
    EXPECT_EQ(control->state(), UIControlStateSelected);
}

TEST_F(UIControlTest, TargetsAreWeakAndRemovable) {
    auto target = NSNew<NSObject>();
    auto other = NSNew<NSObject>();
    int fired = 0, otherFired = 0;
    // The closure can't be compared, so the name at the end identifies the action when it is
    // listed or removed.
    control->addTarget(target, [&](const UIControl::Ptr&, UIEvent*) { ++fired; }, UIControlEventTouchUpInside, "tapped:");
    control->addTarget(target, [&](const UIControl::Ptr&, UIEvent*) { ++fired; }, UIControlEventTouchDown, "pressed:");
    control->addTarget(other, [&](const UIControl::Ptr&, UIEvent*) { ++otherFired; }, UIControlEventTouchUpInside, "tapped:");
    // A target with two actions is listed once, in the order of adding.
    EXPECT_EQ(control->allTargets(), (std::vector<std::shared_ptr<NSObject>>{target, other}));
    EXPECT_EQ(control->actionsForTarget(target.get(), UIControlEventTouchUpInside), (std::vector<std::string>{"tapped:"}));

    control->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(otherFired, 1);

    // Target, event and name must all match: "pressed:" of the same target and "tapped:" of the
    // other one stay.
    control->removeTarget(target, UIControlEventTouchUpInside, "tapped:");
    // Both flags are sent in one call: touch-down reaches "pressed:" and touch-up-inside reaches
    // the other target.
    control->sendActionsForControlEvents(UIControlEventTouchUpInside | UIControlEventTouchDown);
    EXPECT_EQ(fired, 2);  // only pressed:
    EXPECT_EQ(otherFired, 2);

    // A target that has gone is skipped and forgotten.
    other.reset();
    control->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(otherFired, 2);
    EXPECT_EQ(control->allTargets(), (std::vector<std::shared_ptr<NSObject>>{target}));

    // A null target matches any target, so the remaining "pressed:" goes too.
    control->removeTarget(nullptr, UIControlEventAllEvents);
    EXPECT_TRUE(control->actions().empty());
}

TEST_F(UIControlTest, TheSendActionHookSwallowsRepeatedTapsOfPlainButtonsOnly) {
    installRepeatTapGuard();
    // Adds nothing to UIButton; being a different class is enough to escape the guard.
    class BlockButton : public UIButton {};
    auto plain = UIButton::buttonWithType(UIButtonTypeCustom);
    auto subclassed = NSAlloc<BlockButton>();
    subclassed->initWithFrame(CGRectZero);
    auto toggle = UISwitch::switchWithFrame(CGRectMake(20, 400, 0, 0));
    plain->setFrame(CGRectMake(20, 200, 100, 44));
    subclassed->setFrame(CGRectMake(20, 300, 100, 44));
    int plainTaps = 0, subclassTaps = 0, toggles = 0;
    // With a null target the action has no owner whose end could remove it.
    plain->addTarget(nullptr, [&](const UIControl::Ptr&, UIEvent*) { ++plainTaps; }, UIControlEventTouchUpInside);
    subclassed->addTarget(nullptr, [&](const UIControl::Ptr&, UIEvent*) { ++subclassTaps; }, UIControlEventTouchUpInside);
    // A switch reports its taps as value changes, not as touch-up-inside.
    toggle->addTarget(nullptr, [&](const UIControl::Ptr&, UIEvent*) { ++toggles; }, UIControlEventValueChanged);
    window->addSubview(plain);
    window->addSubview(subclassed);
    window->addSubview(toggle);

    for (auto& view : std::vector<UIView::Ptr>{plain, subclassed, toggle}) {
        input->tap(view);
        UIEventInjector::advance(0.3);
        input->tap(view);
    }
    EXPECT_EQ(plainTaps, 1);  // the second tap came 0.35 s after the first
    EXPECT_EQ(subclassTaps, 2);
    EXPECT_EQ(toggles, 2);

    // By now more than 0.5 s has passed since the plain button's first tap, so the delayed block
    // has cleared its mark.
    UIEventInjector::advance(0.6);
    input->tap(plain);
    EXPECT_EQ(plainTaps, 2);
}

TEST_F(UIControlTest, ThePointInsideHookWidensSmallButtons) {
    installMinimumHitArea();
    auto small = UIButton::buttonWithType(UIButtonTypeCustom);
    small->setFrame(CGRectMake(100, 300, 20, 20));
    auto wide = UIButton::buttonWithType(UIButtonTypeCustom);
    wide->setFrame(CGRectMake(100, 400, 100, 30));
    window->addSubview(small);
    window->addSubview(wide);
    int taps = 0;
    small->addTarget(nullptr, [&](const UIControl::Ptr&, UIEvent*) { ++taps; }, UIControlEventTouchUpInside);

    // The 20 x 20 button at (100, 300) now reaches from 88 to 132 across and 288 to 332 down,
    // which puts 89 inside and 87 outside.
    EXPECT_EQ(window->hitTest({89, 310}, nullptr), small);    // 11 points left of the edge
    EXPECT_NE(window->hitTest({87, 310}, nullptr), small);    // 13 points
    EXPECT_EQ(window->hitTest({110, 289}, nullptr), small);   // 11 points above
    // 400 - 7 = 393, exactly the upper edge, which still counts as inside.
    EXPECT_EQ(window->hitTest({150, 393}, nullptr), wide);    // 7 above: grown to 44 high
    EXPECT_NE(window->hitTest({99, 415}, nullptr), wide);     // not widened
    // Near the lower left corner of the grown area: the touch must both find the button and end
    // inside it to fire.
    input->tap({89, 331});
    EXPECT_EQ(taps, 1);

    // Without the hook: the bounds.
    UIButton::setPointInsideHook(nullptr);
    EXPECT_NE(window->hitTest({89, 310}, nullptr), small);
}

TEST_F(UIControlTest, AControlRemovedByItsOwnActionLivesThroughTheCall) {
    auto button = UIButton::buttonWithType(UIButtonTypeSystem);
    button->setFrame(CGRectMake(20, 200, 100, 44));
    window->addSubview(button);
    std::weak_ptr<UIButton> weak = button;
    bool sawItself = false;
    button->addTarget(nullptr, [&](const UIControl::Ptr& sender, UIEvent*) {
        // This drops the window's reference in the middle of the send, so only the sending code
        // keeps the button alive from here on.
        sender->removeFromSuperview();
        sawItself = weak.lock() != nullptr && !sender->superview();
    }, UIControlEventTouchUpInside);
    int later = 0;
    button->addTarget(nullptr, [&](const UIControl::Ptr&, UIEvent*) { ++later; }, UIControlEventTouchUpInside);
    button.reset();  // the window holds the only reference now

    input->tap({70, 222});
    EXPECT_TRUE(sawItself);
    EXPECT_EQ(later, 1);  // the actions of the same event still ran
    // Emptying the run loop lets go of what still holds the button after the touch, before its end
    // is checked.
    NSRunLoop::mainRunLoop()->runUntilIdle();
    EXPECT_TRUE(weak.expired());  // and then it went
}

TEST_F(UIControlTest, ButtonsKeepSingleTapsFromTheRecognizersAround) {
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setFrame(CGRectMake(20, 200, 100, 44));
    window->addSubview(button);
    int taps = 0, recognized = 0;
    button->addTarget(nullptr, [&](const UIControl::Ptr&, UIEvent*) { ++taps; }, UIControlEventTouchUpInside);
    auto tap = NSNew<UITapGestureRecognizer>();
    tap->addTarget(nullptr, [&](UIGestureRecognizer& r) {
        // The closure can be called for other states as well, so only recognition is counted.
        if (r.state() == UIGestureRecognizerStateRecognized) ++recognized;
    });
    // The window is above both the button and the plain control, so the recognizer could take taps
    // on either.
    window->addGestureRecognizer(tap);

    input->tap(button);
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(recognized, 0);
    // A plain control does not claim the tap.
    UIEventInjector::advance(1);
    input->tap(control);
    EXPECT_EQ(recognized, 1);
}

}  // namespace
