// The PTZ page's frame and live video against the local service and the simulated devices: loading and layout,
// the tab strip and its queries, the recording lock, the token renewal on the manual clock (and every way of
// leaving that stops it), the pad's glue, the background, the realtime paths by protocol, the connect text and
// the video event table.
#include <gtest/gtest.h>

#include <cmath>

#include "Foundation/NSBundle.h"
#include "Foundation/NSNotificationCenter.h"
#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIScreen.h"
#include "app/ptz/SingleCloudPageTestSupport.h"
#include "common/tools/SAVideoTool.h"
#include "live/SAAllConnectViewController.h"
#include "live/SALivePTZPanels.h"
#include "ptz/SAVideoPTZTool.h"
#include "shell/UIWindow+Extension.h"

namespace {

using namespace PTZPages;

// A renewal shows up as one request here followed by one to the get path below. Both counts are
// needed to tell a full renewal from a page that only lets control go, as leaving does.
constexpr const char* kPageRelease = "/v1/udms/ptz/release_control_token";
constexpr const char* kGet = "/v1/udms/ptz/get_control_token";
// Only the PUBLICCLOUD channel asks this path. The ROROZEDA2 and REDERIRE1 channels ask the other
// one, and the live video tests check that the path not chosen gets no request.
constexpr const char* kCloudRealtime = "/v1/udms/device/media/get_realtime_url";
constexpr const char* kOtherRealtime = "/v1/udms/device/media/get_qmv_realtime_url";

// Adds clock and request helpers to the shared page fixture. The token tests depend on jumps
// measured from the page's load, not from the start of the test, because the 120 s count starts
// with the page.
class SASingleCloudControlControllerTest : public SingleCloudPageTest {
protected:
    // Moves the manual clock to `seconds` after the page loaded, letting each renewal's requests come home. The
    // video is let finish connecting first, so the clock's jumps do not run out its connect time. Compared on
    // the clock's nanoseconds: the clock runs on from the tests before, and a sum of seconds may lie a step
    // above the time the loop can reach.
    void advanceToSinceLoad(double seconds) {
        // Status 2 means connecting. A page already left passes at once, since its video may not
        // reach another status. A fatal assertion here returns from this helper only, so the
        // calling test goes on to its own checks.
        ASSERT_TRUE(settle([&] { return page->isLeft() || page->containerView()->videoStatus() != 2; }));
        const int64_t target = loadedAtNanoseconds + NSClock::nanosecondsFromSeconds(seconds);
        // Ten-second steps keep a long jump from running past a renewal while its replies are
        // still on the way. Going from load to 360 s takes 36 steps, with requests settled after
        // each, so the renewals at 120, 240 and 360 s each finish before the next is due.
        const int64_t step = NSClock::nanosecondsFromSeconds(10);
        for (int64_t now = NSClock::uptimeNanoseconds(); now < target; now = NSClock::uptimeNanoseconds()) {
            // The smaller of the two times makes the last step land on the target itself. Going
            // from 119.9 s to 120 s is one step of 0.1 s, not ten seconds, which keeps the checks
            // just before and just at the limit apart.
            loop->advanceTo(double(std::min(target, now + step)) / 1e9);
            settle([] { return true; });
            // The loop ends only when the clock reaches the target, so a clock that stood still
            // would hang the test. This turns that into a failure.
            ASSERT_GT(NSClock::uptimeNanoseconds(), now) << "the clock moves on";
        }
    }
    // How many releases and gets of the control token the service was asked for.
    size_t releases() const { return requestsTo(kPageRelease); }
    size_t gets() const { return requestsTo(kGet); }
    // Finds a tab's view by where it stands, since the page has accessors for only some of the
    // tabs used here. On a screen 375 points wide, index 2 is the subview whose x is 750. Both
    // sides are rounded so that a fraction of a point does not hide a match. The result is null
    // when no view stands there, so callers check it first.
    UIView::Ptr tab(NSInteger index) const {
        const auto& views = page->bottomScrollView()->subviews();
        for (const auto& view : views)
            if (std::lround(view->frame().origin.x) == std::lround(UIScreen::mainScreen()->bounds().size.width * index)) return view;
        return nullptr;
    }
};

TEST_F(SASingleCloudControlControllerTest, LoadingLaysOutTheVideoTheStripAndFiveTabs) {
    // The add button is built hidden; the video may play before open() returns, and playing shows it.
    bool loaded = false, addHiddenAtLoad = false;
    // The block looks at the page while open() is still under way, before the video can have shown
    // the add button. It only records what it sees, and the assertions follow once open() has
    // returned.
    open(kSecondCamera, "ROROZEDA2", [&] {
        loaded = page->isViewLoaded();
        addHiddenAtLoad = loaded && page->addPresetBtn() && page->addPresetBtn()->isHidden();
    });
    ASSERT_TRUE(loaded) << "the push loads the page";
    EXPECT_TRUE(addHiddenAtLoad);
    EXPECT_EQ(page->title(), page->deviceChannelModel()->mName());
    // The literal sizes below assume a 375 by 667 screen. There W is 375 and the video, at 16 to
    // 9, is 210.9375 points high.
    const CGFloat W = page->view()->bounds().size.width;
    const auto& video = page->containerView();
    EXPECT_TRUE(CGRectEqualToRect(video->frame(), CGRectMake(0, 0, W, W * 9 / 16)));
    EXPECT_EQ(video->nLocalChannelNumber(), 1);
    EXPECT_EQ(video->currentWindowNumber(), 1);
    EXPECT_EQ(video->channelModel(), page->deviceChannelModel());

    const auto& strip = page->categoryView();
    EXPECT_DOUBLE_EQ(strip->superview()->frame().origin.y, W * 9 / 16);
    EXPECT_DOUBLE_EQ(strip->frame().size.height, 40);
    EXPECT_EQ(strip->titles(), (std::vector<std::string>{NSLocalizedString("device_preSetPoint", ""),
                                                         NSLocalizedString("device_cruise", ""),
                                                         NSLocalizedString("device_track", ""),
                                                         NSLocalizedString("device_keepWatch", ""),
                                                         NSLocalizedString("device_timing", "")}));
    EXPECT_FALSE(strip->averageCellSpacingEnabled());
    EXPECT_DOUBLE_EQ(strip->contentEdgeInsetLeft(), 20);
    EXPECT_DOUBLE_EQ(strip->contentEdgeInsetRight(), 20);
    CGFloat widths = 0;
    // The floor is taken after each addition, not once at the end, and the order matters. Widths
    // of 30.6 and 40.7 give 30 and then 70, while flooring their sum of 71.3 would give 71. The
    // expected spacing has to add up in the same way to match exactly.
    for (NSInteger i = 0; i < 5; ++i) widths = std::floor(widths + strip->preferredCellWidthAtIndex(i));
    // The 40 is the two edge insets of 20, and five cells have four gaps between them. Whatever
    // width is left over is shared among those gaps.
    EXPECT_DOUBLE_EQ(strip->cellSpacing(), (375 - 40 - widths) / 4);
    // Each of the five floors above drops less than a point, so the last cell may end up to 5
    // points away from the inset. That is where the tolerance comes from.
    EXPECT_NEAR(CGRectGetMaxX(strip->items().back()->frame()), 375 - 20, 5) << "the five cells fill the strip";
    const auto& line = strip->indicators().front();
    EXPECT_DOUBLE_EQ(line->frame().size.width, std::ceil(24.0));
    EXPECT_DOUBLE_EQ(line->frame().size.height, 2);
    EXPECT_DOUBLE_EQ(CGRectGetMidX(line->frame()), CGRectGetMidX(strip->items()[0]->frame()));

    // What remains under the 64 points of bars, the video and the 40-point strip: 667 - 64 - 40 -
    // 210.9375 = 352.0625.
    const CGFloat H = 667 - 64 - 40 - W * 9 / 16;
    EXPECT_DOUBLE_EQ(page->contentHeight(), H);
    EXPECT_TRUE(CGRectEqualToRect(page->bottomScrollView()->frame(), CGRectMake(0, W * 9 / 16 + 40, W, H)));
    EXPECT_DOUBLE_EQ(page->bottomScrollView()->contentSize().width, 5 * 375);
    // With scrolling by hand off, the content offset changes only through the strip, so the
    // selected tab and the page shown cannot drift apart and the recording lock cannot be swiped
    // around.
    EXPECT_FALSE(page->bottomScrollView()->isScrollEnabled());
    for (NSInteger i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        auto view = tab(i);
        ASSERT_TRUE(view);
        // Every tab starts 10 points below the strip and gives up the same 10 points of height, so
        // its bottom still meets the bottom of the scroll view.
        EXPECT_TRUE(CGRectEqualToRect(view->frame(), CGRectMake(375 * i, 10, 375, H - 10)));
    }
    EXPECT_EQ(tab(0), page->preSetPointView());
    EXPECT_EQ(tab(1), page->cruiseView());

    // Compared with the status instead of a fixed value, because the video may or may not be
    // playing by now. Both outcomes are right as long as the button and the status agree.
    EXPECT_EQ(page->addPresetBtn()->isHidden(), video->videoStatus() != 3) << "shown once the video plays";
    EXPECT_EQ(page->addPresetBtn()->superview(), video);
    EXPECT_DOUBLE_EQ(CGRectGetMidX(page->addPresetBtn()->frame()), W / 2);
    EXPECT_FALSE(page->upShowBtn()->isHidden());
    EXPECT_DOUBLE_EQ(CGRectGetMaxX(page->upShowBtn()->frame()), W - lvAdaptedWidth(20));
    EXPECT_DOUBLE_EQ(CGRectGetMaxY(page->upShowBtn()->frame()), page->view()->bounds().size.height - lvAdaptedWidth(10));
    EXPECT_TRUE(UIApplication::sharedApplication()->isIdleTimerDisabled()) << "the screen stays on";

    // The abilities and the presets are asked for at once; the preset tab asks nothing more.
    ASSERT_TRUE(sentCount("ptz_presets_get", 1));
    // Commands count channels from 0 while the video window is number 1, so the same camera is 1
    // in the window check above and 0 here.
    EXPECT_EQ(lastCommand("ptz_ability_get")["param"]["channelid"].integerValue(), 0);
    EXPECT_EQ(page->presetsArray().size(), 4u) << "the simulated head's presets";
    EXPECT_TRUE(page->ptzAbility());
    EXPECT_EQ(page->maxPreset(), 255);
}

TEST_F(SASingleCloudControlControllerTest, EachTabShownAsksForItsDataAnew) {
    open();
    ASSERT_TRUE(sentCount("ptz_presets_get", 1));
    // Taken after the first presets reply, so that the requests made by loading are not counted as
    // the tabs' own.
    const size_t before = commands().size();
    tapTab(1);
    ASSERT_TRUE(sentCount("ptz_patrols_get", 1));
    // The read asks with -1 in place of one patrol's number, and the reply fills the array with
    // both of the simulated head's patrols.
    EXPECT_EQ(lastCommand("ptz_patrols_get")["param"]["patrolid"].integerValue(), -1);
    EXPECT_DOUBLE_EQ(page->bottomScrollView()->contentOffset().x, 375);
    EXPECT_EQ(page->patrolsArray().size(), 2u);
    tapTab(0);
    EXPECT_DOUBLE_EQ(page->bottomScrollView()->contentOffset().x, 0);
    settle([] { return true; });
    // The one extra command is the patrols read from the cruise tab. Going back to the first tab
    // added none.
    EXPECT_EQ(commands().size(), before + 1) << "the preset tab asks nothing";
    tapTab(1);
    EXPECT_TRUE(sentCount("ptz_patrols_get", 2)) << "read anew each time";
    // For these three tabs only the scroll position is checked: 750, 1125 and 1500 points.
    for (NSInteger i : {2, 3, 4}) {
        tapTab(i);
        EXPECT_DOUBLE_EQ(page->bottomScrollView()->contentOffset().x, 375.0 * i);
    }
}

TEST_F(SASingleCloudControlControllerTest, TheAddButtonShowsOnThePresetTabOnlyOnceTheVideoPlays) {
    open();
    ASSERT_TRUE(playing());
    EXPECT_FALSE(page->containerView()->existLSProgressHUDOnView()) << "the connecting indicator no longer hides the video";
    EXPECT_FALSE(page->addPresetBtn()->isHidden());
    EXPECT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("SASingleCloudControlController-presets.png"), 2));
    tapTab(1);
    EXPECT_TRUE(page->addPresetBtn()->isHidden());
    EXPECT_TRUE(page->upShowBtn()->isHidden());
    tapTab(0);
    EXPECT_FALSE(page->addPresetBtn()->isHidden());
    EXPECT_FALSE(page->upShowBtn()->isHidden());

    // Playing starts while the cruise tab shows: the button waits for the preset tab.
    page->enterBackGround(NSNotification("didEnterBackGround"));
    tapTab(1);
    // Puts the button in a known state, so that the check after reconnecting can fail only if the
    // start of playing shows it on the wrong tab.
    page->addPresetBtn()->setHidden(true);
    page->enterForeground(NSNotification("WillEnterForeground"));
    ASSERT_TRUE(playing());
    EXPECT_TRUE(page->addPresetBtn()->isHidden());
    tapTab(0);
    EXPECT_FALSE(page->addPresetBtn()->isHidden());
}

