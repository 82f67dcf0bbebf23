// The first-generation playback page over the local cloud service and a simulated "REDERIRE1" camera: the
// connect info through the request table (success, refusal, malformed), the day's list from the camera and
// its scripted faults, replies overtaken by a later day, the file sequence, leaving, the mobile-data warning,
// and the record list's downloads into the album.
#include <arpa/inet.h>
#include <cairo.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Foundation/NSBundle.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSJSONSerialization.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSUserDefaults.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIWindow.h"
#include "app/network/road/ServiceClientTestSupport.h"
#include "common/alerts/SAAlertView.h"
#include "common/categories/NSDate+Extension.h"
#include "common/hud/LSProgressHUD.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SATimeSliderTools.h"
#include "common/tools/SAUserDefaultsTools.h"
#include "common/tools/SAVideoTool.h"
#include "home/SAChannelModel.h"
#include "live/SAAllConnectViewController.h"
#include "live/SAVideoPrivacyShowView.h"
#include "network/SAUserInfo.h"
#include "network/requests/SALoginModuleRequest.h"
#include "network/requests/SAVideoRequest.h"
#include "playback/SAFirstPlayBackController.h"
#include "playback/SANimbravaPlackFileManger.h"
#include "playback/SAPlayBackListCell.h"
#include "playback/SAPlayBackListController.h"
#include "app/playback/SAPlayBackListTestSupport.h"
#include "support/LocalCloud.h"
#include "support/PhoneSizeWindowTest.h"
#include "support/TextFit.h"
#include "support/TestSupport.h"

namespace {

using NimbravaTest::Answers;
using NimbravaTest::DeviceFaults;
using NimbravaTest::ForcedReply;
using NimbravaTest::LocalCloud;
using NimbravaTest::realDaysAgo;
using NimbravaTest::SimulatedDevice;

// A password holding a backslash and a quote reaches the camera as the service gave it.
const std::string kFirstCamera = "NBVFST000001", kFirstPassword = "fi\\rst\"pw1";
// The one service request the page makes for a day. Forced replies are aimed at it by this path,
// and the recorded requests are searched for it, so it must match the path the client really uses:
// with another value the forced failures would hit nothing and the failure tests would see the day
// play.
constexpr const char* kConnectPath = "/v1/udms/device/media/get_qmv_realtime_url";
constexpr double kFirstWait = 30;  // real seconds on a loaded machine

// Expected texts go through the same localisation table as the page, so the comparisons hold in
// whichever language the run uses and do not pin any wording.
std::string firstText(const char* key) { return NSLocalizedString(key, ""); }

// Fixture for the page as a user meets it. A test opens the page, waits with settled() for the
// service and the camera to answer, and then with waitForStatus() for the window to reach a state.
// The cloud lives for the whole suite and the SDK is a process-wide singleton, so whatever a test
// changes in either has to be undone in TearDown() or set again in SetUp().
class SAFirstPlayBackTest : public NimbravaTest::ServiceClientTest {
protected:
    // googletest calls this once before the suite's first test, not before each one. The signed-in
    // account, the camera's faults and any forced replies therefore sit in one object that every
    // test of the suite shares.
    static void SetUpTestSuite() { cloud = new LocalCloud(); }
    static void TearDownTestSuite() {
        delete cloud;
        cloud = nullptr;
    }
    // The order matters: the client is pointed at the local cloud before signIn(), whose request
    // already goes there, and the camera is registered before any page asks for it. A fatal
    // failure in here, also one inside signIn(), makes googletest skip the test body but still run
    // TearDown().
    void SetUp() override {
        ServiceClientTest::SetUp();
        pointAt(cloud->baseURL(), cloud->caFile(), cloud->realm(), cloud->tenantId(), cloud->clientId());
        // 2 stands for a network that is not cellular and 1 for cellular, as the mobile-data test
        // uses them. The request manager is shared, so the value is set again before every test.
        SARequestManager::sharedManager()->setStatus(2);
        SimulatedDevice camera;
        camera.serial = kFirstCamera;
        camera.password = kFirstPassword;
        camera.name = "First camera";
        camera.deviceType = "IPC";
        camera.accessProtocol = "REDERIRE1";
        cloud->addDevice(camera);
        sdk->initPlayerSDK(1, "");
        ASSERT_TRUE(sdk->setDeviceEndpoint("127.0.0.1", cloud->devicePort()));
        sdk->setConnectTimeout(20);
        sdk->clearConnectionRecord();
        signIn();
        navigation = NSNew<UINavigationController>();
        // A plain controller at the bottom of the stack gives the page something to be popped to;
        // a navigation controller does not pop its root, so without it back() could not leave the
        // page.
        navigation->pushViewController(NSNew<UIViewController>(), false);
        window->setRootViewController(navigation);
        window->layoutIfNeeded();
    }
    void TearDown() override {
        // A list answer still on its way would go to the next test's page, the SDK's one playback delegate then.
        EXPECT_TRUE(NimbravaTest::eventually(*loop, [&] { return sdk->listQueriesUnderWay() == 0; }, 30));
        // A test may end with a download still running, as ATimeThatDoesNotConvertStartsNoDownload
        // does, so it is dealt with here while the list still exists. The null checks on list and
        // page matter because some tests open no list, or no page at all.
        if (list && list->isLoading) list->performDeletFile();
        if (page) page->hideCaptureViewMethod();
        if (auto alert = page ? page->netAlertView : nullptr) alert->removeFromSuperview();
        sdk->disconnect(1);
        loop->advance(5);
        // The weak pointer is taken before the strong ones go: the fixture's own, the navigation
        // stack's and the window's root. If it has not expired after that, something else still
        // holds the page, such as a callback or a timer. With no page opened it is empty and
        // counts as expired at once.
        std::weak_ptr<SAFirstPlayBackController> left = page;
        page.reset();
        list.reset();
        navigation.reset();
        window->setRootViewController(nullptr);
        loop->advance(5);
        EXPECT_TRUE(NimbravaTest::eventually(*loop, [&] { return left.expired(); })) << "nothing keeps a left page";
        // The faults belong to the shared cloud, so a test that stops early at a failed assertion
        // would otherwise hand its broken camera to the next test.
        cloud->setDeviceFaults(kFirstCamera, {});
        cloud->reset();
        SAAllConnectViewController::shareAllVideoManageVC()->videosArray.clear();
        // Moves the loop past the longest connection wait, 20 + 1 = 21 seconds with the timeout
        // from SetUp(), so that a timer of that length started by this test runs out here and not
        // in the middle of the next one.
        loop->advance(sdk->connectTimeout() + 1);
        ServiceClientTest::TearDown();
    }
    // Signs in with a real login request to the local cloud and saves the returned record as the
    // app's token, because the requests of the tests are made in the name of that account.
    // ASSERT_TRUE returns only from this function, but the recorded fatal failure keeps the test
    // body from running.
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
        // The time of signing in is added to the service's record before it is saved, in the form
        // "20260102 03:04:05"; it is taken from the client's clock and not from the reply.
        record["dateStr"] = NSDateExtension::stringWithFormat(NSDate::date(), "yyyyMMdd HH:mm:ss");
        SAUserInfo::saveToken(record);
        cloud->reset();
    }
    // Serial and protocol match the camera registered in SetUp(). A new model is built on each
    // call, so a test can change its protocol, as the month query test does, without touching
    // another test's page.
    static SAChannelModel::Ptr channel() {
        auto model = NSNew<SAChannelModel>();
        model->deviceSn = kFirstCamera;
        model->channelId = "0";
        model->accessProtocol = "REDERIRE1";
        model->deviceType = "IPC";
        model->channelState = "ONLINE";
        model->deviceName = "First camera";
        return model;
    }
    // The page as the home menu opens it (fromHome) or as live view's playback button does.
    void open(bool fromHome = true, int loading = 0) {
        page = NSNew<SAFirstPlayBackController>();
        page->devideSn = kFirstCamera;
        page->channelId = 0;
        page->isFromHome = fromHome;
        // The page plays in SDK window 1. That is why the tests feed it events with
        // VideoEventCallBackChannel(1, ...), read decodedCount(1), and why TearDown() disconnects
        // 1.
        page->nlocalChannel = 1;
        page->selectLocalChannel = 1;
        page->channelModel = channel();
        page->fromeRorozeda2Num = loading;
        // Pushing and laying out loads the view, and running the loop lets the page send its first
        // request. The answers are not awaited here, so a test can still act while they are on
        // their way; settled() does the waiting.
        navigation->pushViewController(page, false);
        window->layoutIfNeeded();
        loop->runUntilIdle();
    }
    // Both conditions are needed, because the camera's list is asked for only after the service
    // has answered. Before that answer the counts are 0 and 0 and would already look settled;
    // after it the HTTP clients are idle while the list is still outstanding. True means that the
    // replies have come, not that the window has shown them, so tests run the loop once more
    // before they read texts.
    bool settled() {
        return waitFor(
            [&] { return NimbravaTest::serviceClientsIdle() && page->listAnswers() >= page->listRequests(); },
            kFirstWait);
    }
    // Asks for the day even if it is the one already shown; the fault tests rely on this to load
    // yesterday again and again.
    bool showDay(const NSDate& day) {
        page->changeDay(day);
        return settled();
    }
    // In these tests 3 is a playing window, 5 one that stopped or failed, 2 one that is connecting
    // and 0 an idle one. On a timeout the status and text actually found are reported as a failure
    // before false is returned, so the log tells why the window did not get there.
    bool waitForStatus(int status) {
        const bool reached = waitFor([&] { return page->previewView->videoStatus() == status; }, kFirstWait);
        if (!reached)
            ADD_FAILURE() << "status " << page->previewView->videoStatus() << ", text \""
                          << page->previewView->statusLabel()->text() << "\"";
        return reached;
    }
    // Opened on today (the card holds earlier days), then on yesterday's first file.
    bool openPlaying(bool fromHome = true) {
        open(fromHome);
        // Today's answers are awaited before the next day is asked for, so that nothing is
        // overtaken. A test that starts from here has at least two connect info requests behind
        // it, and therefore compares counts taken before and after a step, not fixed totals.
        if (!settled()) return false;
        return showDay(realDaysAgo(1)) && waitForStatus(3);
    }
    // A missing model, a model without a result and an empty day all count as 0, so a test can
    // check that a day was dropped without caring how the page dropped it.
    size_t records() const {
        return page->dataModel && page->dataModel->result ? page->dataModel->result->records.size() : 0;
    }
    std::string windowText() const { return page->previewView->statusLabel()->text(); }
    size_t asked(const std::string& path) const {
        size_t n = 0;
        for (const auto& request : cloud->requests().arrayValue()) n += request["path"].stringValue() == path;
        return n;
    }
    // The pictures are artifacts for people to look at; no test compares them. Layout is brought
    // up to date first, because a change made just before the call might not be in the bitmap yet.
    void saveScreen(const std::string& name) {
        window->layoutIfNeeded();
        auto picture = window->snapshotBitmap(2);
        cairo_surface_write_to_png(picture->surface(), NimbravaTest::artifactPath(name).c_str());
    }
    // The record list as the tool bar opens it.
    bool openList() {
        // Item 2 of the tool bar opens the list and item 1, used further down, starts and stops a
        // recording. If anything but the list is on top afterwards the cast gives null and the
        // function returns false, which the callers assert on.
        page->toolBarItem(2, false);
        loop->runUntilIdle();
        window->layoutIfNeeded();
        list = std::dynamic_pointer_cast<SAPlayBackListController>(navigation->topViewController());
        return list != nullptr;
    }
    // Each call asks the list for the row again, so a test that wants to see the state after a
    // download calls this once more and does not go on reading an earlier cell.
    SAPlayBackListCell::Ptr cell(size_t row) {
        // The row as the table hands it out, also when it is scrolled off.
        return std::dynamic_pointer_cast<SAPlayBackListCell>(
            list->cellForRowAtIndexPath(*list->tableView(), NSIndexPath::indexPathForRow(NSInteger(row), 0)));
    }
    // Searches the album by the clip's times, its serial and its channel. The lookup answers with
    // an array whose first element tells whether a file was found and whose second is its path; ""
    // is returned when there is none.
    std::string clipPath(const SANimbravaPlaybackFile_Records_Model& record) const {
        const NSArray found = SAVideoTool::judgeDownPathExistStartTime(
            SAVideoTool::getTZSimpleCurrentTime(record.begin_time),
            SAVideoTool::getTZSimpleCurrentTime(record.end_time), kFirstCamera, "0");
        return !found.empty() && found[0].boolValue() ? found[1].stringValue() : "";
    }

