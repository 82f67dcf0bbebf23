// The live page over the local cloud service and its simulated devices: openings by channel count, the bottom
// area by channel kind, the advertising switch, the mobile-network prompt, video events against scripted faults,
// capability and talk-gain queries, selection and titles, page turns in the player SDK's call record, leaving.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "BUAdSDK/BUAdSDK.h"
#include "GDTMobSDK/GDTMobSDK.h"
#include "LivePageTestSupport.h"
#include "common/tools/SAUserDefaultsTools.h"
#include "common/tools/SAVideoTool.h"
#include "shell/SAVideoADView.h"
#include "support/Pixels.h"

namespace {

using namespace LivePage;
using NimbravaTest::Answers;
using NimbravaTest::DeviceFaults;
using NimbravaTest::LocalCloud;
using NimbravaTest::Pixel;
using NimbravaTest::SimulatedDevice;

using SARTVideoPreviewPageTest = LivePageTest;

// Each case opens a fresh page on the same recorder kind and leaves it again, so the loop also
// proves that leaving frees the player for the next opening.
TEST_F(SARTVideoPreviewPageTest, ARecorderOpensInTheSplitItsChannelCountCalls) {
    struct Case {
        size_t channels;
        int windows;
        const char* picture;
    };
    // The split is the smallest of 4, 9 and 16 windows that holds the channels, with 16 as the
    // ceiling: 4 channels still fit the split of 4, 5 move up to 9, 10 move up to 16, and 20 stay
    // at 16 with the rest on a second page.
    for (const Case& c : {Case{1, 4, nullptr}, Case{4, 4, "live_split4_playing.png"}, Case{5, 9, nullptr},
                          Case{9, 9, "live_split9_playing.png"}, Case{10, 16, nullptr},
                          Case{20, 16, "live_split16_playing.png"}}) {
        SCOPED_TRACE(c.channels);
        const auto all = recorderChannels(c.channels);
        open(all.front(), all, 1);
        EXPECT_EQ(manager()->currentWindowNumber, c.windows);
        EXPECT_FALSE(manager()->moreVideoView()->isHidden());
        EXPECT_EQ(manager()->deviceInfoModelArray.size(), c.channels);
        EXPECT_EQ(page->connectCount(), 1) << "the first appearance does not connect again";
        // Windows without a channel do not play, and channels past the split are not on this page.
        // So 5 channels in 9 windows give 5 playing, and 20 channels in 16 windows give 16.
        const size_t onPage = std::min<size_t>(c.channels, size_t(c.windows));
        ASSERT_TRUE(waitForPlaying(onPage));
        EXPECT_EQ(page->titleView->titleLabel()->text(), all.front()->mName());
        if (c.picture) saveScreen(c.picture);
        page->back();
        EXPECT_EQ(navigation->topViewController(), navigation->viewControllers().front());
        // All 16 player channels are asked, whatever the split was, so a small split cannot leave
        // a stream running on a number outside its own windows.
        for (int ch = 1; ch <= 16; ++ch) EXPECT_FALSE(sdk->isPlaying(ch)) << ch;
        // This is a pause between cases rather than a check: each poll moves the loop's clock on
        // by one until the manager takes operations again, and the result is not asserted.
        waitFor([&] {
            loop->advance(1);
            return manager()->canOperation;
        });
        loop->advance(2);
    }
}

// Covering the page with another controller and uncovering it gives a second appearance. That one
// connects again, taking the count from 1 to 2, and must keep the split of 9 that the five
// channels called for at the opening.
TEST_F(SARTVideoPreviewPageTest, AnotherAppearanceReconnectsTheSplitItHad) {
    const auto all = recorderChannels(5);
    open(all.front(), all, 1);
    ASSERT_EQ(manager()->currentWindowNumber, 9);
    ASSERT_TRUE(waitForPlaying(5));
    auto other = NSNew<UIViewController>();
    navigation->pushViewController(other, false);
    loop->runUntilIdle();
    // The page keeps the screen awake while it is on top. Covered, it has to give the idle timer
    // back, and it takes it again on return.
    EXPECT_FALSE(UIApplication::sharedApplication()->isIdleTimerDisabled());
    navigation->popViewControllerAnimated(false);
    loop->runUntilIdle();
    EXPECT_EQ(page->connectCount(), 2);
    EXPECT_EQ(manager()->currentWindowNumber, 9);
    EXPECT_TRUE(UIApplication::sharedApplication()->isIdleTimerDisabled());
    EXPECT_TRUE(waitForPlaying(5));
}

TEST_F(SARTVideoPreviewPageTest, OneChannelPlaysAloneWithItsTitle) {
    open(channel(kRelayCamera, 0, "ROROZEDA2", false, "Door"));
    EXPECT_TRUE(manager()->moreVideoView()->isHidden());
    ASSERT_TRUE(waitForPlaying(1));
    // The expected title is read from the model's mName() instead of the literal passed above, so
    // the check compares the page with its model and not with the way the model forms a name.
    EXPECT_EQ(page->titleView->titleLabel()->text(), page->channelModel->mName());
    EXPECT_EQ(page->titleView->pageLabel()->text(), "1/2");
    saveScreen("live_single_playing.png");
}

// The four entries differ in owner, protocol and abilities, and each row lists which parts of the
// page may show. The parts are judged separately because they do not appear and vanish together.
TEST_F(SARTVideoPreviewPageTest, TheBottomAreaFollowsTheEntryChannel) {
    struct Case {
        const char* what;
        const char* serial;
        const char* protocol;
        const char* shareType;
        SADeviceBaseModel::Abilities ability;
        bool menuShown, bottomShown, footerShown, shareShown, setShown;
    };
    // Read down the rows: the shared camera loses everything, and an owned one gets the menu,
    // share and settings. The footer comes with "cloudstorage" on either protocol, while the
    // bottom view needs both that ability and the PUBLICCLOUD protocol, which is why the relay
    // camera has a footer but no bottom view.
    const std::vector<Case> cases = {
        // Shared without SD-card permission: no recordings button.
        {"shared", kRelayCamera.c_str(), "ROROZEDA2", "SHARED", {}, false, false, false, false, false},
        {"own cloud camera without storage", kCloudCamera.c_str(), "PUBLICCLOUD", "INIT", {}, true, false, false, true, true},
        {"own relay camera", kRelayCamera.c_str(), "ROROZEDA2", "INIT", {"cloudstorage"}, true, false, true, true, true},
        {"own cloud camera with cloud storage", kCloudCamera.c_str(), "PUBLICCLOUD", "INIT", {"cloudstorage"}, true, true,
         true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto entry = channel(c.serial, 0, c.protocol, false);
        // Share type and abilities are set on the model before open(), since the page lays out its
        // bottom area from the entry channel.
        entry->shareType = c.shareType;
        entry->ability = c.ability;
        open(entry);
        loop->advance(0.3);  // the menu's animation
        EXPECT_EQ(!page->menuBox->isHidden(), c.menuShown);
        // Hiding the menu is not enough: its height must also drop to 0, or an empty band would
        // stay in the layout. Shown, it is 126 design units passed through lvAdaptedWidth.
        EXPECT_DOUBLE_EQ(page->menuBox->frame().size.height, c.menuShown ? lvAdaptedWidth(126) : 0);
        EXPECT_EQ(!page->bottomview->isHidden(), c.bottomShown);
        EXPECT_EQ(!page->seebackBtnView->isHidden(), c.footerShown);
        EXPECT_EQ(!page->shareBtn()->isHidden(), c.shareShown);
        EXPECT_EQ(!page->setBtn()->isHidden(), c.setShown);
        EXPECT_TRUE(waitForPlaying(1));
        // With the footer hidden, a remaining advert takes over its space and ends where the
        // footer's button would have ended. The button's frame is relative to the footer view, so
        // the footer's own y is added before comparing. An advert that has already removed itself
        // is not measured.
        if (!c.footerShown && page->videoAdView) {
            const CGFloat footerBottom = page->seebackBtnView->frame().origin.y + CGRectGetMaxY(page->seebackBtn()->frame());
            EXPECT_DOUBLE_EQ(CGRectGetMaxY(page->videoAdView->frame()), footerBottom);
        }
        page->back();
        loop->advance(1);
    }
}

TEST_F(SARTVideoPreviewPageTest, TheAdvertisingSwitchKeepsOrDropsBothBanners) {
    auto defaults = NSUserDefaults::standardUserDefaults();
    // The stored switch has three states. A missing key counts as on, the same as 1, and only a
    // stored 0 drops the banners, which is why the absent case gets its own turn instead of being
    // read as integer zero.
    for (const std::optional<int> value : {std::optional<int>(), std::optional<int>(0), std::optional<int>(1)}) {
        SCOPED_TRACE(value ? std::to_string(*value) : "absent");
        if (value)
            defaults->setInteger(*value, "SA_VIDEOAD_SWITCH");
        else
            defaults->removeObjectForKey("SA_VIDEOAD_SWITCH");
        auto entry = channel(kCloudCamera, 0, "PUBLICCLOUD", false);
        entry->ability = {"cloudstorage"};
        // Requests to both advertising SDKs are added up, because a kept banner may come from
        // either. The call records keep growing across cases, so the count is taken before opening
        // and compared afterwards.
        const auto bannerAsks = [] {
            return BUAdSDKManager::callsForTesting().countOf("BUNativeExpressBannerView.loadAdData") +
                   GDTSDKConfig::callsForTesting().countOf("GDTUnifiedBannerView.loadAdAndShow");
        };
        const size_t asked = bannerAsks();
        open(entry);
        const bool kept = !value || *value != 0;
        // A kept banner asks a network for an advert (none answers here, so it then removes itself).
        if (kept) EXPECT_GT(bannerAsks(), asked);
        EXPECT_TRUE(waitForPlaying(1));
        if (!kept) {
            // The fields are checked for null in the switched-off case alone; a kept banner that
            // gets no answer also ends up removed, so its absence would say nothing about the
            // switch.
            EXPECT_FALSE(page->videoAdView);
            EXPECT_FALSE(page->demoVideoAdView);
            // Without records the strip stretches to the bottom of the area, or the area scrolls when it is
            // already taller.
            const CGFloat Hb = page->bottomview->frame().size.height, bottom = CGRectGetMaxY(page->historyView->frame());
            // Both branches keep the same margin of 20 adapted units under the strip. With an area
            // 400 high, a strip that fits ends at 400 less the margin; one that ends at 450 makes
            // the content height 450 plus the margin, so its end can be scrolled into view.
            if (bottom > Hb)
                EXPECT_NEAR(page->bottomview->contentSize().height, bottom + lvAdaptedWidth(20), 0.01);
            else
                EXPECT_NEAR(bottom, Hb - lvAdaptedWidth(20), 0.01);
        }
        page->back();
        loop->advance(1);
    }
    // Standard defaults outlive the page, and the last case leaves a 1 behind; removing the key
    // returns later tests to the absent state.
    defaults->removeObjectForKey("SA_VIDEOAD_SWITCH");
}

TEST_F(SARTVideoPreviewPageTest, TheMobileNetworkPromptComesOncePerPageAndDay) {
    auto defaults = NSUserDefaults::standardUserDefaults();
    // Two separate memories silence the prompt: a permanent opt-out and a mark for the current
    // day. Both are cleared first, or a value left by an earlier run would keep the prompt from
    // showing at all.
    defaults->removeObjectForKey("isNeedMobileNetwork");
    defaults->removeObjectForKey("mobileNetworkTodayShowTime");
    SARequestManager::sharedManager()->setStatus(1);
    open(channel(kRelayCamera, 0, "ROROZEDA2", false));
    ASSERT_TRUE(waitForPlaying(1));
    loop->runUntilIdle();
    // These two assertions check the conditions for the prompt, the page being on top and the
    // status still being mobile data, so that a missing prompt below points at the prompt's own
    // logic.
    ASSERT_EQ(SAVideoTool::getCurrentViewController(), page);
    ASSERT_EQ(SARequestManager::sharedManager()->status(), 1);
    ASSERT_TRUE(page->netAlertView) << "a window that starts playing over mobile data asks";
    EXPECT_TRUE(page->hasShowNetTip);
    // The prompt is held locally so its button can still be pressed later, while the page's field
    // is emptied. The second network check then has just hasShowNetTip to stop it, and a new
    // prompt would be visible in the empty field.
    auto prompt = page->netAlertView;
    page->netAlertView = nullptr;
    page->chenNetworkState();
    loop->runUntilIdle();
    EXPECT_FALSE(page->netAlertView) << "once per page";
    // Pause: the selected window pauses and the day is marked.
    prompt->buttonClickedBlock()(0);
    // Pausing has to agree in three places: the window's flag, the player SDK's channel and the
    // panel's play button, whose selected state stands for paused.
    EXPECT_TRUE(page->selectedWindow()->isVideoPause());
    EXPECT_TRUE(sdk->isPaused(page->selectedWindow()->nLocalChannelNumber()));
    EXPECT_TRUE(page->panelView()->playBtn()->isSelected());
    EXPECT_TRUE(SAUserDefaultsTools::mobileNetworkTodayIsShow());
    EXPECT_FALSE(SAUserDefaultsTools::isCloseMobileNetwork());
    page->back();
    loop->advance(1);

    // Another page the same day does not ask; on another day, continue with the box ticked stops asking for
    // good and leaves the day unmarked.
    open(channel(kRelayCamera, 0, "ROROZEDA2", false));
    ASSERT_TRUE(waitForPlaying(1));
    loop->runUntilIdle();
    EXPECT_FALSE(page->netAlertView);
    page->back();
    loop->advance(1);
    // Dropping the day's mark stands in for the next day, without moving any clock. The permanent
    // opt-out is still unset at this point, so the new page asks again.
    defaults->removeObjectForKey("mobileNetworkTodayShowTime");
    open(channel(kRelayCamera, 0, "ROROZEDA2", false));
    ASSERT_TRUE(waitForPlaying(1));
    loop->runUntilIdle();
    ASSERT_TRUE(page->netAlertView);
    // The box is ticked before the button is pressed, because the button's block acts on the tick
    // it finds. Button 1 continues, where button 0 above paused.
    page->netAlertView->tagSelectedBlock()(true);
    page->netAlertView->buttonClickedBlock()(1);
    EXPECT_TRUE(SAUserDefaultsTools::isCloseMobileNetwork());
    EXPECT_FALSE(SAUserDefaultsTools::mobileNetworkTodayIsShow());
    EXPECT_FALSE(page->selectedWindow()->isVideoPause());
    // Covering the page takes the prompt away.
    auto other = NSNew<UIViewController>();
    navigation->pushViewController(other, false);
    EXPECT_FALSE(page->netAlertView);
    navigation->popViewControllerAnimated(false);
    loop->runUntilIdle();
}

TEST_F(SARTVideoPreviewPageTest, ScriptedFaultsLeaveTheirTextsAndCodes) {
    struct Case {
        const char* name;
        DeviceFaults faults;
        int code;
        const char* text;  // the key of the window's text; empty: the SDK code's text
        bool privacy;
    };
    // One fault per device, so that each code and text can be traced to a single cause.
    DeviceFaults wrong, offline, ended, encrypted;
    wrong.wrongPassword = true;
    offline.offline = true;
    ended.endAfterFrames = 20;
    encrypted.encrypted = true;
    const std::vector<Case> cases = {{"FAULTPWD", wrong, 11, "tvm_password_fail", false},
                                     {"FAULTOFF", offline, 1001, "", false},
                                     {"FAULTEND", ended, 6, "tvm_device_connect_end", false},
                                     {"FAULTENC", encrypted, 0, nullptr, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The device is registered and given its fault before the page opens, so the page's first
        // connection already meets it.
        cloud->addDevice(device(c.name, "IPC", "ROROZEDA2"));
        cloud->setDeviceFaults(c.name, c.faults);
        open(channel(c.name, 0, "ROROZEDA2", false));
        const auto window = page->selectedWindow();
        if (c.text) {
            // Status and code are awaited together: a failed status with another code would keep
            // waiting and then print both values, which tells a wrong failure from none at all.
            ASSERT_TRUE(waitFor([&] { return window->videoStatus() == 1 && window->connectErrorCode() == c.code; }, kWait))
                << window->videoStatus() << " " << window->connectErrorCode();
            // The text column has three meanings. A key such as "tvm_password_fail" is looked up
            // through L(), an empty string as for code 1001 takes the SDK's text for that code,
            // and a null pointer has already gone to the other branch, so dereferencing here is
            // valid.
            const std::string expected = *c.text ? L(c.text) : SAVideoTool::getConnectDetailCode(PlistValue(c.code));
            EXPECT_EQ(window->statusLabel()->text(), expected);
            EXPECT_FALSE(window->statusLabel()->isHidden());
            if (c.code == 11) saveScreen("live_single_failed.png");
        } else {
            // Encryption is not treated as a failure. The window reaches status 3 instead of the
            // failed status 1, and both the page and the window note that the picture is
            // encrypted.
            ASSERT_TRUE(waitFor([&] { return page->isOpenPrivacy && window->videoStatus() == 3; }, kWait));
            EXPECT_TRUE(window->isOpenEncrypt());
        }
        EXPECT_EQ(page->isOpenPrivacy, c.privacy);
        page->back();
        loop->advance(1);
    }
}

// The world the local cloud seeds for the demo account plays as it is: the sixteen-channel cloud recorder in all its
// windows and the camera another account shares, with the logins the service hands out; the offline camera's
// window says that it is offline.
TEST_F(SARTVideoPreviewPageTest, TheDemoAccountsSeededDevicesPlayAndTheOfflineOneSaysSo) {
    // Channel ids count from 0, so the sixteen channels are 0 to 15, and they fill the split of 16
    // exactly.
    std::vector<SAChannelModel::Ptr> recorder;
    for (int i = 0; i < 16; ++i) recorder.push_back(channel("NBV400000004", i, "PUBLICCLOUD", true));
    open(recorder.front(), recorder, 1);
    EXPECT_EQ(manager()->currentWindowNumber, 16);
    EXPECT_TRUE(waitForPlaying(16));
    page->back();
    loop->advance(1);

    auto shared = channel("NBV500000005", 0, "ROROZEDA2", false);
    shared->shareType = "SHARED";
    open(shared);
    EXPECT_TRUE(waitForPlaying(1));
    page->back();
    loop->advance(1);

    open(channel("NBV600000006", 0, "PUBLICCLOUD", false));
    const auto window = page->selectedWindow();
    // The wait accepts any nonzero code and the exact value is checked afterwards, so a different
    // error shows up as a wrong number and not as a timeout.
    ASSERT_TRUE(waitFor([&] { return window->connectErrorCode() != 0; }, kWait));
    EXPECT_EQ(window->connectErrorCode(), 13004);
    EXPECT_EQ(window->statusLabel()->text(), "The device is offline");
    EXPECT_FALSE(window->statusLabel()->isHidden());
    page->back();
    loop->advance(1);
}

TEST_F(SARTVideoPreviewPageTest, CapabilityAndTalkGainQueriesSetTheWindow) {
    // The small recorder's reply claims pan-tilt support on purpose: its expected false below must
    // come from the channel belonging to a recorder, not from the device's answer. A voice
    // strength is scripted for the relay camera alone, which makes the other two cases the ones
    // without gain.
    cloud->setDeviceSetting(kRelayCamera, -1, "hwinfo", NSDictionary{{"RemoteChatAudioMode", "ONE_WAY"}, {"bPtzSupport", true}});
    cloud->setDeviceSetting(kRelayCamera, -1, "voiceStrength", NSDictionary{{"status", true}, {"strength", 2.5}});
    cloud->setDeviceSetting(kSmallRecorder, -1, "hwinfo", NSDictionary{{"RemoteChatAudioMode", "BOTH_MODE"}, {"bPtzSupport", true}});
    cloud->setDeviceSetting(kCloudCamera, -1, "hwinfo", NSDictionary{{"RemoteChatAudioMode", "ONE_WAY"}, {"bPtzSupport", true}});
    struct Case {
        SAChannelModel::Ptr entry;
        const char* command;  // the request the capability query makes
        NSInteger chat;
        bool ptz, gain;
    };
    // The protocol decides the route of the capability query: ROROZEDA2 devices are asked through
    // "/relay", PUBLICCLOUD ones through the cloud's command path. The chat column follows the
    // scripted mode, ONE_WAY giving 2 and BOTH_MODE giving 1.
    const std::vector<Case> cases = {
        {channel(kRelayCamera, 0, "ROROZEDA2", false), "/relay", 2, true, true},
        {channel(kSmallRecorder, 1, "ROROZEDA2", true), "/relay", 1, false, false},  // a recorder's channel: no pan-tilt
        {channel(kCloudCamera, 0, "PUBLICCLOUD", false), "/v1/udms/trans_cmd", 2, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry->deviceSn);
        // The searches below scan everything in requests(), and two cases share the "/relay" path,
        // so the reset comes before open(). The device settings scripted above the loop have to
        // outlast it, since the cases still depend on them.
        cloud->reset();
        open(c.entry);
        const auto window = page->selectedWindow();
        ASSERT_TRUE(waitForPlaying(1));
        // Playing does not mean the capability reply has arrived; the two values are set when it
        // does, so they are polled rather than read once.
        EXPECT_TRUE(waitFor([&] { return window->supportChatType() == c.chat && window->isSupportPTZSet() == c.ptz; }, kWait))
            << window->supportChatType() << " " << window->isSupportPTZSet();
        // The gain is asked for in all three cases, even where no strength is scripted. What
        // differs is the outcome: isU3CE() turns true and 2.5 becomes the multiple for the relay
        // camera alone.
        EXPECT_TRUE(waitFor([&] {
            const PlistValue all = cloud->requests();
            for (size_t i = 0; i < all.count(); ++i)
                if (all[i]["path"].stringValue() == "/v1/udms/device/media/get_voice_strength") return true;
            return false;
        }, kWait));
        if (c.gain) {
            EXPECT_TRUE(waitFor([&] { return window->isU3CE(); }, kWait));
            EXPECT_FLOAT_EQ(window->agcMutiple(), 2.5f);
        } else {
            EXPECT_FALSE(window->isU3CE());
        }
        bool asked = false;
        const PlistValue all = cloud->requests();
        for (size_t i = 0; i < all.count(); ++i) asked |= all[i]["path"].stringValue() == c.command;
        EXPECT_TRUE(asked) << c.command;
        page->back();
        loop->advance(1);
    }
}

TEST_F(SARTVideoPreviewPageTest, CapabilityRepliesAreReadLeniently) {
    // The "channels_features_get" reply: only an answer with error code 0 gives its result.
    struct Case {
        PlistValue reply;
        bool hasResult;
    };
    // The result sits as JSON text inside the reply's "data" string, so there are several ways to
    // fail: a nonzero error code, text that does not parse, a number in place of text, no "data"
    // at all, or a reply that is no dictionary. Each must give an empty value instead of an
    // exception.
    const std::vector<Case> cases = {
        {NSDictionary{{"data", R"({"error": {"errorcode": 0}, "result": {"all": [{"RemoteChatAudioMode": "ONE_WAY"}]}})"}}, true},
        {NSDictionary{{"data", R"({"error": {"errorcode": 32602}, "result": {"all": []}})"}}, false},
        {NSDictionary{{"data", "not json"}}, false},
        {NSDictionary{{"data", 5}}, false},
        {NSDictionary{}, false},
        {PlistValue("text"), false},
    };
    for (const Case& c : cases) EXPECT_EQ(!SARTVideoPreviewViewController::handleCallBackData(c.reply).empty(), c.hasResult);

    // This page is never opened. Reading the capabilities needs just a window with a channel
    // model, so the parser can be fed replies without any device.
    auto page = NSNew<SARTVideoPreviewViewController>();
    auto window = NSAlloc<SAVideoView>();
    window->initWithFrame(CGRectMake(0, 0, 100, 60));
    window->setChannelModel(channel(kRelayCamera, 0, "ROROZEDA2", false));
    // ONE_WAY gives 2, BOTH_MODE gives 1, and anything else falls back to 3, including TWO_WAY, a
    // number and a reply that is an array. Pan-tilt needs a real boolean true; the text "yes" does
    // not count. One window serves all rows, so the second row also shows that a missing key
    // clears the true left by the first.
    const std::vector<std::tuple<PlistValue, NSInteger, bool>> infos = {
        {NSDictionary{{"RemoteChatAudioMode", "ONE_WAY"}, {"bPtzSupport", true}}, 2, true},
        {NSDictionary{{"RemoteChatAudioMode", "BOTH_MODE"}}, 1, false},
        {NSDictionary{{"RemoteChatAudioMode", "TWO_WAY"}, {"bPtzSupport", false}}, 3, false},
        {NSDictionary{{"RemoteChatAudioMode", 7}, {"bPtzSupport", "yes"}}, 3, false},
        {PlistValue(PlistValue::array()), 3, false},
    };
    for (const auto& [info, chat, ptz] : infos) {
        page->resolutionSecondInfoDic(info, window);
        EXPECT_EQ(window->supportChatType(), chat);
        EXPECT_EQ(window->isSupportPTZSet(), ptz);
    }
    window->channelModel()->isBelongtoNVR = true;
    page->resolutionSecondInfoDic(NSDictionary{{"bPtzSupport", true}}, window);
    EXPECT_FALSE(window->isSupportPTZSet());
}

TEST_F(SARTVideoPreviewPageTest, SelectingAWindowRetitlesThePage) {
    const auto all = recorderChannels(4);
    open(all.front(), all, 1);
    ASSERT_TRUE(waitForPlaying(4));
    // Four channels fill one page of the split of 4, and the add slot after them makes the second.
    EXPECT_EQ(page->titleView->pageLabel()->text(), "1/2");
    // Window numbers count from 1 and the channel array from 0, so window 3 of the split of 4
    // selects all[2].
    page->changeNavTitleContentChannel(3, 4);
    EXPECT_EQ(page->selectLocalChannel, 3);
    EXPECT_EQ(page->channelModel, all[2]);
    EXPECT_EQ(page->titleView->titleLabel()->text(), all[2]->mName());
    EXPECT_TRUE(page->panelView()->split4Btn()->isSelected());
    // A number beyond the windows changes nothing.
    page->changeNavTitleContentChannel(9, 4);
    EXPECT_EQ(page->selectLocalChannel, 3);
    // The extra page after the last channel: the add slot, no channel controls.
    auto pager = manager()->moreVideoView();
    // Setting the offset moves the pager by one page width but is no drag, so the callback for the
    // end of a swipe, on which the manager turns the page, is delivered by hand.
    pager->setContentOffset(CGPointMake(pager->bounds().size.width, 0));
    manager()->scrollViewDidEndDecelerating(*pager);
    EXPECT_TRUE(waitFor([&] {
        loop->advance(0.1);
        return page->titleView->titleLabel()->text() == L("tvm_real_time_video");
    }, kWait));
    EXPECT_EQ(page->titleView->pageLabel()->text(), "2/2");
    // The add slot has no channel behind it, so whatever acts on a channel must go: the controls,
    // sharing, settings and automatic landscape.
    EXPECT_TRUE(page->controlBox->isHidden());
    EXPECT_TRUE(page->shareBtn()->isHidden() && page->setBtn()->isHidden());
    EXPECT_FALSE(page->autoLand());
    saveScreen("live_add_slot_page.png");
}

TEST_F(SARTVideoPreviewPageTest, TheTwentyChannelPageTurnInTheCallRecord) {
    const auto all = recorderChannels(20);
    open(all.front(), all, 1);
    ASSERT_EQ(manager()->currentWindowNumber, 16);
    ASSERT_TRUE(waitForPlaying(16));
    // The turn waits until the manager takes operations again after the opening. The record is
    // emptied after that, so what it holds later belongs to the page turn.
    waitFor([&] { return manager()->canOperation; }, kWait);
    sdk->clearConnectionRecord();
    auto pager = manager()->moreVideoView();
    pager->setContentOffset(CGPointMake(pager->bounds().size.width, 0));
    manager()->scrollViewDidEndDecelerating(*pager);
    ASSERT_TRUE(waitForPlaying(4));
    const auto record = sdk->connectionRecord();
    // Every window of the first page is let go before the second page's four connect.
    size_t lastDisconnect = 0, firstConnect = record.size();
    int disconnects = 0, connects = 0;
    for (size_t i = 0; i < record.size(); ++i) {
        // rfind with position 0 is a prefix test; the rest of the entry carries the channel and is
        // not needed here.
        if (record[i].rfind("disconnect:", 0) == 0) {
            ++disconnects;
            lastDisconnect = i;
        }
        if (record[i].rfind("deviceConnect:", 0) == 0) {
            ++connects;
            firstConnect = std::min(firstConnect, i);
        }
    }
    // At least 16 disconnects, since letting a channel go more than once does no harm to the
    // order. Connects are exact: 20 channels less the 16 on the first page leave 4, and the first
    // of them is all[16], whose name the title takes.
    EXPECT_GE(disconnects, 16);
    EXPECT_EQ(connects, 4);
    EXPECT_LT(lastDisconnect, firstConnect);
    EXPECT_EQ(page->titleView->titleLabel()->text(), all[16]->mName());
}

TEST_F(SARTVideoPreviewPageTest, LeavingSavesCoversOfPlayingWindowsThenLetsEveryChannelGo) {
    // The cloud numbers streams from 1 and the models' channels from 0, so stream 4 is the window
    // at index 3.
    cloud->setChannelOnline(kSmallRecorder, 4, false);  // the stream of remote channel 3
    std::vector<SAChannelModel::Ptr> all;
    for (int i = 0; i < 4; ++i) all.push_back(channel(kSmallRecorder, i, "ROROZEDA2", true));
    // Covers from earlier visits are deleted first; otherwise an old file would pass for one saved
    // by this leaving, or spoil the check that the failed window saves none.
    for (const auto& model : all) {
        const auto path = SAVideoTool::getScenePathDeviceSn(model->deviceSn, model->channelId, true);
        if (path) std::filesystem::remove(*path);
    }
    open(all.front(), all, 1);
    ASSERT_TRUE(waitForPlaying(3));
    const auto failed = manager()->videosArray[3];
    // The fourth window must have failed before leaving, and not merely be connecting still, for
    // its missing cover to mean something.
    ASSERT_TRUE(waitFor([&] { return failed->videoStatus() == 1 && failed->connectErrorCode() != 0; }, kWait));
    sdk->clearConnectionRecord();
    page->back();
    // The record is read straight after back(), without running the loop, so the disconnects must
    // happen within that call. All 16 player channels are let go in ascending order, although the
    // split had four windows.
    const auto record = sdk->connectionRecord();
    ASSERT_EQ(record.size(), 16u);
    for (int ch = 1; ch <= 16; ++ch) EXPECT_EQ(record[size_t(ch - 1)], "disconnect:" + std::to_string(ch));
    EXPECT_EQ(reloads, 1);
    EXPECT_NE(navigation->topViewController(), page);
    // Covers are written on a background queue. Waiting for it matters most for window 3: the
    // check that its file is absent would succeed at once if it ran before the writing was done.
    NSDispatchWaitForBackgroundWork();
    for (int i = 0; i < 4; ++i) {
        const auto path = SAVideoTool::getScenePathDeviceSn(all[size_t(i)]->deviceSn, all[size_t(i)]->channelId, true);
        ASSERT_TRUE(path);
        EXPECT_TRUE(waitFor([&] { return std::filesystem::exists(*path) == (i != 3); }, 5)) << i;
    }
    cloud->setChannelOnline(kSmallRecorder, 4, true);
}

// Left while its leaving still slides out, a page and its windows go as soon as the next page opens: pages left
// and opened one after another do not pile up.
TEST_F(SARTVideoPreviewPageTest, ALeftPageAndItsWindowsGoWhenTheNextOpens) {
    std::vector<SAChannelModel::Ptr> all;
    for (int i = 0; i < 4; ++i) all.push_back(channel(kSmallRecorder, i, "ROROZEDA2", true));
    open(all.front(), all, 1);
    ASSERT_TRUE(waitForPlaying(4));
    // Weak pointers watch the page and its windows without keeping them alive, and they are taken
    // while the page can still be reached.
    std::weak_ptr<SARTVideoPreviewViewController> left = page;
    std::vector<std::weak_ptr<SAVideoView>> leftWindows(manager()->videosArray.begin(), manager()->videosArray.end());
    page->back();
    // The case is about a page left in mid-transition; if the slide had already ended, the rest
    // would test something easier.
    ASSERT_TRUE(navigation->isTransitioning());
    // The test's own strong reference goes before the next opening, or the old page could not
    // expire whatever the navigation did.
    page.reset();
    open(all.front(), all, 1);
    EXPECT_TRUE(NimbravaTest::eventually(*loop, [&] { return left.expired(); }));
    for (size_t i = 0; i < leftWindows.size(); ++i)
        EXPECT_TRUE(NimbravaTest::eventually(*loop, [&] { return leftWindows[i].expired(); })) << "window " << i + 1;
    EXPECT_TRUE(waitForPlaying(4));
}

// The window's picture on screen, sampled on a grid of its frame.
std::vector<Pixel> windowSamples(const UIWindow::Ptr& screen, const SAVideoView::Ptr& view) {
    // Pending layout is applied first, so that the snapshot and the converted frame describe the
    // same arrangement. At scale 1, a point in the window is a pixel in the bitmap.
    screen->layoutIfNeeded();
    const auto picture = screen->snapshotBitmap(1);
    const CGRect frame = view->convertRectToView(view->bounds(), screen);
    std::vector<Pixel> samples;
    // Rows 1 to 44 and columns 1 to 79 give 3476 samples, all inside the frame because the edges
    // are skipped. In a frame of 320 by 180, the samples lie 4 points apart both ways.
    for (int row = 1; row < 45; ++row)
        for (int column = 1; column < 80; ++column)
            samples.push_back(NimbravaTest::pixelAtPoint(picture, frame.origin.x + frame.size.width * column / 80,
                                                         frame.origin.y + frame.size.height * row / 45));
    return samples;
}

// A camera opened again shows its saved picture only until the first picture of the stream is drawn; then the
// window shows the device's moving picture, its clock running, not the picture kept from the last visit.
TEST_F(SARTVideoPreviewPageTest, AReopenedCameraPlaysLiveOverItsSavedPicture) {
    const auto model = channel(kRelayCamera, 0, "ROROZEDA2", false);
    const auto scene = SAVideoTool::getScenePathDeviceSn(model->deviceSn, model->channelId, true);
    ASSERT_TRUE(scene);
    // With any older picture gone, the file found after leaving must come from this visit.
    std::filesystem::remove(*scene);
    open(model);
    ASSERT_TRUE(waitForPlaying(1));
    page->back();
    NSDispatchWaitForBackgroundWork();
    ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(*scene); }, kWait)) << "leaving saved the picture";
    loop->advance(1);
    // The first page is released before the second opens, so the reopened window can get its
    // picture from the saved file and not from a page still held here.
    page.reset();

