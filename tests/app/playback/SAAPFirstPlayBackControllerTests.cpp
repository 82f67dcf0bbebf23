// The hotspot file playback page and the hand-over of the hotspot time-axis page, over a simulated
// second-generation camera answering at the hotspot address with the phone on its hotspot: the hardware
// information through the relay, the Wi-Fi check before every request, the day's list and its files one
// after another, stale and malformed replies, the slider, and the month's days.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Foundation/NSBundle.h"
#include "Foundation/NSJSONSerialization.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "SystemConfiguration/CaptiveNetwork.h"
#include "Foundation/NSUserDefaults.h"
#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UIAlertController.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UIImage.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"
#include "app/network/road/ServiceClientTestSupport.h"
#include "app/playback/PlaybackZoomTurnCheck.h"
#include "app/playback/PlaybackLockReturnCheck.h"
#include "Foundation/NSNotificationCenter.h"
#include "common/alerts/SAAlertView.h"
#include "common/hud/SAToastHud.h"
#include "common/tools/SAUserDefaultsTools.h"
#include "network/SARequestManager.h"
#include "common/tools/SATimeSliderTools.h"
#include "common/tools/SAVideoTool.h"
#include "common/hud/STProgressHUD.h"
#include "playback/SAPlayBackListCell.h"
#include "shell/AppDelegate.h"
#include "live/SAApVideoPreviewController.h"
#include "network/devicelink/SASecondTransmission.h"
#include "network/devicelink/SASecondVideoTRequest.h"
#include "playback/SAAPFirstPlayBackController.h"
#include "playback/SAApPlayBackController.h"
#include "playback/SANimbravaPlackFileManger.h"
#include "playback/SAPlayBackListController.h"
#include "app/playback/SAPlayBackListTestSupport.h"
#include "support/DateTestSupport.h"
#include "support/LocalCloud.h"
#include "support/TestSupport.h"