    static LocalCloud* cloud;
    QZSPlayerSDK::Ptr sdk = QZSPlayerSDK::shareInstanceSDK();
    UINavigationController::Ptr navigation;
    SAFirstPlayBackController::Ptr page;
    SAPlayBackListController::Ptr list;
};

LocalCloud* SAFirstPlayBackTest::cloud = nullptr;

// ---- The service's connect info through the request table ----

TEST_F(SAFirstPlayBackTest, TheConnectInfoRequestAnswersEachChannelInTheShapeThePageReads) {
    Answers answers;
    const NSDictionary body{
        {"deviceChannels",
         PlistValue(NSArray{PlistValue(NSDictionary{{"deviceSn", kFirstCamera}, {"channelId", 0}}),
                            PlistValue(NSDictionary{{"deviceSn", "NBVNOTMINE01"}, {"channelId", 0}})})}};
    // One request names two channels, one the account holds and one it does not. The request as a
    // whole must succeed and the refusal must stand in the second entry's own code, so a caller
    // has to read the code of each entry and not only that of the reply.
    SAVideoRequest::getCloudDeviceRealtimeWithParame(body, answers.success(), answers.fail());
    ASSERT_TRUE(waitFor([&] { return answers.answered() == 1; }, 20));
    const PlistValue& data = answers.reply["data"];
    // Checked with a fatal assertion because both entries are indexed below. They are expected in
    // the order asked: 0 is the camera of this suite, 1 the unknown serial.
    ASSERT_TRUE(data.isArray() && data.count() == 2) << answers.reply.description();
    const PlistValue& entry = data[0];
    for (const char* text : {"ip", "user", "password", "protocol", "msg"}) EXPECT_TRUE(entry[text].isString()) << text;
    for (const char* number : {"port", "channel_count", "code"}) EXPECT_TRUE(entry[number].isNumber()) << number;
    EXPECT_EQ(entry["code"].integerValue(), 1000);
    EXPECT_EQ(entry["password"].stringValue(), kFirstPassword);
    EXPECT_EQ(entry["protocol"].stringValue(), "REDERIRE1");
    // A channel the account does not hold is refused by itself.
    EXPECT_NE(data[1]["code"].integerValue(), 1000);
}

