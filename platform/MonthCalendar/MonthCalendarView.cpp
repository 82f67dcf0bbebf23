/*
 * Shows one month as a grid of 42 day cells that are created once and reused for every page. A new
 * page or first weekday goes through rebuildDates, which refills _dates; reloadData then refreshes
 * each cell from the date at the same index, and layoutSubviews places them. _dates and _cells
 * must therefore stay parallel. A tap turns its cell index back into a date, asks the delegate,
 * and only then changes the selection.
 */
#include "MonthCalendar/MonthCalendarView.h"

#include <algorithm>

#include "Foundation/NSDateComponents.h"

namespace {

// Both tables start at Sunday, so the index is the calendar's weekday number less one.
constexpr const char* kChineseWeekdays[] = {"日", "一", "二", "三", "四", "五", "六"};
constexpr const char* kEnglishWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr CGFloat kWeekdayRowHeight = 30;

}  // namespace

void MonthCalendarView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    _calendar = NSCalendar::calendarWithIdentifier(NSCalendarIdentifierGregorian);
    _header = NSNew<UILabel>();
    _header->setTextAlignment(NSTextAlignmentCenter);
    addSubview(_header);
    _weekdayRow = NSNew<UIView>();
    addSubview(_weekdayRow);
    for (int i = 0; i < 7; ++i) {
        auto label = NSNew<UILabel>();
        label->setTextAlignment(NSTextAlignmentCenter);
        _weekdayRow->addSubview(label);
        _weekdays.push_back(label);
    }
    // The view owns the controls and they own their actions, so a strong capture would form a
    // cycle.
    std::weak_ptr<MonthCalendarView> weak = self<MonthCalendarView>();
    for (size_t i = 0; i < size_t(kDays); ++i) {
        Cell cell;
        cell.control = NSNew<UIControl>();
        cell.fill = NSNew<UIView>();
        // Fill, number and dot let touches through, so a tap anywhere in the cell reaches the
        // control.
        cell.fill->setUserInteractionEnabled(false);
        cell.number = NSNew<UILabel>();
        cell.number->setTextAlignment(NSTextAlignmentCenter);
        cell.number->setUserInteractionEnabled(false);
        cell.dot = NSNew<UIView>();
        cell.dot->setUserInteractionEnabled(false);
        cell.control->addSubview(cell.fill);
        cell.control->addSubview(cell.number);
        cell.control->addSubview(cell.dot);
        cell.control->addTarget(nullptr, [weak, i](const std::shared_ptr<UIControl>&, UIEvent*) {
            if (auto view = weak.lock()) view->tapped(i);
        }, UIControlEventTouchUpInside);
        addSubview(cell.control);
        _cells.push_back(std::move(cell));
    }
    // Has to come last: it needs the calendar, and it fills only cells that already exist.
    setCurrentPage(NSDate::date(), false);
}

NSDate MonthCalendarView::startOfDay(const NSDate& date) const { return _calendar->startOfDayForDate(date); }

void MonthCalendarView::setLocaleIdentifier(const std::string& identifier) {
    _locale = identifier;
    setNeedsLayout();
}

// Out of range values are clamped, so 0 becomes 1 (Sunday) and 9 becomes 7 (Saturday).
void MonthCalendarView::setFirstWeekday(NSUInteger weekday) {
    _firstWeekday = std::clamp<NSUInteger>(weekday, 1, 7);
    rebuildDates();
}

void MonthCalendarView::setHeaderHeight(CGFloat height) {
    _headerHeight = std::max<CGFloat>(0, height);
    setNeedsLayout();
}

void MonthCalendarView::setCurrentPage(const NSDate& date, bool /*animated*/) {
    // Only year and month are taken, which drops the time: 17 March 15:30 becomes 1 March 00:00.
    // If no date can be formed, the start of the given day serves as the page.
    NSDateComponents parts = _calendar->components(NSCalendarUnitYear | NSCalendarUnitMonth, date);
    parts.setDay(1);
    _page = _calendar->dateFromComponents(parts).value_or(startOfDay(date));
    rebuildDates();
}

