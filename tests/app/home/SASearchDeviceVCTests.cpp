// The device search against the local service: the filter, the sections and their counts, the history and
// its chips, scene selection, live view, the menu button and the long presses.
#include <gtest/gtest.h>

#include "QZSPlayerSDK/QZSPlayerSDK.h"

#include "Foundation/NSNotificationCenter.h"
#include "UIKit/NSAttributedString.h"
#include "app/home/ScenePagesTestSupport.h"
#include "common/alerts/SAAlertView.h"
#include "home/search/SASearchDeviceVC.h"
#include "home/search/SASearchHistoryView.h"
#include "home/search/SASearchResultCell.h"
#include "live/SARTVideoPreviewViewController.h"
#include "network/SANotificationNames.h"
#include "settings/general/SADeviceDeleteAlertVC.h"
#include "settings/general/SADeviceDeleteVC.h"

namespace {

using namespace SceneTest;

// Drives the device search page against a local cloud and checks what its sections, cells, buttons
// and requests show. ScenePageTest signs in an account that owns one camera and one four-channel
// NVR, and the set-up here names the channels. A test changes the cloud first and then calls
// open(), which pushes a new page and waits for its device list; search() then filters that list,
// and cell() and tap() act on the rows left. In an NVR's section row 0 is the header and the
// channels start at row 1. Menu requests land in sheets through a static presenter, which has to
// be taken back after each test.
class SASearchDeviceVCTest : public ScenePageTest {
protected:
    void SetUp() override {
        // Runs first, because the requests below need the signed-in account and the recorder's
        // serial that it creates.
        ScenePageTest::SetUp();
        // Counts up with the names, so Gate is channel 0, Garden 1, Hall 2 and Stairs 3. The tests
        // rely on these pairs when they compare channel numbers.
        int channel = 0;
        for (const char* name : {"Gate", "Garden", "Hall", "Stairs"})
            EXPECT_EQ(post("/v1/udms/device/edit_qmv_channel_name",
                           PlistValue::dictionary({{"deviceSn", recorder}, {"channelId", PlistValue(channel++)},
                                                   {"channelName", name}}))["code"].longLongValue(),
                      1000);
        // The presenter belongs to the class, not to a page, so it is in place before a page
        // exists. It captures this fixture and records each request instead of showing a sheet.
        SASearchDeviceVC::setMoreSheetPresenter([this](const SASearchDeviceVC::MoreSheet& sheet) { sheets.push_back(sheet); });
    }
    void TearDown() override {
        // The stored lambda points at this fixture, so it must be gone before the fixture is
        // destroyed.
        SASearchDeviceVC::setMoreSheetPresenter(nullptr);
        // Iterates over a copy, since removing a view changes the window's own list of subviews.
        for (auto& view : std::vector<UIView::Ptr>(window->subviews()))
            if (view->tag() == SAAlertView::alertTag) view->removeFromSuperview();
        // A live page a row opened animates while on screen: take the pages off first.
        if (navigation) navigation->popToRootViewControllerAnimated(false);
        window->setRootViewController(nullptr);
        // The player's connect time-outs of windows let go before their first picture run out.
        loop->advance(QZSPlayerSDK::shareInstanceSDK()->connectTimeout() + 1);
        page.reset();
        // What the live page leaves process-wide depends on which test opened the first one: not checked here.
        _pendingAtStart = std::max(_pendingAtStart, loop->pendingCount());
        ScenePageTest::TearDown();
    }
    // Type 0 is the browsing mode, where rows open live view; type 1 is the selection mode, which
    // works on the scene and calls the block on confirm. A plain controller sits at the root, so a
    // test can tell a return to the root from staying on the page.
    void open(NSInteger type, SASceneModel::Ptr scene = nullptr, std::function<void()> block = {}) {
        show(NSNew<SABaseViewController>());
        page = NSNew<SASearchDeviceVC>();
        // Type, scene and block are set before the push, so the page already has them when it
        // comes on screen and loads.
        page->setType(type);
        page->setModel(std::move(scene));
        page->setBlock(std::move(block));
        navigation->pushViewController(page, false);
        window->layoutIfNeeded();
        loop->runUntilIdle();
        waitLoads(1);
    }
    // The count is a total over the page's life, not a number of further loads: a new page needs
    // 1, and a reload needs more than the value read before it. A load that failed counts as
    // answered too. On a time-out the assertion leaves only this helper, and the calling test goes
    // on.
    void waitLoads(int count) {
        ASSERT_TRUE(waitFor([&] { return page->loadsAnswered() >= count; }, 20));
        settle();
    }
    void search(const std::string& text) {
        page->searchField()->setText(text);
        // Called by hand, because the filter must run even though the text was set from code and
        // not typed.
        page->textChanged();
        window->layoutIfNeeded();
    }
    // "serial:channels" per section, header first.
    std::vector<std::string> listed() const {
        // Builds one line per section from the device name, a colon, each channel name followed by
        // a comma, and the online count. With Garden offline, the text "ga" gives
        // "Shop:Gate,Garden,1".
        std::vector<std::string> out;
        for (const auto& element : page->sources()) {
            std::string line = element->deviceName + ":";
            // A device that is not an NVR gets its name and the colon alone, as in "Door Cam:",
            // with no channels and no count.
            if (element->deviceType != "NVR") {
                out.push_back(line);
                continue;
            }
            for (const auto& channel : element->channelList) line += channel->channelName + ",";
            line += std::to_string(element->onlineNum);
            out.push_back(line);
        }
        return out;
    }
    SASearchResultCell::Ptr cell(NSInteger section, NSInteger row) {
        // Scrolls first, because a table view returns no cell for a row that is off screen; the
        // layout pass then creates the cell. Note that the index path takes the row before the
        // section, the reverse of this helper.
        page->tableView()->scrollToRowAtIndexPath(NSIndexPath::indexPathForRow(row, section), UITableViewScrollPositionNone, false);
        page->tableView()->layoutIfNeeded();
        return std::dynamic_pointer_cast<SASearchResultCell>(
            page->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(row, section)));
    }
    void tap(NSInteger section, NSInteger row) {
        // Calls the table's delegate directly, so the tap needs no touch event and no visible
        // cell.
        page->tableView()->tableDelegate().lock()->didSelectRowAtIndexPath(*page->tableView(),
                                                                           NSIndexPath::indexPathForRow(row, section));
        settle(1);
    }
    // Alerts are found by tag among the window's subviews, not as presented controllers. The first
    // match wins, so a test that expects a second alert has to remove the first. Returns null when
    // none is up.
    SAAlertView::Ptr shownAlert() const {
        for (const auto& view : window->subviews())
            if (view->tag() == SAAlertView::alertTag) return std::dynamic_pointer_cast<SAAlertView>(view);
        return nullptr;
    }
    SASearchDeviceVC::Ptr page;
    std::vector<SASearchDeviceVC::MoreSheet> sheets;
};

