// The NVR channel list against the local service: channels of every NVR item in reply order, the header, replies
// that fail (the rows stay), cancelling every share of the NVR, and every row opening the NVR's share list.

#include <gtest/gtest.h>

#include "EmptyState/EmptyStateView.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationItem.h"
#include "share/SAShareNVRTableViewCell.h"
#include "share/SAShareNVRViewController.h"
#include "share/SASharePersonsViewController.h"
#include "share/SAShareUnits.h"
#include "app/share/mine/MySharePagesTestSupport.h"

using namespace MyShareTest;

namespace {

// Channel i gets the count i - 1, so one call gives the counts 0, 1, 2, 3 and the names prefix1 to
// prefix4. Tests can therefore work out both texts of a row from its index alone.
json fourChannels(const std::string& prefix) {
    json list = json::array();
    for (int i = 1; i <= 4; ++i) list.push_back(channel(i, prefix + std::to_string(i), i - 1));
    return list;
}

// The 6 given to each item equals the sum of its channels' counts, 0 + 1 + 2 + 3. The prefixes A
// and B differ so that a row's name tells which recorder it came from.
json twoRecorders() {
    return json::array({deviceItem("NVRA", "Shop", 6, fourChannels("A")), deviceItem("NVRB", "Depot", 6, fourChannels("B"))});
}

}  // namespace

class ShareNVRPageTest : public SharePageTest {
protected:
    // Opens a new page and stores it in page, so a test that calls this in a loop starts each case
    // with a fresh controller. The reply has to be set before the push because showing the page
    // sends the list request.
    SAShareNVRViewController::Ptr open(const std::string& firstReply) {
        answer(kMySharePath, firstReply);
        show(NSNew<SABaseViewController>());
        page = NSNew<SAShareNVRViewController>();
        // The serial goes into the request and the name into the header, so both are set before
        // the push brings the page up.
        page->devideSn = "NVRA";
        page->deviceName = "Shop";
        navigation->pushViewController(page, false);
        window->layoutIfNeeded();
        // EXPECT and not ASSERT: a failed ASSERT does a bare return, which does not compile in a
        // function that returns a value.
        EXPECT_TRUE(idle());
        settle();
        return page;
    }
    // Dereferences page, which is null until open() has run.
    UITableView& table() { return *page->myTableView(); }
    std::vector<std::string> channelNames() const {
        std::vector<std::string> names;
        for (const auto& model : page->dataSource()) names.push_back(model->channelName);
        return names;
    }
    // Taps the page's button and answers the alert: 0 backs out, 1 confirms. A test that confirms
    // must set the service's answer first. A failed ASSERT leaves this helper but not the test
    // that called it.
    void cancelAll(NSInteger button) {
        page->cancelButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
        settle();
        ASSERT_TRUE(shownAlert());
        pressAlert(button);
        ASSERT_TRUE(idle());
        settle();
    }

    SAShareNVRViewController::Ptr page;
};