namespace {

using NimbravaTest::DeviceFaults;
using NimbravaTest::LocalCloud;
using NimbravaTest::realDaysAgo;
using NimbravaTest::SimulatedDevice;

// A password holding a backslash and a quote reaches the camera as typed.
const std::string kHotspotCamera = "NBVHOT000001", kHotspotPassword = "hot\\spot\"pw1";
constexpr double kHotspotWait = 30;  // real seconds on a loaded machine

std::string hotspotText(const char* key) { return NSLocalizedString(key, ""); }

// An empty optional stores no network information for en0 while the interface itself stays listed,
// which stands for a phone on no Wi-Fi. A name becomes the SSID that the pages compare with the
// camera's hotspot.
void joinWifi(const std::optional<std::string>& name) {
    CNSetSupportedInterfaces(NSArray{"en0"});
    CNSetCurrentNetworkInfo("en0", name ? std::optional<NSDictionary>(NSDictionary{{"SSID", *name}}) : std::nullopt);
}

// The camera's card holds the real days before today (the run loop's clock keeps a day of its own).
NSDate yesterdayNoon() { return realDaysAgo(1); }

// "yyyy-MM-dd" of a date in the phone's zone, as the device's record times begin.
std::string dayText(const NSDate& date) {
    // The cuts take the first eight characters as yyyyMMdd, so a playTimeStr text of
    // "20240501083005" becomes "2024-05-01". Tests compare this with the first ten characters of a
    // record's begin_time.
    const std::string text = SANimbravaPlackFileManger::playTimeStr(date);
    return text.substr(0, 4) + "-" + text.substr(4, 2) + "-" + text.substr(6, 2);
}
// Fixture of the file page tests. One LocalCloud serves the whole suite and the SDK object is
// shared by the process, so faults, settings and connection records outlive a test unless SetUp or
// TearDown clears them. The navigation stack, its root and the page are made anew for each test.
// Answers travel in real time through waitFor, while timers of the page run on the loop's clock,
// moved by advance.
class SAAPFirstPlayBackTest : public
 NimbravaTest::ServiceClientTest {
protected:
    // Runs once for the suite. The camera is registered here on an ordinary address; SetUp
    // registers it again on the hotspot address before each test, since the demo camera holds that
    // address at first.
    static void SetUpTestSuite() {
        cloud = new LocalCloud();
        SimulatedDevice camera;
        camera.serial = kHotspotCamera;
        camera.password = kHotspotPassword;
        camera.name = "Hotspot camera";
        camera.deviceType = "IPC";
        camera.accessProtocol = "ROROZEDA2";
        camera.ip = "10.10.0.9";  // the hotspot address is the demo camera's until a test takes it
        cloud->addDevice(camera);
    }
    static void TearDownTestSuite() {
        delete cloud;
        cloud = nullptr;
    }
    // The order matters: the base fixture prepares the loop and window, the cloud is wired in, the
    // cameras swap the hotspot address, the SDK is pointed at the cloud, and the Wi-Fi is joined
    // before a page can exist. A page opened before joinWifi would refuse its requests.
    void SetUp() override {
        ServiceClientTest::SetUp();
        pointAt(cloud->baseURL(), cloud->caFile(), cloud->realm(), cloud->tenantId(), cloud->clientId());
        // The demo camera gives the hotspot address up to this camera, as a listed hotspot camera takes it.
        SimulatedDevice demo;
        demo.serial = "NBV100000001";
        // The demo camera's password is read back from the cloud, so registering it a second time
        // changes its address and protocol without changing how it is logged in to.
        demo.password = cloud->demoDevicePassword("NBV100000001");
        demo.accessProtocol = "REDERIRE1";
        cloud->addDevice(demo);
        SimulatedDevice camera;
        camera.serial = kHotspotCamera;
        camera.password = kHotspotPassword;
        camera.accessProtocol = "ROROZEDA2";
        camera.ip = SAApVideoPreviewController::kHotspotAddress;
        cloud->addDevice(camera);
        sdk->initPlayerSDK(1, "");
        // A failure here ends SetUp early and the test body is skipped, but TearDown still runs.
        // That is why TearDown and leaveLandscape have to cope with a null page.
        ASSERT_TRUE(sdk->setDeviceEndpoint("127.0.0.1", cloud->devicePort()));
        sdk->setRelayURL(cloud->baseURL() + "/relay");
        sdk->setConnectTimeout(20);
        sdk->clearConnectionRecord();
        // The accepted network name is this prefix followed by the full serial. The test of the
        // wrong networks adds one character to it and expects the pages to refuse.
        joinWifi("ZUD-A-" + kHotspotCamera);
        navigation = NSNew<UINavigationController>();
        root = NSNew<UIViewController>();
        navigation->pushViewController(root, false);
        window->setRootViewController(navigation);
        window->layoutIfNeeded();
    }
    // Takes the page down in steps: let list answers arrive, return to portrait, close pop-ups and
    // the channel, drop the references, check that the page is gone, then clear the shared cloud
    // and Wi-Fi state. The base fixture goes last because the loop and window are needed until
    // then.
    void TearDown() override {
        // A list answer still on its way would go to the next test's page, the SDK's one playback delegate then.
        EXPECT_TRUE(NimbravaTest::eventually(*loop, [&] { return sdk->listQueriesUnderWay() == 0; }, 30));
        // Must come before page.reset(), since it works through the page's own buttons. A window
        // left in landscape, or a page left locked there, would carry over into the next test's
        // layout checks.
        leaveLandscape();
        if (page) page->hideCaptureViewMethod();
        sdk->disconnect(SAAPFirstPlayBackController::kLocalChannel);
        loop->advance(5);
        // The weak pointer is taken before the strong ones are dropped. The page, the navigation
        // stack and the window's root each can hold the page, so all of them are released before
        // expired() is checked; an outstanding timer gets five seconds of loop time to let go.
        // With no page the pointer counts as expired.
        std::weak_ptr<SAAPFirstPlayBackController> left = page;
        page.reset();
        navigation.reset();
        root.reset();
        window->setRootViewController(nullptr);
        loop->advance(5);
        EXPECT_TRUE(NimbravaTest::eventually(*loop, [&] { return left.expired(); })) << "nothing keeps a left page";
        SASecondVideoTRequest::cancelRequest();
        SASecondTransmission::sharedManager()->destory();
        // One second more than the SDK's connect timeout, 21 s with the 20 s set in SetUp, so a
        // connection attempt still waiting has run out before the camera's settings are put back.
        loop->advance(sdk->connectTimeout() + 1);
        // The cloud lives on for the next test, so an injected list reply or a changed hwinfo
        // answer has to be taken back here. Otherwise a later camera could keep the time axis or
        // answer with an empty day.
        cloud->setDeviceFaults(kHotspotCamera, {});
        cloud->setDeviceSetting(kHotspotCamera, -1, "hwinfo", NSDictionary{});
        cloud->reset();
        CNResetForTesting();
        loop->advance(1);
        ServiceClientTest::TearDown();
    }

    static SAChannelModel::Ptr channel() {
        return SAApVideoPreviewController::hotspotChannelModel(kHotspotCamera, kHotspotPassword);
    }
    // The time-axis page pushed as the hotspot live page pushes it.
    SAApPlayBackController::Ptr openTimeAxis() {
        // The time axis is opened with channelId 1, while the page that replaces it is expected to
        // hold 0, the remote channel of the same channel model. runUntilIdle lets the first queued
        // work run but does not wait for the camera's answer.
        auto axis = NSNew<SAApPlayBackController>();
        axis->setDevideSn(kHotspotCamera);
        axis->channelId = 1;
        axis->selectLocalChannel = 1;
        axis->isFromHome = true;
        axis->channelModel = channel();
        navigation->pushViewController(axis, false);
        window->layoutIfNeeded();
        loop->runUntilIdle();
        return axis;
    }
    // The file page as the hand-over opens it.
    void open() {
        // Fields are set before the push, because showing the page makes it ask for the list of
        // currentDate. That date comes from the run loop's clock, and the call returns without
        // waiting for the list.
        page = NSNew<SAAPFirstPlayBackController>();
        page->devideSn = kHotspotCamera;
        page->channelId = 0;
        page->channelModel = channel();
        page->currentDate = NSDate::date();
        navigation->pushViewController(page, false);
        window->layoutIfNeeded();
        loop->runUntilIdle();
    }
    // Waits for the picture's status number and, when it is not reached, records the status and
    // text that stood there instead. In these tests 3 is a playing picture, 2 a connecting one and
    // 5 a stopped one with a message. It only reports, so callers wrap it in ASSERT_TRUE where the
    // rest depends on it.
    bool waitForStatus(int status) {
        const bool reached = waitFor([&] { return page->previewView->videoStatus() == status; }, kHotspotWait);
        if (!reached)
            ADD_FAILURE() << "status " << page->previewView->videoStatus() << ", text \""
                          << page->previewView->statusLabel()->text() << "\"";
        return reached;
    }
    // A page whose list is not there yet, or was cleared by an empty answer, counts as zero files
    // rather than being dereferenced.
    size_t records() const { return page->dataModel && page->dataModel->result ? page->dataModel->result->records.size() : 0; }
    // Entries are compared as whole strings, so an operation logged with an argument has to be
    // asked for with it, as in "playerBackFileDeviceInfo:1".
    int countOf(const std::string& op) const {
        int n = 0;
        for (const auto& entry : sdk->connectionRecord()) n += entry == op;
        return n;
    }
    // Finds the relay requests that carry a given command. The command is itself JSON text inside
    // the envelope's "data" field, so it is parsed a second time to read its method. The envelope
    // is returned, not the command, because the callers check the address, port and password that
    // stand beside "data".
    std::vector<PlistValue> relayed(const std::string& method) const {
        std::vector<PlistValue> found;
        const PlistValue all = cloud->requests();
        for (size_t i = 0; i < all.count(); ++i) {
            if (all[i]["path"].stringValue() != "/relay") continue;
            const PlistValue& body = all[i]["body"];
            // A body without a text in "data" is parsed as an empty string, and the isString test
            // below then passes over it instead of failing on a method that is not there.
            const PlistValue command = NSJSONSerialization::JSONObjectWithData(
                std::string_view(body["data"].isString() ? body["data"].stringValue() : std::string()));
            if (command["method"].isString() && command["method"].stringValue() == method) found.push_back(body);
        }
        return found;
    }
    // The list of a day as the page asks it, applied.
    bool showDay(const NSDate& day) {
        // Completion is judged by counters, not by the records, so an empty day or one with
        // pathless files counts as answered too. Answers to earlier requests must be in as well:
        // after a second request two answers are needed. Playback is a separate step, awaited with
        // waitForStatus(3).
        page->changeDay(day);
        return waitFor([&] { return page->listAnswers() >= page->listRequests(); }, kHotspotWait);
    }
    // The page opened on today, which the camera's card does not hold yet, then on yesterday's first file.
    bool openPlaying() {
        // Leaves the page with two list requests made, one for today and one for yesterday. The
        // stale reply test relies on this when it waits for a total of four.
        open();
        if (!waitFor([&] { return page->listAnswers() >= 1; }, kHotspotWait)) return false;
        // The SDK's list callback carries no request: a list the previous test's page asked for may answer first.
        if (!waitFor([&] { return page->previewView->statusLabel()->text() == hotspotText("tvm_no_record"); }, kHotspotWait))
            ADD_FAILURE() << "today holds no recording: \"" << page->previewView->statusLabel()->text() << "\"";
        // Yesterday is asked for only after today's empty answer has been shown, so the two lists
        // cannot be confused. Returning true means that the first file of yesterday is playing.
        return showDay(yesterdayNoon()) && waitForStatus(3);
    }

    void saveScreen(const std::string& name) {
        window->layoutIfNeeded();
        auto picture = window->snapshotBitmap(2);
        cairo_surface_write_to_png(picture->surface(), NimbravaTest::artifactPath(name).c_str());
    }

    // A hud or label that does not exist yet reads as an empty text, so a comparison fails with a
    // plain message instead of a null access.
    static std::string toastText() {
        auto hud = SAToastHud::shareInstance()->hud();
        return hud && hud->label() ? hud->label()->text() : "";
    }
    // Real time for the camera's stream: this many more pictures decoded in the window.
    bool pictures(uint64_t count) {
        // Counts from the number already decoded: with 100 behind it, pictures(5) waits for 105.
        // Moving the loop's clock does not produce pictures, so recordings and snapshots use this
        // to make sure the stream really delivered some.
        const int ch = SAAPFirstPlayBackController::kLocalChannel;
        const uint64_t from = sdk->decodedCount(ch);
        return waitFor([&] { return sdk->decodedCount(ch) >= from + count; }, kHotspotWait);
    }
    UIButton::Ptr bar(NSInteger tag) const { return page->toolBarButton(tag); }
    bool snapshotEnabled() const { return bar(SAPBVideoControlView::kSnapshotTag)->isEnabled(); }
    bool recordEnabled() const { return bar(SAPBVideoControlView::kRecordTag)->isEnabled(); }
    bool soundEnabled() const { return page->videoPanlView->soundBtn()->isEnabled(); }
    // Turns by the page's own buttons, as a user does, and gives the rotation a second of loop
    // time. It asserts nothing; callers look at isLand, and leaveLandscape has a second way when
    // the button did not bring the page back.
    void turn(bool landscape) {
        if (landscape) page->landscapeButtonDidClick();
        else page->standButtonDidClick();
        loop->advance(1);
        window->layoutIfNeeded();
    }
    void leaveLandscape() {
        // Harmless when the page is gone or already upright, so it can be called from a test and
        // again from TearDown.
        if (!page || !page->isLand) return;
        // autoLand() is false while the rotation lock is on. The lock button is tapped once to
        // release it, because a locked page answers shouldAutorotate with false and would stay in
        // landscape.
        if (!page->autoLand()) page->lanLeftView->btnAction(page->lanLeftView->topBtn());
        UIDevice::currentDevice()->setOrientation(UIDeviceOrientationPortrait);
        turn(false);
        // The device is set upright and the page's button is used first; the scene is rotated
        // directly only if the page still reports landscape after that.
        if (page->isLand) UIWindowScene::rotateInterfaceIfAllowed(UIInterfaceOrientationPortrait);
        window->layoutIfNeeded();
    }

    static LocalCloud* cloud;
    // The same SDK object is used by the page, so what the page asks of it shows up in this
    // connectionRecord. It is also the reason for clearing the record in SetUp and before each
    // counted step.
    QZSPlayerSDK::Ptr sdk = QZSPlayerSDK::shareInstanceSDK();
    UINavigationController::Ptr navigation;
    UIViewController::Ptr root;
    SAAPFirstPlayBackController::Ptr page;
};

LocalCloud* SAAPFirstPlayBackTest::cloud = nullptr;

// ---- The hand-over ----

TEST(SAApPlayBackController, OnlyATrueTimePointPlayKeepsTheTimeAxis) {
    // The number 1 counts as support just as true does. A false value, another key, an empty
    // dictionary, a null value and an array all count as no support, so an answer of an unexpected
    // shape leads to the file page and not to a failed lookup.
    struct Case {
        PlistValue dict;
        bool accurate;
    } cases[] = {
        {NSDictionary{{"bSupportTimePointPlay", true}}, true},
        {NSDictionary{{"bSupportTimePointPlay", 1}}, true},
        {NSDictionary{{"bSupportTimePointPlay", false}}, false},
        {NSDictionary{{"bSnapTimingSupport", true}}, false},
        {NSDictionary{}, false},
        {PlistValue(), false},
        {NSArray{true}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(SAApPlayBackController::supportsTimePointPlay(c.dict), c.accurate) << c.dict.description();
}

TEST_F(SAAPFirstPlayBackTest, ACameraWithoutTimePointPlayGetsTheFilePageInPlaceOfTheTimeAxis) {
    auto axis = openTimeAxis();
    // The time axis first appears and is replaced once the camera's hardware information, which
    // names no time point play by default, has come back. The local axis pointer keeps the
    // replaced page alive so its channel model can be compared below.
    ASSERT_TRUE(waitFor([&] { return std::dynamic_pointer_cast<SAAPFirstPlayBackController>(navigation->topViewController()) != nullptr; }, kHotspotWait));
    page = std::dynamic_pointer_cast<SAAPFirstPlayBackController>(navigation->topViewController());
    // The question went over the hotspot form of the relay envelope.
    const auto asked = relayed("dev_get_hwinfo");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_FALSE(asked[0].dictionaryValue().count("sn"));
    EXPECT_EQ(asked[0]["ip"].stringValue(), "10.10.0.1");
    EXPECT_TRUE(asked[0]["port"].isNumber());
    EXPECT_EQ(asked[0]["password"].stringValue(), kHotspotPassword);
    // The time-axis page is gone from the stack; the file page has its fields.
    ASSERT_EQ(navigation->viewControllers().size(), 2u);
    // Two entries, with the root still below, show that the time axis was replaced and not
    // covered. If it had stayed in the stack, back() at the end would return to it instead of the
    // root.
    EXPECT_EQ(navigation->viewControllers()[0], root);
    EXPECT_EQ(page->devideSn, kHotspotCamera);
    EXPECT_EQ(page->channelId, 0) << "the channel's remote channel";
    EXPECT_FALSE(page->isFromHome);
    EXPECT_FALSE(page->isCloud);
    EXPECT_TRUE(page->isSupportLocalBack);
    EXPECT_EQ(page->channelModel, axis->channelModel);
    // The answer for the day the page opened on has to be in before another day is shown, as in
    // openPlaying.
    ASSERT_TRUE(waitFor([&] { return page->listAnswers() >= 1; }, kHotspotWait));
    ASSERT_TRUE(showDay(yesterdayNoon()));
    ASSERT_TRUE(waitForStatus(3)) << "the day's first file plays";
    page->back();
    loop->runUntilIdle();
    EXPECT_EQ(navigation->topViewController(), root) << "back to the page that opened the time axis";
}

TEST_F(SAAPFirstPlayBackTest, ACameraWithTimePointPlayKeepsTheTimeAxis) {
    // Has to be set before the page opens, since the page asks for the hardware information as it
    // appears and asks once.
    cloud->setDeviceSetting(kHotspotCamera, -1, "hwinfo", NSDictionary{{"bSupportTimePointPlay", true}});
    auto axis = openTimeAxis();
    // All three conditions together mean that the question was sent, reached the cloud and has no
    // transfer left open. Checking the stack earlier would pass simply because the answer had not
    // come. The second after it gives a hand-over time to happen if one were coming.
    ASSERT_TRUE(waitFor([&] { return axis->deviceInfoRequests() == 1 && !relayed("dev_get_hwinfo").empty() &&
                                     SASecondTransmission::sharedManager()->sessionManager()->tasks().empty(); }, kHotspotWait));
    loop->advance(1);
    EXPECT_EQ(navigation->topViewController(), axis);
}

// The device password goes to whatever answers at the hotspot address: off the camera's hotspot nothing is sent.
TEST_F(SAAPFirstPlayBackTest, OffTheCamerasHotspotNothingIsSent) {
    // No network, an unrelated one, and the camera's own name with one more character. The last
    // proves that the whole name is compared; a test for the beginning alone would accept it.
    for (const std::optional<std::string> wifi : {std::optional<std::string>(), std::optional<std::string>("HomeWifi"),
                                                  std::optional<std::string>("ZUD-A-" + kHotspotCamera + "0")}) {
        SCOPED_TRACE(wifi.value_or("(none)"));
        joinWifi(wifi);
        // Requests and SDK entries of the previous round are dropped, so the emptiness checked
        // below belongs to this network alone.
        cloud->reset();
        sdk->clearConnectionRecord();
        auto axis = openTimeAxis();
        loop->advance(2);
        EXPECT_EQ(axis->deviceInfoRequests(), 0);
        EXPECT_TRUE(relayed("dev_get_hwinfo").empty());
        EXPECT_EQ(axis->previewView->statusLabel()->text(), hotspotText("ap_config_wifi_change_tip"));
        open();
        loop->advance(2);
        EXPECT_EQ(page->listRequests(), 0);
        // The month query is a separate way to the camera, so it is called directly to show that
        // it makes the same Wi-Fi check before counting or sending a request.
        page->getVideoRecordMaskWithDate(NSDate::date());
        EXPECT_EQ(page->monthRequests(), 0);
        EXPECT_EQ(countOf("playBackCloudDeviceRecordList"), 0);
        EXPECT_EQ(countOf("playBackCloudDeviceRecordDatas"), 0);
        EXPECT_EQ(page->previewView->videoStatus(), 5);
        EXPECT_EQ(page->previewView->statusLabel()->text(), hotspotText("ap_config_wifi_change_tip"));
        if (!wifi) saveScreen("hotspot_file_off_hotspot.png");
        // Each network gets fresh pages above the bare root. page is reset as well because open()
        // assigns a new one and the old one should not linger through the next round.
        navigation->popToRootViewControllerAnimated(false);
        page.reset();
        loop->advance(1);
    }
}

// ---- The day's files ----

TEST_F(SAAPFirstPlayBackTest, TheDaysFilesPlayOneAfterAnotherAndTheLastEndsTheDay) {
    ASSERT_TRUE(openPlaying());
    const size_t count = records();
    // With three files or more, the first, the second and the last are different ones, so moving
    // to the next file and ending the day are told apart.
    ASSERT_GE(count, 3u);
    EXPECT_TRUE(page->hasRecord);
    EXPECT_EQ(page->playIndex(), 0);
    EXPECT_TRUE(page->playBtn->isEnabled());
    saveScreen("hotspot_file_playing.png");
    // The connection text handed to the player is parsed back, not searched, because the backslash
    // and the quote in the password are escaped inside it.
    const auto connectInfo = NSJSONSerialization::JSONObjectWithData(std::string_view(page->infoJsonString));
    EXPECT_EQ(connectInfo["password"].stringValue(), kHotspotPassword) << "nothing stripped";
    EXPECT_EQ(connectInfo["protocol"].stringValue(), "ROROZEDA2");
    // The SDK's end of a file moves on to the next one, in list order.
    sdk->clearConnectionRecord();
    // Event 6 is passed to the callback by hand instead of playing a file to its end. The loop is
    // run before looking, so work the callback puts on it is done. The record was cleared first,
    // so the count of one below is the second file's start alone.
    page->VideoEventCallBackChannel(1, 6, {});
    loop->runUntilIdle();
    EXPECT_EQ(page->playIndex(), 1);
    ASSERT_TRUE(waitForStatus(3)) << "the second file plays";
    EXPECT_EQ(countOf("playerBackFileDeviceInfo:1"), 1);
    // From the last file the day ends, back at the first.
    page->startPlayVideoWithFileIndex(NSInteger(count - 1));
    ASSERT_TRUE(waitForStatus(3));
    page->VideoEventCallBackChannel(1, 6, {});
    loop->runUntilIdle();
    // After the last file the index returns to 0, but the message text is shown and nothing plays
    // until the text is tapped. With three files the sequence is 2, end, 0 and stopped.
    EXPECT_EQ(page->playIndex(), 0);
    EXPECT_EQ(page->previewView->statusLabel()->text(), hotspotText("msg_video_connect_state3"));
    saveScreen("hotspot_file_day_end.png");
    // A tap on the text plays the first file again.
    page->resetConnectPlayBackVideo();
    ASSERT_TRUE(waitForStatus(3));
}

TEST_F(SAAPFirstPlayBackTest, AFirstFileBegunTheDayBeforeIsLeftOut) {
    ASSERT_TRUE(openPlaying());
    // The plain count of the same day is the yardstick: the changed reply carries an extra leading
    // file, and an equal count shows that this one was dropped and no other.
    const size_t plain = records();
    DeviceFaults faults;
    faults.listReply = "day_before";
    cloud->setDeviceFaults(kHotspotCamera, faults);
    ASSERT_TRUE(showDay(yesterdayNoon()));
    ASSERT_TRUE(waitForStatus(3));
    EXPECT_EQ(records(), plain) << "the file from the day before is not listed";
}

// An empty or malformed list is an empty day; a refused one says the camera's words for its code.
TEST_F(SAAPFirstPlayBackTest, EmptyMalformedAndRefusedListsShowNoRecord) {
    ASSERT_TRUE(openPlaying());
    struct Case {
        const char* name;
        DeviceFaults faults;
        std::string text;
    };
    // Each case pairs a camera fault with the text expected for it. The refused list takes its
    // text from getConnectDetailCode, so the test follows the wording for code -3 instead of
    // repeating it.
    std::vector<Case> cases(3);
    cases[0] = {"empty", {}, hotspotText("tvm_no_record")};
    cases[0].faults.listReply = "empty";
    cases[1] = {"not an object", {}, hotspotText("tvm_no_record")};
    cases[1].faults.listReply = "not_object";
    cases[2] = {"refused", {}, SAVideoTool::getConnectDetailCode(PlistValue(-3))};
    cases[2].faults.listErrorcode = -3;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cloud->setDeviceFaults(kHotspotCamera, c.faults);
        const int sent = page->fileStarts();
        // The day is the one already shown, yet a new request is made each time, so a changed
        // answer is seen. The count of file starts is read before it, which also covers a start
        // made wrongly while the answer is applied.
        page->changeDay(yesterdayNoon());
        ASSERT_TRUE(waitFor([&] { return !page->hasRecord && page->previewView->videoStatus() == 5; }, kHotspotWait));
        EXPECT_EQ(page->previewView->statusLabel()->text(), c.text);
        if (c.faults.listReply == "empty") saveScreen("hotspot_file_no_record.png");
        EXPECT_FALSE(page->playBtn->isEnabled());
        EXPECT_FALSE(page->videoSlider->isUserInteractionEnabled());
        EXPECT_EQ(records(), 0u) << "no file of the day before can be started";
        // Asking for index 0 of an empty list must come to nothing. Without the cleared records
        // this would start a file of the list shown before.
        page->startPlayVideoWithFileIndex(0);
        EXPECT_EQ(page->fileStarts(), sent);
        // Puts a good list back and waits for it to play. If the page stayed without records, the
        // wait at the top of the next round would be met at once by the old state and would prove
        // nothing about the new answer.
        cloud->setDeviceFaults(kHotspotCamera, {});
        ASSERT_TRUE(showDay(yesterdayNoon()));
        ASSERT_TRUE(waitForStatus(3));
    }
}

TEST_F(SAAPFirstPlayBackTest, PathlessFilesStartNothing) {
    ASSERT_TRUE(openPlaying());
    DeviceFaults faults;
    faults.listReply = "no_file_path";
    cloud->setDeviceFaults(kHotspotCamera, faults);
    // Taken before the day is reloaded, so a start made while the list is applied would show up as
    // a difference.
    const int before = page->fileStarts();
    ASSERT_TRUE(showDay(yesterdayNoon()));
    ASSERT_TRUE(records() > 0 && page->dataModel->result->records[0]->file_path.empty());
    loop->advance(1);
    EXPECT_EQ(page->fileStarts(), before) << "the first file has no path";
    // The second file does have a path and raises the count by exactly one, which shows that the
    // refusal depends on the file and that the list itself is still usable.
    page->startPlayVideoWithFileIndex(1);
    EXPECT_EQ(page->fileStarts(), before + 1);
}

// A reply to an earlier day's request is not applied to the day shown now.
TEST_F(SAAPFirstPlayBackTest, StaleListRepliesAreDropped) {
    ASSERT_TRUE(openPlaying());
    const NSDate older = realDaysAgo(3), newer = yesterdayNoon();
    // Both days are asked for without running the loop in between, so the first request is already
    // outdated when an answer can be handled.
    page->changeDay(older);
    page->changeDay(newer);
    ASSERT_TRUE(waitFor([&] {
        // Two requests from openPlaying and two from this test make four. The date of the first
        // record is compared as well, because the counter rises before the answer is there.
        return page->listRequests() == 4 && records() > 0 &&
               page->dataModel->result->records[0]->begin_time.substr(0, 10) == dayText(newer);
    }, kHotspotWait));
    ASSERT_TRUE(waitForStatus(3));
    const std::string shown = page->dataModel->result->records[0]->begin_time;
    loop->advance(2);
    EXPECT_EQ(page->dataModel->result->records[0]->begin_time, shown) << "the older day's reply came to nothing";
    // An earlier day's list arriving late is dropped as well.
    const std::string text = dayText(older);
    // A complete, well-formed list with a path is handed to the callback, so its day is the one
    // thing that can have it dropped. A broken list would be turned away for another reason and
    // test nothing here.
    page->playBackRecordListData(NSDictionary{{"result", NSDictionary{{"records", NSArray{NSDictionary{
        {"begin_time", text + "T08:00:00.000+0000"}, {"end_time", text + "T08:10:00.000+0000"},
        {"file_path", "/mnt/sd/late.mp4"}}}}}}});
    loop->runUntilIdle();
    EXPECT_EQ(page->dataModel->result->records[0]->begin_time, shown);
}

// ---- The slider ----

TEST_F(SAAPFirstPlayBackTest, TimeReportsMoveTheSliderUnlessTheThumbIsHeldAndTheReleaseSeeks) {
    ASSERT_TRUE(openPlaying());
    ASSERT_TRUE(waitFor([&] { return page->timeSliderModel != nullptr; }, kHotspotWait)) << "the SDK reports the time";
    // The maximum comes from the duration in a time report, so a value above 1 shows that a report
    // has been applied.
    EXPECT_GT(page->videoSlider->maximumValue(), 1);
    const NSDictionary report{{"method", "playback_time"},
                              {"result", NSDictionary{{"duration_time", 600.0}, {"past_time", 120.0}}}};
    // While isSliding is set, the report below must not move the thumb: its past_time of 120 would
    // otherwise replace the 5 set here.
    page->videoSlider->isSliding = true;
    page->videoSlider->setValue(5);
    page->playBackTimeInfoChannel(1, report);
    loop->runUntilIdle();
    EXPECT_FLOAT_EQ(page->videoSlider->value(), 5) << "held";
    // The range is widened to 600 first, because a slider keeps its value within its maximum and
    // 61.9 might be cut down in a shorter one.
    page->videoSlider->setMaximumValue(600);
    page->videoSlider->setValue(61.9f);
    page->sliderValueChange(page->videoSlider);
    EXPECT_FALSE(page->videoSlider->isSliding);
    // Reports that are no dictionary of the shape change nothing.
    page->playBackTimeInfoChannel(1, NSDictionary{{"result", "x"}});
    loop->runUntilIdle();
    EXPECT_FLOAT_EQ(page->videoSlider->value(), 61.9f);
}

// ---- Texts and months ----

TEST(SAAPFirstPlayBackController, DaySpansInThePhonesZone) {
    // The first date is 20:00 UTC on 30 April, which is 04:00 on 1 May at +0800, so the span must
    // be that of 1 May. The second is one minute before midnight and must stay on its own day.
    // Both ends carry the zone's offset, and the end is 23:59:59, not the next midnight.
    struct Case {
        const char* zone;
        NSDate date;
        const char* start;
        const char* end;
    } cases[] = {
        {"Asia/Shanghai", DateTest::utc(2024, 4, 30, 20), "2024-05-01T00:00:00.000+0800", "2024-05-01T23:59:59.000+0800"},
        {"UTC", DateTest::utc(2024, 5, 1, 23, 59), "2024-05-01T00:00:00.000+0000", "2024-05-01T23:59:59.000+0000"},
    };
    for (const auto& c : cases) {
        // The zone is changed for the length of one round and put back when the object goes out of
        // scope, so the cases and later tests do not affect one another.
        DateTest::ScopedDefaultTimeZone zone{c.zone};
        const auto span = SAAPFirstPlayBackController::transForRfcTimeWithDate(c.date);
        EXPECT_EQ(span[0], c.start) << c.zone;
        EXPECT_EQ(span[1], c.end) << c.zone;
    }
}

TEST(SAAPFirstPlayBackController, AListTimeOfABadBeginTimeIsEmpty) {
    DateTest::ScopedDefaultTimeZone zone{"UTC"};
    SANimbravaPlaybackFile_Records_Model record;
    // Too short, not a date at all, and a date without a time: each gives an empty text, so a list
    // row can be drawn for a record whose time cannot be read.
    for (const char* bad : {"", "2024", "garbage-garbage-garbage", "2024-05-01"}) {
        record.begin_time = bad;
        EXPECT_EQ(SAAPFirstPlayBackController::listTimeOf(record), "") << bad;
    }
    record.begin_time = "2024-05-01T08:30:05.000+0000";
    EXPECT_EQ(SAAPFirstPlayBackController::listTimeOf(record), "08:30:05");
    // A listTimeStr already present wins over begin_time, which still says 08:30:05 here.
    record.listTimeStr = "09:00:00";
    EXPECT_EQ(SAAPFirstPlayBackController::listTimeOf(record), "09:00:00");
}

TEST_F(SAAPFirstPlayBackTest, TheMonthsDaysComeFromTheCamera) {
    ASSERT_TRUE(openPlaying());
    page->getVideoRecordMaskWithDate(yesterdayNoon());
    EXPECT_EQ(page->monthRequests(), 1);
    // timeBitmap marks a day that has recordings with '1'. The wait looks for one such mark, since
    // which days are marked depends on the real date the test runs on.
    ASSERT_TRUE(waitFor([&] { return page->timeBitmap.find('1') != std::string::npos; }, kHotspotWait))
        << page->timeBitmap;
    EXPECT_EQ(countOf("playBackCloudDeviceRecordDatas"), 1);
}

TEST_F(SAAPFirstPlayBackTest, TheFileListPlaysTheRowTapped) {
    ASSERT_TRUE(openPlaying());
    ASSERT_GE(records(), 2u);
    page->showFileList();
    loop->advance(1);
    auto list = std::dynamic_pointer_cast<SAPlayBackListController>(navigation->topViewController());
    ASSERT_TRUE(list);
    ASSERT_EQ(list->dataMarr.size(), records());
    // Eight characters is the length of a clock time such as "04:00:00", so the list has been
    // given its row texts before it is shown.
    EXPECT_EQ(list->dataMarr[0]->listTimeStr.size(), 8u);
    EXPECT_EQ(list->infoJsonString, page->infoJsonString);
    // The row tapped closes the list and starts the file of the same index on the page. Row 1 is
    // used because index 0 is already playing and would look the same without any effect.
    list->didSelectRowAtIndexPath(*list->tableView(), NSIndexPath::indexPathForRow(1, 0));
    loop->advance(1);
    EXPECT_EQ(navigation->topViewController(), page);
    EXPECT_EQ(page->playIndex(), 1);
    ASSERT_TRUE(waitForStatus(3));
}

// The camera lists its files with ISO times; the clip lands in the album under those times in the album's own
// "yyyyMMddHHmmss" form, and is found again when the list opens once more.
TEST_F(SAAPFirstPlayBackTest, AListDownloadLandsInTheAlbumUnderSafeTimes) {
    // A short alarm clip of yesterday, downloaded whole in a few seconds.
    const int64_t midnight = int64_t(SATimeSliderTools::zeroOfDate(yesterdayNoon()).timeIntervalSince1970());
    // The clip runs from 14400 s to 14408 s after the day's start, that is 04:00:00 to 04:00:08.
    // It is added before the page opens so that it is in the list the page asks for.
    cloud->changeRecordings({kHotspotCamera, 0, "add", midnight + 4 * 3600, midnight + 4 * 3600 + 8, "alarm"});
    ASSERT_TRUE(openPlaying());
    page->showFileList();
    loop->runUntilIdle();
    auto list = std::dynamic_pointer_cast<SAPlayBackListController>(navigation->topViewController());
    ASSERT_TRUE(list);
    window->layoutIfNeeded();
    // The size of the list stands for "not found", which the ASSERT_LT below turns into a failure
    // before the row is used as an index. Type and time are both compared, so an ordinary
    // recording at 04:00 is not taken for the clip.
    size_t row = list->dataMarr.size();
    for (size_t i = 0; i < list->dataMarr.size(); ++i)
        if (list->dataMarr[i]->type == "alarm" && list->dataMarr[i]->listTimeStr == "04:00:00") row = i;
    ASSERT_LT(row, list->dataMarr.size());
    const auto record = list->dataMarr[row];
    ASSERT_NE(record->begin_time.find('T'), std::string::npos) << "the camera's own ISO time: " << record->begin_time;
    const auto times = list->clipTimesOf(*record);
    EXPECT_EQ(times[0], SAVideoTool::getTZSimpleCurrentTime(record->begin_time));
    EXPECT_EQ(times[1], SAVideoTool::getTZSimpleCurrentTime(record->end_time));
    EXPECT_EQ(times[0].size(), 14u) << "yyyyMMddHHmmss";
    auto cell = std::dynamic_pointer_cast<SAPlayBackListCell>(
        list->cellForRowAtIndexPath(*list->tableView(), NSIndexPath::indexPathForRow(NSInteger(row), 0)));
    ASSERT_TRUE(cell);
    EXPECT_FALSE(cell->downloadButton->isHidden());
    // The previous message is cleared first, so a text found after the tap comes from the tap.
    STProgressHUD::dismiss();
    cell->downloadButtonDidClicked();
    EXPECT_NE(hudText(), hotspotText("tvm_down_fail"));
    ASSERT_TRUE(list->isLoading);
    ASSERT_TRUE(list->downProgressView) << "the overlay covers the window";
    // The file name joins serial, start, end and channel with underscores. The times have to be
    // the compact ones; judgeDownPathExistStartTime further down is given the same four parts to
    // find the clip again.
    EXPECT_NE(list->downPath.find(kHotspotCamera + "_" + times[0] + "_" + times[1] + "_0"), std::string::npos) << list->downPath;
    // Up to 90 real seconds, longer than the usual wait, because the recording is fetched from the
    // camera and not just answered. The progress is printed if it does not finish.
    ASSERT_TRUE(waitFor([&] { return !list->isLoading; }, 90)) << list->downProgress;
    loop->runUntilIdle();
    EXPECT_EQ(hudText(), hotspotText("tvm_down_success"));
    EXPECT_TRUE(record->hasDownload);
    // The answer is an array with a flag first and the path second. The path is read only after
    // the flag, and after the check that the array is not empty.
    const NSArray found = SAVideoTool::judgeDownPathExistStartTime(times[0], times[1], kHotspotCamera, "0");
    ASSERT_TRUE(!found.empty() && found[0].boolValue());
    const std::string file = found[1].stringValue();
    EXPECT_GT(std::filesystem::file_size(file), 0u);
    // Opened again, the row shows the clip as downloaded.
    record->hasDownload = false;
    // The flag was just cleared by hand, so finding it set again shows that loadData looks for the
    // file in the album and does not rely on the flag from the download.
    list->loadData(list->dataMarr);
    EXPECT_TRUE(record->hasDownload);
    // The clip is deleted, since a file left in the album would make a later run show the row as
    // already downloaded.
    std::filesystem::remove(file);
    navigation->popViewControllerAnimated(false);
    loop->runUntilIdle();
}

// The clip's name times: ISO times of either generation's own list in the phone's zone as "yyyyMMddHHmmss",
// the time-axis pages' texts as they are, a first-generation time that does not read as none.
TEST(SAPlayBackListController, TheClipTimesOfEachKindOfRecord) {
    // At +0800 the ISO time 04:00 UTC becomes 12:00, hence "20261217120000" for both generations.
    // A text that is already compact must not be shifted, so for "ROROZEDA2" it stays at 040000,
    // while "REDERIRE1" answers an empty text for whatever does not read as an ISO time.
    DateTest::ScopedDefaultTimeZone zone{"Asia/Shanghai"};
    const struct {
        const char* protocol;
        const char* time;
        const char* named;
    } cases[] = {
        {"ROROZEDA2", "2026-12-17T04:00:00.000+0000", "20261217120000"},
        {"REDERIRE1", "2026-12-17T04:00:00.000+0000", "20261217120000"},
        {"ROROZEDA2", "20261217040000", "20261217040000"},
        {"ROROZEDA2", "yesterday", "yesterday"},
        {"ROROZEDA2", "", ""},
        {"REDERIRE1", "20261217040000", ""},
        {"REDERIRE1", "yesterday", ""},
    };
    auto list = NSNew<SAPlayBackListController>();
    SANimbravaPlaybackFile_Records_Model record;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.protocol) + " " + c.time);
        auto model = NSNew<SAChannelModel>();
        model->accessProtocol = c.protocol;
        // The protocol that decides how a time is read comes from the channel model, so each case
        // sets a new model before asking for the times.
        list->setChannelModel(model);
        record.begin_time = record.end_time = c.time;
        const auto times = list->clipTimesOf(record);
        EXPECT_EQ(times[0], c.named);
        EXPECT_EQ(times[1], c.named);
    }
}

