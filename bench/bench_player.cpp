// The player SDK's windows beside the bare libraries they stand on.
//
// Pairs:
// - Frame16Windows: one frame in each of 16 windows of 640x360 sub-stream video shown in 320x180 views: our
//   pipeline (a decoder thread per window, the scaler, the render target, the layer's contents set on the
//   main queue) beside, on one thread, a bare libavcodec decode, libswscale to BGRA and a Cairo paint of the
//   same units into a surface of the view's size. The units are encoded in-process with the devices' own
//   encoder (tools/localcloud/devices), 50 a round, the first a keyframe, fed to every window in step.
//   Counter: the highest queue length any of our decoders had.
// - Frame1Window: the same with one window, so neither side gains from running windows at once.
// - FirstPicture: deviceConnect to the first picture drawn (event 9), beside a bare TCP connect, hello and
//   auth, the device's answer and the first decoded picture, both against one simulated device of a local
//   cloud instance (started in test mode by the tests' launcher).
// Ours only:
// - Memory16Windows: resident memory (VmRSS) added by 16 windows playing the instance's device for two
//   seconds, in MB, and the highest queue length of their decoders.

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}
#include <cairo.h>
#include <nlohmann/json.hpp>

#include "BenchGoal.h"
#include "DeviceStream/DeviceStreamProtocol.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSRunLoop.h"
#include "H264Encoder.h"
#include "QZSPlayerSDK/QZSFrameScaler.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "QZSPlayerSDK/QZSRenderTarget.h"
#include "QZSPlayerSDK/QZSVideoDecoder.h"
#include "TestPicture.h"
#include "PlayerBench.h"
#include "RecorderBench.h"
#include "support/LocalCloud.h"
#include "support/TestSupport.h"

