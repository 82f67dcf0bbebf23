/*
 * Declares a table row that shares ownership of its scene model and carries a callback taking such
 * a model. The subviews are null until initWithStyle has run, so setModel and layoutSubviews must
 * come after it.
 */
#pragma once
// One scene of the scene manager: its name, the drag handle and the arrow to the editor.

#include <functional>
#include <memory>

#include "UIKit/UIButton.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UITableViewCell.h"
#include "home/SASceneModel.h"

class SAScenePreviewCell : public UITableViewCell {
public:
    using Ptr = std::shared_ptr<SAScenePreviewCell>;
    using Block = std::function<void(const SASceneModel::Ptr& model)>;

    void initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) override;

    const SASceneModel::Ptr& model() const { return _model; }
    void setModel(SASceneModel::Ptr model);
    const Block& block() const { return _block; }
    void setBlock(Block block) { _block = std::move(block); }

    const UILabel::Ptr& nameLab() const { return _nameLab; }
    const UIButton::Ptr& moveBtn() const { return _moveBtn; }
    const UIImageView::Ptr& directImgView() const { return _directImgView; }
    CGFloat nameLabLeftCons() const { return _nameLabLeftCons; }

    void layoutSubviews() override;

private:
    SASceneModel::Ptr _model;
    Block _block;
    UILabel::Ptr _nameLab;
    UIButton::Ptr _moveBtn;
    UIImageView::Ptr _directImgView;
    // Left edge of the name. The handle covers 12 to 36, so 48 leaves a gap of 12 points after it.
    CGFloat _nameLabLeftCons = 48;
};
