// The live page's control actions, privacy cover, button states, pan-tilt buttons and device password prompts
// over the local cloud service and its simulated devices: the password rule and the weak-password routing, the
// refusals of a window that does not play, pause and stream switch, the page buttons' destinations, the lens
// cover read and switched, shared permissions, the control token, the wrong-password and change prompts.
#include "LivePageTest.h"

#include "network/SADeviceRequestManager.h"

#include "AVFoundation/AVCaptureDevice.h"
#include "common/alerts/SAAlertView.h"
#include "common/tools/NBVTimeOutTools.h"
#include "live/SAVideoPrivacyShowView.h"
#include "playback/SAFirstPlayBackController.h"
#include "playback/SAVideoPlayBackControllerForTwo.h"
#include "ptz/SADevicePTZSendCmdRequest.h"
#include "ptz/SARTVideoDirectionControlView.h"
#include "ptz/SARTVideoLanDirectionControlView.h"
#include "ptz/SASingleCloudControlController.h"
#include "settings/SADeviceSetVC.h"
#include "settings/SANimbravaSecondSetController.h"
#include "share/SASharePersonsViewController.h"
#include "timeline/SAVideoPlayBackViewController.h"

namespace {

// Three of these cameras stand for one condition a test needs: a lens cover, a connection that
// does not come up, and a weak or wrong password. The fourth speaks the REDERIRE1 protocol.
// Keeping them apart from the relay and cloud cameras lets a test set faults or settings on one
// without disturbing the others.
const std::string kCoverCamera = "LIVECOVER1", kStuckCamera = "LIVESTUCK1", kPasswordCamera = "LIVEPWD001",
                  kFirstGenerationCamera = "LIVEFIRST1";

// The base fixture supplies the simulated cloud, the SDK record, the loop and the page; this class
// adds its own devices, ways to tap a button as the panels do, and waits that end on an observed
// state rather than on a fixed delay.
class LivePageActionsTest : public SARTVideoPreviewPageTest {
protected:
    static void SetUpTestSuite() {
        // The base suite has to run first, because it makes the cloud that the lines below add
        // devices to.
        SARTVideoPreviewPageTest::SetUpTestSuite();
        cloud->addDevice(device(kCoverCamera, "IPC", "PUBLICCLOUD"));
        cloud->addDevice(device(kStuckCamera, "IPC", "ROROZEDA2"));
        cloud->addDevice(weakPasswordDevice());
        cloud->addDevice(device(kFirstGenerationCamera, "IPC", "REDERIRE1"));
    }
    // Its password is of one kind of character, so the page offers to change it.
    static SimulatedDevice weakPasswordDevice() {
        SimulatedDevice made = device(kPasswordCamera, "IPC", "ROROZEDA2");
        // Eight lower-case letters are long enough but hold one kind of character, as "abcdefgh"
        // does in the rule table below, so devicePwdIsStrong refuses it. Making it stronger would
        // take away the reason for the change prompt.
        made.password = "livepass";
        return made;
    }
    void SetUp() override {
        SARTVideoPreviewPageTest::SetUp();
        // The flag lives in the standard user defaults and so outlasts a test. The landscape tests
        // set it to true, and one that stops at a failed ASSERT could leave it so; starting from
        // false gives each test the portrait layout.
        NSUserDefaults::standardUserDefaults()->setBool(false, "GYLand");
        DeviceFaults stuck;
        // With this fault the camera does not reach the playing state, which is what the test of
        // refused actions relies on. It is set again for each test, since faults belong to the
        // shared cloud and not to the page.
        stuck.timeout = true;
        cloud->setDeviceFaults(kStuckCamera, stuck);
        // A test may have changed a password on the device: a first-generation change goes out on the selected
        // window's data channel, which plays the relay camera.
        cloud->addDevice(weakPasswordDevice());
        cloud->addDevice(device(kRelayCamera, "IPC", "ROROZEDA2"));
        // The wrong-password tests put a fault on this camera, and one of them ends without
        // lifting it. An empty set of faults lets the next test connect with the stored password.
        cloud->setDeviceFaults(kPasswordCamera, {});
        // The cover starts open, so a cover test that stopped halfway cannot leave the next one
        // with a closed cover and greyed buttons.
        cloud->setDeviceSetting(kCoverCamera, 0, "privacy", PlistValue(NSDictionary{{"enable", false}}));
    }
    void TearDown() override {
        // A test may end with a settings, share or playback page on top. The live page is brought
        // back and settled before the base class tears it down, so that the base starts from the
        // same navigation state after every test.
        if (page && navigation->topViewController() != page) {
            navigation->popToViewController(page, false);
            settleAfterReturn();
        }
        // The alert is taken out of its superview before the page's pointer is cleared. In the
        // other order the page would no longer lead to it, and a prompt left on screen could reach
        // into the next test.
        if (auto alert = page ? page->alertView : nullptr) alert->removeFromSuperview();
        if (page) page->alertView = nullptr;
        SARTVideoPreviewPageTest::TearDown();
    }

    // Coming back to the page connects its windows again: the requests and the sweeps' hops off the main
    // thread end here, so no connect of theirs lands after the page has left.
    void settleAfterReturn() {
        // The order matters: the loop runs until the manager reports canOperation, then the
        // background work is awaited, and the loop runs once more because that work may have
        // queued further steps for the main thread. Without the last run those steps would fire
        // after the caller has moved on.
        loop->runUntilIdle();
        waitFor([&] {
            loop->runUntilIdle();
            return manager()->canOperation;
        }, kWait);
        NSDispatchWaitForBackgroundWork();
        loop->runUntilIdle();
    }
    // The panels toggle the tapped button, then report its new state.
    static bool toggled(const UIButton::Ptr& button) {
        // The button is changed before the page hears of the tap, so a page that refuses the
        // action has to put the button back itself. That is why the refusal tests look at the
        // button as well as at the message.
        button->setSelected(!button->isSelected());
        return button->isSelected();
    }
    // The type numbers differ between the three panels. Here 0 is play, 1 sound and 2 stream; in
    // the control box 1 is record, 2 talk and 3 pan-tilt; in landscape 0 is play, 2 stream, 3 talk
    // and 4 pan-tilt. Talk is therefore 2 in portrait but 3 in landscape, and a number must not be
    // carried from one helper to another.
    void tapPanel(NSInteger type, const UIButton::Ptr& button) { page->clickItemWithType(type, toggled(button)); }
    void tapControl(NSInteger type) { page->clickControlItemWithType(type, toggled(page->controlBox->getControlBtnWithTag(type))); }
    void tapLandscape(NSInteger type, const UIButton::Ptr& button) { page->clickLanPanelItemWithType(type, toggled(button)); }
    UIButton::Ptr control(NSInteger type) const { return page->controlBox->getControlBtnWithTag(type); }

