// The cloud-protocol playback page over the local cloud service and its simulated devices: the source table,
// day lists (paging by 500 and its bound, the SD-card check, replies that arrive after the day or source
// changed), the playback address of both sources, the player's events and seeking on the manual clock.
#include <gtest/gtest.h>

#include <ctime>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Foundation/NSBundle.h"
#include "PLXFoundation/NSDate+LVDate.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UINavigationController.h"
#include "app/network/road/ServiceClientTestSupport.h"
#include "app/playback/PlaybackLockReturnCheck.h"
#include "common/categories/NSDate+Extension.h"
#include "Foundation/NSUserDefaults.h"
#include "common/hud/SAToastHud.h"
#include "common/tools/SAUserDefaultsTools.h"
#include "common/tools/SATimeSliderTools.h"
#include "common/tools/SAVideoTool.h"
#include "messages/SAArcDownView.h"
#include "playback/SADownProgressView.h"
#include "common/alerts/SAAlertView.h"
#include "UIKit/UIWindow.h"
#include "home/SAChannelModel.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSString.h"
#include "GuideMask/GuideMaskViewController.h"
#include "cloud/SACloudTipView.h"
#include "network/SAUserInfo.h"
#include "network/requests/SALoginModuleRequest.h"
#include "support/DateTestSupport.h"
#include "support/LocalCloud.h"
#include "support/TestSupport.h"
#include "shell/AppDelegate.h"
#include "timeline/SAVideoPlayBackViewController.h"

namespace {

using NimbravaTest::Answers;
using NimbravaTest::LocalCloud;

// The demo account's garden camera (both sources, cloud storage in use) and the porch camera another
// account shares with it for its card only.
const std::string kGarden = "NBV300000003";
const std::string kPorch = "NBV700000007";

std::string L(const char* key) { return NSLocalizedString(key, ""); }
// The tests' clock is the run loop's; the service and its devices record in real time, so the page is opened
// on the real day.
NSDate realNow() { return NSDate::dateWithTimeIntervalSince1970(double(std::time(nullptr))); }
std::string today() { return LVDate::lv_getDateStringWithDate(realNow(), "yyyyMMdd"); }

// count records of the day, one every 8 s from 00:00, each 4 s long.
PlistValue scriptedDay(const std::string& day, int count) {
    std::vector<PlistValue> items;
    for (int i = 0; i < count; ++i) {
        const int start = i * 8, end = start + 4;
        char a[16], b[16];
        std::snprintf(a, sizeof a, "%02d%02d%02d", start / 3600, start / 60 % 60, start % 60);
        std::snprintf(b, sizeof b, "%02d%02d%02d", end / 3600, end / 60 % 60, end % 60);
        items.push_back(NSDictionary{{"fileName", "clip" + std::to_string(i) + ".mp4"},
                                     {"startTime", day + a}, {"endTime", day + b}, {"recordType", "normal"}});
    }
    return PlistValue(items);
}

class SAVideoPlayBackPageTest : public NimbravaTest::ServiceClientTest {
protected:
    static void SetUpTestSuite() { cloud = new LocalCloud(); }
    static void TearDownTestSuite() {
        delete cloud;
        cloud = nullptr;
    }
    void SetUp() override {
        ServiceClientTest::SetUp();
        pointAt(cloud->baseURL(), cloud->caFile(), cloud->realm(), cloud->tenantId(), cloud->clientId());
        SARequestManager::sharedManager()->setStatus(2);
        // The first-use guide has its own test.
        NSUserDefaults::standardUserDefaults()->setBool(true, "SA_HasShowVideoPlayBackView");
        sdk->initPlayerSDK(1, "");
        ASSERT_TRUE(sdk->setDeviceEndpoint("127.0.0.1", cloud->devicePort()));
        sdk->setCloudRecordHost("localhost:" + std::to_string(cloud->port()));
        sdk->setConnectTimeout(20);
        sdk->clearConnectionRecord();
        signIn();
        navigation = NSNew<UINavigationController>();
        navigation->pushViewController(NSNew<UIViewController>(), false);
        window->setRootViewController(navigation);
        window->layoutIfNeeded();
    }
    void TearDown() override {
        if (page) {
            page->hideCaptureViewMethod();
            if (page->isLoading || page->downPlayId >= 0) page->cancelDownload();
            if (page->isLand()) turn(1);
        }
        if (page && navigation->topViewController() == page) navigation->popViewControllerAnimated(false);
        sdk->disconnect(1);
        std::weak_ptr<SAVideoPlayBackViewController> left = page;
        page.reset();
        loop->advance(5);
        navigation.reset();
        window->setRootViewController(nullptr);
        loop->advance(sdk->connectTimeout() + 1);
        EXPECT_TRUE(NimbravaTest::eventually(*loop, [&] { return left.expired(); })) << "nothing keeps a left page";
        for (const char* key : {"mediaRecords", "cloudRecords", "storage"})
            for (const auto& serial : {kGarden, kPorch}) cloud->setDeviceSetting(serial, 0, key, PlistValue());
        cloud->reset();
        ServiceClientTest::TearDown();
    }
    void signIn() {
        Answers answers;
        SALoginModuleRequest::userLoginWithParame({{"account", cloud->demoAccount()},
                                                   {"password", cloud->demoPassword()},
                                                   {"grantType", "PASSWORD"},
                                                   {"clientID", cloud->clientId()},
                                                   {"attributes", NSDictionary{{"tenantId", cloud->tenantId()}}}},
                                                  answers.success(), answers.fail());
        ASSERT_TRUE(waitFor([&] { return answers.answered() == 1; }, 20));
        NSDictionary record = answers.reply["data"].dictionaryValue();
        record["dateStr"] = NSDateExtension::stringWithFormat(NSDate::date(), "yyyyMMdd HH:mm:ss");
        SAUserInfo::saveToken(record);
        cloud->reset();
    }
    static SAChannelModel::Ptr channel(const std::string& serial, const std::string& shareType = "INIT",
                                       SADeviceBaseModel::Abilities ability = {"cloudstorage", "localstorage"}) {
        auto model = NSNew<SAChannelModel>();
        model->deviceSn = serial;
        model->channelId = "0";
        model->accessProtocol = "PUBLICCLOUD";
        model->deviceType = "IPC";
        model->shareType = shareType;
        model->channelState = "ONLINE";
        model->cloudStorageStatus = "OPEN";
        model->ability = std::move(ability);
        return model;
    }
    // The page pushed as the home menu pushes it.
    void openFromHome(SAChannelModel::Ptr model, bool cloudRight = true, bool localRight = true,
                      std::optional<NSDate> day = std::nullopt) {
        page = NSNew<SAVideoPlayBackViewController>();
        page->devideSn = model->deviceSn;
        page->channelId = model->remoteChannel();
        page->isFromHome = true;
        page->nlocalChannel = 1;
        page->selectLocalChannel = 1;
        page->isSupportCloudBack = cloudRight;
        page->isSupportLocalBack = localRight;
        page->isCloud = cloudRight;
        page->channelModel = std::move(model);
        page->currentDate = day.value_or(realNow());
        navigation->pushViewController(page, false);
        window->layoutIfNeeded();
        loop->runUntilIdle();
    }
    void settle() { waitFor([&] { return NimbravaTest::serviceClientsIdle(); }, 20); loop->advance(0.1); }
    std::vector<std::string> pathsAsked() const {
        std::vector<std::string> paths;
        const PlistValue heard = cloud->requests();
        for (const auto& request : heard.arrayValue()) paths.push_back(request["path"].stringValue());
        return paths;
    }
    size_t asked(const std::string& path) const {
        size_t n = 0;
        for (const auto& p : pathsAsked()) n += p == path;
        return n;
    }
    bool waitForStatus(int status, double limit = 30) {
        return waitFor([&] { return page->previewView()->videoStatus() == status; }, limit);
    }

