#pragma once
// The speed slider of the direction pads: a 2-point track flush with the top of the bounds, and a grab
// area grown around the thumb: 10 points either side and down to 20 points below the thumb's height,
// even outside the slider's bounds (above 10 points over its top nothing is taken).

#include <memory>

#include "UIKit/UISlider.h"

class SASlider : public UISlider {
public:
    using Ptr = std::shared_ptr<SASlider>;

    // Also sets the layer's corner radius to 0.1, on every call.
    CGRect trackRectForBounds(CGRect bounds) const override;
    // The platform's rectangle, recorded as lastBounds.
    CGRect thumbRectForBounds(CGRect bounds, CGRect trackRect, float value) const override;
    bool pointInside(CGPoint point, UIEvent* event) const override;

    CGRect lastBounds() const { return _lastBounds; }

private:
    mutable CGRect _lastBounds{};
};
