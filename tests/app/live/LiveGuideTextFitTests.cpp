/*
 * On each phone width the test presents the guide over an empty root controller and scans the
 * whole window for text faults. The guide is then touched and the root removed, so the next width
 * starts from a bare window.
 */
#include <gtest/gtest.h>

#include "UIKit/UIColor.h"
#include "UIKit/UIScreen.h"
#include "live/SAGuideVideoLiveViewController.h"
#include "support/PhoneSizeWindowTest.h"
#include "support/TextFit.h"

namespace {

// The live guide's two captions on the narrow, the common and the wide phone: each shows whole, apart.
class LiveGuideTextFitTest : public NimbravaTest::PhoneSizeWindowTest {};

TEST_P(LiveGuideTextFitTest, TheCaptionsUnderTheTalkAndPanTiltIcons) {
    auto root = NSNew<UIViewController>();
    window->setRootViewController(root);
    auto guide = NSNew<SAGuideVideoLiveViewController>();
    guide->setUserViewDidLoad([](GuideMaskViewController& mask) { mask.setMaskBackgroundColor(UIColor::colorWithWhite(0, 0.8)); });
    guide->show();
    loop->advance(1);
    // Without this check the scan could pass on a window where no guide, and so no caption, is up.
    ASSERT_EQ(root->presentedViewController(), guide);
    const auto faults = NimbravaTest::textFaults(window);
    EXPECT_TRUE(faults.empty()) << GetParam().width << " points:\n" << NimbravaTest::describe(faults);
    guide->touchesEnded({}, nullptr);
    loop->advance(1);
    window->setRootViewController(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Widths, LiveGuideTextFitTest,
                         NimbravaTest::phoneSizes(), NimbravaTest::phoneSizeName);

}  // namespace