TEST_F(SASingleCloudControlControllerTest, WhileATrailIsRecordedTabsAndBackAskFirst) {
    open();
    ASSERT_TRUE(sentCount("ptz_presets_get", 1));
    // This alone sets the recording state that the tab strip and back() look at. No trail is
    // started on the device, so a command counted below would come from the taps.
    page->showRecordTime();
    EXPECT_TRUE(page->isTrailRecording());
    // Holds its own reference to the timer view, because the checks after its removal still read
    // its superview and frame.
    const auto timer = page->recordTimerView();
    EXPECT_EQ(timer->superview(), page->containerView());
    EXPECT_DOUBLE_EQ(CGRectGetMidX(timer->frame()), page->containerView()->bounds().size.width / 2);
    EXPECT_DOUBLE_EQ(timer->frame().origin.y, lvAdaptedWidth(10));
    EXPECT_DOUBLE_EQ(timer->frame().size.height, lvAdaptedWidth(30));
    EXPECT_GE(timer->frame().size.width, lvAdaptedWidth(54));

    const size_t before = commands().size();
    tapTab(3);
    EXPECT_EQ(page->categoryView()->selectedIndex(), 0) << "the tab stays while the question is asked";
    // The tapped index is already noted while the strip and the scroll view stay on the first tab.
    // During the question, currentSelectIndex is therefore the tab asked for and not the one
    // shown.
    EXPECT_EQ(page->currentSelectIndex(), 3);
    EXPECT_DOUBLE_EQ(page->bottomScrollView()->contentOffset().x, 0);
    page->back();
    EXPECT_FALSE(page->isLeft());
    EXPECT_EQ(navigation->topViewController(), page);
    settle([] { return true; });
    // Neither the refused tab nor the refused back may reach the device while the question is
    // open.
    EXPECT_EQ(commands().size(), before);

    page->removeRecordTimeView();
    EXPECT_FALSE(page->isTrailRecording());
    EXPECT_FALSE(timer->superview());
    EXPECT_TRUE(CGRectEqualToRect(timer->frame(), CGRectZero));
    // The same tap that was held back before goes through now, which shows that the lock ended
    // with the timer view.
    tapTab(3);
    EXPECT_EQ(page->categoryView()->selectedIndex(), 3);
}

