/*
 * Keeps a tree of layers with their geometry, appearance, drawn contents and animations, and tells
 * the renderer when something changes. Most setters ignore an equal value and otherwise go through
 * changeProperty, which finds an action, assigns, marks the damage and then starts the animation.
 * The layer itself holds the model values; while it has animations a second layer carries the
 * animated ones, and renderValues picks between the two. Flags for damage, layout and hit boxes
 * climb towards the root and stop at the first ancestor already flagged, so each depends on no
 * flagged layer having an unflagged ancestor. Drawing goes into a bitmap store, or straight onto a
 * target from which the store is filled later.
 */
#include "QuartzCore/CALayer.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <limits>

#include "QuartzCore/CAAnimationTicker.h"
#include "QuartzCore/CABasicAnimation.h"
#include "QuartzCore/CALayerPrivate.h"
#include "QuartzCore/CARenderer.h"
#include "QuartzCore/CATransaction.h"
#include "QuartzCore/CATransition.h"
#include "QuartzCore/CATreeWalk.h"

// Takes over the caller's reference instead of adding one: the surface is released with the last
// copy of the result, and the caller must not destroy it as well.
CASurfaceRef CASurfaceAdopt(cairo_surface_t* surface) {
    return CASurfaceRef(surface, [](cairo_surface_t* s) { cairo_surface_destroy(s); });
}

CALayer::CALayer() = default;
CALayer::~CALayer() = default;

// Copies property values only; sublayers, mask, delegate, actions, animations and the store stay
// behind. The fields are assigned directly, so no action runs and nothing is marked dirty. Every
// refresh of a presentation goes through here, so a new property missing from this list would not
// follow the model.
void CALayer::initWithLayer(const CALayer& o) {
    _bounds = o._bounds, _position = o._position, _anchorPoint = o._anchorPoint, _zPosition = o._zPosition;
    _transform = o._transform, _sublayerTransform = o._sublayerTransform;
    _transformIsIdentity = o._transformIsIdentity, _sublayerTransformIsIdentity = o._sublayerTransformIsIdentity;
    _backgroundColor = o._backgroundColor, _cornerRadius = o._cornerRadius, _maskedCorners = o._maskedCorners;
    _masksToBounds = o._masksToBounds, _borderWidth = o._borderWidth, _borderColor = o._borderColor;
    _opacity = o._opacity, _hidden = o._hidden, _doubleSided = o._doubleSided;
    _shadowColor = o._shadowColor, _shadowOpacity = o._shadowOpacity, _shadowOffset = o._shadowOffset;
    _shadowRadius = o._shadowRadius, _shadowPath = o._shadowPath;
    _contents = o._contents, _contentsGravity = o._contentsGravity, _contentsScale = o._contentsScale;
    _contentsRect = o._contentsRect, _contentsCenter = o._contentsCenter;
    _name = o._name, _needsDisplayOnBoundsChange = o._needsDisplayOnBoundsChange;
    invalidateHitBox();
}

// Property changes.

void CALayer::changeProperty(const char* key, Change change, const std::function<void()>& assign) {
    // The action must be found before the assignment, because the default one takes the value
    // shown now as its start. Presentation layers get none: animations write to them through the
    // same setters and would otherwise start further animations.
    std::shared_ptr<CAAnimation> action;
    if (!_isPresentation) action = actionForKey(key);
    assign();
    didChange(change);
    // Added only after the assignment, as addAnimation refreshes the presentation from the model,
    // which must hold the new value by then.
    if (action) addAnimation(action, key);
}

void CALayer::didChange(Change change) {
    // Only these two kinds can move the area that this layer and its sublayers cover; appearance
    // and content leave the hit box as it is.
    if (change == Change::Geometry || change == Change::Hierarchy) invalidateHitBox();
    if (_isPresentation) return;
    switch (change) {
    case Change::Content: markDirty(kCADirtyOwn); break;
    case Change::Hierarchy: markDirty(0); break;  // the sublayers that moved mark themselves
    default: markDirty(kCADirtySubtree); break;
    }
    // The presentation is a copy of the model with the animations applied, so a model change while
    // animations are present has to be copied into it again.
    if (_animations && !_animations->entries.empty()) refreshPresentation();
}

// A mask is not in its owner's sublayer list, so its damage climbs through the mask owner instead.
// A superlayer, if there is one, goes first.
CALayer* CALayer::damageParent() const {
    if (CALayer* super = superlayerIfAlive()) return super;
    if (auto owner = _maskOwner.lock()) return owner.get();
    return nullptr;
}

void CALayer::markDirty(uint8_t bits) {
    if (_isPresentation) return;
    // The visit bit is set even when bits is 0, as for a hierarchy change.
    _dirty |= bits | kCADirtyVisit;
    // Flag the path up to the root, stopping at the first ancestor flagged already: its own path is.
    CALayer* root = this;
    for (CALayer* p = damageParent(); p; p = p->damageParent()) {
        // Leaving here also skips the call to the renderer, so further changes below a flagged
        // ancestor cost only the short climb.
        if (p->_descendantDirty) return;
        p->_descendantDirty = true;
        root = p;
    }
    // A tree whose root has no renderer, or whose renderer is gone, just keeps its flags.
    if (root->_render)
        if (auto renderer = root->_render->renderer.lock()) renderer->layerTreeDidChange();
}

// Geometry.

void CALayer::setBounds(CGRect bounds) {
    if (bounds == _bounds) return;
    // Compared before the change, since _bounds holds the new size afterwards. Moving only the
    // origin, as scrolling does, asks for neither layout nor a redraw of the store.
    bool resized = !(bounds.size == _bounds.size);
    changeProperty("bounds", Change::Geometry, [&] { _bounds = bounds; });
    if (resized) {
        setNeedsLayout();
        if (_needsDisplayOnBoundsChange) setNeedsDisplay();
    }
}

void CALayer::setPosition(CGPoint position) {
    if (position == _position) return;
    changeProperty("position", Change::Geometry, [&] { _position = position; });
}

void CALayer::setAnchorPoint(CGPoint anchorPoint) {
    if (anchorPoint == _anchorPoint) return;
    changeProperty("anchorPoint", Change::Geometry, [&] { _anchorPoint = anchorPoint; });
}

void CALayer::setZPosition(CGFloat z) {
    if (z == _zPosition) return;
    changeProperty("zPosition", Change::Geometry, [&] { _zPosition = z; });
}

void CALayer::setTransform(const CATransform3D& transform) {
    if (transform == _transform) return;
    changeProperty("transform", Change::Geometry, [&] {
        _transform = transform;
        // The flag has to change together with the matrix: frame and hitBox take a shortcut
        // without any matrix when it is set.
        _transformIsIdentity = CATransform3DIsIdentity(transform);
    });
}

void CALayer::setSublayerTransform(const CATransform3D& transform) {
    if (transform == _sublayerTransform) return;
    changeProperty("sublayerTransform", Change::Geometry, [&] {
        _sublayerTransform = transform;
        _sublayerTransformIsIdentity = CATransform3DIsIdentity(transform);
    });
}