namespace {

constexpr int kViewWidth = 320, kViewHeight = 180;
constexpr int kWindows = 16;
using RecorderBench::kDevicePassword;

using PlayerBench::BareWindow;
using PlayerBench::Unit;
using PlayerBench::Window;
using PlayerBench::units;

std::shared_ptr<UIView> makeView() {
    auto view = std::make_shared<UIView>();
    view->initWithFrame(CGRectMake(0, 0, kViewWidth, kViewHeight));
    return view;
}

// --- Ours: the window's pipeline as the SDK wires it --------------------------------------------------------

void runOurs(benchmark::State& state, int windows) {
    auto loop = NSRunLoop::mainRunLoop();
    std::vector<std::unique_ptr<Window>> all;
    for (int i = 0; i < windows; ++i) all.push_back(std::make_unique<Window>(makeView()));
    const auto& frames = units();
    size_t index = 0;
    uint64_t expected = 0;
    for (auto _ : state) {
        const Unit& unit = frames[index];
        index = (index + 1) % frames.size();
        for (auto& window : all) window->decoder->submit(unit.bytes, unit.keyframe);
        ++expected;
        loop->runUntil([&] {
            for (auto& window : all)
                if (!window->decoder->idle() || window->target->drawnCount() < expected) return false;
            return true;
        }, 10);
    }
    size_t highest = 0;
    for (auto& window : all) highest = std::max(highest, window->decoder->highestQueueLength());
    state.counters["highest_queue"] = double(highest);
    state.SetItemsProcessed(int64_t(state.iterations()) * windows);
}

void Ours_Frame16Windows(benchmark::State& state) { runOurs(state, kWindows); }
void Ours_Frame1Window(benchmark::State& state) { runOurs(state, 1); }

// --- Bare: libavcodec, libswscale and Cairo on one thread ---------------------------------------------------

void runBare(benchmark::State& state, int windows) {
    std::vector<std::unique_ptr<BareWindow>> all;
    for (int i = 0; i < windows; ++i) all.push_back(std::make_unique<BareWindow>(kViewWidth, kViewHeight));
    const auto& frames = units();
    size_t index = 0;
    for (auto _ : state) {
        const Unit& unit = frames[index];
        index = (index + 1) % frames.size();
        for (auto& window : all) window->decode(unit);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * windows);
}

void Bare_Frame16Windows(benchmark::State& state) { runBare(state, kWindows); }
void Bare_Frame1Window(benchmark::State& state) { runBare(state, 1); }

// --- Against a simulated device --------------------------------------------------------------------------

using RecorderBench::cloud;
using RecorderBench::connectInfo;
using RecorderBench::PlayingCounter;

void Ours_FirstPicture(benchmark::State& state) {
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    const std::string info = connectInfo();
    auto counter = std::make_shared<PlayingCounter>();
    sdk->setConnectDelegate(counter);
    auto view = makeView();
    auto loop = NSRunLoop::mainRunLoop();
    for (auto _ : state) {
        const int before = counter->playing;
        sdk->deviceConnect(info, 1, view, 0, 1, 0);
        if (!loop->runUntil([&] { return counter->playing > before || counter->failed > 0; }, 10) || counter->failed) {
            state.SkipWithError("no picture");
            break;
        }
        sdk->disconnect(1);
    }
    loop->runUntilIdle();
}

void Bare_FirstPicture(benchmark::State& state) {
    using DeviceStream::StreamFrame;
    using DeviceStream::StreamFrameKind;
    const int port = cloud().devicePort();
    const auto sendFrame = [](int socket, StreamFrameKind kind, const std::string& payload) {
        StreamFrame frame;
        frame.kind = kind;
        frame.payload.assign(payload.begin(), payload.end());
        const auto bytes = DeviceStream::encodeStreamFrame(frame);
        return ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
    };
    const std::string hello = nlohmann::json{{"sn", RecorderBench::kSerial}, {"channel", 1}, {"stream", "sub"}}.dump();
    const std::string auth = nlohmann::json{{"user", "admin"}, {"password", kDevicePassword}}.dump();
    for (auto _ : state) {
        const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(uint16_t(port));
        bool pictured = false;
        if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            sendFrame(socket, StreamFrameKind::Hello, hello) && sendFrame(socket, StreamFrameKind::Auth, auth)) {
            const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
            AVCodecContext* context = avcodec_alloc_context3(codec);
            context->flags |= AV_CODEC_FLAG_LOW_DELAY;
            avcodec_open2(context, codec, nullptr);
            AVPacket* packet = av_packet_alloc();
            AVFrame* frame = av_frame_alloc();
            DeviceStream::StreamParser parser;
            uint8_t buffer[64 * 1024];
            while (!pictured) {
                pollfd poller{socket, POLLIN, 0};
                if (::poll(&poller, 1, 10'000) <= 0) break;
                const ssize_t count = ::recv(socket, buffer, sizeof buffer, 0);
                if (count <= 0 || !parser.feed(buffer, size_t(count))) break;
                while (auto next = parser.nextFrame()) {
                    if (next->kind != StreamFrameKind::Video) continue;
                    av_new_packet(packet, int(next->payload.size()));
                    std::memcpy(packet->data, next->payload.data(), next->payload.size());
                    avcodec_send_packet(context, packet);
                    av_packet_unref(packet);
                    if (avcodec_receive_frame(context, frame) == 0) pictured = true;
                }
            }
            av_frame_free(&frame);
            av_packet_free(&packet);
            avcodec_free_context(&context);
        }
        ::close(socket);
        if (!pictured) {
            state.SkipWithError("no picture");
            break;
        }
    }
}

using PlayerBench::residentMegabytes;

void Memory16Windows(benchmark::State& state) {
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    const std::string info = connectInfo();
    auto loop = NSRunLoop::mainRunLoop();
    for (auto _ : state) {
        auto counter = std::make_shared<PlayingCounter>();
        sdk->setConnectDelegate(counter);
        std::vector<UIView::Ptr> views;
        for (int ch = 1; ch <= kWindows; ++ch) views.push_back(makeView());
        loop->runUntilIdle();
        const double before = residentMegabytes();
        for (int ch = 1; ch <= kWindows; ++ch) sdk->deviceConnect(info, ch, views[size_t(ch - 1)], ch - 1, 1, 0);
        if (!loop->runUntil([&] { return counter->playing == kWindows || counter->failed > 0; }, 20) ||
            counter->failed) {
            state.SkipWithError("not every window played");
            break;
        }
        // Two seconds of play (50 frames a window), drawn as they come.
        loop->runUntil([] { return false; }, 2);
        const double after = residentMegabytes();
        size_t highest = 0;
        for (int ch = 1; ch <= kWindows; ++ch) highest = std::max(highest, sdk->decoderHighestQueueLength(ch));
        for (int ch = 1; ch <= kWindows; ++ch) sdk->disconnect(ch);
        loop->runUntilIdle();
        state.counters["rss_before_MB"] = before;
        state.counters["rss_added_MB"] = after - before;
        state.counters["highest_queue"] = double(highest);
        std::printf("memory 16 playing windows: %.1f MB added (%.1f MB before), highest decoder queue %zu of %zu\n",
                    after - before, before, highest, QZSVideoDecoder::kDefaultQueueCapacity);
    }
}

}  // namespace

BENCHMARK(Memory16Windows)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Bare_Frame16Windows)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Ours_Frame16Windows)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Bare_Frame1Window)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(Ours_Frame1Window)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(Bare_FirstPicture)->Iterations(30)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Ours_FirstPicture)->Iterations(30)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the design asks of each case, as a ratio to its bare counterpart.
NIMBRAVA_BENCH_GOAL(Frame16Windows, 1.3);
NIMBRAVA_BENCH_GOAL(FirstPicture, 1.5);