// ---- Opening, the day's list and its faults ----

TEST_F(SAFirstPlayBackTest, FromTheHomeMenuTheDayPlaysWithTheServicesConnectInfoUnstripped) {
    ASSERT_TRUE(openPlaying());
    EXPECT_TRUE(page->hasRecord);
    EXPECT_EQ(page->playIndex(), 0);
    EXPECT_GE(records(), 2u);
    EXPECT_TRUE(page->bottomView->isHidden()) << "opened from home: no way back to live view";
    // The string is parsed back instead of searched for the password: inside JSON the backslash
    // and the quote are themselves escaped, so the raw text differs from the password while the
    // parsed value must equal it exactly.
    const PlistValue info = NSJSONSerialization::JSONObjectWithData(std::string_view(page->infoJsonString));
    EXPECT_EQ(info["password"].stringValue(), kFirstPassword) << "nothing stripped";
    EXPECT_EQ(page->infoJsonString.find("\\/"), std::string::npos) << "slashes are not escaped";
    // Each day asks the service again, with the channel's serial and number.
    const PlistValue heard = cloud->requests();
    PlistValue last;
    // Later matches overwrite earlier ones, so what remains is the newest connect info request,
    // the one for yesterday.
    for (const auto& request : heard.arrayValue())
        if (request["path"].stringValue() == kConnectPath) last = request["body"];
    EXPECT_EQ(last["deviceChannels"][0]["deviceSn"].stringValue(), kFirstCamera);
    // The channel model holds the channel as the text "0", but the service is to be sent a number.
    EXPECT_TRUE(last["deviceChannels"][0]["channelId"].isNumber());
    EXPECT_GE(page->connectInfoRequests(), 2);
    saveScreen("first_playback_playing.png");
}

TEST_F(SAFirstPlayBackTest, TheOpenersLoadingPercentageIsTheFirstShown) {
    page = NSNew<SAFirstPlayBackController>();
    page->devideSn = kFirstCamera;
    page->selectLocalChannel = 1;
    page->channelModel = channel();
    page->fromeRorozeda2Num = 45;
    // Loads the view without pushing the page, so the loading text is read before the loop has run
    // and before any answer can replace it. The page is pushed afterwards, to let its requests
    // finish in the usual way.
    page->loadViewIfNeeded();
    std::string loading;
    // The hud is found by its type among the subviews. If there is none, the text stays empty and
    // the comparison fails.
    for (const auto& subview : page->previewView->videoView()->subviews())
        if (auto hud = std::dynamic_pointer_cast<LSProgressHUD>(subview)) loading = hud->messageLabel()->text();
    EXPECT_EQ(loading, firstText("buffering_tip")) << "the second-generation page's progress goes on";
    EXPECT_FALSE(page->bottomView->isHidden()) << "from live view the bar leads back";
    navigation->pushViewController(page, false);
    ASSERT_TRUE(settled());
}

// Every way the service's answer fails shows why, keeps no earlier day's files and retries on a tap.
TEST_F(SAFirstPlayBackTest, AFailedOrRefusedOrMalformedConnectInfoShowsWhyAndDropsTheEarlierDay) {
    ASSERT_TRUE(openPlaying());
    // Six ways to fail, at three depths: the HTTP exchange, the reply as a whole (refused, not
    // JSON, or data of the wrong shape) and the single channel's entry in a reply that otherwise
    // succeeded. Only the two refusals carry a code, so only they are expected to show a text of
    // their own.
    struct Case {
        const char* name;
        ForcedReply reply;
        bool codeText;  // the refusal's own text rather than "tvm_back_fail"
    };
    ForcedReply http;
    http.httpStatus = 500;
    ForcedReply refused;
    refused.code = 3001;
    ForcedReply notJson;
    notJson.body = "not json";
    ForcedReply noData;
    noData.body = R"({"code": 1000, "msg": "ok", "data": {}})";
    ForcedReply emptyData;
    emptyData.body = R"({"code": 1000, "msg": "ok", "data": []})";
    ForcedReply refusedEntry;
    refusedEntry.body = R"({"code": 1000, "msg": "ok", "data": [{"code": 3024, "msg": "no right"}]})";
    // The cases are taken by copy because the path is filled in below.
    for (Case c : {Case{"http", http, false}, Case{"refused", refused, true}, Case{"not json", notJson, false},
                   Case{"no data", noData, false}, Case{"empty data", emptyData, false},
                   Case{"refused entry", refusedEntry, true}}) {
        SCOPED_TRACE(c.name);
        // Each round starts from a day that plays, so that there are files to lose. It also shows
        // that the forced reply of the round before was used up by one request: nothing clears it,
        // yet this day has to load.
        ASSERT_TRUE(showDay(realDaysAgo(1)));
        ASSERT_TRUE(waitForStatus(3));
        ASSERT_GT(records(), 0u);
        c.reply.path = kConnectPath;
        cloud->force(c.reply);
        // Taken before the failing day is asked for. playAtTime() below must leave it unchanged:
        // with the records gone, the ruler's time has no file to start.
        const int starts = page->fileStarts();
        ASSERT_TRUE(showDay(realDaysAgo(2)));
        loop->runUntilIdle();
        EXPECT_EQ(page->previewView->videoStatus(), 5);
        if (!c.codeText) EXPECT_EQ(windowText(), firstText("tvm_back_fail"));
        else EXPECT_NE(windowText(), firstText("tvm_back_fail"));
        EXPECT_FALSE(windowText().empty());
        EXPECT_EQ(records(), 0u) << "the ruler and the list have no earlier day to play";
        EXPECT_FALSE(page->hasRecord);
        EXPECT_TRUE(page->playBtn->isSelected());
        page->playAtTime();
        EXPECT_EQ(page->fileStarts(), starts);
        // A tap on the text asks again, and plays.
        page->resetConnectPlayBackVideo();
        ASSERT_TRUE(settled());
        loop->runUntilIdle();
    }
    saveScreen("first_playback_failure.png");
}

