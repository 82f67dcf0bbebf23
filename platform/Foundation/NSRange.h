/*
 * A plain location and length pair with its helpers, where the end is exclusive: {2, 3} covers 2,
 * 3 and 4, and max() is 5.
 */
#pragma once
// Ranges over texts and arrays. Text ranges count UTF-16 units, as the platform did.

#include <string>

#include "Foundation/NSObjCRuntime.h"

struct NSRange {
    NSUInteger location = 0;
    NSUInteger length = 0;
    NSUInteger max() const { return location + length; }
    bool operator==(const NSRange&) const = default;
};

inline NSRange NSMakeRange(NSUInteger location, NSUInteger length) { return {location, length}; }
inline NSUInteger NSMaxRange(NSRange range) { return range.location + range.length; }
inline bool NSLocationInRange(NSUInteger location, NSRange range) {
    // Subtracting after the first test avoids location + length, which could wrap for very large
    // values. An empty range contains nothing.
    return location >= range.location && location - range.location < range.length;
}
inline bool NSEqualRanges(NSRange a, NSRange b) { return a == b; }
NSRange NSIntersectionRange(NSRange a, NSRange b);
NSRange NSUnionRange(NSRange a, NSRange b);
std::string NSStringFromRange(NSRange range);  // "{location, length}"
