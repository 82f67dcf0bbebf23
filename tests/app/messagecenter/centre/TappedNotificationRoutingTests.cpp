// A tapped notification routed end to end: this program signed in with the tab bar on its window and its push
// service polling the local cloud over loopback; the account pushes to its own phone the payloads scripts/push
// sends ("/push/send"), each arrives as a banner, and the banner's tap opens its page. A share message's push
// carries a stored message's uuid and its share as JSON text, read only through the JSON reader: the body as an
// object or as its JSON text gives the same detail, an unreadable body, share or a missing message data opens the
// personal list, an offer the my-shares page; an alarm's channel reads from a number or its text.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include "Foundation/NSDispatch.h"
#include "Foundation/NSJSONSerialization.h"
#include "Foundation/NSBundle.h"
#include "Network/AFNetworkReachabilityManager.h"
#include "UserNotifications/UNNotificationBanner.h"
#include "UserNotifications/UNRemotePushService.h"
#include "app/shell/core/SignedInPhoneSupport.h"
#include "common/categories/NSDate+Extension.h"
#include "messagecenter/SAMessagePersonalContentController.h"
#include "messagecenter/SAMessagePersonalViewController.h"
#include "messages/list/SAMessageWarnListController.h"
#include "messages/video/SAMessageVideoViewController.h"
#include "network/SADeviceRequestManager.h"
#include "network/SARequestManager.h"
#include "network/requests/SALoginModuleRequest.h"
#include "share/SAMyShareViewController.h"
#include "shell/SATabBarController.h"
#include "support/LocalCloud.h"

namespace {

using NimbravaTest::Answers;
using NimbravaTest::LocalCloud;

constexpr const char* kPassword = "Routing-Pass-1";

class TappedNotificationRoutingTest : public ShellTest::SignedInPhoneTest {
protected:
    void SetUp() override {
        SignedInPhoneTest::SetUp();
        static int count = 0;
        const std::string suffix = std::to_string(++count) + "R" + std::to_string(getpid() % 100000);
        account = "routing" + suffix + "@example.test";
        owner = "routingowner" + suffix + "@example.test";
        recorder = "ROUTENVR" + suffix;
        camera = "ROUTECAM" + suffix;
        // With a bound phone, so that the home page's start-up prompts, which hold every tap, are done.
        char phone[16];
        std::snprintf(phone, sizeof phone, "136%04d%04d", count % 10000, int(getpid() % 10000));
        cloud->setPhoneAccount(account, kPassword, phone);
        cloud->setAccount(owner, kPassword);
        cloud->addDevice({recorder, "nvr-pass-1", "Shop", "NVR", "PUBLICCLOUD", "admin", 4, true, account, ""});
        cloud->addDevice({camera, "cam-pass-1", "Barn camera", "IPC", "PUBLICCLOUD", "admin", 1, true, owner, ""});
        openPhone(account, kPassword);
    }
    // A stored personal message about an accepted share of the owner's camera, as the service keeps it.
    PlistValue storedShareMessage() {
        const std::string number = cloud->addShare(camera, account, "ACCEPT");
        cloud->addPersonalMessage({"Barn camera was shared with you", "2026-12-18 08:30:00", true,
                                   cloud->shareDetail(number), account});
        const PlistValue messages = cloud->personalMessages(account);
        EXPECT_GE(messages.count(), 1u);
        return messages.count() ? messages[0] : PlistValue();
    }
    // The payload pushed to this phone through the service, its banner shown and tapped as a person taps it just
    // after coming to the front, the routing done; the page on top of the selected tab.
    UIViewController::Ptr pushAndTap(PlistValue payload) {
        navigation->popToRootViewControllerAnimated(false);
        UNNotificationBanner::hide();
        loop->advance(1);
        NSDictionary root = payload.dictionaryValue();
        root["aps"] = PlistValue::dictionary(
            {{"alert", PlistValue::dictionary({{"title", "Routing"}, {"body", "push " + std::to_string(++pushes)}})}});
        Answers answers;
        SADeviceRequestManager::POST("/push/send", PlistValue::dictionary({{"payload", PlistValue(root)}}),
                                     answers.success(), answers.fail());
        EXPECT_TRUE(waitFor([&] { return answers.answered() == 1; }));
        EXPECT_EQ(answers.reply["code"].integerValue(), 1000) << answers.reply.description();
        UNNotificationBanner::Ptr banner;
        const std::string body = "push " + std::to_string(pushes);
        const auto shown = [&] {
            banner = UNNotificationBanner::current();
            return banner && banner->notification() &&
                   PlistValue(banner->notification()->request()->content()->userInfo)["aps"]["alert"]["body"].stringValue() == body;
        };
        // A poll answered at once (an older one ended by a newer) is asked again after the push service's delay
        // on the manual clock: the clock moves a second at a time, less than the banner shows.
        bool came = false;
        for (int step = 0; step < 40 && !came; ++step) {
            came = waitFor(shown, 0.5);
            if (!came) loop->advance(1);
        }
        EXPECT_TRUE(came) << "no banner came";
        if (!banner) return nullptr;
        delegate->setComeAppDate(NSDate::date());
        input->tap(banner);
        NSDispatchWaitForBackgroundWork();
        waitFor(NimbravaTest::serviceClientsIdle);
        loop->advance(1);
        window->layoutIfNeeded();
        return navigation->topViewController();
    }
    // Null data: a body without "messageData".
    static PlistValue sharePayload(const PlistValue& message, const PlistValue& data, bool bodyAsText = false) {
        NSDictionary body{{"alarmTime", "2026-12-18 08:30:05"}, {"alarmUuid", message["msgUuid"]}};
        if (!data.isNull()) body["messageData"] = data;
        PlistValue sent(body);
        if (bodyAsText) sent = PlistValue(*NSJSONSerialization::stringWithJSONObject(sent));
        return PlistValue::dictionary({{"message_type", "device_share_message"}, {"message_body", sent}});
    }
    static PlistValue shareData(const PlistValue& message, const PlistValue& msgType = PlistValue(1LL),
                                std::optional<PlistValue> shareDetail = std::nullopt) {
        return PlistValue::dictionary({{"msgType", msgType}, {"msgId", message["msgUuid"]}, {"deviceSn", "ROUTECAM"},
                                       {"shareDetail", shareDetail ? *shareDetail : message["shareDetail"]}});
    }