TEST_F(SASearchDeviceVCTest, TheFilterFindsNamesAndSerialsCaseFreeAndRecordersThroughTheirChannels) {
    // Set before the page opens, so that the loaded list already carries the offline state.
    cloud().setChannelOnline(recorder, 1, false);  // Garden
    open(0);
    ASSERT_EQ(page->allDevices().size(), 2u);
    struct Case {
        std::string text;
        std::vector<std::string> found;
    };
    // The serial is created in capitals, so a match on its lower-case form shows that serials are
    // compared without regard to case.
    std::string cameraSerial = NSString::lowercaseString(camera);
    const std::vector<Case> cases = {
        {"door", {"Door Cam:"}},
        {"DOOR CAM", {"Door Cam:"}},
        {cameraSerial, {"Door Cam:"}},
        {"shop", {"Shop:Gate,Garden,Hall,Stairs,3"}},
        {NSString::lowercaseString(recorder), {"Shop:Gate,Garden,Hall,Stairs,3"}},
        {"ga", {"Shop:Gate,Garden,1"}},
        {"channel", {}},                              // a camera's channel names are not searched
        {"nothing", {}},
    };
    // The cases run one after another on the same page, so they also show that each filter starts
    // from the full list: "ga" cuts the recorder to two channels right after a case that listed
    // four. A match on the recorder's own name or serial keeps all its channels.
    for (const auto& item : cases) {
        search(item.text);
        EXPECT_EQ(listed(), item.found) << item.text;
        EXPECT_EQ(page->emptyImageView()->superview() != nullptr, item.found.empty()) << item.text;
        EXPECT_FALSE(page->tableView()->isHidden()) << item.text;
    }
    search("ga");
    EXPECT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("SASearchDeviceVC_results.png")));
    // The header reads the recorder's name and the counts over the matched channels, the count in blue.
    auto header = cell(0, 0);
    ASSERT_TRUE(header);
    // One of the two matched channels is online, Gate but not Garden. Counting over the whole
    // recorder would give 3/4.
    EXPECT_EQ(header->nameLab()->text(), "Shop（1/2）");
    EXPECT_FALSE(header->directBtn()->isHidden());
    EXPECT_EQ(header->imgLeftCons(), 40);
    auto row = cell(0, 1);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->imgLeftCons(), 60);
    EXPECT_EQ(row->nameLab()->text(), "Gate");
    // Collapsing the copy hides its channel rows.
    header->directClick();
    // One row is left, the header itself.
    EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), 1);
}

