#pragma once
// The device row of a settings table: the device's scene picture (none for a recorder), its name and, when
// the content key names two facts ("deviceName,deviceSn"), the second under it ("%@_%d" with the channel for
// a recorder's channel), the arrow and the edit button; the edit button calls the cell's block.

#include <memory>

#include "UIKit/UIButton.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "settings/general/SADeviceInfoBaseCell.h"

class SADeviceSetNameCell : public SADeviceInfoBaseCell {
public:
    using Ptr = std::shared_ptr<SADeviceSetNameCell>;

    void initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) override;
    void setModel(SADeviceSetModel::Ptr model) override;
    void layoutSubviews() override;
    void eidtClick();

    const UILabel::Ptr& nameLab() const { return _nameLab; }
    const UILabel::Ptr& subLab() const { return _subLab; }
    const UIImageView::Ptr& imgView() const { return _imgView; }
    const UIButton::Ptr& editBtn() const { return _editBtn; }
    const UIImageView::Ptr& rightView() const { return _rightView; }
    CGFloat nameWidthCons() const { return _nameWidthCons; }
    CGFloat imgViewRightCons() const { return _imgViewRightCons; }

private:
    UILabel::Ptr _nameLab, _subLab;
    UIImageView::Ptr _imgView, _rightView;
    UIButton::Ptr _editBtn;
    CGFloat _nameWidthCons = 0;
    CGFloat _imgViewRightCons = 10;
};
