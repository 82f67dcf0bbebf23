#pragma once
// A drawing context over a Cairo surface, with the platform's C functions over CGContextRef.
//
// Kinds of context: bitmaps made here (makeBitmap: ARGB, premultiplied, rows top first, y down with
// the scale in the base transform, as UIKit's image contexts), bitmaps of CGBitmapContextCreate (y up,
// origin bottom left, as the platform's: CGBitmapContext.h), and contexts over the view layer's
// surfaces (makeWithSurface, y down). Device space is the surface's pixels, origin top left.
//
// The context's cairo_t holds the CTM and the path clip; everything else of the graphics state
// (colours, line, alpha, blend mode, shadow, interpolation, antialiasing, mask clips) is kept here and
// saved by CGContextSaveGState. Code that draws on cairo() directly must balance its own
// cairo_save/cairo_restore; drawWithState lets such drawing take the context's alpha, blend mode,
// shadow and mask clips. The current path lives in device space (points are placed by the CTM when they
// are added, as the platform does) and is not part of the graphics state.
//
// Invalid input (a singular CTM, negative widths, dashes of nothing, non-finite coordinates) draws
// nothing rather than breaking the context. A context is used by one thread at a time.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "CoreGraphics/CGAffineTransform.h"
#include "CoreGraphics/CGColor.h"
#include "CoreGraphics/CGGradient.h"
#include "CoreGraphics/CGImage.h"
#include "CoreGraphics/CGPath.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

enum CGBlendMode {
    kCGBlendModeNormal,
    kCGBlendModeMultiply,
    kCGBlendModeScreen,
    kCGBlendModeOverlay,
    kCGBlendModeDarken,
    kCGBlendModeLighten,
    kCGBlendModeColorDodge,
    kCGBlendModeColorBurn,
    kCGBlendModeSoftLight,
    kCGBlendModeHardLight,
    kCGBlendModeDifference,
    kCGBlendModeExclusion,
    kCGBlendModeHue,
    kCGBlendModeSaturation,
    kCGBlendModeColor,
    kCGBlendModeLuminosity,
    kCGBlendModeClear,
    kCGBlendModeCopy,
    kCGBlendModeSourceIn,
    kCGBlendModeSourceOut,
    kCGBlendModeSourceAtop,
    kCGBlendModeDestinationOver,
    kCGBlendModeDestinationIn,
    kCGBlendModeDestinationOut,
    kCGBlendModeDestinationAtop,
    kCGBlendModeXOR,
    kCGBlendModePlusDarker,
    kCGBlendModePlusLighter,
};

enum CGInterpolationQuality {
    kCGInterpolationDefault = 0,
    kCGInterpolationNone = 1,
    kCGInterpolationLow = 2,
    kCGInterpolationMedium = 4,
    kCGInterpolationHigh = 3,
};

class CGContext {
public:
    // A bitmap of width x height pixels, cleared to transparent (opaque: RGB24, black); scale = pixels
    // per point, y down. nullptr when Cairo cannot make the surface.
    static std::shared_ptr<CGContext> makeBitmap(size_t pixelWidth, size_t pixelHeight, CGFloat scale = 1,
                                                 bool opaque = false);
    // A context drawing on an existing surface (referenced, not copied), y down with the scale.
    static std::shared_ptr<CGContext> makeWithSurface(cairo_surface_t* surface, CGFloat scale = 1);
    // A context on the surface with any base transform (user space of a fresh context -> pixels).
    static std::shared_ptr<CGContext> makeWithSurface(cairo_surface_t* surface, CGAffineTransform base, CGFloat scale);
    ~CGContext();
    CGContext(const CGContext&) = delete;
    CGContext& operator=(const CGContext&) = delete;

    cairo_t* cairo() const { return _cairo; }
    cairo_surface_t* surface() const { return _surface; }
    CGFloat scale() const { return _scale; }
    // The transform of a fresh context: shadow offsets and blurs are measured in it, as the platform's
    // base space.
    CGAffineTransform baseTransform() const { return _base; }
    size_t pixelWidth() const;
    size_t pixelHeight() const;
    size_t bytesPerRow() const;
    // The surface's pixels (premultiplied ARGB in native byte order, one uint32_t a pixel), after pending
    // drawing. For CGBitmapContextCreate contexts use CGBitmapContextGetData, which may be another buffer.
    uint8_t* data();

    // Runs draw on cairo() in user space (CTM and clip set; it sets its own source and paints) and lets
    // the result take the context's alpha, blend mode, shadow and mask clips, as the context's own
    // painting does. draw may run more than once (once for the shadow) and on another cairo_t.
    void drawWithState(const std::function<void(cairo_t*)>& draw);
    // The same for drawing whose shape is the rectangle (user space) whatever its alpha, as an image's
    // is: blend modes that reach the whole shape (destination-in and kin) act on all of the rectangle.
    void drawWithState(const std::function<void(cairo_t*)>& draw, CGRect shape);
    // Whether painting since the last reset composed by any operator but source-over (a blend mode,
    // clearing): the layer renderer asks it of the stores it fills with their background first.
    bool paintedWithOtherOperators() const;
    void resetPaintedWithOtherOperators();