TEST_F(SASearchDeviceVCTest, TheHistoryKeepsTenTextsNewestFirstAndChipsDoNotMoveThem) {
    open(0);
    // No history: the table with the no-result state.
    EXPECT_TRUE(page->historyView()->isHidden());
    EXPECT_FALSE(page->tableView()->isHidden());
    for (const char* text : {"a", "b", "a", "A"}) {
        search(text);
        page->saveSearchStatus();
    }
    // The list grows as a, then b a, then a b, then A a b. A repeated text moves to the front
    // instead of appearing twice, and case matters here, unlike in the filter.
    EXPECT_EQ(SASearchDeviceVC::storedHistory(), (std::vector<std::string>{"A", "a", "b"}));
    // Three texts are stored already, so ten more make thirteen; the limit of ten pushes out A, a
    // and b, and t0 becomes the oldest.
    for (int i = 0; i < 10; ++i) {
        search("t" + std::to_string(i));
        page->saveSearchStatus();
    }
    auto history = SASearchDeviceVC::storedHistory();
    ASSERT_EQ(history.size(), 10u);
    EXPECT_EQ(history.front(), "t9");
    EXPECT_EQ(history.back(), "t0");
    // With an empty field and a stored history, the chips take the place of the table.
    search("");
    page->saveSearchStatus();  // an empty field saves nothing
    EXPECT_EQ(SASearchDeviceVC::storedHistory().size(), 10u);
    EXPECT_FALSE(page->historyView()->isHidden());
    EXPECT_TRUE(page->tableView()->isHidden());
    ASSERT_EQ(page->historyView()->chips().size(), 10u);
    EXPECT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("SASearchDeviceVC_history.png")));
    // A chip fills the field and shows results without saving again.
    page->historyView()->chips()[9]->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(page->searchField()->text(), "t0");
    EXPECT_TRUE(page->historyView()->isHidden());
    EXPECT_FALSE(page->tableView()->isHidden());
    EXPECT_FALSE(page->clearBtn()->isHidden());
    // The last chip was the oldest text. Had the chip saved it again, t0 would now be at the
    // front.
    EXPECT_EQ(SASearchDeviceVC::storedHistory().back(), "t0");
    // Tapping a result saves the text first.
    search("door");
    // This opens live view as well, which is why the tear-down pops the navigation before it lets
    // the page go.
    tap(0, 0);
    EXPECT_EQ(SASearchDeviceVC::storedHistory().front(), "door");
}