// The hotspot list's times go through the same check as every album name: a time that would step out of the
// album, or none, starts nothing.
TEST_F(SAAPFirstPlayBackTest, AListTimeThatWouldLeaveTheAlbumStartsNoDownload) {
    ASSERT_TRUE(openPlaying());
    page->showFileList();
    loop->runUntilIdle();
    auto list = std::dynamic_pointer_cast<SAPlayBackListController>(navigation->topViewController());
    ASSERT_TRUE(list && !list->dataMarr.empty());
    // One text climbs out of the folder and still ends like an ISO time, one holds a separator,
    // one is the parent folder alone and one is empty. The shared helper tries each on the first
    // record and expects no download to begin.
    NimbravaTest::expectDownloadsRefused(*list, *list->dataMarr[0], {"../../2026-01-01T00:00:00.000+0000", "a/b", "..", ""});
    navigation->popViewControllerAnimated(false);
    loop->runUntilIdle();
}

// ---- Controls ----

TEST(SAAPFirstPlayBackController, TheNineSpeeds) {
    // The code is 4 minus the index and the speed is two to the power of the code: index 0 gives 4
    // and 16x, index 4 gives 0 and 1x, index 8 gives -4 and 1/16x.
    const int codes[] = {4, 3, 2, 1, 0, -1, -2, -3, -4};
    const char* texts[] = {"16x", "8x", "4x", "2x", "1x", "1/2x", "1/4x", "1/8x", "1/16x"};
    for (NSInteger i = 0; i < 9; ++i) {
        EXPECT_EQ(SAAPFirstPlayBackController::speedCode(i), codes[i]);
        EXPECT_EQ(SAAPFirstPlayBackController::speedText(i), texts[i]);
    }
    EXPECT_EQ(SAAPFirstPlayBackController::setSpeed("1/2"),
              NSString::stringWithFormat(hotspotText("tvm_speed"), "1/2"));
}

