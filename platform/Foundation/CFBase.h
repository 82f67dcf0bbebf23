#pragma once
// The few Core Foundation base types that code written against the platform names: the signed index
// and range of Core Foundation texts and the untyped object reference. Objects are shared here, so a
// CFTypeRef is a shared reference of unknown type; there is no retain count to hand over.

#include <memory>

using CFIndex = long;
inline constexpr CFIndex kCFNotFound = -1;

struct CFRange {
    CFIndex location = 0;
    CFIndex length = 0;
    bool operator==(const CFRange&) const = default;
};

inline CFRange CFRangeMake(CFIndex location, CFIndex length) { return {location, length}; }

using CFTypeRef = std::shared_ptr<const void>;
