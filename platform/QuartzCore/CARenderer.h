#pragma once
// Renders a layer tree into a target surface, keeping what it drew: each frame redraws only the damaged
// part of the target from the layers' kept backing stores.
//
// How damage is found: every change of a layer (didChange) marks the layer and flags the path from it
// to its root; a layer finds the renderer through its root (the renderer registers itself on the root
// layer). The renderer's frame walks only the flagged paths: for each changed layer it takes the
// device rectangles the layer (and, for geometry and appearance changes, its subtree) covered in the
// last frame and covers now, and adds both to the damage; a removed sublayer leaves its last rectangle
// with its old parent. The damaged rectangles (a short list, merged where they overlap) are then
// cleared and recomposed from the kept stores, skipping every layer whose subtree lies outside them.
// Animated layers are marked by the animation clock on each of their frames.
//
// A leaf that displays this frame and whose store would be opaque (its background fills it) is drawn
// when it is composed, straight onto the target where a store would be copied one pixel to one pixel
// and nothing composed later overlaps it; its store takes those pixels at the start of the next frame,
// unless it is drawn again then (a reused cell's title is drawn once a frame, not drawn and copied).
// A solid opaque background that fills a store exactly is painted into the store before the drawing, so
// composing the layer is one copy. A layer whose drawing cannot show (off the surface, or outside an ancestor
// that masks to its bounds) is drawn when a geometry change brings it where it shows. Layers the frame itself
// displays after its walk flag their paths again, and the frame clears those flags before it ends: a flag
// left standing would stop every later change's walk short of the renderer.
//
// The root layer is drawn with its bounds origin at the target's top left (its own position and
// transform are not applied). The target starts transparent; pixels outside the root's drawing stay so.
// Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CoreGraphics/CGContext.h"
#include "Foundation/NSObject.h"
#include "QuartzCore/CALayer.h"

typedef struct _cairo_surface cairo_surface_t;

class CARenderer : public NSObject {
public:
    using Ptr = std::shared_ptr<CARenderer>;

    // A renderer with a target of its own: the point size at the scale (pixels a point), transparent.
    static Ptr rendererWithSize(CGSize size, CGFloat scale);
    void initWithSize(CGSize size, CGFloat scale);

    // The root layer (held); setting one damages the whole target.
    const CALayer::Ptr& layer() const { return _layer; }
    void setLayer(const CALayer::Ptr& layer);

    CGSize size() const { return _size; }
    CGFloat scale() const { return _scale; }
    // A new target of the size and scale; the next frame redraws everything.
    void setSize(CGSize size, CGFloat scale);
    size_t pixelWidth() const;
    size_t pixelHeight() const;
    // The target (ARGB32, premultiplied): read its pixels, draw it into a window, write it out.
    CGContextRef context() const { return _target.get(); }
    cairo_surface_t* surface() const;
    bool writeToPNG(const std::string& path) const;
    // The premultiplied pixel at (x, y) of the target, 0 outside it.
    uint32_t pixelAt(size_t x, size_t y) const;

    // Adds a rectangle (points) to the damage of the next frame.
    void addUpdateRect(CGRect rect);
    // True when the tree changed (or damage was added) since the last frame began its walk.
    bool needsRender() const { return _needsRender; }
    // Called on the first change after a frame, so a host can schedule the next one. Not from render().
    void setNeedsRenderHandler(std::function<void()> handler) { _needsRenderHandler = std::move(handler); }

    // One frame: lays the tree out (layoutIfNeeded), displays the layers that need it and recomposes the
    // damaged part of the target.
    void render();
    // The same, recomposing the whole target.
    void renderFull();

    struct Stats {
        size_t pixelsRecomposed = 0;  // target pixels cleared and drawn again
        size_t damageRects = 0;
        size_t layersDisplayed = 0;   // backing stores drawn (drawInContext runs)
        size_t layersComposited = 0;  // layers drawn into the target
        size_t layersVisited = 0;     // layers the damage walk looked at
    };
    // Of the last frame.
    const Stats& stats() const { return _stats; }
    // The damaged rectangles of the last frame, in device pixels.
    const std::vector<CGRect>& lastDamage() const { return _lastDamage; }

    // For layers: the tree changed; the pixels of a device rectangle of the target, copied.
    void layerTreeDidChange();
    std::shared_ptr<cairo_surface_t> copyPixels(CGRect deviceRect) const;

    CARenderer();
    ~CARenderer() override;

private:
    void frame(bool full);
    void syncDrawnOnTarget();
    CALayer::Ptr _layer;
    std::shared_ptr<CGContext> _target;
    CGSize _size{};
    CGFloat _scale = 1;
    bool _needsRender = true;
    bool _needsFull = true;
    bool _rendering = false;
    std::vector<CGRect> _extraDamage;  // device pixels
    std::function<void()> _needsRenderHandler;
    Stats _stats;
    std::vector<CGRect> _lastDamage;
    // Layers drawn straight onto the target in the last frame (their stores take the pixels later).
    std::vector<std::weak_ptr<CALayer>> _drawnOnTarget;
};
