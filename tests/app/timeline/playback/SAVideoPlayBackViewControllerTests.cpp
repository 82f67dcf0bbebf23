// The cloud-protocol playback page over the local cloud service and its simulated devices: the source table,
// day lists (paging by 500 and its bound, the SD-card check, replies that arrive after the day or source
// changed), the playback address of both sources, the player's events and seeking on the manual clock.
#include <gtest/gtest.h>

#include <ctime>
#include <set>
#include <string>
#include <vector>

#include "Foundation/NSBundle.h"
#include "PLXFoundation/NSDate+LVDate.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "UIKit/UINavigationController.h"
#include "app/network/road/ServiceClientTestSupport.h"
#include "common/categories/NSDate+Extension.h"
#include "common/tools/SAVideoTool.h"
#include "home/SAChannelModel.h"
#include "network/SAUserInfo.h"
#include "network/requests/SALoginModuleRequest.h"
#include "support/LocalCloud.h"
#include "support/TestSupport.h"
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
        if (page && navigation->topViewController() == page) navigation->popViewControllerAnimated(false);
        sdk->disconnect(1);
        std::weak_ptr<SAVideoPlayBackViewController> left = page;
        page.reset();
        loop->advance(5);
        navigation.reset();
        window->setRootViewController(nullptr);
        loop->advance(sdk->connectTimeout() + 1);
        EXPECT_TRUE(left.expired()) << "nothing keeps a left page";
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
    void openFromHome(SAChannelModel::Ptr model, bool cloudRight = true, bool localRight = true) {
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
        page->currentDate = realNow();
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

}  // namespace