TEST_F(SASearchDeviceVCTest, ChipsWrapIntoRowsAndALongOneIsCutToTheScreen) {
    auto view = NSAlloc<SASearchHistoryView>();
    view->initWithFrame(CGRectMake(0, 100, window->bounds().size.width, 400));
    window->addSubview(view);
    // Eighty wide letters exceed the width of a row, so the cap applies to this chip, while "one"
    // and "two" fit side by side.
    const std::string wide(80, 'W');
    view->setSources({"one", "two", wide, "three"});
    auto chips = view->chips();
    ASSERT_EQ(chips.size(), 4u);
    const CGFloat width = window->bounds().size.width;
    // The cut chip spans the screen less 30 points in all, which leaves no room beside it and
    // sends "three" to a row below.
    EXPECT_EQ(chips[2]->frame().size.width, width - 30);
    EXPECT_GT(chips[2]->frame().origin.y, chips[0]->frame().origin.y);
    EXPECT_GT(chips[3]->frame().origin.y, chips[2]->frame().origin.y);
    EXPECT_EQ(chips[1]->frame().origin.y, chips[0]->frame().origin.y);
    // The height is 40 points on a 375-point-wide screen, scaled to the actual width and rounded
    // to six decimals: a width of 414 gives 44.16.
    EXPECT_EQ(chips[0]->frame().size.height, std::round(40 * width / 375 * 1e6) / 1e6);
    // A second call replaces the chips and does not add to them.
    view->setSources({"only"});
    EXPECT_EQ(view->chips().size(), 1u);
    view->removeFromSuperview();
}

TEST_F(SASearchDeviceVCTest, ClearingTheHistoryAsksThenForgetsIt) {
    // Written straight to the defaults before the page opens, so that it starts with a history
    // without any search being run.
    NSUserDefaults::standardUserDefaults()->setObject(PlistValue::array({"kept"}), SASearchDeviceVC::kHistoryKey);
    open(0);
    EXPECT_FALSE(page->historyView()->isHidden());
    page->historyView()->deleteClick();
    settle(1);
    auto tips = std::dynamic_pointer_cast<SADeviceDeleteVC>(navigation->presentedViewController());
    ASSERT_TRUE(tips);
    // Calls the dialog's block with index 1, the accepting answer, in place of a tap on its
    // button.
    tips->block()("", 1);
    EXPECT_TRUE(SASearchDeviceVC::storedHistory().empty());
    EXPECT_TRUE(page->historyView()->isHidden());
    EXPECT_FALSE(page->tableView()->isHidden());
    EXPECT_TRUE(page->emptyImageView()->superview());
}

