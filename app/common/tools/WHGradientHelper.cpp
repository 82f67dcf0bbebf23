/*
 * Paints two-colour gradients into images and lays gradient layers on views or behind the text of
 * labels. Linear images are rendered from a gradient layer, while radial ones are drawn by Core
 * Graphics inside a clip path. The rainbow methods share one key-frame table: its first row gives
 * the layer its own colours and the whole table drives the animation. Nothing is kept between
 * calls, and an image context opened here is closed before the method returns.
 */
#include "common/tools/WHGradientHelper.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "CoreGraphics/CGColorSpace.h"
#include "CoreGraphics/CGGradient.h"
#include "QuartzCore/CAGradientLayer.h"
#include "UIKit/UIGraphics.h"

namespace {

// One moment of the rainbow: the time as a fraction of the animation's duration, and the hues of
// the left and right ends as fractions of the colour wheel.
struct KeyFrame {
    CGFloat time, firstHue, secondHue;
};
// Both hues move steadily round the wheel, the second 0.12 ahead of the first: at time 0.1 they
// are 0.73 and 0.85. The rows at 0.25 and 0.37 stop exactly at 1.0, where hue 1 and hue 0 are the
// same red, so the wrap to small values causes no jump. The last row repeats the first, which
// makes the loop seamless. Times must rise from 0 to 1.
constexpr KeyFrame kChromatoFrames[] = {
    {0, 0.63, 0.75},    {0.1, 0.73, 0.85}, {0.2, 0.83, 0.95}, {0.25, 0.88, 1.0}, {0.35, 0.98, 0.1},
    {0.37, 1.0, 0.12},  {0.47, 0.1, 0.22}, {0.57, 0.2, 0.32}, {0.67, 0.3, 0.42}, {0.77, 0.4, 0.52},
    {0.87, 0.5, 0.62},  {0.97, 0.6, 0.72}, {1, 0.63, 0.75},
};

// Saturation and brightness are fixed, so the frames differ in hue alone.
CGColor hue(CGFloat value) { return UIColor::colorWithHue(value, 0.69, 0.88, 1)->CGColor(); }

std::vector<CGColor> firstFrameColours() { return {hue(kChromatoFrames[0].firstHue), hue(kChromatoFrames[0].secondHue)}; }

// Makes a left-to-right layer in unit coordinates, which fit whatever size the layer gets. It has
// no frame yet; the caller sets one.
CAGradientLayer::Ptr acrossGradient(std::vector<CGColor> colours) {
    auto layer = CAGradientLayer::layer();
    layer->setColors(std::move(colours));
    layer->setStartPoint(CGPointMake(0, 0));
    layer->setEndPoint(CGPointMake(1, 0));
    layer->setLocations({0, 1});
    return layer;
}

}  // namespace

UIImage::Ptr WHGradientHelper::getLinearGradientImage(const UIColor::Ptr& startColor, const UIColor::Ptr& endColor,
                                                      NSInteger directionType) {
    return getLinearGradientImage(startColor, endColor, directionType, CGSizeMake(200, 200));
}

UIImage::Ptr WHGradientHelper::getLinearGradientImage(const UIColor::Ptr& startColor, const UIColor::Ptr& endColor,
                                                      NSInteger directionType, CGSize option) {
    // Written as !(x > 0) so that a NaN side is rejected too, which x <= 0 would let through.
    if (!startColor || !endColor || !(option.width > 0) || !(option.height > 0)) return nullptr;
    auto layer = CAGradientLayer::layer();
    layer->setColors({startColor->CGColor(), endColor->CGColor()});
    layer->setLocations({0, 1});
    switch (directionType) {
        case 0: layer->setStartPoint(CGPointMake(0, 0)), layer->setEndPoint(CGPointMake(1, 0)); break;
        case 1: layer->setStartPoint(CGPointMake(0, 0)), layer->setEndPoint(CGPointMake(0, 1)); break;
        case 2: layer->setStartPoint(CGPointMake(0, 0)), layer->setEndPoint(CGPointMake(1, 1)); break;
        case 3: layer->setStartPoint(CGPointMake(0, 1)), layer->setEndPoint(CGPointMake(1, 0)); break;
        default: break;
    }
    // The layer belongs to no view, so nothing else gives it a size; it must have one before it is
    // rendered.
    layer->setFrame(CGRectMake(0, 0, option.width, option.height));
    UIGraphicsBeginImageContextWithOptions(option, false, 0);
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (context) layer->renderInContext(context);
    auto image = context ? UIGraphicsGetImageFromCurrentImageContext() : nullptr;
    // Runs with or without a context, to match the begin call.
    UIGraphicsEndImageContext();
    return image;
}

UIImage::Ptr WHGradientHelper::getRadialGradientImage(const UIColor::Ptr& centreColor, const UIColor::Ptr& outerColor) {
    return getRadialGradientImage(centreColor, outerColor, CGSizeMake(200, 200));
}

