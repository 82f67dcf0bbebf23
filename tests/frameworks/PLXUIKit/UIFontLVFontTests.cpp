/*
 * Checks that LVFont scales font sizes to the width of the main screen. Tests change the shared
 * screen's size or orientation, ask for a fitted value or font, and compare it with a size worked
 * out by hand. Since that screen is shared by the process, the fixture puts its defaults back
 * after each test.
 */
#include <gtest/gtest.h>

#include "PLXUIKit/UIFont+LVFont.h"
#include "UIKit/UIScreen.h"

namespace {

class LVFontTest : public testing::Test {
protected:
    void TearDown() override { UIScreen::mainScreen()->resetToDefaults(); }
};

TEST_F(LVFontTest, SizesFollowTheScreenWidthAndRoundUpAfterScaling) {
    // The fitted size is value * width / 375, rounded up, so a width of 375 leaves whole sizes
    // unchanged. Scaling comes before rounding: 12.3 * 320 / 375 = 10.496 gives 11, while rounding
    // 12.3 to 13 first would give 12.
    struct Case {
        CGSize screen;
        UIInterfaceOrientation orientation;
        CGFloat value, fitted;
    } cases[] = {
        {{414, 896}, UIInterfaceOrientationPortrait, 15, 17},  // 16.56
        {{375, 667}, UIInterfaceOrientationPortrait, 15, 15},
        {{320, 568}, UIInterfaceOrientationPortrait, 15, 13},  // 12.8
        {{320, 568}, UIInterfaceOrientationPortrait, 12.3, 11},  // 10.496: a fractional value scales as it is
        {{390, 844}, UIInterfaceOrientationPortrait, 14, 15},  // 14.56
        {{375, 667}, UIInterfaceOrientationPortrait, 0, 0},
        // The bounds' width as reported: in landscape the long side.
        {{375, 667}, UIInterfaceOrientationLandscapeRight, 15, 27},  // 26.68
    };
    for (const auto& c : cases) {
        auto screen = UIScreen::mainScreen();
        screen->setPortraitSize(c.screen);
        // The size is set for portrait, and turning the screen makes 667 the width: 15 * 667 / 375
        // = 26.68.
        screen->setInterfaceOrientation(c.orientation);
        SCOPED_TRACE(testing::Message() << c.screen.width << " x " << c.screen.height << ", " << c.value);
        EXPECT_EQ(LVFont::lv_fitScreen(c.value), c.fitted);
        screen->resetToDefaults();
    }
}

TEST_F(LVFontTest, FittedSystemFonts) {
    // The factor is 414 / 375 = 1.104, so 15 becomes 16.56 and rounds up to 17.
    UIScreen::mainScreen()->setPortraitSize({414, 896});
    auto regular = LVFont::lv_fitSystemFontOfSize(15);
    EXPECT_EQ(regular->pointSize(), 17);
    EXPECT_EQ(regular, UIFont::systemFontOfSize(17));
    auto bold = LVFont::lv_fitBoldSystemFontOfSize(15);
    EXPECT_EQ(bold->pointSize(), 17);
    EXPECT_EQ(bold->weight(), UIFont::boldSystemFontOfSize(17)->weight());
    auto italic = LVFont::lv_fitItalicSystemFontOfSize(12);
    EXPECT_EQ(italic->pointSize(), 14);  // 13.248
    EXPECT_TRUE(italic->isItalic());
    auto medium = LVFont::lv_fitSystemFontOfSize(15, UIFontWeightMedium);
    EXPECT_EQ(medium->pointSize(), 17);
    EXPECT_EQ(medium->weight(), UIFontWeightMedium);
    auto digits = LVFont::lv_fitMonospacedDigitSystemFontOfSize(20, UIFontWeightSemibold);
    EXPECT_EQ(digits->pointSize(), 23);  // 22.08
    EXPECT_EQ(digits->weight(), UIFontWeightSemibold);
    EXPECT_TRUE(digits->usesMonospacedDigits());
}

}  // namespace
