// The LAN road against the local cloud's world devices, each test on a Wi-Fi network of its own: the start
// page's one check, the search list (filters, duplicates, bound devices, service failures, replies mid-pass,
// silence on the manual clock), the rows' actions, the add request's bodies and texts, and activation from the
// list to a device that takes the new password, with another device's answer ignored.
#include <gtest/gtest.h>

#include "AddDeviceServiceTest.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSJSONSerialization.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSValueObject.h"
#include "MBProgressHUD/MBProgressHUD.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "SystemConfiguration/CaptiveNetwork.h"
#include "adddevice/SALanAddActivateController.h"
#include "adddevice/SALanAddDeviceBeginController.h"
#include "adddevice/SALanAddDeviceRequest.h"
#include "adddevice/SALanAddViews.h"
#include "adddevice/SALanSearchController.h"
#include "contractor/SAContractorsLanSearchController.h"
#include "common/tools/SAVideoTool.h"
#include "network/SANotificationNames.h"
#include "network/SADeviceRequestManager.h"
#include "network/requests/SAHomeModuleRequest.h"
#include "Network/AFHTTPSessionManager.h"

#include <thread>

namespace NimbravaTest {
namespace {

// The tests count, force and hold requests by these two paths. runningTo compares them with the
// end of a URL's path, so anything a base address puts in front does not matter.
const std::string kBatchPath = "/v1/udms/device/batch_query_device_protocol";
const std::string kAddPath = "/v1/udms/device/add";

// A test places devices, may script how they answer, opens the search page and waits with
// searched. Two kinds of time are at work: exchanges with the local cloud finish on their own and
// are awaited with waitFor, while the page's pauses and time-outs move only when settle or advance
// moves the loop's clock. Waiting for the first kind without moving the clock never starts a pass.
class LanPagesTest : public AddDeviceServiceTest {
protected:
    void SetUp() override {
        // The base set-up has to come first, because the lines below already use the cloud and its
        // device port.
        AddDeviceServiceTest::SetUp();
        clearHud();
        network = std::string("Lan") + testing::UnitTest::GetInstance()->current_test_info()->name();
        // Longer names lose their end: the list test's name has 72 characters, 75 with the prefix,
        // and keeps 60. Two tests alike in their first 57 characters would therefore share a
        // network and could find each other's devices.
        network = network.substr(0, 60);
        CNSetSupportedInterfaces(NSArray{"en0"});
        // The phone's current network gets the same name that place and script give the devices,
        // which is what puts them within the search's reach.
        CNSetCurrentNetworkInfo("en0", NSDictionary{{kCNNetworkInfoKeySSID, network}});
        sdk->setDeviceEndpoint("127.0.0.1", cloud->devicePort());
        sdk->setConnectTimeout(10);
    }
    void TearDown() override {
        // The delegate goes before the clock moves, so that a search still open when the test ends
        // has no page to report to during the 30 seconds below.
        sdk->setDeviceSearchDelegate({});
        loop->advance(30);
        waitFor([&] { return sdk->lanExchangesUnderWay() == 0; }, 20);
        // The account is asked to drop every placed serial, whether or not the test added it. A
        // serial placed twice, as LANFRESH05 is, is simply asked for twice.
        for (const auto& serial : placed)
            ask(SAHomeModuleRequest::deviceDeleteWithParame, NSDictionary{{"devices", NSArray{NSDictionary{{"deviceSn", serial}}}}});
        sdk->playerPreconnectionDeinit();
        sdk->playerPreconnectionClear();
        CNResetForTesting();
        // The manager is shared by the whole process, and one test ends with its status at 0.
        // Without this line the next test would start with no network.
        SARequestManager::sharedManager()->setStatus(2);
        AddDeviceServiceTest::TearDown();
    }
    // A world device on the test's network.
    void place(const std::string& serial, const std::string& protocol, bool activated, const std::string& code = "",
               const std::string& state = "ONLINE") {
        WorldDevice device;
        device.serial = serial;
        device.accessProtocol = protocol;
        // The protocol alone settles the kind of device: REDERIRE1 gives an NVR with four
        // channels, anything else an IPC with one. The list test relies on the four.
        device.deviceType = protocol == "REDERIRE1" ? "NVR" : "IPC";
        device.channels = protocol == "REDERIRE1" ? 4 : 1;
        device.state = state;
        device.activated = activated;
        // A device that awaits activation has no password at all, so a later login with
        // own-pass-01 is a wrong password for it, not an old one.
        device.password = activated ? "own-pass-01" : "";
        device.verificationCode = code;
        device.ip = "192.168.5." + std::to_string(10 + placed.size());
        device.wifi = network;
        device.name = "Lan " + serial;
        cloud->addWorldDevice(device);
        placed.push_back(serial);
    }
    void script(LanScript lan) {
        // The script is a copy, and its network is filled in here, so a test names just the
        // behaviour it wants to change.
        lan.wifi = network;
        cloud->setLanScript(lan);
    }
    // settled: the clock moved on half a second after the push (replies may have paused in it).
    SALanSearchController::Ptr openSearch(bool settled = true) {
        // A plain page goes underneath first, so the search is pushed onto a stack as in the app
        // and is not its root.
        show(NSNew<SABaseViewController>());
        auto page = NSNew<SALanSearchController>();
        navigation->pushViewController(page, false);
        // With settled false the clock stands still and the page is only laid out. A test that
        // measures the reply pause needs this, since half a second might already have ended it.
        if (settled) settle();
        else window->layoutIfNeeded();
        return page;
    }
    // Until the page shows its list or its no-device form: the replies in, their pause on the clock, the pass.
    bool searched(const SALanSearchController::Ptr& page) {
        // This wait comes before the clock moves: a reply still on its way would otherwise arrive
        // after the pass had started and call for another one.
        const bool replied = waitFor([&] { return sdk->lanExchangesUnderWay() == 0; }, 20);
        // The longest wait also covers the shorter reply pause, so the pass starts whichever of
        // the two limits applies.
        settle(SALanSearchController::kLongestWait);
        // An ended pass is not enough, because none is under way before the first one starts
        // either. The page must also show one of its two outcomes, a filled list or the no-device
        // form.
        const bool ended = waitFor([&] {
            return !page->passUnderWay() && (!page->deviceArr.empty() || !page->defaultView->noDataView->isHidden());
        }, 20);
        settle();
        return replied && ended;
    }
    // A reply as the SDK gives it, from a thread of its own.
    static void reply(const SALanSearchController::Ptr& page, const std::vector<std::string>& found) {
        // Each record says activated and ROROZEDA2, whatever place said about the serial. The port
        // is the text "0", unlike the number that loginResult sends.
        NSArray devices;
        for (const auto& serial : found)
            devices.emplace_back(NSDictionary{{"sn", serial}, {"ip", "192.168.5.77"}, {"port", "0"}, {"active_status", 1},
                                              {"protocol", "ROROZEDA2"}});
        // Joining means the callback has returned before the test goes on, while it still ran off
        // the main thread. Work it hands to the loop is not done yet, so callers run the loop or
        // settle afterwards.
        std::thread([page, devices] {
            page->deviceSearchCallBackData(PlistValue(NSDictionary{{"method", "search_device"}, {"devices", devices}}));
        }).join();
    }
    static std::vector<std::string> asked(const PlistValue& body) {
        std::vector<std::string> serials;
        for (const auto& serial : body["deviceSns"].arrayValue()) serials.push_back(serial.stringValue());
        // The order of serials in a request is not under test, so they are sorted. Duplicates stay
        // in, so a serial asked for twice in one body still fails the comparison.
        std::sort(serials.begin(), serials.end());
        return serials;
    }
    // The device client's requests to the path that have not completed.
    static size_t runningTo(const std::string& path) {
        size_t running = 0;
        for (const auto& task : SADeviceRequestManager::sharedManager()->sessionManager()->tasks()) {
            const std::string url = task->originalRequest()->URL()->path();
            // The length check protects the subtraction: a URL path of 10 characters against the
            // 19 of the add path would wrap round to a huge position, and compare would throw.
            if (url.size() >= path.size() && url.compare(url.size() - path.size(), path.size(), path) == 0) ++running;
        }
        return running;
    }
    static std::vector<std::string> serials(const SALanSearchController::Ptr& page) {
        // The serials keep the page's row order, so the list test can check the first row. Tests
        // that do not care about order sort the result themselves.
        std::vector<std::string> listed;
        for (const auto& model : page->deviceArr) listed.push_back(model->sn);
        return listed;
    }
    SALanAddCell::Ptr row(const SALanSearchController::Ptr& page, NSInteger index) {
        // The reload makes the cell show the model as it is now, and the layout pass creates it.
        // Without the layout the table may have no cell for the row; the result is then null,
        // which callers do not check for.
        page->tableView->reloadData();
        window->layoutIfNeeded();
        return std::dynamic_pointer_cast<SALanAddCell>(page->tableView->cellForRowAtIndexPath({0, index}));
    }
    std::string toastText() {
        // A toast may still be queued on the loop, so the loop is drained first, without moving
        // the clock past the toast's life. The first HUD with a label decides, and no such HUD
        // gives an empty text.
        loop->runUntilIdle();
        for (auto& subview : window->subviews())
            if (auto hud = std::dynamic_pointer_cast<MBProgressHUD>(subview))
                if (hud->label()) return hud->label()->text();
        return {};
    }
    // Whether the device takes this login now (a probe of its stream, as the live view's first step).
    int loginResult(const std::string& serial, const std::string& password) {
        // An earlier result for the same serial would satisfy the wait below at once. Clearing
        // first makes the second of two logins, as for LANFRESH03, report its own outcome.
        sdk->playerPreconnectionClear();
        sdk->playerPreconnectionAdd(NSJSONSerialization::stringWithJSONObject(PlistValue(NSDictionary{
            {"sn", serial}, {"ip", "192.168.5.99"}, {"port", 0}, {"user", "admin"}, {"password", password}})).value_or(""));
        sdk->playerPreconnectionInit();
        waitFor([&] { return sdk->preconnectionResult(serial).has_value(); }, 20);
        // If no answer comes in time the result is -99, which differs from the codes the tests
        // expect: 0 for a login taken, 11 for a wrong password and 1014 for a device not yet
        // activated.
        const int result = sdk->preconnectionResult(serial).value_or(-99);
        sdk->playerPreconnectionDeinit();
        return result;
    }

