#pragma once
// One match of a regular expression: the whole match at index 0, then one range per capture group.
// A value. Ranges count UTF-16 units; a group that took no part in the match is {NSNotFound, 0}.

#include <vector>

#include "Foundation/NSObjCRuntime.h"
#include "Foundation/NSRange.h"

class NSTextCheckingResult {
public:
    NSTextCheckingResult() = default;
    explicit NSTextCheckingResult(std::vector<NSRange> ranges) : _ranges(std::move(ranges)) {}

    NSRange range() const { return rangeAtIndex(0); }
    // {NSNotFound, 0} for an index past the groups.
    NSRange rangeAtIndex(NSUInteger index) const {
        return index < _ranges.size() ? _ranges[index] : NSRange{static_cast<NSUInteger>(NSNotFound), 0};
    }
    NSUInteger numberOfRanges() const { return _ranges.size(); }

    // The same result with every found range moved by offset (as after an edit before the match).
    NSTextCheckingResult resultByAdjustingRangesWithOffset(NSInteger offset) const {
        NSTextCheckingResult moved = *this;
        for (NSRange& r : moved._ranges)
            if (r.location != static_cast<NSUInteger>(NSNotFound)) r.location += static_cast<NSUInteger>(offset);
        return moved;
    }
    bool operator==(const NSTextCheckingResult&) const = default;

private:
    std::vector<NSRange> _ranges;
};