// Does not ask or tell the delegate, unlike a tap. The selection is set first because turning the
// page recolours the cells from it.
void MonthCalendarView::selectDate(const NSDate& date) {
    _selected = startOfDay(date);
    setCurrentPage(date, false);
}

void MonthCalendarView::rebuildDates() {
    if (!_calendar) return;
    const NSInteger weekday = _calendar->component(NSCalendarUnitWeekday, _page);  // 1 Sunday
    // Number of placeholder days before the 1st. With weeks starting on Monday (2), a 1st on
    // Wednesday (4) gives (4 - 2 + 7) % 7 = 2, and one on Sunday (1) gives 6; adding 7 keeps the
    // remainder from going negative. At most 6 + 31 = 37 cells are needed, so a month always fits.
    const NSInteger lead = (weekday - NSInteger(_firstWeekday) + 7) % 7;
    _dates.clear();
    // Days are added through the calendar, not as fixed seconds, since a day with a clock change
    // is not 24 hours long.
    for (NSInteger i = 0; i < kDays; ++i)
        _dates.push_back(_calendar->dateByAddingUnit(NSCalendarUnitDay, i - lead, _page).value_or(_page));
    reloadData();
}

bool MonthCalendarView::isPlaceholder(const NSDate& day) const {
    return !_calendar->isDate(day, _page, NSCalendarUnitMonth);
}

// Accepts any time of the day; -1 means the day is not in the grid, which the lookups below turn
// into nil or 0.
int MonthCalendarView::indexOf(const NSDate& day) const {
    const NSDate start = startOfDay(day);
    for (size_t i = 0; i < _dates.size(); ++i)
        if (_calendar->isDate(_dates[i], start, NSCalendarUnitDay)) return int(i);
    return -1;
}

UIControl::Ptr MonthCalendarView::cellForDate(const NSDate& day) const {
    const int i = indexOf(day);
    return i < 0 ? nullptr : _cells[size_t(i)].control;
}

NSInteger MonthCalendarView::eventCountForDate(const NSDate& day) const {
    const int i = indexOf(day);
    return i < 0 ? 0 : _cells[size_t(i)].events;
}

UIColor::Ptr MonthCalendarView::titleColorForDate(const NSDate& day) const {
    const int i = indexOf(day);
    return i < 0 ? nullptr : _cells[size_t(i)].colour;
}

bool MonthCalendarView::isSelected(const NSDate& day) const {
    return _selected && _calendar->isDate(*_selected, day, NSCalendarUnitDay);
}

void MonthCalendarView::reloadData() {
    for (size_t i = 0; i < _cells.size() && i < _dates.size(); ++i) refreshCell(i);
    setNeedsLayout();
}

// Later colour choices override earlier ones: selection beats today, today beats the appearance
// delegate, and the delegate beats the default and placeholder colours. Today shown as a
// placeholder in another month's page gets no today colours.
void MonthCalendarView::refreshCell(size_t index) {
    Cell& cell = _cells[index];
    const NSDate& day = _dates[index];
    const bool placeholder = isPlaceholder(day), selected = isSelected(day), today = _calendar->isDateInToday(day);
    auto source = _dataSource.lock();
    // No data source or a negative count means no events, which hides the dot; any positive count
    // shows the same single dot.
    cell.events = source ? std::max<NSInteger>(0, source->numberOfEventsForDate(*this, day)) : 0;
    UIColor::Ptr colour;
    if (auto look = _appearanceDelegate.lock()) colour = look->titleDefaultColorForDate(*this, day);
    if (!colour) colour = placeholder ? _appearance.titlePlaceholderColor : _appearance.titleDefaultColor;
    if (today && !placeholder) colour = _appearance.titleTodayColor;
    if (selected) colour = _appearance.titleSelectionColor;
    cell.colour = colour;
    cell.number->setText(std::to_string(_calendar->component(NSCalendarUnitDay, day)));
    cell.number->setFont(_appearance.titleFont);
    cell.number->setTextColor(colour);
    cell.fill->setBackgroundColor(selected ? _appearance.selectionColor
                                           : today && !placeholder ? _appearance.todayColor : UIColor::clearColor());
    cell.dot->setBackgroundColor(selected ? _appearance.eventSelectionColor : _appearance.eventDefaultColor);
    cell.dot->setHidden(cell.events == 0);
}