    // Gives the bodies in the order of the cloud's request record, so the size is the number of
    // requests to that path and front() is the earliest. The count runs on through a test until
    // the cloud is reset, and a path without requests gives an empty vector.
    std::vector<PlistValue> bodiesOf(const std::string& path) const {
        std::vector<PlistValue> bodies;
        const PlistValue all = cloud->requests();
        for (size_t i = 0; i < all.count(); ++i)
            if (all[i]["path"].stringValue() == path) bodies.push_back(all[i]["body"]);
        return bodies;
    }
    // The request reached the service and its answer was handled.
    bool waitForRequest(const std::string& path, size_t count = 1) {
        // Two waits are needed: the first ends when the service has recorded the request, which is
        // before the app has its answer. The second lets both session managers run out of tasks,
        // and the final loop run delivers the handlers. Only the arrival is returned; a task still
        // open when the second wait runs out is not reported.
        const bool arrived = waitFor([&] { return bodiesOf(path).size() >= count; }, kWait);
        waitFor([] {
            return SARequestManager::sharedManager()->sessionManager()->tasks().empty() &&
                   SADeviceRequestManager::sharedManager()->sessionManager()->tasks().empty();
        }, kWait);
        loop->runUntilIdle();
        return arrived;
    }
    bool waitForHud(const std::string& text) {
        // The comparison is exact and succeeds at once if the text is already showing. A test that
        // expects the same message twice has to reset the HUD in between, or the earlier message
        // would satisfy the wait.
        return waitFor([&] { return hudText() == text; }, kWait);
    }
    SAVideoView::Ptr playingWindow(SAChannelModel::Ptr entry) {
        open(std::move(entry));
        // A null result means the picture did not start in time. Callers check it with ASSERT_TRUE
        // before they use the window, since a failed ASSERT inside a helper could not end the test
        // itself.
        if (!waitForPlaying(1)) return nullptr;
        loop->runUntilIdle();
        return page->selectedWindow();
    }
};

// ---- Tables without a page on screen ----

TEST(LivePagePasswordRule, LengthAndTwoKindsOfCharacters) {
    struct Case {
        const char* password;
        bool strong;
    };
    // The rows mark the edges of the rule. Lengths 8 and 15 pass ("abcdefg1", "abcdefghijklmn1")
    // while 16 fails, and "Ab1" fails on length although it mixes three kinds. A space counts as a
    // second kind, so "abcdefg " is strong, but "[" does not, so "abcdefg[" is still weak.
    for (const Case& c : {Case{"abcdefg1", true}, Case{"abcdefgh", false}, Case{"ABCDEFG!", true},
                          Case{"abcdefghijklmn1", true}, Case{"abcdefghijklmno1", false}, Case{"Ab1", false},
                          Case{"abcdefg ", true}, Case{"abcdefg[", false}, Case{"12345678", false},
                          Case{"", false}}) {
        SCOPED_TRACE(c.password);
        EXPECT_EQ(SARTVideoPreviewViewController::devicePwdIsStrong(c.password), c.strong);
    }
}

TEST(LivePageWeakPasswordRouting, TheFirstMatchingClassWins) {
    struct Case {
        const char* protocol;
        const char* password;
        const char* shareType;
        const char* channelType;
        bool nvr;
        NSInteger expected;
    };
    // Each row gives protocol, password, share type, channel type, the recorder flag and the
    // expected route. A strong password gives 0 whatever else matches. A weak ROROZEDA2 camera
    // gives 1 when shared but 4 when owned, so sharing is decided before the channel type. The
    // recorder flag and the type have to agree: REDERIRE1 with the flag gives 3 as "NVR" but 0 as
    // "IPC".
    const Case cases[] = {
        {"PUBLICCLOUD", "weak", "INIT", "IPC", false, 0},     {"ROROZEDA2", "Strong123", "SHARED", "IPC", false, 0},
        {"ROROZEDA2", "weak", "SHARED", "IPC", false, 1},     {"REDERIRE1", "weak", "INIT", "IPC", false, 2},
        {"REDERIRE1", "weak", "INIT", "NVR", true, 3},        {"REDERIRE1", "weak", "INIT", "IPC", true, 0},
        {"ROROZEDA2", "weak", "INIT", "IPC", false, 4},       {"ROROZEDA2", "weak", "INIT", "NVR", true, 5},
        {"ROROZEDA2", "weak", "INIT", "DVR", true, 0},        {"OTHER", "weak", "INIT", "IPC", false, 0},
    };
    // The page is never opened: eventType works from the model it is handed, so one instance
    // serves all the rows and no window or connection is needed.
    auto page = NSNew<SARTVideoPreviewViewController>();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.protocol) + " " + c.shareType + " " + c.channelType);
        auto model = NSNew<SAChannelModel>();
        model->accessProtocol = c.protocol;
        model->devicePwd = c.password;
        model->shareType = c.shareType;
        model->channelType = c.channelType;
        model->isBelongtoNVR = c.nvr;
        EXPECT_EQ(page->eventType(model), c.expected);
    }
}

// ---- Actions ----

