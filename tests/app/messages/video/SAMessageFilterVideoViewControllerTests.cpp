// The alarm clip batch deletion page against the local cloud service: pages of ten then nine, select all and
// none, the title's count, the delete body the service got, the opener's block before the page closes, and a
// picture under artifacts/.
#include "AlarmVideoPageTest.h"

#include "EmptyState/EmptyStateView.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSString.h"
#include "common/alerts/SAAlertView.h"
#include "messages/video/SAMessageFilterVideoViewController.h"
#include "network/requests/SAMessageRequest.h"
#include "network/SANotificationNames.h"

namespace NimbravaTest {
namespace {

// The fixture shares two pieces of state between its tests. One is the page under test, kept so
// that teardown can close it. The other is a log of callbacks, where the page's block and a test's
// own observers write to the same vector, so a test can compare their relative order.
class AlarmFilterPageTest : public AlarmVideoPageTest {
protected:
    // A test may already have closed the page by deleting or going back, so it is popped only
    // while it is on top. Its reference is dropped and the loop run for a second before the base
    // teardown, because the page's block points into this fixture.
    void TearDown() override {
        if (filter && navigation->topViewController() == filter) navigation->popViewControllerAnimated(false);
        filter.reset();
        loop->advance(1);
        AlarmVideoPageTest::TearDown();
    }
    // The block is set before the push, so the page has it from its first moment on screen. On
    // return the first list request has been answered, and tests can read the rows directly.
    void openFilter() {
        filter = NSNew<SAMessageFilterVideoViewController>();
        filter->filterVideoBlock = [this] { order.push_back("block"); };
        navigation->pushViewController(filter, false);
        window->layoutIfNeeded();
        settle();
    }
    std::string count(long n) const { return NSString::stringWithFormat(L("msg_select_count"), n); }
    // Index 0 is the alert's cancel and 1 its submit. The alert is looked up by tag in the window,
    // not in the page. A failed ASSERT here leaves only this helper, and the calling test runs on.
    void tapAlertButton(NSInteger index) {
        auto alert = std::dynamic_pointer_cast<SAAlertView>(window->viewWithTag(SAAlertView::alertTag));
        ASSERT_TRUE(alert);
        UIEventInjector::advance(0.3);
        input->tap(alert->contentView()->viewWithTag(SAAlertView::firstButtonTag + index));
    }

    SAMessageFilterVideoViewController::Ptr filter;
    std::vector<std::string> order;
};

TEST_F(AlarmFilterPageTest, TenThenNineSelectAllAndNoneAndTheDeleteBody) {
    // Odd numbers go to the garden camera and even ones to the office. Every third, starting at 0,
    // is a cover alarm, which gives 7 cover and 12 motion alarms over both devices.
    for (int i = 0; i < 19; ++i) cloud->raiseAlarm({i % 2 ? kGarden : kOffice, 0, i % 3 ? "MOTION_DETECTION" : "COVER_ALARM", {}, 5, "base64"});
    cloud->raiseAlarm({kGarden, 0, "DEVICE_ALARM", {}, 5, "none"});
    // The alarms outlive this reset, as the page still lists them afterwards. The request bodies
    // counted below are therefore the page's own.
    cloud->reset();
    openFilter();
    ASSERT_EQ(filter->dataSource().size(), 10u);
    const auto first = bodiesTo(kAlarmList);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0]["alarmCategories"].count(), 6u);
    EXPECT_EQ(first[0]["alarmCategories"][4].stringValue(), "COVER_ALARM") << "this page's own order";
    EXPECT_FALSE(first[0].dictionaryValue().count("devices"));
    EXPECT_FALSE(first[0].dictionaryValue().count("alarmDate"));
    EXPECT_FALSE(first[0].dictionaryValue().count("pageStartId"));
    // A full page of ten leaves the footer idle because more may follow. The next one brings nine,
    // fewer than ten, and that ends the list.
    EXPECT_EQ(filter->footer()->state(), MJRefreshStateIdle);
    filter->getMessageData();
    settle();
    ASSERT_EQ(filter->dataSource().size(), 19u) << "the device alarm is not a clip";
    // Index 9 is the last row of the first page. It keeps that place because the second page is
    // appended behind it, so its ID is where the second request had to start.
    EXPECT_EQ(bodiesTo(kAlarmList)[1]["pageStartId"].integerValue(), filter->dataSource()[9]->ID);
    EXPECT_EQ(filter->footer()->state(), MJRefreshStateNoMoreData);
    EXPECT_EQ(filter->title(), count(0));
    EXPECT_FALSE(filter->deleteBtn()->isEnabled());

