#pragma once
// The bare work under the platform recorder: microphone samples (16-bit mono at 8000 a second) resampled by
// libswresample and encoded by libavcodec's "aac" encoder into an ADTS file by libavformat's "adts" muxer.
// Kept apart from the benchmark's file: FFmpeg's AVMediaType meets the capture device's.

#include <cstdint>
#include <string>
#include <vector>

namespace BareAac {

// Encodes the samples, handed over in pieces of `piece` samples; false when FFmpeg refuses a step.
bool recordFile(const std::string& path, const std::vector<int16_t>& samples, size_t piece, int rate,
                int64_t bitRate);

}  // namespace BareAac
