#pragma once
// Visual effects for UIVisualEffectView: the blur of what lies behind, in a style's tint.

#include <memory>

#include "CoreGraphics/CGColor.h"
#include "Foundation/NSObjCRuntime.h"
#include "Foundation/NSObject.h"

class UIVisualEffect : public NSObject {
public:
    using Ptr = std::shared_ptr<UIVisualEffect>;
};

enum UIBlurEffectStyle : NSInteger {
    UIBlurEffectStyleExtraLight = 0,
    UIBlurEffectStyleLight = 1,
    UIBlurEffectStyleDark = 2,
    UIBlurEffectStyleExtraDark = 3,
    UIBlurEffectStyleRegular = 4,
    UIBlurEffectStyleProminent = 5,
    UIBlurEffectStyleSystemUltraThinMaterial = 6,
    UIBlurEffectStyleSystemThinMaterial = 7,
    UIBlurEffectStyleSystemMaterial = 8,
    UIBlurEffectStyleSystemThickMaterial = 9,
    UIBlurEffectStyleSystemChromeMaterial = 10,
    UIBlurEffectStyleSystemUltraThinMaterialLight = 11,
    UIBlurEffectStyleSystemThinMaterialLight = 12,
    UIBlurEffectStyleSystemMaterialLight = 13,
    UIBlurEffectStyleSystemThickMaterialLight = 14,
    UIBlurEffectStyleSystemChromeMaterialLight = 15,
    UIBlurEffectStyleSystemUltraThinMaterialDark = 16,
    UIBlurEffectStyleSystemThinMaterialDark = 17,
    UIBlurEffectStyleSystemMaterialDark = 18,
    UIBlurEffectStyleSystemThickMaterialDark = 19,
    UIBlurEffectStyleSystemChromeMaterialDark = 20,
};

class UIBlurEffect : public UIVisualEffect {
public:
    using Ptr = std::shared_ptr<UIBlurEffect>;

    static Ptr effectWithStyle(UIBlurEffectStyle style);
    UIBlurEffectStyle style() const { return _style; }

    // How the style looks (the stand-in's own): the blur's standard deviation in points and the tint
    // laid over the blurred picture. Materials without Light or Dark in their name look light.
    CGFloat blurRadius() const;
    CGColor tintColor() const;

    void initWithStyle(UIBlurEffectStyle style) { _style = style; }

private:
    UIBlurEffectStyle _style = UIBlurEffectStyleLight;
};
