// Two accounts of the local cloud service, one owning a camera (a simulated device), the other receiving it: the
// roads of a share through the application's request tables (SAShareRequest), the home list's device models and
// the live page, as the pages walk them.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "MJExtension/MJExtension.h"
#include "app/live/LivePageTestSupport.h"
#include "home/SADeviceModel.h"
#include "network/requests/SAHomeModuleRequest.h"
#include "network/requests/SAShareRequest.h"
#include "share/SharePermission.h"

namespace {

using LivePage::LivePageTest;
using NimbravaTest::Answers;

constexpr const char* kPassword = "Share-Pass-1";
using Request = void (*)(const NSDictionary&, SARequestSuccess, SARequestFail);

class ShareEndToEndTest : public LivePageTest {
protected:
    void SetUp() override {
        LivePageTest::SetUp();
        static int count = 0;
        const std::string suffix = std::to_string(++count) + "X" + std::to_string(getpid() % 100000);
        owner = "shareowner" + suffix + "@example.test";
        receiver = "sharereceiver" + suffix + "@example.test";
        char phone[16];
        std::snprintf(phone, sizeof phone, "139%04d%04d", count % 10000, int(getpid() % 10000));
        receiverPhone = phone;
        phone[2] = '7';
        ownerPhone = phone;
        camera = "SHRE2E" + suffix;
        cloud->setAccount(owner, kPassword);
        cloud->setAccount(receiver, kPassword);
        cloud->setAccountState(PlistValue::dictionary({{"phone", ownerPhone}}), owner);
        cloud->setAccountState(PlistValue::dictionary({{"phone", receiverPhone}}), receiver);
        auto made = LivePage::device(camera, "IPC", "ROROZEDA2");
        made.name = "Barn camera";
        made.account = owner;
        cloud->addDevice(made);
        made.serial = cloudCamera = "SHRE2EC" + suffix;
        made.accessProtocol = "PUBLICCLOUD";
        cloud->addDevice(made);
    }

    void signInAs(const std::string& who) {
        signInWithPassword(who, kPassword, cloud->clientId(), cloud->tenantId());
        cloud->reset();
    }
    // A request of the table sent now, its reply waited for.
    PlistValue ask(Request request, const NSDictionary& body) {
        Answers answers;
        request(body, answers.success(), answers.fail());
        EXPECT_TRUE(waitFor([&] { return answers.answered() == 1; }, 20));
        EXPECT_EQ(answers.failures, 0) << answers.error.localizedDescription();
        return answers.reply;
    }
    static long code(const PlistValue& reply) { return long(reply["code"].integerValue()); }

