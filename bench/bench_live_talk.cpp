// Talk of a live window beside the bare work it stands on, in 20 ms packets (160 samples at 8000 a second).
//
// Pairs:
// - TalkCodec: one packet of microphone samples encoded as the window's connection sends it (its talk frame
//   on the devices' framed protocol) and the device's echo of it parsed and decoded for the speaker, beside a
//   bare encode and decode of the same samples to little-endian bytes and back.
// - TalkRoundTrip: one packet through the window's talk (QZSLiveControls on a QZSDeviceLink) to a simulated
//   device of a local cloud instance, which plays it back, until the echo is decoded and played; beside a
//   bare loopback round trip of the same number of bytes (a TCP echo in this process). Each packet's time is
//   kept: "worst_ms" is the slowest packet, "budget_ms" the bare round trip plus two packet times, which no
//   packet of ours may pass.

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "BenchGoal.h"
#include "AVFoundation/AVAudioStream.h"
#include "AVFoundation/AVCaptureDevice.h"
#include "DeviceStream/DeviceStreamProtocol.h"
#include "QZSPlayerSDK/QZSDeviceLink.h"
#include "QZSPlayerSDK/QZSDeviceTarget.h"
#include "QZSPlayerSDK/QZSLiveControls.h"
#include "QZSPlayerSDK/QZSTalkAudio.h"
#include "RecorderBench.h"
#include "support/LocalCloud.h"
#include "support/TestSupport.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr size_t kSamples = QZSTalkAudio::kSamplesPerPacket;
constexpr double kPacketMs = QZSTalkAudio::kPacketMicroseconds / 1000.0;
const std::string kDevicePassword = "bench-password-3";

std::vector<int16_t> packetSamples() {
    std::vector<int16_t> samples(kSamples);
    for (size_t i = 0; i < kSamples; ++i) samples[i] = int16_t((i * 397) % 4001 - 2000);
    return samples;
}

// --- TalkCodec ------------------------------------------------------------------------------------------

void Ours_TalkCodec(benchmark::State& state) {
    const std::vector<int16_t> samples = packetSamples();
    DeviceStream::StreamFrame frame;
    frame.kind = DeviceStream::StreamFrameKind::Talk;
    frame.channel = 1;
    frame.stream = DeviceStream::StreamKind::Sub;
    DeviceStream::StreamParser parser;
    // Kept from packet to packet as the window's connection keeps them.
    uint8_t header[DeviceStream::kStreamHeaderSize];
    DeviceStream::StreamFrame echoed;
    std::vector<int16_t> heard;
    uint64_t time = 0;
    for (auto _ : state) {
        frame.timestamp = time += QZSTalkAudio::kPacketMicroseconds;
        QZSTalkAudio::encode(samples.data(), samples.size(), &frame.payload);
        // The link hands the socket the header and the payload from where they lie; the parser takes them
        // as the pieces they are.
        DeviceStream::encodeStreamHeader(frame, header);
        parser.feed(header, sizeof header);
        parser.feed(frame.payload);
        if (!parser.nextFrame(&echoed)) {
            state.SkipWithError("no frame");
            break;
        }
        QZSTalkAudio::decode(echoed.payload.data(), echoed.payload.size(), &heard);
        benchmark::DoNotOptimize(heard.data());
    }
    if (heard != samples) state.SkipWithError("the samples changed on the way");
    state.SetItemsProcessed(int64_t(state.iterations()));
}

void Bare_TalkCodec(benchmark::State& state) {
    const std::vector<int16_t> samples = packetSamples();
    std::vector<uint8_t> wire;
    std::vector<int16_t> heard;
    for (auto _ : state) {
        wire.resize(samples.size() * 2);
        for (size_t i = 0; i < samples.size(); ++i) {
            wire[2 * i] = uint8_t(uint16_t(samples[i]) & 0xff);
            wire[2 * i + 1] = uint8_t(uint16_t(samples[i]) >> 8);
        }
        benchmark::DoNotOptimize(wire.data());
        heard.resize(wire.size() / 2);
        for (size_t i = 0; i < heard.size(); ++i) heard[i] = int16_t(uint16_t(wire[2 * i]) | uint16_t(wire[2 * i + 1]) << 8);
        benchmark::DoNotOptimize(heard.data());
    }
    if (heard != samples) state.SkipWithError("the samples changed on the way");
    state.SetItemsProcessed(int64_t(state.iterations()));
}

// --- TalkRoundTrip --------------------------------------------------------------------------------------

NimbravaTest::LocalCloud& cloud() {
    static NimbravaTest::LocalCloud* shared = [] {
        NimbravaTest::SimulatedDevice device;
        device.serial = "BENCHCAM0003";
        device.password = kDevicePassword;
        device.name = "Bench talk camera";
        return RecorderBench::startCloud(device);
    }();
    return *shared;
}

// Shared by both round trips: the bare one's time, read by ours for its budget.
std::atomic<double> bareRoundTripMs{0};

void keepTimes(benchmark::State& state, std::vector<double>& times, bool bare) {
    if (times.empty()) return;
    std::sort(times.begin(), times.end());
    const double worst = times.back();
    const double median = times[times.size() / 2];
    state.counters["median_ms"] = median;
    state.counters["worst_ms"] = worst;
    if (bare) {
        bareRoundTripMs = median;
        return;
    }
    if (bareRoundTripMs > 0) {
        const double budget = bareRoundTripMs + 2 * kPacketMs;
        state.counters["budget_ms"] = budget;
        state.counters["over_budget"] = double(std::count_if(times.begin(), times.end(), [&](double t) { return t > budget; }));
    }
}