    std::string network;
    // The list serves two purposes: its length numbers the next device's address, and TearDown
    // deletes its serials from the account.
    std::vector<std::string> placed;
    // This is the SDK's one shared instance, so a delegate, script or preconnection left in it
    // would carry over to the next test. TearDown undoes them for that reason.
    QZSPlayerSDK::Ptr sdk = QZSPlayerSDK::shareInstanceSDK();
};

TEST_F(LanPagesTest, TheStartPageChecksWifiOnceAndOpensTheSearchWithoutAnimation) {
    struct Case {
        NSInteger status;
        bool ready;
    };
    // Status 2 is the one value that counts as Wi-Fi. The other three, the negative one included,
    // must all lead to the no-network view.
    for (const Case each : {Case{2, true}, Case{1, false}, Case{0, false}, Case{-1, false}}) {
        SCOPED_TRACE(each.status);
        SARequestManager::sharedManager()->setStatus(each.status);
        show(NSNew<SABaseViewController>());
        auto page = NSNew<SALanAddDeviceBeginController>();
        navigation->pushViewController(page, false);
        settle();
        EXPECT_EQ(page->tipView->isHidden(), !each.ready);
        EXPECT_EQ(page->noNetView->isHidden(), each.ready);
        EXPECT_EQ(page->sureButton.lock()->isHidden(), !each.ready);
        // Joining Wi-Fi later changes nothing while the page stays.
        SARequestManager::sharedManager()->setStatus(2);
        // The clock moves on after the status change, so a page that listened for changes or
        // checked again would have switched its views by now.
        settle();
        EXPECT_EQ(page->noNetView->isHidden(), each.ready);
        // Adding one keeps a minus sign out of the file name: statuses 1, 0 and -1 give no_wifi_2,
        // no_wifi_1 and no_wifi_0.
        saveArtifact(std::string("lan_start_") + (each.ready ? "wifi" : "no_wifi_" + std::to_string(each.status + 1)));
    }
    // The loop above leaves the status at 2, so both start pages here see Wi-Fi and offer their
    // button.
    for (const bool contractor : {false, true}) {
        show(NSNew<SABaseViewController>());
        auto page = NSNew<SALanAddDeviceBeginController>();
        page->setIsFromContractors(contractor);
        navigation->pushViewController(page, false);
        settle();
        page->sureButton.lock()->sendActionsForControlEvents(UIControlEventTouchUpInside);
        // The top page is read straight after the tap with no settling in between, so the push
        // must be complete by then. An animated push could leave the start page on top.
        auto top = navigation->topViewController();
        EXPECT_EQ(std::dynamic_pointer_cast<SAContractorsLanSearchController>(top) != nullptr, contractor);
        // For a contractor this cast has to fail, so the contractors' page must not derive from
        // SALanSearchController, or this check would break.
        EXPECT_EQ(std::dynamic_pointer_cast<SALanSearchController>(top) != nullptr, !contractor);
        // The three are the plain page, the start page and the search. A second push from the same
        // tap would make four.
        EXPECT_EQ(navigation->viewControllers().size(), 3u);
        // The search just opened gets three seconds of clock before the next show replaces the
        // stack.
        settle(3);
    }
}

TEST_F(LanPagesTest, TheListHoldsWhatTheServiceKnowsAndTheAccountLacksAwaitingActivationFirst) {
    place("LANCLOUD01", "PUBLICCLOUD", true, "CODE42");
    place("LANFRESH01", "ROROZEDA2", false);
    place("LANNVR0001", "REDERIRE1", true);
    place("TMPLAN0001", "ROROZEDA2", true);
    place("cLAN000001", "ROROZEDA2", true);
    place("hLAN000001", "ROROZEDA2", true);
    // The account holds this one already: found on the network, never offered.
    cloud->addDevice({"LANMINE001", "minepass1", "Mine on the LAN", "IPC", "ROROZEDA2"});
    place("LANMINE001", "ROROZEDA2", true);
    // Duplicates double all seven records, so the checks below also prove that a repeated record
    // adds neither a row nor a serial to the query.
    script({.duplicates = true});  // every record twice
    auto page = openSearch();
    EXPECT_EQ(navigation->topViewController()->navigationItem()->title(), localized("home_add_device3"));
    ASSERT_TRUE(searched(page));
    auto listed = serials(page);
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[0], "LANFRESH01");
    // Only the device awaiting activation has a fixed place. The other two may come in either
    // order, so the sort starts after the first row.
    std::sort(listed.begin() + 1, listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"LANFRESH01", "LANCLOUD01", "LANNVR0001"}));
    // The filter held back the temporary and the C/H serials; each serial was asked once, though found twice.
    const auto batches = bodiesTo(kBatchPath);
    ASSERT_EQ(batches.size(), 1u);
    // LANMINE001 is in the query but not in the list: whether a device is bound is known only from
    // the service's answer, while the serial filter works before anything is sent.
    EXPECT_EQ(asked(batches[0]), (std::vector<std::string>{"LANCLOUD01", "LANFRESH01", "LANMINE001", "LANNVR0001"}));
    // The service's facts replace the device's own.
    for (const auto& model : page->deviceArr)
        if (model->sn == "LANNVR0001") {
            EXPECT_EQ(model->channel_count, 4);
            EXPECT_EQ(model->deviceType, "NVR");
            EXPECT_TRUE(model->isOnLine);
        }
    EXPECT_FALSE(page->tableView->isHidden());
    EXPECT_FALSE(page->reSearchView->isHidden());
    EXPECT_TRUE(page->defaultView->isHidden());
    EXPECT_EQ(row(page, 0)->selectedButton->currentTitle(), localized("lan_active"));
    // Row 1 may be either of the two activated devices, and both offer the same add button, so the
    // check holds in either order.
    EXPECT_EQ(row(page, 1)->selectedButton->currentTitle(), localized("qrAdd"));
    EXPECT_EQ(page->headerView->totalCountLabel->text(), NSString::stringWithFormat(localized("lan_search_result"), 3));
    EXPECT_TRUE(page->headerView->selectedButton->isHidden());
    saveArtifact("lan_search_results");
    // The title view shows from 38 points of scrolling.
    EXPECT_TRUE(page->titleLabel->isHidden());
    page->tableView->setContentOffset(CGPointMake(0, 38));
    // The scroll method is called by hand, so the check does not depend on whether setting the
    // offset tells the delegate. The offsets 38 and 37 sit on both sides of the limit, and the
    // second also proves that the title hides again.
    page->scrollViewDidScroll(*page->tableView);
    EXPECT_FALSE(page->titleLabel->isHidden());
    page->tableView->setContentOffset(CGPointMake(0, 37));
    page->scrollViewDidScroll(*page->tableView);
    EXPECT_TRUE(page->titleLabel->isHidden());
}

