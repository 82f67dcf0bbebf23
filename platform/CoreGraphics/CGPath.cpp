/*
 * Builds a path as a list of elements and answers questions about its geometry. The transform
 * handed to an adding method is applied to the points before they are stored, so the elements,
 * _current and _subpathStart are in transformed coordinates. Compound shapes go through the move,
 * line, curve and close primitives, which keep those two points up to date. pathBoundingBox,
 * containsPoint and copyByStrokingPath replay the elements into a scratch Cairo context through
 * addToCairo and work from Cairo's answer.
 */
#include "CoreGraphics/CGPath.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>

namespace {
CGPoint apply(CGPoint p, const CGAffineTransform* t) { return t ? CGPointApplyAffineTransform(p, *t) : p; }
}  // namespace

// Compares just the points the element type uses, so leftover values in the other slots cannot
// make equal elements differ.
bool operator==(const CGPathElement& a, const CGPathElement& b) {
    if (a.type != b.type) return false;
    int n = a.type == kCGPathElementAddCurveToPoint ? 3 : a.type == kCGPathElementAddQuadCurveToPoint ? 2
          : a.type == kCGPathElementCloseSubpath ? 0 : 1;
    for (int i = 0; i < n; ++i)
        if (!(a.points[i] == b.points[i])) return false;
    return true;
}

// Equality is structural: a rectangle begun at another corner is a different path although it
// covers the same area.
bool CGPath::operator==(const CGPath& other) const { return _elements == other._elements; }

void CGPath::moveToPoint(CGPoint p, const CGAffineTransform* t) {
    p = apply(p, t);
    _elements.push_back({kCGPathElementMoveToPoint, {p}});
    _current = _subpathStart = p;
}

void CGPath::addLineToPoint(CGPoint p, const CGAffineTransform* t) {
    // A line needs a start, so on an empty path the point becomes a move. p is passed on
    // untransformed because moveToPoint applies t itself.
    if (_elements.empty()) return moveToPoint(p, t);
    p = apply(p, t);
    _elements.push_back({kCGPathElementAddLineToPoint, {p}});
    _current = p;
}

void CGPath::addQuadCurveToPoint(CGPoint c, CGPoint e, const CGAffineTransform* t) {
    // With no current point the curve starts at its own control point. This has to come before c
    // is transformed below, or t would be applied to it twice.
    if (_elements.empty()) moveToPoint(c, t);
    c = apply(c, t), e = apply(e, t);
    _elements.push_back({kCGPathElementAddQuadCurveToPoint, {c, e}});
    _current = e;
}

void CGPath::addCurveToPoint(CGPoint c1, CGPoint c2, CGPoint e, const CGAffineTransform* t) {
    if (_elements.empty()) moveToPoint(c1, t);
    c1 = apply(c1, t), c2 = apply(c2, t), e = apply(e, t);
    _elements.push_back({kCGPathElementAddCurveToPoint, {c1, c2, e}});
    _current = e;
}

void CGPath::closeSubpath() {
    // Closing an empty path, or closing twice in a row, adds nothing.
    if (_elements.empty() || _elements.back().type == kCGPathElementCloseSubpath) return;
    _elements.push_back({kCGPathElementCloseSubpath, {}});
    // A line added next without a move starts here, which matches Cairo's current point after a
    // close.
    _current = _subpathStart;
}

// The reserve at least doubles the capacity, because reserving just five more each time could
// reallocate for each rectangle. With 10 elements in a capacity of 10 it asks for max(15, 20) =
// 20.
void CGPath::addRect(CGRect r, const CGAffineTransform* t) {
    r = CGRectStandardize(r);
    // Its five elements at once: a filled rectangle is a path of its own, and rulers fill thousands a drawing.
    if (_elements.capacity() < _elements.size() + 5)
        _elements.reserve(std::max(_elements.size() + 5, 2 * _elements.capacity()));
    moveToPoint(r.origin, t);
    addLineToPoint({CGRectGetMaxX(r), r.origin.y}, t);
    addLineToPoint({CGRectGetMaxX(r), CGRectGetMaxY(r)}, t);
    addLineToPoint({r.origin.x, CGRectGetMaxY(r)}, t);
    closeSubpath();
}

