#pragma once
// Decodes a sound file whole with FFmpeg, apart from the code under test, so tests see what a player
// elsewhere would hear. (FFmpeg's headers stay in the .cpp: its AVMediaType meets the capture device's.)

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace AacTest {

struct Decoded {
    bool ok = false;
    std::string format;  // the container libavformat found
    int sampleRate = 0;
    int channels = 0;
    std::vector<float> samples;  // the first channel, -1...1
    double seconds() const { return sampleRate ? double(samples.size()) / sampleRate : 0; }
    // The root mean square of the samples from..to seconds.
    double rms(double from, double to) const {
        const size_t a = size_t(from * sampleRate), b = std::min(samples.size(), size_t(to * sampleRate));
        double sum = 0;
        for (size_t i = a; i < b; ++i) sum += double(samples[i]) * samples[i];
        return b > a ? std::sqrt(sum / double(b - a)) : 0;
    }
};

Decoded decode(const std::string& path);

}  // namespace AacTest