// Any speed but the normal one greys out snapshot, recording and listening; the normal speed gives them back.
TEST_F(SAAPFirstPlayBackTest, SpeedsOtherThanNormalGreySnapshotRecordingAndListening) {
    ASSERT_TRUE(openPlaying());
    EXPECT_TRUE(snapshotEnabled() && recordEnabled() && soundEnabled());
    // Item 4 of the panel opens the speed sheet. Its entries keep the order of speedCode, so entry
    // 4 is the normal speed, which has a wording of its own instead of "1x".
    page->clickPBPanlItemWithType(4, false);
    auto sheet = std::dynamic_pointer_cast<UIAlertController>(page->presentedViewController());
    ASSERT_TRUE(sheet) << "the speed sheet";
    ASSERT_EQ(sheet->actions().size(), 10u) << "nine speeds and cancel";
    EXPECT_EQ(sheet->actions()[0]->title(), SAAPFirstPlayBackController::setSpeed("16"));
    EXPECT_EQ(sheet->actions()[4]->title(), hotspotText("tvm_normal_speed"));
    page->dismissViewControllerAnimated(false, nullptr);
    loop->advance(1);
    // Index 2 is 4x. The test waits for the portrait label before it looks at the buttons, so the
    // greyed state is checked once the new speed is in effect.
    page->setSpeedIndex(2);
    ASSERT_TRUE(waitFor([&] { return page->videoPanlView->controlView()->rateLab()->text() == "4x"; }, kHotspotWait));
    EXPECT_EQ(page->rateString, "4x");
    EXPECT_EQ(page->vRateLabel->text(), "4x");
    EXPECT_FALSE(snapshotEnabled());
    EXPECT_FALSE(recordEnabled());
    EXPECT_FALSE(soundEnabled());
    EXPECT_FALSE(page->lanRightView->topBtn()->isEnabled());
    EXPECT_FALSE(page->lanRightView->centerBtn()->isEnabled());
    EXPECT_FALSE(page->lanLeftView->downBtn()->isEnabled());
    EXPECT_TRUE(page->listBtn->isEnabled());
    page->setSpeedIndex(4);
    ASSERT_TRUE(waitFor([&] { return page->videoPanlView->controlView()->rateLab()->text() == "1x"; }, kHotspotWait));
    EXPECT_TRUE(snapshotEnabled() && recordEnabled() && soundEnabled());
    // A new file starts at the normal speed.
    page->setSpeedIndex(0);
    ASSERT_TRUE(waitFor([&] { return page->vRateLabel->text() == "16x"; }, kHotspotWait));
    // The labels are read straight after the call, without a wait: starting a file must put the
    // speed back to 1x at once and not when the picture begins to play.
    page->startPlayVideoWithFileIndex(1);
    EXPECT_EQ(page->rateString, "1x");
    EXPECT_EQ(page->vRateLabel->text(), "1x");
    EXPECT_EQ(page->videoPanlView->controlView()->rateLab()->text(), "1x");
    ASSERT_TRUE(waitForStatus(3));
}

