/*
 * Converts colours between hex text, packed integers, RGB, HSL, HSB and CMYK, and derives new
 * colours from existing ones. The LV_ converters work on plain components, clamp their inputs to
 * 0...1 and write through pointers that may be null. The LVColor functions read a colour's
 * components, run them through a converter where needed and build a new colour. Hex parsing is a
 * template over the character type, so ASCII bytes and UTF-16 units follow one path. When a colour
 * is nil or cannot be read, the answer is zero, nil, false, an empty value or the input itself,
 * depending on the function.
 */
#include "PLXUIKit/UIColor+LVColor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

#include "CoreGraphics/CGBitmapContext.h"
#include "CoreGraphics/CGGradient.h"
#include "Foundation/NSCharacterSet.h"
#include "Foundation/NSString.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIImage.h"

namespace {

// NaN needs its own case: std::clamp would pass it through, and the later conversions to int would
// be undefined.
CGFloat clampUnit(CGFloat v) { return std::isnan(v) ? 0 : std::clamp(v, 0.0, 1.0); }

// The converters write their results through here, so a caller can pass null for a component it
// does not want.
void put(CGFloat* out, CGFloat value) {
    if (out) *out = value;
}

int hexDigit(unsigned c) {
    if (c >= '0' && c <= '9') return int(c - '0');
    if (c >= 'A' && c <= 'F') return int(c - 'A' + 10);
    if (c >= 'a' && c <= 'f') return int(c - 'a' + 10);
    return -1;
}

// Reads as a "%X" conversion of the piece does here: hex digits from the start up to the first other
// character; 0 when there is none. Saturates at the 32-bit maximum.
template <class Char> uint32_t readHex(const Char* piece, size_t length) {
    // 64 bits hold the largest intermediate, UINT32_MAX * 16 + 15, so the cap is applied before
    // anything can wrap.
    uint64_t value = 0;
    for (size_t i = 0; i < length; ++i) {
        // A negative char becomes a huge unsigned value, matches none of the digit ranges and ends
        // the number.
        int digit = hexDigit(unsigned(piece[i]));
        if (digit < 0) break;
        value = std::min<uint64_t>(value * 16 + unsigned(digit), UINT32_MAX);
    }
    return uint32_t(value);
}

// A one- or two-digit piece of a hex colour as a component (a single digit stands for itself twice).
template <class Char> CGFloat hexComponent(const Char* text, size_t at, size_t digits) {
    uint32_t value;
    // Doubling the digit maps the short form onto the full range: "F" becomes "FF", or 1.0, and
    // "8" becomes "88", 136 / 255 or about 0.533.
    if (digits == 1) {
        const Char twice[2] = {text[at], text[at]};
        value = readHex(twice, 2);
    } else {
        value = readHex(text + at, 2);
    }
    return CGFloat(float(value) / 255.0f);
}

// The digits after the prefix; nil unless there are 3, 4, 6 or 8 of them.
template <class Char> UIColor::Ptr colorFromDigits(const Char* text, size_t n) {
    // Only the length can reject a text. Characters that are not hex digits read as 0, so "zzz"
    // gives opaque black, while "F80" gives 1, about 0.533 and 0.
    if (n == 3 || n == 4) {
        return UIColor::colorWithRed(hexComponent(text, 0, 1), hexComponent(text, 1, 1), hexComponent(text, 2, 1),
                                     n == 4 ? hexComponent(text, 3, 1) : 1.0);
    }
    if (n == 6 || n == 8) {
        return UIColor::colorWithRed(hexComponent(text, 0, 2), hexComponent(text, 2, 2), hexComponent(text, 4, 2),
                                     n == 8 ? hexComponent(text, 6, 2) : 1.0);
    }
    return nullptr;
}

template <class Char> UIColor::Ptr colorFromTrimmed(const Char* text, size_t n) {
    // One prefix only: "#", else "0X" (upper case here, so also "0x" as written).
    if (n >= 1 && text[0] == '#') return colorFromDigits(text + 1, n - 1);
    // Reached only when there is no "#", and the length check keeps text[1] within the text.
    if (n >= 2 && text[0] == '0' && (text[1] == 'X' || text[1] == 'x')) return colorFromDigits(text + 2, n - 2);
    return colorFromDigits(text, n);
}

bool isASCIISpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Needs d > 0 and max equal to one of the components. The offsets 0, 2 and 4 select the sector
// around red, green or blue, and the division by 6 scales the circle to 0...1. For (1, 0, 0.5) the
// quotient is -0.5, hue becomes about -0.083, and adding 1 gives about 0.917.
void hueOf(CGFloat* h, CGFloat r, CGFloat g, CGFloat b, CGFloat max, CGFloat d) {
    CGFloat hue;
    if (r == max) hue = (g - b) / d;
    else if (g == max) hue = 2 + (b - r) / d;
    else hue = 4 + (r - g) / d;
    hue /= 6;
    if (hue < 0) hue += 1;
    put(h, hue);
}

bool rgba(const UIColor::Ptr& color, CGFloat* r, CGFloat* g, CGFloat* b, CGFloat* a) {
    return color && color->getRed(r, g, b, a);
}

bool hsba(const UIColor::Ptr& color, CGFloat* h, CGFloat* s, CGFloat* b, CGFloat* a) {
    return color && color->getHue(h, s, b, a);
}

}  // namespace