TEST_F(LanPagesTest, NothingToOfferEndsInTheNoDeviceFormAndSearchAgainSearches) {
    auto page = openSearch();
    ASSERT_TRUE(searched(page));
    EXPECT_TRUE(page->deviceArr.empty());
    EXPECT_FALSE(page->defaultView->noDataView->isHidden());
    EXPECT_TRUE(page->tableView->isHidden());
    // With no serial found the pass ends without asking the service, so an empty network still
    // reaches the no-device form.
    EXPECT_EQ(sentTo(kBatchPath), 0u);
    saveArtifact("lan_search_none");
    // A service failure empties the list too.
    place("LANFAIL001", "ROROZEDA2", true);
    // The forced 3001 meets one query. The search after it gets a real answer, which is how the
    // test shows that a failure does not stick.
    cloud->force({kBatchPath, 3001});
    page->defaultView->noDataView->searchButton->sendActionsForControlEvents(UIControlEventTouchUpInside);
    // This is checked before any settling: the tap itself must bring back the searching view, not
    // the first reply.
    EXPECT_FALSE(page->defaultView->statusView->isHidden());
    ASSERT_TRUE(searched(page));
    // The first search sent nothing, so this one request belongs to the second search. A retry
    // after the failure would make it two.
    EXPECT_EQ(sentTo(kBatchPath), 1u);
    EXPECT_TRUE(page->deviceArr.empty());
    EXPECT_FALSE(page->defaultView->noDataView->isHidden());
    // The bar's button searches again; this time the service answers.
    page->net_beginToSearch();
    ASSERT_TRUE(searched(page));
    EXPECT_EQ(serials(page), std::vector<std::string>{"LANFAIL001"});
}