TEST_F(SAAPFirstPlayBackTest, PausedControlsRefuseButTheFileListOpens) {
    ASSERT_TRUE(openPlaying());
    // Item 2 of the panel is play and pause, the same action as the portrait play button. Both
    // play buttons show the paused state whichever of them is on screen.
    page->clickPBPanlItemWithType(2, false);
    EXPECT_TRUE(page->playBtn->isSelected());
    EXPECT_TRUE(page->landPlayBtn->isSelected()) << "both play buttons in step";
    EXPECT_FALSE(snapshotEnabled());
    EXPECT_FALSE(recordEnabled());
    // At the normal speed the portrait sound button stays enabled and refuses by its text; the landscape one greys.
    EXPECT_TRUE(soundEnabled());
    EXPECT_FALSE(page->lanLeftView->downBtn()->isEnabled());
    EXPECT_FALSE(page->videoPanlView->controlView()->next15Btn()->isEnabled());
    EXPECT_FALSE(page->videoPanlView->controlView()->pre15Btn()->isEnabled()) << "no step back on this page";
    EXPECT_TRUE(page->listBtn->isEnabled());
    // Each entry taps a control that needs a running picture and must answer with the pause
    // message. The handlers are called directly, so the refusal is tested in the handler and not
    // merely through a greyed button.
    for (const auto& [name, tap] : std::vector<std::pair<const char*, std::function<void()>>>{
             {"record", [&] { page->toolBarItem(1, false); }},
             {"snapshot", [&] { page->toolBarItem(0, false); }},
             {"listening", [&] { page->clickPBPanlItemWithType(0, false); }},
             {"landscape record", [&] { page->clickPBRightViewIndex(2, false); }}}) {
        tap();
        EXPECT_EQ(hudText(), hotspotText("tvm_video_pause_no_use")) << name;
    }
    // A refused tap must not leave its button looking switched on.
    EXPECT_FALSE(bar(SAPBVideoControlView::kRecordTag)->isSelected());
    EXPECT_FALSE(page->videoPanlView->soundBtn()->isSelected());
    page->toolBarItem(2, false);
    loop->advance(1);
    EXPECT_TRUE(std::dynamic_pointer_cast<SAPlayBackListController>(navigation->topViewController())) << "the list opens";
    navigation->popViewControllerAnimated(false);
    loop->advance(1);
    // Resumes through the landscape button, and the portrait button and the snapshot button
    // follow, which shows that the two sets of controls share one state.
    page->landPlayButtonDidClicked();
    EXPECT_FALSE(page->playBtn->isSelected());
    EXPECT_TRUE(snapshotEnabled());
}

