#include "adddevice/QBTools.h"

#include "Foundation/NSBundle.h"

std::string QBTools::formatBandWidth(uint64_t bytesPerSecond) {
    constexpr uint64_t kilo = 1024, mega = kilo * kilo, giga = mega * kilo;
    const uint64_t bits = bytesPerSecond * 8;  // unsigned: wraps modulo 2^64
    if (bits == 0) return NSLocalizedString("0", "");
    if (bits < kilo) return std::to_string(bits);
    if (bits < mega) return std::to_string(bits / kilo + (bits % kilo > kilo / 2 ? 1 : 0)) + "K";
    if (bits < giga) return std::to_string(bits / mega + (bits % mega > mega / 2 ? 1 : 0)) + "M";
    // The whole count, never cut to 32 bits: past 2^31 G a narrower number would come out negative.
    return std::to_string(bits / giga) + "G";
}