TEST_F(LanPagesTest, ASilentNetworkShowsSearchingUntilTheSdksTimeOut) {
    place("LANQUIET01", "ROROZEDA2", true);
    script({.silent = true});
    auto page = openSearch();  // half a second in
    // The clock now stands at 7.5 seconds and the page must still be searching. The step to 8.5
    // further down takes it past the SDK's time-out.
    loop->advance(7);
    // A layout is used here because settle would move the clock and bring the time-out closer than
    // the test means to.
    window->layoutIfNeeded();
    EXPECT_FALSE(page->defaultView->statusView->isHidden());
    EXPECT_TRUE(page->defaultView->statusView->indicatorView->isAnimating());
    saveArtifact("lan_searching");
    loop->advance(1);
    ASSERT_TRUE(searched(page));
    EXPECT_FALSE(page->defaultView->noDataView->isHidden());
}

TEST_F(LanPagesTest, RepliesDuringAPassListEveryDeviceOnce) {
    place("LANPART001", "ROROZEDA2", true);
    place("LANPART002", "REDERIRE1", true);
    place("LANPART003", "PUBLICCLOUD", true, "CODE77");
    // The replies come apart while the first pass waits for the service.
    script({.replies = 3});
    cloud->force({kBatchPath, std::nullopt, false, 0, std::nullopt, 300, false, 1});
    auto page = openSearch();
    ASSERT_TRUE(searched(page));
    // searched can return after a first pass that listed just some of the devices. This waits for
    // all three and for the last pass to end.
    ASSERT_TRUE(waitFor([&] { return page->deviceArr.size() >= 3 && !page->passUnderWay(); }, 20));
    // One more second leaves room for a late pass, which would show here as a duplicate row.
    settle(1);
    auto listed = serials(page);
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"LANPART001", "LANPART002", "LANPART003"}));
}

TEST_F(LanPagesTest, APassWaitsForTheRepliesToPauseOnTheClock) {
    place("LANPAUSE01", "ROROZEDA2", true);
    place("LANPAUSE02", "REDERIRE1", true);
    place("LANPAUSE03", "ROROZEDA2", true);
    script({.replies = 3});
    auto page = openSearch(false);
    // All three replies arrive while the clock stands still, so the pause below is counted from a
    // known moment.
    ASSERT_TRUE(waitFor([&] { return sdk->lanExchangesUnderWay() == 0 && page->repliesTaken() == 3; }, 20));
    // The pass counts as under way from the first reply, while it is still waiting and nothing has
    // been sent.
    EXPECT_TRUE(page->passUnderWay());
    // The two steps bracket the pause: 0.01 seconds short of it nothing may go out, and 0.02
    // later, 0.01 past it, the query must.
    loop->advance(SALanSearchController::kReplyPause - 0.01);
    EXPECT_EQ(sentTo(kBatchPath), 0u) << "the replies have not paused yet";
    loop->advance(0.02);
    ASSERT_TRUE(searched(page));
    const auto batches = bodiesTo(kBatchPath);
    ASSERT_EQ(batches.size(), 1u) << "one pass for the three replies";
    EXPECT_EQ(asked(batches[0]), (std::vector<std::string>{"LANPAUSE01", "LANPAUSE02", "LANPAUSE03"}));
    EXPECT_EQ(page->deviceArr.size(), 3u);

    // Replies that never pause wait no longer than the longest wait: every 0.2 s, the pass at 1 s.
    cloud->reset();
    place("LANPAUSE04", "ROROZEDA2", true);
    // The replies come at 0, 0.2, 0.4, 0.6 and 0.8 seconds, each within the pause that the one
    // before began. The fifth step brings the clock to 1.0, where the longest wait ends and the
    // query goes out.
    for (int each = 0; each < 5; ++each) {
        reply(page, {"LANPAUSE04"});
        // The loop is drained without moving the clock, so the page has taken the reply and a
        // query sent too early would show in the count.
        loop->runUntilIdle();
        EXPECT_EQ(sentTo(kBatchPath), 0u) << each;
        loop->advance(0.2);
    }
    ASSERT_TRUE(waitFor([&] { return sentTo(kBatchPath) == 1; }, 20));
    ASSERT_TRUE(waitFor([&] { return !page->passUnderWay(); }, 20));
    // Only the new serial was asked; the listed ones stay.
    EXPECT_EQ(asked(bodiesTo(kBatchPath)[0]), std::vector<std::string>{"LANPAUSE04"});
    auto listed = serials(page);
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"LANPAUSE01", "LANPAUSE02", "LANPAUSE03", "LANPAUSE04"}));
    // A serial answered for already is not asked again in this search.
    reply(page, {"LANPAUSE02"});
    // The longest wait would have started any pass due for this reply. The count still being 1
    // therefore means that none was planned, not that one is still waiting.
    settle(SALanSearchController::kLongestWait);
    EXPECT_FALSE(page->passUnderWay());
    EXPECT_EQ(sentTo(kBatchPath), 1u);
    EXPECT_EQ(page->deviceArr.size(), 4u);
}

