#pragma once
// The versions of an upgrade page: "device_current_version" and "device_new_version", each with a full-width
// colon and its version (empty when missing), and a note on whether an upgrade is due, under the picture
// "device_new_version".

#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "settings/general/SADeviceInfoBaseCell.h"

class SADeviceUpgradeDetailCell : public SADeviceInfoBaseCell {
public:
    using Ptr = std::shared_ptr<SADeviceUpgradeDetailCell>;

    void initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) override;
    void setModel(SADeviceSetModel::Ptr model) override;
    void layoutSubviews() override;

    const UILabel::Ptr& currentLab() const { return _currentLab; }
    const UILabel::Ptr& latestLab() const { return _latestLab; }
    const UILabel::Ptr& noteLab() const { return _noteLab; }
    const UIImageView::Ptr& imgView() const { return _imgView; }

private:
    UILabel::Ptr _currentLab, _latestLab, _noteLab;
    UIImageView::Ptr _imgView;
};
