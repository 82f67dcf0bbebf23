// The first-run guide: its three pictures and paging, the indicator on each page, the start button and its
// gradient on the last picture only, the start with and without a saved session, and a second start.

#include <gtest/gtest.h>

#include <string>

#include "Foundation/NSBundle.h"
#include "Foundation/NSString.h"
#include "PLXMacros/LVCGCommon.h"
#include "QuartzCore/CALayer.h"
#include "UIKit/UIImage.h"
#include "account/SALoginViewController.h"
#include "app/shell/core/ShellTestSupport.h"
#include "mine/SANewFeatureViewController.h"
#include "shell/SANavigationController.h"
#include "shell/SATabBarController.h"
#include "shell/UIWindow+Extension.h"
#include "support/Pixels.h"

namespace {

using NimbravaTest::hex;

// Lengths that scale with the screen go through here. The indicator's 20, 40 and 30 below are
// compared as they are, so they must not be wrapped in it.
CGFloat W(CGFloat value) { return lvAdaptedWidth(value); }

class GuideTest : public ShellTest::ShellTest {
protected:
    // The first run's root, laid out.
    SANewFeatureViewController::Ptr firstRun() {
        // The switch picks the root from the stored SA_AppIsInstalled flag. The guide comes only
        // while that flag is missing; with another root the cast gives null, which is why each
        // caller asserts the result before using it.
        UIWindowExtension::switchRootViewController(window);
        auto guide = std::dynamic_pointer_cast<SANewFeatureViewController>(window->rootViewController());
        loop->advance(1);
        return guide;
    }
    // The login page sits inside a navigation controller, so the bottom of its stack is what
    // counts. The empty check comes first because front() on an empty vector is undefined.
    bool loginIsRoot() const {
        auto navigation = std::dynamic_pointer_cast<SANavigationController>(window->rootViewController());
        return navigation && !navigation->viewControllers().empty() &&
               std::dynamic_pointer_cast<SALoginViewController>(navigation->viewControllers().front());
    }
    // Sets the offset directly instead of dragging, so a page may be a fraction: page 1.5 on a
    // view 400 wide is an offset of 600.
    void showPage(const SANewFeatureViewController::Ptr& guide, CGFloat page) {
        guide->guideScrollview()->setContentOffset(CGPointMake(page * guide->view()->bounds().size.width, 0));
    }
};

TEST_F(GuideTest, ThreePicturesPagedWithoutBounce) {
    auto guide = firstRun();
    ASSERT_TRUE(guide);
    EXPECT_TRUE(NSUserDefaults::standardUserDefaults()->boolForKey("SA_AppIsInstalled")) << "stored before it shows";
    const CGRect bounds = guide->view()->bounds();
    const CGFloat width = bounds.size.width, height = bounds.size.height;
    const auto& scroll = guide->guideScrollview();
    EXPECT_EQ(scroll->frame(), bounds);
    EXPECT_EQ(hex(scroll->backgroundColor()), "#F7F7F8");
    // A content height of 0 is never taller than the scroll view, which leaves only sideways
    // scrolling over three page widths.
    EXPECT_EQ(scroll->contentSize(), CGSizeMake(3 * width, 0));
    EXPECT_FALSE(scroll->bounces());
    EXPECT_TRUE(scroll->isPagingEnabled());
    EXPECT_FALSE(scroll->showsHorizontalScrollIndicator());
    EXPECT_EQ(guide->preferredStatusBarStyle(), UIStatusBarStyleLightContent);

    // Other kinds of subview are passed over. The loop below takes the order of the subviews as
    // the order of the pages, left to right.
    std::vector<UIImageView::Ptr> pictures;
    for (const auto& view : scroll->subviews())
        if (auto picture = std::dynamic_pointer_cast<UIImageView>(view)) pictures.push_back(picture);
    ASSERT_EQ(pictures.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto& picture = pictures[i];
        EXPECT_EQ(picture->frame(), CGRectMake(width * i, 0, width, height));
        EXPECT_EQ(picture->contentMode(), UIViewContentModeScaleAspectFit);
        ASSERT_TRUE(picture->image());
        // Pages count from 0 and the picture files from 1, so page 0 expects LaunchGuide1.png.
        // Sizes are compared, so the page need not hold the very same image object.
        auto named = UIImage::imageNamed(NSString::stringWithFormat("LaunchGuide%d.png", i + 1));
        ASSERT_TRUE(named);
        EXPECT_EQ(picture->image()->size(), named->size());
        EXPECT_EQ(picture->subviews().empty(), i < 2) << "the start button is on the last picture only";
    }
    // An image view ignores touches by default, and so do the views inside it. Without this the
    // start button would never get a tap.
    EXPECT_TRUE(pictures[2]->isUserInteractionEnabled());
    EXPECT_EQ(guide->startButton()->superview(), pictures[2]);
}

TEST_F(GuideTest, TheIndicatorOnEachPage) {
    auto guide = firstRun();
    ASSERT_TRUE(guide);
    const auto& indicator = guide->guidePagecontrol();
    const CGRect bounds = guide->view()->bounds();
    // The top edge lies W(91) + W(35) above the bottom of the view, and a margin of 20 on both
    // sides takes 40 off the width.
    EXPECT_EQ(indicator->frame(), CGRectMake(20, bounds.size.height - W(91) - W(35), bounds.size.width - 40, 30));
    EXPECT_EQ(indicator->numberOfPages(), 3);
    // With interaction off, a swipe that begins on the indicator goes to the scroll view beneath
    // it.
    EXPECT_FALSE(indicator->isUserInteractionEnabled());
    EXPECT_EQ(indicator->superview(), guide->view());
    EXPECT_EQ(guide->view()->subviews().back(), indicator) << "above the pictures";
    EXPECT_EQ(hex(indicator->currentPageIndicatorColor()), "#46B2FF");
    // The hex text is the same for both indicator colours and leaves out the alpha, so the alpha
    // is read on its own to tell them apart.
    CGFloat r = 0, g = 0, b = 0, a = 0;
    indicator->pageIndicatorColor()->getRed(&r, &g, &b, &a);
    EXPECT_EQ(hex(indicator->pageIndicatorColor()), "#46B2FF");
    EXPECT_NEAR(a, 0.35, 1e-6);
    EXPECT_EQ(indicator->currentPage(), 0);
    EXPECT_FALSE(indicator->isHidden());

    // Page 1.5 must still count as page 1 with the indicator shown: rounding it up would give 2
    // and hide it. The later steps check that the indicator comes back after the last page and
    // that a jump from 0 to 2 works as well as a single step.
    struct Step {
        CGFloat page;
        bool hidden;
        NSInteger current;
    } steps[] = {{1, false, 1}, {1.5, false, 1}, {2, true, 2}, {1, false, 1}, {0, false, 0}, {2, true, 2}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.page);
        showPage(guide, step.page);
        EXPECT_EQ(indicator->isHidden(), step.hidden);
        EXPECT_EQ(indicator->currentPage(), step.current);
    }
    // Saves one picture per page to look at, numbered from 1. Nothing is compared here.
    for (int page = 0; page < 3; ++page) {
        showPage(guide, page);
        loop->advance(1);
        NimbravaTest::savePNG(window->snapshotBitmap().get(), "consent-guide-" + std::to_string(page + 1) + ".png");
    }
}

