// The my-shares page against the local service: the segment its opener chose, the rows of both segments, replies
// that change nothing, a reply that comes back after the segment changed, a push for the page on screen,
// accepting and ignoring offers, the swipe to remove, and where a tapped row leads.

#include <gtest/gtest.h>

#include <variant>

#include "EmptyState/EmptyStateView.h"
#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UIScreen.h"
#include "network/devicelink/SAPreConnect.h"
#include "share/SAMyShareTableViewCell.h"
#include "share/SAMyShareViewController.h"
#include "share/SAShareAllowViewController.h"
#include "share/SAShareMeTableViewCell.h"
#include "share/SAShareNVRViewController.h"
#include "share/SASharePersonsViewController.h"
#include "share/SAShareUnits.h"
#include "app/share/mine/MySharePagesTestSupport.h"

using namespace MyShareTest;

namespace {

// The share counts 1, 2, 3 equal the section number plus one. DEV2 has no name, to show the
// fall-back to the serial, and NVR1 carries a channel list, which sends its row to another page
// than the cameras.
json threeDevices() {
    return json::array({deviceItem("DEV1", "Porch", 1), deviceItem("DEV2", "", 2),
                        deviceItem("NVR1", "Shop", 3, json::array({channel(1, "Gate", 1)}))});
}

// One share of each state the page knows, then one it does not.
json everyState() {
    // Row n holds share S(n+1), so row 3 is S4. S2 has a five-digit account and the others the
    // default eleven digits, which covers both forms of the account label.
    return json::array({shareItem("S1", "INIT"), shareItem("S2", "ACCEPT", "12345", "Bo"), shareItem("S3", "IGNORE"),
                        shareItem("S4", "SHARE_CANCEL"), shareItem("S5", "SHARED_CANCEL"), shareItem("S6", "AUTO_CANCEL"),
                        shareItem("S7", "LATER_STATE")});
}

}  // namespace

class MySharePageTest : public SharePageTest {
protected:
    // The page pushed over a root page as its opener pushes it, the first reply of its segment in.
    SAMyShareViewController::Ptr open(bool isPush, const std::string& firstReply) {
        // Queued before the push, because showing the page sends the request at once; a reply
        // forced later could miss it.
        answer(isPush ? kShareToMePath : kMySharePath, firstReply);
        show(NSNew<SABaseViewController>());
        page = NSNew<SAMyShareViewController>();
        page->setIsPush(isPush);
        navigation->pushViewController(page, isPush);
        window->layoutIfNeeded();
        EXPECT_TRUE(idle());
        settle();
        return page;
    }
    UITableView& table() { return *page->myTableView(); }
    // The cell the page makes for the row, laid out at its row's size.
    template <class Cell> std::shared_ptr<Cell> cell(NSInteger section, NSInteger row) {
        const NSIndexPath path = NSIndexPath::indexPathForRow(row, section);
        // Asks the page and not the table, so rows outside the visible area can be checked as
        // well. The result is null when the page made a cell of another class.
        auto made = std::dynamic_pointer_cast<Cell>(page->cellForRowAtIndexPath(table(), path));
        if (!made) return made;
        made->setFrame(CGRectMake(0, 0, table().bounds().size.width, page->heightForRowAtIndexPath(table(), path)));
        made->layoutIfNeeded();
        return made;
    }
    // dataSource can hold two kinds of entry: a share is one row of section 0, a vector of devices
    // is a whole section. Counting each kind apart shows whether entries of one segment slipped
    // into the other.
    size_t shareRows() const {
        size_t count = 0;
        for (const auto& entry : page->dataSource()) count += std::holds_alternative<SAShareMeModel::Ptr>(entry);
        return count;
    }
    size_t deviceSections() const {
        size_t count = 0;
        for (const auto& entry : page->dataSource()) count += std::holds_alternative<std::vector<SAMyShareModel::Ptr>>(entry);
        return count;
    }
    // Does not settle, so a test can look at what the tap changed at once, before a reply is in.
    void tapSegment(NSInteger index) {
        page->segmentButton(index)->sendActionsForControlEvents(UIControlEventTouchUpInside);
    }
    void select(NSInteger section, NSInteger row) {
        page->didSelectRowAtIndexPath(table(), NSIndexPath::indexPathForRow(row, section));
        settle();
    }

    SAMyShareViewController::Ptr page;
};

