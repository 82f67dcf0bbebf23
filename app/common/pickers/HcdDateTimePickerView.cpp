/*
 * Builds a fixed-size card of wheel columns for one of four modes and keeps the text of the
 * selected date and time current while the wheels turn. Both inits go through buildLayout, which
 * fills _selection before it creates the columns, because a column asks numberOfPages and
 * pageAtIndex for its rows as soon as it is attached. A moving wheel arrives in
 * scrollviewDidChangeNumber, which reads the columns into _selection and rewrites _dateTimeStr.
 * Closing goes through setDateFormat, which hands that text over, or through dismissBlock, which
 * does not; both end the observing. A shared_ptr must own the object before an init runs.
 */
#include "common/pickers/HcdDateTimePickerView.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "Foundation/NSNotificationCenter.h"
#include "UIKit/UITouch.h"
#include "common/pickers/DateTimePickerSupport.h"
#include "common/tools/QZCDateFormatter.h"

namespace {

namespace Support = DateTimePickerSupport;

constexpr CGFloat kWheelTop = 30;
constexpr CGFloat kWheelHeight = 190;
constexpr int kDefaultDatetimeUnits = -1;  // the unit labels of initWithDefaultDatetime

// Column x and width in points by mode: year, month, day, hour, minute, second (width 0: no column).
struct ColumnFrames {
    CGFloat x[6];
    CGFloat width[6];
};
// Indexed by mode, so a new mode needs an entry here and a wider range check in
// initWithDatePickerMode. The widths of an entry add up to pickerWidth: 70 + 5 * 42 = 280 with all
// six columns.
const ColumnFrames kFrameColumns[] = {
    {{0, 95.2, 187.6, 0, 0, 0}, {95.2, 92.4, 92.4, 0, 0, 0}},
    {{0, 0, 0, 0, 95.2, 187.6}, {0, 0, 0, 95.2, 92.4, 92.4}},
    {{0, 70, 112, 154, 196, 238}, {70, 42, 42, 42, 42, 42}},
    {{0, 0, 0, 0, 140, 0}, {0, 0, 0, 140, 140, 0}},
};

UIColor::Ptr grey(int level) { return UIColor::colorWithRed(level / 255.0, level / 255.0, level / 255.0, 1); }

// The same layout as the text scrollviewDidChangeNumber writes, so _dateTimeStr reads alike before
// and after a wheel moves.
std::string wholeDate(const NSDate& date) {
    return QZCDateFormatter::sharedInstance()->formatterWithString("yyyy-MM-dd HH:mm:ss")->stringFromDate(date);
}

}  // namespace

const std::vector<std::string>& HcdDateTimePickerView::closingNotificationNames() {
    static const std::vector<std::string> names{"setDateFormat", "setTimeFormat", "setupStartTime", "setupEndTime"};
    return names;
}

// Drops the registrations of a picker that goes away without having been closed.
HcdDateTimePickerView::~HcdDateTimePickerView() { NSNotificationCenter::defaultCenter()->removeObserver(this); }

void HcdDateTimePickerView::initWithDatePickerMode(int32_t datePickerMode, const NSDate& defaultDateTime) {
    UIView::initWithFrame(CGRectMake(0, 0, pickerWidth, pickerHeight));
    // A mode outside 0 to 3 becomes 0, which keeps the index into kFrameColumns in range.
    _datePickerMode = datePickerMode < 0 || datePickerMode > 3 ? 0 : datePickerMode;
    _currentDate = defaultDateTime;
    setTimeBroadcastView(_datePickerMode, _currentDate);
    observe(closingNotificationNames());
}

void HcdDateTimePickerView::initWithDefaultDatetime(std::optional<NSDate>) {
    UIView::initWithFrame(CGRectMake(0, 0, pickerWidth, pickerHeight));
    _datePickerMode = 0;
    // _currentDate stays empty on this path, so buildLayout and setNowTimeShow fall back to the
    // current time.
    setTimeBroadcastView();
    observe({"setDateFormat", "setTimeFormat"});
}

// Registers one block per name. The blocks hold the picker weakly, so a registration does not keep
// it alive.
void HcdDateTimePickerView::observe(const std::vector<std::string>& names) {
    auto weakSelf = NSWeak(this);
    for (const auto& name : names) {
        NSNotificationCenter::defaultCenter()->addObserver(
            weakSelf,
            [weakSelf](const NSNotification&) {
                if (auto picker = weakSelf.lock()) picker->setDateFormat();
            },
            name, nullptr);
    }
}

void HcdDateTimePickerView::stopObserving() { NSNotificationCenter::defaultCenter()->removeObserver(this); }

void HcdDateTimePickerView::setTimeBroadcastView(int32_t mode, const std::optional<NSDate>& date) {
    _dateTimeStr = wholeDate(date ? *date : NSDate::date());
    buildLayout(mode, mode);
}

void HcdDateTimePickerView::setTimeBroadcastView() {
    _dateTimeStr = wholeDate(NSDate::date());
    buildLayout(0, kDefaultDatetimeUnits);
}

