#pragma once
// The full-screen wheel date-time picker: a backdrop that dims when shown, a centred white card with a
// title, one endless wheel column (PLXCycleScrollView) per date component of the mode, unit labels,
// and Cancel and OK buttons. OK hands the picked text to clickedOkBtn once the closing animation ends;
// Cancel and a tap on the backdrop only close. The caller sets title and clickedOkBtn, adds the picker
// over its window and calls showHcdDateTimePicker. Main thread only.
//
// Modes (columns left to right): 0 year, month, day; 1 hour, minute, second; 2 all six; 3 year, month;
// 4 month, day; 5 hour, minute; 6 year to minute. A selected day never exceeds its month: moving the
// month or year to a shorter month takes the month's last day, and the day last picked comes back in a
// month that has it (31 January, through February's 28, to 31 March).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Foundation/NSDate.h"
#include "UIKit/UIGestureRecognizer.h"
#include "UIKit/UIView.h"
#include "common/pickers/DateTimePickerSupport.h"
#include "common/pickers/PLXCycleScrollView.h"

#include "UIKit/Forward.h"

class SAHDateTimePickerView : public UIView,
                              public PLXCycleScrollViewDatasource,
                              public PLXCycleScrollViewDelegate,
                              public UIGestureRecognizerDelegate {
public:
    using Ptr = std::shared_ptr<SAHDateTimePickerView>;
    using ClickedOkBtn = std::function<void(const std::string& dateTimeStr)>;
    using DismissBlock = std::function<void(bool finished)>;

    static constexpr NSInteger cancelButtonTag = 100;
    static constexpr NSInteger okButtonTag = 101;

    // Full-screen; the initial date is now when none is given.
    void initWithDatePickerMode(int32_t datePickerMode, std::optional<NSDate> defaultDateTime);
    // The columns of mode 2 with the unit labels of mode 1.
    void initWithDefaultDatetime(std::optional<NSDate> defaultDateTime);

    int32_t datePickerMode() const { return _datePickerMode; }
    const NSDate& defaultDate() const { return _defaultDate; }
    int64_t curYear() const { return _selection.year; }
    int64_t curMonth() const { return _selection.month; }
    int64_t curDay() const { return _selection.day; }
    int64_t curHour() const { return _selection.hour; }
    int64_t curMin() const { return _selection.minute; }
    int64_t curSecond() const { return _selection.second; }
    // The result of the last OK.
    const std::string& dateTimeStr() const { return _dateTimeStr; }
    const ClickedOkBtn& clickedOkBtn() const { return _clickedOkBtn; }
    void setClickedOkBtn(ClickedOkBtn block) { _clickedOkBtn = std::move(block); }

    // The year range of modes 0 and 2 (modes 3 and 6: 299 years from minYear). With both 0 the year
    // column numbers its rows by the year itself. Setting reloads the column on the selected year.
    int64_t minYear() const { return _minYear; }
    void setMinYear(int64_t minYear);
    int64_t maxYear() const { return _maxYear; }
    void setMaxYear(int64_t maxYear);

    // Each setter applies the value at once to the view it belongs to.
    const std::string& title() const { return _title; }
    void setTitle(const std::string& title);
    const UIColor::Ptr& titleColor() const { return _titleColor; }
    void setTitleColor(UIColor::Ptr color);
    const UIColor::Ptr& topViewColor() const { return _topViewColor; }
    void setTopViewColor(UIColor::Ptr color);
    // Stored only; the buttons keep the colours they were made with.
    const UIColor::Ptr& buttonTitleColor() const { return _buttonTitleColor; }
    void setButtonTitleColor(UIColor::Ptr color) { _buttonTitleColor = std::move(color); }
    const std::string& okText() const { return _okText; }
    void setOkText(const std::string& text);
    const UIColor::Ptr& okColor() const { return _okColor; }
    void setOkColor(UIColor::Ptr color);
    const std::string& cancleText() const { return _cancleText; }
    void setCancleText(const std::string& text);
    const UIColor::Ptr& cancleColor() const { return _cancleColor; }
    void setCancleColor(UIColor::Ptr color);

    // The card, the title bar and its label, the columns (nil where the mode has none), the buttons.
    const UIView::Ptr& timeBroadcastView() const { return _timeBroadcastView; }
    const UIView::Ptr& topView() const { return _topView; }
    const std::shared_ptr<UILabel>& titleLabel() const { return _titleLabel; }
    const PLXCycleScrollView::Ptr& yearScrollView() const { return _yearScrollView; }
    const PLXCycleScrollView::Ptr& monthScrollView() const { return _monthScrollView; }
    const PLXCycleScrollView::Ptr& dayScrollView() const { return _dayScrollView; }
    const PLXCycleScrollView::Ptr& hourScrollView() const { return _hourScrollView; }
    const PLXCycleScrollView::Ptr& minuteScrollView() const { return _minuteScrollView; }
    const PLXCycleScrollView::Ptr& secondScrollView() const { return _secondScrollView; }
    const std::shared_ptr<UIButton>& okBtn() const { return _okBtn; }
    const std::shared_ptr<UIButton>& cancelBtn() const { return _cancelBtn; }

    // Dims the backdrop (0.3 s spring), then takes taps on it.
    void showHcdDateTimePicker();
    // Clears the backdrop and slides the card below the screen (0.4 s spring); then the block runs and
    // the picker leaves its superview. A closing picker takes no more touches.
    void dismissBlock(DismissBlock block);
    // The backdrop's tap: closes when it falls outside the card.
    void dismiss(UIGestureRecognizer& tap);
    // Only touches on the backdrop itself.
    bool shouldReceiveTouch(UIGestureRecognizer& recognizer, UITouch& touch) override;
    // Cancel (tag 100) closes; OK (tag 101) closes, then builds the text of the mode and hands it over.
    void selectedButtons(const std::shared_ptr<UIButton>& button);

    // PLXCycleScrollViewDatasource, PLXCycleScrollViewDelegate.
    int64_t numberOfPages(PLXCycleScrollView& scrollView) override;
    UIView::Ptr pageAtIndex(int64_t index, PLXCycleScrollView& scrollView) override;
    void scrollviewDidChangeNumber() override;
    // Restyles the five visible rows: fonts 14, 16, 18, 16, 14, light grey with a black middle row.
    void setAfterScrollShowView(PLXCycleScrollView& scrollView, int64_t currentPage);

    // Component 0 to 5 (year ... second) of the initial date; 0 for any other index.
    int64_t setNowTimeShow(int64_t timeType) const;
    bool isLeapYear(int64_t year) const;
    // The localised weekday ("second_Monday" ...) of a "yyyyMMdd..." text; empty for a bad date.
    std::string fromDateToWeek(const std::string& selectDate) const;
    void selectSetBroadcastTime() {}

private:
    // The columns, year to second.
    DateTimePickerSupport::Columns columns() const;
    void initDatas();
    void setTimeBroadcastViewWithMode(int32_t columnsMode, int32_t unitsMode);
    void addUnitLabels(int32_t unitsMode, CGFloat cardWidth, CGFloat stripTop, CGFloat stripHeight);
    void addButtons(CGFloat cardWidth);
    PLXCycleScrollView::Ptr makeColumn(CGFloat x, CGFloat width, int64_t page);
    void attachColumn(const PLXCycleScrollView::Ptr& column);
    // The page that puts component 0 to 5 (year ... second) of the selection in the column's middle row.
    int64_t centredPage(int component) const;
    void updateYearScrollView();
    int64_t yearRowCount() const;
    int64_t dayRowCount() const;
    std::string resultText() const;

    int32_t _datePickerMode = 0;
    NSDate _defaultDate;
    DateTimePickerSupport::Selection _selection;
    int64_t _minYear = 0, _maxYear = 0;
    std::string _dateTimeStr;
    ClickedOkBtn _clickedOkBtn;
    std::string _title, _okText, _cancleText;
    UIColor::Ptr _titleColor, _topViewColor, _buttonTitleColor, _okColor, _cancleColor;
    CGFloat _titleBarHeight = 0;  // b
    CGFloat _wheelsHeight = 0;    // d
    bool _closing = false;

    UIView::Ptr _timeBroadcastView;
    UIView::Ptr _topView;
    std::shared_ptr<UILabel> _titleLabel;
    PLXCycleScrollView::Ptr _yearScrollView, _monthScrollView, _dayScrollView;
    PLXCycleScrollView::Ptr _hourScrollView, _minuteScrollView, _secondScrollView;
    std::shared_ptr<UIButton> _okBtn, _cancelBtn;
    std::shared_ptr<UIGestureRecognizer> _tap;
};
