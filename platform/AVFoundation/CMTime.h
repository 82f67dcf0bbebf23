#pragma once
// Media times as rational numbers of seconds (the platform's CoreMedia times): value / timescale.

#include <cstdint>

using CMTimeValue = int64_t;
using CMTimeScale = int32_t;

enum CMTimeFlags : uint32_t {
    kCMTimeFlags_Valid = 1u << 0,
    kCMTimeFlags_PositiveInfinity = 1u << 2,
    kCMTimeFlags_NegativeInfinity = 1u << 3,
    kCMTimeFlags_Indefinite = 1u << 4,
};

struct CMTime {
    CMTimeValue value = 0;
    CMTimeScale timescale = 0;
    uint32_t flags = 0;
    int64_t epoch = 0;
};

inline constexpr CMTime kCMTimeInvalid{};
inline constexpr CMTime kCMTimeZero{0, 1, kCMTimeFlags_Valid, 0};

CMTime CMTimeMake(CMTimeValue value, CMTimeScale timescale);
// The nearest time in the given timescale (600 when it is not positive).
CMTime CMTimeMakeWithSeconds(double seconds, CMTimeScale preferredTimescale);
// 0 for an invalid or indefinite time, infinities as such.
double CMTimeGetSeconds(CMTime time);
inline bool CMTIME_IS_VALID(CMTime time) { return (time.flags & kCMTimeFlags_Valid) != 0; }
inline bool CMTIME_IS_INVALID(CMTime time) { return !CMTIME_IS_VALID(time); }
// -1, 0 or 1 by the seconds the times stand for; an invalid time sorts before every valid one.
int32_t CMTimeCompare(CMTime a, CMTime b);