// ---- Converters ----

extern "C" void LV_RGB2HSL(CGFloat* h, CGFloat* s, CGFloat* l, CGFloat r, CGFloat g, CGFloat b) {
    r = clampUnit(r), g = clampUnit(g), b = clampUnit(b);
    const CGFloat max = std::max({r, g, b}), min = std::min({r, g, b}), d = max - min;
    put(l, (max + min) / 2);
    // Greys have no hue, and hueOf would divide by zero; both values are written as 0 so that no
    // requested output stays unset.
    if (d == 0) {
        put(s, 0);
        put(h, 0);
        return;
    }
    // The divisor is the widest spread possible at this lightness. For (1, 0.5, 0.5), d is 0.5 and
    // max + min is 1.5, so saturation is 0.5 / 0.5 = 1. A nonzero d keeps both divisors above
    // zero.
    put(s, max + min < 1 ? d / (max + min) : d / (2 - max - min));
    hueOf(h, r, g, b, max, d);
}

extern "C" void LV_HSL2RGB(CGFloat* r, CGFloat* g, CGFloat* b, CGFloat h, CGFloat s, CGFloat l) {
    h = clampUnit(h), s = clampUnit(s), l = clampUnit(l);
    if (s == 0) {
        put(r, l), put(g, l), put(b, l);
        return;
    }
    // v is the largest resulting component and m, below, the smallest. Hue 0.25, saturation 1 and
    // lightness 0.5 give v = 1, m = 0, x = 1.5, sextant 1 and f = 0.5, hence (0.5, 1, 0).
    const CGFloat v = l <= 0.5 ? l * (1 + s) : l + s - l * s;
    // Black is written first, so the early return leaves valid outputs; that return also protects
    // the division by v further down.
    put(r, 0), put(g, 0), put(b, 0);
    if (v <= 0) return;
    const CGFloat m = 2 * l - v;
    // Hue 1 is the same red as hue 0. Left at 6, it would fall into the default branch with f = 0
    // and come out as magenta.
    const CGFloat x = h == 1 ? 0 : 6 * h;
    const int sextant = int(x);
    const CGFloat f = x - sextant;
    const CGFloat vsf = v * ((v - m) / v) * f;
    const CGFloat mid1 = m + vsf, mid2 = v - vsf;
    CGFloat out[3];
    switch (sextant) {
    case 0: out[0] = v, out[1] = mid1, out[2] = m; break;
    case 1: out[0] = mid2, out[1] = v, out[2] = m; break;
    case 2: out[0] = m, out[1] = v, out[2] = mid1; break;
    case 3: out[0] = m, out[1] = mid2, out[2] = v; break;
    case 4: out[0] = mid1, out[1] = m, out[2] = v; break;
    default: out[0] = v, out[1] = m, out[2] = mid2; break;
    }
    put(r, out[0]), put(g, out[1]), put(b, out[2]);
}

