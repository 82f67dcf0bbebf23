// The alarm video page against the local cloud service and its simulated devices: the three ways in with
// their exact bodies, a raised alarm that plays from the cloud and from the card, the source table row by row,
// replies of an earlier message dropped, events, positions and back ten seconds, speeds, the controls hiding,
// turning, the background and foreground, and pictures under artifacts/.
#include "AlarmVideoPageTest.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSString.h"
#include "Foundation/NSUserDefaults.h"
#include "PLXMacros/LVCGCommon.h"
#include "cloud/SACloudStorageController.h"
#include "common/alerts/SAAlertView.h"
#include "common/tools/SATimeSliderTools.h"
#include "common/tools/SAUserDefaultsTools.h"
#include "home/SADeviceBaseModel.h"
#include "support/DateTestSupport.h"
#include "support/PhoneSizeWindowTest.h"
#include "support/TextFit.h"

namespace NimbravaTest {
namespace {

// The order counts as well as the content, because request bodies are compared with this list
// element by element.
const std::vector<std::string> kAllSix = {"MOTION_DETECTION", "PD_ALARM",      "REGION_INVASION_ALARM",
                                          "INTELLIGENCE",     "UNKNOWN_ALARM", "COVER_ALARM"};

// Turns a list from a request body into plain strings, so one comparison covers length, order and
// content, and a failure prints both lists.
std::vector<std::string> texts(const PlistValue& list) {
    std::vector<std::string> out;
    for (size_t i = 0; i < list.count(); ++i) out.push_back(list[i].stringValue());
    return out;
}

// The page is opened twice, because the channel's form in the body depends on what the caller
// passed. The text "0" goes out as text, while an empty channel goes out as the number 0. Both the
// cloud state and the list request must carry the same form.
TEST_F(AlarmVideoPageTest, TheDeviceEntryAsksForItsChannelOfTodayAndShowsNoData) {
    const struct {
        std::string channel;
        PlistValue sent;
    } cases[] = {{"0", PlistValue("0")}, {"", PlistValue(NSInteger(0))}};
    for (const auto& c : cases) {
        SCOPED_TRACE("channel \"" + c.channel + "\"");
        // Each round counts requests from zero, so exactly one state and one list request belong
        // to this opening.
        cloud->reset();
        openDevice(kGarden, c.channel, "Garden camera");
        settle();
        EXPECT_EQ(page->title(), "Garden camera");
        const auto state = bodiesTo(kCloudState);
        ASSERT_EQ(state.size(), 1u);
        EXPECT_EQ(state[0]["deviceSn"].stringValue(), kGarden);
        EXPECT_EQ(state[0]["channelId"], c.sent);
        const auto lists = bodiesTo(kAlarmList);
        ASSERT_EQ(lists.size(), 1u) << "the list comes after the cloud state";
        EXPECT_EQ(texts(lists[0]["alarmCategories"]), kAllSix);
        EXPECT_EQ(lists[0]["pageSize"].integerValue(), 10);
        EXPECT_EQ(lists[0]["alarmDate"].stringValue(), LVDate::lv_getDateStringWithDate(NSDate::date(), "yyyy-MM-dd"));
        EXPECT_EQ(lists[0]["devices"][0]["deviceSn"].stringValue(), kGarden);
        EXPECT_EQ(lists[0]["devices"][0]["channelId"], c.sent);
        // Without a message to position on, the list starts at the top of the day, so neither kind
        // of start is sent.
        EXPECT_FALSE(lists[0].dictionaryValue().count("pageStartId"));
        EXPECT_FALSE(lists[0].dictionaryValue().count("pageStartAlarmUuid"));
        const auto masks = bodiesTo(kDateMask);
        ASSERT_FALSE(masks.empty());
        EXPECT_EQ(masks[0]["deviceSn"].stringValue(), kGarden);
        // The calendar's request differs from the list's. Its category is the single text ALL
        // instead of a list, its month has no separator, and it covers the whole device with no
        // channel.
        EXPECT_EQ(masks[0]["alarmCategories"].stringValue(), "ALL");
        EXPECT_EQ(masks[0]["yearMonth"].stringValue(), LVDate::lv_getDateStringWithDate(NSDate::date(), "yyyyMM"));
        EXPECT_FALSE(masks[0].dictionaryValue().count("channelId"));
        EXPECT_FALSE(page->msgModel()) << "no message of the day: nothing opens";
        EXPECT_EQ(statusText(), L("msg_video_nodata"));
        EXPECT_EQ(page->dateHeaderView()->countBtn()->titleForState(UIControlStateNormal),
                  NSString::stringWithFormat(L("msg_record_none"), L("tvm_today")));
        navigation->popViewControllerAnimated(false);
        // The fixture's reference goes too, so the next round starts with a new page that carries
        // nothing over from this one.
        page.reset();
        loop->advance(1);
    }
}

// Follows one alarm from its message to a playing clip. The list is positioned by the alarm's
// UUID, the clip is asked by the same UUID, and the cloud's answer leads to one cloud connection
// without the card being asked.
TEST_F(AlarmVideoPageTest, ARaisedAlarmOfTheCardPlaysFromTheCloudAndASecondPushReloads) {
    const auto first = raise(kGarden);
    openMessage(first);
    ASSERT_TRUE(waitForStatus(3)) << statusText();
    settle();
    const auto lists = bodiesTo(kAlarmList);
    ASSERT_GE(lists.size(), 1u);
    EXPECT_EQ(lists[0]["pageStartAlarmUuid"].stringValue(), first->alarmUuid);
    EXPECT_FALSE(lists[0].dictionaryValue().count("pageStartId")) << "not while positioning";
    // The first ten characters of the alarm time are its day, so the page lists the day of the
    // alarm and not simply today.
    EXPECT_EQ(lists[0]["alarmDate"].stringValue(), first->alarmTime.substr(0, 10));
    // A pushed message carries no category: every type is asked and "All" is selected.
    EXPECT_EQ(texts(lists[0]["alarmCategories"]).size(), 6u);
    EXPECT_EQ(page->selectIndex, 0);
    const auto clips = bodiesTo(kCloudClip);
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(clips[0]["alarmUuid"].stringValue(), first->alarmUuid);
    EXPECT_EQ(clips[0]["channelId"].integerValue(), 0);
    // The source is 1 for the cloud, 2 for the card and 0 when nothing could be played.
    EXPECT_EQ(page->videoSource, 1);
    EXPECT_EQ(recorded("CloudDeviceConnect"), 1u);
    EXPECT_EQ(sentTo(kCardClip), 0u);
    ASSERT_EQ(page->dataSource().size(), 1u);
    EXPECT_EQ(page->msgModel()->alarmUuid, first->alarmUuid);
    EXPECT_EQ(page->centerView()->currentState(), 0);
    // Opening it marked it read; leaving will tell the message pages.
    ASSERT_TRUE(waitFor([&] { return page->isHandle; }, 20));
    EXPECT_GE(bodiesTo(kReadMark).size(), 1u);
    savePicture("alarm-video-playing.png");

    // A second push while the page shows: the pushed alarm's list and clip.
    const auto second = raise(kGarden);
    cloud->reset();
    // receivePushMessage takes no argument and works from the model the page holds, so the model
    // has to be set first.
    page->setMsgModel(second);
    page->receivePushMessage();
    // The first clip is still playing, so waiting for status 3 alone would succeed at once. The
    // wait for the new alarm and its clip request makes sure the status checked next is not the
    // old one.
    ASSERT_TRUE(waitFor([&] { return page->msgModel()->alarmUuid == second->alarmUuid && sentTo(kCloudClip) == 1; }, 20));
    ASSERT_TRUE(waitForStatus(3));
    EXPECT_EQ(bodiesTo(kAlarmList)[0]["pageStartAlarmUuid"].stringValue(), second->alarmUuid);
    EXPECT_EQ(page->dataSource().size(), 2u);
    // The list runs from newest to oldest, which puts the second alarm in front.
    EXPECT_EQ(page->dataSource().front()->alarmUuid, second->alarmUuid);
}

// The cloud is asked first even here. Its refusal sends the page on to the card, so each source
// gets exactly one request and the connection is made by the card's call.
TEST_F(AlarmVideoPageTest, AChannelWithoutCloudStoragePlaysFromTheCard) {
    const auto alarm = raise(kOffice);
    openMessage(alarm);
    ASSERT_TRUE(waitForStatus(3)) << statusText();
    EXPECT_EQ(sentTo(kCloudClip), 1u);
    EXPECT_EQ(sentTo(kCardClip), 1u) << "3026: only the card holds it";
    EXPECT_EQ(page->videoSource, 2);
    EXPECT_EQ(recorded("playerBackDeviceInfo"), 1u);
    // The connect text as the service wrote it: no escaped slashes, nothing left out.
    EXPECT_EQ(page->currentP2pJsoninfo.find("\\/"), std::string::npos);
    EXPECT_NE(page->currentP2pJsoninfo.find("\"sn\""), std::string::npos);
}

// The cloud path's answer, then the card's where asked: what the window and the page show.
TEST_F(AlarmVideoPageTest, TheSourceTableRowByRow) {
    const struct {
        const char* what;
        // An empty optional leaves that path to the service's own answer. The card rows force 3026
        // on the cloud path, since that code is what makes the page go on to the card.
        std::optional<ForcedReply> cloudReply, cardReply;
        // The flag matters for 3049. The owner of the device is shown the cloud tips, while a
        // sub-account gets the plain no-data text.
        bool subAccount;
        std::string status;  // the window's text; empty under the tips
        bool tips;
        bool askedCard;
    } cases[] = {
        {"cloud 3049", ForcedReply{kCloudClip, 3049}, std::nullopt, false, "", true, false},
        {"cloud 3049, a sub-account", ForcedReply{kCloudClip, 3049}, std::nullopt, true, "msg_video_nodata", false, false},
        {"cloud 1002", ForcedReply{kCloudClip, 1002}, std::nullopt, false, "msg_video_nodata", false, false},
        {"cloud unreachable", ForcedReply{.path = kCloudClip, .drop = true}, std::nullopt, false, "failPlay", false, false},
        {"card 3024", ForcedReply{kCloudClip, 3026}, ForcedReply{kCardClip, 3024}, false, "", true, true},
        {"card 3049", ForcedReply{kCloudClip, 3026}, ForcedReply{kCardClip, 3049}, false, "", true, true},
        {"card 1005", ForcedReply{kCloudClip, 3026}, ForcedReply{kCardClip, 1005}, false, "msg_video_nodata", false, true},
        {"card unreachable", ForcedReply{kCloudClip, 3026}, ForcedReply{.path = kCardClip, .drop = true}, false, "failPlay",
         false, true},
    };
    const auto alarm = raise(kOffice);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cloud->reset();
        // The page learns that it runs under a sub-account from code 3007 on the cloud state
        // request, which it sends before the list.
        if (c.subAccount) cloud->force({.path = kCloudState, .code = 3007});
        if (c.cloudReply) cloud->force(*c.cloudReply);
        if (c.cardReply) cloud->force(*c.cardReply);
        // Each row gets a new message with only the fields that identify the alarm, so nothing an
        // earlier page wrote to its model can affect this one.
        auto message = NSNew<SAMessageModel>();
        message->deviceSn = alarm->deviceSn;
        message->channelId = alarm->channelId;
        message->alarmUuid = alarm->alarmUuid;
        message->alarmTime = alarm->alarmTime;
        openMessage(message);
        settle();
        // The card is asked only after the cloud has answered, so one cloud request is not enough
        // to wait for. Idle clients mean that a following card request has been answered as well.
        ASSERT_TRUE(waitFor([&] { return sentTo(kCloudClip) == 1 && NimbravaTest::serviceClientsIdle(); }, 20));
        settle();
        EXPECT_EQ(page->isSubAccount, c.subAccount);
        EXPECT_EQ(statusText(), c.status.empty() ? "" : L(c.status.c_str()));
        // The tips and the status text exclude each other in every row. For "card 3024", the
        // cloud's 3026 leads to the card, the card's 3024 brings up the tips, and the text stays
        // empty.
        EXPECT_EQ(tipsShown(), c.tips);
        EXPECT_EQ(sentTo(kCardClip), c.askedCard ? 1u : 0u);
        // Whatever failed, the page must end at rest, with no source chosen, the window out of its
        // connecting state and the control bar showing paused.
        EXPECT_EQ(page->videoSource, 0);
        EXPECT_EQ(page->videoView()->videoStatus(), 0) << "never left connecting";
        EXPECT_EQ(page->centerView()->currentState(), 1);
        if (c.tips && std::string(c.what) == "cloud 3049") savePicture("alarm-video-cloud-tips.png");
        navigation->popViewControllerAnimated(false);
        page.reset();
        loop->advance(1);
    }
}

TEST_F(AlarmVideoPageTest, NeitherSourceHoldsTheClipAndTheTipsOpenTheCloudPage) {
    const auto alarm = raise(kOffice, 3);
    const long long at = std::time(nullptr);
    // Recordings are removed from two minutes before to two minutes after the present. The alarm
    // was raised just now, so its clip lies inside that range and the card has nothing to offer.
    cloud->changeRecordings({kOffice, 3, "remove", at - 120, at + 120});
    openMessage(alarm);
    settle();
    ASSERT_TRUE(waitFor([&] { return sentTo(kCloudClip) >= 1 && NimbravaTest::serviceClientsIdle(); }, 20));
    settle();
    EXPECT_EQ(statusText(), "") << "the tips instead of the no-data text";
    ASSERT_TRUE(tipsShown());
    savePicture("alarm-video-no-data.png");
    page->cloudTipsView()->tapButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    auto cloudPage = std::dynamic_pointer_cast<SACloudStorageController>(navigation->topViewController());
    ASSERT_TRUE(cloudPage);
    // The tips must hand over the alarm's own device and channel. Channel 3 is used so that a
    // default of 0 would be noticed.
    EXPECT_EQ(cloudPage->channelModel()->deviceSn, kOffice);
    EXPECT_EQ(cloudPage->channelModel()->channelId, "3");
    navigation->popViewControllerAnimated(false);
}

// Two clip requests are in flight at once and the one sent first is held back. The page must judge
// an answer by the message it belongs to, not by its arrival.
TEST_F(AlarmVideoPageTest, AReplyOfAnEarlierMessageIsDropped) {
    const auto older = raise(kGarden);
    const auto newer = raise(kGarden);
    openMessage(newer);
    ASSERT_TRUE(waitForStatus(3));
    settle();
    ASSERT_EQ(page->dataSource().size(), 2u);
    // The newer one's clip is asked again, slowly; the older row is tapped before the answer comes.
    cloud->reset();
    // The newer clip has connected once already. With the record cleared, the single connection
    // counted at the end can only be the older clip's.
    sdk->clearConnectionRecord();
    cloud->force({.path = kCloudClip, .delayMs = 1500});
    page->resetConnectPlayBackVideo();
    // Row 1 is the older alarm, as the newest is listed first. The tap falls within the 1.5
    // seconds for which the first answer is held back.
    page->didSelectRowAtIndexPath(*page->tableview(), NSIndexPath::indexPathForRow(1, 0));
    // Idle clients show that the delayed answer has arrived too. Checking sooner would pass
    // without the late reply ever having been handled.
    ASSERT_TRUE(waitFor([&] { return sentTo(kCloudClip) == 2 && NimbravaTest::serviceClientsIdle(); }, 20));
    ASSERT_TRUE(waitForStatus(3));
    settle();
    EXPECT_EQ(page->msgModel()->alarmUuid, older->alarmUuid);
    EXPECT_EQ(recorded("CloudDeviceConnect"), 1u) << "the late answer of the newer message connected nothing";
}

// The rows are one sequence, not separate cases, because each event acts on the state left by the
// one before. Event 9 stands between the stopping events to bring the page back to playing, so
// that 6, 8 and 5 have something to stop.
TEST_F(AlarmVideoPageTest, EventsAndTheirStates) {
    openDevice(kGarden, "0", "Garden camera");
    settle();
    const struct {
        int event;
        int status;
        std::string text;  // empty: unchanged
        bool paused;
        NSInteger bar;     // the control bar's state afterwards
    } cases[] = {
        {7, 0, "", false, 1},
        {1, 2, "", false, 1},
        {2, 0, "", true, 1},
        {9, 3, "", false, 0},
        {6, 0, "msg_video_connect_state2", true, 1},
        {9, 3, "", false, 0},
        {8, 0, "msg_video_connect_state2", true, 1},
        {9, 3, "", false, 0},
        {5, 0, "msg_video_connect_state3", true, 1},
    };
    page->calculateVideoTimeWithMsgModel(nullptr, true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.event);
        page->handleVideoEvent(c.event, PlistValue(NSInteger(1013)));
        EXPECT_EQ(page->videoView()->videoStatus(), c.status);
        if (!c.text.empty()) {
            EXPECT_EQ(statusText(), L(c.text.c_str()));
        }
        // The play button counts as selected while playback is paused. In this table it goes
        // together with status 0 and bar state 1, but those two also occur before anything has
        // played, with the button unselected.
        EXPECT_EQ(page->videoPanlView()->controlView()->playBtn()->isSelected(), c.paused);
        EXPECT_EQ(page->centerView()->currentState(), c.bar);
    }
    // The last row was event 5, after which the elapsed time is set to the full length.
    EXPECT_EQ(page->videoPanlView()->curtimeLab()->text(), page->videoPanlView()->toltimeLab()->text()) << "the end";
    // 6 while idle changes nothing.
    page->videoView()->showSingleLabel("kept");
    page->handleVideoEvent(6, PlistValue());
    EXPECT_EQ(statusText(), "kept");
}

