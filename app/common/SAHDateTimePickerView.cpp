/*
 * Shows a card of up to six scrolling columns for the parts of a date and time, and hands the
 * chosen value over as text when OK is pressed. An init method stores the starting date, splits it
 * into the current components and builds the card with the columns of the mode. The columns ask
 * this object for their rows and report movement to scrollviewDidChangeNumber(), which copies the
 * middle rows back into the components. Both buttons and a tap beside the card end in
 * dismissBlock(), and OK formats the components once the closing animation is over. The mode thus
 * decides both the columns and the text format.
 */
#include "common/SAHDateTimePickerView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "Foundation/NSBundle.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIFont.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UITapGestureRecognizer.h"
#include "UIKit/UITouch.h"
#include "common/DateTimePickerSupport.h"

namespace {

namespace Support = DateTimePickerSupport;

// Column x and width as fractions of the card's width, by mode: year, month, day, hour, minute, second
// (a width of 0: no such column).
struct ColumnFractions {
    double x[6];
    double width[6];
};
// Indexed by mode, 0 to 6, so the order of the rows matters. On a card 300 wide, mode 2 puts the
// year at 0 with width 75 and the month at 75 with width 45.
const ColumnFractions kColumns[] = {
    {{0, 0.34, 0.67, 0, 0, 0}, {0.34, 0.33, 0.33, 0, 0, 0}},
    {{0, 0, 0, 0, 0.34, 0.67}, {0, 0, 0, 0.34, 0.33, 0.33}},
    {{0, 0.25, 0.40, 0.55, 0.70, 0.85}, {0.25, 0.15, 0.15, 0.15, 0.15, 0.15}},
    {{0, 0.5, 0, 0, 0, 0}, {0.5, 0.5, 0, 0, 0, 0}},
    {{0, 0, 0.5, 0, 0, 0}, {0, 0.5, 0.5, 0, 0, 0}},
    {{0, 0, 0, 0, 0.5, 0}, {0, 0, 0, 0.5, 0.5, 0}},
    {{0, 0.28, 0.46, 0.64, 0.82, 0}, {0.28, 0.18, 0.18, 0.18, 0.18, 0}},
};

CGSize screenSize() { return UIScreen::mainScreen()->bounds().size; }

// Arguments beyond those the pattern uses are ignored by snprintf, so one helper serves patterns
// with two to six numbers. The pattern must use %ld forms, since every value is passed as long.
std::string format(const char* pattern, long a, long b = 0, long c = 0, long d = 0, long e = 0, long f = 0) {
    char text[128];
    std::snprintf(text, sizeof text, pattern, a, b, c, d, e, f);
    return text;
}

}  // namespace

void SAHDateTimePickerView::initWithDatePickerMode(int32_t datePickerMode, std::optional<NSDate> defaultDateTime) {
    UIView::initWithFrame(UIScreen::mainScreen()->bounds());
    _defaultDate = defaultDateTime ? *defaultDateTime : NSDate::date();
    // A mode outside 0 to 6 falls back to 0, which keeps the later index into kColumns in range.
    _datePickerMode = datePickerMode < 0 || datePickerMode > 6 ? 0 : datePickerMode;
    initDatas();
    setTimeBroadcastViewWithMode(_datePickerMode, _datePickerMode);
}

void SAHDateTimePickerView::initWithDefaultDatetime(std::optional<NSDate> defaultDateTime) {
    UIView::initWithFrame(UIScreen::mainScreen()->bounds());
    _defaultDate = defaultDateTime ? *defaultDateTime : NSDate::date();
    _datePickerMode = 2;
    initDatas();
    // The six columns of mode 2 are combined with the hour, minute and second labels of units mode
    // 1.
    setTimeBroadcastViewWithMode(2, 1);
}

