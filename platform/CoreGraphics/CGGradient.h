#pragma once
// Colour gradients: colours at locations 0...1, immutable and shared. Drawn by
// CGContextDrawLinearGradient and CGContextDrawRadialGradient (CGContext.h).

#include <memory>
#include <vector>

#include "CoreGraphics/CGColor.h"

using CGGradientDrawingOptions = uint32_t;
inline constexpr CGGradientDrawingOptions kCGGradientDrawsBeforeStartLocation = 1u << 0;
inline constexpr CGGradientDrawingOptions kCGGradientDrawsAfterEndLocation = 1u << 1;

struct CGGradient {
    struct Stop {
        CGFloat location;
        CGColor color;
    };
    std::vector<Stop> stops;  // sorted by location
};

using CGGradientRef = std::shared_ptr<const CGGradient>;

// components: count colours of the space's components plus alpha. locations: count values, or nullptr
// for evenly spread ones (0 and 1 for the ends). nullptr for no colours or a space other than RGB/grey.
CGGradientRef CGGradientCreateWithColorComponents(const CGColorSpaceRef& space, const CGFloat* components,
                                                  const CGFloat* locations, size_t count);
// The colours (converted to the space's model where it is grey or RGB), at locations as above.
CGGradientRef CGGradientCreateWithColors(const CGColorSpaceRef& space, const std::vector<CGColor>& colors,
                                         const CGFloat* locations);
