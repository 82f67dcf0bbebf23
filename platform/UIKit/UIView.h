#pragma once
// Views: rectangles on screen, each backed by a layer and arranged in a tree under a window.
//
// A view is its layer's delegate. Geometry lives in the layer: frame is the layer's frame, center its
// position, transform its affine transform; setting bounds keeps center, setting transform keeps bounds
// and center. The subviews' layers are the layer's sublayers in the same order (other sublayers may sit
// among them).
//
// Hierarchy callbacks, in this order (on the platform's terms):
//   adding v to p:    [old superview o].willRemoveSubview(v), v.willMoveToSuperview(p), v.willMoveToWindow(w)
//                     (and its subtree, when the window changes), the move, v.didMoveToWindow() (subtree),
//                     v.didMoveToSuperview(), p.didAddSubview(v)
//   removing v:       o.willRemoveSubview(v), v.willMoveToSuperview(nil), v.willMoveToWindow(nil), the move,
//                     v.didMoveToWindow(), v.didMoveToSuperview()
// A first responder inside a subtree that leaves its window resigns.
//
// Layout and display are deferred and merged: setNeedsLayout / setNeedsDisplay mark the view, and the
// next update pass (after the current run-loop turn, and always before a window renders) runs each
// marked view's layoutSubviews once, parents before children, then draws what needs drawing.
// layoutIfNeeded forces the pass for a subtree. Autoresizing applies at once when a bounds size changes.
//
// Animations: inside an animation block (animateWithDuration..., or beginAnimations/commitAnimations),
// changes of frame, bounds, center, transform, alpha, backgroundColor (and the other animatable layer
// properties) take their new model values at once and the layer animates its presentation from the old
// values (from what it shows, when the property is animating already) on the run loop's clock; outside
// blocks nothing animates.
//
// The update pass runs safe areas, then layout from the top of every visible window; new safe-area insets mark
// for layout only a view whose layout can read them (it has a safe-area guide or a controller, or overrides
// layoutSubviews).
//
// Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <utility>

#include "CoreGraphics/CGAffineTransform.h"
#include "Foundation/NSObjCRuntime.h"
#include "QuartzCore/CALayer.h"
#include "UIKit/NSLayoutAnchor.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIResponder.h"
#include "UIKit/UITraitCollection.h"

#include "UIKit/Forward.h"

enum UIViewContentMode : NSInteger {
    UIViewContentModeScaleToFill,
    UIViewContentModeScaleAspectFit,
    UIViewContentModeScaleAspectFill,
    UIViewContentModeRedraw,  // redraws (drawRect:) when the bounds change
    UIViewContentModeCenter,
    UIViewContentModeTop,
    UIViewContentModeBottom,
    UIViewContentModeLeft,
    UIViewContentModeRight,
    UIViewContentModeTopLeft,
    UIViewContentModeTopRight,
    UIViewContentModeBottomLeft,
    UIViewContentModeBottomRight,
};

using UIViewAutoresizing = NSUInteger;
enum : NSUInteger {
    UIViewAutoresizingNone = 0,
    UIViewAutoresizingFlexibleLeftMargin = 1 << 0,
    UIViewAutoresizingFlexibleWidth = 1 << 1,
    UIViewAutoresizingFlexibleRightMargin = 1 << 2,
    UIViewAutoresizingFlexibleTopMargin = 1 << 3,
    UIViewAutoresizingFlexibleHeight = 1 << 4,
    UIViewAutoresizingFlexibleBottomMargin = 1 << 5,
};

enum UIViewTintAdjustmentMode : NSInteger {
    UIViewTintAdjustmentModeAutomatic,  // the superview's mode; Normal at the root
    UIViewTintAdjustmentModeNormal,
    UIViewTintAdjustmentModeDimmed,
};

enum UIViewAnimationCurve : NSInteger {
    UIViewAnimationCurveEaseInOut,
    UIViewAnimationCurveEaseIn,
    UIViewAnimationCurveEaseOut,
    UIViewAnimationCurveLinear,
};

