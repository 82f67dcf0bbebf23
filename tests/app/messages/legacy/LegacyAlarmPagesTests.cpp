// The per-device alarm list of first- and second-generation devices and their clip page against the local cloud
// service and its simulated devices: paging, pictures fetched from the device and cached, connect-info failures,
// playing, gates, seeking, downloads into the album and what is left behind, pictures under artifacts/.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>

#include "Foundation/NSDispatch.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSNotificationCenter.h"
#include "common/alerts/QZCAlertHelper.h"
#include "common/hud/STProgressHUD.h"
#include "Foundation/NSUserDefaults.h"
#include "MJRefresh/UIScrollView+MJRefresh.h"
#include "Photos/PHPhotoLibrary.h"
#include "app/messages/video/AlarmVideoPageTest.h"
#include "common/tools/SAVideoTool.h"
#include "messages/legacy/QZCSecondAlarmVideoViewController.h"
#include "messages/legacy/QZCSecondAlarmViewController.h"
#include "messages/legacy/QZCSecondAlarmCell.h"
#include "messages/list/SAMessageWarnItemCell.h"
#include "network/SAPushToken.h"
#include "support/Pixels.h"
#include "tools/localcloud/CloudClient.h"

namespace NimbravaTest {
namespace {

// Drives the legacy list, clip page and picture preview from end to end: alarms are raised on the
// local cloud, pages are pushed onto the navigation, and the loop runs until a request, transfer
// or player state shows up. Results are read from page state, from the bodies the service received
// and from the SDK calls recorded by name. LegacyAlarmTest keeps the open pages in list and clip,
// and AlarmPreviewTest adds the warn list. Faults and forced replies must be in place before the
// step that meets them. Teardown closes the pages and requires that they are freed.
const std::string kFirstCamera = "NBV100000001";   // "REDERIRE1"
const std::string kSecondRecorder = "NBV200000002";  // "ROROZEDA2", four channels
// The number of requests to this path tells whether a page fetched connect info itself or reused
// what it had.
const std::string kConnect = "/v1/udms/device/media/get_qmv_realtime_url";

// Holds the helpers that raise alarms, open the two pages and wait on them. A page a test reaches
// through the UI should be stored in list or clip, since teardown closes and checks just those
// two.
class LegacyAlarmTest : public AlarmVideoPageTest {
protected:
    void SetUp() override {
        AlarmVideoPageTest::SetUp();
        // The setting is static and outlives a test, so it is granted anew here; the denied-album
        // case relies on that.
        PHPhotoLibrary::setAuthorizationStatusForTesting(PHAuthorizationStatusAuthorized);
    }
    // The clip lies above the list, so it leaves first. back() is called on a page only while that
    // page is on top, as a test may already have left it.
    void TearDown() override {
        if (clip && navigation->topViewController() == clip) clip->back();
        if (list && navigation->topViewController() == list) list->back();
        loop->advance(1);
        // Weak pointers are taken before the strong ones are dropped, to show later whether
        // something else still holds a page.
        std::weak_ptr<QZCSecondAlarmViewController> leftList = list;
        std::weak_ptr<QZCSecondAlarmVideoViewController> leftClip = clip;
        list.reset();
        clip.reset();
        loop->advance(3);
        // gtest runs TearDown even after a fatal assertion, so the endpoint and the camera's
        // faults are put back here and not just at the end of the tests that change them.
        sdk->setDeviceEndpoint("127.0.0.1", cloud->devicePort());
        cloud->setDeviceFaults(kFirstCamera, {});
        AlarmVideoPageTest::TearDown();
        // Checked after the base teardown, so that references it lets go of no longer count
        // against the pages.
        EXPECT_TRUE(NimbravaTest::eventually(*loop, [&] { return leftList.expired() && leftClip.expired(); })) << "nothing keeps a left page";
    }
    // The channel name is left unset, which is what brings out the title made of serial and
    // channel number. The model holds the channel as text although the service is asked with an
    // integer.
    static SADeviceBaseModel::Ptr channelOf(const std::string& serial, int channel, bool recorder) {
        auto model = std::make_shared<SADeviceBaseModel>();
        model->deviceSn = serial;
        model->channelId = std::to_string(channel);
        model->accessProtocol = recorder ? "ROROZEDA2" : "REDERIRE1";
        model->isBelongtoNVR = recorder;
        model->deviceName = recorder ? "Warehouse NVR" : "Front door";
        return model;
    }
    void raiseOn(const std::string& serial, int channel, int count, const std::string& category = "MOTION_DETECTION") {
        for (int i = 0; i < count; ++i) cloud->raiseAlarm({serial, channel, category, {}, 20, {}});
    }
    // ASSERT needs a void function and ends this helper alone, not the calling test. Callers
    // therefore check rows() themselves before indexing into the records.
    void openList(const SADeviceBaseModel::Ptr& channel) {
        list = NSNew<QZCSecondAlarmViewController>();
        list->setDeviceModel(channel);
        navigation->pushViewController(list, false);
        window->layoutIfNeeded();
        ASSERT_TRUE(waitFor([&] { return sentTo(kAlarmList) >= 1; }, 20));
        settle();
    }
    // Records are grouped by day, and alarms raised around midnight can fall into two groups, so
    // the groups are summed.
    size_t rows() const {
        size_t count = 0;
        for (const auto& day : list->allSourceAlarmArr()) count += day.size();
        return count;
    }
    // Takes section before row, the reverse of indexPathForRow.
    void tap(NSInteger section, NSInteger row) {
        list->didSelectRowAtIndexPath(*list->tableView(), NSIndexPath::indexPathForRow(row, section));
        loop->runUntilIdle();
    }
    // Uses the same path function as the message list's cell, with this model's own time, uuid and
    // serial, so both name the same cached file.
    std::string cachePath(const QZCAlarmModel::Ptr& model) const {
        return SAMessageWarnItemCell::getRandomPicLocalPath(model->atss, model->aguid, model->dguid);
    }
    // The picture the open alert shows, nothing without an alert.
    UIImage::Ptr alertPicture() const {
        if (!list->alertview()) return nullptr;
        return list->alertImageView() ? list->alertImageView()->image() : nullptr;
    }
    // The fields are set before the push so that they are there when the page's view loads. An
    // empty connect makes the page request the connect info itself; a filled one is used as it is.
    void openClip(const std::string& file, const std::string& connect, const std::string& time, int channel = 0,
                  const std::string& serial = kFirstCamera) {
        clip = NSNew<QZCSecondAlarmVideoViewController>();
        clip->deviceSn = serial;
        clip->fileName = file;
        clip->channelId = channel;
        clip->alarmTime = time;
        clip->jsonString = connect;
        navigation->pushViewController(clip, false);
        window->layoutIfNeeded();
        loop->runUntilIdle();
    }
    // Status 3 is the playing state these tests wait for; a failed playback shows 1 instead. The
    // limit is in seconds.
    bool clipPlays(double limit = 30) {
        return waitFor([&] { return clip->currentVideoView()->videoStatus() == 3; }, limit);
    }
    // The newest alarm of the channel as the list gives it.
    PlistValue newest(const std::string& serial, int channel) {
        // The list comes newest first, so a page of one record is enough. The caller must have
        // raised an alarm on the channel before.
        Answers answers;
        SAMessageRequest::getMsgWarnListWithParame(
            {{"pageSize", 1}, {"devices", NSArray{NSDictionary{{"deviceSn", serial}, {"channelId", channel}}}}},
            answers.success(), answers.fail());
        EXPECT_TRUE(waitFor([&] { return answers.answered() == 1; }, 20));
        return answers.reply["data"]["items"][0];
    }

