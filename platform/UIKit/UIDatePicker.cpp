/*
 * Turns a date or a count-down length into wheel positions and wheel positions back into a value.
 * Settings that affect the columns end in rebuildColumns, which drops the cached calendar and
 * formatters, chooses the columns and reloads the wheels; showDate then maps the stored value to
 * rows. In the other direction a turned wheel reaches userSelected through the Wheels adapter,
 * which reads the rows, stores the clamped result, turns the wheels to match it and sends
 * ValueChanged. The row numbering in rowsInColumn, titleForRow, showDate and userSelected must
 * agree, so a change to one column's meaning has to be made in all four.
 */
#include "UIKit/UIDatePicker.h"

#include <algorithm>
#include <cmath>

#include "Foundation/NSDateComponents.h"
#include "Foundation/NSDateFormatter.h"

namespace {
constexpr NSInteger kDaysEachSide = 3650;  // the day column of dateAndTime without limits
constexpr NSTimeInterval kDay = 86400;

std::string twoDigits(NSInteger n) { return (n < 10 ? "0" : "") + std::to_string(n); }
bool chinese(const std::shared_ptr<NSLocale>& locale) {
    auto id = (locale ? locale : NSLocale::currentLocale())->localeIdentifier();
    // A search limited to position 0 is a prefix test, so "zh_CN" and "zh-Hans" both match.
    return id.rfind("zh", 0) == 0;
}
}  // namespace

class UIDatePicker::Wheels : public UIPickerViewDataSource, public UIPickerViewDelegate {
public:
    // Not owning: the date picker holds this object, and a shared pointer back would keep both
    // alive for ever.
    UIDatePicker* owner = nullptr;
    NSInteger numberOfComponentsInPickerView(UIPickerView&) override { return NSInteger(owner->_columns.size()); }
    NSInteger numberOfRowsInComponent(UIPickerView&, NSInteger c) override { return owner->rowsInColumn(c); }
    std::string titleForRow(UIPickerView&, NSInteger row, NSInteger c) override { return owner->titleForRow(row, c); }
    CGFloat widthForComponent(UIPickerView& p, NSInteger c) override {
        CGFloat w = p.bounds().size.width;
        // Shares of the width, rounded to whole points. At 320 points the date mode gets 90 + 90 +
        // 77 and the day column of dateAndTime 134, with 51 for an hour, minute or AM/PM column.
        switch (owner->_columns[size_t(c)]) {
        case Column::Days: return std::round(w * 0.42);
        case Column::Year: return owner->_mode == UIDatePickerModeDate ? std::round(w * 0.28) : 0;
        case Column::Month: return owner->_mode == UIDatePickerModeDate ? std::round(w * 0.28) : 0;
        case Column::Day: return owner->_mode == UIDatePickerModeDate ? std::round(w * 0.24) : 0;
        default: return owner->_mode == UIDatePickerModeDateAndTime ? std::round(w * 0.16) : 0;
        }
    }
    void didSelectRow(UIPickerView&, NSInteger, NSInteger) override { owner->userSelected(); }
};

void UIDatePicker::initWithFrame(CGRect frame) {
    // Missing sizes are filled in before the base class takes the frame, because the wheels are
    // created from bounds() below.
    if (frame.size.height <= 0) frame.size.height = UIPickerView::defaultHeight;
    if (frame.size.width <= 0) frame.size.width = 320;
    UIControl::initWithFrame(frame);
    _date = NSDate::date();
    _picker = UIPickerView::pickerViewWithFrame(bounds());
    addSubview(_picker);
    _wheels = std::make_shared<Wheels>();
    _wheels->owner = this;
    rebuildColumns();
    // Connected only after rebuildColumns has filled _columns, which the adapter's answers are
    // read from. The rows are then selected again, since the selection made inside rebuildColumns
    // came before there was a data source.
    _picker->setDataSource(_wheels);
    _picker->setDelegate(_wheels);
    showDate(false);
}