// Playback positions arrive as absolute times and are shown as seconds from the clip's start,
// which lies five seconds before the alarm. Going back ten seconds works from the last reported
// time, or from the start if none has come.
TEST_F(AlarmVideoPageTest, PositionsAndBackTenSeconds) {
    const auto alarm = raise(kGarden, 0, "MOTION_DETECTION", 60);
    openMessage(alarm);
    ASSERT_TRUE(waitForStatus(3));
    settle();
    const auto start = SATimeSliderTools::dateformString(page->msgModel()->alarmTime)->dateByAddingTimeInterval(-5);
    const std::string startText = LVDate::lv_getDateStringWithDate(start, "yyyy-MM-dd'T'HH:mm:ssXXX");
    // Builds a report as the device would send it, with milliseconds and a zone offset. For
    // example, 25 seconds past the start must read 00:00:25 and set the slider to 25.
    const auto report = [&](double seconds) {
        return LVDate::lv_getDateStringWithDate(start.dateByAddingTimeInterval(seconds), "yyyy-MM-dd'T'HH:mm:ss.SSSZ");
    };
    // Before any report of this clip: its start.
    EXPECT_EQ(page->backTenTarget(), startText);
    page->handlePosition(report(25));
    EXPECT_EQ(page->backTenTarget(), page->currentTimeString);
    EXPECT_EQ(page->videoPanlView()->curtimeLab()->text(), "00:00:25");
    EXPECT_FLOAT_EQ(page->videoPanlView()->slider()->value(), 25);
    // A report names its own offset: the elapsed time is the same on a phone in any zone.
    for (const char* zone : {"Asia/Shanghai", "America/Los_Angeles", "Asia/Kolkata"}) {
        SCOPED_TRACE(zone);
        DateTest::ScopedDefaultTimeZone phone{zone};
        // The start is worked out again inside the scope, so that it and the report are both made
        // under the zone being tried. The three zones cover offsets ahead of and behind UTC and
        // one with a half hour.
        const auto begin = SATimeSliderTools::dateformString(page->msgModel()->alarmTime)->dateByAddingTimeInterval(-5);
        page->handlePosition(
            LVDate::lv_getDateStringWithDate(begin.dateByAddingTimeInterval(40), "yyyy-MM-dd'T'HH:mm:ss.SSSZ"));
        EXPECT_EQ(page->videoPanlView()->curtimeLab()->text(), "00:00:40");
        EXPECT_FLOAT_EQ(page->videoPanlView()->slider()->value(), 40);
    }
    // At another speed back ten is refused.
    page->videoPanlView()->controlView()->rateLab()->setText("2x");
    page->saClickVideoPanlWithAction(7, false);
    EXPECT_EQ(hudText(), L("tvm_speed_no_use"));
}

