// The personal messages' edit page against the local service: how it opens, the day sections across pages and
// their counts, the rows in edit mode, selecting one by one and all at once (with the select button's repeat
// guard), pulling down after selecting, deleting with cancel and with confirm, and the cancel button.

#include <gtest/gtest.h>

#include "PLXMacros/LVCGCommon.h"
#include "PLXMacros/LVSystemCommon.h"
#include "PLXUIKit/UIButton+LVButton.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UINavigationItem.h"
#include "UIKit/UIFont.h"
#include "app/messagecenter/edit/PersonalEditTestSupport.h"
#include "network/SANotificationNames.h"

using namespace PersonalEditTest;
using NimbravaTest::hex;

// Runs the edit page through real touches and pulls against the local service, then compares three
// things: the page's own state, the controls on screen and the request bodies the service
// received. Each test first stores messages with seedDays or seed, or queues a written reply with
// answer, and only then calls open, which waits for the first list reply. Taps and pulls are
// followed by settle, and idle comes before a check of what was or was not sent, so that a late
// request would be counted. Selection lives in each message's isSelect flag; the title, the boxes
// and the delete button are checked against it.
class PersonalEditPageTest : public EditPageTest {};

TEST_F(PersonalEditPageTest, OpensWithNothingSelectedAndTheFirstPageAsked) {
    seed({"2026-05-01 09:00:00", "2026-05-02 09:00:00"});
    open();
    EXPECT_TRUE(page->isEdit());
    EXPECT_EQ(page->title(), countTitle(0));
    auto select = page->selectBtn(), cancel = page->cancelBtn(), remove = page->deleteBtn();
    EXPECT_EQ(page->navigationItem()->leftBarButtonItem()->customView(), select);
    EXPECT_EQ(page->navigationItem()->rightBarButtonItem()->customView(), cancel);
    EXPECT_EQ(select->accessibilityIdentifier(), "messageEditSelectAll");
    EXPECT_EQ(cancel->accessibilityIdentifier(), "messageEditCancel");
    EXPECT_EQ(remove->accessibilityIdentifier(), "messageEditDelete");

    EXPECT_FALSE(select->isSelected());
    EXPECT_EQ(select->titleForState(UIControlStateNormal), localized("msg_select_btn_all"));
    EXPECT_EQ(select->titleForState(UIControlStateSelected), localized("msg_select_btn_none"));
    EXPECT_EQ(hex(select->titleColorForState(UIControlStateNormal)), "#46B2FF");
    EXPECT_EQ(hex(select->titleColorForState(UIControlStateSelected)), "#46B2FF");
    EXPECT_DOUBLE_EQ(select->titleLabel()->font()->pointSize(), lvSystemFont(14)->pointSize());
    EXPECT_DOUBLE_EQ(LVFixMultiClick::timeInterval(select), 0.1);
    // Negative insets enlarge the touch area: 8 points on each side make it 16 points wider and 16
    // higher than the button's frame.
    const UIEdgeInsets grown = UIEdgeInsetsMake(-8, -8, -8, -8);
    EXPECT_EQ(LVButton::lv_touchAreaInsets(select), grown);
    EXPECT_EQ(LVButton::lv_touchAreaInsets(cancel), grown);
    EXPECT_EQ(LVButton::lv_touchAreaInsets(remove), grown);
    // A plain button with the same titles and font supplies the expected width, so the check holds
    // whatever the language and font metrics are. Both titles, the font and then sizeToFit must
    // come in this order, since the size is computed from what is set at that moment.
    auto fitted = UIButton::buttonWithType(UIButtonTypeCustom);
    fitted->setTitle(localized("msg_select_btn_all"), UIControlStateNormal);
    fitted->setTitle(localized("msg_select_btn_none"), UIControlStateSelected);
    fitted->titleLabel()->setFont(lvSystemFont(14));
    fitted->sizeToFit();
    // Where isIOS11() holds, the select button is 30 points wider than its fitted text; elsewhere
    // it is exactly the fitted width.
    EXPECT_DOUBLE_EQ(select->frame().size.width, fitted->frame().size.width + (isIOS11() ? 30 : 0));

    EXPECT_EQ(cancel->titleForState(UIControlStateNormal), localized("msg_filter_cancel_btn"));
    EXPECT_EQ(hex(cancel->titleColorForState(UIControlStateNormal)), "#333333");

    EXPECT_FALSE(remove->isEnabled());
    EXPECT_EQ(remove->titleForState(UIControlStateNormal), localized("msg_filter_delete_btn"));
    EXPECT_EQ(hex(remove->titleColorForState(UIControlStateNormal)), "#46B2FF");
    EXPECT_EQ(hex(remove->titleColorForState(UIControlStateDisabled)), "#999999");
    EXPECT_EQ(hex(remove->backgroundColor()), "#FFFFFF");
    const CGRect bounds = page->view()->bounds();
    // The delete button sits just above the bottom safe margin and the table ends where the button
    // starts. With a height of 800, a margin of 34 and an adapted 44 of 44, bottom is 766 and both
    // meet at 722.
    const CGFloat bottom = bounds.size.height - lvTabbarSafeBottomMargin();
    EXPECT_EQ(remove->frame(), CGRectMake(0, bottom - lvAdaptedWidth(44), bounds.size.width, lvAdaptedWidth(44)));
    EXPECT_EQ(table().frame(), CGRectMake(0, 0, bounds.size.width, bottom - lvAdaptedWidth(44)));
    EXPECT_EQ(hex(table().backgroundColor()), "#F7F7F8");
    EXPECT_EQ(table().separatorStyle(), UITableViewCellSeparatorStyleNone);

    const auto bodies = sent(kListPath);
    // This has to be an ASSERT: the lines after it index the first body, which exists only if a
    // request was sent.
    ASSERT_EQ(bodies.size(), 1u);
    // A single key, pageSize, means that no pageStartId was sent, which is how the page asks for
    // the newest messages.
    EXPECT_EQ(bodies[0].count(), 1u);
    EXPECT_EQ(bodies[0]["pageSize"].longLongValue(), 10);
    EXPECT_TRUE(page->emptyState()->isHidden());
    // startId is the cursor for the next page, the id of the last message loaded.
    EXPECT_EQ(page->startId(), page->dataSource().back()->ID);
    picture("message_edit_none_selected.png");
}

