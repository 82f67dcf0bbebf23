/*
 * Rectangle arithmetic and the text forms of points, sizes, rectangles and insets, as free
 * functions that take their values by copy and share no state. Most of the arithmetic first brings
 * a negative size to its positive form, after setting aside the null rectangle, whose infinite
 * origin cannot be calculated with. Overlap and containment tests are built on intersection and
 * union. The text functions rest on two helpers, one that prints a number and one that scans a
 * string for several.
 */
#include "CoreGraphics/CGGeometry.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

// The same area described from its minimum corner: x 10 with width -4 becomes x 6 with width 4.
// The origin must move before the sign is flipped, because it needs the old negative size.
CGRect CGRectStandardize(CGRect r) {
    if (CGRectIsNull(r)) return r;
    if (r.size.width < 0) r.origin.x += r.size.width, r.size.width = -r.size.width;
    if (r.size.height < 0) r.origin.y += r.size.height, r.size.height = -r.size.height;
    return r;
}

CGFloat CGRectGetMinX(CGRect r) { return CGRectStandardize(r).origin.x; }
CGFloat CGRectGetMinY(CGRect r) { return CGRectStandardize(r).origin.y; }
CGFloat CGRectGetMaxX(CGRect r) { r = CGRectStandardize(r); return r.origin.x + r.size.width; }
CGFloat CGRectGetMaxY(CGRect r) { r = CGRectStandardize(r); return r.origin.y + r.size.height; }
CGFloat CGRectGetMidX(CGRect r) { r = CGRectStandardize(r); return r.origin.x + r.size.width / 2; }
CGFloat CGRectGetMidY(CGRect r) { r = CGRectStandardize(r); return r.origin.y + r.size.height / 2; }
CGFloat CGRectGetWidth(CGRect r) { return std::fabs(r.size.width); }
CGFloat CGRectGetHeight(CGRect r) { return std::fabs(r.size.height); }

// Only the origin decides: both coordinates must be positive infinity, and the size is not looked
// at.
bool CGRectIsNull(CGRect r) { return std::isinf(r.origin.x) && r.origin.x > 0 && std::isinf(r.origin.y) && r.origin.y > 0; }
bool CGRectIsEmpty(CGRect r) { return CGRectIsNull(r) || r.size.width == 0 || r.size.height == 0; }
bool CGRectIsInfinite(CGRect r) { return r == CGRectInfinite; }

CGRect CGRectOffset(CGRect r, CGFloat dx, CGFloat dy) {
    if (CGRectIsNull(r)) return r;
    r = CGRectStandardize(r);
    r.origin.x += dx;
    r.origin.y += dy;
    return r;
}

CGRect CGRectInset(CGRect r, CGFloat dx, CGFloat dy) {
    if (CGRectIsNull(r)) return r;
    r = CGRectStandardize(r);
    r.origin.x += dx;
    r.origin.y += dy;
    r.size.width -= 2 * dx;
    r.size.height -= 2 * dy;
    // Only a negative size gives the null rectangle. Width 10 with dx 5 keeps a rectangle of width
    // 0, while dx 6 gives null; a negative dx or dy makes the rectangle grow.
    if (r.size.width < 0 || r.size.height < 0) return CGRectNull;
    return r;
}

CGRect CGRectIntegral(CGRect r) {
    if (CGRectIsNull(r)) return r;
    r = CGRectStandardize(r);
    // Both edges are rounded outwards and the size is taken from them, since rounding the width by
    // itself could cut off the far edge. x 1.5 with width 2 ends at 3.5, so it becomes 1 to 4,
    // width 3.
    CGFloat minX = std::floor(r.origin.x), minY = std::floor(r.origin.y);
    CGFloat maxX = std::ceil(r.origin.x + r.size.width), maxY = std::ceil(r.origin.y + r.size.height);
    return CGRectMake(minX, minY, maxX - minX, maxY - minY);
}

CGRect CGRectUnion(CGRect a, CGRect b) {
    // A null rectangle adds nothing, and its infinite origin would spoil the maximum below. A
    // zero-size rectangle with a finite origin still stretches the union.
    if (CGRectIsNull(a)) return CGRectStandardize(b);
    if (CGRectIsNull(b)) return CGRectStandardize(a);
    a = CGRectStandardize(a);
    b = CGRectStandardize(b);
    CGFloat minX = std::min(a.origin.x, b.origin.x), minY = std::min(a.origin.y, b.origin.y);
    CGFloat maxX = std::max(CGRectGetMaxX(a), CGRectGetMaxX(b)), maxY = std::max(CGRectGetMaxY(a), CGRectGetMaxY(b));
    return CGRectMake(minX, minY, maxX - minX, maxY - minY);
}

