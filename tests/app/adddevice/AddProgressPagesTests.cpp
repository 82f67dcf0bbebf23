// The wait for a camera given the home Wi-Fi and the failure pages, against the local cloud's world devices on
// the manual clock: the ring's ticks and the query times, the reply table, one add for repeated "ONLINE"
// reports, a give-up that waits for an add under way, the ways back, the prompt, and the failure and reasons
// pages by type. A world camera joins a network only with its right password.
#include <gtest/gtest.h>

#include "AVFoundation/AVAudioPlayer.h"
#include "AddDeviceServiceTest.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSClock.h"
#include "Foundation/NSNotificationCenter.h"
#include "adddevice/SAAddFailedVC.h"
#include "adddevice/SAAddSuccessVC.h"
#include "adddevice/SADeviceAddHelper.h"
#include "adddevice/SADeviceAddProgressVC.h"
#include "adddevice/SADeviceReadyConfigVC.h"
#include "adddevice/SADeviceWifiInfoVC.h"
#include "adddevice/SAReadyConfigVC.h"
#include "network/requests/SAAddDeviceRequest.h"
#include "network/requests/SAHomeModuleRequest.h"

namespace NimbravaTest {
namespace {

// A camera of these tests in set-up mode, and the world's network it is to join.
const std::string kJoining = "ADDJOIN00001";
// The only pair these tests use that the camera accepts: another password, or a network the world
// does not have, is refused.
const std::string kJoiningNetwork = "Garden-Home", kJoiningNetworkPassword = "garden-home-24";
// Used both to count and read the page's queries and to force replies to them.
const std::string kProtocolPath = "/v1/udms/device/get_device_protocol";

// Puts one camera in set-up mode into the world and drives the progress page by the manual clock.
// The page's seconds pass only when a test advances the loop, while requests to the service take
// real time, so tests switch between ticking and waiting.
class AddProgressPagesTest : public AddDeviceServiceTest {
protected:
    void SetUp() override {
        AddDeviceServiceTest::SetUp();
        clearHud();
        cloud->addWorldDevice({kJoining, "PUBLICCLOUD", "IPC", 1, "OFFLINE", "JOINCODE", "join-own-001"});
        // The number tells which query after the camera was told its network is the first to see
        // it online: with 2 the first still answers OFFLINE and the second ONLINE. Tests that need
        // another moment set it again.
        cloud->setWorldJoinAfter(kJoining, 2);
        // Comes after the camera is placed: the request counts start at zero for the test, while
        // the camera stays in the world.
        cloud->reset();
        // The record of played sounds belongs to the class and outlives a page, and a test expects
        // exactly one entry in it.
        AVAudioPlayer::clearPlaybackRecord();
    }
    void TearDown() override {
        // A test may have bound the camera to the account. It is removed while the service still
        // answers, before the world is laid out afresh and the base fixture ends.
        for (const auto& serial : {kJoining, kWorldOffline})
            ask(SAHomeModuleRequest::deviceDeleteWithParame, NSDictionary{{"devices", NSArray{NSDictionary{{"deviceSn", serial}}}}});
        placeWorld();
        AddDeviceServiceTest::TearDown();
    }
    // The progress page for the serial over the given pages below it.
    SADeviceAddProgressVC::Ptr open(const std::string& serial, const std::string& ct = "6", const std::string& code = "JOINCODE",
                                    std::vector<UIViewController::Ptr> below = {}) {
        show(NSNew<SABaseViewController>());
        for (const auto& page : below) navigation->pushViewController(page, false);
        // This local hides the member of the same name. Callers assign the result to the member,
        // because tick looks at the member to know whether queries are still due.
        auto page = NSNew<SADeviceAddProgressVC>();
        // The fields are set before the push, since the page starts its tick and its prompt when
        // it loads.
        page->deviceSn = serial;
        page->validateCode = code;
        page->ctString = ct;
        navigation->pushViewController(page, false);
        window->layoutIfNeeded();
        // The count runs from this page's load; tick derives from it which query is due.
        secondsOpen = 0;
        return page;
    }
    // Seconds on the manual clock, one tick at a time; each tick's query has reached the service before the next.
    void tick(int seconds) {
        for (int i = 0; i < seconds; ++i) {
            loop->advance(1);
            ++secondsOpen;
            // Queries go out at 2 s and every 3 s after, while the page ticks.
            const size_t due = secondsOpen >= 2 ? size_t(std::min(19, (secondsOpen - 2) / 3 + 1)) : 0;
            // The query seconds 2, 5, 8 and so on to 56 all leave 2 when divided by 3. At 17 s,
            // for example, (17 - 2) / 3 + 1 = 6 queries are due, and from 56 s on it stays at 19.
            // The wait is in real time with the manual clock standing still, so the next second
            // cannot overtake a request. A page whose timer has ended is not waited for.
            if (page && page->timer() && secondsOpen % 3 == 2) waitFor([&] { return sentTo(kProtocolPath) >= due; }, 5);
            loop->runUntilIdle();
        }
        window->layoutIfNeeded();
    }
    // Gives null when the page on top is of another type, so one call serves both to check which
    // page is shown and to reach it.
    template <class Page> std::shared_ptr<Page> top() const { return std::dynamic_pointer_cast<Page>(navigation->topViewController()); }
    // Asks the service directly, without the page. It counts as a query like the page's own and so
    // also brings a camera that was told its network nearer to being online.
    PlistValue protocolOf(const std::string& serial) { return ask(SAAddDeviceRequest::getDeviceInfoProtocolWithParame, NSDictionary{{"deviceSn", serial}}); }

