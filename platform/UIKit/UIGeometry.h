/*
 * Edges are single bits, so a set of them is built with | and tested with &: Top | Bottom is 1 | 4
 * = 5, and All is 15.
 */
#pragma once
// UIKit's geometry values beyond CoreGraphics: rectangle edges and offsets. (UIEdgeInsets lives in
// CoreGraphics/CGGeometry.h.)

#include "CoreGraphics/CGGeometry.h"
#include "Foundation/NSObjCRuntime.h"

using UIRectEdge = NSUInteger;
enum : NSUInteger {
    UIRectEdgeNone = 0,
    UIRectEdgeTop = 1 << 0,
    UIRectEdgeLeft = 1 << 1,
    UIRectEdgeBottom = 1 << 2,
    UIRectEdgeRight = 1 << 3,
    UIRectEdgeAll = UIRectEdgeTop | UIRectEdgeLeft | UIRectEdgeBottom | UIRectEdgeRight,
};

struct UIOffset {
    CGFloat horizontal = 0, vertical = 0;
    // Compares both fields exactly, without tolerance for rounding.
    bool operator==(const UIOffset&) const = default;
};
inline constexpr UIOffset UIOffsetZero{};
inline UIOffset UIOffsetMake(CGFloat horizontal, CGFloat vertical) { return {horizontal, vertical}; }
