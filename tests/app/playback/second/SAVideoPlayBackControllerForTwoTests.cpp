// The second-generation time-axis playback page and its hotspot twin over the local cloud service and its
// simulated devices: the capability judgement and the stack it leaves, the realtime connect info (refusals,
// failures, replies after leaving), the day's records and whole-day playback, the delayed seek, positions of
// other days, day changes and the month bitmap, the controls, leaving by how the page was opened, and the
// hotspot page's differences row by row.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <thread>
#include <string>
#include <vector>

#include "Foundation/NSBundle.h"
#include "Foundation/NSDateFormatter.h"
#include "Foundation/NSJSONSerialization.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSUserDefaults.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "SystemConfiguration/CaptiveNetwork.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"
#include "support/PhoneSizeWindowTest.h"
#include "support/TextFit.h"
#include "UIKit/UIWindow.h"
#include "app/network/road/ServiceClientTestSupport.h"
#include "app/playback/PlaybackZoomTurnCheck.h"
#include "app/playback/PlaybackLockReturnCheck.h"
#include "common/alerts/SAAlertView.h"
#include "common/categories/NSDate+Extension.h"
#include "common/tools/SAUserDefaultsTools.h"
#include "common/tools/SAVideoTool.h"
#include "GuideMask/GuideMaskViewController.h"
#include "home/SAChannelModel.h"
#include "live/SAVideoPrivacyShowView.h"
#include "live/SAAllConnectViewController.h"
#include "live/SAApVideoPreviewController.h"
#include "network/SAUserInfo.h"
#include "network/devicelink/SAGetCloudDeviceInfo.h"
#include "network/devicelink/SASecondTransmission.h"
#include "network/devicelink/SASecondVideoTRequest.h"
#include "network/requests/SALoginModuleRequest.h"
#include "network/requests/SAVideoRequest.h"
#include "playback/SAAPFirstPlayBackController.h"
#include "playback/SAApPlayBackController.h"
#include "playback/SAFirstPlayBackController.h"
#include "playback/SAPlayBackListController.h"
#include "playback/SAVideoPlayBackControllerForTwo.h"
#include "shell/AppDelegate.h"
#include "timeline/SCPlayBackPicViewController.h"
#include "support/LocalCloud.h"
#include "support/TestSupport.h"