TEST_F(SAFirstPlayBackTest, TheCamerasListFaults) {
    ASSERT_TRUE(openPlaying());
    // The number of yesterday's files with a healthy camera. Under the "day_before" fault the page
    // must end up with exactly this many, so files that do not belong to the day asked for may not
    // be counted in.
    const size_t plain = records();
    struct Case {
        const char* fault;
        std::string text;      // window text afterwards; empty: plays
        size_t expectRecords;  // SIZE_MAX: not checked
    };
    for (const Case& c : {Case{"day_before", "", plain}, Case{"empty", firstText("tvm_no_record"), 0},
                          Case{"not_object", firstText("tvm_no_record"), 0}}) {
        SCOPED_TRACE(c.fault);
        DeviceFaults faults;
        faults.listReply = c.fault;
        cloud->setDeviceFaults(kFirstCamera, faults);
        ASSERT_TRUE(showDay(realDaysAgo(1)));
        loop->runUntilIdle();
        // An empty text marks the case that still plays. In the other two the day counts as one
        // without records, and the play and list buttons are disabled because there is nothing to
        // play or to list.
        if (c.text.empty()) {
            EXPECT_TRUE(waitForStatus(3));
        } else {
            EXPECT_EQ(windowText(), c.text);
            EXPECT_FALSE(page->hasRecord);
            EXPECT_FALSE(page->playBtn->isEnabled());
            EXPECT_FALSE(page->listBtn->isEnabled());
        }
        EXPECT_EQ(records(), c.expectRecords);
        // The camera is healed and the day played again after each fault. The next fault then has
        // to remove files that are really there, and the disabled buttons and the text are shown
        // not to outlast the reload.
        cloud->setDeviceFaults(kFirstCamera, {});
        ASSERT_TRUE(showDay(realDaysAgo(1)));
        ASSERT_TRUE(waitForStatus(3));
    }
    // A camera that refuses the list, or cannot be reached for it, says so: its day is not known to be empty.
    DeviceFaults coded;
    coded.listErrorcode = 1005;
    cloud->setDeviceFaults(kFirstCamera, coded);
    ASSERT_TRUE(showDay(realDaysAgo(1)));
    loop->runUntilIdle();
    EXPECT_EQ(windowText(), firstText("connect_code_1005"));
    EXPECT_FALSE(page->hasRecord);
    saveScreen("first_playback_no_record.png");
    DeviceFaults gone;
    gone.offline = true;
    cloud->setDeviceFaults(kFirstCamera, gone);
    ASSERT_TRUE(showDay(realDaysAgo(1)));
    loop->runUntilIdle();
    EXPECT_EQ(windowText(), SAVideoTool::getConnectDetailCode(PlistValue(1001)));
    // Checked on its own so that the test also fails if the text for an unreachable camera were
    // the same as the one for an empty day.
    EXPECT_NE(windowText(), firstText("tvm_no_record"));
    cloud->setDeviceFaults(kFirstCamera, {});
    // The tap on the text asks again.
    page->resetConnectPlayBackVideo();
    ASSERT_TRUE(settled());
    EXPECT_TRUE(waitForStatus(3));
}

// The service gone: the window says the service cannot be reached, not that playback failed; back again, the
// tap on the text plays the day.
TEST_F(SAFirstPlayBackTest, WithTheServiceGoneTheWindowSaysItCannotBeReached) {
    ASSERT_TRUE(openPlaying());
    // A port of this process that takes no connection: refused at once, and nobody else's meanwhile.
    const int closed = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(closed, 0);
    // The value initialisation leaves the port at 0, which asks the system for any free one.
    // getsockname() then writes the port chosen back into the same structure, in network byte
    // order, hence ntohs() below. The socket never calls listen(), so a connection to it is
    // refused, and being bound it keeps the port from others.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(closed, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::getsockname(closed, reinterpret_cast<sockaddr*>(&address), &length), 0);
    pointAt("https://127.0.0.1:" + std::to_string(ntohs(address.sin_port)), cloud->caFile(), cloud->realm(),
            cloud->tenantId(), cloud->clientId());
    page->changeDay(realDaysAgo(2));
    // The window's status is awaited directly and not through showDay(), since the outcome here is
    // a failed window and no list is expected. The text must differ from "tvm_back_fail", which a
    // service that answers with HTTP 500 gives.
    ASSERT_TRUE(waitFor([&] { return page->previewView->videoStatus() == 5; }, kFirstWait));
    EXPECT_EQ(windowText(), firstText("tvm_service_unreachable"));
    EXPECT_EQ(records(), 0u);
    // The client is pointed back at the cloud before the retry, because the tap sends the connect
    // info request again and needs a service that answers.
    pointAt(cloud->baseURL(), cloud->caFile(), cloud->realm(), cloud->tenantId(), cloud->clientId());
    ::close(closed);
    page->resetConnectPlayBackVideo();
    ASSERT_TRUE(settled());
    EXPECT_TRUE(waitForStatus(3));
}

// A record without a path would leave the window loading for ever: the next file plays, and when no file
// has a path the window says it failed.
TEST_F(SAFirstPlayBackTest, PathlessFilesAreSkippedAndAfterTheLastTheWindowFails) {
    ASSERT_TRUE(openPlaying());
    DeviceFaults faults;
    faults.listReply = "no_file_path";
    cloud->setDeviceFaults(kFirstCamera, faults);
    ASSERT_TRUE(showDay(realDaysAgo(1)));
    loop->runUntilIdle();
    ASSERT_GT(records(), 0u);
    // A reference to the page's own records, not a copy: clearing the paths below changes what the
    // page plays from. It hides the fixture's member of the same name and is valid only as long as
    // the page keeps this result, so no day may be loaded while it is in use.
    const auto& list = page->dataModel->result->records;
    // The size stands for "none found", and the loop ends at the first hit. With paths missing at
    // 0 and 1 and present at 2 it gives 2, and the page must have moved on to index 2 by itself.
    // If no file has a path, this part is left out.
    size_t firstWithPath = list.size();
    for (size_t i = 0; i < list.size() && firstWithPath == list.size(); ++i)
        if (!list[i]->file_path.empty()) firstWithPath = i;
    if (firstWithPath < list.size()) {
        EXPECT_EQ(page->playIndex(), NSInteger(firstWithPath));
        EXPECT_TRUE(waitForStatus(3));
    }
    // Every path gone: the window fails instead of loading. (The playing file's events already on their way
    // are let in first.)
    waitFor([] { return false; }, 1);
    for (const auto& record : list) record->file_path.clear();
    // Starting at 0 makes the page step over every file in turn, which also shows that the
    // skipping comes to an end instead of going round the list.
    page->startPlayVideoWithFileIndex(0);
    loop->runUntilIdle();
    EXPECT_EQ(page->previewView->videoStatus(), 5);
    EXPECT_EQ(windowText(), firstText("tvm_back_fail"));
}

// The list callback has no id: a reply to an earlier day is dropped, whichever way the later request ends.
TEST_F(SAFirstPlayBackTest, ListRepliesOvertakenByALaterDayAreDropped) {
    ASSERT_TRUE(openPlaying());
    const NSDate older = realDaysAgo(3), newer = realDaysAgo(1);
    // The two days are asked for back to back, without running the loop in between, so the first
    // request is still open when the second day is chosen.
    page->changeDay(older);
    page->changeDay(newer);
    ASSERT_TRUE(settled());
    ASSERT_TRUE(waitForStatus(3));
    // The time string begins with the date as yyyyMMdd, so its first eight characters name the
    // day; each record's start, converted to local time, has to share them.
    const std::string day = SANimbravaPlackFileManger::playTimeStr(newer).substr(0, 8);
    for (const auto& record : page->dataModel->result->records)
        EXPECT_EQ(SAVideoTool::getTZSimpleCurrentTime(record->begin_time).substr(0, 8), day);
    // The later day's service request fails while the earlier day's list is on its way: still dropped.
    ForcedReply slow;
    slow.path = kConnectPath;
    slow.httpStatus = 500;
    // The count is needed to force the failure at the right moment. Forced any earlier, the reply
    // would be taken by the older day's connect info request, and that day's list would never be
    // asked for.
    const int sent = page->listRequests();
    page->changeDay(older);
    // The earlier day's list is asked of the camera; the later day's connect info then fails.
    ASSERT_TRUE(waitFor([&] { return page->listRequests() > sent; }, kFirstWait));
    cloud->force(slow);
    page->changeDay(newer);
    // Waits until every list asked for has been answered, so the older day's reply has arrived by
    // now and the empty record list below shows that it was dropped, not that it was still to
    // come.
    ASSERT_TRUE(settled());
    loop->advance(1);
    EXPECT_EQ(records(), 0u) << "the earlier day's files are not played under the later day";
}

