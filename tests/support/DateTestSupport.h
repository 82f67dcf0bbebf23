#pragma once
// What the date, time-zone and formatter tests share: a fixed default time zone and current locale
// for the life of a test (never the machine's), and dates written as UTC fields.

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "Foundation/NSDate.h"
#include "Foundation/NSLocale.h"
#include "Foundation/NSTimeZone.h"

namespace DateTest {

class ScopedDefaultTimeZone {
public:
    explicit ScopedDefaultTimeZone(const std::string& name) {
        NSTimeZone::setDefaultTimeZone(NSTimeZone::timeZoneWithName(name));
    }
    ~ScopedDefaultTimeZone() { NSTimeZone::setDefaultTimeZone(nullptr); }
    ScopedDefaultTimeZone(const ScopedDefaultTimeZone&) = delete;
    ScopedDefaultTimeZone& operator=(const ScopedDefaultTimeZone&) = delete;
};

class ScopedCurrentLocale {
public:
    explicit ScopedCurrentLocale(const std::string& identifier) {
        NSLocale::setCurrentLocale(NSLocale::localeWithLocaleIdentifier(identifier));
    }
    ~ScopedCurrentLocale() { NSLocale::setCurrentLocale(nullptr); }
    ScopedCurrentLocale(const ScopedCurrentLocale&) = delete;
    ScopedCurrentLocale& operator=(const ScopedCurrentLocale&) = delete;
};

// Sets (or with an empty optional, removes) one environment variable; the old value comes back after.
class ScopedEnvironment {
public:
    ScopedEnvironment(std::string name, std::optional<std::string> value) : _name(std::move(name)) {
        if (const char* old = std::getenv(_name.c_str())) _old = old;
        apply(value);
    }
    ~ScopedEnvironment() { apply(_old); }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    void apply(const std::optional<std::string>& value) {
        if (value)
            setenv(_name.c_str(), value->c_str(), 1);
        else
            unsetenv(_name.c_str());
    }
    std::string _name;
    std::optional<std::string> _old;
};

inline NSDate utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, double fraction = 0) {
    std::tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    return NSDate::dateWithTimeIntervalSince1970(static_cast<double>(timegm(&fields)) + fraction);
}

}  // namespace DateTest