UIDatePicker::Ptr UIDatePicker::datePickerWithFrame(CGRect frame) {
    auto picker = NSAlloc<UIDatePicker>();
    picker->initWithFrame(frame);
    return picker;
}

CGSize UIDatePicker::sizeThatFits(CGSize size) const { return {size.width > 0 ? size.width : 320, UIPickerView::defaultHeight}; }

void UIDatePicker::layoutSubviews() {
    // The frame is set only when it differs, so a layout pass that changes nothing leaves the
    // wheels alone.
    if (!(_picker->frame() == bounds())) _picker->setFrame(bounds());
}

// --- Settings ----------------------------------------------------------------------------------------

void UIDatePicker::setDatePickerMode(UIDatePickerMode mode) { _mode = mode; rebuildColumns(); }
// The locale decides column order, the 12- or 24-hour clock and the texts, so everything is
// rebuilt.
void UIDatePicker::setLocale(std::shared_ptr<NSLocale> locale) { _locale = std::move(locale); rebuildColumns(); }
void UIDatePicker::setCalendar(std::shared_ptr<NSCalendar> calendar) { _calendar = std::move(calendar); rebuildColumns(); }
void UIDatePicker::setTimeZone(std::shared_ptr<NSTimeZone> zone) { _timeZone = std::move(zone); rebuildColumns(); }
void UIDatePicker::setMinimumDate(std::optional<NSDate> date) {
    _minimumDate = date;
    // Clamped before the rebuild, which ends by showing _date. The date may move here without
    // ValueChanged being sent.
    _date = clamped(_date);
    rebuildColumns();
}
void UIDatePicker::setMaximumDate(std::optional<NSDate> date) {
    _maximumDate = date;
    _date = clamped(_date);
    rebuildColumns();
}
void UIDatePicker::setMinuteInterval(NSInteger interval) {
    // 15 is kept and gives four minute rows; 7 and 45 become 1. The lower bound is tested first,
    // which also keeps zero out of the remainder.
    _minuteInterval = interval >= 1 && interval <= 30 && 60 % interval == 0 ? interval : 1;
    rebuildColumns();
}

void UIDatePicker::setCountDownDuration(NSTimeInterval seconds) {
    NSInteger step = _minuteInterval * 60;
    // Integer division rounds down to a whole step: with an interval of 15, 1000 seconds become
    // 900. Negative input counts as 0, and with an interval of 1 a zero duration then becomes 60
    // seconds.
    NSInteger s = NSInteger(std::max<NSTimeInterval>(0, seconds)) / step * step;
    _countDown = NSTimeInterval(std::clamp<NSInteger>(s, 60, 23 * 3600 + 59 * 60));
    showDate(false);
}

// The maximum is applied last, so it wins if the limits are crossed.
NSDate UIDatePicker::clamped(const NSDate& date) const {
    NSDate d = date;
    if (_minimumDate && d < *_minimumDate) d = *_minimumDate;
    if (_maximumDate && d > *_maximumDate) d = *_maximumDate;
    return d;
}

void UIDatePicker::setDate(const NSDate& date, bool animated) {
    _date = clamped(date);
    showDate(animated);
}

std::shared_ptr<NSCalendar> UIDatePicker::workingCalendar() const {
    if (_workingCalendar) return _workingCalendar;
    // Only the identifier of the caller's calendar is used. Time zone and locale are set on a
    // calendar made here, and the result is cached until rebuildColumns resets it.
    auto cal = NSCalendar::calendarWithIdentifier(_calendar ? _calendar->calendarIdentifier() : NSCalendarIdentifierGregorian);
    if (!cal) cal = NSCalendar::calendarWithIdentifier(NSCalendarIdentifierGregorian);
    cal->setTimeZone(_timeZone ? _timeZone : NSTimeZone::defaultTimeZone());
    cal->setLocale(_locale);
    return _workingCalendar = cal;
}

