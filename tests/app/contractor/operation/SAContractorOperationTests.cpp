// The installer's preview's operation icons against the local service and the simulated devices: the icons
// only while playing, the pan-tilt panel under the video (its speed key, its settings button), moves that
// reach the head (one start for a repeated direction, the stop of the started one, the refusal 3040, the
// close and the automatic rotation), the PTZ page behind its token, the picture flip of the cloud and the
// second generation with their failures, and the day/night pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/contractor/ContractorPreviewTest.h"
#include "common/tools/SAVideoTool.h"
#include "ptz/SADevicePTZSendCmdRequest.h"
#include "ptz/SARTVideoDirectionControlView.h"
#include "ptz/SASingleCloudControlController.h"
#include "ptz/SAVideoPTZTool.h"
#include "settings/daynight/SADayANDNightViewController.h"
#include "settings/image/QZCSecondDayANDNightViewController.h"
#include "settings/second/SASecondReply.h"

namespace {

using namespace ContractorPreview;

// The paths serve two ends: picking requests out of the service's record, and naming the request
// whose reply a test forces or holds back.
const char* const kTokenPath = "/v1/udms/ptz/get_control_token";
const char* const kReleasePath = "/v1/udms/ptz/release_control_token";
const char* const kStartPath = "/v1/udms/ptz/control_move_start";
const char* const kStopPath = "/v1/udms/ptz/control_move_stop";
const char* const kReadFlipPath = "/v1/udms/device/get_screen_overturn";
const char* const kWriteFlipPath = "/v1/udms/device/control_screen_overturn";

// The numbers a tap hands to serverClickMethodOperationType, and the same ones the bar keeps in
// typeMuArray.
constexpr NSInteger kPanTilt = 1, kFlip = 3, kDayNight = 4;

// The picture parameters a second-generation channel starts with.
const NSDictionary kFactoryPicture{{"bEnableST", false}, {"bEnableMI", false}, {"brightness", 50LL},
                                   {"contrast", 50LL},   {"saturation", 50LL}, {"sharpness", 50LL}};

// Asks the bar's list of types and not its drawn buttons, so it needs no layout to have run.
bool hasIcon(const SAServerVideoOperationView::Ptr& bar, NSInteger type) {
    return std::find(bar->typeMuArray.begin(), bar->typeMuArray.end(), type) != bar->typeMuArray.end();
}

// Drives one preview page against the local service. State sits in three places: the page with its
// panel, the process-wide move tool and token, and the settings kept on the simulated devices. The
// set-up and tear-down below clear what would carry over in the last two, since the expected
// request lists depend on starting without a token.
class OperationTest : public ContractorPreviewTest {
protected:
    void SetUp() override {
        ContractorPreviewTest::SetUp();
        // The token is static and would outlive a test. With one left over, the first move would
        // skip the token request that the expected lists begin with.
        SADevicePTZSendCmdRequest::setPtzToken(std::nullopt);
        // The one tool would otherwise stop an earlier test's move first.
        SAVideoPTZTool::shareInstance()->setUpDirection(0);
    }
    void TearDown() override {
        // The panel hangs on the key window and not on the page, so it has to be taken down by
        // itself. A test may end before it has a page or a panel, hence both checks.
        if (page && page->videoDirectionControlView) page->videoDirectionControlView->hideAlertview();
        // What a test scripted on the devices goes with it.
        for (const auto& entry : everyProtocol()) {
            // Zero means the head refuses nothing, which undoes the 3040 scripted by the refusal
            // test.
            cloud->setDeviceSetting(entry.serial, entry.channel, "ptz_refusal", PlistValue(0LL));
            cloud->setDeviceSetting(entry.serial, entry.channel, "cmd:adjust", kFactoryPicture);
            cloud->setDeviceSetting(entry.serial, entry.channel, "overturn",
                                    NSDictionary{{"overTurn", false}, {"rotation", false}});
            // These scripts are stored for the whole device, under channel -1, and a null value
            // takes a script away again.
            for (const char* key : {"imageAbility", "script:image_set_adjust_param", "script:image_get_adjust_param",
                                    "script:image_get_ability"})
                cloud->setDeviceSetting(entry.serial, -1, key, PlistValue());
        }
        ContractorPreviewTest::TearDown();
        SADevicePTZSendCmdRequest::setPtzToken(std::nullopt);
    }

