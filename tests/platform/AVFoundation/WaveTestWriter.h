#pragma once
// Writes small WAVE files of silence for tests.

#include <cstdint>
#include <string>

namespace WaveTest {

inline void put16(std::string& s, uint16_t v) { s += char(v & 0xFF), s += char(v >> 8); }
inline void put32(std::string& s, uint32_t v) { put16(s, uint16_t(v & 0xFFFF)), put16(s, uint16_t(v >> 16)); }

// A WAVE file of silence: 16-bit PCM, the given rate, channels and frames.
inline std::string wave(uint32_t rate, uint16_t channels, uint32_t frames, uint16_t tag = 1, uint16_t bits = 16) {
    const uint32_t dataSize = frames * channels * (bits / 8);
    std::string s = "RIFF";
    put32(s, 36 + dataSize);
    s += "WAVEfmt ";
    put32(s, 16);
    put16(s, tag);
    put16(s, channels);
    put32(s, rate);
    put32(s, rate * channels * (bits / 8));
    put16(s, uint16_t(channels * (bits / 8)));
    put16(s, bits);
    s += "data";
    put32(s, dataSize);
    s += std::string(dataSize, '\0');
    return s;
}

}  // namespace WaveTest
