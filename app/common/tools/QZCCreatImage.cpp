/*
 * Draws linear gradients in three forms: an image, a pattern colour made from that image, and a
 * gradient layer. The image path picks its end points with gradientPoints and draws into a
 * temporary UIKit image context, while the layer path sets its own points and draws nothing
 * itself.
 */
#include "common/tools/QZCCreatImage.h"

#include "CoreGraphics/CGColorSpace.h"
#include "CoreGraphics/CGContext.h"
#include "CoreGraphics/CGGradient.h"
#include "UIKit/UIGraphics.h"

// For a size of 100 by 40, type 1 runs from (0, 0) to (100, 0) and type 3 from (100, 0) to (0,
// 40). Types not listed run from top to bottom.
void QZCCreatImage::gradientPoints(NSInteger gradientType, CGSize size, CGPoint& start, CGPoint& end) {
    CGFloat w = size.width, h = size.height;
    switch (gradientType) {
        case 1: start = CGPointMake(0, 0), end = CGPointMake(w, 0); break;
        case 2: start = CGPointMake(0, 0), end = CGPointMake(w, h); break;
        case 3: start = CGPointMake(w, 0), end = CGPointMake(0, h); break;
        default: start = CGPointMake(0, 0), end = CGPointMake(0, h); break;
    }
}

UIImage::Ptr QZCCreatImage::creatImageFromColors(const std::vector<UIColor::Ptr>& colors, NSInteger gradientType,
                                                 CGRect frame) {
    std::vector<CGColor> cgColors;
    for (const auto& color : colors)
        if (color) cgColors.push_back(color->CGColor());
    // Checked before the context is opened, so nothing has to be closed here. The negated
    // comparisons also turn away NaN sizes.
    if (cgColors.empty() || !(frame.size.width > 0) || !(frame.size.height > 0)) return nullptr;
    // Opaque and at scale 1, so one point is one pixel on every screen and the image has no
    // transparency.
    UIGraphicsBeginImageContextWithOptions(frame.size, true, 1);
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (!context) {
        UIGraphicsEndImageContext();
        return nullptr;
    }
    CGContextSaveGState(context);
    auto space = CGColorGetColorSpace(cgColors.back());
    auto gradient = CGGradientCreateWithColors(space, cgColors, nullptr);
    // A second try in device RGB when the last colour's space yields no gradient.
    if (!gradient) gradient = CGGradientCreateWithColors(CGColorSpaceCreateDeviceRGB(), cgColors, nullptr);
    CGPoint start, end;
    gradientPoints(gradientType, frame.size, start, end);
    if (gradient)
        CGContextDrawLinearGradient(context, gradient, start, end,
                                    kCGGradientDrawsBeforeStartLocation | kCGGradientDrawsAfterEndLocation);
    // Must be read before the context ends, since ending it discards the drawing.
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    CGContextRestoreGState(context);
    UIGraphicsEndImageContext();
    return image;
}

UIColor::Ptr QZCCreatImage::creatColorFromColors(const std::vector<UIColor::Ptr>& colors, NSInteger gradientType,
                                                 CGRect frame) {
    auto image = creatImageFromColors(colors, gradientType, frame);
    return image ? UIColor::colorWithPatternImage(image) : nullptr;
}

CAGradientLayer::Ptr QZCCreatImage::creatLayerFromColors(const std::vector<CGColor>& colors, NSInteger gradientType,
                                                         CGRect frame) {
    auto layer = CAGradientLayer::layer();
    layer->setColors(colors);
    // With two colours the first stays solid up to the middle and the blend fills the second half.
    layer->setLocations({0.5, 1});
    layer->setStartPoint(CGPointMake(0, 0));
    // Layer points are fractions of its bounds, not sizes; every type except 1 runs downwards
    // here, including 2 and 3.
    layer->setEndPoint(gradientType == 1 ? CGPointMake(1, 0) : CGPointMake(0, 1));
    layer->setFrame(frame);
    return layer;
}