TEST_F(GuideTest, TheStartButtonAndItsGradient) {
    auto guide = firstRun();
    ASSERT_TRUE(guide);
    const auto& start = guide->startButton();
    ASSERT_TRUE(start);
    const CGFloat height = guide->view()->bounds().size.height;
    const CGFloat screen = UIScreen::mainScreen()->bounds().size.width;
    // Centred on the screen's width. Its bottom edge is W(91) above the bottom of the view, since
    // the top is W(44), its own height, higher still.
    EXPECT_EQ(start->frame(), CGRectMake((screen - W(160)) / 2, height - W(91) - W(44), W(160), W(44)));
    EXPECT_EQ(start->buttonType(), UIButtonTypeSystem);
    EXPECT_EQ(start->titleForState(UIControlStateNormal), NSLocalizedString("Login_Experience_Now", ""));
    EXPECT_EQ(hex(start->titleColorForState(UIControlStateNormal)), "#FFFFFF");
    // W(22) is half the height of W(44), which makes both ends round. The background image follows
    // that shape only because the button clips.
    EXPECT_EQ(start->layer()->cornerRadius(), W(22));
    EXPECT_TRUE(start->clipsToBounds());
    auto gradient = start->backgroundImageForState(UIControlStateNormal);
    ASSERT_TRUE(gradient);
    EXPECT_EQ(gradient->size(), CGSizeMake(W(160), W(44)));
    // Counted in pixels, not points, as the image may have a scale above 1. The last column is the
    // width less one: 320 pixels end at column 319.
    const size_t last = NimbravaTest::pixelWidth(gradient) - 1, middle = NimbravaTest::pixelHeight(gradient) / 2;
    const NimbravaTest::Pixel left = NimbravaTest::pixelAt(gradient, 0, middle);
    const NimbravaTest::Pixel right = NimbravaTest::pixelAt(gradient, last, middle);
    // The first number is the alpha. The tolerance of 6 allows for the sample lying just inside
    // the gradient's end instead of exactly on it.
    EXPECT_TRUE(left.near({255, 0x46, 0xB2, 0xFF}, 6)) << left;
    EXPECT_TRUE(right.near({255, 0x00, 0x95, 0xFF}, 6)) << right;
    EXPECT_EQ(NimbravaTest::pixelAt(gradient, 0, 0), left) << "left to right only";
}

