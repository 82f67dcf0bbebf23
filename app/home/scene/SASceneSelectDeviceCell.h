#pragma once
// A member of the scene being edited: the device's or channel's icon and name, and a delete button.

#include <functional>
#include <memory>
#include <string>

#include "UIKit/UIButton.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UITableViewCell.h"
#include "home/SADeviceBaseModel.h"

class SASceneSelectDeviceCell : public UITableViewCell {
public:
    using Ptr = std::shared_ptr<SASceneSelectDeviceCell>;
    using Block = std::function<void(const SADeviceBaseModel::Ptr& model)>;

    void initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) override;

    const SADeviceBaseModel::Ptr& model() const { return _model; }
    void setModel(SADeviceBaseModel::Ptr model);
    const Block& block() const { return _block; }
    void setBlock(Block block) { _block = std::move(block); }
    const UILabel::Ptr& nameLab() const { return _nameLab; }
    const UIImageView::Ptr& imgView() const { return _imgView; }
    const UIButton::Ptr& deleteBtn() const { return _deleteBtn; }
    // The icon of a device kind: "NVR" and "DVR", "IPDOME", anything else a camera.
    static std::string iconForType(const std::string& type);

    void layoutSubviews() override;

private:
    SADeviceBaseModel::Ptr _model;
    Block _block;
    UILabel::Ptr _nameLab;
    UIImageView::Ptr _imgView;
    UIButton::Ptr _deleteBtn;
};