    // The rest of the stand-in's state; defined in CGContextPrivate.h, for CoreGraphics' own files.
    struct Private;
    Private& internals() { return *_private; }

private:
    CGContext(cairo_surface_t* surface, CGAffineTransform base, CGFloat scale);
    cairo_surface_t* _surface = nullptr;
    cairo_t* _cairo = nullptr;
    CGFloat _scale = 1;
    CGAffineTransform _base;
    std::unique_ptr<Private> _private;
};

// A borrowed context: the platform's CGContextRef. Converts from a raw pointer and from the
// shared_ptr that owns a context, so both can be passed to the functions below; never owns.
class CGContextRef {
public:
    constexpr CGContextRef(CGContext* context = nullptr) : _context(context) {}
    CGContextRef(const std::shared_ptr<CGContext>& context) : _context(context.get()) {}
    constexpr operator CGContext*() const { return _context; }
    constexpr CGContext* operator->() const { return _context; }
    constexpr CGContext& operator*() const { return *_context; }
    constexpr CGContext* get() const { return _context; }

private:
    CGContext* _context;
};

// Every function does nothing (or answers zero, CGRectNull, identity) for a null context.

// Graphics state.
void CGContextSaveGState(CGContextRef c);
void CGContextRestoreGState(CGContextRef c);  // an unbalanced restore is ignored

// The CTM maps user space to device pixels.
void CGContextTranslateCTM(CGContextRef c, CGFloat tx, CGFloat ty);
void CGContextScaleCTM(CGContextRef c, CGFloat sx, CGFloat sy);
void CGContextRotateCTM(CGContextRef c, CGFloat angle);
void CGContextConcatCTM(CGContextRef c, CGAffineTransform transform);
CGAffineTransform CGContextGetCTM(CGContextRef c);
CGAffineTransform CGContextGetUserSpaceToDeviceSpaceTransform(CGContextRef c);
CGPoint CGContextConvertPointToDeviceSpace(CGContextRef c, CGPoint point);
CGPoint CGContextConvertPointToUserSpace(CGContextRef c, CGPoint point);
CGSize CGContextConvertSizeToDeviceSpace(CGContextRef c, CGSize size);
CGSize CGContextConvertSizeToUserSpace(CGContextRef c, CGSize size);
CGRect CGContextConvertRectToDeviceSpace(CGContextRef c, CGRect rect);
CGRect CGContextConvertRectToUserSpace(CGContextRef c, CGRect rect);

// Colours. Pattern colours paint their image tiled.
void CGContextSetFillColorWithColor(CGContextRef c, const CGColor& color);
void CGContextSetStrokeColorWithColor(CGContextRef c, const CGColor& color);
void CGContextSetRGBFillColor(CGContextRef c, CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);
void CGContextSetRGBStrokeColor(CGContextRef c, CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);
void CGContextSetGrayFillColor(CGContextRef c, CGFloat gray, CGFloat alpha);
void CGContextSetGrayStrokeColor(CGContextRef c, CGFloat gray, CGFloat alpha);
CGColor CGContextGetFillColor(CGContextRef c);  // the stand-in's own: the state's colours
CGColor CGContextGetStrokeColor(CGContextRef c);

// Lines.
void CGContextSetLineWidth(CGContextRef c, CGFloat width);  // negative widths count as 0
void CGContextSetLineCap(CGContextRef c, CGLineCap cap);
void CGContextSetLineJoin(CGContextRef c, CGLineJoin join);
void CGContextSetMiterLimit(CGContextRef c, CGFloat limit);
// count 0 (or no positive length) gives solid lines.
void CGContextSetLineDash(CGContextRef c, CGFloat phase, const CGFloat* lengths, size_t count);
void CGContextSetFlatness(CGContextRef c, CGFloat flatness);  // accepted, Cairo chooses its own

// Compositing. Blend modes map to Cairo's operators; PlusDarker has none and draws as Multiply,
// PlusLighter is Cairo's ADD. Copy, Clear and the source/destination-in/out/atop modes act only where
// the shape paints, as the platform's do.
void CGContextSetAlpha(CGContextRef c, CGFloat alpha);
void CGContextSetBlendMode(CGContextRef c, CGBlendMode mode);
void CGContextSetInterpolationQuality(CGContextRef c, CGInterpolationQuality quality);
CGInterpolationQuality CGContextGetInterpolationQuality(CGContextRef c);
void CGContextSetShouldAntialias(CGContextRef c, bool shouldAntialias);  // part of the state
void CGContextSetAllowsAntialiasing(CGContextRef c, bool allows);          // not part of the state

// Shadows: an offset and a blur in base space (so in points, y down, in UIKit's contexts), drawn under
// every painting from the painted shape's alpha, blurred by three box passes (standard deviation
// blur / 2). SetShadow uses black at 1/3 alpha; a clear colour or 0 blur and offset turns shadows off.
void CGContextSetShadow(CGContextRef c, CGSize offset, CGFloat blur);
void CGContextSetShadowWithColor(CGContextRef c, CGSize offset, CGFloat blur, const CGColor& color);

