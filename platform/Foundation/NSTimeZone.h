#pragma once
// Time zones: named zones of the tz database ("Asia/Shanghai"), fixed offsets ("GMT+0800") and the
// process's system, default and local zones.
//
// A zone is immutable and may be used from any thread. The default zone is what calendars and date
// formatters take when they are made; tests set it explicitly and put it back with a null.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/NSDate.h"
#include "Foundation/NSObject.h"

class NSTimeZone : public NSObject {
public:
    // A zone of the tz database by its identifier (case-sensitive), a fixed offset written
    // "GMT+8", "GMT+08", "GMT+0800", "GMT-05:30" (also with "UTC"), or an abbreviation of
    // abbreviationDictionary(). Null for anything else.
    static std::shared_ptr<NSTimeZone> timeZoneWithName(const std::string& name);
    // A fixed offset east of GMT, named "GMT+0800" ("GMT" for 0). Null beyond +-18 hours.
    static std::shared_ptr<NSTimeZone> timeZoneForSecondsFromGMT(NSInteger seconds);
    // "UTC", "GMT", "CST", "EST" ... through abbreviationDictionary(); "GMT+8"-style offsets too.
    static std::shared_ptr<NSTimeZone> timeZoneWithAbbreviation(const std::string& abbreviation);

    // The machine's zone: $TZ when set (a zone name, ":name" or a path into the zoneinfo folder),
    // else /etc/localtime, else /etc/timezone, else GMT. Read once; resetSystemTimeZone() reads again.
    static std::shared_ptr<NSTimeZone> systemTimeZone();
    static void resetSystemTimeZone();
    // The process default: the system zone unless set. A null puts the system zone back.
    static std::shared_ptr<NSTimeZone> defaultTimeZone();
    static void setDefaultTimeZone(std::shared_ptr<NSTimeZone> zone);
    // A zone that always behaves as the default zone of the moment, also after it changes.
    static std::shared_ptr<NSTimeZone> localTimeZone();

    // Identifiers of every location zone of the tz database ("Africa/Abidjan" ... ), sorted.
    static std::vector<std::string> knownTimeZoneNames();
    // Abbreviation -> zone identifier ("CST" -> "America/Chicago", "UTC" -> "UTC").
    static const std::map<std::string, std::string>& abbreviationDictionary();

    std::string name() const;
    // The short name at the date, as US English writes it: "EST", "EDT", "UTC", else "GMT+8".
    std::string abbreviation() const { return abbreviation(NSDate::date()); }
    std::string abbreviation(const NSDate& date) const;
    NSInteger secondsFromGMT() const { return secondsFromGMTForDate(NSDate::date()); }
    NSInteger secondsFromGMTForDate(const NSDate& date) const;
    bool isDaylightSavingTime() const { return isDaylightSavingTimeForDate(NSDate::date()); }
    bool isDaylightSavingTimeForDate(const NSDate& date) const;
    // Seconds that daylight saving adds at the date (0 outside it).
    NSTimeInterval daylightSavingTimeOffset() const { return daylightSavingTimeOffsetForDate(NSDate::date()); }
    NSTimeInterval daylightSavingTimeOffsetForDate(const NSDate& date) const;
    // The first change of offset after the date; empty for a zone without changes to come.
    std::optional<NSDate> nextDaylightSavingTimeTransitionAfterDate(const NSDate& date) const;

    bool isEqualToTimeZone(const NSTimeZone& other) const { return name() == other.name(); }
    bool isEqual(const std::shared_ptr<const NSObject>& other) const override;
    size_t hash() const override;
    std::string description() const override;  // "Asia/Shanghai (GMT+8) offset 28800"

    struct Data;  // opaque: defined with the library's ICU glue

private:
    friend struct DateICU;
    // The zone in effect: this zone's own data, or the default zone's for the local zone.
    std::shared_ptr<const Data> resolved() const;
    std::shared_ptr<const Data> _data;
};
