#pragma once
// A settings row drawn from its table entry: title, hint, switch, right-hand summary, arrow and separator;
// its content key names what it shows of the row's dictionaries (SADeviceSetSummary) and what its switch
// writes there.

#include <memory>

#include "UIKit/UIButton.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "settings/general/SADeviceInfoBaseCell.h"

class SADeviceSetDetailCell : public SADeviceInfoBaseCell {
public:
    using Ptr = std::shared_ptr<SADeviceSetDetailCell>;

    void initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) override;
    void setModel(SADeviceSetModel::Ptr model) override;

    const UILabel::Ptr& nameLab() const { return _nameLab; }
    const UILabel::Ptr& tipsLab() const { return _tipsLab; }
    const UIButton::Ptr& switchBtn() const { return _switchBtn; }
    const UILabel::Ptr& rightLab() const { return _rightLab; }
    const UIImageView::Ptr& directImgView() const { return _directImgView; }
    const UIView::Ptr& bottomView() const { return _bottomView; }
    CGFloat rightLabRightCons() const { return _rightLabRightCons; }

    void switchClick();
    static std::string lightAlarmLabelContent(const PlistValue& light);
    void layoutSubviews() override;

private:
    UILabel::Ptr _nameLab, _tipsLab, _rightLab;
    UIButton::Ptr _switchBtn;
    UIImageView::Ptr _directImgView;
    UIView::Ptr _bottomView;
    CGFloat _rightLabRightCons = 10;
};
