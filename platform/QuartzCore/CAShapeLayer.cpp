/*
 * Draws a path, filled first and stroked over that, and reports the rectangle the drawing may
 * reach. Shape setters ignore equal values and go through changeShape, which records the change
 * and requests a redraw. Both drawInContext and contentRect read the presented layer rather than
 * this one, so the rectangle and the pixels come from the same state. Writes by key path end in
 * the same setters.
 */
#include "QuartzCore/CAShapeLayer.h"

#include <algorithm>
#include <cairo.h>

#include "QuartzCore/CAPathMeasure.h"

CAShapeLayer::CAShapeLayer() { setNeedsDisplay(); }

void CAShapeLayer::initWithLayer(const CALayer& layer) {
    CALayer::initWithLayer(layer);
    // A source of another class leaves the shape defaults. The fields are copied without
    // changeShape, so no per-property change is recorded.
    auto* o = dynamic_cast<const CAShapeLayer*>(&layer);
    if (!o) return;
    _path = o->_path, _fillColor = o->_fillColor, _strokeColor = o->_strokeColor, _lineWidth = o->_lineWidth;
    _miterLimit = o->_miterLimit, _lineCap = o->_lineCap, _lineJoin = o->_lineJoin;
    _lineDashPattern = o->_lineDashPattern, _lineDashPhase = o->_lineDashPhase, _fillRule = o->_fillRule;
    _strokeStart = o->_strokeStart, _strokeEnd = o->_strokeEnd;
}

// Recording the change is not enough for a shape: its pixels live in the backing store, which must
// be drawn again with the new value.
void CAShapeLayer::changeShape(const char* key, const std::function<void()>& assign) {
    changeProperty(key, Change::Content, assign);
    setNeedsDisplay();
}

// By-value parameters are moved into the member; for the const reference ones the move turns into
// a copy, so the caller's object stays intact.
#define SHAPE_SETTER(Setter, Type, member, key)                      \
    void CAShapeLayer::Setter(Type value) {                          \
        if (member == value) return;                                 \
        changeShape(key, [&] { member = std::move(value); });        \
    }

SHAPE_SETTER(setPath, std::optional<CGPath>, _path, "path")
SHAPE_SETTER(setFillColor, std::optional<CGColor>, _fillColor, "fillColor")
SHAPE_SETTER(setStrokeColor, std::optional<CGColor>, _strokeColor, "strokeColor")
SHAPE_SETTER(setLineWidth, CGFloat, _lineWidth, "lineWidth")
SHAPE_SETTER(setMiterLimit, CGFloat, _miterLimit, "miterLimit")
SHAPE_SETTER(setLineCap, const CAShapeLayerLineCap&, _lineCap, "lineCap")
SHAPE_SETTER(setLineJoin, const CAShapeLayerLineJoin&, _lineJoin, "lineJoin")
SHAPE_SETTER(setLineDashPattern, std::vector<CGFloat>, _lineDashPattern, "lineDashPattern")
SHAPE_SETTER(setLineDashPhase, CGFloat, _lineDashPhase, "lineDashPhase")
SHAPE_SETTER(setFillRule, const CAShapeLayerFillRule&, _fillRule, "fillRule")
SHAPE_SETTER(setStrokeStart, CGFloat, _strokeStart, "strokeStart")
SHAPE_SETTER(setStrokeEnd, CGFloat, _strokeEnd, "strokeEnd")
#undef SHAPE_SETTER

CAValue CAShapeLayer::valueForKeyPath(const std::string& k) const {
    if (k == "path") return _path ? CAValue(*_path) : CAValue();
    // A missing colour reads as clear, not as an empty value, so writing the result back stores a
    // clear colour where there was none.
    if (k == "fillColor") return _fillColor.value_or(CGColor::clear());
    if (k == "strokeColor") return _strokeColor.value_or(CGColor::clear());
    if (k == "lineWidth") return _lineWidth;
    if (k == "miterLimit") return _miterLimit;
    if (k == "lineDashPhase") return _lineDashPhase;
    if (k == "strokeStart") return _strokeStart;
    if (k == "strokeEnd") return _strokeEnd;
    return CALayer::valueForKeyPath(k);
}

bool CAShapeLayer::setValue(const CAValue& v, const std::string& k) {
    auto number = v.get<CGFloat>();
    auto color = v.get<CGColor>();
    // Nil removes the path, and likewise the colours below. A value of the wrong type fails the
    // test and falls through to CALayer.
    if (k == "path" && (v.get<CGPath>() || v.isNil())) return setPath(v.isNil() ? std::nullopt : std::optional<CGPath>(*v.get<CGPath>())), true;
    if (k == "fillColor" && (color || v.isNil())) return setFillColor(color ? std::optional<CGColor>(*color) : std::nullopt), true;
    if (k == "strokeColor" && (color || v.isNil())) return setStrokeColor(color ? std::optional<CGColor>(*color) : std::nullopt), true;
    if (k == "lineWidth" && number) return setLineWidth(*number), true;
    if (k == "miterLimit" && number) return setMiterLimit(*number), true;
    if (k == "lineDashPhase" && number) return setLineDashPhase(*number), true;
    if (k == "strokeStart" && number) return setStrokeStart(*number), true;
    if (k == "strokeEnd" && number) return setStrokeEnd(*number), true;
    return CALayer::setValue(v, k);
}