void CGPath::addLines(const std::vector<CGPoint>& points, const CGAffineTransform* t) {
    // The first point is a move even when the path already has elements, so the points form a
    // subpath of their own.
    for (size_t i = 0; i < points.size(); ++i) i == 0 ? moveToPoint(points[i], t) : addLineToPoint(points[i], t);
}

void CGPath::addEllipseInRect(CGRect r, const CGAffineTransform* t) {
    r = CGRectStandardize(r);
    // Four cubic quarter arcs, starting at the right-most point, as the platform does.
    const CGFloat k = 0.5522847498307936;
    CGFloat cx = CGRectGetMidX(r), cy = CGRectGetMidY(r), rx = r.size.width / 2, ry = r.size.height / 2;
    // Each arc ends where the next begins. For the rectangle (0, 0, 20, 10) the path runs from
    // (20, 5) through (10, 10), (0, 5) and (10, 0) back to (20, 5).
    moveToPoint({cx + rx, cy}, t);
    addCurveToPoint({cx + rx, cy + k * ry}, {cx + k * rx, cy + ry}, {cx, cy + ry}, t);
    addCurveToPoint({cx - k * rx, cy + ry}, {cx - rx, cy + k * ry}, {cx - rx, cy}, t);
    addCurveToPoint({cx - rx, cy - k * ry}, {cx - k * rx, cy - ry}, {cx, cy - ry}, t);
    addCurveToPoint({cx + k * rx, cy - ry}, {cx + rx, cy - k * ry}, {cx + rx, cy}, t);
    closeSubpath();
}

void CGPath::addRoundedRect(CGRect r, CGFloat cw, CGFloat ch, const CGAffineTransform* t) {
    r = CGRectStandardize(r);
    // Corners may take at most half a side, so opposite ones never overlap: a width of 100 limits
    // cw to 50. Standardizing first keeps the upper bound from being negative, which std::clamp
    // requires.
    cw = std::clamp(cw, 0.0, r.size.width / 2);
    ch = std::clamp(ch, 0.0, r.size.height / 2);
    if (cw == 0 || ch == 0) return addRect(r, t);
    const CGFloat k = 0.5522847498307936;
    CGFloat minX = r.origin.x, minY = r.origin.y, maxX = CGRectGetMaxX(r), maxY = CGRectGetMaxY(r);
    moveToPoint({minX + cw, minY}, t);
    addLineToPoint({maxX - cw, minY}, t);
    // For the rectangle (0, 0, 100, 50) with cw = ch = 10, this corner runs from (90, 0) to (100,
    // 10) with control points near (95.52, 0) and (100, 4.48).
    addCurveToPoint({maxX - cw + k * cw, minY}, {maxX, minY + ch - k * ch}, {maxX, minY + ch}, t);
    addLineToPoint({maxX, maxY - ch}, t);
    addCurveToPoint({maxX, maxY - ch + k * ch}, {maxX - cw + k * cw, maxY}, {maxX - cw, maxY}, t);
    addLineToPoint({minX + cw, maxY}, t);
    addCurveToPoint({minX + cw - k * cw, maxY}, {minX, maxY - ch + k * ch}, {minX, maxY - ch}, t);
    addLineToPoint({minX, minY + ch}, t);
    addCurveToPoint({minX, minY + ch - k * ch}, {minX + cw - k * cw, minY}, {minX + cw, minY}, t);
    closeSubpath();
}