TEST_F(AlarmVideoPageTest, TheSpeedTable) {
    const char* labels[] = {"8x", "4x", "2x", "1x", "1/2x", "1/4x", "1/8x"};
    for (int i = 0; i < 7; ++i) {
        // The code is 3 minus the index: index 0 gives 3 for 8x, index 3 gives 0 for normal speed,
        // and index 6 gives -3 for 1/8x.
        EXPECT_EQ(SAMessageVideoViewController::speedCodeOfIndex(i), 3 - i);
        EXPECT_STREQ(SAMessageVideoViewController::speedLabelOfIndex(i), labels[i]);
    }
    // A clip wholly recorded a minute ago, so a fast playback does not catch up with its recording.
    const auto alarm = raise(kGarden, 0, "MOTION_DETECTION", 30, 60);
    openMessage(alarm);
    ASSERT_TRUE(waitForStatus(3));
    settle();
    page->setSpeedIndex(1);
    ASSERT_TRUE(waitFor([&] { return page->videoPanlView()->controlView()->rateLab()->text() == "4x"; }, 10));
    // At 4x the device sends one key frame a recorded second, four a real second: the reports, a real second
    // apart, move the elapsed time by some four seconds, in whole seconds.
    std::vector<float> seen;
    // Collects the slider's value each time it changes, starting with the present one, so four
    // entries mean three steps. A timeout is not checked here but by the size assertion that
    // follows.
    waitFor([&] {
        const float value = page->videoPanlView()->slider()->value();
        if (seen.empty() || value != seen.back()) seen.push_back(value);
        return seen.size() >= 4;
    }, 15);
    ASSERT_GE(seen.size(), 4u);
    // Only the last step is measured, since the earlier ones may still include the change of
    // speed. At 4x it should be about 4, as from 12 to 16, and normal speed would give about 1.
    // The limit of 2.5 separates the two and leaves room for uneven reports.
    EXPECT_GE(seen[3] - seen[2], 2.5f) << seen[2] << " then " << seen[3];
    EXPECT_EQ(seen[3], std::floor(seen[3])) << "a key frame's whole second";
    // The gray state is driven by hand here. False disables the back button on both the panel and
    // the control bar.
    page->speedChangeGrayState(false);
    EXPECT_FALSE(page->videoPanlView()->controlView()->pre15Btn()->isEnabled());
    EXPECT_FALSE(page->centerView()->getControlBtnWithTag(0)->isEnabled());
    page->setSpeedIndex(3);
    ASSERT_TRUE(waitFor([&] { return page->videoPanlView()->controlView()->rateLab()->text() == "1x"; }, 10));
    page->speedChangeGrayState(true);
    EXPECT_TRUE(page->videoPanlView()->controlView()->pre15Btn()->isEnabled());
}

