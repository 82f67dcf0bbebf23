/*
 * The fixture runs the real page against servers in the same process. One cloud serves the whole
 * suite, while each test signs in, gets a fresh navigation stack and pushes the page with open().
 * Tests then wait on the windows' status through waitForPlaying() and shownWindows(), which read
 * the shared window manager. That manager and the player outlive every test, so TearDown()
 * disconnects, detaches and drains them in a fixed order before the next test.
 */
#pragma once
// What the tests of the live page share: a local cloud instance for the suite with two recorders and two
// cameras of the simulated devices, the signed-in clients pointed at it, the page pushed as an opener pushes
// it, waiting for its windows to play, and pictures of the screen under artifacts/.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Foundation/NSBundle.h"
#include "Foundation/NSUserDefaults.h"
#include "PLXMacros/LVCGCommon.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "UIKit/UINavigationController.h"
#include "app/network/road/ServiceClientTestSupport.h"
#include "common/categories/NSDate+Extension.h"
#include "live/SARTVideoPreviewViewController.h"
#include "network/SARequestManager.h"
#include "network/SAUserInfo.h"
#include "network/devicelink/SASecondTransmission.h"
#include "network/devicelink/SASecondVideoTRequest.h"
#include "network/requests/SALoginModuleRequest.h"
#include "support/LocalCloud.h"
#include "support/TestSupport.h"

namespace LivePage {

using NimbravaTest::Answers;
using NimbravaTest::DeviceFaults;
using NimbravaTest::LocalCloud;
using NimbravaTest::SimulatedDevice;

inline const std::string kRecorder = "LIVENVR16", kSmallRecorder = "LIVENVR04", kRelayCamera = "LIVECAM01",
                  kCloudCamera = "LIVECAM02";
inline constexpr double kWait = 30;  // real seconds: sixteen connections on a loaded machine

inline std::string L(const char* key) { return NSLocalizedString(key, ""); }

// The serial doubles as the device's name, and all devices share one password. A recorder must
// pass its channel count, since the default of 1 suits a camera.
inline SimulatedDevice device(const std::string& serial, const std::string& type, const std::string& protocol, int channels = 1) {
    SimulatedDevice made;
    made.serial = serial;
    made.password = "livepass1";
    made.name = serial;
    made.deviceType = type;
    made.accessProtocol = protocol;
    made.channels = channels;
    return made;
}

class LivePageTest : public NimbravaTest::ServiceClientTest {
protected:
    // The devices are registered once for the suite. Together they offer 16 + 4 + 1 + 1 = 22
    // channels.
    static void SetUpTestSuite() {
        cloud = new LocalCloud();
        cloud->addDevice(device(kRecorder, "NVR", "ROROZEDA2", 16));
        cloud->addDevice(device(kSmallRecorder, "NVR", "ROROZEDA2", 4));
        cloud->addDevice(device(kRelayCamera, "IPC", "ROROZEDA2"));
        cloud->addDevice(device(kCloudCamera, "IPC", "PUBLICCLOUD"));
    }
    static void TearDownTestSuite() {
        delete cloud;
        cloud = nullptr;
    }
    void SetUp() override {
        ServiceClientTest::SetUp();
        // The clients must know the local service before signIn() below sends its request.
        pointAt(cloud->baseURL(), cloud->caFile(), cloud->realm(), cloud->tenantId(), cloud->clientId());
        SARequestManager::sharedManager()->setStatus(2);
        sdk->initPlayerSDK(1, "");
        ASSERT_TRUE(sdk->setDeviceEndpoint("127.0.0.1", cloud->devicePort()));
        sdk->setRelayURL(cloud->baseURL() + "/relay");
        sdk->setConnectTimeout(20);
        sdk->clearConnectionRecord();
        // The first-use guide would cover every page; the tests of the guide clear this again.
        NSUserDefaults::standardUserDefaults()->setBool(true, "SA_HasShowVideoConttolView");
        signIn();
        // The plain root lies under the page, so that the page's back has something to return to.
        navigation = NSNew<UINavigationController>();
        auto root = NSNew<UIViewController>();
        navigation->pushViewController(root, false);
        window->setRootViewController(navigation);
        window->layoutIfNeeded();
    }
    void TearDown() override {
        // A first back only closes an open pan-tilt pad.
        for (int taps = 0; taps < 2 && page && navigation->topViewController() == page; ++taps) page->back();
        // The player is shared, so all sixteen of its channels are closed, whichever of them the
        // test used.
        for (int ch = 1; ch <= 16; ++ch) sdk->disconnect(ch);
        auto manager = SAAllConnectViewController::shareAllVideoManageVC();
        manager->operationVideoDelegate.reset();
        manager->changeSingleWindowDelgate.reset();
        // The clock is moved inside the wait because the manager may need simulated time to become
        // operable again.
        waitFor([&] {
            loop->advance(1);
            return manager->canOperation;
        });
        loop->advance(5);
        // The weak pointer is taken before the strong ones go. If it does not expire, something
        // besides the fixture still owns the page.
        std::weak_ptr<SARTVideoPreviewViewController> left = page;
        page.reset();
        navigation.reset();
        window->setRootViewController(nullptr);
        loop->advance(5);
        EXPECT_TRUE(NimbravaTest::eventually(*loop, [&] { return left.expired(); })) << "nothing keeps a left page";
        // The relay's session goes as the service clients' do.
        SASecondVideoTRequest::cancelRequest();
        SASecondTransmission::sharedManager()->destory();
        // The player's connect time-outs of windows let go before their first picture run out.
        loop->advance(sdk->connectTimeout() + 1);
        cloud->reset();
        window->render();
        loop->advance(1);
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
        // The reply's data lacks the sign-in time, so it is added here before the record is saved
        // as the token.
        NSDictionary record = answers.reply["data"].dictionaryValue();
        record["dateStr"] = NSDateExtension::stringWithFormat(NSDate::date(), "yyyyMMdd HH:mm:ss");
        SAUserInfo::saveToken(record);
        cloud->reset();
    }

