/*
 * Makes media times, turns them into seconds and compares them; the flags are looked at before
 * value and timescale, which mean nothing for an invalid or infinite time.
 */
#include "AVFoundation/CMTime.h"

#include <cmath>
#include <limits>

CMTime CMTimeMake(CMTimeValue value, CMTimeScale timescale) {
    if (timescale <= 0) return kCMTimeInvalid;
    return CMTime{value, timescale, kCMTimeFlags_Valid, 0};
}

CMTime CMTimeMakeWithSeconds(double seconds, CMTimeScale preferredTimescale) {
    if (std::isnan(seconds)) return kCMTimeInvalid;
    if (std::isinf(seconds))
        return CMTime{0, 0, kCMTimeFlags_Valid | (seconds > 0 ? kCMTimeFlags_PositiveInfinity : kCMTimeFlags_NegativeInfinity),
                      0};
    CMTimeScale scale = preferredTimescale > 0 ? preferredTimescale : 600;
    // Rounds to the nearest tick: 1.5 seconds at 600 gives 900/600.
    return CMTimeMake(static_cast<CMTimeValue>(std::llround(seconds * scale)), scale);
}

double CMTimeGetSeconds(CMTime time) {
    if (!CMTIME_IS_VALID(time) || (time.flags & kCMTimeFlags_Indefinite)) return 0;
    if (time.flags & kCMTimeFlags_PositiveInfinity) return std::numeric_limits<double>::infinity();
    if (time.flags & kCMTimeFlags_NegativeInfinity) return -std::numeric_limits<double>::infinity();
    return static_cast<double>(time.value) / time.timescale;
}

int32_t CMTimeCompare(CMTime a, CMTime b) {
    bool va = CMTIME_IS_VALID(a), vb = CMTIME_IS_VALID(b);
    if (!va || !vb) return va == vb ? 0 : (va ? 1 : -1);
    // Comparing seconds makes different timescales agree: 1/2 equals 300/600. An indefinite time
    // counts as 0 here, so it equals kCMTimeZero.
    double sa = CMTimeGetSeconds(a), sb = CMTimeGetSeconds(b);
    return sa < sb ? -1 : (sa > sb ? 1 : 0);
}