TEST_F(SASingleCloudControlControllerTest, TheCloudProtocolRenewsTheTokenAt120sAndEvery120sAfter) {
    open(kCloudCamera, "PUBLICCLOUD");
    ASSERT_TRUE(sentCount("ptz_presets_get", 1));
    // The token is kept statically on the request class, not on the page, so it is read there. A
    // missing token reads as empty and fails the next check.
    const std::string first = SADevicePTZSendCmdRequest::ptzToken().value_or("");
    ASSERT_FALSE(first.empty());
    // The renewal has two stages: a pending start that covers the first 120 s, then a repeating
    // timer. Before 120 s only the pending flag is set and tokenTimer() is null; from 120 s on it
    // is the other way round. Leaving has to stop whichever of the two is in force.
    EXPECT_TRUE(page->isTokenTimerStartPending());
    advanceToSinceLoad(119.9);
    EXPECT_EQ(releases(), 0u);
    EXPECT_FALSE(page->tokenTimer());
    advanceToSinceLoad(120);
    // The get is the second half of a renewal, so waiting for it means that the release can be
    // counted too.
    ASSERT_TRUE(settle([&] { return gets() >= 1; }));
    EXPECT_EQ(releases(), 1u);
    EXPECT_FALSE(page->isTokenTimerStartPending());
    ASSERT_TRUE(page->tokenTimer());
    const PlistValue body = bodiesFor(kPageRelease)[0];
    EXPECT_EQ(body["deviceSn"].stringValue(), kCloudCamera);
    EXPECT_TRUE(body["channelId"].isNumber());
    EXPECT_EQ(bodiesFor(kGet)[0], body) << "the get has the release's body";
    const std::string renewed = SADevicePTZSendCmdRequest::ptzToken().value_or("");
    EXPECT_FALSE(renewed.empty());
    // A different value proves that the reply was stored. Without this check, a page that went on
    // using the released token would pass.
    EXPECT_NE(renewed, first);

    // Just short of the second period there must still be one release. This fails if the repeating
    // timer runs faster than every 120 s or fires at once when it is made.
    advanceToSinceLoad(239.9);
    EXPECT_EQ(releases(), 1u);
    advanceToSinceLoad(240);
    ASSERT_TRUE(settle([&] { return gets() >= 2; }));
    advanceToSinceLoad(360);
    ASSERT_TRUE(settle([&] { return gets() >= 3; }));
    EXPECT_EQ(releases(), 3u);

    // The renewed token serves the page's commands.
    page->getPatrols();
    ASSERT_TRUE(sentCount("ptz_patrols_get", 1));
    // The token is compared as it went out in the last command, so a page that stored the new
    // token but kept sending the old one would fail here.
    EXPECT_EQ(bodiesFor("/v1/udms/send_ptz_cmd").back()["controlToken"].stringValue(),
              SADevicePTZSendCmdRequest::ptzToken().value_or(""));
    EXPECT_EQ(page->patrolsArray().size(), 2u);
}

