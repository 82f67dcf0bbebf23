#pragma once
// Date texts by UTS-35 pattern ("yyyy-MM-dd'T'HH:mm:ss.SSSZ") or by the locale's styles, both ways.
//
// A formatter is not thread-safe: use each from one thread at a time. Make it with NSNew<NSDateFormatter>()
// (or NSAlloc then init()): init gives it the current locale, the default time zone of that moment and
// the Gregorian calendar, then runs the process's initialisation hook, if one is installed.
//
// Parsing is strict: the whole text must match the pattern (trailing text fails), fields must be in
// range (30 February fails), and fields the pattern lacks come from 2000-01-01 00:00:00 in the
// formatter's zone (or from defaultDate). A local time that the zone skips (the hour lost in spring)
// is read as the same wall time moved forward by the gap rather than failing.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/NSCalendar.h"
#include "Foundation/NSDate.h"
#include "Foundation/NSLocale.h"
#include "Foundation/NSObject.h"
#include "Foundation/NSTimeZone.h"

enum NSDateFormatterStyle : NSUInteger {
    NSDateFormatterNoStyle = 0,
    NSDateFormatterShortStyle = 1,
    NSDateFormatterMediumStyle = 2,
    NSDateFormatterLongStyle = 3,
    NSDateFormatterFullStyle = 4,
};

class NSDateFormatter : public NSObject {
public:
    NSDateFormatter();
    ~NSDateFormatter() override;
    void init();

    // The process-wide hook that runs at the end of init() of every formatter made after it is
    // installed, on the thread making the formatter (formatters made before keep what they have).
    // The application installs it once at start-up; a null hook removes it. Installing is thread-safe.
    static void setInitializationHook(std::function<void(NSDateFormatter&)> hook);

    // Setting a pattern replaces the styles' pattern; setting a style replaces the pattern with the
    // locale's pattern for the two styles (empty when both are NoStyle).
    const std::string& dateFormat() const { return _dateFormat; }
    void setDateFormat(const std::string& format);
    NSDateFormatterStyle dateStyle() const { return _dateStyle; }
    void setDateStyle(NSDateFormatterStyle style);
    NSDateFormatterStyle timeStyle() const { return _timeStyle; }
    void setTimeStyle(NSDateFormatterStyle style);
    // The locale's best pattern for the fields of a template ("MMMdEEE" -> "M月d日EEE" in zh_CN).
    void setLocalizedDateFormatFromTemplate(const std::string& dateTemplate);
    // Empty when the template has no usable field. A null locale means the current one.
    static std::string dateFormatFromTemplate(const std::string& dateTemplate, NSUInteger options,
                                              const std::shared_ptr<NSLocale>& locale);

    // A style-based pattern follows a new locale; an explicit pattern stays as it is.
    const std::shared_ptr<NSLocale>& locale() const { return _locale; }
    void setLocale(std::shared_ptr<NSLocale> locale);  // null: the current locale, as it is now
    const std::shared_ptr<NSTimeZone>& timeZone() const { return _timeZone; }
    void setTimeZone(std::shared_ptr<NSTimeZone> zone);  // null: the default zone, as it is now
    // The calendar set, else a Gregorian calendar with the locale's week rules and the formatter's zone.
    // Only its first weekday and minimum days in the first week are used (the "YYYY" and "w" fields).
    std::shared_ptr<NSCalendar> calendar() const;
    void setCalendar(std::shared_ptr<NSCalendar> calendar);
    // Lenient parsing also accepts fields beyond their range and loose literals.
    bool isLenient() const { return _lenient; }
    void setLenient(bool lenient);
    // Two-digit years ("yy") are read into the hundred years from this date; unset: 80 years before now.
    const std::optional<NSDate>& twoDigitStartDate() const { return _twoDigitStartDate; }
    void setTwoDigitStartDate(std::optional<NSDate> date);
    // Where fields missing from a parsed text come from; unset: 2000-01-01 00:00:00 in the zone.
    const std::optional<NSDate>& defaultDate() const { return _defaultDate; }
    void setDefaultDate(std::optional<NSDate> date);

    // The empty text when there is no pattern or the pattern cannot be used.
    std::string stringFromDate(const NSDate& date) const;
    std::optional<NSDate> dateFromString(const std::string& text) const;
    static std::string localizedStringFromDate(const NSDate& date, NSDateFormatterStyle dateStyle,
                                               NSDateFormatterStyle timeStyle);

    // The locale's names. Weekdays start with Sunday; months with January.
    std::string AMSymbol() const;
    std::string PMSymbol() const;
    std::vector<std::string> weekdaySymbols() const;
    std::vector<std::string> shortWeekdaySymbols() const;
    std::vector<std::string> veryShortWeekdaySymbols() const;
    std::vector<std::string> monthSymbols() const;
    std::vector<std::string> shortMonthSymbols() const;

private:
    struct Data;  // the ICU formatter, built on first use after a change
    Data& formatter() const;
    void changed() const;
    void applyStyles();
    std::vector<std::string> symbols(int kind) const;

    std::string _dateFormat;
    NSDateFormatterStyle _dateStyle = NSDateFormatterNoStyle;
    NSDateFormatterStyle _timeStyle = NSDateFormatterNoStyle;
    bool _usesStyles = false;
    std::shared_ptr<NSLocale> _locale;
    std::shared_ptr<NSTimeZone> _timeZone;
    std::shared_ptr<NSCalendar> _calendar;
    bool _lenient = false;
    std::optional<NSDate> _twoDigitStartDate;
    std::optional<NSDate> _defaultDate;
    mutable std::unique_ptr<Data> _data;
};