// Has to run before the views are built, because the top bar reads _topViewColor at that moment.
void SAHDateTimePickerView::initDatas() {
    _topViewColor = LVColor::lv_colorWithHexString("#6271f3");
    _buttonTitleColor = LVColor::lv_colorWithHexString("#ffffff");
}

void SAHDateTimePickerView::setTimeBroadcastViewWithMode(int32_t columnsMode, int32_t unitsMode) {
    const CGSize screen = screenSize();
    const CGFloat W = screen.width, H = screen.height;
    // Sizes are given for a screen 320 wide and scaled. At a width of 375 the title bar is 51,
    // _wheelsHeight 235, the strip height s 47 and the card side c 315.
    _titleBarHeight = std::floor(W / 320 * 44);
    _wheelsHeight = std::floor(W / 320 * 201);
    const CGFloat b = _titleBarHeight, s = std::floor(_wheelsHeight / 5);
    const CGFloat c = W - 60;
    setBackgroundColor(UIColor::clearColor());

    // Every component starts from the initial date, so a component without a column keeps a real value.
    _curYear = setNowTimeShow(0);
    _curMonth = setNowTimeShow(1);
    // dayRowCount() reads _curYear and _curMonth, so both must be set before this line.
    _curDay = std::min(setNowTimeShow(2), dayRowCount());
    _wantedDay = setNowTimeShow(2);
    _curHour = setNowTimeShow(3);
    _curMin = setNowTimeShow(4);
    _curSecond = setNowTimeShow(5);

    _timeBroadcastView = NSAlloc<UIView>();
    _timeBroadcastView->initWithFrame(CGRectMake(0, H - 100, c, c));
    _timeBroadcastView->setBackgroundColor(UIColor::whiteColor());
    _timeBroadcastView->layer()->setCornerRadius(17);
    _timeBroadcastView->setClipsToBounds(true);
    addSubview(_timeBroadcastView);
    // Overrides the origin given above: the card ends up in the middle of the screen and only its
    // size, c by c, is kept from that frame.
    _timeBroadcastView->setCenter(CGPointMake(W / 2, H / 2));

    // The bar is as high as the title but has no width: its colour does not show, its label does.
    _topView = NSAlloc<UIView>();
    _topView->initWithFrame(CGRectMake(0, 0, 0, b));
    _topView->setBackgroundColor(_topViewColor);
    _timeBroadcastView->addSubview(_topView);
    _titleLabel = NSAlloc<UILabel>();
    // W - 180 equals c - 120, so the label leaves 60 points on either side of the card: 60 + 195 +
    // 60 = 315 at a width of 375.
    _titleLabel->initWithFrame(CGRectMake(60, 0, W - 180, b));
    _titleLabel->setTextAlignment(NSTextAlignmentCenter);
    _titleLabel->setFont(UIFont::boldSystemFontOfSize(17));
    _topView->addSubview(_titleLabel);

    addUnitLabels(unitsMode, c, b + 2 * s, s);
    addButtons(c);

    const ColumnFractions& columns = kColumns[columnsMode];
    using Setter = void (SAHDateTimePickerView::*)(CGFloat, CGFloat);
    // The order must match the entries of ColumnFractions, since one index selects both the setter
    // and the fractions.
    const Setter setters[] = {&SAHDateTimePickerView::setYearScrollView,   &SAHDateTimePickerView::setMonthScrollView,
                              &SAHDateTimePickerView::setDayScrollView,    &SAHDateTimePickerView::setHourScrollView,
                              &SAHDateTimePickerView::setMinuteScrollView, &SAHDateTimePickerView::setSecondScrollView};
    for (int i = 0; i < 6; ++i) {
        // A column the mode lacks is not created and its member stays null; the reload and
        // read-back methods test for that.
        if (columns.width[i] > 0) (this->*setters[i])(columns.x[i] * c, columns.width[i] * c);
    }
}