    // A documents folder of each test's own: alarms of one second name the same download.
    ScopedTemporaryHome home;
    QZCSecondAlarmViewController::Ptr list;
    QZCSecondAlarmVideoViewController::Ptr clip;
};

TEST_F(LegacyAlarmTest, PagesOfTwentyStartAfterTheLastRecordSent) {
    // One more than a page holds, so that the second page consists of a single record.
    raiseOn(kFirstCamera, 0, 21);
    openList(channelOf(kFirstCamera, 0, false));
    EXPECT_EQ(list->title(), kFirstCamera + "_1") << "no channel name: serial_(channel + 1)";
    EXPECT_EQ(rows(), 20u);
    const auto first = bodiesTo(kAlarmList)[0];
    EXPECT_EQ(first["pageSize"].integerValue(), 20);
    EXPECT_EQ(first["devices"][0]["deviceSn"].stringValue(), kFirstCamera);
    // The model's channel is text, but it has to go out as a number.
    EXPECT_TRUE(first["devices"][0]["channelId"].isInteger());
    // The first page leaves the key out altogether instead of sending 0 or an empty value.
    EXPECT_FALSE(first.dictionaryValue().count("pageStartId"));
    EXPECT_EQ(MJRefresh::mj_footer(*list->tableView())->state(), MJRefreshStateIdle) << "twenty: there may be more";
    ASSERT_FALSE(list->allSourceAlarmArr().empty());
    // "today" by the phone's own clock (the manual one here), else the day as "MM/dd".
    const std::string day = list->allSourceAlarmArr()[0][0]->atss.substr(0, 10);
    // For a day other than today the month and day are cut from the text: "2024-01-02" gives "01"
    // and "02", shown as "01/02".
    const std::string shown = day == LVDate::lv_getDateStringWithDate(NSDate::date(), "yyyy-MM-dd")
                                  ? L("today")
                                  : day.substr(5, 2) + "/" + day.substr(8, 2);
    EXPECT_EQ(list->sectionTitle(0), shown + "(21" + L("alarm_messages") + ")") << "the day's count from the reply";
    // Read before the next page is loaded, because the appended record then becomes the last one.
    const int64_t last = list->allSourceAlarmArr().back().back()->ID;
    savePicture("legacy-alarm-list.png");

    // The argument false asks for the page after the last record, true starts over.
    list->headerRefreshingData(false);
    settle();
    EXPECT_EQ(bodiesTo(kAlarmList).at(1)["pageStartId"].integerValue(), last);
    // The second page adds 21 - 20 = 1 record. That is less than a full page, so the footer stops
    // offering more.
    EXPECT_EQ(rows(), 21u);
    EXPECT_EQ(MJRefresh::mj_footer(*list->tableView())->state(), MJRefreshStateNoMoreData);
    EXPECT_FALSE(list->refrashing());

    // A pull-down starts again from the first page.
    list->headerRefreshingData(true);
    settle();
    EXPECT_FALSE(bodiesTo(kAlarmList).at(2).dictionaryValue().count("pageStartId"));
    // Back to 20 and not 41: starting over replaces the records instead of adding to them.
    EXPECT_EQ(rows(), 20u);
}

TEST_F(LegacyAlarmTest, APictureIsFetchedFromTheDeviceOnceThenReadFromTheCache) {
    raiseOn(kSecondRecorder, 1, 1, "PD_ALARM");
    openList(channelOf(kSecondRecorder, 1, true));
    ASSERT_EQ(rows(), 1u);
    const auto record = list->allSourceAlarmArr()[0][0];
    ASSERT_EQ(record->bRead, 0);
    ASSERT_FALSE(record->apic.empty());
    const std::string path = cachePath(record);
    // A file left under this name would be shown from the cache, and no transfer would start.
    std::filesystem::remove(path);
    tap(0, 0);
    EXPECT_TRUE(NSUserDefaults::standardUserDefaults()->boolForKey("isVideoAddress"));
    // alarmPic stays empty until the picture is on disk and then holds its local path, so it
    // serves as the end-of-transfer signal here.
    ASSERT_TRUE(waitFor([&] { return !record->alarmPic.empty(); }, 30));
    EXPECT_EQ(record->alarmPic, path);
    EXPECT_TRUE(UIImage::imageWithContentsOfFile(path)) << "a whole JPEG in the cache";
    // pic_alarmmsg is the placeholder shown while there is no picture.
    EXPECT_NE(alertPicture(), UIImage::imageNamed("pic_alarmmsg"));
    EXPECT_EQ(sentTo(kConnect), 1u);
    const auto connect = bodiesTo(kConnect)[0]["deviceChannels"][0];
    EXPECT_EQ(connect["deviceSn"].stringValue(), kSecondRecorder);
    EXPECT_EQ(connect["channelId"].integerValue(), 1);
    EXPECT_FALSE(list->jsonString().empty());
    // The read mark is a request of its own and can be answered after the picture has arrived, so
    // the service is left to settle first.
    settle();
    EXPECT_EQ(record->bRead, 1) << "marked read once the service confirmed";
    const auto mark = bodiesTo(kReadMark).at(0);
    EXPECT_EQ(mark["msgIdList"][0].integerValue(), record->ID);
    savePicture("legacy-alarm-alert.png");

    // The second time: from the cache, no transfer, no new connect request.
    const size_t transfers = recorded("playerStartDownloadPicture:");
    tap(0, 0);
    settle();
    EXPECT_EQ(recorded("playerStartDownloadPicture:"), transfers);
    EXPECT_EQ(sentTo(kConnect), 1u);
    EXPECT_NE(alertPicture(), UIImage::imageNamed("pic_alarmmsg"));

    // A cached file that does not decode is fetched again.
    list->alertView(*list->alertview(), 0);
    { std::ofstream(path, std::ios::trunc) << "broken"; }
    tap(0, 0);
    // The broken file does exist, so a new transfer shows that the page tries to decode it and
    // does not stop at its presence. The start is awaited first, then a file that decodes.
    ASSERT_TRUE(waitFor([&] { return recorded("playerStartDownloadPicture:") > transfers; }, 10));
    ASSERT_TRUE(waitFor([&] { return UIImage::imageWithContentsOfFile(path) != nullptr; }, 30));

    // The other button opens the clip page with this device's connect info.
    list->alertView(*list->alertview(), 1);
    loop->runUntilIdle();
    // Button 1 opens the clip, whereas button 0 closes the alert.
    auto opened = std::dynamic_pointer_cast<QZCSecondAlarmVideoViewController>(navigation->topViewController());
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->fileName, record->avd);
    EXPECT_EQ(opened->channelId, 1);
    EXPECT_EQ(opened->jsonString, list->jsonString());
    // Stored in the fixture so that teardown leaves the page and checks its release.
    clip = opened;
    EXPECT_TRUE(clipPlays());
}

TEST_F(LegacyAlarmTest, ConnectInfoFailuresEndTheSpinnerWithAText) {
    raiseOn(kFirstCamera, 0, 1);
    openList(channelOf(kFirstCamera, 0, false));
    ASSERT_EQ(rows(), 1u);
    const auto record = list->allSourceAlarmArr()[0][0];
    // Three replies that arrive with code 1000 and still give nothing to connect with: no data, an
    // empty array, and an entry with an error code of its own. The first two show the general
    // text, the third the text for its code.
    struct Case {
        const char* body;
        std::string text;
    } cases[] = {
        {R"({"code": 1000, "msg": "ok", "data": null})", L("tvm_connect_fail")},
        {R"({"code": 1000, "msg": "ok", "data": []})", L("tvm_connect_fail")},
        {R"({"code": 1000, "msg": "ok", "data": [{"code": 3004}]})", SAVideoTool::getServeceDetailCode(PlistValue(3004))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        std::filesystem::remove(cachePath(record));
        // Has to be set before the tap, since the tap is what sends the request.
        cloud->force({kConnect, std::nullopt, false, 0, std::string(c.body)});
        const size_t transfers = recorded("playerStartDownloadPicture:");
        tap(0, 0);
        settle();
        EXPECT_EQ(hudText(), c.text);
        EXPECT_EQ(recorded("playerStartDownloadPicture:"), transfers) << "no transfer without connect info";
        // boolForKey gives false for an absent key as well, so this accepts a cleared flag and a
        // removed one.
        EXPECT_FALSE(NSUserDefaults::standardUserDefaults()->boolForKey("isDownLoadAlarmApic"));
        EXPECT_TRUE(list->jsonString().empty());
        EXPECT_FALSE(window->viewWithTag(QZCAlertHelper::toastTag)) << "the spinner is gone";
        if (list->alertview()) list->alertView(*list->alertview(), 0);
        // The old message is taken down and time passes, so that the next round's text cannot be
        // one left over from this round.
        STProgressHUD::dismiss();
        loop->advance(5);
    }
}

TEST_F(LegacyAlarmTest, PictureTransferFailuresShowTheAlertWithoutAPicture) {
    raiseOn(kFirstCamera, 0, 1);
    openList(channelOf(kFirstCamera, 0, false));
    const auto record = list->allSourceAlarmArr()[0][0];
    const std::string path = cachePath(record);
    // Each case switches on one fault in an otherwise default DeviceFaults. One transfer starts
    // and breaks off, the other finds no file, and both must end in the same state.
    struct Case {
        const char* name;
        DeviceFaults faults;
    } cases[] = {{"broken off (6)", [] { DeviceFaults f; f.failTransfersAfter = 1; return f; }()},
                 {"missing file (2)", [] { DeviceFaults f; f.missingFiles = true; return f; }()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(path);
        cloud->setDeviceFaults(kFirstCamera, c.faults);
        // The id is above 0 while a transfer runs and 0 when there is none. Start and end are
        // awaited separately, because the 0 from before the tap would otherwise pass for a
        // finished transfer.
        const int before = list->downPlayerId();
        tap(0, 0);
        ASSERT_TRUE(waitFor([&] { return list->downPlayerId() != before && list->downPlayerId() > 0; }, 20));
        ASSERT_TRUE(waitFor([&] { return list->downPlayerId() == 0; }, 30)) << "the failure ends the transfer";
        EXPECT_TRUE(record->alarmPic.empty());
        // The path must stay free: a partial file there would be found as the cached picture on a
        // later tap.
        EXPECT_FALSE(std::filesystem::exists(path)) << "nothing half-written is left as the cached picture";
        EXPECT_EQ(alertPicture(), UIImage::imageNamed("pic_alarmmsg"));
        list->alertView(*list->alertview(), 0);
        loop->advance(5);
    }
    cloud->setDeviceFaults(kFirstCamera, {});
    // A foreign transfer's events change nothing.
    std::filesystem::remove(path);
    list->downFilePlayerId(999999, 5, {});
    // Lets handling that was queued by the event run before the record is looked at.
    loop->runUntilIdle();
    EXPECT_TRUE(record->alarmPic.empty());
}

TEST_F(LegacyAlarmTest, ATemperatureAlarmGetsItsPictureButNoAlertAndLeavingClearsTheDefaults) {
    // The type is given apart from the category, because the missing alert depends on the type;
    // the category stays INTELLIGENCE.
    cloud->raiseAlarm({kFirstCamera, 0, "INTELLIGENCE", "TEMPERATURE_DETECTION", 20, {}});
    openList(channelOf(kFirstCamera, 0, false));
    ASSERT_EQ(rows(), 1u);
    const auto record = list->allSourceAlarmArr()[0][0];
    ASSERT_EQ(record->atype, "TEMPERATURE_DETECTION");
    std::filesystem::remove(cachePath(record));
    tap(0, 0);
    ASSERT_TRUE(waitFor([&] { return !record->alarmPic.empty(); }, 30)) << "the picture still comes into the cache";
    EXPECT_FALSE(list->alertview()) << "no alert for a temperature alarm";
    settle();
    EXPECT_EQ(record->bRead, 1);
    auto defaults = NSUserDefaults::standardUserDefaults();
    // Set by hand so that leaving has something to clear; the tap above may already have reset it.
    defaults->setBool(true, "isDownLoadAlarmApic");
    list->back();
    loop->runUntilIdle();
    // Leaving removes the keys: a stored false would not read as null.
    EXPECT_TRUE(defaults->objectForKey("isVideoAddress").isNull());
    EXPECT_TRUE(defaults->objectForKey("isDownLoadAlarmApic").isNull());
    EXPECT_NE(navigation->topViewController(), list);
}

TEST_F(LegacyAlarmTest, CancelStopsTheTransferAndLeavesNoFile) {
    raiseOn(kFirstCamera, 0, 1);
    openList(channelOf(kFirstCamera, 0, false));
    const auto record = list->allSourceAlarmArr()[0][0];
    const std::string path = cachePath(record);
    std::filesystem::remove(path);
    DeviceFaults slow;
    // Slow enough for the transfer to be still running when the alert is closed.
    slow.slowBytesPerSecond = 2000;
    cloud->setDeviceFaults(kFirstCamera, slow);
    tap(0, 0);
    ASSERT_TRUE(waitFor([&] { return list->downPlayerId() > 0; }, 20));
    // Button 0 during a transfer cancels it as well as closing the alert. The id drops to 0 within
    // the call, so it is checked without waiting.
    list->alertView(*list->alertview(), 0);
    EXPECT_EQ(list->downPlayerId(), 0);
    // Gives a late write or a delayed clean-up time to show before the file is looked for.
    loop->advance(2);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(record->alarmPic.empty());
}

TEST_F(LegacyAlarmTest, TheClipPageAsksForTheConnectInfoPlaysAndSeeksInSeconds) {
    raiseOn(kFirstCamera, 0, 1);
    const PlistValue alarm = newest(kFirstCamera, 0);
    // No connect info is passed in, so the page has to request it; the count of one request
    // further down confirms that it asks once.
    openClip(alarm["videoPath"].stringValue(), "", alarm["alarmTime"].stringValue());
    EXPECT_EQ(clip->title(), kFirstCamera);
    // Gates before playing.
    clip->soundButton();
    EXPECT_EQ(hudText(), L("WaitingForViceoConnectSuccess"));
    clip->captureButton();
    EXPECT_EQ(hudText(), L("WaitingForViceoConnectSuccess"));
    ASSERT_TRUE(clipPlays());
    EXPECT_EQ(clip->connectRequests(), 1);
    EXPECT_EQ(bodiesTo(kConnect).at(0)["deviceChannels"][0]["channelId"].integerValue(), 0);
    // The button is selected while the clip plays and unselected while it is paused.
    EXPECT_TRUE(clip->pauseButton()->isSelected());
    // Pause, then the gate says so.
    clip->pauseButtonClick();
    EXPECT_FALSE(clip->pauseButton()->isSelected());
    clip->soundButton();
    EXPECT_EQ(hudText(), L("VideoPlay_Pause"));
    clip->pauseButtonClick();
    clip->soundButton();
    EXPECT_TRUE(sdk->isSoundOn(1));
    // The clip so far (the device records in real time): its seconds as milliseconds.
    ASSERT_TRUE(waitFor([&] { return clip->progressSlider()->maximumValue() >= 4000; }, 20))
        << clip->progressSlider()->maximumValue();
    EXPECT_EQ(std::fmod(clip->progressSlider()->maximumValue(), 1000.0), 0.0) << "whole seconds of the SDK, in ms";
    EXPECT_EQ(clip->endTimeLabel()->text(),
              QZCSecondAlarmVideoViewController::calculatePlayTime((long long)clip->progressSlider()->maximumValue()));
    savePicture("legacy-clip-portrait.png");

    // Released inside: the SDK is asked for seconds, the reports come back as milliseconds.
    const long long end = (long long)clip->progressSlider()->maximumValue();
    // Touching the slider raises isSlider, which stays set after the release until the seek has
    // gone through; the tests wait for it to fall.
    clip->sliderTouchDown();
    EXPECT_TRUE(clip->isSlider());
    clip->progressSlider()->setValue(float(end / 2));
    // Setting the value by code does not tell the page, so the change handler is called by hand.
    // It updates the time label, while the seek follows on release.
    clip->changeSliderValue();
    EXPECT_EQ(clip->beginTimeLabel()->text(), QZCSecondAlarmVideoViewController::calculatePlayTime(end / 2));
    clip->sliderTouchUpInSide();
    ASSERT_TRUE(waitFor([&] { return !clip->isSlider(); }, 10));
    // The middle cannot be met exactly: an end of 5000 gives 2500, yet the SDK seeks in whole
    // seconds, and playback moves on meanwhile. Hence the margin of 1500 ms.
    ASSERT_TRUE(waitFor([&] { return std::abs(clip->progressSlider()->value() - float(end / 2)) < 1500; }, 10))
        << clip->progressSlider()->value() << " of " << end;
    // Released at the end: 6 s before it (here before the start: from 0).
    clip->sliderTouchDown();
    clip->progressSlider()->setValue(clip->progressSlider()->maximumValue());
    clip->sliderTouchUpInSide();
    ASSERT_TRUE(waitFor([&] { return !clip->isSlider(); }, 10));
    // With an end of 4000 the target would be 4000 - 6000 = -2000, which is held at 0. The limit
    // of 1500 leaves room for the playback that follows.
    ASSERT_TRUE(waitFor([&] { return clip->progressSlider()->value() < 1500; }, 10)) << clip->progressSlider()->value();

    clip->back();
    loop->runUntilIdle();
    EXPECT_FALSE(sdk->isSoundOn(1)) << "leaving switches listening off";
    EXPECT_NE(navigation->topViewController(), clip);
}

// The road a person takes: the camera's list, a row's alert, "Watch video" with the list's connect info. Once the
// clip plays its pictures are seen: the loading indicator over the video (black, "Buffering…") has gone, and
// the video area shows the camera's test picture, not black.
TEST_F(LegacyAlarmTest, AFirstGenerationClipIsSeenOnceItPlays) {
    raiseOn(kFirstCamera, 0, 1);
    openList(channelOf(kFirstCamera, 0, false));
    ASSERT_EQ(rows(), 1u);
    tap(0, 0);
    // The alert can be up before the connect info has come. Pressing earlier would open the clip
    // without it, and this test needs the list's info handed over.
    ASSERT_TRUE(waitFor([&] { return list->alertview() && !list->jsonString().empty(); }, 30));
    settle();
    ASSERT_TRUE(list->alertview()->buttonOther());
    // As its button does: the alert goes (with what holds it over the window), then the list is told.
    const auto alert = list->alertview();
    // Climbs to the view directly below the window, since removing the alert alone would leave its
    // wrapper covering the video whose pixels are read later.
    UIView::Ptr cover = alert;
    while (cover->superview() && cover->superview() != UIView::Ptr(window)) cover = cover->superview();
    cover->removeFromSuperview();
    list->alertView(*alert, 1);
    ASSERT_TRUE(waitFor([&] { return navigation->topViewController() != list; }, 10));
    clip = std::dynamic_pointer_cast<QZCSecondAlarmVideoViewController>(navigation->topViewController());
    ASSERT_TRUE(clip);
    ASSERT_FALSE(clip->jsonString.empty()) << "the list's connect info, no request of its own";
    loop->advance(1);
    ASSERT_TRUE(clipPlays()) << clip->currentVideoView()->statusLabel()->text();
    settle();
    EXPECT_FALSE(clip->currentVideoView()->existLSProgressHUDOnView()) << "the indicator goes with the first picture";
    const auto& video = clip->currentVideoView();
    // Pixels are read from the window, so the video's bounds are converted to window coordinates
    // first.
    const CGRect area = video->convertRectToView(video->bounds(), UIView::Ptr(window));
    int coloured = 0;
    // Samples 7 by 3 inner points, 21 in all, and skips the edges of the area.
    for (int i = 1; i < 8; ++i)
        for (int j = 1; j < 4; ++j) {
            // The gap between the strongest and weakest channel tells colour from grey: black,
            // white and grey give about 0, while a red of (200, 40, 40) gives 160 and counts.
            const Pixel pixel = windowPixelAt(window, area.origin.x + area.size.width * i / 8, area.origin.y + area.size.height * j / 4);
            // The test picture's colour bands; the black indicator and the white controls over it are grey.
            if (std::max({pixel.r, pixel.g, pixel.b}) - std::min({pixel.r, pixel.g, pixel.b}) > 60) ++coloured;
        }
    // Eight of the 21 points are enough, because controls may cover some of them and some bands
    // may be pale.
    EXPECT_GE(coloured, 8) << "the video area shows no picture";
    savePicture("legacy-clip-first-generation.png");
}

TEST_F(LegacyAlarmTest, APushedSecondGenerationClipPlays) {
    // The phone takes the account's pushes: a token of the push service, uploaded through the request table.
    CloudClient phone(*cloud);
    const CloudReply registered = phone.call("POST", "/push/register");
    ASSERT_EQ(registered.code(), 1000) << registered.body;
    const std::string deviceToken = registered.data()["deviceToken"];
    // Must come before the upload, which is called without parameters and so cannot be given the
    // token there.
    ASSERT_TRUE(SAPushToken::saveToken(deviceToken));
    Answers uploaded;
    SALoginModuleRequest::upLoadUserInfoWithParame({}, uploaded.success(), uploaded.fail());
    ASSERT_TRUE(waitFor([&] { return uploaded.answered() == 1; }, 20));
    ASSERT_EQ(uploaded.successes, 1);

    const PlistValue raised = cloud->raiseAlarm({"NBVD0000000D", 0, "MOTION_DETECTION", {}, 20, {}});
    ASSERT_TRUE(raised["pushed"].boolValue());
    const CloudReply polled = phone.call("GET", "/push/poll", {{"deviceToken", deviceToken}, {"wait", "5"}});
    // Pushes are switched off before the polled reply is asserted on. A fatal assertion placed
    // earlier would leave the account registered for them.
    Answers stopped;
    SALoginModuleRequest::stopPushMsgWithParame({{"appType", "IOS"}}, stopped.success(), stopped.fail());
    ASSERT_TRUE(waitFor([&] { return stopped.answered() == 1; }, 20));
    ASSERT_EQ(polled.code(), 1000) << polled.body;
    ASSERT_EQ(polled.data().size(), 1u) << polled.body;
    const nlohmann::json& push = polled.data()[0];
    ASSERT_EQ(push["message_type"], "qmv_device_alarm_message");
    const nlohmann::json& data = push["message_body"]["messageData"];

    // As the push opens it (AppDelegate::openPushPage): the push's fields, no connect info.
    openClip(data.value("alarmVideoPath", ""), "", push["message_body"].value("alarmTime", ""),
             std::stoi(data.value("channelId", "0")), data.value("deviceSn", ""));
    // The push and the list reach the clip by separate ways and must name the same file.
    EXPECT_EQ(clip->fileName, newest("NBVD0000000D", 0)["videoPath"].stringValue()) << "the clip the list names";
    EXPECT_TRUE(clipPlays()) << clip->currentVideoView()->statusLabel()->text();
}

// The failure is there as soon as the page has opened, so nothing is awaited. Neither the service
// nor the SDK may have been called, because there is no file to ask for.
TEST_F(LegacyAlarmTest, AClipWithoutAFileNameFailsWithoutAsking) {
    openClip("", "", "2024-05-06 07:08:09");
    EXPECT_EQ(clip->currentVideoView()->statusLabel()->text(), L("tvm_back_fail"));
    EXPECT_EQ(hudText(), L("failPlay"));
    EXPECT_EQ(clip->currentVideoView()->videoStatus(), 1);
    EXPECT_EQ(clip->connectRequests(), 0);
    EXPECT_EQ(sentTo(kConnect), 0u);
    EXPECT_EQ(recorded("playerBackFile"), 0u);
}

TEST_F(LegacyAlarmTest, ConnectInfoWithoutAUsableEntryFailsThePlayback) {
    raiseOn(kFirstCamera, 0, 1);
    const PlistValue alarm = newest(kFirstCamera, 0);
    for (const char* body : {R"({"code": 1000, "data": null})", R"({"code": 1000, "data": []})"}) {
        SCOPED_TRACE(body);
        // Forced before the page opens, since the page sends its connect request on opening.
        cloud->force({kConnect, std::nullopt, false, 0, std::string(body)});
        openClip(alarm["videoPath"].stringValue(), "", alarm["alarmTime"].stringValue());
        settle();
        EXPECT_EQ(clip->currentVideoView()->videoStatus(), 1) << "not left connecting";
        EXPECT_EQ(clip->currentVideoView()->statusLabel()->text(), L("tvm_back_fail"));
        // Leaves the page within the round, so that the next one is not pushed on top of it.
        clip->back();
        loop->runUntilIdle();
    }
}

TEST_F(LegacyAlarmTest, ADownloadLandsInTheAlbumAndAForeignIdChangesNothing) {
    raiseOn(kFirstCamera, 0, 1);
    const PlistValue alarm = newest(kFirstCamera, 0);
    openClip(alarm["videoPath"].stringValue(), "", alarm["alarmTime"].stringValue());
    ASSERT_TRUE(clipPlays());
    // Denied album: nothing starts.
    PHPhotoLibrary::setAuthorizationStatusForTesting(PHAuthorizationStatusDenied);
    clip->downButton();
    EXPECT_EQ(hudText(), L("openAlbum"));
    EXPECT_FALSE(clip->isDowning());
    PHPhotoLibrary::setAuthorizationStatusForTesting(PHAuthorizationStatusAuthorized);
    clip->downButton();
    // The assertion is fatal because the path and the ids read below belong to a running download.
    ASSERT_TRUE(clip->isDowning());
    EXPECT_TRUE(clip->downButtonView()->isSelected());
    EXPECT_TRUE(clip->downAnimalView());
    const std::string path = clip->videoPath();
    EXPECT_NE(path.find("/SASS_Video/"), std::string::npos) << path;
    EXPECT_TRUE(path.ends_with("_0.mp4")) << path;
    // Another id's finish is not this download's: the probe queued behind it sees the download still running.
    clip->downPlayerId(clip->downPlayId() + 100, 7, {});
    auto stillDowning = std::make_shared<bool>(false);
    // The block may still be queued if an assertion ends the test, so it owns the flag jointly. It
    // holds the page weakly, as a strong reference could keep the page alive past teardown's
    // release check.
    dispatch_async(dispatch_get_main_queue(), [stillDowning, weak = std::weak_ptr(clip)] {
        if (auto shown = weak.lock()) *stillDowning = shown->isDowning();
    });
    ASSERT_TRUE(waitFor([&] { return !clip->isDowning(); }, 60));
    EXPECT_TRUE(*stillDowning);
    // The button is selected during the download too; the label and the switched-off interaction
    // are what set a finished one apart.
    EXPECT_TRUE(clip->downButtonView()->isSelected()) << "marked as downloaded";
    EXPECT_EQ(clip->downButtonView()->accessibilityLabel(), "Downloaded") << "and told so";
    EXPECT_FALSE(clip->downButtonView()->isUserInteractionEnabled());
    EXPECT_TRUE(std::filesystem::exists(path));
    // A bare existence check would also pass for an empty file.
    EXPECT_GT(std::filesystem::file_size(path), 1000u);
    savePicture("legacy-clip-downloaded.png");

    // Opened again: the clip in the album is not downloaded a second time, nor deleted.
    clip->back();
    loop->runUntilIdle();
    // Taken before reopening, to show afterwards that the file was not written again.
    const auto size = std::filesystem::file_size(path);
    openClip(alarm["videoPath"].stringValue(), "", alarm["alarmTime"].stringValue());
    ASSERT_TRUE(clipPlays());
    const size_t downloads = recorded("playerDownload:");
    clip->downButton();
    // The file already in place is enough to mark the button; no download call reaches the SDK.
    EXPECT_EQ(recorded("playerDownload:"), downloads);
    EXPECT_TRUE(clip->downButtonView()->isSelected());
    EXPECT_EQ(clip->downButtonView()->accessibilityLabel(), "Downloaded");
    EXPECT_EQ(std::filesystem::file_size(path), size);
}

TEST_F(LegacyAlarmTest, LeavingDuringADownloadLeavesNoFinishedLookingFile) {
    raiseOn(kFirstCamera, 0, 1);
    const PlistValue alarm = newest(kFirstCamera, 0);
    DeviceFaults slow;
    slow.slowBytesPerSecond = 20000;
    // The page opens and plays at full speed first. With the limit set earlier, the clip itself
    // would have to load at the slow rate.
    openClip(alarm["videoPath"].stringValue(), "", alarm["alarmTime"].stringValue());
    ASSERT_TRUE(clipPlays());
    cloud->setDeviceFaults(kFirstCamera, slow);
    clip->downButton();
    ASSERT_TRUE(clip->isDowning());
    const std::string path = clip->videoPath();
    // Progress above 0 means that part of the clip has arrived, so there is something unfinished
    // to clean up.
    ASSERT_TRUE(waitFor([&] { return clip->downAnimalView() && clip->downAnimalView()->progress() > 0; }, 30)) << path;
    // Posts the notification by name in place of a real move to the background; the page is
    // expected to react by leaving and stopping its download.
    NSNotificationCenter::defaultCenter()->postNotificationName("didEnterBackGround", nullptr);
    loop->runUntilIdle();
    EXPECT_NE(navigation->topViewController(), clip) << "the background always leaves";
    loop->advance(2);
    EXPECT_FALSE(std::filesystem::exists(path)) << "the stopped download's file is gone, not half there";
    // A missing file alone would not show that the SDK has stopped, so its transfer count is
    // checked too.
    EXPECT_EQ(sdk->transfersUnderWay(), 0u);
}

TEST_F(LegacyAlarmTest, ARefusedSerialDownloadsNothing) {
    openClip("/mnt/sd0/record/a.mp4", R"({"sn": "x"})", "2024-05-06 07:08:09", 0, "../escape");
    // Playing or not, the name from service values is refused before anything reaches the SDK.
    EXPECT_EQ(clip->downloadName(), "");
}

}  // namespace
}  // namespace NimbravaTest

#include "messages/legacy/QZCAlarmPicturePreview.h"
#include "messages/list/SAMessageWarnListController.h"

namespace NimbravaTest {
namespace {

// Adds the warn list to the legacy fixture, so that the preview can be reached from a list row or
// created directly over that list.
class AlarmPreviewTest : public LegacyAlarmTest {
protected:
    void TearDown() override {
        // The warn list is popped only when it is on top. With a clip above it, the inherited
        // teardown takes the clip off instead.
        if (warn && navigation->topViewController() == warn) navigation->popViewControllerAnimated(false);
        warn.reset();
        LegacyAlarmTest::TearDown();
    }
    void openWarnList() {
        warn = NSNew<SAMessageWarnListController>();
        // Set before the push, because opening the list sends its first request with this
        // category.
        warn->setAlarmCategory("MOTION_DETECTION");
        navigation->pushViewController(warn, false);
        window->layoutIfNeeded();
        ASSERT_TRUE(waitFor([&] { return sentTo(kAlarmList) >= 1; }, 20));
        settle();
    }
    // Returns null when the loaded sections hold no message of that device, so callers assert on
    // the result before using it.
    SAMessageModel::Ptr messageOf(const std::string& serial) const {
        for (const auto& day : warn->sectionSource())
            for (const auto& message : day.list)
                if (message->deviceSn == serial) return message;
        return nullptr;
    }
    SAMessageWarnListController::Ptr warn;
};

TEST_F(AlarmPreviewTest, ARowOfTheListPreviewsItsPictureAndOpensItsClip) {
    raiseOn(kFirstCamera, 0, 1);
    openWarnList();
    const auto message = messageOf(kFirstCamera);
    ASSERT_TRUE(message);
    // Removes the cached picture so that the preview has to fetch it from the device.
    std::filesystem::remove(SAMessageWarnItemCell::getRandomPicLocalPath(message->alarmTime, message->alarmUuid, message->deviceSn));
    EXPECT_EQ(QZCAlarmPicturePreview::titleOf("2024-05-06 07:08:09"), "2024-05-06 07:08:09");
    warn->didSelectRowAtIndexPath(*warn->tableview(), NSIndexPath::indexPathForRow(0, 0));
    loop->runUntilIdle();
    ASSERT_TRUE(warn->preview());
    const auto preview = warn->preview();
    // Waits until the image is no longer the placeholder, which shows that the fetched picture has
    // reached the alert.
    ASSERT_TRUE(waitFor([&] { return preview->alertImageView() && preview->alertImageView()->image() != UIImage::imageNamed("pic_alarmmsg"); }, 30));
    EXPECT_EQ(sentTo(kConnect), 1u);
    savePicture("legacy-alarm-preview.png");
    // The connect info goes out for every preview.
    preview->alertView(*preview->alertview(), 0);
    warn->didSelectRowAtIndexPath(*warn->tableview(), NSIndexPath::indexPathForRow(0, 0));
    loop->runUntilIdle();
    settle();
    // The picture is in the cache by now and the info is requested all the same, unlike the
    // per-device list, which sends one request for two taps.
    EXPECT_EQ(sentTo(kConnect), 2u);
    // The second tap shows its alert on the same preview object that the first tap created.
    ASSERT_TRUE(preview->alertview());
    preview->alertView(*preview->alertview(), 1);
    loop->runUntilIdle();
    clip = std::dynamic_pointer_cast<QZCSecondAlarmVideoViewController>(navigation->topViewController());
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->fileName, message->videoPath);
    EXPECT_NE(clip->jsonString.find(kFirstCamera), std::string::npos);
    EXPECT_TRUE(clipPlays());
}

TEST_F(AlarmPreviewTest, AnEarlierPreviewsLateReplyIsDropped) {
    raiseOn(kFirstCamera, 0, 1);
    // Two devices with different serials, so that the connect info tells whose reply was kept.
    raiseOn(kSecondRecorder, 1, 1);
    openWarnList();
    const auto first = messageOf(kFirstCamera), second = messageOf(kSecondRecorder);
    ASSERT_TRUE(first && second);
    auto preview = NSNew<QZCAlarmPicturePreview>(std::static_pointer_cast<UIViewController>(warn), nullptr);
    // The camera's reply comes late, after the recorder's preview opened.
    cloud->force({kConnect, std::nullopt, false, 0, std::nullopt, 1500});
    preview->downloadImageShowTip(first);
    // Lets the first request go out and meet the delayed reply before the second preview sends its
    // own.
    loop->advance(0.2);
    preview->downloadImageShowTip(second);
    // Both requests must be sent and answered. Checking sooner would pass simply because the late
    // reply had not come yet.
    ASSERT_TRUE(waitFor([&] { return sentTo(kConnect) == 2 && serviceClientsIdle(); }, 20));
    settle();
    // The late reply must change neither the selected message nor its connect info; mixing them
    // would open one device's clip with the other's connection.
    EXPECT_EQ(preview->selectMessageModel(), second);
    EXPECT_NE(preview->jsonString().find(kSecondRecorder), std::string::npos) << "only the open preview's device";
    EXPECT_EQ(preview->jsonString().find(kFirstCamera), std::string::npos);
    // A foreign transfer's event changes nothing.
    preview->handlePictureEvent(999999, 5, {});
    EXPECT_EQ(preview->selectMessageModel(), second);
    preview->close();
}

}  // namespace
}  // namespace NimbravaTest

