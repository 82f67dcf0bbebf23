/*
 * Drives a pull-to-refresh header on a scroll view with injected touches and simulated time. The
 * fixture puts a 500-point-high scroll view into a window and counts the calls of the header's
 * refreshing block. A drag moves the header from idle to pulling, the release starts the refresh,
 * and endRefreshing brings it back to idle. State, block calls and animations do not all change at
 * the same moment, so the tests advance the clock between a step and the checks on its later
 * effects.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Foundation/NSRunLoop.h"
#include "Foundation/NSUserDefaults.h"
#include "MJRefresh/MJRefreshNormalHeader.h"
#include "MJRefresh/UIScrollView+MJRefresh.h"
#include "UIKit/UIEventInjector.h"
#include "UIKit/UIWindow.h"
#include "support/KeyWindowTest.h"
#include "support/TestSupport.h"

namespace {

class MJRefreshHeaderTest : public NimbravaTest::KeyWindowTest<> {
protected:
    // GoogleTest constructs the fixture before it calls SetUp, so these inherited settings are in
    // place by the time KeyWindowTest::SetUp runs.
    MJRefreshHeaderTest() {
        whiteWindow = false;
        frontmostInput = true;
        settleTime = 3;
    }
    void SetUp() override {
        NSUserDefaults::resetStandardUserDefaults();  // the defaults of this test's fresh home
        KeyWindowTest::SetUp();
        scroll = NSNew<UIScrollView>();
        scroll->setFrame(CGRectMake(0, 100, 375, 500));
        // Without automatic adjustment no safe area is added to the insets, so the header's 54
        // points can be checked as exact inset and offset values.
        scroll->setContentInsetAdjustmentBehavior(UIScrollViewContentInsetAdjustmentNever);
        scroll->setContentSize(CGSizeMake(375, 2000));
        window->addSubview(scroll);
        header = MJRefreshNormalHeader::headerWithRefreshingBlock([this] { ++refreshes; });
        MJRefresh::setMj_header(*scroll, header);
        UIWindow::updateAllWindows();
    }
    void TearDown() override {
        KeyWindowTest::TearDown();
        // The home member is destroyed after TearDown, so the temporary home still exists during
        // this reset.
        NSUserDefaults::resetStandardUserDefaults();
    }
    // Pulls the content down by the finger's distance and keeps the finger down.
    void pullDown(CGFloat distance) {
        // The start lies inside the scroll view, which covers y 100 to 600. The travel is split
        // into 20 moves: a distance of 220 gives 11 points a move, ends at y 420 and takes 0.32
        // seconds of simulated time.
        const CGPoint start{187, 200};
        input->touchDown(start);
        const int steps = 20;
        for (int i = 1; i <= steps; ++i) {
            input->touchMove({start.x, start.y + distance * i / steps});
            UIEventInjector::advance(0.016);
        }
    }

    NimbravaTest::ScopedTemporaryHome home;
    UIScrollView::Ptr scroll;
    MJRefreshNormalHeader::Ptr header;
    int refreshes = 0;
};

TEST_F(MJRefreshHeaderTest, SitsAboveTheContent) {
    EXPECT_EQ(MJRefresh::mj_header(*scroll), header);
    EXPECT_EQ(scroll->subviews().front(), header);
    // The negative y puts the header's bottom edge at the content's origin, so it comes into view
    // only when the offset drops below zero.
    EXPECT_EQ(header->frame(), CGRectMake(0, -54, 375, 54));
    EXPECT_EQ(header->state(), MJRefreshStateIdle);
    EXPECT_EQ(header->stateLabel()->text(), "Pull down to refresh");
    EXPECT_EQ(header->lastUpdatedTimeLabel()->text(), "Last updated: No record");
    EXPECT_FALSE(header->arrowView()->isHidden());
    // A new header takes the old one's place.
    auto other = MJRefreshNormalHeader::headerWithRefreshingBlock(nullptr);
    MJRefresh::setMj_header(*scroll, other);
    EXPECT_EQ(header->superview(), nullptr);
    EXPECT_EQ(header->scrollView(), nullptr);
    EXPECT_EQ(other->scrollView(), scroll);
}

TEST_F(MJRefreshHeaderTest, APullPastTheHeaderRefreshesAndEnds) {
    pullDown(220);
    EXPECT_LT(scroll->contentOffset().y, -54);
    EXPECT_EQ(header->state(), MJRefreshStatePulling);
    EXPECT_EQ(header->stateLabel()->text(), "Release to refresh");
    UIEventInjector::advance(0.3);
    // atan2(b, a) gives the rotation angle of the transform. A half turn can read as plus or minus
    // pi, depending on the sign of a tiny b, so the absolute value is compared.
    EXPECT_NEAR(std::fabs(std::atan2(header->arrowView()->transform().b, header->arrowView()->transform().a)), M_PI,
                1e-3)
        << "the arrow points up";

    input->touchUp();
    EXPECT_EQ(header->state(), MJRefreshStateRefreshing);
    EXPECT_EQ(refreshes, 0) << "the block waits for the header to settle";
    UIEventInjector::advance(0.5);
    EXPECT_EQ(refreshes, 1);
    // During the refresh the top inset grows by the header's height, which makes -54 the resting
    // offset and keeps the header in view.
    EXPECT_EQ(scroll->contentInset().top, 54);
    EXPECT_EQ(scroll->contentOffset().y, -54);
    EXPECT_TRUE(header->arrowView()->isHidden());
    EXPECT_TRUE(header->loadingView()->isAnimating());
    EXPECT_EQ(header->stateLabel()->text(), "Loading ...");

    int ended = 0;
    // Ending goes in stages: the call leaves the state alone, 0.1 seconds later the state is idle,
    // and the completion block has run after a further 0.5 seconds, when inset and offset are back
    // at 0.
    header->endRefreshingWithCompletionBlock([&] { ++ended; });
    EXPECT_EQ(header->state(), MJRefreshStateRefreshing) << "ends on the main queue";
    UIEventInjector::advance(0.1);
    EXPECT_EQ(header->state(), MJRefreshStateIdle);
    EXPECT_EQ(ended, 0);
    UIEventInjector::advance(0.5);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(scroll->contentInset().top, 0);
    EXPECT_EQ(scroll->contentOffset().y, 0);
    EXPECT_FALSE(header->loadingView()->isAnimating());
    ASSERT_TRUE(header->lastUpdatedTime());
    EXPECT_NE(header->lastUpdatedTimeLabel()->text().find("Today"), std::string::npos);
    EXPECT_EQ(refreshes, 1);
}

TEST_F(MJRefreshHeaderTest, AShortPullSpringsBackIdle) {
    // The finger travels 60 points, more than the header's 54, but the content follows by less, so
    // the offset stays above -54 and the header never reaches the pulling state.
    pullDown(60);
    EXPECT_GT(scroll->contentOffset().y, -54);
    EXPECT_EQ(header->state(), MJRefreshStateIdle);
    EXPECT_GT(header->pullingPercent(), 0);
    input->touchUp();
    UIEventInjector::advance(2);
    EXPECT_EQ(header->state(), MJRefreshStateIdle);
    EXPECT_EQ(scroll->contentOffset().y, 0);
    EXPECT_EQ(refreshes, 0);
}

TEST_F(MJRefreshHeaderTest, PullingBackAboveTheHeaderTurnsIdleAgain) {
    pullDown(220);
    ASSERT_EQ(header->state(), MJRefreshStatePulling);
    // The pull ended at y 420, so these 22 moves bring the finger from 410 back to its starting
    // height of 200. The state must fall back to idle while the finger is still down, so that the
    // release refreshes nothing.
    for (int y = 410; y >= 200; y -= 10) {
        input->touchMove({187, CGFloat(y)});
        UIEventInjector::advance(0.016);
    }
    EXPECT_EQ(header->state(), MJRefreshStateIdle);
    input->touchUp();
    UIEventInjector::advance(2);
    EXPECT_EQ(refreshes, 0);
}

TEST_F(MJRefreshHeaderTest, OffsetsSetByCodeDoNotPull) {
    // An offset of -100 is well past the header's 54 points, but no finger drags the view, so the
    // state must not change.
    scroll->setContentOffset(CGPointMake(0, -100));
    EXPECT_EQ(header->state(), MJRefreshStateIdle);
    scroll->setContentOffset(CGPointMake(0, 0));
    UIEventInjector::advance(1);
    EXPECT_EQ(refreshes, 0);
}

TEST_F(MJRefreshHeaderTest, BeginRefreshingByCodeAndBeforeTheWindow) {
    int began = 0;
    // Starting by code calls both the header's refreshing block and the block given here, once
    // each.
    header->beginRefreshingWithCompletionBlock([&] { ++began; });
    EXPECT_EQ(header->state(), MJRefreshStateRefreshing);
    UIEventInjector::advance(0.5);
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(began, 1);
    EXPECT_EQ(scroll->contentOffset().y, -54);
    header->endRefreshing();
    UIEventInjector::advance(1);
    EXPECT_EQ(header->state(), MJRefreshStateIdle);

    // Not yet on screen: it waits, and refreshes once it is.
    auto offscreen = NSNew<UIScrollView>();
    offscreen->setFrame(CGRectMake(0, 0, 375, 400));
    offscreen->setContentInsetAdjustmentBehavior(UIScrollViewContentInsetAdjustmentNever);
    int later = 0;
    auto waiting = MJRefreshNormalHeader::headerWithRefreshingBlock([&] { ++later; });
    MJRefresh::setMj_header(*offscreen, waiting);
    waiting->beginRefreshing();
    // Without a window the state is only "will refresh", yet isRefreshing already answers true.
    // Adding the scroll view to the window changes the state at once, while the block runs later.
    EXPECT_EQ(waiting->state(), MJRefreshStateWillRefresh);
    EXPECT_TRUE(waiting->isRefreshing());
    window->addSubview(offscreen);
    EXPECT_EQ(waiting->state(), MJRefreshStateRefreshing);
    UIEventInjector::advance(0.5);
    EXPECT_EQ(later, 1);
    waiting->endRefreshing();
    UIEventInjector::advance(1);
}

TEST_F(MJRefreshHeaderTest, EndingWhatIsNotRefreshingStillCompletes) {
    int ended = 0;
    header->endRefreshingWithCompletionBlock([&] { ++ended; });
    UIEventInjector::advance(1);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(header->state(), MJRefreshStateIdle);
    // The completion block belongs to one call: ending again without a block must not run the
    // earlier one a second time.
    header->endRefreshing();
    UIEventInjector::advance(1);
    EXPECT_EQ(ended, 1) << "once";
}

TEST_F(MJRefreshHeaderTest, TitlesAndTimeText) {
    header->setTitle("Idle", MJRefreshStateIdle);
    EXPECT_EQ(header->stateLabel()->text(), "Idle");
    // A title for a state other than the current one leaves the visible label as it is.
    header->setTitle("Busy", MJRefreshStateRefreshing);
    EXPECT_EQ(header->stateLabel()->text(), "Idle");
    // The function receives an empty optional while no date is stored under the current key.
    // Setting the function or the key renews the label at once, without a refresh.
    header->setLastUpdatedTimeText([](std::optional<NSDate> time) { return time ? "some time" : "never"; });
    EXPECT_EQ(header->lastUpdatedTimeLabel()->text(), "never");
    NSUserDefaults::standardUserDefaults()->setObject(PlistValue(NSDate::dateWithTimeIntervalSince1970(1e9)), "other");
    header->setLastUpdatedTimeKey("other");
    EXPECT_EQ(header->lastUpdatedTimeLabel()->text(), "some time");
    window->layoutIfNeeded();
    // The texts share the height; the arrow stands left of them.
    EXPECT_EQ(header->stateLabel()->frame(), CGRectMake(0, 0, 375, 27));
    // The header's 54 points are split into two rows of 27. Once the time label is hidden, the
    // next layout gives the state label the full height.
    EXPECT_EQ(header->lastUpdatedTimeLabel()->frame(), CGRectMake(0, 27, 375, 27));
    EXPECT_LT(CGRectGetMaxX(header->arrowView()->frame()), 187 - 25);
    header->lastUpdatedTimeLabel()->setHidden(true);
    header->setNeedsLayout();
    window->layoutIfNeeded();
    EXPECT_EQ(header->stateLabel()->frame(), CGRectMake(0, 0, 375, 54));
}

}  // namespace