TEST_F(MySharePageTest, TheOpenerChoosesTheFirstSegmentAndTheIndicatorUnderIt) {
    // The indicator's centre is given as a fraction of the screen width: each segment is half of
    // it, so the middles lie at 0.25 and 0.75.
    struct Case {
        bool isPush;
        int32_t segment;
        CGFloat indicatorX;
        const char* path;
        const char* other;
    } cases[] = {{false, 0, 0.25, kMySharePath, kShareToMePath}, {true, 1, 0.75, kShareToMePath, kMySharePath}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.isPush);
        // Clears what the previous case sent, so the request counts below start from zero.
        cloud().reset();
        open(c.isPush, ok(json::array()));
        EXPECT_EQ(page->selectType(), c.segment);
        EXPECT_EQ(page->title(), localized("mine_menu_item1"));
        EXPECT_TRUE(page->segmentButton(c.segment)->isSelected());
        EXPECT_FALSE(page->segmentButton(1 - c.segment)->isSelected());
        EXPECT_EQ(page->segmentButton(0)->titleForState(UIControlStateNormal), localized("tvm_my_shared"));
        EXPECT_EQ(page->segmentButton(1)->titleForState(UIControlStateNormal), localized("tvm_shared_tome"));
        EXPECT_EQ(page->segmentButton(1)->tag(), 101);
        const CGFloat width = page->view()->bounds().size.width;
        EXPECT_EQ(page->segmentButton(1)->frame(), CGRectMake(width / 2, 0, width / 2, u(88)));
        EXPECT_DOUBLE_EQ(page->slideView()->center().x, lvScreenWidth() * c.indicatorX);
        EXPECT_DOUBLE_EQ(page->slideView()->center().y, u(90) - u(4));
        // The table starts where the 88-unit segment bar ends and stops above the safe area at the
        // bottom.
        EXPECT_DOUBLE_EQ(page->myTableView()->frame().origin.y, u(88));
        EXPECT_DOUBLE_EQ(CGRectGetMaxY(page->myTableView()->frame()),
                         page->view()->bounds().size.height - lvTabbarSafeBottomMargin());
        EXPECT_EQ(sentCount(c.path), 1u);
        EXPECT_EQ(sent(c.path).front().count(), 0u) << "an empty body";
        EXPECT_EQ(sentCount(c.other), 0u);
        EXPECT_FALSE(page->emptyState()->isHidden()) << "no rows: the empty state";
        EXPECT_FALSE(SVProgressHUD::isVisible());
        EXPECT_TRUE(page->shouldAutorotate());
        EXPECT_EQ(page->supportedInterfaceOrientations(), UIInterfaceOrientationMaskPortrait);
        picture(c.isPush ? "my_shares_empty_shared_to_me.png" : "my_shares_empty_mine.png");
    }
}

TEST_F(MySharePageTest, EveryDeviceIsASectionOfOneRowAndOnlyTheLastHasNoLine) {
    open(false, ok(threeDevices()));
    ASSERT_EQ(table().numberOfSections(), 3);
    EXPECT_EQ(deviceSections(), 3u);
    EXPECT_TRUE(page->emptyState()->isHidden());
    const char* names[] = {"Porch", "DEV2", "Shop"};
    for (NSInteger section = 0; section < 3; ++section) {
        SCOPED_TRACE(section);
        EXPECT_EQ(table().numberOfRowsInSection(section), 1);
        auto row = cell<SAMyShareTableViewCell>(section, 0);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->nameLabel()->text(), names[section]);
        EXPECT_EQ(row->accountLabel()->text(), NSString::stringWithFormat(localized("tvm_shared_number"), int(section + 1)));
        EXPECT_EQ(row->lineView()->isHidden(), section == 2);
        EXPECT_DOUBLE_EQ(page->heightForRowAtIndexPath(table(), NSIndexPath::indexPathForRow(0, section)), u(96));
        EXPECT_EQ(row->selectionStyle(), UITableViewCellSelectionStyleNone);
        // 18 + 60 + 18 units fill the row height of 96, so the picture is centred.
        EXPECT_EQ(row->headImageView()->frame(), CGRectMake(u(30), u(18), u(60), u(60)));
        EXPECT_FALSE(page->canEditRowAtIndexPath(table(), NSIndexPath::indexPathForRow(0, section)));
    }
    // Each device is its own section, so a header of visible height would put gaps between rows
    // that should read as one list.
    EXPECT_LT(page->heightForHeaderInSection(table(), 1), 0.001);
    picture("my_shares_devices.png");
}

