#pragma once
// What the preset rows of the patrol pages share: the default picture, the "number-name" title and the
// bottom line; the node row adds its dwell time, the add-node row its choice mark.

#include <memory>
#include <string>

#include "UIKit/UIButton.h"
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

// One node of a patrol: the title and its dwell time in seconds.
class SAPatrolNodeTableCell : public SAPTZPresetRowCell {
public:
    using Ptr = std::shared_ptr<SAPatrolNodeTableCell>;
    void initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) override;
    void setModel(SAPresetModel::Ptr model) override;
    const UILabel::Ptr& timeLabel() const { return _timeLabel; }
    void layoutSubviews() override;

private:
    UILabel::Ptr _timeLabel;
};

// One preset to choose: the title and a mark while it is the chosen one.
class SAPatrolAddNodeTableCell : public SAPTZPresetRowCell {
public:
    using Ptr = std::shared_ptr<SAPatrolAddNodeTableCell>;
    void initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) override;
    void setModel(SAPresetModel::Ptr model) override;
    const UIImageView::Ptr& markImageView() const { return _markImageView; }
    void layoutSubviews() override;

private:
    UIImageView::Ptr _markImageView;
};

// The patrol pages' bottom bar: white with a faint shadow upwards, 44 points high (74 with a bottom safe
// area), at y, holding one blue 44-point button titled `title`; the button is handed back through `button`.
namespace SAPTZPatrolBar {
bool tallBottom();
UIView::Ptr make(CGFloat y, CGFloat width, const std::string& title, UIButton::Ptr& button);
}  // namespace SAPTZPatrolBar
