/*
 * Puts a pull-to-refresh header on a table and follows it through its states: idle, pulling,
 * refreshing and idle again. Touches are injected into the window and time is advanced by hand, as
 * the changes are animated. The header does not finish by itself: the test ends the refresh as a
 * page would. Language and user defaults are process-wide, so the fixture clears them around each
 * test. The last test renders several controls into one picture.
 */
#include <gtest/gtest.h>

#include "Foundation/NSLocale.h"
#include "Foundation/NSUserDefaults.h"
#include "MJRefresh/UIScrollView+MJRefresh.h"
#include "UIKit/UITableView.h"
#include "support/KeyWindowTest.h"
#include "common/controls/LQXSwitch.h"
#include "common/pickers/PLXCycleScrollView.h"
#include "common/controls/SARefreshNormalHeader.h"

namespace {

class Rows : public NSObject, public UITableViewDataSource {
public:
    NSInteger numberOfRowsInSection(UITableView&, NSInteger) override { return 30; }
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) override {
        auto cell = NSAlloc<UITableViewCell>();
        cell->initWithStyle(UITableViewCellStyleDefault, "row");
        // Rows are counted from 0, so the first cell reads "Device 1".
        cell->textLabel()->setText("Device " + std::to_string(indexPath.row + 1));
        return cell;
    }
};

class NumberedPages : public NSObject, public PLXCycleScrollViewDatasource {
public:
    // The pages are numbered 0 to 59, and each label shows its index.
    int64_t numberOfPages(PLXCycleScrollView&) override { return 60; }
    UIView::Ptr pageAtIndex(int64_t index, PLXCycleScrollView&) override {
        auto label = NSNew<UILabel>();
        label->setFrame(CGRectMake(0, 0, 60, 30));
        label->setTextAlignment(NSTextAlignmentCenter);
        label->setText(std::to_string(index));
        return label;
    }
};

class SARefreshNormalHeaderTest : public NimbravaTest::KeyWindowTest<> {
protected:
    void SetUp() override {
        // Stored defaults are dropped before the window is set up, so values left by an earlier
        // test have no influence.
        NSUserDefaults::resetStandardUserDefaults();
        KeyWindowTest::SetUp();
        table = UITableView::tableViewWithFrame(CGRectMake(0, 64, 375, 603), UITableViewStylePlain);
        // Without automatic inset adjustment the resting offset is 0, and the offsets checked
        // later come from the header alone.
        table->setContentInsetAdjustmentBehavior(UIScrollViewContentInsetAdjustmentNever);
        table->setDataSource(rows);
        window->addSubview(table);
    }
    void TearDown() override {
        // An empty list removes the language set by the test, which would otherwise stay in force
        // for the next one.
        NSLocale::setPreferredLanguages({});
        KeyWindowTest::TearDown();
        NSUserDefaults::resetStandardUserDefaults();
    }
    void pullDown(CGFloat distance) {
        const CGPoint start{187, 200};
        // The finger is left down at the end, so the caller can look at the pulling state and has
        // to send the touch up itself. The way is split into 20 moves of 16 ms, about a third of a
        // second.
        input->touchDown(start);
        for (int i = 1; i <= 20; ++i) {
            input->touchMove({start.x, start.y + distance * i / 20});
            UIEventInjector::advance(0.016);
        }
    }

    NimbravaTest::ScopedTemporaryHome home;
    // The fixture holds the data source itself, so that it lives as long as the table that asks it
    // for rows.
    std::shared_ptr<Rows> rows = NSNew<Rows>();
    UITableView::Ptr table;
};

