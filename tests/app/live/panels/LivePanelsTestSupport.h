/*
 * Sets up a real request path for tests of the live page's panels: one cloud server per suite,
 * clients pointed at it before each test, and a recording delegate in place of the live page.
 * SetUp clears what an earlier test may have left in the cloud, the player SDK and the second
 * transmission manager, and TearDown lets running requests end before it puts the relay back.
 * Tests that reach the cloud's control service call signIn first, build windows with videoView and
 * put them in Page::views. They then drive a panel, wait with settle, and compare Page::calls and
 * the cloud's request record with what they expect.
 */
#pragma once
// What the tests of the live page's panels share: a local cloud instance for the suite with a camera of each
// generation, the signed-in clients pointed at it, playing video windows of a channel, the live page as its
// pan-tilt panels see it, and waiting for requests.

#include <functional>
#include <string>
#include <vector>

#include "Foundation/NSDate.h"
#include "Foundation/NSUserDefaults.h"
#include "PLXUIKit/UIControl+FixMultiClick.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "app/network/road/ServiceClientTestSupport.h"
#include "common/categories/NSDate+Extension.h"
#include "home/SAChannelModel.h"
#include "live/SALivePTZPanels.h"
#include "network/devicelink/SASecondTransmission.h"
#include "network/devicelink/SAVideoView.h"
#include "network/requests/SALoginModuleRequest.h"
#include "ptz/SASingleCloudControlController.h"
#include "support/LocalCloud.h"
#include "support/TestSupport.h"

namespace LivePanels {

using NimbravaTest::Answers;
using NimbravaTest::LocalCloud;

// The simulated devices are registered with this password and channelModel hands out the same one,
// so the two stay in step through this constant.
inline const std::string kPassword = "Live-Ptz-77";
inline const std::string kCloudCamera = "CHNCLDLIVE01";
inline const std::string kFirstCamera = "CHN1LIVE0001";
inline const std::string kSecondCamera = "CHN2LIVE0001";

// The live page as the panels see it: its windows, its two PTZ buttons and what it was asked to do.
class Page : public SALivePTZPanelsDelegate {
public:
    std::vector<std::shared_ptr<SAVideoView>> ptzVideoViews() override { return views; }
    int ptzSelectLocalChannel() override { return selected; }
    bool ptzButtonSelected() override { return button; }
    // Records the call even when the value does not change, so a test sees a repeated switch-off
    // as a second entry.
    void setPtzButtonSelected(bool value) override {
        button = value;
        calls.push_back(value ? "button on" : "button off");
    }
    bool ptzLandscapeButtonSelected() override { return landscapeButton; }
    void setPtzLandscapeButtonSelected(bool value) override {
        landscapeButton = value;
        calls.push_back(value ? "landscape on" : "landscape off");
    }
    void ptzReleaseRecordTalkAndListening(int n, bool openTalk) override {
        calls.push_back("release " + std::to_string(n) + (openTalk ? " open" : ""));
    }
    // The cast leaves pushed null for a controller of another type, while "push" is still logged;
    // tests therefore check both.
    void ptzPushViewController(const std::shared_ptr<UIViewController>& controller) override {
        pushed = std::dynamic_pointer_cast<SASingleCloudControlController>(controller);
        calls.push_back("push");
    }
    void ptzScrollBottomViewToTop() override { calls.push_back("scroll"); }

    // Window numbers start at 1 but this vector at 0: window n is views[n - 1].
    std::vector<std::shared_ptr<SAVideoView>> views;
    int selected = 1;
    bool button = true, landscapeButton = false;
    // One log for all the recording calls, so comparing the whole vector checks their order as
    // well as their presence.
    std::vector<std::string> calls;
    std::shared_ptr<SASingleCloudControlController> pushed;
};

class LivePanelsTest : public NimbravaTest::ServiceClientTest {
public:
    // The cloud is started once and shared by the suite's tests, so whatever a test changes in it
    // has to be undone by the next SetUp.
    static void SetUpTestSuite() {
        shared() = new LocalCloud();
        for (const auto& [serial, protocol] : {std::pair{kCloudCamera, "PUBLICCLOUD"}, std::pair{kFirstCamera, "REDERIRE1"},
                                               std::pair{kSecondCamera, "ROROZEDA2"}}) {
            NimbravaTest::SimulatedDevice device;
            device.serial = serial;
            device.password = kPassword;
            device.name = "Live " + serial;
            device.accessProtocol = protocol;
            shared()->addDevice(device);
        }
    }
    static void TearDownTestSuite() {
        delete shared();
        shared() = nullptr;
    }

protected:
    void SetUp() override {
        LVFixMultiClick::load();
        ServiceClientTest::SetUp();
        // The landscape flag lives in the user defaults and one test turns it on, so each test
        // starts from portrait.
        NSUserDefaults::standardUserDefaults()->setBool(false, "GYLand");
        // Read before the relay is redirected below; TearDown needs the old value.
        _savedRelay = sdk->QZSPlayerGetUrl().value_or("");
        sdk->initPlayerSDK(1, "");
        cloud().reset();
        // Resetting the cloud clears its request record but leaves device settings standing, so a
        // refusal set by an earlier test has to be lifted by hand.
        cloud().setDeviceSetting(kCloudCamera, 0, "ptz_refusal", PlistValue(0LL));
        pointAt(cloud().baseURL(), cloud().caFile(), cloud().realm(), cloud().tenantId(), cloud().clientId());
        sdk->setRelayURL(cloud().baseURL() + "/relay");
        SASecondTransmission::sharedManager()->destory();
        sdk->clearDataSendRecord();
    }
    void TearDown() override {
        // A copy of the list, because removing a view from the window changes the window's own
        // list during the loop.
        const std::vector<UIView::Ptr> shown = window->subviews();
        for (const auto& view : shown) view->removeFromSuperview();
        // Waits up to 20 seconds for both session managers to run dry before the transmission
        // manager is torn down and the relay changed. The result is not checked.
        waitFor([] { return SADeviceRequestManager::sharedManager()->sessionManager()->tasks().empty() &&
                            SASecondTransmission::sharedManager()->sessionManager()->tasks().empty(); }, 20);
        SASecondTransmission::sharedManager()->destory();
        sdk->setRelayURL(_savedRelay.empty() ? "https://localhost:47443/relay" : _savedRelay);
        sdk->clearDataSendRecord();
        ServiceClientTest::TearDown();
    }
    static LocalCloud& cloud() { return *shared(); }

