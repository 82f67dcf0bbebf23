#include "QuartzCore/CARenderer.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>

#include "QuartzCore/CACompositor.h"
#include "QuartzCore/CALayerPrivate.h"
#include "QuartzCore/CAReplicatorLayer.h"
#include "QuartzCore/CATreeWalk.h"

using namespace CACompositor;

CARenderer::CARenderer() = default;

CARenderer::~CARenderer() {
    syncDrawnOnTarget();
    if (_layer)
        if (auto* rs = CALayerAccess::renderIfAny(*_layer)) rs->renderer.reset();
}

CARenderer::Ptr CARenderer::rendererWithSize(CGSize size, CGFloat scale) {
    auto renderer = NSAlloc<CARenderer>();
    renderer->initWithSize(size, scale);
    return renderer;
}

void CARenderer::initWithSize(CGSize size, CGFloat scale) { setSize(size, scale); }

void CARenderer::setSize(CGSize size, CGFloat scale) {
    _size = {std::max<CGFloat>(size.width, 0), std::max<CGFloat>(size.height, 0)};
    _scale = scale > 0 ? scale : 1;
    size_t w = size_t(std::max<CGFloat>(std::ceil(_size.width * _scale), 1));
    size_t h = size_t(std::max<CGFloat>(std::ceil(_size.height * _scale), 1));
    _target = CGContext::makeBitmap(w, h, _scale);
    _needsFull = true;
    layerTreeDidChange();
}

void CARenderer::setLayer(const CALayer::Ptr& layer) {
    if (layer == _layer) return;
    if (_layer)
        if (auto* rs = CALayerAccess::renderIfAny(*_layer)) rs->renderer.reset();
    _layer = layer;
    if (_layer) CALayerAccess::render(*_layer).renderer = std::static_pointer_cast<CARenderer>(shared_from_this());
    _needsFull = true;
    layerTreeDidChange();
}

size_t CARenderer::pixelWidth() const { return _target ? _target->pixelWidth() : 0; }
size_t CARenderer::pixelHeight() const { return _target ? _target->pixelHeight() : 0; }
cairo_surface_t* CARenderer::surface() const { return _target ? _target->surface() : nullptr; }

bool CARenderer::writeToPNG(const std::string& path) const {
    return _target && cairo_surface_write_to_png(_target->surface(), path.c_str()) == CAIRO_STATUS_SUCCESS;
}

uint32_t CARenderer::pixelAt(size_t x, size_t y) const {
    if (!_target || x >= pixelWidth() || y >= pixelHeight()) return 0;
    cairo_surface_flush(_target->surface());
    const uint8_t* row = cairo_image_surface_get_data(_target->surface()) + y * _target->bytesPerRow();
    return reinterpret_cast<const uint32_t*>(row)[x];
}

void CARenderer::addUpdateRect(CGRect rect) {
    rect = CGRectStandardize(rect);
    _extraDamage.push_back(CGRectMake(rect.origin.x * _scale, rect.origin.y * _scale, rect.size.width * _scale,
                                      rect.size.height * _scale));
    layerTreeDidChange();
}

void CARenderer::layerTreeDidChange() {
    if (_rendering) return;
    bool first = !_needsRender;
    _needsRender = true;
    if (first && _needsRenderHandler) _needsRenderHandler();
}

std::shared_ptr<cairo_surface_t> CARenderer::copyPixels(CGRect r) const {
    if (!_target || Rect::isNull(r) || Rect::isEmpty(r)) return nullptr;
    int w = int(r.size.width), h = int(r.size.height);
    if (w <= 0 || h <= 0 || w > 8192 || h > 8192) return nullptr;
    cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(copy);
    cairo_set_source_surface(cr, _target->surface(), -r.origin.x, -r.origin.y);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    return CASurfaceAdopt(copy);
}