void Ours_TalkRoundTrip(benchmark::State& state) {
    AVCaptureDevice::setAuthorizationStatusForTesting(AVMediaTypeAudio, AVAuthorizationStatusAuthorized);
    AVMicrophone::setSamplesForTesting(packetSamples());
    const std::string info =
        nlohmann::json{{"ip", "127.0.0.1"}, {"port", std::to_string(cloud().devicePort())}, {"user", "admin"},
                       {"password", kDevicePassword}, {"protocol", "REDERIRE1"}, {"channel_count", 1},
                       {"code", 1000}, {"msg", "success"}, {"sn", "BENCHCAM0003"}}
            .dump(4);
    const auto target = QZSDeviceTarget::make(info, 0, 1, "127.0.0.1", cloud().devicePort());
    QZSDeviceLink link;
    if (!target || !link.open(target->host, target->port) || !target->sendHandshake(link)) {
        state.SkipWithError("no device");
        return;
    }
    DeviceStream::StreamFrame frame;
    bool accepted = false;
    for (int i = 0; i < 100 && !accepted; ++i) {
        if (link.next(&frame) != QZSDeviceLink::Read::Frame) break;
        if (auto result = QZSHandshakeResult(frame)) accepted = *result == 0;
    }
    if (!accepted) {
        state.SkipWithError("not accepted");
        return;
    }
    // The window's talk as its connection runs it: the packets a video unit makes due go out on the link.
    QZSLiveControls::Receivers receivers;
    receivers.sendTalk = [&](const std::vector<int16_t>& samples, uint64_t timestamp) {
        DeviceStream::StreamFrame talk;
        talk.kind = DeviceStream::StreamFrameKind::Talk;
        talk.channel = uint8_t(target->channel);
        talk.stream = target->stream;
        talk.timestamp = timestamp;
        QZSTalkAudio::encode(samples.data(), samples.size(), &talk.payload);
        return link.send(talk);
    };
    const int window = 15;
    QZSLiveControls controls(window, std::move(receivers));
    controls.setSound(true);
    controls.requestTalk(1);
    controls.handleRequests();
    const std::string source = "QZSPlayerSDK window " + std::to_string(window);
    std::vector<double> times;
    times.reserve(4096);
    uint64_t streamTime = QZSTalkAudio::kPacketMicroseconds;
    for (auto _ : state) {
        const auto sent = Clock::now();
        controls.videoUnit({}, false, streamTime += QZSTalkAudio::kPacketMicroseconds);
        bool echoed = false;
        while (!echoed) {
            if (link.next(&frame) != QZSDeviceLink::Read::Frame) break;
            if (frame.kind != DeviceStream::StreamFrameKind::Talk) continue;  // the device's video goes on
            controls.deviceAudio(frame.payload);
            echoed = true;
        }
        if (!echoed) {
            state.SkipWithError("no echo");
            break;
        }
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
        if (times.size() % 1024 == 0) AVAudioStreamOutput::clearRecord();
    }
    link.abort();
    AVAudioStreamOutput::clearRecord();
    AVMicrophone::setSamplesForTesting({});
    keepTimes(state, times, false);
    state.SetItemsProcessed(int64_t(state.iterations()));
}

void Bare_TalkRoundTrip(benchmark::State& state) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 1) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        state.SkipWithError("no listener");
        if (listener >= 0) ::close(listener);
        return;
    }
    std::thread echo([listener] {
        const int peer = ::accept(listener, nullptr, nullptr);
        if (peer < 0) return;
        int yes = 1;
        ::setsockopt(peer, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        uint8_t buffer[4096];
        while (true) {
            const ssize_t count = ::recv(peer, buffer, sizeof buffer, 0);
            if (count <= 0) break;
            if (::send(peer, buffer, size_t(count), MSG_NOSIGNAL) != count) break;
        }
        ::close(peer);
    });
    const int client = ::socket(AF_INET, SOCK_STREAM, 0);
    int yes = 1;
    ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    const bool connected = ::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    // A talk frame's bytes: its header and the packet's samples.
    std::vector<uint8_t> bytes(DeviceStream::kStreamHeaderSize + kSamples * 2, 0x5a);
    std::vector<uint8_t> back(bytes.size());
    std::vector<double> times;
    times.reserve(4096);
    for (auto _ : state) {
        if (!connected) {
            state.SkipWithError("not connected");
            break;
        }
        const auto sent = Clock::now();
        if (::send(client, bytes.data(), bytes.size(), MSG_NOSIGNAL) != ssize_t(bytes.size())) {
            state.SkipWithError("not sent");
            break;
        }
        size_t got = 0;
        while (got < back.size()) {
            const ssize_t count = ::recv(client, back.data() + got, back.size() - got, 0);
            if (count <= 0) break;
            got += size_t(count);
        }
        if (got < back.size()) {
            state.SkipWithError("no echo");
            break;
        }
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
    }
    ::shutdown(client, SHUT_RDWR);
    ::close(client);
    ::shutdown(listener, SHUT_RDWR);
    ::close(listener);
    echo.join();
    keepTimes(state, times, true);
    state.SetItemsProcessed(int64_t(state.iterations()));
}

}  // namespace

BENCHMARK(Bare_TalkCodec);
BENCHMARK(Ours_TalkCodec);
// The bare round trip first: ours reads its time for the budget.
BENCHMARK(Bare_TalkRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2000);
BENCHMARK(Ours_TalkRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2000);

// What the design asks of each case, as a ratio to its bare counterpart.
NIMBRAVA_BENCH_GOAL(TalkCodec, 1.5);