void SAHDateTimePickerView::addUnitLabels(int32_t unitsMode, CGFloat c, CGFloat stripTop, CGFloat stripHeight) {
    // Behind the wheels, so that touches on the middle row reach them.
    auto strip = NSAlloc<UIView>();
    strip->initWithFrame(CGRectMake(0, stripTop, screenSize().width, stripHeight));
    strip->setBackgroundColor(UIColor::clearColor());
    _timeBroadcastView->addSubview(strip);
    struct Unit {
        const char* key;
        CGFloat x;
    };
    // Units modes other than 0, 1 and 5 leave this list empty, so the strip then carries no
    // labels.
    std::vector<Unit> units;
    if (unitsMode == 0) units = {{"year", c / 3 - 25}, {"month", 2 * c / 3 - 35}, {"day", c - 35}};
    if (unitsMode == 1) units = {{"hour", c / 3 - 35}, {"minute", 2 * c / 3 - 35}, {"second", c - 35}};
    if (unitsMode == 5) units = {{"hour", c / 2 - 40}, {"minute", c - 40}};
    for (const Unit& unit : units) {
        auto label = NSAlloc<UILabel>();
        // The offset of -14 lifts the label onto the middle row. At a screen width of 375 the
        // strip starts 94 below the title bar, so the label starts at 80, and the middle row of a
        // column 199 high starts at 79.6.
        label->initWithFrame(CGRectMake(unit.x, -14, 30, 38));
        label->setText(NSLocalizedString(unit.key, ""));
        strip->addSubview(label);
    }
}

void SAHDateTimePickerView::addButtons(CGFloat c) {
    // The picker owns the card and, through it, the buttons; a weak pointer in their handlers
    // avoids an ownership cycle.
    std::weak_ptr<SAHDateTimePickerView> weakSelf = self<SAHDateTimePickerView>();
    auto make = [&](CGFloat x, NSInteger tag, const char* key, UIColor::Ptr colour) {
        auto button = UIButton::buttonWithType(UIButtonTypeCustom);
        // Each button takes half the card's width and its lowest 50 points; at c = 315 they start
        // at y = 265.
        button->setFrame(CGRectMake(x, c - 50, c / 2, 50));
        button->setTag(tag);
        button->setTitle(NSLocalizedString(key, ""), UIControlStateNormal);
        button->setTitleColor(std::move(colour), UIControlStateNormal);
        button->titleLabel()->setFont(UIFont::systemFontOfSize(17));
        button->setBackgroundColor(UIColor::clearColor());
        button->addTarget(
            shared_from_this(),
            [weakSelf](const std::shared_ptr<UIControl>& sender, UIEvent*) {
                if (auto picker = weakSelf.lock()) picker->selectedButtons(std::static_pointer_cast<UIButton>(sender));
            },
            UIControlEventTouchUpInside, "selectedButtons:");
        _timeBroadcastView->addSubview(button);
        return button;
    };
    _cancelBtn = make(0, cancelButtonTag, "cancel", UIColor::colorWithRed(126 / 255.0, 129 / 255.0, 133 / 255.0, 1));
    _okBtn = make(c / 2, okButtonTag, "sure", LVColor::lv_colorWithHexString("#46B2FF"));
    _cancleText = NSLocalizedString("cancel", "");
    _okText = NSLocalizedString("sure", "");

    // The first line runs across the card just above the buttons, the second stands between them.
    for (CGRect frame : {CGRectMake(0, c - 51, c, 1), CGRectMake(c / 2, c - 50, 1, 50)}) {
        auto line = NSAlloc<UIView>();
        line->initWithFrame(frame);
        line->setBackgroundColor(LVColor::lv_colorWithHexString("#EDEDEE"));
        _timeBroadcastView->addSubview(line);
    }
}

