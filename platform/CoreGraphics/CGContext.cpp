/*
 * Draws paths, images, gradients and Cairo callbacks onto a Cairo surface under the platform's
 * drawing state. Painting functions describe their work as a PaintOp and hand it to paint, which
 * checks it, lets drawShadow draw the shadow and then calls composite; both end in render. State
 * lives in two stacks that must move together: Cairo's own, with the CTM and the path clips, and
 * the states in internals(), with colours, alpha, blend mode, shadow and mask clip. The current
 * path is kept in device space, outside both stacks.
 */
#include "CoreGraphics/CGContext.h"

#include <algorithm>
#include <cmath>

#include "CoreGraphics/CGBlur.h"
#include "CoreGraphics/CGContextPrivate.h"

// ---------------------------------------------------------------------------------------------------
// The context object

std::shared_ptr<CGContext> CGContext::makeBitmap(size_t pixelWidth, size_t pixelHeight, CGFloat scale, bool opaque) {
    // Tested before the casts to int below, so a huge size_t cannot wrap to a small or negative
    // size. Cairo's image surfaces do not go beyond 32767 pixels a side either.
    if (pixelWidth > 32767 || pixelHeight > 32767) return nullptr;
    cairo_surface_t* surface =
        cairo_image_surface_create(opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, int(pixelWidth), int(pixelHeight));
    // Cairo reports failure through an error surface, not nullptr, and that surface still has to
    // be released.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    auto context = makeWithSurface(surface, scale);
    cairo_surface_destroy(surface);  // the context holds its own reference
    return context;
}

std::shared_ptr<CGContext> CGContext::makeWithSurface(cairo_surface_t* surface, CGFloat scale) {
    return makeWithSurface(surface, CGAffineTransformMakeScale(scale, scale), scale);
}

std::shared_ptr<CGContext> CGContext::makeWithSurface(cairo_surface_t* surface, CGAffineTransform base, CGFloat scale) {
    if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return nullptr;
    return std::shared_ptr<CGContext>(new CGContext(surface, base, scale));
}

// Takes its own reference to the surface, so the caller may drop its one afterwards. The base
// transform is kept as well as set on Cairo, because drawShadow needs it apart from later CTM
// changes.
CGContext::CGContext(cairo_surface_t* surface, CGAffineTransform base, CGFloat scale)
    : _surface(cairo_surface_reference(surface)), _cairo(cairo_create(surface)), _scale(scale), _base(base),
      _private(std::make_unique<Private>()) {
    cairo_matrix_t m;
    cairo_matrix_init(&m, base.a, base.b, base.c, base.d, base.tx, base.ty);
    // The inversion serves as a test: setting a singular matrix would put the cairo_t into an
    // error state that it does not leave. For a singular base, Cairo keeps its identity matrix.
    if (cairo_matrix_invert(&m) == CAIRO_STATUS_SUCCESS) {
        // cairo_matrix_invert has overwritten m with the inverse, so the matrix is filled in a
        // second time.
        cairo_matrix_init(&m, base.a, base.b, base.c, base.d, base.tx, base.ty);
        cairo_set_matrix(_cairo, &m);
    }
}

CGContext::~CGContext() {
    cairo_destroy(_cairo);
    cairo_surface_destroy(_surface);
}

// True once composite has used an operator other than OVER, which includes the CLEAR of
// CGContextClearRect. It stays set until the reset below.
bool CGContext::paintedWithOtherOperators() const { return _private->otherOperators; }
void CGContext::resetPaintedWithOtherOperators() { _private->otherOperators = false; }

size_t CGContext::pixelWidth() const { return size_t(cairo_image_surface_get_width(_surface)); }
size_t CGContext::pixelHeight() const { return size_t(cairo_image_surface_get_height(_surface)); }
size_t CGContext::bytesPerRow() const { return size_t(cairo_image_surface_get_stride(_surface)); }

uint8_t* CGContext::data() {
    // Cairo may hold drawing back; the flush brings the bytes up to date before the caller reads
    // them.
    cairo_surface_flush(_surface);
    return cairo_image_surface_get_data(_surface);
}

// ---------------------------------------------------------------------------------------------------
// Helpers