namespace {

using NimbravaTest::Answers;
using NimbravaTest::LocalCloud;
using NimbravaTest::SimulatedDevice;

const std::string kNVR = "NBV200000002";        // the demo recorder: time-point playback and timed snapshots
const std::string kHall = "NBVD0000000D";       // a second-generation camera that tells no time-point playback
const std::string kQuoted = "NBVQ00000001";     // a camera of the account whose password holds "\" and "\""
const std::string kQuotedPassword = "back\\sl\"ash/1";
const std::string kHotspot = "NBVHOTAX0001";    // a camera reached over its own hotspot
const std::string kHotspotPassword = "hot\\axis\"pw1";
const std::string kRealtime = "/v1/udms/device/media/get_qmv_realtime_url";
constexpr double kWait = 30;  // real seconds on a loaded machine

std::string L(const char* key) { return NSLocalizedString(key, ""); }

// The devices record in real time; the run loop's clock keeps a day of its own.
NSDate realDaysAgo(int days) { return NSDate::dateWithTimeIntervalSince1970(double(std::time(nullptr) - days * 86400LL)); }

std::string formatted(const NSDate& date, const char* format) {
    auto formatter = NSNew<NSDateFormatter>();
    formatter->setDateFormat(format);
    return formatter->stringFromDate(date);
}

// Seconds of a "HH:mm:ss" text.
int secondsOf(const std::string& text) {
    if (text.size() != 8) return -1;
    return std::stoi(text.substr(0, 2)) * 3600 + std::stoi(text.substr(3, 2)) * 60 + std::stoi(text.substr(6, 2));
}

NSDate dateAt(const std::string& text, const char* format) {
    auto formatter = NSNew<NSDateFormatter>();
    formatter->setDateFormat(format);
    return *formatter->dateFromString(text);
}

void joinWifi(const std::optional<std::string>& name) {
    CNSetSupportedInterfaces(NSArray{"en0"});
    CNSetCurrentNetworkInfo("en0", name ? std::optional<NSDictionary>(NSDictionary{{"SSID", *name}}) : std::nullopt);
}

class SecondPlayBackTest : public NimbravaTest::ServiceClientTest {
protected:
    static void SetUpTestSuite() {
        cloud = new LocalCloud();
        SimulatedDevice quoted;
        quoted.serial = kQuoted;
        quoted.password = kQuotedPassword;
        quoted.name = "Quoted camera";
        quoted.accessProtocol = "ROROZEDA2";
        quoted.account = cloud->demoAccount();
        cloud->addDevice(quoted);
    }
    static void TearDownTestSuite() {
        delete cloud;
        cloud = nullptr;
    }
    void SetUp() override {
        ServiceClientTest::SetUp();
        pointAt(cloud->baseURL(), cloud->caFile(), cloud->realm(), cloud->tenantId(), cloud->clientId());
        SARequestManager::sharedManager()->setStatus(2);
        // The guide has its own test.
        NSUserDefaults::standardUserDefaults()->setBool(true, "second_back_video_show");
        sdk->initPlayerSDK(1, "");
        ASSERT_TRUE(sdk->setDeviceEndpoint("127.0.0.1", cloud->devicePort()));
        sdk->setRelayURL(cloud->baseURL() + "/relay");
        sdk->setConnectTimeout(20);
        sdk->clearConnectionRecord();
        signIn();
        navigation = NSNew<UINavigationController>();
        root = NSNew<UIViewController>();
        navigation->pushViewController(root, false);
        window->setRootViewController(navigation);
        window->layoutIfNeeded();
    }
    void TearDown() override {
        // A list answer still on its way would go to the next test's page, the SDK's one playback delegate then.
        EXPECT_TRUE(NimbravaTest::eventually(*loop, [&] { return sdk->listQueriesUnderWay() == 0; }, 30));
        if (page) {
            page->hideCaptureViewMethod();
            if (page->isLand) turn(false);
        }
        sdk->disconnect(1);
        loop->advance(5);
        std::weak_ptr<SAVideoPlayBackControllerForTwo> left = page;
        page.reset();
        navigation.reset();
        root.reset();
        window->setRootViewController(nullptr);
        loop->advance(5);
        EXPECT_TRUE(NimbravaTest::eventually(*loop, [&] { return left.expired(); })) << "nothing keeps a left page";
        SAAllConnectViewController::shareAllVideoManageVC()->videosArray.clear();
        SASecondVideoTRequest::cancelRequest();
        SASecondTransmission::sharedManager()->destory();
        loop->advance(sdk->connectTimeout() + 1);
        for (const auto& serial : {kNVR, kHall, kQuoted}) cloud->setDeviceSetting(serial, -1, "hwinfo", NSDictionary{});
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
    static SAChannelModel::Ptr channel(const std::string& serial, const std::string& password, int remote = 0) {
        auto model = NSNew<SAChannelModel>();
        model->deviceSn = serial;
        model->channelId = std::to_string(remote);
        model->accessProtocol = "ROROZEDA2";
        model->deviceType = serial == kNVR ? "NVR" : "IPC";
        model->setDeviceUser("admin");
        model->devicePwd = password;
        model->channelState = "ONLINE";
        return model;
    }
    SAChannelModel::Ptr nvr(int remote = 0) const { return channel(kNVR, cloud->demoDevicePassword(kNVR), remote); }
    // As the card menu pushes it (from home), on a day the card holds.
    void openFromHome(const SAChannelModel::Ptr& model, std::optional<NSDate> day = realDaysAgo(1)) {
        page = NSNew<SAVideoPlayBackControllerForTwo>();
        page->devideSn = model->deviceSn;
        page->channelId = model->remoteChannel();
        page->isFromHome = true;
        page->nlocalChannel = 1;
        page->selectLocalChannel = 1;
        page->channelModel = model;
        page->currentDate = day;
        navigation->pushViewController(page, false);
        window->layoutIfNeeded();
        loop->runUntilIdle();
    }
    bool waitForStatus(int status) {
        const bool reached = waitFor([&] { return page->previewView->videoStatus() == status; }, kWait);
        if (!reached)
            ADD_FAILURE() << "status " << page->previewView->videoStatus() << ", text \""
                          << page->previewView->statusLabel()->text() << "\"";
        return reached;
    }
    bool openPlaying(const SAChannelModel::Ptr& model) {
        openFromHome(model);
        return waitForStatus(3);
    }
    int countOf(const std::string& op) const {
        int n = 0;
        for (const auto& entry : sdk->connectionRecord()) n += entry == op;
        return n;
    }
    std::vector<PlistValue> requestsTo(const std::string& path) const {
        std::vector<PlistValue> found;
        const PlistValue all = cloud->requests();
        for (size_t i = 0; i < all.count(); ++i)
            if (all[i]["path"].stringValue() == path) found.push_back(all[i]["body"]);
        return found;
    }
    // Real time for the stream: this many more pictures decoded.
    bool pictures(uint64_t count) {
        const uint64_t from = sdk->decodedCount(1);
        return waitFor([&] { return sdk->decodedCount(1) >= from + count; }, kWait);
    }
    void turn(bool landscape) {
        if (landscape) page->landscapeButtonDidClick();
        else page->standButtonDidClick();
        loop->advance(1);
        if (!landscape && page->isLand) UIWindowScene::rotateInterfaceIfAllowed(UIInterfaceOrientationPortrait);
        window->layoutIfNeeded();
    }
    void saveScreen(const std::string& name) {
        window->layoutIfNeeded();
        auto picture = window->snapshotBitmap(2);
        cairo_surface_write_to_png(picture->surface(), NimbravaTest::artifactPath(name).c_str());
    }

    static LocalCloud* cloud;
    QZSPlayerSDK::Ptr sdk = QZSPlayerSDK::shareInstanceSDK();
    UINavigationController::Ptr navigation;
    UIViewController::Ptr root;
    SAVideoPlayBackControllerForTwo::Ptr page;
};

LocalCloud* SecondPlayBackTest::cloud = nullptr;

// ---- Query bounds ----

// The field after the seconds repeats them: the day runs from .000 to .059, the month from its first to its last day.
TEST(SecondPlayBackBounds, TheFieldAfterTheSecondsRepeatsThem) {
    const NSDate day = dateAt("2024-05-01 13:45:10", "yyyy-MM-dd HH:mm:ss");
    const auto [from, to] = SAVideoPlayBackControllerForTwo::queryBoundsOfDay(day);
    const std::string zone = formatted(day, "XXX");
    EXPECT_EQ(from, "2024-05-01T00:00:00.000" + zone);
    EXPECT_EQ(to, "2024-05-01T23:59:59.059" + zone);
    const auto [first, last] = SAVideoPlayBackControllerForTwo::queryBoundsOfMonth(day);
    EXPECT_EQ(first, "2024-05-01T00:00:00.000" + zone);
    EXPECT_EQ(last, "2024-05-31T23:59:59.059" + zone);
    const auto [febFirst, febLast] = SAVideoPlayBackControllerForTwo::queryBoundsOfMonth(
        dateAt("2024-02-10 08:00:00", "yyyy-MM-dd HH:mm:ss"));
    EXPECT_EQ(febLast.substr(0, 23), "2024-02-29T23:59:59.059");
}

// ---- The legend ----

TEST(NBVPlayBackStatusTipView, OnlyTheFlagShowsThePictureButtonAndATapWithoutHandlerDoesNothing) {
    auto strip = NSNew<NBVPlayBackStatusTipView>();
    strip->setFrame(CGRectMake(0, 0, 375, 45));
    strip->layoutIfNeeded();
    EXPECT_TRUE(strip->picButton->isHidden()) << "hidden after creation";
    const CGRect legend = strip->alarmLabel()->frame();
    strip->picButtonDidClicked(strip->picButton);  // no handler: nothing
    int taps = 0;
    bool selected = true;
    strip->setPlayBackStatusTipViewHandler([&](bool value) {
        ++taps;
        selected = value;
    });
    strip->setIsShowPicButton(true);
    EXPECT_FALSE(strip->picButton->isHidden());
    strip->picButton->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(taps, 1);
    EXPECT_FALSE(selected) << "the view never selects its button";
    strip->setIsShowPicButton(false);
    strip->layoutIfNeeded();
    EXPECT_TRUE(strip->picButton->isHidden());
    EXPECT_EQ(strip->alarmLabel()->frame().origin.x, legend.origin.x) << "the legend does not move";
    // The rows sit on the button's middle, the right edge of the button 30 design points in.
    EXPECT_DOUBLE_EQ(CGRectGetMidY(strip->normalSwatch()->frame()), CGRectGetMidY(strip->picButton->frame()));
    EXPECT_LT(strip->normalSwatch()->frame().origin.x, strip->alarmSwatch()->frame().origin.x);
}

// ---- Capabilities ----

// Only a true "bSupportTimePointPlay" keeps the time axis; anything else (absent, false, a failed query) hands
// over to the first-generation page at once, and this page is gone from the stack. "bSnapTimingSupport"
// sets the legend's picture button when present, and leaves it alone when not.
TEST_F(SecondPlayBackTest, TheCapabilityDecidesThePageAndThePictureButton) {
    struct Case {
        const char* name;
        PlistValue facts;  // scripted over the device's own; null members are left out
        bool keeps;
        std::optional<bool> pictureButton;  // none: unchanged (hidden)
    } cases[] = {
        {"the recorder's own facts", NSDictionary{}, true, true},
        {"absent", NSDictionary{{"bSupportTimePointPlay", PlistValue()}, {"bSnapTimingSupport", PlistValue()}}, false, std::nullopt},
        {"false", NSDictionary{{"bSupportTimePointPlay", false}}, false, true},
        {"true without snapshots", NSDictionary{{"bSupportTimePointPlay", true}, {"bSnapTimingSupport", false}}, true, false},
        {"true, snapshots untold", NSDictionary{{"bSupportTimePointPlay", true}, {"bSnapTimingSupport", PlistValue()}}, true, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cloud->setDeviceSetting(kNVR, -1, "hwinfo", c.facts);
        openFromHome(nvr());
        ASSERT_TRUE(waitFor([&] { return page->deviceInfoRequests() == 1 && (page->realtimeRequests() > 0 ||
                                         navigation->topViewController() != page); }, kWait));
        if (c.keeps) {
            EXPECT_EQ(navigation->topViewController(), page);
            EXPECT_FALSE(page->bottomBoxView->isHidden());
            EXPECT_EQ(page->bottomStatusTipView()->isShowPicButton(), c.pictureButton.value_or(false));
            if (c.pictureButton.value_or(false)) saveScreen("playback_second_legend_picture_on.png");
            else saveScreen("playback_second_legend_picture_off.png");
        } else {
            auto first = std::dynamic_pointer_cast<SAFirstPlayBackController>(navigation->topViewController());
            ASSERT_TRUE(first);
            ASSERT_EQ(navigation->viewControllers().size(), 2u) << "this page left the stack";
            EXPECT_EQ(navigation->viewControllers()[0], root);
            EXPECT_EQ(first->devideSn, kNVR);
            EXPECT_TRUE(first->isFromHome) << "the page's own";
            EXPECT_FALSE(first->isCloud);
            EXPECT_TRUE(first->isSupportLocalBack);
            EXPECT_FALSE(first->isSupportCloudBack);
            EXPECT_EQ(first->channelModel, page->channelModel);
            EXPECT_EQ(page->realtimeRequests(), 0) << "nothing more is asked";
        }
        navigation->popToRootViewControllerAnimated(false);
        sdk->disconnect(1);
        page.reset();
        loop->advance(3);
    }
}

// The question reaches the device through the relay ("dev_get_hwinfo" with empty parameters) and its booleans are read.
TEST_F(SecondPlayBackTest, TheHardwareQuestionGoesThroughTheRelayAndItsBooleansAreRead) {
    std::optional<PlistValue> result;
    SAGetCloudDeviceInfo::getSecondInfoVideoWithModel(nvr(), [&](bool, const PlistValue& answer) { result = answer; });
    ASSERT_TRUE(waitFor([&] { return result.has_value(); }, kWait));
    ASSERT_TRUE(result->isDictionary()) << result->description();
    EXPECT_TRUE((*result)["bSupportTimePointPlay"].isBool());
    EXPECT_TRUE((*result)["bSupportTimePointPlay"].boolValue());
    EXPECT_TRUE((*result)["bSnapTimingSupport"].boolValue());
    EXPECT_TRUE(SAVideoPlayBackControllerForTwo::supportsTimePointPlay(*result));
    // A camera that tells nothing of it.
    result.reset();
    SAGetCloudDeviceInfo::getSecondInfoVideoWithModel(channel(kHall, cloud->demoDevicePassword(kHall)),
                                                      [&](bool, const PlistValue& answer) { result = answer; });
    ASSERT_TRUE(waitFor([&] { return result.has_value(); }, kWait));
    EXPECT_FALSE(result->dictionaryValue().count("bSupportTimePointPlay"));
    EXPECT_FALSE(SAVideoPlayBackControllerForTwo::supportsTimePointPlay(*result));
}

// ---- Connect info and the day ----

// The realtime entry is the connect info; the day's records come from the SDK and the whole day plays from
// the start of its first record's day; positions move the axis without laying it out again.
TEST_F(SecondPlayBackTest, TheDemoRecorderPlaysTheWholeDayOnTheAxis) {
    ASSERT_TRUE(openPlaying(nvr(1)));
    const auto asked = requestsTo("/v1/udms/device/media/get_qmv_realtime_url");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0]["deviceChannels"][0]["deviceSn"].stringValue(), kNVR);
    EXPECT_TRUE(asked[0]["deviceChannels"][0]["channelId"].isNumber());
    EXPECT_EQ(asked[0]["deviceChannels"][0]["channelId"].integerValue(), 1);
    const PlistValue info = NSJSONSerialization::JSONObjectWithData(std::string_view(page->connectJsonString));
    ASSERT_TRUE(info.isDictionary()) << page->connectJsonString;
    EXPECT_EQ(countOf("playBackCloudDeviceRecordList"), 1);
    EXPECT_EQ(countOf("playerBackDeviceInfo:1"), 1);
    EXPECT_FALSE(page->playBackListArray.empty());
    EXPECT_TRUE(page->hasRecord);
    EXPECT_EQ(page->dateHeaderView->countBtn()->titleLabel()->text().empty(), false);
    EXPECT_TRUE(page->toolBarButton(SAPBVideoControlView::kDownloadTag)->isEnabled());
    EXPECT_EQ(page->videoLanPanlView->hisBlockArray().size(), page->playBackListArray.size());
    const int loads = page->axisLoads();
    ASSERT_TRUE(pictures(10));
    loop->advance(3);  // past the hold after the first picture
    ASSERT_TRUE(waitFor([&] { return page->axisLineTime() != "00:00:00"; }, kWait)) << "positions move the axis";
    EXPECT_EQ(page->axisLoads(), loads) << "a position never lays the axis out";
    saveScreen("playback_second_portrait.png");
}

// A password holding "\" and "\"" plays: the connect text keeps every character as the service sent it.
TEST_F(SecondPlayBackTest, APasswordWithBackslashAndQuotePlays) {
    cloud->setDeviceSetting(kQuoted, -1, "hwinfo", NSDictionary{{"bSupportTimePointPlay", true}});
    ASSERT_TRUE(openPlaying(channel(kQuoted, kQuotedPassword)));
    const PlistValue info = NSJSONSerialization::JSONObjectWithData(std::string_view(page->connectJsonString));
    EXPECT_EQ(info["password"].stringValue(), kQuotedPassword);
    ASSERT_TRUE(pictures(5));
}

// A refused entry, a failed request and an empty list fail the window with "tvm_back_fail"; a service whose
// connection goes before it answers cannot be reached. Nothing is played.
TEST_F(SecondPlayBackTest, ARefusedOrFailedRealtimeReplyFailsTheWindow) {
    struct Case {
        const char* name;
        std::function<void()> script;
        SAChannelModel::Ptr model;
        const char* text = "tvm_back_fail";
    } cases[] = {
        // The service answers the entry with its own code.
        {"a refused entry", [] { cloud->force({.path = kRealtime, .body = std::string("{\"code\": 1000, \"data\": [{\"code\": 4001, \"msg\": \"no\"}]}")}); }, nvr()},
        {"an HTTP error", [] { cloud->force({.path = kRealtime, .httpStatus = 500}); }, nvr()},
        {"a refusal", [] { cloud->force({.path = kRealtime, .code = 5000}); }, nvr()},
        {"a body that is no JSON", [] { cloud->force({.path = kRealtime, .body = std::string("{\"code\": 1000, \"da")}); }, nvr()},
        {"no entry", [] { cloud->force({.path = kRealtime, .body = std::string("{\"code\": 1000, \"data\": []}")}); }, nvr()},
        {"no answer", [] { cloud->force({.path = kRealtime, .drop = true}); }, nvr(), "tvm_service_unreachable"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.script();
        openFromHome(c.model);
        ASSERT_TRUE(waitFor([&] { return page->previewView->videoStatus() == 5; }, kWait))
            << page->previewView->videoStatus() << " " << page->previewView->statusLabel()->text() << " "
            << page->realtimeRequests() << " " << page->deviceInfoRequests();
        EXPECT_EQ(page->previewView->statusLabel()->text(), L(c.text));
        EXPECT_TRUE(page->connectJsonString.empty());
        EXPECT_EQ(countOf("playerBackDeviceInfo:1"), 0);
        EXPECT_TRUE(page->playBtn()->isSelected()) << "paused look";
        navigation->popToRootViewControllerAnimated(false);
        page.reset();
        loop->advance(3);
    }
}

// The SDK has one list receiver: a page that asked for no list (its realtime refused, so no connect info)
// and gets another page's list answer plays nothing, which would stop what window 1 plays.
TEST_F(SecondPlayBackTest, AListAnswerToAPageThatAskedNoneStartsNothing) {
    cloud->force({.path = kRealtime, .code = 5000});
    openFromHome(nvr());
    ASSERT_TRUE(waitFor([&] { return page->previewView->videoStatus() == 5; }, kWait));
    ASSERT_TRUE(page->connectJsonString.empty());
    const std::string day = formatted(page->currentDate.value_or(NSDate::date()), "yyyy-MM-dd");
    page->playBackRecordListData(NSDictionary{{"result", NSDictionary{{"records", NSArray{NSDictionary{
        {"begin_time", day + "T08:00:00.000+0800"}, {"end_time", day + "T08:10:00.000+0800"},
        {"file_path", "/mnt/sd/other.mp4"}}}}}}});
    loop->runUntilIdle();
    EXPECT_EQ(countOf("playerBackDeviceInfo:1"), 0);
    EXPECT_TRUE(page->playBackListArray.empty());
}

// A day whose records all lie elsewhere (tomorrow) shows "tvm_no_record", tappable, play disabled, the axis empty.
TEST_F(SecondPlayBackTest, ADayWithoutRecordsShowsNoRecord) {
    openFromHome(nvr(), realDaysAgo(-1));
    ASSERT_TRUE(waitForStatus(5));
    ASSERT_TRUE(waitFor([&] { return page->previewView->statusLabel()->text() == L("tvm_no_record"); }, kWait));
    EXPECT_FALSE(page->hasRecord);
    EXPECT_FALSE(page->playBtn()->isEnabled());
    EXPECT_FALSE(page->landPlayBtn()->isEnabled());
    EXPECT_EQ(page->axisLineTime(), "00:00:00");
    EXPECT_TRUE(page->videoLanPanlView->hisBlockArray().empty());
    ASSERT_TRUE(page->videoLanPanlView->currentTime());
    EXPECT_EQ(formatted(*page->videoLanPanlView->currentTime(), "HH:mm:ss"), "00:00:00");
    EXPECT_EQ(countOf("playerBackDeviceInfo:1"), 0);
    saveScreen("playback_second_no_record.png");
    // A tap on the text asks the day again.
    const int lists = page->listRequests();
    page->resetConnectPlayBackVideo();
    EXPECT_EQ(page->listRequests(), lists + 1);
    // Without network the window stays as it was.
    SARequestManager::sharedManager()->setStatus(0);
    page->resetConnectPlayBackVideo();
    loop->runUntilIdle();
    EXPECT_EQ(page->listRequests(), lists + 1);
    SARequestManager::sharedManager()->setStatus(2);
}

// The recorder gone, or refusing the day: the retry's text says the device could not give it, not that the day
// is empty; back again, the retry plays.
TEST_F(SecondPlayBackTest, ADeviceThatCannotGiveTheDaySaysSo) {
    openFromHome(nvr());
    ASSERT_TRUE(waitForStatus(3));
    struct Case {
        const char* what;
        NimbravaTest::DeviceFaults faults;
        long code;
    };
    NimbravaTest::DeviceFaults gone, refusing;
    gone.offline = true;
    refusing.listErrorcode = 1005;
    for (const Case& c : {Case{"gone", gone, 1001}, Case{"refusing", refusing, 1005}}) {
        SCOPED_TRACE(c.what);
        cloud->setDeviceFaults(kNVR, c.faults);
        page->resetConnectPlayBackVideo();
        const std::string said = SAVideoTool::getConnectDetailCode(PlistValue(c.code));
        EXPECT_TRUE(waitFor([&] { return page->previewView->statusLabel()->text() == said; }, kWait))
            << page->previewView->statusLabel()->text();
        EXPECT_EQ(page->previewView->videoStatus(), 5);
        EXPECT_NE(page->previewView->statusLabel()->text(), L("tvm_no_record"));
        EXPECT_FALSE(page->hasRecord);
        cloud->setDeviceFaults(kNVR, {});
        page->resetConnectPlayBackVideo();
        ASSERT_TRUE(waitForStatus(3));
    }
}

// ---- Seeking ----

// Two drags within a second send one step, to the second target, a second after the last; the displays hold
// for 2 s after it, then follow the new position.
TEST_F(SecondPlayBackTest, TheSeekWaitsASecondAndHoldsTheDisplaysTwo) {
    ASSERT_TRUE(openPlaying(nvr()));
    ASSERT_TRUE(pictures(5));
    const NSDate day = realDaysAgo(1);
    const auto at = [&](const char* clock) {
        return dateAt(formatted(day, "yyyy-MM-dd") + " " + clock, "yyyy-MM-dd HH:mm:ss");
    };
    page->axisScrollViewDidEndDragging(at("08:00:00"));
    loop->advance(0.5);
    page->axisScrollViewDidEndDragging(at("10:05:00"));
    EXPECT_TRUE(page->timeControlView->isAccurateScrolling()) << "held from the drag on";
    EXPECT_EQ(page->stepTimeString, formatted(at("10:05:00"), "yyyy-MM-dd'T'HH:mm:ssXXX"));
    loop->advance(0.9);
    EXPECT_TRUE(page->timeControlView->isAccurateScrolling());
    EXPECT_EQ(page->stepsSent(), 0);
    loop->advance(0.2);  // the step went now; two seconds more of hold
    EXPECT_EQ(page->stepsSent(), 1) << "one step for both drags";
    loop->advance(1.5);
    EXPECT_TRUE(page->timeControlView->isAccurateScrolling());
    loop->advance(0.6);
    EXPECT_FALSE(page->timeControlView->isAccurateScrolling());
    ASSERT_TRUE(waitFor([&] {
        const int s = secondsOf(page->axisLineTime());
        return s >= secondsOf("10:05:00") && s < secondsOf("10:06:00");
    }, kWait)) << page->axisLineTime() << ": one step, to the second target";
}

// A seek while the window is not playing sends nothing; one whose text begins with "1970" is not sent but resumes.
TEST_F(SecondPlayBackTest, NoStepWhileNotPlaying) {
    openFromHome(nvr(), realDaysAgo(-1));  // a day without records: the window ends in state 5
    ASSERT_TRUE(waitForStatus(5));
    page->axisScrollViewDidEndDragging(realDaysAgo(1));
    page->timeSliderSelectedTime(realDaysAgo(1));
    loop->advance(3.5);
    EXPECT_EQ(page->stepsSent(), 0);
}

TEST_F(SecondPlayBackTest, APausedPlaybackResumesForTheStepAnd1970IsNotSent) {
    ASSERT_TRUE(openPlaying(nvr()));
    ASSERT_TRUE(pictures(3));
    page->playButtonDidClicked(false);
    EXPECT_TRUE(page->playBtn()->isSelected());
    loop->advance(1);
    const uint64_t decoded = sdk->decodedCount(1);
    loop->advance(1);
    EXPECT_LE(sdk->decodedCount(1), decoded + 2) << "paused";
    page->stepTimeString = "1970-01-01T00:00:00+00:00";
    const std::string before = page->axisLineTime();
    page->afterPlayBackStepMethod();
    EXPECT_EQ(page->stepsSent(), 0);
    EXPECT_FALSE(page->playBtn()->isSelected());
    ASSERT_TRUE(pictures(3)) << "resumed";
    loop->advance(2.1);
    ASSERT_TRUE(waitFor([&] { return page->axisLineTime() != "00:00:00"; }, kWait));
    EXPECT_LT(std::abs(secondsOf(page->axisLineTime()) - secondsOf(before)), 600) << "no jump to 1970";
}

// A position on another day (playback run past midnight) moves neither display.
TEST_F(SecondPlayBackTest, APositionOnAnotherDayMovesNothing) {
    ASSERT_TRUE(openPlaying(nvr()));
    loop->advance(2.1);
    const std::string shown = page->axisLineTime();
    const auto shownTime = page->videoLanPanlView->currentTime();
    const NSDate next = page->currentDate->dateByAddingTimeInterval(86400);
    page->handleVideoEvent(0, PlistValue());
    page->playBackTimeInfoChannel(1, NSDictionary{{"result", NSDictionary{{"time_pos", formatted(next, "yyyy-MM-dd'T'HH:mm:ss.SSSZ")}}}});
    page->playBackTimeInfoChannel(1, NSDictionary{{"result", NSDictionary{{"time_pos", "not a time"}}}});
    page->playBackTimeInfoChannel(1, NSDictionary{});
    loop->runUntilIdle();
    EXPECT_NE(page->axisLineTime(), formatted(next, "HH:mm:ss"));
}

// ---- Days and the calendar ----

TEST_F(SecondPlayBackTest, TheDateOpensTheMonthAndAPickedDayPlaysAt1x) {
    ASSERT_TRUE(openPlaying(nvr()));
    page->dateHeaderView->pbVideoDateHeaderBlock(1);
    ASSERT_TRUE(waitFor([&] { return page->calendarView->isShow(); }, kWait));
    EXPECT_EQ(countOf("playBackCloudDeviceRecordDatas"), 1);
    const std::string yesterday = formatted(realDaysAgo(1), "d");
    ASSERT_GE(page->timeBitmap.size(), size_t(std::stoi(yesterday)));
    EXPECT_EQ(page->timeBitmap[size_t(std::stoi(yesterday) - 1)], '1') << page->timeBitmap;
    saveScreen("playback_second_calendar.png");
    page->calendarView->dismiss();
    page->setSpeedIndex(3);
    ASSERT_TRUE(waitFor([&] { return page->videoPanlView->controlView()->rateLab()->text() == "2x"; }, kWait));
    page->calenderViewSelectCalendarDate(realDaysAgo(2));
    EXPECT_EQ(page->videoPanlView->controlView()->rateLab()->text(), "1x");
    EXPECT_FALSE(page->isRecordOver);
    ASSERT_TRUE(waitForStatus(3));
    EXPECT_EQ(countOf("playerBackDeviceInfo:1"), 2);
}

// Month questions go out from a global queue and their answers may cross: one listing days of another month
// than the one asked last is dropped.
TEST_F(SecondPlayBackTest, AnOlderMonthsReplyIsDropped) {
    ASSERT_TRUE(openPlaying(nvr()));
    const NSDate older = realDaysAgo(40), newer = realDaysAgo(1);
    page->getHasVideoDaysByMoth(newer);
    ASSERT_TRUE(waitFor([&] { return page->calendarView->isShow(); }, kWait));
    loop->advance(1);
    const size_t day = size_t(std::stoi(formatted(newer, "d")));
    ASSERT_EQ(page->timeBitmap.size() >= day, true) << page->timeBitmap;
    EXPECT_EQ(page->timeBitmap[day - 1], '1') << page->timeBitmap;
    const std::string bitmap = page->timeBitmap;
    // An older month's answer arriving now changes nothing.
    const int answers = page->monthAnswers();
    page->playBackDateListData(NSDictionary{{"error", NSDictionary{{"errorcode", "0"}}},
                                            {"result", NSDictionary{{"dates", NSArray{formatted(older, "yyyy-MM-dd")}}}}});
    loop->runUntilIdle();
    if (formatted(older, "yyyy-MM") != formatted(newer, "yyyy-MM")) {
        EXPECT_EQ(page->timeBitmap, bitmap);
        EXPECT_EQ(page->monthAnswers(), answers);
    }
    // An error answer of the month asked: no day marked, the calendar still shown.
    page->playBackDateListData(NSDictionary{{"error", NSDictionary{{"errorcode", "1005"}}}});
    loop->runUntilIdle();
    EXPECT_TRUE(page->timeBitmap.empty());
    // A malformed one: the same, nothing breaks.
    page->playBackDateListData(PlistValue("not a reply"));
    loop->runUntilIdle();
    EXPECT_TRUE(page->timeBitmap.empty());
    EXPECT_TRUE(page->calendarView->isShow());
}

// ---- Controls ----

// At a speed other than 1x neither snapshot, recording nor sound; a speed change while recording ends it.
TEST_F(SecondPlayBackTest, SpeedsGreyTheCaptureControls) {
    ASSERT_TRUE(openPlaying(nvr()));
    ASSERT_TRUE(pictures(3));
    const auto& snapshot = page->toolBarButton(SAPBVideoControlView::kSnapshotTag);
    const auto& record = page->toolBarButton(SAPBVideoControlView::kRecordTag);
    EXPECT_TRUE(snapshot->isEnabled());
    EXPECT_TRUE(record->isEnabled());
    page->toolBarItem(1, false);
    ASSERT_TRUE(waitFor([&] { return page->previewView->isRecordingVideo(); }, kWait));
    page->setSpeedIndex(1);  // 8x
    EXPECT_FALSE(page->previewView->isRecordingVideo());
    EXPECT_EQ(page->stopRecordType, 2);
    ASSERT_TRUE(waitFor([&] { return page->videoPanlView->controlView()->rateLab()->text() == "8x"; }, kWait));
    EXPECT_EQ(page->lanRightView->downBtn()->titleLabel()->text(), "8x");
    EXPECT_FALSE(snapshot->isEnabled());
    EXPECT_FALSE(record->isEnabled());
    EXPECT_FALSE(page->videoPanlView->soundBtn()->isEnabled());
    page->setSpeedIndex(4);
    ASSERT_TRUE(waitFor([&] { return page->videoPanlView->controlView()->rateLab()->text() == "1x"; }, kWait));
    EXPECT_TRUE(snapshot->isEnabled());
    EXPECT_TRUE(page->videoPanlView->soundBtn()->isEnabled());
}

// The end of the recordings: "tvm_back_end", play disabled, 1x; a recording under way ends as one the user stopped.
TEST_F(SecondPlayBackTest, TheEndOfTheRecordingsEndsTheWindow) {
    ASSERT_TRUE(openPlaying(nvr()));
    page->stopRecordType = 1;
    page->previewView->setIsRecordingVideo(true);
    page->setSpeedIndex(3);
    loop->runUntilIdle();
    page->handleVideoEvent(5, PlistValue());
    EXPECT_EQ(page->stopRecordType, 2);
    EXPECT_TRUE(page->isRecordOver);
    EXPECT_EQ(page->previewView->videoStatus(), 5);
    EXPECT_EQ(page->previewView->statusLabel()->text(), L("tvm_back_end"));
    EXPECT_FALSE(page->playBtn()->isEnabled());
    EXPECT_TRUE(page->playBtn()->isSelected());
    EXPECT_EQ(page->videoPanlView->controlView()->rateLab()->text(), "1x");
    saveScreen("playback_second_end.png");
    // Play after the end reconnects the day.
    const int lists = page->listRequests();
    page->previewView->setIsRecordingVideo(false);
    page->playButtonDidClicked(false);
    EXPECT_EQ(page->listRequests(), lists + 1);
}

// Video events: connection errors show the device's text, others "tvm_back_fail"; privacy shows its badge.
TEST_F(SecondPlayBackTest, VideoEventsTable) {
    ASSERT_TRUE(openPlaying(nvr()));
    page->as_delayControlView(3, true);
    page->handleVideoEvent(10, PlistValue());
    EXPECT_TRUE(page->isOpenPrivacy);
    EXPECT_FALSE(page->privacyView->isHidden());
    page->handleVideoEvent(3, NSDictionary{{"code", 1005}});
    EXPECT_FALSE(page->isOpenPrivacy);
    EXPECT_EQ(page->previewView->statusLabel()->text(), SAVideoTool::getConnectDetailCode(PlistValue(1005)));
    EXPECT_FALSE(page->toolBarButton(SAPBVideoControlView::kDownloadTag)->isEnabled());
    for (int state : {6, 8, 11, 42}) {
        page->handleVideoEvent(state, PlistValue());
        EXPECT_EQ(page->previewView->statusLabel()->text(), L("tvm_back_fail")) << state;
        EXPECT_EQ(page->previewView->videoStatus(), 5);
    }
    // Buffering hides the failure text again.
    page->handleVideoEvent(7, PlistValue());
    EXPECT_TRUE(page->previewView->statusLabel()->isHidden());
}

// The record list gets the day's records and the connect info; a pick seeks there.
TEST_F(SecondPlayBackTest, TheRecordListAndBack) {
    ASSERT_TRUE(openPlaying(nvr()));
    page->toolBarItem(2, false);
    loop->advance(1);
    auto list = std::dynamic_pointer_cast<SAPlayBackListController>(navigation->topViewController());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->dataMarr.size(), page->playBackListArray.size());
    EXPECT_EQ(list->infoJsonString, page->connectJsonString);
    navigation->popViewControllerAnimated(false);
    loop->advance(1);
    EXPECT_EQ(navigation->topViewController(), page);
}

// The legend's picture button (shown for the recorder's timed snapshots) opens picture playback of the day.
TEST_F(SecondPlayBackTest, ThePictureButtonOpensPicturePlaybackOfTheDay) {
    ASSERT_TRUE(openPlaying(nvr()));
    ASSERT_FALSE(page->bottomStatusTipView()->picButton->isHidden());
    page->bottomStatusTipView()->picButton->sendActionsForControlEvents(UIControlEventTouchUpInside);
    loop->advance(1);
    auto pictures = std::dynamic_pointer_cast<SCPlayBackPicViewController>(navigation->topViewController());
    ASSERT_TRUE(pictures);
    EXPECT_EQ(pictures->picDateStr(), formatted(*page->currentDate, "yyyy-MM-dd"));
    EXPECT_EQ(pictures->connectJsonString(), page->connectJsonString);
    navigation->popViewControllerAnimated(false);
    loop->advance(1);
    EXPECT_EQ(navigation->topViewController(), page);
}

// A snapshot's pop-up shows 0.5 s after the picture and goes 2 s later; a recording of 3 s is deleted with its
// toast, one of 10 s kept and shown; a finished event naming a file outside the page's recording deletes nothing.
TEST_F(SecondPlayBackTest, SnapshotAndRecordingPopUps) {
    ASSERT_TRUE(openPlaying(nvr()));
    ASSERT_TRUE(pictures(10));
    const std::filesystem::path sample = SAVideoTool::getCapturePath();
    const std::filesystem::path folder = sample.parent_path();
    // Whole pictures only: the SDK writes a temporary name first.
    const auto count = [&] {
        size_t n = 0;
        if (std::filesystem::exists(folder))
            for (const auto& entry : std::filesystem::directory_iterator(folder)) n += entry.path().extension() == sample.extension();
        return n;
    };
    const size_t before = count();
    page->toolBarItem(0, false);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(int(kWait));
    while (count() == before && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_GT(count(), before) << "the picture is written";
    loop->advance(0.55);
    ASSERT_TRUE(page->hasScreenCaptureView());
    EXPECT_FALSE(page->screenCaptureView()->isVideo());
    saveScreen("playback_second_snapshot_popup.png");
    loop->advance(2.1);
    EXPECT_FALSE(page->hasScreenCaptureView()) << "gone 2 s later";
    for (const double seconds : {3.0, 10.0}) {
        SCOPED_TRACE(seconds);
        page->toolBarItem(1, false);
        EXPECT_EQ(page->stopRecordType, 1);
        ASSERT_TRUE(waitFor([&] { return page->previewView->isRecordingVideo(); }, kWait));
        ASSERT_TRUE(pictures(40));
        loop->advance(seconds);
        page->toolBarItem(1, false);
        ASSERT_TRUE(waitFor([&] { return !page->previewView->isRecordingVideo() && !page->recordTimerView()->superview(); }, kWait));
        loop->runUntilIdle();
        ASSERT_FALSE(page->recordVideoPath.empty());
        EXPECT_EQ(std::filesystem::exists(page->recordVideoPath), seconds > 5);
        EXPECT_FALSE(page->toolBarButton(SAPBVideoControlView::kRecordTag)->isSelected());
        if (seconds > 5) {
            ASSERT_TRUE(page->hasScreenCaptureView());
            EXPECT_TRUE(page->screenCaptureView()->isVideo());
            EXPECT_EQ(page->screenCaptureView()->localPath(), page->recordVideoPath);
            saveScreen("playback_second_record_popup.png");
            page->hideCaptureViewMethod();
        }
    }
    page->toolBarItem(1, false);
    ASSERT_TRUE(waitFor([&] { return page->previewView->isRecordingVideo(); }, kWait));
    const std::filesystem::path other = std::filesystem::temp_directory_path() / "second-playback-other.mp4";
    std::ofstream(other) << "keep";
    page->stopRecordType = 2;
    page->RecordVideoEventCallBackChannel(1, 4, NSDictionary{{"result", NSDictionary{{"file_name", other.string()}}}});
    loop->runUntilIdle();
    EXPECT_TRUE(std::filesystem::exists(other));
    std::filesystem::remove(other);
    page->recordVideoMethodOpen(false);
    loop->advance(1);
}

// ---- Turning ----

TEST_F(SecondPlayBackTest, LandscapeKeepsTheStatesAndZoomsUpTo4) {
    ASSERT_TRUE(openPlaying(nvr()));
    page->setSpeedIndex(3);
    ASSERT_TRUE(waitFor([&] { return page->videoPanlView->controlView()->rateLab()->text() == "2x"; }, kWait));
    turn(true);
    ASSERT_TRUE(page->isLand);
    EXPECT_FALSE(page->videoLanPanlView->isHidden());
    EXPECT_TRUE(page->bottomBoxView->isHidden());
    EXPECT_EQ(page->videoLanPanlView->controlView()->rateLab()->text(), "2x");
    EXPECT_EQ(page->lanRightView->downBtn()->titleLabel()->text(), "2x");
    EXPECT_DOUBLE_EQ(page->previewView->videoBackView()->maximumZoomScale(), 4);
    EXPECT_TRUE(NSUserDefaults::standardUserDefaults()->boolForKey("GYLand"));
    saveScreen("playback_second_landscape.png");
    turn(false);
    EXPECT_FALSE(page->isLand);
    EXPECT_DOUBLE_EQ(page->previewView->videoBackView()->maximumZoomScale(), 1);
    EXPECT_FALSE(page->bottomBoxView->isHidden());
}

// A turn resets the zoom before the new layout: a picture pinched to 3x in landscape fits the portrait window
// after the turn back (not its landscape size), and a portrait picture fills the landscape window after a turn.
TEST_F(SecondPlayBackTest, ATurnFitsTheZoomedPictureToTheNewWindow) {
    ASSERT_TRUE(openPlaying(nvr()));
    PlaybackZoomTurnCheck::run(
        page->previewView,
        [&](bool land) {
            turn(land);
            loop->advance(1);
            ASSERT_EQ(page->isLand, land);
        },
        [&] {
            page->as_delayViewWithState(false);
            loop->advance(0.5);
        },
        *input, *loop);
}

// Locked in landscape, the page comes back from the pages it opens in landscape and still locked: the record
// list (the phone held upright meanwhile, back by the button and by the swipe) and the album of a snapshot.
TEST_F(SecondPlayBackTest, LockedInLandscapeItComesBackInLandscapeAndLocked) {
    auto shell = NSNew<AppDelegate>();
    shell->setWindow(window);
    UIApplication::sharedApplication()->setDelegate(shell);
    ASSERT_TRUE(openPlaying(nvr()));
    const auto locked = [&](const char* from) {
        PlaybackLockReturnCheck::expectLocked(from, page->isLand, *page->lanLeftView, *page->lanLeftView->topBtn(), *page);
    };
    turn(true);
    ASSERT_TRUE(page->isLand);
    page->lanLeftView->btnAction(page->lanLeftView->topBtn());
    locked("locked");

    page->toPlayBackListVC();
    loop->advance(1);
    ASSERT_TRUE(std::dynamic_pointer_cast<SAPlayBackListController>(navigation->topViewController()));
    PlaybackLockReturnCheck::holdUpright(*loop, *window);
    navigation->popViewControllerAnimated(false);
    window->layoutIfNeeded();
    locked("back from the record list");

    // Back by the swipe from the left edge: the page appears while the record list is on its way off the stack.
    page->toPlayBackListVC();
    loop->advance(1);
    PlaybackLockReturnCheck::holdUpright(*loop, *window);
    PlaybackLockReturnCheck::swipeBack(*input, *loop, *window);
    ASSERT_EQ(navigation->topViewController(), page);
    locked("swiped back from the record list");

    page->captureShowType(1, false, nullptr, "");
    loop->advance(1);
    ASSERT_NE(navigation->topViewController(), page);
    navigation->popViewControllerAnimated(true);
    loop->advance(1);
    window->layoutIfNeeded();
    locked("back from the album");


    page->lanLeftView->btnAction(page->lanLeftView->topBtn());
    turn(false);
    EXPECT_FALSE(page->isLand);
    UIApplication::sharedApplication()->setDelegate(delegate);
}

// The guide shows once per installation and blocks rotation while it is on screen.
TEST_F(SecondPlayBackTest, TheGuideShowsOnceAndBlocksTurning) {
    NSUserDefaults::standardUserDefaults()->removeObjectForKey("second_back_video_show");
    openFromHome(nvr());
    ASSERT_TRUE(waitFor([&] { return page->realtimeRequests() > 0; }, kWait));
    EXPECT_TRUE(NSUserDefaults::standardUserDefaults()->boolForKey("second_back_video_show"));
    EXPECT_TRUE(page->isGuide);
    EXPECT_FALSE(page->shouldAutorotate());
    saveScreen("playback_second_guide.png");
    // Leaving and opening again: no guide.
    auto guide = std::dynamic_pointer_cast<GuideMaskViewController>(window->rootViewController()->presentedViewController());
    if (guide) guide->hide(false);
    loop->advance(1);
    EXPECT_FALSE(page->isGuide);
    EXPECT_TRUE(page->shouldAutorotate());
    navigation->popToRootViewControllerAnimated(false);
    page.reset();
    loop->advance(2);
    openFromHome(nvr());
    ASSERT_TRUE(waitFor([&] { return page->realtimeRequests() > 0; }, kWait));
    EXPECT_FALSE(page->isGuide);
}

// ---- Panels ----

TEST_F(SecondPlayBackTest, PanelsHideAfterThreeSecondsAndATapToggles) {
    openFromHome(nvr());
    EXPECT_TRUE(page->isShowPanel);
    loop->advance(3.3);
    EXPECT_FALSE(page->isShowPanel);
    page->videoTapped();
    EXPECT_TRUE(page->isShowPanel);
    page->videoTapped();
    EXPECT_FALSE(page->isShowPanel) << "a tap while shown hides at once";
}

// ---- Background ----

TEST_F(SecondPlayBackTest, TheBackgroundEndsTheWindowAndTheForegroundRestartsTheDay) {
    ASSERT_TRUE(openPlaying(nvr()));
    NSNotificationCenter::defaultCenter()->postNotificationName("didEnterBackGround", nullptr);
    EXPECT_EQ(page->previewView->videoStatus(), 5);
    const int starts = page->playStarts(), lists = page->listRequests();
    NSNotificationCenter::defaultCenter()->postNotificationName("WillEnterForeground", nullptr);
    EXPECT_EQ(page->playStarts(), starts + 1) << "the first record again, without a new list";
    EXPECT_EQ(page->listRequests(), lists);
    ASSERT_TRUE(waitForStatus(3));
}

// ---- Leaving ----

TEST_F(SecondPlayBackTest, LeavingFromHomeClearsTheLiveWindowsFromLiveViewOnlyItsOwn) {
    auto manager = SAAllConnectViewController::shareAllVideoManageVC();
    const auto windows = [&](int count) {
        manager->videosArray.clear();
        for (int i = 0; i < count; ++i) {
            auto window = NSAlloc<SAVideoView>();
            window->initWithFrame(CGRectMake(0, 0, 100, 60));
            window->setVideoStatus(3);
            manager->videosArray.push_back(window);
        }
    };
    struct Case {
        const char* name;
        bool fromHome;
        int selected;
        size_t remaining;
        std::vector<int> statuses;
    } cases[] = {
        {"from home", true, 1, 0, {}},
        {"from live view", false, 2, 3, {3, 0, 3}},
        {"a window number beyond the manager's", false, 7, 3, {3, 3, 3}},
        {"window 0", false, 0, 3, {3, 3, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        windows(3);
        openFromHome(nvr());
        page->isFromHome = c.fromHome;
        page->selectLocalChannel = c.selected;
        page->back();
        loop->runUntilIdle();
        EXPECT_EQ(navigation->topViewController(), root);
        ASSERT_EQ(manager->videosArray.size(), c.remaining);
        for (size_t i = 0; i < c.statuses.size(); ++i) EXPECT_EQ(manager->videosArray[i]->videoStatus(), c.statuses[i]) << i;
        // The capability and realtime replies still on their way do nothing.
        const int realtime = page->realtimeRequests();
        loop->advance(3);
        waitFor([] { return NimbravaTest::serviceClientsIdle(); }, 5);
        EXPECT_EQ(page->realtimeRequests(), realtime);
        EXPECT_EQ(countOf("playerBackDeviceInfo:1"), 0);
        sdk->clearConnectionRecord();
        page.reset();
    }
}

// ---- The hotspot twin ----

class HotspotPlayBackTest : public SecondPlayBackTest {
protected:
    void SetUp() override {
        SecondPlayBackTest::SetUp();
        SimulatedDevice demo;
        demo.serial = "NBV100000001";
        demo.password = cloud->demoDevicePassword("NBV100000001");
        demo.accessProtocol = "REDERIRE1";
        cloud->addDevice(demo);
        SimulatedDevice camera;
        camera.serial = kHotspot;
        camera.password = kHotspotPassword;
        camera.accessProtocol = "ROROZEDA2";
        camera.ip = SAApVideoPreviewController::kHotspotAddress;
        cloud->addDevice(camera);
        cloud->setDeviceSetting(kHotspot, -1, "hwinfo", NSDictionary{{"bSupportTimePointPlay", true}});
        joinWifi("ZUD-A-" + kHotspot);
    }
    void TearDown() override {
        cloud->setDeviceSetting(kHotspot, -1, "hwinfo", NSDictionary{});
        joinWifi(std::nullopt);
        SecondPlayBackTest::TearDown();
    }
    SAApPlayBackController::Ptr openHotspot() {
        auto hotspot = NSNew<SAApPlayBackController>();
        hotspot->setDevideSn(kHotspot);
        hotspot->channelId = 1;
        hotspot->selectLocalChannel = 1;
        hotspot->isFromHome = true;
        hotspot->channelModel = SAApVideoPreviewController::hotspotChannelModel(kHotspot, kHotspotPassword);
        hotspot->currentDate = realDaysAgo(1);
        page = hotspot;
        navigation->pushViewController(page, false);
        window->layoutIfNeeded();
        loop->runUntilIdle();
        return hotspot;
    }
};

// Row by row: the connect info built on the phone (no service request), the title the serial, leaving
// leaves the live windows alone, a 1970 step is sent, the background acts while covered, and the foreground
// always reloads the day.
TEST_F(HotspotPlayBackTest, TheHotspotPageDiffersRowByRow) {
    auto hotspot = openHotspot();
    ASSERT_TRUE(waitForStatus(3));
    EXPECT_EQ(hotspot->title(), kHotspot);
    EXPECT_TRUE(requestsTo("/v1/udms/device/media/get_qmv_realtime_url").empty()) << "no service request";
    const PlistValue info = NSJSONSerialization::JSONObjectWithData(std::string_view(hotspot->connectJsonString));
    EXPECT_EQ(info["ip"].stringValue(), "10.10.0.1");
    EXPECT_EQ(info["port"].integerValue(), 18320);
    EXPECT_EQ(info["password"].stringValue(), kHotspotPassword) << "nothing stripped";
    EXPECT_EQ(info["protocol"].stringValue(), "ROROZEDA2");
    ASSERT_TRUE(pictures(5));
    saveScreen("playback_hotspot_axis.png");
    // The day again in the foreground, even with a list loaded.
    const int lists = hotspot->listRequests(), starts = hotspot->playStarts();
    NSNotificationCenter::defaultCenter()->postNotificationName("WillEnterForeground", nullptr);
    EXPECT_EQ(hotspot->listRequests(), lists + 1);
    ASSERT_TRUE(waitFor([&] { return hotspot->playStarts() > starts; }, kWait));
    ASSERT_TRUE(waitForStatus(3));
    // A 1970 step is sent like any other (the SDK refuses it; the playback goes on).
    hotspot->stepTimeString = "1970-01-01T00:00:00+00:00";
    hotspot->afterPlayBackStepMethod();
    EXPECT_EQ(hotspot->stepsSent(), 1);
    EXPECT_FALSE(hotspot->playBtn()->isSelected());
    // Covered by another page, the background still ends the window.
    navigation->pushViewController(NSNew<UIViewController>(), false);
    loop->runUntilIdle();
    NSNotificationCenter::defaultCenter()->postNotificationName("didEnterBackGround", nullptr);
    EXPECT_EQ(hotspot->previewView->videoStatus(), 5);
    navigation->popViewControllerAnimated(false);
    loop->runUntilIdle();
    // Leaving: the live windows are left alone.
    auto manager = SAAllConnectViewController::shareAllVideoManageVC();
    auto live = NSAlloc<SAVideoView>();
    live->initWithFrame(CGRectMake(0, 0, 10, 10));
    live->setVideoStatus(3);
    manager->videosArray = {live};
    hotspot->back();
    loop->runUntilIdle();
    EXPECT_EQ(navigation->topViewController(), root);
    ASSERT_EQ(manager->videosArray.size(), 1u);
    EXPECT_EQ(live->videoStatus(), 3);
}

// Having left the camera's hotspot, a day change, the month and a retry send nothing (the connect info holds
// the password).
TEST_F(HotspotPlayBackTest, OffTheHotspotLaterRequestsAreNotSent) {
    auto hotspot = openHotspot();
    ASSERT_TRUE(waitForStatus(3));
    const int lists = hotspot->listRequests(), months = hotspot->monthRequests(), starts = hotspot->playStarts();
    joinWifi("HomeWifi");
    sdk->clearConnectionRecord();
    hotspot->calenderViewSelectCalendarDate(realDaysAgo(2));
    hotspot->getHasVideoDaysByMoth(realDaysAgo(2));
    hotspot->resetConnectPlayBackVideo();
    NSNotificationCenter::defaultCenter()->postNotificationName("WillEnterForeground", nullptr);
    loop->advance(2);
    EXPECT_EQ(hotspot->listRequests(), lists);
    EXPECT_EQ(hotspot->monthRequests(), months);
    EXPECT_EQ(hotspot->playStarts(), starts);
    EXPECT_EQ(countOf("playBackCloudDeviceRecordList"), 0);
    EXPECT_EQ(countOf("playBackCloudDeviceRecordDatas"), 0);
    EXPECT_EQ(hotspot->previewView->statusLabel()->text(), L("ap_config_wifi_change_tip"));
}

// Off the camera's hotspot neither the password nor the capability command is sent.
TEST_F(HotspotPlayBackTest, OffTheHotspotNothingIsSent) {
    joinWifi("HomeWifi");
    auto hotspot = openHotspot();
    loop->advance(2);
    EXPECT_EQ(hotspot->deviceInfoRequests(), 0);
    EXPECT_TRUE(hotspot->connectJsonString.empty());
    EXPECT_EQ(hotspot->previewView->statusLabel()->text(), L("ap_config_wifi_change_tip"));
    EXPECT_EQ(countOf("playBackCloudDeviceRecordList"), 0);
}

TEST_F(SecondPlayBackTest, OnCellularDataTheWarningShowsOnceADayAndPauses) {
    ASSERT_TRUE(openPlaying(nvr()));
    SAUserDefaultsTools::updateNeedMobileNetworkStatus(false);
    NSUserDefaults::standardUserDefaults()->removeObjectForKey("mobileNetworkTodayShowTime");
    const auto shown = [&] { return std::dynamic_pointer_cast<SAAlertView>(window->viewWithTag(SAAlertView::alertTag)); };
    SARequestManager::sharedManager()->setStatus(2);
    page->chenNetworkState();
    loop->runUntilIdle();
    EXPECT_FALSE(shown()) << "none on Wi-Fi";
    SARequestManager::sharedManager()->setStatus(1);
    page->chenNetworkState();
    ASSERT_TRUE(waitFor([&] { return shown() != nullptr; }, kWait));
    auto alert = shown();
    alert->buttonClickedBlock()(0);  // pause
    loop->runUntilIdle();
    EXPECT_TRUE(page->playBtn()->isSelected());
    EXPECT_TRUE(SAUserDefaultsTools::mobileNetworkTodayIsShow());
    EXPECT_FALSE(SAUserDefaultsTools::isCloseMobileNetwork());
    alert->removeFromSuperview();
    page->chenNetworkState();
    loop->runUntilIdle();
    EXPECT_FALSE(shown()) << "once a day";
    SARequestManager::sharedManager()->setStatus(2);
}

// ---- Texts on the narrow, the common and the wide phone ----

using SecondPlayBackTextFitTest = NimbravaTest::TextsOnPhoneSizes<SecondPlayBackTest>;

TEST_P(SecondPlayBackTextFitTest, PlayingAndTheRecordList) {
    ASSERT_TRUE(openPlaying(nvr(1)));
    ASSERT_TRUE(pictures(10));
    loop->advance(3);
    expectReadable("a recorder's channel playing");
    page->toolBarItem(2, false);
    loop->advance(1);
    ASSERT_TRUE(std::dynamic_pointer_cast<SAPlayBackListController>(navigation->topViewController()));
    expectReadable("the record list");
}

INSTANTIATE_TEST_SUITE_P(Widths, SecondPlayBackTextFitTest, NimbravaTest::phoneSizes(), NimbravaTest::phoneSizeName);

}  // namespace
