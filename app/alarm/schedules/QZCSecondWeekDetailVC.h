#pragma once
// The arming slots of one weekday of a second-generation weekly schedule: add, change, delete, merge overlapping
// slots, kept sorted by begin. No device traffic: `back` hands the list to the opener, which sends it later.
// A slot is a dictionary of "week", "begin_hour", "begin_min", "end_hour", "end_min" (numbers or digit texts).
// Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/PlistValue.h"
#include "UIKit/UIButton.h"
#include "UIKit/UITableView.h"
#include "common/pickers/HcdDateTimePickerView.h"
#include "shell/SABaseViewController.h"

class BackDataSourceDelegate {
public:
    virtual ~BackDataSourceDelegate() = default;
    // The day's edited list, sorted by begin (possibly empty), and the day's code.
    virtual void sendWeekDetailVCDataSource(const NSArray& /*array*/, const std::string& /*weekString*/) {}
};

class QZCSecondWeekDetailVC : public SABaseViewController,
                              public GetTimeDetailDelegate,
                              public UITableViewDataSource,
                              public UITableViewDelegate {
public:
    using Ptr = std::shared_ptr<QZCSecondWeekDetailVC>;
    // Tags of a row's views: the title, the time text (slot rows only), the arrow or mark.
    enum RowTag : NSInteger { kTitleTag = 101, kTimeTag = 102, kIconTag = 103 };

    ~QZCSecondWeekDetailVC() override;

    // Inputs, set before the page is pushed.
    const std::string& weekString() const { return _weekString; }
    void setWeekString(std::string code) { _weekString = std::move(code); }
    // Absent when the day has no slots.
    const std::optional<NSArray>& detailArray() const { return _detailArray; }
    void setDetailArray(std::optional<NSArray> array) { _detailArray = std::move(array); }
    bool isNVR() const { return _isNVR; }
    void setIsNVR(bool isNVR) { _isNVR = isNVR; }
    std::weak_ptr<BackDataSourceDelegate> weekDetailDelegate() const { return _weekDetailDelegate; }
    void setWeekDetailDelegate(std::weak_ptr<BackDataSourceDelegate> delegate) {
        _weekDetailDelegate = std::move(delegate);
    }

    // Slots a day: 4, or 8 behind an NVR or DVR.
    int slotLimit() const { return _isNVR ? 8 : 4; }

    // Working state.
    const NSArray& weekDetailArray() const { return _weekDetailArray; }
    const std::string& beginTimeString() const { return _beginTimeString; }
    const std::string& endTimeString() const { return _endTimeString; }
    bool isAddClick() const { return _isAddClick; }
    int32_t selectIndexPathRow() const { return _selectIndexPathRow; }
    int32_t selectedIndex() const { return _selectedIndex; }
    const std::vector<std::string>& mergeArray() const { return _mergeArray; }
    bool isEdit() const { return _isEdit; }
    const std::vector<bool>& editMuArray() const { return _editMuArray; }
    const UIButton::Ptr& allDeleteButton() const { return _allDeleteButton; }
    const UIButton::Ptr& deleteButton() const { return _deleteButton; }
    const UITableView::Ptr& tableView() const { return _tableView; }
    // The picker overlay (veil and box); nil when none is open.
    const UIView::Ptr& otherAlertView() const { return _otherAlertView; }
    const HcdDateTimePickerView::Ptr& picker() const { return _picker; }

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    // Hands the sorted list to the delegate, then pops.
    void back() override;

    // GetTimeDetailDelegate: "yyyy-MM-dd HH:mm:ss" of the open picker.
    void sendCurrentSelectTime(const std::string& time) override;

    // 1 begin, 2 end.
    void showTimerPickerWithIndex(int32_t index);
    void showTimeView();
    // The message is not used.
    void creatSuViewsTitle(const std::string& title, const std::string& message, const std::string& sureTitle,
                           const std::string& cancelTitle);
    // The overlay's buttons: tag 0 cancel, 1 confirm.
    void buttonClick(const UIButton::Ptr& button);

    // Exchange sort on the begin's clock value, in place.
    static NSArray& sortTimeArray(NSArray& array);
    // Two-digit text of an hour or minute (number or text); empty for any other value.
    static std::string changeLowTen(const PlistValue& value);
    // Code to day name, day name to code, "周几" for anything else.
    static std::string getWeekString(const std::string& text);
    // hour x 100 + minute of a slot's bound ("begin" or "end").
    static int32_t clockValue(const PlistValue& slot, const std::string& bound);
    // "HH:mm" of a slot's bound.
    static std::string timeText(const PlistValue& slot, const std::string& bound);

    void creatRightItem();
    void deleButtonClick(const UIButton::Ptr& button);
    void sureButtonClick(const UIButton::Ptr& button);
    void allDeleteButtonClick(const UIButton::Ptr& button);

    // UITableViewDataSource, UITableViewDelegate.
    NSInteger numberOfRowsInSection(UITableView& tableView, NSInteger section) override;
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    bool canEditRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    void commitEditingStyle(UITableView& tableView, UITableViewCellEditingStyle style,
                            const NSIndexPath& indexPath) override;
    std::string titleForDeleteConfirmationButtonForRowAtIndexPath(UITableView& tableView,
                                                                  const NSIndexPath& indexPath) override;
    UITableViewCellEditingStyle editingStyleForRowAtIndexPath(UITableView& tableView,
                                                             const NSIndexPath& indexPath) override;
    CGFloat heightForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForHeaderInSection(UITableView&, NSInteger) override { return 0.01; }
    CGFloat heightForFooterInSection(UITableView&, NSInteger) override { return 0.01; }
    void didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

private:
    bool hasAddRow() const;
    UIButton::Ptr setRightButton(const std::string& title, const char* identifier,
                                 void (QZCSecondWeekDetailVC::*action)(const UIButton::Ptr&), const char* selector);
    void removeOverlay();
    void endPickerCancelled();
    void pickedEnd(const std::string& picked);
    void showMergeAlert();
    void mergeSure();
    void insertSlot();
    void buildDeleteBar();
    void removeEqualSlots(const PlistValue& slot);

    std::string _weekString;
    std::optional<NSArray> _detailArray;
    bool _isNVR = false;
    std::weak_ptr<BackDataSourceDelegate> _weekDetailDelegate;

    NSArray _weekDetailArray;
    std::string _beginTimeString, _endTimeString;
    bool _isAddClick = false;
    int32_t _selectIndexPathRow = 0;
    int32_t _selectedIndex = 0;
    std::vector<std::string> _mergeArray;
    bool _isEdit = false;
    std::vector<bool> _editMuArray;
    UIButton::Ptr _allDeleteButton, _deleteButton;
    UITableView::Ptr _tableView;
    UIView::Ptr _otherAlertView;
    HcdDateTimePickerView::Ptr _picker;
    int32_t _overlayIndex = 0;  // the bound the open overlay asks for
};
