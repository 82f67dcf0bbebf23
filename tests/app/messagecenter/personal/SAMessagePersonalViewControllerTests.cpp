// The personal messages page against the local service: its list and section header, pages of 10, 9 and none
// and the next page, replies that fail or do not read, a reload while a list request is out, the to-do header
// (none, three, a refused reply, the empty state under it in either reply order, a tapped to-do), the "more"
// sheet, a tapped row marked read by its ID, the reloading notices, and portrait.

#include <gtest/gtest.h>

#include "UIKit/UINavigationController.h"
#include "messagecenter/SAMessagePersonalContentController.h"
#include "messagecenter/SAMessagePersonalListController.h"
#include "share/SAMyShareViewController.h"
#include "app/messagecenter/personal/PersonalPageTestSupport.h"

using namespace PersonalPageTest;

// Messages are seeded before open(), because the page asks for its list as its view loads. The
// third argument is how many messages, counted from the top of the list, are unread.
TEST_F(PersonalMessagesTest, TheListAndItsSectionHeaderFollowTheDesign) {
    seed(3, "Message ", 1);
    open();
    const auto& list = page->tableview();
    EXPECT_EQ(list->superview(), page->view());
    EXPECT_EQ(list->frame(), page->view()->bounds());
    EXPECT_EQ(list->style(), UITableViewStylePlain);
    EXPECT_EQ(hex(list->backgroundColor()), "#F7F7F8");
    EXPECT_EQ(list->separatorStyle(), UITableViewCellSeparatorStyleNone);
    EXPECT_EQ(list->contentInset().top, 0);
    ASSERT_TRUE(list->tableFooterView());
    EXPECT_DOUBLE_EQ(list->tableFooterView()->frame().size.height, 0);
    EXPECT_EQ(list->numberOfSections(), 1);
    ASSERT_EQ(rows(), 3);
    EXPECT_EQ(contents(), (std::vector<std::string>{"Message 1", "Message 2", "Message 3"}));
    for (NSInteger row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        auto shown = cell(row);
        ASSERT_TRUE(shown);
        // This compares pointers: a change made to a message in dataSource is a change to what the
        // cell holds.
        EXPECT_EQ(shown->messageModel(), page->dataSource()[size_t(row)]) << "the list's own object";
        EXPECT_FALSE(shown->isEdit());
        EXPECT_TRUE(shown->selectBtn()->isHidden());
        EXPECT_EQ(shown->redDot()->isHidden(), row != 0);
        // The list runs newest first, so the seeded seconds go down by row: 02, 01, 00.
        EXPECT_EQ(shown->dateLab()->text(), "03/04 10:00:0" + std::to_string(2 - row));
        EXPECT_DOUBLE_EQ(page->heightForRowAtIndexPath(table(), NSIndexPath::indexPathForRow(row, 0)), A(90));
    }
    EXPECT_DOUBLE_EQ(page->heightForHeaderInSection(table(), 0), A(50));
    // The header is asked for straight through the page's own method, so its frame is the one the
    // page gives it and not one the table has adjusted.
    auto header = std::dynamic_pointer_cast<SAMessageSectionView>(page->viewForHeaderInSection(table(), 0));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->frame(), CGRectMake(0, 0, lvScreenWidth(), A(50)));
    EXPECT_EQ(hex(header->backgroundColor()), "#F7F7F8");
    EXPECT_EQ(header->titleLab()->text(), localized("msg_personl_section_title"));
    EXPECT_EQ(header->moreBtn()->accessibilityIdentifier(), "messageSectionMore");
    // The empty state may never have been made or may be there but hidden. Both mean that it does
    // not show.
    EXPECT_TRUE(page->emptyState() == nullptr || page->emptyState()->isHidden());
    EXPECT_EQ(page->isRefreshIng(), 0);
    EXPECT_TRUE(page->shouldAutorotate());
    EXPECT_EQ(page->supportedInterfaceOrientations(), UIInterfaceOrientationMaskPortrait);
    // The first page and the to-dos, each once, as the view loaded.
    EXPECT_EQ(sent(kListPath), (std::vector<PlistValue>{firstPageBody()}));
    // Asserted, since the next line takes front() of the same list.
    ASSERT_EQ(sentCount(kTodoPath), 1u);
    EXPECT_EQ(sent(kTodoPath).front().count(), 0u) << "an empty body";
    picture("personal_messages_list.png");
}

