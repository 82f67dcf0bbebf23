#pragma once
// The detail's table header: on RGB 245 a transparent band with the title and the time, under it a white band
// with the device and the other account. setModel applies every text and frame of the model.

#include <memory>

#include "UIKit/UILabel.h"
#include "UIKit/UIView.h"
#include "messagecenter/SAMessagePersonalContentHeaderViewModel.h"

class SAMessagePersonalContentHeaderView : public UIView {
public:
    using Ptr = std::shared_ptr<SAMessagePersonalContentHeaderView>;

    void initWithFrame(CGRect frame) override;

    const SAMessagePersonalContentHeaderViewModel::Ptr& model() const { return _model; }
    void setModel(SAMessagePersonalContentHeaderViewModel::Ptr model);

    const UIView::Ptr& titleContentView() const { return _titleContentView; }
    const UIView::Ptr& contentView() const { return _contentView; }
    const UILabel::Ptr& titleLabel() const { return _titleLabel; }
    const UILabel::Ptr& timeLabel() const { return _timeLabel; }
    const UILabel::Ptr& devieceLabel() const { return _devieceLabel; }
    const UILabel::Ptr& devieceDesLabel() const { return _devieceDesLabel; }
    const UILabel::Ptr& userLabel() const { return _userLabel; }
    const UILabel::Ptr& userDesLabel() const { return _userDesLabel; }

private:
    SAMessagePersonalContentHeaderViewModel::Ptr _model;
    UIView::Ptr _titleContentView, _contentView;
    UILabel::Ptr _titleLabel, _timeLabel, _devieceLabel, _devieceDesLabel, _userLabel, _userDesLabel;
};