TEST_F(MySharePageTest, SharedToMeRowsFollowTheirStates) {
    open(true, ok(everyState()));
    ASSERT_EQ(table().numberOfSections(), 1);
    ASSERT_EQ(table().numberOfRowsInSection(0), 7);
    EXPECT_EQ(shareRows(), 7u);
    ASSERT_EQ(page->shareToMeMuArray().size(), 7u);
    EXPECT_EQ(page->shareToMeMuArray()[3]["shareNumber"].stringValue(), "S4") << "raw items in reply order";
    for (NSInteger row = 0; row < 7; ++row) {
        SCOPED_TRACE(row);
        auto shown = cell<SAShareMeTableViewCell>(0, row);
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->model()->shareNumber, "S" + std::to_string(row + 1));
        EXPECT_EQ(shown->lineView()->isHidden(), row == 6);
        EXPECT_EQ(shown->shareMeClickDelegate(), std::static_pointer_cast<ShareMeClickDelegate>(page));
        // Row 0 is S1, the INIT share, the one offer that can still be answered.
        EXPECT_EQ(shown->sureButton()->isHidden(), row != 0);
        EXPECT_DOUBLE_EQ(page->heightForRowAtIndexPath(table(), NSIndexPath::indexPathForRow(row, 0)), u(192));
    }
    auto offer = cell<SAShareMeTableViewCell>(0, 0);
    const CGFloat width = table().bounds().size.width;
    // In units, the button is 120 wide from width - 150, which leaves a margin of 30 at the right.
    // The cancel button ends at width - 290 + 120 = width - 170, 20 before it. Both are centred in
    // the row: 68 + 28 is half of 192.
    EXPECT_EQ(offer->sureButton()->frame(), CGRectMake(width - u(150), u(68), u(120), u(56)));
    EXPECT_EQ(offer->cancelButton()->frame(), CGRectMake(width - u(290), u(68), u(120), u(56)));
    // The label joins the nickname and the last five characters of the account: "13800138000" ends
    // in "38000", and "12345" is shown whole.
    EXPECT_EQ(offer->accountLabel()->text(), "Ann-38000");
    EXPECT_EQ(cell<SAShareMeTableViewCell>(0, 1)->accountLabel()->text(), "Bo-12345");
    auto accepted = cell<SAShareMeTableViewCell>(0, 1);
    // Without buttons beside it, the state text keeps the same right margin of 30 that the accept
    // button has.
    EXPECT_DOUBLE_EQ(CGRectGetMaxX(accepted->stateLabel()->frame()), width - u(30));
    EXPECT_EQ(accepted->timeLabel()->text(), SAShareMeTableViewCell::getTimeFromTimestamp(kShareTime));
    EXPECT_TRUE(cell<SAShareMeTableViewCell>(0, 6)->stateLabel()->isHidden()) << "an unknown state shows nothing";
    picture("my_shares_shared_to_me_states.png");
}

TEST_F(MySharePageTest, RepliesThatChangeNothingKeepTheRows) {
    // Each body fails at another point: the code, null data, data of the wrong type, a missing
    // code beside valid data, and text that does not parse. The fourth would fill the list if the
    // page looked at `data` alone.
    const std::pair<const char*, std::string> cases[] = {
        {"refused", codeReply(3007)},
        {"null data", ok(nullptr)},
        {"data a text", ok("shares")},
        {"no code", json{{"data", everyState()}}.dump()},
        {"not JSON", "<html>busy</html>"},
    };
    for (const bool isPush : {false, true}) {
        const char* path = isPush ? kShareToMePath : kMySharePath;
        for (const auto& [name, body] : cases) {
            SCOPED_TRACE(std::string(name) + (isPush ? " shared to me" : " my shares"));
            cloud().reset();
            open(isPush, ok(isPush ? everyState() : threeDevices()));
            const size_t rows = page->dataSource().size();
            // There are 7 shares or 3 devices. The check against zero matters, since a list that
            // was empty from the start would prove nothing by staying the same size.
            ASSERT_GT(rows, 0u);
            answer(path, body);
            // Appearing again reloads the segment without emptying it, unlike a tap on a segment,
            // so rows that remain show that the reply was not applied.
            page->viewWillAppear(false);
            ASSERT_TRUE(idle());
            settle();
            EXPECT_EQ(page->dataSource().size(), rows);
            EXPECT_EQ(page->shareToMeMuArray().size(), isPush ? rows : 0u);
            EXPECT_FALSE(spinnerShows());
            EXPECT_TRUE(page->emptyState()->isHidden());
            // A text left on the HUD would carry over into the next case.
            clearHud();
        }
        // A failed transport changes nothing either; the client shows its own message.
        cloud().reset();
        open(isPush, ok(isPush ? everyState() : threeDevices()));
        const size_t rows = page->dataSource().size();
        cloud().force(dropped(path));
        page->viewWillAppear(false);
        ASSERT_TRUE(idle());
        settle();
        EXPECT_EQ(page->dataSource().size(), rows);
        EXPECT_FALSE(spinnerShows());
        clearHud();
    }
    // After a switch a refused reply leaves the list empty: the switch emptied it.
    cloud().reset();
    open(false, ok(threeDevices()));
    // The first list came in normally; the reply after the switch is the refused one, so there are
    // no old rows to fall back on.
    answer(kShareToMePath, codeReply(3007));
    tapSegment(1);
    ASSERT_TRUE(idle());
    settle();
    EXPECT_TRUE(page->dataSource().empty());
    EXPECT_FALSE(page->emptyState()->isHidden());
}

