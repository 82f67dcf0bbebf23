/*
 * Runs a real page against a local service. The suite shares one LocalCloud, while each test gets
 * its own fixture object, window content and sign-in. A test calls raise() to have the service
 * record an alarm, hands the model to openMessage(), or a serial to openDevice(), and both end in
 * push(), which leaves the page in the page member for later checks. Network and decoding are
 * awaited in real time with waitFor, whereas the page's timers move only when the loop is
 * advanced. TearDown takes the page down in a fixed order and then proves that nothing still holds
 * it.
 */
#pragma once
// What the alarm video tests against the local cloud share: one service per suite, the demo account signed
// in, the player SDK pointed at its simulated devices and cloud host, alarms raised in real time on the garden
// camera (cloud storage in use) and the office recorder (card only), and the page pushed as its openers push it.

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "Foundation/NSBundle.h"
#include "PLXFoundation/NSDate+LVDate.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"
#include "app/network/road/ServiceClientTestSupport.h"
#include "common/categories/NSDate+Extension.h"
#include "messages/video/SAMessageVideoViewController.h"
#include "network/SAUserInfo.h"
#include "network/requests/SALoginModuleRequest.h"
#include "network/requests/SAMessageRequest.h"
#include "support/LocalCloud.h"
#include "support/TestSupport.h"