TEST_F(SAAPFirstPlayBackTest, PlayWhileConnectingWaitsAndAfterTheEndRestarts) {
    ASSERT_TRUE(openPlaying());
    // Event 1 puts the page back into the connecting state, status 2, without cutting the stream.
    // A play tap in this state answers with a request to wait and must not start the file a second
    // time.
    page->VideoEventCallBackChannel(1, 1, {});
    loop->runUntilIdle();
    ASSERT_EQ(page->previewView->videoStatus(), 2);
    const int starts = page->fileStarts();
    page->playButtonDidClicked();
    EXPECT_EQ(hudText(), hotspotText("tvm_please_wait_operation"));
    EXPECT_EQ(page->fileStarts(), starts);
    // Event 5 ends playback on the current file, unlike event 6, which moves to the next.
    // isRecordOver then makes the play button start the same file again instead of toggling a
    // pause.
    page->VideoEventCallBackChannel(1, 5, {});
    loop->runUntilIdle();
    EXPECT_TRUE(page->isRecordOver);
    EXPECT_EQ(page->previewView->statusLabel()->text(), hotspotText("tvm_back_end"));
    page->playButtonDidClicked();
    EXPECT_EQ(page->fileStarts(), starts + 1) << "the current file again";
    ASSERT_TRUE(waitForStatus(3));
}

TEST_F(SAAPFirstPlayBackTest, ListeningFollowsTheButtonAndStopsWithPause) {
    ASSERT_TRUE(openPlaying());
    page->clickPBPanlItemWithType(0, false);
    EXPECT_TRUE(page->videoPanlView->soundBtn()->isSelected());
    EXPECT_TRUE(page->previewView->isAudioing());
    // Pausing has to stop the sound in the player and release the button too; otherwise the button
    // would claim listening while nothing is heard.
    page->clickPBPanlItemWithType(2, false);
    EXPECT_FALSE(page->previewView->isAudioing()) << "a pause stops listening";
    EXPECT_FALSE(page->videoPanlView->soundBtn()->isSelected());
    // The landscape button while paused is put back.
    page->lanLeftView->btnAction(page->lanLeftView->downBtn());
    EXPECT_FALSE(page->lanLeftView->downBtn()->isSelected());
    EXPECT_EQ(hudText(), hotspotText("tvm_video_pause_no_use"));
}

