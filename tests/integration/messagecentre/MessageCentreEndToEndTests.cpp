// Two accounts of the local cloud service. The receiver's phone is this program: signed in, the tab bar on its
// window, its push service polling the service over loopback. The owner's phone is another client of the service
// (plain HTTPS requests with the owner's own sign-in). What the owner does with a share of its camera reaches the
// receiver as a push, a personal message and a to-do; a pushed message's banner opens its detail, which marks it
// read by its uuid; the push switches page changes the switches on the service, which then holds share pushes back.

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Foundation/NSDispatch.h"
#include "MJExtension/MJExtension.h"
#include "Network/AFNetworkReachabilityManager.h"
#include "PLXMacros/LVCGCommon.h"
#include "SVProgressHUD/SVProgressHUD.h"
#include "UIKit/UIViewFinder.h"
#include "UserNotifications/UNNotificationBanner.h"
#include "UserNotifications/UNRemotePushService.h"
#include "app/shell/core/SignedInPhoneSupport.h"
#include "common/alerts/SAAlertView.h"
#include "common/categories/NSDate+Extension.h"
#include "common/tools/SAUserDefaultsTools.h"
#include "messagecenter/SAMessageBagesModel.h"
#include "messagecenter/SAMessagePersonContentModel.h"
#include "messagecenter/SAMessagePersonalContentController.h"
#include "messagecenter/SAMessagePersonalModel.h"
#include "messagecenter/SAMessagePersonalTodoModel.h"
#include "messagecenter/SAMessagePersonalViewController.h"
#include "messagecenter/SAMessagePushModel.h"
#include "messagecenter/SAMessagePushStateModel.h"
#include "messagecenter/SAMessageSettingViewController.h"
#include "network/SADeviceRequestManager.h"
#include "network/SAPushToken.h"
#include "network/SARequestManager.h"
#include "network/requests/SALoginModuleRequest.h"
#include "network/requests/SAMessageRequest.h"
#include "share/SAMyShareViewController.h"
#include "shell/SAPushUploadMarker.h"
#include "shell/SATabBarController.h"
#include "support/LocalCloud.h"
#include "support/Pixels.h"
#include "tools/localcloud/CloudClient.h"

namespace {

using json = nlohmann::json;
using NimbravaTest::Answers;
using NimbravaTest::CloudClient;
using NimbravaTest::CloudReply;
using NimbravaTest::LocalCloud;
using ::ShellTest::PostedNames;
using Request = void (*)(const NSDictionary&, SARequestSuccess, SARequestFail);

constexpr const char* kPassword = "Message-Pass-1";

class MessageCentreEndToEndTest : public ShellTest::SignedInPhoneTest {
protected:
    void SetUp() override {
        SignedInPhoneTest::SetUp();
        static int count = 0;
        const std::string suffix = std::to_string(++count) + "M" + std::to_string(getpid() % 100000);
        owner = "msgowner" + suffix + "@example.test";
        receiver = "msgreceiver" + suffix + "@example.test";
        char phone[16];
        std::snprintf(phone, sizeof phone, "135%04d%04d", count % 10000, int(getpid() % 10000));
        receiverPhone = phone;
        phone[2] = '7';
        ownerPhone = phone;
        camera = "MSGBARN" + suffix;
        cloud->setPhoneAccount(owner, kPassword, ownerPhone);
        cloud->setPhoneAccount(receiver, kPassword, receiverPhone);
        cloud->addDevice({camera, "barn-pass-1", "Barn camera", "IPC", "PUBLICCLOUD", "admin", 1, true, owner, ""});
        ownerToken = ownersPhone.signIn(owner, kPassword, "owner-phone-" + suffix);
        ASSERT_FALSE(ownerToken.empty());

        openPhone(receiver, kPassword);
        if (HasFatalFailure()) return;
        // The home page uploads the stored token as well: the service must end with this phone's.
        const auto uploaded = sent("/v1/ums/upload_userInfo");
        ASSERT_FALSE(uploaded.empty());
        ASSERT_EQ(uploaded.back()["thirdToken"].stringValue(), UNRemotePushService::deviceToken());
        arrivals = std::make_unique<PostedNames>(std::vector<std::string>{"SANotificationSerMessageNewReceive"});
    }
    void TearDown() override {
        arrivals.reset();
        SignedInPhoneTest::TearDown();
    }
    static std::vector<PlistValue> sent(const std::string& path) {
        std::vector<PlistValue> bodies;
        const PlistValue all = cloud->requests();
        for (size_t i = 0; i < all.count(); ++i)
            if (all[i]["path"].stringValue() == path) bodies.push_back(all[i]["body"]);
        return bodies;
    }