void HcdDateTimePickerView::buildLayout(int32_t columnsMode, int unitsLayout) {
    setBackgroundColor(UIColor::clearColor());
    // Every component starts from the initial date, so a component without a column keeps a real value.
    _selection = Support::selectionOf(_currentDate ? *_currentDate : NSDate::date());
    // Only day is clamped; wantedDay keeps the initial day, which follow returns to when a month
    // has it.
    _selection.day = std::min(_selection.day, Support::daysInMonth(_selection.year, _selection.month));

    _timeBroadcastView = NSAlloc<UIView>();
    _timeBroadcastView->initWithFrame(CGRectMake(0, 0, pickerWidth, 190));
    _timeBroadcastView->setBackgroundColor(UIColor::whiteColor());
    _timeBroadcastView->setClipsToBounds(true);
    addSubview(_timeBroadcastView);
    _timeBroadcastView->setFrame(CGRectMake(0, 120, pickerWidth, pickerHeight));

    // The band behind the middle row, with the unit labels.
    auto band = NSAlloc<UIView>();
    // A row is 190 / 5 = 38 points high and the middle one starts at 30 + 2 * 38 = 106, so a band
    // of 38 at 105 lies behind it. It is added before the columns to stay underneath them.
    band->initWithFrame(CGRectMake(0, 105, pickerWidth, 38));
    band->setBackgroundColor(grey(237));
    band->layer()->setBorderColor(grey(237)->CGColor());
    band->layer()->setBorderWidth(1.5);
    _timeBroadcastView->addSubview(band);
    // Mode 2 matches none of these cases and gets no unit labels.
    std::vector<Support::Unit> units;
    if (unitsLayout == 0) units = {{"year", 70}, {"month", 150}, {"day", 244}};
    if (unitsLayout == 1) units = {{"hour", 62}, {"minute", 152}, {"second", 245}};
    if (unitsLayout == 3) units = {{"hour", 87.2}, {"minute", 224.8}};
    if (unitsLayout == kDefaultDatetimeUnits) units = {{"year", 68}, {"month", 146}, {"day", 243}};
    Support::addUnitLabels(*band, 1, units);

    const ColumnFrames& columns = kFrameColumns[columnsMode];
    // A page names the first of five visible rows, so the selected row sits two below it. Year
    // rows start at 2000: 2024 is row 24 and needs page 22. Month and day rows start at 1: March
    // is row 2 and needs page 0, while January gives -2 and relies on the column's wrapping.
    const int64_t pages[] = {_selection.year - 2002, _selection.month - 3, _selection.day - 3, _selection.hour - 2, _selection.minute - 2, _selection.second - 2};
    QZCCycleScrollView::Ptr* members[] = {&_yearScrollView, &_monthScrollView,  &_dayScrollView,
                                          &_hourScrollView, &_minuteScrollView, &_secondScrollView};
    for (int i = 0; i < 6; ++i) {
        if (columns.width[i] <= 0) continue;
        // Stored before it gets its data source, which asks for rows by column.
        *members[i] = makeColumn(columns.x[i], columns.width[i], pages[i]);
        attachColumn(*members[i]);
    }

    auto titleBar = NSAlloc<UIView>();
    titleBar->initWithFrame(CGRectMake(0, 0, pickerWidth, kWheelTop));
    titleBar->setBackgroundColor(UIColor::whiteColor());
    _timeBroadcastView->addSubview(titleBar);
}

QZCCycleScrollView::Ptr HcdDateTimePickerView::makeColumn(CGFloat x, CGFloat width, int64_t page) {
    auto column = NSAlloc<QZCCycleScrollView>();
    column->initWithFrame(CGRectMake(x, kWheelTop, width, kWheelHeight));
    column->setCurPage(page);
    return column;
}

// The delegate goes in before the data source, because setting the data source loads the rows at
// once and the column may report its middle row while doing so. The rows are styled after that,
// once they exist.
void HcdDateTimePickerView::attachColumn(const QZCCycleScrollView::Ptr& column) {
    auto me = self<HcdDateTimePickerView>();
    column->setDelegate(std::weak_ptr<QZCCycleScrollViewDelegate>(me));
    column->setDataource(std::weak_ptr<QZCCycleScrollViewDatasource>(me));
    setAfterScrollShowView(*column, 1);
    _timeBroadcastView->addSubview(column);
}

void HcdDateTimePickerView::showHcdDateTimePicker(CGRect frame) {
    _shownFrame = frame;
    // Showing again just moves the card; a second recognizer would handle the same tap twice. The
    // block captures the picker weakly because the picker itself holds the recognizer.
    if (!_tap) {
        auto me = self<HcdDateTimePickerView>();
        std::weak_ptr<HcdDateTimePickerView> weakSelf = me;
        _tap = Support::addTapRecognizer(me, std::weak_ptr<UIGestureRecognizerDelegate>(me),
                                         [weakSelf](UIGestureRecognizer& recognizer) {
                                             if (auto picker = weakSelf.lock()) picker->dismiss(recognizer);
                                         });
    }
    _timeBroadcastView->setFrame(frame);
}

