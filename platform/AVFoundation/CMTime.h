#pragma once
// The media framework's time value (Core Media's CMTime): value / timescale seconds, with a flag that
// tells a valid time from an unknown one. A plain value.

#include <cstdint>

using CMTimeValue = int64_t;
using CMTimeScale = int32_t;

enum CMTimeFlags : uint32_t {
    kCMTimeFlags_Valid = 1u << 0,
};

struct CMTime {
    CMTimeValue value = 0;
    CMTimeScale timescale = 0;
    uint32_t flags = 0;
};

inline constexpr CMTime kCMTimeInvalid{};
inline constexpr CMTime kCMTimeZero{0, 1, kCMTimeFlags_Valid};

inline CMTime CMTimeMake(CMTimeValue value, CMTimeScale timescale) { return {value, timescale, kCMTimeFlags_Valid}; }
inline bool CMTIME_IS_VALID(const CMTime& time) { return (time.flags & kCMTimeFlags_Valid) != 0; }
// Seconds; 0 for an invalid time or one without a timescale (the platform answered NaN).
inline double CMTimeGetSeconds(const CMTime& time) {
    return CMTIME_IS_VALID(time) && time.timescale != 0 ? double(time.value) / double(time.timescale) : 0;
}
