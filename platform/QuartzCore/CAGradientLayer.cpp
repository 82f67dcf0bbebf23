/*
 * Draws a gradient from presented property values into the layer's context, then lets the delegate
 * draw over it. Each setter ignores an equal value and otherwise goes through changeGradient,
 * which records the change and asks for a redraw; key-value writes end in the same setters.
 * Drawing first turns the locations into one ascending stop per colour and the unit points into
 * layer coordinates, then builds a single cairo pattern, a mesh for the conic type and a native
 * gradient for the others, and fills the bounds with it.
 */
#include "QuartzCore/CAGradientLayer.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>

CAGradientLayer::CAGradientLayer() {
    // The end points are fractions of the bounds, so a new size moves the gradient and stale
    // content would not fit.
    setNeedsDisplayOnBoundsChange(true);
    setNeedsDisplay();
}

void CAGradientLayer::initWithLayer(const CALayer& layer) {
    CALayer::initWithLayer(layer);
    auto* o = dynamic_cast<const CAGradientLayer*>(&layer);
    // A source of another kind has no gradient to copy, so this layer keeps its own values.
    if (!o) return;
    _colors = o->_colors, _locations = o->_locations, _startPoint = o->_startPoint, _endPoint = o->_endPoint;
    _type = o->_type;
}

// The setters' lambdas capture their parameters by reference, and two of them move from these, so
// assign must run at most once and before the setter returns.
void CAGradientLayer::changeGradient(const char* key, const std::function<void()>& assign) {
    changeProperty(key, Change::Content, assign);
    setNeedsDisplay();
}

void CAGradientLayer::setColors(std::vector<CGColor> colors) {
    if (colors == _colors) return;
    changeGradient("colors", [&] { _colors = std::move(colors); });
}
void CAGradientLayer::setLocations(std::vector<CGFloat> locations) {
    if (locations == _locations) return;
    changeGradient("locations", [&] { _locations = std::move(locations); });
}
void CAGradientLayer::setStartPoint(CGPoint point) {
    if (point == _startPoint) return;
    changeGradient("startPoint", [&] { _startPoint = point; });
}
void CAGradientLayer::setEndPoint(CGPoint point) {
    if (point == _endPoint) return;
    changeGradient("endPoint", [&] { _endPoint = point; });
}
void CAGradientLayer::setType(const CAGradientLayerType& type) {
    if (type == _type) return;
    changeGradient("type", [&] { _type = type; });
}

CAValue CAGradientLayer::valueForKeyPath(const std::string& k) const {
    if (k == "colors") return _colors;
    if (k == "locations") return _locations;
    if (k == "startPoint") return _startPoint;
    if (k == "endPoint") return _endPoint;
    return CALayer::valueForKeyPath(k);
}

// A value of the wrong type falls through to the base class, which decides the result; a value
// equal to the current one still returns true.
bool CAGradientLayer::setValue(const CAValue& v, const std::string& k) {
    if (k == "colors" && v.get<std::vector<CGColor>>()) return setColors(*v.get<std::vector<CGColor>>()), true;
    if (k == "locations" && v.get<std::vector<CGFloat>>()) return setLocations(*v.get<std::vector<CGFloat>>()), true;
    if (k == "startPoint" && v.get<CGPoint>()) return setStartPoint(*v.get<CGPoint>()), true;
    if (k == "endPoint" && v.get<CGPoint>()) return setEndPoint(*v.get<CGPoint>()), true;
    return CALayer::setValue(v, k);
}

// The type is left out, having no values in between; isAnimatableKey builds on this list.
bool CAGradientLayer::isContentKey(const std::string& k) const {
    return k == "colors" || k == "locations" || k == "startPoint" || k == "endPoint";
}

bool CAGradientLayer::isAnimatableKey(const std::string& k) const {
    return isContentKey(k) || CALayer::isAnimatableKey(k);
}

namespace {

// Needs at least one stop, ascending order and as many colours as stops. With stops 0, 0.5, 1 and
// t = 0.75, the interval ending at 1 is taken and f = 0.25 / 0.5 = 0.5, halfway between the last
// two colours. Values outside the stops take the nearest end colour.
CGColor colorAt(const std::vector<CGColor>& colors, const std::vector<CGFloat>& stops, CGFloat t) {
    if (t <= stops.front()) return colors.front();
    for (size_t i = 1; i < stops.size(); ++i)
        if (t <= stops[i]) {
            CGFloat span = stops[i] - stops[i - 1], f = span > 0 ? (t - stops[i - 1]) / span : 1;
            const CGColor &a = colors[i - 1], &b = colors[i];
            return CGColor::rgb(a.red + (b.red - a.red) * f, a.green + (b.green - a.green) * f,
                                a.blue + (b.blue - a.blue) * f, a.alpha + (b.alpha - a.alpha) * f);
        }
    return colors.back();
}

}  // namespace