// The older transition styles, for setAnimationTransition inside an animation block.
enum UIViewAnimationTransition : NSInteger {
    UIViewAnimationTransitionNone,
    UIViewAnimationTransitionFlipFromLeft,
    UIViewAnimationTransitionFlipFromRight,
    UIViewAnimationTransitionCurlUp,
    UIViewAnimationTransitionCurlDown,
};

// The platform's bit values.
using UIViewAnimationOptions = NSUInteger;
enum : NSUInteger {
    UIViewAnimationOptionLayoutSubviews = 1 << 0,
    UIViewAnimationOptionAllowUserInteraction = 1 << 1,
    UIViewAnimationOptionBeginFromCurrentState = 1 << 2,
    UIViewAnimationOptionRepeat = 1 << 3,
    UIViewAnimationOptionAutoreverse = 1 << 4,
    UIViewAnimationOptionOverrideInheritedDuration = 1 << 5,
    UIViewAnimationOptionOverrideInheritedCurve = 1 << 6,
    UIViewAnimationOptionAllowAnimatedContent = 1 << 7,
    UIViewAnimationOptionShowHideTransitionViews = 1 << 8,
    UIViewAnimationOptionOverrideInheritedOptions = 1 << 9,

    UIViewAnimationOptionCurveEaseInOut = 0 << 16,
    UIViewAnimationOptionCurveEaseIn = 1 << 16,
    UIViewAnimationOptionCurveEaseOut = 2 << 16,
    UIViewAnimationOptionCurveLinear = 3 << 16,

    UIViewAnimationOptionTransitionNone = 0 << 20,
    UIViewAnimationOptionTransitionFlipFromLeft = 1 << 20,
    UIViewAnimationOptionTransitionFlipFromRight = 2 << 20,
    UIViewAnimationOptionTransitionCurlUp = 3 << 20,
    UIViewAnimationOptionTransitionCurlDown = 4 << 20,
    UIViewAnimationOptionTransitionCrossDissolve = 5 << 20,
    UIViewAnimationOptionTransitionFlipFromTop = 6 << 20,
    UIViewAnimationOptionTransitionFlipFromBottom = 7 << 20,
};

// What intrinsicContentSize answers for a dimension the view has no natural length in.
inline constexpr CGFloat UIViewNoIntrinsicMetric = -1;
inline constexpr CGSize UILayoutFittingCompressedSize{0, 0};
inline constexpr CGSize UILayoutFittingExpandedSize{1e4, 1e4};

class UIView : public UIResponder, public CALayerDelegate {
public:
    using Ptr = std::shared_ptr<UIView>;
    using Animations = std::function<void()>;
    using Completion = std::function<void(bool finished)>;

    // The plain initialiser is initWithFrame(CGRectZero). Subclasses override initWithFrame and call
    // the base first; the layer is made there (layerClass).
    void init() { initWithFrame(CGRectZero); }
    virtual void initWithFrame(CGRect frame);
    static Ptr viewWithFrame(CGRect frame);
    UIView();
    ~UIView() override;

    // The layer backing the view, made once by layerClass().
    const CALayer::Ptr& layer() const;
    // The process-wide layer of the base class (the application backs plain views by gradient layers):
    // when set, the base layerClass() answers what it makes; subclasses that choose their own layer
    // class keep theirs. Views made before keep the layer they have. A gradient layer with colours
    // shows its gradient under what the view draws.
    using BaseLayerClassHook = std::function<CALayer::Ptr()>;
    static void setBaseLayerClassHook(BaseLayerClassHook hook);

    // Geometry. Subclasses may override the setters (a control that clamps its size) and call these.
    CGRect frame() const;
    virtual void setFrame(CGRect frame);
    CGRect bounds() const;
    virtual void setBounds(CGRect bounds);
    CGPoint center() const;
    void setCenter(CGPoint center);
    CGAffineTransform transform() const;
    void setTransform(CGAffineTransform transform);

