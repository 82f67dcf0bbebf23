#pragma once
// The playback page's first-use guide: one full-screen picture over the mask.

#include <memory>

#include "GuideMask/GuideMaskViewController.h"
#include "UIKit/UIImageView.h"

class SAGuideVideoBackViewController : public GuideMaskViewController {
public:
    using Ptr = std::shared_ptr<SAGuideVideoBackViewController>;
    void setupUserView() override;

    const UIImageView::Ptr& addImageView();

private:
    UIImageView::Ptr _addImageView;
};