namespace NimbravaTest {

inline const std::string kGarden = "NBV300000003";  // cloud storage in use on channel 0
inline const std::string kOffice = "NBV400000004";  // sixteen channels, no cloud storage
// Request paths are compared as whole strings by bodiesTo(), so they have to match what the local
// cloud logs character for character.
inline const std::string kCloudClip = "/v1/udms/device/cloudstorage/get_playback_url_by_alarm_uuid";
inline const std::string kCardClip = "/v1/udms/device/media/get_playback_url_by_alarm_uuid";
inline const std::string kAlarmList = "/v1/uac/alarm_msg/list";
inline const std::string kCloudState = "/v1/udms/cloud_storage_package/get_enabled";
inline const std::string kDateMask = "/v1/uac/alarm_msg/date_mask";
inline const std::string kReadMark = "/v1/uac/alarm_msg/update";

inline std::string L(const char* key) { return NSLocalizedString(key, ""); }
// The service records in real time; the page's clock is the manual one.
inline NSDate realNow() { return NSDate::dateWithTimeIntervalSince1970(double(std::time(nullptr))); }

class AlarmVideoPageTest : public ServiceClientTest {
protected:
    // Static because gtest builds a new fixture object for each test; the alarms of one test would
    // otherwise meet the next, which is why SetUp clears them and resets the cloud.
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
        // Alarms of earlier tests are still in the shared cloud. The wait holds the reset back
        // until the clear is answered, so the clear cannot reach the service after it.
        Answers cleared;
        SAMessageRequest::clearMsgWarnWithParame({}, cleared.success(), cleared.fail());
        ASSERT_TRUE(waitFor([&] { return cleared.answered() == 1; }, 20));
        cloud->reset();
        navigation = NSNew<UINavigationController>();
        // A plain root controller lies under the page, because a navigation controller does not
        // pop its root and TearDown has to pop the page.
        navigation->pushViewController(NSNew<UIViewController>(), false);
        window->setRootViewController(navigation);
        window->layoutIfNeeded();
    }
    void TearDown() override {
        // The page is tested first: it is null when a test opened none, or when an assertion
        // stopped SetUp before navigation was made.
        if (page && navigation->topViewController() == page) navigation->popViewControllerAnimated(false);
        sdk->disconnect(1);
        // The weak pointer is taken before the reset, as it is the only way left to see whether
        // the page died. With no page it is empty and counts as expired at once.
        std::weak_ptr<SAMessageVideoViewController> left = page;
        page.reset();
        loop->advance(5);
        navigation.reset();
        window->setRootViewController(nullptr);
        // Outlasts a connection attempt still pending: with the 20 from SetUp the loop moves 21 s,
        // so a timer holding the page has fired before the check below.
        loop->advance(sdk->connectTimeout() + 1);
        EXPECT_TRUE(NimbravaTest::eventually(*loop, [&] { return left.expired(); })) << "nothing keeps a left page";
        UIScreen::mainScreen()->resetToDefaults();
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
        // Stamped before the save so that the stored record carries the date along with the token
        // fields of the reply.
        record["dateStr"] = NSDateExtension::stringWithFormat(NSDate::date(), "yyyyMMdd HH:mm:ss");
        SAUserInfo::saveToken(record);
        cloud->reset();
    }
    // A new alarm of the channel, as the push names it (serial, channel, uuid, time).
    SAMessageModel::Ptr raise(const std::string& serial, int channel = 0, const std::string& category = "MOTION_DETECTION",
                              int duration = 30, long age = 0) {
        // The uuid comes from this answer, the times from the detail request that follows, so the
        // model holds the service's own text. The category goes to the service but is not put on
        // the model.
        const PlistValue raised = cloud->raiseAlarm({serial, channel, category, {}, duration, "base64", {}, age});
        Answers answers;
        SAMessageRequest::getMsgWarnDetailWithParame({{"alarmUuid", raised["alarmUuid"].stringValue()}}, answers.success(),
                                                     answers.fail());
        // EXPECT and not ASSERT, since gtest's fatal assertions work only in functions returning
        // void.
        EXPECT_TRUE(waitFor([&] { return answers.answered() == 1; }, 20));
        auto message = NSNew<SAMessageModel>();
        message->deviceSn = serial;
        message->channelId = channel;
        message->alarmUuid = raised["alarmUuid"].stringValue();
        message->alarmTime = answers.reply["data"]["alarmTime"].stringValue();
        // An alarm raised as if earlier has ended: its clip has its stop.
        if (age > 0) message->stopTime = answers.reply["data"]["stopTime"].stringValue();
        return message;
    }
    // A second push in the same test replaces the member, so TearDown then pops and checks the
    // later page alone.
    void push(SAMessageVideoViewController::Ptr opened) {
        page = std::move(opened);
        navigation->pushViewController(page, false);
        window->layoutIfNeeded();
        loop->runUntilIdle();
    }
    void openMessage(const SAMessageModel::Ptr& message) {
        auto opened = NSNew<SAMessageVideoViewController>();
        opened->setMsgModel(message);
        push(opened);
    }
    void openDevice(const std::string& serial, const std::string& channel, const std::string& name) {
        auto opened = NSNew<SAMessageVideoViewController>();
        opened->isFromDevice = true;
        opened->deviceSn = serial;
        opened->channelId = channel;
        opened->deviceName = name;
        push(opened);
    }
    // Once the clients are idle, three steps of 0.1 s let work started by their answers run. A
    // timeout of the wait is not reported here.
    void settle() {
        waitFor([&] { return NimbravaTest::serviceClientsIdle(); }, 20);
        for (int i = 0; i < 3; ++i) loop->advance(0.1);
    }
    // Needs an opened page. The limit is real time, unlike the seconds given to the loop.
    bool waitForStatus(int status, double limit = 30) {
        return waitFor([&] { return page->videoView()->videoStatus() == status; }, limit);
    }
    std::vector<PlistValue> bodiesTo(const std::string& path) const {
        std::vector<PlistValue> bodies;
        const PlistValue all = cloud->requests();
        for (size_t i = 0; i < all.count(); ++i)
            if (all[i]["path"].stringValue() == path) bodies.push_back(all[i]["body"]);
        return bodies;
    }
    size_t sentTo(const std::string& path) const { return bodiesTo(path).size(); }
    size_t recorded(const std::string& operation) const {
        size_t count = 0;
        // rfind from position 0 can match only at the start, so "playerDownload:" counts entries
        // beginning with it and none that merely contain it. Each match adds 1.
        for (const auto& entry : sdk->connectionRecord()) count += entry.rfind(operation, 0) == 0;
        return count;
    }
    std::string statusText() const { return page->videoView()->statusLabel()->text(); }
    bool tipsShown() { return page->cloudTipsView()->superview() != nullptr; }
    void savePicture(const std::string& name) {
        window->layoutIfNeeded();
        EXPECT_TRUE(window->renderToPNG(artifactPath(name), 2));
    }

    static LocalCloud* cloud;
    // The SDK object is shared by the whole process, hence the cleared record in SetUp and the
    // disconnect in TearDown.
    QZSPlayerSDK::Ptr sdk = QZSPlayerSDK::shareInstanceSDK();
    UINavigationController::Ptr navigation;
    SAMessageVideoViewController::Ptr page;
};

// Inline, so that several test sources can include this header without defining the pointer twice.
inline LocalCloud* AlarmVideoPageTest::cloud = nullptr;

}  // namespace NimbravaTest