CATransform3D CALayer::transformToSuperlayer() const {
    // Bounds origin to the anchor, the layer's transform about the anchor, then to the position; the
    // superlayer's sublayer transform applies about its own anchor.
    CGPoint anchor{_bounds.origin.x + _anchorPoint.x * _bounds.size.width,
                   _bounds.origin.y + _anchorPoint.y * _bounds.size.height};
    // The first argument of each concatenation applies first. With bounds of 100 x 50 at the
    // origin, anchor (0.5, 0.5), position (200, 100) and no transform, the point (0, 0) goes to
    // (-50, -25) and then to (150, 75).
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
    // Without a transform the corner follows directly: position (200, 100), anchor (0.5, 0.5) and
    // size 100 x 50 give the frame (150, 75, 100, 50).
    if (_transformIsIdentity)
        return CGRectMake(_position.x - _anchorPoint.x * _bounds.size.width,
                          _position.y - _anchorPoint.y * _bounds.size.height, _bounds.size.width, _bounds.size.height);
    // Corners are counted from zero rather than from the bounds origin, so scrolling the contents
    // does not move the frame. The superlayer's sublayer transform and the z position play no part
    // here.
    CATransform3D t = CATransform3DMakeTranslation(-_anchorPoint.x * _bounds.size.width,
                                                   -_anchorPoint.y * _bounds.size.height, 0);
    t = CATransform3DConcat(t, _transform);
    t = CATransform3DConcat(t, CATransform3DMakeTranslation(_position.x, _position.y, 0));
    CGPoint corners[4] = {CATransform3DApplyToPoint(t, {0, 0}),
                          CATransform3DApplyToPoint(t, {_bounds.size.width, 0}),
                          CATransform3DApplyToPoint(t, {0, _bounds.size.height}),
                          CATransform3DApplyToPoint(t, {_bounds.size.width, _bounds.size.height})};
    // The frame is the upright box around the turned corners: a 100 x 50 layer turned by a quarter
    // has a frame 50 wide and 100 high.
    CGFloat minX = corners[0].x, maxX = minX, minY = corners[0].y, maxY = minY;
    for (auto& p : corners) minX = std::min(minX, p.x), maxX = std::max(maxX, p.x), minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    return CGRectMake(minX, minY, maxX - minX, maxY - minY);
}

void CALayer::setFrame(CGRect frame) {
    // A negative width or height is turned into a positive one with the origin moved, so the sums
    // below can rely on the top left corner. The frame (10, 20, 100, 50) with a centred anchor
    // puts the position at (60, 45).
    frame = CGRectStandardize(frame);
    // With a transform the platform's result is undefined; keep the size and place the anchor.
    setPosition({frame.origin.x + _anchorPoint.x * frame.size.width, frame.origin.y + _anchorPoint.y * frame.size.height});
    // The bounds origin is kept, so a scrolled layer stays scrolled. Position and bounds change
    // separately, each with its own action; there is none for the frame.
    setBounds({_bounds.origin, frame.size});
}

// Hierarchy.

void CALayer::detachSublayer(const Ptr& layer) {
    // Takes the layer out of the list but leaves its links to the superlayer alone: callers either
    // clear them or set new ones. A layer that is not in the list is ignored, which lets
    // insertSublayer repeat a detach already done.
    auto it = std::find(_sublayers.begin(), _sublayers.end(), layer);
    if (it == _sublayers.end()) return;
    // Where the sublayer was on screen must be redrawn without it.
    if (layer->_render && layer->_render->hasRects) {
        // The old area is added to this layer's pending damage because the sublayer can no longer
        // report it. Several removals add up to one rectangle.
        auto& mine = CALayerAccess::render(*this);
        mine.pendingDamage = CGRectUnion(mine.pendingDamage, layer->_render->subtreeRect);
        // The layer counts as off screen from here on, so defaultActionForKey gives it no
        // animation while this stays false.
        layer->_render->hasRects = false;
        markDirty(kCADirtyPending);
    }
    _sublayers.erase(it);
}

void CALayer::insertSublayer(const Ptr& layer, size_t index) {
    if (!layer || layer.get() == this) return;
    Ptr keep = layer;  // removing from the old parent must not free it
    if (auto old = layer->_superlayer.lock()) {
        old->detachSublayer(layer);
        // When the layer only moves within this parent, the didChange further down covers it.
        if (old.get() != this) old->didChange(Change::Hierarchy);
    }
    // Clamped after the detach, which may have made this very list one shorter.
    index = std::min(index, _sublayers.size());
    if (_sublayers.empty()) _sublayers.reserve(4);  // mostly a few, not grown from one
    _sublayers.insert(_sublayers.begin() + long(index), layer);
    // The weak link and the plain pointer name the same parent and have to be set and cleared
    // together, as in removeFromSuperlayer.
    layer->_superlayer = std::static_pointer_cast<CALayer>(shared_from_this());
    layer->_superlayerPointer = this;
    didChange(Change::Hierarchy);
    // Must come after the links are set, because the marking climbs through them to flag the new
    // ancestors. Flags that the layer brought along from elsewhere say nothing about this tree.
    layer->markDirty(kCADirtySubtree);
    // Layout asked for before the layer had this parent could not reach these ancestors, so they
    // are flagged now.
    if (layer->_needsLayout || layer->_descendantNeedsLayout) markNeedsLayoutUp();
    // Being flagged itself also makes layoutIfNeeded go through this layer to all its sublayers,
    // the new one included.
    setNeedsLayout();
}

void CALayer::addSublayer(const Ptr& layer) {
    if (!layer) return;
    size_t end = _sublayers.size();
    // With sublayers a, b and c, adding a again gives index 2, which is the end of the list once a
    // has been taken out.
    if (layer->_superlayer.lock().get() == this) --end;  // moving to the top of the same parent
    insertSublayer(layer, end);
}

void CALayer::insertSublayerBelow(const Ptr& layer, const Ptr& sibling) {
    if (!layer) return;
    // Detached first so that the sibling's index is counted without the layer. Moving a below c in
    // a, b, c finds c at 1 and gives b, a, c; counted with a still there it would be 2 and a would
    // land above c.
    if (layer->_superlayer.lock().get() == this) detachSublayer(layer);
    auto it = std::find(_sublayers.begin(), _sublayers.end(), sibling);
    // An unknown sibling puts the layer at the bottom; insertSublayerAbove puts it at the top in
    // that case.
    insertSublayer(layer, it == _sublayers.end() ? 0 : size_t(it - _sublayers.begin()));
}

void CALayer::insertSublayerAbove(const Ptr& layer, const Ptr& sibling) {
    if (!layer) return;
    if (layer->_superlayer.lock().get() == this) detachSublayer(layer);
    auto it = std::find(_sublayers.begin(), _sublayers.end(), sibling);
    // One past the sibling, again counted after the detach: moving a above b in a, b, c finds b at
    // 0, inserts at 1 and gives b, a, c.
    insertSublayer(layer, it == _sublayers.end() ? _sublayers.size() : size_t(it - _sublayers.begin()) + 1);
}

void CALayer::replaceSublayer(const Ptr& old, const Ptr& replacement) {
    auto it = std::find(_sublayers.begin(), _sublayers.end(), old);
    // Checked before anything is removed, so an unknown old layer or a null replacement leaves the
    // tree as it was.
    if (it == _sublayers.end() || !replacement) return;
    size_t index = size_t(it - _sublayers.begin());
    old->removeFromSuperlayer();
    insertSublayer(replacement, index);
}

void CALayer::setSublayers(std::vector<Ptr> sublayers) {
    // Walks a copy because each removal erases from _sublayers. In the new list null entries are
    // skipped, and a layer listed twice ends up at its later place.
    for (auto& layer : std::vector<Ptr>(_sublayers)) layer->removeFromSuperlayer();
    for (auto& layer : sublayers) addSublayer(layer);
}

void CALayer::removeFromSuperlayer() {
    auto super = _superlayer.lock();
    if (!super) return;
    // The parent's list may hold the last reference, and the members below are still written after
    // it is dropped.
    Ptr keep = std::static_pointer_cast<CALayer>(shared_from_this());
    super->detachSublayer(keep);
    _superlayer.reset();
    _superlayerPointer = nullptr;
    // Called after the links are cleared; the parent is kept alive by the local pointer until the
    // end.
    super->didChange(Change::Hierarchy);
}

// Appearance.

