#include "QuartzCore/CALayer.h"

#include <algorithm>
#include <cairo.h>
#include <functional>

CALayer::CALayer() = default;
CALayer::~CALayer() = default;

// Geometry.

void CALayer::setBounds(CGRect bounds) {
    if (bounds == _bounds) return;
    bool resized = !(bounds.size == _bounds.size);
    _bounds = bounds;
    didChange(Change::Geometry);
    if (resized) {
        setNeedsLayout();
        if (_needsDisplayOnBoundsChange) setNeedsDisplay();
    }
}

void CALayer::setPosition(CGPoint position) {
    if (position == _position) return;
    _position = position;
    didChange(Change::Geometry);
}

void CALayer::setAnchorPoint(CGPoint anchorPoint) {
    if (anchorPoint == _anchorPoint) return;
    _anchorPoint = anchorPoint;
    didChange(Change::Geometry);
}

void CALayer::setZPosition(CGFloat z) {
    if (z == _zPosition) return;
    _zPosition = z;
    didChange(Change::Hierarchy);
}

void CALayer::setTransform(const CATransform3D& transform) {
    if (transform == _transform) return;
    _transform = transform;
    didChange(Change::Geometry);
}

void CALayer::setSublayerTransform(const CATransform3D& transform) {
    if (transform == _sublayerTransform) return;
    _sublayerTransform = transform;
    didChange(Change::Geometry);
}

CATransform3D CALayer::transformToSuperlayer() const {
    // Bounds origin to the anchor, the layer's transform about the anchor, then to the position; the
    // superlayer's sublayer transform applies about its own anchor.
    CGPoint anchor{_bounds.origin.x + _anchorPoint.x * _bounds.size.width,
                   _bounds.origin.y + _anchorPoint.y * _bounds.size.height};
    CATransform3D t = CATransform3DMakeTranslation(-anchor.x, -anchor.y, 0);
    t = CATransform3DConcat(t, _transform);
    t = CATransform3DConcat(t, CATransform3DMakeTranslation(_position.x, _position.y, _zPosition));
    if (auto super = _superlayer.lock(); super && !CATransform3DIsIdentity(super->_sublayerTransform)) {
        CGRect b = super->_bounds;
        CGPoint c{b.origin.x + super->_anchorPoint.x * b.size.width, b.origin.y + super->_anchorPoint.y * b.size.height};
        t = CATransform3DConcat(t, CATransform3DMakeTranslation(-c.x, -c.y, 0));
        t = CATransform3DConcat(t, super->_sublayerTransform);
        t = CATransform3DConcat(t, CATransform3DMakeTranslation(c.x, c.y, 0));
    }
    return t;
}

CGRect CALayer::frame() const {
    if (CATransform3DIsIdentity(_transform))
        return CGRectMake(_position.x - _anchorPoint.x * _bounds.size.width,
                          _position.y - _anchorPoint.y * _bounds.size.height, _bounds.size.width, _bounds.size.height);
    CATransform3D t = CATransform3DMakeTranslation(-_anchorPoint.x * _bounds.size.width,
                                                   -_anchorPoint.y * _bounds.size.height, 0);
    t = CATransform3DConcat(t, _transform);
    t = CATransform3DConcat(t, CATransform3DMakeTranslation(_position.x, _position.y, 0));
    CGPoint corners[4] = {CATransform3DApplyToPoint(t, {0, 0}),
                          CATransform3DApplyToPoint(t, {_bounds.size.width, 0}),
                          CATransform3DApplyToPoint(t, {0, _bounds.size.height}),
                          CATransform3DApplyToPoint(t, {_bounds.size.width, _bounds.size.height})};
    CGFloat minX = corners[0].x, maxX = minX, minY = corners[0].y, maxY = minY;
    for (auto& p : corners) minX = std::min(minX, p.x), maxX = std::max(maxX, p.x), minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    return CGRectMake(minX, minY, maxX - minX, maxY - minY);
}