namespace {

// Cairo names the matrix entries by row and column: x' = xx * x + xy * y + x0. The platform's c is
// therefore xy and its b is yx; swapping them would turn rotations the other way.
CGAffineTransform fromCairo(const cairo_matrix_t& m) { return {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0}; }

bool isFinite(CGFloat v) { return std::isfinite(v); }
bool isFinite(CGPoint p) { return isFinite(p.x) && isFinite(p.y); }
bool isFinite(CGRect r) { return isFinite(r.origin) && isFinite(r.size.width) && isFinite(r.size.height); }

// Tells whether Cairo can take the transform as its matrix. The determinant has to be clearly away
// from 0: a uniform scale of 1e-6 gives 1e-12 and passes, one of 1e-8 gives 1e-16 and does not.
bool invertible(const CGAffineTransform& t) {
    CGFloat det = t.a * t.d - t.b * t.c;
    return isFinite(t.a) && isFinite(t.b) && isFinite(t.c) && isFinite(t.d) && isFinite(t.tx) && isFinite(t.ty) && isFinite(det) &&
           std::fabs(det) > 1e-14;
}

bool pathIsFinite(const CGPath& path) {
    for (const auto& e : path.elements()) {
        // The number of points the element really uses: 3 for a cubic curve, 2 for a quadratic
        // one, 0 for a close, 1 for a move or a line. The remaining entries are not looked at.
        int n = e.type == kCGPathElementAddCurveToPoint ? 3 : e.type == kCGPathElementAddQuadCurveToPoint ? 2
              : e.type == kCGPathElementCloseSubpath ? 0 : 1;
        for (int i = 0; i < n; ++i)
            if (!isFinite(e.points[i]) || std::fabs(e.points[i].x) > 1e9 || std::fabs(e.points[i].y) > 1e9) return false;
    }
    return true;
}

cairo_operator_t operatorFor(CGBlendMode mode) {
    switch (mode) {
    case kCGBlendModeNormal: return CAIRO_OPERATOR_OVER;
    case kCGBlendModeMultiply: return CAIRO_OPERATOR_MULTIPLY;
    case kCGBlendModeScreen: return CAIRO_OPERATOR_SCREEN;
    case kCGBlendModeOverlay: return CAIRO_OPERATOR_OVERLAY;
    case kCGBlendModeDarken: return CAIRO_OPERATOR_DARKEN;
    case kCGBlendModeLighten: return CAIRO_OPERATOR_LIGHTEN;
    case kCGBlendModeColorDodge: return CAIRO_OPERATOR_COLOR_DODGE;
    case kCGBlendModeColorBurn: return CAIRO_OPERATOR_COLOR_BURN;
    case kCGBlendModeSoftLight: return CAIRO_OPERATOR_SOFT_LIGHT;
    case kCGBlendModeHardLight: return CAIRO_OPERATOR_HARD_LIGHT;
    case kCGBlendModeDifference: return CAIRO_OPERATOR_DIFFERENCE;
    case kCGBlendModeExclusion: return CAIRO_OPERATOR_EXCLUSION;
    case kCGBlendModeHue: return CAIRO_OPERATOR_HSL_HUE;
    case kCGBlendModeSaturation: return CAIRO_OPERATOR_HSL_SATURATION;
    case kCGBlendModeColor: return CAIRO_OPERATOR_HSL_COLOR;
    case kCGBlendModeLuminosity: return CAIRO_OPERATOR_HSL_LUMINOSITY;
    case kCGBlendModeClear: return CAIRO_OPERATOR_CLEAR;
    case kCGBlendModeCopy: return CAIRO_OPERATOR_SOURCE;
    case kCGBlendModeSourceIn: return CAIRO_OPERATOR_IN;
    case kCGBlendModeSourceOut: return CAIRO_OPERATOR_OUT;
    case kCGBlendModeSourceAtop: return CAIRO_OPERATOR_ATOP;
    case kCGBlendModeDestinationOver: return CAIRO_OPERATOR_DEST_OVER;
    case kCGBlendModeDestinationIn: return CAIRO_OPERATOR_DEST_IN;
    case kCGBlendModeDestinationOut: return CAIRO_OPERATOR_DEST_OUT;
    case kCGBlendModeDestinationAtop: return CAIRO_OPERATOR_DEST_ATOP;
    case kCGBlendModeXOR: return CAIRO_OPERATOR_XOR;
    // Cairo has no operator for this mode, so it paints exactly as Multiply does.
    case kCGBlendModePlusDarker: return CAIRO_OPERATOR_MULTIPLY;
    case kCGBlendModePlusLighter: return CAIRO_OPERATOR_ADD;
    }
    // Reached for a number cast to CGBlendMode that is none of the values above; it paints as
    // Normal.
    return CAIRO_OPERATOR_OVER;
}

cairo_filter_t filterFor(CGInterpolationQuality quality, bool interpolate) {
    // An image that asks not to be interpolated wins over the context's quality setting.
    if (!interpolate) return CAIRO_FILTER_NEAREST;
    switch (quality) {
    case kCGInterpolationNone: return CAIRO_FILTER_NEAREST;
    case kCGInterpolationLow: return CAIRO_FILTER_BILINEAR;
    case kCGInterpolationHigh: return CAIRO_FILTER_BEST;
    default: return CAIRO_FILTER_GOOD;
    }
}

// One painting operation: a shape and a source.
struct PaintOp {
    // Chooses which fields below are read: path for Fill and Stroke, rect for Rect, mask for Mask,
    // custom for Custom. Everything has no shape and covers the whole clip.
    enum Kind { Fill, Stroke, Rect, Everything, Mask, Custom } kind = Fill;
    // Borrowed, as mask is: both have to stay alive until paint returns.
    const CGPath* path = nullptr;  // Fill and Stroke: device space
    bool evenOdd = false;
    CGRect rect{};                    // Rect: user space
    cairo_surface_t* mask = nullptr;  // Mask: device space at (maskX, maskY)
    double maskX = 0, maskY = 0;
    std::function<void(cairo_t*)> custom;
    bool customHasRect = false;  // Custom: its coverage is rect, not what it paints
    // Sets the source on the cairo_t in user space; answers whether the alpha went into it.
    std::function<bool(cairo_t*, double alpha)> source;
};

// Where a painting goes: a cairo_t whose device pixel (0, 0) is the context's device pixel (ox, oy).
struct Target {
    // The offsets let one render function draw onto the context itself, with offsets 0, or onto a
    // smaller surface that holds just a part of it, as drawShadow does.
    cairo_t* cr;
    double ox = 0, oy = 0;
};

// Makes the target take the context's device coordinates. With ox = 100 and oy = 50, the context's
// pixel (120, 80) lands on the target's pixel (20, 30).
void setDeviceMatrix(const Target& t) {
    cairo_matrix_t m;
    cairo_matrix_init_translate(&m, -t.ox, -t.oy);
    cairo_set_matrix(t.cr, &m);
}

void setUserMatrix(const Target& t, const cairo_matrix_t& ctm) {
    cairo_matrix_t m = ctm;
    // x0 and y0 are added after the scaling and rotation, so they are in device pixels and the
    // offset is subtracted from them directly. A cairo_translate would scale it by the CTM.
    m.x0 -= t.ox;
    m.y0 -= t.oy;
    cairo_set_matrix(t.cr, &m);
}

// Copies the line settings to Cairo just before stroking, with unusable numbers replaced: a width
// that is not finite becomes 1 and a negative one 0, a miter limit that is not finite becomes 10
// and one below 1 becomes 1.
void applyLine(cairo_t* cr, const CGContextGState& st) {
    cairo_set_line_width(cr, std::max(0.0, isFinite(st.lineWidth) ? st.lineWidth : 1.0));
    cairo_set_line_cap(cr, st.lineCap == kCGLineCapRound ? CAIRO_LINE_CAP_ROUND
                         : st.lineCap == kCGLineCapSquare ? CAIRO_LINE_CAP_SQUARE : CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, st.lineJoin == kCGLineJoinRound ? CAIRO_LINE_JOIN_ROUND
                          : st.lineJoin == kCGLineJoinBevel ? CAIRO_LINE_JOIN_BEVEL : CAIRO_LINE_JOIN_MITER);
    cairo_set_miter_limit(cr, std::max(1.0, isFinite(st.miterLimit) ? st.miterLimit : 10.0));
    if (st.dash.empty()) cairo_set_dash(cr, nullptr, 0, 0);
    else cairo_set_dash(cr, st.dash.data(), int(st.dash.size()), isFinite(st.dashPhase) ? st.dashPhase : 0);
}

// Sets the source and answers whether alpha is already part of it. On false the caller has to
// apply the alpha while painting, or it would be lost. The coverage pass takes opaque white in
// place of the operation's own source.
bool applySource(cairo_t* cr, const PaintOp& op, double alpha, bool coverage) {
    if (coverage) {
        cairo_set_source_rgba(cr, 1, 1, 1, 1);
        return true;
    }
    if (op.source) return op.source(cr, alpha);
    cairo_set_source_rgba(cr, 0, 0, 0, alpha);
    return true;
}

// cairo_paint_with_alpha, except that pixman's HSL operators do not scale the source's colour by the
// alpha when it comes as a mask (they give invalid premultiplied pixels): for them the alpha is folded
// into the source first.
void paintWithAlpha(cairo_t* cr, double alpha) {
    const cairo_operator_t oper = cairo_get_operator(cr);
    // The range test relies on Cairo listing its four HSL operators next to each other, from hue
    // to luminosity.
    if (alpha >= 1 || oper < CAIRO_OPERATOR_HSL_HUE || oper > CAIRO_OPERATOR_HSL_LUMINOSITY) {
        cairo_paint_with_alpha(cr, alpha);
        return;
    }
    // The group's result replaces this pattern as the source further down, so a reference of our
    // own keeps it alive until we are done with it.
    cairo_pattern_t* source = cairo_pattern_reference(cairo_get_source(cr));
    cairo_push_group(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_set_source(cr, source);
    cairo_paint_with_alpha(cr, alpha);
    // Popping the group also restores the HSL operator that was in force before the push, so the
    // paint below blends with it, now at full alpha.
    cairo_pop_group_to_source(cr);
    cairo_pattern_destroy(source);
    cairo_paint(cr);
}

// Draws the operation onto the target with the operator. With coverage, the shape in opaque white.
void render(const Target& t, const cairo_matrix_t& ctm, const CGContextGState& st, bool antialias, const PaintOp& op,
            double alpha, cairo_operator_t oper, bool coverage) {
    cairo_t* cr = t.cr;
    cairo_save(cr);
    cairo_set_operator(cr, oper);
    cairo_set_antialias(cr, antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    // A coverage pass measures the shape alone; the operation's alpha is already in the painted
    // result and would otherwise count twice.
    double a = coverage ? 1 : alpha;
    switch (op.kind) {
    case PaintOp::Fill:
    case PaintOp::Stroke: {
        // The path is already in device space, so it is added under the device matrix. Cairo keeps
        // its points in device space too, so switching to the user matrix afterwards leaves the
        // outline alone and affects just the pen and the source.
        setDeviceMatrix(t);
        cairo_new_path(cr);
        op.path->addToCairo(cr);
        setUserMatrix(t, ctm);
        bool folded = applySource(cr, op, a, coverage);
        if (op.kind == PaintOp::Fill) {
            cairo_set_fill_rule(cr, op.evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
            if (folded) {
                cairo_fill(cr);
            } else {
                // cairo_fill cannot take a separate alpha, so the shape becomes a clip and the
                // source is painted through it. The enclosing save and restore remove the clip
                // again.
                cairo_clip(cr);
                paintWithAlpha(cr, a);
            }
        } else {
            applyLine(cr, st);
            if (folded) {
                cairo_stroke(cr);
            } else {
                // Cairo cannot clip to a stroke. The stroke is drawn into a group at full strength
                // with OVER, and the group is then painted with the alpha and the real operator,
                // so both are applied once.
                cairo_push_group(cr);
                cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
                cairo_stroke(cr);
                cairo_pop_group_to_source(cr);
                paintWithAlpha(cr, a);
            }
        }
        break;
    }
    case PaintOp::Rect:
        setUserMatrix(t, ctm);
        cairo_new_path(cr);
        cairo_rectangle(cr, op.rect.origin.x, op.rect.origin.y, op.rect.size.width, op.rect.size.height);
        cairo_clip(cr);
        if (applySource(cr, op, a, coverage)) cairo_paint(cr);
        else paintWithAlpha(cr, a);
        break;
    case PaintOp::Everything:
        setUserMatrix(t, ctm);
        if (applySource(cr, op, a, coverage)) cairo_paint(cr);
        else paintWithAlpha(cr, a);
        break;
    case PaintOp::Mask:
        setUserMatrix(t, ctm);
        // The source is set while the user matrix is in force and keeps that placement when the
        // matrix changes on the next line, which is there for the mask's position. The answer is
        // not used, so a Mask operation needs a source that takes the alpha itself, as the one in
        // drawShadow does.
        applySource(cr, op, a, coverage);
        setDeviceMatrix(t);
        cairo_mask_surface(cr, op.mask, op.maskX, op.maskY);
        break;
    case PaintOp::Custom:
        setUserMatrix(t, ctm);
        // With a known rectangle the coverage is drawn directly and the callback is not run again
        // for it.
        if (coverage && op.customHasRect) {
            cairo_new_path(cr);
            cairo_rectangle(cr, op.rect.origin.x, op.rect.origin.y, op.rect.size.width, op.rect.size.height);
            cairo_set_source_rgba(cr, 1, 1, 1, 1);
            cairo_fill(cr);
            break;
        }
        // The callback may paint several overlapping things. Collecting them in a group lets the
        // alpha and the operator apply to the finished picture instead of to each piece.
        cairo_push_group(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        if (op.custom) op.custom(cr);
        // Saved states do not include Cairo's path, so a path the callback left unfinished would
        // outlast the group.
        cairo_new_path(cr);
        cairo_pop_group_to_source(cr);
        paintWithAlpha(cr, a);
        break;
    }
    cairo_new_path(cr);
    cairo_restore(cr);
}

// False while the CTM cannot be inverted, because Cairo's matrix is then not the one the caller
// asked for, and after a Cairo error, when further calls would have no effect.
bool drawable(CGContext& c) {
    return !c.internals().state().singular && cairo_status(c.cairo()) == CAIRO_STATUS_SUCCESS;
}

// Both switches must be on: the first belongs to the saved state, the second to the context as a
// whole and is untouched by save and restore.
bool antialiasOn(CGContext& c) { return c.internals().state().shouldAntialias && c.internals().allowsAntialiasing; }

// The clip's extent in device pixels: x1, y1, x2, y2.
void clipDeviceExtents(cairo_t* cr, double e[4]) {
    cairo_save(cr);
    // Clip extents are answered in user space, so the identity matrix makes them device pixels.
    cairo_identity_matrix(cr);
    cairo_clip_extents(cr, &e[0], &e[1], &e[2], &e[3]);
    cairo_restore(cr);
}

// The upright device box around a user rectangle, as minimum and maximum corners. Under a CTM with
// a = 2, d = -2, ty = 100, the rectangle from (0, 0) to (10, 20) gives 0, 60, 20, 100.
void deviceBox(CGRect user, const cairo_matrix_t& ctm, double e[4]) {
    CGRect d = CGRectApplyAffineTransform(user, fromCairo(ctm));
    e[0] = d.origin.x, e[1] = d.origin.y, e[2] = d.origin.x + d.size.width, e[3] = d.origin.y + d.size.height;
}

// The device extent of what the operation paints, before clipping.
void shapeExtents(CGContext& c, const PaintOp& op, const cairo_matrix_t& ctm, double e[4]) {
    cairo_t* cr = c.cairo();
    switch (op.kind) {
    case PaintOp::Fill: {
        CGRect box = op.path->pathBoundingBox();
        e[0] = box.origin.x, e[1] = box.origin.y, e[2] = CGRectGetMaxX(box), e[3] = CGRectGetMaxY(box);
        return;
    }
    case PaintOp::Stroke: {
        Target t{cr};
        cairo_save(cr);
        setDeviceMatrix(t);
        cairo_new_path(cr);
        op.path->addToCairo(cr);
        setUserMatrix(t, ctm);
        applyLine(cr, c.internals().state());
        double x1, y1, x2, y2;
        cairo_stroke_extents(cr, &x1, &y1, &x2, &y2);
        cairo_new_path(cr);
        cairo_restore(cr);
        // cairo_stroke_extents answers in user space. Under a rotation this box is larger than the
        // stroke itself, which costs some area but cuts nothing off.
        deviceBox(CGRectMake(x1, y1, x2 - x1, y2 - y1), ctm, e);
        return;
    }
    case PaintOp::Rect: deviceBox(CGRectStandardize(op.rect), ctm, e); return;
    case PaintOp::Mask:
        e[0] = op.maskX, e[1] = op.maskY;
        e[2] = op.maskX + cairo_image_surface_get_width(op.mask), e[3] = op.maskY + cairo_image_surface_get_height(op.mask);
        return;
    // Everything and Custom have no bounds of their own here, so the clip stands in for them.
    default: clipDeviceExtents(cr, e); return;
    }
}

// Paints the operation onto the context with the operator, bounded by its shape and by mask clips.
void composite(CGContext& c, const PaintOp& op, const cairo_matrix_t& ctm, cairo_operator_t oper, double alpha) {
    auto& st = c.internals().state();
    // Recorded here because shadows and operations both pass through this function, including
    // those with a forced operator.
    if (oper != CAIRO_OPERATOR_OVER) c.internals().otherOperators = true;
    cairo_t* cr = c.cairo();
    bool aa = antialiasOn(c);
    // Cairo's unbounded operators reach past the shape; the platform's blend modes never do.
    bool unbounded = oper == CAIRO_OPERATOR_IN || oper == CAIRO_OPERATOR_OUT || oper == CAIRO_OPERATOR_DEST_IN ||
                     oper == CAIRO_OPERATOR_DEST_ATOP ||
                     ((oper == CAIRO_OPERATOR_SOURCE || oper == CAIRO_OPERATOR_CLEAR) &&
                      (op.kind == PaintOp::Stroke || op.kind == PaintOp::Custom || op.kind == PaintOp::Mask));
    // The common case: the operator stays inside the shape by itself and there is no mask to
    // apply, so the slower route through two groups is avoided.
    if (!unbounded && !st.maskClip) {
        render({cr}, ctm, st, aa, op, alpha, oper, false);
        return;
    }
    // The result painted over a copy of the destination, then put back through the coverage.
    cairo_surface_t* destination = cairo_get_group_target(cr);
    // The destination was fetched before this push; afterwards cairo_get_group_target would answer
    // the new, empty group.
    cairo_push_group(cr);
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, destination, 0, 0);
    // SOURCE copies colour and alpha exactly, replacing whatever the fresh group holds.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_restore(cr);
    render({cr}, ctm, st, aa, op, alpha, oper, false);
    cairo_pattern_t* result = cairo_pop_group(cr);

    // Collects, as alpha alone, how much of the result each pixel may take: the shape's coverage
    // times the mask clip.
    cairo_push_group_with_content(cr, CAIRO_CONTENT_ALPHA);
    if (unbounded) {
        render({cr}, ctm, st, aa, op, 1, CAIRO_OPERATOR_OVER, true);
    } else {
        // A bounded operator has left the pixels outside its shape equal to the copied
        // destination, so the shape needs no coverage here. Opaque everywhere leaves the limiting
        // to the mask.
        cairo_save(cr);
        cairo_set_source_rgba(cr, 0, 0, 0, 1);
        cairo_paint(cr);
        cairo_restore(cr);
    }
    if (st.maskClip) {
        cairo_save(cr);
        cairo_identity_matrix(cr);
        cairo_set_source_surface(cr, st.maskClip.get(), st.maskX, st.maskY);
        // DEST_IN multiplies the coverage so far by the mask's alpha. Where the mask surface does
        // not reach, its alpha counts as 0.
        cairo_set_operator(cr, CAIRO_OPERATOR_DEST_IN);
        cairo_paint(cr);
        cairo_restore(cr);
    }
    cairo_pattern_t* coverage = cairo_pop_group(cr);

    cairo_save(cr);
    cairo_set_source(cr, result);
    // SOURCE through a mask mixes: result * coverage + destination * (1 - coverage). At coverage
    // 0.25, a result alpha of 1 over a destination alpha of 0 gives 0.25, and at 0 the pixel keeps
    // its old value.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_mask(cr, coverage);
    cairo_restore(cr);
    cairo_pattern_destroy(coverage);
    cairo_pattern_destroy(result);
}

// A shadow needs a visible colour and either a blur or an offset; without those two it would lie
// exactly under the shape. Offsets and blurs that are not finite switch it off here, since the
// setter stores them unchecked.
bool shadowActive(const CGContextGState& st) {
    return st.shadowColor.alpha > 0 && isFinite(st.shadowBlur) && isFinite(st.shadowOffset.width) &&
           isFinite(st.shadowOffset.height) && (st.shadowBlur > 0 || st.shadowOffset.width != 0 || st.shadowOffset.height != 0);
}

// Draws the operation's alpha onto a surface of its own, blurs it and paints the shadow colour
// through it at the offset. When that surface would be empty, too large or cannot be made, just
// the shadow is left out; paint goes on with the operation.
void drawShadow(CGContext& c, const PaintOp& op, const cairo_matrix_t& ctm, cairo_operator_t oper) {
    auto& st = c.internals().state();
    CGAffineTransform base = c.baseTransform();
    // The offset goes through the base transform, not the CTM, so scaling or rotating the drawing
    // leaves the shadow's direction and distance alone. With a base scale of 2, an offset of (0,
    // 3) becomes 6 device pixels.
    double dx = base.a * st.shadowOffset.width + base.c * st.shadowOffset.height;
    double dy = base.b * st.shadowOffset.width + base.d * st.shadowOffset.height;
    // The square root of the determinant is the base's mean scale. At base scale 2 it is sqrt(4) =
    // 2, so a blur of 5 becomes 10 pixels and a standard deviation of 5.
    double blur = std::max(0.0, st.shadowBlur) * std::sqrt(std::fabs(base.a * base.d - base.b * base.c));
    int radius = CGBoxBlurRadiusForSigma(blur / 2, 3);
    // Three box passes spread a pixel by three times the radius; 2 more pixels leave room for soft
    // edges and rounding. Radius 4 gives 14.
    double margin = 3 * radius + 2;
    double shape[4], clip[4];
    shapeExtents(c, op, ctm, shape);
    clipDeviceExtents(c.cairo(), clip);
    if (shape[2] <= shape[0] || shape[3] <= shape[1] || clip[2] <= clip[0] || clip[3] <= clip[1]) return;
    // Only the part of the shape whose blurred, offset shadow can land inside the clip.
    double x1 = std::max(shape[0] - margin, clip[0] - dx - margin), y1 = std::max(shape[1] - margin, clip[1] - dy - margin);
    // For a shape from 0 to 1000, a clip from 0 to 100, dx = 20 and a margin of 14, x runs from
    // max(-14, -34) = -14 to min(1014, 94) = 94: 108 pixels instead of more than 1000.
    double x2 = std::min(shape[2] + margin, clip[2] - dx + margin), y2 = std::min(shape[3] + margin, clip[3] - dy + margin);
    // Written as a negation so that NaN bounds also end here, before they are cast to int.
    if (!(x2 > x1 && y2 > y1)) return;
    // Rounded outwards, so that pixels covered in part are included.
    int ox = int(std::floor(x1)), oy = int(std::floor(y1));
    int w = int(std::ceil(x2)) - ox, h = int(std::ceil(y2)) - oy;
    if (w <= 0 || h <= 0 || !CGImageSizeIsAcceptable(size_t(w), size_t(h))) return;
    cairo_surface_t* shadow = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
    if (cairo_surface_status(shadow) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(shadow);
        return;
    }
    cairo_t* scr = cairo_create(shadow);
    Target t{scr, double(ox), double(oy)};
    // These two kinds have no outline to stop them, and the new surface does not know the
    // context's clip. Without this clip they would fill the margin as well, and the shadow's soft
    // edge would be lost.
    if (op.kind == PaintOp::Everything || op.kind == PaintOp::Custom) {
        setDeviceMatrix(t);
        cairo_rectangle(scr, clip[0], clip[1], clip[2] - clip[0], clip[3] - clip[1]);
        cairo_clip(scr);
    }
    // The state's alpha goes into the shape here, which is why the shadow is painted with alpha 1
    // below. The A8 surface keeps just the alpha of what is drawn.
    render(t, ctm, st, antialiasOn(c), op, st.alpha, CAIRO_OPERATOR_OVER, false);
    // Released before the blur, which works on the surface's pixels directly.
    cairo_destroy(scr);
    CGBoxBlurSurface(shadow, radius, 3, CGBlurEdge::Transparent);

    CGColor color = st.shadowColor;
    PaintOp shadowOp;
    shadowOp.kind = PaintOp::Mask;
    shadowOp.mask = shadow;
    // The surface was drawn where the shape is; moving the mask is what applies the offset. The
    // sum may be fractional.
    shadowOp.maskX = ox + dx;
    shadowOp.maskY = oy + dy;
    shadowOp.source = [color](cairo_t* cr, double a) {
        cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha * a);
        return true;
    };
    // With a copy or clear operator the shadow is laid over the destination; other blend modes
    // apply to the shadow as well.
    bool replacing = oper == CAIRO_OPERATOR_SOURCE || oper == CAIRO_OPERATOR_CLEAR;
    composite(c, shadowOp, ctm, replacing ? CAIRO_OPERATOR_OVER : oper, 1);
    cairo_surface_destroy(shadow);
}

// The one way every painting function paints: shadow first, then the operation.
void paint(CGContext& c, const PaintOp& op, bool allowShadow = true, int forcedOperator = -1) {
    if (!drawable(c)) return;
    if ((op.kind == PaintOp::Fill || op.kind == PaintOp::Stroke) && (!op.path || op.path->isEmpty() || !pathIsFinite(*op.path)))
        return;
    if (op.kind == PaintOp::Rect && (!isFinite(op.rect) || CGRectIsEmpty(op.rect))) return;
    auto& st = c.internals().state();
    // The early returns above come before this call, so that it is matched by CGContextEndPainting
    // below.
    CGContextBeginPainting(c);
    cairo_matrix_t ctm;
    cairo_get_matrix(c.cairo(), &ctm);
    // A forced operator overrides the blend mode and also the state's alpha, which then counts as
    // 1. CGContextClearRect needs both to erase completely.
    cairo_operator_t oper = forcedOperator >= 0 ? cairo_operator_t(forcedOperator) : operatorFor(st.blendMode);
    if (allowShadow && shadowActive(st)) drawShadow(c, op, ctm, oper);
    composite(c, op, ctm, oper, forcedOperator >= 0 ? 1.0 : std::clamp(isFinite(st.alpha) ? st.alpha : 1.0, 0.0, 1.0));
    CGContextEndPainting(c);
}

// A source of a colour, including pattern colours.
std::function<bool(cairo_t*, double)> colorSource(const CGColor& color, CGInterpolationQuality quality) {
    if (color.pattern) {
        // The lambda holds its own reference to the image, so the tile outlives a later change of
        // the fill or stroke colour.
        auto image = color.pattern;
        CGFloat scale = color.patternScale > 0 ? color.patternScale : 1;
        return [image, scale, quality](cairo_t* cr, double) {
            cairo_surface_t* tile = image->colorSurface() ? image->colorSurface() : image->alphaSurface();
            cairo_pattern_t* pattern = cairo_pattern_create_for_surface(tile);
            cairo_matrix_t m;
            // A pattern matrix leads from user space to pattern pixels, so it scales up where one
            // might expect down: at scale 2, a tile of 20 pixels repeats every 10 points.
            cairo_matrix_init_scale(&m, scale, scale);
            cairo_pattern_set_matrix(pattern, &m);
            cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
            cairo_pattern_set_filter(pattern, filterFor(quality, image->shouldInterpolate()));
            cairo_set_source(cr, pattern);
            cairo_pattern_destroy(pattern);
            return false;
        };
    }
    return [color](cairo_t* cr, double a) {
        cairo_set_source_rgba(cr, color.red, color.green, color.blue, std::clamp(color.alpha, 0.0, 1.0) * a);
        return true;
    };
}

// User space -> image pixels for an image placed in rect, first row at the rectangle's maximum y.
cairo_matrix_t imageMatrix(CGRect rect, const CGImageRef& image) {
    double sx = double(image->width()) / rect.size.width, sy = double(image->height()) / rect.size.height;
    cairo_matrix_t m;
    cairo_matrix_init(&m, sx, 0, 0, -sy, -rect.origin.x * sx, CGRectGetMaxY(rect) * sy);
    return m;
}

// A pattern of one of an image's surfaces, placed by m (imageMatrix); the caller destroys it.
cairo_pattern_t* imagePattern(cairo_surface_t* surface, const cairo_matrix_t& m, cairo_extend_t extend,
                              cairo_filter_t filter) {
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
    cairo_pattern_set_matrix(pattern, &m);
    cairo_pattern_set_extend(pattern, extend);
    cairo_pattern_set_filter(pattern, filter);
    return pattern;
}

// A paint source of an image's colours placed by m; the alpha is left to the painter.
std::function<bool(cairo_t*, double)> imageSource(const CGImageRef& image, const cairo_matrix_t& m,
                                                  cairo_extend_t extend, cairo_filter_t filter) {
    return [image, m, extend, filter](cairo_t* cr, double) {
        cairo_pattern_t* pattern = imagePattern(image->colorSurface(), m, extend, filter);
        cairo_set_source(cr, pattern);
        cairo_pattern_destroy(pattern);
        return false;
    };
}

// The transform the caller believes is in force: the one kept aside while singular, otherwise
// Cairo's.
CGAffineTransform currentCTM(CGContext& c) {
    auto& st = c.internals().state();
    if (st.singular) return st.singularCTM;
    cairo_matrix_t m;
    cairo_get_matrix(c.cairo(), &m);
    return fromCairo(m);
}

// Sets the CTM to t, or keeps it aside when Cairo cannot hold it.
void setCTM(CGContext& c, const CGAffineTransform& t) {
    auto& st = c.internals().state();
    if (!invertible(t)) {
        // Cairo keeps its last usable matrix and drawable refuses to paint. The flag is part of
        // the saved state, so restoring a state saved earlier ends the condition.
        st.singular = true;
        st.singularCTM = t;
        return;
    }
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    cairo_set_matrix(c.cairo(), &m);
}

void concat(CGContextRef c, const CGAffineTransform& t) {
    if (!c) return;
    // The new transform comes first and the current one second, so it acts in the present user
    // space: after a scale of 2, a translation by 10 moves the origin 20 device pixels.
    setCTM(*c, CGAffineTransformConcat(t, currentCTM(*c)));
}

// The path belongs to the context, not to a saved state, so saving and restoring leave it alone.
// Its points are transformed when they are added, and later CTM changes do not move them.
CGPath& devicePath(CGContextRef c) { return c->internals().path; }

}  // namespace

// Runs the callback as a painting operation, so the state's alpha, blend mode, shadow and mask
// clip apply to it. The callback can run more than once for one call, for example first for the
// shadow and then for the picture.
void CGContext::drawWithState(const std::function<void(cairo_t*)>& draw) {
    PaintOp op;
    op.kind = PaintOp::Custom;
    op.custom = draw;
    paint(*this, op);
}

// As above, but the given user-space rectangle counts as the covered area when composite needs
// one. Transparent pixels that the callback leaves inside it then take part in blend modes such as
// copy.
void CGContext::drawWithState(const std::function<void(cairo_t*)>& draw, CGRect shape) {
    PaintOp op;
    op.kind = PaintOp::Custom;
    op.custom = draw;
    op.rect = shape;
    op.customHasRect = true;
    paint(*this, op);
}

// ---------------------------------------------------------------------------------------------------
// State

void CGContextSaveGState(CGContextRef c) {
    if (!c) return;
    auto& states = c->internals().states;
    states.push_back(states.back());
    // A copied mark would make this state look like the start of a layer: it could not be
    // restored, and ending the layer would stop at the wrong state.
    states.back().opensLayer = false;
    cairo_save(c->cairo());
}

void CGContextRestoreGState(CGContextRef c) {
    if (!c) return;
    auto& states = c->internals().states;
    // The bottom state stays, and a state opened by a layer is left to
    // CGContextEndTransparencyLayer, because Cairo must close it with a group pop, not a restore.
    if (states.size() <= 1 || states.back().opensLayer) return;
    states.pop_back();
    cairo_restore(c->cairo());
}

void CGContextTranslateCTM(CGContextRef c, CGFloat tx, CGFloat ty) { concat(c, CGAffineTransformMakeTranslation(tx, ty)); }
void CGContextScaleCTM(CGContextRef c, CGFloat sx, CGFloat sy) { concat(c, CGAffineTransformMakeScale(sx, sy)); }
void CGContextRotateCTM(CGContextRef c, CGFloat angle) { concat(c, CGAffineTransformMakeRotation(angle)); }
void CGContextConcatCTM(CGContextRef c, CGAffineTransform transform) { concat(c, transform); }
CGAffineTransform CGContextGetCTM(CGContextRef c) { return c ? currentCTM(*c) : CGAffineTransformIdentity; }
CGAffineTransform CGContextGetUserSpaceToDeviceSpaceTransform(CGContextRef c) { return CGContextGetCTM(c); }

CGPoint CGContextConvertPointToDeviceSpace(CGContextRef c, CGPoint point) {
    return CGPointApplyAffineTransform(point, CGContextGetCTM(c));
}
CGPoint CGContextConvertPointToUserSpace(CGContextRef c, CGPoint point) {
    return CGPointApplyAffineTransform(point, CGAffineTransformInvert(CGContextGetCTM(c)));
}
CGSize CGContextConvertSizeToDeviceSpace(CGContextRef c, CGSize size) {
    return CGSizeApplyAffineTransform(size, CGContextGetCTM(c));
}
CGSize CGContextConvertSizeToUserSpace(CGContextRef c, CGSize size) {
    return CGSizeApplyAffineTransform(size, CGAffineTransformInvert(CGContextGetCTM(c)));
}
CGRect CGContextConvertRectToDeviceSpace(CGContextRef c, CGRect rect) {
    return CGRectApplyAffineTransform(rect, CGContextGetCTM(c));
}
CGRect CGContextConvertRectToUserSpace(CGContextRef c, CGRect rect) {
    return CGRectApplyAffineTransform(rect, CGAffineTransformInvert(CGContextGetCTM(c)));
}

void CGContextSetFillColorWithColor(CGContextRef c, const CGColor& color) {
    if (c) c->internals().state().fill = color;
}
void CGContextSetStrokeColorWithColor(CGContextRef c, const CGColor& color) {
    if (c) c->internals().state().stroke = color;
}
void CGContextSetRGBFillColor(CGContextRef c, CGFloat r, CGFloat g, CGFloat b, CGFloat a) {
    CGContextSetFillColorWithColor(c, CGColorCreateGenericRGB(r, g, b, a));
}
void CGContextSetRGBStrokeColor(CGContextRef c, CGFloat r, CGFloat g, CGFloat b, CGFloat a) {
    CGContextSetStrokeColorWithColor(c, CGColorCreateGenericRGB(r, g, b, a));
}
void CGContextSetGrayFillColor(CGContextRef c, CGFloat gray, CGFloat a) {
    CGContextSetFillColorWithColor(c, CGColorCreateGenericGray(gray, a));
}
void CGContextSetGrayStrokeColor(CGContextRef c, CGFloat gray, CGFloat a) {
    CGContextSetStrokeColorWithColor(c, CGColorCreateGenericGray(gray, a));
}
CGColor CGContextGetFillColor(CGContextRef c) { return c ? c->internals().state().fill : CGColor::clear(); }
CGColor CGContextGetStrokeColor(CGContextRef c) { return c ? c->internals().state().stroke : CGColor::clear(); }

void CGContextSetLineWidth(CGContextRef c, CGFloat width) {
    if (c) c->internals().state().lineWidth = isFinite(width) ? std::max(0.0, width) : 1;
}
void CGContextSetLineCap(CGContextRef c, CGLineCap cap) {
    if (c) c->internals().state().lineCap = cap;
}
void CGContextSetLineJoin(CGContextRef c, CGLineJoin join) {
    if (c) c->internals().state().lineJoin = join;
}
void CGContextSetMiterLimit(CGContextRef c, CGFloat limit) {
    // Stored as given; applyLine replaces unusable values when a stroke is made.
    if (c) c->internals().state().miterLimit = limit;
}
void CGContextSetLineDash(CGContextRef c, CGFloat phase, const CGFloat* lengths, size_t count) {
    if (!c) return;
    auto& st = c->internals().state();
    // Cleared first, so that missing, negative, non-finite or all-zero lengths leave a solid line.
    // Cairo would go into an error state over a negative or all-zero dash, which would stop later
    // drawing too.
    st.dash.clear();
    st.dashPhase = isFinite(phase) ? phase : 0;
    if (!lengths) return;
    bool anyPositive = false, valid = true;
    for (size_t i = 0; i < count; ++i) {
        if (!isFinite(lengths[i]) || lengths[i] < 0) valid = false;
        if (lengths[i] > 0) anyPositive = true;
    }
    if (valid && anyPositive) st.dash.assign(lengths, lengths + count);
}
void CGContextSetFlatness(CGContextRef, CGFloat) {}

void CGContextSetAlpha(CGContextRef c, CGFloat alpha) {
    if (c) c->internals().state().alpha = isFinite(alpha) ? std::clamp(alpha, 0.0, 1.0) : 1;
}
void CGContextSetBlendMode(CGContextRef c, CGBlendMode mode) {
    if (c) c->internals().state().blendMode = mode;
}
void CGContextSetInterpolationQuality(CGContextRef c, CGInterpolationQuality quality) {
    if (c) c->internals().state().interpolation = quality;
}
CGInterpolationQuality CGContextGetInterpolationQuality(CGContextRef c) {
    return c ? c->internals().state().interpolation : kCGInterpolationDefault;
}
void CGContextSetShouldAntialias(CGContextRef c, bool shouldAntialias) {
    if (c) c->internals().state().shouldAntialias = shouldAntialias;
}
void CGContextSetAllowsAntialiasing(CGContextRef c, bool allows) {
    if (c) c->internals().allowsAntialiasing = allows;
}

void CGContextSetShadowWithColor(CGContextRef c, CGSize offset, CGFloat blur, const CGColor& color) {
    if (!c) return;
    auto& st = c->internals().state();
    st.shadowOffset = offset;
    st.shadowBlur = blur;
    st.shadowColor = color;
    // The shadow is painted in a flat colour, so a pattern is dropped and its image is not kept
    // alive for nothing.
    st.shadowColor.pattern = nullptr;
}
void CGContextSetShadow(CGContextRef c, CGSize offset, CGFloat blur) {
    // The default shadow is black at one third alpha.
    CGContextSetShadowWithColor(c, offset, blur, CGColor::white(0, 1.0 / 3));
}

// Sends further drawing into a Cairo group until the layer is ended. Fill, stroke, line settings
// and CTM carry over from outside.
void CGContextBeginTransparencyLayer(CGContextRef c) {
    if (!c) return;
    auto& states = c->internals().states;
    states.push_back(states.back());
    auto& inside = states.back();
    inside.opensLayer = true;
    // Alpha, blend mode, shadow and mask clip are reset inside because the outer state applies
    // them to the finished layer. Keeping them would apply them twice: alpha 0.5 would end up as
    // 0.25.
    inside.alpha = 1;
    inside.blendMode = kCGBlendModeNormal;
    inside.shadowColor = CGColor::clear();
    inside.maskClip = nullptr;
    cairo_push_group(c->cairo());
}

void CGContextEndTransparencyLayer(CGContextRef c) {
    if (!c) return;
    auto& states = c->internals().states;
    // Searches from the top for the innermost open layer. Without one the call does nothing, so no
    // group is popped that was not pushed.
    auto layer = std::find_if(states.rbegin(), states.rend(), [](const CGContextGState& s) { return s.opensLayer; });
    if (layer == states.rend()) return;
    // Undoes saves made inside the layer and not restored, on both stacks, so that the group pop
    // meets its own push.
    while (!states.back().opensLayer) {
        states.pop_back();
        cairo_restore(c->cairo());
    }
    cairo_pattern_t* group = cairo_pop_group(c->cairo());
    // The layer's state has to go before the paint below, which is meant to see the outer alpha,
    // blend mode, shadow and mask clip.
    states.pop_back();
    PaintOp op;
    op.kind = PaintOp::Everything;
    // The lambda borrows the group; it is destroyed after paint has returned. The answer false
    // leaves the outer alpha to the painter.
    op.source = [group](cairo_t* cr, double) {
        cairo_set_source(cr, group);
        return false;
    };
    paint(*c, op);
    cairo_pattern_destroy(group);
}

// ---------------------------------------------------------------------------------------------------
// The path

void CGContextBeginPath(CGContextRef c) {
    if (c) devicePath(c) = CGPath();
}
void CGContextMoveToPoint(CGContextRef c, CGFloat x, CGFloat y) {
    if (!c) return;
    auto t = currentCTM(*c);
    devicePath(c).moveToPoint({x, y}, &t);
}
void CGContextAddLineToPoint(CGContextRef c, CGFloat x, CGFloat y) {
    if (!c) return;
    auto t = currentCTM(*c);
    devicePath(c).addLineToPoint({x, y}, &t);
}
void CGContextAddCurveToPoint(CGContextRef c, CGFloat cp1x, CGFloat cp1y, CGFloat cp2x, CGFloat cp2y, CGFloat x, CGFloat y) {
    if (!c) return;
    auto t = currentCTM(*c);
    devicePath(c).addCurveToPoint({cp1x, cp1y}, {cp2x, cp2y}, {x, y}, &t);
}
void CGContextAddQuadCurveToPoint(CGContextRef c, CGFloat cpx, CGFloat cpy, CGFloat x, CGFloat y) {
    if (!c) return;
    auto t = currentCTM(*c);
    devicePath(c).addQuadCurveToPoint({cpx, cpy}, {x, y}, &t);
}
void CGContextAddArc(CGContextRef c, CGFloat x, CGFloat y, CGFloat radius, CGFloat startAngle, CGFloat endAngle, int clockwise) {
    if (!c) return;
    auto t = currentCTM(*c);
    // CGPath's flag is UIKit's (towards increasing angles); the platform's C flag runs the other way.
    devicePath(c).addArc({x, y}, radius, startAngle, endAngle, clockwise == 0, &t);
}
void CGContextAddArcToPoint(CGContextRef c, CGFloat x1, CGFloat y1, CGFloat x2, CGFloat y2, CGFloat radius) {
    if (!c) return;
    auto t = currentCTM(*c);
    if (!invertible(t)) return;
    devicePath(c).addArcToPoint({x1, y1}, {x2, y2}, radius, &t);
}
void CGContextAddRect(CGContextRef c, CGRect rect) {
    if (!c) return;
    auto t = currentCTM(*c);
    devicePath(c).addRect(rect, &t);
}
void CGContextAddRects(CGContextRef c, const CGRect* rects, size_t count) {
    for (size_t i = 0; rects && i < count; ++i) CGContextAddRect(c, rects[i]);
}
void CGContextAddLines(CGContextRef c, const CGPoint* points, size_t count) {
    if (!c || !points || count == 0) return;
    auto t = currentCTM(*c);
    devicePath(c).addLines(std::vector<CGPoint>(points, points + count), &t);
}
void CGContextAddEllipseInRect(CGContextRef c, CGRect rect) {
    if (!c) return;
    auto t = currentCTM(*c);
    devicePath(c).addEllipseInRect(rect, &t);
}
void CGContextAddPath(CGContextRef c, const CGPath& path) {
    if (!c) return;
    auto t = currentCTM(*c);
    devicePath(c).addPath(path, &t);
}
void CGContextClosePath(CGContextRef c) {
    if (c) devicePath(c).closeSubpath();
}

CGPath CGContextCopyPath(CGContextRef c) {
    if (!c) return {};
    // The stored points are in device space; the inverse of the present CTM brings them back to
    // user space, which need not be the one they were added in.
    return devicePath(c).transformed(CGAffineTransformInvert(currentCTM(*c)));
}
bool CGContextIsPathEmpty(CGContextRef c) { return !c || devicePath(c).isEmpty(); }
CGRect CGContextGetPathBoundingBox(CGContextRef c) {
    if (!c || devicePath(c).isEmpty()) return CGRectNull;
    // The box is taken after converting the path, not before: under a rotation, converting the
    // device box would give a larger one than the path needs.
    return CGContextCopyPath(c).boundingBox();
}
CGPoint CGContextGetPathCurrentPoint(CGContextRef c) {
    if (!c || devicePath(c).isEmpty()) return CGPointZero;
    return CGPointApplyAffineTransform(devicePath(c).currentPoint(), CGAffineTransformInvert(currentCTM(*c)));
}

// The point is in user space. The filled area is tested first, and the stroke is tried just for
// modes that include one.
bool CGContextPathContainsPoint(CGContextRef c, CGPoint point, CGPathDrawingMode mode) {
    if (!c || devicePath(c).isEmpty() || !drawable(*c)) return false;
    CGPoint device = CGPointApplyAffineTransform(point, currentCTM(*c));
    bool evenOdd = mode == kCGPathEOFill || mode == kCGPathEOFillStroke;
    if (mode != kCGPathStroke && devicePath(c).containsPoint(device, evenOdd)) return true;
    if (mode == kCGPathFill || mode == kCGPathEOFill) return false;
    cairo_t* cr = c->cairo();
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_new_path(cr);
    devicePath(c).addToCairo(cr);
    // The restore brings back the CTM but leaves the device-space path in place, so the pen below
    // is shaped by the CTM and the test takes the user-space point.
    cairo_restore(cr);
    cairo_save(cr);
    applyLine(cr, c->internals().state());
    bool inside = cairo_in_stroke(cr, point.x, point.y);
    // Clears the test path, which the restore on the next line would not do.
    cairo_new_path(cr);
    cairo_restore(cr);
    return inside;
}

// ---------------------------------------------------------------------------------------------------
// Painting

namespace {
// Paints a device-space path in the fill or stroke colour. The operation borrows the path, which
// is enough because paint finishes before this returns.
void paintPath(CGContextRef c, const CGPath& path, PaintOp::Kind kind, bool evenOdd) {
    auto& st = c->internals().state();
    PaintOp op;
    op.kind = kind;
    op.path = &path;
    op.evenOdd = evenOdd;
    op.source = colorSource(kind == PaintOp::Fill ? st.fill : st.stroke, st.interpolation);
    paint(*c, op);
}

CGPath deviceRectPath(CGContextRef c, CGRect rect) {
    CGPath path;
    auto t = currentCTM(*c);
    path.addRect(rect, &t);
    return path;
}
}  // namespace

void CGContextDrawPath(CGContextRef c, CGPathDrawingMode mode) {
    if (!c) return;
    // Painting uses up the current path in any mode. The path is moved out and a new one put in
    // its place at once, so the context does not keep a moved-from object.
    CGPath path = std::move(devicePath(c));
    devicePath(c) = CGPath();
    bool evenOdd = mode == kCGPathEOFill || mode == kCGPathEOFillStroke;
    if (mode != kCGPathStroke) paintPath(c, path, PaintOp::Fill, evenOdd);
    // Fill and stroke are two operations, the stroke on top. At alpha below 1 the fill shows
    // through the inner half of the line, and each casts its own shadow.
    if (mode == kCGPathStroke || mode == kCGPathFillStroke || mode == kCGPathEOFillStroke) paintPath(c, path, PaintOp::Stroke, false);
}
void CGContextFillPath(CGContextRef c) { CGContextDrawPath(c, kCGPathFill); }
void CGContextEOFillPath(CGContextRef c) { CGContextDrawPath(c, kCGPathEOFill); }
void CGContextStrokePath(CGContextRef c) { CGContextDrawPath(c, kCGPathStroke); }

void CGContextFillRect(CGContextRef c, CGRect rect) {
    if (!c || !isFinite(rect)) return;
    // Uses a path of its own, so a path the caller is building is kept.
    paintPath(c, deviceRectPath(c, rect), PaintOp::Fill, false);
}
void CGContextFillRects(CGContextRef c, const CGRect* rects, size_t count) {
    if (!c || !rects) return;
    CGPath path;
    auto t = currentCTM(*c);
    for (size_t i = 0; i < count; ++i)
        if (isFinite(rects[i])) path.addRect(rects[i], &t);
    // One path for the lot, so a semi-transparent colour is not laid down twice where rectangles
    // wound the same way overlap, and there is one shadow instead of many.
    paintPath(c, path, PaintOp::Fill, false);
}
void CGContextStrokeRect(CGContextRef c, CGRect rect) {
    if (!c || !isFinite(rect)) return;
    devicePath(c) = CGPath();
    paintPath(c, deviceRectPath(c, rect), PaintOp::Stroke, false);
}
void CGContextStrokeRectWithWidth(CGContextRef c, CGRect rect, CGFloat width) {
    if (!c) return;
    // Save and restore keep the new width from outlasting the call.
    CGContextSaveGState(c);
    CGContextSetLineWidth(c, width);
    CGContextStrokeRect(c, rect);
    CGContextRestoreGState(c);
}
void CGContextClearRect(CGContextRef c, CGRect rect) {
    if (!c || !isFinite(rect)) return;
    CGPath path = deviceRectPath(c, rect);
    PaintOp op;
    op.kind = PaintOp::Fill;
    op.path = &path;
    // No shadow, and CLEAR in place of the blend mode: the state's alpha and colour have no part
    // in it, while clip and mask clip still limit it. The operation needs no source.
    paint(*c, op, false, CAIRO_OPERATOR_CLEAR);
}
void CGContextFillEllipseInRect(CGContextRef c, CGRect rect) {
    if (!c) return;
    // Discards a path the caller may have been building, unlike CGContextFillRect.
    CGContextBeginPath(c);
    CGContextAddEllipseInRect(c, rect);
    CGContextFillPath(c);
}
void CGContextStrokeEllipseInRect(CGContextRef c, CGRect rect) {
    if (!c) return;
    CGContextBeginPath(c);
    CGContextAddEllipseInRect(c, rect);
    CGContextStrokePath(c);
}
void CGContextStrokeLineSegments(CGContextRef c, const CGPoint* points, size_t count) {
    if (!c || !points) return;
    CGContextBeginPath(c);
    // Takes the points in pairs and drops an odd last one: 5 points give the segments 0-1 and 2-3.
    // Comparing i + 1 with count also copes with a count of 0, where count - 1 would wrap.
    for (size_t i = 0; i + 1 < count; i += 2) {
        CGContextMoveToPoint(c, points[i].x, points[i].y);
        CGContextAddLineToPoint(c, points[i + 1].x, points[i + 1].y);
    }
    CGContextStrokePath(c);
}

// ---------------------------------------------------------------------------------------------------
// Clipping

namespace {
// Narrows Cairo's clip to a device-space path. An empty path, or one with unusable coordinates,
// leaves an empty clip, so that nothing more is drawn until a restore.
void clipToDevicePath(CGContextRef c, const CGPath& path, bool evenOdd) {
    cairo_t* cr = c->cairo();
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_new_path(cr);
    if (pathIsFinite(path)) path.addToCairo(cr);
    cairo_restore(cr);  // the path survives; the clip is made in the restored (user) state
    cairo_antialias_t antialias = cairo_get_antialias(cr);
    // Cairo takes the clip's edge smoothing and fill rule from its settings at the time of the
    // clip; both are put back afterwards.
    cairo_set_antialias(cr, antialiasOn(*c) ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    cairo_set_fill_rule(cr, evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    cairo_clip(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_set_antialias(cr, antialias);
}
}  // namespace

void CGContextClip(CGContextRef c) {
    if (!c) return;
    clipToDevicePath(c, devicePath(c), false);
    devicePath(c) = CGPath();
}
void CGContextEOClip(CGContextRef c) {
    if (!c) return;
    clipToDevicePath(c, devicePath(c), true);
    devicePath(c) = CGPath();
}
void CGContextClipToRect(CGContextRef c, CGRect rect) {
    if (!c) return;
    // A rectangle that is not finite becomes an empty path and so clips everything away, instead
    // of leaving the clip as it was.
    clipToDevicePath(c, isFinite(rect) ? deviceRectPath(c, rect) : CGPath(), false);
}
void CGContextClipToRects(CGContextRef c, const CGRect* rects, size_t count) {
    if (!c) return;
    CGPath path;
    auto t = currentCTM(*c);
    for (size_t i = 0; rects && i < count; ++i)
        if (isFinite(rects[i])) path.addRect(rects[i], &t);
    clipToDevicePath(c, path, false);
}

// Clips to the rectangle with Cairo and keeps the image's alpha as a device-space surface in the
// state. composite applies that surface to each operation, as Cairo's own clip takes paths.
void CGContextClipToMask(CGContextRef c, CGRect rect, const CGImageRef& mask) {
    if (!c || !mask) return;
    rect = CGRectStandardize(rect);
    auto& st = c->internals().state();
    if (!isFinite(rect) || CGRectIsEmpty(rect) || st.singular) {
        // No mask can be placed here, and the result is an empty clip, not an unchanged one.
        clipToDevicePath(c, CGPath(), false);
        return;
    }
    // Clipping first shrinks the extents read below to the part of the rectangle still visible, so
    // the mask surface is no larger than needed.
    CGContextClipToRect(c, rect);
    double e[4];
    clipDeviceExtents(c->cairo(), e);
    int x = int(std::floor(e[0])), y = int(std::floor(e[1]));
    int w = int(std::ceil(e[2])) - x, h = int(std::ceil(e[3])) - y;
    // The clip is already empty, so a mask would change nothing.
    if (w <= 0 || h <= 0) return;
    cairo_surface_t* coverage = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
    if (cairo_surface_status(coverage) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(coverage);
        return;
    }
    cairo_t* mcr = cairo_create(coverage);
    cairo_matrix_t ctm;
    cairo_get_matrix(c->cairo(), &ctm);
    setUserMatrix({mcr, double(x), double(y)}, ctm);
    cairo_pattern_t* pattern = imagePattern(mask->alphaSurface(), imageMatrix(rect, mask), CAIRO_EXTEND_PAD,
                                            filterFor(st.interpolation, mask->shouldInterpolate()));
    cairo_rectangle(mcr, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
    // The padded image pattern goes on beyond the rectangle; this clip leaves the mask at 0 out
    // there.
    cairo_clip(mcr);
    cairo_set_source(mcr, pattern);
    cairo_paint(mcr);
    cairo_pattern_destroy(pattern);
    if (st.maskClip) {
        // Intersect with the mask clip already in force.
        cairo_identity_matrix(mcr);
        cairo_reset_clip(mcr);
        cairo_set_operator(mcr, CAIRO_OPERATOR_DEST_IN);
        // The old mask is placed relative to the new surface: with the old one at (10, 10) and the
        // new one at (30, 25), it goes to (-20, -15). DEST_IN multiplies the two, so 0.5 and 0.5
        // give 0.25.
        cairo_set_source_surface(mcr, st.maskClip.get(), st.maskX - x, st.maskY - y);
        cairo_paint(mcr);
    }
    cairo_destroy(mcr);
    // A new surface replaces the old one instead of changing it, because saved states may still
    // hold the old mask and need it after a restore.
    st.maskClip = CGSurfaceAdopt(coverage);
    st.maskX = x, st.maskY = y;
}

CGRect CGContextGetClipBoundingBox(CGContextRef c) {
    if (!c) return CGRectNull;
    double x1, y1, x2, y2;
    // Answered in user space. A mask clip counts with its rectangle but not with its transparent
    // parts.
    cairo_clip_extents(c->cairo(), &x1, &y1, &x2, &y2);
    if (!(x2 > x1 && y2 > y1)) return CGRectNull;
    return CGRectMake(x1, y1, x2 - x1, y2 - y1);
}

// ---------------------------------------------------------------------------------------------------
// Gradients

namespace {
// Real is the gradient itself between its ends; the other two are just the colour that goes on
// beyond the start or the end.
enum class Extension { Real, BeforeOnly, AfterOnly };

// Gives a pattern its stops with the painter's alpha multiplied in, so the source built from it
// needs no alpha afterwards.
void addStops(cairo_pattern_t* pattern, const CGGradient& gradient, double alpha, Extension extension) {
    auto add = [&](double at, const CGColor& color, double a) {
        cairo_pattern_add_color_stop_rgba(pattern, at, color.red, color.green, color.blue, std::clamp(a, 0.0, 1.0) * alpha);
    };
    const auto& first = gradient.stops.front().color;
    const auto& last = gradient.stops.back().color;
    // The width of the step from opaque to transparent, as a fraction of the gradient. For
    // BeforeOnly, position -0.5 gets the first colour in full, and from 0.0001 on the alpha is 0.
    const double epsilon = 1e-4;
    switch (extension) {
    case Extension::Real:
        for (const auto& stop : gradient.stops) add(stop.location, stop.color, stop.color.alpha);
        break;
    case Extension::BeforeOnly:  // padded, so only what lies before 0 keeps the first colour
        add(0, first, first.alpha);
        add(epsilon, first, 0);
        break;
    // The mirror image: padding carries alpha 0 to positions below 0.9999 and the last colour to
    // those past 1.
    case Extension::AfterOnly:
        add(1 - epsilon, last, 0);
        add(1, last, last.alpha);
        break;
    }
}

// Paints a gradient over the whole clip. makePattern is called for each pattern needed, since one
// with its stops already added cannot serve for another set.
void drawGradient(CGContextRef c, const CGGradientRef& gradient, CGGradientDrawingOptions options,
                  std::function<cairo_pattern_t*()> makePattern) {
    if (!c || !gradient || gradient->stops.empty()) return;
    bool before = options & kCGGradientDrawsBeforeStartLocation, after = options & kCGGradientDrawsAfterEndLocation;
    auto g = gradient;
    PaintOp op;
    op.kind = PaintOp::Everything;
    op.source = [g, before, after, makePattern](cairo_t* cr, double alpha) {
        auto set = [&](Extension extension, cairo_extend_t extend) {
            cairo_pattern_t* pattern = makePattern();
            addStops(pattern, *g, alpha, extension);
            cairo_pattern_set_extend(pattern, extend);
            cairo_set_source(cr, pattern);
            cairo_pattern_destroy(pattern);
        };
        // Cairo's extend mode applies to both ends alike, so one pattern is enough when both ends
        // go on or neither does.
        if (before == after) {
            set(Extension::Real, before ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE);
            return true;
        }
        // With one open end, the gradient and the extension are painted one after the other into a
        // group. The group becomes the source, so the caller's blend mode is applied once to the
        // two together.
        cairo_push_group(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        set(Extension::Real, CAIRO_EXTEND_NONE);
        cairo_paint(cr);
        set(before ? Extension::BeforeOnly : Extension::AfterOnly, CAIRO_EXTEND_PAD);
        cairo_paint(cr);
        cairo_pop_group_to_source(cr);
        return true;
    };
    paint(*c, op);
}
}  // namespace

void CGContextDrawLinearGradient(CGContextRef c, const CGGradientRef& gradient, CGPoint start, CGPoint end,
                                 CGGradientDrawingOptions options) {
    // Equal points give no direction for the colours to run in, so nothing is drawn, not even the
    // extensions.
    if (!isFinite(start) || !isFinite(end) || start == end) return;
    drawGradient(c, gradient, options, [start, end] { return cairo_pattern_create_linear(start.x, start.y, end.x, end.y); });
}

void CGContextDrawRadialGradient(CGContextRef c, const CGGradientRef& gradient, CGPoint startCenter, CGFloat startRadius,
                                 CGPoint endCenter, CGFloat endRadius, CGGradientDrawingOptions options) {
    if (!isFinite(startCenter) || !isFinite(endCenter) || !isFinite(startRadius) || !isFinite(endRadius)) return;
    startRadius = std::max(0.0, startRadius), endRadius = std::max(0.0, endRadius);
    // Two identical circles leave no space between them for the gradient to run through.
    if (startCenter == endCenter && startRadius == endRadius) return;
    drawGradient(c, gradient, options, [=] {
        return cairo_pattern_create_radial(startCenter.x, startCenter.y, startRadius, endCenter.x, endCenter.y, endRadius);
    });
}

// ---------------------------------------------------------------------------------------------------
// Images

namespace {

// Where an image drawn in a rectangle lands: the rectangle made standard, user space -> image pixels, the
// filter of the context's interpolation. Nothing for a rectangle that draws nothing.
struct ImagePlacement {
    CGRect rect;
    cairo_matrix_t m;
    cairo_filter_t filter;
};

// Standardising first turns negative sizes into positive ones, so such an image is drawn
// unmirrored. The empty test protects the divisions in imageMatrix.
std::optional<ImagePlacement> placeImage(CGContext& c, CGRect rect, const CGImageRef& image) {
    rect = CGRectStandardize(rect);
    if (!isFinite(rect) || CGRectIsEmpty(rect)) return std::nullopt;
    return ImagePlacement{rect, imageMatrix(rect, image),
                          filterFor(c.internals().state().interpolation, image->shouldInterpolate())};
}

}  // namespace

void CGContextDrawImage(CGContextRef c, CGRect rect, const CGImageRef& image) {
    if (!c || !image) return;
    auto place = placeImage(*c, rect, image);
    if (!place) return;
    rect = place->rect;
    const cairo_matrix_t m = place->m;
    const cairo_filter_t filter = place->filter;
    PaintOp op;
    op.rect = rect;
    if (image->isMask()) {
        // An image mask paints the fill colour where it lets it through.
        CGColor fill = c->internals().state().fill;
        op.kind = PaintOp::Custom;
        op.custom = [image, m, filter, fill, rect](cairo_t* cr) {
            // The pattern repeats its edge pixels outwards, so the rectangle has to bound the
            // painting.
            cairo_rectangle(cr, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
            cairo_clip(cr);
            cairo_set_source_rgba(cr, fill.red, fill.green, fill.blue, fill.pattern ? 1 : fill.alpha);
            cairo_pattern_t* coverage = imagePattern(image->alphaSurface(), m, CAIRO_EXTEND_PAD, filter);
            cairo_mask(cr, coverage);
            cairo_pattern_destroy(coverage);
        };
    } else {
        op.kind = PaintOp::Rect;
        // Padding keeps the filter from mixing transparency into the image's edges when it is
        // scaled; the Rect kind does the bounding.
        op.source = imageSource(image, m, CAIRO_EXTEND_PAD, filter);
    }
    paint(*c, op);
}

void CGContextDrawTiledImage(CGContextRef c, CGRect rect, const CGImageRef& image) {
    if (!c || !image || image->isMask()) return;
    auto place = placeImage(*c, rect, image);
    if (!place) return;
    PaintOp op;
    op.kind = PaintOp::Everything;
    // The rectangle sets the size and position of one tile, and the repeat fills the clip from
    // there: (5, 0, 20, 20) puts left edges at x = 5, 25, 45 and, to the left, at -15.
    op.source = imageSource(image, place->m, CAIRO_EXTEND_REPEAT, place->filter);
    paint(*c, op);
}

void CGContextFlush(CGContextRef c) {
    if (c) cairo_surface_flush(c->surface());
}
void CGContextSynchronize(CGContextRef c) { CGContextFlush(c); }