TEST_F(SAFirstPlayBackTest, FilesPlayInTurnAndTheLastEndsTheDay) {
    ASSERT_TRUE(openPlaying());
    const size_t count = records();
    ASSERT_GE(count, 2u);
    // The ruler stands on the start of the file that plays; the file's progress moves the slider only.
    const auto startOf = [&](size_t index) {
        const std::string local = SAVideoTool::getTZCurrentTime(page->dataModel->result->records[index]->begin_time);
        return local.substr(local.find(' ') + 1);
    };
    EXPECT_EQ(page->timeControll->timeLabel()->text(), startOf(0));
    // Event 6 tells the page that the file in its window has ended. It is handed in directly, so
    // the test need not sit through a whole file. The page must move to the next index and start
    // it with the slider at 0 and the speed at 1x.
    page->VideoEventCallBackChannel(1, 6, {});
    loop->runUntilIdle();
    EXPECT_EQ(page->playIndex(), 1);
    EXPECT_EQ(page->videoSlider->value(), 0);
    EXPECT_EQ(page->vRateLabel->text(), "1x");
    EXPECT_EQ(page->timeControll->timeLabel()->text(), startOf(1));
    EXPECT_EQ(page->timeControll->timeStr(), startOf(1));
    ASSERT_TRUE(waitForStatus(3));
    // Waits for real progress in the second file before the label is read again; otherwise an
    // unmoved ruler would prove nothing.
    ASSERT_TRUE(waitFor([&] { return page->videoSlider->value() >= 1; }, kFirstWait));
    EXPECT_EQ(page->timeControll->timeLabel()->text(), startOf(1));
    // Jumps to the last index, count - 1. After its end there is no next file, so the index goes
    // back to 0 and the window shows a text instead of starting the day over.
    page->startPlayVideoWithFileIndex(NSInteger(count - 1));
    ASSERT_TRUE(waitForStatus(3));
    page->VideoEventCallBackChannel(1, 6, {});
    loop->runUntilIdle();
    EXPECT_EQ(page->playIndex(), 0);
    EXPECT_EQ(windowText(), firstText("msg_video_connect_state3"));
    // Another window's events are not this page's.
    page->resetConnectPlayBackVideo();
    ASSERT_TRUE(settled());
    ASSERT_TRUE(waitForStatus(3));
    // Event 5 is the end of playback, sent here for window 2. The same event for window 1 a few
    // lines below does end the day, so it is the window number alone that makes the difference.
    page->VideoEventCallBackChannel(2, 5, {});
    loop->runUntilIdle();
    EXPECT_EQ(page->previewView->videoStatus(), 3);
    EXPECT_FALSE(page->isRecordOver);
    // The end of playback: the play button reloads the day.
    page->VideoEventCallBackChannel(1, 5, {});
    loop->runUntilIdle();
    EXPECT_TRUE(page->isRecordOver);
    EXPECT_EQ(windowText(), firstText("tvm_back_end"));
    // The new request is counted right after the press, before the loop runs: the button asks the
    // service again and does not restart a file from the old list.
    const int before = page->connectInfoRequests();
    page->landPlayButtonDidClicked();
    EXPECT_EQ(page->connectInfoRequests(), before + 1);
    ASSERT_TRUE(settled());
}

TEST_F(SAFirstPlayBackTest, PickingTheShownDayReloadsItAndTheFirstGenerationCalendarAsksNothing) {
    ASSERT_TRUE(openPlaying());
    const int before = page->connectInfoRequests();
    // The date handed in is the page's own current one, so exactly one more request shows that an
    // unchanged day is not treated as nothing to do.
    page->calenderViewSelectCalendarDate(*page->currentDate);
    EXPECT_EQ(page->connectInfoRequests(), before + 1);
    ASSERT_TRUE(settled());
    // The calendar has to open even though no month is asked for, so opening it may not depend on
    // a month reply.
    page->getVideoRecordMaskWithDate(realDaysAgo(1));
    loop->runUntilIdle();
    EXPECT_EQ(page->monthRequests(), 0) << "a REDERIRE1 camera is not asked for its month";
    EXPECT_TRUE(page->calendarView->isShow());
    page->calendarView->dismiss();
    loop->advance(1);
}

// A channel of another protocol asks the camera for its month, in the span the month query forms ("sss" the
// second again, "XXX" the zone with a colon); the camera reads it and the calendar marks its days. A refused
// month marks none.
TEST_F(SAFirstPlayBackTest, TheMonthQueryOfOtherProtocolsReadsTheCamerasDays) {
    // Only the first 23 characters are compared, since the zone that follows depends on the
    // machine. For 23:59:59 the lower-case "sss" gives the second once more in three digits, hence
    // ".059" and not milliseconds.
    EXPECT_EQ(
        SATimeSliderTools::formatTime("20261231235959", "yyyyMMddHHmmss", "yyyy-MM-dd'T'HH:mm:ss.sssXXX").substr(0, 23),
        "2026-12-31T23:59:59.059");
    ASSERT_TRUE(openPlaying());
    // Only the model's protocol is changed, and only once the day plays. The camera behind it
    // stays the same, so the month query is decided by the model alone.
    page->channelModel->accessProtocol = "ROROZEDA1";
    const NSDate yesterday = realDaysAgo(1);
    page->getVideoRecordMaskWithDate(yesterday);
    EXPECT_EQ(page->monthRequests(), 1);
    ASSERT_TRUE(waitFor([&] { return page->timeBitmap.find('1') != std::string::npos; }, kFirstWait))
        << page->timeBitmap;
    // The bitmap has one character per day of the month, counted from 0 while days count from 1:
    // for the 14th the character at index 13 must be '1'. The day is taken from positions 6 and 7
    // of yyyyMMdd.
    const int day = std::stoi(SANimbravaPlackFileManger::playTimeStr(yesterday).substr(6, 2));
    EXPECT_EQ(page->timeBitmap[size_t(day - 1)], '1') << page->timeBitmap;
    loop->runUntilIdle();
    EXPECT_TRUE(page->calendarView->isShow());
    page->calendarView->dismiss();
    loop->advance(1);
    DeviceFaults coded;
    coded.listErrorcode = 1005;
    cloud->setDeviceFaults(kFirstCamera, coded);
    page->getVideoRecordMaskWithDate(yesterday);
    // The bitmap still holds the marks of the successful query, so an empty one shows that the
    // refusal was handled and that old marks do not remain on the calendar.
    ASSERT_TRUE(waitFor([&] { return page->timeBitmap.empty(); }, kFirstWait)) << page->timeBitmap;
    loop->runUntilIdle();
    page->calendarView->dismiss();
    loop->advance(1);
}

