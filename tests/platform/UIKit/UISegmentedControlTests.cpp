/*
 * Taps a segmented control inside a window and checks its selection, change events, segment edits,
 * widths and title attributes. The first test is one running scenario: the control, its event log
 * and the input clock carry over, so each expected index or count depends on the steps before it.
 * Taking the log also empties it, so a count covers just the events since the last take. The
 * second test works on the control alone, with no window.
 */
#include <gtest/gtest.h>

#include "ControlTestSupport.h"
#include "UIKit/UISegmentedControl.h"
#include "UIKit/UIViewFinder.h"

namespace {

class UISegmentedControlTest : public ControlTest::Fixture {};

TEST_F(UISegmentedControlTest, TapsSelectSegments) {
    auto control = UISegmentedControl::segmentedControlWithItems({std::string("Day"), std::string("Week"), std::string("Month")});
    EXPECT_EQ(control->selectedSegmentIndex(), UISegmentedControlNoSegment);
    EXPECT_EQ(control->frame().size.height, 32);
    control->setFrame(CGRectMake(30, 100, 300, 32));
    window->addSubview(control);
    EXPECT_EQ(control->rectForSegmentAtIndex(1), CGRectMake(100, 0, 100, 32));
    ControlTest::EventLog log;
    log.attach(control, UIControlEventValueChanged);

    // Window x 180 is 150 inside a control that starts at 30; with 100 points a segment that is
    // segment 1.
    input->tap({180, 116});
    EXPECT_EQ(control->selectedSegmentIndex(), 1);
    EXPECT_EQ(log.take().size(), 1u);
    UIEventInjector::advance(1);
    input->tap({180, 116});  // the selected one again: no change
    EXPECT_TRUE(log.take().empty());

    control->setEnabled(false, 2);
    UIEventInjector::advance(1);
    // 270 points in, so on segment 2, which is disabled: neither the selection nor the log may
    // change.
    input->tap({300, 116});
    EXPECT_EQ(control->selectedSegmentIndex(), 1);
    EXPECT_TRUE(log.take().empty());

    // Inserting before the selection moves it along; removing it clears it.
    control->insertSegmentWithTitle("Hour", 0);
    EXPECT_EQ(control->numberOfSegments(), 4u);
    EXPECT_EQ(control->selectedSegmentIndex(), 2);
    EXPECT_EQ(control->titleForSegmentAtIndex(2), "Week");
    control->removeSegmentAtIndex(2);
    EXPECT_EQ(control->selectedSegmentIndex(), UISegmentedControlNoSegment);
    // Three segments are left, so index 7 is out of range and must not become the selection.
    control->setSelectedSegmentIndex(7);
    EXPECT_EQ(control->selectedSegmentIndex(), UISegmentedControlNoSegment);

    // Fixed widths are kept; the rest share what is left.
    control->setWidth(120, 0);
    EXPECT_EQ(control->rectForSegmentAtIndex(0).size.width, 120);
    EXPECT_EQ(control->rectForSegmentAtIndex(1).size.width, 90);  // three segments: (300 - 120) / 2

    // Momentary: every tap tells.
    control->setMomentary(true);
    UIEventInjector::advance(1);
    // 10 points in, on segment 0 both times; without the momentary mode the second tap would be
    // silent.
    input->tap({40, 116});
    UIEventInjector::advance(1);
    input->tap({40, 116});
    EXPECT_EQ(log.take().size(), 2u);
    EXPECT_EQ(UIViewFinder::viewsContainingText(window, "Day").front(), control);
}

TEST_F(UISegmentedControlTest, TitleAttributesFollowTheState) {
    auto control = UISegmentedControl::segmentedControlWithItems({std::string("A"), std::string("B")});
    control->setTitleTextAttributes({{NSForegroundColorAttributeName, UIColor::grayColor()}}, UIControlStateNormal);
    control->setTitleTextAttributes({{NSForegroundColorAttributeName, UIColor::redColor()}}, UIControlStateSelected);
    auto colour = [&](UIControlState s) {
        return control->titleTextAttributesForState(s)[NSForegroundColorAttributeName].objectAs<UIColor>();
    };
    EXPECT_TRUE(colour(UIControlStateNormal)->isEqual(UIColor::grayColor()));
    EXPECT_TRUE(colour(UIControlStateSelected)->isEqual(UIColor::redColor()));
    EXPECT_TRUE(colour(UIControlStateHighlighted)->isEqual(UIColor::grayColor()));  // falls back to normal
    // The test set just a colour, so the font must come from the control's own defaults.
    EXPECT_TRUE(control->titleTextAttributesForState(UIControlStateNormal).count(NSFontAttributeName));
}

}  // namespace
