/*
 * Builds a ring with a colour sweep out of four straight gradients and a stroked circle used as
 * their mask. The initialiser takes a five-colour ramp and three tables of points, all indexed by
 * quadrant clockwise from the top right, so their orders must stay in step.
 */
#include "common/hud/LSGraintCircleLayer.h"

#include "UIKit/UIBezierPath.h"

namespace {

struct Components {
    CGFloat r = 0, g = 0, b = 0, a = 0;
};

// A nil colour keeps the zeros, so halfway from nil to white is 0.5 in all four components.
Components componentsOf(const UIColor::Ptr& color) {
    Components c;
    if (color) color->getRed(&c.r, &c.g, &c.b, &c.a);
    return c;
}

// t is not clamped here: 0 gives from, 1 gives to, and values outside that range extrapolate.
UIColor::Ptr between(const Components& from, const Components& to, CGFloat t) {
    return UIColor::colorWithRed(from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
                                 from.a + (to.a - from.a) * t);
}

}  // namespace

// Meant to run once per layer, as each run adds four more gradient layers.
void LSGraintCircleLayer::initGraintCircleWithBounds(CGRect bounds, CGPoint position, const UIColor::Ptr& fromColor,
                                                     const UIColor::Ptr& toColor, CGFloat lineWidth) {
    setBounds(bounds);
    setPosition(position);
    // Four steps give five colours. Quadrant i takes colours i and i + 1, so neighbours share the
    // colour where they meet; a smaller count would make the loop read past the end.
    auto ramp = graintFromColor(fromColor, toColor, 4);
    if (ramp.size() <= 1) return;
    const CGFloat W = bounds.size.width, H = bounds.size.height;
    auto positions = positionArrayWithMainBounds(bounds);
    auto starts = startPoints(), ends = endPoints();
    for (size_t i = 0; i < 4; ++i) {
        auto quadrant = CAGradientLayer::layer();
        quadrant->setBounds(CGRectMake(0, 0, W / 2, H / 2));
        quadrant->setPosition(positions[i]);
        quadrant->setColors({ramp[i]->CGColor(), ramp[i + 1]->CGColor()});
        quadrant->setLocations({0, 1});
        quadrant->setStartPoint(starts[i]);
        quadrant->setEndPoint(ends[i]);
        addSublayer(quadrant);
        _graint = quadrant;
    }
    _shapelayer = CAShapeLayer::layer();
    // The stroke straddles its path, so the inset keeps it inside the layer: with W = 20 and a
    // line width of 2 the path has radius 8 and the stroke covers radii 7 to 9 of the available
    // 10.
    CGRect ring = CGRectMake(0, 0, W - 2 * lineWidth, H - 2 * lineWidth);
    _shapelayer->setBounds(ring);
    _shapelayer->setPosition(CGPointMake(W / 2, H / 2));
    _shapelayer->setPath(UIBezierPath::bezierPathWithRoundedRect(ring, ring.size.width / 2)->CGPath());
    _shapelayer->setLineWidth(lineWidth);
    _shapelayer->setLineCap(kCALineCapRound);
    // The round caps reach half a line width beyond each end, so the visible gap is narrower than
    // the 3 % left unstroked.
    _shapelayer->setStrokeStart(0.015);
    _shapelayer->setStrokeEnd(0.985);
    // A mask uses only alpha, so this colour is never seen; it only has to be opaque.
    _shapelayer->setStrokeColor(CGColor::rgb(0, 0, 1, 1));
    // A fill would let the gradients show through the middle as a disc.
    _shapelayer->setFillColor(std::nullopt);
    setMask(_shapelayer);
}

LSGraintCircleLayer::Ptr LSGraintCircleLayer::layerWithWithBounds(CGRect bounds, CGPoint position,
                                                                  const UIColor::Ptr& fromColor,
                                                                  const UIColor::Ptr& toColor, CGFloat lineWidth) {
    auto layer = NSAlloc<LSGraintCircleLayer>();
    layer->initGraintCircleWithBounds(bounds, position, fromColor, toColor, lineWidth);
    return layer;
}

std::vector<UIColor::Ptr> LSGraintCircleLayer::graintFromColor(const UIColor::Ptr& fromColor,
                                                               const UIColor::Ptr& toColor, NSInteger count) {
    std::vector<UIColor::Ptr> colors;
    if (count < 0) return colors;
    Components from = componentsOf(fromColor), to = componentsOf(toColor);
    // For a count of 4, t runs 0, 0.25, 0.5, 0.75, 1. A count of 0 gives just the first colour and
    // avoids dividing by zero.
    for (NSInteger k = 0; k <= count; ++k) colors.push_back(between(from, to, count == 0 ? 0 : CGFloat(k) / count));
    return colors;
}

std::vector<CGPoint> LSGraintCircleLayer::positionArrayWithMainBounds(CGRect rect) {
    const CGFloat W = rect.size.width, H = rect.size.height;
    return {{3 * W / 4, H / 4}, {3 * W / 4, 3 * H / 4}, {W / 4, 3 * H / 4}, {W / 4, H / 4}};
}

// Each gradient follows its quadrant's diagonal along the arc: the top right one runs from its top
// left corner, the top of the circle, to its bottom right corner, the circle's right side.
std::vector<CGPoint> LSGraintCircleLayer::startPoints() { return {{0, 0}, {1, 0}, {1, 1}, {0, 1}}; }

std::vector<CGPoint> LSGraintCircleLayer::endPoints() { return {{1, 1}, {0, 1}, {0, 0}, {1, 0}}; }

UIColor::Ptr LSGraintCircleLayer::midColorWithFromColor(const UIColor::Ptr& fromColor, const UIColor::Ptr& toColor,
                                                        CGFloat progress) {
    return between(componentsOf(fromColor), componentsOf(toColor), progress);
}

void LSGraintCircleLayer::changeBounds(CGRect rect, CGFloat lineWidth) {
    if (_graint) _graint->setBounds(CGRectMake(0, 0, rect.size.width / 2, rect.size.height / 2));
    if (_shapelayer)
        _shapelayer->setBounds(CGRectMake(0, 0, rect.size.width - 2 * lineWidth, rect.size.height - 2 * lineWidth));
}
