// The message centre's alarm page and a category's alarm list against the local cloud service, in a
// window on the manual clock: paging, day headers, read marks, deletion bodies as the service got them,
// edit mode, pushes, and pictures of the pages under artifacts/.
#include <gtest/gtest.h>

#include "AlarmServiceTest.h"
#include "EmptyState/EmptyStateView.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSString.h"
#include "PLXFoundation/NSDate+LVDate.h"
#include "UIKit/UINavigationController.h"
#include "common/alerts/SAActionSheetView.h"
#include "common/alerts/SAAlertView.h"
#include "messagecenter/SAMessageViewController.h"
#include "messages/video/SAMessageVideoViewController.h"
#include "messages/list/SAMessageWarnListController.h"
#include "messages/list/SAMessageWarnViewController.h"
#include "network/SANotificationNames.h"
#include "support/Pixels.h"

namespace NimbravaTest {
namespace {

// Drives a category's alarm list and the message centre through taps and direct calls, and judges
// them by their own state and by the request bodies the local service recorded. A test raises its
// alarms, opens a page and waits for the clients to go idle, because replies come in
// asynchronously while animations run on the manual clock. Request counts and body indexes run
// from the last cloud->reset, so a step that counts from zero resets first. The fixture keeps the
// list and its navigation stack between these steps and lets them go before the base fixture is
// torn down.
class AlarmPagesTest : public AlarmServiceTest {
protected:
    void SetUp() override {
        AlarmServiceTest::SetUp();
        // Alarms left in the account would shift every row and count. The reset then forgets this
        // request, so that bodiesTo(...)[0] is the test's own first one.
        send(SAMessageRequest::clearMsgWarnWithParame, {});
        cloud->reset();
    }
    void TearDown() override {
        list.reset();
        stack.reset();
        AlarmServiceTest::TearDown();
    }
    // The list of a category shown in a navigation stack, its first page in.
    void openList(const std::string& category) {
        list = NSNew<SAMessageWarnListController>();
        list->setAlarmCategory(category);
        stack = NSNew<UINavigationController>();
        stack->initWithRootViewController(list);
        window->setRootViewController(stack);
        list->view()->layoutIfNeeded();
        // Idle clients alone could also mean that the request has not gone out yet, so the count
        // is awaited too. It needs a count of zero list requests before the call.
        ASSERT_TRUE(waitFor([&] { return sentTo("/v1/uac/alarm_msg/list") == 1 && serviceClientsIdle(); }, 20));
        settle();
    }
    void settle() {
        // Four short steps, 1.2 in all, instead of one jump: work that one step starts can still
        // finish in the next.
        for (int i = 0; i < 4; ++i) loop->advance(0.3);
    }
    void waitIdle() {
        // A failed ASSERT returns from this helper only; the test carries on with the failure
        // recorded.
        ASSERT_TRUE(waitFor([&] { return serviceClientsIdle(); }, 20));
        settle();
    }
    // Ids come back in raising order, oldest first, while the list shows the newest first: of
    // three alarms, row 0 is ids[2].
    std::vector<int64_t> raiseMany(int count, const std::string& category = "MOTION_DETECTION") {
        std::vector<int64_t> ids;
        for (int i = 0; i < count; ++i) ids.push_back(raise(category, "base64"));
        return ids;
    }
    // Sums over the day sections, so the count does not depend on how the alarms are split into
    // days.
    size_t rows() const {
        size_t count = 0;
        for (const auto& day : list->sectionSource()) count += day.list.size();
        return count;
    }
    // Buttons count from 0; the tests here dismiss with 0 and confirm with 1. Without an alert in
    // the window the lookup gives null and the assertion stops the helper before the tap.
    void tapAlertButton(NSInteger index) {
        auto alert = std::dynamic_pointer_cast<SAAlertView>(window->viewWithTag(SAAlertView::alertTag));
        ASSERT_TRUE(alert);
        UIEventInjector::advance(0.3);
        input->tap(alert->contentView()->viewWithTag(SAAlertView::firstButtonTag + index));
    }
    // Rows count from 0. On the list's sheet row 1 clears the category and row 2 starts edit mode;
    // on the message centre's sheet row 1 clears the account.
    void tapSheetRow(NSInteger index) {
        auto sheet = window->viewWithTag(SAActionSheetView::sheetTag);
        ASSERT_TRUE(sheet);
        UIEventInjector::advance(0.3);
        input->tap(sheet->viewWithTag(SAActionSheetView::rowTagBase + index));
    }
    void savePicture(const std::string& name) {
        window->layoutIfNeeded();
        EXPECT_TRUE(window->renderToPNG(artifactPath(name), 2));
    }