    // The signed-in account's devices as the home list maps them.
    std::vector<SADeviceModel::Ptr> devices() {
        const PlistValue reply = ask(SAHomeModuleRequest::getDeviceListWithParame, {});
        EXPECT_EQ(code(reply), 1000);
        return mj_objectArrayWithKeyValuesArray<SADeviceModel>(reply["data"]["deviceList"]);
    }
    SADeviceModel::Ptr listed(const std::string& serial) {
        for (auto& device : devices())
            if (device && device->deviceSn == serial) return device;
        return nullptr;
    }
    // The owner's record of the share to the receiver in the device's share list; null when none.
    PlistValue ownersRecord() {
        const PlistValue reply = ask(SAShareRequest::shareListWithParame, {{"deviceSn", camera}});
        EXPECT_EQ(code(reply), 1000);
        const PlistValue list = reply["data"]["sharedList"];
        for (size_t i = 0; i < list.count(); ++i)
            if (list[i]["sharedUserInfo"]["account"].stringValue() == receiverPhone) return list[i];
        return PlistValue();
    }
    // The receiver's record of the camera among the shares to it; null when none.
    PlistValue receiversRecord() {
        const PlistValue reply = ask(SAShareRequest::getshareToMeWithParame, {});
        EXPECT_EQ(code(reply), 1000);
        const PlistValue list = reply["data"];
        for (size_t i = 0; i < list.count(); ++i)
            if (list[i]["deviceSn"].stringValue() == camera) return list[i];
        return PlistValue();
    }
    long move(const std::string& shareNumber, std::string_view status) {
        return code(ask(SAShareRequest::modifyShareStatusWithParame,
                        {{"shareNumber", shareNumber}, {"shareStatus", std::string(status)}}));
    }
    // The camera's only channel as the receiver's home list gives it, played on the live page, whose window takes
    // talk and pan-tilt from the share's permissions; the channel.
    SAChannelModel::Ptr playsOnTheLivePage(const SADeviceModel::Ptr& device, const std::string& picture, bool talk,
                                           bool ptz) {
        EXPECT_TRUE(device && !device->channelList.empty());
        if (!device || device->channelList.empty()) return nullptr;
        auto channel = device->channelList.front();
        EXPECT_EQ(channel->shareType, "SHARED");
        open(channel, {channel});
        EXPECT_TRUE(waitForPlaying(1));
        // One permissions reply sets both; each case grants one of them, so the wait lasts until it came.
        const auto window = page->selectedWindow();
        EXPECT_TRUE(waitFor([&] { return window->isSupportTalk() == talk && window->isSupportCloudPZT() == ptz; }, 20))
            << "talk " << window->isSupportTalk() << ", pan-tilt " << window->isSupportCloudPZT();
        saveScreen(picture);
        page->back();
        loop->advance(1);
        return channel;
    }
    static NSDictionary permission(std::initializer_list<std::string_view> granted) {
        NSDictionary set = SharePermissionSet::defaults();
        for (const auto key : granted) set[std::string(key)] = true;
        return set;
    }
    static std::vector<std::string> grantedKeys(const PlistValue& record) {
        return SharePermissionSet::grantedKeys(record["permission"].dictionaryValue());
    }

