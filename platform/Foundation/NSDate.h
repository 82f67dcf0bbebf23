#pragma once
// A point in time, as seconds since 1970 UTC. A value. "Now" comes from the process clock, which
// tests replace with a manual one (Foundation/NSClock.h).

#include <compare>
#include <string>

#include "Foundation/NSObjCRuntime.h"

// Seconds between 1970-01-01 and the platform's reference date 2001-01-01.
inline constexpr NSTimeInterval NSTimeIntervalSince1970 = 978307200.0;

class NSDate {
public:
    NSDate() = default;  // 1970-01-01 00:00:00 UTC
    static NSDate date();  // now
    static NSDate dateWithTimeIntervalSince1970(NSTimeInterval seconds) { return NSDate(seconds); }
    static NSDate dateWithTimeIntervalSinceReferenceDate(NSTimeInterval seconds) {
        return NSDate(seconds + NSTimeIntervalSince1970);
    }
    static NSDate dateWithTimeIntervalSinceNow(NSTimeInterval seconds);
    static NSDate distantPast();
    static NSDate distantFuture();

    NSTimeInterval timeIntervalSince1970() const { return _since1970; }
    NSTimeInterval timeIntervalSinceReferenceDate() const { return _since1970 - NSTimeIntervalSince1970; }
    NSTimeInterval timeIntervalSinceNow() const;
    NSTimeInterval timeIntervalSinceDate(const NSDate& other) const { return _since1970 - other._since1970; }
    NSDate dateByAddingTimeInterval(NSTimeInterval seconds) const { return NSDate(_since1970 + seconds); }

    NSComparisonResult compare(const NSDate& other) const;
    bool isEqualToDate(const NSDate& other) const { return _since1970 == other._since1970; }
    NSDate earlierDate(const NSDate& other) const { return *this <= other ? *this : other; }
    NSDate laterDate(const NSDate& other) const { return *this >= other ? *this : other; }
    auto operator<=>(const NSDate&) const = default;

    // "2026-12-15 18:30:00 +0000", as the platform describes a date.
    std::string description() const;

private:
    explicit NSDate(NSTimeInterval since1970) : _since1970(since1970) {}
    NSTimeInterval _since1970 = 0;
};
