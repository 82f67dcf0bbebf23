/*
 * Exercises a switch made of two sliding faces, a knob and two labels, through its setters and
 * through injected taps and drags. The fixture's helper builds each control, hooks a value-changed
 * counter to it and lays it out, so tests can read subview frames and count events straight away.
 * Geometry tests compare frames with values worked out from the frame and the knob size. Gesture
 * tests advance time before reading the settled result.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "UIKit/UIGestureRecognizer.h"
#include "support/KeyWindowTest.h"
#include "common/controls/LQXSwitch.h"

namespace {

class LQXSwitchTest : public NimbravaTest::KeyWindowTest<> {
protected:
    LQXSwitch::Ptr make(CGRect frame, int64_t ball) {
        auto control = NSAlloc<LQXSwitch>();
        control->initWithFrame(frame, UIColor::greenColor(), UIColor::grayColor(), UIFont::systemFontOfSize(10), ball);
        // The counter belongs to the fixture and adds up over the controls made in one test. The
        // handler captures the fixture, so the control must not send events after the fixture is
        // gone.
        control->addTarget(nullptr, [this](const UIControl::Ptr&, UIEvent*) { ++events; }, UIControlEventValueChanged);
        window->addSubview(control);
        control->layoutIfNeeded();
        return control;
    }
    CGPoint centreOf(const UIView::Ptr& view) const {
        const CGRect b = view->bounds();
        // A null target view means window coordinates in UIKit, which is what the injected touches
        // use.
        return view->convertPointToView({CGRectGetMidX(b), CGRectGetMidY(b)}, nullptr);
    }
    int events = 0;
};

TEST_F(LQXSwitchTest, SizesAreClamped) {
    struct Case {
        CGRect given;
        CGSize expected;
    };
    // Widths below 40 are raised to 40, and heights are held between 20 and 80: 30 × 10 becomes 40
    // × 20 and 100 × 100 becomes 100 × 80. The last size is within the limits and stays as given.
    const Case cases[] = {
        {CGRectMake(10, 20, 30, 10), {40, 20}},
        {CGRectMake(10, 20, 100, 100), {100, 80}},
        {CGRectMake(10, 20, 52, 31), {52, 31}},
    };
    for (const auto& c : cases) {
        auto control = make(c.given, 10);
        EXPECT_EQ(control->frame(), (CGRect{c.given.origin, c.expected}));
        control->setFrame(CGRectMake(5, 6, c.given.size.width, c.given.size.height));
        EXPECT_EQ(control->frame(), (CGRect{{5, 6}, c.expected}));
        // The same limits apply to a bounds change, so 1 × 200 ends as 40 × 80.
        control->setBounds(CGRectMake(0, 0, 1, 200));
        EXPECT_EQ(control->bounds().size, CGSizeMake(40, 80));
    }
}

TEST_F(LQXSwitchTest, LayoutPlacesFacesKnobAndLabels) {
    auto control = make(CGRectMake(20, 100, 60, 30), 26);
    // The label is 10 points high on either side of the centre line, hence the 100. A capsule end
    // of radius 15 is 15 - sqrt(225 - 100) ≈ 3.82 in from the edge at that height; with the margin
    // of 2 the inset c is about 5.82. The root is taken in float, so the label checks allow 1e-4.
    const CGFloat m = 2, r = 15, c = r - std::sqrt(float(r * r - 100)) + m;
    EXPECT_EQ(control->containerView()->frame(), CGRectMake(0, 0, 60, 30));
    EXPECT_EQ(control->containerView()->layer()->cornerRadius(), 15);
    EXPECT_TRUE(control->containerView()->clipsToBounds());
    // Off: the on face waits left of the capsule, the knob at the left.
    EXPECT_EQ(control->onContentView()->frame(), CGRectMake(-60, 0, 60, 30));
    EXPECT_EQ(control->offContentView()->frame(), CGRectMake(0, 0, 60, 30));
    EXPECT_EQ(control->knobView()->frame(), CGRectMake(m, m, 26, 26));
    EXPECT_EQ(control->knobView()->layer()->cornerRadius(), 13);
    EXPECT_NEAR(control->onLabel()->frame().origin.x, c, 1e-4);
    EXPECT_NEAR(control->onLabel()->frame().size.width, 60 - c - 26 - 2 * m, 1e-4);
    // A label 20 high centred in a control 30 high starts at (30 - 20) / 2 = 5.
    EXPECT_EQ(control->onLabel()->frame().origin.y, 5);
    EXPECT_EQ(control->offLabel()->frame().origin.x, 2 * m + 26);

    control->setOn(true);
    EXPECT_EQ(control->onContentView()->frame(), CGRectMake(0, 0, 60, 30));
    // The off face leaves downwards: at y 60 it is below the container, which is 30 high and clips
    // it.
    EXPECT_EQ(control->offContentView()->frame(), CGRectMake(0, 60, 60, 30));
    EXPECT_EQ(control->knobView()->frame(), CGRectMake(60 - m - 26, m, 26, 26));
    // The state survives layout passes and frame changes.
    control->setFrame(CGRectMake(20, 100, 80, 30));
    control->layoutIfNeeded();
    EXPECT_TRUE(control->isOn());
    // The knob is measured from the right edge, so widening to 80 moves it from x 32 to x 52.
    EXPECT_EQ(control->knobView()->frame(), CGRectMake(80 - m - 26, m, 26, 26));
}

TEST_F(LQXSwitchTest, AtTheMinimumHeightTheLabelInsetIsTheRadiusPlusTheMargin) {
    auto control = make(CGRectMake(0, 100, 60, 20), 16);
    // With a height of 20 the radius is 10 and the root becomes sqrt(100 - 100) = 0, so the inset
    // is the whole radius plus 2, which is 12. The width left over is 60 - 12 - 16 - 4 = 28.
    EXPECT_EQ(control->onLabel()->frame(), CGRectMake(10 + 2, 0, 60 - 12 - 16 - 4, 20));
    EXPECT_EQ(control->offLabel()->frame().origin.x, 20);
}

TEST_F(LQXSwitchTest, ChangesByCodeSendOneEventEach) {
    auto control = make(CGRectMake(20, 100, 60, 30), 26);
    // A new switch is off, so this changes nothing and must not send an event.
    control->setOn(false);
    EXPECT_EQ(events, 0);
    control->setOn(true, true);
    EXPECT_EQ(events, 1);
    control->setOn(true);
    EXPECT_EQ(events, 1);
    control->setOn(false);
    EXPECT_EQ(events, 2);
    EXPECT_FALSE(control->isOn());
}

TEST_F(LQXSwitchTest, TapTogglesOnce) {
    auto control = make(CGRectMake(20, 100, 60, 30), 26);
    input->tap(centreOf(control));
    EXPECT_TRUE(control->isOn());
    EXPECT_EQ(events, 1);
    input->tap(centreOf(control));
    // Letting a second pass also catches an event or a toggle that would arrive late.
    UIEventInjector::advance(1);
    EXPECT_FALSE(control->isOn());
    EXPECT_EQ(events, 2);
}

TEST_F(LQXSwitchTest, ACompletedDragTogglesOnceWhicheverWayItRan) {
    auto control = make(CGRectMake(100, 100, 80, 30), 26);
    const CGPoint centre = centreOf(control);
    // Off, the knob at the left; dragged further left.
    input->pan(centre, {centre.x - 30, centre.y}, 10, 0.3);
    UIEventInjector::advance(1);
    EXPECT_TRUE(control->isOn());
    EXPECT_EQ(events, 1);
    // The switch is on now, with the knob at the right, and the drag again runs towards the side
    // it is already on. The finished drag flips the state regardless.
    input->pan(centre, {centre.x + 30, centre.y}, 10, 0.3);
    UIEventInjector::advance(1);
    EXPECT_FALSE(control->isOn());
    EXPECT_EQ(events, 2);
}

TEST_F(LQXSwitchTest, ADragStretchesTheKnobAndACancelledOneLeavesTheState) {
    auto control = make(CGRectMake(100, 100, 80, 30), 26);
    const CGPoint centre = centreOf(control);
    input->touchDown(centre);
    // The drag goes out in six moves of 4 points and the finger stays down, so the knob can be
    // inspected in the middle of the gesture.
    for (int dx = 4; dx <= 24; dx += 4) input->touchMove({centre.x + dx, centre.y});
    UIEventInjector::advance(0.5);
    // While held, the knob is 6 points wider and its left edge stays at 2. The state does not
    // change until the gesture ends.
    EXPECT_EQ(control->knobView()->frame(), CGRectMake(2, 2, 26 + 6, 26));
    input->touchCancel();
    UIEventInjector::advance(0.5);
    EXPECT_FALSE(control->isOn());
    EXPECT_EQ(events, 0);
    EXPECT_EQ(control->knobView()->frame(), CGRectMake(2, 2, 26, 26));
}

TEST_F(LQXSwitchTest, SettersThatReachTheScreenAndThoseThatOnlyStore) {
    auto control = make(CGRectMake(20, 100, 60, 30), 26);
    control->setOnText("ON");
    control->setOffText("OFF");
    EXPECT_EQ(control->onLabel()->text(), "ON");
    EXPECT_EQ(control->offLabel()->text(), "OFF");
    // Writing to the label behind the switch's back makes it visible whether the setter touches
    // the label again.
    control->onLabel()->setText("changed elsewhere");
    control->setOnText("ON");
    EXPECT_EQ(control->onLabel()->text(), "changed elsewhere") << "the same text does not touch the label";
    // Changing the state must not rewrite the label texts either.
    control->setOn(true);
    EXPECT_EQ(control->onLabel()->text(), "changed elsewhere");
    EXPECT_EQ(control->offLabel()->text(), "OFF");

    control->setOnTintColor(UIColor::blueColor());
    control->setTintColor(UIColor::redColor());
    control->setThumbTintColor(UIColor::yellowColor());
    EXPECT_TRUE(control->onContentView()->backgroundColor()->isEqual(UIColor::blueColor()));
    EXPECT_TRUE(control->offContentView()->backgroundColor()->isEqual(UIColor::redColor()));
    EXPECT_TRUE(control->knobView()->backgroundColor()->isEqual(UIColor::yellowColor()));
    // These two setters do not reach the labels: the colour stays white and the font keeps the 10
    // points passed in by the helper.
    control->setTextColor(UIColor::blackColor());
    control->setTextFont(UIFont::systemFontOfSize(20));
    EXPECT_TRUE(control->onLabel()->textColor()->isEqual(UIColor::whiteColor()));
    EXPECT_EQ(control->onLabel()->font()->pointSize(), 10);
}

}  // namespace
