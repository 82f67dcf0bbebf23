// The first-generation settings page's basic information from a simulated camera of a local cloud instance
// (started in test mode by the tests' launcher), over loopback.
//
// Pair:
// - BasicInfo: the page's getDeviceInfo to its deviceInfoDict on the main thread (the packet sent from a global
//   queue on the player SDK's window playing the camera, the device's answer read on the SDK's thread, handed
//   to the main queue and read into its items there), beside a bare client on its own thread over the same
//   kind of connection (the same hello and login once, the same 8-byte packet in a data frame each time; the
//   answer read, its items split and handed to the main run loop waiting for them). Both connections stream
//   the camera's video beside, which each side reads; only the SDK decodes it.

#include <benchmark/benchmark.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "BenchGoal.h"
#include "DeviceStream/DeviceStreamProtocol.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSRunLoop.h"
#include "LocalCloudBench.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "UIKit/UIView.h"
#include "home/SAChannelModel.h"
#include "network/devicelink/SAOneSendData.h"
#include "settings/SANimbravaOneSetController.h"
#include "support/LocalCloud.h"
#include "support/TestSupport.h"

namespace {

NIMBRAVA_BENCH_GOAL(BasicInfo, 1.5);

using json = nlohmann::json;
using DeviceStream::StreamFrame;
using DeviceStream::StreamFrameKind;

const std::string kSerial = "BENCHONE0001", kPassword = "benchpass1";
constexpr int kWindow = 1;

// Tells the main run loop when the window's connection was accepted.
class WindowState : public ConnectDelegate {
public:
    void VideoEventCallBackChannel(int, int state, const NSDictionary&) override {
        if (state == 14) accepted = true;
        dispatch_async(dispatch_get_main_queue(), [] {});
    }
    std::atomic<bool> accepted{false};
};

// The bare client: one connection read on its own thread; each ask sends the packet, each answer's items go
// to the main run loop.
class BareClient {
public:
    bool start(const NimbravaTest::LocalCloud& cloud) {
        _socket = LocalCloudBench::askDevice(cloud, kSerial, kPassword, json::object());
        if (_socket < 0) return false;
        DeviceStream::StreamParser parser;
        bool accepted = false;
        LocalCloudBench::readFrames(_socket, parser, [&](StreamFrame& frame) {
            if (frame.kind != StreamFrameKind::Control) return false;
            const json answer = json::parse(frame.payload.begin(), frame.payload.end(), nullptr, false);
            accepted = answer.is_object() && answer.value("result", -1) == 0;
            return true;
        }, 20);
        if (!accepted) return false;
        _wake = ::eventfd(0, EFD_CLOEXEC);
        _thread = std::thread([this, parser = std::move(parser)]() mutable { run(parser); });
        return true;
    }
    ~BareClient() {
        _stop = true;
        if (_wake >= 0) {
            const uint64_t one = 1;
            [[maybe_unused]] const auto written = ::write(_wake, &one, sizeof one);
        }
        if (_thread.joinable()) _thread.join();
        if (_socket >= 0) ::close(_socket);
        if (_wake >= 0) ::close(_wake);
    }
    void ask() {
        const uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(_wake, &one, sizeof one);
    }
    std::map<std::string, std::string> items;  // main thread
    bool answered = false;                      // main thread

private:
    void run(DeviceStream::StreamParser& parser) {
        uint8_t buffer[64 * 1024];
        while (!_stop) {
            pollfd polled[2] = {{_socket, POLLIN, 0}, {_wake, POLLIN, 0}};
            if (::poll(polled, 2, 1000) < 0) return;
            if (polled[1].revents & POLLIN) {
                uint64_t count = 0;
                [[maybe_unused]] const auto read = ::read(_wake, &count, sizeof count);
                if (_stop) return;
                send();
            }
            if (!(polled[0].revents & POLLIN)) continue;
            const ssize_t count = ::recv(_socket, buffer, sizeof buffer, 0);
            if (count <= 0 || !parser.feed(buffer, size_t(count))) return;
            while (auto frame = parser.nextFrame())
                if (frame->kind == StreamFrameKind::Data) answer(*frame);
        }
    }
    void send() {
        StreamFrame frame;
        frame.kind = StreamFrameKind::Data;
        frame.channel = 1;
        frame.stream = DeviceStream::StreamKind::Sub;
        frame.dataType = SAOneSendData::kSetting;
        frame.payload = {0x05, 0x40, 0, 0, 1, 0, 0, 0};
        const auto bytes = DeviceStream::encodeStreamFrame(frame);
        ::send(_socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }
    void answer(const StreamFrame& frame) {
        const json reply = json::parse(frame.payload.begin(), frame.payload.end(), nullptr, false);
        if (!reply.is_object() || !reply.contains("msg") || !reply["msg"].is_string()) return;
        const std::string text = reply["msg"].get<std::string>();
        std::map<std::string, std::string> split;
        size_t at = 0;
        while (true) {
            const size_t end = text.find(';', at);
            if (end == std::string::npos) break;
            const size_t equals = text.find('=', at);
            if (equals != std::string::npos && equals < end) split[text.substr(at, equals - at)] = text.substr(equals + 1, end - equals - 1);
            at = end + 1;
        }
        dispatch_async(dispatch_get_main_queue(), [this, split = std::move(split)]() mutable {
            items = std::move(split);
            answered = true;
        });
    }

    int _socket = -1, _wake = -1;
    std::atomic<bool> _stop{false};
    std::thread _thread;
};

struct Bench {
    Bench() {
        NimbravaTest::SimulatedDevice device;
        device.serial = kSerial;
        device.password = kPassword;
        device.name = "Bench door";
        device.accessProtocol = "REDERIRE1";
        cloud.addDevice(device);
        auto sdk = QZSPlayerSDK::shareInstanceSDK();
        sdk->setConnectDelegate(state);
        view = std::make_shared<UIView>();
        view->initWithFrame(CGRectMake(0, 0, 160, 90));
        const std::string info = LocalCloudBench::connectInfo(cloud, kSerial, kPassword, "REDERIRE1");
        // The sub stream, as the bare client's hello asks.
        if (sdk->deviceConnect(info, kWindow, view, 0, 1, 0) == 0)
            NSRunLoop::mainRunLoop()->runUntil([&] { return state->accepted.load(); }, 20);
        model = NSNew<SAChannelModel>();
        model->deviceSn = kSerial;
        model->deviceName = "Bench door";
        model->channelId = "0";
        model->accessProtocol = "REDERIRE1";
        page = NSNew<SANimbravaOneSetController>();
        page->setChannelModel(model);
        page->selectLocalChannel = kWindow;
        bareStarted = bare.start(cloud);
    }
    NimbravaTest::ScopedTemporaryHome home;
    NimbravaTest::LocalCloud cloud;
    std::shared_ptr<WindowState> state = std::make_shared<WindowState>();
    UIView::Ptr view;
    SAChannelModel::Ptr model;
    SANimbravaOneSetController::Ptr page;
    BareClient bare;
    bool bareStarted = false;
};

Bench& bench() {
    static Bench* shared = new Bench();
    return *shared;
}

void Bare_BasicInfo(benchmark::State& state) {
    auto& b = bench();
    if (!b.bareStarted) return state.SkipWithError("the bare client was not accepted");
    auto loop = NSRunLoop::mainRunLoop();
    for (auto _ : state) {
        b.bare.answered = false;
        b.bare.ask();
        if (!loop->runUntil([&] { return b.bare.answered; }, 20)) return state.SkipWithError("no answer");
        benchmark::DoNotOptimize(b.bare.items.size());
    }
    if (b.bare.items.count("SerialNumber") == 0) state.SkipWithError("no serial among the items");
}
BENCHMARK(Bare_BasicInfo)->UseRealTime()->MinTime(2);

void Ours_BasicInfo(benchmark::State& state) {
    auto& b = bench();
    if (!b.state->accepted) return state.SkipWithError("the window was not accepted");
    auto loop = NSRunLoop::mainRunLoop();
    for (auto _ : state) {
        b.page->deviceInfoDict.clear();
        b.page->getDeviceInfo();
        if (!loop->runUntil([&] { return !b.page->deviceInfoDict.empty(); }, 20)) return state.SkipWithError("no answer");
        benchmark::DoNotOptimize(b.page->deviceInfoDict.size());
    }
    if (b.page->deviceInfoDict.count("SerialNumber") == 0) state.SkipWithError("no serial among the items");
}
BENCHMARK(Ours_BasicInfo)->UseRealTime()->MinTime(2);

}  // namespace