// The checks sit on both sides of the three-second limit: still shown at 2.9 seconds, gone at 3.3.
// Both the flag and the panel's opacity are read, as they have to change together.
TEST_F(AlarmVideoPageTest, TheControlsHideThreeSecondsAfterEachShowing) {
    openDevice(kGarden, "0", "Garden camera");
    settle();
    page->as_delayControlView(3, true);
    loop->advance(2.9);
    EXPECT_TRUE(page->isShowPanel);
    EXPECT_EQ(page->videoPanlView()->alpha(), 1);
    loop->advance(0.4);
    EXPECT_FALSE(page->isShowPanel);
    EXPECT_EQ(page->videoPanlView()->alpha(), 0);
    // A tap shows them; another showing two seconds later restarts the period.
    page->videoTapped();
    EXPECT_TRUE(page->isShowPanel);
    loop->advance(2);
    // This must cancel the timer started by the tap. If that one still ran, the controls would be
    // gone two seconds from now.
    page->as_delayControlView(3, true);
    loop->advance(2);
    EXPECT_TRUE(page->isShowPanel) << "4 s after the first showing, 2 s after the second";
    // 3.3 seconds after the second showing, its own period has run out.
    loop->advance(1.3);
    EXPECT_FALSE(page->isShowPanel);
    // The controls are hidden at this point, so the first tap shows them and the second hides them
    // again.
    page->videoTapped();
    page->videoTapped();
    EXPECT_FALSE(page->isShowPanel) << "a tap while shown hides them at once";
}