    // The bar's pan-tilt icon tapped: the panel popped in.
    SARTVideoDirectionControlView::Ptr showPanel() {
        page->serverClickMethodOperationType(kPanTilt);
        // The panel pops in with an animation on the simulated clock. It has to be in place before
        // press() measures where the knob is.
        loop->advance(0.3);
        return page->videoDirectionControlView;
    }
    // A finger on the panel's knob, moved by `by` in four movements (each reports its zone); it stays down.
    void press(const SARTVideoDirectionControlView::Ptr& panel, CGPoint by) {
        // Touches are given in window coordinates, so the knob's bounds are converted before its
        // centre is taken.
        const CGRect knob = panel->circleImgView()->convertRectToView(panel->circleImgView()->bounds(), window);
        _knob = CGPointMake(CGRectGetMidX(knob), CGRectGetMidY(knob));
        input->touchDown(_knob);
        loop->advance(0.02);
        // For a drag of {0, -60} the finger passes -15, -30, -45 and -60. Several reports of one
        // direction are what the single-start rule is tested with.
        for (double fraction : {0.25, 0.5, 0.75, 1.0}) {
            input->touchMove(CGPointMake(_knob.x + by.x * fraction, _knob.y + by.y * fraction));
            loop->advance(0.02);
        }
    }
    // The offset counts from the knob's centre as press() found it and not from the finger's last
    // place, so a press has to come first.
    void moveTo(CGPoint by) {
        input->touchMove(CGPointMake(_knob.x + by.x, _knob.y + by.y));
        loop->advance(0.02);
    }
    // Time runs on after the release so that the panel's work on letting go is done before a test
    // looks at the page.
    void lift() {
        input->touchUp();
        loop->advance(0.3);
    }
    // A whole press: moved, its requests answered, lifted, the stop's answered.
    void steer(const SARTVideoDirectionControlView::Ptr& panel, CGPoint by) {
        // The start is answered before the finger lifts. The token and the start have then come
        // back when the stop is made, which keeps the order of the requests fixed.
        press(panel, by);
        settled();
        lift();
        settled();
    }
    // Everything asked answered and its main-queue work run.
    void settled() {
        // A fatal assertion ends only this helper: the test is marked as failed, but its next line
        // still runs.
        ASSERT_TRUE(settle());
        loop->runUntilIdle();
    }
    // Steps of the channel's head from home (0 when it never moved).
    int head(const PreviewChannel& entry, const char* axis) const {
        // The device keeps steps as a value that is null until the first move. Null counts as
        // home, so differences can be taken without a special case.
        const PlistValue steps = cloud->deviceSetting(entry.serial, entry.channel, axis);
        return steps.isNull() ? 0 : std::stoi(steps.stringValue());
    }
    // The head at `steps` on the axis: a first-generation move goes on the data channel, which nothing here waits
    // for, so its arrival is waited for.
    bool headAt(const PreviewChannel& entry, const char* axis, int steps) {
        // Polls until the step count matches or kWait runs out, then reports the place really
        // reached, which a plain true or false would hide.
        const bool reached = waitFor([&] { return head(entry, axis) == steps; }, kWait);
        if (!reached) ADD_FAILURE() << axis << " at " << head(entry, axis) << ", not " << steps;
        return reached;
    }
    // The cloud head's service requests, in order: "token", "start" (with "up" or "right"), "stop", "release".
    std::vector<std::string> cloudMoves() const {
        // Walks the whole record in order of arrival and skips the paths it does not know, so
        // unrelated requests do not disturb the expected lists.
        std::vector<std::string> found;
        const PlistValue all = cloud->requests();
        for (size_t i = 0; i < all.count(); ++i) {
            const std::string path = all[i]["path"].stringValue();
            const PlistValue& body = all[i]["body"];
            if (path == kTokenPath) found.push_back("token");
            else if (path == kReleasePath) found.push_back("release");
            else if (path == kStopPath) found.push_back("stop");
            else if (path == kStartPath)
                found.push_back(body["tiltUp"].integerValue() > 0    ? "start up"
                                : body["panLeft"].integerValue() < 0 ? "start right"
                                                                     : "start");
        }
        return found;
    }
    // Null while another controller is on top, so it serves both as the check that the page opened
    // and as the way to reach it.
    SASingleCloudControlController::Ptr ptzPage() const {
        return std::dynamic_pointer_cast<SASingleCloudControlController>(navigation->topViewController());
    }
    // The PTZ page left by its back button once it plays, and the preview's reconnect let in.
    void leavePTZPage() {
        auto shown = ptzPage();
        ASSERT_TRUE(shown);
        // Everything the page asked when it opened is answered first, so no late reply falls into
        // the time after leaving.
        settled();
        shown->back();
        loop->advance(1);
        loop->runUntilIdle();
    }

