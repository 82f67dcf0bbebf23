#pragma once
// The canvas of the motion-rectangle page. A button or collection view placed directly in it gets a touch
// inside it even when another subview (a full-size drawing view) lies in front; any other touch goes where
// UIView's own hit test sends it.

#include <memory>

#include "UIKit/UIView.h"

class SADrawBackView : public UIView {
public:
    using Ptr = std::shared_ptr<SADrawBackView>;
    static Ptr view(CGRect frame = {});

    UIView::Ptr hitTest(CGPoint point, UIEvent* event) override;
};