void CGPath::addArc(CGPoint c, CGFloat radius, CGFloat start, CGFloat end, bool clockwise, const CGAffineTransform* t) {
    if (radius < 0) radius = 0;
    // Normalise the sweep: clockwise (on screen, y down) means increasing angles.
    CGFloat sweep = end - start;
    const CGFloat twoPi = 2 * M_PI;
    if (clockwise) {
        // Brings a sweep of the wrong sign round to the requested direction: from 0 to -π/2
        // becomes 3π/2, and -2π becomes a full turn.
        if (sweep < 0) sweep = std::fmod(sweep, twoPi) + twoPi;
        if (sweep > twoPi) sweep = twoPi;
    } else {
        // The mirror case: from 0 to π/2 counter-clockwise becomes -3π/2.
        if (sweep > 0) sweep = std::fmod(sweep, twoPi) - twoPi;
        if (sweep < -twoPi) sweep = -twoPi;
    }
    CGPoint first{c.x + radius * std::cos(start), c.y + radius * std::sin(start)};
    // On a path with elements the arc is joined to the current point by a line.
    _elements.empty() ? moveToPoint(first, t) : addLineToPoint(first, t);
    // One cubic covers at most a quarter turn. The small subtraction keeps rounding from adding a
    // fifth segment to a full circle, and the minimum of one keeps the division below valid for a
    // zero sweep.
    int segments = std::max(1, int(std::ceil(std::fabs(sweep) / (M_PI / 2) - 1e-9)));
    CGFloat step = sweep / segments;
    // Control point distance as a fraction of the radius, about 0.5523 for a quarter turn. It
    // takes the sign of step, so the tangents below point the right way in both directions.
    CGFloat k = 4.0 / 3.0 * std::tan(step / 4);
    CGFloat a = start;
    for (int i = 0; i < segments; ++i, a += step) {
        CGFloat b = a + step;
        CGPoint p0{c.x + radius * std::cos(a), c.y + radius * std::sin(a)};
        CGPoint p3{c.x + radius * std::cos(b), c.y + radius * std::sin(b)};
        CGPoint p1{p0.x - k * radius * std::sin(a), p0.y + k * radius * std::cos(a)};
        CGPoint p2{p3.x + k * radius * std::sin(b), p3.y - k * radius * std::cos(b)};
        addCurveToPoint(p1, p2, p3, t);
    }
}

void CGPath::addArcToPoint(CGPoint p1, CGPoint p2, CGFloat radius, const CGAffineTransform* t) {
    if (_elements.empty()) moveToPoint(p1, t);
    // Work in untransformed space: the current point is stored transformed, so invert it back.
    CGPoint p0 = t ? CGPointApplyAffineTransform(_current, CGAffineTransformInvert(*t)) : _current;
    CGFloat ax = p0.x - p1.x, ay = p0.y - p1.y, bx = p2.x - p1.x, by = p2.y - p1.y;
    CGFloat la = std::hypot(ax, ay), lb = std::hypot(bx, by);
    // Without two distinct directions or a radius there is no corner to round, so only the line to
    // p1 remains.
    if (la == 0 || lb == 0 || radius == 0) return addLineToPoint(p1, t);
    CGFloat cross = ax * by - ay * bx;
    // p0, p1 and p2 lie practically on one line; the tangent and the centre would otherwise divide
    // by nearly zero.
    if (std::fabs(cross) < 1e-12) return addLineToPoint(p1, t);
    // Rounding can push the cosine just past 1 or -1, where acos gives NaN.
    CGFloat angle = std::acos(std::clamp((ax * bx + ay * by) / (la * lb), -1.0, 1.0));
    // Distance from p1 to both tangent points. With p0 (0, 0), p1 (10, 0), p2 (10, 10) and radius
    // 5 the angle is 90°, so dist is 5, the tangent points are (5, 0) and (10, 5) and the centre
    // is (5, 5).
    CGFloat dist = radius / std::tan(angle / 2);
    CGPoint t0{p1.x + ax / la * dist, p1.y + ay / la * dist};
    CGPoint t1{p1.x + bx / lb * dist, p1.y + by / lb * dist};
    // The centre lies along the bisector, radius away from both tangents.
    CGFloat nx = ax / la + bx / lb, ny = ay / la + by / lb, nl = std::hypot(nx, ny);
    CGFloat cd = radius / std::sin(angle / 2);
    CGPoint center{p1.x + nx / nl * cd, p1.y + ny / nl * cd};
    CGFloat start = std::atan2(t0.y - center.y, t0.x - center.x);
    CGFloat end = std::atan2(t1.y - center.y, t1.x - center.x);
    addLineToPoint(t0, t);
    // The sign of cross tells which way the corner turns. In the example above it is -100, so the
    // angle increases from -90° to 0, the short way round.
    addArc(center, radius, start, end, cross < 0, t);
}

