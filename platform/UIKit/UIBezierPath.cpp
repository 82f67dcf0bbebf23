/*
 * Builds vector paths and paints them into the current graphics context. Factories and point
 * methods add to one CGPath, beside which the object keeps its line settings and fill rule; these
 * reach the context only when painting. Fills and strokes run between a save and a restore of the
 * graphics state, so the settings they change do not leak to later drawing. Painting and clipping
 * do nothing when there is no current context.
 */
#include "UIKit/UIBezierPath.h"

#include <algorithm>
#include <cmath>

#include "UIKit/UIGraphics.h"

UIBezierPath::Ptr UIBezierPath::bezierPath() { return NSAlloc<UIBezierPath>(); }

UIBezierPath::Ptr UIBezierPath::bezierPathWithRect(CGRect rect) {
    auto path = bezierPath();
    path->_path.addRect(rect);
    return path;
}

UIBezierPath::Ptr UIBezierPath::bezierPathWithOvalInRect(CGRect rect) {
    auto path = bezierPath();
    path->_path.addEllipseInRect(rect);
    return path;
}

UIBezierPath::Ptr UIBezierPath::bezierPathWithRoundedRect(CGRect rect, CGFloat cornerRadius) {
    return bezierPathWithRoundedRect(rect, UIRectCornerAllCorners, CGSizeMake(cornerRadius, cornerRadius));
}

UIBezierPath::Ptr UIBezierPath::bezierPathWithRoundedRect(CGRect rect, UIRectCorner corners, CGSize radii) {
    auto path = bezierPath();
    // A rect with negative sizes is turned into the same area with positive ones. The clamp below
    // needs this, as its upper bound must not be less than 0.
    rect = CGRectStandardize(rect);
    // Corners are circular: only the width of radii counts, and a NaN or infinite one becomes 0.
    // The radius is then held to half the shorter side, so 30 on a 100 by 40 rect becomes 20.
    CGFloat r = std::isfinite(radii.width) ? radii.width : 0;
    r = std::clamp(r, 0.0, std::min(rect.size.width, rect.size.height) / 2);
    auto radius = [&](UIRectCorner corner) { return (corners & corner) ? r : 0.0; };
    CGFloat tl = radius(UIRectCornerTopLeft), tr = radius(UIRectCornerTopRight);
    CGFloat br = radius(UIRectCornerBottomRight), bl = radius(UIRectCornerBottomLeft);
    CGFloat minX = rect.origin.x, minY = rect.origin.y, maxX = CGRectGetMaxX(rect), maxY = CGRectGetMaxY(rect);
    ::CGPath& p = path->_path;
    // The outline starts just after the top left corner and runs along the top, right, bottom and
    // left sides. A corner with radius 0 gets no arc, as the two lines already meet there.
    p.moveToPoint({minX + tl, minY});
    p.addLineToPoint({maxX - tr, minY});
    // For a 100 by 40 rect at the origin with radius 20, the line stops at (80, 0) and the arc
    // around (80, 20) leads to (100, 20), where the right side begins.
    if (tr > 0) p.addArc({maxX - tr, minY + tr}, tr, -M_PI / 2, 0, true);
    p.addLineToPoint({maxX, maxY - br});
    if (br > 0) p.addArc({maxX - br, maxY - br}, br, 0, M_PI / 2, true);
    p.addLineToPoint({minX + bl, maxY});
    if (bl > 0) p.addArc({minX + bl, maxY - bl}, bl, M_PI / 2, M_PI, true);
    p.addLineToPoint({minX, minY + tl});
    if (tl > 0) p.addArc({minX + tl, minY + tl}, tl, M_PI, 3 * M_PI / 2, true);
    p.closeSubpath();
    return path;
}

UIBezierPath::Ptr UIBezierPath::bezierPathWithArcCenter(CGPoint center, CGFloat radius, CGFloat start, CGFloat end,
                                                        bool clockwise) {
    auto path = bezierPath();
    path->_path.addArc(center, radius, start, end, clockwise);
    return path;
}

UIBezierPath::Ptr UIBezierPath::bezierPathWithCGPath(const ::CGPath& cgPath) {
    auto path = bezierPath();
    path->_path = cgPath;
    return path;
}