#define CALAYER_SETTER(Setter, Type, member, key, change)                     \
    void CALayer::Setter(Type value) {                                        \
        if (member == value) return;                                          \
        changeProperty(key, change, [&] { member = value; });                 \
    }

// Each key is the name under which actionForKey looks for an animation. Appearance changes mark
// the whole subtree, since opacity or clipping reach the sublayers too, while the contents ones
// mark only the layer's own picture.
CALAYER_SETTER(setCornerRadius, CGFloat, _cornerRadius, "cornerRadius", Change::Appearance)
CALAYER_SETTER(setMaskedCorners, unsigned, _maskedCorners, "maskedCorners", Change::Appearance)
CALAYER_SETTER(setMasksToBounds, bool, _masksToBounds, "masksToBounds", Change::Appearance)
CALAYER_SETTER(setBorderWidth, CGFloat, _borderWidth, "borderWidth", Change::Appearance)
CALAYER_SETTER(setBorderColor, const CGColor&, _borderColor, "borderColor", Change::Appearance)
CALAYER_SETTER(setOpacity, float, _opacity, "opacity", Change::Appearance)
CALAYER_SETTER(setHidden, bool, _hidden, "hidden", Change::Appearance)
CALAYER_SETTER(setDoubleSided, bool, _doubleSided, "doubleSided", Change::Appearance)
CALAYER_SETTER(setShadowColor, const CGColor&, _shadowColor, "shadowColor", Change::Appearance)
CALAYER_SETTER(setShadowOpacity, float, _shadowOpacity, "shadowOpacity", Change::Appearance)
CALAYER_SETTER(setShadowOffset, CGSize, _shadowOffset, "shadowOffset", Change::Appearance)
CALAYER_SETTER(setShadowRadius, CGFloat, _shadowRadius, "shadowRadius", Change::Appearance)
CALAYER_SETTER(setContentsGravity, const std::string&, _contentsGravity, "contentsGravity", Change::Content)
CALAYER_SETTER(setContentsRect, CGRect, _contentsRect, "contentsRect", Change::Content)
CALAYER_SETTER(setContentsCenter, CGRect, _contentsCenter, "contentsCenter", Change::Content)
#undef CALAYER_SETTER

void CALayer::setContentsScale(CGFloat scale) {
    // A scale of zero or less is ignored and the old one stays.
    if (scale <= 0 || scale == _contentsScale) return;
    changeProperty("contentsScale", Change::Content, [&] { _contentsScale = scale; });
    // A layer that already has a store needs it drawn again at the new resolution; others have no
    // pixels that depend on it.
    if (drawsContent()) setNeedsDisplay();
}

void CALayer::setBackgroundColor(std::optional<CGColor> color) {
    if (color == _backgroundColor) return;
    // Moving out of the parameter is fine because changeProperty runs the assignment exactly once.
    changeProperty("backgroundColor", Change::Appearance, [&] { _backgroundColor = std::move(color); });
}

void CALayer::setShadowPath(std::optional<CGPath> path) {
    if (path == _shadowPath) return;
    changeProperty("shadowPath", Change::Appearance, [&] { _shadowPath = std::move(path); });
}

void CALayer::setMask(const Ptr& mask) {
    // Setting the same mask again does nothing, and a layer cannot mask itself. The mask is
    // assigned without changeProperty, so no action is looked up for it.
    if (mask == _mask || mask.get() == this) return;
    if (_mask) _mask->_maskOwner.reset();
    if (mask) {
        // A mask serves one owner at a time. The former owner's setMask clears the back link, so
        // this has to happen before the new link is set.
        if (auto owner = mask->_maskOwner.lock()) owner->setMask(nullptr);
        mask->removeFromSuperlayer();
        mask->_maskOwner = std::static_pointer_cast<CALayer>(shared_from_this());
        // Comes after the link is set, since damageParent uses it to climb from the mask to this
        // layer.
        mask->markDirty(kCADirtySubtree);
    }
    _mask = mask;
    didChange(Change::Appearance);
}

void CALayer::setContents(std::shared_ptr<const CGImage> image) {
    // Images are compared by pointer: a different image object counts as a change even if its
    // pixels are equal.
    if (image == _contents) return;
    changeProperty("contents", Change::Content, [&] { _contents = std::move(image); });
}

// Key-value access.

namespace {

CATransform3DComponents transformComponents(const CATransform3D& t) {
    CATransform3DComponents c;
    if (CATransform3DDecompose(t, &c)) return c;
    // Shear: keep what can be read off directly.
    c.translationX = t.m41, c.translationY = t.m42, c.translationZ = t.m43;
    // Each scale is the length of a row of the matrix, and the turn about z is the angle of the
    // first row: m11 = 0 and m12 = 1 give a quarter turn. Turns about x and y are not read off
    // here.
    c.scaleX = std::hypot(t.m11, t.m12, t.m13), c.scaleY = std::hypot(t.m21, t.m22, t.m23);
    c.scaleZ = std::hypot(t.m31, t.m32, t.m33);
    c.rotationZ = std::atan2(t.m12, t.m11);
    return c;
}

// The part of a transform a sub key names ("" for the whole), or nil for an unknown one.
CAValue transformPart(const CATransform3D& t, const std::string& sub) {
    if (sub.empty()) return t;
    // Translations are read straight from the matrix and so need no decomposition.
    if (sub == ".translation.x") return t.m41;
    if (sub == ".translation.y") return t.m42;
    if (sub == ".translation.z") return t.m43;
    // The pair holds x and y only; z has its own key.
    if (sub == ".translation") return CGSize{t.m41, t.m42};
    CATransform3DComponents c = transformComponents(t);
    // The mean of all three axes, z included: scales of 2, 2 and 1 read as about 1.67.
    if (sub == ".scale") return (c.scaleX + c.scaleY + c.scaleZ) / 3;
    if (sub == ".scale.x") return c.scaleX;
    if (sub == ".scale.y") return c.scaleY;
    if (sub == ".scale.z") return c.scaleZ;
    if (sub == ".rotation" || sub == ".rotation.z") return c.rotationZ;
    if (sub == ".rotation.x") return c.rotationX;
    if (sub == ".rotation.y") return c.rotationY;
    return {};
}

// Returns false with the transform untouched if the value is of the wrong kind or the sub key is
// unknown, so setValue can report failure before calling a setter.
bool setTransformPart(CATransform3D& t, const std::string& sub, const CAValue& value) {
    if (sub.empty()) {
        auto v = value.get<CATransform3D>();
        if (v) t = *v;
        return v != nullptr;
    }
    if (sub == ".translation") {
        auto v = value.get<CGSize>();
        if (v) t.m41 = v->width, t.m42 = v->height;
        return v != nullptr;
    }
    // Every sub key from here on takes a single number.
    auto number = value.get<CGFloat>();
    if (!number) return false;
    CGFloat v = *number;
    if (sub == ".translation.x") return t.m41 = v, true;
    if (sub == ".translation.y") return t.m42 = v, true;
    if (sub == ".translation.z") return t.m43 = v, true;
    CATransform3DComponents c = transformComponents(t);
    // Sets z along with x and y, so reading ".scale" back gives the same number for a positive
    // scale.
    if (sub == ".scale") c.scaleX = c.scaleY = c.scaleZ = v;
    else if (sub == ".scale.x") c.scaleX = v;
    else if (sub == ".scale.y") c.scaleY = v;
    else if (sub == ".scale.z") c.scaleZ = v;
    else if (sub == ".rotation" || sub == ".rotation.z") c.rotationZ = v;
    else if (sub == ".rotation.x") c.rotationX = v;
    else if (sub == ".rotation.y") c.rotationY = v;
    else return false;
    // The matrix is built anew from its components, so anything transformComponents could not read
    // off is lost when one part is set.
    t = CATransform3DCompose(c);
    return true;
}

bool startsWith(const std::string& text, const char* prefix, std::string* rest) {
    size_t n = std::char_traits<char>::length(prefix);
    // The prefix must end the text or be followed by a dot: "transform" and "transform.scale"
    // match, "transformed" does not. The rest keeps its dot, as in ".scale", which is the form
    // that transformPart and setTransformPart compare with.
    if (text.compare(0, n, prefix) != 0 || (text.size() > n && text[n] != '.')) return false;
    *rest = text.substr(n);
    return true;
}

}  // namespace