    // Null until openList runs; the message centre's test sets only the stack.
    SAMessageWarnListController::Ptr list;
    UINavigationController::Ptr stack;
};

TEST_F(AlarmPagesTest, PagesOfTenThenNineWithTheDaysCount) {
    // Nineteen makes one full page and one short one, 10 + 9, so both footer states are reached.
    const auto ids = raiseMany(19);
    openList("MOTION_DETECTION");
    EXPECT_EQ(rows(), 10u);
    EXPECT_EQ(list->footer()->state(), MJRefreshStateIdle) << "ten: there may be more";
    // The rows run from ids[18] down to ids[9]; the oldest one loaded is where the next page
    // starts.
    EXPECT_EQ(list->startId(), ids[9]);
    ASSERT_EQ(list->sectionSource().size(), 1u);
    // "today" by the phone's own clock (the manual one here), else the day as "MM/dd".
    const std::string day = list->sectionSource()[0].time;
    // In yyyy-MM-dd the month begins at index 5 and the day at index 8, two characters each.
    const std::string shown = day == LVDate::lv_getDateStringWithDate(NSDate::date(), "yyyy-MM-dd")
                                  ? NSLocalizedString("today", "")
                                  : day.substr(5, 2) + "/" + day.substr(8, 2);
    EXPECT_EQ(list->sectionTitle(0), NSString::stringWithFormat(NSLocalizedString("msg_alarm_count", ""), shown, 19L))
        << "the day's count from the reply, not the rows loaded";
    const auto first = bodiesTo("/v1/uac/alarm_msg/list")[0];
    // The first page has no start id, and filters that are not set are left out of the body
    // instead of being sent empty.
    EXPECT_FALSE(first.dictionaryValue().count("pageStartId"));
    EXPECT_EQ(first["pageSize"].integerValue(), 10);
    EXPECT_FALSE(first.dictionaryValue().count("devices"));
    EXPECT_FALSE(first.dictionaryValue().count("alarmDate"));
    savePicture("alarm-list.png");

    list->getMessageData();
    waitIdle();
    EXPECT_EQ(rows(), 19u);
    // The start id itself is not returned again: from ids[9] the service gives ids[8] to ids[0],
    // nine rows, which makes 19 without a duplicate.
    EXPECT_EQ(bodiesTo("/v1/uac/alarm_msg/list")[1]["pageStartId"].integerValue(), ids[9]);
    EXPECT_EQ(list->footer()->state(), MJRefreshStateNoMoreData) << "nine: the last page";
    EXPECT_EQ(list->dataSource().back()->ID, ids[0]);
}

TEST_F(AlarmPagesTest, AReadMarkLandsOnItsMessageAfterARefresh) {
    const auto ids = raiseMany(3);
    openList("MOTION_DETECTION");
    // Row 1 of three is ids[1]. The alarm raised below pushes it to row 2, so a mark applied by
    // row number would land on the wrong message.
    const auto tapped = list->sectionSource()[0].list[1];
    ASSERT_TRUE(tapped->isUnread());
    // The mark goes out, a refresh starts before its reply and a new alarm moves the rows down.
    cloud->force({"/alarm_msg/update", {}, false, 0, std::nullopt, 300});
    list->didSelectRowAtIndexPath(*list->tableview(), NSIndexPath::indexPathForRow(1, 0));
    raise("MOTION_DETECTION", "base64");
    list->loadData();
    waitIdle();
    ASSERT_EQ(rows(), 4u);
    // Checks both directions at once: the tapped message must be read, and the other three, the
    // new one included, must still be unread.
    for (const auto& message : list->dataSource())
        EXPECT_EQ(message->isUnread(), message->ID != tapped->ID) << message->ID;
    const auto marks = bodiesTo("/v1/uac/alarm_msg/update");
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0]["msgIdList"][0].integerValue(), tapped->ID);
    EXPECT_EQ(marks[0]["alarmCategories"][0].stringValue(), "MOTION_DETECTION");
    // A read message sends no mark; a clip message opens its video page.
    cloud->reset();
    // The message tapped before, one row lower now and already read.
    list->didSelectRowAtIndexPath(*list->tableview(), NSIndexPath::indexPathForRow(2, 0));
    waitIdle();
    EXPECT_EQ(sentTo("/v1/uac/alarm_msg/update"), 0u);
    EXPECT_TRUE(std::dynamic_pointer_cast<SAMessageVideoViewController>(stack->topViewController()));
    (void)ids;
}