    // One row on and off, by the row and by its check box.
    filter->didSelectRowAtIndexPath(*filter->tableview(), NSIndexPath::indexPathForRow(2, 0));
    EXPECT_EQ(filter->title(), count(1));
    EXPECT_TRUE(filter->deleteBtn()->isEnabled());
    filter->selectItemIndex(NSIndexPath::indexPathForRow(2, 0), false);
    EXPECT_EQ(filter->title(), count(0));
    EXPECT_FALSE(filter->deleteBtn()->isEnabled());
    // All, then none; ticking every row by hand leaves the button as it was.
    filter->selectAction();
    EXPECT_EQ(filter->title(), count(19));
    EXPECT_TRUE(filter->selectBtn()->isSelected());
    filter->selectAction();
    EXPECT_EQ(filter->title(), count(0));
    EXPECT_FALSE(filter->deleteBtn()->isEnabled());
    // The select button's state follows selectAction alone, not the number of ticked rows. With
    // all 19 ticked by hand it still reads as unselected.
    for (size_t i = 0; i < filter->dataSource().size(); ++i)
        filter->didSelectRowAtIndexPath(*filter->tableview(), NSIndexPath::indexPathForRow(NSInteger(i), 0));
    EXPECT_FALSE(filter->selectBtn()->isSelected());
    // The first call selects everything again and turns the button on, and the second clears all
    // rows. Without the pair, the two ticks below would be taken off 19 ticked rows instead of
    // being the only ones.
    filter->selectAction();
    filter->selectAction();

    // Two ticked, the alert's cancel deletes nothing, its submit deletes those two.
    filter->didSelectRowAtIndexPath(*filter->tableview(), NSIndexPath::indexPathForRow(0, 0));
    // Row 11 came with the second page, so the delete body has to gather IDs across both.
    filter->didSelectRowAtIndexPath(*filter->tableview(), NSIndexPath::indexPathForRow(11, 0));
    savePicture("alarm-video-batch.png");
    // The IDs are read while the rows are still in place, before either alert is answered.
    const int64_t a = filter->dataSource()[0]->ID, b = filter->dataSource()[11]->ID;
    filter->deleteAction();
    tapAlertButton(0);
    settle();
    EXPECT_EQ(sentTo("/v1/uac/alarm_msg/delete"), 0u);
    auto center = NSNotificationCenter::defaultCenter();
    // The observer writes to the same log as the page's block, which makes the order of the two
    // visible. It is added after the cancelled attempt and removed once the page has closed.
    const auto observer = center->addObserverForName(SANotificationMessageChangedWarn, nullptr, nullptr,
                                                     [this](const NSNotification&) { order.push_back("changed"); });
    filter->deleteAction();
    tapAlertButton(1);
    ASSERT_TRUE(waitFor([&] { return navigation->topViewController() != filter; }, 20));
    center->removeObserver(observer);
    const auto deleted = bodiesTo("/v1/uac/alarm_msg/delete");
    ASSERT_EQ(deleted.size(), 1u);
    ASSERT_EQ(deleted[0]["msgIdList"].count(), 2u);
    EXPECT_EQ(deleted[0]["msgIdList"][0].integerValue(), a);
    EXPECT_EQ(deleted[0]["msgIdList"][1].integerValue(), b);
    EXPECT_EQ(order, (std::vector<std::string>{"block", "changed"})) << "the block first, then the notices";
}

