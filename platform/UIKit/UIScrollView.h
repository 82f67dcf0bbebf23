#pragma once
// A view whose content is larger than itself and moves under the finger.
//
// The content offset is the bounds origin, as on the platform: scrolling moves the subviews by
// changing bounds, so no layer redraws while the content moves, and every offset change marks the view
// for layout (tables tile their rows in layoutSubviews).
//
// The scroll view owns a pan recognizer (panGestureRecognizer) and, while zooming is possible (a
// maximum zoom scale above the minimum), a pinch recognizer. Dragging follows the finger, past the
// edges at a third of its movement (rubber band) when the axis bounces, else clamped. Releasing:
//   scrollViewWillEndDragging(velocity in points a millisecond, &target) — the target is where the
//   flick comes to rest: the offset plus v · r / (1 − r) (r the decelerationRate a millisecond), clamped
//   to the content, or the next page when paging; the delegate may change it —, then
//   scrollViewDidEndDragging(willDecelerate), and when the offset is to move, WillBeginDecelerating, the
//   timed steps (scrollViewDidScroll each) and DidEndDecelerating. The motion decays exponentially by the
//   rate a millisecond and ends exactly on the target; a flick over an edge runs past it and springs back;
//   one released past an edge springs back. Steps run 60 times a second on the main run loop's clock.
// setContentOffset(animated) and zoomToRect(animated) move over 0.3 s and end with
// DidEndScrollingAnimation (DidEndZooming for a zoom). A touch coming down stops any motion.
//
// Zooming: the delegate's viewForZoomingInScrollView is scaled by its transform to zoomScale (about its
// top-left corner: its frame origin stays at zero) and contentSize follows its scaled size.
//
// Indicators: two thin bars (subviews kept in front, not hit) showing the visible part, shown while the
// content moves and hidden half a second after it stops; flashScrollIndicators shows them.
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "Foundation/NSRunLoop.h"
#include "UIKit/UIPanGestureRecognizer.h"
#include "UIKit/UIPinchGestureRecognizer.h"
#include "UIKit/UIView.h"

#include "UIKit/Forward.h"

// Optional methods: the defaults do nothing (and answer as the platform).
class UIScrollViewDelegate {
public:
    virtual ~UIScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(UIScrollView&) {}
    virtual void scrollViewWillBeginDragging(UIScrollView&) {}
    // velocity in points a millisecond; the target may be changed.
    virtual void scrollViewWillEndDragging(UIScrollView&, CGPoint /*velocity*/, CGPoint* /*targetContentOffset*/) {}
    virtual void scrollViewDidEndDragging(UIScrollView&, bool /*willDecelerate*/) {}
    virtual void scrollViewWillBeginDecelerating(UIScrollView&) {}
    virtual void scrollViewDidEndDecelerating(UIScrollView&) {}
    virtual void scrollViewDidEndScrollingAnimation(UIScrollView&) {}
    virtual UIView::Ptr viewForZoomingInScrollView(UIScrollView&) { return nullptr; }
    virtual void scrollViewWillBeginZooming(UIScrollView&, const UIView::Ptr& /*view*/) {}
    virtual void scrollViewDidZoom(UIScrollView&) {}
    virtual void scrollViewDidEndZooming(UIScrollView&, const UIView::Ptr& /*view*/, CGFloat /*scale*/) {}
    virtual bool scrollViewShouldScrollToTop(UIScrollView&) { return true; }
    virtual void scrollViewDidScrollToTop(UIScrollView&) {}
    virtual void scrollViewDidChangeAdjustedContentInset(UIScrollView&) {}
};

enum UIScrollViewContentInsetAdjustmentBehavior : NSInteger {
    UIScrollViewContentInsetAdjustmentAutomatic,      // top and bottom always; left and right when scrollable
    UIScrollViewContentInsetAdjustmentScrollableAxes,  // the axes that scroll
    UIScrollViewContentInsetAdjustmentNever,
    UIScrollViewContentInsetAdjustmentAlways,
};

enum UIScrollViewIndicatorStyle : NSInteger {
    UIScrollViewIndicatorStyleDefault,
    UIScrollViewIndicatorStyleBlack,
    UIScrollViewIndicatorStyleWhite,
};

using UIScrollViewDecelerationRate = CGFloat;
inline constexpr UIScrollViewDecelerationRate UIScrollViewDecelerationRateNormal = 0.998;
inline constexpr UIScrollViewDecelerationRate UIScrollViewDecelerationRateFast = 0.99;

class UIScrollView : public UIView {
public:
    using Ptr = std::shared_ptr<UIScrollView>;
    static constexpr NSTimeInterval animationDuration = 0.3;

    void initWithFrame(CGRect frame) override;
    ~UIScrollView() override;

    std::weak_ptr<UIScrollViewDelegate> delegate() const { return _delegate; }
    void setDelegate(std::weak_ptr<UIScrollViewDelegate> delegate) { _delegate = std::move(delegate); }