    // Window coordinates of the knob's centre, written by press() and read by moveTo(). It stays
    // fixed during a drag.
    CGPoint _knob{};
};

// ---- Dispatch ----

TEST_F(OperationTest, IconsActOnlyWhilePlayingAndOtherTypesDoNothing) {
    ASSERT_TRUE(openPlaying(cloudCamera()));
    // Opening the page makes requests of its own. They are cleared here so that the checks at the
    // end see only what the taps caused.
    cloud->reset();
    // With the status back at 2 each known icon answers with the wait text alone: no panel, no
    // talk view, no new page.
    for (NSInteger type : {1, 2, 3, 4}) {
        SCOPED_TRACE(type);
        SVProgressHUD::resetForTesting();
        page->containerView->setVideoStatus(2);  // connecting again
        page->serverClickMethodOperationType(type);
        EXPECT_EQ(hudText(), L("tvm_please_wait_operation"));
        EXPECT_FALSE(page->videoDirectionControlView);
        EXPECT_FALSE(page->talkView);
        EXPECT_EQ(navigation->topViewController(), page);
    }
    page->containerView->setVideoStatus(3);
    // Playing again, so the status cannot be what stops these. Unknown numbers, negative ones
    // among them, are ignored without even a text.
    for (NSInteger type : {-1, 0, 5, 6, 105}) {
        SCOPED_TRACE(type);
        SVProgressHUD::resetForTesting();
        page->serverClickMethodOperationType(type);
        EXPECT_EQ(hudText(), "");
        EXPECT_FALSE(page->videoDirectionControlView);
        EXPECT_EQ(navigation->topViewController(), page);
    }
    settled();
    // Checked once after both loops, when whatever the taps might have asked has had its time to
    // arrive.
    EXPECT_TRUE(requestsTo(kWriteFlipPath).empty());
    EXPECT_TRUE(requestsTo(kTokenPath).empty());
}

// ---- The panel ----

TEST_F(OperationTest, PanelSitsUnderTheVideoDownToTheBottomWithTheChannelsSpeedKey) {
    PreviewChannel channel = everyProtocol()[1];  // a cloud recorder's channel 2
    ASSERT_TRUE(openPlaying(channel));
    auto panel = showPanel();
    ASSERT_TRUE(panel);
    auto key = UIApplication::sharedApplication()->keyWindow();
    ASSERT_TRUE(key);
    EXPECT_EQ(panel->superview(), UIView::Ptr(key));
    // The key holds the channel as well as the serial, so two channels of one recorder do not
    // share a key.
    EXPECT_EQ(panel->deviceSN_Channel(), channel.serial + "_2");
    const CGRect video = page->containerView->convertRectToView(page->containerView->bounds(), key);
    // The panel takes what the video leaves. With a video ending at 300 on a screen 800 high, it
    // starts at 300 and is 500 high.
    EXPECT_DOUBLE_EQ(panel->frame().origin.y, CGRectGetMaxY(video));
    EXPECT_DOUBLE_EQ(panel->frame().size.height, lvScreenHeight() - CGRectGetMaxY(video));
    // Without this, a video that was never laid out would end at 0, and a panel over the whole
    // screen would satisfy both equations above.
    EXPECT_GT(CGRectGetMaxY(video), 0);
    // It covers the bar.
    const CGRect bar = page->operationView->convertRectToView(page->operationView->bounds(), key);
    // One point of tolerance lets the bar begin at the video's lower edge despite rounding.
    EXPECT_LE(panel->frame().origin.y, bar.origin.y + 1);
    EXPECT_TRUE(pictures(3));
    loop->advance(1);
    saveScreen("contractor-preview-ptz-panel.png");
    // Another tap shows one panel, not two.
    showPanel();
    int panels = 0;
    // Counts by type among the window's own subviews, where the panel was found above. A second
    // panel would lie exactly over the first and not be seen in a picture.
    for (const auto& view : key->subviews()) panels += bool(std::dynamic_pointer_cast<SARTVideoDirectionControlView>(view));
    EXPECT_EQ(panels, 1);
}

// Two conditions meet here: the channel is not SHARED to this account, and the device can set
// pan-tilt. SHARING still counts as an own channel, so its row shows the button.
TEST_F(OperationTest, SettingsButtonOnlyForAnOwnChannelThatCanSetPanTilt) {
    struct Case {
        std::string shareType;
        bool deviceCan;
        bool shown;
    };
    for (const Case& c : std::vector<Case>{{"INIT", true, true}, {"SHARING", true, true}, {"INIT", false, false},
                                           {"SHARED", true, false}, {"SHARED", false, false}}) {
        SCOPED_TRACE(c.shareType + (c.deviceCan ? " +ptzset" : ""));
        // The page is opened for the first row only; the later rows change the facts on the page
        // already playing.
        if (!page) {
            ASSERT_TRUE(openPlaying(secondCamera()));
        }
        // The page and its window are each asked for their model, so both get the share type and
        // the result does not hang on which of them the panel is built from.
        page->deviceChannelModel->shareType = c.shareType;
        page->containerView->channelModel()->shareType = c.shareType;
        page->containerView->setIsSupportPTZSet(c.deviceCan);
        auto panel = showPanel();
        ASSERT_TRUE(panel);
        EXPECT_EQ(!panel->setBtn()->isHidden(), c.shown);
        // Closing clears the page's panel, so the next row's tap has to build one from its own
        // values.
        panel->closeButtonAction();
        EXPECT_FALSE(page->videoDirectionControlView);
    }
}

// ---- Moves ----

class OperationMoveTest : public OperationTest, public testing::WithParamInterface<int> {};

// A drag upwards reports "up" on every movement: one start goes out, and the lift stops that direction; the head
// turns one step, whichever way the command reached the device.
TEST_P(OperationMoveTest, RepeatedDirectionSendsOneStartAndTheLiftStopsIt) {
    const PreviewChannel channel = everyProtocol()[size_t(GetParam())];
    SCOPED_TRACE(channel.serial);
    ASSERT_TRUE(openPlaying(channel));
    // The head is compared with where it stood before the press, so the test does not need it to
    // start at home.
    const int tilt = head(channel, "ptz_tilt"), pan = head(channel, "ptz_pan");
    cloud->reset();
    auto panel = showPanel();
    ASSERT_TRUE(panel);
    press(panel, {0, -60});
    moveTo({3, -70});  // still up
    // The press reported four times and the extra movement once. Five reports of "up" still leave
    // the state at 1, the one begun move.
    EXPECT_EQ(page->ptzNumber, 1);
    EXPECT_EQ(page->currentDirection, 1);
    settled();
    lift();
    // On the lift the state goes from 1 to 12 while the direction is kept, because the stop has to
    // name what it stops.
    EXPECT_EQ(page->ptzNumber, 12);
    EXPECT_EQ(page->currentDirection, 1) << "the stop names the started move";
    settled();
    // Each way of sending is checked where it leaves a record: service requests for the cloud
    // protocol, device commands for the second generation. For the remaining one the head's
    // position below is the evidence.
    if (channel.protocol == "PUBLICCLOUD") {
        EXPECT_EQ(cloudMoves(), (std::vector<std::string>{"token", "start up", "stop"}));
        ASSERT_EQ(requestsTo(kStopPath).size(), 1u);
        // The stop has to carry the token that was fetched for the start.
        EXPECT_FALSE(requestsTo(kStopPath)[0]["controlToken"].stringValue().empty());
    } else if (channel.protocol == "ROROZEDA2") {
        EXPECT_EQ(commands("ptz_move_start").size(), 1u);
        EXPECT_EQ(commands("ptz_move_stop").size(), 1u);
    }
    // One step for the whole drag, however many movements it had. The pan check after it shows
    // that the slight sideways drift of 3 did not count.
    EXPECT_TRUE(headAt(channel, "ptz_tilt", tilt + 1));
    EXPECT_EQ(head(channel, "ptz_pan"), pan);

    // A new press the other way starts again.
    steer(panel, {60, 0});
    // Turning right lowers the pan count, so the expected value is one less while the tilt keeps
    // the step from before.
    EXPECT_TRUE(headAt(channel, "ptz_pan", pan - 1));
    EXPECT_EQ(head(channel, "ptz_tilt"), tilt + 1);
    EXPECT_EQ(page->currentDirection, 4);
}

// The values are positions in everyProtocol(), so reordering that list would change which devices
// are tested here.
INSTANTIATE_TEST_SUITE_P(EachGeneration, OperationMoveTest, testing::Values(0, 2, 4));

// The service refuses control (3040): the control is given back and the next report starts afresh, but the rest of
// that press asks for nothing (every movement would fetch a token and be refused again); the next press moves.
TEST_F(OperationTest, RefusedControlReleasesItAndTheNextPressMovesAgain) {
    const PreviewChannel channel = cloudCamera();
    ASSERT_TRUE(openPlaying(channel));
    auto panel = showPanel();
    ASSERT_TRUE(panel);
    // A successful move first, so that the token is already held. That is why the refused sequence
    // below begins with the start and has no "token" in it.
    steer(panel, {0, -60});
    const int pan = head(channel, "ptz_pan");
    cloud->reset();
    // The refusal is set on the camera's head, so it meets the start itself and not the fetching
    // of the token.
    cloud->setDeviceSetting(channel.serial, 0, "ptz_refusal", PlistValue(3040LL));
    SVProgressHUD::resetForTesting();

    press(panel, {60, 0});
    settled();
    EXPECT_EQ(cloudMoves(), (std::vector<std::string>{"start right", "release"}));
    // Back to 0 and not 12: the move never began, so no stop is owed, and the sequence above has
    // none.
    EXPECT_EQ(page->ptzNumber, 0);
    EXPECT_EQ(hudText(), L("servece_code_3040"));
    EXPECT_TRUE(SAVideoPTZTool::shareInstance()->controlToken().empty());
    EXPECT_TRUE(panel->superview()) << "the panel stays";
    // Right, up and left in turn. The changes of direction matter, because a block on repeats
    // alone would let the second and third of these send a new start.
    for (CGPoint at : {CGPointMake(70, 2), CGPointMake(0, -70), CGPointMake(-70, 0)}) moveTo(at);
    settled();
    EXPECT_EQ(cloudMoves(), (std::vector<std::string>{"start right", "release"})) << "the refused press asks nothing more";
    lift();
    settled();
    EXPECT_EQ(head(channel, "ptz_pan"), pan);

    // Only the refusal is lifted here. Nothing resets the page or the panel, so the new press has
    // to recover by itself.
    cloud->setDeviceSetting(channel.serial, 0, "ptz_refusal", PlistValue(0LL));
    cloud->reset();
    loop->advance(5);  // the text gone, which took the touches
    ASSERT_EQ(hudText(), "");
    steer(panel, {60, 0});
    // The token comes first again because the refusal gave the old one back. The press then runs
    // its normal course and the head moves its one step.
    EXPECT_EQ(cloudMoves(), (std::vector<std::string>{"token", "start right", "stop"}));
    EXPECT_EQ(head(channel, "ptz_pan"), pan - 1);
}

TEST_F(OperationTest, CloseGivesControlBackAndTheAutomaticButtonRotates) {
    const PreviewChannel channel = cloudCamera();
    ASSERT_TRUE(openPlaying(channel));
    auto panel = showPanel();
    ASSERT_TRUE(panel);
    // This move down fetches the token and leaves the state at 12 with direction 3, the values
    // checked again after the automatic button.
    steer(panel, {0, 60});
    // Asserted because closing gives back a control that is held; without one the release counted
    // at the end would have no ground.
    ASSERT_FALSE(SAVideoPTZTool::shareInstance()->controlToken().empty());
    cloud->reset();

    panel->setButtonAction(panel->autoBtn());
    settled();
    EXPECT_TRUE(requestsTo(kStartPath).empty());
    const auto rotations = requestsTo("/v1/udms/send_ptz_cmd");
    ASSERT_EQ(rotations.size(), 1u) << "the automatic rotation";
    EXPECT_FALSE(rotations[0]["controlToken"].stringValue().empty());
    // The command travels as JSON text inside a field of the request, so it has to be parsed a
    // second time before its method can be read.
    const PlistValue command = NSJSONSerialization::JSONObjectWithData(std::string_view(rotations[0]["data"].stringValue()));
    EXPECT_EQ(command["method"].stringValue(), "ptz_auto");
    EXPECT_TRUE(command["param"].contains("speed"));
    EXPECT_EQ(page->ptzNumber, 12) << "the automatic button leaves the pad's state";
    EXPECT_EQ(page->currentDirection, 3);

    cloud->reset();
    panel->closeButtonAction();
    settled();
    // One release, and the state back at 0, so a panel opened later starts afresh.
    EXPECT_EQ(requestsTo(kReleasePath).size(), 1u);
    EXPECT_EQ(page->ptzNumber, 0);
    EXPECT_FALSE(page->videoDirectionControlView);
    EXPECT_FALSE(panel->superview());
}

TEST_F(OperationTest, SecondGenerationAutomaticRotationIsItsOwnCommand) {
    ASSERT_TRUE(openPlaying(secondCamera()));
    cloud->reset();
    auto panel = showPanel();
    ASSERT_TRUE(panel);
    panel->setButtonAction(panel->autoBtn());
    settled();
    EXPECT_EQ(commands("ptz_auto").size(), 1u);
    EXPECT_TRUE(commands("ptz_move_start").empty());
    // No knob was touched in this test, so the pad's state is still at its start. The automatic
    // button writes neither value.
    EXPECT_EQ(page->ptzNumber, 0);
    EXPECT_EQ(page->currentDirection, 0);
}

// A customer's device granted to this installer: the head and the picture flip of the owner's camera answer him.
TEST_F(OperationTest, GrantedCameraOfAnotherAccountMovesAndFlips) {
    const PreviewChannel granted{"NBV550000055", "PUBLICCLOUD", false, 0, {"ptz", "talk"}};
    // The grant has to stand before the page opens, because the flip state is read while opening
    // and would otherwise be refused to this account.
    ASSERT_FALSE(cloud->grantRemoteOperation(LocalCloud::remoteOwnerAccount(), cloud->demoAccount(), {granted.serial}).empty());
    ASSERT_TRUE(openPlaying(granted));
    ASSERT_TRUE(page->turnModel) << "the flip state read for the installer";
    const int tilt = head(granted, "ptz_tilt");
    auto panel = showPanel();
    ASSERT_TRUE(panel);
    steer(panel, {0, -60});
    EXPECT_TRUE(headAt(granted, "ptz_tilt", tilt + 1));
    panel->closeButtonAction();
    settled();

    // Worked out before the tap, since a successful write changes the model. The target is
    // relative, so the test does not depend on how the owner's picture was turned.
    const bool flipped = !page->turnModel->overTurn;
    SVProgressHUD::resetForTesting();
    page->serverClickMethodOperationType(kFlip);
    settled();
    EXPECT_EQ(hudText(), L("device_trans_success"));
    EXPECT_EQ(cloud->deviceSetting(granted.serial, 0, "overturn")["overTurn"], PlistValue(flipped));
    // The owner's camera as it was.
    page->serverClickMethodOperationType(kFlip);
    settled();
    EXPECT_EQ(cloud->deviceSetting(granted.serial, 0, "overturn")["overTurn"], PlistValue(!flipped));
}

// ---- The PTZ page ----

TEST_F(OperationTest, CloudPTZPageOpensOnlyAfterAnAcceptedToken) {
    // One row for each way the token can fail to arrive. Only a refusal by the service has a text
    // to show; a lost connection, a server error or a reply of the wrong shape ends silently.
    struct Case {
        const char* name;
        ForcedReply reply;
        std::string text;  // what the HUD says afterwards
    };
    const std::vector<Case> cases{
        {"refused", {.path = kTokenPath, .code = 3007}, SAVideoTool::getServeceDetailCode(PlistValue(3007LL))},
        {"other refusal", {.path = kTokenPath, .code = 3040}, SAVideoTool::getServeceDetailCode(PlistValue(3040LL))},
        {"connection dropped", {.path = kTokenPath, .drop = true}, ""},
        {"server error", {.path = kTokenPath, .httpStatus = 500}, ""},
        {"no data", {.path = kTokenPath, .body = std::string(R"({"code": 1000, "data": "token"})")}, ""},
        {"malformed", {.path = kTokenPath, .body = std::string("{\"code\": 1000, \"data\": {")}, ""},
    };
    ASSERT_TRUE(openPlaying(cloudCamera()));
    // Taken as a baseline, so the check in the loop proves that a failed attempt did not let go of
    // the playing window.
    const int disconnected = countOf("disconnect:2");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SVProgressHUD::resetForTesting();
        cloud->force(c.reply);
        // Called directly and on the same page for each row, so it also shows that one failure
        // does not block the next attempt.
        page->ptzSetPushVideoView(page->containerView);
        settled();
        EXPECT_EQ(navigation->topViewController(), page) << "not opened";
        EXPECT_EQ(hudText(), c.text);
        EXPECT_EQ(page->containerView->videoStatus(), 3) << "still playing";
        EXPECT_EQ(countOf("disconnect:2"), disconnected);
        EXPECT_TRUE(SAVideoPTZTool::shareInstance()->controlToken().empty());
    }

