// The feedback list against the local service: pages of ten with the footer's states, page 1 replacing the
// rows, a refused and a failed page keeping them, one load at a time with a stale reply dropped, the rows'
// frames and texts, the empty state, and a row opening its detail.

#include <gtest/gtest.h>

#include "EmptyState/EmptyStateView.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "messages/model/SAMessageTools.h"
#include "mine/feedback/SAFeedbackDetailViewController.h"
#include "mine/feedback/SAFeedbackListViewController.h"
#include "mine/feedback/SAFeedbackTableViewCell.h"
#include "shell/SABaseViewController.h"
#include "app/mine/feedback/FeedbackTestSupport.h"

using namespace FeedbackTest;

namespace {

// Works the feedback list by calling its refresh and table methods directly, then reads the rows,
// the footer's state, the next page number and the requests the service recorded. storeMany fills
// the account, openList pushes the page and so loads page 1, and pullUp or pullDown starts a
// further load and waits for it. Feedbacks must be stored before openList, and the request log
// cleared before the loads to be counted, because pagesAsked reports what arrived since the last
// reset. In these checks currentPage is the page the next pull-up asks for, not the last one
// shown.
class FeedbackListTest : public FeedbackPageTest {
protected:
    // `count` feedbacks, the newest (listed first) named "problem <count - 1>".
    void storeMany(int count) {
        // Stored one by one from 0 upwards because the list goes by age: after storeMany(25) page
        // 1 runs from problem 24 down to problem 15.
        for (int i = 0; i < count; ++i) storeFeedback(i % 2 ? "EXPERIENCE" : "SUGGESTION", "problem " + std::to_string(i));
        // Storing leaves requests in the log too, so it is cleared before the page makes its own.
        cloud().reset();
    }
    // The push and the layout start the first load. The list is handed back once that load has
    // been answered, so callers can read the rows straight away.
    SAFeedbackListViewController::Ptr openList() {
        show(NSNew<SABaseViewController>());
        auto list = NSNew<SAFeedbackListViewController>();
        navigation->pushViewController(list, false);
        window->layoutIfNeeded();
        EXPECT_TRUE(idle());
        settle();
        return list;
    }
    // The footer's action, as a pull-up starts it, with the service's answer.
    void pullUp(const SAFeedbackListViewController::Ptr& list) {
        list->footRefreshData();
        EXPECT_TRUE(idle());
        settle();
    }
    void pullDown(const SAFeedbackListViewController::Ptr& list) {
        list->headRefreshData();
        EXPECT_TRUE(idle());
        settle();
    }
    // Asks the table and not the data source, so the count also shows that the table was reloaded.
    static NSInteger rows(const SAFeedbackListViewController::Ptr& list) {
        return list->myTableView()->numberOfRowsInSection(0);
    }
    // The page numbers in the order the service received them. Each body is checked on the way for
    // a page size of ten and for a page number sent as a number, not as text.
    static std::vector<long long> pagesAsked() {
        std::vector<long long> pages;
        for (const auto& body : sent(kListPath)) {
            EXPECT_EQ(body["pageSize"].integerValue(), 10);
            EXPECT_TRUE(body["pageStart"].isNumber());
            pages.push_back(body["pageStart"].longLongValue());
        }
        return pages;
    }
    // Takes the cell from the controller, so a row off the screen can be examined as well. No
    // table lays the cell out here, so it gets its width and height by hand before its subviews
    // are placed. Answers null for a cell of another class, which the caller has to check.
    SAFeedbackTableViewCell::Ptr row(const SAFeedbackListViewController::Ptr& list, NSInteger index) {
        auto& table = *list->myTableView();
        const NSIndexPath path = NSIndexPath::indexPathForRow(index, 0);
        auto cell = std::dynamic_pointer_cast<SAFeedbackTableViewCell>(list->cellForRowAtIndexPath(table, path));
        if (!cell) return cell;
        cell->setFrame(CGRectMake(0, 0, table.bounds().size.width, list->heightForRowAtIndexPath(table, path)));
        cell->layoutIfNeeded();
        return cell;
    }
};

TEST_F(FeedbackListTest, PagesOfTenSetTheFooterAndTheNextPage) {
    // The three lists run in parallel, one entry for each load; entry 0 is the load that opening
    // the page makes.
    struct Case {
        int stored;
        std::vector<NSInteger> rowsAfterEachLoad;
        std::vector<MJRefreshState> footerAfterEachLoad;
        std::vector<int32_t> nextPage;
    };
    // A page with fewer than ten rows ends the list and leaves the page number alone. With 20
    // stored, page 1 and page 2 are full and move the number to 2 and 3; only the empty page 3
    // shows that nothing is left. With 11, page 2 brings one row and the number stays 2.
    const Case cases[] = {
        {0, {0}, {MJRefreshStateNoMoreData}, {1}},
        {10, {10, 10}, {MJRefreshStateIdle, MJRefreshStateNoMoreData}, {2, 2}},
        {11, {10, 11}, {MJRefreshStateIdle, MJRefreshStateNoMoreData}, {2, 2}},
        {20, {10, 20, 20}, {MJRefreshStateIdle, MJRefreshStateIdle, MJRefreshStateNoMoreData}, {2, 3, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // Done in each round, because the account changes at the end of the previous one.
        signIn();
        storeMany(c.stored);
        auto list = openList();
        for (size_t load = 0; load < c.rowsAfterEachLoad.size(); ++load) {
            SCOPED_TRACE(load);
            if (load) pullUp(list);
            EXPECT_EQ(rows(list), c.rowsAfterEachLoad[load]);
            EXPECT_EQ(list->footer()->state(), c.footerAfterEachLoad[load]);
            EXPECT_EQ(list->currentPage(), c.nextPage[load]);
            EXPECT_EQ(list->emptyState()->isHidden(), c.stored > 0);
        }
        // Pages count from 1, one request for each load: 11 stored asks for 1 and 2.
        std::vector<long long> expected;
        for (size_t load = 0; load < c.rowsAfterEachLoad.size(); ++load) expected.push_back(static_cast<long long>(load + 1));
        EXPECT_EQ(pagesAsked(), expected);
        if (!c.stored) picture("feedback_list_empty.png");
        if (c.stored == 11) picture("feedback_list_no_more_data.png");
        if (c.stored == 20) {
            // The service's newest first, in reply order across the pages.
            EXPECT_EQ(list->dataSource().front()->problem, "problem 19");
            EXPECT_EQ(list->dataSource().back()->problem, "problem 0");
        }
        EXPECT_FALSE(spinnerShows());
        navigation->setViewControllers({}, false);
        cloud().reset();
        // A fresh account each round: the next case starts from nothing.
        account = "feedbacklist" + std::to_string(c.stored) + account;
        cloud().setAccount(account, "Secret-Pass-1");
    }
}

TEST_F(FeedbackListTest, APullDownAfterTwoPagesReplacesTheRowsByPageOne) {
    storeMany(25);
    auto list = openList();
    pullUp(list);
    ASSERT_EQ(rows(list), 20);
    EXPECT_EQ(list->currentPage(), 3);
    pullUp(list);
    ASSERT_EQ(rows(list), 25);
    EXPECT_EQ(list->footer()->state(), MJRefreshStateNoMoreData);
    // The footer has reached its end by now, so this also checks the way back: the rows drop from
    // 25 to 10 instead of growing to 35, and the next page falls from 3 to 2.
    pullDown(list);
    EXPECT_EQ(rows(list), 10);
    EXPECT_EQ(list->dataSource().front()->problem, "problem 24");
    EXPECT_EQ(list->currentPage(), 2);
    EXPECT_EQ(list->footer()->state(), MJRefreshStateIdle) << "a full page 1 lets the footer load again";
    EXPECT_EQ(pagesAsked(), (std::vector<long long>{1, 2, 3, 1}));
}

TEST_F(FeedbackListTest, ARefusedOrFailedPageKeepsTheRows) {
    struct Case {
        const char* name;
        ForcedReply fault;
        std::string hud;
    };
    const std::string withText = SAMessageTools::getCodeMessageWithCode(1004);
    // An empty hud means unchecked in the table below, so an empty text here would silently switch
    // that check off.
    ASSERT_FALSE(withText.empty());
    // The garbled reply is valid JSON but an array where an object belongs. The last three cases
    // leave the message unchecked and test only that the rows and the page number stay.
    const std::vector<Case> cases{
        {"a code with a text", refusedUndone(kListPath, 1004), withText},
        {"a code without one", withBody(kListPath, R"({"code":4321,"msg":"service says no","data":null})"), "service says no"},
        {"garbled", withBody(kListPath, "[1,2]"), ""},
        {"failed", httpStatus(kListPath, 500), ""},
        {"dropped", dropped(kListPath), ""},
    };
    storeMany(10);
    auto list = openList();
    ASSERT_EQ(rows(list), 10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each fault hits both directions, page 1 by the pull-down and page 2 by the pull-up. The
        // number has to stay 2 either way, or the next pull-up would skip or repeat a page.
        for (bool down : {true, false}) {
            cloud().force(c.fault);
            if (down) pullDown(list); else pullUp(list);
            EXPECT_EQ(rows(list), 10);
            EXPECT_FALSE(list->header()->isRefreshing());
            EXPECT_FALSE(list->footer()->isRefreshing());
            EXPECT_EQ(list->currentPage(), 2);
            if (!c.hud.empty()) EXPECT_EQ(hudText(), c.hud);
            if (!c.hud.empty() && down) picture("feedback_list_refused.png");
            EXPECT_FALSE(spinnerShows());
            // Clears the message and any unused fault, so that neither can decide the next round.
            clearMessages();
            cloud().reset();
        }
    }
}

TEST_F(FeedbackListTest, APullDownDuringAPullUpDropsTheStaleReply) {
    storeMany(20);
    auto list = openList();
    ASSERT_EQ(rows(list), 10);
    cloud().reset();
    // The pull-up's page 2 answers after the pull-down's page 1.
    cloud().force(delayed(kListPath, 800));
    list->footRefreshData();
    // Page 2 must have reached the service before the pull-down starts; otherwise the delay could
    // be taken by page 1 and the replies would come in the usual order.
    ASSERT_TRUE(waitFor([] { return sent(kListPath).size() == 1; }, 20));
    EXPECT_TRUE(list->isLoading());
    // A second pull-up meanwhile waits for the next pull.
    list->footRefreshData();
    // Unlike the second pull-up, a pull-down is not held back by a running load. The requests are
    // therefore 2 and then 1, with no second 2.
    list->headRefreshData();
    ASSERT_TRUE(idle());
    settle();
    EXPECT_EQ(pagesAsked(), (std::vector<long long>{2, 1}));
    // Had the late page 2 been added, there would be 20 rows ending in problem 0.
    EXPECT_EQ(rows(list), 10) << "page 2 never lands after page 1";
    EXPECT_EQ(list->dataSource().front()->problem, "problem 19");
    EXPECT_EQ(list->dataSource().back()->problem, "problem 10");
    EXPECT_EQ(list->currentPage(), 2);
    EXPECT_FALSE(list->isLoading());
    EXPECT_FALSE(spinnerShows());
    EXPECT_FALSE(list->header()->isRefreshing());
}

TEST_F(FeedbackListTest, RowsShowTheTextTypeAndTime) {
    const char* types[] = {"SUGGESTION", "EXPERIENCE", "EXCEPTION", "OTHER", "something new"};
    // Runs parallel to the types. A type the app does not know gets the same words as OTHER.
    const char* keys[] = {"new_p_su", "experience_problems", "Abnormal_function", "other_que", "other_que"};
    for (const char* type : types) storeFeedback(type, std::string("about ") + type);
    cloud().reset();
    auto list = openList();
    ASSERT_EQ(rows(list), 5);
    const CGFloat width = list->myTableView()->bounds().size.width;
    EXPECT_EQ(list->myTableView()->frame(), CGRectMake(0, 0, list->view()->bounds().size.width, list->view()->bounds().size.height - 20));
    EXPECT_EQ(list->myTableView()->separatorStyle(), UITableViewCellSeparatorStyleNone);
    EXPECT_EQ(NimbravaTest::hex(list->myTableView()->backgroundColor()), "#F7F7F8");
    EXPECT_DOUBLE_EQ(list->heightForHeaderInSection(*list->myTableView(), 0), su(40));
    for (NSInteger i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        auto cell = row(list, i);
        ASSERT_TRUE(cell);
        // The service lists the newest first.
        const size_t stored = size_t(4 - i);
        EXPECT_EQ(cell->accessibilityIdentifier(), "feedbackRow" + std::to_string(i));
        EXPECT_EQ(cell->titleLabel()->text(), std::string("about ") + types[stored]);
        EXPECT_EQ(cell->typeLabel()->text(), localized(keys[stored]));
        EXPECT_EQ(cell->timeLabel()->text(), list->dataSource()[size_t(i)]->addTime);
        EXPECT_FALSE(cell->timeLabel()->text().empty());
        // The row just above the end still has its line; only the last index hides it. The flag
        // and the view are checked separately.
        EXPECT_EQ(cell->lineHidden(), i == 4) << "no separator on the last row";
        EXPECT_EQ(cell->lineView()->isHidden(), i == 4);
        // The lower labels and the line are placed upwards from this height, so a change of row
        // height moves them along.
        const CGFloat ch = su(210);
        EXPECT_DOUBLE_EQ(list->heightForRowAtIndexPath(*list->myTableView(), NSIndexPath::indexPathForRow(i, 0)), ch);
        EXPECT_EQ(cell->titleLabel()->frame(), CGRectMake(su(32), su(30), width - su(94), su(40)));
        EXPECT_EQ(cell->typeLabel()->frame(), CGRectMake(su(32), ch - su(72), width / 2, su(40)));
        // Stands on the same line as the type label and overlaps its frame. Right alignment keeps
        // the two texts at opposite ends.
        EXPECT_EQ(cell->timeLabel()->frame(), CGRectMake(0, ch - su(72), width - su(30), su(40)));
        // Ends su(30) from the right edge, level with the end of the time label. The title's width
        // stops short of this picture.
        EXPECT_EQ(cell->markImageView()->frame(), CGRectMake(width - su(54), su(94), su(24), su(24)));
        EXPECT_EQ(cell->lineView()->frame(), CGRectMake(su(32), ch - su(2), width - su(32), su(2)));
        EXPECT_EQ(NimbravaTest::hex(cell->titleLabel()->textColor()), "#191F25");
        EXPECT_EQ(NimbravaTest::hex(cell->typeLabel()->textColor()), "#46B2FF");
        EXPECT_EQ(NimbravaTest::hex(cell->timeLabel()->textColor()), "#999999");
        EXPECT_EQ(cell->timeLabel()->textAlignment(), NSTextAlignmentRight);
        EXPECT_EQ(NimbravaTest::hex(cell->lineView()->backgroundColor()), "#EDEDEE");
        EXPECT_TRUE(cell->markImageView()->image()) << "feedback_mark";
    }
    picture("feedback_list_filled.png");
}

TEST_F(FeedbackListTest, TheEmptyStateShowsItsPictureAndText) {
    // Nothing is stored, so the very first page is short and the footer goes straight to its end
    // state.
    auto list = openList();
    ASSERT_EQ(rows(list), 0);
    const auto& empty = list->emptyState();
    EXPECT_FALSE(empty->isHidden());
    EXPECT_EQ(empty->imageName(), "order_nodata");
    EXPECT_EQ(empty->titleLabel()->text(), localized("mine_no_feedback"));
    EXPECT_NEAR(empty->frame().origin.y, 115, 1);
    EXPECT_EQ(list->footer()->state(), MJRefreshStateNoMoreData);
    EXPECT_EQ(list->title(), localized("Feedback_My_Feedbackk"));
    EXPECT_FALSE(navigation->isNavigationBarHidden()) << "the system bar shows";
}

TEST_F(FeedbackListTest, ARowOpensItsDetail) {
    storeFeedback("EXCEPTION", "It crashed");
    cloud().reset();
    auto list = openList();
    ASSERT_EQ(rows(list), 1);
    list->didSelectRowAtIndexPath(*list->myTableView(), NSIndexPath::indexPathForRow(0, 0));
    settle();
    auto detail = std::dynamic_pointer_cast<SAFeedbackDetailViewController>(navigation->topViewController());
    ASSERT_TRUE(detail);
    // Compares pointers: the detail holds the list's own model object, not one with equal
    // contents.
    EXPECT_EQ(detail->feedbackModel(), list->dataSource()[0]);
    EXPECT_TRUE(idle());
    settle();
    navigation->popViewControllerAnimated(false);
    settle();
    // The log was cleared after storing, so the one request is the load made on opening. A reload
    // on return would make it two.
    EXPECT_EQ(sent(kListPath).size(), 1u) << "coming back does not reload";
}

}  // namespace