void CALayer::setFrame(CGRect frame) {
    frame = CGRectStandardize(frame);
    // With a transform the platform's result is undefined; keep the size and place the anchor.
    setPosition({frame.origin.x + _anchorPoint.x * frame.size.width, frame.origin.y + _anchorPoint.y * frame.size.height});
    setBounds({_bounds.origin, frame.size});
}

// Hierarchy.

void CALayer::detachSublayer(const Ptr& layer) {
    auto it = std::find(_sublayers.begin(), _sublayers.end(), layer);
    if (it != _sublayers.end()) _sublayers.erase(it);
}

void CALayer::insertSublayer(const Ptr& layer, size_t index) {
    if (!layer || layer.get() == this) return;
    Ptr keep = layer;  // removing from the old parent must not free it
    if (auto old = layer->_superlayer.lock()) {
        old->detachSublayer(layer);
        if (old.get() != this) old->didChange(Change::Hierarchy);
    }
    index = std::min(index, _sublayers.size());
    _sublayers.insert(_sublayers.begin() + long(index), layer);
    layer->_superlayer = std::static_pointer_cast<CALayer>(shared_from_this());
    didChange(Change::Hierarchy);
    setNeedsLayout();
}

void CALayer::addSublayer(const Ptr& layer) {
    if (!layer) return;
    size_t end = _sublayers.size();
    if (layer->_superlayer.lock().get() == this) --end;  // moving to the top of the same parent
    insertSublayer(layer, end);
}

void CALayer::insertSublayerBelow(const Ptr& layer, const Ptr& sibling) {
    if (!layer) return;
    if (layer->_superlayer.lock().get() == this) detachSublayer(layer);
    auto it = std::find(_sublayers.begin(), _sublayers.end(), sibling);
    insertSublayer(layer, it == _sublayers.end() ? 0 : size_t(it - _sublayers.begin()));
}

void CALayer::insertSublayerAbove(const Ptr& layer, const Ptr& sibling) {
    if (!layer) return;
    if (layer->_superlayer.lock().get() == this) detachSublayer(layer);
    auto it = std::find(_sublayers.begin(), _sublayers.end(), sibling);
    insertSublayer(layer, it == _sublayers.end() ? _sublayers.size() : size_t(it - _sublayers.begin()) + 1);
}

void CALayer::replaceSublayer(const Ptr& old, const Ptr& replacement) {
    auto it = std::find(_sublayers.begin(), _sublayers.end(), old);
    if (it == _sublayers.end() || !replacement) return;
    size_t index = size_t(it - _sublayers.begin());
    old->removeFromSuperlayer();
    insertSublayer(replacement, index);
}

void CALayer::setSublayers(std::vector<Ptr> sublayers) {
    for (auto& layer : std::vector<Ptr>(_sublayers)) layer->removeFromSuperlayer();
    for (auto& layer : sublayers) addSublayer(layer);
}

void CALayer::removeFromSuperlayer() {
    auto super = _superlayer.lock();
    if (!super) return;
    Ptr keep = std::static_pointer_cast<CALayer>(shared_from_this());
    super->detachSublayer(keep);
    _superlayer.reset();
    super->didChange(Change::Hierarchy);
}

// Appearance.

#define CALAYER_SETTER(Setter, Type, member, change)  \
    void CALayer::Setter(Type value) {                \
        if (member == value) return;                  \
        member = value;                               \
        didChange(change);                            \
    }

