#pragma once
// What the benchmarks of second-generation pages share: one local cloud instance for the process with a camera of
// the bench's own, the player SDK's relay at its "/relay", the camera's channel record as the pages take it, and
// the bare side's completion that parses a relay reply and keeps the device answer's "result". Header-only.

#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "LocalCloudBench.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "home/SAChannelModel.h"
#include "network/SARequestManager.h"
#include "network/devicelink/SASecondTransmission.h"
#include "support/LocalCloud.h"
#include "support/TestSupport.h"

namespace SecondRelayBench {

// Made on first use with the camera; later calls get the same instance.
inline NimbravaTest::LocalCloud& cloud(const std::string& camera, const std::string& password) {
    static NimbravaTest::LocalCloud* shared = [&] {
        static NimbravaTest::ScopedTemporaryHome home;
        auto* made = new NimbravaTest::LocalCloud();
        LocalCloudBench::addBenchCamera(*made, camera, password);
        LocalCloudBench::useService(*made);
        SARequestManager::sharedManager()->setStatus(2);
        auto sdk = QZSPlayerSDK::shareInstanceSDK();
        sdk->initPlayerSDK(1, "");
        sdk->setRelayURL(made->baseURL() + "/relay");
        SASecondTransmission::sharedManager()->destory();
        return made;
    }();
    return *shared;
}

inline std::shared_ptr<SAChannelModel> cameraModel(const std::string& camera, const std::string& password,
                                                   const std::string& name) {
    auto model = NSNew<SAChannelModel>();
    model->deviceSn = camera;
    model->devicePwd = password;
    model->deviceName = name;
    model->channelId = "0";
    model->accessProtocol = "ROROZEDA2";
    model->deviceType = "IPC";
    model->channelState = "ONLINE";
    model->onlineState = "ONLINE";
    return model;
}

// A bare worker's completion: counts down `left`, and keeps the answer's "result" under `key` when the reply
// carries one.
inline auto storeResult(std::map<std::string, nlohmann::json>& stored, const std::shared_ptr<int>& left, const char* key) {
    return [&stored, left, key](std::string reply) {
        --*left;
        const nlohmann::json envelope = nlohmann::json::parse(reply, nullptr, false);
        if (!envelope.is_object() || !envelope.contains("data") || !envelope["data"].is_string()) return;
        const nlohmann::json answer = nlohmann::json::parse(envelope["data"].get<std::string>(), nullptr, false);
        if (answer.is_object() && answer.contains("result")) stored[key] = answer["result"];
    };
}

}  // namespace SecondRelayBench
