#pragma once
// The versions of an upgrade page under the picture "device_new_version": "device_current_version" and
// "device_new_version", each with a full-width colon and its version (empty when missing), then either the
// new-version note (tipsLab, when "isNeedUpgrade") or the up-to-date note (lastLab, otherwise).

#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "settings/general/SADeviceInfoBaseCell.h"

class SADeviceUpgradeDetailCell : public SADeviceInfoBaseCell {
public:
    using Ptr = std::shared_ptr<SADeviceUpgradeDetailCell>;

    // Whether the row's "isNeedUpgrade" says an upgrade is due; missing reads as not due.
    static bool isNeedUpgrade(const SADeviceSetModel& model);

    void initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) override;
    void setModel(SADeviceSetModel::Ptr model) override;
    void layoutSubviews() override;

    const UIImageView::Ptr& imgView() const { return _imgView; }
    const UILabel::Ptr& curversionLab() const { return _curversionLab; }
    const UILabel::Ptr& lastVersionLab() const { return _lastVersionLab; }
    // The note shown when an upgrade is due; holds versionTipsLab.
    const UIView::Ptr& tipsLab() const { return _tipsLab; }
    // The note shown when the device is up to date; holds alnVersionLab.
    const UIView::Ptr& lastLab() const { return _lastLab; }
    const UILabel::Ptr& versionTipsLab() const { return _versionTipsLab; }
    const UILabel::Ptr& alnVersionLab() const { return _alnVersionLab; }

private:
    UIImageView::Ptr _imgView;
    UILabel::Ptr _curversionLab, _lastVersionLab, _versionTipsLab, _alnVersionLab;
    UIView::Ptr _tipsLab, _lastLab;
};
