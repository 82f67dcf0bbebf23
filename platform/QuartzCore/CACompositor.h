#pragma once
// Composition of a layer tree onto a Cairo context, shared by CARenderer (with damage culling and kept
// stores) and CALayer::renderInContext. Internal to the layer library.
//
// Per layer, in order: shadow, then (clipped to the rounded bounds when masksToBounds) background,
// contents image, backing store, sublayers by zPosition, border; a mask multiplies the whole by its
// alpha; opacity below 1 fades the whole as one group. Transforms map through a 2-D projective matrix
// (a homography, from the transform's x, y and w columns); where it is not affine (m34 perspective)
// the layer is drawn by the affine map that best fits its four projected corners (least squares), so a
// flip or perspective card looks right while its content stays one flat image.
//
// Opaque are solid opaque backgrounds and pictures without alpha stretched over their layers (a video window).
// Sublayers that neither fade, mask nor clip round lend the opaque rectangles of their own sublayers (a cell's
// content view those of the opaque views in it); where they cover only part of a layer, its own drawing is
// made in the few pieces left.

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include <memory>
#include <vector>

#include "QuartzCore/CALayer.h"
#include "QuartzCore/CAMediaTiming.h"

namespace CACompositor {

// CoreGraphics' rectangle operations with the same results, inline for the frame's hot loops.
namespace Rect {
inline bool isNull(const CGRect& r) {
    return std::isinf(r.origin.x) && r.origin.x > 0 && std::isinf(r.origin.y) && r.origin.y > 0;
}
inline CGRect standard(CGRect r) {
    if (isNull(r)) return r;
    if (r.size.width < 0) r.origin.x += r.size.width, r.size.width = -r.size.width;
    if (r.size.height < 0) r.origin.y += r.size.height, r.size.height = -r.size.height;
    return r;
}
inline CGFloat minX(const CGRect& r) { return standard(r).origin.x; }
inline CGFloat minY(const CGRect& r) { return standard(r).origin.y; }
inline CGFloat maxX(const CGRect& r) {
    CGRect s = standard(r);
    return s.origin.x + s.size.width;
}
inline CGFloat maxY(const CGRect& r) {
    CGRect s = standard(r);
    return s.origin.y + s.size.height;
}
inline bool isEmpty(const CGRect& r) { return isNull(r) || r.size.width == 0 || r.size.height == 0; }
inline CGRect unite(CGRect a, CGRect b) {
    if (isNull(a)) return standard(b);
    if (isNull(b)) return standard(a);
    a = standard(a), b = standard(b);
    CGFloat x0 = std::min(a.origin.x, b.origin.x), y0 = std::min(a.origin.y, b.origin.y);
    CGFloat x1 = std::max(a.origin.x + a.size.width, b.origin.x + b.size.width);
    CGFloat y1 = std::max(a.origin.y + a.size.height, b.origin.y + b.size.height);
    return CGRect{{x0, y0}, {x1 - x0, y1 - y0}};
}
inline CGRect intersection(CGRect a, CGRect b) {
    if (isNull(a) || isNull(b)) return CGRectNull;
    a = standard(a), b = standard(b);
    CGFloat x0 = std::max(a.origin.x, b.origin.x), y0 = std::max(a.origin.y, b.origin.y);
    CGFloat x1 = std::min(a.origin.x + a.size.width, b.origin.x + b.size.width);
    CGFloat y1 = std::min(a.origin.y + a.size.height, b.origin.y + b.size.height);
    if (x1 < x0 || y1 < y0) return CGRectNull;
    return CGRect{{x0, y0}, {x1 - x0, y1 - y0}};
}
inline bool intersects(const CGRect& a, const CGRect& b) {
    CGRect i = intersection(a, b);
    return !isNull(i) && !isEmpty(i);
}
}  // namespace Rect

// Row-vector 3 x 3: [x y 1] * m.
struct Homography {
    CGFloat m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
};
Homography concat(const Homography& first, const Homography& then);
Homography fromTransform(const CATransform3D& t);
Homography scale(CGFloat s);
// The map from the layer's coordinates to its superlayer's, from presented values. The root is drawn
// with its bounds origin at the origin; a mask (parentValues null, not root) by its own geometry only.
CATransform3D localTransform(const CALayer& values, const CALayer* parentValues, bool root);
// The affine map used to draw a layer of the given bounds; false when a corner falls behind the eye.
bool affine(const Homography& h, CGRect bounds, cairo_matrix_t* out);
// The device bounding box (whole pixels, one pixel of margin) of a rectangle in the layer's coordinates.
CGRect deviceRect(const Homography& h, CGRect bounds, CGRect rect);
// What the layer itself may draw, in its coordinates: bounds, backing store, shadow.
CGRect ownExtent(const CALayer& layer, const CALayer& values);

struct Pass {
    cairo_t* cr = nullptr;
    cairo_matrix_t base;          // from the homographies' space to device
    CGFloat scale = 1;            // device pixels a point, for shadows and stores
    bool cull = false;            // skip subtrees outside clip (their rectangles are current)
    CGRect clip = CGRectNull;     // device pixels
    bool renderer = false;        // drawing a renderer frame: stores are current, transitions run
    CGContextRef context = nullptr;  // renderInContext: the caller's context, for direct drawing
    CFTimeInterval now = 0;
    size_t composited = 0;
    // A renderer frame's layers waiting to display (CALayerRenderState::deferredDisplay) may draw
    // straight onto the target where it is the surface drawn on (no group open), the mapping is one
    // store pixel to one device pixel, and nothing composed after them overlaps them; they are added
    // to drawnOnTarget. Else they display into their stores when composed.
    bool direct = false;
    int groups = 0;
    const std::shared_ptr<CGContext>* target = nullptr;
    std::vector<std::weak_ptr<CALayer>>* drawnOnTarget = nullptr;
    // The sublayer lists being composed, root first, and the index in each.
    struct Level {
        const std::vector<CALayer*>* order;
        size_t index;
        const CALayer* values;
        const void* state;  // the parent's CALayerRenderState, or null
    };
    static constexpr int kLevels = 24;
    Level levels[kLevels];
    int depth = 0;
};

void compose(CALayer& layer, const Homography& parent, const CALayer* parentValues, bool root, Pass& pass);
// Whether composing the root paints every pixel of the pass's clip opaque (so the clip need not be
// cleared first). Under the renderer's culling, compose also skips what lies under opaque sublayers:
// a layer's own drawing when its opaque, upright, square-cornered sublayers cover the clip together,
// and the sublayers under one that covers it alone.
bool coversOpaquely(CALayer& root, const Homography& base, const Pass& pass);

}  // namespace CACompositor
