// The first-generation advanced page's password change against a simulated camera of a local cloud instance
// (started in test mode by the tests' launcher), over loopback.
//
// Pair PasswordChange: the page's OK (its guard started, the 92-byte packet sent on the player SDK's window
// playing the camera under the shared 15 s time-out, the device's acceptance read on the SDK's thread and handed
// to the main queue, then "edit_device_qmv" through the app's device client) to the service's success on the
// main thread, beside a bare client on its own thread over the same kind of connection (the same hello and login
// once, the same packet in a data frame each time, the acceptance parsed and handed to the main run loop waiting
// for it) followed by a bare libcurl post of the same body on a worker thread, handed to the main run loop too.
// Both sides change the password to one of two in turn.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "BareCurlPost.h"
#include "BenchGoal.h"
#include "FirstGenerationBenchCamera.h"
#include "Foundation/NSJSONSerialization.h"
#include "Foundation/NSRunLoop.h"
#include "LocalCloudBench.h"
#include "common/tools/NBVTimeOutTools.h"
#include "network/SAUserInfo.h"
#include "settings/SADeviceAdvanceSettingController.h"

namespace {

NIMBRAVA_BENCH_GOAL(PasswordChange, 1.5);

const std::string kSerial = "BENCHPWD0001", kPassword = "benchpass1";
const std::string kPasswords[2] = {"Bench-Pass1", "Bench-Pass2"};
const std::string kEditPath = "/v1/udms/device/edit_device_qmv";
constexpr int kWindow = BenchSupport::FirstGenerationBenchCamera::kWindow;

// The password record as the device reads it: 0x86, sub-type 6, argument 4, then user, password and description
// in fields of 20, 20 and 32 bytes.
std::vector<uint8_t> passwordPacket(const std::string& user, const std::string& password) {
    std::vector<uint8_t> bytes(92, 0);
    bytes[0] = 0x86;
    bytes[4] = 6;
    bytes[8] = 4;
    std::copy(user.begin(), user.end(), bytes.begin() + 20);
    std::copy(password.begin(), password.end(), bytes.begin() + 40);
    return bytes;
}

struct Bench : BenchSupport::FirstGenerationBenchCamera {
    Bench() : FirstGenerationBenchCamera(kSerial, kPassword) {
        // The page's service call needs the account's token.
        LocalCloudBench::signInDemo(cloud);
        model->devicePwd = kPassword;
        page = NSNew<SADeviceAdvanceSettingController>();
        page->setChannelModel(model);
        page->selectLocalChannel = kWindow;
        page->view();
    }
    SADeviceAdvanceSettingController::Ptr page;
};

Bench& bench() {
    static Bench* shared = new Bench();
    return *shared;
}

void Bare_PasswordChange(benchmark::State& state) {
    auto& b = bench();
    if (!b.bareStarted) return state.SkipWithError("the bare client was not accepted");
    const std::vector<std::string> headers{"Content-Type: application/json",
                                           "Authorization: Bearer " + SAUserInfo::userInfo()->token()};
    std::vector<std::unique_ptr<BenchSupport::BareCurlWorker>> workers;
    for (const auto& password : kPasswords) {
        const PlistValue body = NSDictionary{{"devicePwd", password}, {"deviceSn", kSerial}};
        workers.push_back(std::make_unique<BenchSupport::BareCurlWorker>(
            b.cloud.baseURL() + kEditPath, b.cloud.caFile(), headers, NSJSONSerialization::stringWithJSONObject(body).value_or("{}")));
    }
    auto loop = NSRunLoop::mainRunLoop();
    size_t turn = 0;
    for (auto _ : state) {
        const size_t which = turn++ % 2;
        if (!b.bare.exchange(passwordPacket("admin", kPasswords[which]))) return state.SkipWithError("no acceptance");
        if (b.bare.answer.contains("error") || b.bare.answer.value("packet_count", -1) != 4)
            return state.SkipWithError("the device refused");
        auto reply = std::make_shared<std::string>();
        auto arrived = std::make_shared<bool>(false);
        workers[which]->post([reply, arrived](std::string text) {
            *reply = std::move(text);
            *arrived = true;
        });
        if (!loop->runUntil([&] { return *arrived; }, 10) || reply->find("1000") == std::string::npos)
            return state.SkipWithError("the service did not keep it");
        benchmark::DoNotOptimize(reply->size());
    }
}
BENCHMARK(Bare_PasswordChange)->UseRealTime()->MinTime(2);

void Ours_PasswordChange(benchmark::State& state) {
    auto& b = bench();
    if (!b.state->accepted) return state.SkipWithError("the window was not accepted");
    auto loop = NSRunLoop::mainRunLoop();
    size_t turn = 0;
    for (auto _ : state) {
        const int before = b.page->passwordsKept();
        // What the alert's OK does.
        b.page->creatTimer();
        b.page->toChangePwdNet(b.model, kPasswords[turn++ % 2]);
        if (!loop->runUntil([&] { return b.page->passwordsKept() != before; }, 20))
            return state.SkipWithError("no success");
        benchmark::DoNotOptimize(b.model->devicePwd.size());
    }
    NBVTimeOutTools::sharedInstance()->invalidate();
}
BENCHMARK(Ours_PasswordChange)->UseRealTime()->MinTime(2);

}  // namespace