extern "C" void LV_RGB2HSB(CGFloat* h, CGFloat* s, CGFloat* v, CGFloat r, CGFloat g, CGFloat b) {
    r = clampUnit(r), g = clampUnit(g), b = clampUnit(b);
    const CGFloat max = std::max({r, g, b}), min = std::min({r, g, b}), d = max - min;
    put(v, max);
    if (d == 0) {
        put(s, 0);
        put(h, 0);
        return;
    }
    // d is nonzero here, so max is above zero.
    put(s, d / max);
    hueOf(h, r, g, b, max, d);
}

extern "C" void LV_HSB2RGB(CGFloat* r, CGFloat* g, CGFloat* b, CGFloat h, CGFloat s, CGFloat v) {
    h = clampUnit(h), s = clampUnit(s), v = clampUnit(v);
    if (s == 0) {
        put(r, v), put(g, v), put(b, v);
        return;
    }
    const CGFloat x = h == 1 ? 0 : 6 * h;
    const CGFloat i = std::floor(x), f = x - i;
    // p is the lowest component, q falls across the sextant and t rises. Hue 0.25, saturation 0.5
    // and value 0.8 give f = 0.5, p = 0.4 and q = t = 0.6; sextant 1 then yields (0.6, 0.8, 0.4).
    const CGFloat p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    CGFloat out[3];
    switch (int(i)) {
    case 0: out[0] = v, out[1] = t, out[2] = p; break;
    case 1: out[0] = q, out[1] = v, out[2] = p; break;
    case 2: out[0] = p, out[1] = v, out[2] = t; break;
    case 3: out[0] = p, out[1] = q, out[2] = v; break;
    case 4: out[0] = t, out[1] = p, out[2] = v; break;
    default: out[0] = v, out[1] = p, out[2] = q; break;
    }
    put(r, out[0]), put(g, out[1]), put(b, out[2]);
}

extern "C" void LV_RGB2CMYK(CGFloat* c, CGFloat* m, CGFloat* y, CGFloat* k, CGFloat r, CGFloat g, CGFloat b) {
    CGFloat cyan = 1 - clampUnit(r), magenta = 1 - clampUnit(g), yellow = 1 - clampUnit(b);
    // The ink common to all three moves into black. RGB (0.5, 0.25, 0) starts as inks 0.5, 0.75
    // and 1, so key is 0.5 and the rest become 0, 0.5 and 1.
    const CGFloat key = std::min({cyan, magenta, yellow});
    // Pure black would divide by 1 - key = 0, so it is expressed by the key alone.
    if (key == 1) {
        cyan = magenta = yellow = 0;
    } else {
        cyan = (cyan - key) / (1 - key);
        magenta = (magenta - key) / (1 - key);
        yellow = (yellow - key) / (1 - key);
    }
    put(c, cyan), put(m, magenta), put(y, yellow), put(k, key);
}

extern "C" void LV_CMYK2RGB(CGFloat* r, CGFloat* g, CGFloat* b, CGFloat c, CGFloat m, CGFloat y, CGFloat k) {
    c = clampUnit(c), m = clampUnit(m), y = clampUnit(y), k = clampUnit(k);
    put(r, (1 - c) * (1 - k));
    put(g, (1 - m) * (1 - k));
    put(b, (1 - y) * (1 - k));
}

extern "C" void LV_HSB2HSL(CGFloat* h, CGFloat* s, CGFloat* l, CGFloat hue, CGFloat saturation, CGFloat brightness) {
    const CGFloat sb = clampUnit(saturation), b = clampUnit(brightness);
    put(h, clampUnit(hue));
    // Brightness is the largest component and brightness * (1 - saturation) the smallest;
    // lightness is their mean. Saturation 0.5 at brightness 1 gives lightness 0.75, then a
    // saturation of 0.5 / 0.5 = 1.
    const CGFloat lightness = (2 - sb) * b / 2;
    put(l, lightness);
    if (lightness <= 0.5) {
        // Brightness has been cancelled out of this fraction, so black does not divide by zero.
        put(s, sb / (2 - sb));
    } else {
        // White (no saturation at full brightness) leaves nothing to divide by: it has no saturation.
        const CGFloat rest = 2 - (2 - sb) * b;
        put(s, rest > 0 ? sb * b / rest : 0);
    }
}

