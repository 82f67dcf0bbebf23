#pragma once
// Bit-rate texts of measured byte rates: powers of 1024, K and M rounded to the nearest (a half down), G cut.

#include <cstdint>
#include <string>

class QBTools {
public:
    // The bit rate of `bytesPerSecond` (times 8, modulo 2^64) with a one-letter multiplier and no unit word;
    // 0 gives the text of "0".
    static std::string formatBandWidth(uint64_t bytesPerSecond);
};