TEST_F(LivePageActionsTest, AWindowThatDoesNotPlayRefusesEveryActionButSplitRecordingsAndShare) {
    open(channel(kStuckCamera, 0, "ROROZEDA2", false));
    const auto window = page->selectedWindow();
    ASSERT_TRUE(window);
    loop->advance(0.5);
    // Status 3 is what a window has while it plays, and 0 what it has once it is disconnected. The
    // check guards the premise of the test: were the camera playing, the taps below would be
    // carried out and not refused.
    ASSERT_NE(window->videoStatus(), 3);
    const std::string wait = L("tvm_please_wait_operation");
    struct Case {
        const char* what;
        std::function<void()> tap;
        std::function<bool()> buttonAfter;
    };
    // The lambdas look the buttons up when they run, not when the table is built. Most rows expect
    // the tapped button to be unselected again; the play row instead expects it to agree with the
    // window's pause flag, because that button shows a state and does not merely start an action.
    const std::vector<Case> cases = {
        {"play", [&] { tapPanel(0, page->panelView()->playBtn()); }, [&] { return page->panelView()->playBtn()->isSelected() == window->isVideoPause(); }},
        {"listen", [&] { tapPanel(1, page->panelView()->soundBtn()); }, [&] { return !page->panelView()->soundBtn()->isSelected(); }},
        {"stream", [&] { tapPanel(2, page->panelView()->streamBtn()); }, [&] { return !page->panelView()->streamBtn()->isSelected(); }},
        {"record", [&] { tapControl(1); }, [&] { return !control(1)->isSelected(); }},
        {"talk", [&] { tapControl(2); }, [&] { return !control(2)->isSelected(); }},
        {"pan-tilt", [&] { tapControl(3); }, [&] { return !control(3)->isSelected(); }},
        {"landscape pan-tilt", [&] { tapLandscape(4, page->panelLanView->fullBtn()); }, [&] { return !page->panelLanView->fullBtn()->isSelected(); }},
        {"landscape talk", [&] { tapLandscape(3, page->panelLanView->soundBtn()); }, [&] { return !page->panelLanView->soundBtn()->isSelected(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same text is expected in each row, so the HUD is cleared first. Otherwise the
        // message of the row before would pass for this one.
        SVProgressHUD::resetForTesting();
        c.tap();
        EXPECT_EQ(hudText(), wait);
        EXPECT_TRUE(c.buttonAfter());
    }
    SVProgressHUD::resetForTesting();
    // Settings are refused with a message of their own, which is why they stand outside the table.
    // The top controller is checked too, since a message shown together with a pushed page would
    // not be a refusal.
    page->setBtnAction();
    EXPECT_EQ(hudText(), L("msg_video_connect_tips"));
    EXPECT_EQ(navigation->topViewController(), page);
    // The recordings and share buttons need only a window.
    page->shareBtnAction();
    auto share = std::dynamic_pointer_cast<SASharePersonsViewController>(navigation->topViewController());
    ASSERT_TRUE(share);
    EXPECT_EQ(share->devideSn, kStuckCamera);
    EXPECT_EQ(share->deviceName, window->channelModel()->mName());
    EXPECT_EQ(share->accessProtocol, "ROROZEDA2");
    navigation->popViewControllerAnimated(false);
    // The return to the live page starts its connections again. They are allowed to finish here so
    // that the recordings button is tried from a settled page.
    settleAfterReturn();
    page->seeBackAction();
    EXPECT_TRUE(std::dynamic_pointer_cast<SAVideoPlayBackControllerForTwo>(navigation->topViewController()));
}

TEST_F(LivePageActionsTest, PauseGreysTheOperationsAndKeepsBothPlayButtonsInStep) {
    auto entry = channel(kRelayCamera, 0, "ROROZEDA2", false);
    const auto window = playingWindow(entry);
    ASSERT_TRUE(window);
    sdk->clearConnectionRecord();
    tapPanel(0, page->panelView()->playBtn());
    EXPECT_TRUE(window->isVideoPause());
    // The pause was tapped on the portrait panel, so the landscape button has to be brought along
    // by the page. The resume below depends on it: the tap flips that button from selected to
    // unselected, and the unselected state is what asks for play.
    EXPECT_TRUE(page->panelLanView->playBtn()->isSelected());
    for (NSInteger type = 0; type < 4; ++type) EXPECT_FALSE(control(type)->isEnabled()) << type;
    EXPECT_FALSE(page->panelView()->soundBtn()->isEnabled());
    EXPECT_FALSE(page->panelView()->streamBtn()->isEnabled());
    // Play stays enabled while the rest is greyed, as it is the way out of the pause.
    EXPECT_TRUE(page->panelView()->playBtn()->isEnabled());
    saveScreen("live_paused_greyed.png");
    tapLandscape(0, page->panelLanView->playBtn());
    EXPECT_FALSE(window->isVideoPause());
    EXPECT_FALSE(page->panelView()->playBtn()->isSelected());
    // An own second-generation channel: the manager allows talk and pan-tilt.
    for (NSInteger type = 0; type < 4; ++type) EXPECT_TRUE(control(type)->isEnabled()) << type;
    EXPECT_TRUE(page->panelView()->streamBtn()->isEnabled());
}

TEST_F(LivePageActionsTest, StreamSwitchReconnectsOnlyTheSelectedWindowWithTheOtherStream) {
    const auto window = playingWindow(channel(kRelayCamera, 0, "ROROZEDA2", false));
    ASSERT_TRUE(window);
    // The manager has to report canOperation before the stream is switched. Playing alone does not
    // show that it is done with the connect, and a tap sent too early would test something else
    // than the switch.
    ASSERT_TRUE(waitFor([&] { return manager()->canOperation; }, kWait));
    sdk->clearConnectionRecord();
    // The button is set to selected, which stands for HD, so that the tap flips it to unselected
    // and asks for SD. The landscape button follows to unselected, and its own tap later flips it
    // to selected and so asks for HD again.
    page->panelView()->streamBtn()->setSelected(true);
    tapPanel(2, page->panelView()->streamBtn());  // to SD
    EXPECT_EQ(window->streamBtnType(), "SD");
    EXPECT_FALSE(page->panelLanView->streamBtn()->isSelected());
    const auto connects = [&] {
        int n = 0;
        // rfind with position 0 can match only at the start of the entry, so this is a prefix
        // test; its bool result adds one for each connect, whatever channel follows the colon.
        for (const auto& entry : sdk->connectionRecord()) n += entry.rfind("deviceConnect:", 0) == 0;
        return n;
    };
    ASSERT_TRUE(waitFor([&] { return connects() >= 1; }, kWait));
    ASSERT_TRUE(waitForPlaying(1));
    // The record was cleared after the first play, so one disconnect and one connect are the whole
    // cost of the switch. The exact counts are read once the picture is back, when a second
    // connect would already have shown up.
    EXPECT_EQ(countOf("disconnect:" + std::to_string(window->nLocalChannelNumber())), 1);
    EXPECT_EQ(connects(), 1) << "only the selected window reconnects";
    tapLandscape(2, page->panelLanView->streamBtn());  // back to HD from the landscape panel
    EXPECT_EQ(window->streamBtnType(), "HD");
    EXPECT_TRUE(page->panelView()->streamBtn()->isSelected());
    ASSERT_TRUE(waitFor([&] { return connects() >= 2; }, kWait));
    ASSERT_TRUE(waitForPlaying(1));
}

// A first-generation camera switches its own stream: the page asks for its basic information after the switch,
// and the stream it reports sets both buttons.
TEST_F(LivePageActionsTest, AFirstGenerationCameraSwitchesItsStreamAndTheButtonsFollowIt) {
    const auto window = playingWindow(channel(kFirstGenerationCamera, 0, "REDERIRE1", false));
    ASSERT_TRUE(window);
    // The stream type arrives with the device's basic information and not with the picture. A tap
    // made before that would flip a button that does not yet show the real stream, and the
    // expected SD could come out as HD.
    ASSERT_TRUE(waitFor([&] { return window->streamBtnType() == "HD"; }, kWait)) << "the basic information at play";
    ASSERT_TRUE(page->panelView()->streamBtn()->isSelected());
    sdk->clearConnectionRecord();
    tapPanel(2, page->panelView()->streamBtn());
    ASSERT_TRUE(waitFor([&] { return window->streamBtnType() == "SD"; }, kWait)) << "the device's new stream";
    EXPECT_FALSE(page->panelView()->streamBtn()->isSelected());
    EXPECT_FALSE(page->panelLanView->streamBtn()->isSelected());
    // This is the difference from the ROROZEDA2 switch above, which costs one disconnect. Here the
    // window keeps its connection and stays in status 3 while the stream changes.
    EXPECT_EQ(countOf("disconnect:" + std::to_string(window->nLocalChannelNumber())), 0) << "the device switches itself";
    EXPECT_EQ(window->videoStatus(), 3);
    tapLandscape(2, page->panelLanView->streamBtn());
    ASSERT_TRUE(waitFor([&] { return window->streamBtnType() == "HD"; }, kWait));
    EXPECT_TRUE(page->panelView()->streamBtn()->isSelected());
    EXPECT_TRUE(page->panelLanView->streamBtn()->isSelected());
}

TEST_F(LivePageActionsTest, SettingsOpenTheGenerationsPageAndRetitleOnReturn) {
    auto entry = channel(kRelayCamera, 0, "ROROZEDA2", false, "Porch");
    const auto window = playingWindow(entry);
    ASSERT_TRUE(window);
    sdk->clearConnectionRecord();
    page->setBtnAction();
    auto settings = std::dynamic_pointer_cast<SANimbravaSecondSetController>(navigation->topViewController());
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->channelModel(), window->channelModel());
    // Leaving for the settings page disconnects channels 1 to 16, not just the one that plays. At
    // least one disconnect is asked for and not exactly one, so a channel that is swept twice
    // still passes.
    for (int ch = 1; ch <= 16; ++ch) EXPECT_GE(countOf("disconnect:" + std::to_string(ch)), 1) << ch;
    EXPECT_EQ(window->videoStatus(), 0);
    ASSERT_TRUE(settings->refreshVoidBlock());
    // The title is blanked by hand so that finding the name there afterwards proves the callback
    // wrote it. The callback gets an empty string, so the name has to come from the window's
    // channel model.
    page->titleView->titleLabel()->setText("");
    settings->refreshVoidBlock()("");
    EXPECT_EQ(page->titleView->titleLabel()->text(), window->channelModel()->mName());
}

TEST_F(LivePageActionsTest, SharedChannelsAreRefusedSettingsShareAndUnpermittedPlayback) {
    auto entry = channel(kRelayCamera, 0, "ROROZEDA2", false);
    // The share type is set before the page opens, because the page asks the service for the
    // permissions of a shared channel while it starts up.
    entry->shareType = "SHARED";
    const auto window = playingWindow(entry);
    ASSERT_TRUE(window);
    // The permissions have to be answered first. The refusal of playback would otherwise be seen
    // in a window that has not yet heard what it may do, and would say nothing about the answer.
    ASSERT_TRUE(waitForRequest("/v1/udms/device/share/shareToMe"));
    loop->runUntilIdle();
    // The three actions have the same signature, so their member pointers can share one list. Each
    // has to give the same message and leave the live page on top.
    for (const auto& action : {&SARTVideoPreviewViewController::setBtnAction, &SARTVideoPreviewViewController::shareBtnAction,
                               &SARTVideoPreviewViewController::seeBackAction}) {
        SVProgressHUD::resetForTesting();
        ((*page).*action)();
        EXPECT_EQ(hudText(), L("tvm_no_power"));
        EXPECT_EQ(navigation->topViewController(), page);
    }
}

TEST_F(LivePageActionsTest, PlaybackOfACloudChannelNeedsAPermittedSource) {
    auto entry = channel(kCloudCamera, 0, "PUBLICCLOUD", false);
    entry->ability = {"localstorage"};
    const auto window = playingWindow(entry);
    ASSERT_TRUE(window);
    // The two flags are set by hand once the window plays, so that they and not the service's
    // answer decide. With cloud playback alone the channel, whose ability is "localstorage", is
    // refused; with the local flag added the same tap opens the page.
    window->setIsSupportLocalBack(false);
    window->setIsSupportCloudBack(true);
    page->seeBackAction();
    EXPECT_EQ(hudText(), L("tvm_no_power"));
    window->setIsSupportLocalBack(true);
    page->seeBackAction();
    auto playback = std::dynamic_pointer_cast<SAVideoPlayBackViewController>(navigation->topViewController());
    ASSERT_TRUE(playback);
    EXPECT_EQ(playback->devideSn, kCloudCamera);
    EXPECT_TRUE(playback->isSupportLocalBack);
    EXPECT_EQ(playback->channelModel, window->channelModel());
    EXPECT_EQ(window->videoStatus(), 0);
}

TEST_F(LivePageActionsTest, RecordingStartNeedsAGigabyteButAStopAlwaysGoesThrough) {
    const auto window = playingWindow(channel(kRelayCamera, 0, "ROROZEDA2", false));
    ASSERT_TRUE(window);
    // A true result stands for too little room, despite the name. The refusal can be seen only on
    // a machine in that state, so the test is skipped elsewhere.
    if (!SAVideoTool::availableMemory()) GTEST_SKIP() << "this machine has more than 1 GiB free";
    tapControl(1);
    EXPECT_FALSE(control(1)->isSelected());
    EXPECT_EQ(hudText(), L("tvm_memory_little"));
}

TEST_F(LivePageActionsTest, TheServiceMenuAnswersForSharedChannelsAndTheSecondItem) {
    auto entry = channel(kRelayCamera, 0, "ROROZEDA2", false);
    entry->shareType = "SHARED";
    ASSERT_TRUE(playingWindow(entry));
    // The argument is the index of the menu item: 1 answers that the function is not open, 0 that
    // a shared channel has no permission. The two texts differ, so the HUD needs no reset between
    // them.
    page->menuBox->videoPreviewMenuBlock()(1);
    EXPECT_EQ(hudText(), L("tvm_function_no_open"));
    page->menuBox->videoPreviewMenuBlock()(0);
    EXPECT_EQ(hudText(), L("tvm_no_power"));
}

// ---- Privacy cover ----

TEST_F(LivePageActionsTest, TheCoverIsReadSwitchedAndGreysTheOperations) {
    auto entry = channel(kCoverCamera, 0, "PUBLICCLOUD", false);
    entry->channelAbility = {"physicalcover"};
    const auto window = playingWindow(entry);
    ASSERT_TRUE(window);
    // The cover state is asked for and its answer awaited before configVideoPrivacyView runs,
    // because that call decides from what the page knows by then whether the button shows and
    // whether it is selected.
    page->getDevidePrivateState();
    ASSERT_TRUE(waitForRequest("/v1/udms/device/privacy_hide_get_param"));
    loop->runUntilIdle();
    page->as_delayControlView(3, true);
    page->configVideoPrivacyView();
    EXPECT_TRUE(page->isSupportCover);
    EXPECT_FALSE(page->privacyBtn->isHidden());
    EXPECT_FALSE(page->privacyBtn->isSelected());

    // Closing the cover while recording ends the recording before the request goes.
    window->setIsRecordingVideo(true);
    // The window's flag and the button are set by hand in place of a real recording. The page has
    // to clear both, and the stop reason it keeps is then 2.
    control(1)->setSelected(true);
    page->privacyBtnAction();
    EXPECT_FALSE(window->isRecordingVideo());
    EXPECT_FALSE(control(1)->isSelected());
    EXPECT_EQ(page->stopRecordType, 2);
    ASSERT_TRUE(waitForHud(L("tvm_open_privacy")));
    auto sets = bodiesOf("/v1/udms/device/privacy_hide_set_param");
    // Exactly one request must have gone out, and the ASSERT also guards the index below. In the
    // body, enable 1 means that the cover is closed.
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0]["enable"].integerValue(), 1);
    EXPECT_EQ(sets[0]["deviceSn"].stringValue(), kCoverCamera);
    EXPECT_TRUE(page->privacyBtn->isSelected());
    // Either model may carry the new state: the entry given to the page or the one the window
    // holds. The test does not fix whether they are the same object.
    EXPECT_TRUE(entry->enable || window->channelModel()->enable);
    for (NSInteger type = 0; type < 4; ++type) EXPECT_FALSE(control(type)->isEnabled()) << type;
    EXPECT_FALSE(page->panelView()->soundBtn()->isEnabled());
    saveScreen("live_cover_closed.png");

    // Opening it: talk and pan-tilt only as far as the channel's abilities go (it has neither).
    page->privacyBtnAction();
    ASSERT_TRUE(waitForHud(L("tvm_close_privacy")));
    EXPECT_FALSE(page->privacyBtn->isSelected());
    EXPECT_TRUE(control(0)->isEnabled());
    EXPECT_TRUE(control(1)->isEnabled());
    EXPECT_FALSE(control(2)->isEnabled());
    EXPECT_FALSE(control(3)->isEnabled());
    // This button is talk in the landscape panel, although it is called soundBtn, so it follows
    // control 2 and stays off for a channel without the talk ability.
    EXPECT_FALSE(page->panelLanView->soundBtn()->isEnabled());
}