TEST_F(AlarmPagesTest, ALateLoadMoreReplyAfterARefreshIsDropped) {
    raiseMany(12);
    openList("MOTION_DETECTION");
    // Load more goes out first and its reply is held back, so the refresh overtakes it. Applied
    // late, it would add the two oldest alarms and make 12 rows.
    cloud->force({"/alarm_msg/list", {}, false, 0, std::nullopt, 600});
    list->getMessageData();
    list->loadData();
    waitIdle();
    // Gives a reply still on its way the chance to arrive, so that the count is not taken too
    // early.
    loop->advance(1);
    EXPECT_EQ(rows(), 10u) << "the first page only";
    // Strictly falling ids rule out a row shown twice as well as one out of order. Starting at 1
    // keeps i - 1 in range.
    for (size_t i = 1; i < list->dataSource().size(); ++i)
        EXPECT_GT(list->dataSource()[i - 1]->ID, list->dataSource()[i]->ID);
}

TEST_F(AlarmPagesTest, DeleteBodiesAsTheServiceGotThem) {
    const auto ids = raiseMany(4);
    raise("PD_ALARM", "base64");
    openList("MOTION_DETECTION");
    list->editAction();
    tapSheetRow(2);
    settle();
    ASSERT_TRUE(list->isEditing());
    EXPECT_FALSE(list->deleteBtn()->isEnabled()) << "nothing selected";
    // Called directly, past the disabled button: with nothing selected the page puts up an alert,
    // which the first button dismisses.
    list->deleteAction();
    savePicture("alarm-list-edit-confirm.png");
    tapAlertButton(0);
    settle();
    // The rows are ids[3], ids[2], ids[1], ids[0], so rows 0 and 2 are ids[3] and ids[1]. The gap
    // shows that the selection is not sent as a range.
    list->selectItemIndex(NSIndexPath::indexPathForRow(0, 0), true);
    list->selectItemIndex(NSIndexPath::indexPathForRow(2, 0), true);
    EXPECT_TRUE(list->deleteBtn()->isEnabled());
    EXPECT_EQ(list->title(), NSString::stringWithFormat(NSLocalizedString("msg_select_count", ""), 2L));
    savePicture("alarm-list-edit.png");
    list->deleteAction();
    tapAlertButton(1);
    waitIdle();
    EXPECT_FALSE(list->isEditing());
    auto deletes = bodiesTo("/v1/uac/alarm_msg/delete");
    // Both ids go in one request, in row order. As nothing was reset since the list opened, a
    // count of one also proves that the attempt without a selection sent nothing.
    ASSERT_EQ(deletes.size(), 1u);
    EXPECT_EQ(deletes[0]["msgIdList"].count(), 2u);
    EXPECT_EQ(deletes[0]["msgIdList"][0].integerValue(), ids[3]);
    EXPECT_EQ(deletes[0]["msgIdList"][1].integerValue(), ids[1]);
    EXPECT_EQ(rows(), 2u);
    EXPECT_TRUE(list->isHandle());

    // Clear all: nothing on the cancel button, the category only after the confirmation.
    cloud->reset();
    list->editAction();
    tapSheetRow(1);
    tapAlertButton(0);
    settle();
    EXPECT_EQ(sentTo("/v1/uac/alarm_msg/delete"), 0u);
    list->editAction();
    tapSheetRow(1);
    tapAlertButton(1);
    waitIdle();
    deletes = bodiesTo("/v1/uac/alarm_msg/delete");
    ASSERT_EQ(deletes.size(), 1u);
    // A body with a category and no ids stands for all alarms of that category.
    EXPECT_FALSE(deletes[0].dictionaryValue().count("msgIdList"));
    EXPECT_EQ(deletes[0]["alarmCategories"][0].stringValue(), "MOTION_DETECTION");
    EXPECT_EQ(rows(), 0u);
    EXPECT_EQ(listOf("PD_ALARM").count(), 1u) << "another category stays";
    savePicture("alarm-list-empty.png");
    // An empty selection is never sent.
    cloud->reset();
    // Since a body without ids is the clear-all request, passing an empty selection on could wipe
    // the whole category.
    list->clearAllMsgActionWithIds({}, false);
    settle();
    EXPECT_EQ(sentTo("/v1/uac/alarm_msg/delete"), 0u);
}