TEST_F(PersonalMessagesTest, PagesOfTenNineAndNoneThenTheNextPage) {
    // A page counts as full at 10 messages, and the number received alone decides the footer. With
    // 10 stored, the end shows after a second, empty page. With 20 the second page is full too, so
    // the footer stays idle although nothing is left.
    const struct {
        int stored;
        NSInteger firstRows;
        MJRefreshState afterFirst;
        NSInteger secondRows;
        MJRefreshState afterSecond;
    } cases[] = {
        {10, 10, MJRefreshStateIdle, 10, MJRefreshStateNoMoreData},
        {9, 9, MJRefreshStateNoMoreData, 9, MJRefreshStateNoMoreData},
        {0, 0, MJRefreshStateNoMoreData, 0, MJRefreshStateNoMoreData},
        {15, 10, MJRefreshStateIdle, 15, MJRefreshStateNoMoreData},
        {20, 10, MJRefreshStateIdle, 20, MJRefreshStateIdle},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        cloud().clearPersonalMessages(account);
        const auto stored = seed(c.stored);
        // Reset before opening, so the requests compared below are just those of this case.
        cloud().reset();
        open();
        ASSERT_EQ(rows(), c.firstRows);
        EXPECT_EQ(footerState(), c.afterFirst);
        EXPECT_EQ(sent(kListPath), (std::vector<PlistValue>{firstPageBody()}));
        // The cursor is the ID of the last message shown: with 15 stored it is stored[9] after the
        // first page. It stays at -1 while nothing has come.
        const long long startAfterFirst = c.firstRows > 0 ? stored[size_t(c.firstRows - 1)] : -1;
        EXPECT_EQ(page->startId(), startAfterFirst);
        const bool empty = c.stored == 0;
        // The empty state is made when it is first needed, so a page that got rows has a null
        // pointer here and not a hidden view.
        ASSERT_EQ(page->emptyState() != nullptr, empty);
        if (empty) {
            EXPECT_FALSE(page->emptyState()->isHidden());
            EXPECT_EQ(page->emptyState()->imageName(), "message_nodata");
            EXPECT_EQ(page->emptyState()->titleLabel()->text(), localized("msg_nodata"));
            EXPECT_TRUE(page->emptyState()->detailLabel()->isHidden()) << "an empty detail";
            EXPECT_EQ(page->emptyState()->superview(), page->tableview());
            picture("personal_messages_empty.png");
        }

        // The footer asks for the page after the last message whatever state it shows: a short list stays short.
        page->getMessageData();
        ASSERT_TRUE(idle());
        settle();
        const auto bodies = sent(kListPath);
        ASSERT_EQ(bodies.size(), 2u);
        // With no messages the cursor is still -1, so asking for the next page sends the first
        // page's body again.
        EXPECT_EQ(bodies[1], startAfterFirst == -1 ? firstPageBody() : pageAfterBody(startAfterFirst));
        EXPECT_EQ(rows(), c.secondRows);
        EXPECT_EQ(footerState(), c.afterSecond);
        // The second page is added after the first. A reply placed in front, or the first page
        // taken in twice, would break this order.
        EXPECT_EQ(ids(), std::vector<long long>(stored.begin(), stored.begin() + c.secondRows)) << "in reply order, no repeats";
        EXPECT_EQ(page->startId(), c.secondRows > 0 ? stored[size_t(c.secondRows - 1)] : -1)
            << "an empty page leaves it where it was";
        EXPECT_EQ(page->isRefreshIng(), 0);
        EXPECT_EQ(hudText(), "");
    }
}

TEST_F(PersonalMessagesTest, TheFooterPullsTheNextPageAndShowsTheEndOfTheList) {
    // Fourteen gives one full page and a second of four, enough for the footer to pass from idle
    // to its end state in a single pull.
    const auto stored = seed(14);
    open();
    ASSERT_EQ(rows(), 10);
    pullUp();
    // The next page is asked for by the last message's ID and not by a page number.
    EXPECT_EQ(sent(kListPath).back(), pageAfterBody(stored[9]));
    ASSERT_EQ(rows(), 14);
    EXPECT_EQ(footerState(), MJRefreshStateNoMoreData);
    // A pull-down starts again from the first page, and a full page makes the footer active again.
    pullDown();
    EXPECT_EQ(sent(kListPath).back(), firstPageBody());
    // The reload replaces the 14 rows with the first 10. If it added to them there would be 24.
    EXPECT_EQ(rows(), 10);
    EXPECT_EQ(page->startId(), stored[9]);
    EXPECT_EQ(footerState(), MJRefreshStateIdle);
    EXPECT_EQ(page->header()->state(), MJRefreshStateIdle);
    pullUp();
    ASSERT_EQ(rows(), 14);
    // The list scrolled to its end: the footer's no-more-data line under the last row.
    table().setContentOffset(CGPointMake(0, std::max<CGFloat>(0, table().contentSize().height + table().adjustedContentInset().bottom -
                                                                      table().bounds().size.height)));
    settle();
    EXPECT_EQ(page->footer()->stateLabel()->text(), "No more data");
    EXPECT_TRUE(UIViewFinder::isVisible(page->footer()));
    picture("personal_messages_footer_end.png");
}

