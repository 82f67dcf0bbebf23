#pragma once
// What the first-generation settings benchmarks stand on: a simulated camera "Bench door" ("REDERIRE1") of a local
// cloud instance in a temporary home, played in the player SDK's window 1 (the sub stream, as the bare client's
// hello asks) and accepted, the channel's model as the live page hands it on, and the bare client connected to
// the same camera beside.

#include <atomic>
#include <memory>
#include <string>

#include "BareDataClient.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSRunLoop.h"
#include "LocalCloudBench.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "UIKit/UIView.h"
#include "home/SAChannelModel.h"
#include "support/LocalCloud.h"
#include "support/TestSupport.h"

namespace BenchSupport {

// Tells the main run loop when the window's connection was accepted.
class WindowState : public ConnectDelegate {
public:
    void VideoEventCallBackChannel(int, int state, const NSDictionary&) override {
        if (state == 14) accepted = true;
        dispatch_async(dispatch_get_main_queue(), [] {});
    }
    std::atomic<bool> accepted{false};
};

struct FirstGenerationBenchCamera {
    static constexpr int kWindow = 1;

    FirstGenerationBenchCamera(const std::string& serial, const std::string& password) {
        NimbravaTest::SimulatedDevice device;
        device.serial = serial;
        device.password = password;
        device.name = "Bench door";
        device.accessProtocol = "REDERIRE1";
        cloud.addDevice(device);
        auto sdk = QZSPlayerSDK::shareInstanceSDK();
        sdk->setConnectDelegate(state);
        view = std::make_shared<UIView>();
        view->initWithFrame(CGRectMake(0, 0, 160, 90));
        if (sdk->deviceConnect(LocalCloudBench::connectInfo(cloud, serial, password, "REDERIRE1"), kWindow, view, 0, 1, 0) == 0)
            NSRunLoop::mainRunLoop()->runUntil([&] { return state->accepted.load(); }, 20);
        model = NSNew<SAChannelModel>();
        model->deviceSn = serial;
        model->deviceName = "Bench door";
        model->channelId = "0";
        model->accessProtocol = "REDERIRE1";
        bareStarted = bare.start(cloud, serial, password);
    }
    FirstGenerationBenchCamera(const FirstGenerationBenchCamera&) = delete;
    FirstGenerationBenchCamera& operator=(const FirstGenerationBenchCamera&) = delete;

    NimbravaTest::ScopedTemporaryHome home;
    NimbravaTest::LocalCloud cloud;
    std::shared_ptr<WindowState> state = std::make_shared<WindowState>();
    UIView::Ptr view;
    SAChannelModel::Ptr model;
    BareDataClient bare;
    bool bareStarted = false;
};

}  // namespace BenchSupport
