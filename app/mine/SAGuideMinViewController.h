#pragma once
// The mine tab's one-time guide: one page over the mask with two callouts, over the first and the third item
// of the menu row (my shares and cloud orders).

#include <memory>

#include "GuideMask/GuideMaskViewController.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"

class SAGuideMinViewController : public GuideMaskViewController {
public:
    using Ptr = std::shared_ptr<SAGuideMinViewController>;

    void setupUserView() override;

    const UIView::Ptr& view1() const { return _view1; }
    const UIImageView::Ptr& addImageView() const { return _addImageView; }
    const UILabel::Ptr& titleLab() const { return _titleLab; }
    const UIImageView::Ptr& changeImageView() const { return _changeImageView; }
    const UILabel::Ptr& changeTitleLab() const { return _changeTitleLab; }

private:
    UIView::Ptr _view1;
    UIImageView::Ptr _addImageView, _changeImageView;
    UILabel::Ptr _titleLab, _changeTitleLab;
};
