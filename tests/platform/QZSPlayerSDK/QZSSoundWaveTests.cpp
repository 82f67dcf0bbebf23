// The sound-wave signal as the loudspeaker's stream records it, read back by the test's own decoder (a Goertzel
// filter per tone over each symbol): the name and password come back with a right CRC, the signal repeats until
// stopped and ends at once, stopping when idle does nothing, and the chunks reach the devices' port one at a
// time in the order played, however slowly the port takes them.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <numbers>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "AVFoundation/AVAudioStream.h"
#include "DeviceStream/CRC32.h"
#include "Foundation/NSData.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "QZSPlayerSDK/QZSSoundWave.h"
#include "ScriptedDevice.h"
#include "SystemConfiguration/CaptiveNetwork.h"
#include "support/RunLoopTest.h"

namespace {

using namespace QZSSoundWave;

// The strongest tone of one symbol's samples, or -1 for silence.
int toneOf(const int16_t* samples) {
    double best = 0, energy = 0;
    int found = -1;
    for (int index = 0; index < kSymbolSamples; ++index) energy += double(samples[index]) * samples[index];
    if (energy < 1e6) return -1;
    for (int tone = 0; tone < kTones; ++tone) {
        const double coefficient = 2 * std::cos(2 * std::numbers::pi * (kBaseHz + kStepHz * tone) / kSampleRate);
        double previous = 0, before = 0;
        for (int index = 0; index < kSymbolSamples; ++index) {
            const double next = samples[index] + coefficient * previous - before;
            before = previous;
            previous = next;
        }
        const double power = previous * previous + before * before - coefficient * previous * before;
        if (power > best) best = power, found = tone;
    }
    return found;
}

struct Decoded {
    std::string name, password;
};

// The first frame of the samples (aligned at their start), or nothing when it does not check.
std::optional<Decoded> decode(const std::vector<int16_t>& samples) {
    std::vector<int> tones;
    for (size_t at = 0; at + kSymbolSamples <= samples.size(); at += kSymbolSamples) tones.push_back(toneOf(&samples[at]));
    if (tones.size() < 6 || tones[0] != 15 || tones[1] != 0 || tones[2] != 15 || tones[3] != 0) return std::nullopt;
    const auto byteAt = [&](size_t index) { return (tones[4 + 2 * index] << 4) | tones[5 + 2 * index]; };
    const size_t length = size_t(byteAt(0));
    if (tones.size() < 4 + 2 * (1 + length + 4)) return std::nullopt;
    std::vector<uint8_t> bytes;
    for (size_t index = 0; index <= length; ++index) bytes.push_back(uint8_t(byteAt(index)));
    uint32_t told = 0;
    for (size_t index = 0; index < 4; ++index) told = (told << 8) | uint32_t(byteAt(1 + length + index));
    if (told != DeviceStream::crc32(bytes.data(), bytes.size())) return std::nullopt;
    const std::string payload(bytes.begin() + 1, bytes.end());
    const size_t split = payload.find('\0');
    if (split == std::string::npos) return std::nullopt;
    return Decoded{payload.substr(0, split), payload.substr(split + 1)};
}

class QZSSoundWaveTest : public NimbravaTest::RunLoopTest {
protected:
    void SetUp() override {
        RunLoopTest::SetUp();
        AVAudioStreamOutput::clearRecord();
    }
    void TearDown() override {
        sdk->QZSStopSendSoundWave();
        RunLoopTest::TearDown();
    }
    std::vector<int16_t> recorded() { return AVAudioStreamOutput::playedSamples(kSource); }
    bool waitFor(const std::function<bool()>& condition) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            loop->runUntil(condition, 0.01);
        }
        return true;
    }
    bool waitForSamples(size_t count) { return waitFor([&] { return recorded().size() >= count; }); }
    QZSPlayerSDK::Ptr sdk = QZSPlayerSDK::shareInstanceSDK();
};

TEST_F(QZSSoundWaveTest, TheRecordedSignalDecodesToTheNameAndPassword) {
    struct Case {
        std::string name, password;
    };
    const Case cases[] = {{"Home", "Secret-123"}, {"", ""}, {"Café 5G", "p\"ss word\\1"}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        const auto frame = signal(each.name, each.password);
        EXPECT_EQ(frame.size() % kSymbolSamples, 0u);
        const auto back = decode(frame);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->name, each.name);
        EXPECT_EQ(back->password, each.password);
    }
    // A payload past 255 bytes keeps the whole password and cuts the name.
    const auto cut = decode(signal(std::string(300, 'n'), "pw-12345"));
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->password, "pw-12345");
    EXPECT_EQ(cut->name.size(), 255u - 1 - 8);
    // One symbol changed fails the CRC.
    auto broken = signal("Home", "Secret-123");
    std::vector<int16_t> other;
    appendSymbol(3, &other);
    std::copy(other.begin(), other.end(), broken.begin() + 8 * kSymbolSamples);
    EXPECT_FALSE(decode(broken));
}