CALAYER_SETTER(setCornerRadius, CGFloat, _cornerRadius, Change::Appearance)
CALAYER_SETTER(setMaskedCorners, unsigned, _maskedCorners, Change::Appearance)
CALAYER_SETTER(setMasksToBounds, bool, _masksToBounds, Change::Appearance)
CALAYER_SETTER(setBorderWidth, CGFloat, _borderWidth, Change::Appearance)
CALAYER_SETTER(setBorderColor, const CGColor&, _borderColor, Change::Appearance)
CALAYER_SETTER(setOpacity, float, _opacity, Change::Appearance)
CALAYER_SETTER(setHidden, bool, _hidden, Change::Appearance)
CALAYER_SETTER(setDoubleSided, bool, _doubleSided, Change::Appearance)
CALAYER_SETTER(setShadowColor, const CGColor&, _shadowColor, Change::Appearance)
CALAYER_SETTER(setShadowOpacity, float, _shadowOpacity, Change::Appearance)
CALAYER_SETTER(setShadowOffset, CGSize, _shadowOffset, Change::Appearance)
CALAYER_SETTER(setShadowRadius, CGFloat, _shadowRadius, Change::Appearance)
CALAYER_SETTER(setContentsGravity, const std::string&, _contentsGravity, Change::Content)
CALAYER_SETTER(setContentsScale, CGFloat, _contentsScale, Change::Content)
CALAYER_SETTER(setContentsRect, CGRect, _contentsRect, Change::Content)
CALAYER_SETTER(setContentsCenter, CGRect, _contentsCenter, Change::Content)
#undef CALAYER_SETTER

void CALayer::setBackgroundColor(std::optional<CGColor> color) {
    if (color == _backgroundColor) return;
    _backgroundColor = std::move(color);
    didChange(Change::Appearance);
}

void CALayer::setShadowPath(std::optional<CGPath> path) {
    _shadowPath = std::move(path);
    didChange(Change::Appearance);
}

void CALayer::setMask(const Ptr& mask) {
    if (mask == _mask) return;
    _mask = mask;
    didChange(Change::Appearance);
}

void CALayer::setContents(std::shared_ptr<const CGImage> image) {
    if (image == _contents) return;
    _contents = std::move(image);
    didChange(Change::Content);
}

// Display and layout.

void CALayer::setNeedsDisplay() {
    _needsDisplay = true;
    didChange(Change::Content);
}

void CALayer::setNeedsDisplayInRect(CGRect) { setNeedsDisplay(); }

void CALayer::displayIfNeeded() {
    if (_needsDisplay) display();
}

void CALayer::setNeedsLayout() { _needsLayout = true; }

void CALayer::layoutIfNeeded() {
    // The platform lays out from the top: a parent's layout may change its children's sizes.
    if (_needsLayout) {
        _needsLayout = false;
        layoutSublayers();
    }
    for (auto& layer : std::vector<Ptr>(_sublayers)) layer->layoutIfNeeded();
}

void CALayer::layoutSublayers() {
    if (auto delegate = _delegate.lock()) delegate->layoutSublayersOfLayer(*this);
}

// Hit testing and conversions.

bool CALayer::containsPoint(CGPoint point) const { return CGRectContainsPoint(_bounds, point); }

CALayer::Ptr CALayer::hitTest(CGPoint point) {
    if (_hidden || _opacity <= 0) return nullptr;
    CGPoint local = CATransform3DApplyToPoint(CATransform3DInvert(transformToSuperlayer()), point);
    bool inside = containsPoint(local);
    if (_masksToBounds && !inside) return nullptr;
    for (auto it = _sublayers.rbegin(); it != _sublayers.rend(); ++it)
        if (auto hit = (*it)->hitTest(local)) return hit;
    return inside ? std::static_pointer_cast<CALayer>(shared_from_this()) : nullptr;
}

namespace {
// The transform from a layer's coordinates to its root's.
CATransform3D toRoot(const CALayer* layer) {
    CATransform3D t = CATransform3DIdentity;
    for (const CALayer* l = layer; l && l->superlayer(); l = l->superlayer().get())
        t = CATransform3DConcat(t, l->transformToSuperlayer());
    return t;
}
}  // namespace