std::string UIDatePicker::format(const std::string& dateTemplate, const NSDate& date) const {
    // The lookup inserts an empty entry for a new template, which is filled through the reference.
    // The formatter shares the working calendar and time zone, so a date built from calendar parts
    // prints as those same parts.
    auto& f = _formatters[dateTemplate];
    if (!f) {
        f = NSNew<NSDateFormatter>();
        f->setLocale(_locale);
        f->setCalendar(workingCalendar());
        f->setTimeZone(_timeZone ? _timeZone : NSTimeZone::defaultTimeZone());
        if (!dateTemplate.empty()) f->setLocalizedDateFormatFromTemplate(dateTemplate);
    }
    return f->stringFromDate(date);
}

// --- Columns -----------------------------------------------------------------------------------------

void UIDatePicker::rebuildColumns() {
    // The caches go first: workingCalendar and format would otherwise go on answering with the old
    // settings.
    _workingCalendar.reset();
    _formatters.clear();
    _columns.clear();
    auto locale = _locale ? _locale : NSLocale::currentLocale();
    // In a template "j" stands for the locale's preferred hour form; "h" or "K" in the resulting
    // pattern means a 12-hour clock.
    std::string hours = NSDateFormatter::dateFormatFromTemplate("jm", 0, locale);
    _twelveHour = hours.find_first_of("hK") != std::string::npos;
    auto timeColumns = [&] {
        std::vector<Column> time{Column::Hour, Column::Minute};
        if (_twelveHour) {
            // The AM/PM column follows the pattern: "a h:mm" puts it before the hour, "h:mm a"
            // after the minutes.
            size_t a = hours.find('a'), h = hours.find_first_of("hK");
            if (a != std::string::npos && a < h) time.insert(time.begin(), Column::AmPm);
            else time.push_back(Column::AmPm);
        }
        _columns.insert(_columns.end(), time.begin(), time.end());
    };
    auto cal = workingCalendar();
    switch (_mode) {
    case UIDatePickerModeDate: {
        std::string order = NSDateFormatter::dateFormatFromTemplate("yMMMd", 0, locale);
        std::vector<std::pair<size_t, Column>> found;
        // Sorting by where each field's letter first appears gives the column order: "MMM d, y"
        // has M at 0, d at 4 and y at 7, so month, day, year. L is the stand-alone month letter. A
        // field not found gets 99 and goes last.
        for (auto [letters, column] : {std::pair{"y", Column::Year}, {"ML", Column::Month}, {"d", Column::Day}}) {
            size_t at = order.find_first_of(letters);
            found.emplace_back(at == std::string::npos ? 99 : at, column);
        }
        std::sort(found.begin(), found.end(), [](auto& a, auto& b) { return a.first < b.first; });
        for (auto& f : found) _columns.push_back(f.second);
        _firstYear = _minimumDate ? cal->component(NSCalendarUnitYear, *_minimumDate) : 1900;
        _lastYear = _maximumDate ? cal->component(NSCalendarUnitYear, *_maximumDate) : 2100;
        break;
    }
    case UIDatePickerModeDateAndTime: {
        _columns.push_back(Column::Days);
        NSDate first = _minimumDate ? *_minimumDate : _date.dateByAddingTimeInterval(-kDaysEachSide * kDay);
        NSDate last = _maximumDate ? *_maximumDate : _date.dateByAddingTimeInterval(kDaysEachSide * kDay);
        _firstDay = cal->startOfDayForDate(first);
        // Counting between starts of days ignores the time of day, and the 1 added includes the
        // last day: March 1 to March 3 gives 3 rows. Crossed limits still leave one row.
        _dayCount = std::max<NSInteger>(1, cal->components(NSCalendarUnitDay, _firstDay, cal->startOfDayForDate(last)).day() + 1);
        timeColumns();
        break;
    }
    case UIDatePickerModeTime: timeColumns(); break;
    case UIDatePickerModeCountDownTimer: _columns = {Column::CountHours, Column::CountMinutes}; break;
    }
    // Settings may be changed before initWithFrame has made the wheels; the columns are then only
    // recorded.
    if (_picker) {
        _picker->reloadAllComponents();
        _picker->layoutIfNeeded();
        showDate(false);
    }
}

