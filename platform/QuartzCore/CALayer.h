#pragma once
// The layer tree that everything on screen is drawn from.
//
// Geometry follows the platform: a layer's frame is derived from its bounds, position, anchor point and
// transform; sublayers are drawn in order (stably sorted by zPosition), later ones on top, inside the
// superlayer's bounds coordinates.
//
// Model and presentation: the properties are the model; animations (addAnimation, and the implicit
// actions of property changes) change only what the layer presents. presentationLayer() is a copy of
// the model with the animations applied at the current media time; the renderer draws those values.
//
// Drawing: a layer that draws content of its own (drawInContext overridden, a delegate that draws, or a
// layer kind such as CAShapeLayer) draws it once into a backing store, a bitmap of its bounds at the
// renderer's scale, which is kept until setNeedsDisplay (or a resize with needsDisplayOnBoundsChange).
// Everything else (background, border, corners, shadow, contents image, sublayers) is composed by the
// renderer (CARenderer) from the tree on every frame, but only inside the damaged part of the screen.
//
// Transforms: affine ones are exact; a 3-D transform with perspective (m34) is drawn by the affine map
// that best fits the layer's four projected corners, so flips and perspective cards look right while each
// layer stays one flat picture (see QuartzCore/CACompositor.h).
//
// Damage: every change reports itself through didChange, which marks the layer and flags the path to
// its root; the renderer walks only flagged paths, so a frame after a change deep in the tree costs the
// depth of the change, not the size of the tree. Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CoreGraphics/CGColor.h"
#include "CoreGraphics/CGContext.h"
#include "CoreGraphics/CGPath.h"
#include "Foundation/NSObject.h"
#include "QuartzCore/CATransform3D.h"
#include "QuartzCore/CAValue.h"

#include "CoreGraphics/Forward.h"
#include "QuartzCore/Forward.h"

struct CALayerAccess;
struct CALayerAnimations;
struct CALayerRenderState;

// What a layer asks of its delegate (a view, for the layer that backs it). Optional: defaults do nothing.
class CALayerDelegate {
public:
    virtual ~CALayerDelegate() = default;
    // Replaces the layer's own drawing when it returns true.
    virtual bool displayLayer(CALayer&) { return false; }
    virtual void drawLayerInContext(CALayer&, CGContextRef) {}
    virtual void layoutSublayersOfLayer(CALayer&) {}
    // The implicit animation for a change of the property key; null for none. Views answer none outside
    // their animation blocks, as the platform's views do. Asked before the new value is stored, so the
    // layer (and its presentation) still hold the old value; the animation returned is added under the key.
    virtual std::shared_ptr<CAAnimation> actionForLayer(CALayer&, const std::string& /*key*/) { return nullptr; }
    // False when the delegate has no opinion on actions, so the layer's own defaults apply.
    virtual bool providesActions() const { return false; }
};

// Corners for maskedCorners (the platform's values).
enum CACornerMask : unsigned {
    kCALayerMinXMinYCorner = 1 << 0,
    kCALayerMaxXMinYCorner = 1 << 1,
    kCALayerMinXMaxYCorner = 1 << 2,
    kCALayerMaxXMaxYCorner = 1 << 3,
};

inline constexpr const char* kCAGravityCenter = "center";
inline constexpr const char* kCAGravityTop = "top";
inline constexpr const char* kCAGravityBottom = "bottom";
inline constexpr const char* kCAGravityLeft = "left";
inline constexpr const char* kCAGravityRight = "right";
inline constexpr const char* kCAGravityTopLeft = "topLeft";
inline constexpr const char* kCAGravityTopRight = "topRight";
inline constexpr const char* kCAGravityBottomLeft = "bottomLeft";
inline constexpr const char* kCAGravityBottomRight = "bottomRight";
inline constexpr const char* kCAGravityResize = "resize";
inline constexpr const char* kCAGravityResizeAspect = "resizeAspect";
inline constexpr const char* kCAGravityResizeAspectFill = "resizeAspectFill";

class CALayer : public NSObject {
public:
    using Ptr = std::shared_ptr<CALayer>;