CGPoint CALayer::convertPointToLayer(CGPoint point, const CALayer* layer) const {
    CGPoint inRoot = CATransform3DApplyToPoint(toRoot(this), point);
    return layer ? CATransform3DApplyToPoint(CATransform3DInvert(toRoot(layer)), inRoot) : inRoot;
}

CGPoint CALayer::convertPointFromLayer(CGPoint point, const CALayer* layer) const {
    CGPoint inRoot = layer ? CATransform3DApplyToPoint(toRoot(layer), point) : point;
    return CATransform3DApplyToPoint(CATransform3DInvert(toRoot(this)), inRoot);
}

namespace {
CGRect boundingBox(CGRect r, const std::function<CGPoint(CGPoint)>& map) {
    CGPoint c[4] = {map(r.origin), map({CGRectGetMaxX(r), r.origin.y}), map({r.origin.x, CGRectGetMaxY(r)}),
                    map({CGRectGetMaxX(r), CGRectGetMaxY(r)})};
    CGFloat minX = c[0].x, maxX = minX, minY = c[0].y, maxY = minY;
    for (auto& p : c) minX = std::min(minX, p.x), maxX = std::max(maxX, p.x), minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    return CGRectMake(minX, minY, maxX - minX, maxY - minY);
}
}  // namespace

CGRect CALayer::convertRectToLayer(CGRect rect, const CALayer* layer) const {
    return boundingBox(CGRectStandardize(rect), [&](CGPoint p) { return convertPointToLayer(p, layer); });
}

CGRect CALayer::convertRectFromLayer(CGRect rect, const CALayer* layer) const {
    return boundingBox(CGRectStandardize(rect), [&](CGPoint p) { return convertPointFromLayer(p, layer); });
}

// Drawing. The renderer that composes backing stores builds on these.

void CALayer::didChange(Change) {}

bool CALayer::drawsContent() const { return !_delegate.expired(); }

void CALayer::display() {
    _needsDisplay = false;
    if (auto delegate = _delegate.lock(); delegate && delegate->displayLayer(*this)) return;
}

void CALayer::drawInContext(CGContextRef context) {
    if (auto delegate = _delegate.lock()) delegate->drawLayerInContext(*this, context);
}

void CALayer::renderInContext(CGContextRef context) {
    // Plain painter's order without caching: background, own drawing, sublayers.
    if (!context || _hidden) return;
    cairo_t* cr = context->cairo();
    cairo_save(cr);
    CATransform3D t = transformToSuperlayer();
    if (!superlayer()) t = CATransform3DMakeTranslation(-_bounds.origin.x, -_bounds.origin.y, 0);
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.m11, t.m12, t.m21, t.m22, t.m41, t.m42);
    cairo_transform(cr, &m);
    cairo_push_group(cr);
    if (_masksToBounds) {
        CGPath clip;
        clip.addRoundedRect(_bounds, _cornerRadius, _cornerRadius);
        clip.addToCairo(cr);
        cairo_clip(cr);
    }
    if (_backgroundColor && !_backgroundColor->isClear()) {
        CGPath path;
        path.addRoundedRect(_bounds, _cornerRadius, _cornerRadius);
        path.addToCairo(cr);
        cairo_set_source_rgba(cr, _backgroundColor->red, _backgroundColor->green, _backgroundColor->blue, _backgroundColor->alpha);
        cairo_fill(cr);
    }
    drawInContext(context);
    for (auto& layer : _sublayers) layer->renderInContext(context);
    if (_borderWidth > 0) {
        CGPath path;
        path.addRoundedRect(CGRectInset(_bounds, _borderWidth / 2, _borderWidth / 2), _cornerRadius, _cornerRadius);
        path.addToCairo(cr);
        cairo_set_line_width(cr, _borderWidth);
        cairo_set_source_rgba(cr, _borderColor.red, _borderColor.green, _borderColor.blue, _borderColor.alpha);
        cairo_stroke(cr);
    }
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, _opacity);
    cairo_restore(cr);
}
