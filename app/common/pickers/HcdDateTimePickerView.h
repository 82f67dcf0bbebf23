#pragma once
// The wheel date-time panel a page embeds in its own alert: 280 x 220 points, one endless wheel column
// (QZCCycleScrollView) per date component of the mode, a grey band behind the middle row, no buttons.
// The host closes it with setDateFormat, or by posting "setDateFormat", "setTimeFormat",
// "setupStartTime" or "setupEndTime" (every live picker made with a mode answers each, within the
// post); the picker then hands dateTimeStr to clickedOkBtn and getTimeDelegate and leaves its
// superview. A closed picker hands nothing over again. Main thread only.
//
// Modes: 0 year, month, day; 1 hour, minute, second; 2 all six; 3 hour, minute (seconds then read 00).
// dateTimeStr is "yyyy-MM-dd HH:mm:ss" of currentDate until a wheel moves, then
// "%ld-%02ld-%02ld %02ld:%02ld:%02ld" of the selection; components without a column keep the values of
// the initial date. A selected day never exceeds its month: moving to a shorter month takes its last
// day, and the day last picked comes back in a month that has it (31 January, February's 28, 31 March).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/NSDate.h"
#include "UIKit/UIGestureRecognizer.h"
#include "UIKit/UIView.h"
#include "common/pickers/DateTimePickerSupport.h"
#include "common/pickers/QZCCycleScrollView.h"

#include "UIKit/Forward.h"

class GetTimeDetailDelegate {
public:
    virtual ~GetTimeDetailDelegate() = default;
    virtual void sendCurrentSelectTime(const std::string& /*time*/) {}
};

class HcdDateTimePickerView : public UIView,
                              public QZCCycleScrollViewDatasource,
                              public QZCCycleScrollViewDelegate,
                              public UIGestureRecognizerDelegate {
public:
    using Ptr = std::shared_ptr<HcdDateTimePickerView>;
    using ClickedOkBtn = std::function<void(const std::string& dateTimeStr)>;
    using DismissBlock = std::function<void(bool finished)>;

    static constexpr CGFloat pickerWidth = 280;
    static constexpr CGFloat pickerHeight = 220;
    // The notifications that close every picker made with a mode ("setDateFormat" and "setTimeFormat"
    // also close one made by initWithDefaultDatetime).
    static const std::vector<std::string>& closingNotificationNames();

    ~HcdDateTimePickerView() override;
    // Mode 0, 1, 2 or 3; the date is used unchanged.
    void initWithDatePickerMode(int32_t datePickerMode, const NSDate& defaultDateTime);
    // Mode 0 at the current time, without a currentDate; the argument is not used.
    void initWithDefaultDatetime(std::optional<NSDate> defaultDateTime);

    int32_t datePickerMode() const { return _datePickerMode; }
    const std::optional<NSDate>& currentDate() const { return _currentDate; }
    int64_t curYear() const { return _selection.year; }
    int64_t curMonth() const { return _selection.month; }
    int64_t curDay() const { return _selection.day; }
    int64_t curHour() const { return _selection.hour; }
    int64_t curMin() const { return _selection.minute; }
    int64_t curSecond() const { return _selection.second; }
    const std::string& dateTimeStr() const { return _dateTimeStr; }
    const ClickedOkBtn& clickedOkBtn() const { return _clickedOkBtn; }
    void setClickedOkBtn(ClickedOkBtn block) { _clickedOkBtn = std::move(block); }
    std::weak_ptr<GetTimeDetailDelegate> getTimeDelegate() const { return _getTimeDelegate; }
    void setGetTimeDelegate(std::weak_ptr<GetTimeDetailDelegate> delegate) { _getTimeDelegate = std::move(delegate); }
    // Not used by the picker.
    const std::string& lastDayString() const { return _lastDayString; }
    void setLastDayString(const std::string& text) { _lastDayString = text; }

    // The card and the columns (nil where the mode has none).
    const UIView::Ptr& timeBroadcastView() const { return _timeBroadcastView; }
    const QZCCycleScrollView::Ptr& yearScrollView() const { return _yearScrollView; }
    const QZCCycleScrollView::Ptr& monthScrollView() const { return _monthScrollView; }
    const QZCCycleScrollView::Ptr& dayScrollView() const { return _dayScrollView; }
    const QZCCycleScrollView::Ptr& hourScrollView() const { return _hourScrollView; }
    const QZCCycleScrollView::Ptr& minuteScrollView() const { return _minuteScrollView; }
    const QZCCycleScrollView::Ptr& secondScrollView() const { return _secondScrollView; }

    // Places the card at the rectangle (callers pass 0, 0, 280, 220) and takes taps outside it.
    void showHcdDateTimePicker(CGRect frame);
    // Closes at once and hands dateTimeStr over (see the top of the file).
    void setDateFormat();
    void dismissNoBlock() { setDateFormat(); }
    // Clears the background and moves the card down (0.4 s spring); then the block runs and the picker
    // leaves its superview. Nothing is handed over.
    void dismissBlock(DismissBlock block);
    // The tap: closes when it falls outside the card.
    void dismiss(UIGestureRecognizer& tap);
    // Only touches on the picker's own view.
    bool shouldReceiveTouch(UIGestureRecognizer& recognizer, UITouch& touch) override;
    // No buttons of its own; the host's alert has them.
    void selectedButtons(const std::shared_ptr<UIButton>& /*button*/) {}

    // QZCCycleScrollViewDatasource, QZCCycleScrollViewDelegate.
    int64_t numberOfPages(QZCCycleScrollView& scrollView) override;
    UIView::Ptr pageAtIndex(int64_t index, QZCCycleScrollView& scrollView) override;
    void scrollviewDidChangeNumber() override;
    // Restyles the five visible rows: fonts 14, 16, 18, 16, 14; greys 186 and 113 with a black middle.
    void setAfterScrollShowView(QZCCycleScrollView& scrollView, int64_t currentPage);

    // Component 0 to 5 (year ... second) of the initial date (now without one); 0 for any other index.
    int64_t setNowTimeShow(int64_t timeType) const;
    bool isLeapYear(int64_t year) const;
    // The localised weekday ("Monday" ...) of a "yyyyMMdd..." text; empty for a bad date.
    std::string fromDateToWeek(const std::string& selectDate) const;
    void selectSetBroadcastTime() {}
    void sortDay() {}

private:
    // The columns, year to second.
    DateTimePickerSupport::Columns columns() const;
    void setTimeBroadcastView(int32_t mode, const std::optional<NSDate>& date);
    void setTimeBroadcastView();
    void buildLayout(int32_t columnsMode, int unitsLayout);
    void observe(const std::vector<std::string>& names);
    void stopObserving();
    QZCCycleScrollView::Ptr makeColumn(CGFloat x, CGFloat width, int64_t page);
    void attachColumn(const QZCCycleScrollView::Ptr& column);
    void close();

    int32_t _datePickerMode = 0;
    std::optional<NSDate> _currentDate;
    DateTimePickerSupport::Selection _selection;
    std::string _dateTimeStr;
    std::string _lastDayString;
    ClickedOkBtn _clickedOkBtn;
    std::weak_ptr<GetTimeDetailDelegate> _getTimeDelegate;
    CGRect _shownFrame = CGRectZero;
    bool _closed = false;

    UIView::Ptr _timeBroadcastView;
    QZCCycleScrollView::Ptr _yearScrollView, _monthScrollView, _dayScrollView;
    QZCCycleScrollView::Ptr _hourScrollView, _minuteScrollView, _secondScrollView;
    std::shared_ptr<UIGestureRecognizer> _tap;
};