    // Accepted: the token is the application's, every window let go, the page gets the window's channel.
    cloud->reset();
    const int connectsBefore = page->connectCount();
    auto panel = showPanel();
    ASSERT_TRUE(panel);
    // This time through the panel's own button, which covers the way from the tap over the token
    // to the page.
    panel->setButtonAction(panel->setBtn());
    ASSERT_TRUE(waitFor([&] { return bool(ptzPage()); }, kWait));
    EXPECT_EQ(requestsTo(kTokenPath).size(), 1u);
    EXPECT_EQ(requestsTo(kTokenPath)[0]["deviceSn"].stringValue(), cloudCamera().serial);
    EXPECT_EQ(requestsTo(kTokenPath)[0]["channelId"].integerValue(), 0);
    EXPECT_FALSE(SAVideoPTZTool::shareInstance()->controlToken().empty());
    // The hand-over disconnects all sixteen channels, not just the one shown. At least once is
    // asked, because a channel may have been disconnected earlier as well.
    for (int ch = 1; ch <= 16; ++ch) EXPECT_GE(countOf("disconnect:" + std::to_string(ch)), 1) << ch;
    EXPECT_EQ(page->containerView->videoStatus(), 0);
    EXPECT_EQ(page->containerView->isShowVideoView(), 0);
    EXPECT_FALSE(page->videoDirectionControlView) << "the panel closed with the hand-over";
    // The same object and not an equal copy: what the PTZ page changes on the channel is there for
    // the preview too.
    EXPECT_EQ(ptzPage()->deviceChannelModel(), page->containerView->channelModel());