TEST_F(SASingleCloudControlControllerTest, OtherGenerationsNeverRenew) {
    for (const auto& [serial, protocol] : {std::pair{kSecondCamera, "ROROZEDA2"}, std::pair{kFirstCamera, "REDERIRE1"}}) {
        SCOPED_TRACE(protocol);
        open(serial, protocol);
        EXPECT_FALSE(page->isTokenTimerStartPending());
        // The 400 s reach past 120, 240 and 360 s, so three renewals would have been seen if
        // either protocol had started them.
        advanceToSinceLoad(400);
        // Both counts are unsigned, so the sum is zero only when each of them is.
        EXPECT_EQ(releases() + gets(), 0u);
        page->back();
        loop->advance(1);
        page.reset();
    }
}

TEST_F(SASingleCloudControlControllerTest, EveryWayOutStopsTheRenewalAndLetsTheScreenSleep) {
    // The four ways reach the page differently: its own back(), a finger, a stack replaced around
    // it, and a notification. Cleanup placed only in back() would miss the other three.
    enum class Exit { back, popGesture, stackSetAnew, signOut };
    const struct {
        const char* name;
        Exit exit;
        // Sign-out stops the renewal but leaves the page on the stack, so that case expects it
        // still on top and the test takes it off afterwards.
        bool popped;
    } cases[] = {
        {"back at 119 s", Exit::back, true},
        {"the pop gesture", Exit::popGesture, true},
        {"a new stack", Exit::stackSetAnew, true},
        {"sign-out", Exit::signOut, false},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        cloud().reset();
        open(kCloudCamera, "PUBLICCLOUD");
        ASSERT_TRUE(sentCount("ptz_presets_get", 1));
        // One second short of the first renewal, so the pending start is still waiting when the
        // page is left. If it were not cancelled, it would fire during the 400 s below.
        advanceToSinceLoad(119);
        // Watches the page without keeping it alive. If a pending start or a timer still held the
        // page, this would not expire.
        std::weak_ptr<SASingleCloudControlController> weak = page;
        switch (item.exit) {
        case Exit::back: page->back(); break;
        case Exit::popGesture: {
            const CGFloat y = 300;
            // The drag starts 2 points from the left edge and crosses most of the screen, far
            // enough for the gesture to finish the pop instead of springing back.
            input->pan(CGPointMake(2, y), CGPointMake(300, y), 10, 0.25);
            loop->advance(1);
            break;
        }
        // Keeps only the root controller, so the page goes without back() being called on it.
        case Exit::stackSetAnew: navigation->setViewControllers({navigation->viewControllers().front()}, false); break;
        case Exit::signOut: NSNotificationCenter::defaultCenter()->postNotificationName("releasePTZTokenTimer"); break;
        }
        loop->advance(1);
        EXPECT_TRUE(page->isLeft());
        EXPECT_FALSE(page->isTokenTimerStartPending());
        EXPECT_FALSE(page->tokenTimer());
        EXPECT_FALSE(UIApplication::sharedApplication()->isIdleTimerDisabled());
        EXPECT_EQ(navigation->topViewController() != page, item.popped);
        if (!item.popped) navigation->popToRootViewControllerAnimated(false);
        // The fixture's reference has to go first, or the weak pointer could not expire whatever
        // the page does.
        page.reset();
        loop->advance(1);
        EXPECT_TRUE(NimbravaTest::eventually(*loop, [&] { return weak.expired(); })) << "the renewal holds no left page";
        settle([] { return true; });
        // Leaving may itself release control, so the count is taken after that has settled. Only a
        // later increase would point to a renewal that is still alive.
        const size_t before = releases();
        loop->advance(400);
        settle([] { return true; });
        EXPECT_EQ(gets(), 0u) << "no renewal after leaving";
        EXPECT_LE(releases(), before);
    }
}

