/*
 * Draws each list of colours into a bitmap of the button's size and sets the results as the normal
 * and highlighted backgrounds. The frame must be known first, because the drawing takes its size
 * from it.
 */
#include "common/ColorButton.h"

#include "CoreGraphics/CGGradient.h"
#include "UIKit/UIGraphics.h"

void ColorButton::initWithFrame(CGRect frame, const std::vector<UIColor::Ptr>& fromColorArrayNormal,
                                const std::vector<UIColor::Ptr>& colorArrayHighlight, int32_t byGradientType,
                                int32_t cornerRadius) {
    // Must come first: with an empty frame both images would be nil.
    UIButton::initWithFrame(frame);
    setBackgroundImage(buttonImageFromColors(fromColorArrayNormal, byGradientType), UIControlStateNormal);
    setBackgroundImage(buttonImageFromColors(colorArrayHighlight, byGradientType), UIControlStateHighlighted);
    layer()->setCornerRadius(cornerRadius);
    // Without the mask the background images would keep square corners.
    layer()->setMasksToBounds(true);
}

UIImage::Ptr ColorButton::buttonImageFromColors(const std::vector<UIColor::Ptr>& colors, int32_t byGradientType) const {
    std::vector<CGColor> values;
    // Null colours are skipped and the remaining ones share the whole length.
    for (const auto& color : colors)
        if (color) values.push_back(color->CGColor());
    CGSize size = frame().size;
    if (values.empty() || size.width <= 0 || size.height <= 0) return nullptr;
    CGFloat w = size.width, h = size.height;
    // For 80 by 32, type 0 runs to (0, 32), type 1 to (80, 0), and type 3 from (80, 0) to (0, 32).
    CGPoint start{0, 0}, end{0, h};
    switch (byGradientType) {
    case 1: end = {w, 0}; break;
    case 2: end = {w, h}; break;
    case 3: start = {w, 0}, end = {0, h}; break;
    default: break;
    }
    auto gradient = CGGradientCreateWithColors(CGColorGetColorSpace(values.back()), values, nullptr);
    // Leaves before the context is opened, so each begin has its end.
    if (!gradient) return nullptr;
    UIGraphicsBeginImageContextWithOptions(size, true, 1);
    CGContextDrawLinearGradient(UIGraphicsGetCurrentContext(), gradient, start, end,
                                kCGGradientDrawsBeforeStartLocation | kCGGradientDrawsAfterEndLocation);
    // Taken while the context is still current; ending it discards the drawing.
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}
