/*
 * Rounds chosen corners of a view with a shape mask and can stroke a border along the same
 * outline. All state lives in associated values of the view: the setters write them, and drawing
 * builds the mask and border from them. The full setRectCorners stores corners, radius and padding
 * and draws at once; the single setters redraw only when all three are present. The outline is cut
 * to the bounds at the time of drawing, so a view that changes size needs remaskIfNecessary again.
 */
#include "PLXUIKit/UIView+RectCorners.h"

#include <string>

#include "Foundation/NSLog.h"

namespace {

// The keys of the design, spellings kept.
const std::string kRectCornersKey = "kRectCornersKey";
const std::string kRadiusKey = "kRadiusKey";
const std::string kPaddingKsey = "kPaddingKsey";
const std::string kHasBeenMaskedOnceKey = "kHasBeenMaskedOnceKey";
const std::string kStrokeColor = "kStrokeColor";
const std::string kLineWidth = "kLineWidth";
// The view's one border layer, made by the first draw with a border or supplied as a prototype,
// and reused by later draws.
const std::string kBborderLayer = "kBborderLayer";
const std::string kUsesAShapePrototype = "kUsesAShapePrototype";

// Each key has one value type, shared by setter and reader: double for radius and line width, text
// for the padding. Change it on both sides together.
template <class T> const T* stored(const UIView::Ptr& view, const std::string& key) {
    return view ? view->associatedValueAs<T>(key) : nullptr;
}

bool storedFlag(const UIView::Ptr& view, const std::string& key) {
    const bool* flag = stored<bool>(view, key);
    return flag && *flag;
}

// A stored double read through single precision, as the design keeps these numbers.
CGFloat storedSingle(const UIView::Ptr& view, const std::string& key) {
    // Single precision turns 0.1 into about 0.100000001, while 8 or 0.5 come back unchanged; a
    // missing value reads as 0.
    const double* value = stored<double>(view, key);
    return value ? CGFloat(float(*value)) : 0;
}

// Asks whether the values are present, not what they are: a stored radius of 0 counts.
bool maskIsDrawable(const UIView::Ptr& view) {
    return stored<UIRectCorner>(view, kRectCornersKey) && stored<double>(view, kRadiusKey) &&
           stored<std::string>(view, kPaddingKsey);
}

// Needs both a non-null colour and a stored width; a width of 0 counts as stored.
bool borderIsDefined(const UIView::Ptr& view) {
    const UIColor::Ptr* color = stored<UIColor::Ptr>(view, kStrokeColor);
    return color && *color && stored<double>(view, kLineWidth);
}

CAShapeLayer::Ptr borderLayer(const UIView::Ptr& view) {
    const CAShapeLayer::Ptr* layer = stored<CAShapeLayer::Ptr>(view, kBborderLayer);
    return layer ? *layer : nullptr;
}

void drawRectCorners(const UIView::Ptr& view, UIRectCorner corners, CGFloat radius, UIEdgeInsets padding) {
    CGRect bounds = view->bounds();
    // With bounds of 100 by 50 at the origin and padding of 10 left, 20 right, 5 top and 5 bottom,
    // the outline starts at (10, 5) and measures 70 by 40.
    CGRect outline = CGRectMake(bounds.origin.x + padding.left, bounds.origin.y + padding.top,
                                bounds.size.width - (padding.left + padding.right),
                                bounds.size.height - (padding.top + padding.bottom));
    CGPath path = UIBezierPath::bezierPathWithRoundedRect(outline, corners, CGSizeMake(radius, radius))->CGPath();

    auto mask = CAShapeLayer::layer();
    mask->setFrame(bounds);
    mask->setPath(path);
    view->layer()->setMask(mask);

    if (!borderIsDefined(view)) return;
    UIColor::Ptr color = *stored<UIColor::Ptr>(view, kStrokeColor);
    CGFloat width = storedSingle(view, kLineWidth);
    CAShapeLayer::Ptr border = borderLayer(view);
    if (border) {
        // Taken out here and added again below, the border ends up above sublayers added since the
        // last draw.
        border->removeFromSuperlayer();
    } else {
        border = CAShapeLayer::layer();
        // A shape layer fills its path with black by default, which would cover the view's
        // content.
        border->setFillColor(std::nullopt);
        view->setAssociatedValue(kBborderLayer, border);
    }
    border->setPath(path);
    border->setStrokeColor(color->CGColor());
    // The stroke is centred on the path and the mask cuts off its outer half, so a width of 3 is
    // stroked with 6 to show 3 inside the outline.
    border->setLineWidth(2 * width);
    view->layer()->addSublayer(border);
}

void drawIfNecessary(const UIView::Ptr& view) {
    if (maskIsDrawable(view)) RectCorners::remaskIfNecessary(view);
}

}  // namespace

