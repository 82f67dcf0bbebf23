/*
 * Builds a full-screen picker whose centred card holds a title, the wheel columns of one of seven
 * modes and two buttons. The layout fills _selection from the initial date and then attaches the
 * columns one by one, each asking numberOfPages and pageAtIndex for its rows at once. Wheel
 * movement updates _selection through scrollviewDidChangeNumber; the result text is built after OK
 * is tapped and the card has slid away. Cancel and a tap outside the card close the same way
 * without a result. A shared_ptr must own the object before an init runs.
 */
#include "common/pickers/SAHDateTimePickerView.h"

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
#include "UIKit/UITouch.h"
#include "common/pickers/DateTimePickerSupport.h"

namespace {

namespace Support = DateTimePickerSupport;

// Column x and width as fractions of the card's width, by mode: year, month, day, hour, minute, second
// (a width of 0: no such column).
struct ColumnFractions {
    double x[6];
    double width[6];
};
// Indexed by mode, 0 to 6. In each entry a column starts where the one before it ends and the
// widths add up to 1, for example 0.28 + 4 * 0.18 in the last one.
const ColumnFractions kFractionColumns[] = {
    {{0, 0.34, 0.67, 0, 0, 0}, {0.34, 0.33, 0.33, 0, 0, 0}},
    {{0, 0, 0, 0, 0.34, 0.67}, {0, 0, 0, 0.34, 0.33, 0.33}},
    {{0, 0.25, 0.40, 0.55, 0.70, 0.85}, {0.25, 0.15, 0.15, 0.15, 0.15, 0.15}},
    {{0, 0.5, 0, 0, 0, 0}, {0.5, 0.5, 0, 0, 0, 0}},
    {{0, 0, 0.5, 0, 0, 0}, {0, 0.5, 0.5, 0, 0, 0}},
    {{0, 0, 0, 0, 0.5, 0}, {0, 0, 0, 0.5, 0.5, 0}},
    {{0, 0.28, 0.46, 0.64, 0.82, 0}, {0.28, 0.18, 0.18, 0.18, 0.18, 0}},
};

CGSize pickerScreenSize() { return UIScreen::mainScreen()->bounds().size; }

// Patterns may use fewer than six values, since snprintf ignores surplus arguments, but each
// placeholder must take a long. Text beyond 127 characters is cut off.
std::string format(const char* pattern, long a, long b = 0, long c = 0, long d = 0, long e = 0, long f = 0) {
    char text[128];
    std::snprintf(text, sizeof text, pattern, a, b, c, d, e, f);
    return text;
}

}  // namespace

void SAHDateTimePickerView::initWithDatePickerMode(int32_t datePickerMode, std::optional<NSDate> defaultDateTime) {
    UIView::initWithFrame(UIScreen::mainScreen()->bounds());
    _defaultDate = defaultDateTime ? *defaultDateTime : NSDate::date();
    // A mode outside 0 to 6 becomes 0, so kFractionColumns is indexed within its seven entries.
    // The mode must be set before the layout, because dayRowCount and yearRowCount read it.
    _datePickerMode = datePickerMode < 0 || datePickerMode > 6 ? 0 : datePickerMode;
    initDatas();
    setTimeBroadcastViewWithMode(_datePickerMode, _datePickerMode);
}

void SAHDateTimePickerView::initWithDefaultDatetime(std::optional<NSDate> defaultDateTime) {
    UIView::initWithFrame(UIScreen::mainScreen()->bounds());
    _defaultDate = defaultDateTime ? *defaultDateTime : NSDate::date();
    _datePickerMode = 2;
    initDatas();
    setTimeBroadcastViewWithMode(2, 1);
}

// Runs in both inits before the layout, so a top view colour set earlier is overwritten; set
// colours after the init.
void SAHDateTimePickerView::initDatas() {
    _topViewColor = LVColor::lv_colorWithHexString("#6271f3");
    _buttonTitleColor = LVColor::lv_colorWithHexString("#ffffff");
}