TEST_F(PersonalMessagesTest, RepliesThatFailOrDoNotReadEndBothIndicatorsWithoutACrash) {
    // What happens to the rows depends on whether a reply could be read. A refusal, null data or
    // items of the wrong kind empty the list on a first-page load. A dropped connection or a body
    // that is not JSON keeps the 10 rows that were there. A refused next page keeps its 12.
    const struct {
        const char* name;
        bool firstPage;
        NimbravaTest::ForcedReply reply;
        NSInteger rows;
        std::string hud;
        bool emptyShown;
    } cases[] = {
        {"first page refused", true, refusedUndone(kListPath, 3007), 0, refusal(3007), true},
        {"next page refused", false, refusedUndone(kListPath, 3007), 10, refusal(3007), false},
        {"first page dropped", true, dropped(kListPath), 10, "", false},
        {"data null", true, withBody(kListPath, R"({"code":1000,"msg":"ok","data":null})"), 0, "", true},
        {"items not a list", true, withBody(kListPath, R"({"code":1000,"msg":"ok","data":{"items":"many"}})"), 0, "", true},
        {"items not objects", true,
         withBody(kListPath, R"({"code":1000,"msg":"ok","data":{"items":[5,"x",{"id":"77","msgContent":"kept"}]}})"), 1, "",
         false},
        {"not JSON", true, withBody(kListPath, "<html>busy</html>"), 10, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cloud().clearPersonalMessages(account);
        seed(12);
        cloud().reset();
        open();
        // A next-page case first loads both pages, so the request that fails is made with all 12
        // messages on screen.
        if (!c.firstPage) pullUp();
        ASSERT_EQ(rows(), c.firstPage ? 10 : 12);
        // Whatever message opening the page left is cleared first, so the text checked later comes
        // from the forced reply.
        STProgressHUD::dismiss();
        settle(3);
        // Forced after the page has opened, so the first load succeeds and there are rows to keep
        // or lose.
        cloud().force(c.reply);
        if (c.firstPage)
            page->loadData();
        else
            page->getMessageData();
        ASSERT_TRUE(idle());
        loop->runUntilIdle();
        // Clears the forced reply, so the reload at the end of the case gets the service's normal
        // answer.
        cloud().reset();
        // The page sends no second list request while one is marked as out, so a flag left set by
        // a failure would block every later load.
        EXPECT_EQ(page->isRefreshIng(), 0);
        EXPECT_EQ(rows(), c.firstPage ? c.rows : 12);
        EXPECT_NE(page->header()->state(), MJRefreshStateRefreshing);
        EXPECT_NE(page->footer()->state(), MJRefreshStateRefreshing);
        // A transport failure is the client's to report; the page adds nothing of its own.
        if (!c.hud.empty()) EXPECT_EQ(hudText(), c.hud);
        EXPECT_EQ(page->emptyState() != nullptr && !page->emptyState()->isHidden(), c.emptyShown);
        if (std::string(c.name) == "items not objects") {
            EXPECT_EQ(page->dataSource().front()->ID, 77);
            // The entries that are not objects are skipped, yet the cursor still comes from the
            // one message kept, whose ID arrived as text.
            EXPECT_EQ(page->startId(), 77);
            EXPECT_EQ(footerState(), MJRefreshStateNoMoreData) << "three came: the last page";
        }
        // The page still answers: another reload brings the list back.
        page->loadData();
        ASSERT_TRUE(idle());
        settle();
        // The reload starts from the first page in both kinds of case, so a list of 12 also comes
        // back as 10.
        EXPECT_EQ(rows(), 10);
        clearHud();
    }
}

// A reload asked for during a request is remembered and not sent. The page puts its cursor back at
// once, lets the running request end, ignores what it brings and then asks for the first page.
TEST_F(PersonalMessagesTest, AReloadWhileAListRequestIsOutDropsItsReplyAndAsksForTheFirstPage) {
    for (const bool secondPage : {true, false}) {
        SCOPED_TRACE(secondPage ? "page 2 out" : "first page out");
        cloud().clearPersonalMessages(account);
        const auto older = seed(15, "Old ");
        cloud().reset();
        open();
        ASSERT_EQ(rows(), 10);
        // Held after open(), so the opening request is answered and the one started by the footer
        // or the header is the one kept waiting.
        cloud().hold(kListPath);
        if (secondPage)
            page->footer()->beginRefreshing();
        else
            page->header()->beginRefreshing();
        settle(1);
        // The second arrival: the first was the page's own load on opening.
        ASSERT_TRUE(arrived(kListPath, 2));
        EXPECT_EQ(page->isRefreshIng(), 1);
        // A new message arrives and the page is told while its request is out.
        const auto newer = seed(1, "New ", -1, "2026-03-05");
        NSNotificationCenter::defaultCenter()->postNotificationName(SANotificationSerMessageNewReceive, nullptr);
        loop->runUntilIdle();
        // The cursor is already back at the start while the old request is still out, so the
        // follow-up request cannot go on from the old position.
        EXPECT_EQ(page->startId(), -1);
        EXPECT_EQ(sentCount(kListPath), 2u) << "no second request while one is out";
        // One request was waiting. The third one below is answered without another release, so
        // letting go also ends the hold.
        EXPECT_EQ(cloud().release(kListPath), 1);
        ASSERT_TRUE(arrived(kListPath, 3));
        ASSERT_TRUE(idle());
        settle();
        const auto bodies = sent(kListPath);
        ASSERT_EQ(bodies.size(), 3u);
        EXPECT_EQ(bodies[1], secondPage ? pageAfterBody(older[9]) : firstPageBody());
        EXPECT_EQ(bodies[2], firstPageBody());
        // The list is the first page as it is now: the new message on top, nothing of the stale reply.
        ASSERT_EQ(rows(), 10);
        // The new message pushes the old ones down by one: it comes first, then older[0] to
        // older[8], ten in all, and older[8] becomes the cursor. Had the held page 2 been added,
        // older[10] to older[14] would show up as well.
        std::vector<long long> expected = {newer.front()};
        expected.insert(expected.end(), older.begin(), older.begin() + 9);
        EXPECT_EQ(ids(), expected);
        EXPECT_EQ(page->startId(), older[8]);
        EXPECT_EQ(page->isRefreshIng(), 0);
        EXPECT_EQ(footerState(), MJRefreshStateIdle);
        EXPECT_EQ(page->header()->state(), MJRefreshStateIdle);
        cloud().reset();
    }
}

// The remembered reload must also run when the request it waited for ends in an error, so the
// failure path needs the same follow-up as the success path.
TEST_F(PersonalMessagesTest, AReloadWhileARequestIsOutThatFailsStillAsksForTheFirstPage) {
    const auto stored = seed(12);
    open();
    // The page-2 request fails once it is let go.
    ForcedReply failing;
    // The page-2 request is both held and set to fail, which leaves time to ask for the reload
    // before the error arrives.
    failing.path = kListPath;
    failing.httpStatus = 500;
    cloud().force(failing);
    cloud().hold(kListPath);
    page->footer()->beginRefreshing();
    loop->runUntilIdle();
    ASSERT_TRUE(arrived(kListPath, 2));
    page->loadData();
    EXPECT_EQ(cloud().release(kListPath), 1);
    // The flag and the clients are checked together, because between the failed request and its
    // follow-up one of them alone could look finished.
    ASSERT_TRUE(waitFor([&] { return page->isRefreshIng() == 0 && NimbravaTest::serviceClientsIdle(); }, 20));
    settle();
    EXPECT_EQ(sent(kListPath).back(), firstPageBody());
    EXPECT_EQ(ids(), std::vector<long long>(stored.begin(), stored.begin() + 10));
    // The ten IDs would look the same had nothing been reloaded. The cursor settles it: the reload
    // sets it to -1, and just a first page that was read can bring it back to stored[9].
    EXPECT_EQ(page->startId(), stored[9]);
}

TEST_F(PersonalMessagesTest, ToDosGiveAHeaderOfOneRowEachAndNoneGiveNoHeader) {
    seed(2);
    const struct {
        int offers;
    } cases[] = {{0}, {3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offers);
        // Nothing takes offers away between the cases, so the one without offers has to come
        // first.
        for (int i = 0; i < c.offers; ++i) offer("Gate " + std::to_string(i + 1));
        open();
        const auto header = table().tableHeaderView();
        ASSERT_TRUE(header);
        EXPECT_EQ(page->todosSource().size(), size_t(c.offers));
        if (c.offers == 0) {
            EXPECT_NE(header, page->topView());
            // Without to-dos the table still has a header view, but a different one of no height,
            // so the rows start at the top.
            EXPECT_DOUBLE_EQ(header->frame().size.height, 0) << "no to-do header at all";
            continue;
        }
        EXPECT_EQ(header, page->topView());
        // One title block and one row per to-do: unscaled 50 + 3 * 90 = 320.
        EXPECT_EQ(page->topView()->frame(), CGRectMake(0, 0, lvScreenWidth(), A(50) + 3 * A(90)));
        EXPECT_FALSE(page->topView()->tipsLab()->superview());
        const auto& todos = page->topView()->containerView();
        ASSERT_EQ(todos->numberOfRowsInSection(0), 3);
        // The inner table needs a layout pass before it can hand out the cells of its rows.
        window->layoutIfNeeded();
        for (NSInteger row = 0; row < 3; ++row) {
            SCOPED_TRACE(row);
            auto shown = std::dynamic_pointer_cast<SAMessagePersonalCell>(todos->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(row, 0)));
            ASSERT_TRUE(shown) << "every to-do row shows";
            EXPECT_FALSE(shown->redDot()->isHidden());
            EXPECT_NE(shown->nameLab()->text().find("Gate "), std::string::npos);
            // The service sets the time of an offer, so the length of the text is checked and not
            // its value.
            EXPECT_EQ(shown->dateLab()->text().size(), std::string("MM/dd HH:mm:ss").size());
        }
        // The list's rows follow the header.
        EXPECT_DOUBLE_EQ(table().rectForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0)).origin.y, A(50) + 3 * A(90) + A(50));
        picture("personal_messages_todos.png");

        // A refused to-do reply shows its message and keeps the header.
        cloud().force(refusedUndone(kTodoPath, 3007));
        // Asks for the to-dos alone, so the header can be tried again without touching the
        // messages.
        page->getTodosData();
        ASSERT_TRUE(idle());
        settle();
        EXPECT_EQ(hudText(), refusal(3007));
        EXPECT_EQ(table().tableHeaderView(), page->topView());
        // A refusal must not be read as an empty answer, which would take the header away.
        EXPECT_EQ(todos->numberOfRowsInSection(0), 3);
        clearHud();
        // A failed one changes nothing either.
        cloud().force(dropped(kTodoPath));
        page->getTodosData();
        ASSERT_TRUE(idle());
        settle();
        // Clears the dropped reply so that it cannot reach a later request.
        cloud().reset();
        EXPECT_EQ(table().tableHeaderView(), page->topView());
        EXPECT_EQ(page->todosSource().size(), 3u);
    }
}