    // Hierarchy.
    const std::vector<Ptr>& subviews() const { return _subviews; }
    Ptr superview() const { return _superview.lock(); }
    // The window at the root of the tree; nil when the view is not in one.
    std::shared_ptr<UIWindow> window() const;
    void addSubview(const Ptr& view);
    void insertSubview(const Ptr& view, NSInteger index);
    void insertSubviewBelow(const Ptr& view, const Ptr& sibling);
    void insertSubviewAbove(const Ptr& view, const Ptr& sibling);
    void removeFromSuperview();
    void bringSubviewToFront(const Ptr& view);
    void sendSubviewToBack(const Ptr& view);
    void exchangeSubviewAtIndex(NSInteger index1, NSInteger index2);
    // True for the view itself too.
    bool isDescendantOfView(const Ptr& view) const;
    // The view itself or the first of its descendants (depth first) with the tag; nil when none.
    Ptr viewWithTag(NSInteger tag);
    NSInteger tag() const { return _tag; }
    void setTag(NSInteger tag) { _tag = tag; }

    // Appearance.
    CGFloat alpha() const;
    void setAlpha(CGFloat alpha);
    bool isHidden() const;
    void setHidden(bool hidden);
    bool clipsToBounds() const;
    void setClipsToBounds(bool clips);
    // nil: no background. Dynamic colours are resolved with the view's trait collection.
    UIColor::Ptr backgroundColor() const { return _backgroundColor; }
    virtual void setBackgroundColor(UIColor::Ptr color);
    bool isOpaque() const { return _opaque; }
    void setOpaque(bool opaque) { _opaque = opaque; }
    UIViewContentMode contentMode() const { return _contentMode; }
    void setContentMode(UIViewContentMode mode);

    // The own tint colour if set, else the superview's, else the system blue; greyed while the
    // effective adjustment mode is dimmed. Changing it calls tintColorDidChange on the view and on
    // every descendant that inherits it.
    UIColor::Ptr tintColor() const;
    void setTintColor(UIColor::Ptr color);
    UIViewTintAdjustmentMode tintAdjustmentMode() const;
    void setTintAdjustmentMode(UIViewTintAdjustmentMode mode);
    virtual void tintColorDidChange() {}

    // Traits: the screen's (scale, phone, the system appearance), with the nearest override of the
    // appearance on the view or an ancestor. A change calls traitCollectionDidChange (with the previous
    // collection) on every view whose traits changed, and re-resolves dynamic background colours.
    // layoutSubviews and drawRect run with the view's traits current (UITraitCollection).
    UITraitCollection::Ptr traitCollection() const;
    UIUserInterfaceStyle overrideUserInterfaceStyle() const { return _overrideUserInterfaceStyle; }
    void setOverrideUserInterfaceStyle(UIUserInterfaceStyle style);
    virtual void traitCollectionDidChange(const UITraitCollection::Ptr& /*previous*/) {}

    // Interaction.
    bool isUserInteractionEnabled() const { return _userInteractionEnabled; }
    void setUserInteractionEnabled(bool enabled) { _userInteractionEnabled = enabled; }
    bool isMultipleTouchEnabled() const { return _multipleTouchEnabled; }
    void setMultipleTouchEnabled(bool enabled) { _multipleTouchEnabled = enabled; }
    bool isExclusiveTouch() const { return _exclusiveTouch; }
    void setExclusiveTouch(bool exclusive) { _exclusiveTouch = exclusive; }