extern "C" void LV_HSL2HSB(CGFloat* h, CGFloat* s, CGFloat* b, CGFloat hue, CGFloat saturation, CGFloat lightness) {
    const CGFloat sl = clampUnit(saturation), l = clampUnit(lightness);
    put(h, clampUnit(hue));
    if (l <= 0.5) {
        put(b, (1 + sl) * l);
        put(s, 2 * sl / (1 + sl));
    } else {
        // Above 0.5 in this branch, so it can serve as the divisor. Saturation 1 at lightness 0.75
        // gives brightness 1 and saturation 0.5, the reverse of the example in LV_HSB2HSL.
        const CGFloat brightness = l + sl * (1 - l);
        put(b, brightness);
        put(s, 2 * sl * (1 - l) / brightness);
    }
}

extern "C" CGFloat lv_ColorComponentFrom(const std::string& text, NSUInteger start, NSUInteger length) {
    std::string piece = NSString::substringWithRange(text, NSMakeRange(start, length));
    // A single digit stands for itself twice: "A" becomes "AA", 170 / 255 or about 0.667.
    if (length != 2) piece += piece;
    return readHex(piece.data(), piece.size()) / 255.0;
}

namespace LVColor {

UIColor::Ptr lv_colorWithHexString(const std::string& hexString) {
    // Most texts are short ASCII: trim and read them in place. Others take the platform's white space
    // and upper-casing, and are counted in UTF-16 units.
    const bool ascii = std::none_of(hexString.begin(), hexString.end(), [](char c) { return (unsigned char)c >= 0x80; });
    if (ascii) {
        size_t begin = 0, end = hexString.size();
        while (begin < end && isASCIISpace(hexString[begin])) ++begin;
        while (end > begin && isASCIISpace(hexString[end - 1])) --end;
        return colorFromTrimmed(hexString.data() + begin, end - begin);
    }
    auto trimmed = NSString::stringByTrimmingCharactersInSet(hexString, NSCharacterSet::whitespaceAndNewlineCharacterSet());
    // Length is judged in units, not bytes: "ffé" takes four bytes but three units, so it is read
    // as a three-digit colour whose blue is 0.
    auto units = NSString::utf16(NSString::uppercaseString(trimmed));
    return colorFromTrimmed(units.data(), units.size());
}

UIColor::Ptr lv_colorWithHex(uint32_t hex) { return lv_colorWithHex(hex, 1); }

// Bits above the low 24 are ignored, and 0x336699 gives 0.2, 0.4 and 0.6. The division is in
// double here but in float in lv_colorWithRGB, so the same value can differ slightly between the
// two.
UIColor::Ptr lv_colorWithHex(uint32_t hex, CGFloat alpha) {
    return UIColor::colorWithRed(((hex >> 16) & 0xFF) / 255.0, ((hex >> 8) & 0xFF) / 255.0, (hex & 0xFF) / 255.0, alpha);
}

UIColor::Ptr lv_colorWithRGB(uint32_t rgbValue) { return lv_colorWithRGB(rgbValue, 1); }

// Red sits in the top byte, so all eight digits are needed: 0x336699 alone reads as red 0, green
// 0.2, blue 0.4 and alpha 0.6.
UIColor::Ptr lv_colorWithRGBA(uint32_t rgbaValue) {
    return UIColor::colorWithRed(((rgbaValue >> 24) & 0xFF) / 255.0f, ((rgbaValue >> 16) & 0xFF) / 255.0f,
                                 ((rgbaValue >> 8) & 0xFF) / 255.0f, (rgbaValue & 0xFF) / 255.0f);
}

UIColor::Ptr lv_colorWithRGB(uint32_t rgbValue, CGFloat alpha) {
    return UIColor::colorWithRed(((rgbValue >> 16) & 0xFF) / 255.0f, ((rgbValue >> 8) & 0xFF) / 255.0f,
                                 (rgbValue & 0xFF) / 255.0f, alpha);
}

// Red, green and blue are on a 0...255 scale, while alpha stays on 0...1.
UIColor::Ptr lv_colorWithWholeRed(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha) {
    return UIColor::colorWithRed(red / 255, green / 255, blue / 255, alpha);
}

UIColor::Ptr lv_colorWithWholeRed(CGFloat red, CGFloat green, CGFloat blue) {
    return lv_colorWithWholeRed(red, green, blue, 1);
}

// Hue is a fraction of the circle, not degrees: 180 would be clamped to 1, which is red.
UIColor::Ptr lv_colorWithHue(CGFloat hue, CGFloat saturation, CGFloat lightness, CGFloat alpha) {
    CGFloat r, g, b;
    LV_HSL2RGB(&r, &g, &b, hue, saturation, lightness);
    return UIColor::colorWithRed(r, g, b, alpha);
}

UIColor::Ptr lv_colorWithCyan(CGFloat cyan, CGFloat magenta, CGFloat yellow, CGFloat black, CGFloat alpha) {
    CGFloat r, g, b;
    LV_CMYK2RGB(&r, &g, &b, cyan, magenta, yellow, black);
    return UIColor::colorWithRed(r, g, b, alpha);
}

UIColor::Ptr lv_randomColor() {
    // One generator per thread, seeded on that thread's first call, needs no lock.
    thread_local std::mt19937 generator{std::random_device{}()};
    auto component = [] { return CGFloat(generator() % 255) / 255; };
    CGFloat r = component(), g = component(), b = component();
    return UIColor::colorWithRed(r, g, b, 1);
}

UIColor::Ptr lv_gradientFromColor(const UIColor::Ptr& color1, const UIColor::Ptr& color2, int height) {
    if (!color1 || !color2 || height < 1) return nullptr;
    const CGSize size{1, CGFloat(height)};
    // One point of width suffices because a pattern colour tiles. It tiles vertically too, so an
    // area taller than height shows the gradient again. Scale 0 takes the screen's scale, and the
    // non-opaque context keeps translucent colours.
    UIGraphicsBeginImageContextWithOptions(size, false, 0);
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (context) {
        auto gradient = CGGradientCreateWithColors(CGColorSpaceCreateDeviceRGB(), {color1->CGColor(), color2->CGColor()},
                                                   nullptr);
        CGContextDrawLinearGradient(context, gradient, CGPointMake(0, 0), CGPointMake(0, size.height), 0);
    }
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return UIColor::colorWithPatternImage(image);
}

CGFloat lv_red(const UIColor::Ptr& color) {
    CGFloat r = 0;
    return rgba(color, &r, nullptr, nullptr, nullptr) ? r : 0;
}

CGFloat lv_green(const UIColor::Ptr& color) {
    CGFloat g = 0;
    return rgba(color, nullptr, &g, nullptr, nullptr) ? g : 0;
}

CGFloat lv_blue(const UIColor::Ptr& color) {
    CGFloat b = 0;
    return rgba(color, nullptr, nullptr, &b, nullptr) ? b : 0;
}

// Read from the CGColor rather than through rgba, so it does not depend on the colour being
// convertible to RGB.
CGFloat lv_alpha(const UIColor::Ptr& color) { return color ? CGColorGetAlpha(color->CGColor()) : 0; }

CGFloat lv_hue(const UIColor::Ptr& color) {
    CGFloat h = 0;
    return hsba(color, &h, nullptr, nullptr, nullptr) ? h : 0;
}

CGFloat lv_saturation(const UIColor::Ptr& color) {
    CGFloat s = 0;
    return hsba(color, nullptr, &s, nullptr, nullptr) ? s : 0;
}

CGFloat lv_brightness(const UIColor::Ptr& color) {
    CGFloat b = 0;
    return hsba(color, nullptr, nullptr, &b, nullptr) ? b : 0;
}

uint32_t lv_rgbValue(const UIColor::Ptr& color) {
    CGFloat r = 0, g = 0, b = 0;
    rgba(color, &r, &g, &b, nullptr);
    // Components are truncated, not rounded: 0.5 * 255 = 127.5 packs as 127. A nil colour leaves
    // the zeros above and packs as 0.
    return uint32_t(r * 255) << 16 | uint32_t(g * 255) << 8 | uint32_t(b * 255);
}

uint32_t lv_rgbaValue(const UIColor::Ptr& color) {
    CGFloat r = 0, g = 0, b = 0, a = 0;
    rgba(color, &r, &g, &b, &a);
    return uint32_t(r * 255) << 24 | uint32_t(g * 255) << 16 | uint32_t(b * 255) << 8 | uint32_t(a * 255);
}

std::vector<CGFloat> lv_componentArray(const UIColor::Ptr& color) {
    if (!color) return {};
    auto c = CGColorGetComponents(color->CGColor());
    // Two components mean grey and alpha; the grey is repeated so callers can count on RGBA order.
    // Other counts, such as the five of CMYK with alpha, give an empty array.
    if (c.size() == 2) return {c[0], c[0], c[0], c[1]};
    if (c.size() == 4) return c;
    return {};
}

UIColor::Ptr lv_invertedColor(const UIColor::Ptr& color) {
    auto c = lv_componentArray(color);
    // An empty array means the colour has no usable components, hence nil. Alpha is carried over
    // without inversion.
    if (c.size() != 4) return nullptr;
    return UIColor::colorWithRed(1 - c[0], 1 - c[1], 1 - c[2], c[3]);
}

namespace {
// Multiplies rather than adds, so black stays black when lightened. An amount of 0.2 in
// lv_lightenColor takes saturation and brightness from 0.5 and 0.5 to 0.4 and 0.6.
UIColor::Ptr scaledHSB(const UIColor::Ptr& color, CGFloat saturationFactor, CGFloat brightnessFactor) {
    CGFloat h, s, b, a;
    if (!hsba(color, &h, &s, &b, &a)) return color;
    return UIColor::colorWithHue(h, s * saturationFactor, b * brightnessFactor, a);
}
}  // namespace

UIColor::Ptr lv_colorForTranslucency(const UIColor::Ptr& color) { return scaledHSB(color, 1.158, 0.95); }
UIColor::Ptr lv_lightenColor(const UIColor::Ptr& color, CGFloat amount) { return scaledHSB(color, 1 - amount, 1 + amount); }
UIColor::Ptr lv_darkenColor(const UIColor::Ptr& color, CGFloat amount) { return scaledHSB(color, 1 + amount, 1 - amount); }

UIColor::Ptr lv_colorByChangeHue(const UIColor::Ptr& color, CGFloat hueDelta, CGFloat saturationDelta,
                                 CGFloat brightnessDelta, CGFloat alphaDelta) {
    CGFloat h, s, b, a;
    if (!hsba(color, &h, &s, &b, &a)) return color;
    h += hueDelta;
    // Hue is circular and wraps, while the other components are clamped: 0.9 + 0.3 = 1.2 becomes
    // 0.2, and 0.1 - 0.4 = -0.3 becomes 0.7.
    h -= std::trunc(h);
    if (h < 0) h += 1;
    return UIColor::colorWithHue(h, clampUnit(s + saturationDelta), clampUnit(b + brightnessDelta),
                                 clampUnit(a + alphaDelta));
}

UIColor::Ptr lv_colorByAddColor(const UIColor::Ptr& color, const UIColor::Ptr& add, CGBlendMode blendMode) {
    if (!color || !add) return nullptr;
    uint8_t pixel[4] = {0, 0, 0, 0};
    // Alpha last with big-endian order puts red, green, blue and alpha at pixel[0] to pixel[3]
    // whatever the host's byte order.
    auto context = CGBitmapContextCreate(pixel, 1, 1, 8, 4, CGColorSpaceCreateDeviceRGB(),
                                         kCGImageAlphaPremultipliedLast | kCGBitmapByteOrder32Big);
    if (!context) return nullptr;
    const CGRect rect = CGRectMake(0, 0, 1, 1);
    CGContextSetFillColorWithColor(context.get(), color->CGColor());
    CGContextFillRect(context.get(), rect);
    // Set after the first fill, so the base colour is laid down normally and only the added colour
    // is blended.
    CGContextSetBlendMode(context.get(), blendMode);
    CGContextSetFillColorWithColor(context.get(), add->CGColor());
    CGContextFillRect(context.get(), rect);
    // The context draws into pixel, so it is released before the bytes are read.
    context.reset();
    return UIColor::colorWithRed(pixel[0] / 255.0f, pixel[1] / 255.0f, pixel[2] / 255.0f, pixel[3] / 255.0f);
}

bool lv_getHue(const UIColor::Ptr& color, CGFloat* hue, CGFloat* saturation, CGFloat* lightness, CGFloat* alpha) {
    CGFloat r, g, b, a;
    // On failure none of the outputs are written, so callers must check the result before using
    // them.
    if (!rgba(color, &r, &g, &b, &a)) return false;
    LV_RGB2HSL(hue, saturation, lightness, r, g, b);
    put(alpha, a);
    return true;
}

bool lv_getCyan(const UIColor::Ptr& color, CGFloat* cyan, CGFloat* magenta, CGFloat* yellow, CGFloat* black,
                CGFloat* alpha) {
    CGFloat r, g, b, a;
    if (!rgba(color, &r, &g, &b, &a)) return false;
    LV_RGB2CMYK(cyan, magenta, yellow, black, r, g, b);
    put(alpha, a);
    return true;
}

std::string lv_hexString(const UIColor::Ptr& color) { return lv_hexStringWithAlpha(color, false); }
std::string lv_hexStringWithAlpha(const UIColor::Ptr& color) { return lv_hexStringWithAlpha(color, true); }

std::string lv_hexStringWithAlpha(const UIColor::Ptr& color, bool withAlpha) {
    if (!color) return {};
    const ::CGColor cg = color->CGColor();
    auto c = CGColorGetComponents(cg);
    CGFloat r, g, b;
    if (c.size() == 4) r = c[0], g = c[1], b = c[2];
    else if (c.size() == 2) r = g = b = c[0];
    else return {};
    // Components outside 0...1 (extended colours) are written as the nearest bound, so the text
    // always has its six (or eight) digits.
    auto byte = [](CGFloat v) { return unsigned(clampUnit(v) * 255); };
    char text[16];
    std::snprintf(text, sizeof text, "%02x%02x%02x", byte(r), byte(g), byte(b));
    std::string hex = text;
    if (withAlpha) {
        std::snprintf(text, sizeof text, "%02lx", (unsigned long)(clampUnit(CGColorGetAlpha(cg)) * 255 + 0.5));
        hex += text;
    }
    return hex;
}

CGColorSpaceModel lv_colorSpaceModel(const UIColor::Ptr& color) {
    if (!color) return CGColorSpaceModelUnknown;
    return CGColorSpaceGetModel(CGColorGetColorSpace(color->CGColor()));
}

std::string lv_colorSpaceString(const UIColor::Ptr& color) {
    switch (lv_colorSpaceModel(color)) {
    case CGColorSpaceModelUnknown: return "kCGColorSpaceModelUnknown";
    case CGColorSpaceModelMonochrome: return "kCGColorSpaceModelMonochrome";
    case CGColorSpaceModelRGB: return "kCGColorSpaceModelRGB";
    case CGColorSpaceModelCMYK: return "kCGColorSpaceModelCMYK";
    case CGColorSpaceModelLab: return "kCGColorSpaceModelLab";
    case CGColorSpaceModelDeviceN: return "kCGColorSpaceModelDeviceN";
    case CGColorSpaceModelIndexed: return "kCGColorSpaceModelIndexed";
    case CGColorSpaceModelPattern: return "kCGColorSpaceModelPattern";
    }
    // Reached only by a value outside the listed models; a nil colour is already reported as
    // unknown.
    return "ColorSpaceInvalid";
}

}  // namespace LVColor