    // Content geometry.
    CGSize contentSize() const { return _contentSize; }
    void setContentSize(CGSize size);
    // Constraints from subviews to the edges place the content, and set the content size where they
    // reach its far edges (as the platform's content layout guide); width and height are the view's own.
    bool constraintsSizeContent() const override { return true; }
    void contentSizeFromConstraints(CGSize size) override;
    CGPoint contentOffset() const { return bounds().origin; }
    void setContentOffset(CGPoint offset);
    // Animated: 0.3 s on the run loop's clock, then DidEndScrollingAnimation; not animated stops motion.
    void setContentOffset(CGPoint offset, bool animated);
    // Observing the content offset (the platform's key-value observing of contentOffset with the old
    // and new values): each observer is called after every change, before scrollViewDidScroll. The key
    // names the observer for removal (an observer removes itself with its own address, also from its
    // destructor); adding under a key already present replaces that observer.
    using ContentOffsetObserver = std::function<void(CGPoint oldOffset, CGPoint newOffset)>;
    void addContentOffsetObserver(const void* key, ContentOffsetObserver observer);
    void removeContentOffsetObserver(const void* key);
    UIEdgeInsets contentInset() const { return _contentInset; }
    void setContentInset(UIEdgeInsets inset);
    // contentInset plus the safe area where the behaviour takes it.
    UIEdgeInsets adjustedContentInset() const;
    UIScrollViewContentInsetAdjustmentBehavior contentInsetAdjustmentBehavior() const { return _adjustment; }
    void setContentInsetAdjustmentBehavior(UIScrollViewContentInsetAdjustmentBehavior behavior);
    virtual void adjustedContentInsetDidChange();
    // The offsets the content rests between (the insets taken into account).
    CGPoint minimumContentOffset() const;
    CGPoint maximumContentOffset() const;

    // Behaviour.
    bool bounces() const { return _bounces; }
    void setBounces(bool value) { _bounces = value; }
    bool alwaysBounceVertical() const { return _alwaysBounceVertical; }
    void setAlwaysBounceVertical(bool value) { _alwaysBounceVertical = value; }
    bool alwaysBounceHorizontal() const { return _alwaysBounceHorizontal; }
    void setAlwaysBounceHorizontal(bool value) { _alwaysBounceHorizontal = value; }
    bool isPagingEnabled() const { return _pagingEnabled; }
    void setPagingEnabled(bool value) { _pagingEnabled = value; }
    bool isScrollEnabled() const { return _scrollEnabled; }
    void setScrollEnabled(bool value);
    // A drag that starts mostly along one axis moves along that axis only.
    bool isDirectionalLockEnabled() const { return _directionalLock; }
    void setDirectionalLockEnabled(bool value) { _directionalLock = value; }
    bool scrollsToTop() const { return _scrollsToTop; }
    void setScrollsToTop(bool value) { _scrollsToTop = value; }
    UIScrollViewDecelerationRate decelerationRate() const { return _decelerationRate; }
    void setDecelerationRate(UIScrollViewDecelerationRate rate);

    bool showsVerticalScrollIndicator() const { return _showsVertical; }
    void setShowsVerticalScrollIndicator(bool value);
    bool showsHorizontalScrollIndicator() const { return _showsHorizontal; }
    void setShowsHorizontalScrollIndicator(bool value);
    UIScrollViewIndicatorStyle indicatorStyle() const { return _indicatorStyle; }
    void setIndicatorStyle(UIScrollViewIndicatorStyle style);
    void flashScrollIndicators();
    // The bars (for tests and restyling); hidden when not showing.
    const UIView::Ptr& verticalScrollIndicator() const { return _verticalIndicator; }
    const UIView::Ptr& horizontalScrollIndicator() const { return _horizontalIndicator; }

    // State.

    bool isTracking() const { return _tracking; }   // a finger is down on the content
    bool isDragging() const { return _dragging; }   // the content follows the finger
    bool isDecelerating() const { return _motion == Motion::Decelerating; }
    bool isZooming() const { return _zooming; }
    bool isZoomBouncing() const { return _motion == Motion::Zooming && _zoomBounce; }

    const UIPanGestureRecognizer::Ptr& panGestureRecognizer() const { return _pan; }
    // nil while zooming is not possible.
    const UIPinchGestureRecognizer::Ptr& pinchGestureRecognizer() const { return _pinch; }

    // Zooming.
    CGFloat minimumZoomScale() const { return _minimumZoomScale; }
    void setMinimumZoomScale(CGFloat scale);
    CGFloat maximumZoomScale() const { return _maximumZoomScale; }
    void setMaximumZoomScale(CGFloat scale);
    CGFloat zoomScale() const { return _zoomScale; }
    // Clamped to the limits; DidZoom when the scale changes.
    void setZoomScale(CGFloat scale);
    void setZoomScale(CGFloat scale, bool animated);
    // Zooms so the rectangle (in the zooming view's coordinates) fills the view, within the limits.
    void zoomToRect(CGRect rect, bool animated);
    bool bouncesZoom() const { return _bouncesZoom; }
    void setBouncesZoom(bool value) { _bouncesZoom = value; }

