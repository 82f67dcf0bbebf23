#pragma once
// A container whose subviews take touches also where they reach outside its bounds.

#include <memory>

#include "UIKit/UIView.h"

class SABackButtonView : public UIView {
public:
    using Ptr = std::shared_ptr<SABackButtonView>;

    // Nothing while interaction is off, hidden or alpha at most 0.01. Otherwise the subviews from the
    // topmost down: the first whose own hit test answers for the point is returned (the subview, not the
    // deeper view that answered); else the platform's hit test of this view.
    UIView::Ptr hitTest(CGPoint point, UIEvent* event) override;
};