TEST_F(PersonalMessagesTest, AnyToDoOpensMySharesOnTheSharedToMeSegment) {
    offer("Gate");
    offer("Yard");
    open();
    ASSERT_EQ(table().tableHeaderView(), page->topView());
    // Both rows must lead to the same page with the same segment: which to-do was tapped makes no
    // difference.
    for (const NSInteger row : {1, 0}) {
        SCOPED_TRACE(row);
        window->layoutIfNeeded();
        auto shown = page->topView()->containerView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(row, 0));
        ASSERT_TRUE(shown);
        // A real touch, so the way from the row in the inner table through the header's block to
        // the page is tried as a whole.
        input->tap(shown);
        ASSERT_TRUE(idle());
        settle();
        auto shares = std::dynamic_pointer_cast<SAMyShareViewController>(navigation->topViewController());
        ASSERT_TRUE(shares);
        EXPECT_TRUE(shares->isPush());
        EXPECT_EQ(shares->selectType(), 1);
        navigation->popViewControllerAnimated(false);
        ASSERT_TRUE(idle());
        settle();
        // Each round must end back on this page, or the next tap would look for a row that is not
        // on screen.
        EXPECT_EQ(navigation->topViewController(), page);
    }
}

// The to-dos and the list are asked for separately, and either reply may come first. The final
// place of the empty state must depend on whether there are to-dos and not on the order.
TEST_F(PersonalMessagesTest, TheEmptyStateSitsBelowTheToDosInEitherReplyOrder) {
    const CGFloat lower = A(80);
    CGFloat plainY = 0;
    {
        SCOPED_TRACE("no to-dos");
        open();
        ASSERT_TRUE(page->emptyState());
        EXPECT_DOUBLE_EQ(page->emptyState()->verticalOffset(), 0);
        // The position on a page without to-dos is the base line that both orders below are
        // measured against.
        plainY = page->emptyState()->frame().origin.y;
        // The navigation controller, the window and the test each refer to the page, so all three
        // let go before the next page is made.
        navigation.reset();
        window->setRootViewController(nullptr);
        page.reset();
        settle();
    }
    offer("Gate");
    offer("Yard");
    offer("Door");
    for (const char* held : {kTodoPath, kListPath}) {
        SCOPED_TRACE(held);
        cloud().reset();
        // Held before the page is shown, because both requests go out as its view loads.
        cloud().hold(held);
        page = show(NSNew<SAMessagePersonalViewController>());
        ASSERT_TRUE(arrived(held, 1));
        // Both requests must be out before the order is tested. With one reply held the page
        // cannot come to rest, so the test waits for the requests themselves.
        ASSERT_TRUE(waitFor([&] { return sentCount(kTodoPath) + sentCount(kListPath) == 2; }));
        // Wrapping one side in std::string makes this a comparison of the text and not of two
        // addresses.
        if (held == std::string(kTodoPath)) {
            // The list's reply first: the empty state at the middle, then lower once the to-dos come.
            ASSERT_TRUE(waitFor([&] { return page->emptyState() != nullptr; }));
            EXPECT_DOUBLE_EQ(page->emptyState()->verticalOffset(), 0);
            EXPECT_DOUBLE_EQ(page->emptyState()->frame().origin.y, plainY);
        } else {
            // In this order the to-do header goes in first and the list has not answered, so the
            // page cannot know yet that it is empty.
            ASSERT_TRUE(waitFor([&] { return table().tableHeaderView() == page->topView(); }));
            EXPECT_FALSE(page->emptyState()) << "no list reply yet";
        }
        cloud().release(held);
        ASSERT_TRUE(idle());
        settle();
        ASSERT_TRUE(page->emptyState());
        EXPECT_FALSE(page->emptyState()->isHidden());
        // Both orders end here. With the list first an empty state already on screen is moved
        // down; with the to-dos first it is made at the lower place.
        EXPECT_DOUBLE_EQ(page->emptyState()->verticalOffset(), lower);
        EXPECT_DOUBLE_EQ(page->emptyState()->frame().origin.y, plainY + lower);
        EXPECT_EQ(table().tableHeaderView(), page->topView());
        if (held == std::string(kTodoPath)) picture("personal_messages_empty_with_todos.png");
        // The to-dos gone, the empty state goes back to the middle at once.
        cloud().force(withBody(kTodoPath, R"({"code":1000,"msg":"ok","data":{"items":[]}})"));
        // Just the to-dos are asked for again, so the empty state has to move when the header
        // goes, without waiting for a list reply.
        page->getTodosData();
        ASSERT_TRUE(idle());
        settle();
        EXPECT_NE(table().tableHeaderView(), page->topView());
        EXPECT_DOUBLE_EQ(page->emptyState()->verticalOffset(), 0);
        EXPECT_DOUBLE_EQ(page->emptyState()->frame().origin.y, plainY);
        navigation.reset();
        window->setRootViewController(nullptr);
        page.reset();
        settle();
    }
}

