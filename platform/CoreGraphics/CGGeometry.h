#pragma once
// Points, sizes and rectangles in points (CGFloat is double), with the platform's functions.
// Rectangles may have negative sizes; the functions standardise them first, as the platform does.

#include <cmath>
#include <limits>
#include <string>

using CGFloat = double;

struct CGPoint {
    CGFloat x = 0, y = 0;
    bool operator==(const CGPoint&) const = default;
};

struct CGSize {
    CGFloat width = 0, height = 0;
    bool operator==(const CGSize&) const = default;
};

struct CGVector {
    CGFloat dx = 0, dy = 0;
    bool operator==(const CGVector&) const = default;
};

struct CGRect {
    CGPoint origin;
    CGSize size;
    bool operator==(const CGRect&) const = default;
};

enum CGRectEdge { CGRectMinXEdge, CGRectMinYEdge, CGRectMaxXEdge, CGRectMaxYEdge };

inline constexpr CGPoint CGPointZero{};
inline constexpr CGSize CGSizeZero{};
inline constexpr CGRect CGRectZero{};
// The null rectangle: what an empty intersection gives.
inline constexpr CGRect CGRectNull{{std::numeric_limits<CGFloat>::infinity(), std::numeric_limits<CGFloat>::infinity()}, {0, 0}};
inline constexpr CGRect CGRectInfinite{{-8.98846567431158e307, -8.98846567431158e307}, {std::numeric_limits<CGFloat>::max(), std::numeric_limits<CGFloat>::max()}};

inline CGPoint CGPointMake(CGFloat x, CGFloat y) { return {x, y}; }
inline CGSize CGSizeMake(CGFloat w, CGFloat h) { return {w, h}; }
inline CGVector CGVectorMake(CGFloat dx, CGFloat dy) { return {dx, dy}; }
inline CGRect CGRectMake(CGFloat x, CGFloat y, CGFloat w, CGFloat h) { return {{x, y}, {w, h}}; }

CGRect CGRectStandardize(CGRect rect);
CGFloat CGRectGetMinX(CGRect rect);
CGFloat CGRectGetMidX(CGRect rect);
CGFloat CGRectGetMaxX(CGRect rect);
CGFloat CGRectGetMinY(CGRect rect);
CGFloat CGRectGetMidY(CGRect rect);
CGFloat CGRectGetMaxY(CGRect rect);
CGFloat CGRectGetWidth(CGRect rect);
CGFloat CGRectGetHeight(CGRect rect);

bool CGRectIsNull(CGRect rect);
bool CGRectIsEmpty(CGRect rect);  // null, or zero width or height
bool CGRectIsInfinite(CGRect rect);
inline bool CGRectEqualToRect(CGRect a, CGRect b) {
    return CGRectStandardize(a) == CGRectStandardize(b) || (CGRectIsNull(a) && CGRectIsNull(b));
}
inline bool CGPointEqualToPoint(CGPoint a, CGPoint b) { return a == b; }
inline bool CGSizeEqualToSize(CGSize a, CGSize b) { return a == b; }

CGRect CGRectOffset(CGRect rect, CGFloat dx, CGFloat dy);
CGRect CGRectInset(CGRect rect, CGFloat dx, CGFloat dy);  // null when the inset leaves nothing
CGRect CGRectIntegral(CGRect rect);  // the smallest whole-number rectangle that holds it
CGRect CGRectUnion(CGRect a, CGRect b);
CGRect CGRectIntersection(CGRect a, CGRect b);  // CGRectNull when they do not meet
bool CGRectIntersectsRect(CGRect a, CGRect b);
// Min edges inclusive, max edges exclusive.
bool CGRectContainsPoint(CGRect rect, CGPoint point);
bool CGRectContainsRect(CGRect outer, CGRect inner);
void CGRectDivide(CGRect rect, CGRect* slice, CGRect* remainder, CGFloat amount, CGRectEdge edge);

std::string NSStringFromCGPoint(CGPoint point);  // "{x, y}"
std::string NSStringFromCGSize(CGSize size);     // "{w, h}"
std::string NSStringFromCGRect(CGRect rect);     // "{{x, y}, {w, h}}"
CGRect CGRectFromString(const std::string& text);
CGPoint CGPointFromString(const std::string& text);
CGSize CGSizeFromString(const std::string& text);

// Insets of a rectangle, as UIKit gives them.
struct UIEdgeInsets {
    CGFloat top = 0, left = 0, bottom = 0, right = 0;
    bool operator==(const UIEdgeInsets&) const = default;
};
inline constexpr UIEdgeInsets UIEdgeInsetsZero{};
inline UIEdgeInsets UIEdgeInsetsMake(CGFloat top, CGFloat left, CGFloat bottom, CGFloat right) {
    return {top, left, bottom, right};
}
inline bool UIEdgeInsetsEqualToEdgeInsets(UIEdgeInsets a, UIEdgeInsets b) { return a == b; }
inline CGRect UIEdgeInsetsInsetRect(CGRect rect, UIEdgeInsets insets) {
    return CGRectMake(rect.origin.x + insets.left, rect.origin.y + insets.top,
                      rect.size.width - insets.left - insets.right, rect.size.height - insets.top - insets.bottom);
}
std::string NSStringFromUIEdgeInsets(UIEdgeInsets insets);  // "{top, left, bottom, right}"
UIEdgeInsets UIEdgeInsetsFromString(const std::string& text);
