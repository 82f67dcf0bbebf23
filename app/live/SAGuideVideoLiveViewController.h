#pragma once
// The live page's first-use guide: one page over the mask, the band under a 16:9 video, pointing at the talk
// and pan-tilt controls there.

#include <memory>

#include "GuideMask/GuideMaskViewController.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"

class SAGuideVideoLiveViewController : public GuideMaskViewController {
public:
    using Ptr = std::shared_ptr<SAGuideVideoLiveViewController>;
    void setupUserView() override;

    const UIView::Ptr& view1() const { return _view1; }
    const UIImageView::Ptr& addImageView1() const { return _addImageView1; }
    const UIImageView::Ptr& addImageView2() const { return _addImageView2; }
    const UILabel::Ptr& titleLab1() const { return _titleLab1; }
    const UILabel::Ptr& titleLab2() const { return _titleLab2; }

private:
    UIView::Ptr _view1;
    UIImageView::Ptr _addImageView1, _addImageView2;
    UILabel::Ptr _titleLab1, _titleLab2;
};