// ---- Leaving, background and foreground ----

TEST_F(SAFirstPlayBackTest, LeavingResetsTheLiveWindowsAsTheOpenerLeftThem) {
    auto manager = SAAllConnectViewController::shareAllVideoManageVC();
    for (bool fromHome : {true, false}) {
        SCOPED_TRACE(fromHome);
        manager->videosArray.clear();
        for (int i = 0; i < 2; ++i) {
            auto window = NSNew<SAVideoView>();
            window->setVideoStatus(3);
            window->setIsShowVideoView(3);
            manager->videosArray.push_back(window);
        }
        open(fromHome);
        ASSERT_TRUE(settled());
        page->back();
        loop->runUntilIdle();
        EXPECT_NE(navigation->topViewController(), page);
        if (fromHome) {
            EXPECT_TRUE(manager->videosArray.empty());
        } else {
            ASSERT_EQ(manager->videosArray.size(), 2u);
            EXPECT_EQ(manager->videosArray[0]->videoStatus(), 0);
            EXPECT_EQ(manager->videosArray[1]->videoStatus(), 3);
        }
        // Drops the fixture's hold on the page just left, so that the next round opens a new one
        // with only one page alive.
        page.reset();
        loop->advance(1);
    }
}

// Answers that arrive after the page left start nothing in window 1 (the live page takes it back).
TEST_F(SAFirstPlayBackTest, AnswersAfterLeavingStartNothing) {
    // The page is left at two different moments: while the connect info is held back for 300 ms,
    // and once the camera's list has been asked for. In the first case the late answer may not
    // lead to a list request; in neither may it start a file.
    for (bool serviceFirst : {true, false}) {
        SCOPED_TRACE(serviceFirst);
        ForcedReply slow;
        slow.path = kConnectPath;
        slow.delayMs = 300;
        if (serviceFirst) cloud->force(slow);
        open();
        if (!serviceFirst) ASSERT_TRUE(waitFor([&] { return page->listRequests() == 1; }, kFirstWait));
        page->back();
        // Cleared after leaving, so every entry found below was made by an answer that arrived
        // late. Entries have the form call:window, and a file start in window 1 is what must not
        // appear.
        sdk->clearConnectionRecord();
        // A pause of 1.5 real seconds, long enough for the delayed answer to arrive. Without it
        // the checks could pass simply because nothing had come yet.
        waitFor([&] { return false; }, 1.5);
        EXPECT_EQ(page->fileStarts(), 0);
        for (const auto& entry : sdk->connectionRecord()) EXPECT_NE(entry, "playerBackFileDeviceInfo:1");
        if (serviceFirst) EXPECT_EQ(page->listRequests(), 0) << "the day's list is not asked for";
        page.reset();
        loop->advance(1);
    }
}

TEST_F(SAFirstPlayBackTest, BackgroundStopsAndForegroundRestartsTheFile) {
    ASSERT_TRUE(openPlaying());
    // Observers are called before postNotificationName() returns, so the window must have stopped
    // by the next line without the loop running. On the way back exactly one file start is
    // expected.
    NSNotificationCenter::defaultCenter()->postNotificationName("didEnterBackGround", nullptr);
    EXPECT_EQ(page->previewView->videoStatus(), 5);
    const int starts = page->fileStarts();
    NSNotificationCenter::defaultCenter()->postNotificationName("WillEnterForeground", nullptr);
    loop->runUntilIdle();
    EXPECT_EQ(page->fileStarts(), starts + 1);
    EXPECT_TRUE(waitForStatus(3));
}

// Leaving while the window reconnects still stops the recording.
TEST_F(SAFirstPlayBackTest, LeavingWhileConnectingStopsARunningRecording) {
    ASSERT_TRUE(openPlaying());
    page->toolBarItem(1, false);
    ASSERT_TRUE(waitFor([&] { return page->previewView->isRecordingVideo(); }, kFirstWait));
    // The status is set by hand to the connecting state while the recording runs. Stopping the
    // recording must not depend on the window being in the playing state 3, or the recording would
    // outlive the page.
    page->previewView->setVideoStatus(2);
    page->back();
    EXPECT_FALSE(page->previewView->isRecordingVideo());
    EXPECT_EQ(page->stopRecordType, 2);
}

TEST_F(SAFirstPlayBackTest, OnCellularDataTheWarningShowsOnceADayAndPausesOnlyAPlayingVideo) {
    ASSERT_TRUE(openPlaying());
    auto defaults = NSUserDefaults::standardUserDefaults();
    // Clears both the user's choice and the day's mark, since either one left by an earlier run
    // could keep the warning from showing.
    SAUserDefaultsTools::updateNeedMobileNetworkStatus(false);
    defaults->removeObjectForKey("SAMobileNetworkShowDate");
    SARequestManager::sharedManager()->setStatus(2);
    page->chenNetworkState();
    loop->runUntilIdle();
    EXPECT_FALSE(page->netAlertView) << "not on cellular data";
    SARequestManager::sharedManager()->setStatus(1);
    if (SAUserDefaultsTools::mobileNetworkTodayIsShow()) GTEST_SKIP() << "the day's flag is kept under another key";
    NSNotificationCenter::defaultCenter()->postNotificationName("SANotificationNetworkWWAN", nullptr);
    loop->runUntilIdle();
    ASSERT_TRUE(page->netAlertView);
    saveScreen("first_playback_mobile_warning.png");
    // Calls the handler of the warning's button 0 directly, which pauses the video; a selected
    // play button is how the page shows that. The day's mark must be set afterwards, so the second
    // check of the network brings up no warning.
    page->netAlertView->buttonClickedBlock()(0);  // pause
    loop->runUntilIdle();
    EXPECT_TRUE(page->playBtn->isSelected());
    EXPECT_TRUE(SAUserDefaultsTools::mobileNetworkTodayIsShow());
    page->chenNetworkState();
    loop->runUntilIdle();
    EXPECT_FALSE(page->netAlertView) << "once a day";
    SARequestManager::sharedManager()->setStatus(2);
}

// ---- The record list and its downloads ----

TEST_F(SAFirstPlayBackTest, TheListShowsTheDaysFilesAndARowPlaysItsFile) {
    ASSERT_TRUE(openPlaying());
    ASSERT_TRUE(openList());
    ASSERT_EQ(list->dataMarr.size(), records());
    for (const auto& record : list->dataMarr) {
        EXPECT_EQ(record->listTimeStr.size(), 8u) << "HH:mm:ss";
        EXPECT_FALSE(record->hasDownload);
    }
    auto first = cell(0);
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->downloadButton->isHidden());
    saveScreen("first_playback_list.png");
    // Row 1 must play index 1: the list and the page count the same records in the same order.
    // Choosing a row also takes the list off the stack.
    list->didSelectRowAtIndexPath(*list->tableView(), NSIndexPath::indexPathForRow(1, 0));
    loop->runUntilIdle();
    EXPECT_EQ(navigation->topViewController(), page);
    EXPECT_EQ(page->playIndex(), 1);
    EXPECT_TRUE(waitForStatus(3));
}