PLXCycleScrollView::Ptr SAHDateTimePickerView::makeColumn(CGFloat x, CGFloat width, int64_t page) {
    // Lower than _wheelsHeight: 199 against 235 at a screen width of 375. pageAtIndex() divides
    // this height into five rows.
    const CGFloat h = std::floor(screenSize().width / 320 * 170);
    auto column = NSAlloc<PLXCycleScrollView>();
    column->initWithFrame(CGRectMake(x, _titleBarHeight, width, h));
    column->setCurrentSelectPage(page);
    return column;
}

// The column is stored in its member before it gets its data source, which asks for rows by column.
void SAHDateTimePickerView::attachColumn(const PLXCycleScrollView::Ptr& column) {
    // Delegate and data source are passed as weak pointers, because the picker already owns the
    // column.
    auto me = self<SAHDateTimePickerView>();
    column->setDelegate(std::weak_ptr<PLXCycleScrollViewDelegate>(me));
    column->setDataource(std::weak_ptr<PLXCycleScrollViewDatasource>(me));
    setAfterScrollShowView(*column, 1);
    _timeBroadcastView->addSubview(column);
}

void SAHDateTimePickerView::setYearScrollView(CGFloat x, CGFloat width) {
    // The page is the first of five visible rows, so it lies two before the row of the current
    // value. With _minYear 1970 and _curYear 2024 the value is row 54, the page 52 and the middle
    // row 54 again.
    _yearScrollView = makeColumn(x, width, _curYear - _minYear - 2);
    attachColumn(_yearScrollView);
}

void SAHDateTimePickerView::setMonthScrollView(CGFloat x, CGFloat width) {
    // Months count from 1 but rows from 0, hence 3 instead of 2: June is row 5 and its page is 3.
    // The day column uses the same rule.
    _monthScrollView = makeColumn(x, width, _curMonth - 3);
    attachColumn(_monthScrollView);
}

void SAHDateTimePickerView::setDayScrollView(CGFloat x, CGFloat width) {
    _dayScrollView = makeColumn(x, width, _curDay - 3);
    attachColumn(_dayScrollView);
}

void SAHDateTimePickerView::setHourScrollView(CGFloat x, CGFloat width) {
    // Hours start at 0 and so equal their row index: 14 o'clock gives page 12. Minutes and seconds
    // follow the same rule.
    _hourScrollView = makeColumn(x, width, _curHour - 2);
    attachColumn(_hourScrollView);
}

void SAHDateTimePickerView::setMinuteScrollView(CGFloat x, CGFloat width) {
    _minuteScrollView = makeColumn(x, width, _curMin - 2);
    attachColumn(_minuteScrollView);
}

void SAHDateTimePickerView::setSecondScrollView(CGFloat x, CGFloat width) {
    _secondScrollView = makeColumn(x, width, _curSecond - 2);
    attachColumn(_secondScrollView);
}

void SAHDateTimePickerView::setMinYear(int64_t minYear) {
    // Rows are counted from _minYear, so a new minimum moves the current year to another row and
    // the column has to be positioned again.
    _minYear = minYear;
    updateYearScrollView();
}

void SAHDateTimePickerView::setMaxYear(int64_t maxYear) {
    _maxYear = maxYear;
    updateYearScrollView();
}

void SAHDateTimePickerView::updateYearScrollView() {
    // Without a year column the new limit is only stored.
    if (!_yearScrollView) return;
    // The page is set before the reload so that the rows are rebuilt around the current year.
    _yearScrollView->setCurrentSelectPage(_curYear - _minYear - 2);
    _yearScrollView->reloadData();
    setAfterScrollShowView(*_yearScrollView, 1);
}

// Call this and the setters below after an init method: initialisation does not read _title or the
// stored title and button colours, and it writes its own bar colour and button texts.
void SAHDateTimePickerView::setTitle(const std::string& title) {
    _title = title;
    if (_titleLabel) _titleLabel->setText(title);
}

void SAHDateTimePickerView::setTitleColor(UIColor::Ptr color) {
    _titleColor = std::move(color);
    if (_titleLabel) _titleLabel->setTextColor(_titleColor);
}