    // Accessibility: tests find views by these.
    const std::string& accessibilityIdentifier() const { return _accessibilityIdentifier; }
    void setAccessibilityIdentifier(const std::string& identifier) { _accessibilityIdentifier = identifier; }
    const std::string& accessibilityLabel() const { return _accessibilityLabel; }
    void setAccessibilityLabel(const std::string& label) { _accessibilityLabel = label; }
    bool isAccessibilityElement() const { return _isAccessibilityElement; }
    void setIsAccessibilityElement(bool value) { _isAccessibilityElement = value; }
    // The text a test finds the view by (a label's text, a button's title); empty for a plain view.
    virtual std::string textForFinding() const { return {}; }

    // Layout.
    void setNeedsLayout();
    void layoutIfNeeded();
    // Called by the update pass (and layoutIfNeeded) once after any number of setNeedsLayout.
    virtual void layoutSubviews() {}
    UIViewAutoresizing autoresizingMask() const { return _autoresizingMask; }
    void setAutoresizingMask(UIViewAutoresizing mask) { _autoresizingMask = mask; }
    bool autoresizesSubviews() const { return _autoresizesSubviews; }
    void setAutoresizesSubviews(bool value) { _autoresizesSubviews = value; }
    // The platform's answer is the current bounds size; views with content answer their natural size.
    virtual CGSize sizeThatFits(CGSize size) const;
    // Sets the bounds size to sizeThatFits(current size), keeping the frame's origin.
    virtual void sizeToFit();
    // UIViewNoIntrinsicMetric in both dimensions unless the view has natural content.
    virtual CGSize intrinsicContentSize() const;
    // Marks the superview for layout, so constraint-free containers can pick up the new size.
    void invalidateIntrinsicContentSize();

    // The part of the bounds covered by the window's unsafe edges (status bar, sensor housing, home
    // indicator), from the screen's settings; zero outside a window. Updated in the update pass, which
    // calls safeAreaInsetsDidChange (and marks the view for layout) when it changes.
    UIEdgeInsets safeAreaInsets() const;
    virtual void safeAreaInsetsDidChange() {}
    CGRect safeAreaFrame() const;  // the bounds inset by safeAreaInsets (the platform's layout guide frame)
    // 8 points on each side unless set; with preservesSuperviewLayoutMargins, at least the superview's
    // margins where the view reaches into them.
    UIEdgeInsets layoutMargins() const;
    void setLayoutMargins(UIEdgeInsets margins);
    bool preservesSuperviewLayoutMargins() const { return _preservesSuperviewLayoutMargins; }
    void setPreservesSuperviewLayoutMargins(bool value) { _preservesSuperviewLayoutMargins = value; }
    virtual void layoutMarginsDidChange() {}