    static Ptr layer() { return NSNew<CALayer>(); }
    CALayer();
    ~CALayer() override;
    // Copies the properties of another layer (not its sublayers, superlayer, mask, animations or backing
    // store). Presentation copies are made with it; kinds override it and call the base.
    virtual void initWithLayer(const CALayer& layer);

    // Geometry.
    CGRect bounds() const { return _bounds; }
    void setBounds(CGRect bounds);
    CGPoint position() const { return _position; }
    void setPosition(CGPoint position);
    CGPoint anchorPoint() const { return _anchorPoint; }
    void setAnchorPoint(CGPoint anchorPoint);
    CGFloat zPosition() const { return _zPosition; }
    void setZPosition(CGFloat z);
    const CATransform3D& transform() const { return _transform; }
    void setTransform(const CATransform3D& transform);
    CGAffineTransform affineTransform() const { return CATransform3DGetAffineTransform(_transform); }
    void setAffineTransform(const CGAffineTransform& t) { setTransform(CATransform3DMakeAffineTransform(t)); }
    const CATransform3D& sublayerTransform() const { return _sublayerTransform; }
    void setSublayerTransform(const CATransform3D& transform);
    // The bounding box of the transformed bounds in the superlayer. Setting it sets position and size.
    CGRect frame() const;
    void setFrame(CGRect frame);

    // Hierarchy.
    const std::vector<Ptr>& sublayers() const { return _sublayers; }
    void setSublayers(std::vector<Ptr> sublayers);
    Ptr superlayer() const { return _superlayer.lock(); }
    void addSublayer(const Ptr& layer);
    void insertSublayer(const Ptr& layer, size_t index);
    void insertSublayerBelow(const Ptr& layer, const Ptr& sibling);
    void insertSublayerAbove(const Ptr& layer, const Ptr& sibling);
    void replaceSublayer(const Ptr& old, const Ptr& replacement);
    void removeFromSuperlayer();

    // Appearance.
    const std::optional<CGColor>& backgroundColor() const { return _backgroundColor; }
    void setBackgroundColor(std::optional<CGColor> color);
    CGFloat cornerRadius() const { return _cornerRadius; }
    void setCornerRadius(CGFloat radius);
    unsigned maskedCorners() const { return _maskedCorners; }
    void setMaskedCorners(unsigned corners);
    // Clips the contents and sublayers (not the shadow) to the bounds, rounded by the corner radius.
    bool masksToBounds() const { return _masksToBounds; }
    void setMasksToBounds(bool masks);
    // The border lies inside the bounds, on top of the sublayers.
    CGFloat borderWidth() const { return _borderWidth; }
    void setBorderWidth(CGFloat width);
    const CGColor& borderColor() const { return _borderColor; }
    void setBorderColor(const CGColor& color);
    // Rasterization: kept as set; the renderer composes from kept backing stores either way, so the
    // picture is the same.
    bool shouldRasterize() const { return _shouldRasterize; }
    void setShouldRasterize(bool rasterize) { _shouldRasterize = rasterize; }
    CGFloat rasterizationScale() const { return _rasterizationScale; }
    void setRasterizationScale(CGFloat scale) { _rasterizationScale = scale; }
    // Below 1 the layer and its sublayers are composed as one group, then faded.
    float opacity() const { return _opacity; }
    void setOpacity(float opacity);
    bool isHidden() const { return _hidden; }
    void setHidden(bool hidden);
    // A layer that is not double-sided is not drawn when its transform shows its back.
    bool isDoubleSided() const { return _doubleSided; }
    void setDoubleSided(bool doubleSided);

    // The shadow falls from shadowPath, or from the layer's own shape (background, contents, its own
    // drawing and border, not its sublayers), blurred by shadowRadius and moved by shadowOffset (y down,
    // as UIKit: a positive height moves it down), in shadowColor at shadowOpacity.
    const CGColor& shadowColor() const { return _shadowColor; }
    void setShadowColor(const CGColor& color);
    float shadowOpacity() const { return _shadowOpacity; }
    void setShadowOpacity(float opacity);
    CGSize shadowOffset() const { return _shadowOffset; }
    void setShadowOffset(CGSize offset);
    CGFloat shadowRadius() const { return _shadowRadius; }
    void setShadowRadius(CGFloat radius);
    const std::optional<CGPath>& shadowPath() const { return _shadowPath; }
    void setShadowPath(std::optional<CGPath> path);