NSInteger UIDatePicker::rowsInColumn(NSInteger c) const {
    switch (_columns[size_t(c)]) {
    case Column::Year: return std::max<NSInteger>(1, _lastYear - _firstYear + 1);
    case Column::Month: return 12;
    // The day wheel keeps 31 rows whatever the month; userSelected shortens the choice.
    case Column::Day: return 31;
    case Column::Days: return _dayCount;
    case Column::Hour: return _twelveHour ? 12 : 24;
    case Column::Minute: case Column::CountMinutes: return 60 / _minuteInterval;
    case Column::AmPm: return 2;
    case Column::CountHours: return 24;
    }
    return 0;
}

std::string UIDatePicker::titleForRow(NSInteger row, NSInteger c) const {
    if (c < 0 || size_t(c) >= _columns.size()) return {};
    auto cal = workingCalendar();
    auto dateOf = [&](NSInteger y, NSInteger m, NSInteger d) {
        NSDateComponents parts;
        parts.setYear(y);
        parts.setMonth(m);
        parts.setDay(d);
        // Noon keeps the date away from midnight, where a time zone change could move it to a
        // neighbouring day.
        parts.setHour(12);
        return cal->dateFromComponents(parts).value_or(NSDate());
    };
    bool zh = chinese(_locale);
    switch (_columns[size_t(c)]) {
    case Column::Year: return format("y", dateOf(_firstYear + row, 1, 1));
    case Column::Month: return format("MMM", dateOf(2001, row + 1, 1));
    // January has 31 days, so every row of the day wheel has a real date to format.
    case Column::Day: return format("d", dateOf(2001, 1, row + 1));
    case Column::Days: {
        // Steps of 86400 seconds drift by an hour across a daylight-saving change. Aiming at noon
        // leaves the result at 11:00 or 13:00, still on the intended day.
        NSDate day = _firstDay.dateByAddingTimeInterval(NSTimeInterval(row) * kDay + 12 * 3600);
        if (cal->isDateInToday(day)) return zh ? "今天" : "Today";
        return format("MMMEd", day);
    }
    case Column::Hour: return _twelveHour ? std::to_string(row == 0 ? 12 : row) : twoDigits(row);
    case Column::Minute: return twoDigits(row * _minuteInterval);
    case Column::AmPm: {
        // Called for its side effect: it creates the formatter under the empty key, which the next
        // line takes from the map and dereferences.
        format("", NSDate());
        auto& f = _formatters[""];
        return row == 0 ? f->AMSymbol() : f->PMSymbol();
    }
    case Column::CountHours: return std::to_string(row) + (zh ? "小时" : row == 1 ? " hour" : " hours");
    case Column::CountMinutes: return std::to_string(row * _minuteInterval) + (zh ? "分钟" : " min");
    }
    return {};
}

// --- Wheels and date ---------------------------------------------------------------------------------

void UIDatePicker::showDate(bool animated) {
    if (!_picker) return;
    auto cal = workingCalendar();
    auto parts = cal->components(NSCalendarUnitYear | NSCalendarUnitMonth | NSCalendarUnitDay | NSCalendarUnitHour |
                                     NSCalendarUnitMinute, _date);
    // 5400 seconds are 90 minutes: hour row 1 and, with an interval of 1, minute row 30.
    NSInteger minutes = NSInteger(_countDown) / 60;
    for (size_t c = 0; c < _columns.size(); ++c) {
        NSInteger row = 0;
        switch (_columns[c]) {
        case Column::Year: row = parts.year() - _firstYear; break;
        case Column::Month: row = parts.month() - 1; break;
        case Column::Day: row = parts.day() - 1; break;
        case Column::Days:
            // Measured from start of day to start of day, so a late hour does not change the row.
            row = cal->components(NSCalendarUnitDay, _firstDay, cal->startOfDayForDate(_date)).day();
            break;
        // On a 12-hour clock 15:40 gives hour row 3 and AM/PM row 1, and midnight and noon both
        // give row 0, titled 12. With an interval of 15 the minute row is 2, titled 30, while
        // _date keeps its 40 minutes.
        case Column::Hour: row = _twelveHour ? parts.hour() % 12 : parts.hour(); break;
        case Column::Minute: row = parts.minute() / _minuteInterval; break;
        case Column::AmPm: row = parts.hour() >= 12; break;
        case Column::CountHours: row = minutes / 60; break;
        case Column::CountMinutes: row = minutes % 60 / _minuteInterval; break;
        }
        _picker->selectRow(row, NSInteger(c), animated);
    }
}