    static SAChannelModel::Ptr channel(const std::string& serial, int index, const std::string& protocol, bool nvr,
                                       const std::string& name = "") {
        // The id counts from 0 and the visible name from 1: index 4 of LIVENVR16 gives channelId
        // "4" and the name "LIVENVR16 5". An empty name falls back to the serial.
        auto model = NSNew<SAChannelModel>();
        model->deviceSn = serial;
        model->channelId = std::to_string(index);
        model->accessProtocol = protocol;
        model->isBelongtoNVR = nvr;
        model->deviceType = nvr ? "NVR" : "IPC";
        model->shareType = "INIT";
        model->channelState = "ONLINE";
        model->deviceName = name.empty() ? serial : name;
        model->channelName = (name.empty() ? serial : name) + " " + std::to_string(index + 1);
        return model;
    }
    // n channels of recorders: the 16-channel one first, then the 4-channel one.
    static std::vector<SAChannelModel::Ptr> recorderChannels(size_t n) {
        std::vector<SAChannelModel::Ptr> models;
        // With n = 20, entries 0 to 15 are the large recorder's channels and 16 to 19 become 0 to
        // 3 of the small one. A larger n would name channels that no simulated device has.
        for (size_t i = 0; i < n; ++i)
            models.push_back(i < 16 ? channel(kRecorder, int(i), "ROROZEDA2", true)
                                    : channel(kSmallRecorder, int(i - 16), "ROROZEDA2", true));
        return models;
    }

    // The page pushed as an opener pushes it, its loading and first appearance run.
    void open(SAChannelModel::Ptr entry, std::vector<SAChannelModel::Ptr> all = {}, int64_t type = 0) {
        // The page's inputs are set before the push, because the push and the layout after it run
        // the page's loading.
        page = NSNew<SARTVideoPreviewViewController>();
        page->channelModel = std::move(entry);
        page->channelModelArray = std::move(all);
        page->firstConnectType = type;
        page->setRefreshVoidBlock([this](const std::string&) { ++reloads; });
        navigation->pushViewController(page, false);
        window->layoutIfNeeded();
        loop->runUntilIdle();
    }
    SAAllConnectViewController::Ptr manager() const { return SAAllConnectViewController::shareAllVideoManageVC(); }
    // The windows of the shown page of the layout.
    std::vector<SAVideoView::Ptr> shownWindows() const {
        // A hidden pager means the single layout, where only the selected window shows.
        auto m = manager();
        if (m->moreVideoView()->isHidden()) return {page->selectedWindow()};
        std::vector<SAVideoView::Ptr> shown;
        // Pages count from 1: with n = 4 and p = 2 the loop covers indexes 4 to 7, and with six
        // windows it stops after 5.
        const int n = m->currentWindowNumber, p = m->moreVideoCurrentPage;
        for (int i = (p - 1) * n; i < p * n && size_t(i) < m->videosArray.size(); ++i) shown.push_back(m->videosArray[size_t(i)]);
        return shown;
    }
    // Status 3 counts as playing, and more playing windows than asked for also pass. If fewer
    // windows are shown than count, the wait runs its full time and fails. Each shown window then
    // reports its state, so a time-out can be traced to its window.
    bool waitForPlaying(size_t count) {
        const bool played = waitFor([&] {
            size_t playing = 0;
            for (const auto& w : shownWindows()) playing += w && w->videoStatus() == 3;
            return playing >= count;
        }, kWait);
        if (!played)
            for (const auto& w : shownWindows())
                if (w)
                    ADD_FAILURE() << "window " << w->nLocalChannelNumber() << ": status " << w->videoStatus() << ", code "
                                  << w->connectErrorCode() << ", text \"" << w->statusLabel()->text() << "\"";
        return played;
    }
    void saveScreen(const std::string& name) {
        // Pending layout is done first, so the picture shows the state the test has just set.
        window->layoutIfNeeded();
        auto picture = window->snapshotBitmap(2);
        cairo_surface_write_to_png(picture->surface(), NimbravaTest::artifactPath(name).c_str());
    }
    int countOf(const std::string& op) const {
        // SetUp() clears the connection record, so the count covers the current test alone.
        int n = 0;
        for (const auto& entry : sdk->connectionRecord()) n += entry == op;
        return n;
    }

    // Being inline, the pointer can be defined in a header. Each suite makes its own cloud and
    // deletes it at its end.
    static inline LocalCloud* cloud = nullptr;
    QZSPlayerSDK::Ptr sdk = QZSPlayerSDK::shareInstanceSDK();
    UINavigationController::Ptr navigation;
    SARTVideoPreviewViewController::Ptr page;
    int reloads = 0;
};

}  // namespace LivePage
