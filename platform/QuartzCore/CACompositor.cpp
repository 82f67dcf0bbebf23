#include "QuartzCore/CACompositor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "QuartzCore/CALayerPrivate.h"
#include "QuartzCore/CAReplicatorLayer.h"
#include "QuartzCore/CATransition.h"
#include "QuartzCore/CATreeWalk.h"

#include "CoreGraphics/CGBlur.h"
#include "CoreGraphics/CGImage.h"

namespace CACompositor {

Homography concat(const Homography& a, const Homography& b) {
    Homography r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j];
    return r;
}

Homography fromTransform(const CATransform3D& t) {
    Homography h;
    h.m[0][0] = t.m11, h.m[0][1] = t.m12, h.m[0][2] = t.m14;
    h.m[1][0] = t.m21, h.m[1][1] = t.m22, h.m[1][2] = t.m24;
    h.m[2][0] = t.m41, h.m[2][1] = t.m42, h.m[2][2] = t.m44;
    return h;
}

Homography scale(CGFloat s) {
    Homography h;
    h.m[0][0] = s, h.m[1][1] = s;
    return h;
}

CATransform3D localTransform(const CALayer& v, const CALayer* parent, bool root) {
    CGRect b = v.bounds();
    if (root) return CATransform3DMakeTranslation(-b.origin.x, -b.origin.y, 0);
    CGPoint anchor{b.origin.x + v.anchorPoint().x * b.size.width, b.origin.y + v.anchorPoint().y * b.size.height};
    CATransform3D t;
    if (CALayerAccess::transformIsIdentity(v)) {
        t = CATransform3DMakeTranslation(v.position().x - anchor.x, v.position().y - anchor.y, v.zPosition());
    } else {
        t = CATransform3DMakeTranslation(-anchor.x, -anchor.y, 0);
        t = CATransform3DConcat(t, v.transform());
        t = CATransform3DConcat(t, CATransform3DMakeTranslation(v.position().x, v.position().y, v.zPosition()));
    }
    if (parent && !CALayerAccess::sublayerTransformIsIdentity(*parent)) {
        CGRect pb = parent->bounds();
        CGPoint c{pb.origin.x + parent->anchorPoint().x * pb.size.width, pb.origin.y + parent->anchorPoint().y * pb.size.height};
        t = CATransform3DConcat(t, CATransform3DMakeTranslation(-c.x, -c.y, 0));
        t = CATransform3DConcat(t, parent->sublayerTransform());
        t = CATransform3DConcat(t, CATransform3DMakeTranslation(c.x, c.y, 0));
    }
    return t;
}

bool affine(const Homography& h, CGRect bounds, cairo_matrix_t* out) {
    const auto& m = h.m;
    if (std::fabs(m[0][2]) < 1e-12 && std::fabs(m[1][2]) < 1e-12 && std::fabs(m[2][2] - 1) < 1e-12) {
        cairo_matrix_init(out, m[0][0], m[0][1], m[1][0], m[1][1], m[2][0], m[2][1]);
        return true;
    }
    // Fit x' = a x + c y + e, y' = b x + d y + f to the projected corners by least squares.
    if (bounds.size.width <= 0 || bounds.size.height <= 0) bounds.size = {1, 1};
    CGFloat xs[4] = {Rect::minX(bounds), Rect::maxX(bounds), Rect::minX(bounds), Rect::maxX(bounds)};
    CGFloat ys[4] = {Rect::minY(bounds), Rect::minY(bounds), Rect::maxY(bounds), Rect::maxY(bounds)};
    CGFloat n[3][3] = {}, rx[3] = {}, ry[3] = {};
    for (int i = 0; i < 4; ++i) {
        CGFloat x = xs[i], y = ys[i];
        CGFloat w = x * m[0][2] + y * m[1][2] + m[2][2];
        if (w <= 1e-6) return false;
        CGFloat qx = (x * m[0][0] + y * m[1][0] + m[2][0]) / w, qy = (x * m[0][1] + y * m[1][1] + m[2][1]) / w;
        CGFloat p[3] = {x, y, 1};
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) n[r][c] += p[r] * p[c];
            rx[r] += p[r] * qx, ry[r] += p[r] * qy;
        }
    }
    // Solve the 3 x 3 normal equations (Cramer).
    auto det3 = [](const CGFloat a[3][3]) {
        return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
               a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    };
    CGFloat d = det3(n);
    if (std::fabs(d) < 1e-18) return false;
    auto solve = [&](const CGFloat rhs[3], CGFloat out3[3]) {
        for (int k = 0; k < 3; ++k) {
            CGFloat t[3][3];
            std::memcpy(t, n, sizeof t);
            for (int r = 0; r < 3; ++r) t[r][k] = rhs[r];
            out3[k] = det3(t) / d;
        }
    };
    CGFloat ax[3], ay[3];
    solve(rx, ax);
    solve(ry, ay);
    cairo_matrix_init(out, ax[0], ay[0], ax[1], ay[1], ax[2], ay[2]);
    return true;
}

CGRect deviceRect(const Homography& h, CGRect bounds, CGRect rect) {
    if (Rect::isNull(rect) || Rect::isEmpty(rect)) return CGRectNull;
    cairo_matrix_t a;
    if (!affine(h, bounds, &a)) return CGRectNull;
    CGFloat x[4] = {Rect::minX(rect), Rect::maxX(rect), Rect::minX(rect), Rect::maxX(rect)};
    CGFloat y[4] = {Rect::minY(rect), Rect::minY(rect), Rect::maxY(rect), Rect::maxY(rect)};
    CGFloat minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
    for (int i = 0; i < 4; ++i) {
        double px = x[i], py = y[i];
        cairo_matrix_transform_point(&a, &px, &py);
        minX = std::min(minX, px), maxX = std::max(maxX, px), minY = std::min(minY, py), maxY = std::max(maxY, py);
    }
    if (!std::isfinite(minX) || !std::isfinite(maxY)) return CGRectNull;
    return CGRectMake(std::floor(minX) - 1, std::floor(minY) - 1, std::ceil(maxX) - std::floor(minX) + 2,
                      std::ceil(maxY) - std::floor(minY) + 2);
}

namespace {

bool casts(const CALayer& v) { return v.shadowOpacity() > 0 && v.shadowColor().alpha > 0; }

CGRect shapeRect(const CALayer& layer, const CALayer& v) {
    if (v.shadowPath()) return v.shadowPath()->pathBoundingBox();
    CGRect r = v.bounds();
    auto* rs = CALayerAccess::renderIfAny(layer);
    if (rs && rs->store) r = Rect::unite(r, rs->storeRect);
    return r;
}

}  // namespace