// A new drawing setting must be added here too, or copies lose it; bezierPathByReversingPath also
// starts from this copy to keep the line settings and fill rule.
UIBezierPath::Ptr UIBezierPath::copy() const {
    auto path = bezierPath();
    path->_path = _path;
    path->_lineWidth = _lineWidth;
    path->_lineCap = _lineCap;
    path->_lineJoin = _lineJoin;
    path->_miterLimit = _miterLimit;
    path->_flatness = _flatness;
    path->_evenOdd = _evenOdd;
    path->_dash = _dash;
    path->_dashPhase = _dashPhase;
    return path;
}

void UIBezierPath::moveToPoint(CGPoint point) { _path.moveToPoint(point); }
void UIBezierPath::addLineToPoint(CGPoint point) { _path.addLineToPoint(point); }
// CGPath takes the control points before the end point, so the arguments change places here and in
// the quadratic version.
void UIBezierPath::addCurveToPoint(CGPoint end, CGPoint c1, CGPoint c2) { _path.addCurveToPoint(c1, c2, end); }
void UIBezierPath::addQuadCurveToPoint(CGPoint end, CGPoint control) { _path.addQuadCurveToPoint(control, end); }
void UIBezierPath::addArcWithCenter(CGPoint center, CGFloat radius, CGFloat start, CGFloat end, bool clockwise) {
    _path.addArc(center, radius, start, end, clockwise);
}
void UIBezierPath::closePath() { _path.closeSubpath(); }
// Only the points go; line settings, dash and fill rule stay for the next shape.
void UIBezierPath::removeAllPoints() { _path = ::CGPath(); }
void UIBezierPath::appendPath(const Ptr& path) {
    if (path) _path.addPath(path->_path);
}
void UIBezierPath::applyTransform(CGAffineTransform transform) { _path = _path.transformed(transform); }

// Walks the elements, collects one subpath at a time and writes it out backwards, leaving the
// order of the subpaths as it was. Move A, line B, line C becomes move C, line B, line A.
UIBezierPath::Ptr UIBezierPath::bezierPathByReversingPath() const {
    auto reversed = copy();
    ::CGPath out;
    struct Segment {
        // A segment stores no start point: it is the end of the segment before it, or the
        // subpath's start for the first.
        CGPathElementType type;
        CGPoint controls[2];
        CGPoint end;
    };
    CGPoint start{}, subpathStart{};
    std::vector<Segment> segments;
    bool closed = false;
    auto flush = [&] {
        if (segments.empty()) {
            if (closed) out.moveToPoint(start);
            segments.clear();
            closed = false;
            return;
        }
        out.moveToPoint(segments.back().end);
        for (size_t k = segments.size(); k-- > 0;) {
            CGPoint to = k == 0 ? start : segments[k - 1].end;
            const Segment& s = segments[k];
            switch (s.type) {
            case kCGPathElementAddLineToPoint: out.addLineToPoint(to); break;
            case kCGPathElementAddQuadCurveToPoint: out.addQuadCurveToPoint(s.controls[0], to); break;
            // Run backwards, a cubic curve meets its second control point first, so the two are
            // swapped. A quadratic has just one and keeps it.
            case kCGPathElementAddCurveToPoint: out.addCurveToPoint(s.controls[1], s.controls[0], to); break;
            default: break;
            }
        }
        // The closing edge is not among the segments. For a closed triangle A, B, C the output is
        // move C, line B, line A, and this close supplies the edge from A to C.
        if (closed) out.closeSubpath();
        segments.clear();
        closed = false;
    };
    bool open = false;  // a subpath has begun
    for (const auto& e : _path.elements()) {
        switch (e.type) {
        case kCGPathElementMoveToPoint:
            // Must come before start is overwritten, because flush ends the reversed subpath at
            // the old start.
            if (open) flush();
            start = subpathStart = e.points[0];
            open = true;
            break;
        case kCGPathElementCloseSubpath:
            // Set before flush, which reads the flag to close the reversed subpath and then resets
            // it.
            closed = true;
            flush();
            start = subpathStart;
            open = false;
            break;
        default:
            if (!open) {  // drawing on after a close starts at the closed subpath's start
                start = subpathStart;
                open = true;
            }
            if (e.type == kCGPathElementAddLineToPoint) segments.push_back({e.type, {}, e.points[0]});
            else if (e.type == kCGPathElementAddQuadCurveToPoint) segments.push_back({e.type, {e.points[0]}, e.points[1]});
            else segments.push_back({e.type, {e.points[0], e.points[1]}, e.points[2]});
            break;
        }
    }
    // A last subpath that was not closed has no later element to trigger its output.
    if (open) flush();
    reversed->_path = out;
    return reversed;
}

