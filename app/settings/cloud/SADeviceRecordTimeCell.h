#pragma once
// The 24-hour ruler above the weekday rows of the record plan and the arming schedules: "0" to "24" every three
// hours, right-aligned over the span the rows' bars cover. It draws nothing of its row.

#include <vector>

#include "UIKit/UILabel.h"
#include "settings/general/SADeviceInfoBaseCell.h"

class SADeviceRecordTimeCell : public SADeviceInfoBaseCell {
public:
    using Ptr = std::shared_ptr<SADeviceRecordTimeCell>;

    void initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) override;

    const std::vector<UILabel::Ptr>& hourLabels() const { return _hourLabels; }

private:
    std::vector<UILabel::Ptr> _hourLabels;
};
