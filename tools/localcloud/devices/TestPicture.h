#pragma once
// One frame of a simulated channel's moving test picture: the channel's name, the device's serial, the time
// of day and a bar that moves with the frame index, over fixed colour bands. The same inputs always give the
// same pixels; nothing here reads the clock. A turned head shifts the scene (bands and horizon line), not the
// texts.

#include <cstdint>
#include <string>
#include <vector>

namespace LocalCloud {

struct TestPictureContent {
    std::string channelName;
    std::string serial;
    int secondOfDay = 0;  // 0 to 86399
    uint64_t frameIndex = 0;
    // Where the head points (PanTilt.h), in pixels: the bands shift right and the horizon line down.
    int shiftX = 0;
    int shiftY = 0;
};

// Cairo's ARGB32: 32-bit premultiplied pixels in native byte order (B, G, R, A in memory on little-endian).
struct TestPictureFrame {
    int width = 0;
    int height = 0;
    int stride = 0;
    std::vector<uint8_t> pixels;
};

constexpr int kTestPictureMaxSide = 4096;

// Throws std::invalid_argument for a size outside 16 to kTestPictureMaxSide or a time outside the day.
TestPictureFrame drawTestPicture(const TestPictureContent& content, int width, int height);

// The bar's left edge in a picture of the given width: it steps across and starts again.
int testPictureBarX(uint64_t frameIndex, int width);

}  // namespace LocalCloud
