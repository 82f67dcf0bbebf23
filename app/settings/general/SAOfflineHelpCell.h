#pragma once
// The help row of the offline help page: what to check ("device_offLine_help1"), the title
// "connect_code_1006" and when the device went offline (the row's "offlineTime").

#include "UIKit/UILabel.h"
#include "settings/general/SADeviceInfoBaseCell.h"

class SAOfflineHelpCell : public SADeviceInfoBaseCell {
public:
    using Ptr = std::shared_ptr<SAOfflineHelpCell>;

    void initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) override;
    void setModel(SADeviceSetModel::Ptr model) override;
    void layoutSubviews() override;
    // The height of the help text tipsLab shows, in its style, at screen width - 30.
    CGFloat getAttrbutedHeight() const;

    const UILabel::Ptr& tipsLab() const { return _tipsLab; }
    const UILabel::Ptr& titleLabel() const { return _titleLabel; }
    const UILabel::Ptr& offLineTimeLab() const { return _offLineTimeLab; }

private:
    UILabel::Ptr _tipsLab, _titleLabel, _offLineTimeLab;
};