namespace {

// A short list of device rectangles; overlapping ones merge, and too many collapse into one.
class Damage {
public:
    explicit Damage(CGRect target) : _target(target) {}
    void add(CGRect r) {
        if (Rect::isNull(r) || Rect::isEmpty(r)) return;
        r = Rect::intersection(CGRectIntegral(r), _target);
        if (Rect::isNull(r) || Rect::isEmpty(r)) return;
        for (bool merged = true; merged;) {
            merged = false;
            for (size_t i = 0; i < _rects.size(); ++i) {
                CGRect u = Rect::unite(_rects[i], r);
                if (Rect::intersects(_rects[i], r) || area(u) <= (area(_rects[i]) + area(r)) * 1.25) {
                    r = u;
                    _rects.erase(_rects.begin() + long(i));
                    merged = true;
                    break;
                }
            }
        }
        _rects.push_back(r);
        if (_rects.size() > 12) {
            CGRect all = CGRectNull;
            for (auto& e : _rects) all = Rect::unite(all, e);
            _rects = {all};
        }
    }
    void all() { _rects = {_target}; }
    const std::vector<CGRect>& rects() const { return _rects; }

private:
    static CGFloat area(CGRect r) { return r.size.width * r.size.height; }
    CGRect _target;
    std::vector<CGRect> _rects;
};

struct Walk {
    Damage& damage;
    CGFloat scale;
    CGRect target;
    CARenderer::Stats& stats;
    // Weak: a display during the frame may remove one of them from the tree.
    std::vector<std::weak_ptr<CALayer>>& deferred;
};

// Whether a layer to display may wait for its composition, which may draw it straight onto the target
// (CACompositor::Pass::direct): a leaf of full opacity without border, shadow or mask, under no
// replicator, whose store would carry its opaque background.
bool mayDrawOnTarget(CALayer& layer, const CALayer& v, const CALayerRenderState& rs, CGRect shown) {
    if (CGRectIsInfinite(shown) || !layer.sublayers().empty() || layer.mask() || v.opacity() < 1) return false;
    if ((v.borderWidth() > 0 && v.borderColor().alpha > 0) || (v.shadowOpacity() > 0 && v.shadowColor().alpha > 0))
        return false;
    if (rs.storeKeepsTransparency || !(v.backgroundColor() == layer.backgroundColor())) return false;
    if (!CALayerBackgroundFitsStore(v, CGRectIntegral(CALayerAccess::contentRect(layer)))) return false;
    return CALayerDisplaysByDefault(layer);
}

bool flagged(CALayer& l) {
    auto* rs = CALayerAccess::renderIfAny(l);
    return CALayerAccess::dirty(l) || CALayerAccess::descendantDirty(l) || !rs || !rs->hasRects;
}

// Visits a flagged path (or, when `forced`, the whole subtree): displays what needs it, takes the
// layer's rectangles of the last frame and of now, adds the changed ones to the damage, clears flags.
// `shown` is the device rectangle the layer's drawing can show in (the target, narrowed by ancestors
// that mask to their bounds; infinite under a replicator and for masks): a layer wholly outside it
// is not displayed yet. It keeps needing display, and is displayed once a change of its own geometry
// or of an ancestor's (which visits the subtree again) brings it where it shows.
void visit(CALayer& layer, const Homography& parent, const CALayer* parentValues, bool root, bool forced,
           bool parentVisible, CGRect shown, Walk& w) {
    ++w.stats.layersVisited;
    auto& rs = CALayerAccess::render(layer);
    const uint8_t dirty = CALayerAccess::dirty(layer);
    if (rs.targetScale != w.scale) {
        if (rs.store) CALayerAccess::setNeedsDisplayQuietly(layer);
        rs.targetScale = w.scale;
        rs.hasRects = false;
    }
    const CALayer& v = CALayerAccess::renderValues(layer);
    const bool visible = parentVisible && !v.isHidden() && v.opacity() > 0.001f;
    const bool subtree = (dirty & kCADirtySubtree) || !rs.hasRects;
    const bool measure = forced || subtree;
    if (dirty & kCADirtyPending) {
        w.damage.add(rs.pendingDamage);
        rs.pendingDamage = CGRectNull;
    }
    Homography h = concat(fromTransform(localTransform(v, parentValues, root)), parent);
    bool own = dirty & kCADirtyOwn;
    // A store holding a background the layer no longer presents is drawn again.
    if (rs.storeBackground && rs.store && !CALayerBackgroundInStore(rs, v)) CALayerAccess::setNeedsDisplayQuietly(layer);
    // The device rectangle of what the layer may draw, once worked out here (ownFor: of which extent).
    CGRect ownFor = CGRectNull, ownDevice = CGRectNull;
    if (visible && CALayerAccess::needsDisplay(layer)) {
        CGRect extent = CGRectNull;
        if (!CGRectIsInfinite(shown)) {
            ownFor = ownExtent(layer, v);
            extent = ownDevice = deviceRect(h, v.bounds(), ownFor);
        }
        if (Rect::isNull(extent) || Rect::intersects(extent, shown)) {
            if (mayDrawOnTarget(layer, v, rs, shown)) {
                rs.deferredDisplay = true;
                w.deferred.push_back(std::static_pointer_cast<CALayer>(layer.shared_from_this()));
            } else {
                layer.display();
            }
            ++w.stats.layersDisplayed;
            own = true;
        }
    }
    const CGRect oldOwn = rs.hasRects ? rs.ownRect : CGRectNull, oldSubtree = rs.hasRects ? rs.subtreeRect : CGRectNull;
    if (measure || own) {
        // Most layers draw nothing beyond their bounds: one rectangle serves for both then.
        const CGRect b = v.bounds(), extent = visible ? ownExtent(layer, v) : CGRectNull;
        const bool known = visible && !Rect::isNull(ownFor);
        rs.boundsRect = !visible ? CGRectNull : known && ownFor == b ? ownDevice : deviceRect(h, b, b);
        rs.ownRect = !visible                    ? CGRectNull
                     : extent == b               ? rs.boundsRect
                     : known && extent == ownFor ? ownDevice
                                                 : deviceRect(h, b, extent);
    }
    const bool replicates = dynamic_cast<CAReplicatorLayer*>(&layer) != nullptr;
    CGRect shownBelow = shown;
    if (replicates) shownBelow = CGRectInfinite;
    else if (v.masksToBounds() && !CGRectIsInfinite(shown)) shownBelow = Rect::intersection(shown, rs.boundsRect);
    // As they are now: a sublayer's display may remove its siblings (a view rebuilding its subviews as it draws).
    CAChildSnapshot<CALayer> sublayers(layer.sublayers());
    for (size_t i = 0; i < sublayers.size(); ++i)
        if (measure || flagged(*sublayers[i])) visit(*sublayers[i], h, &v, false, measure, visible, shownBelow, w);
    bool maskChanged = false;
    if (auto mask = layer.mask(); mask && (measure || flagged(*mask))) {
        maskChanged = true;
        visit(*mask, h, nullptr, false, true, visible, CGRectInfinite, w);
    }
    CGRect subtreeRect = rs.ownRect;
    if (replicates) {
        subtreeRect = w.target;
    } else {
        for (auto& sub : layer.sublayers()) {
            auto* srs = CALayerAccess::renderIfAny(*sub);
            if (!srs || !srs->hasRects) continue;
            CGRect r = v.masksToBounds() ? Rect::intersection(srs->subtreeRect, rs.boundsRect) : srs->subtreeRect;
            subtreeRect = Rect::unite(subtreeRect, r);
        }
    }
    if (!visible) subtreeRect = CGRectNull;
    if (!forced && (subtree || maskChanged)) {
        w.damage.add(oldSubtree);
        w.damage.add(subtreeRect);
    } else if (!forced && own) {
        w.damage.add(oldOwn);
        w.damage.add(rs.ownRect);
    }
    rs.subtreeRect = subtreeRect;
    rs.hasRects = true;
    CALayerAccess::dirty(layer) = 0;
    CALayerAccess::descendantDirty(layer) = false;
}

// Clears the path flags under the layer that lead to no changed layer, and answers whether any is left.
// The frame's own displays (while composing, and of what it left undrawn) mark their layers after the
// walk cleared the paths: left standing, those flags would stop the next change's walk up short of
// the renderer, which would then never hear of it. A change made during the frame stays flagged.
bool pruneFlags(CALayer& layer) {
    bool below = false;
    if (CALayerAccess::descendantDirty(layer)) {
        for (auto& sub : layer.sublayers()) below = pruneFlags(*sub) || below;
        if (auto mask = layer.mask()) below = pruneFlags(*mask) || below;
        CALayerAccess::descendantDirty(layer) = below;
    }
    return below || CALayerAccess::dirty(layer) != 0;
}

}  // namespace

