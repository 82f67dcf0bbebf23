#pragma once
// A colour in device RGB or device grey with alpha, components 0...1, or a pattern of an image. A value.

#include <memory>
#include <vector>

#include "CoreGraphics/CGColorSpace.h"
#include "CoreGraphics/CGGeometry.h"

#include "CoreGraphics/Forward.h"

struct CGColor {
    CGFloat red = 0, green = 0, blue = 0, alpha = 0;
    // The model the colour was made in: white colours are Monochrome (red = green = blue), pattern
    // colours Pattern.
    CGColorSpaceModel model = CGColorSpaceModelRGB;
    // Set for pattern colours: the image drawn tiled from the user-space origin, one tile
    // (pixels / patternScale) points large, upright where y points down.
    std::shared_ptr<const CGImage> pattern;
    CGFloat patternScale = 1;

    static CGColor rgb(CGFloat r, CGFloat g, CGFloat b, CGFloat a = 1) { return {r, g, b, a, CGColorSpaceModelRGB, nullptr}; }
    static CGColor white(CGFloat w, CGFloat a = 1) { return {w, w, w, a, CGColorSpaceModelMonochrome, nullptr}; }
    static CGColor clear() { return {0, 0, 0, 0, CGColorSpaceModelMonochrome, nullptr}; }
    static CGColor patternOf(std::shared_ptr<const CGImage> image, CGFloat scale = 1) {
        return {0, 0, 0, 1, CGColorSpaceModelPattern, std::move(image), scale > 0 ? scale : 1};
    }

    bool isClear() const { return alpha <= 0 && !pattern; }
    CGColor withAlpha(CGFloat a) const {
        CGColor copy = *this;
        copy.alpha = a;
        return copy;
    }
    // Equal components and the same pattern; the model is not compared, so white 1 equals RGB 1, 1, 1.
    bool operator==(const CGColor& o) const {
        return red == o.red && green == o.green && blue == o.blue && alpha == o.alpha && pattern == o.pattern;
    }
};

using CGColorRef = CGColor;

// The platform's functions. Components are in the order of the space with alpha last; missing
// components read as 0 and values are clamped to 0...1. A space other than RGB or grey gives clear.
CGColor CGColorCreate(const CGColorSpaceRef& space, const CGFloat* components);
CGColor CGColorCreateGenericRGB(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);
CGColor CGColorCreateGenericGray(CGFloat gray, CGFloat alpha);
CGColor CGColorCreateSRGB(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);
CGColor CGColorCreateCopyWithAlpha(const CGColor& color, CGFloat alpha);
CGColor CGColorGetConstantColor(const char* name);  // kCGColorBlack, kCGColorWhite, kCGColorClear
inline constexpr const char* kCGColorBlack = "kCGColorBlack";
inline constexpr const char* kCGColorWhite = "kCGColorWhite";
inline constexpr const char* kCGColorClear = "kCGColorClear";

inline CGFloat CGColorGetAlpha(const CGColor& color) { return color.alpha; }
inline bool CGColorEqualToColor(const CGColor& a, const CGColor& b) { return a == b; }
// Grey colours have two components (white, alpha), RGB colours four, pattern colours one (alpha).
size_t CGColorGetNumberOfComponents(const CGColor& color);
std::vector<CGFloat> CGColorGetComponents(const CGColor& color);
CGColorSpaceRef CGColorGetColorSpace(const CGColor& color);
// The colour as premultiplied 8-bit ARGB in one native-endian word, as Cairo stores pixels.
uint32_t CGColorGetPremultipliedARGB(const CGColor& color);
