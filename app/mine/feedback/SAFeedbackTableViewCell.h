#pragma once
// One row of the feedback list: the text on one line, the type below it on the left, the time on the right,
// a mark on the right and a separator along the bottom (hidden on the last row). Frames on the 750-unit
// canvas of the screen's short side, from the content's size on every layout pass.

#include <memory>

#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UITableViewCell.h"
#include "UIKit/UIView.h"
#include "mine/feedback/SAFeedbackListModel.h"

class SAFeedbackTableViewCell : public UITableViewCell {
public:
    using Ptr = std::shared_ptr<SAFeedbackTableViewCell>;

    void initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) override;
    void layoutSubviews() override;

    const SAFeedbackListModel::Ptr& model() const { return _model; }
    void setModel(SAFeedbackListModel::Ptr model);
    bool lineHidden() const { return _lineHidden; }
    void setLineHidden(bool hidden);

    const UILabel::Ptr& titleLabel() const { return _titleLabel; }
    const UILabel::Ptr& typeLabel() const { return _typeLabel; }
    const UILabel::Ptr& timeLabel() const { return _timeLabel; }
    const UIView::Ptr& lineView() const { return _lineView; }
    const UIImageView::Ptr& markImageView() const { return _markImageView; }

private:
    SAFeedbackListModel::Ptr _model;
    bool _lineHidden = false;
    UILabel::Ptr _titleLabel, _typeLabel, _timeLabel;
    UIView::Ptr _lineView;
    UIImageView::Ptr _markImageView;
};