    leavePTZPage();
    EXPECT_EQ(navigation->topViewController(), page);
    EXPECT_TRUE(waitForStatus(3));
    settled();
    EXPECT_EQ(page->connectCount(), connectsBefore + 1) << "the page's return reconnects";
}

// Second- and first-generation heads need no token: the page opens at once. A foreground while it is on top
// waits for the return, which connects once.
TEST_F(OperationTest, OtherGenerationsOpenThePTZPageAtOnceAndReturnConnectsOnce) {
    for (const PreviewChannel& channel : {secondCamera(), firstCamera()}) {
        SCOPED_TRACE(channel.serial);
        // From the second pass on the earlier page is left first, so each device begins from a
        // fresh preview.
        if (page) {
            page->back();
            loop->advance(1);
        }
        ASSERT_TRUE(openPlaying(channel));
        cloud->reset();
        const int connectsBefore = page->connectCount();
        page->ptzSetPushVideoView(page->containerView);
        // Asserted right after the call, with no waiting in between, which is the proof that
        // nothing was asked first.
        ASSERT_TRUE(ptzPage());
        EXPECT_EQ(ptzPage()->deviceChannelModel()->deviceSn, channel.serial);
        EXPECT_TRUE(requestsTo(kTokenPath).empty());
        EXPECT_EQ(page->containerView->videoStatus(), 0);
        // Coming to the foreground would normally connect. With the PTZ page on top the count has
        // to stay, or the return would connect a second time.
        page->enterForeground();
        EXPECT_EQ(page->connectCount(), connectsBefore) << "not while the PTZ page is on top";
        leavePTZPage();
        settled();
        EXPECT_EQ(page->connectCount(), connectsBefore + 1);
        EXPECT_TRUE(waitForStatus(3));
        // Repeated once the video plays, to catch a second connect that the held-back foreground
        // might still have caused.
        EXPECT_EQ(page->connectCount(), connectsBefore + 1);
    }
}

// ---- Flip, cloud protocol ----

