/*
 * Converts samples to little-endian byte pairs and back, so 0x1234 travels as 34 12. Both ways
 * resize the output to fit, replacing what it held.
 */
#include "QZSTalkAudio.h"

#include <bit>
#include <cstring>

namespace QZSTalkAudio {

void encode(const int16_t* samples, size_t count, std::vector<uint8_t>* bytes) {
    bytes->resize(count * 2);
    if constexpr (std::endian::native == std::endian::little) {
        // An empty vector's data() may be null, which memcpy() must not be given even for zero
        // bytes.
        if (count) std::memcpy(bytes->data(), samples, count * 2);
    } else {
        for (size_t i = 0; i < count; ++i) {
            (*bytes)[2 * i] = uint8_t(uint16_t(samples[i]) & 0xff);
            (*bytes)[2 * i + 1] = uint8_t(uint16_t(samples[i]) >> 8);
        }
    }
}

void decode(const uint8_t* bytes, size_t size, std::vector<int16_t>* samples) {
    // Five bytes give two samples.
    const size_t count = size / 2;
    samples->resize(count);
    if constexpr (std::endian::native == std::endian::little) {
        if (count) std::memcpy(samples->data(), bytes, count * 2);
    } else {
        for (size_t i = 0; i < count; ++i) (*samples)[i] = int16_t(uint16_t(bytes[2 * i]) | uint16_t(bytes[2 * i + 1]) << 8);
    }
}

}  // namespace QZSTalkAudio