CGRect CGRectIntersection(CGRect a, CGRect b) {
    if (CGRectIsNull(a) || CGRectIsNull(b)) return CGRectNull;
    a = CGRectStandardize(a);
    b = CGRectStandardize(b);
    CGFloat minX = std::max(a.origin.x, b.origin.x), minY = std::max(a.origin.y, b.origin.y);
    CGFloat maxX = std::min(CGRectGetMaxX(a), CGRectGetMaxX(b)), maxY = std::min(CGRectGetMaxY(a), CGRectGetMaxY(b));
    // The comparison is strict, so rectangles that share just an edge give a result of zero width
    // or height, not null.
    if (maxX < minX || maxY < minY) return CGRectNull;
    return CGRectMake(minX, minY, maxX - minX, maxY - minY);
}

bool CGRectIntersectsRect(CGRect a, CGRect b) {
    CGRect i = CGRectIntersection(a, b);
    // The emptiness test turns away rectangles that merely touch.
    return !CGRectIsNull(i) && !CGRectIsEmpty(i);
}

bool CGRectContainsPoint(CGRect r, CGPoint p) {
    if (CGRectIsNull(r)) return false;
    r = CGRectStandardize(r);
    return p.x >= r.origin.x && p.x < CGRectGetMaxX(r) && p.y >= r.origin.y && p.y < CGRectGetMaxY(r);
}

bool CGRectContainsRect(CGRect outer, CGRect inner) {
    if (CGRectIsNull(outer) || CGRectIsNull(inner)) return false;
    // The inner rectangle is contained when adding it leaves the outer one unchanged.
    return CGRectEqualToRect(CGRectUnion(outer, inner), CGRectStandardize(outer));
}

void CGRectDivide(CGRect r, CGRect* slice, CGRect* remainder, CGFloat amount, CGRectEdge edge) {
    r = CGRectStandardize(r);
    CGFloat extent = (edge == CGRectMinXEdge || edge == CGRectMaxXEdge) ? r.size.width : r.size.height;
    // Standardising has made the extent non-negative, as clamp needs. Amount 12 on a width of 10
    // takes 10 and leaves 0.
    amount = std::clamp(amount, 0.0, extent);
    CGRect s = r, rest = r;
    switch (edge) {
    case CGRectMinXEdge: s.size.width = amount; rest.origin.x += amount; rest.size.width -= amount; break;
    // With x 0, width 10 and amount 3, the slice starts at 7 and the remainder runs from 0 with
    // width 7.
    case CGRectMaxXEdge: s.origin.x = CGRectGetMaxX(r) - amount; s.size.width = amount; rest.size.width -= amount; break;
    case CGRectMinYEdge: s.size.height = amount; rest.origin.y += amount; rest.size.height -= amount; break;
    case CGRectMaxYEdge: s.origin.y = CGRectGetMaxY(r) - amount; s.size.height = amount; rest.size.height -= amount; break;
    }
    if (slice) *slice = s;
    if (remainder) *remainder = rest;
}

namespace {
std::string number(CGFloat v) {
    char buffer[32];
    // %g keeps six significant digits, so reading the text back may give a slightly different
    // value.
    std::snprintf(buffer, sizeof buffer, "%g", v);
    return buffer;
}

// Reads every number of a text such as "{{1, 2}, {3, 4}}" in order; missing ones read as 0.
std::vector<CGFloat> numbers(const std::string& text, size_t count) {
    std::vector<CGFloat> values;
    const char* p = text.c_str();
    while (*p && values.size() < count) {
        if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '+' || *p == '.') {
            char* end = nullptr;
            double v = std::strtod(p, &end);
            // A lone sign or dot is not a number; stepping over it keeps the loop from standing
            // still.
            if (end == p) { ++p; continue; }
            values.push_back(v);
            p = end;
        } else {
            ++p;
        }
    }
    // Callers index the result without checking its size, so it must have exactly count entries.
    values.resize(count, 0);
    return values;
}
}  // namespace

std::string NSStringFromCGPoint(CGPoint p) { return "{" + number(p.x) + ", " + number(p.y) + "}"; }
std::string NSStringFromCGSize(CGSize s) { return "{" + number(s.width) + ", " + number(s.height) + "}"; }
std::string NSStringFromCGRect(CGRect r) { return "{" + NSStringFromCGPoint(r.origin) + ", " + NSStringFromCGSize(r.size) + "}"; }
std::string NSStringFromUIEdgeInsets(UIEdgeInsets i) {
    return "{" + number(i.top) + ", " + number(i.left) + ", " + number(i.bottom) + ", " + number(i.right) + "}";
}

CGRect CGRectFromString(const std::string& text) {
    auto v = numbers(text, 4);
    return CGRectMake(v[0], v[1], v[2], v[3]);
}
CGPoint CGPointFromString(const std::string& text) {
    auto v = numbers(text, 2);
    return {v[0], v[1]};
}
CGSize CGSizeFromString(const std::string& text) {
    auto v = numbers(text, 2);
    return {v[0], v[1]};
}
UIEdgeInsets UIEdgeInsetsFromString(const std::string& text) {
    auto v = numbers(text, 4);
    return {v[0], v[1], v[2], v[3]};
}