// Columns and unit labels are chosen separately because initWithDefaultDatetime combines the
// columns of mode 2 with the labels of mode 1.
void SAHDateTimePickerView::setTimeBroadcastViewWithMode(int32_t columnsMode, int32_t unitsMode) {
    const CGSize screen = pickerScreenSize();
    const CGFloat W = screen.width, H = screen.height;
    // Sizes scale from a screen 320 points wide and are rounded down. At a width of 375 the title
    // is 51 high, the wheels' area 235, a strip 47 and the card 315 wide and high.
    _titleBarHeight = std::floor(W / 320 * 44);
    _wheelsHeight = std::floor(W / 320 * 201);
    const CGFloat b = _titleBarHeight, s = std::floor(_wheelsHeight / 5);
    const CGFloat c = W - 60;
    setBackgroundColor(UIColor::clearColor());

    // Every component starts from the initial date, so a component without a column keeps a real value.
    _selection = Support::selectionOf(_defaultDate);
    // wantedDay is left as it was, so the initial day can come back when a longer month is
    // selected.
    _selection.day = std::min(_selection.day, dayRowCount());

    _timeBroadcastView = NSAlloc<UIView>();
    // Only the size of this frame lasts; setCenter below replaces the origin.
    _timeBroadcastView->initWithFrame(CGRectMake(0, H - 100, c, c));
    _timeBroadcastView->setBackgroundColor(UIColor::whiteColor());
    _timeBroadcastView->layer()->setCornerRadius(17);
    _timeBroadcastView->setClipsToBounds(true);
    addSubview(_timeBroadcastView);
    _timeBroadcastView->setCenter(CGPointMake(W / 2, H / 2));

    // The bar is as high as the title but has no width: its colour does not show, its label does.
    _topView = NSAlloc<UIView>();
    _topView->initWithFrame(CGRectMake(0, 0, 0, b));
    _topView->setBackgroundColor(_topViewColor);
    _timeBroadcastView->addSubview(_topView);
    _titleLabel = NSAlloc<UILabel>();
    // Centred on the card although the bar has no width: 60 + (W - 180) / 2 equals (W - 60) / 2,
    // half the card's width.
    _titleLabel->initWithFrame(CGRectMake(60, 0, W - 180, b));
    _titleLabel->setTextAlignment(NSTextAlignmentCenter);
    _titleLabel->setFont(UIFont::boldSystemFontOfSize(17));
    _topView->addSubview(_titleLabel);

    addUnitLabels(unitsMode, c, b + 2 * s, s);
    addButtons(c);

    const ColumnFractions& columns = kFractionColumns[columnsMode];
    PLXCycleScrollView::Ptr* members[] = {&_yearScrollView, &_monthScrollView,  &_dayScrollView,
                                          &_hourScrollView, &_minuteScrollView, &_secondScrollView};
    // A column of width 0 is skipped and its member stays nil, which follow and the setters of the
    // year range allow for.
    for (int i = 0; i < 6; ++i) {
        if (columns.width[i] <= 0) continue;
        // The page is read only now: attaching an earlier column reports its middle row, which may move the
        // selection.
        *members[i] = makeColumn(columns.x[i] * c, columns.width[i] * c, centredPage(i));
        attachColumn(*members[i]);
    }
}

void SAHDateTimePickerView::addUnitLabels(int32_t unitsMode, CGFloat c, CGFloat stripTop, CGFloat stripHeight) {
    // Behind the wheels, so that touches on the middle row reach them.
    auto strip = NSAlloc<UIView>();
    strip->initWithFrame(CGRectMake(0, stripTop, pickerScreenSize().width, stripHeight));
    strip->setBackgroundColor(UIColor::clearColor());
    _timeBroadcastView->addSubview(strip);
    // Modes 2, 3, 4 and 6 match no case and get no labels. The x values are derived from the
    // card's width c, so they move with the columns.
    std::vector<Support::Unit> units;
    if (unitsMode == 0) units = {{"year", c / 3 - 25}, {"month", 2 * c / 3 - 35}, {"day", c - 35}};
    if (unitsMode == 1) units = {{"hour", c / 3 - 35}, {"minute", 2 * c / 3 - 35}, {"second", c - 35}};
    if (unitsMode == 5) units = {{"hour", c / 2 - 40}, {"minute", c - 40}};
    // The strip is placed by fifths of _wheelsHeight, while the columns are lower. At a screen
    // width of 375 the strip starts at 145 and the middle row at 51 + 2 * 39.8 = 130.6; the offset
    // of -14 brings the labels to 131.
    Support::addUnitLabels(*strip, -14, units);
}

