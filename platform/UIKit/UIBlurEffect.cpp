/*
 * Turns a blur style into the numbers needed to paint it. effectWithStyle stores the style in a
 * new effect; blurRadius and tintColor then work out their answer from that one field on every
 * call, so nothing cached goes stale when initWithStyle sets another style.
 */
#include "UIKit/UIBlurEffect.h"

UIBlurEffect::Ptr UIBlurEffect::effectWithStyle(UIBlurEffectStyle style) {
    auto effect = NSAlloc<UIBlurEffect>();
    effect->initWithStyle(style);
    return effect;
}

CGFloat UIBlurEffect::blurRadius() const {
    switch (_style) {
        case UIBlurEffectStyleSystemUltraThinMaterial:
        case UIBlurEffectStyleSystemUltraThinMaterialLight:
        case UIBlurEffectStyleSystemUltraThinMaterialDark: return 8;
        case UIBlurEffectStyleSystemThinMaterial:
        case UIBlurEffectStyleSystemThinMaterialLight:
        case UIBlurEffectStyleSystemThinMaterialDark: return 10;
        // Takes in the regular, thick and chrome materials in all three variants as well as the
        // six styles that are not system materials, so a style added to the enum gets 14 without
        // notice.
        default: return 14;
    }
}

CGColor UIBlurEffect::tintColor() const {
    // No default here, unlike blurRadius, so a compiler that checks enum switches can point out a
    // style left without a tint.
    switch (_style) {
        case UIBlurEffectStyleExtraLight: return CGColor::rgb(0.97, 0.97, 0.97, 0.8);
        case UIBlurEffectStyleLight: return CGColor::rgb(1, 1, 1, 0.3);
        case UIBlurEffectStyleDark: return CGColor::rgb(0.11, 0.11, 0.11, 0.73);
        case UIBlurEffectStyleExtraDark: return CGColor::rgb(0.05, 0.05, 0.05, 0.85);
        case UIBlurEffectStyleRegular: return CGColor::rgb(1, 1, 1, 0.35);
        case UIBlurEffectStyleProminent: return CGColor::rgb(1, 1, 1, 0.6);
        case UIBlurEffectStyleSystemUltraThinMaterial:
        case UIBlurEffectStyleSystemUltraThinMaterialLight: return CGColor::rgb(1, 1, 1, 0.3);
        case UIBlurEffectStyleSystemThinMaterial:
        case UIBlurEffectStyleSystemThinMaterialLight: return CGColor::rgb(1, 1, 1, 0.5);
        case UIBlurEffectStyleSystemMaterial:
        case UIBlurEffectStyleSystemMaterialLight: return CGColor::rgb(0.98, 0.98, 0.98, 0.7);
        case UIBlurEffectStyleSystemThickMaterial:
        case UIBlurEffectStyleSystemThickMaterialLight: return CGColor::rgb(0.97, 0.97, 0.97, 0.85);
        case UIBlurEffectStyleSystemChromeMaterial:
        case UIBlurEffectStyleSystemChromeMaterialLight: return CGColor::rgb(0.96, 0.96, 0.96, 0.75);
        case UIBlurEffectStyleSystemUltraThinMaterialDark: return CGColor::rgb(0.1, 0.1, 0.1, 0.4);
        case UIBlurEffectStyleSystemThinMaterialDark: return CGColor::rgb(0.1, 0.1, 0.1, 0.55);
        case UIBlurEffectStyleSystemMaterialDark: return CGColor::rgb(0.12, 0.12, 0.12, 0.7);
        case UIBlurEffectStyleSystemThickMaterialDark: return CGColor::rgb(0.1, 0.1, 0.1, 0.85);
        case UIBlurEffectStyleSystemChromeMaterialDark: return CGColor::rgb(0.13, 0.13, 0.13, 0.75);
    }
    // Reached only by a value outside the enumerators, such as a cast integer; it gets the same
    // tint as the Light style.
    return CGColor::rgb(1, 1, 1, 0.3);
}