void SAHDateTimePickerView::setTopViewColor(UIColor::Ptr color) {
    _topViewColor = std::move(color);
    if (_topView) _topView->setBackgroundColor(_topViewColor);
}

void SAHDateTimePickerView::setOkText(const std::string& text) {
    _okText = text;
    if (_okBtn) _okBtn->setTitle(text, UIControlStateNormal);
}

void SAHDateTimePickerView::setOkColor(UIColor::Ptr color) {
    _okColor = std::move(color);
    if (_okBtn) _okBtn->setTitleColor(_okColor, UIControlStateNormal);
}

void SAHDateTimePickerView::setCancleText(const std::string& text) {
    _cancleText = text;
    if (_cancelBtn) _cancelBtn->setTitle(text, UIControlStateNormal);
}

void SAHDateTimePickerView::setCancleColor(UIColor::Ptr color) {
    _cancleColor = std::move(color);
    if (_cancelBtn) _cancelBtn->setTitleColor(_cancleColor, UIControlStateNormal);
}

// Fades in the dimming background and then arms the tap that closes the picker. It does not add
// the picker to any view, so the caller has to do that.
void SAHDateTimePickerView::showHcdDateTimePicker() {
    std::weak_ptr<SAHDateTimePickerView> weakSelf = self<SAHDateTimePickerView>();
    UIView::animateWithDuration(
        0.3, 0, 0.8, 0, UIViewAnimationOptionLayoutSubviews,
        [weakSelf] {
            if (auto picker = weakSelf.lock()) picker->setBackgroundColor(UIColor::blackColor()->colorWithAlphaComponent(0.5));
        },
        [weakSelf](bool) {
            auto picker = weakSelf.lock();
            // A second call must not add a second recognizer. Because the tap is installed at the
            // end of the fade, a touch beside the card during the fade does not close the picker.
            if (!picker || picker->_tap) return;
            auto tap = NSAlloc<UITapGestureRecognizer>();
            tap->initWithTarget(
                picker,
                [weakSelf](UIGestureRecognizer& recognizer) {
                    if (auto shown = weakSelf.lock()) shown->dismiss(recognizer);
                },
                "dismiss:");
            // Routes each touch through shouldReceiveTouch() before the recognizer sees it.
            tap->setDelegate(std::weak_ptr<UIGestureRecognizerDelegate>(picker));
            picker->_tap = tap;
            picker->addGestureRecognizer(tap);
        });
}

void SAHDateTimePickerView::dismissBlock(DismissBlock block) {
    // A closing picker takes no more taps, so OK cannot hand its text over twice.
    setUserInteractionEnabled(false);
    const CGSize screen = screenSize();
    const bool notched = screen.height == 812 || screen.height == 896 || screen.width == 812 || screen.width == 896;
    // The card's target lies wholly below the screen. On a screen of 375 by 812 it starts at y =
    // 812 and is 51 + 235 + 34 = 320 high.
    const CGRect away = CGRectMake(0, screen.height, screen.width, _titleBarHeight + _wheelsHeight + (notched ? 34 : 0));
    std::weak_ptr<SAHDateTimePickerView> weakSelf = self<SAHDateTimePickerView>();
    UIView::animateWithDuration(
        0.4, 0, 0.8, 0, UIViewAnimationOptionLayoutSubviews,
        [weakSelf, away] {
            if (auto picker = weakSelf.lock()) {
                picker->setBackgroundColor(UIColor::clearColor());
                picker->_timeBroadcastView->setFrame(away);
            }
        },
        [weakSelf, block = std::move(block)](bool finished) {
            // The strong pointer keeps the picker alive while the block runs, since
            // selectedButtons() reads its values there. Removal comes last, and the block is
            // called even if the picker is already gone.
            auto picker = weakSelf.lock();
            if (block) block(finished);
            if (picker) picker->removeFromSuperview();
        });
}