TEST_F(SARefreshNormalHeaderTest, ShowsTheLocalisedStatesWithoutATimeLine) {
    struct Case {
        const char* language;
        const char* idle;
        const char* pull;
        const char* refreshing;
    };
    const Case cases[] = {
        {"en", "Pull down to refresh", "Release to refresh", "Refreshing..."},
        {"zh-Hans", "下拉可以刷新", "松开立即刷新", "正在刷新数据中..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        // The language has to be in force before the header is created, since its texts are
        // checked straight after creation.
        NSLocale::setPreferredLanguages({c.language});
        auto header = SARefreshNormalHeader::headerWithRefreshingBlock(nullptr);
        EXPECT_TRUE(header->lastUpdatedTimeLabel()->isHidden());
        EXPECT_EQ(header->titleForState(MJRefreshStateIdle), c.idle);
        EXPECT_EQ(header->titleForState(MJRefreshStatePulling), c.pull);
        EXPECT_EQ(header->titleForState(MJRefreshStateRefreshing), c.refreshing);
        EXPECT_EQ(header->stateLabel()->text(), c.idle);
        // The second round puts its header in place of the first one on the same table.
        MJRefresh::setMj_header(*table, header);
        window->layoutIfNeeded();
        // The state label takes the full header height of 54 because the hidden time label needs
        // no room.
        EXPECT_EQ(header->stateLabel()->frame(), CGRectMake(0, 0, 375, 54)) << "no time line under the state";
    }
}

TEST_F(SARefreshNormalHeaderTest, DraggingTheTableRefreshesAndTheOwnerEndsIt) {
    NSLocale::setPreferredLanguages({"en"});
    int loads = 0;
    auto header = SARefreshNormalHeader::headerWithRefreshingBlock([&] { ++loads; });
    MJRefresh::setMj_header(*table, header);
    window->layoutIfNeeded();

    // The table resists being pulled past its top, so the finger travels much further than the 54
    // points of the header.
    pullDown(220);
    EXPECT_EQ(header->state(), MJRefreshStatePulling);
    EXPECT_EQ(header->stateLabel()->text(), "Release to refresh");
    UIEventInjector::advance(0.3);
    window->renderToPNG(NimbravaTest::artifactPath("refresh-header-pulling.png"));
    // Refreshing starts on release; while the finger was down the state was still pulling.
    input->touchUp();
    UIEventInjector::advance(0.5);
    EXPECT_EQ(header->state(), MJRefreshStateRefreshing);
    EXPECT_EQ(header->stateLabel()->text(), "Refreshing...");
    EXPECT_EQ(loads, 1);
    // During the refresh the table rests 54 points lower, which keeps the whole header in view.
    EXPECT_EQ(table->contentOffset().y, -54);

    bool privacyPass = false;
    // The completion block is the test's proof that ending the refresh ran to its end.
    header->endRefreshingWithCompletionBlock([&] { privacyPass = true; });
    UIEventInjector::advance(1);
    EXPECT_TRUE(privacyPass);
    EXPECT_EQ(header->state(), MJRefreshStateIdle);
    EXPECT_EQ(table->contentOffset().y, 0);
    // Going back to idle must not start another load.
    EXPECT_EQ(loads, 1);
}

// A picture of a few components together, for people to look at.
TEST_F(SARefreshNormalHeaderTest, ComponentsPicture) {
    NSLocale::setPreferredLanguages({"zh-Hans"});
    auto header = SARefreshNormalHeader::headerWithRefreshingBlock(nullptr);
    MJRefresh::setMj_header(*table, header);
    // The shortened table ends at y 364, which leaves room for the controls placed at y 400.
    table->setFrame(CGRectMake(0, 64, 375, 300));
    header->beginRefreshing();
    UIEventInjector::advance(0.5);

    auto on = NSAlloc<LQXSwitch>();
    on->initWithFrame(CGRectMake(20, 400, 70, 30), UIColor::colorWithRed(0.3, 0.57, 1, 1), UIColor::lightGrayColor(),
                      UIFont::systemFontOfSize(11), 26);
    on->setOnText("开");
    on->setOffText("关");
    on->setOn(true);
    window->addSubview(on);
    auto off = NSAlloc<LQXSwitch>();
    off->initWithFrame(CGRectMake(110, 400, 70, 30), UIColor::colorWithRed(0.3, 0.57, 1, 1), UIColor::lightGrayColor(),
                       UIFont::systemFontOfSize(11), 26);
    off->setOnText("开");
    off->setOffText("关");
    window->addSubview(off);

    // This local reference keeps the page source alive while the column uses it.
    auto pages = NSNew<NumberedPages>();
    auto column = NSAlloc<PLXCycleScrollView>();
    column->initWithFrame(CGRectMake(250, 400, 60, 150));
    column->setCurrentSelectPage(58);
    column->setDataource(pages);
    column->scrollView()->setContentOffset(CGPointMake(0, 20));
    column->scrollView()->setContentOffset(CGPointMake(0, 30));
    window->addSubview(column);
    window->layoutIfNeeded();
    // The one thing checked here is that the picture could be written; its look is left to the
    // viewer.
    EXPECT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("shared-components.png")));
    // The refresh is ended and given time to settle, so no animation is left running at teardown.
    header->endRefreshing();
    UIEventInjector::advance(1);
}

}  // namespace