TEST_F(ShareNVRPageTest, EveryChannelOfEveryItemIsARowInReplyOrder) {
    open(ok(twoRecorders()));
    ASSERT_EQ(sentCount(kMySharePath), 1u);
    EXPECT_EQ(sent(kMySharePath).front()["deviceSn"].stringValue(), "NVRA");
    EXPECT_EQ(page->title(), localized("tvm_device_share"));
    EXPECT_EQ(channelNames(), (std::vector<std::string>{"A1", "A2", "A3", "A4", "B1", "B2", "B3", "B4"}));
    ASSERT_EQ(table().numberOfRowsInSection(0), 8);
    EXPECT_TRUE(page->emptyState()->isHidden());
    // Index 5 is the sixth row: four rows of NVRA, then B1 and B2. B2 is channel 2 with the count
    // 2 - 1 = 1, and it carries the serial of its own item, not the one the page was opened with.
    EXPECT_EQ(page->dataSource()[5]->deviceSn, "NVRB");
    EXPECT_EQ(page->dataSource()[5]->channelId, 2);
    EXPECT_EQ(page->dataSource()[5]->shareCount, 1);
    for (NSInteger row = 0; row < 8; ++row) {
        const NSIndexPath path = NSIndexPath::indexPathForRow(row, 0);
        auto cell = std::dynamic_pointer_cast<SAShareNVRTableViewCell>(page->cellForRowAtIndexPath(table(), path));
        ASSERT_TRUE(cell);
        // The cell is asked from the controller directly and not laid out by the table, so it
        // needs its row's size by hand before the frames of its labels are read.
        cell->setFrame(CGRectMake(0, 0, table().bounds().size.width, page->heightForRowAtIndexPath(table(), path)));
        cell->layoutIfNeeded();
        EXPECT_FALSE(cell->lineView()->isHidden()) << "every row has its line";
        // The counts run 0 to 3 within each recorder and then start again: row 6 is B3, and 6 % 4
        // = 2.
        EXPECT_EQ(cell->accountLabel()->text(), NSString::stringWithFormat(localized("tvm_shared_number"), int(row % 4)));
        EXPECT_EQ(cell->nameLabel()->frame(), CGRectMake(u(30), u(26), u(176), u(44)));
        EXPECT_DOUBLE_EQ(page->heightForRowAtIndexPath(table(), path), u(96));
    }
    EXPECT_DOUBLE_EQ(page->heightForHeaderInSection(table(), 0), u(136));
    auto header = page->viewForHeaderInSection(table(), 0);
    auto labels = UIViewFinder::viewsOfClass<UILabel>(header);
    ASSERT_EQ(labels.size(), 1u);
    // One name stands over the rows of both recorders: the deviceName the page was opened with.
    EXPECT_EQ(labels.front()->text(), "Shop");
    EXPECT_TRUE(navigation->topViewController()->navigationItem()->rightBarButtonItem());
    picture("nvr_share_channels.png");
}

// Each of these replies succeeds, so the page must read it as having no channels: the empty state
// shows and no error stays up. Null data belongs here, while data that is a text counts as a
// failed reply in the next test.
TEST_F(ShareNVRPageTest, ItemsWithoutChannelsAddNoRows) {
    const std::pair<const char*, json> cases[] = {
        {"no list", json::array({deviceItem("NVRA", "Shop", 0)})},
        {"empty list", json::array({deviceItem("NVRA", "Shop", 0, json::array())})},
        {"list a text", json::array({{{"deviceSn", "NVRA"}, {"channelList", "1,2"}}})},
        {"channels not objects", json::array({deviceItem("NVRA", "Shop", 0, json::array({1, "two", nullptr}))})},
        {"null data", nullptr},
    };
    for (const auto& [name, data] : cases) {
        SCOPED_TRACE(name);
        cloud().reset();
        open(ok(data));
        EXPECT_TRUE(page->dataSource().empty());
        EXPECT_FALSE(page->emptyState()->isHidden());
        EXPECT_FALSE(SVProgressHUD::isVisible());
    }
    picture("nvr_share_empty.png");
    // A channel without a count shows 0.
    cloud().reset();
    open(ok(json::array({deviceItem("NVRA", "Shop", 0, json::array({channel(1, "Gate", nullptr)}))})));
    ASSERT_EQ(page->dataSource().size(), 1u);
    EXPECT_EQ(page->dataSource()[0]->shareCount, 0);
}