TEST_F(LanPagesTest, ANewerPassCancelsTheQueryItReplaces) {
    place("LANHELD001", "ROROZEDA2", true);
    place("LANHELD002", "PUBLICCLOUD", true, "CODE11");
    // Queries now stay unanswered until release, which keeps the first one open while a newer pass
    // overtakes it.
    cloud->hold(kBatchPath);
    auto page = openSearch();
    ASSERT_TRUE(waitFor([&] { return sdk->lanExchangesUnderWay() == 0; }, 20));
    settle(SALanSearchController::kLongestWait);
    // Both counts matter: the service has received the query, and the client is still waiting for
    // its answer.
    ASSERT_TRUE(waitFor([&] { return sentTo(kBatchPath) == 1 && runningTo(kBatchPath) == 1; }, 20));
    // A later reply while the service holds the first query: a new pass over both replies' devices.
    place("LANHELD003", "ROROZEDA2", true);
    // One serial is new and the other is already in the held query, so the second body shows both
    // merging and the removal of duplicates.
    reply(page, {"LANHELD003", "LANHELD001"});
    settle(SALanSearchController::kLongestWait);
    ASSERT_TRUE(waitFor([&] { return sentTo(kBatchPath) == 2; }, 20));
    // The service holds both queries, so neither can finish by itself. A running count that falls
    // from two to one can only come from a cancelled request.
    EXPECT_TRUE(waitFor([&] { return runningTo(kBatchPath) == 1; }, 20)) << "the replaced query was not cancelled";
    cloud->release(kBatchPath);
    ASSERT_TRUE(waitFor([&] { return !page->passUnderWay(); }, 20));
    settle();
    const auto batches = bodiesTo(kBatchPath);
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(asked(batches[0]), (std::vector<std::string>{"LANHELD001", "LANHELD002"}));
    // The cancelled pass's serials come along once, with the one new serial.
    EXPECT_EQ(asked(batches[1]), (std::vector<std::string>{"LANHELD001", "LANHELD002", "LANHELD003"}));
    auto listed = serials(page);
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"LANHELD001", "LANHELD002", "LANHELD003"}));
    EXPECT_EQ(hudText(), "") << "a cancelled query says nothing";
}

TEST_F(LanPagesTest, AFloodOfRepliesIsCappedAndAskedOnce) {
    place("LANFLOOD01", "ROROZEDA2", true);
    // 3,001 replies of the one record.
    script({.repeats = 3000});
    auto page = openSearch();
    ASSERT_TRUE(searched(page));
    // The network offers 3,001 replies and the page stops at its limit. The count equals the limit
    // exactly, so replies beyond it are not even counted.
    EXPECT_EQ(page->repliesTaken(), SALanSearchController::kMostReplies);
    const auto batches = bodiesTo(kBatchPath);
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(asked(batches[0]), std::vector<std::string>{"LANFLOOD01"});
    EXPECT_EQ(serials(page), std::vector<std::string>{"LANFLOOD01"});
    // Searching again takes replies anew.
    cloud->reset();
    page->net_beginToSearch();
    ASSERT_TRUE(searched(page));
    EXPECT_EQ(page->repliesTaken(), SALanSearchController::kMostReplies);
    EXPECT_EQ(serials(page), std::vector<std::string>{"LANFLOOD01"});
}