TEST_F(SASingleCloudControlControllerTest, LeavingReleasesControlDisconnectsAndRunsTheOpenersBlock) {
    open(kCloudCamera, "PUBLICCLOUD");
    ASSERT_TRUE(playing());
    // Counts the calls instead of setting a flag, so that a block run twice on the way out would
    // also fail.
    int reloads = 0;
    page->setCallBackReloadConnectBlock([&] { ++reloads; });
    page->back();
    loop->advance(1);
    ASSERT_TRUE(settle([&] { return releases() >= 1; })) << "control handed back";
    EXPECT_EQ(reloads, 1);
    EXPECT_FALSE(sdk->isPlaying(1));
    EXPECT_EQ(navigation->topViewController(), navigation->viewControllers().front());
    EXPECT_EQ(SADevicePTZSendCmdRequest::ptzToken().value_or(""), "") << "released";
}

TEST_F(SASingleCloudControlControllerTest, RepliesAfterLeavingConnectNothingAndStoreNoToken) {
    NimbravaTest::ForcedReply slow;
    slow.path = kOtherRealtime;
    // The delay keeps the reply away until the page has been left. The 2 s advance further down
    // then carries the clock well past it.
    slow.delayMs = 400;
    cloud().force(slow);
    // Built by hand so that back() follows the push directly, with no wait in between in which the
    // reply could arrive and the video connect.
    page = NSNew<SASingleCloudControlController>();
    page->setDeviceChannelModel(pageChannel(kSecondCamera, "ROROZEDA2"));
    push(page);
    page->back();
    ASSERT_TRUE(settle([&] { return requestsTo(kOtherRealtime) >= 1; }));
    loop->advance(2);
    settle([] { return true; });
    EXPECT_EQ(page->connectCount(), 0);
    page.reset();

    // A renewal on its way when the page is left keeps the released token out.
    open(kCloudCamera, "PUBLICCLOUD");
    ASSERT_TRUE(sentCount("ptz_presets_get", 1));
    NimbravaTest::ForcedReply late;
    // Only the get is slowed. The release goes through, the page is left, and then the new token
    // arrives at a page that no longer wants it.
    late.path = kGet;
    late.delayMs = 400;
    cloud().force(late);
    advanceToSinceLoad(120);
    ASSERT_TRUE(settle([&] { return releases() >= 1; }));
    page->back();
    ASSERT_TRUE(settle([&] { return gets() >= 1; }));
    loop->advance(2);
    settle([] { return true; });
    EXPECT_EQ(SADevicePTZSendCmdRequest::ptzToken().value_or(""), "") << "the page let go of control; the late token is not kept";
}

TEST_F(SASingleCloudControlControllerTest, ARenewalThatGetsNoNewTokenForgetsTheReleasedOne) {
    const struct {
        const char* name;
        const char* path;
        std::optional<long> code;
        bool drop;
        // Says whether the old token survives. Once the release has gone through, that token is
        // void and must be forgotten even if no new one comes. When the release itself is lost,
        // control was not handed back and the page keeps what it holds.
        bool kept;
        std::string hud;
    } cases[] = {
        {"refused get", kGet, 3007, false, false, NSLocalizedString("servece_code_3007", "")},
        {"lost get", kGet, std::nullopt, true, false, ""},
        {"lost release", kPageRelease, std::nullopt, true, true, ""},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        cloud().reset();
        SVProgressHUD::resetForTesting();
        open(kCloudCamera, "PUBLICCLOUD");
        ASSERT_TRUE(sentCount("ptz_presets_get", 1));
        // A copy of the optional itself, so that the later comparison also tells a missing token
        // from an empty one.
        const auto held = SADevicePTZSendCmdRequest::ptzToken();
        NimbravaTest::ForcedReply reply;
        reply.path = item.path;
        reply.code = item.code;
        reply.drop = item.drop;
        reply.times = item.drop ? 3 : 1;
        cloud().force(reply);
        advanceToSinceLoad(120);
        ASSERT_TRUE(settle([&] { return requestsTo(item.path) >= 1; }));
        loop->runUntilIdle();
        EXPECT_EQ(hudText(), item.hud);
        if (item.kept) {
            EXPECT_EQ(SADevicePTZSendCmdRequest::ptzToken(), held);
        } else {
            EXPECT_FALSE(SADevicePTZSendCmdRequest::ptzToken()) << "a released token is not used again";
        }
        // A get that fails is not repeated within the same renewal. The row with the lost release
        // is left out, since its point is the token kept.
        if (!item.kept) { EXPECT_EQ(requestsTo(kGet), 1u); }
        page->back();
        loop->advance(3);
        page.reset();
    }
}