    // The mask's alpha (it and its sublayers, placed in this layer's bounds coordinates) masks the layer
    // and its sublayers. A mask layer belongs to one layer and has no superlayer.
    Ptr mask() const { return _mask; }
    void setMask(const Ptr& mask);

    // Contents: an image drawn into the bounds by the gravity (and contentsRect, the unit part of the
    // image shown, and contentsCenter, the stretchable middle of a nine-part image), below the layer's
    // own drawing.
    const std::shared_ptr<const CGImage>& contents() const { return _contents; }
    void setContents(std::shared_ptr<const CGImage> image);
    const std::string& contentsGravity() const { return _contentsGravity; }
    void setContentsGravity(const std::string& gravity);
    // Pixels per point of the contents image and of the backing store. The renderer draws stores at
    // least at its own scale, so this matters only above it.
    CGFloat contentsScale() const { return _contentsScale; }
    void setContentsScale(CGFloat scale);
    CGRect contentsRect() const { return _contentsRect; }
    void setContentsRect(CGRect rect);
    CGRect contentsCenter() const { return _contentsCenter; }
    void setContentsCenter(CGRect rect);

    const std::string& name() const { return _name; }
    void setName(const std::string& name) { _name = name; }
    std::weak_ptr<CALayerDelegate> delegate() const { return _delegate; }
    void setDelegate(std::weak_ptr<CALayerDelegate> delegate) { _delegate = std::move(delegate); }
    bool needsDisplayOnBoundsChange() const { return _needsDisplayOnBoundsChange; }
    void setNeedsDisplayOnBoundsChange(bool value) { _needsDisplayOnBoundsChange = value; }

    // Key-value access to the animatable properties, for animations and actions. Key paths: bounds,
    // bounds.origin, bounds.size, bounds.size.width, bounds.size.height, position, position.x,
    // position.y, anchorPoint, zPosition, transform with .scale, .scale.x/y/z, .rotation (= .rotation.z),
    // .rotation.x/y/z, .translation, .translation.x/y/z (also for sublayerTransform), opacity, hidden,
    // backgroundColor (nil reads as clear), cornerRadius, borderWidth, borderColor, shadowColor,
    // shadowOpacity, shadowOffset, shadowRadius, shadowPath, contents, contentsRect, contentsCenter,
    // contentsScale; kinds add theirs. An unknown key reads nil; setting it (or a value of the wrong
    // kind) changes nothing and answers false. Setting goes through the setter, actions included.
    virtual CAValue valueForKeyPath(const std::string& keyPath) const;
    virtual bool setValue(const CAValue& value, const std::string& keyPath);

    // Actions: the animation run when a property changes. Asked, in order: the delegate when it
    // providesActions (its answer is final), then actions() (a null entry means none), then
    // defaultActionForKey. No action runs inside CATransaction::setDisableActions(true).
    const std::map<std::string, std::shared_ptr<CAAnimation>>& actions() const { return _actions; }
    void setActions(std::map<std::string, std::shared_ptr<CAAnimation>> actions) { _actions = std::move(actions); }
    virtual std::shared_ptr<CAAnimation> actionForKey(const std::string& key);
    // For an animatable key of a layer already on a renderer's screen: a basic animation from the
    // presented value, of the transaction's duration and timing function. Layers that have not been
    // rendered yet change at once, so building a screen starts no animations.
    std::shared_ptr<CAAnimation> defaultActionForKey(const std::string& key);
    virtual bool isAnimatableKey(const std::string& key) const;

    // Animations. addAnimation adds a copy (a beginTime of 0 becomes the current media time), replacing
    // one under the same key; an empty key adds it unnamed. Transitions always go under "transition".
    void addAnimation(const std::shared_ptr<CAAnimation>& animation, const std::string& key = "");
    // The copy that runs, or null.
    std::shared_ptr<CAAnimation> animationForKey(const std::string& key) const;
    // Keys of the named animations, in the order they were added.
    std::vector<std::string> animationKeys() const;
    void removeAnimationForKey(const std::string& key);
    void removeAllAnimations();
    // A copy of the model with the animations applied at CACurrentMediaTime(), without sublayers.
    Ptr presentationLayer() const;
    // For a presentation copy the layer it was made from; the layer itself otherwise.
    Ptr modelLayer() const;