void SAHDateTimePickerView::dismiss(UIGestureRecognizer& tap) {
    const CGPoint point = tap.locationInView(_timeBroadcastView);
    // The point is in the card's own coordinates, so comparing it with bounds() tells whether the
    // tap fell beside the card.
    if (!CGRectContainsPoint(_timeBroadcastView->bounds(), point)) dismissBlock([](bool) {});
}

// Accepts only touches that land on the background itself; those on the card, its buttons or its
// columns go to their own views.
bool SAHDateTimePickerView::shouldReceiveTouch(UIGestureRecognizer&, UITouch& touch) { return touch.view().get() == this; }

void SAHDateTimePickerView::selectedButtons(const std::shared_ptr<UIButton>& button) {
    const NSInteger tag = button ? button->tag() : 0;
    std::weak_ptr<SAHDateTimePickerView> weakSelf = self<SAHDateTimePickerView>();
    // Cancel and OK both close the picker, but only OK produces a text. It is built after the
    // animation, from the components as they stand then.
    dismissBlock([weakSelf, tag](bool) {
        auto picker = weakSelf.lock();
        if (!picker || tag != okButtonTag) return;
        picker->_dateTimeStr = picker->resultText();
        if (picker->_clickedOkBtn) picker->_clickedOkBtn(picker->_dateTimeStr);
    });
}

// The padding differs by mode, which matters to callers that parse the text. For 5 March 2024,
// 09:07:03, mode 0 gives 2024-03-05, mode 2 gives 2024-3-5 09:07:03, mode 3 gives 2024-3 and mode
// 6 gives 2024-3-5 09:07.
std::string SAHDateTimePickerView::resultText() const {
    switch (_datePickerMode) {
        case 0: return format("%ld-%02ld-%02ld", long(_curYear), long(_curMonth), long(_curDay));
        case 1: return format("%02ld:%02ld:%02ld", long(_curHour), long(_curMin), long(_curSecond));
        case 2:
            return format("%ld-%ld-%ld %02ld:%02ld:%02ld", long(_curYear), long(_curMonth), long(_curDay),
                          long(_curHour), long(_curMin), long(_curSecond));
        case 3: return format("%ld-%ld", long(_curYear), long(_curMonth));
        case 4: return format("%ld-%ld", long(_curMonth), long(_curDay));
        case 5: return format("%02ld:%02ld", long(_curHour), long(_curMin));
        default:
            return format("%ld-%ld-%ld %02ld:%02ld", long(_curYear), long(_curMonth), long(_curDay), long(_curHour),
                          long(_curMin));
    }
}

int64_t SAHDateTimePickerView::yearRowCount() const {
    // These two modes ignore _maxYear and offer 299 years from _minYear on: 1970 would run to
    // 2268.
    if (_datePickerMode == 3 || _datePickerMode == 6) return 299;
    // Both limits are included, so 1970 to 2030 gives 61 rows; a maximum below the minimum gives 0
    // at the lowest.
    return std::max<int64_t>(0, _maxYear - _minYear + 1);
}

int64_t SAHDateTimePickerView::dayRowCount() const {
    // Month and day without a year: every day the month can have, 29 February included.
    if (_datePickerMode == 4) return Support::daysInMonth(2000, _curMonth);
    return Support::daysInMonth(_curYear, _curMonth);
}

int64_t SAHDateTimePickerView::numberOfPages(PLXCycleScrollView& scrollView) {
    // Columns are told apart by address. A column the mode lacks is a null pointer and cannot
    // match a reference.
    if (&scrollView == _yearScrollView.get()) return yearRowCount();
    if (&scrollView == _monthScrollView.get()) return 12;
    if (&scrollView == _dayScrollView.get()) return dayRowCount();
    if (&scrollView == _hourScrollView.get()) return 24;
    if (&scrollView == _minuteScrollView.get() || &scrollView == _secondScrollView.get()) return 60;
    return 0;
}

