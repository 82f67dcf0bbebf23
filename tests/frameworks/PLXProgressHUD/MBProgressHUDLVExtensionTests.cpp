/*
 * Exercises the chained helpers that configure a progress HUD. Each helper takes the HUD and
 * returns a function, which takes the value and hands the HUD back, so one call can wrap another.
 * The fixture puts a fresh HUD in a window before each test, and the tests read the result from
 * the HUD's own labels, views, offset and stored block.
 */
#include <gtest/gtest.h>

#include <memory>

#include "PLXProgressHUD/MBProgressHUD+LVExtension.h"
#include "UIKit/UIEventInjector.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UIWindow.h"
#include "support/KeyWindowTest.h"

namespace {

class LVExtensionTest : public NimbravaTest::KeyWindowTest<> {
protected:
    // Set in the constructor because GoogleTest builds the fixture before it calls SetUp.
    LVExtensionTest() { whiteWindow = false; }
    void SetUp() override {
        KeyWindowTest::SetUp();
        // The base SetUp has to come first, since the HUD is added to its window.
        hud = MBProgressHUD::showHUDAddedTo(window, false);
    }
    void TearDown() override {
        // The HUD is hidden, without animation, before the base class tears down.
        hud->hideAnimated(false);
        UIEventInjector::advance(1);
        KeyWindowTest::TearDown();
    }
    // A missing colour counts as a mismatch, so a null on either side fails the expectation
    // instead of being dereferenced.
    static bool same(const UIColor::Ptr& a, const UIColor::Ptr& b) { return a && b && a->isEqual(b); }

    MBProgressHUD::Ptr hud;
};

TEST_F(LVExtensionTest, SettersChainAndReturnTheHUD) {
    using namespace LVExtension;
    // The inner call sets the title and returns the HUD, which details then takes as its argument.
    auto result = details(title(hud)("Saving"))("Please wait");
    EXPECT_EQ(result, hud);
    EXPECT_EQ(hud->label()->text(), "Saving");
    EXPECT_EQ(hud->detailsLabel()->text(), "Please wait");
    EXPECT_EQ(toView(hud)(UIView::viewWithFrame(CGRectZero)), hud);  // changes nothing
    EXPECT_EQ(hud->superview(), window);

    EXPECT_EQ(hudBackgroundColor(hud)(UIColor::redColor()), hud);
    EXPECT_TRUE(same(hud->backgroundView()->color(), UIColor::redColor()));
    EXPECT_EQ(bezelBackgroundColor(hud)(UIColor::blueColor()), hud);
    EXPECT_TRUE(same(hud->bezelView()->color(), UIColor::blueColor()));

    // One call colours both labels, not just the title.
    titleColor(hud)(UIColor::greenColor());
    EXPECT_TRUE(same(hud->label()->textColor(), UIColor::greenColor()));
    EXPECT_TRUE(same(hud->detailsLabel()->textColor(), UIColor::greenColor()));

    // The details label was green a moment ago, so orange here shows that the content colour
    // replaces a colour set earlier.
    allContentColors(hud)(UIColor::orangeColor());
    EXPECT_TRUE(same(hud->contentColor(), UIColor::orangeColor()));
    EXPECT_TRUE(same(hud->detailsLabel()->textColor(), UIColor::orangeColor()));
}

TEST_F(LVExtensionTest, ProgressColourLeavesTheTextsAsTheMainLabelWas) {
    using namespace LVExtension;
    // The labels start with different colours so the outcome shows which one was carried over:
    // green on both means the main label's, while blue would mean the details label kept its own.
    hud->label()->setTextColor(UIColor::greenColor());
    hud->detailsLabel()->setTextColor(UIColor::blueColor());
    // The cast to MBRoundProgressView below depends on this mode.
    hud->setMode(MBProgressHUDModeDeterminate);
    EXPECT_EQ(progressColor(hud)(UIColor::redColor()), hud);
    EXPECT_TRUE(same(hud->contentColor(), UIColor::redColor()));
    auto round = std::dynamic_pointer_cast<MBRoundProgressView>(hud->indicator());
    ASSERT_TRUE(round);
    EXPECT_TRUE(same(round->progressTintColor(), UIColor::redColor()));
    EXPECT_TRUE(same(hud->button()->titleColorForState(UIControlStateNormal), UIColor::redColor()));
    // Both labels take the main label's earlier colour.
    EXPECT_TRUE(same(hud->label()->textColor(), UIColor::greenColor()));
    EXPECT_TRUE(same(hud->detailsLabel()->textColor(), UIColor::greenColor()));
}

TEST_F(LVExtensionTest, CustomIconIsATemplateImageViewOfTheNamedImage) {
    // In this mode the HUD's indicator is the custom view itself, as the last check on the icon
    // confirms.
    hud->setMode(MBProgressHUDModeCustomView);
    EXPECT_EQ(LVExtension::customIcon(hud)("LV_hud_warning.png"), hud);
    auto icon = std::dynamic_pointer_cast<UIImageView>(hud->customView());
    ASSERT_TRUE(icon);
    ASSERT_TRUE(icon->image());
    EXPECT_EQ(icon->image()->renderingMode(), UIImageRenderingModeAlwaysTemplate);
    EXPECT_EQ(hud->indicator(), icon);

    // An unknown name still gives an image view, but one with no image in it.
    LVExtension::customIcon(hud)("no such image");
    icon = std::dynamic_pointer_cast<UIImageView>(hud->customView());
    ASSERT_TRUE(icon);
    EXPECT_FALSE(icon->image());
}

TEST_F(LVExtensionTest, PositionsAndTheCancelBlock) {
    using namespace LVExtension;
    // The y offset grows downwards, so 0 puts the HUD at the top, 1 in the centre and 5 at the
    // bottom.
    hudPostion(hud)(0);
    EXPECT_EQ(hud->offset(), CGPointMake(0, -MBProgressMaxOffset));
    hudPostion(hud)(1);
    EXPECT_EQ(hud->offset(), CGPointMake(0, 0));
    hudPostion(hud)(5);
    EXPECT_EQ(hud->offset(), CGPointMake(0, MBProgressMaxOffset));

    EXPECT_FALSE(cancelation(hud));
    int calls = 0;
    // The sum rises only when the block receives this same HUD, so a total of 1 proves both the
    // single call and its argument. The block holds the local counter by reference.
    setCancelation(hud, [&](const MBProgressHUD::Ptr& h) { calls += h == hud; });
    ASSERT_TRUE(cancelation(hud));
    cancelation(hud)(hud);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(hud->associatedValue("cancelation"));
    setCancelation(hud, nullptr);
    EXPECT_FALSE(cancelation(hud));
    // A null HUD reads as having no block.
    EXPECT_FALSE(cancelation(nullptr));
    EXPECT_FALSE(title(nullptr)("x"));  // a nil HUD stays nil
}

}  // namespace
