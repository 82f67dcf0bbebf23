// The hotspot live page over a simulated camera answering at the hotspot address: the connect info and channel,
// the Wi-Fi check before every connect, playing, failures, capability replies, listening, talk, snapshots and
// recordings, pan-tilt, the stream, rotation, background, and the playback, Wi-Fi settings and back exits.
#include <gtest/gtest.h>


#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "AVFoundation/AVCaptureDevice.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSJSONSerialization.h"
#include "Foundation/NSNotificationCenter.h"
#include "PLXMacros/LVCGCommon.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "SystemConfiguration/CaptiveNetwork.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIWindow.h"
#include "adddevice/SASetWifiViewController.h"
#include "app/network/road/ServiceClientTestSupport.h"
#include "common/hud/SAToastHud.h"
#include "common/tools/SAVideoTool.h"
#include "live/SAApVideoPreviewController.h"
#include "network/devicelink/SASecondTransmission.h"
#include "network/devicelink/SASecondVideoTRequest.h"
#include "playback/SAApPlayBackController.h"
#include "ptz/SARTVideoDirectionControlView.h"
#include "support/LocalCloud.h"
#include "support/TestSupport.h"

namespace {

using NimbravaTest::DeviceFaults;
using NimbravaTest::LocalCloud;
using NimbravaTest::SimulatedDevice;

// The demo account's camera at the hotspot address, stored again as a second-generation camera.
const std::string kCamera = "NBV100000001", kPassword = "hotspot-pw1";
// Bound in real seconds for work that runs outside the test clock, such as relay replies,
// connecting and decoding. Timers on the loop are moved with loop->advance instead, so a wait for
// the camera needs waitFor with this limit, and a wait for a page timer needs advance.
constexpr double kHotspotWait = 30;  // real seconds on a loaded machine

// Looks the text up by its key, so the expectations follow the string table and hold no wording of
// their own.
std::string hotspotText(const char* key) { return NSLocalizedString(key, ""); }

// Sets the network that the page's Wi-Fi check will see. The interface name has to be the same in
// both calls, because the network info is stored per interface. An empty optional leaves the
// interface without info, as on a phone that has joined no network.
void joinWifi(const std::optional<std::string>& name) {
    CNSetSupportedInterfaces(NSArray{"en0"});
    CNSetCurrentNetworkInfo("en0", name ? std::optional<NSDictionary>(NSDictionary{{"SSID", *name}}) : std::nullopt);
}

// Runs the page against one local cloud shared by the suite, while the navigation stack and the
// page are new for each test. Tests drive the page through its own methods, then read the result
// from three places: the page and its window, the player's connection record, and the requests the
// cloud received. Since the cloud and the player outlive a test, whatever a test changes in them
// has to be undone in TearDown.
class SAApVideoPreviewPageTest : public NimbravaTest::ServiceClientTest {
protected:
    // The camera is registered with the hotspot address as its ip, because the page's relay
    // commands name the camera by address and carry no serial. Its password is the one open()
    // passes by default, so a plain open() logs in.
    static void SetUpTestSuite() {
        cloud = new LocalCloud();
        SimulatedDevice camera;
        camera.serial = kCamera;
        camera.password = kPassword;
        camera.name = "Hotspot camera";
        camera.deviceType = "IPC";
        camera.accessProtocol = "ROROZEDA2";
        camera.ip = SAApVideoPreviewController::kHotspotAddress;
        cloud->addDevice(camera);
    }
    static void TearDownTestSuite() {
        delete cloud;
        cloud = nullptr;
    }
    // Brings up the cloud endpoints and the player before any page exists, because a page connects
    // as soon as it appears. The network and the microphone start in the state where everything is
    // allowed; tests that need a refusal change them afterwards.
    void SetUp() override {
        ServiceClientTest::SetUp();
        pointAt(cloud->baseURL(), cloud->caFile(), cloud->realm(), cloud->tenantId(), cloud->clientId());
        sdk->initPlayerSDK(1, "");
        ASSERT_TRUE(sdk->setDeviceEndpoint("127.0.0.1", cloud->devicePort()));
        sdk->setRelayURL(cloud->baseURL() + "/relay");
        sdk->setConnectTimeout(20);
        // The player is a shared instance, so entries of an earlier test would otherwise be
        // counted by countOf.
        sdk->clearConnectionRecord();
        AVCaptureDevice::setAuthorizationStatusForTesting(AVMediaTypeAudio, AVAuthorizationStatusAuthorized);
        // The network name the page accepts is this prefix followed by the camera's serial.
        // Without it the page would leave for the root instead of connecting.
        joinWifi("ZUD-A-" + kCamera);
        navigation = NSNew<UINavigationController>();
        root = NSNew<UIViewController>();
        // The root is a plain controller below the page. Tests for back and for a lost hotspot
        // recognise their landing place by comparing the top controller with it.
        navigation->pushViewController(root, false);
        window->setRootViewController(navigation);
        window->layoutIfNeeded();
    }
    // Takes the page down first, then the work still pending, then the shared state. The page may
    // be null if SetUp stopped at a failed assertion, hence the check before removeTalkView.
    void TearDown() override {
        if (page) page->removeTalkView();
        // A landscape test that stops at a failed assertion would otherwise leave the interface
        // turned for the next test.
        UIWindowScene::rotateInterfaceIfAllowed(UIInterfaceOrientationPortrait);
        sdk->disconnect(SAApVideoPreviewController::kLocalChannel);
        loop->advance(5);
        // Every owner the fixture knows of is released below: its own pointer, the navigation
        // stack and the window's root. If the weak pointer still has not expired after that, a
        // timer, an observer or a callback is holding the page.
        std::weak_ptr<SAApVideoPreviewController> left = page;
        page.reset();
        navigation.reset();
        root.reset();
        window->setRootViewController(nullptr);
        loop->advance(5);
        EXPECT_TRUE(NimbravaTest::eventually(*loop, [&] { return left.expired(); })) << "nothing keeps a left page";
        SASecondVideoTRequest::cancelRequest();
        SASecondTransmission::sharedManager()->destory();
        // Moves the clock past the connect timeout, so that a timeout armed by this test runs out
        // here and not in the middle of the next one.
        loop->advance(sdk->connectTimeout() + 1);
        // The cloud serves the whole suite. Faults, capabilities and recorded requests left in it
        // would change how the next test's camera answers, or would satisfy its wait for a
        // request.
        cloud->setDeviceFaults(kCamera, {});
        cloud->setDeviceSetting(kCamera, -1, "hwinfo", NSDictionary{});
        cloud->reset();
        CNResetForTesting();
        AVCaptureDevice::resetAuthorizationForTesting();
        loop->advance(1);
        ServiceClientTest::TearDown();
    }