void UIDatePicker::userSelected() {
    auto cal = workingCalendar();
    // Gives nothing for a column the current mode lacks. The parts such a column would set keep
    // their value from _date, so the time mode preserves the day and the date mode the time.
    auto row = [&](Column column) -> std::optional<NSInteger> {
        for (size_t c = 0; c < _columns.size(); ++c)
            if (_columns[c] == column) return _picker->selectedRowInComponent(NSInteger(c));
        return std::nullopt;
    };
    if (_mode == UIDatePickerModeCountDownTimer) {
        // Both rows can be dereferenced unchecked because rebuildColumns gives this mode exactly
        // these two columns.
        setCountDownDuration(NSTimeInterval(*row(Column::CountHours) * 3600 + *row(Column::CountMinutes) * _minuteInterval * 60));
        sendActionsForControlEvents(UIControlEventValueChanged);
        return;
    }
    auto parts = cal->components(NSCalendarUnitYear | NSCalendarUnitMonth | NSCalendarUnitDay | NSCalendarUnitHour |
                                     NSCalendarUnitMinute, _date);
    if (auto d = row(Column::Days)) {
        auto day = cal->components(NSCalendarUnitYear | NSCalendarUnitMonth | NSCalendarUnitDay,
                                   _firstDay.dateByAddingTimeInterval(NSTimeInterval(*d) * kDay + 12 * 3600));
        parts.setYear(day.year());
        parts.setMonth(day.month());
        parts.setDay(day.day());
    }
    if (auto y = row(Column::Year)) parts.setYear(_firstYear + *y);
    if (auto m = row(Column::Month)) parts.setMonth(*m + 1);
    if (auto d = row(Column::Day)) {
        // A day past the month's end becomes its last day.
        NSDateComponents first;
        // Uses the year and month just read from the wheels, so they must be set before the day.
        // Row 30 with February 2023 gives min(31, 28) = 28, and with February 2024 gives 29.
        first.setYear(parts.year());
        first.setMonth(parts.month());
        first.setDay(1);
        first.setHour(12);
        NSInteger length = 31;
        if (auto start = cal->dateFromComponents(first))
            length = NSInteger(cal->rangeOfUnit(NSCalendarUnitDay, NSCalendarUnitMonth, *start).length);
        parts.setDay(std::min(*d + 1, length));
    }
    if (auto h = row(Column::Hour)) {
        NSInteger hour = *h;
        // Row 0 is the hour 12: with AM it becomes 0 and with PM 12, while row 3 with PM becomes
        // 15.
        if (_twelveHour) hour = hour % 12 + (row(Column::AmPm).value_or(0) ? 12 : 0);
        parts.setHour(hour);
    }
    if (auto m = row(Column::Minute)) parts.setMinute(*m * _minuteInterval);
    parts.setSecond(0);
    // Even an unchanged date is shown again, which turns back a wheel left on a day the month
    // lacks or outside the limits. If the parts make no date, the wheels return to the old one.
    if (auto date = cal->dateFromComponents(parts)) setDate(*date, true);
    else showDate(true);
    // Sent last, so actions already read the new date.
    sendActionsForControlEvents(UIControlEventValueChanged);
}
