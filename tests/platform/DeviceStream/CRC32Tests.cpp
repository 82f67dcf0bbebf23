#include "DeviceStream/CRC32.h"

#include <gtest/gtest.h>

#include <string>

namespace {

uint32_t crcOf(const std::string& text) {
    return DeviceStream::crc32(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

}  // namespace

TEST(CRC32Test, KnownValues) {
    const struct {
        std::string text;
        uint32_t crc;
    } cases[] = {
        {"", 0x00000000u},
        {"a", 0xE8B7BE43u},
        {"123456789", 0xCBF43926u},  // the standard check value
        {std::string("\0\0\0\0", 4), 0x2144DF1Cu},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
    };
    for (const auto& c : cases) EXPECT_EQ(crcOf(c.text), c.crc) << c.text;
}

// A message followed by its own CRC (least significant byte first) always checks to the same residue, whatever
// its length and bytes: a table of cases cannot cover every length, this covers 300 of them.
TEST(CRC32Test, MessageWithItsOwnCheckLeavesTheResidue) {
    std::string bytes;
    for (int index = 0; index < 300; ++index) {
        bytes.push_back(char(index * 37 + 11));
        std::string checked = bytes;
        const uint32_t crc = crcOf(bytes);
        for (int shift = 0; shift < 32; shift += 8) checked.push_back(char(crc >> shift));
        ASSERT_EQ(crcOf(checked), 0x2144DF1Cu) << index;
    }
    EXPECT_EQ(DeviceStream::crc32(nullptr, 0), 0u);
}