TEST_F(SAFirstPlayBackTest, ADownloadLandsInTheAlbumUnderItsTimesAndMarksTheRowEvenOnAnotherDay) {
    // A short alarm clip of yesterday, downloaded whole in a few seconds.
    const int64_t midnight = int64_t(SATimeSliderTools::zeroOfDate(realDaysAgo(1)).timeIntervalSince1970());
    // Adds a clip from 04:00:00 to 04:00:08 of yesterday. It must be in place before the day is
    // opened, because the list shows the records the page has already loaded.
    cloud->changeRecordings({kFirstCamera, 0, "add", midnight + 4 * 3600, midnight + 4 * 3600 + 8, "alarm"});
    ASSERT_TRUE(openPlaying());
    ASSERT_TRUE(openList());
    // The size again means "not found", which the assertion after the loop catches. Type and time
    // are both compared, so another file that starts at the same time is not taken for the clip.
    size_t row = list->dataMarr.size();
    for (size_t i = 0; i < list->dataMarr.size(); ++i)
        if (list->dataMarr[i]->type == "alarm" && list->dataMarr[i]->listTimeStr == "04:00:00") row = i;
    ASSERT_LT(row, list->dataMarr.size());
    const auto record = list->dataMarr[row];
    const auto times = list->clipTimesOf(*record);
    EXPECT_EQ(times[0], SAVideoTool::getTZSimpleCurrentTime(record->begin_time));
    EXPECT_EQ(times[0].size(), 14u) << "yyyyMMddHHmmss";
    cell(row)->downloadButtonDidClicked();
    ASSERT_TRUE(list->isLoading);
    ASSERT_TRUE(list->downProgressView) << "the overlay covers the window";
    // The file name carries the clip's identity: serial, start, end and channel joined by
    // underscores, for example ..._20260102040000_20260102040008_0. The album lookup in clipPath()
    // is given the same four values.
    EXPECT_NE(list->downPath.find(kFirstCamera + "_" + times[0] + "_" + times[1] + "_0"), std::string::npos);
    saveScreen("first_playback_download_overlay.png");
    ASSERT_TRUE(waitFor([&] { return !list->isLoading; }, 90)) << list->downProgress;
    loop->runUntilIdle();
    EXPECT_TRUE(record->hasDownload);
    EXPECT_FALSE(list->downProgressView);
    const std::string file = clipPath(*record);
    ASSERT_FALSE(file.empty());
    EXPECT_GT(std::filesystem::file_size(file), 0u);
    EXPECT_TRUE(cell(row)->downloadButton->isHidden());
    EXPECT_FALSE(cell(row)->hasDownloadLabel->isHidden());
    // Moved into an earlier day folder, it is still found.
    const std::filesystem::path moved = std::filesystem::path(file).parent_path().parent_path() / "20200101";
    std::filesystem::create_directories(moved);
    std::filesystem::rename(file, moved / std::filesystem::path(file).filename());
    record->hasDownload = false;
    list->loadData(list->dataMarr);
    EXPECT_TRUE(record->hasDownload);
    std::filesystem::remove_all(moved);
}

TEST_F(SAFirstPlayBackTest, ACancelledFailedOrBackgroundedDownloadLeavesNoFileAndTheRowOffersItAgain) {
    ASSERT_TRUE(openPlaying());
    ASSERT_TRUE(openList());
    const auto record = list->dataMarr[0];
    // Another download's file beside it stays.
    const NSArray place = SAVideoTool::getSaveDownPathStartTime("20200101000000", "20200101000100", kFirstCamera, "0");
    ASSERT_EQ(place.size(), 2u);
    const std::string other = place[0].stringValue() + place[1].stringValue() + ".mp4";
    { std::ofstream(other) << "x"; }
    struct Case {
        const char* name;
        int failAfter;  // 0: no failure scripted
    };
    for (const Case c : {Case{"cancel", 0}, Case{"background", 0}, Case{"failure", 3}}) {
        SCOPED_TRACE(c.name);
        DeviceFaults faults;
        if (c.failAfter) faults.failTransfersAfter = c.failAfter;
        // At 20000 bytes a second the transfer is still under way when the test cancels it or
        // sends the app to the background. The faults are set before the button is pressed so that
        // they apply to this download.
        faults.slowBytesPerSecond = 20000;
        cloud->setDeviceFaults(kFirstCamera, faults);
        cell(0)->downloadButtonDidClicked();
        ASSERT_TRUE(list->isLoading);
        // Copied while the download runs, because the list empties its own path when the download
        // ends and the file's absence could not be checked afterwards.
        const std::string path = list->downPath;
        if (std::string(c.name) == "cancel") {
            list->downProgressView->buttonClick();
        } else if (std::string(c.name) == "background") {
            NSNotificationCenter::defaultCenter()->postNotificationName("didEnterBackGround", nullptr);
        } else {
            ASSERT_TRUE(waitFor([&] { return !list->isLoading; }, kFirstWait));
            EXPECT_TRUE(list->downProgressView) << "the overlay stays until cancelled";
            list->downProgressView->buttonClick();
        }
        loop->runUntilIdle();
        EXPECT_FALSE(list->isLoading);
        EXPECT_TRUE(list->downPath.empty());
        loop->advance(1);
        EXPECT_FALSE(std::filesystem::exists(path + ".mp4"));
        EXPECT_FALSE(record->hasDownload);
        EXPECT_TRUE(std::filesystem::exists(other)) << "only this download's files go";
        cloud->setDeviceFaults(kFirstCamera, {});
        // Going to the background also stops the page's window, so the day is loaded again before
        // the next round if it is no longer playing.
        if (page->previewView->videoStatus() != 3) {
            page->resetConnectPlayBackVideo();
            settled();
        }
    }
    std::filesystem::remove(other);
}

TEST_F(SAFirstPlayBackTest, ATimeThatDoesNotConvertStartsNoDownload) {
    ASSERT_TRUE(openPlaying());
    ASSERT_TRUE(openList());
    // The converted times become part of the file name, so a time that cannot be read must stop
    // the download before any path is built. The three values are plain words, a valid time behind
    // parent-folder steps, and nothing at all.
    NimbravaTest::expectDownloadsRefused(*list, *list->dataMarr[0], {"yesterday", "../../2026-01-01T00:00:00.000+0000", ""});
    // Percentages out of range are held to the bar.
    cell(0)->downloadButtonDidClicked();
    ASSERT_TRUE(list->isLoading);
    // Event 8 reports progress in percent while the bar runs from 0 to 1. Unlimited, 250 percent
    // would give 2.5.
    list->downPlayerId(list->downPlayId, 8, NSDictionary{{"result", NSDictionary{{"percentage", 250.0}}}});
    loop->runUntilIdle();
    EXPECT_LE(list->downProgress, 1.0);
    // Another download's events are not this one's.
    list->downPlayerId(list->downPlayId + 100, 3, NSDictionary{});
    loop->runUntilIdle();
    EXPECT_TRUE(list->isLoading);
}

}  // namespace