    // The owner's phone.
    CloudReply asOwner(const std::string& path, const json& body) { return ownersPhone.call("POST", path, body, ownerToken); }
    std::string offer() {
        const CloudReply made = asOwner("/v1/udms/device/share/add",
                                        {{"deviceSn", camera},
                                         {"account", receiverPhone},
                                         {"permission", {{"view", true}, {"voice", true}, {"localRecord", false},
                                                         {"ptz", false}, {"cloudRecord", false}, {"alarmMsg", false}}}});
        EXPECT_EQ(made.code(), 1000) << made.body;
        return shareNumber();
    }
    std::string shareNumber() {
        const CloudReply listed = asOwner("/v1/udms/device/share/list", {{"deviceSn", camera}});
        EXPECT_EQ(listed.code(), 1000) << listed.body;
        if (listed.code() != 1000) return {};
        for (const auto& share : listed.data().value("sharedList", json::array()))
            if (share.value("sharedUserInfo", json::object()).value("account", "") == receiverPhone)
                return share.value("shareNumber", "");
        return {};
    }
    void withdraw(const std::string& number) {
        const CloudReply moved =
            asOwner("/v1/udms/device/share/updateShareStatus", {{"shareNumber", number}, {"shareStatus", "SHARE_CANCEL"}});
        EXPECT_EQ(moved.code(), 1000) << moved.body;
    }

    // The banner of a share push whose message data satisfies `holds`, once it shows; null after 20 s.
    UNNotificationBanner::Ptr sharePushBanner(const std::function<bool(const PlistValue&)>& holds) {
        UNNotificationBanner::Ptr found;
        waitFor([&] {
            auto banner = UNNotificationBanner::current();
            if (!banner || !banner->notification()) return false;
            const PlistValue info(banner->notification()->request()->content()->userInfo);
            if (info["message_type"].stringValue() != "device_share_message" || !holds(data(info))) return false;
            found = banner;
            return true;
        });
        if (!found) {
            const PlistValue all = cloud->requests();
            std::string paths;
            for (size_t i = 0; i < all.count(); ++i) paths += " " + all[i]["path"].stringValue();
            ADD_FAILURE() << "no such push; the service got:" << paths;
        }
        return found;
    }
    static PlistValue data(const PlistValue& info) {
        auto body = mj_objectWithKeyValues<SAMessagePushModel>(info["message_body"]);
        return body ? PlistValue(body->messageData) : PlistValue();
    }
    static PlistValue pushed(const UNNotificationBanner::Ptr& banner) {
        return PlistValue(banner->notification()->request()->content()->userInfo);
    }
    // The banner tapped as a person taps it, just after the app came to the front, and the routing done.
    void tapBanner(const UNNotificationBanner::Ptr& banner) {
        delegate->setComeAppDate(NSDate::date());
        input->tap(banner);
        NSDispatchWaitForBackgroundWork();
        loop->advance(1);
        window->layoutIfNeeded();
    }

    // A request of the message table sent now as the receiver, its reply waited for.
    PlistValue ask(Request request, const NSDictionary& body = {}) {
        Answers answers;
        request(body, answers.success(), answers.fail());
        EXPECT_TRUE(waitFor([&] { return answers.answered() == 1; }));
        EXPECT_EQ(answers.failures, 0) << answers.error.localizedDescription();
        EXPECT_EQ(answers.reply["code"].integerValue(), 1000) << answers.reply.description();
        return answers.reply;
    }
    std::vector<SAMessagePersonalModel::Ptr> messages() {
        return mj_objectArrayWithKeyValuesArray<SAMessagePersonalModel>(
            ask(SAMessageRequest::getMsgPersonalListWithParame, {{"pageSize", 50}})["data"]["items"]);
    }
    SAMessagePersonalModel::Ptr messageWithUuid(const std::string& uuid) {
        for (auto& message : messages())
            if (message && message->msgUuid == uuid) return message;
        return nullptr;
    }
    PlistValue switches() { return ask(SAMessageRequest::getMessagePushStateWithParame)["data"]; }