TEST_F(LanPagesTest, RowActionsFollowTheirRulesInOrder) {
    place("LANCLOUD02", "PUBLICCLOUD", true, "CODE42");
    place("LANFRESH02", "ROROZEDA2", false);
    place("LANOFFFR02", "ROROZEDA2", false, "", "OFFLINE");
    auto page = openSearch();
    ASSERT_TRUE(searched(page));
    // The list is searched at every call, so a check sees the model the page holds at that moment.
    // An unknown serial gives null, which the assertion below rules out before anything is read
    // through it.
    const auto model = [&](const std::string& serial) {
        for (const auto& each : page->deviceArr)
            if (each->sn == serial) return each;
        return SALanAddDeviceModel::Ptr();
    };
    ASSERT_TRUE(model("LANCLOUD02") && model("LANFRESH02") && model("LANOFFFR02"));
    cloud->reset();
    // No network: a toast, nothing sent.
    SARequestManager::sharedManager()->setStatus(0);
    page->cellDidClicked(model("LANCLOUD02"));
    EXPECT_EQ(toastText(), localized("device_addition_failed_please_try_again"));
    SARequestManager::sharedManager()->setStatus(2);
    // A protocol outside the three: said, nothing sent.
    auto odd = SALanAddDeviceModel::modelWithRecord(NSDictionary{{"sn", "LANCLOUD02"}, {"protocol", "GB"}});
    // This model is built by hand and is not a row. Its serial is a good one, so the protocol
    // alone causes the refusal.
    page->cellDidClicked(odd);
    EXPECT_EQ(hudText(), localized("device_ont_onlie"));
    // The count has run since the reset, so it covers both the tap without a network and the one
    // with the odd protocol.
    EXPECT_EQ(sentTo(kAddPath), 0u);
    clearHud();
    // A cloud device is added by its code; its row turns "added" and the list hears the serial.
    std::vector<std::string> told;
    auto token = NSNotificationCenter::defaultCenter()->addObserverForName(
        SANotificationAddDeviceComplete, nullptr, nullptr,
        [&](const NSNotification& note) {
            // An object of another kind is recorded as an empty serial, so the comparison with the
            // expected serial fails instead of the notification passing unnoticed.
            auto boxed = std::dynamic_pointer_cast<NSValueObject>(note.object());
            told.push_back(boxed ? boxed->value()["deviceSn"].stringValue() : "");
        });
    // The two kinds of activated and offline devices have no fixed order, so the row is looked up
    // by its model. The assertion above guarantees that it is found.
    const size_t cloudRow = size_t(std::find(page->deviceArr.begin(), page->deviceArr.end(), model("LANCLOUD02")) - page->deviceArr.begin());
    row(page, NSInteger(cloudRow))->selectedButton->sendActionsForControlEvents(UIControlEventTouchUpInside);
    ASSERT_TRUE(waitFor([&] { return model("LANCLOUD02")->hasAdd; }, 20));
    // The observer writes into a local vector, so it must be gone before the test ends.
    NSNotificationCenter::defaultCenter()->removeObserver(token);
    EXPECT_EQ(told, std::vector<std::string>{"LANCLOUD02"});
    EXPECT_EQ(hudText(), localized("device_added_successfully"));
    auto bodies = bodiesTo(kAddPath);
    ASSERT_EQ(bodies.size(), 1u);
    // The whole body is compared, so a user or password sent along with the code would fail here.
    EXPECT_EQ(bodies[0], PlistValue(NSDictionary{{"deviceSn", "LANCLOUD02"}, {"accessProtocol", "PUBLICCLOUD"}, {"validateCode", "CODE42"}}));
    auto added = row(page, NSInteger(cloudRow));
    EXPECT_EQ(added->selectedButton->currentTitle(), localized("has_add"));
    EXPECT_FALSE(added->selectedButton->isUserInteractionEnabled());
    saveArtifact("lan_search_row_added");
    clearHud();
    // An offline device that awaits activation is added straight away (and refused as offline).
    page->cellDidClicked(model("LANOFFFR02"));
    // The cloud device's add was the first request since the reset, so this one is the second. Its
    // text is cleared beforehand, or the old success message would satisfy the wait.
    ASSERT_TRUE(waitFor([&] { return sentTo(kAddPath) == 2 && !hudText().empty(); }, 20));
    EXPECT_EQ(bodiesTo(kAddPath)[1]["deviceUser"].stringValue(), "admin");
    EXPECT_EQ(hudText(), localized("device_ont_onlie"));
    EXPECT_FALSE(model("LANOFFFR02")->hasAdd);
    clearHud();
    // An online one opens the activation page.
    page->cellDidClicked(model("LANFRESH02"));
    settle();
    auto activation = std::dynamic_pointer_cast<SALanAddActivateController>(navigation->topViewController());
    ASSERT_TRUE(activation);
    // The page shares the list's own model and holds no copy, so what activation changes shows in
    // the row on return.
    EXPECT_EQ(activation->model, model("LANFRESH02"));
    EXPECT_EQ(sentTo(kAddPath), 2u);
}

TEST_F(LanPagesTest, AFreshDeviceRefusesVideoUntilActivatedThenIsAddedAndTakesTheNewPassword) {
    place("LANFRESH03", "ROROZEDA2", false);
    auto page = openSearch();
    ASSERT_TRUE(searched(page));
    ASSERT_EQ(serials(page), std::vector<std::string>{"LANFRESH03"});
    row(page, 0)->selectedButton->sendActionsForControlEvents(UIControlEventTouchUpInside);
    settle();
    auto activation = std::dynamic_pointer_cast<SALanAddActivateController>(navigation->topViewController());
    ASSERT_TRUE(activation);
    EXPECT_EQ(activation->textFieldIP->text(), activation->model->ip);
    EXPECT_EQ(activation->textFieldPort->text(), std::to_string(cloud->devicePort()));
    EXPECT_EQ(activation->textFieldName->text(), "admin");
    EXPECT_FALSE(activation->textFieldName->isUserInteractionEnabled());
    EXPECT_EQ(activation->buttonActive->currentTitle(), localized("device_active_add"));
    saveArtifact("lan_activation");
    // Setting a text field's text in code raises no editing event, so the event is sent by hand.
    // The button's state depends on it.
    const auto type = [&](const std::string& text) {
        activation->textFieldPwd->setText(text);
        activation->textFieldPwd->sendActionsForControlEvents(UIControlEventEditingChanged);
    };
    // The button looks at length alone: seven letters leave it disabled and eight enable it. That
    // a password needs two kinds of characters is checked at the tap, so abcdefgh gets as far as
    // the rule's toast.
    type("abcdefg");
    EXPECT_FALSE(activation->buttonActive->isEnabled());
    type("abcdefgh");
    EXPECT_TRUE(activation->buttonActive->isEnabled());
    activation->activeButtonDidClicked();
    EXPECT_EQ(toastText(), localized("device_pwd_rule"));
    EXPECT_FALSE(activation->activating());
    // The eye shows the password.
    activation->securityBtnClicked();
    EXPECT_FALSE(activation->textFieldPwd->isSecureTextEntry());
    type("Fresh-pass-9");
    sdk->clearLanRequestRecord();
    auto token = NSNotificationCenter::defaultCenter()->addObserverForName(SANotificationAddDeviceComplete, nullptr, nullptr,
                                                                           [](const NSNotification&) {});
    activation->activeButtonDidClicked();
    const auto request = activation->activationRequest();
    EXPECT_EQ(request.size(), 4u);
    EXPECT_EQ(request.at("device_id").stringValue(), "LANFRESH03");
    EXPECT_EQ(request.at("passwd").stringValue(), "Fresh-pass-9");
    // The page closes itself once the device is both activated and added, so the list on top again
    // marks the end of the whole chain.
    ASSERT_TRUE(waitFor([&] { return navigation->topViewController() == page; }, 20));
    NSNotificationCenter::defaultCenter()->removeObserver(token);
    settle(1);
    EXPECT_EQ(activation->model->active_status, 1);
    EXPECT_TRUE(activation->model->hasAdd);
    const auto bodies = bodiesTo(kAddPath);
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies[0], PlistValue(NSDictionary{{"deviceSn", "LANFRESH03"}, {"accessProtocol", "ROROZEDA2"},
                                                 {"deviceUser", "admin"}, {"devicePassword", "Fresh-pass-9"}}));
    EXPECT_EQ(row(page, 0)->selectedButton->currentTitle(), localized("has_add"));
    // The device now takes the new password, and only it.
    EXPECT_EQ(loginResult("LANFRESH03", "Fresh-pass-9"), 0);
    // LANFRESH03 was placed without a password, so own-pass-01 is just a wrong one. The code 11
    // shows that the device now checks passwords, where an unactivated one would answer 1014.
    EXPECT_EQ(loginResult("LANFRESH03", "own-pass-01"), 11);
}

