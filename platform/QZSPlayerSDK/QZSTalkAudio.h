#pragma once
// Talk audio as it travels between the phone and a device: 16-bit mono PCM samples, little-endian, in
// packets of 20 ms. The window's connection encodes what the microphone gives; the device's sound and its
// echo of a talk are decoded for the speaker.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace QZSTalkAudio {

// Samples a talk packet carries: 20 ms at 8000 a second.
inline constexpr size_t kSamplesPerPacket = 160;
inline constexpr uint64_t kPacketMicroseconds = 20'000;

void encode(const int16_t* samples, size_t count, std::vector<uint8_t>* bytes);
// An odd last byte is no sample and is left out.
void decode(const uint8_t* bytes, size_t size, std::vector<int16_t>* samples);

}  // namespace QZSTalkAudio
