#pragma once
// A scene row of the scenes of one device: the scene's name and its check button. The mark and the pending
// action live in the scene model, so the row shows them again however often it is configured.

#include <memory>

#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "settings/general/SADeviceInfoBaseCell.h"

class SADeviceSceneCell : public SADeviceInfoBaseCell {
public:
    using Ptr = std::shared_ptr<SADeviceSceneCell>;

    void initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) override;
    void setModel(SADeviceSetModel::Ptr model) override;

    const UILabel::Ptr& nameLab() const { return _nameLab; }
    const UIButton::Ptr& selectBtn() const { return _selectBtn; }

    void selectClick();
    void layoutSubviews() override;

private:
    UILabel::Ptr _nameLab;
    UIButton::Ptr _selectBtn;
};