namespace {

// ---- Recordings, seeking, the album and the pictures of the page ----

TEST_F(SAFirstPlayBackTest, RecordingsOfFourSecondsAreDeletedAndOfSixKept) {
    ASSERT_TRUE(openPlaying());
    // One recording on either side of the limit for keeping a file, which lies between 4 and 6
    // seconds. The first file must be gone although its path is still known; the second must exist
    // and be the one offered in the pop-up.
    for (const auto& [seconds, kept] : std::vector<std::pair<double, bool>>{{4, false}, {6, true}}) {
        SCOPED_TRACE(seconds);
        page->hideCaptureViewMethod();
        page->toolBarItem(1, false);
        ASSERT_TRUE(waitFor([&] { return page->previewView->isRecordingVideo(); }, kFirstWait));
        // Waits for 30 more decoded frames before the time is moved on, so that the recording
        // holds real pictures and not just elapsed seconds.
        const uint64_t from = sdk->decodedCount(1);
        ASSERT_TRUE(waitFor([&] { return sdk->decodedCount(1) >= from + 30; }, kFirstWait));
        loop->advance(seconds);
        page->toolBarItem(1, false);
        ASSERT_TRUE(waitFor(
            [&] { return !page->previewView->isRecordingVideo() && !page->recordTimerView()->superview(); },
            kFirstWait));
        loop->runUntilIdle();
        ASSERT_FALSE(page->recordVideoPath.empty());
        EXPECT_EQ(std::filesystem::exists(page->recordVideoPath), kept);
        if (kept) {
            ASSERT_TRUE(page->hasScreenCaptureView());
            EXPECT_EQ(page->screenCaptureView()->localPath(), page->recordVideoPath) << "share takes the pop-up's file";
            std::filesystem::remove(page->recordVideoPath);
        }
    }
}

TEST_F(SAFirstPlayBackTest, SeekingWhilePausedSeeksAndWhileRecordingStopsTheRecordingFirst) {
    ASSERT_TRUE(openPlaying());
    ASSERT_TRUE(waitFor([&] { return page->timeSliderModel != nullptr; }, kFirstWait));
    page->clickPBPanlItemWithType(2, false);  // pause
    EXPECT_TRUE(page->playBtn->isSelected());
    EXPECT_EQ(page->previewView->videoStatus(), 3) << "paused still plays";
    sdk->clearConnectionRecord();
    // The slider holds values to its range, so the maximum is raised first to let 12.7 through.
    // isSliding is set as a finger on the slider would set it, and the release must clear it.
    // Progress is then expected to reach 12, a whole second below the position asked for.
    page->videoSlider->setMaximumValue(60);
    page->videoSlider->isSliding = true;
    page->videoSlider->setValue(12.7f);
    page->sliderValueChange(page->videoSlider);
    EXPECT_FALSE(page->videoSlider->isSliding);
    page->clickPBPanlItemWithType(2, true);  // play on
    EXPECT_TRUE(waitFor([&] { return page->timeSliderModel->result->past_time >= 12; }, kFirstWait))
        << "a paused file seeks";
    page->toolBarItem(1, false);
    ASSERT_TRUE(waitFor([&] { return page->previewView->isRecordingVideo(); }, kFirstWait));
    page->videoSlider->setValue(20);
    page->sliderValueChange(page->videoSlider);
    EXPECT_FALSE(page->previewView->isRecordingVideo());
    EXPECT_EQ(page->stopRecordType, 2);
    ASSERT_TRUE(waitFor([&] { return !page->recordTimerView()->superview(); }, kFirstWait));
    // Not playing: the release seeks nothing.
    page->previewView->setVideoStatus(5);
    page->videoSlider->isSliding = true;
    page->sliderValueChange(page->videoSlider);
    EXPECT_FALSE(page->videoSlider->isSliding);
}

TEST_F(SAFirstPlayBackTest, TheAlbumFromASnapshotComesBackToTheFileThatPlayed) {
    ASSERT_TRUE(openPlaying());
    page->startPlayVideoWithFileIndex(1);
    ASSERT_TRUE(waitForStatus(3));
    const uint64_t from = sdk->decodedCount(1);
    ASSERT_TRUE(waitFor([&] { return sdk->decodedCount(1) >= from + 10; }, kFirstWait));
    loop->runUntilIdle();
    // Counted just before the album opens. Coming back must add exactly one start and keep index
    // 1; starting the day over would give index 0.
    const int starts = page->fileStarts();
    page->captureShowType(1, false, nullptr, SAVideoTool::getCapturePath());
    loop->runUntilIdle();
    EXPECT_NE(navigation->topViewController(), page);
    EXPECT_EQ(page->previewView->videoStatus(), 5);
    navigation->popViewControllerAnimated(false);
    loop->runUntilIdle();
    EXPECT_EQ(navigation->topViewController(), page);
    EXPECT_EQ(page->fileStarts(), starts + 1);
    EXPECT_EQ(page->playIndex(), 1);
    EXPECT_TRUE(waitForStatus(3));
}

TEST_F(SAFirstPlayBackTest, PicturesOfTheRulerKindsLandscapeAndTheBadge) {
    ASSERT_TRUE(openPlaying());
    for (NSInteger kind = 0; kind < 4; ++kind) {
        page->timeControll->creatTimeListView(kind, SATimeListRulerView::kAllUnits, false);
        // The ruler keeps its date and gets a new time of day, and after each change of kind from
        // 0 to 3 the label must show that time to the second.
        page->timeControll->updateTimeViewDate(page->timeControll->dateStr(), "07:30:12", true);
        loop->runUntilIdle();
        EXPECT_EQ(page->timeControll->timeLabel()->text(), "07:30:12");
        saveScreen("first_playback_ruler_" + std::to_string(kind) + ".png");
    }
    page->isOpenPrivacy = true;
    page->as_delayControlView(3, true);
    loop->runUntilIdle();
    page->configVideoPrivacyView();
    EXPECT_FALSE(page->privacyView->isHidden());
    saveScreen("first_playback_badge.png");
    page->landscapeButtonDidClick();
    loop->advance(1);
    window->layoutIfNeeded();
    // The landscape checks run only if the page reports that it turned, and it is turned upright
    // again so that TearDown() meets it in its usual position.
    if (page->isLand) {
        EXPECT_TRUE(page->timeControll->isHidden());
        saveScreen("first_playback_landscape.png");
        page->standButtonDidClick();
        loop->advance(1);
    }
}

// ---- Texts on the narrow, the common and the wide phone ----

using SAFirstPlayBackTextFitTest = NimbravaTest::TextsOnPhoneSizes<SAFirstPlayBackTest>;

TEST_P(SAFirstPlayBackTextFitTest, PlayingAndTheRecordList) {
    ASSERT_TRUE(openPlaying());
    expectReadable("a file playing");
    ASSERT_TRUE(openList());
    loop->advance(1);  // the push's slide
    expectReadable("the record list");
}

// Runs the test above once for each phone size, each time with the fixture's full SetUp() and
// TearDown().
INSTANTIATE_TEST_SUITE_P(Widths, SAFirstPlayBackTextFitTest, NimbravaTest::phoneSizes(), NimbravaTest::phoneSizeName);

}  // namespace