// SetUp has cleared the account's stored messages, so opening without a seed gets an empty first
// page.
TEST_F(PersonalEditPageTest, AnAccountWithoutMessagesShowsTheEmptyState) {
    open();
    EXPECT_EQ(table().numberOfSections(), 0);
    EXPECT_FALSE(page->emptyState()->isHidden());
    EXPECT_EQ(page->emptyState()->imageName(), "message_nodata");
    EXPECT_EQ(page->emptyState()->titleLabel()->text(), localized("msg_nodata"));
    // With nothing loaded there is no last message to continue from, and the cursor is -1.
    EXPECT_EQ(page->startId(), -1);
    // Zero messages are fewer than the 10 asked for, so the footer treats the list as ended.
    EXPECT_EQ(page->footer()->state(), MJRefreshStateNoMoreData);
    EXPECT_FALSE(page->deleteBtn()->isEnabled());
}

TEST_F(PersonalEditPageTest, OneSectionADayNewestFirstWithTheDayAsMonthAndDay) {
    // Given out of order: 2 May twice, 3 May, 1 May.
    answer(kListPath, listReply(json::array({item(4, "2026-05-02 18:00:00"), item(3, "2026-05-03 08:00:00"),
                                             item(2, "2026-05-02 07:30:00"), item(1, "2026-05-01 23:59:59")})));
    open();
    // The reply begins with a message of 2 May, so taking the sections in order of first
    // appearance would put that day on top. The page has to order them by day.
    EXPECT_EQ(days(), (std::vector<std::string>{"2026-05-03", "2026-05-02", "2026-05-01"}));
    // Ids 4 and 2 share 2 May although id 3 stands between them in the reply: messages are grouped
    // by day, not by runs of neighbours.
    EXPECT_EQ(sectionSizes(), (std::vector<size_t>{1, 2, 1}));
    EXPECT_EQ(page->sectionSource()[1].list[0]->ID, 4) << "a day's messages keep the reply's order";
    EXPECT_EQ(page->sectionSource()[1].list[1]->ID, 2);
    // The first ten characters of "yyyy-MM-dd HH:mm:ss" are the day, which is the key the sections
    // are grouped by.
    for (const auto& message : page->dataSource()) EXPECT_EQ(message->simpleTime, message->createTime.substr(0, 10));
    const char* shown[] = {"05/03", "05/02", "05/01"};
    const long counts[] = {1, 2, 1};
    ASSERT_EQ(table().numberOfSections(), 3);
    for (NSInteger section = 0; section < 3; ++section) {
        SCOPED_TRACE(section);
        EXPECT_EQ(page->sectionTitle(section), header(shown[section], counts[section]));
        // The header view is requested from the page directly, so each section can be checked
        // without scrolling it onto the screen.
        auto view = std::dynamic_pointer_cast<SAMessageEditSectionView>(page->viewForHeaderInSection(table(), section));
        ASSERT_TRUE(view);
        EXPECT_EQ(view->frame(), CGRectMake(0, 0, lvScreenWidth(), lvAdaptedWidth(44)));
        EXPECT_EQ(view->titleLab()->text(), header(shown[section], counts[section]));
        EXPECT_DOUBLE_EQ(page->heightForHeaderInSection(table(), section), lvAdaptedWidth(44));
    }
    EXPECT_EQ(page->footer()->state(), MJRefreshStateNoMoreData) << "a page of 4 ends the list";
}