    // Kept here after the page has left the stack, so that a test can still see that its timer and
    // player are gone.
    SADeviceAddProgressVC::Ptr page;
    int secondsOpen = 0;
};

// Checks the world itself, without a page, since the tests below rest on it: who is let into the
// network and at which query the camera appears.
TEST_F(AddProgressPagesTest, AWorldCameraJoinsOnlyWithTheNetworksOwnPasswordAndIsOnlineAfterItsDelay) {
    EXPECT_FALSE(cloud->tellWorldCamera(kJoining, kJoiningNetwork, "wrong-password"));
    EXPECT_FALSE(cloud->tellWorldCamera(kJoining, "Nowhere-Net", kJoiningNetworkPassword));
    // Asked twice on purpose. With a delay of 2 these would be enough to bring the camera online
    // if a refused attempt had started the count.
    EXPECT_EQ(protocolOf(kJoining)["data"]["deviceState"].stringValue(), "OFFLINE");
    EXPECT_EQ(protocolOf(kJoining)["data"]["deviceState"].stringValue(), "OFFLINE");
    ASSERT_TRUE(cloud->tellWorldCamera(kJoining, kJoiningNetwork, kJoiningNetworkPassword));
    // Two queries of the service pass before it sees the camera; every member the progress page reads.
    EXPECT_EQ(protocolOf(kJoining)["data"]["deviceState"].stringValue(), "OFFLINE");
    const PlistValue online = protocolOf(kJoining);
    EXPECT_EQ(online["code"].intValue(), 1000);
    EXPECT_EQ(online["data"]["deviceState"].stringValue(), "ONLINE");
    EXPECT_EQ(online["data"]["deviceSn"].stringValue(), kJoining);
    EXPECT_EQ(online["data"]["accessProtocol"].stringValue(), "PUBLICCLOUD");
    EXPECT_EQ(online["data"]["deviceType"].stringValue(), "IPC");
    EXPECT_TRUE(online["data"]["channelCount"].isNumber());
    // An online camera is not in set-up mode: telling it again changes nothing.
    EXPECT_FALSE(cloud->tellWorldCamera(kJoining, kJoiningNetwork, kJoiningNetworkPassword));
}

// Follows one whole wait on the clock. The ring starts at 2 of 60, so it is full after 58 seconds.
// Queries at 2, 5 and so on to 56 s make (56 - 2) / 3 + 1 = 19.
TEST_F(AddProgressPagesTest, ASilentCameraIsAskedNineteenTimesAndThePageGivesUpAt58Seconds) {
    page = open(kJoining);
    EXPECT_DOUBLE_EQ(page->process(), 2);
    EXPECT_NEAR(page->processView()->progress(), 2.0 / 60, 1e-9);
    EXPECT_EQ(page->titleLab()->text(), localized("device_isConnecting_newwork"));
    EXPECT_EQ(page->tipsLab()->text(), localized("device_connect_tips"));
    // The prompt loops from the load.
    const auto plays = AVAudioPlayer::playbackRecord();
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_NE(plays[0].path.find("add_wait"), std::string::npos);
    // For an audio player a negative loop count means playing on until it is stopped.
    EXPECT_EQ(plays[0].numberOfLoops, -1);
    ASSERT_TRUE(page->player() && page->player()->isPlaying());
    tick(1);
    EXPECT_EQ(sentTo(kProtocolPath), 0u);
    tick(1);
    EXPECT_EQ(sentTo(kProtocolPath), 1u) << "the first query 2 s after the load";
    // Brings the page to 17 s, the last second at which the way out is still closed; the single
    // tick further down opens it at 18 s.
    tick(15);
    EXPECT_TRUE(page->searchBtn()->isHidden());
    page->back();
    EXPECT_EQ(top<SADeviceAddProgressVC>(), page) << "back does nothing before 18 s";
    tick(1);
    EXPECT_FALSE(page->searchBtn()->isHidden());
    EXPECT_FALSE(page->lineView()->isHidden());
    EXPECT_TRUE(page->isCanBack());
    // 18 + 38 = 56 s, the second of the last query.
    tick(38);
    EXPECT_EQ(sentTo(kProtocolPath), 19u) << "the last query at 56 s";
    tick(1);
    EXPECT_EQ(top<SADeviceAddProgressVC>(), page) << "still waiting at 57 s";
    tick(1);
    // 2 + 58 = 60, so the ring is full at the moment the page gives up.
    EXPECT_DOUBLE_EQ(page->processView()->progress(), 1.0);
    EXPECT_EQ(sentTo(kProtocolPath), 19u);
    auto failed = top<SAAddFailedVC>();
    ASSERT_TRUE(failed) << "the failure page at 58 s";
    EXPECT_EQ(failed->type(), 0);
    EXPECT_FALSE(page->timer());
    EXPECT_FALSE(page->player());
    saveArtifact("AddFailedPage");
    // The query carries the serial and nothing else; the comparison of the whole body would show
    // any further member.
    EXPECT_EQ(bodiesTo(kProtocolPath)[0], PlistValue(NSDictionary{{"deviceSn", kJoining}}));
}

// Guards the page's time keeping: it has to be read from the clock and not counted by timer fires,
// as one late fire can stand for many seconds.
TEST_F(AddProgressPagesTest, TheGiveUpComesAt58SecondsThoughABusyMainThreadMadeTheTimerSkipTicks) {
    page = open(kJoining);
    tick(10);
    // The starting 2 and ten seconds.
    EXPECT_DOUBLE_EQ(page->process(), 12);
    const size_t askedBefore = sentTo(kProtocolPath);
    // The main thread busy for 30 s (a long drawing, say): the timer fires once when it is free again.
    NSClock::setManualUptime(NSClock::uptime() + 30);
    // The jump of the clock runs nothing by itself. Only here does the loop find the timer overdue
    // and fire it, at 40 s after the load, which makes the ring 2 + 40 = 42.
    loop->runUntilIdle();
    loop->advance(0.001);
    EXPECT_DOUBLE_EQ(page->process(), 42) << "the ring counts the seconds that passed, not the fires";
    ASSERT_TRUE(waitFor([&] { return sentTo(kProtocolPath) == askedBefore + 1; }, 10)) << "one query for the skipped ones";
    // The loop is advanced directly and not through tick, whose own count knows nothing of the 30
    // s jump and would wait for the wrong number of queries. 40 + 17 gives 57 s.
    loop->advance(17);
    loop->runUntilIdle();
    EXPECT_EQ(top<SADeviceAddProgressVC>(), page) << "still waiting at 57 s";
    loop->advance(1);
    loop->runUntilIdle();
    ASSERT_TRUE(top<SAAddFailedVC>()) << "the failure page at 58 s after the load";
    EXPECT_DOUBLE_EQ(page->processView()->progress(), 1.0);
}

// The straight way through: the first query finds the camera online, the page adds it and hands
// serial and code on to the success page.
TEST_F(AddProgressPagesTest, AJoinedCameraIsAddedOnceAndTheSuccessPageOpens) {
    // Replaces the fixture's delay, so that the query at 2 s already answers ONLINE.
    cloud->setWorldJoinAfter(kJoining, 1);
    ASSERT_TRUE(cloud->tellWorldCamera(kJoining, kJoiningNetwork, kJoiningNetworkPassword));
    page = open(kJoining);
    saveArtifact("AddProgressPage");
    tick(2);
    ASSERT_TRUE(waitFor([&] { return top<SAAddSuccessVC>() != nullptr; }, 20));
    EXPECT_EQ(top<SAAddSuccessVC>()->deviceSn, kJoining);
    EXPECT_EQ(top<SAAddSuccessVC>()->validateCode, "JOINCODE");
    const auto adds = bodiesTo("/v1/udms/device/add");
    ASSERT_EQ(adds.size(), 1u);
    // The page holds its configuration type as the text "6", but the add has to carry it as a
    // number. The protocol is the one the query answered.
    EXPECT_EQ(adds[0], PlistValue(NSDictionary{{"deviceSn", kJoining}, {"accessProtocol", "PUBLICCLOUD"}, {"ct", 6},
                                               {"validateCode", "JOINCODE"}}));
    EXPECT_FALSE(page->timer());
}

// A query that answers ONLINE starts the add, and the queries go on meanwhile, so the page must
// remember that an add is under way and ignore the next such answer.
TEST_F(AddProgressPagesTest, TwoOnlineReportsInARowMakeOneAdd) {
    // The add is slow: the next query reports ONLINE again while it is under way.
    cloud->addWorldDevice({kJoining, "PUBLICCLOUD", "IPC", 1, "ONLINE", "JOINCODE", "join-own-001"});
    // Only the last value differs from a plain reply: it holds the answer back, so that the add is
    // still open when the query at 5 s is answered.
    cloud->force({"/v1/udms/device/add", std::nullopt, false, 0, std::nullopt, 1500});
    page = open(kJoining);
    tick(2);
    // The clock may go on only when the add has reached the service; otherwise the next query
    // might come before it and the test would not show two reports around one add.
    ASSERT_TRUE(waitFor([&] { return sentTo("/v1/udms/device/add") == 1; }, 10));
    tick(3);
    EXPECT_GE(sentTo(kProtocolPath), 2u);
    ASSERT_TRUE(waitFor([&] { return top<SAAddSuccessVC>() != nullptr; }, 20));
    // Counted again after the success page is open, when a second add would have had time to
    // arrive.
    EXPECT_EQ(sentTo("/v1/udms/device/add"), 1u);
}

// The query answers PUBLICCLOUD for this camera, yet with no code at hand the page sends the add
// with the other protocol, ROROZEDA2.
TEST_F(AddProgressPagesTest, ACodelessCloudCameraIsAddedAsSecondGeneration) {
    cloud->addWorldDevice({kJoining, "PUBLICCLOUD", "IPC", 1, "ONLINE", "", "join-own-001"});
    page = open(kJoining, "6", "");
    tick(2);
    ASSERT_TRUE(waitFor([&] { return sentTo("/v1/udms/device/add") == 1; }, 10));
    EXPECT_EQ(bodiesTo("/v1/udms/device/add")[0]["accessProtocol"].stringValue(), "ROROZEDA2");
    // The result does not matter here and is not checked. The wait only lets the add finish on the
    // page that began it before the fixture is taken down.
    waitFor([&] { return top<SAAddSuccessVC>() != nullptr || top<SAAddFailedVC>() != nullptr; }, 20);
}

// Covers the narrowest moment: the add begins at 56 s and the limit comes 2 s later. At 58 s the
// tick has to end, but the choice of the next page belongs to the add's answer.
TEST_F(AddProgressPagesTest, TheGiveUpWaitsForAnAddUnderWay) {
    // The camera comes online at the 19th and last query, the add answers after the 58th second.
    cloud->setWorldJoinAfter(kJoining, 19);
    ASSERT_TRUE(cloud->tellWorldCamera(kJoining, kJoiningNetwork, kJoiningNetworkPassword));
    page = open(kJoining);
    // At 55 s 18 queries have gone out, the last at 53 s, so the tick after this one sends the
    // 19th, which sees the camera.
    tick(55);
    cloud->force({"/v1/udms/device/add", std::nullopt, false, 0, std::nullopt, 2000});
    tick(1);
    // The give-up looks at this state, so it has to be set before the clock passes 58 s.
    ASSERT_TRUE(waitFor([&] { return page->isAdding(); }, 10));
    tick(2);
    EXPECT_FALSE(page->timer());
    EXPECT_EQ(top<SADeviceAddProgressVC>(), page) << "no failure page while the add runs";
    ASSERT_TRUE(waitFor([&] { return top<SAAddSuccessVC>() != nullptr; }, 20));
    // The whole stack is searched and not just its top, because a failure page pushed at 58 s
    // could lie hidden under the success page.
    for (const auto& shown : navigation->viewControllers()) EXPECT_FALSE(std::dynamic_pointer_cast<SAAddFailedVC>(shown));
}

// Each row forces one code on the query. Codes 3002 and 3048 show a message and return to the
// root, 1001 and 1004 show a message and open the failure page, and 3003 and 2000 are silent and
// leave the page asking.
TEST_F(AddProgressPagesTest, TheReplyTableEndsOrWaits) {
    const struct {
        long code;
        std::string message;
        bool failurePage, rootPage;
    } cases[] = {
        {3002, "device_has_binded", false, true},
        {3048, "device_binded_byother", false, true},
        {1001, "account_code_1001", true, false},
        {1004, "account_code_1004", true, false},
        {3003, "", false, false},
        {2000, "", false, false},
    };
    for (const auto& one : cases) {
        // The cases share one test, so the counts start again here; otherwise the check for
        // exactly two queries would hold at most for the first waiting case.
        cloud->reset();
        clearHud();
        cloud->force({kProtocolPath, one.code});
        page = open(kJoining);
        tick(2);
        // Where no message is expected the half second is time for a wrong one to show up, and
        // running out of it is the good result. The other cases leave as soon as the text is
        // there.
        waitFor([&] { return !hudText().empty(); }, one.message.empty() ? 0.5 : 10);
        loop->advance(0.5);
        EXPECT_EQ(hudText(), one.message.empty() ? std::string() : localized(one.message)) << one.code;
        EXPECT_EQ(top<SAAddFailedVC>() != nullptr, one.failurePage) << one.code;
        EXPECT_EQ(navigation->topViewController() == navigation->viewControllers().front(), one.rootPage) << one.code;
        // The timer must live exactly in the cases that open no other page.
        EXPECT_EQ(page->timer() != nullptr, !one.failurePage && !one.rootPage) << one.code;
        if (page->timer()) {
            // From 2 s to 5 s, the second of the next query.
            tick(3);
            EXPECT_EQ(sentTo(kProtocolPath), 2u) << one.code << ": asked again";
        }
        navigation->setViewControllers({}, false);
        // The member is let go as well as the stack, so the finished page is not kept alive into
        // the next case, and the loop then gets a second to run what is left.
        page.reset();
        loop->advance(1);
    }
}

// Interrupting is possible from 18 s on, when the button is shown. It has to end the wait for
// good: coming back to the page must not start the queries again.
TEST_F(AddProgressPagesTest, InterruptingOpensTheFailurePageAndStopsTickAndPrompt) {
    page = open(kJoining);
    tick(18);
    page->searchBtn()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    loop->runUntilIdle();
    ASSERT_TRUE(top<SAAddFailedVC>());
    EXPECT_FALSE(page->timer());
    EXPECT_FALSE(page->player());
    const size_t asked = sentTo(kProtocolPath);
    // Six seconds would hold two queries if the tick were still running. With the timer gone tick
    // does not wait for them and only moves the clock.
    tick(6);
    EXPECT_EQ(sentTo(kProtocolPath), asked);
    // Back on the progress page (the failure page's way back): it stays still.
    top<SAAddFailedVC>()->back();
    loop->advance(1);
    EXPECT_EQ(top<SADeviceAddProgressVC>(), page);
    EXPECT_FALSE(page->isOnlineAdd());
    EXPECT_FALSE(page->timer());
}

// The page stops on the notification alone, without being closed. It is posted at 1 s, before the
// first query, so even after four more seconds the count must be zero.
TEST_F(AddProgressPagesTest, SignOutStopsTheTickAndThePrompt) {
    page = open(kJoining);
    tick(1);
    NSNotificationCenter::defaultCenter()->postNotificationName("loginStatusChange");
    loop->runUntilIdle();
    EXPECT_FALSE(page->timer());
    EXPECT_FALSE(page->player());
    tick(4);
    EXPECT_EQ(sentTo(kProtocolPath), 0u);
}

// Letters stand for the pages from the bottom up, without the root. For "HDO" index 0 is H and 1
// is D: type 8 returns to D and type 6 to H. With "HO" and type 8 there is no D, so it goes to
// index 1, the page directly below.
TEST_F(AddProgressPagesTest, BackGoesByTheConfigurationType) {
    // The pages below: D the Wi-Fi details page, H the hotspot preparation page, O any other page.
    const struct {
        std::string ct;
        std::string below;
        bool fromHome;
        int expected;  // index of the page below it goes back to; -1: the root
    } cases[] = {
        {"8", "HDO", false, 1},
        {"6", "HDO", false, 0},
        {"8", "HO", false, 1},  // no details page: one back
        {"6", "OO", true, -1},  // begun at home: the root
        {"6", "OO", false, 1},
    };
    for (const auto& one : cases) {
        show(NSNew<SABaseViewController>());
        std::vector<UIViewController::Ptr> below;
        for (char kind : one.below) {
            if (kind == 'D') below.push_back(NSNew<SADeviceWifiInfoVC>());
            else if (kind == 'H') below.push_back(NSNew<SAReadyConfigVC>());
            else below.push_back(NSNew<SABaseViewController>());
            navigation->pushViewController(below.back(), false);
        }
        // Built by hand and not through open, as the case also sets isFromHome, which has to be in
        // place before the push. The second count is therefore set to zero here too.
        page = NSNew<SADeviceAddProgressVC>();
        page->deviceSn = kJoining;
        page->ctString = one.ct;
        page->isFromHome = one.fromHome;
        navigation->pushViewController(page, false);
        secondsOpen = 0;
        // Back is ignored before 18 s, so each case has to wait that long first.
        tick(18);
        page->back();
        loop->advance(1);
        // The root is not in the list of pages below, so -1 is looked up in the stack itself.
        const auto expected = one.expected < 0 ? navigation->viewControllers().front() : below[size_t(one.expected)];
        EXPECT_EQ(navigation->topViewController(), expected) << one.ct << " " << one.below;
        EXPECT_FALSE(page->timer());
        navigation->setViewControllers({}, false);
        page.reset();
        clearHud();
    }
}

// The same page serves two types that differ in texts and in where the retry leads. The reasons
// page is opened from it and has to take over the type.
TEST_F(AddProgressPagesTest, TheFailurePageReadsByTypeAndGoesBackToTheHotspotPreparation) {
    const struct {
        NSInteger type;
        std::string title, subtitle, reason;
    } cases[] = {
        {0, "device_connect_failed", "device_failed_reConfgi_tips", "device_wifi_reason1"},
        {1, "device_changeWifi_failed", "device_changeWifi_failed_tips", "device_wifi_reason2"},
    };
    for (const auto& one : cases) {
        show(NSNew<SABaseViewController>());
        auto failed = NSNew<SAAddFailedVC>();
        // Type and serial are set before the push, because the texts are chosen from the type when
        // the page is loaded.
        failed->setType(one.type);
        failed->setDeviceSn(kJoining);
        navigation->pushViewController(failed, false);
        window->layoutIfNeeded();
        EXPECT_EQ(failed->titleLab()->text(), localized(one.title));
        EXPECT_EQ(failed->subTitleLab()->text(), localized(one.subtitle));
        EXPECT_EQ(failed->reBtn()->titleForState(UIControlStateNormal), localized("device_reConfig"));
        EXPECT_EQ(failed->reasonButton()->titleForState(UIControlStateNormal), localized("device_wifi_failed_reason"));
        failed->reasonButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
        loop->advance(1);
        auto reasons = top<SAAddFailedReasonVC>();
        ASSERT_TRUE(reasons);
        EXPECT_EQ(reasons->type, one.type);
        EXPECT_EQ(reasons->reasonLabel()->text(), localized(one.reason));
        // The card follows the text: its height is that of the label and 30 points more.
        EXPECT_NEAR(reasons->card()->frame().size.height, reasons->reasonLabel()->frame().size.height + 30, 0.5);
        // The check above would also hold for an empty label, so this one makes sure the reason
        // takes up real height.
        EXPECT_GT(reasons->reasonLabel()->frame().size.height, 40);
        window->layoutIfNeeded();
        saveArtifact(one.type == 0 ? "AddFailedReasonsPage" : "ChangeWifiFailedReasonsPage");
        // The failure page has to be on top again before its retry button is pressed.
        navigation->popViewControllerAnimated(false);
        failed->reBtn()->sendActionsForControlEvents(UIControlEventTouchUpInside);
        loop->advance(1);
        // For type 1 the retry opens a new preparation page with the serial alone; code and
        // configuration type are empty because the failure page was given none. For type 0 no
        // hotspot page is on this stack, so it ends at the root.
        if (one.type == 1) {
            auto ready = top<SADeviceReadyConfigVC>();
            ASSERT_TRUE(ready);
            EXPECT_EQ(ready->deviceSn, kJoining);
            EXPECT_EQ(ready->validateCode, "");
            EXPECT_EQ(ready->ctInfoString, "");
        } else {
            EXPECT_EQ(navigation->topViewController(), navigation->viewControllers().front());
        }
        navigation->setViewControllers({}, false);
    }
    // Retry and back of type 0 return to the hotspot preparation page when it is on the stack.
    for (bool retry : {true, false}) {
        show(NSNew<SABaseViewController>());
        auto hotspot = NSNew<SAReadyConfigVC>();
        navigation->pushViewController(hotspot, false);
        // Another page lies between the two, so going back by just one page would not reach the
        // hotspot page.
        navigation->pushViewController(NSNew<SABaseViewController>(), false);
        auto failed = NSNew<SAAddFailedVC>();
        navigation->pushViewController(failed, false);
        if (retry) failed->resetClick();
        else failed->back();
        loop->advance(1);
        EXPECT_EQ(navigation->topViewController(), hotspot) << retry;
        navigation->setViewControllers({}, false);
    }
}

// Guards against the failure page ending requests that are not its own when it opens.
TEST_F(AddProgressPagesTest, TheFailurePageLeavesOtherPagesRequestsRunning) {
    show(NSNew<SABaseViewController>());
    // Another page's slow request of the account service is on its way when the failure page opens.
    cloud->force({"/v1/udms/device/get_device_protocol", std::nullopt, false, 0, std::nullopt, 800});
    int answered = 0, failed = 0;
    SAAddDeviceRequest::getDeviceInfoProtocolWithParame(
        NSDictionary{{"deviceSn", kWorldCloud}}, [&](const auto&, const PlistValue&) { ++answered; },
        [&](const auto&, const NSError&) { ++failed; });
    navigation->pushViewController(NSNew<SAAddFailedVC>(), false);
    window->layoutIfNeeded();
    // Waits for either ending, so a cancelled request shows up as a failure at once and not as a
    // timeout. It also keeps the two counters alive until the callback that refers to them has
    // run.
    ASSERT_TRUE(waitFor([&] { return answered + failed == 1; }, 10));
    EXPECT_EQ(answered, 1);
}

}  // namespace
}  // namespace NimbravaTest