    // The page pushed as the hotspot password page pushes it; its loading and first appearance run.
    void open(const std::string& password = kPassword) {
        // Drops the fixture's hold on a page from an earlier round, which lets a test call open()
        // repeatedly in a loop once the old page has left the navigation stack.
        page = NSNew<SAApVideoPreviewController>();
        // Set before the push, because the push loads the page and its first appearance already
        // connects with the serial and the password. The validate code is needed later, as the
        // fallback for the Wi-Fi settings page.
        page->deviceSn = kCamera;
        page->devicePwd = password;
        page->validateCode = "QRCODE1";
        navigation->pushViewController(page, false);
        window->layoutIfNeeded();
        loop->runUntilIdle();
    }
    // Waits for a window status; in these tests 3 is playing, 1 is failed with a text and a retry
    // image, and 0 follows the move to the background. On a timeout it records the status and text
    // actually reached, since the caller's ASSERT_TRUE would print no more than false.
    bool waitForStatus(int status) {
        const bool reached = waitFor([&] { return page->containerView->videoStatus() == status; }, kHotspotWait);
        if (!reached)
            ADD_FAILURE() << "status " << page->containerView->videoStatus() << ", text \""
                          << page->containerView->statusLabel()->text() << "\"";
        return reached;
    }
    // Playing, and the capability reply in: that reply dismisses the HUD, so one still on its way under load
    // would take away a text the test reads later.
    bool openPlaying() {
        open();
        if (!waitForStatus(3)) return false;
        // Both halves are needed. The recorded request alone is true while its reply is still on
        // the way, and an empty task list alone is true before the query has been sent.
        const bool answered = waitFor([&] {
            return !relayed("dev_get_hwinfo").empty() &&
                   SASecondTransmission::sharedManager()->sessionManager()->tasks().empty();
        }, kHotspotWait);
        if (!answered) ADD_FAILURE() << "no capability reply";
        return answered;
    }
    // Real time for the camera's stream: this many more pictures decoded in the window.
    bool pictures(uint64_t count) {
        const int ch = SAApVideoPreviewController::kLocalChannel;
        // Counts from the number decoded at the call, so pictures from before do not help: with
        // 200 already decoded, pictures(60) waits for 260.
        const uint64_t from = sdk->decodedCount(ch);
        return waitFor([&] { return sdk->decodedCount(ch) >= from + count; }, kHotspotWait);
    }
    // Entries are compared as whole strings made of the call and its channel, such as
    // "disconnect:1". The count starts at the last clearConnectionRecord, so a test clears the
    // record just before the step it wants to measure.
    int countOf(const std::string& op) const {
        int n = 0;
        for (const auto& entry : sdk->connectionRecord()) n += entry == op;
        return n;
    }
    // The relay envelopes received whose command has the method.
    std::vector<PlistValue> relayed(const std::string& method) const {
        std::vector<PlistValue> found;
        const PlistValue all = cloud->requests();
        // Walks the requests kept since the last cloud->reset(), in the order of the list, so
        // front() is the earliest match. Requests of a previous round in the same test are found
        // too unless the test resets the cloud between rounds.
        for (size_t i = 0; i < all.count(); ++i) {
            if (all[i]["path"].stringValue() != "/relay") continue;
            const PlistValue& body = all[i]["body"];
            // The command is JSON text inside the JSON body, so it takes a second parse. A body
            // whose data is not a string is parsed as empty text, has no method and is passed
            // over.
            const PlistValue command = NSJSONSerialization::JSONObjectWithData(
                std::string_view(body["data"].isString() ? body["data"].stringValue() : std::string()));
            // Returns the whole envelope and not just the command, because tests also check how it
            // is addressed: the ip and port, and that no sn is present.
            if (command["method"].isString() && command["method"].stringValue() == method) found.push_back(body);
        }
        return found;
    }
    // Gives an empty string when there is no toast or it has no label, so a comparison with an
    // expected text fails normally instead of reading a null pointer.
    static std::string toastText() {
        auto hud = SAToastHud::shareInstance()->hud();
        return hud && hud->label() ? hud->label()->text() : "";
    }
    // Hands the page a player event directly on channel 1, for states the simulated camera does
    // not produce on demand. The loop then runs, so work the page queued for the event is done
    // when the test reads the window.
    void event(int state, const NSDictionary& msg = {}) {
        page->VideoEventCallBackChannel(1, state, msg);
        loop->runUntilIdle();
    }
    // Lays the window out first so the picture shows final frames. The picture is written for
    // people to look at; nothing is compared with it.
    void saveScreen(const std::string& name) {
        window->layoutIfNeeded();
        auto picture = window->snapshotBitmap(2);
        cairo_surface_write_to_png(picture->surface(), NimbravaTest::artifactPath(name).c_str());
    }