UIImage::Ptr WHGradientHelper::getRadialGradientImage(const UIColor::Ptr& centreColor, const UIColor::Ptr& outerColor,
                                                      CGSize option) {
    if (!centreColor || !outerColor || !(option.width > 0) || !(option.height > 0)) return nullptr;
    UIGraphicsBeginImageContextWithOptions(option, false, 1);
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (!context) {
        UIGraphicsEndImageContext();
        return nullptr;
    }
    CGPath path;
    // Half the longer side. For 200 × 200 the circle has radius 100, so the image's corners lie
    // outside the path and stay transparent.
    CGFloat radius = std::max(option.width / 2, option.height / 2);
    path.addArc(CGPointMake(option.width / 2, option.height / 2), radius, 0, 2 * M_PI, false);
    drawRadialGradient(context, path, centreColor->CGColor(), outerColor->CGColor());
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

void WHGradientHelper::drawRadialGradient(CGContextRef context, const CGPath& path, const CGColor& startColor,
                                          const CGColor& endColor) {
    if (!context) return;
    CGFloat locations[] = {0, 1};
    auto gradient = CGGradientCreateWithColors(CGColorSpaceCreateDeviceRGB(), {startColor, endColor}, locations);
    // Leaves before the graphics state is saved, so there is nothing to restore.
    if (!gradient) return;
    CGRect box = path.boundingBox();
    CGPoint centre = CGPointMake(CGRectGetMidX(box), CGRectGetMidY(box));
    // The factor √2 takes the radius to the corners of a square box: a 200 × 200 box gives 100 ×
    // 1.414, about 141. At the edge of an inscribed circle the blend is thus about 71% of the way
    // to the end colour.
    CGFloat radius = std::max(box.size.width / 2, box.size.height / 2) * std::sqrt(2.0);
    // The clip set below would otherwise limit whatever the caller draws next in this context.
    CGContextSaveGState(context);
    CGContextAddPath(context, path);
    CGContextEOClip(context);
    // Option 0 paints nothing beyond the end circle; the radius already covers the whole bounding
    // box.
    CGContextDrawRadialGradient(context, gradient, centre, 0, centre, radius, 0);
    CGContextRestoreGState(context);
}

CAKeyframeAnimation::Ptr WHGradientHelper::createGradientChromatoKeyAnimation() {
    auto animation = CAKeyframeAnimation::animationWithKeyPath("colors");
    animation->setDuration(6);
    animation->setRemovedOnCompletion(false);
    animation->setRepeatCount(FLT_MAX);
    std::vector<CAValue> values;
    std::vector<CGFloat> times;
    for (const auto& frame : kChromatoFrames) {
        // Each value replaces the layer's whole colour array, so it holds two colours like the
        // layer itself. Values and times are filled together and stay paired by index.
        values.emplace_back(std::vector<CGColor>{hue(frame.firstHue), hue(frame.secondHue)});
        times.push_back(frame.time);
    }
    animation->setValues(std::move(values));
    animation->setKeyTimes(std::move(times));
    return animation;
}

void WHGradientHelper::addGradientChromatoAnimation(const UIView::Ptr& view) {
    if (!view) return;
    auto layer = acrossGradient(firstFrameColours());
    // The size is read once and the layer does not follow later changes, so the view should be
    // laid out before this call. Each call adds another layer.
    layer->setFrame(CGRectMake(0, 0, view->bounds().size.width, view->bounds().size.height));
    layer->addAnimation(createGradientChromatoKeyAnimation(), "chromateAnimate");
    auto host = view->layer();
    // Placed under the lowest sublayer, so that the view's existing content stays visible above
    // the gradient.
    if (host->sublayers().empty())
        host->addSublayer(layer);
    else
        host->insertSublayerBelow(layer, host->sublayers().front());
}

void WHGradientHelper::addLinearGradientForLableText(const UIView::Ptr& view, const UILabel::Ptr& label,
                                                     const UIColor::Ptr& startColor, const UIColor::Ptr& endColor) {
    if (!view || !label || !startColor || !endColor) return;
    view->addSubview(label);
    auto layer = acrossGradient({startColor->CGColor(), endColor->CGColor()});
    layer->setFrame(view->frame());
    view->layer()->addSublayer(layer);
    // As a mask, the label's layer lets the gradient through where its text is opaque. The text's
    // own colour has no effect, only its opacity.
    layer->setMask(label->layer());
    // The view's frame is in its superview's coordinates, so the origin has to be dropped. A view
    // at (20, 40) sized 100 × 30 first gives the layer that frame, and this line turns it into (0,
    // 0, 100, 30), which fits inside the view.
    layer->setFrame(layer->bounds());
}

void WHGradientHelper::addGradientChromatoAnimationForLableText(const UIView::Ptr& view, const UILabel::Ptr& label) {
    if (!view || !label) return;
    view->addSubview(label);
    auto layer = acrossGradient(firstFrameColours());
    layer->setFrame(view->frame());
    layer->addAnimation(createGradientChromatoKeyAnimation(), "chromateAnimate");
    view->layer()->addSublayer(layer);
    layer->setMask(label->layer());
    // Moves the layer to the view's own origin, as in addLinearGradientForLableText; the animation
    // changes only the colours and is not disturbed.
    layer->setFrame(layer->bounds());
}
