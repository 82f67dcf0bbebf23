#pragma once
// The ICU glue of the date, time-zone and number classes. Internal to the Foundation library: only its
// own .cpp files include it, never a public header.

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <memory>
#include <string>

#include "Foundation/NSDate.h"
#include "Foundation/NSLocale.h"
#include "Foundation/NSTimeZone.h"

struct NSTimeZone::Data {
    std::string name;
    std::unique_ptr<icu::TimeZone> zone;  // never changed after creation; only its const side is used
};

struct DateICU {
    static icu::UnicodeString unicode(const std::string& text) { return icu::UnicodeString::fromUTF8(text); }
    static std::string utf8(const icu::UnicodeString& text) {
        std::string out;
        text.toUTF8String(out);
        return out;
    }
    static UDate udate(const NSDate& date) { return date.timeIntervalSince1970() * 1000.0; }
    static NSDate date(UDate milliseconds) { return NSDate::dateWithTimeIntervalSince1970(milliseconds / 1000.0); }

    // The zone's meaning now (the default zone's for the local zone); a null zone means the default.
    static std::shared_ptr<const NSTimeZone::Data> data(const std::shared_ptr<NSTimeZone>& zone);
    static std::unique_ptr<icu::TimeZone> zone(const std::shared_ptr<NSTimeZone>& zone) {
        return std::unique_ptr<icu::TimeZone>(data(zone)->zone->clone());
    }
    static std::shared_ptr<NSTimeZone> makeTimeZone(std::string name, std::unique_ptr<icu::TimeZone> zone);
    // A null locale means the current one; the neutral locale "" formats as en_US_POSIX.
    static icu::Locale locale(const std::shared_ptr<NSLocale>& locale);
};