    // Constraint-based layout (NSLayoutConstraint.h). A view that translates its autoresizing mask
    // (YES by default) keeps the frame it is given, and in its layout pass places the views below it
    // that do not; constraints cannot move it. layoutIfNeeded on a constrained view runs that pass.
    bool translatesAutoresizingMaskIntoConstraints() const { return _translatesAutoresizingMask; }
    void setTranslatesAutoresizingMaskIntoConstraints(bool value);
    // The constraints installed on this view (activated ones whose nearest common ancestor it is, and
    // those added here).
    const std::vector<std::shared_ptr<NSLayoutConstraint>>& constraints() const { return _constraints; }
    void addConstraint(const std::shared_ptr<NSLayoutConstraint>& constraint);
    void addConstraints(const std::vector<std::shared_ptr<NSLayoutConstraint>>& constraints);
    void removeConstraint(const std::shared_ptr<NSLayoutConstraint>& constraint);
    void removeConstraints(const std::vector<std::shared_ptr<NSLayoutConstraint>>& constraints);
    // How strongly the view keeps its intrinsic length along an axis (hugging: not larger, 250 by
    // default; compression resistance: not smaller, 750).
    UILayoutPriority contentHuggingPriorityForAxis(UILayoutConstraintAxis axis) const;
    void setContentHuggingPriority(UILayoutPriority priority, UILayoutConstraintAxis axis);
    UILayoutPriority contentCompressionResistancePriorityForAxis(UILayoutConstraintAxis axis) const;
    void setContentCompressionResistancePriority(UILayoutPriority priority, UILayoutConstraintAxis axis);
    // updateConstraints runs in the next layout pass (before solving) of views marked, deepest first;
    // overrides change their constraints there and call the base.
    void setNeedsUpdateConstraints();
    bool needsUpdateConstraints() const { return _needsUpdateConstraints; }
    void updateConstraintsIfNeeded();
    virtual void updateConstraints() {}
    // The smallest (UILayoutFittingCompressedSize) or largest (ExpandedSize) size the constraints of the
    // subtree allow, nearest the target at the fitting priorities (FittingSizeLevel unless given).
    CGSize systemLayoutSizeFittingSize(CGSize targetSize) const;
    CGSize systemLayoutSizeFittingSize(CGSize targetSize, UILayoutPriority horizontalFittingPriority,
                                       UILayoutPriority verticalFittingPriority) const;
    // Scroll views answer true: their subviews' constraints to their edges (not to their width and
    // height) place the content, whose size is given to contentSizeFromConstraints in each layout pass
    // where constraints reach its far edges (-1 for a length no constraint reaches).
    virtual bool constraintsSizeContent() const { return false; }
    virtual void contentSizeFromConstraints(CGSize /*size*/) {}
    // The natural size were the view this wide (a wrapping label's height for a width); fitting asks it
    // when the width is known before the frame is. intrinsicContentSize unless overridden.
    virtual CGSize intrinsicContentSizeForWidth(CGFloat /*width*/) const { return intrinsicContentSize(); }
    // Baselines for the baseline attributes: the bottom edge unless the view has text.
    virtual CGFloat firstBaselineOffsetFromTop() const { return -1; }  // -1: the last baseline
    virtual CGFloat lastBaselineOffsetFromBottom() const { return 0; }

    NSLayoutAnchor leadingAnchor() { return anchor(NSLayoutAttributeLeading); }
    NSLayoutAnchor trailingAnchor() { return anchor(NSLayoutAttributeTrailing); }
    NSLayoutAnchor leftAnchor() { return anchor(NSLayoutAttributeLeft); }
    NSLayoutAnchor rightAnchor() { return anchor(NSLayoutAttributeRight); }
    NSLayoutAnchor topAnchor() { return anchor(NSLayoutAttributeTop); }
    NSLayoutAnchor bottomAnchor() { return anchor(NSLayoutAttributeBottom); }
    NSLayoutAnchor widthAnchor() { return anchor(NSLayoutAttributeWidth); }
    NSLayoutAnchor heightAnchor() { return anchor(NSLayoutAttributeHeight); }
    NSLayoutAnchor centerXAnchor() { return anchor(NSLayoutAttributeCenterX); }
    NSLayoutAnchor centerYAnchor() { return anchor(NSLayoutAttributeCenterY); }
    NSLayoutAnchor firstBaselineAnchor() { return anchor(NSLayoutAttributeFirstBaseline); }
    NSLayoutAnchor lastBaselineAnchor() { return anchor(NSLayoutAttributeLastBaseline); }
    // Follows safeAreaFrame.
    std::shared_ptr<UILayoutGuide> safeAreaLayoutGuide();
    void addLayoutGuide(const std::shared_ptr<UILayoutGuide>& guide);
    void removeLayoutGuide(const std::shared_ptr<UILayoutGuide>& guide);
    const std::vector<std::shared_ptr<UILayoutGuide>>& layoutGuides() const { return _layoutGuides; }

    // Drawing: drawRect draws the view's own content into its layer's backing store; the current
    // context (UIGraphicsGetCurrentContext) is the store, y down, in bounds coordinates. Drawn once
    // and kept until setNeedsDisplay.
    virtual void drawRect(CGRect rect);
    void setNeedsDisplay();
    void setNeedsDisplayInRect(CGRect rect);
    // Draws the view's tree into the current context, scaled into the rectangle (bounds coordinates).
    bool drawViewHierarchyInRect(CGRect rect, bool afterScreenUpdates);
    // A new view (origin zero, the bounds' size) showing a picture of this one's tree as it is now (after
    // a layout pass when asked); nil for an empty view.
    Ptr snapshotViewAfterScreenUpdates(bool afterUpdates);

