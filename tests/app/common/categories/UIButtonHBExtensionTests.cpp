/*
 * Checks which touches reach a button and what the block-taking button factories build. The
 * fixture runs the app's load hooks after the base has set up the window, so buttons placed in
 * that window are hit-tested under the app's rules. Most tests ask the window for the hit view at
 * a point just inside or just outside an expected edge; two of them send real taps through the
 * injector and count the calls. The expected area comes from the 44-point minimum unless all four
 * enlarge margins are set and change the bounds, in which case the margins alone decide.
 */
#include <gtest/gtest.h>

#include <memory>

#include "PLXUIKit/UIButton+LVButton.h"
#include "UIKit/UIEventInjector.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIWindow.h"
#include "common/categories/UIBarButtonItem+HBExtension.h"
#include "common/categories/UIButton+EnlargeTouchArea.h"
#include "common/categories/UIButton+HBExtension.h"
#include "shell/NimbravaLoadHooks.h"
#include "support/GeometryPrinters.h"
#include "support/KeyWindowTest.h"
#include "support/RunLoopTest.h"

namespace {

class HitAreaTest : public NimbravaTest::KeyWindowTest<NimbravaTest::RunLoopTest> {
protected:
    // Set in the constructor because gtest constructs the fixture before it calls SetUp, so the
    // base finds the value already in place.
    HitAreaTest() { whiteWindow = false; }
    void SetUp() override {
        // This override hides the base's SetUp, so it has to be called by hand; the tests depend
        // on the window and input being ready.
        KeyWindowTest::SetUp();
        NimbravaRunLoadHooks();
    }
    UIButton::Ptr addButton(CGRect frame) {
        auto button = UIButton::buttonWithType(UIButtonTypeCustom);
        button->setFrame(frame);
        window->addSubview(button);
        return button;
    }
    // Whether a touch at the point (window coordinates) goes to the button.
    bool hits(const UIButton::Ptr& button, CGPoint point) { return window->hitTest(point, nullptr) == button; }

};

// A side shorter than 44 grows by (44 - side) / 2 at both ends, and the two sides are treated
// separately. A height of 30 gives 7, so y runs from -7 to 37. The far edge is outside: for a side
// of 20 the range is -12 to 32, and 31.9 hits where 32 misses.
TEST_F(HitAreaTest, EveryButtonIsAtLeast44By44Points) {
    struct Case {
        CGSize size;
        CGPoint point;  // relative to the button's origin
        bool hit;
    } cases[] = {
        {{20, 20}, {-11, 10}, true},    // 20 wide grows 12 each side
        {{20, 20}, {-13, 10}, false},
        {{20, 20}, {31.9, 31.9}, true}, // the grown far corner
        {{20, 20}, {32, 10}, false},
        {{20, 20}, {10, -11.9}, true},
        {{100, 30}, {50, -6.9}, true},  // only the height grows, to 44
        {{100, 30}, {50, 36.9}, true},
        {{100, 30}, {50, 37.1}, false},
        {{100, 30}, {-1, 15}, false},   // wider than 44: no growth sideways
        {{60, 60}, {-1, 30}, false},
        {{60, 60}, {59.9, 59.9}, true},
        {{0, 0}, {21.9, 21.9}, true},   // even an empty button takes a 44 x 44 area about its origin
        {{0, 0}, {-22.1, 0}, false},
    };
    for (const auto& c : cases) {
        // The origin leaves room for the negative offsets: -22.1 still lands at x 127.9, within
        // the window.
        auto button = addButton(CGRectMake(150, 300, c.size.width, c.size.height));
        EXPECT_EQ(hits(button, CGPointMake(150 + c.point.x, 300 + c.point.y)), c.hit)
            << c.size.width << " x " << c.size.height << " at " << c.point.x << ", " << c.point.y;
        button->removeFromSuperview();
    }
}

TEST_F(HitAreaTest, ATapBesideASmallButtonReachesIt) {
    auto button = addButton(CGRectMake(100, 100, 20, 20));
    int taps = 0;
    button->addTarget(nullptr, [&](const UIControl::Ptr&, UIEvent*) { ++taps; }, UIControlEventTouchUpInside);
    // The button spans x 100 to 120 and its area 88 to 132, so 90 is inside although it is off the
    // button, and 86 is outside and must leave the count at 1.
    input->tap(CGPointMake(90, 110));
    EXPECT_EQ(taps, 1);
    input->tap(CGPointMake(86, 110));
    EXPECT_EQ(taps, 1);
}

TEST_F(HitAreaTest, TheLibrarysTouchAreaInsetsDoNotWidenTheHitArea) {
    // At 60 x 60 the button is already over the minimum, so only the insets could make it reach a
    // point 20 to its left.
    auto button = addButton(CGRectMake(100, 100, 60, 60));
    LVButton::setLv_touchAreaInsets(button, UIEdgeInsets{30, 30, 30, 30});
    EXPECT_FALSE(hits(button, CGPointMake(80, 130)));
    EXPECT_EQ(LVButton::lv_touchAreaInsets(button), (UIEdgeInsets{30, 30, 30, 30}));  // still stored
}

TEST_F(HitAreaTest, HiddenTransparentAndInertButtonsTakeNoTouch) {
    auto button = addButton(CGRectMake(100, 100, 20, 20));
    // Margins of 30 stretch the area to x 70 to 150, so the loop can probe one point on the button
    // and one, x 75, only in the margin.
    EnlargeTouchArea::setEnlargeEdge(button, 30);
    // The unary plus turns each lambda into a plain function pointer; without it the three would
    // have different types and the braced list could not be deduced.
    for (auto change : {+[](UIButton& b) { b.setHidden(true); }, +[](UIButton& b) { b.setAlpha(0); },
                        +[](UIButton& b) { b.setUserInteractionEnabled(false); }}) {
        change(*button);
        EXPECT_FALSE(hits(button, CGPointMake(110, 110)));
        EXPECT_FALSE(hits(button, CGPointMake(75, 110)));
        // Undoes all three changes, whichever was made, so that each round tests one state alone
        // and the last check sees a normal button.
        button->setHidden(false), button->setAlpha(1), button->setUserInteractionEnabled(true);
    }
    EXPECT_TRUE(hits(button, CGPointMake(75, 110)));
}

TEST_F(HitAreaTest, EnlargeMarginsDecideWhenAllFourDiffer) {
    auto make = [&] { return addButton(CGRectMake(100, 100, 20, 20)); };
    // Margins of 30: 25 points out is inside.
    auto wide = make();
    EnlargeTouchArea::setEnlargeEdge(wide, 30);
    // The rectangle is in the button's own coordinates: 20 + 2 x 30 = 80 a side, starting at -30.
    // In the window that is 70 to 150, hence 75 hits and 69 misses.
    EXPECT_EQ(EnlargeTouchArea::enlargedRect(wide), CGRectMake(-30, -30, 80, 80));
    EXPECT_TRUE(hits(wide, CGPointMake(75, 110)));
    EXPECT_FALSE(hits(wide, CGPointMake(69, 110)));
    wide->removeFromSuperview();

    // Margins of 5: exactly the enlarged rectangle, even inside the 44 x 44 area.
    auto narrow = make();
    EnlargeTouchArea::setEnlargeEdgeWithTop(narrow, 5, 5, 5, 5);
    EXPECT_TRUE(hits(narrow, CGPointMake(96, 110)));
    // The margins give x 95 to 125. The 44-point area would begin at 88 and take 92, so this miss
    // shows that the margins replace the minimum and are not added to it.
    EXPECT_FALSE(hits(narrow, CGPointMake(92, 110)));
    narrow->removeFromSuperview();

    // Margins of 0 leave the bounds: the 44 x 44 rule.
    auto zero = make();
    EnlargeTouchArea::setEnlargeEdge(zero, 0);
    EXPECT_TRUE(hits(zero, CGPointMake(92, 110)));
    zero->removeFromSuperview();

    // Three margins of four: as if none were set.
    auto three = make();
    EnlargeTouchArea::setEnlargeMargin(three, UIRectEdgeTop, 30);
    EnlargeTouchArea::setEnlargeMargin(three, UIRectEdgeLeft, 30);
    EnlargeTouchArea::setEnlargeMargin(three, UIRectEdgeRight, 30);
    EXPECT_EQ(EnlargeTouchArea::enlargedRect(three), three->bounds());
    // The bottom margin was left out, so the left margin of 30 has no effect by itself, and the
    // area falls back to 88 to 132.
    EXPECT_FALSE(hits(three, CGPointMake(75, 110)));
    EXPECT_TRUE(hits(three, CGPointMake(92, 110)));
}

TEST_F(HitAreaTest, BlockButtonFactories) {
    int fired = 0;
    auto button = UIButtonHBExtension::hb_buttonCustomButtonWithFrame(
        CGRectMake(10, 10, 80, 30), "OK", UIFont::systemFontOfSize(15), UIColor::redColor(), UIColor::whiteColor(),
        [&](const HBButton::Ptr&) { ++fired; });
    EXPECT_EQ(button->buttonType(), UIButtonTypeCustom);
    EXPECT_EQ(button->frame(), CGRectMake(10, 10, 80, 30));
    EXPECT_EQ(button->titleForState(UIControlStateNormal), "OK");
    EXPECT_EQ(button->titleColorForState(UIControlStateNormal)->CGColor(), UIColor::whiteColor()->CGColor());
    EXPECT_EQ(button->titleLabel()->font()->pointSize(), 15);
    // The factory takes the background colour before the title colour; swapping them would still
    // compile, since both have the same type.
    EXPECT_EQ(button->backgroundColor()->CGColor(), UIColor::redColor()->CGColor());
    window->addSubview(button);
    input->tap(CGPointMake(50, 25));
    EXPECT_EQ(fired, 1);

    // Font, colours and block are all null here, and the factory still has to return a titled
    // button with its corner mask.
    auto rounded = UIButtonHBExtension::hb_buttonCustomButtonWithFrame(
        CGRectMake(0, 0, 80, 30), "OK", nullptr, nullptr, nullptr, UIRectCornerTopLeft, CGSizeMake(8, 8), nullptr);
    EXPECT_TRUE(rounded->clipsToBounds());
    ASSERT_TRUE(rounded->layer()->mask());

    auto item = UIBarButtonItemHBExtension::hb_barButtonItemTitleWithFrame(CGRectMake(0, 0, 60, 44), "Save",
                                                                        UIColor::blackColor(), nullptr, [&] { ++fired; });
    auto custom = std::dynamic_pointer_cast<HBExButton>(item->customView());
    ASSERT_TRUE(custom);
    EXPECT_EQ(custom->titleForState(UIControlStateNormal), "Save");
    // The bar item is in no window, so the event is sent straight to the control. The counter is
    // shared with the first button and already stands at 1.
    custom->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(fired, 2);
}

}  // namespace