TEST_F(PersonalEditPageTest, TheDayCountOfTheReplyStandsInTheHeaderElseTheLoadedCount) {
    // Three messages fall on 3 May and one on each other day, so the loaded counts, 3 and 1,
    // differ from the 25 and 7 of the reply. A header that used the wrong source would show it.
    const json items = json::array({item(9, "2026-05-03 10:00:00"), item(8, "2026-05-03 09:00:00"),
                                    item(7, "2026-05-03 08:00:00"), item(6, "2026-05-02 10:00:00"),
                                    item(5, "2026-05-01 10:00:00"), item(4, "2026-04-30 10:00:00")});
    answer(kListPath, listReply(items, {{"2026-05-03", 25}, {"2026-05-02", "7"}, {"2026-05-01", nullptr}}));
    open();
    EXPECT_EQ(page->timeRecordCountDic().at("2026-05-03"), 25);
    EXPECT_EQ(page->sectionTitle(0), header("05/03", 25)) << "25 on the service, 3 loaded";
    EXPECT_EQ(page->sectionTitle(1), header("05/02", 7)) << "a numeric text";
    EXPECT_EQ(page->sectionTitle(2), header("05/01", 1)) << "null: the loaded count";
    EXPECT_EQ(page->sectionTitle(3), header("04/30", 1)) << "missing: the loaded count";
}

