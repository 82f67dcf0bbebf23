#pragma once
// A thin ring whose colour runs clockwise around the circle from one colour to another, with a small
// gap at the top where it starts and ends (the spinning ring of the video window's loading view, which
// rotates the layer; the ring itself does not animate).
//
// Structure for bounds W x H and line width L: four gradient sublayers of W/2 x H/2, one per quadrant
// (top right, bottom right, bottom left, top left), each between two neighbouring colours of a
// five-colour ramp; masked by a shape layer of (W - 2L) x (H - 2L) centred in the ring, its path the
// rounded rectangle of those bounds with radius half their width (a circle for a square ring), stroked L
// wide with round caps from 1.5 % to 98.5 % of its length and not filled.

#include <memory>
#include <vector>

#include "QuartzCore/CAGradientLayer.h"
#include "QuartzCore/CAShapeLayer.h"
#include "UIKit/UIColor.h"

class LSGraintCircleLayer : public CALayer {
public:
    using Ptr = std::shared_ptr<LSGraintCircleLayer>;

    // Sets the bounds and position and builds the ring.
    void initGraintCircleWithBounds(CGRect bounds, CGPoint position, const UIColor::Ptr& fromColor,
                                    const UIColor::Ptr& toColor, CGFloat lineWidth);
    static Ptr layerWithWithBounds(CGRect bounds, CGPoint position, const UIColor::Ptr& fromColor,
                                   const UIColor::Ptr& toColor, CGFloat lineWidth);

    // The last quadrant layer built, and the mask.
    const CAGradientLayer::Ptr& graint() const { return _graint; }
    const CAShapeLayer::Ptr& shapelayer() const { return _shapelayer; }

    // count + 1 colours from the first to the last, each of red, green, blue and alpha interpolated in
    // equal steps (a nil colour counts as clear). Empty for a negative count.
    static std::vector<UIColor::Ptr> graintFromColor(const UIColor::Ptr& fromColor, const UIColor::Ptr& toColor,
                                                     NSInteger count);
    // The quadrant centres: (3W/4, H/4), (3W/4, 3H/4), (W/4, 3H/4), (W/4, H/4).
    static std::vector<CGPoint> positionArrayWithMainBounds(CGRect rect);
    // The quadrants' gradient start and end points, in their unit squares.
    static std::vector<CGPoint> startPoints();
    static std::vector<CGPoint> endPoints();
    // first + (last - first) x progress per component.
    static UIColor::Ptr midColorWithFromColor(const UIColor::Ptr& fromColor, const UIColor::Ptr& toColor,
                                              CGFloat progress);
    // graint's bounds half the rectangle's size, the mask's the rectangle less twice the line width each
    // way; positions unchanged.
    void changeBounds(CGRect rect, CGFloat lineWidth);

protected:
    CALayer::Ptr makeLayerOfSameKind() const override { return NSAlloc<LSGraintCircleLayer>(); }

private:
    CAGradientLayer::Ptr _graint;
    CAShapeLayer::Ptr _shapelayer;
};