TEST_F(PersonalMessagesTest, TheMoreSheetReadsAllDeletesAllAfterAskingOrOpensTheEditPage) {
    // Sheet rows 0 to 2 are the actions and 3 is the cancel button. In the alert, button 0 cancels
    // and 1 confirms. States are written from the top row down, U for unread and R for read, and
    // are empty when no message is left.
    const struct {
        const char* name;
        NSInteger index;
        NSInteger alertButton;  // -1: no alert
        const char* path;       // what is sent, or nothing
        std::string states;     // the service's read states after
        NSInteger rows;
        bool edit;
    } cases[] = {
        {"read all", 0, -1, kUpdatePath, "RRRR", 4, false},
        {"delete all, cancelled", 1, 0, nullptr, "UURR", 4, false},
        {"delete all, confirmed", 1, 1, kDeletePath, "", 0, false},
        {"edit", 2, -1, nullptr, "UURR", 4, true},
        {"the sheet's cancel", 3, -1, nullptr, "UURR", 4, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cloud().clearPersonalMessages(account);
        // Two unread and two read messages make "UURR", so reading all, which gives "RRRR", can be
        // told from doing nothing.
        seed(4, "Message ", 2);
        cloud().reset();
        open();
        ASSERT_EQ(rows(), 4);
        // Made after the page has opened, so it records the notices that follow the choice and
        // none from the load.
        Posted posted({SANotificationMessageChanged});
        chooseFromMore(c.index);
        EXPECT_FALSE(sheet());
        if (c.alertButton >= 0) {
            auto alert = shownAlert();
            ASSERT_TRUE(alert);
            EXPECT_NE(UIViewFinder::viewWithText(alert, localized("msg_alert_clear_tips")), nullptr);
            EXPECT_NE(UIViewFinder::viewWithText(alert, localized("msg_filter_cancel_btn")), nullptr);
            EXPECT_NE(UIViewFinder::viewWithText(alert, localized("msg_filter_submit_btn")), nullptr);
            pressAlert(c.alertButton);
        } else {
            EXPECT_FALSE(shownAlert());
        }
        ASSERT_TRUE(idle());
        settle();
        // The action's reply can start a reload, so the clients are waited for a second time
        // before the requests are counted.
        ASSERT_TRUE(idle());
        settle();
        // A null path becomes empty text, since building a std::string from a null pointer is
        // undefined. Empty text matches neither path, so both counts are expected to be 0.
        const std::string path = c.path ? c.path : "";
        EXPECT_EQ(sentCount(kUpdatePath), path == kUpdatePath ? 1u : 0u);
        EXPECT_EQ(sentCount(kDeletePath), path == kDeletePath ? 1u : 0u);
        if (c.path) {
            EXPECT_EQ(sent(c.path).front().count(), 0u) << "an empty body: all of the account's messages";
            EXPECT_EQ(posted.names(), std::vector<std::string>{SANotificationMessageChanged});
            EXPECT_EQ(sent(kListPath).back(), firstPageBody()) << "reloaded from the first page";
            // At least two: the load on opening and the one after the change.
            EXPECT_GE(sentCount(kListPath), 2u);
            EXPECT_GE(sentCount(kTodoPath), 2u);
        } else {
            EXPECT_TRUE(posted.names().empty());
            // The edit page asks for its own list.
            if (!c.edit) EXPECT_EQ(sentCount(kListPath), 1u);
        }
        // The service's states and the page's are checked apart, because the page could show a
        // change the service never took, or miss one it did.
        EXPECT_EQ(serviceStates(), c.states);
        EXPECT_EQ(rows(), c.rows);
        if (c.rows == 4) EXPECT_EQ(pageStates(), c.states);
        EXPECT_EQ(c.rows == 0, page->emptyState() != nullptr && !page->emptyState()->isHidden());
        const bool edited = std::dynamic_pointer_cast<SAMessagePersonalListController>(navigation->topViewController()) != nullptr;
        EXPECT_EQ(edited, c.edit);
        if (edited) {
            // Leaves the edit page so that each case ends on the same page, which the check below
            // relies on.
            navigation->popViewControllerAnimated(false);
            ASSERT_TRUE(idle());
            settle();
        }
        EXPECT_EQ(navigation->topViewController(), page);
        clearHud();
    }
}

TEST_F(PersonalMessagesTest, TheSheetOffersItsThreeActionsAndARefusedMarkShowsItsMessage) {
    seed(3, "Message ", 3);
    open();
    window->layoutIfNeeded();
    input->tap(UIViewFinder::viewWithAccessibilityIdentifier(window, "messageSectionMore", true));
    settle();
    auto shown = sheet();
    ASSERT_TRUE(shown);
    // The cancel button is not counted here, which is why index 3 above means cancel.
    EXPECT_EQ(shown->buttonCount(), 3);
    const char* titles[] = {"msg_alert_read_all", "msg_alert_clear_all", "msg_alert_edit"};
    for (NSInteger row = 0; row < 3; ++row) {
        // A row's button is found by its tag, rowTagBase plus the row, so the order of the titles
        // is checked along with their text.
        auto button = std::dynamic_pointer_cast<UIButton>(shown->viewWithTag(SAActionSheetView::rowTagBase + row));
        ASSERT_TRUE(button);
        EXPECT_EQ(button->titleForState(UIControlStateNormal), localized(titles[row]));
    }
    // Stays in place to the end of the test, so a notice from the refused or the dropped requests
    // would show up in the later checks.
    Posted posted({SANotificationMessageChanged});
    cloud().force(refusedUndone(kUpdatePath, 3007));
    input->tap(shown->viewWithTag(SAActionSheetView::rowTagBase));
    ASSERT_TRUE(idle());
    settle();
    EXPECT_EQ(hudText(), refusal(3007));
    EXPECT_TRUE(posted.names().empty());
    EXPECT_EQ(sentCount(kListPath), 1u) << "no reload after a refusal";
    // The rows are marked once the service has agreed, not when the action is chosen, so a refusal
    // has nothing to undo.
    EXPECT_EQ(pageStates(), "UUU");
    clearHud();
    // Deleting refused: the alert confirmed, the message shown, the list kept.
    cloud().force(refusedUndone(kDeletePath, 3007));
    chooseFromMore(1);
    pressAlert(1);
    ASSERT_TRUE(idle());
    settle();
    EXPECT_EQ(hudText(), refusal(3007));
    EXPECT_EQ(rows(), 3);
    EXPECT_TRUE(posted.names().empty());
    clearHud();
    // Failed on the way, either changes nothing: no notice, no reload, the rows as they were.
    cloud().force(dropped(kUpdatePath));
    cloud().force(dropped(kDeletePath));
    chooseFromMore(0);
    // The first failure in and its network message gone before the next choice: the spinner of a request on its
    // way and the client's message both hold every touch.
    ASSERT_TRUE(idle());
    settle();
    clearHud();
    chooseFromMore(1);
    pressAlert(1);
    ASSERT_TRUE(idle());
    settle();
    // At least two of each: the refused request from before and the dropped one.
    EXPECT_GE(sentCount(kUpdatePath), 2u);
    EXPECT_GE(sentCount(kDeletePath), 2u);
    EXPECT_EQ(sentCount(kListPath), 1u) << "no reload";
    cloud().reset();
    EXPECT_TRUE(posted.names().empty());
    EXPECT_EQ(rows(), 3);
    EXPECT_EQ(pageStates(), "UUU");
    // The messages are still there and unread at the service too, so the page and the service
    // agree after four failed actions.
    EXPECT_EQ(serviceStates(), "UUU");
}

TEST_F(PersonalMessagesTest, ATappedRowIsMarkedReadAndOpensItsDetailBackWithoutItsDot) {
    const auto stored = seed(3, "Message ", 1);
    open();
    ASSERT_EQ(pageStates(), "URR");
    Posted posted({SANotificationMessageChanged});
    window->layoutIfNeeded();
    auto row = table().cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0));
    ASSERT_TRUE(row);
    // The object is kept so that the detail page's model can be compared with it by pointer and
    // its status read again after the reply.
    const auto tapped = page->dataSource().front();
    input->tap(row);
    loop->runUntilIdle();
    // The detail opens at once, with the list's own message.
    auto detail = std::dynamic_pointer_cast<SAMessagePersonalContentController>(navigation->topViewController());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->model(), tapped);
    // Asserted first because the next line reads through it.
    ASSERT_TRUE(page->selectIndexPath());
    EXPECT_EQ(*page->selectIndexPath(), NSIndexPath::indexPathForRow(0, 0));
    ASSERT_TRUE(arrived(kUpdatePath, 1));
    // One ID goes out. An empty body would mark all of the account's messages as read, so the ID
    // must never be left out here.
    EXPECT_EQ(sent(kUpdatePath).front(), idsBody({stored[0]}));
    ASSERT_TRUE(idle());
    settle();
    // The status changes on the object that the list and the detail share, so both see it without
    // a reload.
    EXPECT_EQ(tapped->readStatus, "READ");
    EXPECT_FALSE(posted.names().empty());
    EXPECT_EQ(posted.names().front(), SANotificationMessageChanged);
    EXPECT_EQ(serviceStates(), "RRR");
    navigation->popViewControllerAnimated(false);
    ASSERT_TRUE(idle());
    settle();
    EXPECT_EQ(navigation->topViewController(), page);
    auto back = std::dynamic_pointer_cast<SAMessagePersonalCell>(table().cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0)));
    ASSERT_TRUE(back);
    // The list was not asked for again, so the row must have been drawn anew from the changed
    // message.
    EXPECT_TRUE(back->redDot()->isHidden());
    EXPECT_EQ(sentCount(kListPath), 1u) << "one row marked: no reload";
}

