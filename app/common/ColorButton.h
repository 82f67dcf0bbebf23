#pragma once
// A button whose normal and highlighted background images are linear gradients over its frame size,
// with rounded, clipped corners.

#include <memory>
#include <vector>

#include "UIKit/UIButton.h"

class ColorButton : public UIButton {
public:
    using Ptr = std::shared_ptr<ColorButton>;

    // Gradient types: 0 top to bottom, 1 left to right, 2 top-left to bottom-right, 3 top-right to
    // bottom-left (other types: as 0).
    void initWithFrame(CGRect frame, const std::vector<UIColor::Ptr>& fromColorArrayNormal,
                       const std::vector<UIColor::Ptr>& colorArrayHighlight, int32_t byGradientType, int32_t cornerRadius);
    using UIButton::initWithFrame;

    // An opaque bitmap of the frame's size at scale 1: the colours evenly spaced (in the colour space of
    // the last one), drawn past both ends. nil without colours or for an empty frame.
    UIImage::Ptr buttonImageFromColors(const std::vector<UIColor::Ptr>& colors, int32_t byGradientType) const;
};
