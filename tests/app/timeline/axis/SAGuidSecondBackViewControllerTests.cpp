// The time-axis pages' one-time guide on a small host page: shown once per installation with the key written
// first, the page's guiding flag held until it goes, and its placement on a 375 x 667 screen.
#include <gtest/gtest.h>

#include <cmath>

#include "AxisTestSupport.h"
#include "Foundation/NSUserDefaults.h"
#include "playback/SAGuidSecondBackViewController.h"
#include "timeline/NBVPlayBackTimeControllView.h"
#include "support/KeyWindowTest.h"
#include "support/RunLoopTest.h"

namespace {

using namespace NimbravaTest;

// Shows the guide as the time-axis pages do, and does not turn while it shows.
class GuideHostPage : public UIViewController {
public:
    void viewDidLoad() override {
        UIViewController::viewDidLoad();
        view()->setBackgroundColor(UIColor::whiteColor());
        // The video's height is 375 x 1080 / 1980, about 204.55, the V of the placement test
        // below.
        auto video = UIView::viewWithFrame(CGRectMake(0, 64, 375, 375.0 * 1080 / 1980));
        video->setBackgroundColor(UIColor::blackColor());
        view()->addSubview(video);
        control = NSNew<NBVPlayBackTimeControllView>();
        view()->addSubview(control);
        // The first frame gives the control its width before selfH() is asked for the height; the
        // second then sets the real height.
        control->setFrame(CGRectMake(0, 420, 375, 10));
        control->setFrame(CGRectMake(0, 420, 375, control->selfH()));
    }
    bool showVideoControlGuide() {
        // The callback can outlive this call and arrive when the page has gone, so it holds the
        // page weakly and does nothing if the lock fails. shared_from_this() needs the page to be
        // owned by a shared pointer, as NSNew gives.
        const std::weak_ptr<GuideHostPage> weak = std::static_pointer_cast<GuideHostPage>(shared_from_this());
        return SAGuidSecondBackViewController::showOnce([weak](bool guiding) {
            if (auto page = weak.lock()) page->isGuide = guiding;
        });
    }
    bool shouldAutorotate() const override { return !isGuide; }
    bool isGuide = false;
    NBVPlayBackTimeControllView::Ptr control;
};

// Hosts the page as the window's root and starts each test as a new installation, with the shown
// key removed.
class SAGuidSecondBackTest : public KeyWindowTest<RunLoopTest> {
protected:
    void SetUp() override {
        // The page has to be set as root before the base's SetUp() runs, since that is where the
        // window is put up.
        page = NSNew<GuideHostPage>();
        rootViewController = page;
        KeyWindowTest::SetUp();
        window->layoutIfNeeded();
        NSUserDefaults::standardUserDefaults()->removeObjectForKey(SAGuidSecondBackViewController::kShownKey);
    }
    std::shared_ptr<SAGuidSecondBackViewController> shownGuide() {
        // Null when nothing is presented or when the presented controller is of another type, so
        // one check covers both.
        return std::dynamic_pointer_cast<SAGuidSecondBackViewController>(page->presentedViewController());
    }
    std::shared_ptr<GuideHostPage> page;
};

TEST_F(SAGuidSecondBackTest, ShowsOncePerInstallation) {
    ASSERT_TRUE(page->showVideoControlGuide());
    // Read before the clock moves, so the key and the flag are already set while the guide is
    // still on its way in.
    EXPECT_TRUE(NSUserDefaults::standardUserDefaults()->boolForKey("second_back_video_show")) << "written before it shows";
    EXPECT_TRUE(page->isGuide);
    EXPECT_FALSE(page->shouldAutorotate());
    // Lets the presentation finish on the test's own clock; no real second passes.
    loop->advance(1);
    auto guide = shownGuide();
    ASSERT_TRUE(guide);
    const auto mask = guide->maskBackgroundColor()->CGColor();
    EXPECT_NEAR(mask.alpha, 0.8, 1e-9);
    EXPECT_NEAR(mask.red + mask.green + mask.blue, 0, 1e-9);
    saveWindow(*window, "time_axis_guide.png");
    // A tap on its only page dismisses it and gives the page its turning back.
    input->tap(CGPointMake(187, 300));
    loop->advance(1);
    EXPECT_FALSE(page->isGuide);
    EXPECT_TRUE(page->shouldAutorotate());
    EXPECT_FALSE(page->presentedViewController());
    // The refused call must also leave the flag alone: with no guide to dismiss, nothing would
    // clear it and the page could not turn again.
    EXPECT_FALSE(page->showVideoControlGuide()) << "not a second time";
    EXPECT_FALSE(page->isGuide);
    loop->advance(1);
    EXPECT_FALSE(page->presentedViewController());
}

TEST_F(SAGuidSecondBackTest, PlacementOnA375By667Screen) {
    // V = 204.545..., free height 140.4545..., T = 64 + V + 70.227... + 56 + 12 + 44 - 18 - 18.
    EXPECT_NEAR(SAGuidSecondBackViewController::imageTop(), 414.7727, 1e-3);
    ASSERT_TRUE(page->showVideoControlGuide());
    loop->advance(1);
    auto guide = shownGuide();
    ASSERT_TRUE(guide && guide->view1());
    EXPECT_EQ(guide->view1()->tag(), -1);
    EXPECT_EQ(guide->view1()->frame(), CGRectMake(0, 0, 375, 300));
    const CGRect image = guide->addImageView()->frame();
    // Image and view1 are both 375 wide, so equal right edges put the left edge at 0.
    EXPECT_DOUBLE_EQ(image.origin.x, 0) << "its right edge on view1's";
    EXPECT_NEAR(image.origin.y, 414.7727, 1e-3);
    EXPECT_EQ(image.size, CGSizeMake(375, 195));
    const CGRect text = guide->titleLab()->frame();
    EXPECT_NEAR(CGRectGetMidX(text), CGRectGetMidX(image), 1e-6);
    // The text starts at 414.77 + 195 + 4, about 613.77.
    EXPECT_NEAR(text.origin.y, CGRectGetMaxY(image) + 4, 1e-6);
    EXPECT_FALSE(guide->titleLab()->text().empty());
    // Zero means no limit, so a longer translation wraps instead of being cut.
    EXPECT_EQ(guide->titleLab()->numberOfLines(), 0);
    EXPECT_TRUE(guide->addImageView()->image()) << "the guide picture is a resource";
    // Hiding from code must clear the page's flag just as a tap does, even without animation.
    guide->hide(false);
    loop->advance(1);
    EXPECT_FALSE(page->isGuide);
}

}  // namespace