    // Hit testing. Point in the view's bounds coordinates. Hidden views, views with alpha below 0.01
    // and views with user interaction off answer nil; otherwise, when pointInside, the subviews are asked
    // front to back and the first answer wins, else the view itself. Subviews outside the bounds are
    // reached only when pointInside says so (clipsToBounds plays no part).
    virtual Ptr hitTest(CGPoint point, UIEvent* event);
    virtual bool pointInside(CGPoint point, UIEvent* event) const;

    // Conversions through every transform on the way; nil = the view's window (the root when the
    // view is in no window). Views of different windows convert through screen coordinates.
    CGPoint convertPointToView(CGPoint point, const Ptr& view) const;
    CGPoint convertPointFromView(CGPoint point, const Ptr& view) const;
    CGRect convertRectToView(CGRect rect, const Ptr& view) const;
    CGRect convertRectFromView(CGRect rect, const Ptr& view) const;

    // Gesture recognizers: a recognizer belongs to one view; adding it to another moves it.
    void addGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer);
    void removeGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer);
    const std::vector<std::shared_ptr<UIGestureRecognizer>>& gestureRecognizers() const { return _gestureRecognizers; }
    // Asked before one of the view's (or its subviews') recognizers leaves Possible; false stops it.
    virtual bool gestureRecognizerShouldBegin(UIGestureRecognizer&) { return true; }

    // Motion effects: kept, not applied (there is no tilt sensor).
    void addMotionEffect(const std::shared_ptr<UIMotionEffect>& effect);
    void removeMotionEffect(const std::shared_ptr<UIMotionEffect>& effect);
    const std::vector<std::shared_ptr<UIMotionEffect>>& motionEffects() const { return _motionEffects; }

    // Resigns the first responder when it is this view or inside it; true when none is left inside.
    // force: resigns even a responder that refuses.
    bool endEditing(bool force);

    // Responder chain: the view's controller when it is a controller's view, else the superview.
    UIResponder::Ptr nextResponder() const override;
    // The controller whose view this is; nil for other views.
    std::shared_ptr<UIViewController> viewController() const { return _viewController.lock(); }

    // Hierarchy callbacks (see the top of the file); the defaults do nothing.
    virtual void willMoveToSuperview(const Ptr& /*newSuperview*/) {}
    virtual void didMoveToSuperview() {}
    virtual void willMoveToWindow(const std::shared_ptr<UIWindow>& /*newWindow*/) {}
    virtual void didMoveToWindow() {}
    virtual void didAddSubview(const Ptr& /*subview*/) {}
    virtual void willRemoveSubview(const Ptr& /*subview*/) {}

    // Animations. Durations in seconds. The completion gets finished = NO when the animations were
    // removed or replaced before their end; it runs on the next run-loop turn when nothing animated.
    static void animateWithDuration(NSTimeInterval duration, Animations animations);
    static void animateWithDuration(NSTimeInterval duration, Animations animations, Completion completion);
    static void animateWithDuration(NSTimeInterval duration, NSTimeInterval delay, UIViewAnimationOptions options,
                                    Animations animations, Completion completion);
    // usingSpringWithDamping:initialSpringVelocity: (damping ratio 0...1, velocity in distances a second).
    static void animateWithDuration(NSTimeInterval duration, NSTimeInterval delay, CGFloat dampingRatio,
                                    CGFloat velocity, UIViewAnimationOptions options, Animations animations,
                                    Completion completion);
    // The transition options pick the effect (flip, curl, cross-dissolve) for the view's content change.
    static void transitionWithView(const Ptr& view, NSTimeInterval duration, UIViewAnimationOptions options,
                                   Animations animations, Completion completion);
    // Replaces fromView by toView in fromView's superview (or, with ShowHideTransitionViews, hides one
    // and shows the other) with the transition.
    static void transitionFromView(const Ptr& fromView, const Ptr& toView, NSTimeInterval duration,
                                   UIViewAnimationOptions options, Completion completion);
    static void performWithoutAnimation(const Animations& actions);
    static void setAnimationsEnabled(bool enabled);
    static bool areAnimationsEnabled();
    // The older form: changes between beginAnimations and commitAnimations animate (0.2 s, ease in and
    // out, unless set). The settings below apply to the innermost block, begun either way, and to the
    // changes made after them; the stop handler gets the animation's name and whether it finished.
    static void beginAnimations(const std::string& animationID = {}, void* context = nullptr);
    static void commitAnimations();
    static void setAnimationDuration(NSTimeInterval duration);
    static void setAnimationDelay(NSTimeInterval delay);
    static void setAnimationCurve(UIViewAnimationCurve curve);
    static void setAnimationRepeatCount(float count);
    static void setAnimationRepeatAutoreverses(bool autoreverses);
    // Always in effect here: a property that is animating starts from what its layer shows.
    static void setAnimationBeginsFromCurrentState(bool fromCurrentState);
    // The delegate is held until the animations stop; the handlers stand for its selectors.
    static void setAnimationDelegate(std::shared_ptr<NSObject> delegate);
    static void setAnimationWillStartSelector(std::function<void(const std::string& animationID, void* context)> handler);
    static void setAnimationDidStopSelector(
        std::function<void(const std::string& animationID, bool finished, void* context)> handler);
    // An old-style transition of the view's content, run when the block ends.
    static void setAnimationTransition(UIViewAnimationTransition transition, const Ptr& view, bool cache);
    // The duration of the innermost running animation block; 0 outside blocks.
    static NSTimeInterval inheritedAnimationDuration();

    // CALayerDelegate.
    bool displayLayer(CALayer& layer) override;
    void drawLayerInContext(CALayer& layer, CGContextRef context) override;
    void layoutSublayersOfLayer(CALayer& layer) override;
    std::shared_ptr<CAAnimation> actionForLayer(CALayer& layer, const std::string& key) override;
    bool providesActions() const override { return true; }