    std::string owner, receiver, ownerPhone, receiverPhone;
    std::string camera;       // a second-generation camera (its stream over the relay); the one the helpers ask about
    std::string cloudCamera;  // a camera of the public cloud
};

// By phone: the offer waits ("INIT") and gives the receiver nothing yet; neither side may make the other's move;
// accepted, the camera is on the receiver's list and plays on its live page; withdrawn by the owner
// ("SHARE_CANCEL"), it is gone from that list, and both sides read the share as withdrawn.
TEST_F(ShareEndToEndTest, APhoneShareIsAcceptedPlayedAndGoneOnceWithdrawn) {
    signInAs(owner);
    const PlistValue added = ask(SAShareRequest::addShareWithParame,
                                 {{"deviceSn", camera}, {"account", receiverPhone}, {"permission", permission({"voice"})}});
    ASSERT_EQ(code(added), 1000) << added["msg"].stringValue();
    PlistValue record = ownersRecord();
    ASSERT_FALSE(record.isNull()) << "the owner's list has no share to " << receiverPhone;
    EXPECT_EQ(record["shareStatus"].stringValue(), ShareStatus::INIT);
    EXPECT_EQ(grantedKeys(record), (std::vector<std::string>{"view", "voice"}));
    const std::string number = record["shareNumber"].stringValue();
    ASSERT_FALSE(number.empty());
    EXPECT_EQ(move(number, ShareStatus::ACCEPT), 1001) << "an owner never accepts";

    signInAs(receiver);
    EXPECT_FALSE(listed(camera)) << "an offer lists nothing yet";
    record = receiversRecord();
    ASSERT_FALSE(record.isNull());
    EXPECT_EQ(record["shareStatus"].stringValue(), ShareStatus::INIT);
    EXPECT_EQ(record["shareNumber"].stringValue(), number);
    EXPECT_EQ(move(number, ShareStatus::SHARE_CANCEL), 1001) << "a receiver never withdraws";
    ASSERT_EQ(move(number, ShareStatus::ACCEPT), 1000);
    EXPECT_EQ(receiversRecord()["shareStatus"].stringValue(), ShareStatus::ACCEPT);
    const auto device = listed(camera);
    ASSERT_TRUE(device) << "the accepted camera is not listed";
    EXPECT_EQ(device->deviceName, "Barn camera");
    const auto channel = playsOnTheLivePage(device, "ShareEndToEnd-receiver-live.png", true, false);
    ASSERT_TRUE(channel);

    signInAs(owner);
    EXPECT_EQ(ownersRecord()["shareStatus"].stringValue(), ShareStatus::ACCEPT);
    ASSERT_EQ(move(number, ShareStatus::SHARE_CANCEL), 1000);
    EXPECT_EQ(ownersRecord()["shareStatus"].stringValue(), ShareStatus::SHARE_CANCEL);

    signInAs(receiver);
    EXPECT_FALSE(listed(camera)) << "a withdrawn share still lists the camera";
    EXPECT_EQ(receiversRecord()["shareStatus"].stringValue(), ShareStatus::SHARE_CANCEL);
    // A page still holding the channel from before gets no picture: the service hands out no login for it.
    open(channel, {channel});
    const auto window = page->selectedWindow();
    ASSERT_TRUE(window);
    EXPECT_TRUE(waitFor([&] { return window->connectErrorCode() != 0; }, LivePage::kWait));
    EXPECT_NE(window->videoStatus(), 3);
    EXPECT_EQ(window->statusLabel()->text(), LivePage::L("servece_code_3007"));
    saveScreen("ShareEndToEnd-withdrawn-live.png");
}

// By code, a camera of the public cloud: the receiver reads what the code offers, takes it once (accepted at once, the code's permissions), plays
// the camera, and a second receipt of the spent code is refused and reads as nothing; the receiver's own removal
// ("SHARED_CANCEL") takes the camera off its list.
TEST_F(ShareEndToEndTest, AScannedCodeSharesOnceAndTheReceiversRemovalEndsIt) {
    camera = cloudCamera;
    signInAs(owner);
    const PlistValue made =
        ask(SAShareRequest::creatShareQrWithParame, {{"deviceSn", camera}, {"permission", permission({"ptz"})}});
    ASSERT_EQ(code(made), 1000) << made["msg"].stringValue();
    const std::string token = made["data"]["shareToken"].stringValue();
    ASSERT_FALSE(token.empty());
    EXPECT_FALSE(made["data"]["expireTime"].stringValue().empty());

    signInAs(receiver);
    const PlistValue offered = ask(SAShareRequest::checkShareQrInfoWithParame, {{"shareToken", token}});
    ASSERT_EQ(code(offered), 1000);
    EXPECT_EQ(offered["data"]["deviceSn"].stringValue(), camera);
    EXPECT_EQ(offered["data"]["deviceName"].stringValue(), "Barn camera");
    EXPECT_EQ(SharePermissionSet::grantedKeys(offered["data"]["permission"].dictionaryValue()),
              (std::vector<std::string>{"view", "ptz"}));
    EXPECT_FALSE(offered["data"]["shareUserInfo"]["account"].stringValue().empty());
    const PlistValue taken = ask(SAShareRequest::recieveQrShareWithParame, {{"shareToken", token}});
    ASSERT_EQ(code(taken), 1000) << taken["msg"].stringValue();
    PlistValue record = receiversRecord();
    EXPECT_EQ(record["shareStatus"].stringValue(), ShareStatus::ACCEPT);
    EXPECT_EQ(grantedKeys(record), (std::vector<std::string>{"view", "ptz"}));
    EXPECT_NE(code(ask(SAShareRequest::recieveQrShareWithParame, {{"shareToken", token}})), 1000) << "a spent code";
    const PlistValue spent = ask(SAShareRequest::checkShareQrInfoWithParame, {{"shareToken", token}});
    EXPECT_EQ(code(spent), 1000);
    EXPECT_TRUE(spent["data"].isNull()) << "a spent code still offers " << spent["data"].description();
    playsOnTheLivePage(listed(camera), "ShareEndToEnd-code-live.png", false, true);

    ASSERT_EQ(move(record["shareNumber"].stringValue(), ShareStatus::SHARED_CANCEL), 1000);
    EXPECT_FALSE(listed(camera)) << "a removed share still lists the camera";

    signInAs(owner);
    EXPECT_EQ(ownersRecord()["shareStatus"].stringValue(), ShareStatus::SHARED_CANCEL);
}

}  // namespace