// With no alarm raised, the first answer holds no rows. That is already a short page, so the
// footer ends at once.
TEST_F(AlarmFilterPageTest, NoMessagesShowTheEmptyStateAndAnEmptyListIsNeverSent) {
    openFilter();
    EXPECT_TRUE(filter->dataSource().empty());
    EXPECT_FALSE(filter->emptyState()->isHidden());
    EXPECT_EQ(filter->footer()->state(), MJRefreshStateNoMoreData);
    // Called directly, because the disabled delete button would not let an empty selection get
    // this far.
    filter->clearAllMsgActionWithIds({});
    settle();
    EXPECT_EQ(sentTo("/v1/uac/alarm_msg/delete"), 0u);
    // Cancel closes the page without the block.
    filter->backAction();
    loop->advance(1);
    EXPECT_NE(navigation->topViewController(), filter);
    EXPECT_TRUE(order.empty());
}

// Opened from a channel's alarms, the page lists that channel's alarms only: its rows name no device, so a
// select-all there must not reach another device's alarms. After the delete the opener's list is the new one.
TEST_F(AlarmFilterPageTest, TheVideoPagesEditButtonListsAndDeletesThatChannelsAlarmsOnly) {
    // Together with the alarm raised next, the garden channel holds three alarms. The office has
    // three too, one of them on channel 2, and those must survive the delete.
    for (int i = 0; i < 2; ++i) cloud->raiseAlarm({kGarden, 0, "MOTION_DETECTION", {}, 5, "base64"});
    for (int i = 0; i < 2; ++i) cloud->raiseAlarm({kOffice, 0, "MOTION_DETECTION", {}, 5, "base64"});
    cloud->raiseAlarm({kOffice, 2, "PD_ALARM", {}, 5, "base64"});
    // The garden camera's newest alarm opens the page on its day.
    openMessage(raise(kGarden, 0, "MOTION_DETECTION", 5));
    ASSERT_TRUE(waitFor([&] { return page->dataSource().size() == 3; }, 20)) << page->dataSource().size();
    settle();
    cloud->reset();
    page->dateHeaderView()->localBtn()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    auto opened = std::dynamic_pointer_cast<SAMessageFilterVideoViewController>(navigation->topViewController());
    ASSERT_TRUE(opened);
    // Handing the page to the fixture lets teardown close it if the test stops early. Its block is
    // the one its opener set, so nothing is logged in order here.
    filter = opened;
    settle();
    const auto lists = bodiesTo(kAlarmList);
    ASSERT_EQ(lists.size(), 1u);
    ASSERT_EQ(lists[0]["devices"].count(), 1u);
    EXPECT_EQ(lists[0]["devices"][0]["deviceSn"].stringValue(), kGarden);
    EXPECT_EQ(lists[0]["devices"][0]["channelId"].integerValue(), 0);
    EXPECT_FALSE(lists[0].dictionaryValue().count("alarmDate")) << "every day of the channel";
    ASSERT_EQ(filter->dataSource().size(), 3u);
    for (const auto& message : filter->dataSource()) EXPECT_EQ(message->deviceSn, kGarden);

    filter->selectAction();
    filter->deleteAction();
    tapAlertButton(1);
    ASSERT_TRUE(waitFor([&] { return navigation->topViewController() == page; }, 20));
    EXPECT_TRUE(waitFor([&] { return page->dataSource().empty(); }, 20)) << "the opener lists the channel afresh";
    EXPECT_FALSE(page->isPostion);
    // The other devices' alarms are all still there.
    Answers left;
    // No device is named, so the query covers every device. A page size of 20 exceeds the six
    // alarms raised, so one answer shows all that is left: six less the three deleted.
    SAMessageRequest::getMsgWarnListWithParame({{"pageSize", 20}, {"alarmCategories", SAMessageFilterVideoViewController::categories()}},
                                               left.success(), left.fail());
    ASSERT_TRUE(waitFor([&] { return left.answered() == 1; }, 20));
    EXPECT_EQ(left.reply["data"]["items"].count(), 3u);
    for (const auto& item : left.reply["data"]["items"].arrayValue()) EXPECT_EQ(item["deviceSn"].stringValue(), kOffice);
}

}  // namespace
}  // namespace NimbravaTest
