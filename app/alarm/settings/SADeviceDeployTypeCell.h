#pragma once
// The deployment page's choice row: its title and, below it, its hint, both localised.

#include <memory>

#include "UIKit/UILabel.h"
#include "settings/general/SADeviceInfoBaseCell.h"

class SADeviceDeployTypeCell : public SADeviceInfoBaseCell {
public:
    using Ptr = std::shared_ptr<SADeviceDeployTypeCell>;

    void initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) override;
    void setModel(SADeviceSetModel::Ptr model) override;
    void layoutSubviews() override;

    const UILabel::Ptr& titleLab() const { return _titleLab; }
    const UILabel::Ptr& subTitleLab() const { return _subTitleLab; }

private:
    UILabel::Ptr _titleLab, _subTitleLab;
};