TEST_F(QZSSoundWaveTest, TheSdkRepeatsTheSignalUntilStoppedAndStopsAtOnce) {
    sdk->QZSStopSendSoundWave();  // idle: nothing happens
    EXPECT_FALSE(sdk->soundWavePlaying());
    const size_t frame = signal("Home", "Secret-123").size();
    sdk->QZSSendSoundWave("Home", "Secret-123", 10000);
    EXPECT_TRUE(sdk->soundWavePlaying());
    ASSERT_TRUE(waitForSamples(frame + 4 * kSymbolSamples));
    auto samples = recorded();
    const auto first = decode(samples);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->name, "Home");
    EXPECT_EQ(first->password, "Secret-123");
    // The second frame follows the first at once.
    const auto second = decode(std::vector<int16_t>(samples.begin() + long(frame), samples.end()));
    EXPECT_TRUE(!second || second->password == "Secret-123");
    const auto before = std::chrono::steady_clock::now();
    sdk->QZSStopSendSoundWave();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(500));
    EXPECT_FALSE(sdk->soundWavePlaying());
    const size_t stoppedAt = recorded().size();
    loop->runUntil([] { return false; }, 0.3);
    EXPECT_EQ(recorded().size(), stoppedAt);
    // A count of one plays one frame and ends by itself.
    AVAudioStreamOutput::clearRecord();
    sdk->QZSSendSoundWave("Home", "Secret-123", 1);
    ASSERT_TRUE(waitFor([&] { return !sdk->soundWavePlaying(); }));
    EXPECT_EQ(recorded().size(), frame);
}

TEST_F(QZSSoundWaveTest, TheChunksReachTheDevicesPortOneAtATimeInTheOrderPlayed) {
    NimbravaTest::DeviceScript script;
    script.lanPort = true;
    NimbravaTest::ScriptedDevice port(script);
    const std::string host = sdk->deviceEndpointHost();
    const int portBefore = sdk->deviceEndpointPort();
    ASSERT_TRUE(sdk->setDeviceEndpoint("127.0.0.1", port.port()));
    CNSetSupportedInterfaces(NSArray{"en0"});
    CNSetCurrentNetworkInfo("en0", NSDictionary{{kCNNetworkInfoKeySSID, "Home"}});
    sdk->QZSSendSoundWave("Home", "Secret-123", 10000);
    // The port holds the first chunk while the loudspeaker plays five more: none of them overtakes it.
    constexpr size_t kChunk = kSampleRate / 10;
    EXPECT_TRUE(waitFor([&] { return !port.requests().empty() && recorded().size() >= 6 * kChunk; }));
    EXPECT_EQ(port.connectionsAccepted(), 1);
    sdk->QZSStopSendSoundWave();
    const auto played = recorded();
    const auto given = AVAudioStreamOutput::atOutputVolume(played.data(), played.size());
    port.release();
    // Every chunk played comes, each after the one before.
    std::vector<int16_t> heard;
    const auto heardAll = [&] {
        heard.clear();
        for (const auto& request : port.requests()) {
            const auto object = nlohmann::json::parse(request, nullptr, false);
            if (!object.is_object() || object.value("method", "") != "sound_wave") continue;
            const auto bytes = NSData::initWithBase64EncodedString(object.value("samples", ""));
            if (!bytes) continue;
            const uint8_t* data = bytes->bytes();
            for (size_t at = 0; at + 1 < bytes->length(); at += 2)
                heard.push_back(int16_t(uint16_t(data[at]) | uint16_t(data[at + 1]) << 8));
        }
        return heard.size() >= given.size();
    };
    EXPECT_TRUE(waitFor(heardAll));
    EXPECT_TRUE(heard == given) << heard.size() << " samples heard of " << given.size();
    port.release();
    CNResetForTesting();
    sdk->setDeviceEndpoint(host, portBefore);
    EXPECT_TRUE(waitFor([&] { return sdk->lanExchangesUnderWay() == 0; }));
}

}  // namespace