TEST_F(GuideTest, StartWithoutASessionOpensTheLoginPage) {
    auto guide = firstRun();
    ASSERT_TRUE(guide);
    showPage(guide, 2);
    loop->advance(1);
    // The test gives up its own strong pointer before the tap; otherwise the check for release at
    // the end could not succeed. The pointer from lock() lives until the tap's statement ends, so
    // the button stays valid during the tap.
    std::weak_ptr<SANewFeatureViewController> weak = guide;
    guide.reset();
    input->tap(weak.lock()->startButton());
    loop->advance(1);
    EXPECT_TRUE(loginIsRoot());
    EXPECT_TRUE(weak.expired()) << "released with the old root";
}

TEST_F(GuideTest, StartWithASavedSessionOpensTheTabBar) {
    pointServicesAtNobody();
    storeSession();
    auto guide = firstRun();
    ASSERT_TRUE(guide) << "the first run shows the guide even with a session";
    showPage(guide, 2);
    loop->advance(1);
    input->tap(guide->startButton());
    guide.reset();
    loop->advance(1);
    EXPECT_TRUE(std::dynamic_pointer_cast<SATabBarController>(window->rootViewController()));
    settleServiceReplies();
}

TEST_F(GuideTest, ASecondStartNeverShowsTheGuide) {
    // The first launch ends on the guide, without its start button.
    ASSERT_TRUE(firstRun());
    window->setRootViewController(nullptr);
    loop->advance(1);
    // Drops the defaults held in memory, so the next switch has to read the flag from what was
    // stored, as a new launch would.
    NSUserDefaults::resetStandardUserDefaults();
    UIWindowExtension::switchRootViewController(window);
    loop->advance(1);
    EXPECT_FALSE(std::dynamic_pointer_cast<SANewFeatureViewController>(window->rootViewController()));
    EXPECT_TRUE(loginIsRoot());

    // A second tap of the start button, the window already handed over, changes nothing.
    window->setRootViewController(nullptr);
    loop->advance(1);
    // Without removing the flag, the next switch would choose the login page again and firstRun()
    // would return null.
    NSUserDefaults::standardUserDefaults()->removeObjectForKey("SA_AppIsInstalled");
    auto guide = firstRun();
    ASSERT_TRUE(guide);
    // The handler is called directly, because after the first call the guide has left the window
    // and no tap could reach its button. The test's own pointer keeps the guide alive for the
    // second call.
    guide->didClickStartBtn();
    loop->advance(1);
    ASSERT_TRUE(loginIsRoot());
    auto root = window->rootViewController();
    guide->didClickStartBtn();
    loop->advance(1);
    // Compares the objects themselves: a second login page built in place of the first would still
    // pass loginIsRoot().
    EXPECT_EQ(window->rootViewController(), root) << "the login page already is the root";
}

}  // namespace