TEST_F(MySharePageTest, AReplyForTheSegmentLeftBehindIsDropped) {
    struct Case {
        bool isPush;
        NSInteger tapped;
        const char* slowPath;
        const char* fastPath;
    } cases[] = {{false, 1, kMySharePath, kShareToMePath}, {true, 0, kShareToMePath, kMySharePath}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.isPush);
        cloud().reset();
        // The steps of open() are written out here, because open() waits until the clients are
        // idle, and by then the late reply would have arrived.
        show(NSNew<SABaseViewController>());
        // The first segment's list comes late, after the other segment was chosen and has answered.
        answer(c.slowPath, ok(c.isPush ? everyState() : threeDevices()), 1, 400);
        answer(c.fastPath, ok(c.isPush ? threeDevices() : everyState()));
        page = NSNew<SAMyShareViewController>();
        page->setIsPush(c.isPush);
        navigation->pushViewController(page, false);
        window->layoutIfNeeded();
        ASSERT_TRUE(page->segmentButton(c.tapped));
        // The other segment has not been asked yet, so its one request below comes from the tap.
        ASSERT_EQ(sentCount(c.fastPath), 0u);
        tapSegment(c.tapped);
        // Both requests must be out before idle() is worth asking. It then waits for the late
        // reply too, and only after that do the rows prove that the reply was dropped.
        ASSERT_TRUE(waitFor([&] { return sentCount(c.slowPath) == 1 && sentCount(c.fastPath) == 1; }, 20));
        ASSERT_TRUE(idle());
        settle();
        EXPECT_EQ(page->selectType(), int32_t(c.tapped));
        if (c.tapped == 1) {
            EXPECT_EQ(shareRows(), 7u);
            EXPECT_EQ(deviceSections(), 0u) << "no device section among the share rows";
            EXPECT_EQ(table().numberOfRowsInSection(0), 7);
        } else {
            EXPECT_EQ(deviceSections(), 3u);
            EXPECT_EQ(shareRows(), 0u) << "no share row among the device sections";
            // The raw items are kept beside dataSource, so a late shared-to-me reply could fill
            // them even with the sections intact.
            EXPECT_TRUE(page->shareToMeMuArray().empty());
            EXPECT_EQ(table().numberOfSections(), 3);
        }
        EXPECT_FALSE(SVProgressHUD::isVisible());
    }
}