CAValue CALayer::valueForKeyPath(const std::string& k) const {
    std::string sub;
    // Reads this object's own fields, which on an animated layer are the model values. To read
    // what is shown, call it on renderValues(), as defaultActionForKey does.
    if (startsWith(k, "transform", &sub)) return transformPart(_transform, sub);
    if (startsWith(k, "sublayerTransform", &sub)) return transformPart(_sublayerTransform, sub);
    if (k == "bounds") return _bounds;
    if (k == "bounds.origin") return _bounds.origin;
    if (k == "bounds.size") return _bounds.size;
    if (k == "bounds.size.width") return _bounds.size.width;
    if (k == "bounds.size.height") return _bounds.size.height;
    if (k == "position") return _position;
    if (k == "position.x") return _position.x;
    if (k == "position.y") return _position.y;
    if (k == "anchorPoint") return _anchorPoint;
    if (k == "zPosition") return _zPosition;
    // Floats and flags are handed out as CGFloat because setValue reads all numbers in that form.
    if (k == "opacity") return CGFloat(_opacity);
    if (k == "hidden") return CGFloat(_hidden ? 1 : 0);
    // No background reads as the clear colour rather than nil, so a default animation from no
    // background still has a colour to start from.
    if (k == "backgroundColor") return _backgroundColor.value_or(CGColor::clear());
    if (k == "cornerRadius") return _cornerRadius;
    if (k == "borderWidth") return _borderWidth;
    if (k == "borderColor") return _borderColor;
    if (k == "shadowColor") return _shadowColor;
    if (k == "shadowOpacity") return CGFloat(_shadowOpacity);
    if (k == "shadowOffset") return _shadowOffset;
    if (k == "shadowRadius") return _shadowRadius;
    // A missing path is nil, which setValue accepts as a request to clear it; contents work the
    // same way.
    if (k == "shadowPath") return _shadowPath ? CAValue(*_shadowPath) : CAValue();
    if (k == "contents") return _contents ? CAValue(_contents) : CAValue();
    if (k == "contentsRect") return _contentsRect;
    if (k == "contentsCenter") return _contentsCenter;
    if (k == "contentsScale") return _contentsScale;
    return {};
}

bool CALayer::setValue(const CAValue& value, const std::string& k) {
    std::string sub;
    // At most one of these is set, depending on the kind of value. A key with the wrong kind
    // matches no line and ends in false, with nothing changed.
    auto number = value.get<CGFloat>();
    auto point = value.get<CGPoint>();
    auto size = value.get<CGSize>();
    auto rect = value.get<CGRect>();
    auto color = value.get<CGColor>();
    if (startsWith(k, "transform", &sub)) {
        // Works on a copy and goes through the setter, which compares it with the old matrix,
        // updates the identity flag and marks the damage.
        CATransform3D t = _transform;
        if (!setTransformPart(t, sub, value)) return false;
        setTransform(t);
        return true;
    }
    if (startsWith(k, "sublayerTransform", &sub)) {
        CATransform3D t = _sublayerTransform;
        if (!setTransformPart(t, sub, value)) return false;
        setSublayerTransform(t);
        return true;
    }
    if (k == "bounds" && rect) return setBounds(*rect), true;
    if (k == "bounds.origin" && point) return setBounds({*point, _bounds.size}), true;
    if (k == "bounds.size" && size) return setBounds({_bounds.origin, *size}), true;
    // The other dimension and the origin are kept. As setBounds sees a new size, animating the
    // width on a model layer would also ask for layout.
    if (k == "bounds.size.width" && number) return setBounds({_bounds.origin, {*number, _bounds.size.height}}), true;
    if (k == "bounds.size.height" && number) return setBounds({_bounds.origin, {_bounds.size.width, *number}}), true;
    if (k == "position" && point) return setPosition(*point), true;
    if (k == "position.x" && number) return setPosition({*number, _position.y}), true;
    if (k == "position.y" && number) return setPosition({_position.x, *number}), true;
    if (k == "anchorPoint" && point) return setAnchorPoint(*point), true;
    if (k == "zPosition" && number) return setZPosition(*number), true;
    if (k == "opacity" && number) return setOpacity(float(*number)), true;
    // Any number other than zero hides the layer, so 0.5 between shown and hidden counts as
    // hidden.
    if (k == "hidden" && number) return setHidden(*number != 0), true;
    // Nil clears the background; a value of any other kind that is not a colour falls through to
    // false.
    if (k == "backgroundColor" && (color || value.isNil()))
        return setBackgroundColor(color ? std::optional<CGColor>(*color) : std::nullopt), true;
    if (k == "cornerRadius" && number) return setCornerRadius(*number), true;
    if (k == "borderWidth" && number) return setBorderWidth(*number), true;
    if (k == "borderColor" && color) return setBorderColor(*color), true;
    if (k == "shadowColor" && color) return setShadowColor(*color), true;
    if (k == "shadowOpacity" && number) return setShadowOpacity(float(*number)), true;
    if (k == "shadowOffset" && size) return setShadowOffset(*size), true;
    if (k == "shadowRadius" && number) return setShadowRadius(*number), true;
    if (k == "shadowPath" && (value.get<CGPath>() || value.isNil()))
        return setShadowPath(value.isNil() ? std::nullopt : std::optional<CGPath>(*value.get<CGPath>())), true;
    if (k == "contents" && (value.get<std::shared_ptr<const CGImage>>() || value.isNil()))
        return setContents(value.isNil() ? nullptr : *value.get<std::shared_ptr<const CGImage>>()), true;
    if (k == "contentsRect" && rect) return setContentsRect(*rect), true;
    if (k == "contentsCenter" && rect) return setContentsCenter(*rect), true;
    // True means that key and kind matched, not that the value was taken: the setter ignores a
    // scale of zero or less.
    if (k == "contentsScale" && number) return setContentsScale(*number), true;
    return false;
}

// Actions.

bool CALayer::isAnimatableKey(const std::string& key) const {
    // Only these keys get a default animation. Others, such as hidden, contents or masksToBounds,
    // change at once unless a delegate or _actions supplies something.
    static const char* const keys[] = {"bounds", "position", "anchorPoint", "zPosition", "transform",
                                       "sublayerTransform", "opacity", "backgroundColor", "cornerRadius",
                                       "borderWidth", "borderColor", "shadowColor", "shadowOpacity",
                                       "shadowOffset", "shadowRadius", "shadowPath", "contentsRect",
                                       "contentsCenter"};
    return std::find_if(std::begin(keys), std::end(keys), [&](const char* k) { return key == k; }) != std::end(keys);
}

std::shared_ptr<CAAnimation> CALayer::actionForKey(const std::string& key) {
    // The order decides: disabled actions win over everything, and a delegate that provides
    // actions has the last word even when it returns null. A null entry in _actions likewise stops
    // the default animation for that key.
    if (CATransaction::disableActions()) return nullptr;
    if (auto delegate = _delegate.lock(); delegate && delegate->providesActions())
        return delegate->actionForLayer(*this, key);
    if (auto it = _actions.find(key); it != _actions.end()) return it->second;
    return defaultActionForKey(key);
}