// Each case first fills eight rows and then lets the same page ask again, because a failure on a
// page that was already empty would prove nothing about keeping rows.
TEST_F(ShareNVRPageTest, AFailedListReplyKeepsTheRowsShown) {
    const std::pair<const char*, std::string> cases[] = {
        {"refused", codeReply(3007)},
        {"no code", json{{"data", twoRecorders()}}.dump()},
        {"not JSON", "<html>busy</html>"},
        {"data a text", ok("channels")},
    };
    for (const auto& [name, body] : cases) {
        SCOPED_TRACE(name);
        cloud().reset();
        open(ok(twoRecorders()));
        answer(kMySharePath, body);
        page->getData();
        ASSERT_TRUE(idle());
        settle();
        EXPECT_EQ(page->dataSource().size(), 8u) << "an error does not read as no channels";
        EXPECT_TRUE(page->emptyState()->isHidden());
        EXPECT_FALSE(spinnerShows());
        clearHud();
    }
    cloud().reset();
    open(ok(twoRecorders()));
    // A lost reply has no body that answer() could carry, so it is forced on the path instead.
    cloud().force(dropped(kMySharePath));
    page->getData();
    ASSERT_TRUE(idle());
    settle();
    EXPECT_EQ(page->dataSource().size(), 8u);
    EXPECT_FALSE(spinnerShows());
}

TEST_F(ShareNVRPageTest, CancellingEveryShareEmptiesTheListWithoutAskingAgain) {
    open(ok(twoRecorders()));
    cancelAll(0);
    EXPECT_EQ(sentCount(kCancelPath), 0u) << "cancel sends nothing";
    // Set after the first alert was dismissed, so this answer serves the confirmed cancel below.
    answer(kCancelPath, ok(nullptr));
    // The steps of cancelAll() are written out here so that the picture can be taken while the
    // alert is up.
    page->cancelButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    settle();
    ASSERT_TRUE(shownAlert());
    picture("nvr_share_cancel_alert.png");
    pressAlert(1);
    ASSERT_TRUE(idle());
    settle();
    ASSERT_EQ(sentCount(kCancelPath), 1u);
    const PlistValue list = sent(kCancelPath).front()["deviceList"];
    ASSERT_EQ(list.count(), 1u);
    EXPECT_EQ(list[0]["deviceSn"].stringValue(), "NVRA");
    // The one entry holds nothing but the serial: no channel ids are sent, which makes this a
    // cancel for the whole recorder and not for single channels.
    EXPECT_EQ(list[0].count(), 1u);
    EXPECT_TRUE(page->dataSource().empty());
    EXPECT_FALSE(page->emptyState()->isHidden());
    EXPECT_EQ(hudText(), localized("tvm_delete_share_success"));
    // Still the one request from opening: the page empties its rows itself after the cancel
    // succeeds.
    EXPECT_EQ(sentCount(kMySharePath), 1u);
    clearHud();
    // Refused or failed: the failure text, the rows kept.
    for (const bool refuse : {true, false}) {
        SCOPED_TRACE(refuse);
        cloud().reset();
        // The successful cancel above emptied the former page, so each failure needs a newly
        // filled one.
        open(ok(twoRecorders()));
        if (refuse)
            answer(kCancelPath, codeReply(1001));
        else
            cloud().force(dropped(kCancelPath));
        cancelAll(1);
        EXPECT_EQ(hudText(), localized("tvm_delete_share_fail"));
        EXPECT_EQ(page->dataSource().size(), 8u);
        clearHud();
    }
}

// Rows 0 and 3 are different channels of NVRA, yet both hand over the same serial and the
// recorder's name. The channel's own name, A1 or A4, is not passed on.
TEST_F(ShareNVRPageTest, EveryRowOpensTheShareListOfTheWholeRecorder) {
    open(ok(twoRecorders()));
    for (NSInteger row : {0, 3}) {
        SCOPED_TRACE(row);
        page->didSelectRowAtIndexPath(table(), NSIndexPath::indexPathForRow(row, 0));
        settle();
        auto persons = std::dynamic_pointer_cast<SASharePersonsViewController>(navigation->topViewController());
        ASSERT_TRUE(persons);
        EXPECT_EQ(persons->devideSn, "NVRA");
        EXPECT_EQ(persons->deviceName, "Shop");
        EXPECT_EQ(persons->accessProtocol, "PUBLICCLOUD");
        ASSERT_TRUE(idle());
        navigation->popToViewController(page, false);
        settle();
    }
    EXPECT_EQ(sentCount(kMySharePath), 1u) << "coming back does not reload";
}