void CAGradientLayer::drawInContext(CGContextRef context) {
    const CAGradientLayer& g = presented<CAGradientLayer>();
    const CGRect b = g.bounds();
    // The delegate's drawing (a view's drawRect) goes over the gradient; without either nothing drew.
    auto drawDelegate = [&] {
        if (auto delegate = this->delegate().lock()) delegate->drawLayerInContext(*this, context);
        else if (g._colors.empty()) CALayer::drawInContext(context);
    };
    if (!context) return;
    // With nothing to fill, the delegate still gets its turn; the base drawing runs only when
    // there is neither a delegate nor a colour.
    if (g._colors.empty() || CGRectIsEmpty(b)) return drawDelegate();
    cairo_t* cr = context->cairo();
    const auto& colors = g._colors;
    std::vector<CGFloat> stops = g._locations;
    // A list of the wrong length is dropped whole, not padded: three colours get 0, 0.5, 1, and a
    // single colour gets 0, which avoids dividing by zero.
    if (stops.size() != colors.size()) {
        stops.clear();
        for (size_t i = 0; i < colors.size(); ++i) stops.push_back(colors.size() > 1 ? CGFloat(i) / CGFloat(colors.size() - 1) : 0);
    }
    // Raises a stop that lies before its predecessor: 0, 0.6, 0.4, 1 becomes 0, 0.6, 0.6, 1.
    // Colours keep their order, and colorAt's search relies on it.
    for (size_t i = 1; i < stops.size(); ++i) stops[i] = std::max(stops[i], stops[i - 1]);
    CGPoint start{b.origin.x + g._startPoint.x * b.size.width, b.origin.y + g._startPoint.y * b.size.height};
    CGPoint end{b.origin.x + g._endPoint.x * b.size.width, b.origin.y + g._endPoint.y * b.size.height};
    cairo_save(cr);
    cairo_rectangle(cr, b.origin.x, b.origin.y, b.size.width, b.size.height);
    cairo_pattern_t* pattern = nullptr;
    if (g._type == kCAGradientLayerConic) {
        // A fan of patches around the centre, each shading between the colours of its two edges.
        const CGFloat start0 = std::atan2(end.y - start.y, end.x - start.x);
        // Twice the diagonal, so that from any centre inside the bounds the straight outer edges
        // of the patches stay beyond the farthest corner: 30 by 40 gives 100.
        const CGFloat radius = std::hypot(b.size.width, b.size.height) * 2;
        const int segments = 128;
        pattern = cairo_pattern_create_mesh();
        for (int i = 0; i < segments; ++i) {
            CGFloat t0 = CGFloat(i) / segments, t1 = CGFloat(i + 1) / segments;
            CGFloat a0 = start0 + t0 * 2 * M_PI, a1 = start0 + t1 * 2 * M_PI;
            CGColor c0 = colorAt(colors, stops, t0), c1 = colorAt(colors, stops, t1);
            // The path returns to the centre, so corners 0 and 3 coincide there while 1 and 2 lie
            // on the rim. Giving each radial edge one colour makes the shade vary with the angle
            // alone.
            cairo_mesh_pattern_begin_patch(pattern);
            cairo_mesh_pattern_move_to(pattern, start.x, start.y);
            cairo_mesh_pattern_line_to(pattern, start.x + radius * std::cos(a0), start.y + radius * std::sin(a0));
            cairo_mesh_pattern_line_to(pattern, start.x + radius * std::cos(a1), start.y + radius * std::sin(a1));
            cairo_mesh_pattern_line_to(pattern, start.x, start.y);
            cairo_mesh_pattern_set_corner_color_rgba(pattern, 0, c0.red, c0.green, c0.blue, c0.alpha);
            cairo_mesh_pattern_set_corner_color_rgba(pattern, 1, c0.red, c0.green, c0.blue, c0.alpha);
            cairo_mesh_pattern_set_corner_color_rgba(pattern, 2, c1.red, c1.green, c1.blue, c1.alpha);
            cairo_mesh_pattern_set_corner_color_rgba(pattern, 3, c1.red, c1.green, c1.blue, c1.alpha);
            cairo_mesh_pattern_end_patch(pattern);
        }
    } else {
        if (g._type == kCAGradientLayerRadial) {
            CGFloat rx = std::fabs(end.x - start.x), ry = std::fabs(end.y - start.y);
            // These are the ellipse's half axes. A zero one borrows the other, so the default
            // points, which share an x, give a circle; if both are zero, a tiny radius keeps the
            // scale below finite.
            if (rx <= 0) rx = ry;
            if (ry <= 0) ry = rx;
            if (rx <= 0) rx = ry = 1e-3;
            pattern = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
            cairo_matrix_t m;  // user space to the unit circle
            cairo_matrix_init_scale(&m, 1 / rx, 1 / ry);
            // Cairo applies the later translation first: with start.x = 100 and rx = 50, x = 150
            // becomes 50 and then 1, on the unit circle's rim.
            cairo_matrix_translate(&m, -start.x, -start.y);
            cairo_pattern_set_matrix(pattern, &m);
        } else {
            pattern = cairo_pattern_create_linear(start.x, start.y, end.x, end.y);
        }
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
        // Beyond the outer stops the padding set above continues the end colours.
        for (size_t i = 0; i < colors.size(); ++i)
            cairo_pattern_add_color_stop_rgba(pattern, std::clamp<CGFloat>(stops[i], 0, 1), colors[i].red, colors[i].green,
                                              colors[i].blue, colors[i].alpha);
    }
    cairo_set_source(cr, pattern);
    cairo_fill(cr);
    // The context holds its own reference to the source, so this releases only the one from
    // creation.
    cairo_pattern_destroy(pattern);
    // Restoring before the delegate draws keeps the gradient from being its source.
    cairo_restore(cr);
    drawDelegate();
}