std::shared_ptr<CAAnimation> CALayer::defaultActionForKey(const std::string& key) {
    // A layer without recorded screen rectangles has no shown state to start from, so its first
    // values appear at once.
    if (!isAnimatableKey(key) || !_render || !_render->hasRects) return nullptr;
    // Only layers on a renderer's screen animate: find the root and its renderer.
    const CALayer* root = this;
    while (CALayer* p = root->damageParent()) root = p;
    if (!root->_render || root->_render->renderer.expired()) return nullptr;
    auto animation = CABasicAnimation::animationWithKeyPath(key);
    // Starts from what is shown rather than from the model, so a change in the middle of an
    // animation carries on from the current look without a jump. No end value is set here.
    animation->setFromValue(renderValues().valueForKeyPath(key));
    animation->setDuration(CATransaction::animationDuration());
    auto timing = CATransaction::animationTimingFunction();
    animation->setTimingFunction(timing ? timing : CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionDefault));
    return animation;
}

// Animations.

void CALayer::addAnimation(const std::shared_ptr<CAAnimation>& animation, const std::string& key) {
    // Adding needs a layer owned by a shared pointer, because shared_from_this is used below; it
    // cannot be done from a constructor.
    if (!animation || _isPresentation) return;
    CALayerAnimationEntry entry;
    // The entry holds a copy, so the caller may change or reuse its animation without touching the
    // one that runs.
    entry.animation = animation->copy();
    // A begin time of zero stands for now. It is set on the copy, so the caller's object can be
    // added again later and start afresh.
    if (entry.animation->beginTime() == 0) entry.animation->setBeginTime(CACurrentMediaTime());
    bool transition = dynamic_cast<CATransition*>(entry.animation.get()) != nullptr;
    // All transitions share one key whatever the caller passed, so a new one replaces the one
    // before it.
    entry.key = transition ? kCATransition : key;
    if (transition && _render && _render->hasRects) {
        // The picture the transition starts from: what the screen shows of the layer now.
        const CALayer* root = this;
        while (CALayer* p = root->damageParent()) root = p;
        if (root->_render)
            if (auto renderer = root->_render->renderer.lock()) {
                // Taken before this animation can affect the picture. Without a root renderer the
                // transition simply has no snapshot.
                entry.snapshotRect = _render->boundsRect;
                entry.snapshot = renderer->copyPixels(entry.snapshotRect);
            }
    }
    entry.completionTokens = CATransactionCompletionTokens();
    auto& a = CALayerAccess::animations(*this);
    if (!entry.key.empty()) {
        // A named animation replaces the one with the same name, which is told that it stopped
        // unfinished unless it had stopped already. Animations with an empty name are not matched
        // and run side by side.
        auto it = std::find_if(a.entries.begin(), a.entries.end(), [&](auto& e) { return e.key == entry.key; });
        if (it != a.entries.end()) {
            if (!it->stopped) CAAnimationTicker::entryDidStop(*it, false);
            a.entries.erase(it);
        }
    }
    std::vector<std::string> keys;
    // Collected before the entry is moved into the list, after which its animation pointer is
    // empty.
    entry.animation->collectKeyPaths(keys);
    a.entries.push_back(std::move(entry));
    CAAnimationTicker::layerDidAddAnimation(std::static_pointer_cast<CALayer>(shared_from_this()));
    refreshPresentation();
    bool content = false;
    for (auto& k : keys) content = content || isContentKey(k);
    // If an animated key influences what the layer draws, compositing the old store is not enough
    // and the store must be drawn again.
    if (content) _needsDisplay = true;
    markDirty(kCADirtySubtree | (content ? kCADirtyOwn : 0));
}

// Returns the running copy, not the object passed to addAnimation, so comparing the two pointers
// fails.
std::shared_ptr<CAAnimation> CALayer::animationForKey(const std::string& key) const {
    if (!_animations || key.empty()) return nullptr;
    for (auto& e : _animations->entries)
        if (e.key == key) return e.animation;
    return nullptr;
}

std::vector<std::string> CALayer::animationKeys() const {
    std::vector<std::string> keys;
    if (_animations)
        for (auto& e : _animations->entries)
            if (!e.key.empty()) keys.push_back(e.key);
    return keys;
}

void CALayer::removeAnimationForKey(const std::string& key) {
    if (!_animations || key.empty()) return;
    auto& entries = _animations->entries;
    auto it = std::find_if(entries.begin(), entries.end(), [&](auto& e) { return e.key == key; });
    if (it == entries.end()) return;
    // The key paths are needed after the entry is erased, to decide whether the drawing changes
    // back.
    std::vector<std::string> keys;
    it->animation->collectKeyPaths(keys);
    // Reported before the erase, as the call still needs the entry; false says that the animation
    // did not run to its end.
    if (!it->stopped) CAAnimationTicker::entryDidStop(*it, false);
    entries.erase(it);
    // Copies the model again without the removed animation, or drops the presentation if that was
    // the last one.
    refreshPresentation();
    bool content = false;
    for (auto& k : keys) content = content || isContentKey(k);
    if (content) _needsDisplay = true;
    markDirty(kCADirtySubtree | (content ? kCADirtyOwn : 0));
}

void CALayer::removeAllAnimations() {
    // This also clears animations added without a key, which removeAnimationForKey cannot reach.
    if (!_animations || _animations->entries.empty()) return;
    bool content = false;
    std::vector<std::string> keys;
    for (auto& e : _animations->entries) {
        e.animation->collectKeyPaths(keys);
        if (!e.stopped) CAAnimationTicker::entryDidStop(e, false);
    }
    for (auto& k : keys) content = content || isContentKey(k);
    _animations->entries.clear();
    refreshPresentation();
    if (content) _needsDisplay = true;
    markDirty(kCADirtySubtree | (content ? kCADirtyOwn : 0));
}

CALayer::Ptr CALayer::makeLayerOfSameKind() const { return NSAlloc<CALayer>(); }

void CALayer::refreshPresentation() {
    if (!_animations) return;
    auto& a = *_animations;
    // With no animations left the copy is dropped, and renderValues returns the model again.
    if (a.entries.empty()) {
        a.presentation.reset();
        return;
    }
    if (!a.presentation) {
        a.presentation = makeLayerOfSameKind();
        // Set before any value is applied: the flag keeps the setters from looking up actions and
        // from marking the copy dirty.
        a.presentation->_isPresentation = true;
        a.presentation->_model = std::static_pointer_cast<CALayer>(shared_from_this());
    }
    // Begins from the model each time, so nothing of the previous moment's values is left over.
    a.presentation->initWithLayer(*this);
    CFTimeInterval now = CACurrentMediaTime();
    // One moment serves all entries, which keeps them in step. They apply in the order they were
    // added, so a later animation of a key works on top of what an earlier one wrote.
    for (auto& e : a.entries) e.animation->applyAtTime(*a.presentation, now);
}

// The reference may point into the presentation, which refreshPresentation can drop, so do not
// keep it across a change to the animations.
const CALayer& CALayer::renderValues() const {
    return _animations && _animations->presentation ? *_animations->presentation : *this;
}

CALayer::Ptr CALayer::presentationLayer() const {
    // Makes a new copy for the present moment on each call, whereas the one behind renderValues
    // dates from the last refresh. The copy has values only, without sublayers.
    Ptr copy = makeLayerOfSameKind();
    copy->_isPresentation = true;
    copy->_model = std::const_pointer_cast<CALayer>(std::static_pointer_cast<const CALayer>(shared_from_this()));
    copy->initWithLayer(*this);
    if (_animations) {
        CFTimeInterval now = CACurrentMediaTime();
        for (auto& e : _animations->entries) e.animation->applyAtTime(*copy, now);
    }
    return copy;
}

CALayer::Ptr CALayer::modelLayer() const {
    // The link to the model is weak, so a presentation kept longer than its layer returns null
    // here.
    if (_isPresentation) return _model.lock();
    return std::const_pointer_cast<CALayer>(std::static_pointer_cast<const CALayer>(shared_from_this()));
}