TEST_F(OperationTest, CloudFlipSendsTheInvertedStateAndKeepsItOnlyWhenTaken) {
    const PreviewChannel channel = cloudCamera();
    ASSERT_TRUE(openPlaying(channel));
    ASSERT_EQ(requestsTo(kReadFlipPath).size(), 1u) << "read at event 1";
    EXPECT_EQ(requestsTo(kReadFlipPath)[0]["channelId"].stringValue(), "0");
    ASSERT_TRUE(page->turnModel);
    EXPECT_FALSE(page->turnModel->overTurn);
    EXPECT_FALSE(page->turnModel->rotation);
    EXPECT_TRUE(hasIcon(page->operationView, kFlip));

    // The requests before a tap are the test's to clear (a forced reply is kept until used).
    const auto tap = [&] {
        // Clears the text, taps, waits and hands back the body of the one write. Without a write
        // it returns a null value, so the caller's checks fail in plain words instead of indexing
        // an empty list.
        SVProgressHUD::resetForTesting();
        page->serverClickMethodOperationType(kFlip);
        settled();
        const auto writes = requestsTo(kWriteFlipPath);
        EXPECT_EQ(writes.size(), 1u);
        return writes.empty() ? PlistValue() : writes[0];
    };
    cloud->reset();
    PlistValue sent = tap();
    // Each flag is the opposite of the one read: false and false were read, so true and true are
    // sent.
    EXPECT_EQ(sent["overTurn"], PlistValue(true));
    EXPECT_EQ(sent["rotation"], PlistValue(true));
    EXPECT_EQ(sent["channelId"].stringValue(), "0");
    EXPECT_EQ(sent["deviceSn"].stringValue(), channel.serial);
    EXPECT_EQ(hudText(), L("device_trans_success"));
    EXPECT_TRUE(page->turnModel->overTurn && page->turnModel->rotation);
    // Read back from the device, so the success text is backed by a change that really took place
    // there.
    const PlistValue kept = cloud->deviceSetting(channel.serial, 0, "overturn");
    EXPECT_EQ(kept["overTurn"], PlistValue(true));

    cloud->reset();
    sent = tap();
    EXPECT_EQ(sent["overTurn"], PlistValue(false)) << "(A, B) again";
    EXPECT_EQ(sent["rotation"], PlistValue(false));
    EXPECT_FALSE(page->turnModel->overTurn || page->turnModel->rotation);

    // A refused or lost write keeps the state the device has, so the next tap asks for the same change again.
    for (const ForcedReply& failure :
         {ForcedReply{.path = kWriteFlipPath, .code = 3007}, ForcedReply{.path = kWriteFlipPath, .drop = true},
          ForcedReply{.path = kWriteFlipPath, .httpStatus = 502},
          ForcedReply{.path = kWriteFlipPath, .body = std::string("{\"code\": 10")}}) {
        // The reset comes before the failure is forced, so that the count of one write in tap()
        // sees this tap only.
        cloud->reset();
        cloud->force(failure);
        sent = tap();
        // True in each round. Had a failed write been kept in the model, the second round would
        // send false.
        EXPECT_EQ(sent["overTurn"], PlistValue(true));
        EXPECT_EQ(hudText(), L("device_trans_fail"));
        EXPECT_FALSE(page->turnModel->overTurn || page->turnModel->rotation) << "kept as the device has it";
    }
    cloud->reset();
    sent = tap();
    EXPECT_EQ(sent["overTurn"], PlistValue(true)) << "the change still wanted";
    EXPECT_EQ(hudText(), L("device_trans_success"));
}

// "rotation" (and "overTurn") read as booleans or numbers; a read that fails in any way removes the icon.
TEST_F(OperationTest, CloudFlipReadTakesBothFormsAndAnyFailureRemovesTheIcon) {
    ASSERT_TRUE(openPlaying(cloudCamera()));
    // The two rows carry opposite mixtures, 1 with 0 and false with true, so swapped fields would
    // be noticed as well.
    struct Read {
        const char* name;
        std::string body;
        bool overTurn, rotation;
    };
    for (const Read& r : std::vector<Read>{
             {"numbers", R"({"code": 1000, "data": {"overTurn": 1, "rotation": 0}})", true, false},
             {"booleans", R"({"code": 1000, "data": {"overTurn": false, "rotation": true}})", false, true}}) {
        SCOPED_TRACE(r.name);
        cloud->force({.path = kReadFlipPath, .body = r.body});
        // Called directly to read again on the same page, which is quicker than opening a new one
        // for each reply.
        page->getScreenOverturnRequest();
        settled();
        ASSERT_TRUE(page->turnModel);
        EXPECT_EQ(page->turnModel->overTurn, r.overTurn);
        EXPECT_EQ(page->turnModel->rotation, r.rotation);
        EXPECT_TRUE(hasIcon(page->operationView, kFlip));
        EXPECT_EQ(hudText(), "") << "the spinner went";
    }
    const std::vector<std::pair<const char*, ForcedReply>> failures{
        {"refused", {.path = kReadFlipPath, .code = 3007}},
        {"dropped", {.path = kReadFlipPath, .drop = true}},
        {"server error", {.path = kReadFlipPath, .httpStatus = 500}},
        {"malformed", {.path = kReadFlipPath, .body = std::string("{\"code\": 1000, \"data\": ")}},
        {"no data", {.path = kReadFlipPath, .body = std::string(R"({"code": 1000})")}},
    };
    for (const auto& [name, failure] : failures) {
        SCOPED_TRACE(name);
        // The round before took the flip icon away. It is put back so that each failure has to
        // remove it anew.
        page->operationView->typeMuArray = {1, 2, 3, 4};
        cloud->force(failure);
        page->getScreenOverturnRequest();
        settled();
        EXPECT_FALSE(hasIcon(page->operationView, kFlip));
        EXPECT_EQ(hudText(), "");
        // Without a state the icon's tap (if any were left) writes nothing.
        cloud->reset();
        // The icon is gone, so the write is called directly. It needs a state to invert and has to
        // stop when the read left none.
        page->setScreenOverturnRequest();
        settled();
        EXPECT_TRUE(requestsTo(kWriteFlipPath).empty());
    }
}