    template <class Page> std::shared_ptr<Page> pushPage() {
        auto page = NSNew<Page>();
        navigation->pushViewController(page, false);
        window->layoutIfNeeded();
        waitFor(NimbravaTest::serviceClientsIdle);
        loop->advance(1);
        window->layoutIfNeeded();
        return page;
    }
    // The personal messages' push switch (tag 1) tapped; switching off, its question answered OK. Done once the
    // page stored the service's acceptance and its outcome's text HUD, which takes the touches, has gone.
    void flipPersonalSwitch(bool off) {
        const size_t before = sent("/v1/mns/modify_switch").size();
        // A switch still moving from the last change takes no tap.
        loop->advance(1);
        window->layoutIfNeeded();
        auto toggle = UIViewFinder::viewWithAccessibilityIdentifier(window, "messagePushSwitch1");
        ASSERT_TRUE(toggle) << "no switch of personal messages";
        input->tap(toggle);
        loop->advance(0.5);
        if (off) {
            auto alert = std::dynamic_pointer_cast<SAAlertView>(window->viewWithTag(SAAlertView::alertTag));
            ASSERT_TRUE(alert) << "switching off asks first";
            alert->buttonClicked(std::dynamic_pointer_cast<UIButton>(alert->viewWithTag(SAAlertView::firstButtonTag + 1)));
        }
        ASSERT_TRUE(waitFor([&] { return sent("/v1/mns/modify_switch").size() == before + 1; }));
        // The reply comes in real time; the page's HUD steps between on the clock.
        const auto stored = [&] { return SAUserDefaultsTools::isClosePersonalMessagePush() == off; };
        for (int step = 0; step < 100 && !stored(); ++step) {
            waitFor(stored, 0.2);
            loop->advance(0.1);
        }
        ASSERT_TRUE(stored()) << "the page did not store the accepted change";
        for (int second = 0; second < 10 && SVProgressHUD::isVisible(); ++second) loop->advance(1);
        EXPECT_FALSE(SVProgressHUD::isVisible());
        window->layoutIfNeeded();
    }
    void picture(const std::string& name) {
        window->layoutIfNeeded();
        window->render();
        NimbravaTest::savePNG(window->snapshotBitmap().get(), name);
    }
    std::string maskedOwnerPhone() const { return ownerPhone.substr(0, 3) + "****" + ownerPhone.substr(7); }