// Display and layout.

void CALayer::setNeedsDisplay() {
    _needsDisplay = true;
    didChange(Change::Content);
}

// The rectangle is ignored: the store is redrawn as a whole.
void CALayer::setNeedsDisplayInRect(CGRect) { setNeedsDisplay(); }

void CALayer::displayIfNeeded() {
    if (_needsDisplay) display();
}

// Uses the animated bounds, so the store is planned for the size being shown.
CGRect CALayer::contentRect() const { return renderValues()._bounds; }

// No key affects the drawing of a plain layer, so animating one leaves the store alone.
bool CALayer::isContentKey(const std::string&) const { return false; }

bool CALayer::drawsContent() const { return _render && _render->store; }

// The store's rectangle has whole coordinates, so fractional bounds fail the last test: a width of
// 100.5 gives a store 101 wide, and filling that would paint beyond the layer. Rounded corners, a
// pattern, contents or a translucent colour also need the background composed separately.
bool CALayerBackgroundFitsStore(const CALayer& v, CGRect storeRect) {
    const auto& bg = v.backgroundColor();
    return bg && bg->alpha >= 1 && !bg->pattern && v.cornerRadius() <= 0 && !v.contents() && v.bounds() == storeRect;
}

// Compares the colour that was painted into the store with the present one, so after a change of
// colour, or during its animation, the answer is no.
bool CALayerBackgroundInStore(const CALayerRenderState& state, const CALayer& v) {
    return state.store && state.storeBackground && state.storeBackground == v.backgroundColor() &&
           v.cornerRadius() <= 0 && !v.contents();
}

// Uses the larger of the layer's own scale and that of the target, then lowers it if the store
// would be too large. display and displayOnto both plan here, so they agree on the size.
void CALayer::storePlan(CGRect* rect, CGFloat* scale, size_t* width, size_t* height) const {
    *scale = std::max(_contentsScale, _render ? _render->targetScale : CGFloat(0));
    *rect = CGRectIntegral(contentRect());
    // A store holds at most 8192 x 8192 pixels and 32767 a side (Cairo's limit); larger layers draw at a lower
    // resolution. A long, low layer (a day's ruler) so keeps its full resolution.
    const CGFloat side = std::max(rect->size.width, rect->size.height) * *scale;
    const CGFloat area = rect->size.width * rect->size.height * *scale * *scale;
    CGFloat factor = 1;
    if (side > 32767) factor = 32767 / side;
    // Replaces the factor rather than multiplying it, as the new one is already relative to the
    // full size and is the smaller of the two. 10000 x 10000 at scale 1 gives 8192 / 10000 =
    // 0.8192, thus 8192 pixels a side.
    if (area * factor * factor > 8192.0 * 8192.0) factor = std::sqrt(8192.0 * 8192.0 / area);
    *scale *= factor;
    *width = size_t(std::ceil(rect->size.width * *scale));
    *height = size_t(std::ceil(rect->size.height * *scale));
    // Zero sizes make display drop the store instead of asking for an empty bitmap.
    if (CGRectIsEmpty(*rect)) *width = *height = 0;
}

void CALayer::display() {
    // Cleared before the drawing, so a request made while drawing stays set for the next time.
    _needsDisplay = false;
    if (_isPresentation) return;
    auto& state = CALayerAccess::render(*this);
    // Pixels still waiting on a target are about to be replaced, so they need no copying back.
    state.storeSource.reset();
    state.storeOnTarget = false;
    state.storeStale = false;
    // A delegate that displays the layer itself makes the store needless. The layer is still
    // marked so that the change gets composed.
    if (auto delegate = _delegate.lock(); delegate && delegate->displayLayer(*this)) {
        state.store.reset();
        markDirty(kCADirtyOwn);
        return;
    }
    CGFloat scale;
    CGRect rect;
    size_t width, height;
    storePlan(&rect, &scale, &width, &height);
    if (width == 0 || height == 0) {
        state.store.reset();
        markDirty(kCADirtyOwn);
        return;
    }
    // The bitmap can be kept only if size and scale both agree, as the scale is built into its
    // context.
    const bool reuse = state.store && state.store->pixelWidth() == width && state.store->pixelHeight() == height &&
                       state.storeScale == scale;
    if (!reuse) {
        state.store = CGContext::makeBitmap(width, height, scale);
        if (!state.store) {
            markDirty(kCADirtyOwn);
            return;
        }
    }
    // An opaque background that fills the store exactly goes into it first: the store is then opaque,
    // and composing it is one copy instead of a fill and a blend. The same pixels, as long as the
    // drawing only paints over (other operators would see the background): such a layer is drawn
    // again on a clear store, and from then on always is.
    const CALayer& presented = renderValues();
    std::optional<CGColor> fill;
    // While the background is being animated the shown colour differs from the model's, and the
    // store is left without one: the colour can then change without drawing the layer again.
    if (!state.storeKeepsTransparency && presented.backgroundColor() == _backgroundColor &&
        CALayerBackgroundFitsStore(presented, rect))
        fill = _backgroundColor;
    // At most two rounds: the second runs without a fill and always ends at the test below.
    for (int attempt = 0; attempt < 2; ++attempt) {
        cairo_t* cr = state.store->cairo();
        // A new bitmap is clear already; a reused one, or the second attempt, still holds earlier
        // pixels.
        if (fill || reuse || attempt > 0) {
            cairo_save(cr);
            // Source replaces the old pixels, where the usual operator would blend with them.
            cairo_set_operator(cr, fill ? CAIRO_OPERATOR_SOURCE : CAIRO_OPERATOR_CLEAR);
            if (fill) cairo_set_source_rgba(cr, fill->red, fill->green, fill->blue, 1);
            cairo_paint(cr);
            cairo_restore(cr);
        }
        // The record must cover only the drawing that follows, as it decides whether the fill can
        // stay.
        state.store->resetPaintedWithOtherOperators();
        cairo_save(cr);
        // Puts the rectangle's origin at the store's corner, so the drawing uses the layer's own
        // coordinates even when the bounds are scrolled.
        cairo_translate(cr, -rect.origin.x, -rect.origin.y);
        _drewNothing = false;
        drawInContext(state.store.get());
        cairo_restore(cr);
        // Without a fill the result stands whatever operators were used; with one it stands only
        // if the drawing just painted over it.
        if (!fill || _drewNothing || !state.store->paintedWithOtherOperators()) break;
        state.storeKeepsTransparency = true;
        fill.reset();
    }
    cairo_surface_flush(state.store->surface());
    // A layer that draws nothing keeps no bitmap, and its background is left to the compositing.
    if (_drewNothing) {
        state.store.reset();
        state.storeBackground.reset();
    } else {
        state.storeRect = rect;
        state.storeScale = scale;
        state.storeBackground = fill;
        // A reused bitmap keeps its address, so only the version tells that its pixels are new.
        ++state.storeVersion;
    }
    markDirty(kCADirtyOwn);
}

