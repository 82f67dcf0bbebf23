#pragma once
// A slider with a 6-point track across its width, centred vertically in its frame.

#include <memory>

#include "UIKit/UISlider.h"

class SASenSlider : public UISlider {
public:
    using Ptr = std::shared_ptr<SASenSlider>;

    CGRect trackRectForBounds(CGRect bounds) const override;
};
