#pragma once
// Colours from hex texts and packed integers, colour-space conversions, and derived colours.
//
// Components are 0...1. Hue (HSL and HSB) is a fraction of the circle in [0, 1). Packed integers are
// 0xRRGGBB (24 bits) and 0xRRGGBBAA (32 bits), a byte a component. Every converter clamps its inputs
// into [0, 1] first and writes only the outputs it is given (a null pointer is skipped).
// Hex texts: after trimming and upper-casing, an optional "#" or else "0X", then 3, 4, 6 or 8 hex
// digits, red, green, blue and alpha last; a single digit stands for itself written twice.
// Nothing throws: a text that is not accepted gives nil, a query the colour cannot answer (a pattern
// colour asked for its red) gives 0, NO, nil or the receiver as each operation says.

#include <cstdint>
#include <string>
#include <vector>

#include "CoreGraphics/CGColorSpace.h"
#include "CoreGraphics/CGContext.h"
#include "UIKit/UIColor.h"

extern "C" {
void LV_RGB2HSL(CGFloat* h, CGFloat* s, CGFloat* l, CGFloat r, CGFloat g, CGFloat b);
void LV_HSL2RGB(CGFloat* r, CGFloat* g, CGFloat* b, CGFloat h, CGFloat s, CGFloat l);
void LV_RGB2HSB(CGFloat* h, CGFloat* s, CGFloat* v, CGFloat r, CGFloat g, CGFloat b);
void LV_HSB2RGB(CGFloat* r, CGFloat* g, CGFloat* b, CGFloat h, CGFloat s, CGFloat v);
void LV_RGB2CMYK(CGFloat* c, CGFloat* m, CGFloat* y, CGFloat* k, CGFloat r, CGFloat g, CGFloat b);
void LV_CMYK2RGB(CGFloat* r, CGFloat* g, CGFloat* b, CGFloat c, CGFloat m, CGFloat y, CGFloat k);
void LV_HSB2HSL(CGFloat* h, CGFloat* s, CGFloat* l, CGFloat hue, CGFloat saturation, CGFloat brightness);
void LV_HSL2HSB(CGFloat* h, CGFloat* s, CGFloat* b, CGFloat hue, CGFloat saturation, CGFloat lightness);
// The piece of the text at start (UTF-16 units), length units long, read as hex and divided by 255; a
// piece of another length than 2 is written twice first. 0 when it holds no hex digit or lies outside.
CGFloat lv_ColorComponentFrom(const std::string& text, NSUInteger start, NSUInteger length);
}

namespace LVColor {

// Class operations.
UIColor::Ptr lv_colorWithHexString(const std::string& hexString);
UIColor::Ptr lv_colorWithHex(uint32_t hex);                    // 0xRRGGBB, alpha 1
UIColor::Ptr lv_colorWithHex(uint32_t hex, CGFloat alpha);     // bytes / 255 in double precision
UIColor::Ptr lv_colorWithRGB(uint32_t rgbValue);               // bytes / 255 in single precision
UIColor::Ptr lv_colorWithRGBA(uint32_t rgbaValue);
UIColor::Ptr lv_colorWithRGB(uint32_t rgbValue, CGFloat alpha);
// Components 0...255, alpha 0...1.
UIColor::Ptr lv_colorWithWholeRed(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);
UIColor::Ptr lv_colorWithWholeRed(CGFloat red, CGFloat green, CGFloat blue);
UIColor::Ptr lv_colorWithHue(CGFloat hue, CGFloat saturation, CGFloat lightness, CGFloat alpha);  // HSL
UIColor::Ptr lv_colorWithCyan(CGFloat cyan, CGFloat magenta, CGFloat yellow, CGFloat black, CGFloat alpha);
// Each of red, green and blue a whole number 0...254 over 255; alpha 1.
UIColor::Ptr lv_randomColor();
// A pattern colour of a 1 x height point image, the first colour at the top running down to the second;
// nil for a missing colour or a height under one point.
UIColor::Ptr lv_gradientFromColor(const UIColor::Ptr& color1, const UIColor::Ptr& color2, int height);

// Instance operations (nil colours answer 0, NO, nil or the empty text).
CGFloat lv_red(const UIColor::Ptr& color);
CGFloat lv_green(const UIColor::Ptr& color);
CGFloat lv_blue(const UIColor::Ptr& color);
CGFloat lv_alpha(const UIColor::Ptr& color);
CGFloat lv_hue(const UIColor::Ptr& color);
CGFloat lv_saturation(const UIColor::Ptr& color);
CGFloat lv_brightness(const UIColor::Ptr& color);
uint32_t lv_rgbValue(const UIColor::Ptr& color);   // components x 255, truncated
uint32_t lv_rgbaValue(const UIColor::Ptr& color);
// [red, green, blue, alpha]; grey colours give [white, white, white, alpha]; empty for pattern colours.
std::vector<CGFloat> lv_componentArray(const UIColor::Ptr& color);
// Red, green and blue each 1 minus itself, alpha kept; nil for pattern colours.
UIColor::Ptr lv_invertedColor(const UIColor::Ptr& color);
// The HSB changes below give the receiver itself when it has no hue, saturation and brightness.
UIColor::Ptr lv_colorForTranslucency(const UIColor::Ptr& color);  // saturation x 1.158, brightness x 0.95
UIColor::Ptr lv_lightenColor(const UIColor::Ptr& color, CGFloat amount);
UIColor::Ptr lv_darkenColor(const UIColor::Ptr& color, CGFloat amount);
// Adds the deltas: the hue wraps round the circle, the others are clamped to 0...1.
UIColor::Ptr lv_colorByChangeHue(const UIColor::Ptr& color, CGFloat hueDelta, CGFloat saturationDelta,
                                 CGFloat brightnessDelta, CGFloat alphaDelta);
// The receiver with the other colour drawn over it in the blend mode, read back from one 8-bit pixel
// (premultiplied, as the pixel holds it).
UIColor::Ptr lv_colorByAddColor(const UIColor::Ptr& color, const UIColor::Ptr& add, CGBlendMode blendMode);
bool lv_getHue(const UIColor::Ptr& color, CGFloat* hue, CGFloat* saturation, CGFloat* lightness, CGFloat* alpha);
bool lv_getCyan(const UIColor::Ptr& color, CGFloat* cyan, CGFloat* magenta, CGFloat* yellow, CGFloat* black,
                CGFloat* alpha);
// Six lower-case hex digits (components x 255, truncated), then with alpha two more (rounded); no "#".
// Empty for pattern colours.
std::string lv_hexString(const UIColor::Ptr& color);
std::string lv_hexStringWithAlpha(const UIColor::Ptr& color);
std::string lv_hexStringWithAlpha(const UIColor::Ptr& color, bool withAlpha);
// Unknown for a nil colour.
CGColorSpaceModel lv_colorSpaceModel(const UIColor::Ptr& color);
// "kCGColorSpaceModelRGB" ...; "ColorSpaceInvalid" for a model outside the platform's list.
std::string lv_colorSpaceString(const UIColor::Ptr& color);

}  // namespace LVColor