void CGPath::addPath(const CGPath& other, const CGAffineTransform* t) {
    // Replaying through the adding methods applies t on top of the stored coordinates and leaves
    // the current point and subpath start as the last elements set them.
    for (const auto& e : other._elements) {
        switch (e.type) {
        case kCGPathElementMoveToPoint: moveToPoint(e.points[0], t); break;
        case kCGPathElementAddLineToPoint: addLineToPoint(e.points[0], t); break;
        case kCGPathElementAddQuadCurveToPoint: addQuadCurveToPoint(e.points[0], e.points[1], t); break;
        case kCGPathElementAddCurveToPoint: addCurveToPoint(e.points[0], e.points[1], e.points[2], t); break;
        case kCGPathElementCloseSubpath: closeSubpath(); break;
        }
    }
}

CGPath CGPath::transformed(const CGAffineTransform& t) const {
    CGPath copy;
    copy.addPath(*this, &t);
    return copy;
}

// Encloses control points as well as end points, so it can be larger than the curve. A quadratic
// from (0, 0) over (5, 10) to (10, 0) gives a height of 10, while pathBoundingBox gives about 5.
CGRect CGPath::boundingBox() const {
    if (_elements.empty()) return CGRectNull;
    CGFloat minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (const auto& e : _elements) {
        int n = e.type == kCGPathElementAddCurveToPoint ? 3 : e.type == kCGPathElementAddQuadCurveToPoint ? 2
              : e.type == kCGPathElementCloseSubpath ? 0 : 1;
        for (int i = 0; i < n; ++i) {
            minX = std::min(minX, e.points[i].x), maxX = std::max(maxX, e.points[i].x);
            minY = std::min(minY, e.points[i].y), maxY = std::max(maxY, e.points[i].y);
        }
    }
    return CGRectMake(minX, minY, maxX - minX, maxY - minY);
}

namespace {
// A scratch Cairo context for geometric questions.
struct Scratch {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    // Depends on surface being declared, and so initialised, first.
    cairo_t* cairo = cairo_create(surface);
    ~Scratch() {
        cairo_destroy(cairo);
        cairo_surface_destroy(surface);
    }
};
}  // namespace

CGRect CGPath::pathBoundingBox() const {
    if (_elements.empty()) return CGRectNull;
    Scratch s;
    addToCairo(s.cairo);
    double x1, y1, x2, y2;
    cairo_path_extents(s.cairo, &x1, &y1, &x2, &y2);
    return CGRectMake(x1, y1, x2 - x1, y2 - y1);
}