TEST_F(SASingleCloudControlControllerTest, ThePadDropsRepeatsStopsTheLastMoveAndHoldsTheSpeed) {
    open();
    ASSERT_TRUE(sentCount("ptz_presets_get", 1));
    // Code 1 tilts up, 4 pans left and 12 stops. A code equal to the one before sends nothing,
    // even at another speed, so the seven steps send four commands: start, stop, start, stop.
    // Speeds lose their fraction and are capped: 300.7 goes out as 254 and 99.9 as 99. A stop goes
    // out even when its speed is not a number.
    const struct {
        int code;
        double speed;
        const char* sent;  // the relay's method, or "" when nothing goes out
        long long speedSent;
    } steps[] = {
        {1, 300.7, "ptz_move_start", 254}, {1, 120, "", 0},     {12, 2, "ptz_move_stop", 0},
        {12, 60, "", 0},                  {4, 99.9, "ptz_move_start", 99}, {4, 3, "", 0},
        {12, NAN, "ptz_move_stop", 0},
    };
    size_t moves = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.code);
        page->directionCode(step.code, step.speed);
        settle([] { return true; });
        // Gathers every move command sent so far, not only the newest, so the growth in number
        // shows whether this step sent one. Other commands from the page are passed over by the
        // method's prefix.
        std::vector<PlistValue> found;
        for (const auto& command : commands())
            if (command["method"].stringValue().rfind("ptz_move", 0) == 0) found.push_back(command);
        if (!*step.sent) {
            EXPECT_EQ(found.size(), moves) << "a repeat is dropped";
            continue;
        }
        ASSERT_EQ(found.size(), moves + 1);
        moves = found.size();
        EXPECT_EQ(found.back()["method"].stringValue(), step.sent);
        const PlistValue& param = found.back()["param"];
        if (step.code == 1) { EXPECT_EQ(param["tiltUp"].integerValue(), step.speedSent); }
        // The sign carries the direction: up is sent as a positive tilt and left as a negative
        // pan, so 99.9 to the left arrives as -99.
        if (step.code == 4) { EXPECT_EQ(param["panLeft"].integerValue(), -step.speedSent); }
    }
    EXPECT_EQ(page->currentDirection(), 4) << "the stop named the direction started last";
    page->directionCancel();
    EXPECT_EQ(page->ptzNumber(), 0);
}

// Another user holds the head (3040): the page gives control up, and the rest of that press steers nothing,
// however the finger moves on; its lift ends it, and the next press asks again.
TEST_F(SASingleCloudControlControllerTest, APressRefusedForAnotherUsersControlSteersNothingMoreUntilItsLift) {
    // The refused request is a start of movement with a path of its own, so starts can be counted
    // apart from the token requests.
    constexpr const char* kStart = "/v1/udms/ptz/control_move_start";
    open(kCloudCamera, "PUBLICCLOUD");
    ASSERT_TRUE(sentCount("ptz_presets_get", 1));
    // The simulated device goes on refusing with this code until the setting is put back to 0, so
    // a start that slipped through later in the press would be refused and counted as well.
    cloud().setDeviceSetting(kCloudCamera, 0, "ptz_refusal", PlistValue(3040LL));
    const size_t startsBefore = requestsTo(kStart), getsBefore = gets();

    page->directionCode(3, 100);
    // Waits for both halves of the reaction: the refused start, and the release with which the
    // page gives control up.
    ASSERT_TRUE(settle([&] { return requestsTo(kStart) == startsBefore + 1 && releases() >= 1; }));
    settle([] { return true; });
    ASSERT_TRUE(SVProgressHUD::isVisible());
    EXPECT_EQ(SVProgressHUD::sharedView()->statusLabel()->text(), NSLocalizedString("servece_code_3040", ""));
    // Covers the same direction held, two changes of direction and a return to the first. A guard
    // that only dropped repeats would let the 4 and the 1 through.
    for (int code : {3, 4, 1, 3}) {
        page->directionCode(code, 120);
        settle([] { return true; });
    }
    EXPECT_EQ(requestsTo(kStart), startsBefore + 1) << "no start for the rest of the press";
    EXPECT_EQ(gets(), getsBefore) << "no token fetched for it either";

    // Code 12 is the finger's lift. It ends the refused press, and without it the next start would
    // still be ignored.
    page->directionCode(12, 100);
    settle([] { return true; });
    cloud().setDeviceSetting(kCloudCamera, 0, "ptz_refusal", PlistValue(0LL));
    page->directionCode(3, 100);
    ASSERT_TRUE(settle([&] { return requestsTo(kStart) == startsBefore + 2; })) << "the next press asks again";
    // Control was given up after the refusal, so the new press has to fetch one token before its
    // start can go out.
    EXPECT_EQ(gets(), getsBefore + 1);
    page->directionCode(12, 100);
    settle([] { return true; });
}