TEST_F(AlarmVideoPageTest, TurningClosesTheCalendarAndLeavingResetsGYLand) {
    for (const bool notch : {false, true}) {
        SCOPED_TRACE(notch ? "notched" : "not notched");
        // Each round starts from the default screen, so the size and insets of a notched phone
        // apply only where they are set.
        UIScreen::mainScreen()->resetToDefaults();
        if (notch) {
            UIScreen::mainScreen()->setPortraitSize(CGSizeMake(375, 812));
            UIScreen::mainScreen()->setPortraitSafeAreaInsets(UIEdgeInsetsMake(44, 0, 34, 0));
        }
        openDevice(kGarden, "0", "Garden camera");
        settle();
        page->calendarView()->show();
        ASSERT_TRUE(page->calendarView()->isShow());
        // An assertion rather than an expectation, because every check below depends on the screen
        // having turned.
        ASSERT_TRUE(UIWindowScene::rotateInterfaceIfAllowed(UIInterfaceOrientationLandscapeRight));
        window->layoutIfNeeded();
        EXPECT_TRUE(page->isLandscape());
        EXPECT_FALSE(page->calendarView()->isShow());
        EXPECT_TRUE(NSUserDefaults::standardUserDefaults()->boolForKey("GYLand"));
        const CGSize screen = UIScreen::mainScreen()->bounds().size;
        // In this block L is the longer side of the screen, not the text lookup called as L(...)
        // elsewhere. Taking the larger of the two sides makes it independent of how the bounds are
        // reported after turning.
        const CGFloat L = std::max(screen.width, screen.height);
        EXPECT_EQ(page->videoView()->frame().origin.x, notch ? 44 : 0);
        // The 44-point inset is kept free on both sides. On the 812-point screen the video starts
        // at 44 and is 812 - 88 = 724 wide, while without a notch it fills the whole width.
        EXPECT_EQ(page->videoView()->frame().size.width, notch ? L - 88 : L);
        EXPECT_EQ(page->lanLeftView()->frame().origin.x, lvAdaptedWidth(notch ? 50 : 15));
        EXPECT_FALSE(page->lanLeftView()->isHidden());
        EXPECT_TRUE(page->videoPanlView()->soundBtn()->isHidden());
        if (!notch) savePicture("alarm-video-landscape.png");
        // Left while turned: the other pages do not read it as still turned.
        navigation->popViewControllerAnimated(false);
        loop->advance(1);
        // Checked before the screen is turned back, since turning back could clear the flag as
        // well and hide a page that forgot to do so on leaving.
        EXPECT_FALSE(NSUserDefaults::standardUserDefaults()->boolForKey("GYLand"));
        UIWindowScene::rotateInterfaceIfAllowed(UIInterfaceOrientationPortrait);
        page.reset();
        loop->advance(1);
    }
}