TEST_F(PersonalEditPageTest, ADaySpanningTwoPagesIsOneSectionCountedByTheService) {
    // 14 messages, 4 a day: 20 May to 17 May; the first page ends inside 18 May.
    const auto ids = seedDays(14, 4);
    open();
    ASSERT_EQ(page->dataSource().size(), 10u);
    // Days are filled from the newest back, so the oldest day, 17 May, holds only 14 - 3 * 4 = 2
    // messages. The first ten cover 4 + 4 + 2 and do not reach it.
    EXPECT_EQ(days(), (std::vector<std::string>{"2026-05-20", "2026-05-19", "2026-05-18"}));
    EXPECT_EQ(sectionSizes(), (std::vector<size_t>{4, 4, 2}));
    EXPECT_EQ(page->sectionTitle(2), header("05/18", 4)) << "the service's count of the day, not the 2 loaded";
    EXPECT_EQ(page->startId(), page->dataSource().back()->ID);
    EXPECT_EQ(page->footer()->state(), MJRefreshStateIdle) << "a page of 10 keeps the footer";

    pullUp();
    const auto bodies = sent(kListPath);
    ASSERT_EQ(bodies.size(), 2u);
    // Index 9 is read after the second page is in and is still the last message of the first page,
    // because later pages are appended. Its id is the cursor that the second request must have
    // carried.
    EXPECT_EQ(bodies[1]["pageStartId"].longLongValue(), page->dataSource()[9]->ID);
    EXPECT_EQ(bodies[1]["pageSize"].longLongValue(), 10);
    ASSERT_EQ(page->dataSource().size(), 14u);
    EXPECT_EQ(days(), (std::vector<std::string>{"2026-05-20", "2026-05-19", "2026-05-18", "2026-05-17"}));
    // The two remaining messages of 18 May join the existing third section, which grows from 2 to
    // 4. A second section for the same day would make five.
    EXPECT_EQ(sectionSizes(), (std::vector<size_t>{4, 4, 4, 2}));
    EXPECT_EQ(page->startId(), ids.front()) << "the oldest is the last loaded";
    EXPECT_EQ(page->footer()->state(), MJRefreshStateNoMoreData);
    // Guards the seam between the pages: a message loaded twice, or one left out of the sections,
    // would fail here.
    expectConsistent();

    // A reload takes the footer out of its no-more-data state and starts again at the newest.
    pullDown();
    // One key again: the reload must drop the cursor, or it would continue after the oldest
    // message instead of starting over.
    EXPECT_EQ(sent(kListPath).back().count(), 1u);
    // Ten and not 24: a reload replaces the loaded messages, while a pull up adds to them.
    EXPECT_EQ(page->dataSource().size(), 10u);
    EXPECT_EQ(page->footer()->state(), MJRefreshStateIdle);
}

TEST_F(PersonalEditPageTest, RowsShowTheTimeOfDayAndABoxThatFollowsTheSelection) {
    answer(kListPath, listReply(json::array({item(2, "2026-05-03 08:09:10", "Ann shared Porch with you"),
                                             item(1, "2026-05-02 23:00:01")})));
    open();
    // The flag is set on the message itself, with no tap, so the box below can only have learnt it
    // from the model when the cell was made.
    page->dataSource()[0]->isSelect = true;
    for (NSInteger section = 0; section < 2; ++section) {
        SCOPED_TRACE(section);
        auto row = cell(section, 0);
        ASSERT_TRUE(row);
        EXPECT_TRUE(row->isEdit());
        // The cell holds the very message object of its section. That sharing lets a flag set
        // through dataSource show up in a row reached through sectionSource.
        EXPECT_EQ(row->messageModel(), page->sectionSource()[size_t(section)].list[0]);
        EXPECT_EQ(row->deleagete(), std::static_pointer_cast<SAMessagePersonalCellDelegate>(page));
        EXPECT_EQ(row->indexPath(), NSIndexPath::indexPathForRow(0, section));
        EXPECT_FALSE(row->selectBtn()->isHidden());
        EXPECT_EQ(row->selectBtn()->isSelected(), section == 0);
        EXPECT_DOUBLE_EQ(page->heightForRowAtIndexPath(table(), NSIndexPath::indexPathForRow(0, section)), lvAdaptedWidth(90));
    }
    EXPECT_EQ(cell(0, 0)->dateLab()->text(), "08:09:10");
    EXPECT_EQ(cell(0, 0)->nameLab()->text(), "Ann shared Porch with you");
    EXPECT_EQ(cell(1, 0)->dateLab()->text(), "23:00:01");
}

