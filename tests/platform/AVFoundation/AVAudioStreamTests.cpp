#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "AVFoundation/AVAudioStream.h"

namespace {

// A listening window plays for hours in the program: its record keeps the newest minute or so, in order, and
// never grows past half a record more.
TEST(AVAudioStreamOutput, TheRecordKeepsTheNewestSamplesInOrder) {
    AVAudioStreamOutput::clearRecord();
    const std::string source = "record test";
    constexpr size_t kPacket = 160;
    const size_t total = 4 * AVAudioStreamOutput::kRecordedSamples + 37 * kPacket;
    std::vector<int16_t> packet(kPacket);
    size_t largest = 0;
    for (size_t played = 0; played < total; played += kPacket) {
        for (size_t i = 0; i < kPacket; ++i) packet[i] = static_cast<int16_t>((played + i) % 30011);
        AVAudioStreamOutput::play(source, packet.data(), packet.size());
        if (played % (AVAudioStreamOutput::kRecordedSamples / 4) == 0)
            largest = std::max(largest, AVAudioStreamOutput::playedSamples(source).size());
    }
    const auto kept = AVAudioStreamOutput::playedSamples(source);
    ASSERT_GE(kept.size(), AVAudioStreamOutput::kRecordedSamples);
    EXPECT_LE(std::max(largest, kept.size()), AVAudioStreamOutput::kRecordedSamples * 3 / 2);
    const size_t first = total - kept.size();
    for (size_t i = 0; i < kept.size(); ++i)
        ASSERT_EQ(kept[i], static_cast<int16_t>((first + i) % 30011)) << "sample " << i;
    // Short plays stay whole, and other sources are their own.
    AVAudioStreamOutput::clearRecord();
    AVAudioStreamOutput::play(source, packet.data(), 3);
    EXPECT_EQ(AVAudioStreamOutput::playedSamples(source), std::vector<int16_t>(packet.begin(), packet.begin() + 3));
    EXPECT_TRUE(AVAudioStreamOutput::playedSamples("another").empty());
    AVAudioStreamOutput::clearRecord();
}

}  // namespace
