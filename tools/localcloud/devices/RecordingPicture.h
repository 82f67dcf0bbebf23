#pragma once
// A picture of a recording as a simulated device plays it back: the channel's test picture drawn for the
// recorded time of day, and the recorded moment itself (the second and the frame in it) written along the
// bottom as a block code of two rows of twenty black or white blocks, which survives the encoder and any
// scaling that keeps the aspect, so a test reads from a shown picture what moment it shows.

#include <cstdint>
#include <optional>
#include <string>

#include "TestPicture.h"

namespace LocalCloud {

// Frames a recorded second holds, and so a key frame a second.
inline constexpr int kRecordingFramesPerSecond = 25;

struct RecordedMoment {
    int64_t second = 0;  // seconds since 1970 (UTC)
    int frame = 0;       // 0 to kRecordingFramesPerSecond - 1
    bool operator==(const RecordedMoment&) const = default;
    // Microseconds since 1970, as the frames' timestamps carry it.
    uint64_t microseconds() const { return uint64_t(second) * 1'000'000 + uint64_t(frame) * 40'000; }
};

// The picture of `moment`: the test picture of channel and serial at its local time of day (this process's
// time zone, the device's), the moving bar following the frame, the block code over its bottom eighth.
TestPictureFrame drawRecordingPicture(const std::string& channelName, const std::string& serial,
                                      const RecordedMoment& moment, int width, int height);

// Writes the moment's block code into a picture of Cairo's ARGB32 pixels.
void stampRecordingBlockCode(TestPictureFrame& picture, const RecordedMoment& moment);

// Reads the block code from 32-bit pixels of any channel order (the three colour channels are averaged) of a
// picture that shows a recorded picture whole, filling width and height; nothing when a block is neither
// clearly black nor clearly white or its check does not add up.
std::optional<RecordedMoment> readRecordingBlockCode(const uint8_t* pixels, int width, int height, int stride);

}  // namespace LocalCloud