TEST_F(SASingleCloudControlControllerTest, TheBackgroundDisconnectsAndTheForegroundConnectsAgain) {
    open();
    ASSERT_TRUE(playing());
    tapTab(1);
    const int connects = page->connectCount();
    // Posted through the notification centre instead of calling the page's method, so the page's
    // registration as an observer is tested too.
    NSNotificationCenter::defaultCenter()->postNotificationName("didEnterBackGround");
    loop->runUntilIdle();
    EXPECT_EQ(page->containerView()->videoStatus(), 0);
    EXPECT_EQ(page->containerView()->isShowVideoView(), 0);
    EXPECT_FALSE(sdk->isPlaying(1));
    EXPECT_EQ(navigation->topViewController(), page) << "the page stays";
    NSNotificationCenter::defaultCenter()->postNotificationName("WillEnterForeground");
    ASSERT_TRUE(playing());
    // Exactly one more connection. Two would mean that both the notification and something else
    // had started the video.
    EXPECT_EQ(page->connectCount(), connects + 1);
    EXPECT_EQ(page->categoryView()->selectedIndex(), 1) << "the same tab";
}

// ---- Live video ----

TEST_F(SASingleCloudControlControllerTest, EachProtocolAsksItsRealtimePathAndConnectsStreamOne) {
    const struct {
        std::string serial, protocol, path;
        // Whether the request names a stream. The cloud path sends streamId 1, while the other
        // path's entry must not hold the key at all.
        bool stream;
    } cases[] = {
        {kCloudCamera, "PUBLICCLOUD", kCloudRealtime, true},
        {kSecondCamera, "ROROZEDA2", kOtherRealtime, false},
        {kFirstCamera, "REDERIRE1", kOtherRealtime, false},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.protocol);
        cloud().reset();
        open(item.serial, item.protocol);
        ASSERT_TRUE(playing());
        ASSERT_EQ(requestsTo(item.path), 1u);
        // Picks the path that this protocol should not use, so a page that asked both and used the
        // first answer would fail.
        EXPECT_EQ(requestsTo(item.path == kCloudRealtime ? kOtherRealtime : kCloudRealtime), 0u);
        const PlistValue entry = bodiesFor(item.path)[0]["deviceChannels"][0];
        EXPECT_EQ(entry["deviceSn"].stringValue(), item.serial);
        EXPECT_EQ(entry["channelId"].integerValue(), 0);
        EXPECT_EQ(entry.contains("streamId"), item.stream);
        if (item.stream) { EXPECT_EQ(entry["streamId"].integerValue(), 1); }
        EXPECT_EQ(page->connectCount(), 1);
        // The test's channel model is checked after connecting, since the password used for the
        // device comes out of the realtime reply.
        EXPECT_EQ(page->deviceChannelModel()->devicePwd, kPassword) << "read back from the reply";
        EXPECT_EQ(page->deviceChannelModel()->deviceUser(), "admin");
        EXPECT_EQ(page->containerView()->videoBackView()->maximumZoomScale(), 1);
        page->back();
        loop->advance(1);
        page.reset();
    }
}

TEST_F(SASingleCloudControlControllerTest, APasswordHoldingABackslashAndAQuoteConnects) {
    NimbravaTest::SimulatedDevice device;
    device.serial = "CHN2PTZPW001";
    // A raw string, so the backslashes and quotes are characters of the password itself. The
    // device compares it as it stands, and a character lost or doubled on the way would keep the
    // video from playing.
    device.password = R"(pa\ss"wo\"rd)";
    device.name = "Quoted";
    device.accessProtocol = "ROROZEDA2";
    cloud().addDevice(device);
    open(device.serial, "ROROZEDA2");
    ASSERT_TRUE(playing()) << "the device took the password as it is";
    EXPECT_EQ(page->deviceChannelModel()->devicePwd, device.password);
    const std::string text = SAAllConnectViewController::connectTextOf(
        NSDictionary{{"password", PlistValue(device.password)}});
    EXPECT_NE(text.find('\\'), std::string::npos) << "escaped, nothing stripped";
}

TEST_F(SASingleCloudControlControllerTest, UnusableRealtimeRepliesShowAStatusAndThePageStays) {
    const struct {
        const char* name;
        std::string body;
        int httpStatus;
        std::string shown;
        // Kept on the window as 10000 plus the entry's code: 1001 gives 11001, and an entry
        // without a readable code gives 10000. Replies with no entry to read leave it at 0 and
        // show the general connect failure.
        int errorCode;
    } cases[] = {
        {"refused entry", R"({"code": 1000, "data": [{"code": 1001}]})", 0, SAVideoTool::getServeceDetailCode(PlistValue(1001LL)), 11001},
        {"no entries", R"({"code": 1000, "data": []})", 0, NSLocalizedString("tvm_connect_fail", ""), 0},
        {"no data", R"({"code": 1000})", 0, NSLocalizedString("tvm_connect_fail", ""), 0},
        {"data not a list", R"({"code": 1000, "data": {"code": 1000}})", 0, NSLocalizedString("tvm_connect_fail", ""), 0},
        {"entry not an object", R"({"code": 1000, "data": [7]})", 0, SAVideoTool::getServeceDetailCode(PlistValue()), 10000},
        {"malformed", "<html>", 0, NSLocalizedString("tvm_connect_fail", ""), 0},
        {"failed", "", 500, NSLocalizedString("tvm_connect_fail", ""), 0},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        cloud().reset();
        NimbravaTest::ForcedReply reply;
        reply.path = kOtherRealtime;
        // A status of 0 means that the reply succeeds at the HTTP level and only its body is
        // unusual. The failed row sets the status and leaves the body alone.
        if (item.httpStatus)
            reply.httpStatus = item.httpStatus;
        else
            reply.body = item.body;
        cloud().force(reply);
        open();
        ASSERT_TRUE(settle([&] { return !page->containerView()->statusLabel()->isHidden(); }));
        EXPECT_EQ(page->containerView()->statusLabel()->text(), item.shown);
        EXPECT_EQ(page->containerView()->connectErrorCode(), item.errorCode);
        // The label alone would not show that connecting was skipped, so the count makes sure that
        // no attempt was made with a missing address.
        EXPECT_EQ(page->connectCount(), 0);
        EXPECT_EQ(navigation->topViewController(), page);
        if (item.errorCode == 11001) {
            EXPECT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("SASingleCloudControlController-video-failure.png"), 2));
        }
        page->back();
        loop->advance(1);
        page.reset();
    }
}