TEST_F(AlarmPagesTest, APushReloadsTheListAndLeavesEditModeFirst) {
    raiseMany(2, "DEVICE_ALARM");
    openList("DEVICE_ALARM");
    EXPECT_EQ(rows(), 2u);
    list->startEdit();
    list->selectAction();
    ASSERT_TRUE(list->isEditing());
    raise("DEVICE_ALARM");
    list->receivePushMessage();
    waitIdle();
    EXPECT_FALSE(list->isEditing());
    // The selection lives in the button and in each message's isSelect, so both are checked after
    // the reload.
    EXPECT_FALSE(list->selectBtn()->isSelected());
    EXPECT_EQ(rows(), 3u);
    for (const auto& message : list->dataSource()) EXPECT_FALSE(message->isSelect);
    // One request from opening the list and one from the push, so the push reloads only once.
    EXPECT_EQ(sentTo("/v1/uac/alarm_msg/list"), 2u);
    // The other pages' changes reload it too.
    NSNotificationCenter::defaultCenter()->postNotificationName(SANotificationMessageChangedWarnList, nullptr);
    waitIdle();
    EXPECT_EQ(sentTo("/v1/uac/alarm_msg/list"), 3u);
}

TEST_F(AlarmPagesTest, LeavingAfterAChangeTellsTheOtherPages) {
    raiseMany(1);
    int told = 0;
    auto token = NSNotificationCenter::defaultCenter()->addObserverForName(
        SANotificationMessageChangedWarn, nullptr, nullptr, [&](const NSNotification&) { ++told; });
    openList("MOTION_DETECTION");
    // Opening an unread alarm marks it read, which is the change the other pages have to hear
    // about.
    list->didSelectRowAtIndexPath(*list->tableview(), NSIndexPath::indexPathForRow(0, 0));
    waitIdle();
    // The tap opened the video page on top, so the stack returns to the list before back is
    // called. The tap, the pop and back together must give one notice.
    stack->popToRootViewControllerAnimated(false);
    list->back();
    EXPECT_EQ(told, 1);
    // The block writes to told by reference and the default centre outlives the test, so the
    // observer must go before told does.
    NSNotificationCenter::defaultCenter()->removeObserver(token);
}

TEST_F(AlarmPagesTest, TheMessageCentreListsCategoriesAndOpensOne) {
    auto centre = NSNew<SAMessageViewController>();
    stack = NSNew<UINavigationController>();
    stack->initWithRootViewController(centre);
    window->setRootViewController(stack);
    centre->view()->layoutIfNeeded();
    waitIdle();
    auto page = centre->warnPage();
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->dataSource().empty());
    EXPECT_FALSE(page->emptyState()->isHidden()) << "no alarms: the empty state";
    savePicture("alarm-categories-empty.png");

    raise("MOTION_DETECTION", "encrypted");
    raise("DEVICE_ALARM");
    // The page loaded while the account was empty, so it is reloaded by hand to pick up the new
    // alarms.
    page->loadData();
    waitIdle();
    ASSERT_EQ(page->dataSource().size(), 2u);
    ASSERT_TRUE(waitFor([&] { return serviceClientsIdle(); }, 20));
    settle();
    savePicture("alarm-categories.png");
    page->didSelectRowAtIndexPath(*page->tableview(), NSIndexPath::indexPathForRow(0, 0));
    auto opened = std::dynamic_pointer_cast<SAMessageWarnListController>(stack->topViewController());
    ASSERT_TRUE(opened);
    // Compared with the page's own first row, so the test does not rely on the order of the
    // categories.
    EXPECT_EQ(opened->alarmCategory(), page->dataSource()[0]->alarmCategory);
    waitIdle();

    // Read all does not ask; clear all asks, then deletes everything of the account.
    cloud->reset();
    page->readAllMsgAction();
    waitIdle();
    const auto marks = bodiesTo("/v1/uac/alarm_msg/update");
    ASSERT_EQ(marks.size(), 1u);
    // Neither category nor ids in the body: the mark covers the whole account.
    EXPECT_TRUE(marks[0].dictionaryValue().empty());
    page->moreAction();
    tapSheetRow(1);
    tapAlertButton(0);
    settle();
    EXPECT_EQ(sentTo("/v1/uac/alarm_msg/delete"), 0u);
    page->moreAction();
    tapSheetRow(1);
    tapAlertButton(1);
    waitIdle();
    // The count still runs from the reset before read all, so one means that only the confirmed
    // round sent a deletion.
    EXPECT_EQ(sentTo("/v1/uac/alarm_msg/delete"), 1u);
    EXPECT_TRUE(page->dataSource().empty());
}

}  // namespace
}  // namespace NimbravaTest