CGRect UIBezierPath::bounds() const { return _path.isEmpty() ? CGRectZero : _path.boundingBox(); }

bool UIBezierPath::containsPoint(CGPoint point) const { return !_path.isEmpty() && _path.containsPoint(point, _evenOdd); }

void UIBezierPath::setLineDash(const CGFloat* pattern, NSInteger count, CGFloat phase) {
    _dash.clear();
    _dashPhase = phase;
    // A null pattern or a count of 0 leaves the dash empty, which applyLine passes on as a solid
    // line; the phase is stored either way.
    if (pattern && count > 0) _dash.assign(pattern, pattern + count);
}

void UIBezierPath::getLineDash(CGFloat* pattern, NSInteger* count, CGFloat* phase) const {
    // The caller's buffer must hold the whole pattern, as no capacity is checked. Calling first
    // with a null pattern gives the count needed.
    if (pattern) std::copy(_dash.begin(), _dash.end(), pattern);
    if (count) *count = NSInteger(_dash.size());
    if (phase) *phase = _dashPhase;
}

void UIBezierPath::applyLine(CGContextRef c) const {
    CGContextSetLineWidth(c, _lineWidth);
    CGContextSetLineCap(c, _lineCap);
    CGContextSetLineJoin(c, _lineJoin);
    CGContextSetMiterLimit(c, _miterLimit);
    CGContextSetLineDash(c, _dashPhase, _dash.empty() ? nullptr : _dash.data(), _dash.size());
}

void UIBezierPath::fillWithBlendMode(CGBlendMode mode, CGFloat alpha) const {
    CGContextRef c = UIGraphicsGetCurrentContext();
    if (!c) return;
    CGContextSaveGState(c);
    CGContextSetBlendMode(c, mode);
    CGContextSetAlpha(c, alpha);
    // Drops any path still pending in the context, so that only this one is painted.
    CGContextBeginPath(c);
    CGContextAddPath(c, _path);
    _evenOdd ? CGContextEOFillPath(c) : CGContextFillPath(c);
    CGContextRestoreGState(c);
}

void UIBezierPath::fill() const {
    CGContextRef c = UIGraphicsGetCurrentContext();
    if (!c) return;
    CGContextSaveGState(c);
    CGContextBeginPath(c);
    CGContextAddPath(c, _path);
    _evenOdd ? CGContextEOFillPath(c) : CGContextFillPath(c);
    CGContextRestoreGState(c);
}

void UIBezierPath::strokeWithBlendMode(CGBlendMode mode, CGFloat alpha) const {
    CGContextRef c = UIGraphicsGetCurrentContext();
    if (!c) return;
    CGContextSaveGState(c);
    CGContextSetBlendMode(c, mode);
    CGContextSetAlpha(c, alpha);
    // Line settings belong to the graphics state, so they are applied after the save and before
    // the stroke that uses them.
    applyLine(c);
    CGContextBeginPath(c);
    CGContextAddPath(c, _path);
    CGContextStrokePath(c);
    CGContextRestoreGState(c);
}

void UIBezierPath::stroke() const {
    CGContextRef c = UIGraphicsGetCurrentContext();
    if (!c) return;
    CGContextSaveGState(c);
    applyLine(c);
    CGContextBeginPath(c);
    CGContextAddPath(c, _path);
    CGContextStrokePath(c);
    CGContextRestoreGState(c);
}

// Unlike fill and stroke, this does not save and restore the state, since a restore would undo the
// clip at once. The clip narrows the current one and lasts until the caller restores a state saved
// earlier.
void UIBezierPath::addClip() const {
    CGContextRef c = UIGraphicsGetCurrentContext();
    if (!c) return;
    CGContextBeginPath(c);
    CGContextAddPath(c, _path);
    _evenOdd ? CGContextEOClip(c) : CGContextClip(c);
}