CGRect ownExtent(const CALayer& layer, const CALayer& v) {
    CGRect r = v.bounds();
    auto* rs = CALayerAccess::renderIfAny(layer);
    if ((rs && rs->store) || CALayerAccess::needsDisplay(layer)) r = Rect::unite(r, CALayerAccess::contentRect(layer));
    if (casts(v)) {
        CGFloat reach = v.shadowRadius() * 1.5 + 1;
        CGRect s = CGRectOffset(shapeRect(layer, v), v.shadowOffset().width, v.shadowOffset().height);
        r = Rect::unite(r, CGRectInset(s, -reach, -reach));
    }
    return r;
}

namespace {

void roundedRect(cairo_t* cr, CGRect r, CGFloat radius, unsigned corners) {
    radius = std::min({radius, r.size.width / 2, r.size.height / 2});
    if (radius <= 0 || corners == 0) {
        cairo_rectangle(cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
        return;
    }
    const CGFloat x0 = Rect::minX(r), y0 = Rect::minY(r), x1 = Rect::maxX(r), y1 = Rect::maxY(r);
    const bool tl = corners & kCALayerMinXMinYCorner, tr = corners & kCALayerMaxXMinYCorner;
    const bool bl = corners & kCALayerMinXMaxYCorner, br = corners & kCALayerMaxXMaxYCorner;
    cairo_new_sub_path(cr);
    cairo_move_to(cr, x0 + (tl ? radius : 0), y0);
    if (tr) cairo_arc(cr, x1 - radius, y0 + radius, radius, -M_PI / 2, 0);
    else cairo_line_to(cr, x1, y0);
    if (br) cairo_arc(cr, x1 - radius, y1 - radius, radius, 0, M_PI / 2);
    else cairo_line_to(cr, x1, y1);
    if (bl) cairo_arc(cr, x0 + radius, y1 - radius, radius, M_PI / 2, M_PI);
    else cairo_line_to(cr, x0, y1);
    if (tl) cairo_arc(cr, x0 + radius, y0 + radius, radius, M_PI, 3 * M_PI / 2);
    else cairo_line_to(cr, x0, y0);
    cairo_close_path(cr);
}

void setColor(cairo_t* cr, const CGColor& c, CGFloat alpha) {
    cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha * alpha);
}

void fillBackground(cairo_t* cr, const CALayer& v, CGFloat alpha) {
    const auto& bg = v.backgroundColor();
    if (!bg || bg->isClear()) return;
    roundedRect(cr, v.bounds(), v.cornerRadius(), v.maskedCorners());
    cairo_surface_t* tile = bg->pattern ? bg->pattern->colorSurface() : nullptr;
    if (!tile) {
        setColor(cr, *bg, alpha);
        cairo_fill(cr);
        return;
    }
    // A pattern colour: the image tiled from the bounds' top left, one tile (pixels / scale) points.
    cairo_save(cr);
    cairo_clip(cr);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(tile);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    cairo_matrix_t m;
    cairo_matrix_init_scale(&m, bg->patternScale, bg->patternScale);
    cairo_matrix_translate(&m, -v.bounds().origin.x, -v.bounds().origin.y);
    cairo_pattern_set_matrix(pattern, &m);
    cairo_set_source(cr, pattern);
    cairo_paint_with_alpha(cr, bg->alpha * alpha);
    cairo_pattern_destroy(pattern);
    cairo_restore(cr);
}

void fillBorder(cairo_t* cr, const CALayer& v, CGFloat alpha) {
    CGFloat w = v.borderWidth();
    if (w <= 0 || v.borderColor().alpha <= 0) return;
    CGRect b = v.bounds();
    w = std::min({w, b.size.width / 2, b.size.height / 2});
    if (w <= 0) return;
    // The ring between the rounded bounds and the rounded bounds inset by the width.
    cairo_save(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    roundedRect(cr, b, v.cornerRadius(), v.maskedCorners());
    roundedRect(cr, CGRectInset(b, w, w), std::max<CGFloat>(v.cornerRadius() - w, 0), v.maskedCorners());
    setColor(cr, v.borderColor(), alpha);
    cairo_fill(cr);
    cairo_restore(cr);
}

// When the user space maps one surface pixel onto one device pixel with no turn (the common case of
// a store drawn at the target's scale), the surface is placed on whole device pixels: an exact copy
// instead of a resampling, at most half a pixel from its fractional place.
bool snapToPixels(cairo_t* cr) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    if (m.xy != 0 || m.yx != 0 || std::fabs(m.xx - 1) > 1e-9 || std::fabs(m.yy - 1) > 1e-9) return false;
    cairo_matrix_init_translate(&m, std::round(m.x0), std::round(m.y0));
    cairo_set_matrix(cr, &m);
    return true;
}

// Paints the source part (image pixels) into the destination rectangle (points).
void paintImagePart(cairo_t* cr, cairo_surface_t* surface, CGRect src, CGRect dst, CGFloat alpha) {
    if (src.size.width <= 0 || src.size.height <= 0 || dst.size.width <= 0 || dst.size.height <= 0) return;
    cairo_save(cr);
    cairo_rectangle(cr, dst.origin.x, dst.origin.y, dst.size.width, dst.size.height);
    cairo_clip(cr);
    cairo_translate(cr, dst.origin.x, dst.origin.y);
    cairo_scale(cr, dst.size.width / src.size.width, dst.size.height / src.size.height);
    snapToPixels(cr);
    cairo_set_source_surface(cr, surface, -src.origin.x, -src.origin.y);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    if (alpha < 1) cairo_paint_with_alpha(cr, alpha);
    else cairo_paint(cr);
    cairo_restore(cr);
}

// The contents image by gravity, contentsRect and contentsCenter.
void drawContents(cairo_t* cr, const CALayer& v, CGFloat alpha) {
    const auto& image = v.contents();
    if (!image) return;
    cairo_surface_t* surface = image->colorSurface();
    if (!surface) surface = image->alphaSurface();
    if (!surface) return;
    const CGFloat iw = CGFloat(image->width()), ih = CGFloat(image->height());
    CGRect unit = v.contentsRect();
    CGRect src = Rect::intersection(CGRectMake(unit.origin.x * iw, unit.origin.y * ih, unit.size.width * iw, unit.size.height * ih),
                                    CGRectMake(0, 0, iw, ih));
    if (Rect::isNull(src) || Rect::isEmpty(src)) return;
    const CGFloat scale = v.contentsScale() > 0 ? v.contentsScale() : 1;
    const CGSize natural{src.size.width / scale, src.size.height / scale};
    const CGRect b = v.bounds();
    const std::string& g = v.contentsGravity();
    CGRect dst = b;
    if (g == kCAGravityResizeAspect || g == kCAGravityResizeAspectFill) {
        CGFloat fx = b.size.width / natural.width, fy = b.size.height / natural.height;
        CGFloat f = g == kCAGravityResizeAspect ? std::min(fx, fy) : std::max(fx, fy);
        CGSize s{natural.width * f, natural.height * f};
        dst = CGRectMake(CGRectGetMidX(b) - s.width / 2, CGRectGetMidY(b) - s.height / 2, s.width, s.height);
    } else if (g != kCAGravityResize) {
        // Natural size, placed by the named edge or corner (y down: "top" is the minimum y).
        CGFloat x = CGRectGetMidX(b) - natural.width / 2, y = CGRectGetMidY(b) - natural.height / 2;
        if (g.find("left") != std::string::npos || g.find("Left") != std::string::npos) x = b.origin.x;
        if (g.find("right") != std::string::npos || g.find("Right") != std::string::npos) x = Rect::maxX(b) - natural.width;
        if (g.rfind("top", 0) == 0) y = b.origin.y;
        if (g.rfind("bottom", 0) == 0) y = Rect::maxY(b) - natural.height;
        dst = CGRectMake(x, y, natural.width, natural.height);
    }
    CGRect center = v.contentsCenter();
    if (center == CGRectMake(0, 0, 1, 1) || g != kCAGravityResize) {
        paintImagePart(cr, surface, src, dst, alpha);
        return;
    }
    // Nine parts: the corners keep their size, the edges stretch one way, the middle both.
    CGFloat sx[4] = {src.origin.x, src.origin.x + center.origin.x * src.size.width,
                     src.origin.x + (center.origin.x + center.size.width) * src.size.width, Rect::maxX(src)};
    CGFloat sy[4] = {src.origin.y, src.origin.y + center.origin.y * src.size.height,
                     src.origin.y + (center.origin.y + center.size.height) * src.size.height, Rect::maxY(src)};
    CGFloat left = (sx[1] - sx[0]) / scale, right = (sx[3] - sx[2]) / scale;
    CGFloat top = (sy[1] - sy[0]) / scale, bottom = (sy[3] - sy[2]) / scale;
    CGFloat kx = left + right > dst.size.width ? dst.size.width / (left + right) : 1;
    CGFloat ky = top + bottom > dst.size.height ? dst.size.height / (top + bottom) : 1;
    CGFloat dx[4] = {dst.origin.x, dst.origin.x + left * kx, Rect::maxX(dst) - right * kx, Rect::maxX(dst)};
    CGFloat dy[4] = {dst.origin.y, dst.origin.y + top * ky, Rect::maxY(dst) - bottom * ky, Rect::maxY(dst)};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            paintImagePart(cr, surface, CGRectMake(sx[j], sy[i], sx[j + 1] - sx[j], sy[i + 1] - sy[i]),
                           CGRectMake(dx[j], dy[i], dx[j + 1] - dx[j], dy[i + 1] - dy[i]), alpha);
}

// Paints an image surface whose pixels cover dest (user space). An opaque one placed on whole pixels
// is copied (the same as blending it over, and cheaper).
void paintSurface(cairo_t* cr, cairo_surface_t* s, CGRect dest, CGFloat alpha, bool opaque = false) {
    const CGFloat pw = CGFloat(cairo_image_surface_get_width(s)), ph = CGFloat(cairo_image_surface_get_height(s));
    cairo_save(cr);
    cairo_translate(cr, dest.origin.x, dest.origin.y);
    cairo_scale(cr, dest.size.width / pw, dest.size.height / ph);
    if (snapToPixels(cr) && opaque && alpha >= 1) cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_rectangle(cr, 0, 0, pw, ph);
    if (alpha < 1) {
        cairo_clip(cr);
        cairo_paint_with_alpha(cr, alpha);
    } else {
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

void paintStore(cairo_t* cr, CALayerRenderState& rs, CGRect dest, CGFloat alpha) {
    CALayerSyncStore(rs);
    if (rs.storeStale) return;
    paintSurface(cr, rs.store->surface(), dest, alpha, rs.storeBackground.has_value());
}

// Whether the layer's own drawing this pass is its store with its background in it (so the
// background is not filled under it).
bool storeHoldsBackground(const CALayer& layer, const CALayer& v, const Pass& pass) {
    auto* rs = CALayerAccess::renderIfAny(layer);
    if (!rs || !CALayerBackgroundInStore(*rs, v)) return false;
    // Stretched over other bounds, its edges are resampled: the background goes under it then.
    if (pass.renderer) return CGRectIntegral(CALayerAccess::contentRect(layer)) == rs->storeRect;
    return !CALayerAccess::needsDisplay(layer) && std::fabs(rs->storeScale - pass.scale) < 0.01;
}

// The layer's own drawing: the kept store, or (outside a renderer frame, without a store of the
// context's scale) drawInContext straight into the context. True when it ran the layer's drawing, which
// may have changed its sublayers.
bool drawOwnContent(CALayer& layer, const CALayer& v, Pass& pass, CGFloat alpha) {
    auto* rs = CALayerAccess::renderIfAny(layer);
    const bool needs = CALayerAccess::needsDisplay(layer);
    const bool hasStore = rs && rs->store;
    if (pass.renderer) {
        // Drawn straight onto this target this frame: its pixels are there already.
        if (hasStore && rs->storeOnTarget && pass.target && rs->storeSource == *pass.target) return false;
        // A store drawn for other bounds stretches over the current ones until it is drawn again.
        if (hasStore) paintStore(pass.cr, *rs, CGRectIntegral(CALayerAccess::contentRect(layer)), alpha);
        return false;
    }
    if (hasStore && !needs && std::fabs(rs->storeScale - pass.scale) < 0.01 &&
        (!rs->storeBackground || CALayerBackgroundInStore(*rs, v))) {
        paintStore(pass.cr, *rs, rs->storeRect, alpha);
        return false;
    }
    if (!(hasStore || needs) || !pass.context) return false;
    CGRect rect = CALayerAccess::contentRect(layer);
    (void)v;
    cairo_t* cr = pass.cr;
    cairo_save(cr);
    cairo_rectangle(cr, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
    cairo_clip(cr);
    if (alpha < 1) cairo_push_group(cr);
    layer.drawInContext(pass.context);
    if (alpha < 1) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, alpha);
    }
    cairo_restore(cr);
    return true;
}

// The blurred shape, made once per shape and kept on the layer.
void drawShadow(CALayer& layer, const CALayer& v, Pass& pass, CGFloat alpha) {
    if (!casts(v)) return;
    auto& rs = CALayerAccess::render(layer);
    const CGFloat scale = pass.scale > 0 ? pass.scale : 1;
    const auto& bg = v.backgroundColor();
    std::vector<double> key = {scale,
                               v.bounds().origin.x,
                               v.bounds().origin.y,
                               v.bounds().size.width,
                               v.bounds().size.height,
                               v.cornerRadius(),
                               double(v.maskedCorners()),
                               bg ? bg->alpha : 0,
                               v.borderWidth(),
                               v.borderColor().alpha,
                               v.shadowRadius(),
                               double(rs.storeVersion),
                               double(reinterpret_cast<uintptr_t>(v.contents().get())),
                               v.shadowPath() ? 1.0 : 0.0};
    if (!rs.shadow || key != rs.shadowKey || rs.shadowKeyPath != v.shadowPath()) {
        rs.shadow.reset();
        rs.shadowKey = key;
        rs.shadowKeyPath = v.shadowPath();
        CGRect shape = shapeRect(layer, v);
        if (Rect::isEmpty(shape)) return;
        // The blur of a Gaussian of sigma = radius / 2 points, by three box passes.
        const int radius = CGBoxBlurRadiusForSigma(v.shadowRadius() / 2 * scale, 3);
        const int pad = 3 * radius + 2;
        const int w = int(std::ceil(shape.size.width * scale)) + 2 * pad, h = int(std::ceil(shape.size.height * scale)) + 2 * pad;
        if (w <= 0 || h <= 0 || w > 8192 || h > 8192) return;
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
        cairo_t* cr = cairo_create(surface);
        cairo_translate(cr, pad, pad);
        cairo_scale(cr, scale, scale);
        cairo_translate(cr, -shape.origin.x, -shape.origin.y);
        if (v.shadowPath()) {
            v.shadowPath()->addToCairo(cr);
            cairo_set_source_rgba(cr, 0, 0, 0, 1);
            cairo_fill(cr);
        } else {
            fillBackground(cr, v, 1);
            drawContents(cr, v, 1);
            if (rs.store) paintStore(cr, rs, rs.storeRect, 1);
            fillBorder(cr, v, 1);
        }
        cairo_destroy(cr);
        CGBoxBlurSurface(surface, radius, 3, CGBlurEdge::Transparent);
        rs.shadow = CASurfaceAdopt(surface);
        rs.shadowRect = CGRectMake(shape.origin.x - pad / scale, shape.origin.y - pad / scale, w / scale, h / scale);
    }
    if (!rs.shadow) return;
    cairo_t* cr = pass.cr;
    cairo_save(cr);
    cairo_translate(cr, rs.shadowRect.origin.x + v.shadowOffset().width, rs.shadowRect.origin.y + v.shadowOffset().height);
    cairo_scale(cr, 1 / scale, 1 / scale);
    snapToPixels(cr);
    setColor(cr, v.shadowColor(), v.shadowOpacity() * alpha);
    cairo_mask_surface(cr, rs.shadow.get(), 0, 0);
    cairo_restore(cr);
}

std::vector<CALayer*> drawingOrder(const CALayer& layer) {
    std::vector<CALayer*> order;
    order.reserve(layer.sublayers().size());
    bool sorted = true;
    for (auto& sub : layer.sublayers()) {
        order.push_back(sub.get());
        if (CALayerAccess::renderValues(*sub).zPosition() != 0) sorted = false;
    }
    if (!sorted)
        std::stable_sort(order.begin(), order.end(), [](CALayer* a, CALayer* b) {
            return CALayerAccess::renderValues(*a).zPosition() < CALayerAccess::renderValues(*b).zPosition();
        });
    return order;
}

// Replicas i = 0 ... count - 1 of the sublayers, each through the instance transform i times (about
// the replicator's anchor) and tinted by the instance colour with i times the offsets.
void composeReplicas(CAReplicatorLayer& layer, const CALayer& v, const Homography& h, Pass& pass) {
    const auto& rv = static_cast<const CAReplicatorLayer&>(v);
    CGRect b = rv.bounds();
    CGPoint c{b.origin.x + rv.anchorPoint().x * b.size.width, b.origin.y + rv.anchorPoint().y * b.size.height};
    CATransform3D step = CATransform3DConcat(CATransform3DMakeTranslation(-c.x, -c.y, 0),
                                             CATransform3DConcat(rv.instanceTransform(), CATransform3DMakeTranslation(c.x, c.y, 0)));
    Homography stepH = fromTransform(step), instance = h;
    auto order = drawingOrder(layer);
    CAChildSnapshot<CALayer> kept(layer.sublayers());
    const CGColor base = rv.instanceColor();
    for (long i = 0; i < std::max<long>(rv.instanceCount(), 0); ++i) {
        auto clamp = [](CGFloat x) { return std::clamp<CGFloat>(x, 0, 1); };
        CGColor tint = CGColor::rgb(clamp(base.red + i * rv.instanceRedOffset()), clamp(base.green + i * rv.instanceGreenOffset()),
                                    clamp(base.blue + i * rv.instanceBlueOffset()), clamp(base.alpha + i * rv.instanceAlphaOffset()));
        const bool tinted = !(tint.red == 1 && tint.green == 1 && tint.blue == 1 && tint.alpha == 1);
        if (tinted) cairo_push_group(pass.cr);
        // The sublayers' kept rectangles are those of the first instance: the others are not culled by them.
        Pass replica = pass;
        replica.cull = i == 0 && pass.cull;
        replica.direct = false;
        replica.composited = 0;
        for (CALayer* sub : order) compose(*sub, instance, &v, false, replica);
        pass.composited += replica.composited;
        if (tinted) {
            cairo_pattern_t* drawn = cairo_pop_group(pass.cr);
            if (tint.alpha > 0) {
                cairo_push_group(pass.cr);
                cairo_set_source(pass.cr, drawn);
                cairo_paint(pass.cr);
                cairo_set_operator(pass.cr, CAIRO_OPERATOR_MULTIPLY);
                cairo_set_source_rgb(pass.cr, tint.red, tint.green, tint.blue);
                cairo_paint(pass.cr);
                cairo_pattern_t* multiplied = cairo_pop_group(pass.cr);
                cairo_push_group(pass.cr);
                cairo_set_source(pass.cr, multiplied);
                cairo_mask(pass.cr, drawn);
                cairo_pop_group_to_source(pass.cr);
                cairo_paint_with_alpha(pass.cr, tint.alpha);
                cairo_pattern_destroy(multiplied);
            }
            cairo_pattern_destroy(drawn);
        }
        instance = concat(stepH, instance);
    }
}

struct ActiveTransition {
    const CALayerAnimationEntry* entry = nullptr;
    const CATransition* transition = nullptr;
    CGFloat progress = 0;
    CGRect rect = CGRectNull;  // device pixels the transition draws in
};

ActiveTransition activeTransition(const CALayer& layer, CFTimeInterval now) {
    ActiveTransition t;
    auto* a = CALayerAccess::animationsIfAny(layer);
    if (!a) return t;
    for (auto& e : a->entries)
        if (auto transition = dynamic_cast<const CATransition*>(e.animation.get()))
            if (transition->progressAtTime(now, &t.progress)) t.entry = &e, t.transition = transition;
    if (!t.entry) return t;
    // A layer not on screen before has no old picture: the new one comes in over nothing, in its bounds.
    t.rect = t.entry->snapshotRect;
    auto* rs = CALayerAccess::renderIfAny(layer);
    if (Rect::isNull(t.rect) && rs && rs->hasRects) t.rect = rs->boundsRect;
    if (Rect::isNull(t.rect) || Rect::isEmpty(t.rect)) t.entry = nullptr;
    return t;
}

// Old picture and new (a group pattern in device space) by the transition's type and direction.
void drawTransition(cairo_t* cr, const ActiveTransition& t, cairo_pattern_t* fresh) {
    CGRect r = t.rect;
    const CGFloat p = t.progress;
    const std::string type = t.transition->drawnType(), sub = t.transition->subtype();
    CGFloat dx = -r.size.width, dy = 0;  // where the new picture comes from (fromLeft)
    if (sub == kCATransitionFromRight) dx = r.size.width;
    else if (sub == kCATransitionFromTop) dx = 0, dy = -r.size.height;
    else if (sub == kCATransitionFromBottom) dx = 0, dy = r.size.height;
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_rectangle(cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
    cairo_clip(cr);
    auto paintOld = [&](CGFloat ox, CGFloat oy, CGFloat alpha, CGFloat kx, CGFloat ky) {
        if (!t.entry->snapshot || kx <= 0.01 || ky <= 0.01) return;
        cairo_save(cr);
        cairo_translate(cr, CGRectGetMidX(r) + ox, CGRectGetMidY(r) + oy);
        cairo_scale(cr, kx, ky);
        cairo_set_source_surface(cr, t.entry->snapshot.get(), -r.size.width / 2, -r.size.height / 2);
        cairo_paint_with_alpha(cr, alpha);
        cairo_restore(cr);
    };
    auto paintNew = [&](CGFloat ox, CGFloat oy, CGFloat alpha, CGFloat kx, CGFloat ky) {
        if (kx <= 0.01 || ky <= 0.01) return;
        // User space is device space here, and so is the group pattern's space: device point d shows
        // the pattern at c + (d - c - offset) / scale.
        cairo_matrix_t m;
        cairo_matrix_init_translate(&m, CGRectGetMidX(r), CGRectGetMidY(r));
        cairo_matrix_scale(&m, 1 / kx, 1 / ky);
        cairo_matrix_translate(&m, -CGRectGetMidX(r) - ox, -CGRectGetMidY(r) - oy);
        cairo_pattern_set_matrix(fresh, &m);
        cairo_set_source(cr, fresh);
        cairo_paint_with_alpha(cr, alpha);
    };
    if (type == kCATransitionFade) {
        cairo_push_group(cr);
        paintOld(0, 0, 1, 1, 1);
        paintNew(0, 0, p, 1, 1);
        cairo_pop_group_to_source(cr);
        cairo_paint(cr);
    } else if (type == kCATransitionMoveIn) {
        paintOld(0, 0, 1, 1, 1);
        paintNew((1 - p) * dx, (1 - p) * dy, 1, 1, 1);
    } else if (type == kCATransitionPush) {
        paintOld(-p * dx, -p * dy, 1, 1, 1);
        paintNew((1 - p) * dx, (1 - p) * dy, 1, 1, 1);
    } else if (type == kCATransitionReveal) {
        paintNew(0, 0, 1, 1, 1);
        paintOld(-p * dx, -p * dy, 1, 1, 1);
    } else {  // flip: the old picture narrows to the middle line, then the new one opens from it
        const bool vertical = sub == kCATransitionFromTop || sub == kCATransitionFromBottom;
        CGFloat k = p < 0.5 ? 1 - 2 * p : 2 * p - 1;
        if (p < 0.5) paintOld(0, 0, 1, vertical ? 1 : k, vertical ? k : 1);
        else paintNew(0, 0, 1, vertical ? 1 : k, vertical ? k : 1);
    }
    cairo_restore(cr);
}

// Whether the contents image paints all of the bounds opaque: an image without alpha stretched over them
// (a video window's picture), some of it shown.
bool contentsCoverBounds(const CALayer& v) {
    const auto& image = v.contents();
    if (!image || image->storage() != CGImage::Storage::RGB || !image->colorSurface() ||
        v.contentsGravity() != kCAGravityResize)
        return false;
    const CGRect unit = v.contentsRect();
    return Rect::intersects(unit, CGRectMake(0, 0, 1, 1));
}

// Occlusion: the device rectangle (whole pixels) a layer surely paints opaque — an opaque solid
// background or contents image (contentsCoverBounds), square corners, full opacity, no mask or
// transition, upright on the device — else null.
CGRect opaqueDeviceRect(const CALayer& layer, const Homography& h, const Pass& pass) {
    const CALayer& v = CALayerAccess::renderValues(layer);
    if (v.isHidden() || v.opacity() < 1 || layer.mask() || v.cornerRadius() > 0) return CGRectNull;
    const auto& bg = v.backgroundColor();
    if ((!bg || bg->alpha < 1 || bg->pattern) && !contentsCoverBounds(v)) return CGRectNull;
    if (activeTransition(layer, pass.now).entry) return CGRectNull;
    cairo_matrix_t a, m;
    if (!affine(h, v.bounds(), &a)) return CGRectNull;
    cairo_matrix_multiply(&m, &a, &pass.base);
    if (std::fabs(m.xy) > 1e-9 || std::fabs(m.yx) > 1e-9 || m.xx <= 0 || m.yy <= 0) return CGRectNull;
    CGRect b = v.bounds();
    double x0 = b.origin.x, y0 = b.origin.y, x1 = Rect::maxX(b), y1 = Rect::maxY(b);
    cairo_matrix_transform_point(&m, &x0, &y0);
    cairo_matrix_transform_point(&m, &x1, &y1);
    // Only the pixels covered in full.
    x0 = std::ceil(x0 - 1e-6), y0 = std::ceil(y0 - 1e-6), x1 = std::floor(x1 + 1e-6), y1 = std::floor(y1 + 1e-6);
    if (x1 <= x0 || y1 <= y0) return CGRectNull;
    return CGRectMake(x0, y0, x1 - x0, y1 - y0);
}

bool contains(CGRect outer, CGRect inner) {
    return !Rect::isNull(outer) && outer.origin.x <= inner.origin.x && outer.origin.y <= inner.origin.y &&
           Rect::maxX(outer) >= Rect::maxX(inner) && Rect::maxY(outer) >= Rect::maxY(inner);
}

// A short list of device rectangles kept on the stack (the compositor makes no allocations for it).
struct RectList {
    static constexpr size_t capacity = 64;
    // Not cleared on making, nor copied past count: lists are made and copied for every layer with
    // sublayers, and most hold a few rectangles.
    union {
        CGRect rects[capacity];
    };
    size_t count = 0;
    RectList() {}
    RectList(const RectList& other) : count(other.count) { std::copy_n(other.rects, count, rects); }
    RectList& operator=(const RectList& other) {
        if (this == &other) return *this;
        count = other.count;
        std::copy_n(other.rects, count, rects);
        return *this;
    }
    bool push(CGRect r) {
        if (count == capacity) return false;
        rects[count++] = r;
        return true;
    }
};

// What of the target the rectangles leave uncovered, as disjoint pieces (the target is cut by each in
// turn); false when it falls into more pieces than a list holds.
bool uncoveredPieces(const RectList& rects, CGRect target, RectList& left) {
    RectList next;
    left.count = 0;
    left.push(target);
    for (size_t k = 0; k < rects.count && left.count > 0; ++k) {
        const CGRect r = rects.rects[k];
        next.count = 0;
        for (size_t j = 0; j < left.count; ++j) {
            const CGRect piece = left.rects[j];
            CGRect cut = Rect::intersection(piece, r);
            if (Rect::isNull(cut) || Rect::isEmpty(cut)) {
                if (!next.push(piece)) return false;
                continue;
            }
            CGFloat px0 = piece.origin.x, py0 = piece.origin.y, px1 = Rect::maxX(piece), py1 = Rect::maxY(piece);
            CGFloat cx0 = cut.origin.x, cy0 = cut.origin.y, cx1 = Rect::maxX(cut), cy1 = Rect::maxY(cut);
            bool fits = true;
            if (cy0 > py0) fits &= next.push(CGRectMake(px0, py0, px1 - px0, cy0 - py0));
            if (py1 > cy1) fits &= next.push(CGRectMake(px0, cy1, px1 - px0, py1 - cy1));
            if (cx0 > px0) fits &= next.push(CGRectMake(px0, cy0, cx0 - px0, cy1 - cy0));
            if (px1 > cx1) fits &= next.push(CGRectMake(cx1, cy0, px1 - cx1, cy1 - cy0));
            if (!fits) return false;
        }
        left = next;
    }
    return true;
}

// Of the sublayers (in drawing order) over the pass's clip: the index of the frontmost that covers it
// alone (what lies under it there is not drawn), and whether the layer's own drawing is hidden under
// them (by that one, or by several together), or else the few pieces of the clip they leave, where
// alone the layer's own drawing need be made. Sublayers that neither fade, mask nor clip to a
// rounded shape lend the opaque rectangles of their own sublayers too (a cell's content view those
// of the opaque views in it), two levels down.
struct Occlusion {
    size_t firstSublayer = 0;
    bool ownHidden = false;
    bool partly = false;
    RectList pieces;  // when partly
};

// The device rectangle inside which a sublayer lets its sublayers' opaque rectangles count, or null
// when it does not (a group, mask or transition changes their pixels; a turned or rounded clip).
CGRect lendingRect(const CALayer& layer, const CALayer& v, const Homography& h, const Pass& pass) {
    if (v.opacity() < 1 || layer.mask() || layer.sublayers().empty() || dynamic_cast<const CAReplicatorLayer*>(&layer))
        return CGRectNull;
    if (activeTransition(layer, pass.now).entry) return CGRectNull;
    if (!v.masksToBounds()) return CGRectInfinite;
    if (v.cornerRadius() > 0) return CGRectNull;
    cairo_matrix_t a, m;
    if (!affine(h, v.bounds(), &a)) return CGRectNull;
    cairo_matrix_multiply(&m, &a, &pass.base);
    if (std::fabs(m.xy) > 1e-9 || std::fabs(m.yx) > 1e-9 || m.xx <= 0 || m.yy <= 0) return CGRectNull;
    CGRect b = v.bounds();
    double x0 = b.origin.x, y0 = b.origin.y, x1 = Rect::maxX(b), y1 = Rect::maxY(b);
    cairo_matrix_transform_point(&m, &x0, &y0);
    cairo_matrix_transform_point(&m, &x1, &y1);
    x0 = std::ceil(x0 - 1e-6), y0 = std::ceil(y0 - 1e-6), x1 = std::floor(x1 + 1e-6), y1 = std::floor(y1 + 1e-6);
    if (x1 <= x0 || y1 <= y0) return CGRectNull;
    return CGRectMake(x0, y0, x1 - x0, y1 - y0);
}

// Whether nothing of the layer's subtree reaches the pass's clip: its opaque rectangles and those it lends lie
// within its subtree's rectangle (current under culling), so they need not be worked out.
bool outsideClip(const CALayer& layer, const Pass& pass) {
    auto* rs = CALayerAccess::renderIfAny(layer);
    return rs && rs->hasRects && !Rect::intersects(rs->subtreeRect, pass.clip);
}

// Adds the opaque rectangles of the layer's sublayers (any order: all lie over the layer's parent),
// within `within`, and of theirs below `depth` more levels; false when the list is full.
bool addLentRects(const CALayer& layer, const CALayer& v, const Homography& h, CGRect within, int depth,
                  const Pass& pass, RectList& rects) {
    for (const auto& sub : layer.sublayers()) {
        const CALayer& sv = CALayerAccess::renderValues(*sub);
        if (sv.isHidden() || sv.opacity() <= 0.001f || outsideClip(*sub, pass)) continue;
        Homography hs = concat(fromTransform(localTransform(sv, &v, false)), h);
        CGRect r = Rect::intersection(opaqueDeviceRect(*sub, hs, pass), within);
        if (!Rect::isNull(r) && !Rect::isEmpty(r) && Rect::intersects(r, pass.clip) && !rects.push(r)) return false;
        if (depth > 0) {
            CGRect lent = lendingRect(*sub, sv, hs, pass);
            if (!Rect::isNull(lent) && !addLentRects(*sub, sv, hs, Rect::intersection(lent, within), depth - 1, pass, rects))
                return false;
        }
    }
    return true;
}

// `own`: where the layer's own drawing can fall (device pixels, null when not known).
Occlusion occlusion(const std::vector<CALayer*>& order, const Homography& h, const CALayer& v, CGRect own, const Pass& pass) {
    Occlusion o;
    if (!pass.renderer || !pass.cull || Rect::isNull(pass.clip) || order.empty()) return o;
    RectList rects;
    for (size_t i = order.size(); i-- > 0;) {
        const CALayer& sv = CALayerAccess::renderValues(*order[i]);
        if (sv.isHidden() || outsideClip(*order[i], pass)) continue;
        Homography hs = concat(fromTransform(localTransform(sv, &v, false)), h);
        CGRect r = opaqueDeviceRect(*order[i], hs, pass);
        if (!Rect::isNull(r) && Rect::intersects(r, pass.clip)) {
            if (contains(r, pass.clip)) {
                o.firstSublayer = i;
                o.ownHidden = true;
                return o;
            }
            if (!rects.push(r)) break;
        }
        CGRect lent = lendingRect(*order[i], sv, hs, pass);
        if (!Rect::isNull(lent) && !addLentRects(*order[i], sv, hs, lent, 1, pass, rects)) break;
    }
    if (rects.count == 0) return o;
    CGRect target = Rect::isNull(own) ? pass.clip : Rect::intersection(pass.clip, own);
    if (Rect::isNull(target) || Rect::isEmpty(target)) return o;
    if (!uncoveredPieces(rects, target, o.pieces)) return o;
    o.ownHidden = o.pieces.count == 0;
    // Drawing through a few pieces pays when they leave out a good part of it.
    CGFloat left = 0;
    for (size_t k = 0; k < o.pieces.count; ++k) left += o.pieces.rects[k].size.width * o.pieces.rects[k].size.height;
    o.partly = !o.ownHidden && o.pieces.count <= 8 && left < 0.85 * target.size.width * target.size.height;
    return o;
}

// The device rectangle of the layer's bounds when its background is a plain colour with square corners
// and the bounds fall on whole device pixels, upright; else null.
CGRect solidBackgroundDeviceRect(const CALayer& v, const cairo_matrix_t& m) {
    const auto& bg = v.backgroundColor();
    if (!bg || bg->isClear() || bg->pattern || v.cornerRadius() > 0) return CGRectNull;
    if (m.xy != 0 || m.yx != 0 || m.xx <= 0 || m.yy <= 0) return CGRectNull;
    const CGRect b = v.bounds();
    double x0 = m.x0 + m.xx * b.origin.x, y0 = m.y0 + m.yy * b.origin.y;
    double x1 = x0 + m.xx * b.size.width, y1 = y0 + m.yy * b.size.height;
    for (double* c : {&x0, &y0, &x1, &y1}) {
        if (std::fabs(*c - std::round(*c)) > 1e-6) return CGRectNull;
        *c = std::round(*c);
    }
    if (x1 <= x0 || y1 <= y0) return CGRectNull;
    return CGRectMake(x0, y0, x1 - x0, y1 - y0);
}

// Draws a layer waiting to display straight onto the target (see Pass::direct), or where its drawing
// needs a store after all, into its store; false when it may not be drawn onto the target.
bool drawOnTarget(CALayer& layer, const CALayer& v, const cairo_matrix_t& m, const ActiveTransition& transition,
                  CALayerRenderState& rs, Pass& pass) {
    if (!pass.direct || pass.groups > 0 || !pass.target || !*pass.target || !pass.drawnOnTarget || transition.entry ||
        pass.depth > Pass::kLevels)
        return false;
    if (v.opacity() < 1 || layer.mask() || !layer.sublayers().empty() || casts(v) ||
        (v.borderWidth() > 0 && v.borderColor().alpha > 0) || rs.storeKeepsTransparency)
        return false;
    CGRect rect;
    CGFloat scale;
    size_t w, h;
    CALayerAccess::storePlan(layer, &rect, &scale, &w, &h);
    if (w == 0 || h == 0 || !(v.backgroundColor() == layer.backgroundColor()) || !CALayerBackgroundFitsStore(v, rect))
        return false;
    // One store pixel on one device pixel, at whole pixels.
    if (m.xy != 0 || m.yx != 0 || std::fabs(m.xx * rect.size.width / CGFloat(w) - 1) > 1e-9 ||
        std::fabs(m.yy * rect.size.height / CGFloat(h) - 1) > 1e-9)
        return false;
    const double x0 = m.x0 + m.xx * rect.origin.x, y0 = m.y0 + m.yy * rect.origin.y;
    if (std::fabs(x0 - std::round(x0)) > 1e-6 || std::fabs(y0 - std::round(y0)) > 1e-6 || x0 < -0.5 || y0 < -0.5)
        return false;
    const CGRect d = CGRectMake(std::round(x0), std::round(y0), CGFloat(w), CGFloat(h));
    if (!contains(pass.clip, d)) return false;
    // Wholly inside the clip (ancestors that mask to their bounds, the damage).
    cairo_t* cr = pass.cr;
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_rectangle_list_t* clips = cairo_copy_clip_rectangle_list(cr);
    cairo_restore(cr);
    bool inside = false;
    if (clips->status == CAIRO_STATUS_SUCCESS)
        for (int i = 0; i < clips->num_rectangles && !inside; ++i) {
            const cairo_rectangle_t& c = clips->rectangles[i];
            inside = contains(CGRectMake(c.x, c.y, c.width, c.height), d);
        }
    cairo_rectangle_list_destroy(clips);
    if (!inside) return false;
    // Nothing composed after it overlaps it: later sublayers at every level, and the borders above.
    for (int k = pass.depth - 1; k >= 0; --k) {
        const Pass::Level& level = pass.levels[k];
        for (size_t j = level.index + 1; j < level.order->size(); ++j) {
            auto* srs = CALayerAccess::renderIfAny(*(*level.order)[j]);
            if (!srs || !srs->hasRects) return false;
            if (Rect::intersects(srs->subtreeRect, d)) return false;
        }
        if (level.values->borderWidth() > 0 && level.values->borderColor().alpha > 0) {
            auto* prs = static_cast<const CALayerRenderState*>(level.state);
            if (!prs || !prs->hasRects || Rect::intersects(prs->boundsRect, d)) return false;
        }
    }
    CALayerAccess::displayOnto(layer, *pass.target, size_t(d.origin.x), size_t(d.origin.y));
    if (rs.storeOnTarget)
        pass.drawnOnTarget->push_back(std::static_pointer_cast<CALayer>(layer.shared_from_this()));
    return true;
}

}  // namespace

void compose(CALayer& layer, const Homography& parent, const CALayer* parentValues, bool root, Pass& pass) {
    const CALayer& v = CALayerAccess::renderValues(layer);
    if (v.isHidden() || v.opacity() <= 0.001f) return;
    auto* rs = CALayerAccess::renderIfAny(layer);
    if (pass.cull && rs && rs->hasRects && !Rect::intersects(rs->subtreeRect, pass.clip)) return;
    Homography h = concat(fromTransform(localTransform(v, parentValues, root)), parent);
    cairo_matrix_t a;
    if (!affine(h, v.bounds(), &a)) return;
    if (!v.isDoubleSided() && a.xx * a.yy - a.xy * a.yx < 0) return;
    cairo_matrix_t m;
    cairo_matrix_multiply(&m, &a, &pass.base);
    ++pass.composited;

    ActiveTransition transition;
    if (pass.renderer) transition = activeTransition(layer, pass.now);
    if (rs && rs->deferredDisplay && pass.renderer) {
        rs->deferredDisplay = false;
        if (!drawOnTarget(layer, v, m, transition, *rs, pass)) {
            layer.display();
            CALayerAccess::dirty(layer) = 0;  // its damage is this frame's already
        }
    }
    const bool hasSublayers = !layer.sublayers().empty();
    const auto* replicator = dynamic_cast<CAReplicatorLayer*>(&layer);
    const bool hasStore = rs && rs->store;
    const auto& bg = v.backgroundColor();
    const bool backgroundInStore = storeHoldsBackground(layer, v, pass);
    int parts = (bg && !bg->isClear() && !backgroundInStore) + (v.contents() != nullptr) +
                (hasStore || CALayerAccess::needsDisplay(layer)) + (v.borderWidth() > 0) + casts(v);
    const float opacity = v.opacity();
    const bool fade = opacity < 1 && (hasSublayers || parts > 1);
    const bool group = fade || layer.mask() || transition.entry;
    const CGFloat alpha = group ? 1 : opacity;

    cairo_t* cr = pass.cr;
    cairo_save(cr);
    if (group) {
        cairo_push_group(cr);
        ++pass.groups;
    }
    cairo_set_matrix(cr, &m);
    drawShadow(layer, v, pass, alpha);
    if (v.masksToBounds()) {
        roundedRect(cr, v.bounds(), v.cornerRadius(), v.maskedCorners());
        cairo_clip(cr);
    }
    std::vector<CALayer*> order;
    Occlusion hidden;
    if (hasSublayers && !replicator) {
        order = drawingOrder(layer);
        hidden = occlusion(order, h, v, rs && rs->hasRects ? rs->ownRect : CGRectNull, pass);
    }
    CGRect solidPieces = CGRectNull;  // the layer's device bounds when its own drawing is a background alone
    if (!hidden.ownHidden && hidden.partly && !v.contents() && !hasStore && !CALayerAccess::needsDisplay(layer))
        solidPieces = solidBackgroundDeviceRect(v, m);
    if (!Rect::isNull(solidPieces)) {
        // A background on whole pixels: its pieces filled as such, the same pixels as clipping to them.
        cairo_save(cr);
        cairo_identity_matrix(cr);
        for (size_t k = 0; k < hidden.pieces.count; ++k) {
            const CGRect& p = hidden.pieces.rects[k];
            const double x0 = std::max(p.origin.x, solidPieces.origin.x), y0 = std::max(p.origin.y, solidPieces.origin.y);
            const double x1 = std::min(p.origin.x + p.size.width, solidPieces.origin.x + solidPieces.size.width);
            const double y1 = std::min(p.origin.y + p.size.height, solidPieces.origin.y + solidPieces.size.height);
            if (x1 > x0 && y1 > y0) cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
        }
        setColor(cr, *v.backgroundColor(), alpha);
        cairo_fill(cr);
        cairo_restore(cr);
    } else if (!hidden.ownHidden) {
        if (hidden.partly) {
            cairo_save(cr);
            cairo_identity_matrix(cr);
            for (size_t k = 0; k < hidden.pieces.count; ++k) {
                const CGRect& r = hidden.pieces.rects[k];
                cairo_rectangle(cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
            }
            cairo_clip(cr);
            cairo_set_matrix(cr, &m);
        }
        if (!backgroundInStore) fillBackground(cr, v, alpha);
        drawContents(cr, v, alpha);
        // A delegate that builds its content in its drawing (a view adding and removing subviews in drawRect):
        // the sublayers there are now are the ones to compose.
        if (drawOwnContent(layer, v, pass, alpha) && !replicator) {
            order = drawingOrder(layer);
            hidden.firstSublayer = 0;
        }
        if (hidden.partly) cairo_restore(cr);
    }
    if (replicator) {
        composeReplicas(*const_cast<CAReplicatorLayer*>(replicator), v, h, pass);
    } else if (!order.empty()) {
        // Held while composed: drawing below may remove them (a display that rebuilds a view's subviews).
        CAChildSnapshot<CALayer> kept(layer.sublayers());
        const int level = pass.depth++;
        if (level < Pass::kLevels) pass.levels[level] = {&order, 0, &v, rs};
        for (size_t i = hidden.firstSublayer; i < order.size(); ++i) {
            if (level < Pass::kLevels) pass.levels[level].index = i;
            compose(*order[i], h, &v, false, pass);
        }
        pass.depth = level;
    }
    cairo_set_matrix(cr, &m);
    fillBorder(cr, v, alpha);
    if (group) {
        --pass.groups;
        cairo_pattern_t* drawn = cairo_pop_group(cr);
        if (auto mask = layer.mask()) {
            // The mask in this layer's coordinates, drawn in full whatever the damage.
            cairo_push_group(cr);
            Pass maskPass = pass;
            maskPass.cull = false;
            maskPass.direct = false;
            compose(*mask, h, nullptr, false, maskPass);
            cairo_pattern_t* coverage = cairo_pop_group(cr);
            cairo_push_group(cr);
            cairo_set_source(cr, drawn);
            cairo_mask(cr, coverage);
            cairo_pattern_destroy(coverage);
            cairo_pattern_destroy(drawn);
            drawn = cairo_pop_group(cr);
        }
        if (transition.entry) {
            cairo_push_group(cr);
            drawTransition(cr, transition, drawn);
            cairo_pattern_destroy(drawn);
            drawn = cairo_pop_group(cr);
        }
        cairo_set_source(cr, drawn);
        if (opacity < 1) cairo_paint_with_alpha(cr, opacity);
        else cairo_paint(cr);
        cairo_pattern_destroy(drawn);
    }
    cairo_restore(cr);
}

bool coversOpaquely(CALayer& root, const Homography& base, const Pass& pass) {
    const CALayer& v = CALayerAccess::renderValues(root);
    if (v.isHidden() || v.opacity() < 1 || root.mask() || activeTransition(root, pass.now).entry) return false;
    Homography h = concat(fromTransform(localTransform(v, nullptr, true)), base);
    if (contains(opaqueDeviceRect(root, h, pass), pass.clip)) return true;
    if (v.masksToBounds() || root.sublayers().empty() || dynamic_cast<CAReplicatorLayer*>(&root)) return false;
    return occlusion(drawingOrder(root), h, v, CGRectNull, pass).ownHidden;
}

}  // namespace CACompositor

void CALayer::renderInContext(CGContextRef context) {
    if (!context) return;
    cairo_t* cr = context->cairo();
    cairo_save(cr);
    CACompositor::Pass pass;
    pass.cr = cr;
    cairo_get_matrix(cr, &pass.base);
    pass.scale = std::sqrt(std::fabs(pass.base.xx * pass.base.yy - pass.base.xy * pass.base.yx));
    pass.context = context;
    pass.now = CACurrentMediaTime();
    CACompositor::compose(*this, CACompositor::Homography(), nullptr, true, pass);
    cairo_restore(cr);
}
