// The open-cloud-storage tip banner: its layout from the height it is made with (in 750ths of the shorter
// screen side), its texts, fonts and colours, the gradient button, and the button with and without a block.
#include <gtest/gtest.h>

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "UIKit/UIScreen.h"
#include "cloud/SACloudTipView.h"
#include "app/settings/ViewChecks.h"
#include "support/KeyWindowTest.h"
#include "support/Pixels.h"
#include "support/RunLoopTest.h"

namespace {

// Checks the tip banner on its own in a window, with each test making a fresh one through made().
// Expected positions are computed with du(), which scales design units to the screen, so they hold
// for other screen sizes. The banner places its label and button from the height it is first
// given. A press on the button ends in the block set by the owner, if there is one.
class SACloudTipViewTest : public NimbravaTest::KeyWindowTest<NimbravaTest::RunLoopTest> {
protected:
    // On a screen whose shorter side is 375, du(72) is 72 * 375 / 750 = 36.
    static CGFloat du(CGFloat value) {
        const CGSize screen = UIScreen::mainScreen()->bounds().size;
        return value * std::min(screen.width, screen.height) / 750;
    }
    // Layout runs before the view is returned, so callers can read the frames of its label and
    // button at once.
    SACloudTipView::Ptr made(CGRect frame) {
        auto tip = NSAlloc<SACloudTipView>();
        tip->initWithFrame(frame);
        window->addSubview(tip);
        window->layoutIfNeeded();
        return tip;
    }
};

TEST_F(SACloudTipViewTest, ThePanelLaysOutFromItsHeightOnce) {
    struct Case {
        CGFloat height;
        CGFloat labelTop, buttonTop;
    };
    // Label and button form a block du(180) high, centred on half the panel's height: the label
    // starts du(90) above the middle and the button du(18) below it. At height du(180) the middle
    // is du(90), which gives 0 and du(108).
    const Case cases[] = {
        {du(180), 0, du(108)},  // the label's top at the panel's top
        {300, 150 - du(90), 150 + du(18)},
    };
    for (const auto& c : cases) {
        auto tip = made(CGRectMake(0, 44, 375, c.height));
        EXPECT_NEAR(tip->tipLabel()->frame().origin.y, c.labelTop, 1e-9) << c.height;
        EXPECT_NEAR(tip->openButton()->frame().origin.y, c.buttonTop, 1e-9) << c.height;
        // Label and button share a centre line at du(376), since 148 + 228 and 252 + 124 are both
        // 376.
        EXPECT_EQ(tip->tipLabel()->frame(), CGRectMake(du(148), c.labelTop, du(456), du(72)));
        EXPECT_EQ(tip->openButton()->frame(), CGRectMake(du(252), c.buttonTop, du(248), du(72)));
        // Doubling the height would shift the middle, so a layout worked out again would move the
        // button.
        tip->setFrame(CGRectMake(0, 0, 375, c.height * 2));
        window->layoutIfNeeded();
        EXPECT_EQ(tip->openButton()->frame().origin.y, c.buttonTop) << "later sizes move nothing";
        tip->removeFromSuperview();
    }
}

TEST_F(SACloudTipViewTest, TheTextsTheButtonAndThePicture) {
    auto tip = made(CGRectMake(0, 100, 375, 260));
    EXPECT_TRUE(SettingsTest::sameColour(tip->backgroundColor(), "#FFFFFF"));
    auto label = tip->tipLabel();
    EXPECT_EQ(label->text(), NSLocalizedString("tvm_cloud_tip", ""));
    EXPECT_EQ(label->font()->pointSize(), 13);
    // Zero lines means no limit, so a long translation can wrap.
    EXPECT_EQ(label->numberOfLines(), 0);
    EXPECT_EQ(label->textAlignment(), NSTextAlignmentCenter);
    EXPECT_TRUE(SettingsTest::sameColour(label->textColor(), "#4A4B5B"));
    auto button = tip->openButton();
    EXPECT_EQ(button->titleForState(UIControlStateNormal), NSLocalizedString("tvm_immediately_open", ""));
    EXPECT_EQ(button->titleLabel()->font()->pointSize(), 14);
    EXPECT_TRUE(SettingsTest::sameColour(button->titleColorForState(UIControlStateNormal), "#FFFFFF"));
    // Half of the button's height of du(72), which makes its ends fully round. Clipping keeps the
    // background image inside that shape.
    EXPECT_DOUBLE_EQ(button->layer()->cornerRadius(), du(36));
    EXPECT_TRUE(button->clipsToBounds());
    // The gradient runs from "#46B2FF" on the left to "#0095FF" on the right of the button's own bounds.
    auto image = button->backgroundImageForState(UIControlStateNormal);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), button->bounds().size);
    // Samples are taken in pixels at mid-height, at the first and last columns. The tolerance
    // allows for an end pixel lying slightly inside the gradient.
    const auto left = NimbravaTest::pixelAt(image, 0, NimbravaTest::pixelHeight(image) / 2);
    const auto right = NimbravaTest::pixelAt(image, NimbravaTest::pixelWidth(image) - 1, NimbravaTest::pixelHeight(image) / 2);
    EXPECT_NEAR(left.r, 0x46, 6);
    EXPECT_NEAR(left.g, 0xB2, 6);
    EXPECT_NEAR(right.r, 0x00, 6);
    EXPECT_NEAR(right.g, 0x95, 6);
    EXPECT_NEAR(right.b, 0xFF, 6);
    ASSERT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("SACloudTipView.png"), 2));
}

TEST_F(SACloudTipViewTest, TheButtonRunsTheBlockAndWithoutOneDoesNothing) {
    auto tip = made(CGRectMake(0, 100, 375, 260));
    EXPECT_FALSE(tip->openBlock());
    // With no block set, the press must simply pass; the button's action has to check before it
    // calls.
    tip->openButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    int runs = 0;
    tip->setOpenBlock([&] { ++runs; });
    input->tap(tip->openButton());
    EXPECT_EQ(runs, 1);
    // The touch and the direct call reach the same block, each running it once.
    tip->sureButtonClickMethod();
    EXPECT_EQ(runs, 2);
}

}  // namespace