#include "UIKit/UIScreen.h"

namespace NimbravaTest {
namespace {

TEST_F(LegacyAlarmTest, TheClipPageTurnsLocksAndItsOverlayCancels) {
    raiseOn(kFirstCamera, 0, 1);
    const PlistValue alarm = newest(kFirstCamera, 0);
    openClip(alarm["videoPath"].stringValue(), "", alarm["alarmTime"].stringValue());
    ASSERT_TRUE(clipPlays());
    // Portrait: the video 16:9 across the page, the three buttons 100 u with 90 u between.
    const CGFloat u = QZCSecondAlarmCell::unit(), W = clip->view()->bounds().size.width;
    // A page 375 wide gives a video height of 375 * 9 / 16 = 210.9375.
    EXPECT_DOUBLE_EQ(clip->currentVideoView()->frame().size.height, W * 9 / 16);
    EXPECT_NEAR(clip->captureButtonView()->frame().origin.x - CGRectGetMaxX(clip->soundButtonView()->frame()), 90 * u, 0.01);
    EXPECT_NEAR(clip->downButtonView()->frame().size.width, 100 * u, 0.01);
    EXPECT_TRUE(clip->lockButton()->isHidden());

    clip->allScreenButton();
    // The turn takes effect through a layout pass and queued work, so both run before the
    // landscape state is read.
    window->layoutIfNeeded();
    loop->runUntilIdle();
    ASSERT_TRUE(clip->isLand());
    EXPECT_TRUE(clip->changeScreenButton()->isHidden());
    EXPECT_FALSE(clip->naviBarView()->isHidden());
    EXPECT_TRUE(clip->soundButtonView()->isHidden()) << "hidden until a tap";
    // The tap shows the controls that landscape hides at first, the lock among them.
    clip->oneTapHiddenTool();
    EXPECT_FALSE(clip->soundButtonView()->isHidden());
    EXPECT_FALSE(clip->lockButton()->isHidden());
    savePicture("legacy-clip-landscape.png");
    // The lock: rotation off while marked, on again when unmarked.
    clip->lockButtonClick();
    EXPECT_TRUE(clip->isTurn());
    EXPECT_TRUE(clip->lockButton()->isSelected());
    EXPECT_FALSE(clip->shouldAutorotate());
    clip->lockButtonClick();
    EXPECT_FALSE(clip->isTurn());
    EXPECT_TRUE(clip->shouldAutorotate());
    // Unlocking allows rotation again and may have turned the page back to portrait, so landscape
    // is restored only if it was lost.
    if (!clip->isLand()) {
        clip->allScreenButton();
        window->layoutIfNeeded();
        loop->runUntilIdle();
    }
    ASSERT_TRUE(clip->isLand());
    // The first back() in landscape is used up by the turn; the page leaves the navigation on a
    // call made in portrait.
    clip->back();
    window->layoutIfNeeded();
    loop->runUntilIdle();
    EXPECT_FALSE(clip->isLand()) << "back in landscape only turns to portrait";
    EXPECT_EQ(navigation->topViewController(), clip);

    // A slow download: the marked button opens its overlay, whose cancel stops it and leaves no file.
    DeviceFaults slow;
    slow.slowBytesPerSecond = 20000;
    cloud->setDeviceFaults(kFirstCamera, slow);
    // Confirms that the clip still plays after turning both ways, before the download starts.
    ASSERT_TRUE(clipPlays());
    clip->downButton();
    ASSERT_TRUE(clip->isDowning());
    const std::string path = clip->videoPath();
    // A second press while the download runs opens the overlay and does not start another
    // download.
    clip->downButton();
    ASSERT_TRUE(clip->downProgressView());
    savePicture("legacy-clip-download-overlay.png");
    clip->downProgressView()->buttonClick();
    // Cancelling resets the page within the call, while the file and the SDK's transfer may take a
    // moment longer to go.
    EXPECT_FALSE(clip->isDowning());
    EXPECT_FALSE(clip->downButtonView()->isSelected());
    loop->advance(1);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(waitFor([&] { return sdk->transfersUnderWay() == 0; }, 10));
    cloud->setDeviceFaults(kFirstCamera, {});
}

}  // namespace
}  // namespace NimbravaTest