TEST_F(PersonalEditPageTest, SelectingRowsCountsThemInTheTitleAndEnablesDelete) {
    seedDays(6, 3);
    open();
    // The steps below address rows up to section 1, row 2, so both days must have three rows
    // before any of them is tapped.
    ASSERT_EQ(sectionSizes(), (std::vector<size_t>{3, 3}));
    // The steps build on one another and cannot be reordered. Row (0,1) and box (1,2) bring the
    // count to 2, tapping each again brings it back to 0, then (0,0) goes on by its box and off by
    // its row. Taps on a row and on its box thus flip the same flag.
    struct Step {
        const char* what;
        bool box;
        NSInteger section, row;
        long count;
    } steps[] = {
        {"a row", false, 0, 1, 1},
        {"a box of the other day", true, 1, 2, 2},
        {"the first row again", false, 0, 1, 1},
        {"its box too", true, 1, 2, 0},
        {"the box selects", true, 0, 0, 1},
        {"the row tap clears what the box set", false, 0, 0, 0},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.box)
            tapBox(step.section, step.row);
        else
            tapRow(step.section, step.row);
        EXPECT_EQ(long(selectedCount()), step.count);
        EXPECT_EQ(page->title(), countTitle(step.count));
        EXPECT_EQ(page->deleteBtn()->isEnabled(), step.count > 0);
        // The cell is looked up again after the tap, so the box is read from what the table shows
        // now and not from a cell it may have replaced.
        auto shown = shownCell(step.section, step.row);
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->selectBtn()->isSelected(), shown->messageModel()->isSelect) << "the box shows the flag";
    }
    EXPECT_EQ(sent(kListPath).size(), 1u) << "selecting asks the service nothing";
}

TEST_F(PersonalEditPageTest, SelectAllTicksWhatIsLoadedAndLaterPagesArriveUnselected) {
    seedDays(15, 5);
    open();
    // 12 loaded: the first page and two of the next, given by hand.
    const auto all = cloud().personalMessages(account);
    // Positions 10 and 11 of the stored messages follow directly on the ten already loaded. Their
    // real ids and times are used, so the written page fits the list without duplicates.
    json second = json::array();
    for (size_t index = 10; index < 12; ++index) second.push_back(item(all[index]["id"].longLongValue(), all[index]["createTime"].stringValue()));
    answer(kListPath, listReply(second));
    pullUp();
    ASSERT_EQ(page->dataSource().size(), 12u);

    input->tap(page->selectBtn());
    settle();
    EXPECT_TRUE(page->selectBtn()->isSelected());
    EXPECT_EQ(page->selectBtn()->currentTitle(), localized("msg_select_btn_none"));
    // Fifteen are stored but only 12 are loaded, and select all reaches just the loaded ones.
    EXPECT_EQ(selectedCount(), 12u);
    EXPECT_EQ(page->title(), countTitle(12));
    EXPECT_TRUE(page->deleteBtn()->isEnabled());
    // Checks the cells already on screen as well as the model: setting the flags alone would leave
    // their boxes unticked until the rows were drawn again.
    for (const auto& shown : table().visibleCells())
        EXPECT_TRUE(std::dynamic_pointer_cast<SAMessagePersonalCell>(shown)->selectBtn()->isSelected());
    picture("message_edit_all_selected.png");

    input->tap(page->selectBtn());
    settle();
    EXPECT_FALSE(page->selectBtn()->isSelected());
    EXPECT_EQ(page->selectBtn()->currentTitle(), localized("msg_select_btn_all"));
    EXPECT_EQ(selectedCount(), 0u);
    EXPECT_EQ(page->title(), countTitle(0));
    EXPECT_FALSE(page->deleteBtn()->isEnabled());

    // All of the first page, then the rest loaded: only the first ten count.
    pullDown();
    input->tap(page->selectBtn());
    settle();
    // The reload brought the list back to its first ten messages, so selecting all gives 10 here
    // and not the 12 of before.
    ASSERT_EQ(selectedCount(), 10u);
    pullUp();
    ASSERT_EQ(page->dataSource().size(), 15u);
    EXPECT_EQ(selectedCount(), 10u);
    // Select all acts on the messages present when it is tapped. It is not a mode that later pages
    // inherit, so positions 10 to 14 arrive unticked.
    for (size_t index = 10; index < 15; ++index) EXPECT_FALSE(page->dataSource()[index]->isSelect);
    EXPECT_EQ(page->title(), countTitle(10));
    EXPECT_TRUE(page->selectBtn()->isSelected()) << "the button keeps its state";
}

