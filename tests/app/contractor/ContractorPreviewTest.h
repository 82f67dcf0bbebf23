#pragma once
// What the tests of the installer's preview share: a local cloud instance for the suite with a camera and a
// recorder of each generation, the signed-in clients pointed at it, the channel model built as the
// remote-operation list builds it, the page pushed as the list pushes it, waiting (on the manual clock) until its
// window plays, what the player SDK was asked, what the service and the relay received, and pictures of the
// screen under artifacts/. Reached as "app/contractor/ContractorPreviewTest.h".

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Foundation/NSBundle.h"
#include "Foundation/NSJSONSerialization.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSUserDefaults.h"
#include "PLXMacros/LVCGCommon.h"
#include "QZSPlayerSDK/QZSCallRecord.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIWindow.h"
#include "app/network/road/ServiceClientTestSupport.h"
#include "common/hud/SAToastHud.h"
#include "contractor/SAContractorVideoPreviewController.h"
#include "network/SARequestManager.h"
#include "network/SAUserInfo.h"
#include "network/devicelink/SASecondTransmission.h"
#include "network/devicelink/SASecondVideoTRequest.h"
#include "network/requests/SAMineModuleRequest.h"
#include "support/LocalCloud.h"
#include "support/TestSupport.h"

namespace ContractorPreview {

using NimbravaTest::Answers;
using NimbravaTest::DeviceFaults;
using NimbravaTest::ForcedReply;
using NimbravaTest::LocalCloud;
using NimbravaTest::SimulatedDevice;

// A camera and a four-channel recorder of each protocol, all of the demo account until grants to an installer
// are used; and a camera whose password holds a backslash and a quote.
inline const std::string kCloudCamera = "CPVCLOUD01", kCloudRecorder = "CPVCLOUDNVR", kSecondCamera = "CPVSECOND01",
                         kSecondRecorder = "CPVSECONDNVR", kFirstCamera = "CPVFIRST01", kFirstRecorder = "CPVFIRSTNVR",
                         kQuotedCamera = "CPVQUOTED01";
inline const std::string kPassword = "preview-pass1", kQuotedPassword = "pa\\ss\"wo\\\"rd9";
inline constexpr double kWait = 30;  // real seconds: a connection on a loaded machine

inline std::string L(const char* key) { return NSLocalizedString(key, ""); }

// One channel to preview: its device and channel, and what the list would hand over.
struct PreviewChannel {
    std::string serial;
    std::string protocol;
    bool recorder = false;
    int channel = 0;
    std::vector<std::string> abilities{};  // the channel's "channelAbility"
    std::string password = kPassword;
    std::string name{};  // the device's name (empty: its serial)
};

inline SimulatedDevice simulated(const std::string& serial, const std::string& protocol, bool recorder,
                                 const std::string& password = kPassword) {
    SimulatedDevice made;
    made.serial = serial;
    made.password = password;
    made.name = serial;
    made.deviceType = recorder ? "NVR" : "IPC";
    made.accessProtocol = protocol;
    made.channels = recorder ? 4 : 1;
    return made;
}

// The cameras and recorders of each protocol, as tables of cases read them.
inline std::vector<PreviewChannel> everyProtocol() {
    return {{kCloudCamera, "PUBLICCLOUD", false, 0, {"ptz", "talk"}},
            {kCloudRecorder, "PUBLICCLOUD", true, 2, {"ptz", "talk"}},
            {kSecondCamera, "ROROZEDA2", false, 0},
            {kSecondRecorder, "ROROZEDA2", true, 1},
            {kFirstCamera, "REDERIRE1", false, 0},
            {kFirstRecorder, "REDERIRE1", true, 3}};
}

class ContractorPreviewTest : public NimbravaTest::ServiceClientTest {
protected:
    static void SetUpTestSuite() {
        cloud = new LocalCloud();
        for (const auto& entry : everyProtocol()) cloud->addDevice(simulated(entry.serial, entry.protocol, entry.recorder));
        cloud->addDevice(simulated(kQuotedCamera, "ROROZEDA2", false, kQuotedPassword));
    }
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
        if (page) {
            page->removeTalkView();
            if (!page->hasLeft() && navigation && navigation->topViewController() == page) page->back();
        }
        UIWindowScene::rotateInterfaceIfAllowed(UIInterfaceOrientationPortrait);
        sdk->disconnect(SAContractorVideoPreviewController::kLocalChannel);
        for (int id : QZSCallRecord::openTalks()) sdk->stopTalk(id);
        loop->advance(5);
        std::weak_ptr<SAContractorVideoPreviewController> left = page;
        page.reset();
        navigation.reset();
        root.reset();
        window->setRootViewController(nullptr);
        loop->advance(5);
        EXPECT_TRUE(NimbravaTest::eventually(*loop, [&] { return left.expired(); })) << "nothing keeps a left page";
        SASecondVideoTRequest::cancelRequest();
        SASecondTransmission::sharedManager()->destory();
        loop->advance(sdk->connectTimeout() + 1);
        for (const auto& entry : everyProtocol()) {
            cloud->setDeviceFaults(entry.serial, {});
            cloud->setDeviceSetting(entry.serial, -1, "script:realtime", PlistValue());
        }
        cloud->reset();
        loop->advance(1);
        ServiceClientTest::TearDown();
    }
    void signIn() {
        signInWithPassword(cloud->demoAccount(), cloud->demoPassword(), cloud->clientId(), cloud->tenantId());
        cloud->reset();
    }

