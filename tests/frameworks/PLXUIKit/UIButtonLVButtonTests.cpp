/*
 * Tests the button helpers: a larger touch area, image and title placement, a background colour
 * per state, a spinner in place of the title, and a block as the tap action. The touch area works
 * through a hook that is static on UIButton and so shared by all buttons, which is why the fixture
 * installs it before each test and clears it afterwards. The other helpers are called on a button
 * directly and checked through its insets, frames, subviews and actions.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CoreGraphics/CGBitmapContext.h"
#include "PLXUIKit/UIButton+LVButton.h"
#include "UIKit/NSStringDrawing.h"
#include "UIKit/UIActivityIndicatorView.h"
#include "UIKit/UIEventInjector.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIWindow.h"
#include "support/KeyWindowTest.h"
#include "support/RunLoopTest.h"
#include "support/TestSupport.h"

namespace {

// Drawn at the screen's scale, so the side is in points, which the inset arithmetic below relies
// on.
UIImage::Ptr square(CGFloat side) {
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(side, side), false, 0);
    UIColor::redColor()->setFill();
    UIRectFill(CGRectMake(0, 0, side, side));
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

class LVButtonTest : public NimbravaTest::KeyWindowTest<NimbravaTest::RunLoopTest> {
protected:
    LVButtonTest() { whiteWindow = false; }
    void SetUp() override {
        KeyWindowTest::SetUp();
        // Installed directly rather than through load(), which takes effect only once per process.
        UIButton::setPointInsideHook([](UIButton& b, CGPoint p, UIEvent* e) -> std::optional<bool> {
            return LVButton::pointInside(b, p, e);
        });
        button = UIButton::buttonWithType(UIButtonTypeCustom);
        window->addSubview(button);
    }
    void TearDown() override {
        // The hook outlives the fixture, so leaving it set would change hit testing in later
        // tests.
        UIButton::setPointInsideHook(nullptr);
        KeyWindowTest::TearDown();
    }
    UIButton::Ptr button;
};

TEST_F(LVButtonTest, TouchAreaInsetsGrowTheHitArea) {
    button->setFrame(CGRectMake(100, 100, 20, 20));
    // Insets that were never set read as zero.
    EXPECT_EQ(LVButton::lv_touchAreaInsets(button), (UIEdgeInsets{}));
    // Positive values grow the area here. The bounds run from 0 to 20, so 10 on each side accepts
    // points from -10 up to, but not including, 30.
    LVButton::setLv_touchAreaInsets(button, UIEdgeInsets{10, 10, 10, 10});
    EXPECT_EQ(LVButton::lv_touchAreaInsets(button), (UIEdgeInsets{10, 10, 10, 10}));
    struct Case {
        CGPoint point;  // bounds coordinates
        bool inside;
    } cases[] = {
        {{-5, 10}, true},   // 5 points left of the edge
        {{-10, -10}, true}, // the grown corner
        {{29.9, 29.9}, true},
        {{30, 10}, false},  // the far edges are outside, as the platform's rectangles have them
        {{10, -10.5}, false},
        {{-11, 10}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(button->pointInside(c.point, nullptr), c.inside) << c.point.x << ", " << c.point.y;
    }
    // Nothing else is asked: a disabled or transparent button still answers by its area.
    button->setEnabled(false);
    button->setAlpha(0.01);
    EXPECT_TRUE(button->pointInside({-5, 10}, nullptr));
    // Restored because the taps below need a visible, enabled button.
    button->setEnabled(true);
    button->setAlpha(1);

    // Through the window: a tap just outside the frame reaches the button.
    int taps = 0;
    button->addTarget(nullptr, [&](const UIControl::Ptr&, UIEvent*) { ++taps; }, UIControlEventTouchUpInside);
    // The frame starts at x = 100, so window x = 95 is -5 in the button, within the grown area.
    // The later tap at 85 is -15, beyond it.
    EXPECT_EQ(window->hitTest({95, 110}, nullptr), button);
    input->tap(CGPointMake(95, 110));
    EXPECT_EQ(taps, 1);
    input->tap(CGPointMake(85, 110));
    EXPECT_EQ(taps, 1);

    // Negative insets shrink it.
    LVButton::setLv_touchAreaInsets(button, UIEdgeInsets{-5, -5, -5, -5});
    // Shrunk by 5 on each side, the area runs from 5 to 15, so x = 2 misses and x = 6 hits.
    EXPECT_FALSE(button->pointInside({2, 10}, nullptr));
    EXPECT_TRUE(button->pointInside({6, 10}, nullptr));
}

// What the first load() of the process installed: it runs once, so every round of the test sees that rule.
const UIButton::PointInsideHook& loadedRule() {
    return NimbravaTest::firstInstall([] {
        // Clears the rule SetUp installed, so the hook read back is the one load() put in.
        UIButton::setPointInsideHook(nullptr);
        LVButton::load();
        return UIButton::pointInsideHook();
    });
}

TEST_F(LVButtonTest, LoadInstallsTheRuleAndALaterRuleReplacesIt) {
    // Without a hook the button answers by its plain bounds, so the stored insets have no effect
    // and x = -5 is outside.
    UIButton::setPointInsideHook(nullptr);
    button->setFrame(CGRectMake(0, 0, 20, 20));
    LVButton::setLv_touchAreaInsets(button, UIEdgeInsets{10, 10, 10, 10});
    EXPECT_FALSE(button->pointInside({-5, 10}, nullptr));
    ASSERT_TRUE(loadedRule());
    // Set by hand because load() may already have run in an earlier round and would not install it
    // again.
    UIButton::setPointInsideHook(loadedRule());
    EXPECT_TRUE(button->pointInside({-5, 10}, nullptr));
    // Loading again replaces nothing.
    UIButton::setPointInsideHook([](UIButton&, CGPoint, UIEvent*) -> std::optional<bool> { return false; });
    // The point (5, 10) lies within the plain bounds, so a false answer can only come from the
    // hook just set, which load() left in place.
    LVButton::load();
    EXPECT_FALSE(button->pointInside({5, 10}, nullptr));
    // The application's own rule, installed after the library's, decides alone.
    UIButton::setPointInsideHook([](UIButton&, CGPoint p, UIEvent*) -> std::optional<bool> { return p.x >= 0; });
    // The insets alone would accept x = -5, but the later rule refuses negative x.
    EXPECT_FALSE(button->pointInside({-5, 10}, nullptr));
    EXPECT_EQ(LVButton::lv_touchAreaInsets(button), (UIEdgeInsets{10, 10, 10, 10}));  // still stored
}

TEST_F(LVButtonTest, ImagePositionsPlaceImageAndTitleWithTheSpacing) {
    const CGFloat spacing = 6;
    auto font = UIFont::systemFontOfSize(14);
    // Measured with the label's font, so the expected insets follow the real text size instead of
    // fixed numbers.
    const CGSize title = NSStringDrawing::sizeWithFont("Record", font);
    // Equal and opposite insets move a part without resizing it. For position 0, half the spacing
    // of 6 moves the image 3 left and the title 3 right. For position 2, the image rises by half
    // its height of 20 plus 3, which is 13, and the title drops by half its own height plus 3,
    // leaving 6 between them. Sideways, each part moves by half the other's width to reach the
    // centre.
    struct Case {
        NSInteger position;
        UIEdgeInsets image, titleInsets;
    } cases[] = {
        {0, {0, -3, 0, 3}, {0, 3, 0, -3}},
        {1, {0, title.width + 3, 0, -(title.width + 3)}, {0, -23, 0, 23}},
        {2, {-13, title.width / 2, 13, -title.width / 2}, {3 + title.height / 2, -10, -(3 + title.height / 2), 10}},
        {3, {13, title.width / 2, -13, -title.width / 2}, {-(3 + title.height / 2), -10, 3 + title.height / 2, 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "position " << c.position);
        auto b = UIButton::buttonWithType(UIButtonTypeCustom);
        b->setFrame(CGRectMake(0, 0, 200, 120));
        b->setImage(square(20), UIControlStateNormal);
        b->setTitle("Record", UIControlStateNormal);
        b->titleLabel()->setFont(font);
        window->addSubview(b);
        // The expected insets depend on the image, title and font, so all three are set before
        // this call.
        LVButton::lv_setImagePosition(b, c.position, spacing);
        EXPECT_EQ(b->imageEdgeInsets(), c.image);
        EXPECT_EQ(b->titleEdgeInsets(), c.titleInsets);
        EXPECT_EQ(b->frame(), CGRectMake(0, 0, 200, 120));  // the frame stays
        // The insets only show in the frames after layout.
        b->layoutIfNeeded();
        const CGRect i = b->imageView()->frame(), t = b->titleLabel()->frame();
        const CGFloat tolerance = 0.5;  // frames sit on the pixel grid
        // The image sits left of the title for 0, right for 1, above for 2 and below for 3.
        switch (c.position) {
        case 0:
            EXPECT_NEAR(CGRectGetMinX(t) - CGRectGetMaxX(i), spacing, tolerance);
            EXPECT_NEAR(CGRectGetMidY(i), CGRectGetMidY(t), tolerance);
            break;
        case 1:
            EXPECT_NEAR(CGRectGetMinX(i) - CGRectGetMaxX(t), spacing, tolerance);
            EXPECT_NEAR(CGRectGetMidY(i), CGRectGetMidY(t), tolerance);
            break;
        case 2:
            EXPECT_NEAR(CGRectGetMinY(t) - CGRectGetMaxY(i), spacing, tolerance);
            // The button is 200 wide, so its centre is at 100.
            EXPECT_NEAR(CGRectGetMidX(i), 100, tolerance);
            EXPECT_NEAR(CGRectGetMidX(t), 100, tolerance);
            break;
        case 3:
            EXPECT_NEAR(CGRectGetMinY(i) - CGRectGetMaxY(t), spacing, tolerance);
            EXPECT_NEAR(CGRectGetMidX(i), 100, tolerance);
            EXPECT_NEAR(CGRectGetMidX(t), 100, tolerance);
            break;
        }
        EXPECT_NEAR(t.size.width, title.width, 1);  // the title is not cut
        b->removeFromSuperview();
    }

    // Other positions change nothing.
    LVButton::lv_setImagePosition(button, 4, spacing);
    // The loop used its own buttons, so this one still has zero insets unless one of these calls
    // wrote some.
    LVButton::lv_setImagePosition(button, -1, spacing);
    EXPECT_EQ(button->imageEdgeInsets(), (UIEdgeInsets{}));
    EXPECT_EQ(button->titleEdgeInsets(), (UIEdgeInsets{}));
}

TEST_F(LVButtonTest, BackgroundColourPerState) {
    auto image = LVButton::lv_b_imageWithColor(UIColor::colorWithRed(0, 0, 1, 1));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), CGSizeMake(1, 1));
    uint8_t pixel[4] = {};
    // One pixel of four bytes, laid out as red, green, blue, alpha, so blue is at index 2 and
    // alpha at index 3.
    auto bitmap = CGBitmapContextCreate(pixel, 1, 1, 8, 4, CGColorSpaceCreateDeviceRGB(),
                                        kCGImageAlphaPremultipliedLast | kCGBitmapByteOrder32Big);
    CGContextDrawImage(bitmap.get(), CGRectMake(0, 0, 1, 1), image->CGImage());
    bitmap.reset();
    EXPECT_EQ(pixel[0], 0);
    EXPECT_EQ(pixel[2], 255);
    EXPECT_EQ(pixel[3], 255);

    LVButton::lv_setBackgroundColor(button, UIColor::redColor(), UIControlStateHighlighted);
    ASSERT_TRUE(button->backgroundImageForState(UIControlStateHighlighted));
    // A state with no image of its own falls back to the normal one, so a difference shows the
    // image was stored for the highlighted state alone.
    EXPECT_NE(button->backgroundImageForState(UIControlStateHighlighted), button->backgroundImageForState(UIControlStateNormal));
    EXPECT_FALSE(LVButton::lv_b_imageWithColor(nullptr));
}

TEST_F(LVButtonTest, TheSpinnerStandsInForTheTitle) {
    button->setFrame(CGRectMake(20, 20, 120, 44));
    button->setTitle("Log in", UIControlStateNormal);
    LVButton::lv_showIndicator(button);
    EXPECT_EQ(button->titleForState(UIControlStateNormal), "");
    EXPECT_FALSE(button->isEnabled());
    // These strong references keep the spinner alive, so its superview can be checked after it is
    // hidden.
    std::vector<std::shared_ptr<UIActivityIndicatorView>> spinners;
    for (auto& view : button->subviews())
        if (auto spinner = std::dynamic_pointer_cast<UIActivityIndicatorView>(view)) spinners.push_back(spinner);
    ASSERT_EQ(spinners.size(), 1u);
    EXPECT_TRUE(spinners[0]->isAnimating());
    EXPECT_EQ(spinners[0]->activityIndicatorViewStyle(), UIActivityIndicatorViewStyleWhite);
    // The middle of the 120 by 44 button in its own coordinates, not the window's.
    EXPECT_EQ(spinners[0]->center(), CGPointMake(60, 22));

    // A second show keeps the saved title and the one spinner.
    LVButton::lv_showIndicator(button);
    int count = 0;
    for (auto& view : button->subviews()) count += bool(std::dynamic_pointer_cast<UIActivityIndicatorView>(view));
    EXPECT_EQ(count, 1);

    LVButton::lv_hideIndicator(button);
    // The title was already empty at the second show. Saving it again would have lost "Log in",
    // and this would read as empty.
    EXPECT_EQ(button->titleForState(UIControlStateNormal), "Log in");
    EXPECT_TRUE(button->isEnabled());
    EXPECT_FALSE(spinners[0]->superview());

    // Hiding again (nothing shows) keeps the title.
    LVButton::lv_hideIndicator(button);
    // A repeated hide must not write back a stale or empty title.
    EXPECT_EQ(button->titleForState(UIControlStateNormal), "Log in");
}

TEST_F(LVButtonTest, TheActionBlockGetsTheTagOnTouchUpInside) {
    button->setFrame(CGRectMake(20, 20, 120, 44));
    button->setTag(7);
    std::vector<NSInteger> tags;
    LVButton::lv_addActionHandler(button, [&](NSInteger tag) { tags.push_back(tag); });
    input->tap(button);
    EXPECT_EQ(tags, (std::vector<NSInteger>{7}));

    // A new block replaces the old one, and the button keeps one action for it.
    std::vector<NSInteger> later;
    // Multiplying by ten tells the two blocks apart: tag 7 reaches this one as 70, while the first
    // list stays at one entry.
    LVButton::lv_addActionHandler(button, [&](NSInteger tag) { later.push_back(tag * 10); });
    input->tap(button);
    EXPECT_EQ(tags.size(), 1u);
    EXPECT_EQ(later, (std::vector<NSInteger>{70}));
    // The button is its own target, and the action is listed once although a handler was added
    // twice.
    EXPECT_EQ(button->actionsForTarget(button.get(), UIControlEventTouchUpInside),
              (std::vector<std::string>{"lv_blockActionTouched:"}));

    // The handler is tied to touch up inside, so a touch down leaves the count at 1.
    button->sendActionsForControlEvents(UIControlEventTouchDown);
    EXPECT_EQ(later.size(), 1u);
    auto plain = UIButton::buttonWithType(UIButtonTypeCustom);
    LVButton::lv_blockActionTouched(plain);  // no block: nothing
}

}  // namespace
