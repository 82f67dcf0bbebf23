/*
 * Computes the checksum bit by bit without a table; empty input gives 0.
 */
#include "DeviceStream/CRC32.h"

namespace DeviceStream {

uint32_t crc32(const uint8_t* bytes, size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t index = 0; index < size; ++index) {
        crc ^= bytes[index];
        // The subtraction yields an all-ones mask when the low bit is 1 and zero otherwise,
        // applying the polynomial without a branch.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

}  // namespace DeviceStream