// Transparency layers: drawing between Begin and End is collected and then composited once with the
// alpha, blend mode and shadow that held at Begin.
void CGContextBeginTransparencyLayer(CGContextRef c);
void CGContextEndTransparencyLayer(CGContextRef c);

// The current path.
void CGContextBeginPath(CGContextRef c);
void CGContextMoveToPoint(CGContextRef c, CGFloat x, CGFloat y);
void CGContextAddLineToPoint(CGContextRef c, CGFloat x, CGFloat y);
void CGContextAddCurveToPoint(CGContextRef c, CGFloat cp1x, CGFloat cp1y, CGFloat cp2x, CGFloat cp2y, CGFloat x, CGFloat y);
void CGContextAddQuadCurveToPoint(CGContextRef c, CGFloat cpx, CGFloat cpy, CGFloat x, CGFloat y);
// clockwise in the platform's sense: 1 runs towards decreasing angles, which is clockwise where y points
// up and counter-clockwise on screen in a UIKit context (the reverse of UIBezierPath's flag).
void CGContextAddArc(CGContextRef c, CGFloat x, CGFloat y, CGFloat radius, CGFloat startAngle, CGFloat endAngle, int clockwise);
void CGContextAddArcToPoint(CGContextRef c, CGFloat x1, CGFloat y1, CGFloat x2, CGFloat y2, CGFloat radius);
void CGContextAddRect(CGContextRef c, CGRect rect);
void CGContextAddRects(CGContextRef c, const CGRect* rects, size_t count);
void CGContextAddLines(CGContextRef c, const CGPoint* points, size_t count);
void CGContextAddEllipseInRect(CGContextRef c, CGRect rect);
void CGContextAddPath(CGContextRef c, const CGPath& path);
void CGContextClosePath(CGContextRef c);
// In the current user space.
CGPath CGContextCopyPath(CGContextRef c);
bool CGContextIsPathEmpty(CGContextRef c);
CGRect CGContextGetPathBoundingBox(CGContextRef c);  // control points included; CGRectNull when empty
CGPoint CGContextGetPathCurrentPoint(CGContextRef c);
bool CGContextPathContainsPoint(CGContextRef c, CGPoint point, CGPathDrawingMode mode);

// Painting. The path functions paint the current path and then clear it.
void CGContextFillPath(CGContextRef c);
void CGContextEOFillPath(CGContextRef c);
void CGContextStrokePath(CGContextRef c);
void CGContextDrawPath(CGContextRef c, CGPathDrawingMode mode);
void CGContextFillRect(CGContextRef c, CGRect rect);
void CGContextFillRects(CGContextRef c, const CGRect* rects, size_t count);
void CGContextStrokeRect(CGContextRef c, CGRect rect);
void CGContextStrokeRectWithWidth(CGContextRef c, CGRect rect, CGFloat width);
void CGContextClearRect(CGContextRef c, CGRect rect);  // transparent, whatever the blend mode or alpha
void CGContextFillEllipseInRect(CGContextRef c, CGRect rect);
void CGContextStrokeEllipseInRect(CGContextRef c, CGRect rect);
// Pairs of points, each pair one line.
void CGContextStrokeLineSegments(CGContextRef c, const CGPoint* points, size_t count);

// Clipping (part of the state). Clip and EOClip use and clear the current path.
void CGContextClip(CGContextRef c);
void CGContextEOClip(CGContextRef c);
void CGContextClipToRect(CGContextRef c, CGRect rect);
void CGContextClipToRects(CGContextRef c, const CGRect* rects, size_t count);
// Clips by an image's coverage stretched over the rectangle (placed as CGContextDrawImage places
// images): an image mask lets 1 - sample through, a grey image its levels, a colour image its alpha.
void CGContextClipToMask(CGContextRef c, CGRect rect, const CGImageRef& mask);
// The path clip's extent in user space; the whole surface when nothing clips; CGRectNull when empty.
CGRect CGContextGetClipBoundingBox(CGContextRef c);

// Gradients fill the clip. Without the options nothing is painted before the start or after the end.
void CGContextDrawLinearGradient(CGContextRef c, const CGGradientRef& gradient, CGPoint startPoint, CGPoint endPoint,
                                 CGGradientDrawingOptions options);
void CGContextDrawRadialGradient(CGContextRef c, const CGGradientRef& gradient, CGPoint startCenter, CGFloat startRadius,
                                 CGPoint endCenter, CGFloat endRadius, CGGradientDrawingOptions options);

// Images. The image's first row goes to the rectangle's maximum y: upright where y points up (bitmap
// contexts), upside down in a UIKit context, as the platform draws. An image mask paints the fill
// colour through it.
void CGContextDrawImage(CGContextRef c, CGRect rect, const CGImageRef& image);
// Tiles of the rectangle's size, each placed as by CGContextDrawImage, from the rectangle's origin over
// the whole clip.
void CGContextDrawTiledImage(CGContextRef c, CGRect rect, const CGImageRef& image);

void CGContextFlush(CGContextRef c);
void CGContextSynchronize(CGContextRef c);