// Going to the background stops the playback but keeps the clip's address, so coming back needs a
// new connection and no new question to the service.
TEST_F(AlarmVideoPageTest, TheForegroundReplaysWithoutARequest) {
    const auto alarm = raise(kGarden);
    openMessage(alarm);
    ASSERT_TRUE(waitForStatus(3));
    settle();
    // Both records are emptied once the clip plays, so the counts at the end belong to the replay
    // alone.
    cloud->reset();
    sdk->clearConnectionRecord();
    NSNotificationCenter::defaultCenter()->postNotificationName("didEnterBackGround", nullptr);
    // Status 5 marks playback stopped by the background. Seeing it here also proves that the later
    // wait for 3 is not met by the first playback.
    EXPECT_EQ(page->videoView()->videoStatus(), 5);
    NSNotificationCenter::defaultCenter()->postNotificationName("WillEnterForeground", nullptr);
    ASSERT_TRUE(waitForStatus(3));
    settle();
    EXPECT_EQ(recorded("CloudDeviceConnect"), 1u);
    EXPECT_EQ(sentTo(kCloudClip), 0u) << "replayed from the address it held";
    EXPECT_EQ(sentTo(kAlarmList), 0u);
}

// The warning depends on two things, the network status set here and a per-day mark in the user
// defaults. Once the alert has been shown and answered, the mark keeps the second check silent
// although the status is unchanged.
TEST_F(AlarmVideoPageTest, TheMobileDataWarningOnceADay) {
    SARequestManager::sharedManager()->setStatus(1);
    openDevice(kGarden, "0", "Garden camera");
    settle();
    const auto shown = [&] { return window->viewWithTag(SAAlertView::alertTag) != nullptr; };
    page->chenNetworkState();
    ASSERT_TRUE(waitFor(shown, 5));
    auto alert = std::dynamic_pointer_cast<SAAlertView>(window->viewWithTag(SAAlertView::alertTag));
    UIEventInjector::advance(0.3);
    // Button 0 is the alert's pause. The tap comes after a short advance that gives the alert time
    // to appear.
    input->tap(alert->contentView()->viewWithTag(SAAlertView::firstButtonTag + 0));
    loop->advance(1);
    EXPECT_FALSE(shown());
    EXPECT_TRUE(page->videoPanlView()->controlView()->playBtn()->isSelected()) << "pause pauses";
    EXPECT_TRUE(SAUserDefaultsTools::mobileNetworkTodayIsShow());
    page->chenNetworkState();
    // The loop runs on for a second before looking, so a late alert would still be caught.
    loop->advance(1);
    EXPECT_FALSE(shown()) << "not twice a day";
}