void HcdDateTimePickerView::close() {
    _closed = true;
    stopObserving();
}

void HcdDateTimePickerView::setDateFormat() {
    if (_closed) return;
    // The block, the delegate or the removal from the superview may release the last outside
    // reference; this one keeps the picker alive to the end of the method.
    auto keep = self<HcdDateTimePickerView>();
    // Closing comes before the hand-over, so a closing notification posted from inside the block
    // or the delegate finds _closed set and returns.
    close();
    setBackgroundColor(UIColor::clearColor());
    _timeBroadcastView->setFrame(CGRectMake(0, 220, pickerWidth, _shownFrame.size.height));
    // A copy, so that both receivers get the same text even if the first one causes _dateTimeStr
    // to change.
    const std::string text = _dateTimeStr;
    if (_clickedOkBtn) _clickedOkBtn(text);
    if (auto delegate = _getTimeDelegate.lock()) delegate->sendCurrentSelectTime(text);
    removeFromSuperview();
}

void HcdDateTimePickerView::dismissBlock(DismissBlock block) {
    // From here on a closing notification or a call of setDateFormat has no effect, even while the
    // card is still sliding.
    close();
    Support::slideAway(self<HcdDateTimePickerView>(), _timeBroadcastView,
                       CGRectMake(0, 220, pickerWidth, _shownFrame.size.height), std::move(block));
}

void HcdDateTimePickerView::dismiss(UIGestureRecognizer& tap) {
    if (Support::isOutside(tap, _timeBroadcastView)) dismissBlock([](bool) {});
}

// Touches on the card or a wheel belong to a subview and are refused, which leaves them to the
// wheels.
bool HcdDateTimePickerView::shouldReceiveTouch(UIGestureRecognizer&, UITouch& touch) { return touch.view().get() == this; }

// The order must match the component order of Selection and kFrameColumns. While buildLayout runs,
// columns not yet made are nil here, and follow keeps their components.
Support::Columns HcdDateTimePickerView::columns() const {
    return {_yearScrollView.get(), _monthScrollView.get(),  _dayScrollView.get(),
            _hourScrollView.get(), _minuteScrollView.get(), _secondScrollView.get()};
}

// The 99 year rows run from 2000 to 2098. The day count depends on the selected year and month, so
// the day column has to be asked again when either changes; follow does that.
int64_t HcdDateTimePickerView::numberOfPages(QZCCycleScrollView& scrollView) {
    return Support::rowCount(scrollView, columns(), 99, Support::daysInMonth(_selection.year, _selection.month));
}

// The column is recognised by its address, which is why buildLayout stores it in its member before
// attaching it. Year, month and day rows are unpadded; time rows start at "00".
UIView::Ptr HcdDateTimePickerView::pageAtIndex(int64_t index, QZCCycleScrollView& scrollView) {
    std::string text;
    if (&scrollView == _yearScrollView.get())
        text = std::to_string(2000 + index);
    else if (&scrollView == _monthScrollView.get() || &scrollView == _dayScrollView.get())
        text = std::to_string(index + 1);
    else
        text = Support::twoDigits(index);
    const CGSize size = scrollView.bounds().size;
    return Support::rowLabel(size.width, size.height / 5, index, text);
}

void HcdDateTimePickerView::scrollviewDidChangeNumber() {
    auto keep = self<HcdDateTimePickerView>();
    // The day count is passed as a function because follow calls it after it has stored the new
    // month or year. Going from 31 January to February 2023 gives 28, and moving on to March gives
    // 31 again.
    Support::follow(_selection, columns(), 2000, [this] { return Support::daysInMonth(_selection.year, _selection.month); });
    char text[96];
    // The casts match %ld whatever type int64_t is on the platform. In mode 3 the seconds of the
    // initial date are replaced by 00.
    std::snprintf(text, sizeof text, "%ld-%02ld-%02ld %02ld:%02ld:%02ld", long(_selection.year), long(_selection.month),
                  long(_selection.day), long(_selection.hour), long(_selection.minute),
                  long(_datePickerMode == 3 ? 0 : _selection.second));
    _dateTimeStr = text;
}

void HcdDateTimePickerView::setAfterScrollShowView(QZCCycleScrollView& scrollView, int64_t currentPage) {
    scrollView.setAfterScrollShowView(*scrollView.scrollView(), currentPage);
}

// Reads the initial date, not the wheels; without one, each call takes the time at that moment.
int64_t HcdDateTimePickerView::setNowTimeShow(int64_t timeType) const {
    return Support::component(_currentDate ? *_currentDate : NSDate::date(), timeType);
}

bool HcdDateTimePickerView::isLeapYear(int64_t year) const { return Support::isLeapYear(year); }

// Expects plain digits: "20240101" gives the name for Monday, while a dateTimeStr such as
// "2024-01-01 00:00:00" gives the empty text because of its dashes.
std::string HcdDateTimePickerView::fromDateToWeek(const std::string& selectDate) const {
    return Support::weekdayName(selectDate, {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"});
}
