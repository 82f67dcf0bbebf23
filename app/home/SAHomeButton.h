#pragma once
// The home page's cover button over the left end of the tab strip: back to the first tab; a gradient
// underline and the larger font only while selected.

#include <memory>

#include "UIKit/UIButton.h"

class SAHomeButton : public UIButton {
public:
    using Ptr = std::shared_ptr<SAHomeButton>;

    void initWithFrame(CGRect frame) override;
    const UIView::Ptr& lineView() const { return _lineView; }
    void setSelected(bool selected) override;
    void layoutSubviews() override;

private:
    UIView::Ptr _lineView;
};