bool CGPath::containsPoint(CGPoint p, bool evenOdd, const CGAffineTransform* t) const {
    if (t) p = CGPointApplyAffineTransform(p, CGAffineTransformInvert(*t));
    Scratch s;
    addToCairo(s.cairo);
    cairo_set_fill_rule(s.cairo, evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    // Cairo ignores the surface's size and clip here, so the one-pixel scratch surface does not
    // limit the answer. Open subpaths count as closed.
    return cairo_in_fill(s.cairo, p.x, p.y);
}

// Appends to the path the context already holds, under its current matrix; a caller that wants
// this path alone must start with an empty one.
void CGPath::addToCairo(cairo_t* cairo) const {
    // Tracks the pen position, which the quadratic case needs as the curve's start.
    CGPoint current{};
    for (const auto& e : _elements) {
        switch (e.type) {
        case kCGPathElementMoveToPoint:
            cairo_move_to(cairo, e.points[0].x, e.points[0].y);
            current = e.points[0];
            break;
        case kCGPathElementAddLineToPoint:
            cairo_line_to(cairo, e.points[0].x, e.points[0].y);
            current = e.points[0];
            break;
        case kCGPathElementAddQuadCurveToPoint: {
            // Cairo has only cubic curves: raise the degree.
            CGPoint c = e.points[0], end = e.points[1];
            // Each cubic control point lies two thirds of the way from an end point to c: from (0,
            // 0) over (3, 3) to (6, 0) they are (2, 2) and (4, 2).
            cairo_curve_to(cairo, current.x + 2.0 / 3 * (c.x - current.x), current.y + 2.0 / 3 * (c.y - current.y),
                           end.x + 2.0 / 3 * (c.x - end.x), end.y + 2.0 / 3 * (c.y - end.y), end.x, end.y);
            current = end;
            break;
        }
        case kCGPathElementAddCurveToPoint:
            cairo_curve_to(cairo, e.points[0].x, e.points[0].y, e.points[1].x, e.points[1].y, e.points[2].x, e.points[2].y);
            current = e.points[2];
            break;
        case kCGPathElementCloseSubpath: {
            cairo_close_path(cairo);
            double x, y;
            cairo_get_current_point(cairo, &x, &y);
            current = {x, y};
            break;
        }
        }
    }
}

CGPath CGPath::copyByStrokingPath(CGFloat lineWidth, CGLineCap cap, CGLineJoin join, CGFloat miterLimit) const {
    // Cairo cannot hand back a stroke outline; approximate it by the flattened path's offset polygon per
    // segment. Precise enough for hit tests on lines, which is what callers use it for.
    CGPath out;
    Scratch s;
    addToCairo(s.cairo);
    // Flattening leaves moves, lines and closes, so the loop needs no curve case. On failure Cairo
    // returns a path without data and the loop adds nothing.
    cairo_path_t* flat = cairo_copy_path_flat(s.cairo);
    CGFloat h = lineWidth / 2;
    CGPoint last{}, start{};
    // header.length counts the header and its points, so it leads to the next header.
    for (int i = 0; i < flat->num_data; i += flat->data[i].header.length) {
        auto& d = flat->data[i];
        if (d.header.type == CAIRO_PATH_MOVE_TO) {
            last = start = CGPoint{flat->data[i + 1].point.x, flat->data[i + 1].point.y};
            continue;
        }
        // A close carries no point; its segment runs back to the start of the subpath.
        CGPoint next = d.header.type == CAIRO_PATH_CLOSE_PATH ? start : CGPoint{flat->data[i + 1].point.x, flat->data[i + 1].point.y};
        CGFloat dx = next.x - last.x, dy = next.y - last.y, len = std::hypot(dx, dy);
        // A zero-length segment has no direction, and dividing by len would give NaN.
        if (len > 0) {
            CGFloat nx = -dy / len * h, ny = dx / len * h;
            // Caps other than butt lengthen the segment by h at both ends. From (0, 0) to (10, 0)
            // with width 2, a butt quad spans x from 0 to 10, the others from -1 to 11.
            CGFloat ex = cap == kCGLineCapButt ? 0 : dx / len * h, ey = cap == kCGLineCapButt ? 0 : dy / len * h;
            out.addLines({{last.x + nx - ex, last.y + ny - ey}, {next.x + nx + ex, next.y + ny + ey},
                          {next.x - nx + ex, next.y - ny + ey}, {last.x - nx - ex, last.y - ny - ey}});
            out.closeSubpath();
        }
        if (join != kCGLineJoinMiter || miterLimit >= 0) out.addEllipseInRect(CGRectMake(next.x - h, next.y - h, 2 * h, 2 * h));
        last = next;
    }
    cairo_path_destroy(flat);
    return out;
}