TEST_F(MySharePageTest, APushForThePageOnScreenSwitchesToSharedToMe) {
    open(false, ok(threeDevices()));
    answer(kShareToMePath, ok(everyState()));
    page->receivePushMessage();
    // Checked before any wait, so these lines see the state the call itself leaves: list empty,
    // spinner up, segment already changed.
    EXPECT_TRUE(page->dataSource().empty()) << "the switch empties the list first";
    EXPECT_TRUE(spinnerShows());
    EXPECT_EQ(page->selectType(), 1);
    ASSERT_TRUE(idle());
    settle();
    EXPECT_EQ(shareRows(), 7u);
    EXPECT_TRUE(page->segmentButton(1)->isSelected());
    EXPECT_FALSE(page->segmentButton(0)->isSelected());
    EXPECT_DOUBLE_EQ(page->slideView()->center().x, CGRectGetMidX(page->segmentButton(1)->frame()));
    // Still the root and this page: the push message reuses the page on screen and does not open a
    // second one.
    EXPECT_EQ(navigation->viewControllers().size(), 2u);
    // The same segment tapped again empties and reloads it.
    answer(kShareToMePath, ok(json::array({shareItem("S9", "ACCEPT")})));
    tapSegment(1);
    EXPECT_TRUE(page->dataSource().empty());
    ASSERT_TRUE(idle());
    settle();
    EXPECT_EQ(shareRows(), 1u);
    // One request comes from the push message and one from the tap, so a tap on the segment
    // already chosen is not ignored.
    EXPECT_EQ(sentCount(kShareToMePath), 2u);
}