TEST_F(LanPagesTest, ADeviceAddedBeforeItsActivationAnswersNotActivated) {
    place("LANFRESH04", "ROROZEDA2", false);
    auto model = SALanAddDeviceModel::modelWithRecord(NSDictionary{{"sn", "LANFRESH04"}, {"protocol", "ROROZEDA2"}});
    bool added = false;
    // The request is called directly, past the list and the activation page, so the device joins
    // the account while it still awaits activation.
    SALanAddDeviceRequest::deviceAddRequestWithModel(model, std::nullopt, false, [&](bool ok) { added = ok; });
    ASSERT_TRUE(waitFor([&] { return added; }, 20));
    EXPECT_EQ(loginResult("LANFRESH04", ""), 1014);
    // An empty and a made-up password get the same 1014: the device reports its state before it
    // considers the password.
    EXPECT_EQ(loginResult("LANFRESH04", "anything-1"), 1014);
}

TEST_F(LanPagesTest, OnlyTheAnswerNamingTheDeviceActivatesIt) {
    struct Case {
        const char* activation;
        // Tells whether the answer counts for this device. A foreign one leaves the page waiting,
        // while a refusal from the device itself ends the wait.
        bool answered;
    };
    for (const Case each : {Case{"foreign", false}, Case{"refuse", true}}) {
        SCOPED_TRACE(each.activation);
        place("LANFRESH05", "REDERIRE1", false);
        script({.activation = each.activation});
        show(NSNew<SABaseViewController>());
        auto model = SALanAddDeviceModel::modelWithRecord(NSDictionary{
            {"sn", "LANFRESH05"}, {"protocol", "REDERIRE1"}, {"active_status", 2}, {"deviceState", "ONLINE"}});
        auto activation = NSNew<SALanAddActivateController>();
        activation->setModel(model);
        navigation->pushViewController(activation, false);
        settle();
        // No editing event follows, so the button may still be disabled. The action is called
        // directly and does not go through it.
        activation->textFieldPwd->setText("Fresh-pass-9");
        activation->activeButtonDidClicked();
        // In both cases the exchange is over by now, so a page that still says it is activating
        // has seen the answer and passed it over.
        ASSERT_TRUE(waitFor([&] { return sdk->lanExchangesUnderWay() == 0; }, 20));
        settle();
        EXPECT_EQ(activation->activating(), !each.answered);
        // Status 2 means awaiting activation. Neither answer may change it, and with no activation
        // there is no add request either.
        EXPECT_EQ(model->active_status, 2);
        EXPECT_EQ(sentTo(kAddPath), 0u);
        EXPECT_EQ(navigation->topViewController(), activation);
        if (each.answered) EXPECT_EQ(toastText(), localized("device_activation_failed_please_try_again"));
        clearHud();
    }
    // No network at the tap: no request at all.
    SARequestManager::sharedManager()->setStatus(0);
    // This is the page from the refusal case, which no longer waits for an answer and still holds
    // a valid password. The network is therefore the one thing that stops the tap.
    auto activation = std::dynamic_pointer_cast<SALanAddActivateController>(navigation->topViewController());
    sdk->clearLanRequestRecord();
    activation->activeButtonDidClicked();
    EXPECT_EQ(toastText(), localized("device_activation_failed_please_try_again"));
    EXPECT_TRUE(sdk->lanRequestRecord().empty());
}