// Draws straight into the target's pixels, with x and y counted in pixels. The caller must make
// sure that a background colour is set, that the store fits the target at that place and that the
// target is an ARGB32 image surface, because none of this is checked here.
void CALayer::displayOnto(const std::shared_ptr<CGContext>& target, size_t x, size_t y) {
    _needsDisplay = false;
    auto& state = CALayerAccess::render(*this);
    state.storeSource.reset();
    state.storeOnTarget = false;
    state.storeStale = false;
    if (auto delegate = _delegate.lock(); delegate && delegate->displayLayer(*this)) {
        state.store.reset();
        return;
    }
    CGFloat scale;
    CGRect rect;
    size_t width, height;
    storePlan(&rect, &scale, &width, &height);
    // The store is allocated although the drawing goes elsewhere: CALayerSyncStore copies the
    // pixels into it later.
    if (!state.store || state.store->pixelWidth() != width || state.store->pixelHeight() != height ||
        state.storeScale != scale) {
        state.store = CGContext::makeBitmap(width, height, scale);
        if (!state.store) return;
    }
    // A surface of the store's size over the target's pixels where the store goes: the drawing sees
    // exactly the context a store gives, and its pixels are the store's.
    cairo_surface_t* surface = target->surface();
    // Cairo must finish its pending drawing before the memory is used directly.
    cairo_surface_flush(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // Four bytes a pixel: with a stride of 400, x = 10 and y = 2 start at byte 840.
    uint8_t* data = cairo_image_surface_get_data(surface) + y * size_t(stride) + x * 4;
    // The part shares the target's memory and does not own it, so it must be gone before the
    // target is. Using the target's stride makes each row continue at the right place.
    cairo_surface_t* part = cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, int(width), int(height), stride);
    auto context = CGContext::makeWithSurface(part, scale);
    cairo_surface_destroy(part);
    const CGColor fill = *_backgroundColor;
    cairo_t* cr = context->cairo();
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, fill.red, fill.green, fill.blue, 1);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_save(cr);
    cairo_translate(cr, -rect.origin.x, -rect.origin.y);
    _drewNothing = false;
    drawInContext(context.get());
    cairo_restore(cr);
    // Read now, since the context is released on the next line.
    const bool other = context->paintedWithOtherOperators();
    context.reset();
    // The pixels changed without the target surface's knowledge; this tells Cairo to drop what it
    // may have cached of them.
    cairo_surface_mark_dirty_rectangle(surface, int(x), int(y), int(width), int(height));
    // The fill has already reached the target, but there is no drawing worth keeping in a store.
    // storeOnTarget stays false.
    if (_drewNothing) {
        state.store.reset();
        state.storeBackground.reset();
        return;
    }
    if (other) {
        // The drawing saw the background: made again on a clear store, composed over it.
        state.storeKeepsTransparency = true;
        // The flag set just before makes display leave out the fill. The store is then complete by
        // itself and storeOnTarget stays false.
        display();
        return;
    }
    state.storeRect = rect;
    state.storeScale = scale;
    state.storeBackground = fill;
    ++state.storeVersion;
    // From here the valid pixels are on the target and the store's bitmap is out of date until
    // CALayerSyncStore runs. The shared pointer keeps the target alive until then.
    state.storeSource = target;
    state.storeSourceX = x;
    state.storeSourceY = y;
    state.storeOnTarget = true;
    return;
}