TEST_F(LivePageActionsTest, ACoverSwitchRefusedOrWhilePausedChangesNothing) {
    auto entry = channel(kCoverCamera, 0, "PUBLICCLOUD", false);
    entry->channelAbility = {"physicalcover"};
    ASSERT_TRUE(playingWindow(entry));
    cloud->force({"/v1/udms/device/privacy_hide_set_param", 2001L});
    page->privacyBtnAction();
    // The wording of the refusal is left open: some text has to appear and it must not be the
    // success message. Waiting for that also makes sure the answer was handled before the button
    // and the model are checked.
    ASSERT_TRUE(waitFor([&] { return !hudText().empty() && hudText() != L("tvm_open_privacy"); }, kWait));
    EXPECT_FALSE(page->privacyBtn->isSelected());
    EXPECT_FALSE(page->channelModel->enable);
    // A transport failure says nothing and changes nothing.
    SVProgressHUD::resetForTesting();
    cloud->force({"/v1/udms/device/privacy_hide_set_param", std::nullopt, false, 500});
    page->privacyBtnAction();
    // The count is 2 because the refused request above is still in the record. With the default of
    // 1 the wait would be over before the failed request had arrived.
    ASSERT_TRUE(waitForRequest("/v1/udms/device/privacy_hide_set_param", 2));
    EXPECT_FALSE(page->privacyBtn->isSelected());
    EXPECT_NE(hudText(), L("tvm_open_privacy"));
    // Paused: refused before any request.
    cloud->reset();
    // Only the button is changed, the window itself still plays, so it is the selected play button
    // that makes the page refuse. It is put back at the end to match the window again.
    page->panelView()->playBtn()->setSelected(true);
    page->privacyBtnAction();
    EXPECT_EQ(hudText(), L("tvm_pause_no_use"));
    // The refusal shows at once, but a request sent in spite of it would take a moment to reach
    // the service. Half a second gives it time to appear in the record.
    loop->advance(0.5);
    EXPECT_TRUE(bodiesOf("/v1/udms/device/privacy_hide_set_param").empty());
    page->panelView()->playBtn()->setSelected(false);
}