    // The channel model exactly as the remote-operation list fills it for its "debugging" button.
    static SAChannelModel::Ptr channelModel(const PreviewChannel& entry) {
        auto model = NSNew<SAChannelModel>();
        model->deviceSn = entry.serial;
        model->channelId = std::to_string(entry.channel);
        model->deviceName = entry.name.empty() ? entry.serial : entry.name;
        model->channelName = entry.recorder ? entry.serial + "_" + std::to_string(entry.channel + 1) : std::string();
        model->accessProtocol = entry.protocol;
        model->setDeviceUser("admin");
        model->devicePwd = entry.password;
        model->channelAbility.assign(entry.abilities.begin(), entry.abilities.end());
        model->isBelongtoNVR = entry.recorder;
        return model;
    }
    static PreviewChannel cloudCamera() { return everyProtocol()[0]; }
    static PreviewChannel secondCamera() { return everyProtocol()[2]; }
    static PreviewChannel secondRecorder() { return everyProtocol()[3]; }
    static PreviewChannel firstCamera() { return everyProtocol()[4]; }

    // Devices of another account granted to the signed-in installer through a one-time code, as the installer's
    // list then reads them ("remote_operations_list" through the application's request table): their rows.
    PlistValue grantedDevices(const std::vector<std::string>& serials, std::string* code = nullptr) {
        const std::string granted = cloud->grantRemoteOperation(LocalCloud::remoteOwnerAccount(), cloud->demoAccount(), serials);
        if (code) *code = granted;
        Answers answers;
        SAMineModuleRequest::getSupportRemoteListForContractorsWithParam({}, answers.success(), answers.fail());
        if (!waitFor([&] { return answers.answered() == 1; }, kWait)) return PlistValue();
        return answers.reply["data"]["deviceList"];
    }
    static PlistValue grantedRow(const PlistValue& rows, const std::string& serial) {
        for (size_t i = 0; rows.isArray() && i < rows.count(); ++i)
            if (rows[i]["deviceSn"].isString() && rows[i]["deviceSn"].stringValue() == serial) return rows[i];
        return PlistValue();
    }
    // The channel model of one channel of a granted device's row, as the list's "debugging" button fills it.
    static SAChannelModel::Ptr grantedChannelModel(const PlistValue& row, size_t channelIndex = 0) {
        const auto text = [](const PlistValue& value) { return value.isString() ? value.stringValue() : std::string(); };
        const PlistValue& channels = row["channelList"];
        const PlistValue channel = channels.isArray() && channelIndex < channels.count() ? channels[channelIndex] : PlistValue();
        auto model = NSNew<SAChannelModel>();
        model->deviceSn = text(row["deviceSn"]);
        model->channelId = text(channel["channelId"]).empty() ? "0" : text(channel["channelId"]);
        model->deviceName = text(row["deviceName"]);
        model->channelName = text(channel["channelName"]);
        model->accessProtocol = text(row["accessProtocol"]);
        model->setDeviceUser(text(row["deviceUser"]));
        model->devicePwd = text(row["devicePwd"]);
        const PlistValue& abilities = channel["channelAbility"];
        for (size_t i = 0; abilities.isArray() && i < abilities.count(); ++i) model->channelAbility.push_back(text(abilities[i]));
        model->isBelongtoNVR = text(row["deviceType"]) == "NVR" && channels.isArray() && channels.count() > 1;
        return model;
    }

