// Live viewers of one channel's stream share its encoder: a burst of unread streams costs the service little, a
// joiner starts at a keyframe, a viewer that falls behind skips to the next keyframe without holding the others
// back, a picture is encoded only when a viewer takes it, and a client holds only so many streams.
#include <gtest/gtest.h>

#include <dirent.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "DeviceStream/DeviceStreamProtocol.h"
#include "support/LocalCloud.h"
#include "tools/localcloud/DeviceClient.h"
#include "tools/localcloud/SharedCloudTest.h"
#include "tools/localcloud/devices/H264TestDecoder.h"

using Cloud = NimbravaTest::LocalCloud;
using ::DeviceStream::StreamFrame;
using ::DeviceStream::StreamFrameKind;
using NimbravaTest::DeviceClient;

namespace {

constexpr const char* kPassword = "live-sharing-pass-1";
// A frame's step on a viewer's clock: 25 pictures a second.
constexpr uint64_t kFrameStep = 40'000;

// What the service's process holds now, from /proc.
struct Usage {
    long residentKiB = -1;
    long threads = -1;
    long descriptors = -1;
};

Usage usageOf(int pid) {
    Usage usage;
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) usage.residentKiB = std::stol(line.substr(6));
        if (line.rfind("Threads:", 0) == 0) usage.threads = std::stol(line.substr(8));
    }
    if (DIR* folder = ::opendir(("/proc/" + std::to_string(pid) + "/fd").c_str())) {
        usage.descriptors = 0;
        while (const dirent* entry = ::readdir(folder)) usage.descriptors += entry->d_name[0] != '.';
        ::closedir(folder);
    }
    return usage;
}

std::string addDevice(Cloud& cloud, const std::string& serial, int channels = 1) {
    NimbravaTest::SimulatedDevice device;
    device.serial = serial;
    device.password = kPassword;
    device.name = "Shared camera";
    device.deviceType = channels > 1 ? "NVR" : "IPC";
    device.channels = channels;
    cloud.addDevice(device);
    cloud.setDeviceFaults(serial, {});
    return serial;
}

std::unique_ptr<DeviceClient> watch(const Cloud& cloud, const std::string& serial, const std::string& stream = "sub",
                                    const std::string& source = {}, int receiveBuffer = 0) {
    auto client = std::make_unique<DeviceClient>(cloud.devicePort(), source, receiveBuffer);
    client->hello(serial, 1, stream);
    client->auth("admin", kPassword);
    return client;
}

// The next `count` video frames a viewer gets (fewer when the stream ends).
std::vector<StreamFrame> videoFrames(DeviceClient& client, int count) {
    std::vector<StreamFrame> frames;
    for (int i = 0; i < count * 4 && int(frames.size()) < count; ++i) {
        auto frame = client.next();
        if (!frame) break;
        if (frame->kind == StreamFrameKind::Video) frames.push_back(std::move(*frame));
    }
    return frames;
}

// Every frame decodes: the first is a keyframe at the viewer's time 0, and each gap in the pictures (on the
// viewer's clock, a step of more than one frame) is followed by a keyframe, never by a picture whose reference
// it missed. The gaps seen.
int expectDecodable(const std::vector<StreamFrame>& frames, const std::string& who) {
    int gaps = 0;
    LocalCloudTest::Decoder decoder;
    for (size_t i = 0; i < frames.size(); ++i) {
        if (i == 0) {
            EXPECT_TRUE(frames[0].isKeyframe()) << who;
            EXPECT_EQ(frames[0].timestamp, 0u) << who;
        } else {
            const uint64_t step = frames[i].timestamp - frames[i - 1].timestamp;
            EXPECT_GE(step, kFrameStep) << who << " frame " << i;
            if (step != kFrameStep) {
                ++gaps;
                EXPECT_TRUE(frames[i].isKeyframe()) << who << ": a picture after a gap of " << step << " us, frame " << i;
            }
        }
        EXPECT_EQ(decoder.decode(frames[i].payload).size(), 1u) << who << " frame " << i;
    }
    return gaps;
}

class LocalCloudLiveSharingTest : public NimbravaTest::SharedCloudTest {
protected:
    // A device of its own per test, so no broadcast or fault is shared with another test.
    std::string device() {
        return addDevice(cloud(), std::string("SIMLIVE") + testing::UnitTest::GetInstance()->current_test_info()->name());
    }
};