bool CAShapeLayer::isAnimatableKey(const std::string& k) const {
    return isContentKey(k) || CALayer::isAnimatableKey(k);
}

bool CAShapeLayer::isContentKey(const std::string& k) const {
    return k == "path" || k == "fillColor" || k == "strokeColor" || k == "lineWidth" || k == "miterLimit" ||
           k == "lineDashPhase" || k == "strokeStart" || k == "strokeEnd";
}

CGRect CAShapeLayer::contentRect() const {
    const CAShapeLayer& s = presented<CAShapeLayer>();
    CGRect b = s.bounds();
    if (!s._path || s._path->isEmpty()) return b;
    // How far the stroke can reach from the path. A miter tip extends up to half the width times
    // the limit: width 4 and limit 10 give 20. For other joins the factor 1.5 also covers the
    // corner of a square cap, about 1.41 half widths away, so width 4 gives 3.
    CGFloat reach = s._strokeColor ? s._lineWidth / 2 * (s._lineJoin == kCALineJoinMiter ? std::max<CGFloat>(s._miterLimit, 1) : 1.5) : 0;
    // Negative insets grow the box; the extra point on each side leaves room for antialiased
    // edges.
    CGRect drawn = CGRectInset(s._path->boundingBox(), -reach - 1, -reach - 1);
    // With empty bounds the path alone decides, so the origin of the bounds cannot stretch the
    // rectangle.
    return CGRectIsEmpty(b) ? drawn : CGRectUnion(b, drawn);
}

void CAShapeLayer::drawInContext(CGContextRef context) {
    const CAShapeLayer& s = presented<CAShapeLayer>();
    if (!context || !s._path || s._path->isEmpty()) return;
    cairo_t* cr = context->cairo();
    cairo_save(cr);
    if (s._fillColor && s._fillColor->alpha > 0) {
        // Cairo's save does not cover the current path, so one left in the context would be filled
        // too.
        cairo_new_path(cr);
        s._path->addToCairo(cr);
        cairo_set_fill_rule(cr, s._fillRule == kCAFillRuleEvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        const CGColor& c = *s._fillColor;
        cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
        cairo_fill(cr);
    }
    // Fractions of the path's length, held to 0 through 1. A start at or past the end, such as 0.7
    // and 0.3, strokes nothing.
    CGFloat start = std::clamp<CGFloat>(s._strokeStart, 0, 1), end = std::clamp<CGFloat>(s._strokeEnd, 0, 1);
    if (s._strokeColor && s._strokeColor->alpha > 0 && s._lineWidth > 0 && end > start) {
        // Filling consumed the path, so the stroke has to add it again.
        cairo_new_path(cr);
        // The whole path goes to cairo unflattened, which keeps true curves and the joins of
        // closed subpaths.
        if (start <= 0 && end >= 1) {
            s._path->addToCairo(cr);
        } else {
            // A partial stroke is cut by distance along the flattened lines: with length 200, 0.25
            // to 0.75 keeps the stretch from 50 to 150.
            auto lines = CAPathMeasure::flatten(*s._path);
            CGFloat length = CAPathMeasure::length(lines);
            CAPathMeasure::subpath(lines, start * length, end * length).addToCairo(cr);
        }
        cairo_set_line_width(cr, s._lineWidth);
        // Any cap name other than round or square is drawn as butt; joins below fall back to miter
        // in the same way.
        cairo_set_line_cap(cr, s._lineCap == kCALineCapRound    ? CAIRO_LINE_CAP_ROUND
                               : s._lineCap == kCALineCapSquare ? CAIRO_LINE_CAP_SQUARE
                                                                : CAIRO_LINE_CAP_BUTT);
        cairo_set_line_join(cr, s._lineJoin == kCALineJoinRound   ? CAIRO_LINE_JOIN_ROUND
                                : s._lineJoin == kCALineJoinBevel ? CAIRO_LINE_JOIN_BEVEL
                                                                  : CAIRO_LINE_JOIN_MITER);
        cairo_set_miter_limit(cr, s._miterLimit);
        // Cairo puts the context into an error state for a negative dash or a pattern of zeros,
        // and later drawing would then be lost. Negative entries are dropped, so 4, -1, 2 becomes
        // 4, 2, and a zero total sets no dash.
        std::vector<double> dashes;
        for (CGFloat d : s._lineDashPattern)
            if (d >= 0) dashes.push_back(d);
        double total = 0;
        for (double d : dashes) total += d;
        if (!dashes.empty() && total > 0) cairo_set_dash(cr, dashes.data(), int(dashes.size()), s._lineDashPhase);
        const CGColor& c = *s._strokeColor;
        cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}
