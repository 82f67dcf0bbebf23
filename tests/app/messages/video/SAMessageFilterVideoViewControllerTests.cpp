// The alarm clip batch deletion page against the local cloud service: pages of ten then nine, select all and
// none, the title's count, the delete body the service got, the opener's block before the page closes, and a
// picture under artifacts/.
#include "AlarmVideoPageTest.h"

#include "EmptyState/EmptyStateView.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSString.h"
#include "common/alerts/SAAlertView.h"
#include "messages/video/SAMessageFilterVideoViewController.h"
#include "network/SANotificationNames.h"

namespace NimbravaTest {
namespace {

class AlarmFilterPageTest : public AlarmVideoPageTest {
protected:
    void TearDown() override {
        if (filter && navigation->topViewController() == filter) navigation->popViewControllerAnimated(false);
        filter.reset();
        loop->advance(1);
        AlarmVideoPageTest::TearDown();
    }
    void openFilter() {
        filter = NSNew<SAMessageFilterVideoViewController>();
        filter->filterVideoBlock = [this] { order.push_back("block"); };
        navigation->pushViewController(filter, false);
        window->layoutIfNeeded();
        settle();
    }
    std::string count(long n) const { return NSString::stringWithFormat(L("msg_select_count"), n); }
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
    for (int i = 0; i < 19; ++i) cloud->raiseAlarm({i % 2 ? kGarden : kOffice, 0, i % 3 ? "MOTION_DETECTION" : "COVER_ALARM", {}, 5, "base64"});
    cloud->raiseAlarm({kGarden, 0, "DEVICE_ALARM", {}, 5, "none"});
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
    EXPECT_EQ(filter->footer()->state(), MJRefreshStateIdle);
    filter->getMessageData();
    settle();
    ASSERT_EQ(filter->dataSource().size(), 19u) << "the device alarm is not a clip";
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
    for (size_t i = 0; i < filter->dataSource().size(); ++i)
        filter->didSelectRowAtIndexPath(*filter->tableview(), NSIndexPath::indexPathForRow(NSInteger(i), 0));
    EXPECT_FALSE(filter->selectBtn()->isSelected());
    filter->selectAction();
    filter->selectAction();

    // Two ticked, the alert's cancel deletes nothing, its submit deletes those two.
    filter->didSelectRowAtIndexPath(*filter->tableview(), NSIndexPath::indexPathForRow(0, 0));
    filter->didSelectRowAtIndexPath(*filter->tableview(), NSIndexPath::indexPathForRow(11, 0));
    savePicture("alarm-video-batch.png");
    const int64_t a = filter->dataSource()[0]->ID, b = filter->dataSource()[11]->ID;
    filter->deleteAction();
    tapAlertButton(0);
    settle();
    EXPECT_EQ(sentTo("/v1/uac/alarm_msg/delete"), 0u);
    auto center = NSNotificationCenter::defaultCenter();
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

TEST_F(AlarmFilterPageTest, NoMessagesShowTheEmptyStateAndAnEmptyListIsNeverSent) {
    openFilter();
    EXPECT_TRUE(filter->dataSource().empty());
    EXPECT_FALSE(filter->emptyState()->isHidden());
    EXPECT_EQ(filter->footer()->state(), MJRefreshStateNoMoreData);
    filter->clearAllMsgActionWithIds({});
    settle();
    EXPECT_EQ(sentTo("/v1/uac/alarm_msg/delete"), 0u);
    // Cancel closes the page without the block.
    filter->backAction();
    loop->advance(1);
    EXPECT_NE(navigation->topViewController(), filter);
    EXPECT_TRUE(order.empty());
}

TEST_F(AlarmFilterPageTest, TheVideoPagesEditButtonOpensItAndItsBlockReloadsTheList) {
    openDevice(kGarden, "0", "Garden camera");
    settle();
    cloud->reset();
    page->dateHeaderView()->localBtn()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    auto opened = std::dynamic_pointer_cast<SAMessageFilterVideoViewController>(navigation->topViewController());
    ASSERT_TRUE(opened);
    settle();
    ASSERT_TRUE(opened->filterVideoBlock);
    cloud->reset();
    opened->filterVideoBlock();
    settle();
    EXPECT_EQ(sentTo(kAlarmList), 1u);
    EXPECT_FALSE(page->isPostion);
    navigation->popViewControllerAnimated(false);
}

}  // namespace
}  // namespace NimbravaTest