TEST_F(LivePageActionsTest, SharedNvrAndUncoveredChannelsNeverShowTheCoverButton) {
    struct Case {
        const char* what;
        const char* shareType;
        SADeviceBaseModel::Abilities ability;
    };
    for (const Case& c : {Case{"shared", "SHARED", {"physicalcover"}}, Case{"without the ability", "INIT", {}}}) {
        SCOPED_TRACE(c.what);
        auto entry = channel(kCoverCamera, 0, "PUBLICCLOUD", false);
        entry->shareType = c.shareType;
        entry->channelAbility = c.ability;
        ASSERT_TRUE(playingWindow(entry));
        page->getDevidePrivateState();
        page->as_delayControlView(3, true);
        page->configVideoPrivacyView();
        EXPECT_TRUE(page->privacyBtn->isHidden());
        EXPECT_FALSE(page->isSupportCover);
        // The page is left and the loop moved on before the next row opens the same camera, so
        // that nothing of this row's page answers for the next one.
        page->back();
        loop->advance(1);
    }
}

TEST_F(LivePageActionsTest, TheEncryptedTagShowsOverAPlayingSingleWindowOnly) {
    const auto window = playingWindow(channel(kRelayCamera, 0, "ROROZEDA2", false));
    ASSERT_TRUE(window);
    ASSERT_TRUE(std::dynamic_pointer_cast<SAVideoPrivacyShowView>(page->privacyView));
    // The flag is set by hand, so the test covers when the tag is shown and not how encryption is
    // found out. It needs the flag, a single window and a visible panel; the steps below take away
    // the single window first and then the panel.
    page->isOpenPrivacy = true;
    page->as_delayControlView(3, true);
    page->configVideoPrivacyView();
    EXPECT_FALSE(page->privacyView->isHidden());
    saveScreen("live_encrypted_tag.png");
    page->switchSpilt4WithState(true);
    EXPECT_TRUE(page->privacyView->isHidden());
    page->switchSpilt4WithState(false);
    page->as_delayViewWithState(false);
    page->configVideoPrivacyView();
    EXPECT_TRUE(page->privacyView->isHidden()) << "hidden with the panel";
}

// ---- Shared permissions ----

