#pragma once
// A colour in device RGB with alpha, components 0...1, or a pattern of an image.

#include <memory>

#include "CoreGraphics/CGGeometry.h"

class CGImage;

enum CGColorSpaceModel {
    CGColorSpaceModelUnknown = -1,
    CGColorSpaceModelMonochrome,
    CGColorSpaceModelRGB,
    CGColorSpaceModelCMYK,
    CGColorSpaceModelLab,
    CGColorSpaceModelDeviceN,
    CGColorSpaceModelIndexed,
    CGColorSpaceModelPattern,
};

struct CGColor {
    CGFloat red = 0, green = 0, blue = 0, alpha = 0;
    // The model the colour was made in: white colours are Monochrome, pattern colours Pattern.
    CGColorSpaceModel model = CGColorSpaceModelRGB;
    std::shared_ptr<const CGImage> pattern;  // set for pattern colours, drawn tiled

    static CGColor rgb(CGFloat r, CGFloat g, CGFloat b, CGFloat a = 1) { return {r, g, b, a, CGColorSpaceModelRGB, nullptr}; }
    static CGColor white(CGFloat w, CGFloat a = 1) { return {w, w, w, a, CGColorSpaceModelMonochrome, nullptr}; }
    static CGColor clear() { return {0, 0, 0, 0, CGColorSpaceModelMonochrome, nullptr}; }

    bool isClear() const { return alpha <= 0 && !pattern; }
    CGColor withAlpha(CGFloat a) const {
        CGColor copy = *this;
        copy.alpha = a;
        return copy;
    }
    bool operator==(const CGColor& o) const {
        return red == o.red && green == o.green && blue == o.blue && alpha == o.alpha && pattern == o.pattern;
    }
};

using CGColorRef = CGColor;
inline CGFloat CGColorGetAlpha(const CGColor& color) { return color.alpha; }
inline bool CGColorEqualToColor(const CGColor& a, const CGColor& b) { return a == b; }