// A reply that comes home after the page was left acts on nothing: no PTZ page, no text, no spinner left up.
TEST_F(OperationTest, RepliesAfterLeavingShowNothingAndOpenNothing) {
    // Each row pairs a request path with the call that makes the page send to it, so one loop
    // covers all three replies.
    struct Case {
        const char* name;
        const char* path;
        std::function<void(SAContractorVideoPreviewController&)> tap;
    };
    const std::vector<Case> cases{
        {"token", kTokenPath, [](SAContractorVideoPreviewController& p) { p.ptzSetPushVideoView(p.containerView); }},
        {"flip write", kWriteFlipPath, [](SAContractorVideoPreviewController& p) { p.serverClickMethodOperationType(kFlip); }},
        {"flip read", kReadFlipPath, [](SAContractorVideoPreviewController& p) { p.getScreenOverturnRequest(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(openPlaying(cloudCamera()));
        // The open reads the flip state itself: that read answered first, so the hold catches the tap's.
        settled();
        // Opening has already read the flip state from one of these paths, so the wait looks for
        // one request more than before.
        const size_t before = requestsTo(c.path).size();
        cloud->hold(c.path);
        c.tap(*page);
        ASSERT_TRUE(waitFor([&] { return requestsTo(c.path).size() > before; }, kWait));
        // Checked before leaving, otherwise the absence of a spinner at the end could mean that
        // none was ever shown.
        EXPECT_TRUE(SVProgressHUD::isVisible()) << "the spinner while it waits";
        page->back();
        loop->runUntilIdle();
        // Exactly one reply was waiting, and it is let go only now, after the page has been left.
        EXPECT_EQ(cloud->release(c.path), 1);
        settled();
        loop->advance(1);
        EXPECT_EQ(navigation->topViewController(), root);
        EXPECT_FALSE(SVProgressHUD::isVisible()) << hudText();
        // The test's own pointer keeps the page alive, so the late reply could still reach it. The
        // icon being there shows that it did not touch the bar.
        EXPECT_TRUE(hasIcon(page->operationView, kFlip));
        loop->advance(1);
        page.reset();
        cloud->reset();
    }
}

// ---- Flip, second generation ----

TEST_F(OperationTest, SecondGenerationFlipWritesBothFlagsAsNotTheCurrentFlip) {
    const PreviewChannel channel = secondCamera();
    // The two flags start unequal on purpose: inverting each by itself would give true and false,
    // while the rule tested here gives true for both.
    cloud->setDeviceSetting(channel.serial, 0, "cmd:adjust",
                            NSDictionary{{"bEnableST", false}, {"bEnableMI", true}, {"brightness", 61LL}});
    ASSERT_TRUE(openPlaying(channel));
    EXPECT_EQ(commands("image_get_ability").size(), 1u);
    ASSERT_EQ(commands("image_get_adjust_param").size(), 1u);
    EXPECT_EQ(commands("image_get_adjust_param")[0]["param"]["channelid"], PlistValue(0LL));
    EXPECT_TRUE(requestsTo(kReadFlipPath).empty());
    EXPECT_TRUE(SASecondReply::flag(page->secondAbilityDic, "bSTSup"));
    EXPECT_TRUE(page->hasCameraResult);
    EXPECT_TRUE(hasIcon(page->operationView, kFlip));

    // Returns the parameters of the one command sent. The record is cleared at each tap, so an
    // earlier write is never counted.
    const auto tap = [&] {
        cloud->reset();
        SVProgressHUD::resetForTesting();
        page->serverClickMethodOperationType(kFlip);
        settled();
        const auto sent = commands("image_set_adjust_param");
        EXPECT_EQ(sent.size(), 1u);
        return sent.empty() ? PlistValue() : sent[0]["param"];
    };
    PlistValue param = tap();
    EXPECT_EQ(param["bEnableST"], PlistValue(true));
    EXPECT_EQ(param["bEnableMI"], PlistValue(true)) << "whatever it was";
    EXPECT_EQ(param["channelid"], PlistValue(0LL));
    // The write carries the whole set that was read and not only the flags, otherwise the flip
    // would lose the other picture values.
    EXPECT_EQ(param["brightness"].integerValue(), 61) << "the rest as read";
    EXPECT_EQ(hudText(), L("device_trans_success"));
    EXPECT_EQ(cloud->deviceSetting(channel.serial, 0, "cmd:adjust")["bEnableST"], PlistValue(true));
    // After success the page's copy follows the device, and it is what the next tap inverts.
    EXPECT_EQ(page->cameraResultDic["bEnableST"], PlistValue(true));

    // A refusal of the device keeps what was read; the next tap asks for the same.
    cloud->setDeviceSetting(channel.serial, -1, "script:image_set_adjust_param", NSDictionary{{"errorcode", 7LL}});
    param = tap();
    EXPECT_EQ(param["bEnableST"], PlistValue(false));
    EXPECT_EQ(param["bEnableMI"], PlistValue(false));
    EXPECT_EQ(hudText(), L("device_trans_fail"));
    // Still true after the refusal. The copy changes only on success, so the page keeps agreeing
    // with the device.
    EXPECT_EQ(page->cameraResultDic["bEnableST"], PlistValue(true));
    cloud->setDeviceSetting(channel.serial, -1, "script:image_set_adjust_param", NSDictionary{{"unreadable", true}});
    tap();
    EXPECT_EQ(hudText(), L("device_trans_fail")) << "an answer that does not read";
    cloud->setDeviceSetting(channel.serial, -1, "script:image_set_adjust_param", PlistValue());
    cloud->reset();
    cloud->force({.path = "/relay", .drop = true});
    // Tapped by hand here, because tap() also expects exactly one recorded command, which is not
    // the point when the connection is lost.
    SVProgressHUD::resetForTesting();
    page->serverClickMethodOperationType(kFlip);
    settled();
    EXPECT_EQ(hudText(), L("device_trans_fail")) << "the relay's connection lost";
    EXPECT_EQ(page->cameraResultDic["bEnableST"], PlistValue(true));
    param = tap();
    // After three failures the request is still for false, the change first asked for, and now it
    // is taken.
    EXPECT_EQ(param["bEnableST"], PlistValue(false));
    EXPECT_EQ(hudText(), L("device_trans_success"));
    EXPECT_EQ(cloud->deviceSetting(channel.serial, 0, "cmd:adjust")["bEnableMI"], PlistValue(false));
}

TEST_F(OperationTest, SecondGenerationFlipIconGoesWithoutAbilityOrPictureParameters) {
    struct Case {
        const char* name;
        PreviewChannel channel;
        const char* key;  // the device setting scripted
        PlistValue value;
        bool abilityAsked, paramsAsked, iconStays;
    };
    // The chain is ability, then parameters, then icon. A camera that fails the ability step is
    // never asked for parameters, while a recorder's channel skips that step and depends on the
    // parameters alone.
    const std::vector<Case> cases{
        {"camera", secondCamera(), nullptr, {}, true, true, true},
        {"recorder channel: no ability query", secondRecorder(), nullptr, {}, false, true, true},
        {"no flip ability", secondCamera(), "imageAbility", NSDictionary{{"bSTSup", false}}, true, false, false},
        {"ability refused", secondCamera(), "script:image_get_ability", NSDictionary{{"errorcode", 5LL}}, true, false, false},
        {"empty parameters", secondCamera(), "script:image_get_adjust_param", NSDictionary{{"emptyResult", true}}, true, true, false},
        {"parameters unreadable", secondRecorder(), "script:image_get_adjust_param", NSDictionary{{"unreadable", true}}, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (page) {
            page->back();
            loop->advance(1);
            page.reset();
        }
        cloud->reset();
        // Scripted before opening, because the ability and the parameters are read while the video
        // connects.
        if (c.key) cloud->setDeviceSetting(c.channel.serial, -1, c.key, c.value);
        ASSERT_TRUE(openPlaying(c.channel));
        EXPECT_EQ(commands("image_get_ability").size(), c.abilityAsked ? 1u : 0u);
        EXPECT_EQ(commands("image_get_adjust_param").size(), c.paramsAsked ? 1u : 0u);
        EXPECT_EQ(hasIcon(page->operationView, kFlip), c.iconStays);
        // The result flag and the icon go together: parameters that cannot be used count as not
        // read.
        EXPECT_EQ(page->hasCameraResult, c.iconStays);
        if (c.key) cloud->setDeviceSetting(c.channel.serial, -1, c.key, PlistValue());
        if (c.iconStays) continue;
        // Nothing read, nothing written.
        cloud->reset();
        // Called directly, as there is no icon left to tap. With nothing read there is no flag to
        // invert and no set to send back.
        page->setCameraData();
        settled();
        EXPECT_TRUE(commands("image_set_adjust_param").empty());
    }
}

TEST(SAContractorVideoPreviewController, DeviceSaidZeroOnlyWhenItsErrorCodeIsZero) {
    // Wraps the device's answer the way the relay returns it, as JSON text under "data" beside the
    // service's own code. That 1000 says only that the relay worked, so it must not count as
    // success of the device.
    const auto reply = [](const std::string& data) { return PlistValue(NSDictionary{{"code", 1000LL}, {"data", data}}); };
    struct Case {
        const char* name;
        PlistValue reply;
        bool success;
    };
    // Zero is accepted as number or text. A missing code, or the word "zero", must not slip
    // through as a number that defaults to 0.
    const std::vector<Case> cases{
        {"zero", reply(R"({"method": "m", "error": {"errorcode": 0, "message": "Success"}, "result": {}})"), true},
        {"zero as text", reply(R"({"error": {"errorcode": "0"}})"), true},
        {"refused", reply(R"({"error": {"errorcode": 7}})"), false},
        {"refused as text", reply(R"({"error": {"errorcode": "-2"}})"), false},
        {"no error member", reply(R"({"method": "m", "result": {}})"), false},
        {"no error code", reply(R"({"error": {"message": "x"}})"), false},
        {"code not a number", reply(R"({"error": {"errorcode": "zero"}})"), false},
        {"not JSON", reply("{\"error\": {"), false},
        {"not an object", reply("[0]"), false},
        {"no data", PlistValue(NSDictionary{{"code", 1000LL}}), false},
        {"data not text", PlistValue(NSDictionary{{"data", 0LL}}), false},
        {"not a dictionary", PlistValue("text"), false},
        {"null", PlistValue(), false},
    };
    for (const Case& c : cases) EXPECT_EQ(SAContractorVideoPreviewController::handleCallBackDataSuccess(c.reply), c.success) << c.name;
}

// ---- First generation ----

TEST_F(OperationTest, FirstGenerationHasNoFlipOrDayNight) {
    for (const PreviewChannel& channel : {firstCamera(), everyProtocol()[5]}) {
        SCOPED_TRACE(channel.serial);
        if (page) {
            page->back();
            loop->advance(1);
            page.reset();
        }
        // Cleared before opening and not after, because the check below is about what the opening
        // itself asks.
        cloud->reset();
        ASSERT_TRUE(openPlaying(channel));
        EXPECT_FALSE(hasIcon(page->operationView, kFlip));
        EXPECT_FALSE(hasIcon(page->operationView, kDayNight));
        EXPECT_TRUE(hasIcon(page->operationView, kPanTilt));
        EXPECT_TRUE(requestsTo(kReadFlipPath).empty()) << "no state to read for an icon that is gone";
        // The icons are not on the bar, so the taps are handed in directly to show that the
        // handler refuses them too.
        for (NSInteger type : {kFlip, kDayNight}) page->serverClickMethodOperationType(type);
        settled();
        EXPECT_EQ(navigation->topViewController(), page);
        EXPECT_TRUE(requestsTo(kWriteFlipPath).empty());
    }
}

// ---- Day/night ----

TEST_F(OperationTest, DayNightPageByProtocolAsTheServersPage) {
    for (const PreviewChannel& channel : {cloudCamera(), everyProtocol()[1]}) {
        SCOPED_TRACE(channel.serial);
        ASSERT_TRUE(openPlaying(channel));
        page->serverClickMethodOperationType(kDayNight);
        auto shown = std::dynamic_pointer_cast<SADayANDNightViewController>(navigation->topViewController());
        ASSERT_TRUE(shown);
        EXPECT_TRUE(shown->isServer());
        ASSERT_TRUE(shown->setModel());
        // The cloud page gets its channel as a set of facts and not as a model object, so each one
        // it needs is checked by name.
        EXPECT_EQ(shown->setModel()->fact("deviceSn").stringValue(), channel.serial);
        EXPECT_EQ(shown->setModel()->fact("channelId").stringValue(), std::to_string(channel.channel));
        EXPECT_EQ(shown->setModel()->fact("isBelongtoNVR"), PlistValue(channel.recorder));
        settled();
        // Popped without animation so that the preview is on top again before it is left in its
        // turn.
        navigation->popViewControllerAnimated(false);
        loop->runUntilIdle();
        page->back();
        loop->advance(1);
        page.reset();
    }
    {
        SCOPED_TRACE("second generation");
        ASSERT_TRUE(openPlaying(secondCamera()));
        const int connects = page->connectCount();
        page->serverClickMethodOperationType(kDayNight);
        auto shown = std::dynamic_pointer_cast<QZCSecondDayANDNightViewController>(navigation->topViewController());
        ASSERT_TRUE(shown);
        EXPECT_TRUE(shown->isServer());
        // The second-generation page shares the window's channel object, and with it the ability
        // and device information already read, so it need not start from nothing.
        EXPECT_EQ(shown->deviceModel(), page->containerView->channelModel());
        EXPECT_EQ(shown->imageAbilityResultDic(), page->secondAbilityDic);
        EXPECT_EQ(shown->deviceInfoDeviceDict(), page->infoResultDic);
        // Two dictionaries without entries would also be equal, so this makes the comparison of
        // the ability above mean something.
        EXPECT_FALSE(page->secondAbilityDic.empty());
        EXPECT_EQ(page->containerView->videoStatus(), 3) << "the video keeps running under it";
        settled();
        navigation->popViewControllerAnimated(false);
        loop->runUntilIdle();
        // Unlike the PTZ page, this one leaves the stream running, so coming back must not connect
        // again.
        EXPECT_EQ(page->connectCount(), connects);
    }
}

}  // namespace