    static LocalCloud* cloud;
    QZSPlayerSDK::Ptr sdk = QZSPlayerSDK::shareInstanceSDK();
    UINavigationController::Ptr navigation;
    UIViewController::Ptr root;
    SAApVideoPreviewController::Ptr page;
};

LocalCloud* SAApVideoPreviewPageTest::cloud = nullptr;

// ---- The connect info and the channel ----

TEST(SAApVideoPreviewController, ConnectInfoHasTheEightMembersAndKeepsAnyPassword) {
    // Backslash, quote and slash are the characters where hand-built JSON goes wrong. Each
    // password is read back through a real parser and has to come out unchanged.
    for (const std::string password : {"plain-pw", "with\\backslash", "with\"quote", "slash/and\\\"both"}) {
        const std::string text = SAApVideoPreviewController::hotspotConnectInfo(password);
        const PlistValue info = NSJSONSerialization::JSONObjectWithData(std::string_view(text));
        ASSERT_TRUE(info.isDictionary()) << text;
        EXPECT_EQ(info.count(), 8u);
        EXPECT_EQ(info["ip"].stringValue(), "10.10.0.1");
        // The type is checked apart from the value: the connect info holds the port as a JSON
        // number, while the channel model in the next test holds the same port as the text
        // "18320".
        EXPECT_TRUE(info["port"].isNumber());
        EXPECT_EQ(info["port"].integerValue(), 18320);
        EXPECT_EQ(info["user"].stringValue(), "admin");
        EXPECT_EQ(info["password"].stringValue(), password) << "the password reaches the device as typed";
        EXPECT_EQ(info["protocol"].stringValue(), "ROROZEDA2");
        EXPECT_TRUE(info["channel_count"].isNumber());
        EXPECT_EQ(info["channel_count"].integerValue(), 1);
        EXPECT_TRUE(info["code"].isNumber());
        EXPECT_EQ(info["code"].integerValue(), 1000);
        EXPECT_EQ(info["msg"].stringValue(), "success");
        // JSON allows a slash to be written with a backslash before it, and Foundation does so by
        // default. A parser would hide the difference, so the raw text is searched; the password
        // "slash/and..." is the one that would show it.
        EXPECT_EQ(text.find("\\/"), std::string::npos);
    }
}

// The model gets no name of its own, so its display name is the serial. The remote channel is 0,
// the camera's own numbering, while the page plays it on local channel 1.
TEST(SAApVideoPreviewController, ChannelModelNamesTheCameraAtTheHotspot) {
    const auto model = SAApVideoPreviewController::hotspotChannelModel("SN1", "pw");
    EXPECT_EQ(model->accessProtocol, "ROROZEDA2");
    EXPECT_EQ(model->deviceSn, "SN1");
    EXPECT_EQ(model->deviceIp, "10.10.0.1");
    EXPECT_EQ(model->deviceUser(), "admin");
    EXPECT_EQ(model->devicePwd, "pw");
    EXPECT_TRUE(model->isApwifi);
    EXPECT_EQ(model->devicePort, "18320");
    EXPECT_EQ(model->remoteChannel(), 0);
    EXPECT_EQ(model->mName(), "SN1");
}

// ---- Connecting ----

TEST_F(SAApVideoPreviewPageTest, OpensOnTheHotspotAndPlays) {
    open();
    EXPECT_EQ(page->title(), kCamera);
    EXPECT_EQ(page->connectCount(), 1) << "the appearance connects";
    // A window 375 wide gives a 16:9 picture 210.9375 high. The expected value is computed the
    // same way, with 375.0, so that the division is not done in integers.
    EXPECT_EQ(page->containerView->frame(), CGRectMake(0, 0, 375, 375.0 * 9 / 16));
    EXPECT_EQ(page->containerView->nLocalChannelNumber(), 1);
    // The page and its channel model have to carry the same connect info, otherwise the window
    // would log in with other details than the page's own calls.
    EXPECT_EQ(page->channelModel->jsonDataString, page->jsonDataString);
    ASSERT_TRUE(waitForStatus(3));
    // Status 3 is what the page shows; this asks the player itself whether channel 1 is playing.
    EXPECT_TRUE(waitFor([&] { return sdk->isPlaying(1); }, kHotspotWait));
    EXPECT_EQ(page->containerView->videoBackView()->maximumZoomScale(), 1) << "no pinch zoom here";
    // The capability query went over the relay addressed as the hotspot: address, port number, no serial.
    ASSERT_TRUE(waitFor([&] { return !relayed("dev_get_hwinfo").empty(); }, kHotspotWait));
    const PlistValue envelope = relayed("dev_get_hwinfo").front();
    EXPECT_EQ(envelope["ip"].stringValue(), "10.10.0.1");
    EXPECT_TRUE(envelope["port"].isNumber());
    EXPECT_EQ(envelope["port"].integerValue(), 18320);
    EXPECT_FALSE(envelope.contains("sn"));
    // No talk mode is set for the camera in this test, so the window ends up with 3, two-way talk.
    EXPECT_EQ(page->containerView->supportChatType(), 3);
    saveScreen("hotspot_live_portrait.png");
}

TEST_F(SAApVideoPreviewPageTest, ConnectsOnlyOnTheCamerasOwnNetwork) {
    // Every connect checks the network first: the device password goes to whatever answers at the address.
    const std::optional<std::string> others[] = {std::nullopt, std::string("HomeWifi"), "ZUD-A-" + kCamera + "X",
                                                 "zud-a-" + kCamera, std::string("ZUD-A-")};
    // The names miss in different ways: no network, another network, one character too many, the
    // wrong letter case, and the prefix without a serial. Together they show that the whole name
    // has to match exactly, so a comparison by prefix or without regard to case would fail here.
    for (const auto& name : others) {
        joinWifi(name);
        sdk->clearConnectionRecord();
        open();
        EXPECT_EQ(page->connectCount(), 0) << name.value_or("(none)");
        EXPECT_EQ(countOf("deviceConnect:1"), 0);
        EXPECT_EQ(hudText(), hotspotText("ap_config_wifi_change_tip"));
        EXPECT_EQ(navigation->topViewController(), root) << "back at the root";
        loop->advance(5);
    }
}

TEST_F(SAApVideoPreviewPageTest, StreamSwitchReconnectsWithTheOtherStream) {
    open();
    EXPECT_TRUE(page->containerView->streamBtnType().empty()) << "a first connect uses the standard stream";
    // Even while still connecting the switch reconnects at once.
    sdk->clearConnectionRecord();
    // Switches while the first connection is still being made. The record was cleared after
    // open(), so the counts below belong to this switch alone: one disconnect and one new connect.
    page->chooseHDAction();
    EXPECT_TRUE(page->hdBtn->isSelected());
    EXPECT_TRUE(page->horizonHDBtn->isSelected());
    EXPECT_EQ(page->containerView->streamBtnType(), "HD");
    EXPECT_EQ(countOf("disconnect:1"), 1);
    EXPECT_EQ(countOf("deviceConnect:1"), 1);
    ASSERT_TRUE(waitForStatus(3));
    page->chooseHDAction();
    // Going back gives an explicit "SD", not the empty text of a first connect.
    EXPECT_EQ(page->containerView->streamBtnType(), "SD");
    EXPECT_FALSE(page->hdBtn->isSelected());
    // One connect from the appearance and one from each of the two switches.
    EXPECT_EQ(page->connectCount(), 3);
    ASSERT_TRUE(waitForStatus(3));
}

// ---- Events ----

TEST_F(SAApVideoPreviewPageTest, DeviceFailuresShowTheirTexts) {
    struct Case {
        const char* name;
        DeviceFaults faults;
        std::string text;
    };
    // The first two faults stop the connection from being made. The third lets the stream run for
    // 30 frames and then ends it, so its event reaches a connection that had already been
    // accepted.
    DeviceFaults offline, wrong, ended;
    offline.offline = true;
    wrong.wrongPassword = true;
    ended.endAfterFrames = 30;
    const Case cases[] = {
        {"offline", offline, hotspotText("connect_code_1001")},
        {"wrong password", wrong, hotspotText("tvm_password_fail")},
        {"ended by the device", ended, hotspotText("tvm_device_connect_end")},
    };
    for (const Case& c : cases) {
        // Set before open(), because the page connects on its appearance and would otherwise find
        // a working camera.
        cloud->setDeviceFaults(kCamera, c.faults);
        open();
        // Waits for the text and not for the status, since status 1 is the same for the three
        // failures and would not tell them apart.
        EXPECT_TRUE(waitFor([&] { return page->containerView->statusLabel()->text() == c.text; }, kHotspotWait))
            << c.name << ": \"" << page->containerView->statusLabel()->text() << "\"";
        EXPECT_EQ(page->containerView->videoStatus(), 1) << c.name;
        EXPECT_FALSE(page->containerView->retryImageView()->isHidden()) << c.name;
        page->back();
        loop->advance(1);
        cloud->setDeviceFaults(kCamera, {});
    }
}

TEST_F(SAApVideoPreviewPageTest, EventsThatChangeNothingAndUnknownFailures) {
    ASSERT_TRUE(openPlaying());
    // These states are reported while the window plays and must not disturb it; treating one of
    // them as a failure would stop the picture for the user.
    for (int state : {0, 10, 12, 13}) {
        event(state);
        EXPECT_EQ(page->containerView->videoStatus(), 3) << state;
    }
    struct Case {
        int state;
        NSDictionary msg;
        std::string text;
    };
    const Case cases[] = {
        {15, {}, hotspotText("tvm_connect_fail")},
        {5, {}, hotspotText("tvm_connect_fail")},
        {8, {}, hotspotText("tvm_decode_fail")},
        {3, {{"code", 1003LL}}, SAVideoTool::getConnectDetailCode(PlistValue(1003LL))},
    };
    for (const Case& c : cases) {
        // Puts the window back to playing, because the case before left it at 1 and the check
        // below would then pass without the event doing anything.
        page->containerView->setVideoStatus(3);
        event(c.state, c.msg);
        EXPECT_EQ(page->containerView->videoStatus(), 1) << c.state;
        EXPECT_EQ(page->containerView->statusLabel()->text(), c.text) << c.state;
    }
}

TEST_F(SAApVideoPreviewPageTest, TappingTheStatusTextRetries) {
    // The camera starts offline so that there is a status text to tap, and comes back before the
    // tap, so the second connect can succeed.
    cloud->setDeviceFaults(kCamera, [] { DeviceFaults f; f.offline = true; return f; }());
    open();
    ASSERT_TRUE(waitFor([&] { return page->containerView->statusLabel()->text() == hotspotText("connect_code_1001"); },
                        kHotspotWait));
    cloud->setDeviceFaults(kCamera, {});
    // Calls the window's retry directly, the way a tap on its text does. The count of 2 is the
    // appearance and this retry.
    page->containerView->resetConnect();
    EXPECT_EQ(page->connectCount(), 2);
    EXPECT_TRUE(waitForStatus(3));
}

TEST_F(SAApVideoPreviewPageTest, TalkModeFromTheCameraCapabilities) {
    struct Case {
        const char* name;
        PlistValue mode;  // null: the member left out
        NSInteger type;
    };
    // Three texts are known: ONE_WAY gives 2, BOTH_MODE gives 1 and TWO_WAY gives 3. A value of
    // another type or an unknown text falls back to 3, so a camera with an unexpected reply still
    // gets two-way talk.
    const Case cases[] = {
        {"one way", PlistValue("ONE_WAY"), 2},
        {"both", PlistValue("BOTH_MODE"), 1},
        {"two way", PlistValue("TWO_WAY"), 3},
        {"a number", PlistValue(5LL), 3},
        {"unknown text", PlistValue("HALF"), 3},
    };
    for (const Case& c : cases) {
        cloud->setDeviceSetting(kCamera, -1, "hwinfo", NSDictionary{{"RemoteChatAudioMode", c.mode}});
        // Clears the requests of the previous round. Otherwise openPlaying would find the old
        // capability query and could return before this round's camera has been asked.
        cloud->reset();
        ASSERT_TRUE(openPlaying()) << c.name;
        ASSERT_TRUE(waitFor([&] { return !relayed("dev_get_hwinfo").empty(); }, kHotspotWait)) << c.name;
        // Lets the page finish reading the reply, so that an expected 3 is the outcome of the
        // reply and not a value read too early.
        loop->runUntilIdle();
        EXPECT_TRUE(waitFor([&] { return page->containerView->supportChatType() == c.type; }, kHotspotWait))
            << c.name << ": " << page->containerView->supportChatType();
        page->back();
        loop->advance(1);
    }
    // Replies without a result, or not read at all, leave two-way talk.
    for (const PlistValue& info : {PlistValue(), PlistValue("text"), PlistValue(NSDictionary{})}) {
        auto view = NSAlloc<SAVideoView>();
        view->initWithFrame(CGRectMake(0, 0, 100, 56));
        // Starts from 2, so that the 3 checked below proves the method wrote the value and did not
        // merely leave it alone. The page used here is never shown; the method needs just the
        // reply and the view.
        view->setSupportChatType(2);
        NSNew<SAApVideoPreviewController>()->resolutionSecondInfoDic(info, view);
        EXPECT_EQ(view->supportChatType(), 3);
    }
}

TEST_F(SAApVideoPreviewPageTest, AWrongLoginAtTheRelayLeavesTwoWayTalk) {
    // The camera refuses the capability query (wrong login at the relay); the video itself plays.
    open("not-the-password");
    ASSERT_TRUE(waitFor([&] { return page->containerView->statusLabel()->text() == hotspotText("tvm_password_fail"); },
                        kHotspotWait));
    EXPECT_EQ(page->containerView->supportChatType(), 3);
}

// ---- Controls ----

TEST_F(SAApVideoPreviewPageTest, ControlsWaitForAPlayingWindow) {
    // An offline camera brings the window to status 1, a settled state that is not playing, in
    // which the controls have to refuse.
    cloud->setDeviceFaults(kCamera, [] { DeviceFaults f; f.offline = true; return f; }());
    open();
    ASSERT_TRUE(waitForStatus(1));
    const std::vector<std::pair<const char*, std::function<void()>>> actions = {
        {"listen", [&] { page->soundAction(page->soundBtn); }},
        {"snapshot", [&] { page->photoButtonDidClicked(); }},
        {"record", [&] { page->videoButtonDidClicked(); }},
        {"pan-tilt", [&] { page->cloudAction(); }},
        {"talk", [&] { page->voiceAction(); }},
        {"wifi", [&] { page->configNetAction(); }},
    };
    for (const auto& [name, action] : actions) {
        // The six actions expect the same text. Without dismissing it first, the text of one
        // action would make the next one pass even if that one said nothing.
        SVProgressHUD::dismiss();
        loop->advance(1);
        action();
        EXPECT_EQ(hudText(), hotspotText("tvm_please_wait_operation")) << name;
        EXPECT_EQ(navigation->topViewController(), page) << name;
    }
    // A refused action must also leave its button and panel as they were, or the page would show
    // listening, recording or pan-tilt that is not running.
    EXPECT_FALSE(page->soundBtn->isSelected());
    EXPECT_FALSE(page->videoBtn->isSelected());
    EXPECT_FALSE(page->videoDirectionControlView);
}

TEST_F(SAApVideoPreviewPageTest, ListeningTogglesBothButtonsAndTheSound) {
    ASSERT_TRUE(openPlaying());
    // Presses the landscape button and checks both. The two buttons stand for one state, so after
    // a rotation the other button must already show it.
    page->soundAction(page->horizonSoundBtn);
    EXPECT_TRUE(page->soundBtn->isSelected());
    EXPECT_TRUE(page->horizonSoundBtn->isSelected());
    EXPECT_TRUE(page->containerView->isAudioing());
    EXPECT_TRUE(sdk->isSoundOn(1));
    page->soundAction(page->soundBtn);
    EXPECT_FALSE(page->horizonSoundBtn->isSelected());
    EXPECT_FALSE(sdk->isSoundOn(1));
    // During talk a tap only shows listening; the sound stays as it was.
    page->containerView->setIsTalking(true);
    page->soundAction(page->soundBtn);
    EXPECT_TRUE(page->soundBtn->isSelected());
    EXPECT_FALSE(sdk->isSoundOn(1));
    // Put back by hand, because no talk was really started and so no event will end it.
    page->containerView->setIsTalking(false);
}

TEST_F(SAApVideoPreviewPageTest, TwoWayTalkStartsOnThePagesConnectInfo) {
    ASSERT_TRUE(openPlaying());
    // Listening is on before the talk starts, which makes the last check of this test meaningful:
    // the end of the talk turns the sound off even though it was on before.
    page->soundAction(page->soundBtn);
    ASSERT_TRUE(sdk->isSoundOn(1));
    page->voiceAction();
    ASSERT_TRUE(waitFor([&] { return page->talkView != nullptr; }, kHotspotWait))
        << "the talk-started event opens the panel";
    // A chat id above 0 stands for a running talk; the tests for a denied microphone and for the
    // guard expect it to be 0.
    EXPECT_GT(page->chatID, 0);
    EXPECT_TRUE(page->containerView->isTalking());
    EXPECT_TRUE(page->soundBtn->isSelected());
    EXPECT_TRUE(sdk->isSoundOn(1)) << "the talk-started event turns listening on";
    // Type 0 is the panel for two-way talk; the hold-to-talk panel in the one-way test has type 1.
    EXPECT_EQ(page->talkView->talkType(), 0);
    EXPECT_TRUE(relayed("chat_set_param").empty()) << "a two-way camera is not switched";
    // No guard fires once the talk started.
    loop->advance(SAApVideoPreviewController::kTalkGuard + 1);
    EXPECT_TRUE(page->containerView->isTalking());
    // The panel's stop ends it.
    page->stopTalkDelegateCallBackType(0, page->chatID);
    EXPECT_FALSE(page->talkView);
    EXPECT_FALSE(page->containerView->isTalking());
    EXPECT_FALSE(sdk->isSoundOn(1));
}

TEST_F(SAApVideoPreviewPageTest, BothModeCamerasAreSwitchedToTwoWayBeforeAndAfterTheStart) {
    cloud->setDeviceSetting(kCamera, -1, "hwinfo", NSDictionary{{"RemoteChatAudioMode", "BOTH_MODE"}});
    ASSERT_TRUE(openPlaying());
    ASSERT_TRUE(waitFor([&] { return page->containerView->supportChatType() == 1; }, kHotspotWait));
    page->voiceAction();
    ASSERT_TRUE(waitFor([&] { return page->talkView != nullptr; }, kHotspotWait));
    // One command goes out before the start and one after it, so the wait is for exactly two. A
    // single one would mean that one of the two steps was dropped.
    ASSERT_TRUE(waitFor([&] { return relayed("chat_set_param").size() == 2; }, kHotspotWait));
    const PlistValue envelope = relayed("chat_set_param").front();
    const PlistValue command = NSJSONSerialization::JSONObjectWithData(std::string_view(envelope["data"].stringValue()));
    // The path is spelled chartAttr in the command itself, so the test has to use the same
    // spelling. The channel id beside it is 0, the camera's own channel, not the local channel 1.
    EXPECT_EQ(command["param"]["chartAttr"]["chatMode"].stringValue(), "TWO_WAY");
    EXPECT_EQ(command["param"]["channelid"].integerValue(), 0);
    EXPECT_FALSE(envelope.contains("sn"));
}

TEST_F(SAApVideoPreviewPageTest, OneWayTalkOpensTheHoldToTalkPanel) {
    ASSERT_TRUE(openPlaying());
    // Sets the mode on the window instead of on the camera. This holds because openPlaying has
    // already waited for the capability reply, which would otherwise overwrite the 2.
    page->containerView->setSupportChatType(2);
    page->voiceAction();
    // Checked without waiting: one-way talk opens its panel straight from the button, while
    // two-way talk opens it when the talk-started event arrives.
    ASSERT_TRUE(page->talkView);
    EXPECT_EQ(page->talkView->talkType(), 1);
    EXPECT_TRUE(page->containerView->isTalking());
    EXPECT_TRUE(sdk->isSoundOn(1));
    EXPECT_EQ(hudText(), "") << "no waiting spinner";
    page->stopDoubleTalkChannel(1);
    EXPECT_FALSE(page->talkView);
    EXPECT_FALSE(sdk->isSoundOn(1));
}

TEST_F(SAApVideoPreviewPageTest, TalkFailuresAndTheDeniedMicrophone) {
    ASSERT_TRUE(openPlaying());
    // Refused after the video plays, so what is tested is the talk alone; the checks below make
    // sure that neither listening nor a chat id is left behind.
    AVCaptureDevice::setAuthorizationStatusForTesting(AVMediaTypeAudio, AVAuthorizationStatusDenied);
    page->voiceAction();
    EXPECT_TRUE(waitFor([&] { return hudText() == hotspotText("tvm_please_talk_power"); }, kHotspotWait))
        << "\"" << hudText() << "\", status " << page->containerView->videoStatus() << ", talk mode "
        << page->containerView->supportChatType();
    EXPECT_FALSE(page->soundBtn->isSelected());
    EXPECT_EQ(page->chatID, 0);
    // A failure event shows the code's text and ends the talk.
    page->containerView->setIsTalking(true);
    // Sent directly as a failure event. Its code 1001 selects the same text a failed video
    // connection with that code shows.
    page->ChatEventCallBackChannel(1, 2, NSDictionary{{"code", 1001LL}});
    loop->runUntilIdle();
    EXPECT_EQ(hudText(), hotspotText("connect_code_1001"));
    EXPECT_FALSE(page->containerView->isTalking());
}

TEST_F(SAApVideoPreviewPageTest, TheGuardEndsATalkWithoutChatEvents) {
    ASSERT_TRUE(openPlaying());
    // The window's connection gone under a page that still counts it as playing: no chat event will come.
    sdk->disconnect(1);
    page->talkVideoView(page->containerView);
    page->containerView->setIsTalking(true);
    // One second before the limit the talk must still stand. The next step of 1.5 seconds ends
    // half a second after the limit, so the two checks enclose the moment the guard fires.
    loop->advance(SAApVideoPreviewController::kTalkGuard - 1);
    EXPECT_TRUE(page->containerView->isTalking());
    loop->advance(1.5);
    EXPECT_EQ(hudText(), hotspotText("tvm_talking_fail_reset"));
    EXPECT_FALSE(page->containerView->isTalking());
    EXPECT_FALSE(page->soundBtn->isSelected());
    EXPECT_EQ(page->chatID, 0);
}

TEST_F(SAApVideoPreviewPageTest, SnapshotShowsItsPopUpAndHidesIt) {
    ASSERT_TRUE(openPlaying());
    page->photoButtonDidClicked();
    // The pop-up is delayed. It must be absent at 0.4 seconds and present at 0.5, so the two steps
    // pin the delay to the tenth of a second between them.
    loop->advance(0.4);
    EXPECT_FALSE(page->screenCaptureView);
    loop->advance(0.1);
    ASSERT_TRUE(page->screenCaptureView);
    EXPECT_FALSE(page->screenCaptureView->isVideo());
    const std::string path = page->screenCaptureView->localPath();
    // The picture file is written in real time, apart from the test clock, so the pop-up can be
    // there before its file is.
    EXPECT_TRUE(waitFor([&] { return std::filesystem::exists(path); }, kHotspotWait)) << path;
    EXPECT_EQ(page->screenCaptureView->superview(), page->view());
    EXPECT_EQ(page->screenCaptureView->frame().origin.x, 0);
    saveScreen("hotspot_live_snapshot.png");
    // Moves just past the time the pop-up stays, after which the page must have let go of it as
    // well.
    loop->advance(SAApVideoPreviewController::kCaptureHide + 0.1);
    EXPECT_FALSE(page->screenCaptureView);
}

TEST_F(SAApVideoPreviewPageTest, ASnapshotJustBeforeLeavingShowsNothing) {
    ASSERT_TRUE(openPlaying());
    page->photoButtonDidClicked();
    // Leaves while the snapshot's delay is still running. The second advanced below takes the
    // clock past the half second at which the pop-up would have appeared; neither the portrait nor
    // the landscape one may come.
    page->playBackButtonDidClicked();
    loop->advance(1);
    EXPECT_FALSE(page->screenCaptureView);
    EXPECT_FALSE(page->landScreenCaptureView);
}

TEST_F(SAApVideoPreviewPageTest, RecordingsLongEnoughAreKeptShortOnesDeleted) {
    ASSERT_TRUE(openPlaying());
    struct Case {
        double seconds;
        bool kept;
    };
    // The length limit lies between the two cases: 6 seconds is kept and 2 seconds is too short.
    for (const Case c : {Case{6, true}, Case{2, false}}) {
        // Removes the pop-up of the round before, so that one found later belongs to this
        // recording.
        page->hideCaptureViewMethod();
        page->videoButtonDidClicked();
        EXPECT_TRUE(page->videoBtn->isSelected());
        // While a recording runs this is 1, and asking for the stop makes it 2. The finished event
        // is judged by it: at 1 the event does not end the recording, at 2 it does.
        EXPECT_EQ(page->stopRecordType, 1);
        ASSERT_TRUE(waitFor([&] { return page->containerView->isRecordingVideo(); }, kHotspotWait));
        // Real pictures past the stream's next keyframe, where the file's pictures begin: a file without any
        // is dropped by the player whatever the counter says.
        ASSERT_TRUE(pictures(60));
        // The recorded length follows the test clock, so the seconds are added here, after the
        // real pictures have come in.
        loop->advance(c.seconds);
        page->videoButtonDidClicked();
        EXPECT_EQ(page->stopRecordType, 2);
        ASSERT_TRUE(waitFor([&] { return !page->containerView->isRecordingVideo(); }, kHotspotWait)) << c.seconds;
        loop->runUntilIdle();
        // An empty path does not exist either, so without this check the short case would pass
        // though no recording had been made.
        ASSERT_FALSE(page->recordVideoPath.empty());
        EXPECT_EQ(std::filesystem::exists(page->recordVideoPath), c.kept) << c.seconds;
        if (c.kept) {
            ASSERT_TRUE(page->screenCaptureView) << "the recording pop-up";
            EXPECT_TRUE(page->screenCaptureView->isVideo());
            EXPECT_EQ(page->screenCaptureView->localPath(), page->recordVideoPath);
        } else {
            EXPECT_EQ(toastText(), hotspotText("tvm_record_small_fail"));
        }
    }
}

// The hotspot page's recording shows the live page's timer badge: on the window from the first record event,
// counting on the clock, gone when the recording stops.
TEST_F(SAApVideoPreviewPageTest, ARecordingShowsItsTimerBadgeOnTheWindow) {
    ASSERT_TRUE(openPlaying());
    page->videoButtonDidClicked();
    ASSERT_TRUE(waitFor([&] { return page->containerView->isRecordingVideo(); }, kHotspotWait));
    // Kept in a local pointer, so the badge can still be examined after the page has taken it off
    // the window.
    const auto badge = page->recordTimerView();
    ASSERT_EQ(badge->superview(), page->containerView);
    const CGRect frame = badge->frame();
    EXPECT_DOUBLE_EQ(frame.origin.y, lvAdaptedWidth(10));
    EXPECT_DOUBLE_EQ(frame.size.height, lvAdaptedWidth(30));
    EXPECT_GE(frame.size.width, lvAdaptedWidth(54));
    // The width may grow with the text, so the test gives it a lower bound and checks the centre
    // instead of a fixed left edge.
    EXPECT_NEAR(CGRectGetMidX(frame), page->containerView->bounds().size.width / 2, 0.5);
    loop->advance(3);
    // Three seconds on the test clock give exactly 3 and the text "00:03". They also make the
    // recording too short to keep, which is why the small-recording toast is expected at the end.
    EXPECT_DOUBLE_EQ(badge->timeInterval(), 3);
    EXPECT_EQ(badge->timeLab()->text(), "00:03");
    saveScreen("ap_record_badge.png");
    page->videoButtonDidClicked();
    ASSERT_TRUE(waitFor([&] {
        loop->runUntilIdle();
        // Waits for both, since the flag and the badge's removal are separate results of the
        // finished event.
        return !page->containerView->isRecordingVideo() && !badge->superview();
    }, kHotspotWait)) << "taken off when the recording ends";
    EXPECT_FALSE(badge->link()) << "and stopped";
    EXPECT_EQ(toastText(), hotspotText("tvm_record_small_fail"));
}

TEST_F(SAApVideoPreviewPageTest, AFinishedEventWhileStillRecordingOnlyRestartsTheTime) {
    ASSERT_TRUE(openPlaying());
    page->containerView->setIsRecordingVideo(true);
    // 1 says that the user has not asked for a stop, so event 4 must be taken as an interruption:
    // the file it names does not replace the path and no pop-up appears.
    page->stopRecordType = 1;
    page->recordVideoPath = "/nowhere/kept.mp4";
    page->RecordVideoEventCallBackChannel(1, 4, NSDictionary{{"result", NSDictionary{{"file_name", "/other.mp4"}}}});
    loop->runUntilIdle();
    EXPECT_EQ(page->recordVideoPath, "/nowhere/kept.mp4");
    EXPECT_TRUE(page->containerView->isRecordingVideo());
    EXPECT_FALSE(page->screenCaptureView);
    // The flag was set by hand and no recording is running in the player, so it is cleared by hand
    // too.
    page->containerView->setIsRecordingVideo(false);
}

// A too short recording is deleted only when the event names a file of the started recording's folder and
// prefix; any other path the event names stays.
TEST_F(SAApVideoPreviewPageTest, AShortRecordingEventNamingAnotherFileDeletesNothing) {
    ASSERT_TRUE(openPlaying());
    page->videoButtonDidClicked();
    ASSERT_TRUE(waitFor([&] { return page->containerView->isRecordingVideo(); }, kHotspotWait));
    // The names are derived from the real recording, so each of them comes close to it: a similar
    // name in another folder, another name in the right folder, and the right folder and beginning
    // with "x.txt" added at the end.
    const std::filesystem::path started = page->recordVideoPath, folder = started.parent_path();
    const std::filesystem::path elsewhere = std::filesystem::temp_directory_path() / ("ap-other-" + started.filename().string());
    const std::filesystem::path others[] = {elsewhere, folder / "someone-else.mp4", folder / (started.filename().string() + "x.txt")};
    for (const auto& other : others) {
        std::ofstream(other) << "keep";
        // Marks the stop as asked for before each event, which sends it down the path for a
        // finished recording. The toast checked below proves that this path was taken, so the file
        // was spared by the check of its name and not because the event was ignored.
        page->stopRecordType = 2;
        page->RecordVideoEventCallBackChannel(1, 4, NSDictionary{{"result", NSDictionary{{"file_name", other.string()}}}});
        loop->runUntilIdle();
        EXPECT_TRUE(std::filesystem::exists(other)) << other;
        EXPECT_EQ(toastText(), hotspotText("tvm_record_small_fail"));
        std::filesystem::remove(other);
    }
    // The recording started above is still running in the player, because the events were sent by
    // hand. It is ended directly on channel 1.
    QZSPlayerSDK::shareInstanceSDK()->playRecordChannel(1, "", "", false);
}

TEST_F(SAApVideoPreviewPageTest, AStopBeforeAnyPictureLeavesTheWindowNotRecording) {
    ASSERT_TRUE(openPlaying());
    page->containerView->setIsRecordingVideo(true);
    page->stopRecordType = 2;
    // The player's answer to a stop when no picture was recorded: it carries no file name. The
    // page must clear its recording flag without one, or the window would stay in recording with
    // nothing to end it.
    page->RecordVideoEventCallBackChannel(1, 8, NSDictionary{});
    loop->runUntilIdle();
    EXPECT_FALSE(page->containerView->isRecordingVideo());
    EXPECT_FALSE(page->screenCaptureView);
}

TEST_F(SAApVideoPreviewPageTest, PanTiltGoesToTheCameraOverTheHotspot) {
    ASSERT_TRUE(openPlaying());
    page->videoButtonDidClicked();
    ASSERT_TRUE(waitFor([&] { return page->containerView->isRecordingVideo(); }, kHotspotWait));
    page->cloudAction();
    EXPECT_FALSE(page->videoBtn->isSelected()) << "the pan-tilt button stops a recording";
    ASSERT_TRUE(page->videoDirectionControlView);
    // The value -40 on the second axis becomes direction 1. The next call, -45, lies in the same
    // direction and must not send a second command, which is why ptzNumber stays at 1.
    page->videoDirectionControlView->sendCommandX(0, -40);
    page->videoDirectionControlView->sendCommandX(0, -45);  // the same direction again
    EXPECT_EQ(page->ptzNumber, 1);
    EXPECT_EQ(page->currentDirection, 1);
    ASSERT_TRUE(waitFor([&] { return !relayed("ptz_move_start").empty(); }, kHotspotWait));
    // Gives a wrongly repeated command time to reach the cloud before the count is taken; checked
    // at once, a second one could be missed.
    loop->advance(1);
    EXPECT_EQ(relayed("ptz_move_start").size(), 1u);
    const PlistValue envelope = relayed("ptz_move_start").front();
    EXPECT_EQ(envelope["ip"].stringValue(), "10.10.0.1");
    EXPECT_FALSE(envelope.contains("sn"));
    // Rotation to landscape closes the panel.
    page->containerView->setVideoStatus(3);
    page->changeScreenReleaseRecordAndAudioNlocalChannel(1, false);
    EXPECT_FALSE(page->videoDirectionControlView);
}

// ---- Rotation ----

TEST_F(SAApVideoPreviewPageTest, LandscapeStopsTalkButKeepsRecording) {
    ASSERT_TRUE(openPlaying());
    // One-way talk opens its panel without waiting for an event, which makes it the shorter way to
    // have talk and recording running together.
    page->containerView->setSupportChatType(2);
    page->voiceAction();
    ASSERT_TRUE(page->talkView);
    page->videoButtonDidClicked();
    ASSERT_TRUE(waitFor([&] { return page->containerView->isRecordingVideo(); }, kHotspotWait));
    // Asserted, because the page can refuse a rotation, and the checks below would then describe
    // portrait.
    ASSERT_TRUE(UIWindowScene::rotateInterfaceIfAllowed(UIInterfaceOrientationLandscapeRight));
    window->layoutIfNeeded();
    EXPECT_TRUE(page->isLand);
    EXPECT_FALSE(page->talkView);
    EXPECT_FALSE(page->containerView->isTalking());
    EXPECT_TRUE(page->containerView->isRecordingVideo()) << "recording goes on";
    EXPECT_FALSE(page->horizontalControlView->isHidden());
    EXPECT_FALSE(page->horizonTopBtn->isHidden());
    EXPECT_TRUE(page->videoBottomControlView->isHidden());
    EXPECT_TRUE(navigation->isNavigationBarHidden());
    // In landscape the picture fills the height of the screen, which is the 375 that was the width
    // in portrait.
    EXPECT_EQ(page->containerView->frame().size.height, 375);
    saveScreen("hotspot_live_landscape.png");
    page->backVerticalAction();
    window->layoutIfNeeded();
    EXPECT_FALSE(page->isLand);
    EXPECT_TRUE(page->horizontalControlView->isHidden());
    EXPECT_EQ(page->containerView->frame(), CGRectMake(0, 0, 375, 375.0 * 9 / 16));
    // Stops the recording that was carried through both rotations before the page is taken down.
    page->videoButtonDidClicked();
}

// ---- Background, the hotspot check and leaving ----

TEST_F(SAApVideoPreviewPageTest, ForegroundReconnectsOnlyOnTheHotspot) {
    ASSERT_TRUE(openPlaying());
    // Posted in place of the real app events. The two names differ in style and must match
    // exactly, since the notification center compares them as strings.
    NSNotificationCenter::defaultCenter()->postNotificationName("didEnterBackGround", nullptr);
    EXPECT_EQ(page->containerView->videoStatus(), 0);
    NSNotificationCenter::defaultCenter()->postNotificationName("WillEnterForeground", nullptr);
    loop->runUntilIdle();
    // The appearance and the return to the foreground make two. After the network change the count
    // has to be 2 still, which proves that the check comes before the connect.
    EXPECT_EQ(page->connectCount(), 2);
    ASSERT_TRUE(waitForStatus(3));
    // On another network the page leaves for the root without connecting, a recording finished first.
    page->videoButtonDidClicked();
    ASSERT_TRUE(waitFor([&] { return page->containerView->isRecordingVideo(); }, kHotspotWait));
    joinWifi("HomeWifi");
    NSNotificationCenter::defaultCenter()->postNotificationName("WillEnterForeground", nullptr);
    loop->runUntilIdle();
    EXPECT_EQ(page->connectCount(), 2);
    EXPECT_EQ(page->stopRecordType, 2) << "the recording was stopped before the window went";
    EXPECT_EQ(hudText(), hotspotText("ap_config_wifi_change_tip"));
    EXPECT_EQ(navigation->topViewController(), root);
}

TEST_F(SAApVideoPreviewPageTest, ALateCapabilityReplyLeavesTheHotspotLossText) {
    // One-way talk gives 2, which differs from the default of 3, so the moment the late reply is
    // handled can be seen from outside.
    cloud->setDeviceSetting(kCamera, -1, "hwinfo", NSDictionary{{"RemoteChatAudioMode", "ONE_WAY"}});
    NimbravaTest::ForcedReply late;
    late.path = "/relay";
    late.delayMs = 1500;
    late.times = -1;
    // Holds relay replies back for 1.5 seconds and has to be in place before open(), which sends
    // the query. This leaves time to lose the hotspot between the query and its answer.
    cloud->force(late);
    open();
    ASSERT_TRUE(waitFor([&] { return !relayed("dev_get_hwinfo").empty(); }, kHotspotWait));
    joinWifi("HomeWifi");
    NSNotificationCenter::defaultCenter()->postNotificationName("applicationDidBecomeActive", nullptr);
    loop->runUntilIdle();
    ASSERT_EQ(navigation->topViewController(), root);
    ASSERT_EQ(hudText(), hotspotText("ap_config_wifi_change_tip"));
    // The page has left the stack but the fixture still owns it, so the reply finds a page to
    // handle it. A capability reply normally dismisses the HUD, and here that would wipe the text
    // telling the user why the page closed.
    ASSERT_TRUE(waitFor([&] { return page->containerView->supportChatType() == 2; }, kHotspotWait)) << "the reply came";
    EXPECT_EQ(hudText(), hotspotText("ap_config_wifi_change_tip"));
}

TEST_F(SAApVideoPreviewPageTest, AHiddenPageStaysWhenTheNetworkChanges) {
    ASSERT_TRUE(openPlaying());
    // A camera that plays from a point of time keeps the time-axis playback page.
    cloud->setDeviceSetting(kCamera, -1, "hwinfo", NSDictionary{{"bSupportTimePointPlay", true}});
    page->playBackButtonDidClicked();
    loop->advance(1);
    ASSERT_TRUE(std::dynamic_pointer_cast<SAApPlayBackController>(navigation->topViewController()));
    joinWifi("HomeWifi");
    NSNotificationCenter::defaultCenter()->postNotificationName("applicationDidBecomeActive", nullptr);
    loop->runUntilIdle();
    // The root, the live page and playback. A hidden live page that reacted to the network change
    // would take playback off the screen with it.
    EXPECT_EQ(navigation->viewControllers().size(), 3u) << "the live page stays below playback";
}

TEST_F(SAApVideoPreviewPageTest, PlaybackEntryGetsTheHotspotChannelAndComingBackReconnects) {
    ASSERT_TRUE(openPlaying());
    cloud->setDeviceSetting(kCamera, -1, "hwinfo", NSDictionary{{"bSupportTimePointPlay", true}});
    // Leaves just the calls made by the playback entry in the record, so the one disconnect below
    // is the live window being released for playback.
    sdk->clearConnectionRecord();
    page->playBackButtonDidClicked();
    loop->advance(1);
    EXPECT_EQ(countOf("disconnect:1"), 1);
    auto playback = std::dynamic_pointer_cast<SAApPlayBackController>(navigation->topViewController());
    ASSERT_TRUE(playback);
    EXPECT_EQ(playback->devideSn, kCamera);
    EXPECT_EQ(playback->channelId, 1);
    EXPECT_EQ(playback->selectLocalChannel, 1);
    EXPECT_TRUE(playback->isFromHome);
    ASSERT_TRUE(playback->channelModel);
    EXPECT_EQ(playback->channelModel->deviceIp, "10.10.0.1");
    EXPECT_EQ(playback->channelModel->devicePwd, kPassword);
    EXPECT_TRUE(playback->channelModel->isApwifi);
    // Compared as pointers: playback may change its model without touching the one the live page
    // reconnects with.
    EXPECT_NE(playback->channelModel, page->channelModel) << "a model of its own";
    navigation->popViewControllerAnimated(false);
    loop->advance(1);
    // Coming back is a new appearance and therefore connects again: one from the opening and one
    // from the return.
    EXPECT_EQ(page->connectCount(), 2);
    EXPECT_TRUE(waitForStatus(3));
}

TEST_F(SAApVideoPreviewPageTest, WifiSettingsEntryGetsTheCamerasCodeAndPassword) {
    struct Case {
        const char* searchCode;  // nullptr: no search model
        std::string expected;
    };
    // A code found by the network search wins. With an empty code, or no search model, the page's
    // own validate code is passed on, the QRCODE1 set in open().
    const Case cases[] = {{"FOUND7", "FOUND7"}, {"", "QRCODE1"}, {nullptr, "QRCODE1"}};
    for (const Case& c : cases) {
        ASSERT_TRUE(openPlaying());
        if (c.searchCode) {
            page->searchModel = NSNew<SALanAddDeviceModel>();
            page->searchModel->verification_code = c.searchCode;
        }
        // A recording is running when the settings are opened, so the test can see that the page
        // stops it on this exit too.
        page->videoButtonDidClicked();
        ASSERT_TRUE(waitFor([&] { return page->containerView->isRecordingVideo(); }, kHotspotWait));
        sdk->clearConnectionRecord();
        page->configNetAction();
        loop->advance(1);
        EXPECT_EQ(countOf("disconnect:1"), 1);
        EXPECT_EQ(page->stopRecordType, 2) << "the recording is finished before the window goes";
        auto settings = std::dynamic_pointer_cast<SASetWifiViewController>(navigation->topViewController());
        ASSERT_TRUE(settings);
        EXPECT_EQ(settings->deviceSn, kCamera);
        EXPECT_EQ(settings->validateCode, c.expected);
        EXPECT_EQ(settings->password, kPassword);
        EXPECT_EQ(settings->userName, "admin");
        EXPECT_TRUE(settings->isFromHome);
        // Takes both the settings and the live page off the stack, so the next round opens a new
        // page without the search model of this one.
        navigation->popToRootViewControllerAnimated(false);
        loop->advance(1);
    }
}

// A second controller lies between the root and the page. With the root directly below, popping
// one page and popping to the root would look the same.
TEST_F(SAApVideoPreviewPageTest, BackLandsOnTheRoot) {
    auto middle = NSNew<UIViewController>();
    navigation->pushViewController(middle, false);
    ASSERT_TRUE(openPlaying());
    sdk->clearConnectionRecord();
    page->back();
    loop->advance(1);
    EXPECT_EQ(countOf("disconnect:1"), 1);
    EXPECT_EQ(navigation->topViewController(), root) << "not the page below";
}

}  // namespace
