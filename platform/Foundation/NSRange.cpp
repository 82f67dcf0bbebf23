/*
 * Range arithmetic on half-open spans: ranges that only touch intersect as {0, 0}, and a union
 * also covers the gap, so {0, 2} and {5, 3} give {0, 8}.
 */
#include "Foundation/NSRange.h"

#include <algorithm>

NSRange NSIntersectionRange(NSRange a, NSRange b) {
    NSUInteger start = std::max(a.location, b.location);
    NSUInteger end = std::min(a.max(), b.max());
    return end <= start ? NSRange{0, 0} : NSRange{start, end - start};
}

NSRange NSUnionRange(NSRange a, NSRange b) {
    NSUInteger start = std::min(a.location, b.location);
    return {start, std::max(a.max(), b.max()) - start};
}

std::string NSStringFromRange(NSRange range) {
    return "{" + std::to_string(range.location) + ", " + std::to_string(range.length) + "}";
}