void SAHDateTimePickerView::addButtons(CGFloat c) {
    auto weakSelf = NSWeak(this);
    // Makes a button half the card wide and 50 high along its bottom edge. The tag is what
    // selectedButtons uses to tell OK from cancel.
    auto make = [&](CGFloat x, NSInteger tag, const char* key, UIColor::Ptr colour) {
        auto button = UIButton::buttonWithType(UIButtonTypeCustom);
        button->setFrame(CGRectMake(x, c - 50, c / 2, 50));
        button->setTag(tag);
        button->setTitle(NSLocalizedString(key, ""), UIControlStateNormal);
        button->setTitleColor(std::move(colour), UIControlStateNormal);
        button->titleLabel()->setFont(UIFont::systemFontOfSize(17));
        button->setBackgroundColor(UIColor::clearColor());
        // The handler holds the picker weakly, because the picker keeps the button and the button
        // keeps the handler.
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
    // Keeps the stored texts equal to the titles the buttons have just been given.
    _cancleText = NSLocalizedString("cancel", "");
    _okText = NSLocalizedString("sure", "");

    // The separators: one across the card just above the buttons and one between them.
    for (CGRect frame : {CGRectMake(0, c - 51, c, 1), CGRectMake(c / 2, c - 50, 1, 50)}) {
        auto line = NSAlloc<UIView>();
        line->initWithFrame(frame);
        line->setBackgroundColor(LVColor::lv_colorWithHexString("#EDEDEE"));
        _timeBroadcastView->addSubview(line);
    }
}

// The page is set before the column is attached, since attaching loads the rows at once. The
// height holds five rows, the fifth part that pageAtIndex uses.
PLXCycleScrollView::Ptr SAHDateTimePickerView::makeColumn(CGFloat x, CGFloat width, int64_t page) {
    const CGFloat h = std::floor(pickerScreenSize().width / 320 * 170);
    auto column = NSAlloc<PLXCycleScrollView>();
    column->initWithFrame(CGRectMake(x, _titleBarHeight, width, h));
    column->setCurrentSelectPage(page);
    return column;
}

// The column is stored in its member before it gets its data source, which asks for rows by column.
void SAHDateTimePickerView::attachColumn(const PLXCycleScrollView::Ptr& column) {
    auto me = self<SAHDateTimePickerView>();
    // The delegate comes first, because setting the data source already makes the column report
    // its middle row. Styling follows once the rows are loaded.
    column->setDelegate(std::weak_ptr<PLXCycleScrollViewDelegate>(me));
    column->setDataource(std::weak_ptr<PLXCycleScrollViewDatasource>(me));
    setAfterScrollShowView(*column, 1);
    _timeBroadcastView->addSubview(column);
}

// The page is the first of five visible rows, two above the selected one. With _minYear 2000 the
// year 2024 is row 24 and gives page 22; month and day rows count from 1, so 3 gives page 0; time
// rows count from 0, so 2 gives page 0. Smaller values give negative pages, which rely on the
// column's wrapping.
int64_t SAHDateTimePickerView::centredPage(int component) const {
    switch (component) {
        case 0: return _selection.year - _minYear - 2;
        case 1: return _selection.month - 3;
        case 2: return _selection.day - 3;
        case 3: return _selection.hour - 2;
        case 4: return _selection.minute - 2;
        default: return _selection.second - 2;
    }
}

// The first year decides which year a row stands for, so the year column has to be moved and
// filled again for the selected year to stay in the middle.
void SAHDateTimePickerView::setMinYear(int64_t minYear) {
    _minYear = minYear;
    updateYearScrollView();
}

void SAHDateTimePickerView::setMaxYear(int64_t maxYear) {
    _maxYear = maxYear;
    updateYearScrollView();
}

// Modes without a year column, and calls before an init, just store the limit.
void SAHDateTimePickerView::updateYearScrollView() {
    if (!_yearScrollView) return;
    Support::recentre(*_yearScrollView, centredPage(0));
}

// Call it after an init to see the text: the layout creates the label without reading a title
// stored earlier.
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

// The button's title changes only once the button exists; addButtons then sets both the title and
// _okText to the localised default, so a text set before the init is lost.
void SAHDateTimePickerView::setOkText(const std::string& text) {
    _okText = text;
    if (_okBtn) _okBtn->setTitle(text, UIControlStateNormal);
}

void SAHDateTimePickerView::setOkColor(UIColor::Ptr color) {
    _okColor = std::move(color);
    if (_okBtn) _okBtn->setTitleColor(_okColor, UIControlStateNormal);
}

// As with setOkText, a text set before the init is replaced by the localised default.
void SAHDateTimePickerView::setCancleText(const std::string& text) {
    _cancleText = text;
    if (_cancelBtn) _cancelBtn->setTitle(text, UIControlStateNormal);
}

void SAHDateTimePickerView::setCancleColor(UIColor::Ptr color) {
    _cancleColor = std::move(color);
    if (_cancelBtn) _cancelBtn->setTitleColor(_cancleColor, UIControlStateNormal);
}

// Dims the background; the picker must already be in a superview to be seen. The tap recognizer is
// added when the animation ends, so a tap during it does not close the picker.
void SAHDateTimePickerView::showHcdDateTimePicker() {
    auto weakSelf = NSWeak(this);
    UIView::animateWithDuration(
        0.3, 0, 0.8, 0, UIViewAnimationOptionLayoutSubviews,
        [weakSelf] {
            if (auto picker = weakSelf.lock()) picker->setBackgroundColor(UIColor::blackColor()->colorWithAlphaComponent(0.5));
        },
        [weakSelf](bool) {
            auto picker = weakSelf.lock();
            // The picker may be gone when the animation ends, and a second showing must not add
            // another recognizer.
            if (!picker || picker->_tap) return;
            picker->_tap = Support::addTapRecognizer(picker, std::weak_ptr<UIGestureRecognizerDelegate>(picker),
                                                     [weakSelf](UIGestureRecognizer& recognizer) {
                                                         if (auto shown = weakSelf.lock()) shown->dismiss(recognizer);
                                                     });
        });
}

void SAHDateTimePickerView::dismissBlock(DismissBlock block) {
    // The closing picker takes no more taps, so OK cannot hand its text over twice.
    const CGSize screen = pickerScreenSize();
    // Both sides are compared so that the check also holds on a rotated screen.
    const bool notched = screen.height == 812 || screen.height == 896 || screen.width == 812 || screen.width == 896;
    // The target lies just below the visible screen. At 375 x 812 it starts at 812 and is 51 + 235
    // + 34 = 320 high.
    const CGRect away = CGRectMake(0, screen.height, screen.width, _titleBarHeight + _wheelsHeight + (notched ? 34 : 0));
    Support::slideAway(self<SAHDateTimePickerView>(), _timeBroadcastView, away, std::move(block));
}

void SAHDateTimePickerView::dismiss(UIGestureRecognizer& tap) {
    if (Support::isOutside(tap, _timeBroadcastView)) dismissBlock([](bool) {});
}

// Touches on the card, its wheels or its buttons have another view and are refused, so the
// recognizer does not take them.
bool SAHDateTimePickerView::shouldReceiveTouch(UIGestureRecognizer&, UITouch& touch) { return touch.view().get() == this; }

void SAHDateTimePickerView::selectedButtons(const std::shared_ptr<UIButton>& button) {
    const NSInteger tag = button ? button->tag() : 0;
    auto weakSelf = NSWeak(this);
    // Both buttons close the picker. For OK the text is built in this block, after the animation,
    // from the selection at that moment; slideAway removes the picker only after the block has
    // run.
    dismissBlock([weakSelf, tag](bool) {
        auto picker = weakSelf.lock();
        if (!picker || tag != okButtonTag) return;
        picker->_dateTimeStr = picker->resultText();
        if (picker->_clickedOkBtn) picker->_clickedOkBtn(picker->_dateTimeStr);
    });
}

// Padding differs by mode, so code that parses the text has to know it. For 5 March 2024,
// 07:08:09, mode 0 gives "2024-03-05", mode 2 "2024-3-5 07:08:09", mode 3 "2024-3", mode 4 "3-5"
// and mode 6 "2024-3-5 07:08".
std::string SAHDateTimePickerView::resultText() const {
    switch (_datePickerMode) {
        case 0: return format("%ld-%02ld-%02ld", long(_selection.year), long(_selection.month), long(_selection.day));
        case 1: return format("%02ld:%02ld:%02ld", long(_selection.hour), long(_selection.minute), long(_selection.second));
        case 2:
            return format("%ld-%ld-%ld %02ld:%02ld:%02ld", long(_selection.year), long(_selection.month), long(_selection.day),
                          long(_selection.hour), long(_selection.minute), long(_selection.second));
        case 3: return format("%ld-%ld", long(_selection.year), long(_selection.month));
        case 4: return format("%ld-%ld", long(_selection.month), long(_selection.day));
        case 5: return format("%02ld:%02ld", long(_selection.hour), long(_selection.minute));
        default:
            return format("%ld-%ld-%ld %02ld:%02ld", long(_selection.year), long(_selection.month), long(_selection.day), long(_selection.hour),
                          long(_selection.minute));
    }
}

// Modes 3 and 6 have a fixed 299 years from _minYear on, whatever _maxYear is. Otherwise both
// limits count: 2000 to 2030 gives 31 rows, and a maximum below the minimum gives none.
int64_t SAHDateTimePickerView::yearRowCount() const {
    if (_datePickerMode == 3 || _datePickerMode == 6) return 299;
    return std::max<int64_t>(0, _maxYear - _minYear + 1);
}

int64_t SAHDateTimePickerView::dayRowCount() const {
    // Month and day without a year: every day the month can have, 29 February included.
    if (_datePickerMode == 4) return Support::daysInMonth(2000, _selection.month);
    return Support::daysInMonth(_selection.year, _selection.month);
}

// Year to second, the order of Selection's components and of centredPage's cases.
Support::Columns SAHDateTimePickerView::columns() const {
    return {_yearScrollView.get(), _monthScrollView.get(),  _dayScrollView.get(),
            _hourScrollView.get(), _minuteScrollView.get(), _secondScrollView.get()};
}

// Both counts are worked out anew on each request, so a reload picks up a changed year range or
// month.
int64_t SAHDateTimePickerView::numberOfPages(PLXCycleScrollView& scrollView) {
    return Support::rowCount(scrollView, columns(), yearRowCount(), dayRowCount());
}

// Row 0 of the year column is _minYear, the same base as in centredPage and follow; all three must
// agree. Month and day rows show index + 1, time rows the index itself, all with two digits.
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

void SAHDateTimePickerView::scrollviewDidChangeNumber() {
    auto keep = self<SAHDateTimePickerView>();
    // follow calls the function after storing a new month or year, so the count fits the month
    // just reached. From 31 January to April the day becomes 30, and in May 31 returns.
    Support::follow(_selection, columns(), _minYear, [this] { return dayRowCount(); });
}

void SAHDateTimePickerView::setAfterScrollShowView(PLXCycleScrollView& scrollView, int64_t currentPage) {
    scrollView.setAfterScrollShowView(*scrollView.scrollView(), currentPage);
}

// Reads the initial date, so the value does not change when the wheels move.
int64_t SAHDateTimePickerView::setNowTimeShow(int64_t timeType) const { return Support::component(_defaultDate, timeType); }

bool SAHDateTimePickerView::isLeapYear(int64_t year) const { return Support::isLeapYear(year); }

// The keys must stay in order from Monday. The text has to begin with eight digits such as
// "20240101", a Monday; the dashed texts of resultText give an empty name.
std::string SAHDateTimePickerView::fromDateToWeek(const std::string& selectDate) const {
    return Support::weekdayName(selectDate, {"second_Monday", "second_Tuesday", "second_Wednesday", "second_Thursday",
                                             "second_Friday", "second_Saturday", "second_Sunday"});
}
