#pragma once
// The layer tree that everything on screen is drawn from.
//
// Geometry follows the platform: a layer's frame is derived from its bounds, position, anchor point and
// transform; sublayers are drawn in order, later ones on top, inside the superlayer's bounds coordinates.
// Layers keep what they drew (their backing store) until they are marked as needing display; the tree's
// renderer composes the backing stores, so a frame in which one layer changed redraws only that layer.
// Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CoreGraphics/CGColor.h"
#include "CoreGraphics/CGContext.h"
#include "CoreGraphics/CGPath.h"
#include "Foundation/NSObject.h"
#include "QuartzCore/CATransform3D.h"

class CALayer;
class CAAnimation;
class CGImage;

// What a layer asks of its delegate (a view, for the layer that backs it). Optional: defaults do nothing.
class CALayerDelegate {
public:
    virtual ~CALayerDelegate() = default;
    // Replaces the layer's own drawing when it returns true.
    virtual bool displayLayer(CALayer&) { return false; }
    virtual void drawLayerInContext(CALayer&, CGContextRef) {}
    virtual void layoutSublayersOfLayer(CALayer&) {}
    // The implicit animation for a change of the property key; null for none. Views answer none outside
    // their animation blocks, as the platform's views do.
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
    bool masksToBounds() const { return _masksToBounds; }
    void setMasksToBounds(bool masks);
    CGFloat borderWidth() const { return _borderWidth; }
    void setBorderWidth(CGFloat width);
    const CGColor& borderColor() const { return _borderColor; }
    void setBorderColor(const CGColor& color);
    float opacity() const { return _opacity; }
    void setOpacity(float opacity);
    bool isHidden() const { return _hidden; }
    void setHidden(bool hidden);
    bool isDoubleSided() const { return _doubleSided; }
    void setDoubleSided(bool doubleSided);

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

    Ptr mask() const { return _mask; }
    void setMask(const Ptr& mask);

    // Contents: an image drawn into the bounds by the gravity, instead of the layer's own drawing.
    const std::shared_ptr<const CGImage>& contents() const { return _contents; }
    void setContents(std::shared_ptr<const CGImage> image);
    const std::string& contentsGravity() const { return _contentsGravity; }
    void setContentsGravity(const std::string& gravity);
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

    // Display: the layer's own content is drawn once into its backing store and kept until marked again.
    void setNeedsDisplay();
    void setNeedsDisplayInRect(CGRect rect);
    bool needsDisplay() const { return _needsDisplay; }
    void displayIfNeeded();
    virtual void display();
    // The layer's own drawing, in its bounds coordinates (y down); the default asks the delegate.
    virtual void drawInContext(CGContextRef context);
    // True when the layer draws content of its own (a subclass or a delegate that draws).
    virtual bool drawsContent() const;

    // Layout.
    void setNeedsLayout();
    bool needsLayout() const { return _needsLayout; }
    void layoutIfNeeded();
    virtual void layoutSublayers();

    // Hit testing: point in the superlayer's coordinates; the deepest visible layer containing it.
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

    // Draws the layer and its sublayers into a context, at the context's current transform.
    void renderInContext(CGContextRef context);

protected:
    // Every property change reports what it affects, so the renderer can redraw and recompose exactly that.
    enum class Change { Geometry, Appearance, Content, Hierarchy };
    virtual void didChange(Change change);

private:
    CGRect _bounds{};
    CGPoint _position{};
    CGPoint _anchorPoint{0.5, 0.5};
    CGFloat _zPosition = 0;
    CATransform3D _transform{};
    CATransform3D _sublayerTransform{};
    std::vector<Ptr> _sublayers;
    std::weak_ptr<CALayer> _superlayer;
    std::optional<CGColor> _backgroundColor;
    CGFloat _cornerRadius = 0;
    unsigned _maskedCorners = 15;
    bool _masksToBounds = false;
    CGFloat _borderWidth = 0;
    CGColor _borderColor = CGColor::rgb(0, 0, 0, 1);
    float _opacity = 1;
    bool _hidden = false;
    bool _doubleSided = true;
    CGColor _shadowColor = CGColor::rgb(0, 0, 0, 1);
    float _shadowOpacity = 0;
    CGSize _shadowOffset{0, -3};
    CGFloat _shadowRadius = 3;
    std::optional<CGPath> _shadowPath;
    Ptr _mask;
    std::shared_ptr<const CGImage> _contents;
    std::string _contentsGravity = kCAGravityResize;
    CGFloat _contentsScale = 1;
    CGRect _contentsRect{0, 0, 1, 1};
    CGRect _contentsCenter{0, 0, 1, 1};
    std::string _name;
    std::weak_ptr<CALayerDelegate> _delegate;
    bool _needsDisplayOnBoundsChange = false;
    bool _needsDisplay = false;
    bool _needsLayout = false;

    void detachSublayer(const Ptr& layer);
};
