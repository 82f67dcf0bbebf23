#pragma once
// A path with the line settings to paint it, drawn into the current context (UIGraphics.h). Points,
// y down; arcs take UIKit's clockwise (towards increasing angles, clockwise on screen).

#include <memory>
#include <vector>

#include "CoreGraphics/CGContext.h"
#include "CoreGraphics/CGPath.h"
#include "Foundation/NSObject.h"

using UIRectCorner = NSUInteger;
inline constexpr UIRectCorner UIRectCornerTopLeft = 1u << 0;
inline constexpr UIRectCorner UIRectCornerTopRight = 1u << 1;
inline constexpr UIRectCorner UIRectCornerBottomLeft = 1u << 2;
inline constexpr UIRectCorner UIRectCornerBottomRight = 1u << 3;
inline constexpr UIRectCorner UIRectCornerAllCorners = ~0UL;

class UIBezierPath : public NSObject {
public:
    using Ptr = std::shared_ptr<UIBezierPath>;

    static Ptr bezierPath();
    static Ptr bezierPathWithRect(CGRect rect);
    static Ptr bezierPathWithOvalInRect(CGRect rect);
    // Circular corners, the radius limited to half the shorter side.
    static Ptr bezierPathWithRoundedRect(CGRect rect, CGFloat cornerRadius);
    // The given corners rounded by cornerRadii.width (the platform uses the width for both directions).
    static Ptr bezierPathWithRoundedRect(CGRect rect, UIRectCorner corners, CGSize cornerRadii);
    static Ptr bezierPathWithArcCenter(CGPoint center, CGFloat radius, CGFloat startAngle, CGFloat endAngle, bool clockwise);
    static Ptr bezierPathWithCGPath(const ::CGPath& path);
    Ptr copy() const;

    void moveToPoint(CGPoint point);
    void addLineToPoint(CGPoint point);
    void addCurveToPoint(CGPoint endPoint, CGPoint controlPoint1, CGPoint controlPoint2);
    void addQuadCurveToPoint(CGPoint endPoint, CGPoint controlPoint);
    // Joins the arc's start to the current point with a line when the path is not empty.
    void addArcWithCenter(CGPoint center, CGFloat radius, CGFloat startAngle, CGFloat endAngle, bool clockwise);
    void closePath();
    void removeAllPoints();
    void appendPath(const Ptr& path);
    void applyTransform(CGAffineTransform transform);
    // The same shape, each subpath run the other way.
    Ptr bezierPathByReversingPath() const;

    const ::CGPath& CGPath() const { return _path; }
    void setCGPath(const ::CGPath& path) { _path = path; }
    // Control points included; CGRectZero when empty.
    CGRect bounds() const;
    CGPoint currentPoint() const { return _path.currentPoint(); }
    bool isEmpty() const { return _path.isEmpty(); }
    // By the path's fill rule.
    bool containsPoint(CGPoint point) const;

    CGFloat lineWidth() const { return _lineWidth; }
    void setLineWidth(CGFloat width) { _lineWidth = width; }
    CGLineCap lineCapStyle() const { return _lineCap; }
    void setLineCapStyle(CGLineCap cap) { _lineCap = cap; }
    CGLineJoin lineJoinStyle() const { return _lineJoin; }
    void setLineJoinStyle(CGLineJoin join) { _lineJoin = join; }
    CGFloat miterLimit() const { return _miterLimit; }
    void setMiterLimit(CGFloat limit) { _miterLimit = limit; }
    CGFloat flatness() const { return _flatness; }
    void setFlatness(CGFloat flatness) { _flatness = flatness; }
    bool usesEvenOddFillRule() const { return _evenOdd; }
    void setUsesEvenOddFillRule(bool evenOdd) { _evenOdd = evenOdd; }
    // count 0 or a null pattern: solid.
    void setLineDash(const CGFloat* pattern, NSInteger count, CGFloat phase);
    // Each may be null. pattern, when given, must hold every length (ask for the count first).
    void getLineDash(CGFloat* pattern, NSInteger* count, CGFloat* phase) const;

    // On the current context, its state kept: fill with its fill colour, stroke with its stroke colour
    // and this path's line settings.
    void fill() const;
    void fillWithBlendMode(CGBlendMode mode, CGFloat alpha) const;
    void stroke() const;
    void strokeWithBlendMode(CGBlendMode mode, CGFloat alpha) const;
    // Intersects the current context's clip with the path (not undone: save the state around it).
    void addClip() const;

private:
    void applyLine(CGContextRef context) const;

    ::CGPath _path;
    CGFloat _lineWidth = 1;
    CGLineCap _lineCap = kCGLineCapButt;
    CGLineJoin _lineJoin = kCGLineJoinMiter;
    CGFloat _miterLimit = 10;
    CGFloat _flatness = 0.6;
    bool _evenOdd = false;
    std::vector<CGFloat> _dash;
    CGFloat _dashPhase = 0;
};
