/*
 * Builds colour values from loose components and takes them apart again for callers that need
 * component lists, a colour space or a packed pixel. The creation functions pass their input
 * through unit first, so the colours they make hold finite components in 0...1. A colour's model,
 * not its channel values, decides how many components it reports.
 */
#include "CoreGraphics/CGColor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
// NaN and infinity become 0 rather than an end of the range, so an infinite component gives 0 and
// not 1.
CGFloat unit(CGFloat v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0; }
}  // namespace

CGColor CGColorCreate(const CGColorSpaceRef& space, const CGFloat* components) {
    if (!components) return CGColor::clear();
    switch (CGColorSpaceGetModel(space)) {
    case CGColorSpaceModelMonochrome: return CGColor::white(unit(components[0]), unit(components[1]));
    case CGColorSpaceModelRGB:
        return CGColor::rgb(unit(components[0]), unit(components[1]), unit(components[2]), unit(components[3]));
    default: return CGColor::clear();
    }
}

CGColor CGColorCreateGenericRGB(CGFloat r, CGFloat g, CGFloat b, CGFloat a) {
    return CGColor::rgb(unit(r), unit(g), unit(b), unit(a));
}
CGColor CGColorCreateSRGB(CGFloat r, CGFloat g, CGFloat b, CGFloat a) { return CGColorCreateGenericRGB(r, g, b, a); }
CGColor CGColorCreateGenericGray(CGFloat gray, CGFloat a) { return CGColor::white(unit(gray), unit(a)); }

CGColor CGColorCreateCopyWithAlpha(const CGColor& color, CGFloat alpha) { return color.withAlpha(unit(alpha)); }

CGColor CGColorGetConstantColor(const char* name) {
    if (name && std::strcmp(name, kCGColorWhite) == 0) return CGColor::white(1);
    if (name && std::strcmp(name, kCGColorBlack) == 0) return CGColor::white(0);
    // kCGColorClear has no test of its own: it ends here together with unknown names and nullptr.
    return CGColor::clear();
}

size_t CGColorGetNumberOfComponents(const CGColor& color) {
    switch (color.model) {
    case CGColorSpaceModelMonochrome: return 2;
    case CGColorSpaceModelPattern: return 1;
    default: return 4;
    }
}

std::vector<CGFloat> CGColorGetComponents(const CGColor& color) {
    switch (color.model) {
    case CGColorSpaceModelMonochrome: return {color.red, color.alpha};
    case CGColorSpaceModelPattern: return {color.alpha};
    default: return {color.red, color.green, color.blue, color.alpha};
    }
}

CGColorSpaceRef CGColorGetColorSpace(const CGColor& color) {
    switch (color.model) {
    case CGColorSpaceModelMonochrome: return CGColorSpaceCreateDeviceGray();
    case CGColorSpaceModelPattern: return CGColorSpaceCreatePattern(nullptr);
    default: return CGColorSpaceCreateDeviceRGB();
    }
}

// Colour channels are multiplied by alpha before rounding, so they cannot exceed the alpha byte.
// Red 1 at alpha 0.5 gives lround(127.5) = 128 for both and the word 0x80800000.
uint32_t CGColorGetPremultipliedARGB(const CGColor& color) {
    CGFloat a = unit(color.alpha);
    auto byte = [](CGFloat v) { return uint32_t(std::lround(unit(v) * 255)); };
    return byte(a) << 24 | byte(color.red * a) << 16 | byte(color.green * a) << 8 | byte(color.blue * a);
}
