#pragma once
// The first-use guide of the home page: one page over the mask that points at the header's add button and
// at the card-size switch below the header (at headViewY). Shown once per installation by the prompt chain.

#include <memory>

#include "GuideMask/GuideMaskViewController.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"

class SAGuideAddDeviceViewController : public GuideMaskViewController {
public:
    using Ptr = std::shared_ptr<SAGuideAddDeviceViewController>;

    CGFloat headViewY() const { return _headViewY; }
    void setHeadViewY(CGFloat y) { _headViewY = y; }

    void setupUserView() override;

    const UIView::Ptr& view1() const { return _view1; }
    const UIImageView::Ptr& addImageView() const { return _addImageView; }
    const UILabel::Ptr& titleLab() const { return _titleLab; }
    const UIImageView::Ptr& changeImageView() const { return _changeImageView; }
    const UILabel::Ptr& changeTitleLab() const { return _changeTitleLab; }

private:
    CGFloat _headViewY = 0;
    UIView::Ptr _view1;
    UIImageView::Ptr _addImageView, _changeImageView;
    UILabel::Ptr _titleLab, _changeTitleLab;
};
