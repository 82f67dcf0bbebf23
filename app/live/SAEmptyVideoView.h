#pragma once
// A slot of the live pagers without a window: style 1 is the add slot (the add picture centred), style 0 a
// plain slot of a split page.

#include <memory>

#include "UIKit/UIImageView.h"
#include "UIKit/UIView.h"

class SAEmptyVideoView : public UIView {
public:
    using Ptr = std::shared_ptr<SAEmptyVideoView>;
    using UIView::initWithFrame;
    void initWithFrame(CGRect frame, int withStyle);
    void setFrame(CGRect frame) override;

    int style() const { return _style; }
    const UIImageView::Ptr& addImageView() const { return _addImageView; }

private:
    int _style = 0;
    UIImageView::Ptr _addImageView;
};
