/*
 * Makes colours from components, images or provider functions and answers queries about them. A
 * colour works from a fixed core colour or, if it has one, from a provider; the factories end in
 * colorWithCGColor or colorWithDynamicProvider. Component queries, fills and strokes go through
 * CGColor(), which runs the provider against the current traits, so their results for a dynamic
 * colour can change between calls. isEqual and description look at the stored state and resolve
 * nothing.
 */
#include "UIKit/UIColor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "UIKit/UIGraphics.h"
#include "UIKit/UIImage.h"
#include "UIKit/UITraitCollection.h"

namespace {
// NaN and both infinities become 0, so +infinity gives 0 and not 1. The test is needed because
// std::clamp would let NaN through.
CGFloat unit(CGFloat v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0; }

// The platform's light and dark pair, components 0...255.
UIColor::Ptr pair(int lr, int lg, int lb, CGFloat la, int dr, int dg, int db, CGFloat da) {
    // Both variants are made once, here, and captured, so a resolution only picks one of two
    // pointers and allocates no colour.
    auto light = UIColor::colorWithRed(lr / 255.0, lg / 255.0, lb / 255.0, la);
    auto dark = UIColor::colorWithRed(dr / 255.0, dg / 255.0, db / 255.0, da);
    return UIColor::colorWithDynamicProvider([light, dark](UITraitCollection& traits) {
        return traits.userInterfaceStyle() == UIUserInterfaceStyleDark ? dark : light;
    });
}
}  // namespace

UIColor::Ptr UIColor::colorWithCGColor(const ::CGColor& color) {
    auto ui = NSAlloc<UIColor>();
    ui->initWithCGColor(color);
    return ui;
}

UIColor::Ptr UIColor::colorWithRed(CGFloat r, CGFloat g, CGFloat b, CGFloat a) {
    return colorWithCGColor(::CGColor::rgb(r, g, b, a));
}

UIColor::Ptr UIColor::colorWithWhite(CGFloat w, CGFloat a) { return colorWithCGColor(::CGColor::white(w, a)); }

UIColor::Ptr UIColor::colorWithHue(CGFloat h, CGFloat s, CGFloat v, CGFloat a) {
    // Values out of range are clamped, not wrapped: hue 1.25 becomes 1, which then counts as 0.
    h = unit(h), s = unit(s), v = unit(v);
    // Without saturation p, q and t all equal v, so the sector would make no difference.
    if (s == 0) return colorWithRed(v, v, v, a);
    // x is the hue in sixths of the circle, i the sector and f the position within it. Hue 1 is
    // folded to 0 so that i stays in 0...5. With h = 0.25 and s = v = 1: x = 1.5, i = 1, f = 0.5,
    // p = 0 and q = 0.5, which gives (0.5, 1, 0).
    CGFloat x = h >= 1 ? 0 : h * 6;
    int i = int(std::floor(x));
    CGFloat f = x - i, p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (i) {
    case 0: return colorWithRed(v, t, p, a);
    case 1: return colorWithRed(q, v, p, a);
    case 2: return colorWithRed(p, v, t, a);
    case 3: return colorWithRed(p, q, v, a);
    case 4: return colorWithRed(t, p, v, a);
    default: return colorWithRed(v, p, q, a);
    }
}

