// The alarm pages' slider pop-up: the slider's range and start, the number riding above the thumb (placed once
// the layout has sizes), and what each button hands back.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "Foundation/NSBundle.h"
#include "UIKit/UIEventInjector.h"
#include "UIKit/UIViewFinder.h"
#include "alarm/settings/SADeviceSetSensitivityVC.h"
#include "app/common/OverlayTestSupport.h"
#include "common/alerts/SAAlertManager.h"
#include "common/controls/SASenSlider.h"

namespace SensitivityPickerTesting {

// Shows the pop-up through the alert manager, as the alarm pages do, and collects each value
// handed back.
class SensitivityPickerTest : public NimbravaTest::OverlayTest {
protected:
    std::shared_ptr<SADeviceSetSensitivityVC> present(int64_t value, int64_t max, int64_t min) {
        // Appending to a list lets a test tell no call, one call and two calls apart.
        SAAlertManager::showDeviceSensitivitySetAlertWithTitle("Pick", value, max, min, [this](float picked, NSInteger) {
            got.push_back(picked);
        });
        // Runs what is ready now without moving the clock, so the delayed placing of the number
        // has not happened yet.
        loop->runUntilIdle();
        window->layoutIfNeeded();
        return std::dynamic_pointer_cast<SADeviceSetSensitivityVC>(root->presentedViewController());
    }
    // The number label's offset from the slider's left edge.
    static CGFloat offset(const SADeviceSetSensitivityVC& page) {
        return page.numLab()->frame().origin.x - page.slider()->frame().origin.x;
    }
    // The number's right edge sits at the thumb's share of the width, and never left of the
    // slider. With a width of 300 and a label of 40, the value 57 of 100 gives 171 - 40 = 131, and
    // the value 1 gives 3 - 40, which becomes 0. The share is taken of the maximum, so the minimum
    // plays no part.
    static CGFloat expectedOffset(const SADeviceSetSensitivityVC& page) {
        const CGFloat width = page.slider()->frame().size.width;
        return std::max<CGFloat>(0, page.slider()->value() / page.maxValue() * width - page.numLab()->frame().size.width);
    }
    void tap(const char* key) {
        loop->advance(1);  // the presentation's fade done
        window->layoutIfNeeded();
        auto view = UIViewFinder::viewWithText(window, NSLocalizedString(key, ""), true);
        // An assertion in a helper leaves only the helper, so the test itself goes on after a
        // missing button.
        ASSERT_TRUE(view) << key;
        UIEventInjector(window).tap(view);
        loop->advance(1);
    }
    std::vector<float> got;
};

TEST_F(SensitivityPickerTest, TheSliderHasTheCallersRangeAndASixPointTrack) {
    auto page = present(57, 100, 1);
    ASSERT_TRUE(page);
    EXPECT_FLOAT_EQ(page->slider()->minimumValue(), 1);
    EXPECT_FLOAT_EQ(page->slider()->maximumValue(), 100);
    EXPECT_FLOAT_EQ(page->slider()->value(), 57);
    EXPECT_EQ(page->numLab()->text(), "57");
    EXPECT_EQ(page->titleLab()->text(), "Pick");
    const CGRect bounds = page->slider()->bounds();
    const CGRect track = page->slider()->trackRectForBounds(bounds);
    EXPECT_DOUBLE_EQ(track.size.height, 6);
    EXPECT_DOUBLE_EQ(track.size.width, bounds.size.width);
    // The thicker track stays centred in the slider: with a height of 30 it would start at 12.
    EXPECT_DOUBLE_EQ(track.origin.y, (bounds.size.height - 6) / 2);
    // The tag is how the buttons are told apart: 1 confirms and anything else cancels.
    EXPECT_EQ(page->sureBtn()->tag(), 1);
    EXPECT_NE(page->cancelBtn()->tag(), 1);
}

// The values cover the middle, both ends and a range that starts at 0. For each the number stays
// at the left edge until the delay is over.
TEST_F(SensitivityPickerTest, TheNumberIsPlacedAboveTheThumbATenthOfASecondAfterLoad) {
    struct Case {
        int64_t value, max, min;
    } cases[] = {{57, 100, 1}, {100, 100, 1}, {1, 100, 1}, {0, 100, 0}};
    for (const Case& one : cases) {
        SCOPED_TRACE(one.value);
        auto page = present(one.value, one.max, one.min);
        ASSERT_TRUE(page);
        EXPECT_DOUBLE_EQ(offset(*page), 0);  // not yet: the layout has just given the sizes
        loop->advance(0.05);
        window->layoutIfNeeded();
        EXPECT_DOUBLE_EQ(offset(*page), 0);
        // Together with the 0.05 s before, this makes 0.11 s, just past the tenth of a second.
        loop->advance(0.06);
        window->layoutIfNeeded();
        EXPECT_NEAR(offset(*page), expectedOffset(*page), 0.01);
        EXPECT_NEAR(page->getLeadingCons(), expectedOffset(*page), 0.01);
        if (one.value == 0) {
            EXPECT_DOUBLE_EQ(offset(*page), 0);
        }
        // Closed before the next case, because the root can present only one page at a time.
        page->btnClick(page->cancelBtn());
        loop->advance(1);
    }
}

TEST_F(SensitivityPickerTest, MovingTheThumbShowsTheWholePartAndConfirmHandsBackTheValueUnrounded) {
    auto page = present(55, 100, 1);
    ASSERT_TRUE(page);
    loop->advance(0.2);
    for (float value : {42.7f, 99.99f, 1.5f}) {
        page->slider()->setValue(value);
        // Setting the value in code sends no event, so the change is reported by hand as a moving
        // thumb would do it.
        page->slider()->sendActionsForControlEvents(UIControlEventValueChanged);
        // The fraction is cut off and not rounded: 99.99 shows 99.
        EXPECT_EQ(page->numLab()->text(), std::to_string(int(std::trunc(value))));
        window->layoutIfNeeded();
        EXPECT_NEAR(offset(*page), expectedOffset(*page), 0.01) << value;
    }
    // The loop ended at 1.5, so the value is set again. The label shows 42, but the caller must
    // get 42.7.
    page->slider()->setValue(42.7f);
    page->slider()->sendActionsForControlEvents(UIControlEventValueChanged);
    tap("sure");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_FLOAT_EQ(got[0], 42.7f);
    EXPECT_FALSE(root->presentedViewController());
}

// Cancelling closes the pop-up and reports nothing. A caller without a block may still confirm,
// and then the pop-up only closes.
TEST_F(SensitivityPickerTest, CancelClosesWithoutCallingAndConfirmWithoutABlockOnlyCloses) {
    auto page = present(30, 100, 0);
    ASSERT_TRUE(page);
    tap("cancel");
    EXPECT_TRUE(got.empty());
    EXPECT_FALSE(root->presentedViewController());

    SAAlertManager::showDeviceSensitivitySetAlertWithTitle("Pick", 30, 100, 0, nullptr);
    loop->runUntilIdle();
    ASSERT_TRUE(root->presentedViewController());
    tap("sure");
    // The list is still empty from the cancelled round, so neither button has handed anything
    // back.
    EXPECT_TRUE(got.empty());
    EXPECT_FALSE(root->presentedViewController());
}

}  // namespace SensitivityPickerTesting