    // The least movement that shows the rectangle (content coordinates), within the content.
    void scrollRectToVisible(CGRect rect, bool animated);
    // What a tap on the status bar does: asks ShouldScrollToTop, moves to the top animated, then
    // DidScrollToTop. False when the view does not scroll to top (scrollsToTop off, refused, at the top).
    bool scrollToTop();
    // Stops deceleration, bounce and animated scrolling where they are (the end calls are not made).
    void stopScrolling();

    void layoutSubviews() override;
    void didAddSubview(const UIView::Ptr& subview) override;
    void safeAreaInsetsDidChange() override;
    bool gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer) override;

protected:
    // Called after every offset change, before the delegate's scrollViewDidScroll.
    virtual void contentOffsetDidChange() {}
    void boundsSizeDidChange(CGSize oldSize) override;

private:
    friend class UIScrollViewPanGestureRecognizer;
    enum class Motion { None, Decelerating, Animating, Zooming };
    struct AxisMotion {
        CGFloat start = 0, target = 0, velocity = 0;  // velocity in points a second
        bool springing = false;                       // past the edge, springing back to target
        NSTimeInterval springStart = 0;
        CGFloat springFrom = 0, springVelocity = 0;
        bool done = true;
    };

    std::shared_ptr<UIScrollViewDelegate> delegateObject() const { return _delegate.lock(); }
    void handlePan();
    void handlePinch();
    void touchDownOnContent();
    void touchesLifted();
    bool canScrollHorizontally() const;
    bool canScrollVertically() const;
    CGPoint clampedOffset(CGPoint offset) const;
    CGPoint rubberBandedOffset(CGPoint offset) const;
    CGPoint pageTarget(CGPoint velocity) const;
    void startDeceleration(CGPoint target, CGPoint velocityPerSecond, bool overEdge);
    void startAnimation(CGPoint target, CGFloat zoomTarget);
    void scheduleStep();
    void step();
    bool stepAxis(AxisMotion& axis, CGFloat& position, CGFloat min, CGFloat max, NSTimeInterval elapsed);
    void finishMotion();
    void applyZoomScale(CGFloat scale, CGPoint anchorInView);
    UIView::Ptr zoomingView();
    void updatePinchRecognizer();
    void updateIndicators();
    void showIndicators();
    void scheduleIndicatorHide();
    void updateAdjustedInset();

    std::weak_ptr<UIScrollViewDelegate> _delegate;
    std::vector<std::pair<const void*, ContentOffsetObserver>> _offsetObservers;
    CGSize _contentSize{};
    UIEdgeInsets _contentInset{};
    UIEdgeInsets _lastAdjustedInset{};
    UIScrollViewContentInsetAdjustmentBehavior _adjustment = UIScrollViewContentInsetAdjustmentAutomatic;
    bool _bounces = true;
    bool _alwaysBounceVertical = false;
    bool _alwaysBounceHorizontal = false;
    bool _pagingEnabled = false;
    bool _scrollEnabled = true;
    bool _directionalLock = false;
    bool _scrollsToTop = true;
    bool _showsVertical = true;
    bool _showsHorizontal = true;
    bool _bouncesZoom = true;
    UIScrollViewIndicatorStyle _indicatorStyle = UIScrollViewIndicatorStyleDefault;
    UIScrollViewDecelerationRate _decelerationRate = UIScrollViewDecelerationRateNormal;

    bool _tracking = false;
    bool _dragging = false;
    bool _zooming = false;
    bool _zoomBounce = false;
    bool _scrollingToTop = false;
    CGPoint _dragStartOffset{};
    bool _applyingDrag = false;  // the drag itself is moving the offset
    int _lockedAxis = 0;  // 0 none, 1 horizontal, 2 vertical

    Motion _motion = Motion::None;
    AxisMotion _x, _y;
    NSTimeInterval _motionStart = 0;
    CGFloat _zoomFrom = 1, _zoomTo = 1;
    NSRunLoop::TaskID _stepTask = 0;
    NSRunLoop::TaskID _hideTask = 0;

    CGFloat _minimumZoomScale = 1, _maximumZoomScale = 1, _zoomScale = 1;
    CGFloat _pinchStartScale = 1;
    CGPoint _pinchStartOffset{}, _pinchStartCenter{};

    UIPanGestureRecognizer::Ptr _pan;
    UIPinchGestureRecognizer::Ptr _pinch;
    UIView::Ptr _verticalIndicator, _horizontalIndicator;
};