namespace RectCorners {

void setRectCorners(const UIView::Ptr& view, UIRectCorner corners, CGFloat radius) {
    setRectCorners(view, corners, radius, UIEdgeInsetsZero);
}

void setRectCorners(const UIView::Ptr& view, UIRectCorner corners, CGFloat radius, CGFloat top, CGFloat bottom,
                    CGFloat left, CGFloat right) {
    // The arguments come as top, bottom, left, right, but the insets take top, left, bottom,
    // right.
    setRectCorners(view, corners, radius, UIEdgeInsetsMake(top, left, bottom, right));
}

void setRectCorners(const UIView::Ptr& view, UIRectCorner corners, CGFloat radius, UIEdgeInsets padding) {
    if (!view) return;
    view->setAssociatedValue(kHasBeenMaskedOnceKey, true);
    view->setAssociatedValue(kRectCornersKey, corners);
    view->setAssociatedValue(kRadiusKey, double(radius));
    view->setAssociatedValue(kPaddingKsey, NSStringFromUIEdgeInsets(padding));
    drawRectCorners(view, corners, radius, padding);
}

void setCircular(const UIView::Ptr& view, bool circular) {
    if (!view) return;
    if (circular) {
        // Half the width makes a circle of a square view: 80 by 80 gets a radius of 40. Any
        // padding stored before is reset to zero.
        setRectCorners(view, UIRectCornerAllCorners, view->bounds().size.width / 2);
        return;
    }
    // Corners, radius and padding stay stored, so a later single setter draws the mask again.
    view->layer()->setMask(nullptr);
    view->setAssociatedValue(kHasBeenMaskedOnceKey, false);
    // Unmasked, the double-width stroke would show in full around a shape the view no longer has.
    if (auto border = borderLayer(view)) border->removeFromSuperlayer();
}

bool hasBeenMasked(const UIView::Ptr& view) { return storedFlag(view, kHasBeenMaskedOnceKey); }

// Redraws from the stored values without looking at the masked flag; with nothing stored, the mask
// is the plain rectangle of the bounds. The radius is written back as read, in single precision,
// so repeated calls do not change it further.
void remaskIfNecessary(const UIView::Ptr& view) {
    if (!view) return;
    setRectCorners(view, rectCorners(view), CGFloat(radius(view)), padding(view));
}

UIRectCorner rectCorners(const UIView::Ptr& view) {
    const UIRectCorner* corners = stored<UIRectCorner>(view, kRectCornersKey);
    return corners ? *corners : 0;
}

void setRectCorners(const UIView::Ptr& view, UIRectCorner corners) {
    if (!view) return;
    view->setAssociatedValue(kRectCornersKey, corners);
    drawIfNecessary(view);
}

CGFloat radius(const UIView::Ptr& view) { return storedSingle(view, kRadiusKey); }

void setRadius(const UIView::Ptr& view, CGFloat radius) {
    if (!view) return;
    view->setAssociatedValue(kRadiusKey, double(radius));
    drawIfNecessary(view);
}

UIEdgeInsets padding(const UIView::Ptr& view) {
    const std::string* text = stored<std::string>(view, kPaddingKsey);
    return text ? UIEdgeInsetsFromString(*text) : UIEdgeInsetsZero;
}

void setPadding(const UIView::Ptr& view, UIEdgeInsets padding) {
    if (!view) return;
    view->setAssociatedValue(kPaddingKsey, NSStringFromUIEdgeInsets(padding));
    drawIfNecessary(view);
}

UIColor::Ptr borderColor(const UIView::Ptr& view) {
    const UIColor::Ptr* color = stored<UIColor::Ptr>(view, kStrokeColor);
    return color ? *color : nullptr;
}

void setBorderColor(const UIView::Ptr& view, UIColor::Ptr color) {
    if (!view) return;
    // A null colour clears the stored one, so borderIsDefined fails and the next draws skip the
    // border step.
    if (color) view->setAssociatedValue(kStrokeColor, std::move(color));
    else view->setAssociatedValue(kStrokeColor, {});
    drawIfNecessary(view);
}

CGFloat borderWidth(const UIView::Ptr& view) { return storedSingle(view, kLineWidth); }

void setBorderWidth(const UIView::Ptr& view, CGFloat width) {
    if (!view) return;
    view->setAssociatedValue(kLineWidth, double(width));
    drawIfNecessary(view);
}

// Stores only, unlike the two single setters: the border appears at the next draw, so call this
// before setRectCorners or follow it with remaskIfNecessary.
void setBorderColor(const UIView::Ptr& view, UIColor::Ptr color, CGFloat width) {
    if (!view) return;
    if (storedFlag(view, kUsesAShapePrototype)) {
        NSLog("Warning attempt to setBorderColor:andWidth when using ShapeLayerPrototype, those color will be ignored");
        return;
    }
    if (color) view->setAssociatedValue(kStrokeColor, std::move(color));
    else view->setAssociatedValue(kStrokeColor, {});
    view->setAssociatedValue(kLineWidth, double(width));
}

// Makes the caller's layer the border layer, without drawing it yet. Later draws overwrite its
// path, stroke colour and line width and leave its other settings, such as the fill, as they are.
// The first prototype stays: further calls return early.
void applyShapeLayerPrototype(const UIView::Ptr& view, const CAShapeLayer::Ptr& shapeLayer) {
    if (!view || !shapeLayer || storedFlag(view, kUsesAShapePrototype)) return;
    if (auto old = borderLayer(view)) old->removeFromSuperlayer();
    view->setAssociatedValue(kBborderLayer, shapeLayer);
    if (const auto& stroke = shapeLayer->strokeColor())
        view->setAssociatedValue(kStrokeColor, UIColor::colorWithCGColor(*stroke));
    else
        view->setAssociatedValue(kStrokeColor, {});
    // Taken as the visible width: a prototype with a line width of 2 is set to 4 when drawn, of
    // which 2 show.
    view->setAssociatedValue(kLineWidth, double(shapeLayer->lineWidth()));
    view->setAssociatedValue(kUsesAShapePrototype, true);
}

}  // namespace RectCorners