// The reply to a read mark is matched to a message by ID. A page that used the tapped row would
// mark the wrong message once new ones had moved the rows.
TEST_F(PersonalMessagesTest, TheReadMarkLandsOnTheMessageItWasSentForAfterTheRowsMoved) {
    const auto older = seed(5);
    open();
    // Holding the mark leaves time for the list to change between the tap and the reply.
    cloud().hold(kUpdatePath);
    window->layoutIfNeeded();
    input->tap(table().cellForRowAtIndexPath(NSIndexPath::indexPathForRow(2, 0)));
    loop->runUntilIdle();
    ASSERT_TRUE(arrived(kUpdatePath, 1));
    EXPECT_EQ(sent(kUpdatePath).front(), idsBody({older[2]}));
    // Two new messages come in on top and the list reloads while the mark is out.
    const auto newer = seed(2, "New ", -1, "2026-03-05");
    // The tap has opened the detail page on top, so the list page must hear this notice and reload
    // while it is covered.
    NSNotificationCenter::defaultCenter()->postNotificationName(SANotificationMessageChangedPersonal, nullptr);
    // Five old messages and two new ones make 7, which fits in one page of 10, so a single reload
    // brings them all.
    ASSERT_TRUE(waitFor([&] { return page->dataSource().size() == 7 && page->isRefreshIng() == 0; }, 20));
    ASSERT_EQ(ids().front(), newer.front());
    // All seven are still unread: the mark waits for the service's answer, and the reload brought
    // new objects in the meantime.
    EXPECT_EQ(pageStates(), "UUUUUUU");
    cloud().release(kUpdatePath);
    ASSERT_TRUE(idle());
    settle();
    // The message tapped, now two rows lower, is read; the one now at the tapped row is not.
    EXPECT_EQ(ids()[4], older[2]);
    EXPECT_EQ(page->dataSource()[4]->readStatus, "READ");
    // Row 2 is where the tap landed, but it now holds another message, which has to stay unread.
    EXPECT_EQ(page->dataSource()[2]->readStatus, "UNREAD");
    EXPECT_EQ(pageStates(), "UUUURUU");
}