TEST_F(SASearchDeviceVCTest, SelectionStartsFromTheSceneCountsAndWritesTheChosenOrder) {
    auto scene = NSNew<SASceneModel>();
    // The scene starts with Garden, Stairs and the camera, in this order; the order matters for
    // the checks after the confirm.
    for (const auto& entry : {std::pair{recorder, "1"}, {recorder, "3"}, {camera, "0"}}) {
        auto channel = NSNew<SAChannelModel>();
        channel->deviceSn = entry.first;
        channel->channelId = entry.second;
        scene->devices().push_back(channel);
    }
    int called = 0;
    open(1, scene, [&] { ++called; });
    const std::string title = page->selectBtn()->titleForState(UIControlStateNormal);
    // The 3 comes from the scene's own members, before any row has been touched.
    EXPECT_EQ(title, NSString::stringWithFormat("%@(%@%zd%@)", localized("sure"), localized("home_already_select"),
                                                size_t(3), localized("count")));
    EXPECT_TRUE(page->selectBtn()->isEnabled());
    EXPECT_FALSE(page->tableView()->isHidden());
    ASSERT_EQ(page->sources().size(), 2u);  // all devices without a text
    // The NVR header has no box; its marked channels and the camera are selected.
    auto nvrSection = page->sources()[0]->deviceType == "NVR" ? 0 : 1;
    auto header = cell(nvrSection, 0);
    EXPECT_TRUE(header->selectBtn()->isHidden());
    // Row 2 is channel 1, since the header takes row 0. Channel 0, in row 1, is not in the scene
    // and stays unmarked.
    EXPECT_TRUE(cell(nvrSection, 2)->selectBtn()->isSelected());
    EXPECT_FALSE(cell(nvrSection, 1)->selectBtn()->isSelected());
    EXPECT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("SASearchDeviceVC_select.png")));
    // Marks live in the loaded objects: they survive a filter.
    search("stairs");
    ASSERT_EQ(page->sources().size(), 1u);
    EXPECT_TRUE(cell(0, 1)->selectBtn()->isSelected());
    cell(0, 1)->selectClick();  // deselect Stairs (channel 3)
    search("gate");
    cell(0, 1)->selectClick();  // select Gate (channel 0)
    search("");
    // Three at the start, less Stairs, plus Gate. The changes made under two different filters add
    // up.
    EXPECT_EQ(page->selects().size(), 3u);
    page->confirmClick();
    EXPECT_EQ(called, 1);
    ASSERT_EQ(scene->devices().size(), 3u);
    // The members that stay keep their places and a new one goes to the end: channels 1 and 3 and
    // the camera become channel 1, the camera, then channel 0.
    EXPECT_EQ(scene->devices()[0]->remoteChannel(), 1);
    EXPECT_EQ(scene->devices()[1]->deviceSn, camera);
    EXPECT_EQ(scene->devices()[2]->remoteChannel(), 0);
    EXPECT_EQ(scene->devices()[2]->deviceSn, recorder);
}

TEST_F(SASearchDeviceVCTest, AnEmptySceneStartsAtZeroAndDeselectingAllDisablesConfirm) {
    auto scene = NSNew<SASceneModel>();
    open(1, scene, [] {});
    EXPECT_FALSE(page->selectBtn()->isEnabled());
    EXPECT_NE(page->selectBtn()->titleForState(UIControlStateNormal).find("0"), std::string::npos);
    search("door");
    auto row = cell(0, 0);
    row->selectClick();
    EXPECT_TRUE(page->selectBtn()->isEnabled());
    row->selectClick();
    EXPECT_FALSE(page->selectBtn()->isEnabled());
    EXPECT_TRUE(page->selects().empty());
    // Called directly, past the disabled button, so the page itself has to cope with an empty
    // selection.
    page->confirmClick();  // nothing to write
    EXPECT_TRUE(scene->devices().empty());
    // Row taps and long presses do nothing in this mode.
    tap(0, 0);
    // The text is still "door", so this is the account's own camera, a device whose long press
    // could otherwise lead to a question.
    page->searchResultCellLongPress(page->sources()[0]);
    EXPECT_EQ(navigation->topViewController(), page);
    EXPECT_FALSE(navigation->presentedViewController());
}

TEST_F(SASearchDeviceVCTest, RowsOpenLiveViewByKind) {
    open(0);
    search("door");
    tap(0, 0);
    auto live = std::dynamic_pointer_cast<SARTVideoPreviewViewController>(navigation->topViewController());
    ASSERT_TRUE(live);
    EXPECT_EQ(live->firstConnectType, 0);
    // A camera is handed over as a single model, with no list of channels beside it.
    EXPECT_TRUE(live->channelModelArray.empty());
    EXPECT_EQ(live->channelModel->deviceSn, camera);
    EXPECT_EQ(live->channelModel->deviceName, "Door Cam");
    // Returns to the search page without animation, so that the next taps and checks act on it.
    navigation->popViewControllerAnimated(false);
    settle();
    search("hall");
    tap(0, 0);  // the header opens nothing
    EXPECT_EQ(navigation->topViewController(), page);
    tap(0, 1);
    live = std::dynamic_pointer_cast<SARTVideoPreviewViewController>(navigation->topViewController());
    ASSERT_TRUE(live);
    EXPECT_EQ(live->firstConnectType, 2);
    // The filter shows Hall alone, yet live view gets four channels: the list comes from the
    // loaded recorder and not from the filtered section.
    EXPECT_EQ(live->channelModelArray.size(), 4u);  // the recorder's every channel
    EXPECT_EQ(live->channelModel->remoteChannel(), 2);
    // The model carries the recorder's name, not the channel's name "Hall".
    EXPECT_EQ(live->channelModel->deviceName, "Shop");
}