void CARenderer::syncDrawnOnTarget() {
    for (auto& weak : _drawnOnTarget)
        if (auto layer = weak.lock())
            if (auto* rs = CALayerAccess::renderIfAny(*layer)) CALayerSyncStore(*rs);
    _drawnOnTarget.clear();
}

void CARenderer::render() { frame(false); }
void CARenderer::renderFull() { frame(true); }

void CARenderer::frame(bool full) {
    _rendering = true;
    _stats = {};
    CALayer::Ptr root = _layer;
    if (root) {
        CALayerAccess::render(*root).renderer = std::static_pointer_cast<CARenderer>(shared_from_this());
        root->layoutIfNeeded();
    }
    const CGRect target = CGRectMake(0, 0, CGFloat(pixelWidth()), CGFloat(pixelHeight()));
    Damage damage(target);
    for (auto& r : _extraDamage) damage.add(r);
    const bool everything = full || _needsFull;
    const Homography base = CACompositor::scale(_scale);
    std::vector<std::weak_ptr<CALayer>> deferred;
    if (root && (everything || flagged(*root))) {
        Walk walk{damage, _scale, target, _stats, deferred};
        visit(*root, base, nullptr, true, everything, true, target, walk);
    }
    if (everything) damage.all();
    // The stores drawn onto the target last frame take their pixels before it is drawn over, except
    // those drawn again now.
    for (auto& weak : _drawnOnTarget) {
        auto layer = weak.lock();
        auto* rs = layer ? CALayerAccess::renderIfAny(*layer) : nullptr;
        if (!rs || !rs->storeSource) continue;
        if (CALayerAccess::needsDisplay(*layer)) {
            rs->storeSource.reset();
            rs->storeOnTarget = false;
            rs->storeStale = true;
        } else {
            CALayerSyncStore(*rs);
        }
    }
    _drawnOnTarget.clear();

    cairo_t* cr = cairo_create(_target->surface());
    CFTimeInterval now = CACurrentMediaTime();
    for (const CGRect& r : damage.rects()) {
        cairo_save(cr);
        cairo_rectangle(cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
        cairo_clip(cr);
        Pass pass;
        pass.cr = cr;
        cairo_matrix_init_identity(&pass.base);
        pass.scale = _scale;
        pass.cull = true;
        pass.clip = r;
        pass.renderer = true;
        pass.now = now;
        pass.direct = true;
        pass.target = &_target;
        pass.drawnOnTarget = &_drawnOnTarget;
        if (!root || !CACompositor::coversOpaquely(*root, base, pass)) {
            cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
            cairo_paint(cr);
            cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        }
        if (root) {
            compose(*root, base, nullptr, true, pass);
            _stats.layersComposited += pass.composited;
        }
        cairo_restore(cr);
        _stats.pixelsRecomposed += size_t(r.size.width * r.size.height);
    }
    cairo_destroy(cr);
    // What waited to display and was not composed (hidden under opaque layers) goes into its store.
    for (const auto& weak : deferred) {
        auto layer = weak.lock();
        if (!layer) continue;
        auto& rs = CALayerAccess::render(*layer);
        if (!rs.deferredDisplay) continue;
        rs.deferredDisplay = false;
        layer->display();
        CALayerAccess::dirty(*layer) = 0;
    }
    cairo_surface_flush(_target->surface());
    _stats.damageRects = damage.rects().size();
    _lastDamage = damage.rects();
    _extraDamage.clear();
    _needsFull = false;
    _rendering = false;
    // A change made while the frame was drawn waits for the next one.
    _needsRender = root && pruneFlags(*root);
}