// ---- Texts on the narrow, the common and the wide phone ----

using AlarmVideoPageTextFitTest = TextsOnPhoneSizes<AlarmVideoPageTest>;

// Checks the page's two main looks at each phone width, first with a clip and its controls, then
// with the no-data texts. One test covers both, so the alarm raised for the first half has to be
// cleared before the second.
TEST_P(AlarmVideoPageTextFitTest, AClipPlayingAndADayWithout) {
    openMessage(raise(kGarden));
    ASSERT_TRUE(waitForStatus(3)) << statusText();
    settle();
    expectReadable("an alarm clip playing");
    // The playing page is closed before the alarms are cleared, so the second half opens a new
    // page that has never held a message.
    navigation->popViewControllerAnimated(false);
    page.reset();
    loop->advance(1);
    Answers cleared;
    // The clearing is answered asynchronously. Opening the page before the answer could still list
    // the old alarm.
    SAMessageRequest::clearMsgWarnWithParame({}, cleared.success(), cleared.fail());
    ASSERT_TRUE(waitFor([&] { return cleared.answered() == 1; }, 20));
    openDevice(kGarden, "0", "Garden camera");
    settle();
    expectReadable("a day without alarms");
}

// A parameterised test runs only once it is instantiated. This line creates one run for each phone
// size and names it after that size.
INSTANTIATE_TEST_SUITE_P(Widths, AlarmVideoPageTextFitTest, phoneSizes(), phoneSizeName);

}  // namespace
}  // namespace NimbravaTest
