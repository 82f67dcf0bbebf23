#pragma once
// Colour spaces: only what the stand-in draws in. Device RGB and device grey (sRGB-like, no colour
// management), and the pattern space of pattern colours. Immutable and shared.

#include <memory>
#include <string>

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

struct CGColorSpace {
    CGColorSpaceModel model = CGColorSpaceModelRGB;
    std::string name;  // "kCGColorSpaceDeviceRGB", "kCGColorSpaceSRGB" ...
};

using CGColorSpaceRef = std::shared_ptr<const CGColorSpace>;

// Names for CGColorSpaceCreateWithName (the platform's texts).
inline constexpr const char* kCGColorSpaceSRGB = "kCGColorSpaceSRGB";
inline constexpr const char* kCGColorSpaceDisplayP3 = "kCGColorSpaceDisplayP3";
inline constexpr const char* kCGColorSpaceGenericGray = "kCGColorSpaceGenericGray";
inline constexpr const char* kCGColorSpaceGenericGrayGamma2_2 = "kCGColorSpaceGenericGrayGamma2_2";
inline constexpr const char* kCGColorSpaceGenericRGB = "kCGColorSpaceGenericRGB";
inline constexpr const char* kCGColorSpaceExtendedSRGB = "kCGColorSpaceExtendedSRGB";

CGColorSpaceRef CGColorSpaceCreateDeviceRGB();
CGColorSpaceRef CGColorSpaceCreateDeviceGray();
// Every RGB name gives an RGB space and every grey name a grey one (drawn alike); nullptr for others.
CGColorSpaceRef CGColorSpaceCreateWithName(const std::string& name);
// The space of pattern colours; the base space is not used.
CGColorSpaceRef CGColorSpaceCreatePattern(const CGColorSpaceRef& base);
// Unknown for nullptr.
CGColorSpaceModel CGColorSpaceGetModel(const CGColorSpaceRef& space);
// Colour components without alpha: 1 grey, 3 RGB, 4 CMYK, 0 pattern or nullptr.
size_t CGColorSpaceGetNumberOfComponents(const CGColorSpaceRef& space);