TEST_F(PersonalEditPageTest, TheSelectButtonTakesOneTapATenthOfASecond) {
    seedDays(3, 3);
    open();
    const auto select = page->selectBtn();
    const CGRect bounds = select->bounds();
    // Converting to a null view gives window coordinates, which raw touches need. The point is
    // taken once, before the title changes with the selection.
    const CGPoint centre = select->convertPointToView({CGRectGetMidX(bounds), CGRectGetMidY(bounds)}, nullptr);
    // A touch up `after` seconds after the last one.
    const auto tapAfter = [&](NSTimeInterval after) {
        // The clock is moved by hand before the touch, which makes the gap between two taps exact
        // instead of depending on how long the run takes.
        loop->advance(after);
        input->touchDown(centre);
        input->touchUp();
        loop->runUntilIdle();
    };
    // The waits count from the previous touch, so the taps fall at 0, 0.05, 0.09, 0.11 and 0.22 s.
    // The fourth comes only 0.02 s after a dropped tap and is still taken, so the 0.1 s runs from
    // the last accepted tap and dropped ones do not extend it.
    struct Step {
        NSTimeInterval after;
        bool selected;
        const char* what;
    } steps[] = {
        {0, true, "the first tap"},
        {0.05, true, "0.05 s later: dropped"},
        {0.04, true, "0.09 s after the first: still dropped"},
        {0.02, false, "0.11 s after the first: taken"},
        {0.11, true, "and the next a tenth of a second later"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        tapAfter(step.after);
        EXPECT_EQ(select->isSelected(), step.selected);
        // All three messages or none: an accepted tap flips the whole selection, and a dropped one
        // must leave the flags, the title and the button as they were.
        EXPECT_EQ(selectedCount(), step.selected ? 3u : 0u);
        EXPECT_EQ(page->title(), countTitle(step.selected ? 3 : 0));
    }
    settle();
}

TEST_F(PersonalEditPageTest, PullingDownAfterSelectingShowsTheListUnselected) {
    seedDays(8, 4);
    open();
    tapRow(0, 0);
    tapBox(0, 2);
    tapBox(1, 3);
    ASSERT_EQ(page->title(), countTitle(3));
    // Tapping rows may have scrolled the table, so it goes back to the top to give the picture a
    // fixed position.
    table().setContentOffset(CGPointZero);
    picture("message_edit_some_selected.png");
    // Three of the eight are already ticked. Select all sets every flag rather than flipping each,
    // which would have left 5 selected.
    input->tap(page->selectBtn());
    settle();
    ASSERT_TRUE(page->selectBtn()->isSelected());
    ASSERT_EQ(page->title(), countTitle(8));

    // The pull is started by hand instead of through pullDown, because the button has to be
    // checked before the test waits for the reply.
    page->header()->beginRefreshing();
    settle();
    EXPECT_FALSE(page->selectBtn()->isSelected()) << "the pull itself clears the button";
    EXPECT_TRUE(idle());
    settle(1);
    EXPECT_EQ(sent(kListPath).back().count(), 1u);
    EXPECT_EQ(page->dataSource().size(), 8u);
    EXPECT_EQ(selectedCount(), 0u);
    EXPECT_EQ(page->title(), countTitle(0));
    EXPECT_FALSE(page->deleteBtn()->isEnabled());
    EXPECT_FALSE(page->header()->isRefreshing());
    for (const auto& shown : table().visibleCells())
        EXPECT_FALSE(std::dynamic_pointer_cast<SAMessagePersonalCell>(shown)->selectBtn()->isSelected());
}

TEST_F(PersonalEditPageTest, CancellingTheConfirmationSendsNothing) {
    seedDays(4, 2);
    open();
    tapRow(0, 1);
    input->tap(page->deleteBtn());
    settle();
    auto alert = shownAlert();
    ASSERT_TRUE(alert);
    EXPECT_TRUE(UIViewFinder::viewWithText(alert, localized("msg_alert_delete_tips")));
    // The alert's buttons carry consecutive tags from firstButtonTag: 0 is cancel and 1 is
    // confirm, the same positions that pressAlert takes.
    auto cancel = std::dynamic_pointer_cast<UIButton>(alert->viewWithTag(SAAlertView::firstButtonTag));
    auto sure = std::dynamic_pointer_cast<UIButton>(alert->viewWithTag(SAAlertView::firstButtonTag + 1));
    ASSERT_TRUE(cancel && sure);
    EXPECT_EQ(cancel->titleForState(UIControlStateNormal), localized("msg_filter_cancel_btn"));
    EXPECT_EQ(sure->titleForState(UIControlStateNormal), localized("msg_filter_submit_btn"));
    pressAlert(0);
    EXPECT_FALSE(shownAlert());
    // Waiting until nothing is under way gives a wrongly sent delete the time to reach the service
    // before the count of 0 is checked.
    EXPECT_TRUE(idle());
    EXPECT_EQ(sentCount(kDeletePath), 0u);
    EXPECT_EQ(cloud().personalMessages(account).count(), 4u);
    EXPECT_EQ(navigation->topViewController(), page);
    EXPECT_EQ(selectedCount(), 1u) << "the selection stays";
}

TEST_F(PersonalEditPageTest, ConfirmingDeletesTheSelectionInTableOrderAndCloses) {
    // Two days; one of each selected, the older day's first.
    const auto ids = seedDays(6, 3);
    // One more page lies between the root and this one. Popping only itself leaves 2 controllers,
    // while going back to the root would leave 1.
    open(1);
    // The ids are noted before anything is deleted. Section 0 is the newer day, so the second id
    // belongs to its third row and the first to the top row of the day before.
    const int64_t older = page->sectionSource()[1].list[0]->ID, newer = page->sectionSource()[0].list[2]->ID;
    // The older day's row is tapped first on purpose: a request listing ids in the order of the
    // taps would then differ from one in table order.
    tapRow(1, 0);
    tapRow(0, 2);
    // Has to exist before the delete is confirmed, so that it is listening when the notifications
    // are posted. It keeps their order, and the general one is expected before the personal one.
    Posted posted({SANotificationMessageChanged, SANotificationMessageChangedPersonal});
    input->tap(page->deleteBtn());
    settle();
    pressAlert(1);
    ASSERT_TRUE(idle());
    settle(1);
    const auto bodies = sent(kDeletePath);
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies[0].count(), 1u);
    const PlistValue& list = bodies[0]["msgIdList"];
    ASSERT_EQ(list.count(), 2u);
    EXPECT_EQ(list[0].longLongValue(), newer) << "section by section, row by row";
    EXPECT_EQ(list[1].longLongValue(), older);
    EXPECT_EQ(posted.names(), (std::vector<std::string>{SANotificationMessageChanged, SANotificationMessageChangedPersonal}));
    EXPECT_EQ(navigation->viewControllers().size(), 2u) << "the page popped itself, only itself";
    EXPECT_NE(navigation->topViewController(), page);
    const auto left = listedIds(cloud().personalMessages(account));
    EXPECT_EQ(left.size(), 4u);
    for (const long long id : left) EXPECT_TRUE(id != older && id != newer) << id;
    EXPECT_EQ(ids.size(), 6u);
}