TEST_F(LivePageActionsTest, ASharedChannelTakesTheFirstAcceptedPermission) {
    struct Case {
        const char* what;
        std::optional<std::string> body;
        int httpStatus;
        bool talk, ptz, local, cloudBack;
    };
    // The first entry would allow talk and pan-tilt but is still waiting, so it is passed over.
    // The second is accepted and gives talk and local recordings; it has no cloudRecord, and a
    // missing key counts as not allowed. The third is accepted too but comes later, so its
    // pan-tilt and cloud permissions must not be mixed in. The result is true, false, true, false.
    const std::string two =
        R"({"code":1000,"data":[{"shareStatus":"WAIT","permission":{"voice":true,"ptz":true}},)"
        R"({"shareStatus":"ACCEPT","permission":{"voice":true,"ptz":false,"localRecord":true}},)"
        R"({"shareStatus":"ACCEPT","permission":{"voice":false,"ptz":true,"cloudRecord":true}}]})";
    // The other rows all end without any permission, whether no entry is accepted, the service
    // refuses, or the request fails with status 500 and no body. A shared channel is thus closed
    // until an accepted entry opens it.
    const std::vector<Case> cases = {
        {"two accepted entries", two, 0, true, false, true, false},
        {"none accepted", std::string(R"({"code":1000,"data":[{"shareStatus":"WAIT","permission":{"voice":true}}]})"), 0,
         false, false, false, false},
        {"refused", std::string(R"({"code":2001,"data":[]})"), 0, false, false, false, false},
        {"failed", std::nullopt, 500, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NimbravaTest::ForcedReply forced;
        forced.path = "/v1/udms/device/share/shareToMe";
        forced.body = c.body;
        forced.httpStatus = c.httpStatus;
        forced.times = -1;
        cloud->force(forced);
        auto entry = channel(kRelayCamera, 0, "ROROZEDA2", false);
        entry->shareType = "SHARED";
        const auto window = playingWindow(entry);
        ASSERT_TRUE(window);
        ASSERT_TRUE(waitForRequest("/v1/udms/device/share/shareToMe"));
        loop->runUntilIdle();
        // The greying is worked out again from the window's permissions before the buttons are
        // read, so the checks compare the two directly and do not depend on when the page last
        // refreshed them.
        page->modifyAllButtonGrayStatus(window);
        EXPECT_EQ(window->isSupportTalk(), c.talk);
        EXPECT_EQ(window->isSupportCloudPZT(), c.ptz);
        EXPECT_EQ(window->isSupportLocalBack(), c.local);
        EXPECT_EQ(window->isSupportCloudBack(), c.cloudBack);
        EXPECT_EQ(control(2)->isEnabled(), c.talk);
        EXPECT_EQ(control(3)->isEnabled(), c.ptz);
        EXPECT_EQ(page->panelLanView->soundBtn()->isEnabled(), c.talk);
        if (c.talk) saveScreen("live_shared_permitted.png");
        if (std::string(c.what) == "none accepted") saveScreen("live_shared_greyed.png");
        page->back();
        loop->advance(1);
        cloud->reset();
    }
}

// ---- Pan-tilt ----

TEST_F(LivePageActionsTest, ACloudChannelsPanelOpensWithTheControlTokenAndClosesGivingItBack) {
    auto entry = channel(kCloudCamera, 0, "PUBLICCLOUD", false);
    entry->channelAbility = {"ptz"};
    const auto window = playingWindow(entry);
    ASSERT_TRUE(window);
    tapControl(3);
    ASSERT_TRUE(waitForRequest("/v1/udms/ptz/get_control_token"));
    // For a cloud channel the panel waits for the token, so it comes some time after the tap.
    // Waiting for the request alone would not be enough to find it.
    ASSERT_TRUE(waitFor([&] { return page->ptzPanels()->videoDirectionControlView() != nullptr; }, kWait));
    const auto panel = page->ptzPanels()->videoDirectionControlView();
    EXPECT_EQ(panel->superview(), UIView::Ptr(UIApplication::sharedApplication()->keyWindow()));
    EXPECT_TRUE(SADevicePTZSendCmdRequest::ptzToken().has_value());
    EXPECT_TRUE(control(3)->isSelected());
    saveScreen("live_ptz_panel.png");
    tapControl(3);
    EXPECT_FALSE(control(3)->isSelected());
    // The test's own pointer keeps the panel alive after the page lets go of it, so its superview
    // can still be asked for. Being off the window is what counts as closed here.
    EXPECT_FALSE(panel->superview());
    EXPECT_TRUE(waitForRequest("/v1/udms/ptz/release_control_token"));
}

TEST_F(LivePageActionsTest, ARefusedTokenTurnsThePanTiltButtonOffWithTheServiceText) {
    const auto window = playingWindow(channel(kCloudCamera, 0, "PUBLICCLOUD", false));
    ASSERT_TRUE(window);
    cloud->force({"/v1/udms/ptz/get_control_token", 3013L});
    tapControl(3);
    // The tap selects the button at once and only the refused answer clears it again, so the test
    // has to wait. The message is compared with the tool's own text for code 3013.
    ASSERT_TRUE(waitFor([&] { return !control(3)->isSelected(); }, kWait));
    EXPECT_EQ(hudText(), SAVideoTool::getServeceDetailCode(PlistValue(3013LL)));
    EXPECT_FALSE(page->ptzPanels()->videoDirectionControlView());
    // Switched off while the token is on its way: the token goes straight back.
    NimbravaTest::ForcedReply slow;
    slow.path = "/v1/udms/ptz/get_control_token";
    slow.delayMs = 300;
    cloud->force(slow);
    tapControl(3);
    // The button is cleared directly and not tapped, within the 300 ms the answer is held back.
    // When the token arrives, the page has nothing but the button's state to tell it that the
    // panel is no longer wanted; it has to return the token and open no panel.
    control(3)->setSelected(false);
    ASSERT_TRUE(waitForRequest("/v1/udms/ptz/release_control_token"));
    EXPECT_FALSE(page->ptzPanels()->videoDirectionControlView());
}

TEST_F(LivePageActionsTest, ARelayChannelsPanelOpensAtOnceAndItsSettingsButtonOpensThePTZPage) {
    const auto window = playingWindow(channel(kRelayCamera, 0, "ROROZEDA2", false));
    ASSERT_TRUE(window);
    window->setIsSupportPTZSet(true);
    tapControl(3);
    // No wait stands between the tap and this line: a ROROZEDA2 channel opens its panel within the
    // tap, and no token request is recorded.
    const auto panel = page->ptzPanels()->videoDirectionControlView();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(bodiesOf("/v1/udms/ptz/get_control_token").empty());
    sdk->clearConnectionRecord();
    page->ptzSetPushVideoView(window);
    auto ptzPage = std::dynamic_pointer_cast<SASingleCloudControlController>(navigation->topViewController());
    ASSERT_TRUE(ptzPage);
    EXPECT_EQ(ptzPage->deviceChannelModel(), window->channelModel());
    for (int ch = 1; ch <= 16; ++ch) EXPECT_GE(countOf("disconnect:" + std::to_string(ch)), 1) << ch;
    EXPECT_EQ(window->videoStatus(), 0);
    EXPECT_FALSE(control(3)->isSelected());
}

TEST_F(LivePageActionsTest, TalkClosesAnOpenPanTiltPanelFirst) {
    const auto window = playingWindow(channel(kRelayCamera, 0, "ROROZEDA2", false));
    ASSERT_TRUE(window);
    tapControl(3);
    const auto panel = page->ptzPanels()->videoDirectionControlView();
    ASSERT_TRUE(panel && panel->superview());
    // The talk button is tapped while the panel is up. Closing the pad does not depend on the talk
    // coming about, so nothing is set up here to make the talk succeed.
    tapControl(2);
    EXPECT_FALSE(control(3)->isSelected());
    EXPECT_FALSE(panel->superview());
    // In landscape the pad goes the same way.
    NSUserDefaults::standardUserDefaults()->setBool(true, "GYLand");
    tapLandscape(4, page->panelLanView->fullBtn());
    EXPECT_TRUE(page->lanCloudControlView()->superview());
    page->closeCloudHandle(window);
    EXPECT_FALSE(page->lanCloudControlView()->superview());
    EXPECT_FALSE(page->panelLanView->fullBtn()->isSelected());
    NSUserDefaults::standardUserDefaults()->setBool(false, "GYLand");
}

// Pan-tilt and talk do not run together either way: opening the pad ends a running talk first.
TEST_F(LivePageActionsTest, OpeningPanTiltEndsARunningTalkFirst) {
    AVCaptureDevice::setAuthorizationStatusForTesting(AVMediaTypeAudio, AVAuthorizationStatusAuthorized);
    // The destructor runs on each way out of the test, also when a failed ASSERT returns early.
    // Set back at the end by plain statements, the microphone permission and the landscape flag
    // could stay changed for the tests that follow.
    struct Reset {
        ~Reset() {
            AVCaptureDevice::resetAuthorizationForTesting();
            NSUserDefaults::standardUserDefaults()->setBool(false, "GYLand");
        }
    } reset;
    cloud->setDeviceSetting(kRelayCamera, -1, "hwinfo", NSDictionary{{"RemoteChatAudioMode", "TWO_WAY"}});
    const auto window = playingWindow(channel(kRelayCamera, 0, "ROROZEDA2", false));
    ASSERT_TRUE(window);
    struct Case {
        const char* name;
        bool landscape;
    };
    for (const Case c : {Case{"portrait", false}, Case{"landscape", true}}) {
        SCOPED_TRACE(c.name);
        NSUserDefaults::standardUserDefaults()->setBool(c.landscape, "GYLand");
        tapControl(2);
        // Both signs are needed: the window's flag says that talk was started, and a chatID above
        // 0 that the device's talk is running. Opening the pad earlier would not end a running
        // talk.
        ASSERT_TRUE(waitFor([&] { return window->isTalking() && page->chatID > 0; }, kWait)) << "the talk runs";
        // The number is kept for the failure message, because the page sets its own back to 0 when
        // the talk ends.
        const int chat = page->chatID;
        if (c.landscape)
            tapLandscape(4, page->panelLanView->fullBtn());
        else
            tapControl(3);
        EXPECT_FALSE(window->isTalking());
        EXPECT_FALSE(control(2)->isSelected());
        EXPECT_FALSE(page->talkView);
        EXPECT_TRUE(c.landscape ? page->lanCloudControlView()->superview() != nullptr
                                : page->ptzPanels()->isPortraitPadOpen());
        // The window, the button and the talk view change within the tap, while the device's talk
        // ends later. Hence this check waits and the ones before it do not.
        EXPECT_TRUE(waitFor([&] { return page->chatID == 0; }, kWait)) << "the device's talk " << chat << " ended";
        // The pad is closed so that the next row starts its talk without one. Left open, the talk
        // tap would first have to close it, which is the case of the test above.
        page->closeCloudHandle(window);
    }
}

// The pad lives on the key window: back first only closes it, and no page pushed over the live page finds it
// or a capture pop-up still up.
TEST_F(LivePageActionsTest, BackClosesAnOpenPadFirstAndAPushedPageTakesNothingAlong) {
    const auto window = playingWindow(channel(kRelayCamera, 0, "ROROZEDA2", false));
    ASSERT_TRUE(window);
    tapControl(3);
    ASSERT_TRUE(page->ptzPanels()->isPortraitPadOpen());
    page->back();
    EXPECT_EQ(navigation->topViewController(), page) << "the page stays";
    EXPECT_FALSE(page->ptzPanels()->isPortraitPadOpen());
    EXPECT_FALSE(control(3)->isSelected());
    // The first back leaves the connection alone; a disconnect here would mean that the page had
    // begun to leave.
    EXPECT_EQ(countOf("disconnect:" + std::to_string(window->nLocalChannelNumber())), 0);

    tapControl(3);
    ASSERT_TRUE(page->ptzPanels()->isPortraitPadOpen());
    // No file exists at this path. The pop-up is needed only as a view that is up when the next
    // page is pushed, so nothing has to be recorded.
    page->recordVideoPath = "/nowhere/shown.mp4";
    page->showRecordView();
    ASSERT_TRUE(page->isCaptureViewShown());
    page->shareBtnAction();
    ASSERT_NE(navigation->topViewController(), page) << "the share page";
    EXPECT_FALSE(page->ptzPanels()->isPortraitPadOpen());
    EXPECT_FALSE(control(3)->isSelected());
    EXPECT_FALSE(page->isCaptureViewShown());
    const auto keyWindow = UIApplication::sharedApplication()->keyWindow();
    // The page's own flags could be clear while a view is still on the key window, so its subviews
    // are searched by type as well.
    for (const auto& view : keyWindow->subviews()) {
        EXPECT_FALSE(std::dynamic_pointer_cast<SARTVideoDirectionControlView>(view));
        EXPECT_FALSE(std::dynamic_pointer_cast<SACaptureResultView>(view));
    }
}

// ---- Password prompts ----

TEST_F(LivePageActionsTest, AWrongPasswordIsAskedForStoredAndTheWindowReconnects) {
    DeviceFaults wrong;
    wrong.wrongPassword = true;
    cloud->setDeviceFaults(kPasswordCamera, wrong);
    open(channel(kPasswordCamera, 0, "ROROZEDA2", false));
    ASSERT_TRUE(waitFor([&] { return page->alertView != nullptr; }, kWait));
    EXPECT_TRUE(page->isCheckingPwd);
    auto field = page->alertView->inputTextField();
    ASSERT_TRUE(field);
    EXPECT_TRUE(field->isSecureTextEntry());
    saveScreen("live_password_prompt.png");

    // An empty entry is asked for again and nothing is sent.
    page->alertView->buttonClicked(page->alertView->sureButton());
    // The prompt is read from the page again and not from a kept pointer, since asking again may
    // put up a new alert.
    ASSERT_TRUE(page->alertView);
    loop->advance(0.5);
    EXPECT_TRUE(bodiesOf("/v1/udms/device/edit_device_qmv").empty());

    // The fault is lifted before the password is entered. The window reconnects once the password
    // is stored, and the device has to accept it by then; otherwise the prompt would come back.
    cloud->setDeviceFaults(kPasswordCamera, {});
    page->alertView->inputTextField()->setText("livepass");
    page->alertView->buttonClicked(page->alertView->sureButton());
    ASSERT_TRUE(waitForRequest("/v1/udms/device/edit_device_qmv"));
    const auto body = bodiesOf("/v1/udms/device/edit_device_qmv").front();
    EXPECT_EQ(body["deviceSn"].stringValue(), kPasswordCamera);
    EXPECT_EQ(body["devicePwd"].stringValue(), "livepass");
    // No button is tapped after the prompt, so a playing window shows that the page reconnects by
    // itself once the service has stored the password.
    EXPECT_TRUE(waitForPlaying(1));
    EXPECT_FALSE(page->isCheckingPwd);
}

TEST_F(LivePageActionsTest, CancellingTheWrongPasswordPromptEndsTheCheck) {
    DeviceFaults wrong;
    wrong.wrongPassword = true;
    cloud->setDeviceFaults(kPasswordCamera, wrong);
    open(channel(kPasswordCamera, 0, "ROROZEDA2", false));
    ASSERT_TRUE(waitFor([&] { return page->alertView != nullptr; }, kWait));
    // The test holds on to the alert because the page drops its own pointer on cancel, while the
    // click is still being handled.
    auto alert = page->alertView;
    std::shared_ptr<UIButton> cancel;
    // The cancel button is found by its tag, going down through the subviews. The lambda calls
    // itself, which needs a named std::function captured by reference; a lambda held in auto could
    // not refer to itself here.
    std::function<void(const UIView::Ptr&)> find = [&](const UIView::Ptr& view) {
        if (auto button = std::dynamic_pointer_cast<UIButton>(view); button && button->tag() == SAAlertView::firstButtonTag)
            cancel = button;
        for (const auto& sub : view->subviews()) find(sub);
    };
    find(alert);
    ASSERT_TRUE(cancel);
    alert->buttonClicked(cancel);
    EXPECT_FALSE(page->isCheckingPwd);
    EXPECT_FALSE(page->alertView);
}

TEST_F(LivePageActionsTest, ASharedOrSplitWindowGetsNoPasswordPrompt) {
    auto entry = channel(kPasswordCamera, 0, "ROROZEDA2", false);
    entry->shareType = "SHARED";
    ASSERT_TRUE(playingWindow(entry));
    // The prompt is asked for directly, as if the device had refused the password. The window
    // plays, so what holds the prompt back is the sharing here and the split of four windows
    // further down.
    page->pwdErrorToChangeAlert();
    EXPECT_FALSE(page->alertView);
    EXPECT_FALSE(page->isCheckingPwd);
    page->back();
    loop->advance(1);
    const auto all = recorderChannels(4);
    open(all.front(), all, 1);
    ASSERT_TRUE(waitForPlaying(4));
    page->pwdErrorToChangeAlert();
    EXPECT_FALSE(page->alertView) << "a split keeps the window's text";
    EXPECT_FALSE(page->isCheckingPwd);
}

TEST_F(LivePageActionsTest, TheChangePromptRefusesAWeakPasswordThenChangesItOnTheDevice) {
    auto entry = channel(kPasswordCamera, 0, "ROROZEDA2", false);
    entry->channelType = "IPC";
    const auto window = playingWindow(entry);
    ASSERT_TRUE(window);
    const auto model = window->channelModel();
    // The type is set on the window's model as well, because this is the model handed to the
    // prompt and the device class is worked out from it.
    model->channelType = "IPC";
    page->toChangePwdAlert(model);
    ASSERT_TRUE(page->alertView);
    saveScreen("live_password_change_prompt.png");
    // Eight letters of one kind fail the same rule as in the table at the top. The refusal leaves
    // a prompt open, so the strong password can be typed straight away.
    page->alertView->inputTextField()->setText("abcdefgh");
    page->alertView->buttonClicked(page->alertView->sureButton());
    EXPECT_EQ(hudText(), L("device_pwd_rule"));
    ASSERT_TRUE(page->alertView) << "asked again";

    page->alertView->inputTextField()->setText("Newpass123");
    page->alertView->buttonClicked(page->alertView->sureButton());
    // The device is changed first and the service told afterwards, so this request is a sign that
    // the device took the new password. The model is compared last, after the success message.
    ASSERT_TRUE(waitForRequest("/v1/udms/device/edit_device_qmv"));
    EXPECT_TRUE(waitForHud(L("tvm_modify_success"))) << hudText() << " alert " << (page->alertView != nullptr);
    EXPECT_EQ(bodiesOf("/v1/udms/device/edit_device_qmv").front()["devicePwd"].stringValue(), "Newpass123");
    EXPECT_EQ(model->devicePwd, "Newpass123");
}

TEST_F(LivePageActionsTest, AFailedStoreOutsideACheckOffersTheChangePrompt) {
    const auto window = playingWindow(channel(kRelayCamera, 0, "ROROZEDA2", false));
    ASSERT_TRUE(window);
    cloud->force({"/v1/udms/device/edit_device_qmv", 2001L});
    page->isCheckingPwd = false;
    // These fields are what a password change leaves behind for the step that stores it at the
    // service. Setting them by hand tests that step alone, with no change on the device.
    page->currentOneModel = window->channelModel();
    page->oneNewPwd = "Another123";
    page->deviceUpdataSeverPwd();
    ASSERT_TRUE(waitForHud(L("tvm_modify_fail")));
    ASSERT_TRUE(page->alertView);
    // The model keeps its old password when the store fails, so the app does not go on with one
    // the service does not have.
    EXPECT_NE(window->channelModel()->devicePwd, "Another123");
}

TEST_F(LivePageActionsTest, AFirstGenerationChangeWithoutAnswerTimesOutAfterFifteenSeconds) {
    ASSERT_TRUE(playingWindow(channel(kRelayCamera, 0, "ROROZEDA2", false)));
    auto model = NSNew<SAChannelModel>();
    // This serial number was not added to the cloud in this file, and the model is built by hand,
    // so the change is sent for a device other than the one that plays.
    model->deviceSn = "LIVEGONE01";
    model->accessProtocol = "REDERIRE1";
    model->channelId = "0";
    page->toChangePwdNet(model, "Firstgen123");
    // No receiver for the device's answer: as if it never came.
    sdk->setNimbravaSendDataDelegate({});
    // The wait is checked on both sides of its limit: 13 seconds are still within fifteen and no
    // prompt may show, and 3 more make 16, past it. The failure message and a new prompt then have
    // to be there.
    loop->advance(13);
    EXPECT_FALSE(page->alertView);
    loop->advance(3);
    EXPECT_TRUE(waitForHud(L("tvm_modify_fail")));
    ASSERT_TRUE(page->alertView);
    // The timer is a shared instance and outlives the page. It is stopped here so that it cannot
    // fire during a later test.
    NBVTimeOutTools::sharedInstance()->invalidate();
}

TEST_F(LivePageActionsTest, OtherDeviceClassesEndTheChangeWaitAtOnce) {
    const auto window = playingWindow(channel(kCloudCamera, 0, "PUBLICCLOUD", false));
    ASSERT_TRUE(window);
    page->toChangePwdNet(window->channelModel(), "Cloudpass123");
    // The message is read without a wait: a PUBLICCLOUD channel is given up within the call, where
    // the REDERIRE1 change above waits out its fifteen seconds.
    EXPECT_EQ(hudText(), L("tvm_modify_fail"));
    EXPECT_TRUE(page->alertView);
}

}  // namespace