    open(channel(kRelayCamera, 0, "ROROZEDA2", false));
    const auto view = page->selectedWindow();
    ASSERT_TRUE(view);
    EXPECT_FALSE(view->sceneImageV()->isHidden()) << "the saved picture while connecting";
    ASSERT_TRUE(waitForPlaying(1));
    EXPECT_TRUE(view->sceneImageV()->isHidden()) << "gone with the first picture";
    // The decoded count is a running total, so progress is measured from a remembered value: five
    // more pictures, then thirty more.
    const auto decoded = [&] { return sdk->decodedCount(view->nLocalChannelNumber()); };
    uint64_t from = decoded();
    ASSERT_TRUE(waitFor([&] { return decoded() >= from + 5; }, kWait));
    loop->runUntilIdle();
    const auto first = windowSamples(window, view);
    // A second and more of the device's clock later.
    from = decoded();
    ASSERT_TRUE(waitFor([&] { return decoded() >= from + 30; }, kWait));
    loop->runUntilIdle();
    const auto later = windowSamples(window, view);
    // The test picture's bars stand still; its clock, line and square move. A picture laid over it never changes.
    size_t changed = 0;
    // The grids are of equal size and order, so samples compare by index. A tolerance of 8 ignores
    // slight differences, and a single changed sample is enough, since most of the test picture
    // stands still.
    for (size_t i = 0; i < first.size(); ++i) changed += !first[i].near(later[i], 8);
    EXPECT_GT(changed, 0u) << "the window's picture moves with the device's";
    saveScreen("live_reopened_camera.png");
}

TEST_F(SARTVideoPreviewPageTest, ReleaseIgnoresWindowsThatDoNotPlay) {
    open(channel(kRelayCamera, 0, "ROROZEDA2", false));
    const auto window = page->selectedWindow();
    // The audio flag is set by hand as a marker: as long as the calls below are ignored, it stays
    // true.
    window->setIsAudioing(true);
    // Positions count from 1. These are below the range, next to the one playing window, or past
    // the sixteenth, and must be turned away without touching the marker or indexing outside the
    // windows.
    for (const int position : {0, -1, 2, 17}) page->releaseRecordAndAudioNlocalChannel(position, false);
    page->releaseRecordAndAudioNlocalChannel(1, false);  // not playing yet
    EXPECT_TRUE(window->isAudioing());
    ASSERT_TRUE(waitForPlaying(1));
    // Sound is switched on in the player first, so that finding it off afterwards shows that the
    // release reached the SDK as well as clearing the window's flag.
    sdk->playerControlSoundChannel(window->nLocalChannelNumber(), true);
    page->releaseRecordAndAudioNlocalChannel(1, false);
    EXPECT_FALSE(window->isAudioing());
    EXPECT_FALSE(sdk->isSoundOn(window->nLocalChannelNumber()));
}

}  // namespace