TEST_F(PersonalEditPageTest, ARefusedDeleteKeepsThePageTheListAndTheSelection) {
    seedDays(3, 3);
    open();
    tapRow(0, 0);
    tapRow(0, 2);
    // Must be set before the confirmation sends the request. The refusal leaves the stored
    // messages alone, which the count of 3 further down confirms.
    cloud().force(refusedUndone(kDeletePath, 4999));
    Posted posted({SANotificationMessageChanged, SANotificationMessageChangedPersonal});
    input->tap(page->deleteBtn());
    settle();
    pressAlert(1);
    ASSERT_TRUE(idle());
    settle();
    EXPECT_EQ(hudText(), "refused");
    EXPECT_TRUE(posted.names().empty());
    EXPECT_EQ(navigation->topViewController(), page);
    EXPECT_EQ(page->dataSource().size(), 3u);
    EXPECT_EQ(selectedCount(), 2u);
    // The button stays enabled with the selection intact, so the same delete can be tried again,
    // as the second half of this test does.
    EXPECT_TRUE(page->deleteBtn()->isEnabled());
    EXPECT_EQ(cloud().personalMessages(account).count(), 3u);
    clearHud();

    // No answer at all: nothing changes either, and no text of the page's own.
    cloud().force(dropped(kDeletePath));
    // The second attempt reuses the two rows still selected. The same recorder is still listening,
    // so its empty list covers both failures.
    input->tap(page->deleteBtn());
    settle();
    pressAlert(1);
    ASSERT_TRUE(idle());
    settle();
    EXPECT_TRUE(posted.names().empty());
    EXPECT_EQ(navigation->topViewController(), page);
    EXPECT_EQ(selectedCount(), 2u);
}

