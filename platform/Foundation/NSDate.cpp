/*
 * Supplies the parts of the date value that need the process clock, a three-way comparison or UTC
 * formatting; under a manual clock, "now" follows that clock.
 */
#include "Foundation/NSDate.h"

#include <cmath>
#include <ctime>

#include "Foundation/NSClock.h"

NSDate NSDate::date() { return NSDate(NSClock::now()); }
NSDate NSDate::dateWithTimeIntervalSinceNow(NSTimeInterval seconds) { return NSDate(NSClock::now() + seconds); }
NSTimeInterval NSDate::timeIntervalSinceNow() const { return _since1970 - NSClock::now(); }

// The platform's values: year 1 and year 4001 from the reference date.
NSDate NSDate::distantPast() { return dateWithTimeIntervalSinceReferenceDate(-63114076800.0); }
NSDate NSDate::distantFuture() { return dateWithTimeIntervalSinceReferenceDate(63113904000.0); }

NSComparisonResult NSDate::compare(const NSDate& other) const {
    if (_since1970 < other._since1970) return NSOrderedAscending;
    if (_since1970 > other._since1970) return NSOrderedDescending;
    return NSOrderedSame;
}

std::string NSDate::description() const {
    // Rounds down, not toward zero, so times before 1970 stay in their own second: -0.5 becomes -1
    // and prints 1969-12-31 23:59:59.
    std::time_t seconds = static_cast<std::time_t>(std::floor(_since1970));
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S +0000", &utc);
    return text;
}