TEST_F(SASearchDeviceVCTest, TheMenuButtonAsksForTheRightSheet) {
    open(0);
    search("shop");
    // In browsing mode the button that marks a row in selection mode asks for a menu instead, and
    // the presenter set in the fixture records the request.
    cell(0, 0)->selectClick();
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_TRUE(sheets[0].recorder);
    EXPECT_EQ(sheets[0].menuType, 1);
    EXPECT_EQ(sheets[0].item->deviceSn, recorder);
    // Row 2 is Garden, because "shop" matches the recorder's name and so lists its four channels
    // after the header.
    cell(0, 2)->selectClick();
    ASSERT_EQ(sheets.size(), 2u);
    EXPECT_FALSE(sheets[1].recorder);
    EXPECT_EQ(sheets[1].item->channelName, "Garden");
    // Opening a menu saves the search text, as tapping a result does.
    EXPECT_EQ(SASearchDeviceVC::storedHistory().front(), "shop");
    search("door");
    cell(0, 0)->selectClick();
    ASSERT_EQ(sheets.size(), 3u);
    EXPECT_FALSE(sheets[2].recorder);
    EXPECT_EQ(sheets[2].item->deviceSn, camera);
}

TEST_F(SASearchDeviceVCTest, LongPressesDeleteOwnDevicesAndIgnoreTheirChannels) {
    open(0);
    search("shop");
    // A channel of a recorder cannot be deleted by itself, so its long press must bring up no
    // question.
    page->searchResultCellLongPress(page->sources()[0]->channelList[0]);
    settle(1);
    EXPECT_FALSE(navigation->presentedViewController());
    // The header of an own NVR asks the recorder's question; a refusal keeps it.
    page->searchResultCellLongPress(page->sources()[0]);
    settle(1);
    auto question = std::dynamic_pointer_cast<SADeviceDeleteAlertVC>(navigation->presentedViewController());
    ASSERT_TRUE(question);
    EXPECT_EQ(question->type(), 1);
    // The forced body replaces the service's own handling, so the recorder really stays in the
    // account and can be deleted in the second round. It is set just before the answer that sends
    // the request.
    cloud().force(refusedUndone("/v1/udms/device/del_devices", 3007));
    question->block()("", 1);
    ASSERT_TRUE(waitFor([&] { return hudText() == localized("message_code_3007"); }, 20));
    // Takes the first question down, so that the controller found after the next press is the
    // second one.
    navigation->dismissViewControllerAnimated(false, nullptr);
    settle();
    // Accepted: the list reloads, the same text shows what is left, and the device lists are told.
    int notices = 0;
    auto token = NSNotificationCenter::defaultCenter()->addObserverForName(SANotificationDeleteDeviceComplete, nullptr,
                                                                           nullptr, [&](const NSNotification&) { ++notices; });
    page->searchResultCellLongPress(page->sources()[0]);
    settle(1);
    question = std::dynamic_pointer_cast<SADeviceDeleteAlertVC>(navigation->presentedViewController());
    ASSERT_TRUE(question);
    // Read before accepting, so that the wait below ends on the reload and not on the load from
    // opening the page.
    const int loads = page->loadsAnswered();
    question->block()("", 1);
    ASSERT_TRUE(waitFor([&] { return page->loadsAnswered() > loads; }, 20));
    settle();
    // The observer writes to a local counter, so it is removed while that counter still exists.
    NSNotificationCenter::defaultCenter()->removeObserver(token);
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(page->allDevices().size(), 1u);
    // The filter ran again on the new list: the camera is left, but it does not match "shop".
    EXPECT_TRUE(page->sources().empty());
    EXPECT_EQ(page->searchField()->text(), "shop");
    EXPECT_EQ(sent("/v1/udms/device/del_devices").back()["devices"][0]["deviceSn"].stringValue(), recorder);
}

