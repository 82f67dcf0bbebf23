#include "UIKit/UIColor.h"

#include <cstdio>

UIColor::Ptr UIColor::colorWithCGColor(const ::CGColor& color) {
    auto ui = NSAlloc<UIColor>();
    ui->initWithCGColor(color);
    return ui;
}

UIColor::Ptr UIColor::colorWithRed(CGFloat r, CGFloat g, CGFloat b, CGFloat a) {
    return colorWithCGColor(::CGColor::rgb(r, g, b, a));
}

UIColor::Ptr UIColor::colorWithWhite(CGFloat w, CGFloat a) { return colorWithCGColor(::CGColor::white(w, a)); }

// The platform's named colours.
UIColor::Ptr UIColor::blackColor() { return colorWithWhite(0, 1); }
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

UIColor::Ptr UIColor::colorWithAlphaComponent(CGFloat alpha) const { return colorWithCGColor(CGColor().withAlpha(alpha)); }

bool UIColor::getRed(CGFloat* r, CGFloat* g, CGFloat* b, CGFloat* a) const {
    auto c = CGColor();
    if (c.pattern) return false;
    if (r) *r = c.red;
    if (g) *g = c.green;
    if (b) *b = c.blue;
    if (a) *a = c.alpha;
    return true;
}

bool UIColor::getWhite(CGFloat* w, CGFloat* a) const {
    auto c = CGColor();
    if (c.model != CGColorSpaceModelMonochrome) return false;
    if (w) *w = c.red;
    if (a) *a = c.alpha;
    return true;
}

bool UIColor::isEqual(const std::shared_ptr<const NSObject>& other) const {
    auto color = std::dynamic_pointer_cast<const UIColor>(other);
    return color && color->CGColor() == CGColor();
}

std::string UIColor::description() const {
    auto c = CGColor();
    char text[96];
    std::snprintf(text, sizeof text, "UIExtendedSRGBColorSpace %g %g %g %g", c.red, c.green, c.blue, c.alpha);
    return text;
}