    void turn(int orientation) {
        page->setDeviceOrientation(orientation);
        loop->advance(1);
        window->layoutIfNeeded();
    }
    static std::string toastText() {
        auto hud = SAToastHud::shareInstance()->hud();
        return hud && hud->label() ? hud->label()->text() : "";
    }
    // Playing in window 1 with a known position.
    // The page plays the day's last file from its start. Today's is the one under way, which can be seconds old.
    bool openPlaying(SAChannelModel::Ptr model, std::optional<NSDate> day = std::nullopt) {
        openFromHome(std::move(model), true, true, day);
        if (!waitForStatus(3)) return false;
        return waitFor([&] { return !page->scrollViewTimeString.empty(); }, 20);
    }
    UIButton::Ptr portrait(NSInteger tag) const { return page->portraitButton(tag); }
    // The download's file of a record once it is there.
    std::string downloadedFile(const SAVideoRecordFileModel::Ptr& record) const {
        const NSArray found = SAVideoTool::judgeDownPathExistStartTime(record->startTime, record->endTime,
                                                                       page->channelModel->deviceSn,
                                                                       page->channelModel->channelId);
        return !found.empty() && found[0].boolValue() ? found[1].stringValue() : "";
    }
    std::string downloadedFile() const { return downloadedFile(page->judgeCurrentTimePage()); }
    // An MP4 file: its first box is "ftyp".
    static bool isMP4(const std::string& file) {
        std::FILE* in = std::fopen(file.c_str(), "rb");
        if (!in) return false;
        char head[8] = {};
        const bool read = std::fread(head, 1, 8, in) == 8;
        std::fclose(in);
        return read && std::string(head + 4, 4) == "ftyp";
    }
    // A whole download is every picture of the record, each drawn and encoded by the simulated device: the
    // garden camera's half-hour files are 45,000 pictures, minutes of work on a loaded machine. So the
    // download tests cut a record of two minutes out of today's first file, on the card and so in the cloud
    // copies (undone by mendShortRecord).
    struct Span {
        long long begin = 0, end = 0;
    };
    Span cutShortRecord() {
        const long long now = std::time(nullptr);
        const long long dayStart = static_cast<long long>(SATimeSliderTools::zeroOfDate(realNow()).timeIntervalSince1970());
        const long long past = now - dayStart;
        const Span span{dayStart + std::min(600LL, past / 4), dayStart + std::min(600LL, past / 4) + std::min(120LL, past / 4)};
        cloud->changeRecordings({kGarden, 0, "add", span.begin, span.end, "normal"});
        return span;
    }
    void mendShortRecord() {
        const long long now = std::time(nullptr);
        const long long dayStart = static_cast<long long>(SATimeSliderTools::zeroOfDate(realNow()).timeIntervalSince1970());
        cloud->changeRecordings({kGarden, 0, "add", dayStart, std::min(dayStart + 1800, now), "normal"});
    }
    // The record of the span, tapped in the record box as a person picks it; true once the page plays in it.
    SAVideoRecordFileModel::Ptr playRecord(const Span& span) {
        const std::string start = LVDate::lv_getDateStringWithDate(
            NSDate::dateWithTimeIntervalSince1970(double(span.begin)), "yyyyMMddHHmmss");
        SAVideoRecordFileModel::Ptr found;
        for (const auto& record : page->dataSource)
            if (record && record->startTime == start) found = record;
        if (!found) {
            ADD_FAILURE() << "no record begins at " << start;
            return nullptr;
        }
        page->timeSliderStandVideoBoxClickFileModel(found);
        loop->advance(1.1);  // the seek goes a second after the tap
        const bool inside = waitFor([&] {
            const auto at = page->judgeCurrentTimePage();
            return at && at->startTime == start;
        }, 30);
        if (!inside) {
            ADD_FAILURE() << "the page plays at " << page->scrollViewTimeString;
            return nullptr;
        }
        return found;
    }
    void saveScreen(const std::string& name) {
        window->layoutIfNeeded();
        EXPECT_TRUE(window->renderToPNG(NimbravaTest::artifactPath(name)));
    }