// Must run before the target's pixels in that place are painted over, as they are the only copy.
// Without a source the store is already up to date.
void CALayerSyncStore(CALayerRenderState& state) {
    if (!state.storeSource) return;
    if (state.store) {
        cairo_t* cr = cairo_create(state.store->surface());
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        // The negative offset brings the target's pixel (storeSourceX, storeSourceY) to the
        // store's corner; the store's own size cuts off the rest.
        cairo_set_source_surface(cr, state.storeSource->surface(), -double(state.storeSourceX), -double(state.storeSourceY));
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_flush(state.store->surface());
    }
    state.storeSource.reset();
    state.storeOnTarget = false;
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpmf-conversions"
// GCC's bound member functions: the address of the final overrider of display, compared with the base's.
bool CALayerDisplaysByDefault(CALayer& layer) {
    using DisplayFunction = void (*)(CALayer*);
    static const DisplayFunction base = (DisplayFunction)(&CALayer::display);
    return (DisplayFunction)(layer.*(&CALayer::display)) == base;
}
#pragma GCC diagnostic pop
#else
// Other compilers offer no such comparison, so every layer is treated as if it had its own
// display.
bool CALayerDisplaysByDefault(CALayer&) { return false; }
#endif

void CALayer::drawInContext(CGContextRef context) {
    // With no live delegate there is nothing to draw, and the flag makes display and displayOnto
    // drop the store.
    if (auto delegate = _delegate.lock()) delegate->drawLayerInContext(*this, context);
    else _drewNothing = true;
}

void CALayer::markNeedsLayoutUp() {
    // An ancestor already flagged has flagged ancestors too, so the climb can end there.
    for (CALayer* p = superlayerIfAlive(); p && !p->_descendantNeedsLayout; p = p->superlayerIfAlive())
        p->_descendantNeedsLayout = true;
}

void CALayer::setNeedsLayout() {
    _needsLayout = true;
    markNeedsLayoutUp();
}

void CALayer::layoutIfNeeded() {
    // The platform lays out from the top: a parent's layout may change its children's sizes.
    if (!_needsLayout && !_descendantNeedsLayout) return;
    // Layout code may remove this layer from its parent and with that drop the last reference to
    // it.
    Ptr keep = std::static_pointer_cast<CALayer>(shared_from_this());
    if (_needsLayout) {
        // Cleared first, so a request made during the layout stays for the next pass instead of
        // being lost.
        _needsLayout = false;
        layoutSublayers();
    }
    // Cleared after the layer's own layout, which often flags its sublayers, and before visiting
    // them: all of them are visited now, and one that asks again while laying out sets the flag
    // anew.
    _descendantNeedsLayout = false;
    // A sublayer's layout may add or remove layers, so the loop runs over a snapshot of the list.
    CAChildSnapshot<CALayer> sublayers(_sublayers);
    for (size_t i = 0; i < sublayers.size(); ++i) sublayers[i]->layoutIfNeeded();
}

void CALayer::layoutSublayers() {
    if (auto delegate = _delegate.lock()) delegate->layoutSublayersOfLayer(*this);
}

// Hit testing and conversions.

bool CALayer::containsPoint(CGPoint point) const {
    if (_bounds.size.width < 0 || _bounds.size.height < 0) return CGRectContainsPoint(_bounds, point);
    // The right and bottom edges are outside: a layer from 0 with width 100 holds 99.9 but not
    // 100, so of two layers side by side only one takes the shared edge.
    return point.x >= _bounds.origin.x && point.x < _bounds.origin.x + _bounds.size.width &&
           point.y >= _bounds.origin.y && point.y < _bounds.origin.y + _bounds.size.height;
}

CALayer::Ptr CALayer::hitTest(CGPoint point) {
    // The point is in the superlayer's coordinates, not in this layer's own.
    CALayer* hit = hitTestFrom(point, _superlayer.lock().get());
    return hit ? std::static_pointer_cast<CALayer>(hit->shared_from_this()) : nullptr;
}

// Kept out of line: the inversion's matrices would otherwise give every caller's fast path their stack frame.
__attribute__((noinline)) CGPoint CALayer::transformedFromSuperlayer(CGPoint point) const {
    return CATransform3DApplyToPoint(CATransform3DInvert(transformToSuperlayer()), point);
}

CGPoint CALayer::convertPointFromSuperlayer(CGPoint point) const {
    return convertPointFromSuperlayer(point, _superlayer.lock().get());
}

// hitBox makes a box valid only after those of all sublayers, which is why an invalid box cannot
// lie below a valid one.
void CALayer::invalidateHitBox() {
    // Stops at the first invalid box: its ancestors' are invalid already.
    for (CALayer* layer = this; layer && layer->_hitBoxValid; layer = layer->superlayerIfAlive())
        layer->_hitBoxValid = false;
}

namespace {
constexpr CGFloat kUnbounded = std::numeric_limits<CGFloat>::infinity();

// Whether the transform maps the plane z = 0 by a 2-D affine map that the inverse a hit test applies undoes.
bool mapsPlaneAffinely(const CATransform3D& t) {
    // A turn about z passes, while one about x or y tilts the plane and fails, as does
    // perspective. The determinant and m33 must not be zero, or there would be no inverse.
    return t.m13 == 0 && t.m14 == 0 && t.m23 == 0 && t.m24 == 0 && t.m31 == 0 && t.m32 == 0 && t.m34 == 0 &&
           t.m33 != 0 && t.m44 == 1 && t.m11 * t.m22 - t.m12 * t.m21 != 0;
}
}  // namespace

const CGFloat* CALayer::hitBox() {
    // The box holds least x, least y, greatest x and greatest y in this layer's coordinates,
    // around its bounds and everything below. Hidden, transparent and clipped layers count in
    // full: the box may be too large but a change of appearance cannot make it too small, so
    // didChange need not invalidate it then.
    if (_hitBoxValid) return _hitBox;
    const CGRect own = CGRectStandardize(_bounds);
    CGFloat box[4] = {own.origin.x, own.origin.y, own.origin.x + own.size.width, own.origin.y + own.size.height};
    for (const auto& sublayer : _sublayers) {
        const CGFloat* below = sublayer->hitBox();
        CGFloat mapped[4];
        if (sublayer->_transformIsIdentity && _sublayerTransformIsIdentity) {
            const CGRect& b = sublayer->_bounds;
            // Only a shift is needed here. Bounds of 100 x 50 at the origin, position (200, 100)
            // and a centred anchor give dx = 150 and dy = 75, so the box (0, 0, 100, 50) becomes
            // (150, 75, 250, 125).
            const CGFloat dx = sublayer->_position.x - sublayer->_anchorPoint.x * b.size.width - b.origin.x;
            const CGFloat dy = sublayer->_position.y - sublayer->_anchorPoint.y * b.size.height - b.origin.y;
            mapped[0] = below[0] + dx, mapped[1] = below[1] + dy, mapped[2] = below[2] + dx, mapped[3] = below[3] + dy;
        } else if (const CATransform3D t = sublayer->transformToSuperlayer();
                   mapsPlaneAffinely(t) && std::isfinite(below[0]) && std::isfinite(below[1]) &&
                   std::isfinite(below[2]) && std::isfinite(below[3])) {
            // After a turn any corner may be the outermost, so all four are mapped and the
            // extremes taken.
            const CGPoint corners[4] = {{below[0], below[1]}, {below[2], below[1]}, {below[0], below[3]}, {below[2], below[3]}};
            mapped[0] = mapped[1] = kUnbounded;
            mapped[2] = mapped[3] = -kUnbounded;
            for (const CGPoint& corner : corners) {
                const CGPoint p = CATransform3DApplyToPoint(t, corner);
                mapped[0] = std::min(mapped[0], p.x), mapped[1] = std::min(mapped[1], p.y);
                mapped[2] = std::max(mapped[2], p.x), mapped[3] = std::max(mapped[3], p.y);
            }
        } else {
            // No finite box is worked out for a tilted or unbounded sublayer; an endless one only
            // means that the quick rejection does not apply.
            mapped[0] = mapped[1] = -kUnbounded;
            mapped[2] = mapped[3] = kUnbounded;
        }
        // A hair wider than the arithmetic: the sublayer's own test converts the point the other way round.
        const CGFloat slack = 1e-7 * (1 + std::max({std::fabs(mapped[0]), std::fabs(mapped[1]), std::fabs(mapped[2]),
                                                     std::fabs(mapped[3])}));
        // Written as a negation so that a slack that is not a number also leads to the endless
        // box. For ordinary coordinates around 1000 the slack is about 0.0001.
        if (!(slack < kUnbounded)) {
            mapped[0] = mapped[1] = -kUnbounded;
            mapped[2] = mapped[3] = kUnbounded;
        }
        box[0] = std::min(box[0], mapped[0] - slack), box[1] = std::min(box[1], mapped[1] - slack);
        box[2] = std::max(box[2], mapped[2] + slack), box[3] = std::max(box[3], mapped[3] + slack);
    }
    std::copy(box, box + 4, _hitBox);
    _hitBoxValid = true;
    return _hitBox;
}

CALayer* CALayer::hitTestFrom(CGPoint point, const CALayer* super) {
    // Hides the whole branch: sublayers of a hidden or fully transparent layer are not asked
    // either.
    if (_hidden || _opacity <= 0) return nullptr;
    CGPoint local = convertPointFromSuperlayer(point, super);
    // Neither this layer nor any below holds a point outside the box (NaN included).
    if (!_isPresentation) {
        const CGFloat* box = hitBox();
        // Only a quick rejection that saves walking the sublayers; a point within the box still
        // has to pass the exact tests below.
        if (!(local.x >= box[0] && local.x <= box[2] && local.y >= box[1] && local.y <= box[3])) return nullptr;
    }
    bool inside = containsPoint(local);
    // A clipping layer cuts off its sublayers as well. Without clipping, a sublayer that sticks
    // out beyond the bounds can still be hit.
    if (_masksToBounds && !inside) return nullptr;
    // Goes from the end of the list, where the topmost sublayer is, so the upper of two
    // overlapping ones wins. The z position is not looked at.
    for (auto it = _sublayers.rbegin(); it != _sublayers.rend(); ++it)
        if (CALayer* hit = (*it)->hitTestFrom(local, this)) return hit;
    return inside ? this : nullptr;
}

namespace {
// The transform from a layer's coordinates to its root's.
CATransform3D toRoot(const CALayer* layer) {
    CATransform3D t = CATransform3DIdentity;
    // Stops at the layer without a superlayer, whose own position and transform are left out: the
    // result is in the root's inner coordinates.
    for (const CALayer* l = layer; l && l->superlayer(); l = l->superlayer().get())
        t = CATransform3DConcat(t, l->transformToSuperlayer());
    return t;
}

CGRect boundingBox(CGRect r, const std::function<CGPoint(CGPoint)>& map) {
    // A turned rectangle is no longer upright, so the result is the box around its four mapped
    // corners.
    CGPoint c[4] = {map(r.origin), map({CGRectGetMaxX(r), r.origin.y}), map({r.origin.x, CGRectGetMaxY(r)}),
                    map({CGRectGetMaxX(r), CGRectGetMaxY(r)})};
    CGFloat minX = c[0].x, maxX = minX, minY = c[0].y, maxY = minY;
    for (auto& p : c) minX = std::min(minX, p.x), maxX = std::max(maxX, p.x), minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    return CGRectMake(minX, minY, maxX - minX, maxY - minY);
}
}  // namespace

CGPoint CALayer::convertPointToLayer(CGPoint point, const CALayer* layer) const {
    // Goes up to the root and down again through the inverse. A null layer means the root's
    // coordinates, and layers from two separate trees are treated as if their roots coincided.
    CGPoint inRoot = CATransform3DApplyToPoint(toRoot(this), point);
    return layer ? CATransform3DApplyToPoint(CATransform3DInvert(toRoot(layer)), inRoot) : inRoot;
}

CGPoint CALayer::convertPointFromLayer(CGPoint point, const CALayer* layer) const {
    // The mirror of convertPointToLayer: here a null layer says that the point is already in the
    // root's coordinates.
    CGPoint inRoot = layer ? CATransform3DApplyToPoint(toRoot(layer), point) : point;
    return CATransform3DApplyToPoint(CATransform3DInvert(toRoot(this)), inRoot);
}

CGRect CALayer::convertRectToLayer(CGRect rect, const CALayer* layer) const {
    // Between layers turned against each other the rectangle grows: a 100 x 100 square turned by
    // 45 degrees becomes about 141 x 141, and converting it back does not restore the original.
    return boundingBox(CGRectStandardize(rect), [&](CGPoint p) { return convertPointToLayer(p, layer); });
}

CGRect CALayer::convertRectFromLayer(CGRect rect, const CALayer* layer) const {
    return boundingBox(CGRectStandardize(rect), [&](CGPoint p) { return convertPointFromLayer(p, layer); });
}
