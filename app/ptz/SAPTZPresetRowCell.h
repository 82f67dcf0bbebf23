#pragma once
// What the preset rows of the patrol pages share: the default picture, the "number-name" title and the
// bottom line; the node row adds its dwell time (SAPatrolNodeTableCell), the add-node row its choice mark
// (SAPatrolAddNodeTableCell).

#include <memory>
#include <string>

#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UITableViewCell.h"
#include "ptz/SAPresetModel.h"

class SAPTZPresetRowCell : public UITableViewCell {
public:
    void initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) override;
    const SAPresetModel::Ptr& model() const { return _model; }
    virtual void setModel(SAPresetModel::Ptr model);
    const UIImageView::Ptr& defaultImageV() const { return _defaultImageV; }
    const UILabel::Ptr& titleLabel() const { return _titleLabel; }
    const UIView::Ptr& lineView() const { return _lineView; }
    void layoutSubviews() override;

protected:
    SAPresetModel::Ptr _model;
    UIImageView::Ptr _defaultImageV;
    UILabel::Ptr _titleLabel;
    UIView::Ptr _lineView;
};
