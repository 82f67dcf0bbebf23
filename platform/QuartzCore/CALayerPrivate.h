#pragma once
// Internal to the layer library: what the renderer, the compositor and the animation clock keep on a
// layer, and the one door (CALayerAccess) through which they reach it. Not for use outside QuartzCore.

#include <memory>
#include <vector>

#include "QuartzCore/CALayer.h"

#include "QuartzCore/Forward.h"

typedef struct _cairo_surface cairo_surface_t;

using CASurfaceRef = std::shared_ptr<cairo_surface_t>;
// Takes over a reference of the surface.
CASurfaceRef CASurfaceAdopt(cairo_surface_t* surface);

// Damage bits of CALayer::_dirty.
enum : uint8_t {
    kCADirtyVisit = 1,    // something here or in the sublayer list changed: visit, re-measure
    kCADirtyOwn = 2,      // the layer's own drawing changed: damage where it was and is
    kCADirtySubtree = 4,  // geometry or appearance: re-measure the subtree, damage where it was and is
    kCADirtyPending = 8,  // removed sublayers left damage in pendingDamage
};

struct CALayerAnimationEntry {
    std::string key;
    std::shared_ptr<CAAnimation> animation;
    bool started = false;
    bool stopped = false;  // animationDidStop was queued
    std::vector<std::shared_ptr<void>> completionTokens;  // transactions waiting for this animation
    CASurfaceRef snapshot;  // transitions: the layer's last picture on screen, in device pixels
    CGRect snapshotRect = CGRectNull;
};

struct CALayerAnimations {
    std::vector<CALayerAnimationEntry> entries;
    CALayer::Ptr presentation;  // the model with the animations applied at the last refresh
    bool ticking = false;       // registered with the animation clock
};

struct CALayerRenderState {
    // The backing store and what it covers (layer coordinates) at what scale.
    std::shared_ptr<CGContext> store;
    CGRect storeRect = CGRectNull;
    CGFloat storeScale = 0;
    uint64_t storeVersion = 0;
    // Set when the store was filled with the layer's opaque background before it was drawn (see
    // CALayerBackgroundInStore): every pixel of it is then opaque, and the store stands for both.
    std::optional<CGColor> storeBackground;
    bool storeKeepsTransparency = false;  // its drawing composed by other operators: never filled first
    // Drawn straight onto a renderer's target (CARenderer): until that renderer's next frame the pixels
    // are only there, at storeSourceOrigin (device pixels), and storeOnTarget says so; the next frame
    // copies them in before it draws over them (or drops them when the layer is drawn again then).
    std::shared_ptr<CGContext> storeSource;
    size_t storeSourceX = 0, storeSourceY = 0;
    bool storeOnTarget = false;
    bool storeStale = false;       // its pixels were dropped: drawn again before it is shown
    bool deferredDisplay = false;  // this frame draws it when it composes it (see CARenderer)
    CGFloat targetScale = 0;  // the scale of the renderer that last measured the layer
    // The blurred shadow shape (A8 at targetScale) and what made it.
    CASurfaceRef shadow;
    CGRect shadowRect = CGRectNull;  // layer coordinates covered by the shadow surface
    std::vector<double> shadowKey;
    std::optional<CGPath> shadowKeyPath;
    // Device-pixel rectangles of the last frame: the layer's own drawing, its bounds, and with subtree.
    CGRect ownRect = CGRectNull;
    CGRect boundsRect = CGRectNull;
    CGRect subtreeRect = CGRectNull;
    bool hasRects = false;
    CGRect pendingDamage = CGRectNull;  // where removed sublayers were
    std::weak_ptr<CARenderer> renderer;  // on a root layer
};

// Whether a store of the rect may carry the background the values present: a solid opaque colour
// filling exactly the store (square corners, bounds on whole points, no contents image between them).
bool CALayerBackgroundFitsStore(const CALayer& values, CGRect storeRect);
// The store's pixels, copied from the target it was drawn onto if they are only there still.
void CALayerSyncStore(CALayerRenderState& state);
// Whether the layer's display is CALayer::display (a kind that overrides it is never drawn straight
// onto a target).
bool CALayerDisplaysByDefault(CALayer& layer);

// Whether the store carries the background the values present now (a store stretched over other
// bounds still does: the colour is solid).
bool CALayerBackgroundInStore(const CALayerRenderState& state, const CALayer& values);

struct CALayerAccess {
    static CALayerAnimations& animations(CALayer& l) {
        if (!l._animations) l._animations = std::make_unique<CALayerAnimations>();
        return *l._animations;
    }
    static CALayerAnimations* animationsIfAny(const CALayer& l) { return l._animations.get(); }
    static CALayerRenderState& render(CALayer& l) {
        if (!l._render) l._render = std::make_unique<CALayerRenderState>();
        return *l._render;
    }
    static CALayerRenderState* renderIfAny(const CALayer& l) { return l._render.get(); }
    // The transforms' identity, kept as they are set: asked for every layer of every frame.
    static bool transformIsIdentity(const CALayer& l) { return l._transformIsIdentity; }
    static bool sublayerTransformIsIdentity(const CALayer& l) { return l._sublayerTransformIsIdentity; }
    static uint8_t& dirty(CALayer& l) { return l._dirty; }
    static bool& descendantDirty(CALayer& l) { return l._descendantDirty; }
    static bool needsDisplay(const CALayer& l) { return l._needsDisplay; }
    static void setNeedsDisplayQuietly(CALayer& l) { l._needsDisplay = true; }
    static void markDirty(CALayer& l, uint8_t bits) { l.markDirty(bits); }
    static void refreshPresentation(CALayer& l) { l.refreshPresentation(); }
    static const CALayer& renderValues(const CALayer& l) { return l.renderValues(); }
    static CGRect contentRect(const CALayer& l) { return l.contentRect(); }
    static bool isContentKey(const CALayer& l, const std::string& key) { return l.isContentKey(key); }
    static bool drewNothing(const CALayer& l) { return l._drewNothing; }
    static CALayer* damageParent(const CALayer& l) { return l.damageParent(); }
    static void storePlan(const CALayer& l, CGRect* rect, CGFloat* scale, size_t* width, size_t* height) {
        l.storePlan(rect, scale, width, height);
    }
    // display() drawn onto the target's pixels at (x, y) (the store's place there, whole pixels) instead
    // of into the store, for a layer whose store would carry its opaque background; storeOnTarget then
    // says the pixels are there. A drawing that composed by other operators is displayed into its store
    // as usual instead (on a clear store), to be composed from it. No damage is marked.
    static void displayOnto(CALayer& l, const std::shared_ptr<CGContext>& target, size_t x, size_t y) {
        l.displayOnto(target, x, y);
    }
};

namespace CAAnimationTicker {
// Queues animationDidStop for the entry (once) for the next frame, and releases its transactions then.
void entryDidStop(CALayerAnimationEntry& entry, bool finished);
}  // namespace CAAnimationTicker