// Turns a row index into its text: index 0 is _minYear in the year column, 01 for months and days,
// and 00 for hours, minutes and seconds.
UIView::Ptr SAHDateTimePickerView::pageAtIndex(int64_t index, PLXCycleScrollView& scrollView) {
    std::string text;
    if (&scrollView == _yearScrollView.get())
        text = std::to_string(_minYear + index);
    else if (&scrollView == _monthScrollView.get() || &scrollView == _dayScrollView.get())
        text = Support::twoDigits(index + 1);
    else
        text = Support::twoDigits(index);
    const CGSize size = scrollView.bounds().size;
    return Support::rowLabel(size.width, size.height / 5, index, text);
}

void SAHDateTimePickerView::reloadDayScrollView() {
    if (!_dayScrollView) return;
    // The day is cut to the length of the month while _wantedDay keeps the user's choice. From 31
    // January to February 2023 it becomes 28, and on to March it returns to 31.
    _curDay = std::min(_wantedDay, dayRowCount());
    _dayScrollView->setCurrentSelectPage(_curDay - 3);
    _dayScrollView->reloadData();
    setAfterScrollShowView(*_dayScrollView, 1);
}

// Reads every column's middle row back into the components. Row tags count from 1, so each column
// needs its own correction.
void SAHDateTimePickerView::scrollviewDidChangeNumber() {
    auto keep = self<SAHDateTimePickerView>();
    // A component whose column the mode lacks keeps its value.
    const auto month = Support::middleTag(_monthScrollView.get());
    // The day column is rebuilt only on a real change of month; otherwise each report from any
    // column would reposition it.
    if (month && *month != _curMonth) {
        _curMonth = *month;
        reloadDayScrollView();
    }
    if (const auto year = Support::middleTag(_yearScrollView.get())) {
        // Tag 1 stands for _minYear: with 1970 as the minimum, tag 55 is 2024. A new year can
        // change the length of February, so the days are rebuilt here too.
        if (*year + _minYear - 1 != _curYear) {
            _curYear = *year + _minYear - 1;
            reloadDayScrollView();
        }
    }
    if (month) _curMonth = *month;
    if (const auto day = Support::middleTag(_dayScrollView.get())) {
        // After a rebuild the middle row equals the shortened _curDay, so _wantedDay survives;
        // only a differing row counts as a new choice.
        if (*day != _curDay) _wantedDay = *day;  // the day column itself moved
        _curDay = *day;
    }
    // Tag 1 is row 0, so one is subtracted to reach hour 0; minutes and seconds do the same.
    if (const auto hour = Support::middleTag(_hourScrollView.get())) _curHour = *hour - 1;
    if (const auto minute = Support::middleTag(_minuteScrollView.get())) _curMin = *minute - 1;
    if (const auto second = Support::middleTag(_secondScrollView.get())) _curSecond = *second - 1;
}

void SAHDateTimePickerView::setAfterScrollShowView(PLXCycleScrollView& scrollView, int64_t currentPage) {
    scrollView.setAfterScrollShowView(*scrollView.scrollView(), currentPage);
}

// Types 0 to 5 select year, month, day, hour, minute and second of the initial date, not of the
// current selection.
int64_t SAHDateTimePickerView::setNowTimeShow(int64_t timeType) const { return Support::component(_defaultDate, timeType); }

bool SAHDateTimePickerView::isLeapYear(int64_t year) const { return Support::isLeapYear(year); }

std::string SAHDateTimePickerView::fromDateToWeek(const std::string& selectDate) const {
    // The names are handed over as a list starting with Monday, so their order has to stay as it
    // is.
    return Support::weekdayName(selectDate, {"second_Monday", "second_Tuesday", "second_Wednesday", "second_Thursday",
                                             "second_Friday", "second_Saturday", "second_Sunday"});
}