    CloudClient ownersPhone{*cloud};
    std::unique_ptr<PostedNames> arrivals;
    std::string owner, receiver, ownerPhone, receiverPhone, camera, ownerToken;
};

// An offer of the owner's camera: its push shows a banner while the receiver's personal messages page is open,
// which reloads by itself with the new unread message and the offer's to-do above it; the badges count it; the
// banner's tap opens the my-shares page in its push mode, where the offer is answered.
TEST_F(MessageCentreEndToEndTest, AnOfferArrivesAsAPushAMessageAndATodo) {
    auto page = pushPage<SAMessagePersonalViewController>();
    EXPECT_TRUE(page->dataSource().empty()) << "a new account has no messages";
    EXPECT_TRUE(page->todosSource().empty());

    const std::string number = offer();
    ASSERT_FALSE(number.empty());
    auto banner = sharePushBanner([](const PlistValue& data) { return data["msgType"].integerValue() == 2; });
    ASSERT_TRUE(banner) << "no offer's push came";
    const PlistValue info = pushed(banner);
    const std::string uuid = data(info)["msgId"].stringValue();
    EXPECT_FALSE(uuid.empty());
    EXPECT_NE(banner->bodyLabel()->text().find("Barn camera"), std::string::npos) << banner->bodyLabel()->text();
    tapBanner(banner);
    auto shares = std::dynamic_pointer_cast<SAMyShareViewController>(navigation->topViewController());
    ASSERT_TRUE(shares) << NSStringFromClass(navigation->topViewController());
    EXPECT_TRUE(shares->isPush());

    // The page heard of the push and asked again; it keeps what it got after it left.
    ASSERT_TRUE(waitFor([&] { return page->dataSource().size() == 1 && page->todosSource().size() == 1; }))
        << page->dataSource().size() << " messages, " << page->todosSource().size() << " to-dos";
    const auto& message = page->dataSource().front();
    EXPECT_GT(message->ID, 0);
    EXPECT_EQ(message->msgUuid, uuid);
    EXPECT_EQ(message->readStatus, "UNREAD");
    EXPECT_NE(message->msgContent.find("Barn camera"), std::string::npos) << message->msgContent;
    auto detail = mj_objectWithKeyValues<SAMessagePersonContentModel>(PlistValue(message->shareDetail));
    ASSERT_TRUE(detail) << message->shareDetail;
    EXPECT_EQ(detail->deviceSn, camera);
    EXPECT_EQ(detail->shareStatus, "INIT");
    EXPECT_NE(page->todosSource().front()->content.find("Barn camera"), std::string::npos);
    EXPECT_EQ(page->tableview()->tableHeaderView(), page->topView()) << "the to-do header shows";
    EXPECT_DOUBLE_EQ(page->topView()->frame().size.height, lvAdaptedWidth(50) + lvAdaptedWidth(90));

    auto badges = mj_objectWithKeyValues<SAMessageBagesModel>(ask(SAMessageRequest::getMsgRedDotCountWithParame)["data"]);
    ASSERT_TRUE(badges);
    EXPECT_EQ(badges->personalCount, 1);
    EXPECT_GE(badges->totalCount, 1);
    EXPECT_EQ(arrivals->count("SANotificationSerMessageNewReceive"), 1u);
    picture("MessageCentreEndToEnd-offer-shares.png");
}

// The owner withdraws an accepted share: the push carries the stored message's uuid and the share's details, its
// banner opens the detail of that message (no ID: it came from the push), which marks it read by its uuid; the
// service then lists it read, and the detail shows the withdrawn share, the device and the owner's masked phone.
TEST_F(MessageCentreEndToEndTest, AWithdrawnSharesBannerOpensItsDetailReadByItsUuid) {
    const std::string number = cloud->addShare(camera, receiver, "ACCEPT",
                                               PlistValue::dictionary({{"view", true}, {"ptz", true}}));
    ASSERT_FALSE(number.empty());
    withdraw(number);
    auto banner = sharePushBanner([](const PlistValue& data) {
        return data["msgType"].integerValue() != 2 && data["shareStatus"].stringValue() == "SHARE_CANCEL";
    });
    ASSERT_TRUE(banner) << "no push of the withdrawal came";
    const PlistValue info = pushed(banner);
    const std::string uuid = data(info)["msgId"].stringValue();
    ASSERT_FALSE(uuid.empty());
    ASSERT_TRUE(data(info)["shareDetail"].isString());
    EXPECT_EQ(messageWithUuid(uuid)->readStatus, "UNREAD");
    cloud->reset();

    PostedNames posted({"SANotificationMessageChanged", "SANotificationAddDeviceComplete"});
    tapBanner(banner);
    auto page = std::dynamic_pointer_cast<SAMessagePersonalContentController>(navigation->topViewController());
    ASSERT_TRUE(page) << NSStringFromClass(navigation->topViewController());
    ASSERT_TRUE(page->model());
    EXPECT_EQ(page->model()->ID, 0);
    EXPECT_EQ(page->model()->msgUuid, uuid);
    EXPECT_EQ(page->model()->createTime,
              mj_objectWithKeyValues<SAMessagePushModel>(info["message_body"])->alarmTime);
    ASSERT_TRUE(waitFor([&] { return page->model()->readStatus == "READ"; })) << "the detail never marked it read";
    EXPECT_EQ(sent("/v1/uac/personal_msg/update_by_uuid"),
              std::vector<PlistValue>{PlistValue::dictionary({{"msgId", uuid}})});
    EXPECT_TRUE(sent("/v1/uac/personal_msg/update").empty()) << "a pushed message has no ID to mark";
    EXPECT_EQ(posted.count("SANotificationAddDeviceComplete"), 1u);
    EXPECT_EQ(posted.count("SANotificationMessageChanged"), 1u);
    EXPECT_EQ(messageWithUuid(uuid)->readStatus, "READ");

    const auto& header = page->contentModel();
    ASSERT_TRUE(header);
    EXPECT_EQ(header->deviceName, camera);
    EXPECT_EQ(header->title, SAMessagePersonalContentHeaderViewModel::titleWithStatus("SHARE_CANCEL"));
    EXPECT_NE(header->title, "--");
    EXPECT_NE(header->userName.find(maskedOwnerPhone()), std::string::npos) << header->userName;
    EXPECT_EQ(page->contentModel()->dataArr().size(), 2u) << "view and pan-tilt";
    picture("MessageCentreEndToEnd-withdrawn-detail.png");
}

// The switches page turns personal pushes off on the service (all four switches sent, the others as they were),
// after its question; an offer then makes its message but no push; turned on again (no question), the owner's
// withdrawal is pushed, and it is the only share push that came: the held-back offer would have come before it.
TEST_F(MessageCentreEndToEndTest, ThePushSwitchesChangeOnTheServiceAndHoldSharePushesBack) {
    waitFor(NimbravaTest::serviceClientsIdle);
    cloud->reset();
    auto page = pushPage<SAMessageSettingViewController>();
    ASSERT_EQ(sent("/v1/mns/get_switch").size(), 1u) << "the page reads the switches once";
    const PlistValue first = switches();
    for (const char* key : {"alarmSwitch", "userSwitch", "noticeSwitch", "offlineSwitch"})
        EXPECT_EQ(first[key].integerValue(), 1) << key << ": a new account's switches are on";

    flipPersonalSwitch(true);
    EXPECT_EQ(sent("/v1/mns/modify_switch").back(),
              PlistValue::dictionary({{"alarmSwitch", 1}, {"userSwitch", 0}, {"noticeSwitch", 1}, {"offlineSwitch", 1}}));
    PlistValue now = switches();
    EXPECT_EQ(now["userSwitch"].integerValue(), 0);
    EXPECT_EQ(now["alarmSwitch"].integerValue(), 1);
    EXPECT_TRUE(SAUserDefaultsTools::isClosePersonalMessagePush());
    EXPECT_FALSE(SAUserDefaultsTools::isCloseMessagePush()) << "alarm and system pushes are still on";
    picture("MessageCentreEndToEnd-switches-personal-off.png");

    const std::string number = offer();
    ASSERT_FALSE(number.empty());
    ASSERT_EQ(messages().size(), 1u) << "the message is kept, only its push is held back";

    flipPersonalSwitch(false);
    EXPECT_EQ(sent("/v1/mns/modify_switch").back(),
              PlistValue::dictionary({{"alarmSwitch", 1}, {"userSwitch", 1}, {"noticeSwitch", 1}, {"offlineSwitch", 1}}));
    EXPECT_EQ(switches()["userSwitch"].integerValue(), 1);
    EXPECT_FALSE(SAUserDefaultsTools::isClosePersonalMessagePush());

    withdraw(number);
    auto banner = sharePushBanner([](const PlistValue&) { return true; });
    ASSERT_TRUE(banner) << "no share push came once the switch was on again";
    EXPECT_EQ(data(pushed(banner))["shareStatus"].stringValue(), "SHARE_CANCEL") << "the offer's push was not held back";
    EXPECT_EQ(arrivals->count("SANotificationSerMessageNewReceive"), 1u);
    EXPECT_EQ(messages().size(), 2u);
    EXPECT_EQ(navigation->topViewController(), page);
}

}  // namespace
