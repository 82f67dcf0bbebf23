#pragma once
// A control for picking a date, a time or a count-down duration, drawn as wheels (a UIPickerView
// filling the control).
//
// Columns and texts follow the locale through NSDateFormatter's templates: the date mode orders year,
// month and day as the locale writes them ("zh_CN": 2026年 12月 15日; "en_US": Dec 15 2026); the time
// mode shows hours (12 with an AM/PM column where the locale uses a 12-hour clock), minutes in steps of
// minuteInterval; dateAndTime a day column ("Tue, Dec 15", "Today") before the time; countDownTimer hours and
// minutes. A change of a wheel by the user updates date (clamped to minimumDate…maximumDate, the wheels
// turning back to it) or countDownDuration and sends ValueChanged; setting them sends nothing.
// Every preferredDatePickerStyle is drawn as wheels. Main thread only.

#include <map>
#include <memory>
#include <string>
#include <optional>
#include <vector>

#include "Foundation/NSCalendar.h"
#include "Foundation/NSDate.h"
#include "Foundation/NSLocale.h"
#include "Foundation/NSTimeZone.h"
#include "UIKit/UIControl.h"
#include "UIKit/UIPickerView.h"

#include "Foundation/Forward.h"

enum UIDatePickerMode : NSInteger {
    UIDatePickerModeTime,
    UIDatePickerModeDate,
    UIDatePickerModeDateAndTime,
    UIDatePickerModeCountDownTimer,
};

enum UIDatePickerStyle : NSInteger {
    UIDatePickerStyleAutomatic,
    UIDatePickerStyleWheels,
    UIDatePickerStyleCompact,
    UIDatePickerStyleInline,
};

class UIDatePicker : public UIControl {
public:
    using Ptr = std::shared_ptr<UIDatePicker>;
    enum class Column { Year, Month, Day, Days, Hour, Minute, AmPm, CountHours, CountMinutes };

    void initWithFrame(CGRect frame) override;
    static Ptr datePickerWithFrame(CGRect frame);

    UIDatePickerMode datePickerMode() const { return _mode; }
    void setDatePickerMode(UIDatePickerMode mode);
    NSDate date() const { return _date; }
    void setDate(const NSDate& date) { setDate(date, false); }
    // Clamped to the limits.
    void setDate(const NSDate& date, bool animated);
    std::optional<NSDate> minimumDate() const { return _minimumDate; }
    void setMinimumDate(std::optional<NSDate> date);
    std::optional<NSDate> maximumDate() const { return _maximumDate; }
    void setMaximumDate(std::optional<NSDate> date);
    // nil: the current one.
    std::shared_ptr<NSLocale> locale() const { return _locale; }
    void setLocale(std::shared_ptr<NSLocale> locale);
    std::shared_ptr<NSCalendar> calendar() const { return _calendar; }
    void setCalendar(std::shared_ptr<NSCalendar> calendar);
    std::shared_ptr<NSTimeZone> timeZone() const { return _timeZone; }
    void setTimeZone(std::shared_ptr<NSTimeZone> zone);
    // 1…30 dividing 60; other values become 1.
    NSInteger minuteInterval() const { return _minuteInterval; }
    void setMinuteInterval(NSInteger interval);
    // Seconds, in whole minutes of minuteInterval, 1 minute to 23 h 59 min.
    NSTimeInterval countDownDuration() const { return _countDown; }
    void setCountDownDuration(NSTimeInterval seconds);
    UIDatePickerStyle preferredDatePickerStyle() const { return _style; }
    void setPreferredDatePickerStyle(UIDatePickerStyle style) { _style = style; }
    UIDatePickerStyle datePickerStyle() const { return UIDatePickerStyleWheels; }

    // The wheels (for tests) and what each column shows.
    const UIPickerView::Ptr& pickerView() const { return _picker; }
    const std::vector<Column>& columns() const { return _columns; }
    std::string titleForRow(NSInteger row, NSInteger column) const;

    void layoutSubviews() override;
    CGSize sizeThatFits(CGSize size) const override;

private:
    class Wheels;
    friend class Wheels;
    std::shared_ptr<NSCalendar> workingCalendar() const;
    std::string format(const std::string& dateTemplate, const NSDate& date) const;
    void rebuildColumns();
    void showDate(bool animated);
    NSInteger rowsInColumn(NSInteger column) const;
    void userSelected();
    NSDate clamped(const NSDate& date) const;

    UIDatePickerMode _mode = UIDatePickerModeDateAndTime;
    UIDatePickerStyle _style = UIDatePickerStyleAutomatic;
    NSDate _date;
    std::optional<NSDate> _minimumDate, _maximumDate;
    std::shared_ptr<NSLocale> _locale;
    std::shared_ptr<NSCalendar> _calendar;
    std::shared_ptr<NSTimeZone> _timeZone;
    NSInteger _minuteInterval = 1;
    NSTimeInterval _countDown = 0;
    UIPickerView::Ptr _picker;
    std::shared_ptr<Wheels> _wheels;
    std::vector<Column> _columns;
    NSInteger _firstYear = 1900, _lastYear = 2100;
    NSDate _firstDay;  // of the Days column
    NSInteger _dayCount = 0;
    bool _twelveHour = false;
    // Made on first use after a change of the settings.
    mutable std::shared_ptr<NSCalendar> _workingCalendar;
    mutable std::map<std::string, std::shared_ptr<NSDateFormatter>> _formatters;
};