TEST(LanAddRequestTest, BodiesAndTextsByProtocolAndCode) {
    const auto model = [](const std::string& protocol, const std::string& code) {
        return SALanAddDeviceModel::modelWithRecord(
            NSDictionary{{"sn", "SN1"}, {"protocol", protocol}, {"verification_code", code}});
    };
    EXPECT_EQ(SALanAddDeviceRequest::addBody(*model("PUBLICCLOUD", "V1"), ""),
              (NSDictionary{{"deviceSn", "SN1"}, {"accessProtocol", "PUBLICCLOUD"}, {"validateCode", "V1"}}));
    // Without a code a cloud device cannot be added as one: the body falls back to ROROZEDA2 with
    // the admin user and the given password.
    EXPECT_EQ(SALanAddDeviceRequest::addBody(*model("PUBLICCLOUD", ""), "pw"),
              (NSDictionary{{"deviceSn", "SN1"}, {"accessProtocol", "ROROZEDA2"}, {"deviceUser", "admin"}, {"devicePassword", "pw"}}));
    // The code matters for PUBLICCLOUD alone. Here it is dropped, and an empty password is sent as
    // it is.
    EXPECT_EQ(SALanAddDeviceRequest::addBody(*model("REDERIRE1", "ignored"), ""),
              (NSDictionary{{"deviceSn", "SN1"}, {"accessProtocol", "REDERIRE1"}, {"deviceUser", "admin"}, {"devicePassword", ""}}));
    // The last pair, 3999, has no text of its own and gets the general failure.
    const std::pair<int64_t, std::string> texts[] = {
        {1001, "message_code_1001"}, {3002, "deviceAlreadyAdd"}, {3003, "device_not_exits"}, {3004, "device_ont_onlie"},
        {3005, "device_code_error"}, {3048, "the_device_is_bound_by_others_and_the_addition_failed"},
        {3999, "device_addition_failed_please_try_again"}};
    for (const auto& [code, key] : texts) {
        EXPECT_EQ(SALanAddDeviceRequest::failureText(code, false), localized(key)) << code;
        // After an activation every code gives the same text, since the user must learn that the
        // device is active although the add failed.
        EXPECT_EQ(SALanAddDeviceRequest::failureText(code, true), localized("device_activation_succeeded_but_failed_to_add"));
    }
    // 3053 is in neither group: its text is the one the shared video tool gives for that code.
    EXPECT_EQ(SALanAddDeviceRequest::failureText(3053, false), SAVideoTool::getServeceDetailCode(PlistValue(3053)));
}

TEST(LanViewsTest, RowStatesHeaderCountsAndTheStateView) {
    struct Case {
        int64_t active;
        bool online;
        const char* protocol;
        bool added;
        SALanAddCell::ButtonState state;
    };
    using S = SALanAddCell::ButtonState;
    // Activation wins over everything, even over added, but needs status 2, an online device and a
    // protocol other than PUBLICCLOUD. Otherwise added decides. So the first case gives Activate
    // although it is added, and the fourth, offline, gives Added.
    const Case cases[] = {
        {2, true, "REDERIRE1", true, S::Activate}, {2, true, "ROROZEDA2", false, S::Activate},
        {2, false, "ROROZEDA2", false, S::Add},    {2, false, "ROROZEDA2", true, S::Added},
        {2, true, "PUBLICCLOUD", false, S::Add},   {1, true, "REDERIRE1", true, S::Added},
    };
    for (const auto& each : cases) {
        SALanAddDeviceModel model;
        model.active_status = each.active;
        model.setDeviceState(each.online ? "ONLINE" : "OFFLINE");
        model.protocol = each.protocol;
        model.hasAdd = each.added;
        EXPECT_EQ(SALanAddCell::buttonStateOf(model), each.state) << each.protocol << each.active << each.added;
    }
    auto header = NSAlloc<SALanAddSectionHeaderView>();
    header->initWithReuseIdentifier(SALanAddSectionHeaderView::reuseIdentifier);
    // Zero of zero counts as all selected, since the two numbers are equal, but the button stays
    // hidden with nothing to select.
    header->loadAllCount(0, 0);
    EXPECT_TRUE(header->selectedButton->isSelected());
    EXPECT_TRUE(header->selectedButton->isHidden());
    header->loadAllCount(5, 3);
    EXPECT_FALSE(header->selectedButton->isSelected());
    std::vector<bool> states;
    header->setHandler([&](bool selected) { states.push_back(selected); });
    // The header starts unselected from the 5 and 3 above, so the first tap reports true and the
    // second false.
    header->selectedButtonDidClicked();
    header->selectedButtonDidClicked();
    EXPECT_EQ(states, (std::vector<bool>{true, false}));
    auto state = NSNew<SALanAddDefaultView>();
    // The no-device form has to be showing first, or the checks after the tap would pass without
    // the tap doing anything.
    state->searchNone();
    state->searchButtonDidClicked();  // no handler: still back to searching
    EXPECT_FALSE(state->statusView->isHidden());
    EXPECT_TRUE(state->noDataView->isHidden());
    auto cell = NSAlloc<SALanAddCell>();
    cell->initWithStyle(UITableViewCellStyleDefault, SALanAddCell::reuseIdentifier);
    // A new cell has no model yet: it shows the add title but takes no taps.
    EXPECT_EQ(cell->selectedButton->currentTitle(), localized("qrAdd"));
    EXPECT_FALSE(cell->selectedButton->isUserInteractionEnabled());
}

TEST(LanActivationRuleTest, PasswordsNeedEightToFifteenOfTwoKinds) {
    // Lengths 15 and 16 mark the upper limit and seven digits miss the lower one. Upper and lower
    // case count as two kinds, as Abcdefghijklmno shows. The two eight-character cases with
    // symbols differ: a space serves as a second kind, while brackets and a backslash do not make
    // the password pass.
    const std::pair<const char*, bool> cases[] = {
        {"abcdefgh", false},        {"abcdefg1", true},         {"ABCDEFGHIJKLMNO", false},
        {"Abcdefghijklmno", true},  {"Abcdefghijklmnop", false}, {"abcd[]\\[", false},
        {"abcd efg", true},         {"1234567", false},
    };
    for (const auto& [password, passes] : cases)
        EXPECT_EQ(SALanAddActivateController::passwordPasses(password), passes) << password;
}

}  // namespace
}  // namespace NimbravaTest
