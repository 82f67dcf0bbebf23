#pragma once
// Talk audio as it travels between the phone and a device: 16-bit mono PCM samples, little-endian, in
// packets of 20 ms. The window's connection encodes what the microphone gives; the device's sound and its
// echo of a talk are decoded for the speaker.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace QZSTalkAudio {

// Samples a talk packet carries: 20 ms at 8000 a second.
inline constexpr size_t kSamplesPerPacket = 160;
inline constexpr uint64_t kPacketMicroseconds = 20'000;

// Inline: a packet is one copy on a little-endian host, which a call would cost as much again as.
inline void encode(const int16_t* samples, size_t count, std::vector<uint8_t>* bytes) {
    bytes->resize(count * 2);
    if constexpr (std::endian::native == std::endian::little) {
        if (count) std::memcpy(bytes->data(), samples, count * 2);
    } else {
        for (size_t i = 0; i < count; ++i) {
            (*bytes)[2 * i] = uint8_t(uint16_t(samples[i]) & 0xff);
            (*bytes)[2 * i + 1] = uint8_t(uint16_t(samples[i]) >> 8);
        }
    }
}

// An odd last byte is no sample and is left out.
inline void decode(const uint8_t* bytes, size_t size, std::vector<int16_t>* samples) {
    const size_t count = size / 2;
    samples->resize(count);
    if constexpr (std::endian::native == std::endian::little) {
        if (count) std::memcpy(samples->data(), bytes, count * 2);
    } else {
        for (size_t i = 0; i < count; ++i) (*samples)[i] = int16_t(uint16_t(bytes[2 * i]) | uint16_t(bytes[2 * i + 1]) << 8);
    }
}

}  // namespace QZSTalkAudio
