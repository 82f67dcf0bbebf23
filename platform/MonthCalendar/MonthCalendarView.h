#pragma once
// The month calendar view: a weekday row over a six-week grid of one month's days (the days of the adjacent
// months fill the first and last weeks as placeholders). Its data source tells how many event dots a day
// carries, its delegate whether a day may be picked and that one was, its appearance delegate a day's own
// number colour. The host moves it between months (no paging by swipe here); a page is the month's first day.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/NSCalendar.h"
#include "Foundation/NSDate.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIControl.h"
#include "UIKit/UIFont.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIView.h"

class MonthCalendarView;

class MonthCalendarDataSource {
public:
    virtual ~MonthCalendarDataSource() = default;
    virtual NSInteger numberOfEventsForDate(MonthCalendarView&, const NSDate&) { return 0; }
};

class MonthCalendarDelegate {
public:
    virtual ~MonthCalendarDelegate() = default;
    // inShownMonth: the day belongs to the shown page's month (not a placeholder).
    virtual bool shouldSelectDate(MonthCalendarView&, const NSDate&, bool /*inShownMonth*/) { return true; }
    virtual void didSelectDate(MonthCalendarView&, const NSDate&, bool /*inShownMonth*/) {}
};

class MonthCalendarAppearanceDelegate {
public:
    virtual ~MonthCalendarAppearanceDelegate() = default;
    // nil: the appearance's default colour.
    virtual UIColor::Ptr titleDefaultColorForDate(MonthCalendarView&, const NSDate&) { return nullptr; }
};

struct MonthCalendarAppearance {
    UIFont::Ptr titleFont = UIFont::systemFontOfSize(17);
    UIColor::Ptr titleDefaultColor = UIColor::blackColor();
    UIColor::Ptr titlePlaceholderColor = UIColor::lightGrayColor();
    UIColor::Ptr titleSelectionColor = UIColor::whiteColor();
    UIColor::Ptr titleTodayColor = UIColor::whiteColor();
    UIColor::Ptr selectionColor = UIColor::blueColor();
    UIColor::Ptr todayColor = UIColor::redColor();
    UIColor::Ptr eventDefaultColor = UIColor::blueColor();
    UIColor::Ptr eventSelectionColor = UIColor::blueColor();
    UIFont::Ptr weekdayFont = UIFont::systemFontOfSize(13);
    UIColor::Ptr weekdayTextColor = UIColor::blackColor();
    UIColor::Ptr weekdayBackgroundColor = UIColor::clearColor();
};

class MonthCalendarView : public UIView {
public:
    using Ptr = std::shared_ptr<MonthCalendarView>;
    static constexpr int kDays = 42;

    using UIView::initWithFrame;
    void initWithFrame(CGRect frame) override;

    void setDataSource(std::weak_ptr<MonthCalendarDataSource> source) { _dataSource = std::move(source); }
    void setDelegate(std::weak_ptr<MonthCalendarDelegate> delegate) { _delegate = std::move(delegate); }
    void setAppearanceDelegate(std::weak_ptr<MonthCalendarAppearanceDelegate> delegate) {
        _appearanceDelegate = std::move(delegate);
    }
    MonthCalendarAppearance& appearance() { return _appearance; }

    // "zh-CN" names the weekdays in Chinese; anything else in English.
    const std::string& localeIdentifier() const { return _locale; }
    void setLocaleIdentifier(const std::string& identifier);
    NSUInteger firstWeekday() const { return _firstWeekday; }
    void setFirstWeekday(NSUInteger weekday);
    // Height of a built-in month header above the weekdays; 0 hides it.
    CGFloat headerHeight() const { return _headerHeight; }
    void setHeaderHeight(CGFloat height);
    bool scrollEnabled() const { return _scrollEnabled; }
    void setScrollEnabled(bool enabled) { _scrollEnabled = enabled; }

    const std::shared_ptr<NSCalendar>& gregorian() const { return _calendar; }
    // The first day (00:00) of the shown month.
    const NSDate& currentPage() const { return _page; }
    void setCurrentPage(const NSDate& date, bool animated);
    // Selects the day and shows its month.
    void selectDate(const NSDate& date);
    const std::optional<NSDate>& selectedDate() const { return _selected; }
    // Asks every day's dots and colours again.
    void reloadData();

    // The 42 days of the grid (00:00 of each), first the placeholders of the month before.
    const std::vector<NSDate>& gridDates() const { return _dates; }
    bool isPlaceholder(const NSDate& day) const;
    // What the grid shows of a day of it (nil / 0 for a day not in the grid).
    UIControl::Ptr cellForDate(const NSDate& day) const;
    NSInteger eventCountForDate(const NSDate& day) const;
    UIColor::Ptr titleColorForDate(const NSDate& day) const;
    bool isSelected(const NSDate& day) const;

    void layoutSubviews() override;

private:
    struct Cell {
        UIControl::Ptr control;
        UIView::Ptr fill, dot;
        UILabel::Ptr number;
        NSInteger events = 0;
        UIColor::Ptr colour;
    };
    NSDate startOfDay(const NSDate& date) const;
    int indexOf(const NSDate& day) const;
    void rebuildDates();
    void refreshCell(size_t index);
    void tapped(size_t index);

    std::weak_ptr<MonthCalendarDataSource> _dataSource;
    std::weak_ptr<MonthCalendarDelegate> _delegate;
    std::weak_ptr<MonthCalendarAppearanceDelegate> _appearanceDelegate;
    MonthCalendarAppearance _appearance;
    std::shared_ptr<NSCalendar> _calendar;
    std::string _locale = "en";
    NSUInteger _firstWeekday = 1;
    CGFloat _headerHeight = 40;
    bool _scrollEnabled = true;
    NSDate _page;
    std::optional<NSDate> _selected;
    std::vector<NSDate> _dates;
    std::vector<Cell> _cells;
    std::vector<UILabel::Ptr> _weekdays;
    UIView::Ptr _weekdayRow;
    UILabel::Ptr _header;
};
