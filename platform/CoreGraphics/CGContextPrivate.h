#pragma once
// Internal to CoreGraphics: the graphics state and bitmap facts behind a CGContext.

#include <cairo.h>
#include <memory>
#include <optional>
#include <vector>

#include "CoreGraphics/CGContext.h"
#include "CoreGraphics/CGPixelLayout.h"

using CGSurfacePtr = std::shared_ptr<cairo_surface_t>;
inline CGSurfacePtr CGSurfaceAdopt(cairo_surface_t* surface) {
    return CGSurfacePtr(surface, [](cairo_surface_t* s) { cairo_surface_destroy(s); });
}

struct CGContextGState {
    CGColor fill = CGColor::white(0, 1);
    CGColor stroke = CGColor::white(0, 1);
    CGFloat lineWidth = 1;
    CGLineCap lineCap = kCGLineCapButt;
    CGLineJoin lineJoin = kCGLineJoinMiter;
    CGFloat miterLimit = 10;
    std::vector<CGFloat> dash;  // empty: solid
    CGFloat dashPhase = 0;
    CGFloat alpha = 1;
    CGBlendMode blendMode = kCGBlendModeNormal;
    CGSize shadowOffset{};
    CGFloat shadowBlur = 0;
    CGColor shadowColor = CGColor::clear();
    CGInterpolationQuality interpolation = kCGInterpolationDefault;
    bool shouldAntialias = true;
    // Coverage of CGContextClipToMask, in device pixels from (maskX, maskY); none when empty.
    CGSurfacePtr maskClip;
    int maskX = 0, maskY = 0;
    // A CTM that Cairo cannot hold (not invertible): kept here, and nothing is drawn while it holds.
    bool singular = false;
    CGAffineTransform singularCTM;
    // Pushed by CGContextBeginTransparencyLayer (Cairo's group keeps the Cairo state), not by SaveGState.
    bool opensLayer = false;
};

// Facts of a CGBitmapContextCreate context. Its pixels are the caller's buffer (or one the context
// owns). When the buffer's layout is Cairo's own it is the surface's memory; otherwise ("mirrored")
// the surface is separate and the buffer is copied in before and out after every painting operation,
// so the buffer is always what was drawn and what the caller wrote between operations counts.
struct CGBitmapFacts {
    CGPixelLayout layout;
    size_t width = 0, height = 0, bytesPerRow = 0, bitsPerComponent = 8, bitsPerPixel = 32;
    CGBitmapInfo info = 0;
    CGColorSpaceRef space;
    uint8_t* data = nullptr;
    std::vector<uint8_t> owned;
    bool mirrored = false;
};

struct CGContext::Private {
    std::vector<CGContextGState> states = std::vector<CGContextGState>(1);  // back() is current
    CGPath path;  // device space
    bool allowsAntialiasing = true;
    std::optional<CGBitmapFacts> bitmap;
    bool otherOperators = false;  // see paintedWithOtherOperators

    CGContextGState& state() { return states.back(); }
};

// Around painting: the bitmap buffer is copied in and out where mirrored (see CGBitmapFacts).
void CGContextBeginPainting(CGContext& context);
void CGContextEndPainting(CGContext& context);