    // Logs in with the cloud's demo account through the real login request, then stores the
    // reply's data as the user's token record, stamped with the current time.
    void signIn() {
        Answers answers;
        SALoginModuleRequest::userLoginWithParame({{"account", cloud().demoAccount()},
                                                   {"password", cloud().demoPassword()},
                                                   {"grantType", "PASSWORD"},
                                                   {"clientID", cloud().clientId()},
                                                   {"attributes", NSDictionary{{"tenantId", cloud().tenantId()}}}},
                                                  answers.success(), answers.fail());
        ASSERT_TRUE(waitFor([&] { return answers.answered() == 1; }, 20));
        NSDictionary record = answers.reply["data"].dictionaryValue();
        record["dateStr"] = NSDateExtension::stringWithFormat(NSDate::date(), "yyyyMMdd HH:mm:ss");
        SAUserInfo::saveToken(record);
        // Drops the login from the request record, so tests count from zero.
        cloud().reset();
    }
    // The first channel of one of the suite's devices.
    static std::shared_ptr<SAChannelModel> channelModel(const std::string& serial, const std::string& protocol) {
        // Channel "0" is what makes the "<serial>_0" key that the tests use for stored speeds and
        // for the panel's deviceSN_Channel.
        auto model = NSNew<SAChannelModel>();
        model->deviceSn = serial;
        model->devicePwd = kPassword;
        model->channelId = "0";
        model->accessProtocol = protocol;
        return model;
    }
    // A playing window of the channel at the player window `number`.
    static std::shared_ptr<SAVideoView> videoView(const std::string& serial, const std::string& protocol, int number) {
        auto model = channelModel(serial, protocol);
        auto view = NSAlloc<SAVideoView>();
        view->initWithFrame(CGRectMake(0, 0, 375, 211));
        view->setChannelModel(model);
        view->setNLocalChannelNumber(number);
        // Status 3 is what the panels take for playing; a window set to 2 is passed over by the
        // release before the PTZ page.
        view->setVideoStatus(3);
        return view;
    }
    // Counts exact matches of the path in the record since the last reset, so a repeated request
    // counts again.
    size_t requestsTo(const std::string& path) const {
        size_t count = 0;
        const PlistValue all = cloud().requests();
        for (size_t i = 0; i < all.count(); ++i) count += all[i]["path"].stringValue() == path;
        return count;
    }
    // The bodies the service received for the path, oldest first.
    std::vector<PlistValue> bodiesFor(const std::string& path) const {
        std::vector<PlistValue> found;
        const PlistValue all = cloud().requests();
        for (size_t i = 0; i < all.count(); ++i)
            if (all[i]["path"].stringValue() == path) found.push_back(all[i]["body"]);
        return found;
    }
    // Runs until the condition holds, then until no request is under way.
    bool settle(const std::function<bool()>& condition) {
        // The condition comes first because the task lists may still be empty before the work has
        // begun. Only its outcome is returned; a condition that is true at once, as in settle([] {
        // return true; }), just drains what is running.
        const bool done = waitFor(condition, 20);
        waitFor([] { return SADeviceRequestManager::sharedManager()->sessionManager()->tasks().empty() &&
                            SASecondTransmission::sharedManager()->sessionManager()->tasks().empty(); }, 20);
        loop->runUntilIdle();
        return done;
    }
    // Converts the middle of the view to window coordinates, which is what the simulated touches
    // take; the view must already be in the window and laid out.
    CGPoint centre(const UIView::Ptr& view) const {
        const CGRect b = view->bounds();
        return view->convertPointToView(CGPointMake(CGRectGetMidX(b), CGRectGetMidY(b)), nullptr);
    }

    std::shared_ptr<QZSPlayerSDK> sdk = QZSPlayerSDK::shareInstanceSDK();
    NimbravaTest::ScopedTemporaryHome home;

private:
    // Returns a reference to the pointer itself, so that suite set-up and tear-down can assign it
    // without a static member defined elsewhere.
    static LocalCloud*& shared() {
        static LocalCloud* instance = nullptr;
        return instance;
    }
    std::string _savedRelay;
};

}  // namespace LivePanels
