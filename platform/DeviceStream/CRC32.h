#pragma once
// CRC-32 (IEEE, reflected, as zlib computes it) of the sound-wave provisioning frame: the player SDK sends it
// after the frame's length and payload and the simulated cameras check it, so both take this one.

#include <cstddef>
#include <cstdint>

namespace DeviceStream {

uint32_t crc32(const uint8_t* bytes, size_t size);

}  // namespace DeviceStream
