// Bit-rate texts: each threshold, the rounding of K and M (a half down), G cut, the wrap of 8 x the rate.
#include <gtest/gtest.h>

#include "Foundation/NSBundle.h"
#include "adddevice/QBTools.h"

namespace {

TEST(QBToolsTest, BitRatesByTheirPowerOf1024) {
    const struct {
        uint64_t bytes;
        std::string text;
    } cases[] = {
        {0, NSLocalizedString("0", "")},
        {1, "8"},
        {100, "800"},
        {127, "1016"},
        {128, "1K"},
        {192, "1K"},  // exactly one and a half: down
        {193, "2K"},
        {200, "2K"},
        {131071, "1024K"},  // rounded up within its own range
        {131072, "1M"},
        {655360, "5M"},
        {196608, "1M"},  // 1.5 M: down
        {134217727, "1024M"},
        {134217728, "1G"},
        {134217728ull * 3 - 1, "2G"},  // cut, never rounded
        {uint64_t(1) << 61, NSLocalizedString("0", "")},  // 8 x 2^61 wraps to 0
        {(uint64_t(1) << 61) - 1, "17179869183G"},
    };
    for (const auto& one : cases) EXPECT_EQ(QBTools::formatBandWidth(one.bytes), one.text) << one.bytes;
}

}  // namespace
