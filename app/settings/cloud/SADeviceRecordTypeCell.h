#pragma once
// The two-choice cell of the record plan and of the quick time segments. Interface:
// - setModel(row) shows the row's choice by its `contentKey`: "recordType" selects the first button for
//   "ALL_DAY", the second for "DAY_PARTING"; "quickRecordSetType" titles the buttons "device_normal_mode" and
//   "device_workDay_mode" and selects the first for 1, the second for 2. Any other value changes nothing.
// - btnClick(button), the action of both buttons (tags 1 and 2): a tap on the selected one does nothing;
//   otherwise it is selected and the row's `dict` takes the choice ("recordType": "STOP" for tag 0, "ALL_DAY"
//   for 1, "DAY_PARTING" else; "quickRecordSetType": the tag as an integer number), then `callBackBlock` runs.
// The selected button has a "#46B2FF" border, the other "#F1F2F5". The captions under the buttons belong to
// the record kinds and show only for "recordType".

#include <memory>
#include <string>

#include "UIKit/UIButton.h"
#include "settings/general/SADeviceInfoBaseCell.h"

class SADeviceRecordTypeCell : public SADeviceInfoBaseCell {
public:
    using Ptr = std::shared_ptr<SADeviceRecordTypeCell>;
    static constexpr NSInteger firstTag = 1;
    static constexpr NSInteger secondTag = 2;

    void initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) override;
    void setModel(SADeviceSetModel::Ptr model) override;

    const UIButton::Ptr& firstBtn() const { return _firstBtn; }
    const UIButton::Ptr& secondBtn() const { return _secondBtn; }
    const UIButton::Ptr& allDayLab() const { return _allDayLab; }
    const UIButton::Ptr& segmentLab() const { return _segmentLab; }
    // The choice selected now, null before one is.
    UIButton::Ptr selectBtn() const { return _selectBtn.lock(); }

    void btnClick(const UIButton::Ptr& button);

    void layoutSubviews() override;

private:
    void select(const UIButton::Ptr& button);

    UIButton::Ptr _firstBtn, _secondBtn, _allDayLab, _segmentLab;
    std::weak_ptr<UIButton> _selectBtn;
};