protected:
    // Makes the layer of the class that backs views of this class; overrides return a shape, gradient or
    // other layer. Called once, by the first initWithFrame (or the first layer() read).
    virtual CALayer::Ptr layerClass() const;
    // Called when the view's bounds size changed (after autoresizing its subviews).
    virtual void boundsSizeDidChange(CGSize /*oldSize*/) {}
    bool canBecomeFirstResponderNow() const override;

private:
    friend class UIWindow;
    friend class NSLayoutEngine;
    NSLayoutAnchor anchor(NSLayoutAttribute attribute) { return {weak_from_this(), attribute}; }
    // On leaving a superview: the constraints above it that tie this subtree to the rest go.
    void removeConstraintsCrossingFrom(const Ptr& oldSuperview);
    friend class UIScreen;
    friend class UIViewController;
    void moveToSuperview(const Ptr& newSuperview, NSInteger index);
    void placeLayer(const Ptr& view, NSInteger index);
    void notifyWillMoveToWindow(const std::shared_ptr<UIWindow>& window);
    void notifyDidMoveToWindow();
    void resizeSubviewsWithOldSize(CGSize oldSize);
    void autoresizeInSuperviewWithOldSize(CGSize oldSize, CGSize newSize);
    void boundsSizeChanged(CGSize oldSize);
    void tintColorDidChangeInTree(bool colour, bool mode);
    void updateBackgroundColorOfLayer();
    void updateSafeAreaInTree();
    void updateSafeAreaInTree(const UIView* window, UIEdgeInsets windowInsets, CGRect safe, const CATransform3D& toRoot);
    void scheduleUpdate() const;
    UIUserInterfaceStyle effectiveUserInterfaceStyle() const;
    std::pair<UIUserInterfaceStyle, const UIScreen*> styleAndScreen() const;
    // What the view takes from up the tree, in one walk: the tint colour set nearest (null for the
    // system's), the tint adjustment mode and the interface style.
    struct Inherited {
        UIColor::Ptr tint;
        UIViewTintAdjustmentMode mode = UIViewTintAdjustmentModeAutomatic;
        UIUserInterfaceStyle style = UIUserInterfaceStyleUnspecified;
    };
    Inherited inherited() const;
    static const UIScreen& screenOf(const UIView& top);
    static UIColor::Ptr resolvedTint(const UIColor::Ptr& color, UIViewTintAdjustmentMode mode);
    void traitsChangedInTree(UIUserInterfaceStyle previousStyle);
    UITraitCollection::Ptr traitsWithStyle(UIUserInterfaceStyle style) const;

    mutable CALayer::Ptr _layer;
    std::vector<Ptr> _subviews;
    std::weak_ptr<UIView> _superview;
    UIView* _superviewPointer = nullptr;  // _superview's object, read only while _superview holds
    // The superview, for walks up the tree: no reference taken (the tree is the main thread's, and a live
    // weak reference means a live view), where a lock per step was most of a walk's cost.
    UIView* superviewIfAlive() const { return _superview.expired() ? nullptr : _superviewPointer; }
    bool _isWindow = false;  // set by UIWindow: window() is asked on every layout mark, a cast costs more
    NSInteger _tag = 0;
    UIColor::Ptr _backgroundColor;
    UIColor::Ptr _tintColor;
    UIViewTintAdjustmentMode _tintAdjustmentMode = UIViewTintAdjustmentModeAutomatic;
    UIViewContentMode _contentMode = UIViewContentModeScaleToFill;
    bool _opaque = true;
    bool _userInteractionEnabled = true;
    bool _multipleTouchEnabled = false;
    bool _exclusiveTouch = false;
    bool _isAccessibilityElement = false;
    bool _autoresizesSubviews = true;
    bool _preservesSuperviewLayoutMargins = false;
    UIViewAutoresizing _autoresizingMask = UIViewAutoresizingNone;
    UIUserInterfaceStyle _overrideUserInterfaceStyle = UIUserInterfaceStyleUnspecified;
    // Whether drawRect is the base's (found at the first display): such views keep no backing store.
    enum class OwnDrawing { Unknown, Draws, None } _ownDrawing = OwnDrawing::Unknown;
    bool _baseDrawRectRan = false;
    int _animationsBlockingInteraction = 0;  // running block animations without AllowUserInteraction
    std::string _accessibilityIdentifier;
    std::string _accessibilityLabel;
    UIEdgeInsets _layoutMargins{8, 8, 8, 8};
    UIEdgeInsets _lastSafeAreaInsets{};
    std::vector<std::shared_ptr<UIGestureRecognizer>> _gestureRecognizers;
    std::vector<std::shared_ptr<UIMotionEffect>> _motionEffects;
    std::weak_ptr<UIViewController> _viewController;
    bool _translatesAutoresizingMask = true;
    bool _needsUpdateConstraints = false;
    UILayoutPriority _hugging[2] = {UILayoutPriorityDefaultLow, UILayoutPriorityDefaultLow};
    UILayoutPriority _compression[2] = {UILayoutPriorityDefaultHigh, UILayoutPriorityDefaultHigh};
    std::vector<std::shared_ptr<NSLayoutConstraint>> _constraints;
    std::vector<std::shared_ptr<UILayoutGuide>> _layoutGuides;
    std::shared_ptr<UILayoutGuide> _safeAreaGuide;
    std::shared_ptr<NSLayoutEngine> _layoutEngine;  // a root's constraint system, kept between passes
};
