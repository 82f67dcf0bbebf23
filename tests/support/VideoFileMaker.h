#pragma once
// Writes short video files for tests with FFmpeg's own encoder: MPEG-4 Visual in an MP4 container,
// every frame one solid colour. Link NimbravaTestVideo to use it.

#include <cstdint>
#include <string>
#include <vector>

namespace NimbravaTest {

struct VideoColor {
    uint8_t red, green, blue;
};

// One frame a colour, at framesPerSecond, width × height (even sizes). False when it cannot be written.
bool writeSolidColorVideo(const std::string& path, const std::vector<VideoColor>& frames, int width = 64,
                          int height = 48, int framesPerSecond = 10);

}  // namespace NimbravaTest