TEST_F(MySharePageTest, AcceptAndIgnoreSendTheRowsShareAndReload) {
    struct Case {
        bool accept;
        const char* status;
    } cases[] = {{true, "ACCEPT"}, {false, "IGNORE"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        cloud().reset();
        // The offer sits in row 1 behind an accepted share, so taking the wrong row would send S0
        // instead of S1.
        open(true, ok(json::array({shareItem("S0", "ACCEPT"), shareItem("S1", "INIT")})));
        // Two replies on two paths: the status update, then the list asked for again, in which the
        // service reports the new state.
        answer(kStatusPath, ok(nullptr));
        answer(kShareToMePath, ok(json::array({shareItem("S0", "ACCEPT"), shareItem("S1", c.status)})));
        // Created after open(), so it records just what the answer to the offer posts.
        Posted posted({"SANotificationAddDeviceComplete", "SANotificationMessageChangedPersonal"});
        auto offer = cell<SAShareMeTableViewCell>(0, 1);
        (c.accept ? offer->sureButton() : offer->cancelButton())->sendActionsForControlEvents(UIControlEventTouchUpInside);
        EXPECT_TRUE(spinnerShows());
        ASSERT_TRUE(waitFor([&] { return sentCount(kShareToMePath) == 2; }, 20));
        ASSERT_TRUE(idle());
        settle();
        ASSERT_EQ(sentCount(kStatusPath), 1u);
        const PlistValue body = sent(kStatusPath).front();
        EXPECT_EQ(body["shareNumber"].stringValue(), "S1");
        EXPECT_EQ(body["shareStatus"].stringValue(), c.status);
        EXPECT_EQ(posted.names(), (std::vector<std::string>{"SANotificationAddDeviceComplete",
                                                            "SANotificationMessageChangedPersonal"}));
        auto shown = std::get<SAShareMeModel::Ptr>(page->dataSource()[1]);
        EXPECT_EQ(shown->shareStatus, c.status) << "the new state comes from the service";
        EXPECT_FALSE(SVProgressHUD::isVisible());
    }
    // A refusal or a failed transport: the error text, the list as it was, nothing posted.
    for (const bool refuse : {true, false}) {
        SCOPED_TRACE(refuse ? "refused" : "dropped");
        cloud().reset();
        open(true, ok(json::array({shareItem("S1", "INIT")})));
        if (refuse)
            answer(kStatusPath, codeReply(1001));
        else
            cloud().force(dropped(kStatusPath));
        Posted posted({"SANotificationAddDeviceComplete", "SANotificationMessageChangedPersonal"});
        // Goes straight to the page's delegate method with the row's path, past the buttons of the
        // cell.
        page->shareMeClickDelegateCallBackStatus(1, NSIndexPath::indexPathForRow(0, 0));
        ASSERT_TRUE(idle());
        settle();
        EXPECT_EQ(hudText(), localized("tvm_operation_fail"));
        EXPECT_TRUE(posted.names().empty());
        EXPECT_EQ(sentCount(kShareToMePath), 1u) << "not asked again";
        EXPECT_EQ(std::get<SAShareMeModel::Ptr>(page->dataSource()[0])->shareStatus, "INIT");
        clearHud();
    }
}

TEST_F(MySharePageTest, SwipesRemoveEveryShareButAnOpenOffer) {
    open(true, ok(everyState()));
    // A pending offer: no button, the hint.
    EXPECT_TRUE(swipeTitles(page->myTableView(), NSIndexPath::indexPathForRow(0, 0)).empty());
    EXPECT_EQ(hudText(), localized("tvm_config_share_info"));
    clearHud();
    // An accepted share is "removed"; the ignored and cancelled ones listed here are "deleted",
    // with another button title and question.
    struct Case {
        NSInteger row;
        const char* button;
        const char* question;
    } cases[] = {{1, "tvm_remove_share", "tvm_remove_share_sure"}, {2, "tvm_delete_share", "tvm_delete_share_message"},
                 {3, "tvm_delete_share", "tvm_delete_share_message"}, {5, "tvm_delete_share", "tvm_delete_share_message"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        const NSIndexPath path = NSIndexPath::indexPathForRow(c.row, 0);
        EXPECT_EQ(swipeTitles(page->myTableView(), path), std::vector<std::string>{localized(c.button)});
        if (c.row == 1) picture("my_shares_swipe_remove.png");
        if (c.row == 2) picture("my_shares_swipe_delete.png");
        tapSwipeButton(page->myTableView());
        ASSERT_TRUE(shownAlert());
        if (c.row == 1) picture("my_shares_remove_alert.png");
        pressAlert(0);
        EXPECT_EQ(sentCount(kStatusPath), 0u) << "cancel sends nothing";
        // Closes the row, as tapSwipeButton needs the table to hold a single swipe button when the
        // next one opens.
        page->myTableView()->hideSwipeActions();
    }
    // "tvm_sure" ends the accepted share whatever its state: SHARED_CANCEL, the pre-connection dropped.
    SAPreConnect::preconnectDic()["SHRS2"] = "{}";
    answer(kStatusPath, ok(nullptr));
    // One share instead of seven, so the count of 1 below can come only from the reload.
    answer(kShareToMePath, ok(json::array({shareItem("S1", "INIT")})));
    Posted posted({"SANotificationAddDeviceComplete", "SANotificationMessageChangedPersonal"});
    swipeTitles(page->myTableView(), NSIndexPath::indexPathForRow(1, 0));
    tapSwipeButton(page->myTableView());
    pressAlert(1);
    ASSERT_TRUE(waitFor([&] { return sentCount(kShareToMePath) == 2; }, 20));
    ASSERT_TRUE(idle());
    const PlistValue body = sent(kStatusPath).back();
    EXPECT_EQ(body["shareNumber"].stringValue(), "S2");
    EXPECT_EQ(body["shareStatus"].stringValue(), "SHARED_CANCEL");
    // Unlike accepting or ignoring, a removal posts no SANotificationMessageChangedPersonal,
    // though both names are watched.
    EXPECT_EQ(posted.names(), std::vector<std::string>{"SANotificationAddDeviceComplete"});
    EXPECT_FALSE(SAPreConnect::preconnectDic().count("SHRS2"));
    settle();
    EXPECT_EQ(shareRows(), 1u);
    clearHud();
    // Refused: the error text and the list unchanged.
    cloud().reset();
    open(true, ok(everyState()));
    answer(kStatusPath, codeReply(1001));
    swipeTitles(page->myTableView(), NSIndexPath::indexPathForRow(2, 0));
    tapSwipeButton(page->myTableView());
    pressAlert(1);
    ASSERT_TRUE(idle());
    settle();
    EXPECT_EQ(hudText(), localized("tvm_operation_fail"));
    EXPECT_EQ(shareRows(), 7u);
    // Counted from the reset above: the request of open() and no reload.
    EXPECT_EQ(sentCount(kShareToMePath), 1u);
}

TEST_F(MySharePageTest, RowsOpenTheShareListThePermissionsOrNothing) {
    open(false, ok(threeDevices()));
    select(0, 0);
    auto persons = std::dynamic_pointer_cast<SASharePersonsViewController>(navigation->topViewController());
    ASSERT_TRUE(persons);
    EXPECT_EQ(persons->devideSn, "DEV1");
    EXPECT_EQ(persons->deviceName, "Porch");
    EXPECT_EQ(persons->accessProtocol, "PUBLICCLOUD");
    ASSERT_TRUE(idle());
    // Coming back reloads the segment without emptying it.
    answer(kMySharePath, ok(threeDevices()));
    navigation->popToViewController(page, false);
    ASSERT_TRUE(idle());
    settle();
    EXPECT_EQ(sentCount(kMySharePath), 2u);
    EXPECT_EQ(deviceSections(), 3u);
    // An NVR's row lists its channels.
    select(2, 0);
    auto channels = std::dynamic_pointer_cast<SAShareNVRViewController>(navigation->topViewController());
    ASSERT_TRUE(channels);
    EXPECT_EQ(channels->devideSn, "NVR1");
    EXPECT_EQ(channels->deviceName, "Shop");
    // Lets requests of the channel page finish before the reset, so that they do not count or take
    // a reply in the next part.
    ASSERT_TRUE(idle());

    cloud().reset();
    // S2 is the one share with the REDERIRE1 protocol; S3 keeps the default PUBLICCLOUD, so
    // isCloudDevice is seen with both values below.
    open(true, ok(json::array({shareItem("S1", "INIT"), shareItem("S2", "ACCEPT", "1", "A", "REDERIRE1"),
                               shareItem("S3", "IGNORE")})));
    select(0, 0);
    EXPECT_EQ(navigation->topViewController(), page) << "a pending offer opens nothing";
    struct Case {
        NSInteger row;
        bool cloudDevice;
    } cases[] = {{1, true}, {2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        select(0, c.row);
        auto allow = std::dynamic_pointer_cast<SAShareAllowViewController>(navigation->topViewController());
        ASSERT_TRUE(allow);
        EXPECT_TRUE(allow->isOnlyShow);
        EXPECT_EQ(allow->isCloudDevice, c.cloudDevice) << "only a public-cloud device is not";
        // Row 1 is share S2, so the serial is "SHRS2" and the name "Garden S2".
        EXPECT_EQ(allow->devideSn, "SHRS" + std::to_string(c.row + 1));
        EXPECT_EQ(allow->deviceName, "Garden S" + std::to_string(c.row + 1));
        EXPECT_EQ(PlistValue(allow->shareInfoDic)["shareNumber"].stringValue(), "S" + std::to_string(c.row + 1));
        EXPECT_TRUE(PlistValue(allow->shareInfoDic)["shareUserInfo"].isDictionary()) << "the raw item";
        ASSERT_TRUE(idle());
        // The reply given to open() is used up, and each return to the page asks again, so the
        // same list is queued on every pass.
        answer(kShareToMePath, ok(json::array({shareItem("S1", "INIT"), shareItem("S2", "ACCEPT", "1", "A", "REDERIRE1"),
                                               shareItem("S3", "IGNORE")})));
        navigation->popToViewController(page, false);
        ASSERT_TRUE(idle());
        settle();
    }
}

namespace {

// An opener that turns with the phone.
class TurningRoot : public SABaseViewController {
public:
    // Without both overrides the turn to landscape before the push could be refused, and the test
    // would have nothing to turn back.
    bool shouldAutorotate() const override { return true; }
    UIInterfaceOrientationMask supportedInterfaceOrientations() const override { return UIInterfaceOrientationMaskAll; }
};

UIInterfaceOrientation interfaceOrientation() { return UIWindowScene::mainScene()->interfaceOrientation(); }

}  // namespace

TEST_F(MySharePageTest, OnlyAPushedPageTurnsThePhoneToPortrait) {
    for (const bool isPush : {false, true}) {
        SCOPED_TRACE(isPush);
        cloud().reset();
        show(NSNew<TurningRoot>());
        // Landscape has to be in place before the page is pushed, since the test is about what the
        // push does to it.
        ASSERT_TRUE(UIWindowScene::rotateInterfaceIfAllowed(UIInterfaceOrientationLandscapeRight));
        answer(isPush ? kShareToMePath : kMySharePath, ok(json::array()));
        page = NSNew<SAMyShareViewController>();
        page->setIsPush(isPush);
        navigation->pushViewController(page, false);
        window->layoutIfNeeded();
        ASSERT_TRUE(idle());
        settle();
        // The page reports portrait as its one orientation in either case, yet the phone turns
        // only when isPush is set.
        EXPECT_EQ(interfaceOrientation(), isPush ? UIInterfaceOrientationPortrait : UIInterfaceOrientationLandscapeRight);
        navigation->popViewControllerAnimated(false);
        settle();
        // With the turning root on top again the phone can go back, so the next pass starts
        // upright. The check below reads the orientation itself, because after a pushed page the
        // phone may be upright already.
        UIWindowScene::rotateInterfaceIfAllowed(UIInterfaceOrientationPortrait);
        EXPECT_EQ(interfaceOrientation(), UIInterfaceOrientationPortrait);
    }
}
