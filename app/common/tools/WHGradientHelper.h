#pragma once
// The second gradient painter: two-colour linear and radial images, and an endless rainbow gradient
// for views and label text. Direction types (unit square of a gradient layer, (0, 0) top left):
// 0 left to right, 1 top to bottom, 2 top-left to bottom-right, 3 bottom-left to top-right; any other
// keeps the gradient layer's own (top to bottom through the middle). Main thread only.

#include <memory>

#include "CoreGraphics/CGContext.h"
#include "CoreGraphics/CGPath.h"
#include "QuartzCore/CAKeyframeAnimation.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIImage.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIView.h"

class WHGradientHelper {
public:
    // 200 × 200.
    static UIImage::Ptr getLinearGradientImage(const UIColor::Ptr& startColor, const UIColor::Ptr& endColor,
                                               NSInteger directionType);
    // Non-opaque, at the main screen's scale; nil for an empty size or a missing colour.
    static UIImage::Ptr getLinearGradientImage(const UIColor::Ptr& startColor, const UIColor::Ptr& endColor,
                                               NSInteger directionType, CGSize option);
    static UIImage::Ptr getRadialGradientImage(const UIColor::Ptr& centreColor, const UIColor::Ptr& outerColor);
    // Non-opaque, scale 1: the first colour at the centre to the second at the corners.
    static UIImage::Ptr getRadialGradientImage(const UIColor::Ptr& centreColor, const UIColor::Ptr& outerColor,
                                               CGSize option);
    // Inside the path (even-odd), from its bounding box's middle out to half its larger side × √2.
    static void drawRadialGradient(CGContextRef context, const CGPath& path, const CGColor& startColor,
                                   const CGColor& endColor);

    // A rainbow gradient layer at the bottom of the view's layer; nothing for nil.
    static void addGradientChromatoAnimation(const UIView::Ptr& view);
    // The label added to the view, its text showing a left-to-right gradient of the two colours.
    static void addLinearGradientForLableText(const UIView::Ptr& view, const UILabel::Ptr& label,
                                              const UIColor::Ptr& startColor, const UIColor::Ptr& endColor);
    // The same in the rainbow colours, moving.
    static void addGradientChromatoAnimationForLableText(const UIView::Ptr& view, const UILabel::Ptr& label);
    // Key path "colors", 6 s, repeated (in effect) for ever, kept on completion, 13 key frames.
    static CAKeyframeAnimation::Ptr createGradientChromatoKeyAnimation();
};
