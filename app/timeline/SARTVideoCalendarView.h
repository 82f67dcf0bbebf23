#pragma once
// The pop-up month calendar with which a page picks a day: a veil over the key window, and at the bottom a
// white panel with the month title, two arrows and the month grid. Days marked in the host's month bitmap
// ("1" at index d - 1 marks day d) carry a dot; days after today cannot be picked; months step back without
// limit and forward up to the current month. The host loads bitmaps and days; this view only reports.

#include <memory>
#include <string>

#include "Foundation/NSCalendar.h"
#include "Foundation/NSDate.h"
#include "MonthCalendar/MonthCalendarView.h"
#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIView.h"

class VideoCalenderViewDelegate {
public:
    virtual ~VideoCalenderViewDelegate() = default;
    // Both optional.
    virtual void calenderViewSelectCalendarDate(const NSDate&) {}
    virtual void calenderViewChangeCalendarMonth(const NSDate&) {}
};

class SARTVideoCalendarView : public UIView,
                              public MonthCalendarDataSource,
                              public MonthCalendarDelegate,
                              public MonthCalendarAppearanceDelegate {
public:
    using Ptr = std::shared_ptr<SARTVideoCalendarView>;
    void init();

    std::weak_ptr<VideoCalenderViewDelegate> delegate;
    void setDelegate(std::weak_ptr<VideoCalenderViewDelegate> value) { delegate = std::move(value); }

    const std::string& bitMap() const { return _bitMap; }
    void setBitMap(const std::string& bitMap);
    const NSDate& currentDate() const { return _currentDate; }
    void setCurrentDate(const NSDate& date);
    bool isShow() const { return _isShow; }
    bool noDataNeedRefresh() const { return _noDataNeedRefresh; }
    void setNoDataNeedRefresh(bool value) { _noDataNeedRefresh = value; }
    bool isWarnMsg() const { return _isWarnMsg; }
    void setIsWarnMsg(bool value) { _isWarnMsg = value; }

    void show();
    void dismiss() { hideAlertview(); }
    void hideAlertview();
    void preButtonAction();
    void nextButtonAction();
    void setHeder();
    // The title's date pattern: year, the year word, month, the month word; the words quoted, so that their
    // letters stay text and never become fields.
    static std::string titlePattern(const std::string& yearWord, const std::string& monthWord);
    // The grid as the pop-up calendars show it (the alarm filter's too): Chinese weekdays from Sunday, no header
    // of its own, no swiping, its day colours and marks.
    static void setupMonthGrid(MonthCalendarView& grid);

    const UIView::Ptr& maskView();
    const UIView::Ptr& containerView();
    const UILabel::Ptr& titleLab();
    const UIButton::Ptr& preBtn();
    const UIButton::Ptr& nextBtn();
    const MonthCalendarView::Ptr& calendar() const { return _calendar; }
    const UIView::Ptr& tapCatcher() const { return _tapCatcher; }

    // The grid's questions.
    NSInteger numberOfEventsForDate(MonthCalendarView&, const NSDate& date) override;
    bool shouldSelectDate(MonthCalendarView&, const NSDate& date, bool inShownMonth) override;
    void didSelectDate(MonthCalendarView&, const NSDate& date, bool inShownMonth) override;
    UIColor::Ptr titleDefaultColorForDate(MonthCalendarView&, const NSDate& date) override;

private:
    void createUI();
    void layoutTitleAndArrows();
    void stepMonth(NSInteger months);
    bool showsCurrentMonth() const;

    std::string _bitMap;
    NSDate _currentDate = NSDate::date();
    bool _isShow = false, _noDataNeedRefresh = true, _isWarnMsg = false;
    UIView::Ptr _maskView, _containerView, _tapCatcher;
    UILabel::Ptr _titleLab;
    UIButton::Ptr _preBtn, _nextBtn;
    MonthCalendarView::Ptr _calendar;
    std::shared_ptr<NSCalendar> _chCalendar;
};
