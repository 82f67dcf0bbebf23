#pragma once
// The alarm filter's pop-up month calendar: a veil over the key window and a sheet at the bottom with its
// title, cancel and all-dates buttons, the month row with two arrows and the month grid. Only the days that
// the host's month bitmap marks ("1" at index d - 1 marks day d) carry a dot and can be chosen; another day
// of the shown month says so in a HUD. Months step back without limit and forward up to the current month,
// and every step empties the bitmap until the host hands in the new month's. Main thread only.

#include <memory>
#include <string>

#include "Foundation/NSCalendar.h"
#include "Foundation/NSDate.h"
#include "MonthCalendar/MonthCalendarView.h"
#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIView.h"

class MessageCalenderViewDelegate {
public:
    virtual ~MessageCalenderViewDelegate() = default;
    // All optional.
    virtual void calenderViewSelectCalendarDate(const NSDate&) {}
    virtual void calenderViewChangeCalendarMonth(const NSDate&) {}
    virtual void calenderViewSelectAllDate() {}
};

class SAMessageCalendarView : public UIView,
                              public MonthCalendarDataSource,
                              public MonthCalendarDelegate,
                              public MonthCalendarAppearanceDelegate {
public:
    using Ptr = std::shared_ptr<SAMessageCalendarView>;
    void init();

    std::weak_ptr<MessageCalenderViewDelegate> delegate;
    void setDelegate(std::weak_ptr<MessageCalenderViewDelegate> value) { delegate = std::move(value); }

    const std::string& bitMap() const { return _bitMap; }
    void setBitMap(const std::string& bitMap);
    const NSDate& currentDate() const { return _currentDate; }
    void setCurrentDate(const NSDate& date);
    bool isShow() const { return _isShow; }

    void show();
    void hideAlertview();
    void cancelButtonAction() { hideAlertview(); }
    void allButtonAction();
    void preButtonAction();
    void nextButtonAction();
    void setHeder();

    const UIView::Ptr& maskView() const { return _maskView; }
    const UIView::Ptr& containerView() const { return _containerView; }
    const UIView::Ptr& tapCatcher() const { return _tapCatcher; }
    const UILabel::Ptr& titleLab() const { return _titleLab; }
    const UIButton::Ptr& preBtn() const { return _preBtn; }
    const UIButton::Ptr& nextBtn() const { return _nextBtn; }
    const UILabel::Ptr& titleLab1() const { return _titleLab1; }
    const UIButton::Ptr& preBtn1() const { return _preBtn1; }
    const UIButton::Ptr& nextBtn1() const { return _nextBtn1; }
    const MonthCalendarView::Ptr& calendar() const { return _calendar; }

    // The grid's questions.
    NSInteger numberOfEventsForDate(MonthCalendarView&, const NSDate& date) override;
    bool shouldSelectDate(MonthCalendarView&, const NSDate& date, bool inShownMonth) override;
    void didSelectDate(MonthCalendarView&, const NSDate& date, bool inShownMonth) override;
    UIColor::Ptr titleDefaultColorForDate(MonthCalendarView&, const NSDate& date) override;

private:
    void createUI();
    void layoutRows();
    void stepMonth(NSInteger months);
    // Whether the bitmap marks this day of the shown month.
    bool isMarked(const NSDate& date) const;

    std::string _bitMap;
    NSDate _currentDate = NSDate::date();
    bool _isShow = false;
    UIView::Ptr _maskView, _containerView, _tapCatcher;
    UILabel::Ptr _titleLab, _titleLab1;
    UIButton::Ptr _preBtn, _nextBtn, _preBtn1, _nextBtn1;
    MonthCalendarView::Ptr _calendar;
    std::shared_ptr<NSCalendar> _chCalendar;
};