TEST_F(PersonalEditPageTest, ADeleteOnItsWayIsNotAskedForAgain) {
    seedDays(3, 3);
    // With a page between this one and the root, a second pop would show as 1 controller instead
    // of 2.
    open(1);
    tapRow(0, 1);
    // Holding the path keeps the first delete unanswered, and it must be in place before the
    // confirmation sends it.
    cloud().hold(kDeletePath);
    input->tap(page->deleteBtn());
    settle();
    pressAlert(1);
    // The second tap only tests the guard if the first request is really on its way, so the test
    // waits for it to arrive.
    ASSERT_TRUE(waitFor([&] { return sentCount(kDeletePath) == 1; }, 20));
    // The delete button again while the first is unanswered: no second confirmation, no second request.
    input->tap(page->deleteBtn());
    settle();
    EXPECT_FALSE(shownAlert());
    // Calls the delete directly, past the button and the alert, with the id of a row that was not
    // selected. The guard must therefore sit in this method too, and must hold whatever ids are
    // given.
    page->clearAllMsgActionWithIds({page->dataSource()[0]->ID});
    // The service lets go of exactly one request, so no second one was waiting beside it. Only
    // after this can idle succeed, as the reply was held until now.
    EXPECT_EQ(cloud().release(kDeletePath), 1);
    ASSERT_TRUE(idle());
    settle(1);
    EXPECT_EQ(sentCount(kDeletePath), 1u);
    EXPECT_EQ(navigation->viewControllers().size(), 2u) << "popped once: the page under it stays";
}

TEST_F(PersonalEditPageTest, CancelLeavesWithoutAskingAnything) {
    seedDays(3, 3);
    open();
    tapRow(0, 0);
    // Opening the page has already sent a list request, so the total is noted here and compared
    // afterwards instead of being expected to be 0.
    const size_t before = cloud().requests().count();
    input->tap(page->cancelBtn());
    settle(1);
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    EXPECT_TRUE(idle());
    EXPECT_EQ(cloud().requests().count(), before);
    EXPECT_EQ(cloud().personalMessages(account).count(), 3u);
}
