#pragma once
// The small tag over the top right of a live window whose stream is encrypted: a label and a padlock on a
// dark strip whose two left corners are rounded.

#include <memory>

#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIView.h"

class SAVideoPrivacyShowView : public UIView {
public:
    using Ptr = std::shared_ptr<SAVideoPrivacyShowView>;

    using UIView::initWithFrame;
    void initWithFrame(CGRect frame) override;
    void layoutSubviews() override;

    const UILabel::Ptr& titleLabel() const { return _titleLabel; }
    const UIImageView::Ptr& icomImgView() const { return _icomImgView; }

private:
    void build();
    UILabel::Ptr _titleLabel;
    UIImageView::Ptr _icomImgView;
};
