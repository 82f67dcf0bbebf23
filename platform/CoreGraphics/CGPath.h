#pragma once
// A path of lines and curves in points. A value: copies are independent. The builders are the
// platform's (CGPathMoveToPoint ... as member operations); every builder takes an optional transform.

#include <vector>

#include "CoreGraphics/CGAffineTransform.h"

typedef struct _cairo cairo_t;

enum CGPathElementType {
    kCGPathElementMoveToPoint,
    kCGPathElementAddLineToPoint,
    kCGPathElementAddQuadCurveToPoint,
    kCGPathElementAddCurveToPoint,
    kCGPathElementCloseSubpath,
};

enum CGPathDrawingMode { kCGPathFill, kCGPathEOFill, kCGPathStroke, kCGPathFillStroke, kCGPathEOFillStroke };
enum CGLineCap { kCGLineCapButt, kCGLineCapRound, kCGLineCapSquare };
enum CGLineJoin { kCGLineJoinMiter, kCGLineJoinRound, kCGLineJoinBevel };

struct CGPathElement {
    CGPathElementType type;
    CGPoint points[3];  // 1 for move and line, 2 for quad curves, 3 for cubic curves, 0 for close
};

class CGPath {
public:
    CGPath() = default;

    void moveToPoint(CGPoint p, const CGAffineTransform* t = nullptr);
    void addLineToPoint(CGPoint p, const CGAffineTransform* t = nullptr);
    void addQuadCurveToPoint(CGPoint control, CGPoint end, const CGAffineTransform* t = nullptr);
    void addCurveToPoint(CGPoint control1, CGPoint control2, CGPoint end, const CGAffineTransform* t = nullptr);
    void closeSubpath();
    void addRect(CGRect rect, const CGAffineTransform* t = nullptr);
    void addLines(const std::vector<CGPoint>& points, const CGAffineTransform* t = nullptr);
    void addEllipseInRect(CGRect rect, const CGAffineTransform* t = nullptr);
    void addRoundedRect(CGRect rect, CGFloat cornerWidth, CGFloat cornerHeight, const CGAffineTransform* t = nullptr);
    // An arc around center from startAngle to endAngle (radians; y points down, so positive angles turn
    // clockwise on screen); clockwise chooses the direction in those flipped coordinates, as UIKit's arcs.
    void addArc(CGPoint center, CGFloat radius, CGFloat startAngle, CGFloat endAngle, bool clockwise,
                const CGAffineTransform* t = nullptr);
    // An arc tangent to the lines current point -> p1 and p1 -> p2.
    void addArcToPoint(CGPoint p1, CGPoint p2, CGFloat radius, const CGAffineTransform* t = nullptr);
    void addPath(const CGPath& other, const CGAffineTransform* t = nullptr);

    bool isEmpty() const { return _elements.empty(); }
    CGPoint currentPoint() const { return _current; }
    // Every point, control points included; boundingBox() is the curves' own extent.
    CGRect boundingBox() const;
    CGRect pathBoundingBox() const;
    bool containsPoint(CGPoint p, bool evenOdd = false, const CGAffineTransform* t = nullptr) const;
    const std::vector<CGPathElement>& elements() const { return _elements; }
    CGPath transformed(const CGAffineTransform& t) const;
    // A path whose fill is the outline of this path stroked with the given line.
    CGPath copyByStrokingPath(CGFloat lineWidth, CGLineCap cap, CGLineJoin join, CGFloat miterLimit) const;

    // Replays the path on a Cairo context (the stand-in's own drawing and the layer renderer use this).
    void addToCairo(cairo_t* cairo) const;

    bool operator==(const CGPath&) const;

private:
    std::vector<CGPathElement> _elements;
    CGPoint _current{};
    CGPoint _subpathStart{};
};

bool operator==(const CGPathElement& a, const CGPathElement& b);
