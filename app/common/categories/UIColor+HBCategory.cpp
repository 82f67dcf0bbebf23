/*
 * Supplies theme colours with a light and a dark value, shortcuts for 8-bit and hex colours, and a
 * gradient usable as a colour. The theme getters make both values and pass them to
 * tab_getColorWithLightColor, which wraps them in a provider or, on systems before 13, returns the
 * light one. No colour is cached here; the random generator is the one state kept between calls.
 */
#include "common/categories/UIColor+HBCategory.h"

#include <random>

#include "Foundation/NSProcessInfo.h"
#include "CoreGraphics/CGColorSpace.h"
#include "CoreGraphics/CGContext.h"
#include "CoreGraphics/CGGradient.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UITraitCollection.h"

namespace HBCategory {

namespace {

bool dynamicColoursExist() { return NSProcessInfo::systemVersionAtLeast("13.0"); }

}  // namespace

std::shared_ptr<UIColor> tab_getColorWithLightColor(const std::shared_ptr<UIColor>& lightColor,
                                                    const std::shared_ptr<UIColor>& darkColor) {
    if (!dynamicColoursExist()) return lightColor;
    // The choice is made when the colour is resolved, not now, so a colour fetched once follows a
    // later change of style.
    return UIColor::colorWithDynamicProvider([lightColor, darkColor](UITraitCollection& traits) {
        return traits.userInterfaceStyle() == UIUserInterfaceStyleDark ? darkColor : lightColor;
    });
}

// A snapshot of the current traits: code that chooses by it has to ask again after a style change.
// Missing traits count as light.
bool isStyleDark() {
    if (!dynamicColoursExist()) return false;
    auto traits = UITraitCollection::currentTraitCollection();
    return traits && traits->userInterfaceStyle() == UIUserInterfaceStyleDark;
}

std::shared_ptr<UIColor> themeTitleColor() { return tab_getColorWithLightColor(colorWithHex(0x333333), colorWithHex(0xF2F2F2)); }
std::shared_ptr<UIColor> subheadTitleColor() { return tab_getColorWithLightColor(colorWithHex(0x888888), colorWithHex(0x98989D)); }
std::shared_ptr<UIColor> secondBackgroundColor() { return tab_getColorWithLightColor(colorWithHex(0xFFFFFF), colorWithHex(0x121212)); }
std::shared_ptr<UIColor> listBackgroundColor() { return tab_getColorWithLightColor(colorWithHex(0xF5F5F5), colorWithHex(0x121212)); }
std::shared_ptr<UIColor> lineColor() { return tab_getColorWithLightColor(colorWithHex(0xEDEDEE), colorWithHex(0x3C3C3C)); }

std::shared_ptr<UIColor> tab_normalDynamicBackgroundColor() {
    // This test can't be left to tab_getColorWithLightColor: its arguments are evaluated before it
    // runs, and systemBackgroundColor exists from iOS 13 on only. The card colour below needs its
    // test for the same reason.
    if (!dynamicColoursExist()) return UIColor::whiteColor();
    return tab_getColorWithLightColor(UIColor::whiteColor(), UIColor::systemBackgroundColor());
}

std::shared_ptr<UIColor> tab_cardDynamicBackgroundColor() {
    if (!dynamicColoursExist()) return UIColor::whiteColor();
    return tab_getColorWithLightColor(UIColor::whiteColor(), UIColor::secondarySystemBackgroundColor());
}

std::shared_ptr<UIColor> randomColor() {
    // Seeded at the first call and shared by later ones without a lock, so calls belong on one
    // thread.
    static std::mt19937 generator{std::random_device{}()};
    // The distribution is over int because the standard doesn't allow uint8_t there; the values
    // fit the casts below.
    std::uniform_int_distribution<int> byte(0, 255);
    return colorWithRed(uint8_t(byte(generator)), uint8_t(byte(generator)), uint8_t(byte(generator)), 1);
}

// The channels run from 0 to 255, but alpha is passed on unscaled and runs from 0 to 1.
std::shared_ptr<UIColor> colorWithRed(uint8_t red, uint8_t green, uint8_t blue, double a) {
    return UIColor::colorWithRed(red / 255.0, green / 255.0, blue / 255.0, a);
}

std::shared_ptr<UIColor> colorWithHex(uint32_t hex) { return colorWithHex(hex, 1); }

std::shared_ptr<UIColor> colorWithHex(uint32_t hex, double alpha) {
    // Each cast keeps the low 8 bits: 0x98989D gives 0x98, 0x98 and 0x9D. Bits above the lowest 24
    // are dropped, so a top byte has no effect on alpha.
    return colorWithRed(uint8_t(hex >> 16), uint8_t(hex >> 8), uint8_t(hex), alpha);
}

std::shared_ptr<UIColor> gradientFromColor(const std::shared_ptr<UIColor>& fromColor,
                                           const std::shared_ptr<UIColor>& toColor, CGFloat withHeight) {
    // Written as a negated comparison so that NaN is turned down too. The checks stand before the
    // context is begun, so returning here leaves none open.
    if (!fromColor || !toColor || !(withHeight > 0)) return nullptr;
    CGSize size = CGSizeMake(1, withHeight);
    UIGraphicsBeginImageContextWithOptions(size, false, UIScreen::mainScreen()->scale());
    auto context = UIGraphicsGetCurrentContext();
    // CGColor() fixes a dynamic colour to the style current now; the gradient doesn't follow later
    // changes.
    CGColor colors[] = {fromColor->CGColor(), toColor->CGColor()};
    auto gradient = CGGradientCreateWithColors(CGColorSpaceCreateDeviceRGB(), std::vector<CGColor>(colors, colors + 2), nullptr);
    CGContextDrawLinearGradient(context, gradient, CGPointMake(0, 0), CGPointMake(0, withHeight), 0);
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    // A pattern repeats in both directions: one point of width fills any width, but below
    // withHeight the gradient starts over, so pass the height of the area to be filled.
    return image ? UIColor::colorWithPatternImage(image) : nullptr;
}

}  // namespace HBCategory