    std::string account, owner, recorder, camera;
    int pushes = 0;
};

// scripts/push's share payload: the body as an object and as its JSON text open the same detail, of the stored
// message's uuid and share, timed by the notification.
TEST_F(TappedNotificationRoutingTest, AShareMessagesPushOpensItsDetailWhateverFormTheBodyTakes) {
    const PlistValue message = storedShareMessage();
    ASSERT_FALSE(message["msgUuid"].stringValue().empty());
    for (bool asText : {false, true}) {
        SCOPED_TRACE(asText ? "body as JSON text" : "body as an object");
        ::ShellTest::PostedNames posted({"SANotificationAddDeviceComplete"});
        auto detail = std::dynamic_pointer_cast<SAMessagePersonalContentController>(
            pushAndTap(sharePayload(message, shareData(message), asText)));
        ASSERT_TRUE(detail);
        ASSERT_TRUE(detail->model());
        EXPECT_EQ(detail->model()->msgUuid, message["msgUuid"].stringValue());
        EXPECT_EQ(detail->model()->shareDetail, message["shareDetail"].stringValue());
        EXPECT_EQ(detail->model()->createTime, "2026-12-18 08:30:05");
        EXPECT_EQ(detail->model()->ID, 0);
        EXPECT_EQ(posted.count("SANotificationAddDeviceComplete"), 1u);
    }
}

// What cannot be read opens the personal list, titled; an offer (msgType 2, a number or its text) the my-shares
// page in its push mode.
TEST_F(TappedNotificationRoutingTest, AnUnreadableSharePushOpensThePersonalListAndAnOfferMyShares) {
    const PlistValue message = storedShareMessage();
    const PlistValue one(1LL);
    const PlistValue brokenShare = shareData(message, one, PlistValue("{\"deviceSn\": \"ROUTECAM\", "));
    const PlistValue objectShare = shareData(message, one, PlistValue::dictionary({{"deviceSn", "ROUTECAM"}}));
    const PlistValue noData = sharePayload(message, PlistValue());
    struct Case {
        const char* name;
        PlistValue payload;
        const char* page;
    };
    const Case cases[] = {
        {"no message data", noData, "SAMessagePersonalViewController"},
        {"an unreadable share", sharePayload(message, brokenShare), "SAMessagePersonalViewController"},
        {"a share that is no JSON text", sharePayload(message, objectShare), "SAMessagePersonalViewController"},
        {"an unreadable body",
         PlistValue::dictionary({{"message_type", "device_share_message"}, {"message_body", "{\"messageData\": {"}}),
         "SAMessagePersonalViewController"},
        {"no body", PlistValue::dictionary({{"message_type", "device_share_message"}}), "SAMessagePersonalViewController"},
        {"an offer", sharePayload(message, shareData(message, PlistValue(2LL))), "SAMyShareViewController"},
        {"an offer as text", sharePayload(message, shareData(message, PlistValue("2")), true), "SAMyShareViewController"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto page = pushAndTap(c.payload);
        ASSERT_TRUE(page);
        EXPECT_EQ(NSStringFromClass(page), c.page);
        if (auto list = std::dynamic_pointer_cast<SAMessagePersonalViewController>(page))
            EXPECT_EQ(list->title(), NSLocalizedString("msg_personl_section_title", ""));
        if (auto shares = std::dynamic_pointer_cast<SAMyShareViewController>(page)) EXPECT_TRUE(shares->isPush());
    }
}

// An alarm of the account's recorder: its channel from the number 3 or the text "3" gives channel 3 to the alarm
// video page; "DEVICE_ALARM" opens the device alarms' list.
TEST_F(TappedNotificationRoutingTest, AnAlarmsChannelReadsFromANumberOrItsText) {
    const PlistValue channels[] = {PlistValue(3LL), PlistValue("3")};
    for (const auto& channel : channels) {
        SCOPED_TRACE(channel.description());
        const PlistValue payload = PlistValue::dictionary(
            {{"message_type", "device_alarm_message"},
             {"message_body", PlistValue::dictionary({{"alarmTime", "2026-12-18 09:00:00"},
                                                      {"alarmUuid", "routing-alarm-1"},
                                                      {"messageData", PlistValue::dictionary({{"alarmCategory", "MOTION_DETECTION"},
                                                                                              {"deviceSn", recorder},
                                                                                              {"deviceName", "Shop"},
                                                                                              {"channelName", "CH4"},
                                                                                              {"channelId", channel}})}})}});
        auto top = pushAndTap(payload);
        auto page = std::dynamic_pointer_cast<SAMessageVideoViewController>(top);
        ASSERT_TRUE(page) << (top ? NSStringFromClass(top) : "nothing") << " " << navigation->viewControllers().size();
        ASSERT_TRUE(page->msgModel());
        EXPECT_EQ(page->msgModel()->channelId, 3);
        EXPECT_EQ(page->msgModel()->deviceSn, recorder);
        EXPECT_EQ(page->msgModel()->alarmUuid, "routing-alarm-1");
        EXPECT_EQ(page->msgModel()->alarmTime, "2026-12-18 09:00:00");
    }
    const PlistValue list = PlistValue::dictionary(
        {{"message_type", "device_alarm_message"},
         {"message_body", PlistValue(R"({"alarmTime": "2026-12-18 09:01:00", "messageData": {"alarmCategory": "DEVICE_ALARM"}})")}});
    auto page = std::dynamic_pointer_cast<SAMessageWarnListController>(pushAndTap(list));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->alarmCategory(), "DEVICE_ALARM");
}

}  // namespace