TEST_F(SAAPFirstPlayBackTest, ASnapshotShowsItsPopUpForTwoSecondsAndNoFileShowsNone) {
    ASSERT_TRUE(openPlaying());
    // A few pictures have to be decoded first, since a snapshot is written from what the window
    // shows.
    ASSERT_TRUE(pictures(5));
    const std::filesystem::path folder = std::filesystem::path(SAVideoTool::getCapturePath()).parent_path();
    // Counts the .bmp files in the capture folder. A folder that does not exist yet counts as
    // zero, as it may be made with the first snapshot, and other files in it are left out.
    const auto count = [&] {
        size_t n = 0;
        if (std::filesystem::exists(folder))
            for (const auto& entry : std::filesystem::directory_iterator(folder)) n += entry.path().extension() == ".bmp";
        return n;
    };
    const size_t before = count();
    page->toolBarItem(0, false);
    // The SDK's writer thread (temporary name, then renamed), in real time with the clock held, before the page
    // looks 0.5 s later.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(int(kHotspotWait));
    while (count() == before && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_GT(count(), before) << "the picture is written";
    // The page looks for the file 0.5 s after the tap: nothing at 0.4 s, and the pop-up at 0.55 s.
    loop->advance(0.4);
    EXPECT_FALSE(page->hasScreenCaptureView());
    loop->advance(0.15);
    ASSERT_TRUE(page->hasScreenCaptureView());
    const auto shown = page->screenCaptureView();
    EXPECT_TRUE(shown->superview());
    EXPECT_FALSE(shown->isVideo());
    EXPECT_TRUE(std::filesystem::exists(shown->localPath()));
    EXPECT_EQ(std::filesystem::path(shown->localPath()).parent_path(), folder);
    EXPECT_EQ(shown->frame().size.width, lvAdaptedWidth(290));
    saveScreen("hotspot_file_snapshot_popup.png");
    loop->advance(2);
    EXPECT_FALSE(page->hasScreenCaptureView()) << "gone 2 s later";
    // With nothing the SDK could write, no pop-up.
    sdk->disconnect(SAAPFirstPlayBackController::kLocalChannel);
    page->captureVideoView();
    loop->advance(1);
    EXPECT_FALSE(page->hasScreenCaptureView() && page->screenCaptureView()->superview());
}

// A recording of 3 s is deleted with its toast; one of 10 s is kept and shown with its thumbnail for 2 s.
TEST_F(SAAPFirstPlayBackTest, ShortRecordingsAreDeletedLongOnesShown) {
    ASSERT_TRUE(openPlaying());
    struct Case {
        double seconds;
        bool kept;
    };
    // The two lengths lie on either side of the limit for keeping a recording. The seconds are
    // loop time, so the test does not last that long, while the pictures needed for a usable file
    // arrive in real time.
    for (const Case c : {Case{3, false}, Case{10, true}}) {
        SCOPED_TRACE(c.seconds);
        page->hideCaptureViewMethod();
        // The same tool bar item starts and stops a recording. stopRecordType is 1 after the start
        // and 2 after the stop asked for by the user.
        page->toolBarItem(1, false);
        EXPECT_TRUE(bar(SAPBVideoControlView::kRecordTag)->isSelected());
        EXPECT_EQ(page->stopRecordType, 1);
        ASSERT_TRUE(waitFor([&] { return page->previewView->isRecordingVideo(); }, kHotspotWait));
        EXPECT_EQ(page->recordTimerView()->superview(), page->previewView) << "the badge on the window";
        ASSERT_TRUE(pictures(40));
        loop->advance(c.seconds);
        page->toolBarItem(1, false);
        EXPECT_EQ(page->stopRecordType, 2);
        // Stopping is finished only when the player has reported it and the timer badge is off the
        // window. The file is judged after that, because a short one is deleted while the finished
        // event is handled.
        ASSERT_TRUE(waitFor([&] { return !page->previewView->isRecordingVideo() && !page->recordTimerView()->superview(); }, kHotspotWait));
        loop->runUntilIdle();
        ASSERT_FALSE(page->recordVideoPath.empty());
        EXPECT_EQ(page->recordVideoPath.substr(page->recordVideoPath.size() - 4), ".mp4");
        EXPECT_EQ(std::filesystem::exists(page->recordVideoPath), c.kept);
        EXPECT_FALSE(bar(SAPBVideoControlView::kRecordTag)->isSelected());
        if (c.kept) {
            ASSERT_TRUE(page->hasScreenCaptureView());
            EXPECT_TRUE(page->screenCaptureView()->isVideo());
            EXPECT_EQ(page->screenCaptureView()->localPath(), page->recordVideoPath);
            saveScreen("hotspot_file_record_popup.png");
            // A little over the two seconds for which the pop-up stands.
            loop->advance(2.1);
            EXPECT_FALSE(page->hasScreenCaptureView());
        } else {
            EXPECT_EQ(toastText(), hotspotText("tvm_record_small_fail"));
        }
    }
}

// A finished event naming a file outside the page's recording folder and prefix deletes nothing.
TEST_F(SAAPFirstPlayBackTest, AShortRecordingEventNamingAnotherFileDeletesNothing) {
    ASSERT_TRUE(openPlaying());
    page->toolBarItem(1, false);
    ASSERT_TRUE(waitFor([&] { return page->previewView->isRecordingVideo(); }, kHotspotWait));
    const std::filesystem::path started = page->recordVideoPath, folder = started.parent_path();
    // Each file breaks one condition. The first has the recording's name inside it but lies in the
    // temporary folder; the second lies in the right folder under a name of another form. A check
    // of just one of the two would delete the other file.
    const std::filesystem::path others[] = {std::filesystem::temp_directory_path() / ("pb-other-" + started.filename().string() + ".mp4"),
                                            folder / "someone-else.mp4"};
    for (const auto& other : others) {
        std::ofstream(other) << "keep";
        // Set anew in each round, so the event is handled as the end of a recording that was asked
        // to stop, the state in which a short recording is deleted.
        page->stopRecordType = 2;
        page->RecordVideoEventCallBackChannel(1, 4, NSDictionary{{"result", NSDictionary{{"file_name", other.string()}}}});
        loop->runUntilIdle();
        EXPECT_TRUE(std::filesystem::exists(other)) << other;
        std::filesystem::remove(other);
    }
    // The real recording is still running, as the events above were made up. It is stopped here
    // and given a second to finish before TearDown disconnects the channel.
    page->recordVideoMethodOpen(false);
    loop->advance(1);
}

TEST_F(SAAPFirstPlayBackTest, TheEndOfAFileWhileRecordingFinishesTheRecordingFirst) {
    ASSERT_TRUE(openPlaying());
    page->toolBarItem(1, false);
    ASSERT_TRUE(waitFor([&] { return page->previewView->isRecordingVideo(); }, kHotspotWait));
    // The end of the file arrives while the recording runs. The recording is closed first, as if
    // stopped by the user, and then the next file starts, so one clip does not span two files.
    page->VideoEventCallBackChannel(1, 6, {});
    loop->runUntilIdle();
    EXPECT_FALSE(page->previewView->isRecordingVideo());
    EXPECT_EQ(page->stopRecordType, 2);
    EXPECT_FALSE(bar(SAPBVideoControlView::kRecordTag)->isSelected());
    ASSERT_TRUE(waitForStatus(3)) << "the next file plays";
    EXPECT_EQ(page->playIndex(), 1);
}

// ---- Orientation and panels ----

TEST_F(SAAPFirstPlayBackTest, PanelsHideAfterThreeSecondsAndATapToggles) {
    ASSERT_TRUE(openPlaying());
    // Asks for the panels to hide after 3 s. They still stand at 0.5 s and are gone at 3.5 s, the
    // fade included.
    page->as_delayControlView(3, true);
    loop->advance(0.5);
    EXPECT_TRUE(page->isShowPanel);
    EXPECT_EQ(page->videoPanlView->alpha(), 1);
    loop->advance(3);
    EXPECT_FALSE(page->isShowPanel);
    EXPECT_EQ(page->videoPanlView->alpha(), 0);
    EXPECT_EQ(page->videoSlider->alpha(), 0);
    page->videoTapped();
    loop->advance(0.5);
    EXPECT_TRUE(page->isShowPanel);
    EXPECT_EQ(page->videoPanlView->alpha(), 1);
    page->videoTapped();
    loop->advance(0.5);
    EXPECT_FALSE(page->isShowPanel) << "hidden at once";
    page->videoTapped();
    loop->advance(2);
    page->videoTapped();
    page->videoTapped();
    // The first show was 4.9 s ago by now and the second 2.9 s. If the first countdown had
    // survived the hide, it would have closed the panels about a second after the second show. At
    // 3.4 s the second countdown closes them.
    loop->advance(2.9);
    EXPECT_TRUE(page->isShowPanel) << "a new show counts its 3 s anew";
    loop->advance(0.5);
    EXPECT_FALSE(page->isShowPanel);
}

TEST_F(SAAPFirstPlayBackTest, TurningToLandscapeKeepsTheControlsInStep) {
    ASSERT_TRUE(openPlaying());
    page->clickPBPanlItemWithType(2, false);  // paused
    ASSERT_TRUE(page->playBtn->isSelected());
    // Turned through the scene as the system does, not by the page's button, while paused, so that
    // the landscape controls have to take over a state set in portrait.
    ASSERT_TRUE(UIWindowScene::rotateInterfaceIfAllowed(UIInterfaceOrientationLandscapeRight));
    window->layoutIfNeeded();
    loop->advance(1);
    ASSERT_TRUE(page->isLand);
    EXPECT_TRUE(NSUserDefaults::standardUserDefaults()->boolForKey("GYLand"));
    EXPECT_TRUE(navigation->isNavigationBarHidden());
    EXPECT_TRUE(page->landPlayBtn->isSelected()) << "the paused look";
    for (const UIView::Ptr& v : std::initializer_list<UIView::Ptr>{page->lanLeftView, page->lanRightView, page->landBackBtn, page->landPlayBtn})
        EXPECT_FALSE(v->isHidden());
    for (const UIView::Ptr& v : std::initializer_list<UIView::Ptr>{page->videoControlView, page->dateHeaderView, page->timeControll,
                                                                   page->videoPanlView, page->bottomView})
        EXPECT_TRUE(v->isHidden());
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    // In landscape the picture takes the full short side of the screen. The shorter of the two
    // sides is used because the bounds may be reported for either orientation.
    EXPECT_EQ(page->previewView->frame().size.height, std::min(screen.width, screen.height));
    EXPECT_GT(page->videoSlider->frame().origin.x, CGRectGetMaxX(page->lanLeftView->frame()));
    // Play state and speed are now changed from the landscape side; the checks after the turn back
    // expect the portrait button and label to show both changes.
    page->landPlayButtonDidClicked();  // playing again in landscape
    page->setSpeedIndex(3);
    ASSERT_TRUE(waitFor([&] { return page->vRateLabel->text() == "2x"; }, kHotspotWait));
    saveScreen("hotspot_file_landscape.png");
    // The landscape snapshot pop-up, and a turn removes it.
    auto shown = page->landScreenCaptureView();
    page->showRecordView();
    EXPECT_TRUE(shown->superview());
    page->standButtonDidClick();
    loop->advance(1);
    window->layoutIfNeeded();
    // The page's button may leave the interface in landscape, in which case the scene is turned
    // directly. The checks below hold for either way back.
    if (page->isLand) {
        ASSERT_TRUE(UIWindowScene::rotateInterfaceIfAllowed(UIInterfaceOrientationPortrait));
        window->layoutIfNeeded();
    }
    EXPECT_FALSE(page->isLand);
    EXPECT_FALSE(page->hasScreenCaptureView()) << "a turn removes the pop-ups";
    EXPECT_FALSE(page->playBtn->isSelected()) << "the portrait button follows the landscape one";
    EXPECT_EQ(page->videoPanlView->controlView()->rateLab()->text(), "2x");
    EXPECT_FALSE(page->videoControlView->isHidden());
    EXPECT_TRUE(page->lanLeftView->isHidden());
    EXPECT_FALSE(NSUserDefaults::standardUserDefaults()->boolForKey("GYLand"));
}

TEST_F(SAAPFirstPlayBackTest, TheRotationLockStopsTurning) {
    ASSERT_TRUE(openPlaying());
    EXPECT_TRUE(page->shouldAutorotate());
    // The button toggles: the first tap locks and the second unlocks. The supported orientations
    // stay the same, so the lock works through shouldAutorotate alone.
    page->lanLeftView->btnAction(page->lanLeftView->topBtn());
    EXPECT_FALSE(page->shouldAutorotate());
    page->lanLeftView->btnAction(page->lanLeftView->topBtn());
    EXPECT_TRUE(page->shouldAutorotate());
    EXPECT_EQ(page->supportedInterfaceOrientations(), UIInterfaceOrientationMaskAllButUpsideDown);
}

// Locked in landscape, the page comes back from the pages it opens in landscape and still locked: the file
// list (the phone held upright meanwhile, back by the button and by the swipe) and the album of a snapshot.
TEST_F(SAAPFirstPlayBackTest, LockedInLandscapeItComesBackInLandscapeAndLocked) {
    // The real application delegate is installed because the orientation of the pages opened on
    // top is decided with its help. The fixture's own delegate is put back at the end of the test.
    auto shell = NSNew<AppDelegate>();
    shell->setWindow(window);
    UIApplication::sharedApplication()->setDelegate(shell);
    ASSERT_TRUE(openPlaying());
    const auto locked = [&](const char* from) {
        PlaybackLockReturnCheck::expectLocked(from, page->isLand, *page->lanLeftView, *page->lanLeftView->topBtn(), *page);
    };
    turn(true);
    ASSERT_TRUE(page->isLand);
    page->lanLeftView->btnAction(page->lanLeftView->topBtn());
    locked("locked");

    page->showFileList();
    loop->advance(1);
    ASSERT_TRUE(std::dynamic_pointer_cast<SAPlayBackListController>(navigation->topViewController()));
    // The phone is held upright while the file list is on top, so the return to landscape has to
    // come from the page's lock and not from the way the device is held.
    PlaybackLockReturnCheck::holdUpright(*loop, *window);
    navigation->popViewControllerAnimated(true);
    loop->advance(1);
    window->layoutIfNeeded();
    locked("back from the file list");

    // Back by the swipe from the left edge: the page appears while the file list is on its way off the stack.
    page->showFileList();
    loop->advance(1);
    PlaybackLockReturnCheck::holdUpright(*loop, *window);
    PlaybackLockReturnCheck::swipeBack(*input, *loop, *window);
    ASSERT_EQ(navigation->topViewController(), page);
    locked("swiped back from the file list");

    page->captureShowType(1, false, nullptr, "");
    loop->advance(1);
    ASSERT_NE(navigation->topViewController(), page);
    navigation->popViewControllerAnimated(false);
    window->layoutIfNeeded();
    locked("back from the album");

    // Releases the lock and turns back while the shell is still the delegate; only then is the
    // fixture's delegate restored.
    leaveLandscape();
    EXPECT_FALSE(page->isLand);
    UIApplication::sharedApplication()->setDelegate(delegate);
}

// A turn resets the zoom before the new layout: a picture pinched to 3x in landscape fits the portrait window
// after the turn back (not its landscape size), and a portrait picture fills the landscape window after a turn.
TEST_F(SAAPFirstPlayBackTest, ATurnFitsTheZoomedPictureToTheNewWindow) {
    ASSERT_TRUE(openPlaying());
    PlaybackZoomTurnCheck::run(
        page->previewView,
        [&](bool land) {
            // These assertions end just the lambda. PlaybackZoomTurnCheck::run asks for a fatal
            // failure after each turn and stops there, so it does not measure a page that did not
            // turn.
            ASSERT_TRUE(UIWindowScene::rotateInterfaceIfAllowed(land ? UIInterfaceOrientationLandscapeRight
                                                                     : UIInterfaceOrientationPortrait));
            window->layoutIfNeeded();
            loop->advance(1);
            ASSERT_EQ(page->isLand, land);
        },
        [&] {
            // Hides the panels at once and waits out the fade. Controls still lying over the
            // picture would catch the fingers of the pinch.
            page->as_delayViewWithState(false);
            loop->advance(0.5);
        },
        *input, *loop);
}

// ---- The time list and the calendar ----

TEST_F(SAAPFirstPlayBackTest, TheTimeListFollowsFileStartsAndADragPlaysTheFileBeforeIt) {
    ASSERT_TRUE(openPlaying());
    ASSERT_GE(records(), 3u);
    const auto begin = [&](size_t i) {
        return SATimeListRulerView::returnHourTimeStrWithString(SAVideoTool::getTZCurrentTime(page->dataModel->result->records[i]->begin_time));
    };
    EXPECT_EQ(page->timeControll->timeLabel()->text(), begin(0)) << "the ruler stands at the first file's start";
    // A drag to a second after the second file's start, 1.5 s later, plays it from its start.
    const double at = SATimeListRulerView::secondsOfTime(begin(1)) + 1.5;
    auto& scroll = page->timeControll->timeScrollView();
    // The ruler spreads a day of 86400 s over its width. For a file begun at 04:00:00 the target
    // is 14401.5 s, about a sixth of the width, and lies just after the start, so the file before
    // that point is the second one.
    scroll->setContentOffset(CGPointMake(at / 86400 * page->timeControll->timeLabelTotalWidth(), 0));
    // The drag is reported as ended without gliding on, which starts the 1.5 s delay. At 1.4 s no
    // file has started; at 1.6 s one has.
    page->timeControll->scrollViewDidEndDragging(*scroll, false);
    const int starts = page->fileStarts();
    loop->advance(1.4);
    EXPECT_EQ(page->fileStarts(), starts);
    loop->advance(0.2);
    EXPECT_EQ(page->fileStarts(), starts + 1);
    EXPECT_EQ(page->playIndex(), 1);
    // The ruler goes back from the dragged position to the file's start, as the file is played
    // from its beginning and not from the point dragged to.
    EXPECT_EQ(page->timeControll->timeLabel()->text(), begin(1));
    ASSERT_TRUE(waitForStatus(3));
    // Before the first file: the first.
    scroll->setContentOffset(CGPointZero);
    page->timeControll->scrollViewDidEndDragging(*scroll, false);
    loop->advance(1.6);
    EXPECT_EQ(page->playIndex(), 0);
    ASSERT_TRUE(waitForStatus(3));
}

TEST_F(SAAPFirstPlayBackTest, TheCalendarShowsTheMonthsDaysAndAPickedDayLoads) {
    ASSERT_TRUE(openPlaying());
    page->dateHeaderView->pbVideoDateHeaderBlock(1);
    ASSERT_TRUE(waitFor([&] { return page->calendarView->isShow(); }, kHotspotWait));
    // The calendar opens after the month's answer is in, so it has to show the same marks that the
    // page holds.
    EXPECT_EQ(page->calendarView->bitMap(), page->timeBitmap);
    loop->advance(1);
    saveScreen("hotspot_file_calendar.png");
    const int lists = page->listRequests();
    page->calendarView->setNoDataNeedRefresh(true);
    page->calenderViewSelectCalendarDate(realDaysAgo(2));
    page->calendarView->dismiss();
    loop->advance(1);
    // Picking a day and closing the calendar must lead to one list request in all, even with the
    // refresh on closing asked for above.
    EXPECT_EQ(page->listRequests(), lists + 1);
    ASSERT_TRUE(waitFor([&] { return page->listAnswers() >= page->listRequests(); }, kHotspotWait));
}

// On mobile data the first playing state raises the reminder. "Pause" pauses at once and silences it for the
// day; "continue" with the box ticked silences it for good without the day's date; "continue" alone silences
// the day. Silenced, or under another page, the network's change raises nothing.
TEST_F(SAAPFirstPlayBackTest, TheMobileDataReminder) {
    auto defaults = NSUserDefaults::standardUserDefaults();
    // Sets the lasting mark and removes the date of the last reminder. Both are kept in the
    // defaults and outlive a page, so each part of the test starts by clearing them; the same is
    // done at the end for later tests.
    const auto forget = [&](bool silenced) {
        SAUserDefaultsTools::updateNeedMobileNetworkStatus(silenced);
        defaults->removeObjectForKey("mobileNetworkTodayShowTime");
    };
    // Searches the alert's view tree for a button by its title and gives null when there is no
    // alert or no such button. Going by the title keeps the test independent of how the alert is
    // laid out.
    const auto button = [&](const std::string& title) {
        std::shared_ptr<UIButton> found;
        std::function<void(const UIView::Ptr&)> find = [&](const UIView::Ptr& view) {
            if (auto b = std::dynamic_pointer_cast<UIButton>(view); b && b->titleForState(UIControlStateNormal) == title)
                found = b;
            for (const auto& sub : view->subviews()) find(sub);
        };
        if (page->netAlertView) find(page->netAlertView);
        return found;
    };
    const auto changeToMobileData = [&] {
        // The page's pointer is dropped before the notification, so an alert found afterwards was
        // raised by this change and is not the earlier one.
        page->netAlertView.reset();
        NSNotificationCenter::defaultCenter()->postNotificationName("SANotificationNetworkWWAN", nullptr);
        loop->runUntilIdle();
    };
    forget(false);
    // Status 1 stands for mobile data and 2 for Wi-Fi. It is set before the page opens, because
    // the reminder comes with the first playing state and not with a notification here.
    SARequestManager::sharedManager()->setStatus(1);
    ASSERT_TRUE(openPlaying());
    loop->runUntilIdle();
    ASSERT_TRUE(page->netAlertView) << "the first playing state on mobile data";
    ASSERT_TRUE(page->netAlertView->superview());
    // The alert stands on the application's window, once it has faded in.
    loop->advance(0.5);
    if (auto shownOn = page->netAlertView->window()) {
        shownOn->layoutIfNeeded();
        auto picture = shownOn->snapshotBitmap(2);
        cairo_surface_write_to_png(picture->surface(), NimbravaTest::artifactPath("hotspot_file_mobile_data.png").c_str());
    }
    // Pause.
    page->netAlertView->buttonClicked(button(hotspotText("tvm_pause_play")));
    EXPECT_TRUE(page->playBtn->isSelected());
    EXPECT_TRUE(page->landPlayBtn->isSelected());
    {
        // Paused in the player: beyond the pictures already under way, none more is shown.
        waitFor([] { return false; }, 0.5);
        // The first half second of real time lets pictures already under way arrive. Then the
        // count is taken, and after another 1.5 s it may have grown by two at most; a stream still
        // running would add far more.
        const uint64_t shown = sdk->decodedCount(SAAPFirstPlayBackController::kLocalChannel);
        waitFor([] { return false; }, 1.5);
        EXPECT_LE(sdk->decodedCount(SAAPFirstPlayBackController::kLocalChannel), shown + 2);
    }
    EXPECT_TRUE(SAUserDefaultsTools::mobileNetworkTodayIsShow());
    EXPECT_FALSE(SAUserDefaultsTools::isCloseMobileNetwork());
    changeToMobileData();
    EXPECT_FALSE(page->netAlertView) << "answered today";
    // Continue with the box ticked.
    forget(false);
    changeToMobileData();
    ASSERT_TRUE(page->netAlertView);
    const auto box = button(hotspotText("tvm_no_alert"));
    ASSERT_TRUE(box);
    // Ticking the box sets the page's flag but stores nothing by itself. The choice is written
    // when "continue" is tapped.
    page->netAlertView->selButtonAction(box);
    EXPECT_TRUE(page->isCloseMobileNetAert);
    page->netAlertView->buttonClicked(button(hotspotText("tvm_continue_play")));
    EXPECT_TRUE(SAUserDefaultsTools::isCloseMobileNetwork());
    EXPECT_FALSE(SAUserDefaultsTools::mobileNetworkTodayIsShow()) << "no date kept";
    changeToMobileData();
    EXPECT_FALSE(page->netAlertView) << "silenced for good";
    // Continue alone.
    forget(false);
    changeToMobileData();
    ASSERT_TRUE(page->netAlertView);
    page->netAlertView->buttonClicked(button(hotspotText("tvm_continue_play")));
    EXPECT_FALSE(SAUserDefaultsTools::isCloseMobileNetwork());
    EXPECT_TRUE(SAUserDefaultsTools::mobileNetworkTodayIsShow());
    // Under another page, or off mobile data: nothing.
    forget(false);
    // Another page is pushed on top, so this page still receives the notification but is not the
    // visible one and must stay quiet.
    navigation->pushViewController(NSNew<UIViewController>(), false);
    loop->runUntilIdle();
    changeToMobileData();
    EXPECT_FALSE(page->netAlertView) << "not the visible page";
    navigation->popViewControllerAnimated(false);
    loop->runUntilIdle();
    // Coming back to the page may raise the reminder again, as the marks are clear and the phone
    // is still on mobile data. If so it is answered here, so it does not stand in the way of the
    // Wi-Fi check.
    if (auto shown = page->netAlertView) shown->buttonClicked(button(hotspotText("tvm_continue_play")));
    forget(false);
    // The same notification is posted while the status says Wi-Fi, so the page has to go by the
    // status and not by the notification's name. It also leaves the shared manager on Wi-Fi for
    // the tests that follow.
    SARequestManager::sharedManager()->setStatus(2);
    changeToMobileData();
    EXPECT_FALSE(page->netAlertView) << "on Wi-Fi";
    forget(false);
}

TEST(SAPlayBackListCell, EveryRecordTypeHasItsPicture) {
    // The two last types are none the camera is known by here; they must still lead to a picture
    // that exists, so a row with a new type is not left blank.
    for (const char* type : {"normal", "time", "motion", "alarm", "unknown", "other"})
        EXPECT_TRUE(UIImage::imageNamed(SAPlayBackListCell::typeImageName(type))) << type;
}

}  // namespace