TEST_F(PersonalMessagesTest, EveryNoticeOfAChangeAndAPushReloadFromTheFirstPage) {
    const auto stored = seed(12);
    open();
    // With both pages loaded, a reload shows as a drop from 12 rows to 10.
    pullUp();
    ASSERT_EQ(rows(), 12);
    // The null entry at the end stands for a direct call of receivePushMessage, which must act
    // just as the notices do.
    const char* notices[] = {SANotificationDeleteDeviceComplete, SANotificationAddDeviceComplete,
                             SANotificationMessageChangedPersonal, SANotificationSerMessageNewReceive, nullptr};
    for (const char* notice : notices) {
        SCOPED_TRACE(notice ? notice : "receivePushMessage");
        const size_t lists = sentCount(kListPath), todos = sentCount(kTodoPath);
        if (notice)
            NSNotificationCenter::defaultCenter()->postNotificationName(notice, nullptr);
        else
            page->receivePushMessage();
        ASSERT_TRUE(idle());
        settle();
        // Exactly one more: a notice heard twice, or a reload started twice, would fail here.
        EXPECT_EQ(sentCount(kListPath), lists + 1);
        EXPECT_EQ(sentCount(kTodoPath), todos + 1);
        EXPECT_EQ(sent(kListPath).back(), firstPageBody());
        EXPECT_EQ(rows(), 10);
        EXPECT_EQ(page->startId(), stored[9]);
        // Brings the second page back for the next round. Left at 10 rows, the row and cursor
        // checks would pass even without a reload.
        pullUp();
    }
    // A page that has gone hears nothing more.
    std::weak_ptr<SAMessagePersonalViewController> gone = page;
    navigation->setViewControllers({NSNew<SABaseViewController>()}, false);
    // The test's own pointer goes as well, so whatever still kept the page alive after this would
    // be a reference held elsewhere.
    page.reset();
    settle();
    ASSERT_TRUE(idle());
    // Listening for notices must not own the page, or it would never be freed and would go on
    // reloading out of sight.
    EXPECT_TRUE(gone.expired());
    const size_t lists = sentCount(kListPath);
    NSNotificationCenter::defaultCenter()->postNotificationName(SANotificationMessageChangedPersonal, nullptr);
    ASSERT_TRUE(idle());
    // The page is gone before the notice is sent, so the count must stand still.
    EXPECT_EQ(sentCount(kListPath), lists);
}