TEST_F(SASearchDeviceVCTest, ASharedRecordersHeaderOffersTheGiveBackAndAnEmptyShareListSendsNothing) {
    // Shared before the page opens, so the lent recorder is in the first list. The search uses its
    // serial, which finds this device alone.
    const std::string lent = sharedDevice("NVR", 2);
    open(0);
    search(NSString::lowercaseString(lent));
    ASSERT_EQ(page->sources().size(), 1u);
    EXPECT_TRUE(page->sources()[0]->shareType.empty());  // copies carry none
    // The share list answers nothing for the device: an error, no cancellation.
    cloud().force(withBody("/v1/udms/device/share/shareToMe", std::string("{\"code\":1000,\"msg\":\"success\",\"data\":[]}")));
    page->searchResultCellLongPress(page->sources()[0]);
    settle(1);
    EXPECT_FALSE(navigation->presentedViewController());
    // Giving back a shared device is asked in an alert on the window, while deleting an own one
    // presents a controller.
    auto alert = shownAlert();
    ASSERT_TRUE(alert);
    alert->buttonClickedBlock()(1);
    ASSERT_TRUE(waitFor([&] { return hudText() == localized("home_share_missing"); }, 20));
    EXPECT_TRUE(sent("/v1/udms/device/share/updateShareStatus").empty());
    // Without this, shownAlert() would find the old alert again in the second round.
    alert->removeFromSuperview();
    // With the record: the share goes, the lists are told and the navigation returns to its root.
    page->searchResultCellLongPress(page->sources()[0]);
    settle(1);
    alert = shownAlert();
    ASSERT_TRUE(alert);
    alert->buttonClickedBlock()(1);
    ASSERT_TRUE(waitFor([&] { return hudText() == localized("home_remove_success"); }, 20));
    EXPECT_TRUE(SAPreConnect::preconnectDic().count(lent) == 0);
    // Exactly one request over both rounds, which confirms that the first round sent no
    // cancellation.
    EXPECT_EQ(sent("/v1/udms/device/share/updateShareStatus").size(), 1u);
    EXPECT_EQ(sent("/v1/udms/device/share/updateShareStatus")[0]["shareStatus"].stringValue(), "SHARED_CANCEL");
    settle(1);
    // The page was popped, leaving the plain controller that open() put at the root.
    EXPECT_NE(navigation->topViewController(), page);
}

TEST_F(SASearchDeviceVCTest, ARefusedBrokenOrLostDeviceListShowsTheEmptyState) {
    struct Case {
        ForcedReply reply;
        const char* why;
    };
    // The dropped reply has to stay last: it holds for every request on the path until the cloud
    // is reset, so it would swallow the lists of later cases.
    const std::vector<Case> cases = {
        {refused("/v1/udms/device/list", 3007), "refused"},
        {withBody("/v1/udms/device/list", std::string("[1,2")), "malformed"},
        {dropped("/v1/udms/device/list"), "dropped"},
    };
    for (const auto& item : cases) {
        // Set before open(), because pushing the page is what requests the list.
        cloud().force(item.reply);
        open(1, NSNew<SASceneModel>(), [] {});
        EXPECT_TRUE(page->allDevices().empty()) << item.why;
        EXPECT_TRUE(page->emptyImageView()->superview()) << item.why;
        EXPECT_FALSE(page->selectBtn()->isEnabled()) << item.why;
        navigation.reset();
    }
}

}  // namespace
