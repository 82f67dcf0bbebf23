#pragma once
// The thin-track slider of the local video player's bar and of the alarm pages' video panel: the standard
// track with its height held at 4 points.

#include <memory>

#include "UIKit/UISlider.h"

class SAVideoSlider : public UISlider {
public:
    using Ptr = std::shared_ptr<SAVideoSlider>;
    CGRect trackRectForBounds(CGRect bounds) const override;
};
