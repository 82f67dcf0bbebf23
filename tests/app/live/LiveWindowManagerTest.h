#pragma once
// The live window manager on its own, on the manual clock, with an owner recording every delegate call: the
// fixture of the window manager's tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Foundation/NSBundle.h"
#include "Foundation/NSJSONSerialization.h"
#include "Foundation/NSUserDefaults.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "UIKit/UITapGestureRecognizer.h"
#include "common/tools/SAVideoTool.h"
#include "live/SAAllConnectViewController.h"
#include "network/SAAppSettings.h"
#include "support/RunLoopTest.h"
#include "support/TestSupport.h"

namespace {

// Both delegates: every call, in order.
class Owner : public OperationVideoDelegate, public ChangeSingleWindowDelgate {
public:
    void pushDevicesListViewController() override { calls.push_back("push"); }
    void changeNavTitleContentChannel(int channel, int number) override {
        calls.push_back("title " + std::to_string(channel) + "/" + std::to_string(number));
    }
    void landOperationShowAndHidden(bool show) override { calls.push_back(show ? "land YES" : "land NO"); }
    void standOperationShowOrHidden() override { calls.push_back("controls"); }
    void slideAndChangeReleaseRecordAndAudioNlocalChannel(int window) override {
        calls.push_back("release " + std::to_string(window));
    }
    void changeVideoTitleString(const std::string& title) override { calls.push_back("text " + title); }
    void showTitlePage(const std::string& page) override { calls.push_back("page " + page); }
    void switchToWindowSingle(bool single) override { calls.push_back(single ? "single" : "split"); }
    void moveChangeSelectChannel(int channel) override { calls.push_back("moved selection " + std::to_string(channel)); }
    void deleteVideoViewCallBackVideoView(const SAVideoView::Ptr& window) override {
        calls.push_back("delete " + std::to_string(window ? window->nLocalChannelNumber() : 0));
    }
    int count(const std::string& call) const { return int(std::count(calls.begin(), calls.end(), call)); }
    std::vector<std::string> calls;
};

class SAAllConnectViewControllerTest : public NimbravaTest::RunLoopTest {
protected:
    void SetUp() override {
        RunLoopTest::SetUp();
        _settings = SAAppSettings::shared();
        SAAppSettings settings = _settings;
        settings.deviceBaseURL = "https://127.0.0.1:" + std::to_string(NimbravaTest::closedLoopbackPort());
        SAAppSettings::setShared(settings);
        NSUserDefaults::standardUserDefaults()->setBool(false, "GYLand");
        manager = SAAllConnectViewController::shareAllVideoManageVC();
        manager->canOperation = true;
    }
    void TearDown() override {
        manager->operationVideoDelegate.reset();
        manager->changeSingleWindowDelgate.reset();
        // The requests, the sweeps' hops and the guards' timers end before the next test.
        EXPECT_TRUE(quiet());
        loop->advance(1);
        loop->runUntilIdle();
        for (int ch = 1; ch <= 16; ++ch) QZSPlayerSDK::shareInstanceSDK()->disconnect(ch);
        SAAppSettings::setShared(_settings);
        RunLoopTest::TearDown();
    }
    // A new live page on `count` channels (serials "SN1" ...); the first is the page's channel.
    void open(int count, const std::string& shareType = "INIT") {
        std::vector<SAChannelModel::Ptr> models;
        for (int i = 1; i <= count; ++i) {
            auto model = std::make_shared<SAChannelModel>();
            model->deviceSn = "SN" + std::to_string(i);
            model->shareType = shareType;
            models.push_back(model);
        }
        manager->channelModel = models.empty() ? std::make_shared<SAChannelModel>() : models.front();
        manager->setCloudSDKInit();
        manager->deviceInfoModelArray = models;
        manager->operationVideoDelegate = owner;
        manager->changeSingleWindowDelgate = owner;
    }
    // The sweep's hops off the main thread and the realtime requests (nothing serves them here, so they fail
    // at once) are done.
    bool quiet() {
        return loop->runUntil([&] {
            // A test that never opened a page finds the shared manager without pagers.
            const auto& pager = manager->moreVideoView();
            return manager->canOperation && (!pager || pager->isHidden() || pager->isScrollEnabled());
        }, 20);
    }
    // After a split layout is built: its sweep done and the 0.5 s guard passed.
    void settle() {
        EXPECT_TRUE(quiet());
        loop->runUntilIdle();
        loop->advance(0.5);
    }
    double pagerWidth() const { return manager->moreVideoView()->bounds().size.width; }
    double pagerHeight() const { return manager->moreVideoView()->bounds().size.height; }
    // What the split pager shows: "w<n>" for window n, "+" for the add slot, "." for a plain slot, by place.
    std::vector<std::string> splitContents() const {
        std::vector<std::pair<CGPoint, std::string>> placed;
        for (const auto& view : manager->moreVideoView()->subviews()) {
            if (auto window = std::dynamic_pointer_cast<SAVideoView>(view)) {
                const auto found = std::find(manager->videosArray.begin(), manager->videosArray.end(), window);
                placed.emplace_back(view->frame().origin, "w" + std::to_string(found - manager->videosArray.begin() + 1));
            } else if (auto slot = std::dynamic_pointer_cast<SAEmptyVideoView>(view)) {
                placed.emplace_back(view->frame().origin, slot->style() == 1 ? "+" : ".");
            }
        }
        std::sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) {
            return a.first.y != b.first.y ? a.first.y < b.first.y : a.first.x < b.first.x;
        });
        std::vector<std::string> names;
        for (const auto& [origin, name] : placed) names.push_back(name);
        return names;
    }
    void tap(const SAVideoView::Ptr& window) {
        for (const auto& recognizer : window->gestureRecognizers()) {
            if (std::dynamic_pointer_cast<UITapGestureRecognizer>(recognizer)) {
                manager->oneTap(*recognizer);
                return;
            }
        }
        FAIL() << "the window has no tap";
    }

    SAAllConnectViewController::Ptr manager;
    SAAppSettings _settings;
    std::shared_ptr<Owner> owner = std::make_shared<Owner>();
};

}  // namespace
