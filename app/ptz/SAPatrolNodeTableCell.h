#pragma once
// One node of a patrol: the title and its dwell time in seconds.

#include <memory>
#include <string>

#include "ptz/SAPTZPresetRowCell.h"

class SAPatrolNodeTableCell : public SAPTZPresetRowCell {
public:
    using Ptr = std::shared_ptr<SAPatrolNodeTableCell>;
    void initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) override;
    void setModel(SAPresetModel::Ptr model) override;
    const UILabel::Ptr& timeLabel() const { return _timeLabel; }
    void layoutSubviews() override;

private:
    UILabel::Ptr _timeLabel;
};