void MonthCalendarView::tapped(size_t index) {
    if (index >= _dates.size()) return;
    // Copied, because the delegate may turn the page and so refill _dates while this runs.
    const NSDate day = _dates[index];
    const bool inMonth = !isPlaceholder(day);
    auto delegate = _delegate.lock();
    if (delegate && !delegate->shouldSelectDate(*this, day, inMonth)) return;
    _selected = day;
    reloadData();
    // Told last, so the delegate already finds the new selection in the view. Picking a
    // placeholder selects it without turning the page; that is left to the host.
    if (delegate) delegate->didSelectDate(*this, day, inMonth);
}

void MonthCalendarView::layoutSubviews() {
    UIView::layoutSubviews();
    const CGRect area = bounds();
    _header->setHidden(_headerHeight <= 0);
    _header->setFrame(CGRectMake(0, 0, area.size.width, _headerHeight));
    _weekdayRow->setFrame(CGRectMake(0, _headerHeight, area.size.width, kWeekdayRowHeight));
    _weekdayRow->setBackgroundColor(_appearance.weekdayBackgroundColor);
    const CGFloat columnWidth = area.size.width / 7;
    // Tests for the prefix "zh", so "zh-CN" and "zh-Hant" both count as Chinese.
    const bool chinese = _locale.rfind("zh", 0) == 0;
    for (size_t i = 0; i < 7; ++i) {
        // With Monday first (2), column 0 gives index 1, Monday, and column 6 wraps to 0, Sunday.
        const size_t weekday = (i + _firstWeekday - 1) % 7;
        _weekdays[i]->setText(chinese ? kChineseWeekdays[weekday] : kEnglishWeekdays[weekday]);
        _weekdays[i]->setFont(_appearance.weekdayFont);
        _weekdays[i]->setTextColor(_appearance.weekdayTextColor);
        _weekdays[i]->setFrame(CGRectMake(columnWidth * CGFloat(i), 0, columnWidth, kWeekdayRowHeight));
    }
    // The six rows share what is left below the weekdays. At 350 by 370 with a header of 40, top
    // is 70, rows and columns are 50, and the round fill is 40 wide. A view too short for the
    // header gets rows of height 0, not negative ones.
    const CGFloat top = _headerHeight + kWeekdayRowHeight;
    const CGFloat rowHeight = std::max<CGFloat>(0, area.size.height - top) / 6;
    const CGFloat side = std::min(columnWidth, rowHeight) * 0.8;
    for (size_t i = 0; i < _cells.size(); ++i) {
        Cell& cell = _cells[i];
        cell.control->setFrame(CGRectMake(columnWidth * CGFloat(i % 7), top + rowHeight * CGFloat(i / 7), columnWidth, rowHeight));
        cell.fill->setFrame(CGRectMake((columnWidth - side) / 2, (rowHeight - side) / 2, side, side));
        cell.fill->layer()->setCornerRadius(side / 2);
        cell.number->setFrame(CGRectMake(0, 0, columnWidth, rowHeight));
        const CGFloat dot = std::max<CGFloat>(3, side / 8);
        // Sets the dot just inside the lower edge of the fill: with rows of 50 and a fill of 40,
        // the dot is 5 high and starts at 45 - 7.5 = 37.5.
        cell.dot->setFrame(CGRectMake((columnWidth - dot) / 2, (rowHeight + side) / 2 - dot * 1.5, dot, dot));
        cell.dot->layer()->setCornerRadius(dot / 2);
    }
}