    static LocalCloud* cloud;
    QZSPlayerSDK::Ptr sdk = QZSPlayerSDK::shareInstanceSDK();
    UINavigationController::Ptr navigation;
    SAVideoPlayBackViewController::Ptr page;
};

LocalCloud* SAVideoPlayBackPageTest::cloud = nullptr;

const std::string kCloudList = "/v1/udms/device/cloudstorage/get_record_list";
const std::string kCardList = "/v1/udms/device/media/get_record_list";
const std::string kStorage = "/v1/udms/device/get_storage";

TEST(SAVideoPlayBackCloudAddress, OnlyHttpsAddressesOfThePlayersHostArePlayed) {
    const std::string host = "localhost:47443";
    const struct {
        const char* url;
        bool played;
    } cases[] = {
        {"https://localhost:47443/cloudrecord/play?token=abc", true},
        {"http://localhost:47443/cloudrecord/play?token=abc", false},
        {"https://localhost:47443.evil.example/cloudrecord/play", false},
        {"https://evil.example/?https://localhost:47443/", false},
        {"https://localhost:47443/", false},
        {"https://localhost:47443/a b", false},
        {"https://localhost:47443/a\\b", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(SAVideoPlayBackViewController::isPlayableCloudURL(c.url, host), c.played) << c.url;
    EXPECT_FALSE(SAVideoPlayBackViewController::isPlayableCloudURL("https://localhost:47443/x", ""));
}

TEST(SAVideoPlayBackRecordList, CleaningKeepsTheOrderReceived) {
    const auto record = [](const std::string& start, const std::string& end) {
        auto made = NSNew<SAVideoRecordFileModel>();
        made->startTime = start;
        made->endTime = end;
        return made;
    };
    std::vector<SAVideoRecordFileModel::Ptr> list = {
        record("20261215230000", "20261216001000"), record("20261216080000", "20261216080000"),
        record("20261216090000", "20261216091000"), record("20261216235000", "20261217001000"),
        record("20261216235000", "20261216235500")};
    SAVideoRecordFileModel::cleanDayList(list, "20261216");
    std::vector<std::string> got;
    for (const auto& r : list) got.push_back(r->startTime + "-" + r->endTime);
    EXPECT_EQ(got, (std::vector<std::string>{"20261216000000-20261216001000", "20261216090000-20261216091000",
                                             "20261216235000-20261216235959"}));
}

// Which source each entry starts on, which header buttons it shows and what it asks first.
TEST_F(SAVideoPlayBackPageTest, TheSourceTableOfTheHomeMenu) {
    const struct {
        const char* what;
        std::string serial, shareType;
        bool cloudRight, localRight;
        SADeviceBaseModel::Abilities ability;
        bool cloudSource, noPermission;
        std::string firstPath;  // empty: nothing asked
    } cases[] = {
        {"own, both", kGarden, "INIT", true, true, {"cloudstorage", "localstorage"}, true, false, kCloudList},
        {"own, cloud only", kGarden, "INIT", true, true, {"cloudstorage"}, true, false, kCloudList},
        {"own, card only", kGarden, "INIT", true, true, {"localstorage"}, false, false, kStorage},
        {"shared, card only", kPorch, "SHARED", false, true, {"cloudstorage", "localstorage"}, false, false, kCardList},
        {"shared, no right", kPorch, "SHARED", false, false, {"cloudstorage", "localstorage"}, true, true, ""},
        {"own, no storage", kGarden, "INIT", true, true, {}, true, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cloud->reset();
        openFromHome(channel(c.serial, c.shareType, c.ability), c.cloudRight, c.localRight);
        settle();
        EXPECT_EQ(page->dateHeaderView->getCloudStatus(), c.cloudSource);
        EXPECT_EQ(page->showsNoPermission, c.noPermission);
        const auto paths = pathsAsked();
        if (c.firstPath.empty()) {
            EXPECT_TRUE(paths.empty()) << paths.size();
            EXPECT_EQ(page->previewView()->statusLabel()->text(), L("tvm_no_power"));
            EXPECT_EQ(page->previewView()->videoStatus(), 5);
        } else {
            ASSERT_FALSE(paths.empty());
            EXPECT_EQ(paths[0], c.firstPath);
            for (const auto& p : paths) {
                if (c.serial == kPorch) EXPECT_EQ(p.find("cloudstorage"), std::string::npos) << "never the refused source";
            }
        }
        navigation->popViewControllerAnimated(false);
        page.reset();
        loop->advance(1);
    }
}

TEST_F(SAVideoPlayBackPageTest, ExactlyFiveHundredRecordsAskASecondPageAndFullPagesStopAtTwenty) {
    cloud->setDeviceSetting(kGarden, 0, "cloudRecords", scriptedDay(today(), 500));
    openFromHome(channel(kGarden));
    settle();
    EXPECT_EQ(asked(kCloudList), 2u);
    EXPECT_EQ(page->dataSource.size(), 500u);
    EXPECT_EQ(page->bottomBoxView->hisBlockArray().size(), 500u);

    // A service that keeps answering full pages: twenty pages, then what came is shown.
    cloud->reset();
    cloud->setDeviceSetting(kGarden, 0, "cloudRecords", scriptedDay(today(), 20 * 500 + 1));
    page->getVideoRecordListWithDate(realNow(), 1, false);
    settle();
    EXPECT_EQ(asked(kCloudList), 20u);
    EXPECT_EQ(page->dataSource.size(), 10000u);
}

TEST_F(SAVideoPlayBackPageTest, TheCardCheckWithAndWithoutACard) {
    const auto cardOnly = [&] { openFromHome(channel(kGarden, "INIT", {"localstorage"})); settle(); };
    // No card: the box's no-card state, no list asked.
    cloud->setDeviceSetting(kGarden, 0, "storage", PlistValue::array());
    cardOnly();
    EXPECT_EQ(asked(kStorage), 1u);
    EXPECT_EQ(asked(kCardList), 0u);
    EXPECT_TRUE(page->bottomBoxView->noAbility());
    EXPECT_EQ(page->previewView()->statusLabel()->text(), L("tvm_no_record"));
    saveScreen("cloud_playback_no_card.png");
    // A refused check: the plain no-record state.
    cloud->reset();
    cloud->force({.path = kStorage, .code = 3001});
    page->reloadDay(realNow(), false);
    settle();
    EXPECT_FALSE(page->bottomBoxView->noAbility());
    EXPECT_EQ(asked(kCardList), 0u);
    // A malformed check reply likewise.
    cloud->reset();
    cloud->force({.path = kStorage, .body = "{\"code\":1000,\"data\":"});
    page->reloadDay(realNow(), false);
    settle();
    EXPECT_FALSE(page->bottomBoxView->noAbility());
    EXPECT_EQ(asked(kCardList), 0u);
    // A card: the list follows.
    cloud->reset();
    cloud->setDeviceSetting(kGarden, 0, "storage", PlistValue());
    cloud->setDeviceSetting(kGarden, 0, "mediaRecords", scriptedDay(today(), 3));
    page->reloadDay(realNow(), false);
    settle();
    EXPECT_EQ(asked(kCardList), 1u);
    EXPECT_EQ(page->dataSource.size(), 3u);
}

// A reply of a day or source the user has left is dropped: the list shown is the last asked.
TEST_F(SAVideoPlayBackPageTest, RepliesOfALeftDayOrSourceAreDropped) {
    const NSDate yesterday = realNow().dateByAddingTimeInterval(-86400);
    std::vector<PlistValue> both = scriptedDay(today(), 4).arrayValue();
    const PlistValue yesterdays = scriptedDay(LVDate::lv_getDateStringWithDate(yesterday, "yyyyMMdd"), 7);
    for (const auto& item : yesterdays.arrayValue()) both.push_back(item);
    cloud->setDeviceSetting(kGarden, 0, "cloudRecords", PlistValue(both));
    cloud->setDeviceSetting(kGarden, 0, "mediaRecords", scriptedDay(today(), 2));
    openFromHome(channel(kGarden));
    settle();
    ASSERT_EQ(page->dataSource.size(), 4u);
    // Today's reply comes late; yesterday is picked meanwhile.
    cloud->force({.path = kCloudList, .delayMs = 1500});
    page->getVideoRecordListWithDate(realNow(), 1, false);
    page->calenderViewSelectCalendarDate(yesterday);
    settle();
    EXPECT_EQ(page->dataSource.size(), 7u);
    EXPECT_EQ(page->dataSource[0]->startTime.substr(0, 8), LVDate::lv_getDateStringWithDate(yesterday, "yyyyMMdd"));
    // The source switched while the cloud's reply is under way.
    cloud->force({.path = kCloudList, .delayMs = 1500});
    page->getVideoRecordListWithDate(realNow(), 1, false);
    page->dateHeaderView->setCloudStatus(false);
    page->dateHeaderTapped(3);
    settle();
    EXPECT_EQ(page->dataSource.size(), 2u);
}

TEST_F(SAVideoPlayBackPageTest, RefusedAndMalformedListsShowTheirTexts) {
    const struct {
        const char* what;
        NimbravaTest::ForcedReply reply;
        std::string text;
        bool noCard;
    } cases[] = {
        {"3004", {.path = kCloudList, .code = 3004}, SAVideoTool::getServeceDetailCode(PlistValue(3004LL)), false},
        {"3008", {.path = kCloudList, .code = 3008}, L("tvm_back_fail"), true},
        {"malformed", {.path = kCloudList, .body = "{\"code\":1000,\"data\":"}, L("tvm_back_fail"), false},
        {"transport", {.path = kCloudList, .httpStatus = 502}, L("tvm_back_fail"), false},
    };
    cloud->setDeviceSetting(kGarden, 0, "cloudRecords", scriptedDay(today(), 2));
    openFromHome(channel(kGarden));
    settle();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cloud->force(c.reply);
        page->getVideoRecordListWithDate(realNow(), 1, false);
        settle();
        EXPECT_TRUE(page->dataSource.empty());
        EXPECT_EQ(page->previewView()->videoStatus(), 5);
        EXPECT_EQ(page->previewView()->statusLabel()->text(), c.text);
        EXPECT_EQ(page->bottomBoxView->noAbility(), c.noCard);
    }
}

// Both sources play the day's last record in window 1; positions move the sliders; another window's events
// are not the page's; the end of a recording stops the window.
TEST_F(SAVideoPlayBackPageTest, BothSourcesPlayAndTheirPositionsMoveTheSliders) {
    openFromHome(channel(kGarden));
    for (const bool cloudSource : {true, false}) {
        SCOPED_TRACE(cloudSource ? "cloud" : "card");
        if (!cloudSource) {
            sdk->clearConnectionRecord();
            page->dateHeaderView->setCloudStatus(false);
            page->dateHeaderTapped(3);
            ASSERT_TRUE(waitFor([&] {
                for (const auto& entry : sdk->connectionRecord())
                    if (entry == "playerBackDeviceInfo:1") return true;
                return false;
            }, 30));
        }
        ASSERT_TRUE(waitForStatus(3)) << page->previewView()->statusLabel()->text();
        ASSERT_FALSE(page->dataSource.empty());
        const auto before = page->bottomBoxView->currentTime();
        ASSERT_TRUE(waitFor([&] { return !page->scrollViewTimeString.empty(); }, 20));
        loop->advance(5);  // the hold after the start ends
        ASSERT_TRUE(waitFor([&] { return page->bottomBoxView->currentTime() != before; }, 20));
        EXPECT_FALSE(page->slidersHeld());
        EXPECT_EQ(page->videoLanPanlView->currentTime(), page->bottomBoxView->currentTime());
    }
    page->VideoEventCallBackChannel(2, 5, {});
    loop->runUntilIdle();
    EXPECT_FALSE(page->isRecordOver) << "window 2's end is not this page's";
    page->VideoEventCallBackChannel(1, 5, {});
    loop->runUntilIdle();
    EXPECT_TRUE(page->isRecordOver);
    EXPECT_EQ(page->previewView()->videoStatus(), 5);
    EXPECT_EQ(page->previewView()->statusLabel()->text(), L("tvm_back_end"));
}

// A play position puts both rulers and the box's clock on the moment it names, with the phone at UTC-5, UTC
// and UTC+8: the report is read with its own offset, in the zone the records are read in. Past the shown day
// the rulers stop at its 23:59:59.
TEST_F(SAVideoPlayBackPageTest, PositionsPlaceTheRulersOnTheirMomentInEveryZone) {
    // No address: the window stays stopped, so only the reports below move the rulers.
    cloud->force({.path = "/v1/udms/device/cloudstorage/get_playback_url_bytime", .code = 3049, .times = -1});
    openFromHome(channel(kGarden));
    ASSERT_TRUE(waitForStatus(5));
    const struct {
        const char* zone;
        int secondsOfDay;
        const char* clock;
    } cases[] = {
        {"Etc/GMT+5", 8 * 3600 + 30 * 60 + 5, "08:30:05"},  // UTC-5
        {"UTC", 8 * 3600 + 30 * 60 + 5, "08:30:05"},
        {"Asia/Shanghai", 8 * 3600 + 30 * 60 + 5, "08:30:05"},
        {"Etc/GMT+5", 23 * 3600 + 59 * 60 + 58, "23:59:58"},
        {"UTC", 86400 + 3600, "23:59:59"},  // an hour into the next day
        {"Asia/Shanghai", 86400 + 3600, "23:59:59"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.clock);
        DateTest::ScopedDefaultTimeZone zone(c.zone);
        ASSERT_TRUE(page->currentDate);
        const NSDate midnight = SATimeSliderTools::zeroOfDate(*page->currentDate);
        const NSDate moment = midnight.dateByAddingTimeInterval(c.secondsOfDay);
        const NSDate shown = std::min(moment, midnight.dateByAddingTimeInterval(86399));
        page->holdSliders(false);
        page->playBackTimeInfoChannel(
            1, NSDictionary{{"method", "playback_time_info"},
                            {"result", NSDictionary{{"time_pos", LVDate::lv_getDateStringWithDate(
                                                                     moment, "yyyy-MM-dd'T'HH:mm:ss.SSSZ")}}}});
        loop->runUntilIdle();
        ASSERT_TRUE(page->bottomBoxView->currentTime());
        EXPECT_EQ(*page->bottomBoxView->currentTime(), shown) << page->bottomBoxView->currentTime()->description();
        EXPECT_EQ(page->videoLanPanlView->currentTime(), page->bottomBoxView->currentTime());
        EXPECT_EQ(page->bottomBoxView->sliderStandView()->currentTime(), page->bottomBoxView->currentTime());
        EXPECT_EQ(page->bottomBoxView->currentDateLab()->text(), c.clock);
    }
}

// The end's text stands on black: the player's last picture, with its own clock, does not stay under it.
TEST_F(SAVideoPlayBackPageTest, TheEndsTextIsShownOnBlackNotOverTheLastPicture) {
    // The card's playback of the span ends after 40 pictures.
    cloud->setDeviceFaults(kGarden, {.spanEndAfterFrames = 40});
    openFromHome(channel(kGarden), false, true);
    ASSERT_TRUE(waitForStatus(3)) << page->previewView()->statusLabel()->text();
    const auto video = page->previewView()->videoView();
    ASSERT_TRUE(waitFor([&] { return video->layer()->contents() != nullptr; }, 20)) << "a picture was drawn";
    ASSERT_TRUE(waitFor([&] { return page->isRecordOver; }, 30));
    loop->runUntilIdle();
    EXPECT_EQ(page->previewView()->statusLabel()->text(), L("tvm_back_end"));
    EXPECT_FALSE(video->layer()->contents());
    window->layoutIfNeeded();
    const CGRect shown = video->convertRectToView(video->bounds(), nullptr);
    const auto picture = window->snapshotBitmap(2);
    // The test picture's clock stands at the left, half-way down, where the text now has black beside it.
    const auto beside = NimbravaTest::pixelAtPoint(picture, shown.origin.x + 4, CGRectGetMidY(shown));
    cairo_surface_write_to_png(picture->surface(), NimbravaTest::artifactPath("cloud_playback_ended.png").c_str());
    EXPECT_TRUE(beside.near(NimbravaTest::kBlack, 8)) << beside;
    cloud->setDeviceFaults(kGarden, {});
}

// A round trip to landscape leaves the portrait column as it was: the record box at its design height, its
// ruler as tall, its legend inside it and shown, the bar below.
TEST_F(SAVideoPlayBackPageTest, ARoundTripToLandscapeKeepsTheRecordBoxWhole) {
    ASSERT_TRUE(openPlaying(channel(kGarden)));
    const auto& box = page->bottomBoxView;
    const auto frames = [&] {
        return std::vector<CGRect>{box->frame(), box->sliderStandView()->frame(), box->rightView()->frame(),
                                   box->alarmView()->frame(), page->bottomBar->frame()};
    };
    EXPECT_EQ(box->frame().size.height, SATimeSliderBoxVoew::designHeight());
    EXPECT_EQ(box->sliderStandView()->frame().size.height, box->frame().size.height);
    EXPECT_TRUE(CGRectContainsRect(box->bounds(), box->alarmView()->frame()));
    // The bar back to live view right under the box, on the screen.
    EXPECT_GE(CGRectGetMinY(page->bottomBar->frame()), CGRectGetMaxY(box->frame()));
    EXPECT_LE(CGRectGetMaxY(page->bottomBar->convertRectToView(page->bottomBar->bounds(), nullptr)),
              window->bounds().size.height);
    const auto before = frames();
    turn(3);
    turn(1);
    EXPECT_EQ(frames(), before);
    EXPECT_FALSE(box->alarmView()->isHidden());
    EXPECT_TRUE(CGRectContainsRect(box->bounds(), box->alarmView()->frame()));
}

// Drags within a second are one seek, made a second after the last; the sliders stay held 3 s more.
TEST_F(SAVideoPlayBackPageTest, DragsWithinASecondAreOneSeekAndTheHoldsEndOnTheClock) {
    openFromHome(channel(kGarden));
    ASSERT_TRUE(waitForStatus(3)) << page->previewView()->statusLabel()->text();
    loop->advance(5);
    const auto last = page->dataSource.back();
    const NSDate first = last->startDate()->dateByAddingTimeInterval(-120);
    const NSDate second = last->startDate()->dateByAddingTimeInterval(-60);
    page->timeSliderStandSelectedTime(first);
    loop->advance(0.5);
    page->timeSliderSelectedTime(second);
    loop->advance(0.9);
    EXPECT_EQ(page->stepTimeString, LVDate::lv_getDateStringWithDate(second, "yyyy-MM-dd'T'HH:mm:ssXXX"));
    ASSERT_TRUE(page->lastDate);
    EXPECT_EQ(*page->lastDate, second);
    page->holdSliders(true);
    loop->advance(0.2);  // the one seek
    loop->advance(2.7);
    EXPECT_TRUE(page->slidersHeld()) << "held until 3 s after the seek";
    loop->advance(0.3);
    EXPECT_FALSE(page->slidersHeld());
    // The position then comes from the new time.
    ASSERT_TRUE(waitFor([&] {
        const auto at = page->bottomBoxView->currentTime();
        return at && std::abs(at->timeIntervalSinceDate(second)) < 20;
    }, 20));
}

// A stopped window plays from the dragged time after the list is fetched again.
TEST_F(SAVideoPlayBackPageTest, ADragOnAStoppedWindowReloadsAndPlaysFromThere) {
    openFromHome(channel(kGarden));
    ASSERT_TRUE(waitForStatus(3));
    page->VideoEventCallBackChannel(1, 5, {});
    loop->runUntilIdle();
    ASSERT_EQ(page->previewView()->videoStatus(), 5);
    cloud->reset();
    const NSDate target = page->dataSource.back()->startDate()->dateByAddingTimeInterval(-300);
    page->timeSliderStandSelectedTime(target);
    settle();
    EXPECT_EQ(asked(kCloudList), 1u);
    ASSERT_TRUE(page->lastDate);
    EXPECT_EQ(*page->lastDate, target);
    ASSERT_TRUE(waitForStatus(3));
}

// The playback address: a refusal shows its text and stops; an address of another host is never played.
TEST_F(SAVideoPlayBackPageTest, AddressRefusalsAndForeignAddressesStopTheWindow) {
    const std::string cloudURL = "/v1/udms/device/cloudstorage/get_playback_url_bytime";
    cloud->force({.path = cloudURL, .code = 3049});
    openFromHome(channel(kGarden));
    ASSERT_TRUE(waitForStatus(5));
    EXPECT_EQ(page->previewView()->statusLabel()->text(), L("tvm_back_fail"));
    sdk->clearConnectionRecord();
    cloud->force({.path = cloudURL, .body = "{\"code\":1000,\"data\":{\"url\":\"https://127.0.0.2:1/x?token=1\"}}"});
    page->resetConnectPlayBackVideo();
    settle();
    ASSERT_TRUE(waitForStatus(5));
    for (const auto& entry : sdk->connectionRecord()) EXPECT_EQ(entry.find("CloudDeviceConnect"), std::string::npos);
    cloud->force({.path = cloudURL, .body = "{\"code\":1000,\"data\":"});
    page->resetConnectPlayBackVideo();
    settle();
    EXPECT_TRUE(waitForStatus(5));
}

// The porch camera, shared for its card only: the card plays, the cloud is never offered.
TEST_F(SAVideoPlayBackPageTest, ACardOnlyShareKeepsToItsCard) {
    openFromHome(channel(kPorch, "SHARED"), false, true);
    ASSERT_TRUE(waitForStatus(3)) << page->previewView()->statusLabel()->text();
    EXPECT_FALSE(page->dateHeaderView->getCloudStatus());
    EXPECT_EQ(asked(kStorage), 0u) << "a shared channel's card is not checked";
    page->dateHeaderView->setCloudStatus(true);
    page->dateHeaderTapped(2);
    settle();
    EXPECT_EQ(asked(kCloudList), 0u);
    EXPECT_TRUE(page->showsNoPermission);
}


TEST(SAVideoPlayBackSpeeds, EachSourceListsItsSpeedsFastestFirst) {
    const auto labels = [](bool cloud) {
        std::vector<std::string> got;
        for (const auto& c : SAVideoPlayBackViewController::speedChoices(cloud))
            got.push_back(c.label + "=" + std::to_string(c.code));
        return got;
    };
    EXPECT_EQ(labels(true), (std::vector<std::string>{"4x=2", "2x=1", "1x=0", "1/2x=-1", "1/4x=-2"}));
    EXPECT_EQ(labels(false), (std::vector<std::string>{"8x=3", "4x=2", "2x=1", "1x=0", "1/2x=-1", "1/4x=-2", "1/8x=-3"}));
    EXPECT_EQ(SAVideoPlayBackViewController::speedChoices(false)[3].entry, L("tvm_normal_speed"));
    EXPECT_EQ(SAVideoPlayBackViewController::speedChoices(true)[0].entry, NSString::stringWithFormat(L("tvm_speed"), std::string("4")));
}

// The player's stop that wrote no file is its only event of the recording: the window records no more.
TEST_F(SAVideoPlayBackPageTest, AStopWithoutAFileLeavesTheWindowNotRecording) {
    ASSERT_TRUE(openPlaying(channel(kGarden)));
    page->recordTapped(false);
    ASSERT_TRUE(waitFor([&] { return page->previewView()->isRecordingVideo(); }, 20));
    page->RecordVideoEventCallBackChannel(1, 8, {});
    loop->runUntilIdle();
    EXPECT_FALSE(page->previewView()->isRecordingVideo());
    EXPECT_FALSE(portrait(SAPBVideoControlView::kRecordTag)->isSelected());
    EXPECT_FALSE(page->lanRightView->centerBtn()->isSelected());
    page->recordVideoMethodOpen(false);
    loop->advance(1);
}

// At another speed than 1x the snapshot and record buttons are off in both layouts, back 10 s refuses, and a
// running recording stops; at 1x again they come back. Pausing turns the rest off as well.
TEST_F(SAVideoPlayBackPageTest, SpeedAndPauseDecideWhichButtonsWork) {
    ASSERT_TRUE(openPlaying(channel(kGarden)));
    page->recordTapped(false);
    ASSERT_TRUE(waitFor([&] { return page->previewView()->isRecordingVideo(); }, 20));
    saveScreen("cloud_playback_recording.png");
    page->setSpeedIndex(1);  // 2x of the cloud
    ASSERT_TRUE(waitFor([&] { return page->videoPanlView->controlView()->rateLab()->text() == "2x"; }, 10));
    EXPECT_FALSE(page->previewView()->isRecordingVideo()) << "a speed change stops the recording";
    EXPECT_EQ(page->stopRecordType, 2);
    EXPECT_EQ(page->videoLanPanlView->controlView()->rateLab()->text(), "2x");
    for (const auto& button : {portrait(SAPBVideoControlView::kSnapshotTag), portrait(SAPBVideoControlView::kRecordTag),
                               page->lanRightView->topBtn(), page->lanRightView->centerBtn()})
        EXPECT_FALSE(button->isEnabled());
    page->clickPBPanlItemWithType(3, false);
    EXPECT_EQ(hudText(), L("tvm_speed_no_use"));
    page->setSpeedIndex(2);
    ASSERT_TRUE(waitFor([&] { return page->videoPanlView->controlView()->rateLab()->text() == "1x"; }, 10));
    EXPECT_TRUE(portrait(SAPBVideoControlView::kSnapshotTag)->isEnabled());
    EXPECT_TRUE(page->lanRightView->centerBtn()->isEnabled());
    loop->advance(3);
    // Pause: sound, the tools and the play box's step buttons go grey.
    page->clickPBPanlItemWithType(2, false);
    EXPECT_TRUE(page->isPaused);
    EXPECT_TRUE(page->videoLanPanlView->controlView()->playBtn()->isSelected());
    for (const auto& button : {page->videoPanlView->soundBtn(), portrait(SAPBVideoControlView::kDownloadTag),
                               page->videoPanlView->controlView()->pre15Btn(), page->lanLeftView->downBtn()})
        EXPECT_FALSE(button->isEnabled());
    page->controlViewTapped(0);
    EXPECT_EQ(hudText(), L("tvm_video_pause_no_use"));
    page->clickPBLanPanlItemWithType(0, true);
    EXPECT_FALSE(page->isPaused);
    EXPECT_TRUE(page->videoPanlView->soundBtn()->isEnabled());
    // Outside playback every tool waits.
    page->VideoEventCallBackChannel(1, 5, {});
    loop->runUntilIdle();
    page->controlViewTapped(0);
    EXPECT_EQ(hudText(), L("tvm_please_wait_operation"));
}

// The 5 s rule: a recording of 5 s is deleted with its word, one of 6 s stays and shows its pop-up.
TEST_F(SAVideoPlayBackPageTest, FiveSecondRecordingsGoAndSixSecondOnesStay) {
    // Yesterday's last file is whole: today's may end (and the page stop its recording) while the test records.
    ASSERT_TRUE(openPlaying(channel(kGarden), NSDate::dateWithTimeIntervalSince1970(double(std::time(nullptr)) - 86400)));
    for (const double seconds : {5.0, 6.0}) {
        SCOPED_TRACE(seconds);
        loop->advance(3);
        page->recordTapped(false);
        ASSERT_TRUE(waitFor([&] { return page->previewView()->isRecordingVideo(); }, 20));
        const std::string started = page->recordVideoPath;
        // Pictures reach the file in real time; the counter is the run loop's.
        waitFor([] { return false; }, 1.5);
        page->recordTimerView()->setTimeInterval(seconds);
        page->recordTapped(false);
        ASSERT_TRUE(waitFor([&] { return !page->recordTimerView()->superview(); }, 20));
        // The player names the file after the page's prefix.
        const std::string file = page->recordVideoPath;
        EXPECT_EQ(file.rfind(started, 0), 0u) << file;
        EXPECT_EQ(file.substr(file.size() - 4), ".mp4");
        EXPECT_FALSE(portrait(SAPBVideoControlView::kRecordTag)->isSelected());
        if (seconds == 5) {
            EXPECT_FALSE(NSFileManager::defaultManager()->fileExistsAtPath(file));
            EXPECT_EQ(toastText(), L("tvm_record_small_fail"));
        } else {
            EXPECT_TRUE(NSFileManager::defaultManager()->fileExistsAtPath(file));
            ASSERT_TRUE(page->screenCaptureView()->window()) << "the pop-up shows the recording";
            saveScreen("cloud_playback_record_popup.png");
            loop->advance(2.1);
            EXPECT_FALSE(page->screenCaptureView()->window());
        }
    }
}

TEST_F(SAVideoPlayBackPageTest, ASnapshotShowsItsPopUp) {
    ASSERT_TRUE(openPlaying(channel(kGarden)));
    page->captureVideoView();
    loop->advance(0.5);
    ASSERT_TRUE(waitFor([&] { return page->screenCaptureView()->window() != nullptr || toastText() != ""; }, 10));
    if (!page->screenCaptureView()->window()) {
        // A picture the player had not written within the half second: the word instead of an empty pop-up.
        EXPECT_EQ(toastText(), L("tvm_capture_fail"));
        return;
    }
    saveScreen("cloud_playback_snapshot_popup.png");
    loop->advance(2.1);
    EXPECT_FALSE(page->screenCaptureView()->window());
}

// A cloud download of the record under the position: the ring, the card, the MP4 in the album, the selected
// button afterwards; a second tap opens the album at it.
TEST_F(SAVideoPlayBackPageTest, ACloudDownloadLandsInTheAlbum) {
    const Span span = cutShortRecord();
    ASSERT_GE(span.end - span.begin, 2);
    const std::shared_ptr<void> mend(nullptr, [this](void*) { mendShortRecord(); });
    ASSERT_TRUE(openPlaying(channel(kGarden)));
    const auto record = playRecord(span);
    ASSERT_TRUE(record);
    page->controlViewTapped(2);
    ASSERT_TRUE(waitFor([&] { return page->downAnimalView != nullptr || !page->isLoading; }, 20)) << hudText();
    ASSERT_TRUE(page->downAnimalView) << hudText();
    EXPECT_TRUE(portrait(SAPBVideoControlView::kDownloadTag)->isHidden());
    page->downPogressViewShow();
    ASSERT_TRUE(page->downProgressView);
    saveScreen("cloud_playback_download_overlay.png");
    page->downProgressView->closeButtonHidden();
    page->back();
    EXPECT_EQ(navigation->topViewController(), page) << "no leaving while downloading";
    EXPECT_TRUE(page->downProgressView);
    page->downProgressView->hide();
    page->downProgressView.reset();
    saveScreen("cloud_playback_download_ring.png");
    // Another download's events are not this one's.
    page->downPlayerId(page->downPlayId + 100, 7, {});
    loop->runUntilIdle();
    EXPECT_TRUE(page->isLoading);
    ASSERT_TRUE(waitFor([&] { return !page->isLoading; }, 120));
    EXPECT_EQ(hudText(), L("tvm_down_success"));
    const std::string file = downloadedFile(record);
    ASSERT_FALSE(file.empty());
    EXPECT_TRUE(isMP4(file));
    EXPECT_FALSE(page->downAnimalView);
    EXPECT_FALSE(portrait(SAPBVideoControlView::kDownloadTag)->isHidden());
    page->judgeCurrentDownStatus();
    EXPECT_TRUE(portrait(SAPBVideoControlView::kDownloadTag)->isSelected());
    EXPECT_TRUE(page->lanRightView->isDownloade());
    EXPECT_EQ(page->downedPath, file);
    page->controlViewTapped(2);
    EXPECT_NE(navigation->topViewController(), page) << "the album opens at the file";
    EXPECT_EQ(page->previewView()->videoStatus(), 5);
    navigation->popViewControllerAnimated(false);
    std::remove(file.c_str());
}

// Cancelling from the card stops the download and deletes its files only; another channel's clip whose name
// begins with this one's stays. The background cancels a download the same way.
TEST_F(SAVideoPlayBackPageTest, CancelAndBackgroundDeleteThisDownloadsFilesOnly) {
    ASSERT_TRUE(openPlaying(channel(kGarden)));
    int cancelledId = -1;
    for (const bool background : {false, true}) {
        SCOPED_TRACE(background ? "background" : "cancel");
        loop->advance(3);
        page->downBackPlayVideoUrl();
        ASSERT_TRUE(waitFor([&] { return page->downAnimalView != nullptr || !page->isLoading; }, 20)) << hudText();
        ASSERT_TRUE(page->isLoading);
        const int started = page->downPlayId;
        const std::string own = page->downPath;
        const std::string neighbour = own + "0.mp4";  // channel 10's clip of the same span beside channel 1's
        std::FILE* out = std::fopen(neighbour.c_str(), "wb");
        ASSERT_TRUE(out);
        std::fputs("clip", out);
        std::fclose(out);
        if (cancelledId >= 0) {
            // The first download's late events name its id: they neither end nor move this one.
            page->downPlayerId(cancelledId, 8, {{"result", NSDictionary{{"percentage", 50}}}});
            page->downPlayerId(cancelledId, 7, {});
            loop->runUntilIdle();
            EXPECT_NE(page->downProgress, 0.5);
        }
        if (background) {
            NSNotificationCenter::defaultCenter()->postNotificationName("didEnterBackGround", nullptr);
            loop->runUntilIdle();
            EXPECT_EQ(page->previewView()->videoStatus(), 5);
        } else {
            page->downPogressViewShow();
            ASSERT_TRUE(page->downProgressView);
            page->downProgressView->buttonClick();
        }
        EXPECT_FALSE(page->isLoading);
        EXPECT_FALSE(page->downAnimalView);
        EXPECT_FALSE(page->downProgressView);
        EXPECT_TRUE(page->downPath.empty());
        loop->advance(1);
        waitFor([] { return false; }, 1);
        EXPECT_FALSE(NSFileManager::defaultManager()->fileExistsAtPath(own + ".mp4"));
        EXPECT_TRUE(NSFileManager::defaultManager()->fileExistsAtPath(neighbour));
        EXPECT_FALSE(portrait(SAPBVideoControlView::kDownloadTag)->isHidden());
        std::remove(neighbour.c_str());
        cancelledId = started;
    }
}

// Where the download cannot start: no record under the position, a refused or malformed address, the card's
// connect info refused or malformed. Each says why and leaves the buttons as they were.
TEST_F(SAVideoPlayBackPageTest, DownloadsThatCannotStartSayWhy) {
    ASSERT_TRUE(openPlaying(channel(kGarden)));
    const std::string cloudURL = "/v1/udms/device/cloudstorage/get_playback_url_bytime";
    const std::string realtime = "/v1/udms/device/media/get_realtime_url";
    const auto record = page->judgeCurrentTimePage();
    ASSERT_TRUE(record);
    const std::string kept = page->scrollViewTimeString;
    // Midnight lies before the day's first record of the demo data.
    page->scrollViewTimeString = kept.substr(0, 10) + " 00:00:00";
    if (!page->judgeCurrentTimePage()) {
        page->downloadTapped(false);
        EXPECT_EQ(hudText(), L("back_play_no_file"));
        EXPECT_FALSE(page->isLoading);
    }
    page->scrollViewTimeString = kept;
    const struct {
        const char* what;
        NimbravaTest::ForcedReply reply;
        std::string text;
    } cases[] = {
        {"refused", {.path = cloudURL, .code = 3004}, SAVideoTool::getServeceDetailCode(PlistValue(3004LL))},
        {"malformed", {.path = cloudURL, .body = "{\"code\":1000,\"data\":"}, L("tvm_down_fail")},
        {"foreign address", {.path = cloudURL, .body = "{\"code\":1000,\"data\":{\"url\":\"https://127.0.0.2:1/x\"}}"}, L("tvm_down_fail")},
        {"transport", {.path = cloudURL, .httpStatus = 502}, L("tvm_down_fail")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        loop->advance(3);
        cloud->force(c.reply);
        page->downBackPlayVideoUrl();
        ASSERT_TRUE(waitFor([&] { return !page->isLoading; }, 20));
        EXPECT_EQ(hudText(), c.text);
        EXPECT_FALSE(page->downAnimalView);
        EXPECT_FALSE(portrait(SAPBVideoControlView::kDownloadTag)->isHidden());
    }
}

// A card download: the connect info is handed on as the service gave it.
TEST_F(SAVideoPlayBackPageTest, ACardDownloadLandsInTheAlbum) {
    const Span span = cutShortRecord();
    ASSERT_GE(span.end - span.begin, 2);
    const std::shared_ptr<void> mend(nullptr, [this](void*) { mendShortRecord(); });
    openFromHome(channel(kGarden, "INIT", {"localstorage"}));
    ASSERT_TRUE(waitForStatus(3)) << page->previewView()->statusLabel()->text();
    ASSERT_TRUE(waitFor([&] { return page->judgeCurrentTimePage() != nullptr; }, 20));
    const auto record = playRecord(span);
    ASSERT_TRUE(record);
    page->downBackPlayVideoUrl();
    ASSERT_TRUE(waitFor([&] { return page->downAnimalView != nullptr || !page->isLoading; }, 20)) << hudText();
    ASSERT_TRUE(page->downAnimalView) << hudText();
    ASSERT_TRUE(waitFor([&] { return !page->isLoading; }, 120));
    EXPECT_EQ(hudText(), L("tvm_down_success"));
    const std::string file = downloadedFile(record);
    ASSERT_FALSE(file.empty());
    EXPECT_TRUE(isMP4(file)) << "the device's whole file, remuxed";
    std::remove(file.c_str());
}

// Landscape: the other layout's views, the recording button's state carried over, the ring on the landscape
// download button; back in portrait all returns.
TEST_F(SAVideoPlayBackPageTest, TurningCarriesTheRecordingAndTheRing) {
    ASSERT_TRUE(openPlaying(channel(kGarden)));
    page->recordTapped(false);
    ASSERT_TRUE(waitFor([&] { return page->previewView()->isRecordingVideo(); }, 20));
    page->downBackPlayVideoUrl();
    ASSERT_TRUE(waitFor([&] { return page->downAnimalView != nullptr || !page->isLoading; }, 20)) << hudText();
    ASSERT_TRUE(page->downAnimalView);
    page->landscapeButtonDidClick();
    loop->advance(1);
    window->layoutIfNeeded();
    if (!page->isLand()) {
        // The platform did not turn: hand the page the turn as the platform would.
        UIViewControllerTransitionCoordinator coordinator;
        page->viewWillTransitionToSize(CGSizeMake(window->bounds().size.height, window->bounds().size.width), coordinator);
    }
    ASSERT_TRUE(page->isLand());
    EXPECT_TRUE(NSUserDefaults::standardUserDefaults()->boolForKey("GYLand"));
    EXPECT_TRUE(page->bottomBoxView->isHidden());
    EXPECT_FALSE(page->videoLanPanlView->isHidden());
    EXPECT_FALSE(page->lanRightView->isHidden());
    EXPECT_TRUE(page->lanRightView->centerBtn()->isSelected()) << "the recording shows in landscape";
    EXPECT_EQ(page->downAnimalView->superview(), page->lanRightView->downBtn()->superview());
    EXPECT_TRUE(page->lanRightView->downBtn()->isHidden());
    EXPECT_FALSE(portrait(SAPBVideoControlView::kDownloadTag)->isHidden());
    saveScreen("cloud_playback_landscape.png");
    page->standButtonDidClick();
    loop->advance(1);
    window->layoutIfNeeded();
    if (page->isLand()) {
        UIViewControllerTransitionCoordinator coordinator;
        page->viewWillTransitionToSize(CGSizeMake(window->bounds().size.height, window->bounds().size.width), coordinator);
    }
    ASSERT_FALSE(page->isLand());
    EXPECT_FALSE(page->bottomBoxView->isHidden());
    EXPECT_EQ(page->downAnimalView->superview(), portrait(SAPBVideoControlView::kDownloadTag)->superview());
    EXPECT_TRUE(portrait(SAPBVideoControlView::kRecordTag)->isSelected());
    saveScreen("cloud_playback_portrait.png");
}

// A pinch zooms the picture in landscape only, between 1 and 4; turning back to portrait resets it.
TEST_F(SAVideoPlayBackPageTest, APinchZoomsTheLandscapePictureUpTo4) {
    ASSERT_TRUE(openPlaying(channel(kGarden)));
    const auto& zoom = page->previewView()->videoBackView();
    auto turnTo = [&](bool land) {
        if (land) page->landscapeButtonDidClick();
        else page->standButtonDidClick();
        loop->advance(1);
        window->layoutIfNeeded();
        if (page->isLand() != land) {
            // The platform did not turn: hand the page the turn as the platform would.
            UIViewControllerTransitionCoordinator coordinator;
            page->viewWillTransitionToSize(CGSizeMake(window->bounds().size.height, window->bounds().size.width),
                                           coordinator);
            window->layoutIfNeeded();
        }
        ASSERT_EQ(page->isLand(), land);
    };
    auto hideControls = [&] {
        page->as_delayViewWithState(false);
        loop->advance(0.5);
    };
    auto pictureCentre = [&] {
        const CGRect b = page->previewView()->bounds();
        return page->previewView()->convertPointToView(CGPointMake(b.size.width / 2, b.size.height / 2), nullptr);
    };
    auto other = NSNew<UIScrollView>();
    EXPECT_EQ(page->viewForZoomingInScrollView(*other), nullptr) << "only the page's own window zooms";
    hideControls();

    // Portrait: the fingers move, the picture stays.
    input->pinch(pictureCentre(), 3, 10, 0.3, 60);
    loop->advance(1);
    EXPECT_DOUBLE_EQ(zoom->zoomScale(), 1);

    turnTo(true);
    EXPECT_DOUBLE_EQ(zoom->maximumZoomScale(), 4);
    EXPECT_DOUBLE_EQ(zoom->minimumZoomScale(), 1);
    EXPECT_EQ(page->viewForZoomingInScrollView(*zoom), page->previewView()->videoView());
    hideControls();
    input->pinch(pictureCentre(), 2, 10, 0.3, 100);
    loop->advance(1);
    EXPECT_NEAR(zoom->zoomScale(), 2, 0.05) << "the picture follows the fingers";
    EXPECT_GT(page->previewView()->videoView()->frame().size.width, page->previewView()->bounds().size.width * 1.9);
    // Past 4 it springs back to 4; pinched in below 1 it returns to 1.
    input->pinch(pictureCentre(), 4, 10, 0.3, 60);
    loop->advance(1);
    EXPECT_DOUBLE_EQ(zoom->zoomScale(), 4);
    input->pinch(pictureCentre(), 0.1, 10, 0.3, 200);
    loop->advance(1);
    EXPECT_DOUBLE_EQ(zoom->zoomScale(), 1);
    input->pinch(pictureCentre(), 3, 10, 0.3, 60);
    loop->advance(1);
    EXPECT_NEAR(zoom->zoomScale(), 3, 0.1);

    // Back in portrait the picture fills its window again and does not zoom.
    turnTo(false);
    EXPECT_DOUBLE_EQ(zoom->zoomScale(), 1);
    EXPECT_DOUBLE_EQ(zoom->maximumZoomScale(), 1);
    EXPECT_EQ(page->previewView()->videoView()->frame().size, page->previewView()->bounds().size);
    input->pinch(pictureCentre(), 3, 10, 0.3, 60);
    loop->advance(1);
    EXPECT_DOUBLE_EQ(zoom->zoomScale(), 1);
}

// The controls fade 3 s after they show; a tap on the video hides them at once, the next shows them again.
TEST_F(SAVideoPlayBackPageTest, TheControlsFadeOnTheClock) {
    ASSERT_TRUE(openPlaying(channel(kGarden)));
    page->as_delayControlView(3, true);
    loop->advance(2.9);
    EXPECT_TRUE(page->isShowPanel);
    loop->advance(0.2);
    EXPECT_FALSE(page->isShowPanel);
    page->videoTapped();
    EXPECT_TRUE(page->isShowPanel);
    page->videoTapped();
    EXPECT_FALSE(page->isShowPanel);
}

// The guide shows once; while it shows the page does not turn.
TEST_F(SAVideoPlayBackPageTest, TheGuideShowsOnceAndHoldsTheTurn) {
    NSUserDefaults::standardUserDefaults()->removeObjectForKey("SA_HasShowVideoPlayBackView");
    openFromHome(channel(kGarden));
    loop->advance(1);
    EXPECT_TRUE(page->isGuide);
    EXPECT_FALSE(page->shouldAutorotate());
    auto guide = std::dynamic_pointer_cast<GuideMaskViewController>(window->rootViewController()->presentedViewController());
    ASSERT_TRUE(guide);
    saveScreen("cloud_playback_guide.png");
    guide->hide(false);
    loop->advance(1);
    EXPECT_FALSE(page->isGuide);
    EXPECT_TRUE(page->shouldAutorotate());
    navigation->popViewControllerAnimated(false);
    page.reset();
    loop->advance(1);
    openFromHome(channel(kGarden));
    loop->advance(1);
    EXPECT_FALSE(page->isGuide) << "once per installation";
}

// On cellular data the warning shows when playback starts; "pause" pauses and silences it for the day.
TEST_F(SAVideoPlayBackPageTest, TheMobileDataWarning) {
    SAUserDefaultsTools::updateNeedMobileNetworkStatus(false);
    NSUserDefaults::standardUserDefaults()->removeObjectForKey("mobileNetworkTodayShowTime");
    SARequestManager::sharedManager()->setStatus(1);
    const bool silencedToday = SAUserDefaultsTools::mobileNetworkTodayIsShow();
    ASSERT_TRUE(openPlaying(channel(kGarden)));
    if (!silencedToday) {
        ASSERT_TRUE(waitFor([&] { return page->netAlertView != nullptr; }, 5));
        std::shared_ptr<UIButton> pause;
        std::function<void(const UIView::Ptr&)> find = [&](const UIView::Ptr& view) {
            if (auto button = std::dynamic_pointer_cast<UIButton>(view); button && button->tag() == SAAlertView::firstButtonTag)
                pause = button;
            for (const auto& sub : view->subviews()) find(sub);
        };
        find(page->netAlertView);
        ASSERT_TRUE(pause);
        saveScreen("cloud_playback_mobile_data.png");
        page->netAlertView->buttonClicked(pause);
        EXPECT_TRUE(page->isPaused);
        EXPECT_TRUE(SAUserDefaultsTools::mobileNetworkTodayIsShow());
        EXPECT_FALSE(SAUserDefaultsTools::isCloseMobileNetwork());
    }
    SARequestManager::sharedManager()->setStatus(2);
}

// Settings: refused for an offline channel; otherwise the page stops, opens them, and plays again on return.
TEST_F(SAVideoPlayBackPageTest, SettingsStopAndReturnReloads) {
    auto model = channel(kGarden);
    model->channelState = "OFFLINE";
    ASSERT_TRUE(openPlaying(model));
    EXPECT_FALSE(page->setBtn->isHidden());
    page->setBtnAction();
    EXPECT_EQ(hudText(), L("tvm_device_offline"));
    EXPECT_EQ(navigation->topViewController(), page);
    std::dynamic_pointer_cast<SAChannelModel>(page->channelModel)->channelState = "ONLINE";
    page->setBtnAction();
    EXPECT_NE(navigation->topViewController(), page);
    EXPECT_EQ(page->previewView()->videoStatus(), 5);
    cloud->reset();
    navigation->popViewControllerAnimated(false);
    loop->runUntilIdle();
    settle();
    EXPECT_EQ(asked(kCloudList), 1u) << "the day is asked again";
    EXPECT_TRUE(waitForStatus(3));
}

// The player posts an event of window 1 just before the pop-up's "look" stops it for the album; the event
// reaches the main queue only later, while the album shows or just after the page came back. It belongs to
// the stopped connection: coming back still reloads the day and plays.
TEST_F(SAVideoPlayBackPageTest, ALateEventOfTheStoppedConnectionDoesNotKeepTheReturnFromTheAlbumFromPlaying) {
    const struct {
        const char* name;
        int event;
        bool deliveredOnTheAlbum;  // else just after the page came back
    } cases[] = {
        {"plays, on the album", 9, true},     {"ended, on the album", 5, true}, {"failed, on the album", 6, true},
        {"connecting, on the album", 1, true}, {"plays, back", 9, false},      {"failed, back", 6, false},
    };
    ASSERT_TRUE(openPlaying(channel(kGarden)));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(waitForStatus(3));
        auto popUp = page->screenCaptureView();
        popUp->setLocalPath(NimbravaTest::artifactPath("late_event_snapshot.bmp"));
        popUp->setIsVideo(false);
        // Posted by the player's thread; the "look" tap runs before the main queue takes it.
        page->VideoEventCallBackChannel(1, c.event, {});
        popUp->controlButtonAction(popUp->seeBtn());
        ASSERT_NE(navigation->topViewController(), page) << "the album shows";
        EXPECT_EQ(page->previewView()->videoStatus(), 5);
        if (c.deliveredOnTheAlbum) loop->runUntilIdle();
        cloud->reset();
        navigation->popViewControllerAnimated(false);
        loop->runUntilIdle();
        EXPECT_NE(page->previewView()->statusLabel()->text(), L("tvm_back_fail")) << "no failure of the stopped one";
        settle();
        EXPECT_EQ(asked(kCloudList), 1u) << "the day is asked again";
        EXPECT_TRUE(waitForStatus(3)) << page->previewView()->statusLabel()->text();
        loop->advance(0.5);
        EXPECT_EQ(page->previewView()->videoStatus(), 3);
    }
}

// Locked in landscape, the page comes back in landscape and still locked, the phone held upright meanwhile: from
// the album, and by the swipe from another page.
TEST_F(SAVideoPlayBackPageTest, LockedInLandscapeItComesBackInLandscapeAndLocked) {
    auto shell = NSNew<AppDelegate>();
    shell->setWindow(window);
    UIApplication::sharedApplication()->setDelegate(shell);
    ASSERT_TRUE(openPlaying(channel(kGarden)));
    const auto locked = [&](const char* from) {
        PlaybackLockReturnCheck::expectLocked(from, page->isLand(), *page->lanLeftView, *page->lanLeftView->topBtn(), *page);
    };
    turn(3);
    ASSERT_TRUE(page->isLand());
    page->lanLeftView->btnAction(page->lanLeftView->topBtn());
    locked("locked");

    page->captureShowType(1, false, nullptr, "");
    loop->advance(1);
    ASSERT_NE(navigation->topViewController(), page);
    PlaybackLockReturnCheck::holdUpright(*loop, *window);
    navigation->popViewControllerAnimated(true);
    loop->advance(1);
    window->layoutIfNeeded();
    locked("back from the album");
    // The page asks for the day again under a spinner that takes no touches: the swipe below waits for the answer.
    settle();
    ASSERT_TRUE(waitForStatus(3));

    // Back by the swipe from the left edge from another page: the page appears while that page is on its way
    // off the stack.
    navigation->pushViewController(NSNew<UIViewController>(), true);
    loop->advance(1);
    PlaybackLockReturnCheck::holdUpright(*loop, *window);
    PlaybackLockReturnCheck::swipeBack(*input, *loop, *window);
    ASSERT_EQ(navigation->topViewController(), page);
    locked("swiped back");

    page->lanLeftView->btnAction(page->lanLeftView->topBtn());
    turn(1);
    EXPECT_FALSE(page->isLand());
    UIApplication::sharedApplication()->setDelegate(delegate);
}

// An alarm push stops every window from the shell; the stopped connection's late event does not keep the page
// from playing again when it shows.
TEST_F(SAVideoPlayBackPageTest, ALateEventAfterTheShellStoppedTheWindowDoesNotKeepThePageFromPlaying) {
    ASSERT_TRUE(openPlaying(channel(kGarden)));
    auto shell = NSNew<AppDelegate>();
    page->VideoEventCallBackChannel(1, 9, {});
    shell->changePreViewBackNav(navigation);
    EXPECT_EQ(page->previewView()->videoStatus(), 5);
    navigation->pushViewController(NSNew<UIViewController>(), false);
    loop->runUntilIdle();
    EXPECT_EQ(page->previewView()->videoStatus(), 5) << "the stopped connection's event changes nothing";
    cloud->reset();
    navigation->popViewControllerAnimated(false);
    settle();
    EXPECT_EQ(asked(kCloudList), 1u) << "the day is asked again";
    EXPECT_TRUE(waitForStatus(3));
}

// A shared channel has neither settings nor share.
TEST_F(SAVideoPlayBackPageTest, ASharedChannelHasNoSettingsOrShare) {
    openFromHome(channel(kPorch, "SHARED"), false, true);
    EXPECT_TRUE(page->setBtn->isHidden());
    EXPECT_TRUE(page->shareBtn->isHidden());
}


// The empty day, the open-cloud prompt of a channel without cloud storage, and the calendar, as pictures.
TEST_F(SAVideoPlayBackPageTest, TheEmptyStatesAndTheCalendarAsPictures) {
    cloud->setDeviceSetting(kGarden, 0, "cloudRecords", PlistValue::array());
    openFromHome(channel(kGarden));
    settle();
    EXPECT_TRUE(page->dataSource.empty());
    EXPECT_EQ(page->previewView()->statusLabel()->text(), L("tvm_no_record"));
    saveScreen("cloud_playback_no_record.png");
    navigation->popViewControllerAnimated(false);
    page.reset();
    loop->advance(1);
    auto closed = channel(kGarden);
    closed->cloudStorageStatus = "CLOSE";
    openFromHome(closed);
    settle();
    ASSERT_TRUE(page->cloudTipView);
    EXPECT_TRUE(page->cloudTipView->superview());
    saveScreen("cloud_playback_cloud_tip.png");
    cloud->setDeviceSetting(kGarden, 0, "cloudRecords", PlistValue());
    navigation->popViewControllerAnimated(false);
    page.reset();
    loop->advance(1);
    ASSERT_TRUE(openPlaying(channel(kGarden)));
    saveScreen("cloud_playback_playing.png");
    page->dateHeaderTapped(1);
    ASSERT_TRUE(waitFor([&] { return page->calendarView->isShow(); }, 20));
    loop->advance(1);
    saveScreen("cloud_playback_calendar.png");
    page->calendarView->dismiss();
    loop->advance(1);
}

}  // namespace