    // Display: the layer's own content is drawn once into its backing store and kept until marked again.
    // The renderer displays what needs it during its next frame; displayIfNeeded does so now.
    void setNeedsDisplay();
    void setNeedsDisplayInRect(CGRect rect);
    bool needsDisplay() const { return _needsDisplay; }
    void displayIfNeeded();
    // Fills the backing store: the delegate's displayLayer when it answers true, else drawInContext on
    // a cleared store of contentRect() at the display scale (the renderer's, at least contentsScale).
    virtual void display();
    // The layer's own drawing, in its bounds coordinates (y down); the default asks the delegate.
    virtual void drawInContext(CGContextRef context);
    // True when the layer keeps a backing store: its drawing went beyond the base drawInContext with no
    // delegate (an override, or a delegate's), or it is a kind that draws.
    virtual bool drawsContent() const;

    // Layout: deferred and merged; layoutIfNeeded lays out from this layer down, only where needed.
    void setNeedsLayout();
    bool needsLayout() const { return _needsLayout; }
    void layoutIfNeeded();
    virtual void layoutSublayers();

    // Hit testing: point in the superlayer's coordinates; the deepest visible layer containing it. A
    // subtree none of whose layers' bounds holds the point is passed over without a visit (each layer keeps
    // the box its subtree covers, made again after a change of geometry or of sublayers below it), so an
    // override of containsPoint answers YES only inside the bounds.
    Ptr hitTest(CGPoint point);
    // Point in the layer's own coordinates.
    virtual bool containsPoint(CGPoint point) const;

    // Conversions between layers of one tree (through transforms).
    CGPoint convertPointToLayer(CGPoint point, const CALayer* layer) const;
    CGPoint convertPointFromLayer(CGPoint point, const CALayer* layer) const;
    CGRect convertRectToLayer(CGRect rect, const CALayer* layer) const;
    CGRect convertRectFromLayer(CGRect rect, const CALayer* layer) const;
    // The transform from this layer's coordinates to its superlayer's.
    CATransform3D transformToSuperlayer() const;
    // A point of the superlayer's coordinates in this layer's, without inverting a matrix when the
    // layer is not transformed. Inline: hit tests convert at every layer they pass.
    CGPoint convertPointFromSuperlayer(CGPoint point) const;
    CGPoint convertPointFromSuperlayer(CGPoint point, const CALayer* superlayer) const {
        if (!_transformIsIdentity || (superlayer && !superlayer->_sublayerTransformIsIdentity))
            return transformedFromSuperlayer(point);
        return {point.x - _position.x + _anchorPoint.x * _bounds.size.width + _bounds.origin.x,
                point.y - _position.y + _anchorPoint.y * _bounds.size.height + _bounds.origin.y};
    }

    // Draws the layer and its sublayers into a context at the context's current transform and clip, the
    // layer's bounds origin at the context's origin (its own position and transform are not applied),
    // with the presented values, by the renderer's composition (the context's alpha, blend mode and
    // shadow do not apply). Kept backing stores are used where their scale matches the context's; other
    // drawing goes straight into the context. Running transitions are drawn in their end state.
    void renderInContext(CGContextRef context);

protected:
    // What a property change affects: Geometry, Appearance and Hierarchy redraw the layer and its
    // sublayers where they were and where they are now; Content only the layer's own drawing.
    enum class Change { Geometry, Appearance, Content, Hierarchy };
    // Called after every change of a property; marks the damage for the renderer and refreshes the
    // presentation of an animated layer. Overrides must call the base.
    virtual void didChange(Change change);
    // For the setters of kinds: runs the key's action around the change (asked before assign, added
    // after), then didChange. Content changes also mark the layer as needing display.
    void changeProperty(const char* key, Change change, const std::function<void()>& assign);
    // The values to draw from: the presentation copy while animations apply, else the layer itself.
    const CALayer& renderValues() const;
    template <class T> const T& presented() const { return static_cast<const T&>(renderValues()); }
    // A new layer of the same kind, for presentation copies; kinds override it.
    virtual Ptr makeLayerOfSameKind() const;
    // What the backing store covers, in the layer's coordinates: the presented bounds; shape layers
    // grow it to what their path draws. A store drawn for another rectangle is stretched over this one.
    virtual CGRect contentRect() const;
    // Whether an animated key redraws the backing store (path, strokeEnd, colors ...).
    virtual bool isContentKey(const std::string& key) const;

private:
    friend struct CALayerAccess;