TEST_F(SASingleCloudControlControllerTest, TheEventTableDrivesTheWindowAndEveryFailureLeaves) {
    const std::string connectFail = NSLocalizedString("tvm_connect_fail", "");
    const struct {
        int state;
        NSDictionary msg;
        bool leaves;
        std::string text;
        // The window's status after the event: 2 while connecting, 3 when playing and 1 after a
        // failure. A -1 is the value put in before the event and means that the event left the
        // status alone. States outside the known ones, such as 99, count as a connect failure.
        int status;
    } cases[] = {
        {1, {}, false, "", 2},
        {2, {{"code", PlistValue(1004LL)}}, true, SAVideoTool::getConnectDetailCode(PlistValue(1004LL)), 1},
        {3, {{"code", PlistValue(1003LL)}}, true, SAVideoTool::getConnectDetailCode(PlistValue(1003LL)), 1},
        {4, {}, true, SAVideoTool::getConnectDetailCode(PlistValue()), 1},
        {5, {}, true, connectFail, 1},
        {6, {}, true, NSLocalizedString("tvm_device_connect_end", ""), 1},
        {7, {}, false, "", -1},
        {8, {}, true, NSLocalizedString("tvm_decode_fail", ""), 1},
        {9, {}, false, "", 3},
        {11, {}, true, NSLocalizedString("tvm_password_fail", ""), 1},
        {0, {}, false, "", -1},
        {10, {}, false, "", -1},
        {12, {}, false, "", -1},
        {13, {}, false, "", -1},
        {14, {{"result", PlistValue(NSDictionary{{"mode", PlistValue("P2P")}})}}, false, "", -1},
        {15, {}, true, connectFail, 1},
        {99, {}, true, connectFail, 1},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.state);
        cloud().reset();
        NimbravaTest::ForcedReply none;
        none.path = kOtherRealtime;
        // An empty list keeps the page from connecting, so no real video events mix with the one
        // sent by hand. The label that appears shows that the reply has been dealt with.
        none.body = R"({"code": 1000, "data": []})";
        cloud().force(none);
        open();
        ASSERT_TRUE(settle([&] { return !page->containerView()->statusLabel()->isHidden(); }));
        // No event sets this value, so it tells an event that was ignored from one that set the
        // status it already had.
        page->containerView()->setVideoStatus(-1);
        page->VideoEventCallBackChannel(1, item.state, item.msg);
        loop->runUntilIdle();
        EXPECT_EQ(page->isLeft(), item.leaves);
        EXPECT_EQ(navigation->topViewController() != page, item.leaves);
        EXPECT_EQ(page->containerView()->videoStatus(), item.status);
        // The page is off the stack by now, but the fixture still holds it, so the failure text
        // can be read from its window.
        if (item.leaves) { EXPECT_EQ(page->containerView()->statusLabel()->text(), item.text); }
        if (!item.leaves) {
            page->back();
            loop->advance(1);
        }
        page.reset();
        loop->advance(1);
    }
}

TEST_F(SASingleCloudControlControllerTest, OnlyWindowOnesEventsCountAndNoneAfterLeaving) {
    open();
    ASSERT_TRUE(playing());
    // A live window let go before the page came reports late.
    for (int channel : {2, 5, 16, 0})
        page->VideoEventCallBackChannel(channel, 6, {});
    // Event 6 from window 1 would end the page, as the event table shows. Here it came from four
    // other numbers, so the page staying with status 3 means that the channel was checked first.
    loop->runUntilIdle();
    EXPECT_FALSE(page->isLeft());
    EXPECT_EQ(page->containerView()->videoStatus(), 3);
    page->back();
    loop->advance(1);
    // Set to 0 so that a change would show. Event 9 puts a page still in use at status 3.
    page->containerView()->setVideoStatus(0);
    page->VideoEventCallBackChannel(1, 9, {});
    loop->runUntilIdle();
    EXPECT_EQ(page->containerView()->videoStatus(), 0) << "a left page takes no events";
}

TEST_F(SASingleCloudControlControllerTest, AFailureWhileAnotherPageIsOnTopLeavesBoth) {
    open();
    ASSERT_TRUE(playing());
    auto above = NSNew<SABaseViewController>();
    push(above);
    page->VideoEventCallBackChannel(1, 6, {});
    loop->runUntilIdle();
    loop->advance(1);
    // Only the root is left. The failure takes the page off from below along with the one above
    // it, instead of popping just the page on top and leaving the failed one to show.
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

}  // namespace
