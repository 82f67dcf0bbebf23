#pragma once
// What the player benchmarks against a simulated device share: a local cloud instance (started in test mode by
// the tests' launcher) with one 16-channel recorder, kept for the process, its connect info, and a receiver
// counting the windows whose first picture was drawn.

#include <atomic>
#include <string>

#include <nlohmann/json.hpp>

#include "Foundation/NSDispatch.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "support/LocalCloud.h"
#include "support/TestSupport.h"

namespace RecorderBench {

inline constexpr int kChannels = 16;
inline const std::string kSerial = "BENCHNVR0001";
inline const std::string kDevicePassword = "bench-password-1";

// A local cloud instance for the whole run holding one simulated device, the player SDK pointed at it.
inline NimbravaTest::LocalCloud* startCloud(const NimbravaTest::SimulatedDevice& device) {
    static NimbravaTest::ScopedTemporaryHome home;
    auto* made = new NimbravaTest::LocalCloud();
    made->addDevice(device);
    QZSPlayerSDK::shareInstanceSDK()->setDeviceEndpoint("127.0.0.1", made->devicePort());
    return made;
}

inline NimbravaTest::LocalCloud& cloud() {
    static NimbravaTest::LocalCloud* shared = [] {
        NimbravaTest::SimulatedDevice device;
        device.serial = kSerial;
        device.password = kDevicePassword;
        device.name = "Bench NVR";
        device.deviceType = "NVR";
        device.channels = kChannels;
        return startCloud(device);
    }();
    return *shared;
}

inline std::string connectInfo() {
    return nlohmann::json{{"ip", "127.0.0.1"}, {"port", std::to_string(cloud().devicePort())}, {"user", "admin"},
                          {"password", kDevicePassword}, {"protocol", "REDERIRE1"}, {"channel_count", kChannels},
                          {"code", 1000}, {"msg", "success"}, {"sn", kSerial}}
        .dump(4);
}

class PlayingCounter : public ConnectDelegate {
public:
    void VideoEventCallBackChannel(int, int state, const NSDictionary&) override {
        if (state == 9) ++playing;
        if (state != 1 && state != 14 && state != 9) ++failed;
        dispatch_async(dispatch_get_main_queue(), [] {});
    }
    std::atomic<int> playing{0}, failed{0};
};

}  // namespace RecorderBench