    // The page pushed as the list pushes it; its loading and first appearance run.
    void open(const SAChannelModel::Ptr& model) {
        page = NSNew<SAContractorVideoPreviewController>();
        page->deviceChannelModel = model;
        navigation->pushViewController(page, false);
        window->layoutIfNeeded();
        loop->runUntilIdle();
    }
    void open(const PreviewChannel& entry) { open(channelModel(entry)); }
    bool waitForStatus(int status, double limit = kWait) {
        const bool reached = waitFor([&] { return page->containerView->videoStatus() == status; }, limit);
        if (!reached)
            ADD_FAILURE() << "status " << page->containerView->videoStatus() << ", code "
                          << page->containerView->connectErrorCode() << ", text \""
                          << page->containerView->statusLabel()->text() << "\"";
        return reached;
    }
    // Stopped with a text shown (status 1 is also the window's first state, so the text tells a failure).
    bool waitForFailure(double limit = kWait) {
        const auto& label = page->containerView->statusLabel();
        const bool failed = waitFor([&] {
            return page->containerView->videoStatus() == 1 && !label->isHidden() && !label->text().empty();
        }, limit);
        if (!failed) ADD_FAILURE() << "status " << page->containerView->videoStatus() << ", text "" << label->text() << """;
        return failed;
    }
    // Nothing of the page's asked of the service or the relay is still out (the queries event 1 starts).
    bool settle(double limit = kWait) {
        return waitFor([] {
            return NimbravaTest::serviceClientsIdle() &&
                   SASecondTransmission::sharedManager()->sessionManager()->tasks().empty();
        }, limit);
    }
    // Opened, playing, and the queries of its first connection answered.
    bool openPlaying(const PreviewChannel& entry) { return openPlaying(channelModel(entry)); }
    bool openPlaying(const SAChannelModel::Ptr& model) {
        open(model);
        if (!waitForStatus(3)) return false;
        const bool settled = settle();
        if (!settled) ADD_FAILURE() << "the page's queries were not answered";
        loop->runUntilIdle();
        return settled;
    }
    // A video event as the SDK gives it, on the main queue afterwards.
    void event(int state, const NSDictionary& msg = {}) {
        page->VideoEventCallBackChannel(SAContractorVideoPreviewController::kLocalChannel, state, msg);
        loop->runUntilIdle();
    }

    // ---- What the SDK was asked ----
    int countOf(const std::string& op) const {
        int n = 0;
        for (const auto& entry : sdk->connectionRecord()) n += entry == op;
        return n;
    }
    int connects() const { return countOf("deviceConnect:1"); }
    int disconnects() const { return countOf("disconnect:1"); }
    static std::vector<QZSCallRecord::Connect> connectCalls() { return QZSCallRecord::connects(); }
    static std::vector<int> openTalks() { return QZSCallRecord::openTalks(); }
    bool soundOn() const { return sdk->isSoundOn(SAContractorVideoPreviewController::kLocalChannel); }
    // Real time for the device's stream: this many more pictures decoded in the window.
    bool pictures(uint64_t count) {
        const int ch = SAContractorVideoPreviewController::kLocalChannel;
        const uint64_t from = sdk->decodedCount(ch);
        return waitFor([&] { return sdk->decodedCount(ch) >= from + count; }, kWait);
    }

    // ---- What the service and the relay received ----
    // The bodies of the requests whose path ends with `path`, oldest first.
    std::vector<PlistValue> requestsTo(const std::string& path) const {
        std::vector<PlistValue> found;
        const PlistValue all = cloud->requests();
        for (size_t i = 0; i < all.count(); ++i) {
            const std::string at = all[i]["path"].stringValue();
            if (at.size() >= path.size() && at.compare(at.size() - path.size(), path.size(), path) == 0)
                found.push_back(all[i]["body"]);
        }
        return found;
    }
    std::vector<PlistValue> realtimeRequests() const { return requestsTo("/v1/udms/device/media/get_realtime_url"); }
    std::vector<PlistValue> qmvRealtimeRequests() const { return requestsTo("/v1/udms/device/media/get_qmv_realtime_url"); }
    // The commands (decoded "data") whose method is `method`, sent over the relay or "/v1/udms/trans_cmd".
    std::vector<PlistValue> commands(const std::string& method) const {
        std::vector<PlistValue> found;
        for (const char* path : {"/relay", "/v1/udms/trans_cmd"})
            for (const auto& body : requestsTo(path)) {
                const PlistValue command = NSJSONSerialization::JSONObjectWithData(
                    std::string_view(body["data"].isString() ? body["data"].stringValue() : std::string()));
                if (command["method"].isString() && command["method"].stringValue() == method) found.push_back(command);
            }
        return found;
    }

    // ---- What shows ----
    std::string statusText() const { return page->containerView->statusLabel()->text(); }
    static std::string toastText() {
        auto hud = SAToastHud::shareInstance()->hud();
        return hud && hud->label() ? hud->label()->text() : "";
    }
    void saveScreen(const std::string& name) {
        window->layoutIfNeeded();
        auto picture = window->snapshotBitmap(2);
        cairo_surface_write_to_png(picture->surface(), NimbravaTest::artifactPath(name).c_str());
    }
    static void post(const std::string& notification) {
        NSNotificationCenter::defaultCenter()->postNotificationName(notification, nullptr);
    }

    static inline LocalCloud* cloud = nullptr;
    QZSPlayerSDK::Ptr sdk = QZSPlayerSDK::shareInstanceSDK();
    UINavigationController::Ptr navigation;
    UIViewController::Ptr root;
    SAContractorVideoPreviewController::Ptr page;
};

}  // namespace ContractorPreview