namespace {

// An opener that turns with the phone.
class TurningOpener : public SABaseViewController {
public:
    bool shouldAutorotate() const override { return true; }
    // All directions are allowed, so the window can turn to landscape while this controller is on
    // top.
    UIInterfaceOrientationMask supportedInterfaceOrientations() const override { return UIInterfaceOrientationMaskAll; }
};

}  // namespace

TEST_F(PersonalMessagesTest, ThePageTurnsThePhoneToPortraitOnEveryAppearance) {
    // Shown first, so the page is pushed onto a screen that is already in landscape and has to
    // turn it back.
    show(NSNew<TurningOpener>());
    for (int appearance = 0; appearance < 2; ++appearance) {
        SCOPED_TRACE(appearance);
        ASSERT_TRUE(UIWindowScene::rotateInterfaceIfAllowed(UIInterfaceOrientationLandscapeRight));
        EXPECT_EQ(UIWindowScene::mainScene()->interfaceOrientation(), UIInterfaceOrientationLandscapeRight);
        if (appearance == 0) {
            page = NSNew<SAMessagePersonalViewController>();
            navigation->pushViewController(page, false);
        } else {
            // The second appearance is a direct call without a push, so the turn has to come from
            // viewWillAppear and not from something done once on loading.
            page->viewWillAppear(false);
        }
        window->layoutIfNeeded();
        ASSERT_TRUE(idle());
        settle();
        // Checked in both rounds: a page that turned the phone on its first appearance alone would
        // fail the second.
        EXPECT_EQ(UIWindowScene::mainScene()->interfaceOrientation(), UIInterfaceOrientationPortrait);
    }
    navigation->popViewControllerAnimated(false);
    settle();
}