    // What a hit test reads of every layer it passes sits together, ahead of the two matrices: a walk
    // over a thousand layers otherwise waits on five cache lines a layer.
    CGRect _bounds{};
    CGPoint _position{};
    CGPoint _anchorPoint{0.5, 0.5};
    bool _transformIsIdentity = true;
    bool _sublayerTransformIsIdentity = true;
    bool _masksToBounds = false;
    bool _hidden = false;
    bool _hitBoxValid = false;
    float _opacity = 1;
    // What the bounds of this layer and of every layer below it cover, in this layer's coordinates (min x,
    // min y, max x, max y; infinite where a transform does not map it onto a box). Valid only while
    // _hitBoxValid; an invalid box has invalid ancestors.
    CGFloat _hitBox[4] = {};
    std::vector<Ptr> _sublayers;
    CGFloat _zPosition = 0;
    CATransform3D _transform{};
    CATransform3D _sublayerTransform{};
    std::weak_ptr<CALayer> _superlayer;
    CALayer* _superlayerPointer = nullptr;  // _superlayer's object, read only while _superlayer holds
    // For walks up the tree (every layout mark climbs one): no reference taken; a live weak reference
    // means a live layer on the thread that owns the tree.
    CALayer* superlayerIfAlive() const { return _superlayer.expired() ? nullptr : _superlayerPointer; }
    std::optional<CGColor> _backgroundColor;
    CGFloat _cornerRadius = 0;
    unsigned _maskedCorners = 15;
    CGFloat _borderWidth = 0;
    CGColor _borderColor = CGColor::rgb(0, 0, 0, 1);
    bool _shouldRasterize = false;
    CGFloat _rasterizationScale = 1;
    bool _doubleSided = true;
    CGColor _shadowColor = CGColor::rgb(0, 0, 0, 1);
    float _shadowOpacity = 0;
    CGSize _shadowOffset{0, -3};
    CGFloat _shadowRadius = 3;
    std::optional<CGPath> _shadowPath;
    Ptr _mask;
    std::weak_ptr<CALayer> _maskOwner;
    std::shared_ptr<const CGImage> _contents;
    std::string _contentsGravity = kCAGravityResize;
    CGFloat _contentsScale = 1;
    CGRect _contentsRect{0, 0, 1, 1};
    CGRect _contentsCenter{0, 0, 1, 1};
    std::string _name;
    std::weak_ptr<CALayerDelegate> _delegate;
    std::map<std::string, std::shared_ptr<CAAnimation>> _actions;
    bool _needsDisplayOnBoundsChange = false;
    bool _needsDisplay = false;
    bool _needsLayout = false;
    bool _descendantNeedsLayout = false;
    bool _isPresentation = false;
    bool _drewNothing = false;  // set by the base drawInContext when nobody drew
    // Damage bookkeeping (CARenderer): what changed here, and whether anything below changed.
    uint8_t _dirty = 0;
    bool _descendantDirty = false;
    std::weak_ptr<CALayer> _model;  // for presentation copies
    std::unique_ptr<CALayerAnimations> _animations;
    std::unique_ptr<CALayerRenderState> _render;

    void detachSublayer(const Ptr& layer);
    CALayer* hitTestFrom(CGPoint point, const CALayer* superlayer);
    const CGFloat* hitBox();
    void invalidateHitBox();
    // convertPointFromSuperlayer when this layer or the superlayer's sublayer transform is a matrix.
    CGPoint transformedFromSuperlayer(CGPoint point) const;
    void markDirty(uint8_t bits);
    void markNeedsLayoutUp();
    void refreshPresentation();
    CALayer* damageParent() const;
    void storePlan(CGRect* rect, CGFloat* scale, size_t* width, size_t* height) const;
    void displayOnto(const std::shared_ptr<CGContext>& target, size_t x, size_t y);
};