// 256 streams that are never read, from eight clients of 32 each, on one channel's sub stream (as a split view
// asks): one encoder on one thread serves them all, and the service stays within half again its idle memory and
// threads while it holds every one of them. Idle is the service once it has served a stream and let it go, so
// what a first stream loads once (the codec's and the fonts' pages) is in it. A new viewer still gets the picture
// from a keyframe.
TEST(LocalCloudLiveSharingBurstTest, UnreadStreamsStayWithinHalfAgainTheIdleMemoryAndThreads) {
    Cloud cloud;
    const std::string serial = addDevice(cloud, "SIMLIVEBURST");
    const long startThreads = usageOf(cloud.pid()).threads;
    {
        auto first = watch(cloud, serial);
        ASSERT_EQ(first->result(), 0);
        ASSERT_EQ(videoFrames(*first, 10).size(), 10u);
    }
    // The broadcast's thread ends once its viewer has gone: a bounded wait for it.
    Usage idle = usageOf(cloud.pid());
    for (int i = 0; i < 50 && idle.threads > startThreads; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        idle = usageOf(cloud.pid());
    }
    ASSERT_GT(idle.residentKiB, 0);
    // Each burst viewer gets its keyframe and then nothing more, held open: an unread stream that fills its
    // socket is dropped after its stall limit, which on a loaded machine can come before the burst is open.
    cloud.setDeviceFaults(serial, {.stallAfterFrames = 1});
    constexpr int kClients = 8, kStreamsEach = 32;
    std::vector<std::vector<std::unique_ptr<DeviceClient>>> streams(kClients);
    std::atomic<int> accepted{0};
    {
        std::vector<std::thread> openers;
        for (int client = 0; client < kClients; ++client)
            openers.emplace_back([&, client] {
                const std::string source = "127.0.0." + std::to_string(2 + client);
                for (int i = 0; i < kStreamsEach; ++i) {
                    streams[size_t(client)].push_back(watch(cloud, serial, "sub", source));
                    accepted += streams[size_t(client)].back()->result() == 0;
                }
            });
        for (auto& opener : openers) opener.join();
    }
    ASSERT_EQ(accepted, kClients * kStreamsEach);
    // The handshakes' threads end just after their results: a bounded wait for the service to settle.
    Usage burst = usageOf(cloud.pid());
    for (int i = 0; i < 30 && (burst.threads > idle.threads * 3 / 2 || burst.residentKiB > idle.residentKiB * 3 / 2); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        burst = usageOf(cloud.pid());
    }
    std::printf("[ burst    ] %d unread live streams: resident memory %ld KiB idle, %ld KiB with them; threads %ld "
                "idle, %ld with them; descriptors %ld idle, %ld with them\n",
                int(accepted), idle.residentKiB, burst.residentKiB, idle.threads, burst.threads, idle.descriptors,
                burst.descriptors);
    // Measured while the service still holds every stream.
    EXPECT_GE(burst.descriptors, idle.descriptors + kClients * kStreamsEach);
    EXPECT_LE(burst.residentKiB, idle.residentKiB * 3 / 2);
    EXPECT_LE(burst.threads, idle.threads * 3 / 2);

    // The burst fills the port's 256 connections: one client's go (a bounded wait for the service to close
    // them), and another viewer takes one.
    streams.back().clear();
    const long left = burst.descriptors - kStreamsEach;
    for (int i = 0; i < 100 && usageOf(cloud.pid()).descriptors > left; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_LE(usageOf(cloud.pid()).descriptors, left);
    cloud.setDeviceFaults(serial, {});
    auto viewer = watch(cloud, serial);
    ASSERT_EQ(viewer->result(), 0);
    const auto frames = videoFrames(*viewer, 10);
    ASSERT_EQ(frames.size(), 10u);
    expectDecodable(frames, "a viewer beside the burst");
}

// A viewer joining a stream that runs for another starts at a keyframe on its own clock, and both go on
// decoding every picture; neither misses one.
TEST_F(LocalCloudLiveSharingTest, AJoinerStartsAtAKeyframeAndBothDecodeEveryPicture) {
    const std::string serial = device();
    auto first = watch(cloud(), serial);
    ASSERT_EQ(first->result(), 0);
    auto before = videoFrames(*first, 13);
    ASSERT_EQ(before.size(), 13u);
    auto second = watch(cloud(), serial);
    ASSERT_EQ(second->result(), 0);
    const auto joined = videoFrames(*second, 20);
    ASSERT_EQ(joined.size(), 20u);
    EXPECT_EQ(expectDecodable(joined, "the joiner"), 0);
    auto after = videoFrames(*first, 20);
    before.insert(before.end(), after.begin(), after.end());
    EXPECT_EQ(expectDecodable(before, "the first viewer"), 0);
}

// A viewer that stops reading holds the others back in nothing: the reader gets every picture, in step, while
// the other's buffers are full.
TEST_F(LocalCloudLiveSharingTest, AViewerThatStopsReadingHoldsNoOtherBack) {
    const std::string serial = device();
    auto stopped = watch(cloud(), serial, "main", {}, 4096);
    ASSERT_EQ(stopped->result(), 0);
    // Two thousand setting packets it never reads the answers of: far more than its buffers and the device's
    // hold, so its socket is full from here on.
    const auto packet = NimbravaTest::dataFrame({0x05, 0x40, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00});
    std::vector<uint8_t> flood;
    for (int i = 0; i < 2000; ++i) flood.insert(flood.end(), packet.begin(), packet.end());
    stopped->sendBytes(flood);
    auto reader = watch(cloud(), serial, "main");
    ASSERT_EQ(reader->result(), 0);
    // Three seconds of pictures.
    const auto frames = videoFrames(*reader, 75);
    ASSERT_EQ(frames.size(), 75u);
    EXPECT_EQ(expectDecodable(frames, "the reader"), 0);
}

// A viewer on a slow link beside a fast one falls behind: it skips what it cannot take and goes on at a
// keyframe, each picture it gets decodable, while the fast one goes on (how many pictures a reader gets in
// step depends on how busy the machine is, so that is not counted here).
TEST_F(LocalCloudLiveSharingTest, AViewerBehindSkipsToTheNextKeyframe) {
    const std::string serial = device();
    auto fast = watch(cloud(), serial, "main");
    ASSERT_EQ(fast->result(), 0);
    // The pace goes with the login: set for the slow one only, well under what a main stream makes.
    cloud().setDeviceFaults(serial, {.slowBytesPerSecond = 5'000});
    auto slow = watch(cloud(), serial, "main");
    ASSERT_EQ(slow->result(), 0);
    // The pace stays set: the device takes it up as the stream starts, which may come after the login's answer.
    // The slow one reads nothing while the fast one takes four seconds of pictures: it is far behind then,
    // however slowly a loaded machine runs both.
    const auto fastFrames = videoFrames(*fast, 100);
    ASSERT_EQ(fastFrames.size(), 100u);
    expectDecodable(fastFrames, "the fast viewer");
    // Its pictures up to the first gap, the keyframe after it included.
    std::vector<StreamFrame> slowFrames;
    while (slowFrames.size() < 60) {
        auto next = videoFrames(*slow, 1);
        ASSERT_EQ(next.size(), 1u);
        slowFrames.push_back(std::move(next.front()));
        const size_t n = slowFrames.size();
        if (n > 1 && slowFrames[n - 1].timestamp - slowFrames[n - 2].timestamp != kFrameStep) break;
    }
    EXPECT_GT(expectDecodable(slowFrames, "the slow viewer"), 0) << "it fell behind and skipped";
}

// Alone on a slow link a viewer gets every picture that is encoded, each late: no picture is made that no
// viewer takes.
TEST_F(LocalCloudLiveSharingTest, ALoneSlowViewerGetsEveryPictureEncoded) {
    const std::string serial = device();
    cloud().setDeviceFaults(serial, {.slowBytesPerSecond = 5'000});
    auto slow = watch(cloud(), serial);
    ASSERT_EQ(slow->result(), 0);
    const auto frames = videoFrames(*slow, 15);
    ASSERT_EQ(frames.size(), 15u);
    EXPECT_EQ(expectDecodable(frames, "the slow viewer"), 0);
}

// A client address holds 32 streams at most: the next login is refused (3) while another client still streams,
// and a stream given back makes room again.
TEST_F(LocalCloudLiveSharingTest, AClientHoldsThirtyTwoStreamsAtMost) {
    const std::string serial = addDevice(cloud(), "SIMLIVESTREAMCAP", 2);
    // Silent streams: held open for a minute, never dropped for not reading.
    cloud().setDeviceFaults(serial, {.stallAfterFrames = 0});
    std::vector<std::unique_ptr<DeviceClient>> held;
    for (int i = 0; i < 32; ++i) {
        held.push_back(std::make_unique<DeviceClient>(cloud().devicePort(), "127.0.0.2"));
        held.back()->hello(serial, 1 + i % 2, i % 4 < 2 ? "sub" : "main");
        held.back()->auth("admin", kPassword);
        ASSERT_EQ(held.back()->result(), 0) << i;
    }
    auto refused = watch(cloud(), serial, "sub", "127.0.0.2");
    EXPECT_EQ(refused->result(), 3);
    EXPECT_TRUE(refused->closes());
    cloud().setDeviceFaults(serial, {});
    auto other = watch(cloud(), serial, "sub", "127.0.0.3");
    EXPECT_EQ(other->result(), 0);
    ASSERT_EQ(videoFrames(*other, 1).size(), 1u);

    held.pop_back();
    int result = -1;
    for (int attempt = 0; attempt < 100 && result != 0; ++attempt) {
        auto again = watch(cloud(), serial, "sub", "127.0.0.2");
        result = again->result();
        if (result != 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(result, 0);
}

}  // namespace

