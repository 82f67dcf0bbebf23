/*
 * Shows SAAlertView over a 375 x 667 window and checks its layout, fonts, colours and closing
 * behaviour. The fixture makes the window key and also gives it to the application through a
 * delegate, then the tests find buttons by tag and press them. Frames are read only after
 * layoutIfNeeded, as constraints have not produced them before that. The manual clock stands still
 * unless a test advances it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIFont.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIWindow.h"
#include "common/SAAlertView.h"
#include "support/GeometryPrinters.h"
#include "support/RunLoopTest.h"

namespace {

class AlertWindowDelegate : public UIApplicationDelegate {
public:
    std::shared_ptr<UIWindow> window() const override { return _window; }
    std::shared_ptr<UIWindow> _window;
};

class SAAlertViewTest : public NimbravaTest::RunLoopTest {
protected:
    void SetUp() override {
        RunLoopTest::SetUp();
        auto delegate = std::make_shared<AlertWindowDelegate>();
        window = NSAlloc<UIWindow>();
        window->initWithFrame(CGRectMake(0, 0, 375, 667));
        window->makeKeyAndVisible();
        delegate->_window = window;
        UIApplication::sharedApplication()->setDelegate(delegate);
    }
    // The clock runs on for a second first, so animations still under way can end while the window
    // and the application's delegate are in place. The base class comes last because the loop
    // belongs to it.
    void TearDown() override {
        loop->advance(1);
        UIApplication::sharedApplication()->resetForTesting();
        RunLoopTest::TearDown();
    }
    // Buttons carry consecutive tags in the order of their titles: index 0 has firstButtonTag,
    // index 1 the next one. The result is null if there is no button with that tag.
    std::shared_ptr<UIButton> button(const SAAlertView::Ptr& alert, NSInteger index) {
        return std::dynamic_pointer_cast<UIButton>(alert->viewWithTag(SAAlertView::firstButtonTag + index));
    }
    std::shared_ptr<UIWindow> window;
};

TEST_F(SAAlertViewTest, BoxOverTheWindowWithTwoButtons) {
    std::vector<NSInteger> pressed;
    auto alert = SAAlertView::showWithTitle("Title", "Message", {"Cancel", "OK"},
                                            [&](NSInteger index) { pressed.push_back(index); });
    EXPECT_EQ(alert->superview(), window);
    EXPECT_EQ(alert->tag(), SAAlertView::alertTag);
    window->layoutIfNeeded();
    EXPECT_EQ(alert->frame(), window->bounds());
    CGRect box = alert->contentView()->frame();
    EXPECT_DOUBLE_EQ(box.size.width, 300);
    EXPECT_DOUBLE_EQ(CGRectGetMidX(box), 187.5);
    // The middle of the window is 667 / 2 = 333.5. Half a point of slack is left because the box's
    // height follows from its content and not from a fixed number.
    EXPECT_NEAR(CGRectGetMidY(box), 333.5, 0.5);
    EXPECT_EQ(alert->buttonCount(), 2);

    auto cancel = button(alert, 0), ok = button(alert, 1);
    ASSERT_TRUE(cancel && ok);
    EXPECT_EQ(alert->sureButton(), ok);
    // Two buttons share the box's width, 300 / 2 = 150, so the second starts where the first ends.
    EXPECT_DOUBLE_EQ(cancel->frame().size.width, 150);
    EXPECT_DOUBLE_EQ(ok->frame().origin.x, 150);
    EXPECT_DOUBLE_EQ(ok->frame().size.height, 45);  // the divider is 45 above the bottom
    EXPECT_DOUBLE_EQ(CGRectGetMaxY(ok->frame()), box.size.height);
    EXPECT_TRUE(ok->titleLabel()->font()->isEqual(UIFont::boldSystemFontOfSize(17)));
    EXPECT_TRUE(ok->titleColorForState(UIControlStateNormal)->isEqual(LVColor::lv_colorWithHexString("#46B2FF")));
    EXPECT_TRUE(cancel->titleColorForState(UIControlStateNormal)->isEqual(LVColor::lv_colorWithHexString("#333333")));

    // It pops in over 0.2 s.
    loop->advance(0.2);
    EXPECT_EQ(alert->alpha(), 1);
    EXPECT_TRUE(CGAffineTransformIsIdentity(alert->contentView()->transform()));

    // With notAutoHidden only the first button closes it; the block runs either way.
    alert->setNotAutoHidden(true);
    alert->buttonClicked(ok);
    EXPECT_EQ(alert->superview(), window);
    alert->buttonClicked(cancel);
    EXPECT_FALSE(alert->superview());
    // Both presses reached the block in the order they were made, although only the second one
    // removed the alert.
    EXPECT_EQ(pressed, (std::vector<NSInteger>{1, 0}));
}

TEST_F(SAAlertViewTest, OneButtonSpansTheBoxAndAnUntitledMessageIsBold) {
    NSInteger pressed = -1;
    auto alert = SAAlertView::showWithTitle("", "Only a message", {"OK"}, [&](NSInteger index) { pressed = index; });
    window->layoutIfNeeded();
    auto only = button(alert, 0);
    ASSERT_TRUE(only);
    // A lone button is not reported as the sure button; in the two-button alert above that was the
    // second one.
    EXPECT_FALSE(alert->sureButton());
    EXPECT_DOUBLE_EQ(only->frame().size.width, 300);
    std::shared_ptr<UILabel> message;
    // The message label is picked out by its text among the box's direct subviews.
    for (const auto& view : alert->contentView()->subviews())
        if (auto label = std::dynamic_pointer_cast<UILabel>(view); label && label->text() == "Only a message")
            message = label;
    ASSERT_TRUE(message);
    EXPECT_TRUE(message->font()->isEqual(UIFont::boldSystemFontOfSize(16)));
    // With an empty title the message moves up to 20 below the top of the box.
    EXPECT_DOUBLE_EQ(message->frame().origin.y, 20);
    only->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(pressed, 0);
    // The clock has not moved since the press, so the alert must leave the window at once and not
    // after an animation.
    EXPECT_FALSE(window->viewWithTag(SAAlertView::alertTag));
}

}  // namespace