UIColor::Ptr UIColor::colorWithDisplayP3Red(CGFloat r, CGFloat g, CGFloat b, CGFloat a) {
    // Both spaces share the sRGB transfer curve; convert in linear light.
    auto linear = [](CGFloat c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    // unit brings colours outside sRGB back to its edge: pure P3 red comes out of the matrix as
    // 1.2249, -0.042, -0.0197 and ends as (1, 0, 0). Negative values take the linear branch, so
    // pow is not given a negative base.
    auto encode = [](CGFloat c) { return unit(c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055); };
    CGFloat lr = linear(unit(r)), lg = linear(unit(g)), lb = linear(unit(b));
    // Each row sums to about 1 (1.0002, 0.9999 and 0.9996), so a grey stays grey to within
    // rounding.
    CGFloat sr = 1.2249 * lr - 0.2247 * lg + 0.0000 * lb;
    CGFloat sg = -0.0420 * lr + 1.0419 * lg + 0.0000 * lb;
    CGFloat sb = -0.0197 * lr - 0.0786 * lg + 1.0979 * lb;
    return colorWithRed(encode(sr), encode(sg), encode(sb), a);
}

UIColor::Ptr UIColor::colorWithPatternImage(const std::shared_ptr<UIImage>& image) {
    // An image object that holds no core image gives nullptr too, so callers have to check the
    // result.
    if (!image || !image->CGImage()) return nullptr;
    return colorWithCGColor(::CGColor::patternOf(image->CGImage(), image->scale()));
}

// An empty function makes a fixed colour with the core colour's default value, because being
// dynamic means only that _provider holds something.
UIColor::Ptr UIColor::colorWithDynamicProvider(DynamicProvider provider) {
    auto ui = NSAlloc<UIColor>();
    ui->initWithDynamicProvider(std::move(provider));
    return ui;
}

// The platform's named colours.
UIColor::Ptr UIColor::blackColor() { return colorWithWhite(0, 1); }
// These plain colours are built anew on each call, so two calls give different pointers; compare
// them with isEqual, not by pointer.
UIColor::Ptr UIColor::darkGrayColor() { return colorWithWhite(1.0 / 3, 1); }
UIColor::Ptr UIColor::lightGrayColor() { return colorWithWhite(2.0 / 3, 1); }
UIColor::Ptr UIColor::whiteColor() { return colorWithWhite(1, 1); }
UIColor::Ptr UIColor::grayColor() { return colorWithWhite(0.5, 1); }
UIColor::Ptr UIColor::redColor() { return colorWithRed(1, 0, 0, 1); }
UIColor::Ptr UIColor::greenColor() { return colorWithRed(0, 1, 0, 1); }
UIColor::Ptr UIColor::blueColor() { return colorWithRed(0, 0, 1, 1); }
UIColor::Ptr UIColor::cyanColor() { return colorWithRed(0, 1, 1, 1); }
UIColor::Ptr UIColor::yellowColor() { return colorWithRed(1, 1, 0, 1); }
UIColor::Ptr UIColor::magentaColor() { return colorWithRed(1, 0, 1, 1); }
UIColor::Ptr UIColor::orangeColor() { return colorWithRed(1, 0.5, 0, 1); }
UIColor::Ptr UIColor::purpleColor() { return colorWithRed(0.5, 0, 0.5, 1); }
UIColor::Ptr UIColor::brownColor() { return colorWithRed(0.6, 0.4, 0.2, 1); }
UIColor::Ptr UIColor::clearColor() { return colorWithWhite(0, 0); }
UIColor::Ptr UIColor::lightTextColor() { return colorWithWhite(1, 0.6); }
UIColor::Ptr UIColor::darkTextColor() { return colorWithWhite(0, 1); }

// The semantic colours, made once each.
#define NIMBRAVA_SYSTEM_COLOR(name, ...)            \
    UIColor::Ptr UIColor::name() {                  \
        static const UIColor::Ptr color = pair(__VA_ARGS__); \
        return color;                               \
    }
// Arguments are red, green and blue in 0...255 and alpha in 0...1, first for light and then for
// dark. The static local is initialised once, even with several threads calling, and every later
// call returns the same pointer. isEqual depends on that, as it compares dynamic colours by
// identity.
NIMBRAVA_SYSTEM_COLOR(systemBackgroundColor, 255, 255, 255, 1, 0, 0, 0, 1)
NIMBRAVA_SYSTEM_COLOR(secondarySystemBackgroundColor, 242, 242, 247, 1, 28, 28, 30, 1)
NIMBRAVA_SYSTEM_COLOR(tertiarySystemBackgroundColor, 255, 255, 255, 1, 44, 44, 46, 1)
NIMBRAVA_SYSTEM_COLOR(systemGroupedBackgroundColor, 242, 242, 247, 1, 0, 0, 0, 1)
NIMBRAVA_SYSTEM_COLOR(secondarySystemGroupedBackgroundColor, 255, 255, 255, 1, 28, 28, 30, 1)
NIMBRAVA_SYSTEM_COLOR(tertiarySystemGroupedBackgroundColor, 242, 242, 247, 1, 44, 44, 46, 1)
NIMBRAVA_SYSTEM_COLOR(labelColor, 0, 0, 0, 1, 255, 255, 255, 1)
NIMBRAVA_SYSTEM_COLOR(secondaryLabelColor, 60, 60, 67, 0.6, 235, 235, 245, 0.6)
NIMBRAVA_SYSTEM_COLOR(tertiaryLabelColor, 60, 60, 67, 0.3, 235, 235, 245, 0.3)
NIMBRAVA_SYSTEM_COLOR(quaternaryLabelColor, 60, 60, 67, 0.18, 235, 235, 245, 0.16)
NIMBRAVA_SYSTEM_COLOR(placeholderTextColor, 60, 60, 67, 0.3, 235, 235, 245, 0.3)
NIMBRAVA_SYSTEM_COLOR(linkColor, 0, 122, 255, 1, 9, 132, 255, 1)
NIMBRAVA_SYSTEM_COLOR(separatorColor, 60, 60, 67, 0.29, 84, 84, 88, 0.6)
NIMBRAVA_SYSTEM_COLOR(opaqueSeparatorColor, 198, 198, 200, 1, 56, 56, 58, 1)
NIMBRAVA_SYSTEM_COLOR(systemFillColor, 120, 120, 128, 0.2, 120, 120, 128, 0.36)
NIMBRAVA_SYSTEM_COLOR(secondarySystemFillColor, 120, 120, 128, 0.16, 120, 120, 128, 0.32)
NIMBRAVA_SYSTEM_COLOR(tertiarySystemFillColor, 118, 118, 128, 0.12, 118, 118, 128, 0.24)
NIMBRAVA_SYSTEM_COLOR(quaternarySystemFillColor, 116, 116, 128, 0.08, 118, 118, 128, 0.18)
NIMBRAVA_SYSTEM_COLOR(systemGrayColor, 142, 142, 147, 1, 142, 142, 147, 1)
NIMBRAVA_SYSTEM_COLOR(systemGray2Color, 174, 174, 178, 1, 99, 99, 102, 1)
NIMBRAVA_SYSTEM_COLOR(systemGray3Color, 199, 199, 204, 1, 72, 72, 74, 1)
NIMBRAVA_SYSTEM_COLOR(systemGray4Color, 209, 209, 214, 1, 58, 58, 60, 1)
NIMBRAVA_SYSTEM_COLOR(systemGray5Color, 229, 229, 234, 1, 44, 44, 46, 1)
NIMBRAVA_SYSTEM_COLOR(systemGray6Color, 242, 242, 247, 1, 28, 28, 30, 1)
NIMBRAVA_SYSTEM_COLOR(systemRedColor, 255, 59, 48, 1, 255, 69, 58, 1)
NIMBRAVA_SYSTEM_COLOR(systemGreenColor, 52, 199, 89, 1, 48, 209, 88, 1)
NIMBRAVA_SYSTEM_COLOR(systemBlueColor, 0, 122, 255, 1, 10, 132, 255, 1)
NIMBRAVA_SYSTEM_COLOR(systemOrangeColor, 255, 149, 0, 1, 255, 159, 10, 1)
NIMBRAVA_SYSTEM_COLOR(systemYellowColor, 255, 204, 0, 1, 255, 214, 10, 1)
NIMBRAVA_SYSTEM_COLOR(systemPinkColor, 255, 45, 85, 1, 255, 55, 95, 1)
NIMBRAVA_SYSTEM_COLOR(systemPurpleColor, 175, 82, 222, 1, 191, 90, 242, 1)
NIMBRAVA_SYSTEM_COLOR(systemTealColor, 90, 200, 250, 1, 100, 210, 255, 1)
NIMBRAVA_SYSTEM_COLOR(systemIndigoColor, 88, 86, 214, 1, 94, 92, 230, 1)
#undef NIMBRAVA_SYSTEM_COLOR

UIColor::Ptr UIColor::groupTableViewBackgroundColor() { return systemGroupedBackgroundColor(); }

::CGColor UIColor::CGColor() const {
    if (!_provider) return _color;
    return resolvedCGColor(*UITraitCollection::currentTraitCollection(), 0);
}

::CGColor UIColor::resolvedCGColor(UITraitCollection& traits, int depth) const {
    // A fixed colour ends the recursion. It answers through the virtual CGColor() and not _color,
    // so that a subclass's own colour is respected.
    if (!_provider) return CGColor();
    // A provider may answer another dynamic colour; resolving stops after a few steps.
    auto resolved = _provider(traits);
    // Depth counts from 0, so the ninth provider in a chain runs at depth 8 and has to answer a
    // fixed colour; another dynamic one gives clear. The limit also stops a provider that answers
    // its own colour, which would recurse without end. A nullptr answer gives clear at any depth.
    if (!resolved || (resolved->isDynamic() && depth >= 8)) return ::CGColor::clear();
    return resolved->resolvedCGColor(traits, depth + 1);
}

UIColor::Ptr UIColor::resolvedColorWithTraitCollection(const std::shared_ptr<UITraitCollection>& traits) const {
    // shared_from_this() needs the colour to be owned by a shared_ptr, as those from the class
    // operations are. The const is cast away only because Ptr points to a non-const colour.
    auto me = std::const_pointer_cast<UIColor>(std::static_pointer_cast<const UIColor>(shared_from_this()));
    if (!_provider) return me;
    // nullptr traits mean the current trait collection, as in CGColor().
    auto t = traits ? traits : UITraitCollection::currentTraitCollection();
    auto resolved = _provider(*t);
    return resolved ? resolved : clearColor();
}

UIColor::Ptr UIColor::colorWithAlphaComponent(CGFloat alpha) const {
    if (_provider) {
        // The new provider shares ownership of the original, which therefore lives as long as the
        // derived colour. It resolves base from depth 0 and answers a fixed colour, so wrapping a
        // colour takes no steps from base's own chain.
        auto base = std::static_pointer_cast<const UIColor>(shared_from_this());
        return colorWithDynamicProvider([base, alpha](UITraitCollection& traits) {
            return colorWithCGColor(base->resolvedCGColor(traits, 0).withAlpha(alpha));
        });
    }
    return colorWithCGColor(_color.withAlpha(alpha));
}

bool UIColor::getRed(CGFloat* r, CGFloat* g, CGFloat* b, CGFloat* a) const {
    auto c = CGColor();
    // On false the outputs are left untouched; on true a nullptr argument just skips that
    // component.
    if (c.pattern) return false;
    if (r) *r = c.red;
    if (g) *g = c.green;
    if (b) *b = c.blue;
    if (a) *a = c.alpha;
    return true;
}

bool UIColor::getWhite(CGFloat* w, CGFloat* a) const {
    auto c = CGColor();
    // Decided by the colour model, not the values: a colour of another model fails even if its
    // red, green and blue are equal.
    if (c.model != CGColorSpaceModelMonochrome) return false;
    // A monochrome colour keeps its grey level in red; description() reads it from there as well.
    if (w) *w = c.red;
    if (a) *a = c.alpha;
    return true;
}

bool UIColor::getHue(CGFloat* hue, CGFloat* saturation, CGFloat* brightness, CGFloat* alpha) const {
    auto c = CGColor();
    if (c.pattern) return false;
    CGFloat r = unit(c.red), g = unit(c.green), b = unit(c.blue);
    CGFloat max = std::max({r, g, b}), min = std::min({r, g, b}), d = max - min;
    // Black has max 0 and would divide by zero, so its saturation is set to 0.
    CGFloat h = 0, s = max > 0 ? d / max : 0;
    // h is first counted in sixths of the circle from the largest component: red at 0, green at 2,
    // blue at 4. A grey has d = 0 and keeps hue 0. For (1, 0, 0.5), d = 1 and h = -0.5, which
    // divided by 6 is -0.083 and wraps to 0.917.
    if (d > 0) {
        if (r == max) h = (g - b) / d;
        else if (g == max) h = 2 + (b - r) / d;
        else h = 4 + (r - g) / d;
        h /= 6;
        if (h < 0) h += 1;
    }
    if (hue) *hue = h;
    if (saturation) *saturation = s;
    if (brightness) *brightness = max;
    if (alpha) *alpha = c.alpha;
    return true;
}

void UIColor::set() const {
    setFill();
    setStroke();
}
// The context receives the colour as resolved at this moment, so a dynamic colour must be set
// again after the traits change.
void UIColor::setFill() const { CGContextSetFillColorWithColor(UIGraphicsGetCurrentContext(), CGColor()); }
void UIColor::setStroke() const { CGContextSetStrokeColorWithColor(UIGraphicsGetCurrentContext(), CGColor()); }

bool UIColor::isEqual(const std::shared_ptr<const NSObject>& other) const {
    if (other.get() == this) return true;  // most comparisons are of one shared object with itself
    auto color = std::dynamic_pointer_cast<const UIColor>(other);
    if (!color) return false;
    // Functions can't be compared, so a dynamic colour equals only itself.
    if (_provider || color->_provider) return color.get() == this;
    return color->_color == _color;
}

std::string UIColor::description() const {
    char text[96];
    if (_provider) {
        std::snprintf(text, sizeof text, "<UIDynamicProviderColor: %p>", static_cast<const void*>(this));
        return text;
    }
    auto c = _color;
    if (c.pattern) return "UIPatternColor";
    // %g drops trailing zeros: a monochrome 0.5 with full alpha reads "UIExtendedGrayColorSpace
    // 0.5 1".
    if (c.model == CGColorSpaceModelMonochrome) std::snprintf(text, sizeof text, "UIExtendedGrayColorSpace %g %g", c.red, c.alpha);
    else std::snprintf(text, sizeof text, "UIExtendedSRGBColorSpace %g %g %g %g", c.red, c.green, c.blue, c.alpha);
    return text;
}
