/*
 * Moves content by changing the origin of the view's bounds, which is the content offset. Drags,
 * decelerations, animations and zooms all end in setContentOffset(CGPoint), which moves the
 * bounds, places the indicators and tells observers and the delegate. Timed motion is a chain of
 * one-shot run loop blocks: a start method fills _x, _y and _motion, and step computes each
 * position from the time elapsed until finishMotion reports the end. Only one motion exists at a
 * time, so starting one first goes through stopScrolling. Offset limits are derived afresh from
 * content size, bounds and insets at each use.
 */
#include "UIKit/UIScrollView.h"

#include <algorithm>
#include <utility>
#include <cmath>

#include "Foundation/NSClock.h"
#include "UIKit/UITouch.h"

namespace {

// Only the pause between steps. Positions come from the clock, so a late step makes the motion
// coarser, not longer.
constexpr NSTimeInterval kStep = 1.0 / 60;
constexpr CGFloat kSpring = 12;            // the bounce's angular frequency, a second (critically damped)
constexpr CGFloat kRest = 0.5;             // closer than this to the target the motion ends
constexpr CGFloat kPagingRate = 0.99;      // pages settle at the fast rate
constexpr CGFloat kPageFlick = 0.3;        // points a millisecond that turn the page whatever the offset
constexpr CGFloat kIndicatorWidth = 3, kIndicatorInset = 3, kIndicatorMinimum = 7;
constexpr NSTimeInterval kIndicatorLinger = 0.5;

// The platform's rubber band: the finger's distance past the edge d gives a shorter one, nearing dim.
CGFloat rubberBand(CGFloat d, CGFloat dim) {
    // With d = 100 and dim = 500 the divisor is 1.11 and the result about 49.5, so the content
    // follows at roughly half the finger's distance and ever less further out. A view without size
    // gives 0 instead of dividing by zero.
    if (dim <= 0) return 0;
    CGFloat sign = d < 0 ? -1 : 1;
    d = std::fabs(d);
    return sign * (1 - 1 / (d * 0.55 / dim + 1)) * dim;
}

// Two parabolas meeting at the middle: 0.25 gives 0.125, 0.5 gives 0.5 and 0.75 gives 0.875, so
// the motion starts and ends slowly.
CGFloat easeInOut(CGFloat t) { return t < 0.5 ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2) / 2; }

}  // namespace

// The scroll view's pan: a touch coming down stops the content where it is; the last finger lifting
// lets content held past an edge spring back.
class UIScrollViewPanGestureRecognizer : public UIPanGestureRecognizer {
public:
    // Weak because the scroll view owns this recognizer; a strong pointer back would keep both
    // alive for ever.
    std::weak_ptr<UIScrollView> scrollView;
    void touchesBegan(const UITouchSet& touches, UIEvent* event) override {
        if (auto s = scrollView.lock()) s->touchDownOnContent();
        UIPanGestureRecognizer::touchesBegan(touches, event);
    }
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override {
        // Worked out before the base class handles the touches, as that may change which ones are
        // tracked. The call to lifted comes after it, so that a drag ending there can start its
        // own motion first, which touchesLifted then leaves alone.
        bool last = allLifting(touches);
        UIPanGestureRecognizer::touchesEnded(touches, event);
        if (last) lifted();
    }
    void touchesCancelled(const UITouchSet& touches, UIEvent* event) override {
        bool last = allLifting(touches);
        UIPanGestureRecognizer::touchesCancelled(touches, event);
        if (last) lifted();
    }

private:
    bool allLifting(const UITouchSet& touches) const {
        // True when no tracked touch is left out of the set, and so also when nothing is tracked.
        for (auto& t : trackedTouches())
            if (!touches.count(t)) return false;
        return true;
    }
    void lifted() {
        if (auto s = scrollView.lock()) s->touchesLifted();
    }
};

void UIScrollView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    setClipsToBounds(true);
    auto pan = NSNew<UIScrollViewPanGestureRecognizer>();
    pan->scrollView = self<UIScrollView>();
    // The view holds the recognizer and the recognizer holds this block, so the block takes only a
    // weak reference.
    auto weak = NSWeak(this);
    pan->addTarget(nullptr, [weak](UIGestureRecognizer&) {
        if (auto s = weak.lock()) s->handlePan();
    });
    _pan = pan;
    addGestureRecognizer(_pan);

    auto makeIndicator = [] {
        auto bar = UIView::viewWithFrame(CGRectZero);
        bar->setUserInteractionEnabled(false);
        bar->setHidden(true);
        bar->layer()->setCornerRadius(kIndicatorWidth / 2);
        return bar;
    };
    _verticalIndicator = makeIndicator();
    _horizontalIndicator = makeIndicator();
    // Run again with the stored style because the bars exist only from here on; an earlier call
    // could do no more than record it.
    setIndicatorStyle(_indicatorStyle);
    addSubview(_verticalIndicator);
    addSubview(_horizontalIndicator);
}

UIScrollView::~UIScrollView() {
    // The pending blocks hold weak references and would do nothing by now; cancelling them takes
    // them off the run loop at once.
    auto loop = NSRunLoop::mainRunLoop();
    if (_stepTask) loop->cancelScheduledBlock(_stepTask);
    if (_hideTask) loop->cancelScheduledBlock(_hideTask);
}

// --- Content geometry ------------------------------------------------------------------------------

void UIScrollView::contentSizeFromConstraints(CGSize size) {
    // A negative width or height means the constraints say nothing about that axis, which keeps
    // its present size.
    CGSize content = _contentSize;
    if (size.width >= 0) content.width = size.width;
    if (size.height >= 0) content.height = size.height;
    if (!(content == _contentSize)) setContentSize(content);
}

void UIScrollView::setContentSize(CGSize size) {
    if (size == _contentSize) return;
    _contentSize = size;
    // The size decides whether an axis scrolls, and that can decide whether the safe area counts
    // on it, so the insets are worked out before the indicators that depend on them.
    updateAdjustedInset();
    updateIndicators();
}

void UIScrollView::setContentOffset(CGPoint offset) {
    CGRect b = bounds();
    // Read and cleared in one go, before any callback runs. A nested call from an observer or the
    // delegate then counts as set from outside, even while handlePan is applying a drag.
    const bool fromDrag = std::exchange(_applyingDrag, false);
    if (offset == b.origin) return;
    // An offset set while a finger drags (a wheel recentring itself, even from scrollViewDidScroll) is
    // where the drag goes on from.
    if (_dragging && !fromDrag) {
        // Shifts the drag's origin by the same amount: if the offset is moved from 100 to 400 in
        // mid-drag, the origin gains 300 and the next finger movement carries on from 400 instead
        // of jumping back.
        _dragStartOffset.x += offset.x - b.origin.x;
        _dragStartOffset.y += offset.y - b.origin.y;
    }
    setBounds({offset, b.size});
    setNeedsLayout();
    updateIndicators();
    contentOffsetDidChange();
    if (!_offsetObservers.empty()) {
        // The strong reference keeps the view alive whatever an observer releases. The loop runs
        // over a copy, so observers may add or remove entries; one removed during the loop is
        // still called this last time.
        auto keep = self<UIScrollView>();
        for (auto& [key, observer] : std::vector(_offsetObservers)) observer(b.origin, offset);
    }
    if (auto d = delegateObject()) d->scrollViewDidScroll(*this);
}

void UIScrollView::addContentOffsetObserver(const void* key, ContentOffsetObserver observer) {
    // The key identifies the observer: adding again under the same key replaces the block in
    // place, and a null key or empty block is ignored.
    if (!key || !observer) return;
    for (auto& entry : _offsetObservers)
        if (entry.first == key) return void(entry.second = std::move(observer));
    _offsetObservers.emplace_back(key, std::move(observer));
}

void UIScrollView::removeContentOffsetObserver(const void* key) {
    std::erase_if(_offsetObservers, [key](const auto& entry) { return entry.first == key; });
}

void UIScrollView::setContentOffset(CGPoint offset, bool animated) {
    if (!animated) {
        // A running motion has to end first, or its next step would overwrite the offset. Its end
        // is not reported to the delegate.
        stopScrolling();
        setContentOffset(offset);
        return;
    }
    // Passing the current zoom scale makes this a plain scroll. It runs its full duration even
    // when the offset is already there, and the delegate hears of the end either way.
    startAnimation(offset, _zoomScale);
}

void UIScrollView::setContentInset(UIEdgeInsets inset) {
    if (inset == _contentInset) return;
    _contentInset = inset;
    updateAdjustedInset();
}

void UIScrollView::setContentInsetAdjustmentBehavior(UIScrollViewContentInsetAdjustmentBehavior behavior) {
    if (behavior == _adjustment) return;
    _adjustment = behavior;
    updateAdjustedInset();
}

UIEdgeInsets UIScrollView::adjustedContentInset() const {
    UIEdgeInsets inset = _contentInset;
    if (_adjustment == UIScrollViewContentInsetAdjustmentNever) return inset;
    UIEdgeInsets safe = safeAreaInsets();
    CGSize size = bounds().size;
    // Whether an axis scrolls is judged with the view's own inset alone, before the safe area is
    // added, so the answer does not depend on itself.
    bool vertical = _alwaysBounceVertical || _contentSize.height + inset.top + inset.bottom > size.height;
    bool horizontal = _alwaysBounceHorizontal || _contentSize.width + inset.left + inset.right > size.width;
    bool always = _adjustment == UIScrollViewContentInsetAdjustmentAlways;
    // The automatic behaviour takes the safe area vertically whether or not the content scrolls,
    // but horizontally only if it does. Always takes both, and the remaining behaviour takes just
    // the axes that scroll.
    if (always || vertical || _adjustment == UIScrollViewContentInsetAdjustmentAutomatic)
        inset.top += safe.top, inset.bottom += safe.bottom;
    if (always || horizontal) inset.left += safe.left, inset.right += safe.right;
    return inset;
}

void UIScrollView::adjustedContentInsetDidChange() {
    if (auto d = delegateObject()) d->scrollViewDidChangeAdjustedContentInset(*this);
}

void UIScrollView::updateAdjustedInset() {
    UIEdgeInsets now = adjustedContentInset();
    if (now == _lastAdjustedInset) return;
    // Content resting at its top stays at the top of the new insets.
    bool atTop = contentOffset().y == -_lastAdjustedInset.top;
    // Both tests compare with the previous insets, so they have to come before _lastAdjustedInset
    // is replaced. With the top inset going from 0 to 44, an offset of 0 becomes -44, while an
    // offset of 10 stays. During a drag or a timed motion the offset is left alone.
    bool atLeft = contentOffset().x == -_lastAdjustedInset.left;
    _lastAdjustedInset = now;
    if (!_dragging && _motion == Motion::None && (atTop || atLeft))
        setContentOffset({atLeft ? -now.left : contentOffset().x, atTop ? -now.top : contentOffset().y});
    adjustedContentInsetDidChange();
}

void UIScrollView::safeAreaInsetsDidChange() { updateAdjustedInset(); }

void UIScrollView::boundsSizeDidChange(CGSize) {
    updateAdjustedInset();
    updateIndicators();
}

CGPoint UIScrollView::minimumContentOffset() const {
    UIEdgeInsets i = adjustedContentInset();
    return {-i.left, -i.top};
}

CGPoint UIScrollView::maximumContentOffset() const {
    UIEdgeInsets i = adjustedContentInset();
    CGSize size = bounds().size;
    // Never below the minimum, which std::clamp needs for its range. Content 300 high in a view of
    // 700 with a top inset of 44 would give -400; the result is -44, equal to the minimum, so
    // there is nowhere to scroll.
    return {std::max(-i.left, _contentSize.width + i.right - size.width),
            std::max(-i.top, _contentSize.height + i.bottom - size.height)};
}

CGPoint UIScrollView::clampedOffset(CGPoint o) const {
    CGPoint lo = minimumContentOffset(), hi = maximumContentOffset();
    return {std::clamp(o.x, lo.x, hi.x), std::clamp(o.y, lo.y, hi.y)};
}

CGPoint UIScrollView::rubberBandedOffset(CGPoint o) const {
    CGPoint lo = minimumContentOffset(), hi = maximumContentOffset();
    CGSize size = bounds().size;
    // Inside the range the value passes unchanged. Outside it, only the part beyond the edge is
    // shortened, so the content does not jump as it crosses; without bouncing it stops at the
    // edge.
    auto axis = [](CGFloat v, CGFloat lo, CGFloat hi, CGFloat dim, bool bounce) {
        if (v < lo) return bounce ? lo + rubberBand(v - lo, dim) : lo;
        if (v > hi) return bounce ? hi + rubberBand(v - hi, dim) : hi;
        return v;
    };
    return {axis(o.x, lo.x, hi.x, size.width, _bounces), axis(o.y, lo.y, hi.y, size.height, _bounces)};
}

bool UIScrollView::canScrollHorizontally() const {
    // A bouncing axis counts as scrollable even when its content fits, so a drag can still pull it
    // past the edge.
    return _alwaysBounceHorizontal || maximumContentOffset().x > minimumContentOffset().x;
}

bool UIScrollView::canScrollVertically() const {
    return _alwaysBounceVertical || maximumContentOffset().y > minimumContentOffset().y;
}

void UIScrollView::setScrollEnabled(bool value) {
    _scrollEnabled = value;
    _pan->setEnabled(value);
}

void UIScrollView::setDecelerationRate(UIScrollViewDecelerationRate rate) {
    // The upper limit keeps the rate below 1, where r / (1 - r) in handlePan would divide by zero.
    // The multiplier therefore runs from 1 at 0.5 to 9999 at 0.9999.
    _decelerationRate = std::clamp<CGFloat>(rate, 0.5, 0.9999);
}

// --- Dragging ----------------------------------------------------------------------------------------

bool UIScrollView::gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer) {
    if (&recognizer != _pan.get()) return UIView::gestureRecognizerShouldBegin(recognizer);
    if (!_scrollEnabled) return false;
    // A drag along an axis that cannot move is left to the views around (an outer scroll view).
    CGPoint t = _pan->translationInView(self<UIView>());
    // Equal movement on both axes is treated as vertical.
    bool horizontal = std::fabs(t.x) > std::fabs(t.y);
    return horizontal ? canScrollHorizontally() : canScrollVertically();
}

void UIScrollView::touchDownOnContent() {
    _tracking = true;
    // A running zoom animation is left to finish; only scrolling is caught by the finger.
    if (_motion == Motion::Decelerating || _motion == Motion::Animating) stopScrolling();
}

void UIScrollView::touchesLifted() {
    _tracking = false;
    // Covers a touch that caught the content in mid-bounce and never became a drag: nothing else
    // would bring it back from past the edge. A drag, zoom or motion under way settles the offset
    // itself.
    if (_dragging || _zooming || _motion != Motion::None) return;
    CGPoint target = clampedOffset(contentOffset());
    if (!(target == contentOffset())) startDeceleration(target, {0, 0}, true);
}

void UIScrollView::handlePan() {
    auto me = self<UIView>();
    switch (_pan->state()) {
    case UIGestureRecognizerStateBegan: {
        stopScrolling();
        CGPoint t = _pan->translationInView(me);
        _lockedAxis = 0;
        // 1 locks the drag to horizontal, 2 to vertical and 0 leaves it free. This has to read the
        // translation before it is reset below.
        if (_directionalLock) _lockedAxis = std::fabs(t.x) > std::fabs(t.y) ? 1 : 2;
        // Counting starts from zero here, so the distance moved before recognition does not make
        // the content jump.
        _pan->setTranslation({0, 0}, me);
        _dragStartOffset = contentOffset();
        _tracking = true;
        _dragging = true;
        if (auto d = delegateObject()) d->scrollViewWillBeginDragging(*this);
        showIndicators();
        break;
    }
    case UIGestureRecognizerStateChanged: {
        // During a pinch handlePinch sets the offset; applying the pan as well would have the two
        // overwrite each other.
        if (_zooming) break;
        CGPoint t = _pan->translationInView(me);
        if (_lockedAxis == 2 || !canScrollHorizontally()) t.x = 0;
        if (_lockedAxis == 1 || !canScrollVertically()) t.y = 0;
        _applyingDrag = true;
        // Content follows the finger, so the offset moves the opposite way: a finger 30 points
        // down takes 30 off y. The sum uses the offset at the start of the drag and the whole
        // translation, so rubber banding is applied once and does not build up from event to
        // event.
        setContentOffset(rubberBandedOffset({_dragStartOffset.x - t.x, _dragStartOffset.y - t.y}));
        _applyingDrag = false;
        break;
    }
    case UIGestureRecognizerStateEnded:
    case UIGestureRecognizerStateCancelled: {
        if (!_dragging) break;
        CGPoint v{0, 0};
        // A cancelled drag, or one ending during a zoom, keeps zero velocity and so is not thrown
        // onward.
        if (_pan->state() == UIGestureRecognizerStateEnded && !_zooming) {
            CGPoint fingers = _pan->velocityInView(me);
            v = {-fingers.x, -fingers.y};
        }
        if (_lockedAxis == 2 || !canScrollHorizontally()) v.x = 0;
        if (_lockedAxis == 1 || !canScrollVertically()) v.y = 0;
        CGPoint offset = contentOffset(), clamped = clampedOffset(offset);
        bool pastEdge = !(clamped == offset);
        CGPoint vms{v.x / 1000, v.y / 1000};
        CGPoint unclamped = offset;
        CGPoint target;
        if (_pagingEnabled) {
            target = pageTarget(vms);
        } else if (pastEdge) {
            target = clamped;
        } else {
            CGFloat r = _decelerationRate, k = r / (1 - r);
            // Sums a speed that shrinks by the factor r each millisecond. At a rate of 0.998 k is
            // 499, so a release at 1 point a millisecond travels 499 points.
            unclamped = {offset.x + vms.x * k, offset.y + vms.y * k};
            target = clampedOffset(unclamped);
        }
        // Kept to see afterwards whether the delegate chose another target through the pointer.
        CGPoint proposed = target;
        if (auto d = delegateObject()) d->scrollViewWillEndDragging(*this, vms, &target);
        // Cleared before the next delegate call, so an offset set there no longer shifts the
        // origin of a finished drag.
        _dragging = false;
        bool moves = std::fabs(target.x - offset.x) >= kRest || std::fabs(target.y - offset.y) >= kRest;
        if (auto d = delegateObject()) d->scrollViewDidEndDragging(*this, moves);
        // The delegate animated the offset somewhere itself (a wheel springing back): that wins.
        if (_motion == Motion::Animating) {
            scheduleIndicatorHide();
            break;
        }
        if (!moves) {
            // Less than half a point remains on both axes, so the offset is set directly and no
            // deceleration is announced.
            if (!(target == offset)) setContentOffset(target);
            scheduleIndicatorHide();
            break;
        }
        if (auto d = delegateObject()) d->scrollViewWillBeginDecelerating(*this);
        // A flick over an edge runs on toward where it would have stopped, then springs back.
        bool overEdge = pastEdge || (_bounces && !_pagingEnabled && target == proposed && !(unclamped == target));
        // With the offset at 900, the edge at 1000 and 499 points of travel, the aim is 1399
        // rather than 1000. The content then reaches the edge with speed left, which stepAxis
        // turns into the bounce. A target changed by the delegate is used as given.
        startDeceleration(overEdge && !pastEdge ? unclamped : target, v, overEdge);
        break;
    }
    default:
        break;
    }
}

CGPoint UIScrollView::pageTarget(CGPoint vms) const {
    CGSize page = bounds().size;
    CGPoint lo = minimumContentOffset(), hi = maximumContentOffset(), o = contentOffset();
    auto axis = [](CGFloat offset, CGFloat v, CGFloat size, CGFloat lo, CGFloat hi) {
        if (size <= 0) return offset;
        CGFloat position = offset / size;
        // At offset 100 with pages of 320 the position is 0.3125: a forward flick gives page 1, a
        // backward one page 0, and a slow release rounds to 0. The pairing of floor + 1 and ceil -
        // 1 also turns a full page from an exact boundary: position 2 leads to 3 or 1.
        CGFloat index = std::fabs(v) > kPageFlick ? (v > 0 ? std::floor(position) + 1 : std::ceil(position) - 1)
                                                  : std::round(position);
        // Holds the target within the scrollable range, so the last stop may be only part of a
        // page on.
        return std::clamp(index * size, lo, hi);
    };
    return {axis(o.x, vms.x, page.width, lo.x, hi.x), axis(o.y, vms.y, page.height, lo.y, hi.y)};
}

// --- Timed motion ------------------------------------------------------------------------------------

void UIScrollView::startDeceleration(CGPoint target, CGPoint velocity, bool overEdge) {
    stopScrolling();
    CGPoint o = contentOffset();
    CGPoint lo = minimumContentOffset(), hi = maximumContentOffset();
    _motionStart = NSClock::uptime();
    // Each axis is set up by itself: one can spring back while the other decelerates or is already
    // done. The limits matter as well as the distance, because an axis outside them still has to
    // return.
    auto setup = [&](AxisMotion& a, CGFloat pos, CGFloat t, CGFloat v, CGFloat min, CGFloat max) {
        a = AxisMotion{};
        a.start = pos;
        a.target = t;
        a.velocity = v;
        a.done = std::fabs(t - pos) < kRest && pos >= min && pos <= max;
        if (overEdge && (pos < min || pos > max)) {
            // Released past the edge: spring back from here.
            a.springing = true;
            a.springStart = 0;
            a.springFrom = pos;
            // The spring starts from rest, whatever the speed of release, and heads for the
            // nearest edge instead of the target passed in.
            a.springVelocity = 0;
            a.target = std::clamp(pos, min, max);
            a.done = false;
        }
    };
    setup(_x, o.x, target.x, velocity.x, lo.x, hi.x);
    setup(_y, o.y, target.y, velocity.y, lo.y, hi.y);
    _motion = Motion::Decelerating;
    showIndicators();
    scheduleStep();
}

void UIScrollView::startAnimation(CGPoint target, CGFloat zoomTarget) {
    stopScrolling();
    _motionStart = NSClock::uptime();
    _x = AxisMotion{contentOffset().x, target.x};
    _y = AxisMotion{contentOffset().y, target.y};
    _x.done = _y.done = false;
    _zoomFrom = _zoomScale;
    _zoomTo = zoomTarget;
    // The kind of motion decides what finishMotion reports. A zoom to the scale already in force
    // runs as a plain scroll animation and ends as one.
    _motion = zoomTarget == _zoomScale ? Motion::Animating : Motion::Zooming;
    showIndicators();
    scheduleStep();
}

void UIScrollView::scheduleStep() {
    auto weak = NSWeak(this);
    _stepTask = NSRunLoop::mainRunLoop()->scheduleBlockAfterDelay(kStep, [weak] {
        if (auto s = weak.lock()) {
            // The block has fired, so its number is dropped before step runs; a stopScrolling
            // called from a callback then has no spent task to cancel.
            s->_stepTask = 0;
            s->step();
        }
    });
}

// One axis of a deceleration; true when it has come to rest.
bool UIScrollView::stepAxis(AxisMotion& a, CGFloat& position, CGFloat min, CGFloat max, NSTimeInterval elapsed) {
    // A finished axis leaves the position as it is while the other one goes on.
    if (a.done) return true;
    if (a.springing) {
        // Critically damped spring towards the edge from where it started springing.
        CGFloat t = elapsed - a.springStart;
        CGFloat edge = std::clamp(a.target, min, max);
        CGFloat x0 = a.springFrom - edge, v0 = a.springVelocity;
        // The motion of a critically damped spring: x0 is the distance from the edge and v0 the
        // speed at the start, so it returns without swinging to and fro.
        CGFloat x = (x0 + (v0 + kSpring * x0) * t) * std::exp(-kSpring * t);
        position = edge + x;
        // Distance alone is not enough. A flick that has just crossed starts close to the edge and
        // is still moving outward; from the edge itself it is furthest out at 1 / kSpring, about
        // 0.083 seconds.
        if (std::fabs(x) < kRest && t > 1 / kSpring) {
            position = edge;
            a.done = true;
        }
        return a.done;
    }
    CGFloat rate = _pagingEnabled ? kPagingRate : _decelerationRate;
    CGFloat ms = elapsed * 1000;
    CGFloat decay = std::pow(rate, ms);
    // The target is already fixed, so the rate only decides how quickly it is approached. On a
    // page turn of 320 points at 0.99, 300 milliseconds leave about 5 percent, or 16 points.
    position = a.start + (a.target - a.start) * (1 - decay);
    bool past = position < min || position > max;
    if (past && _bounces) {
        // Crossed the edge: spring back with the velocity it had.
        CGFloat edge = position < min ? min : max;
        a.springing = true;
        a.springStart = elapsed;
        a.springFrom = position;
        // The slope of the curve above, in points a second. A throw from 900 towards 1399 at a
        // rate of 0.998 crosses 1000 with 399 points left, at about 800 points a second, so the
        // spring takes over without a visible change of speed.
        a.springVelocity = (a.target - a.start) * -std::log(rate) * decay * 1000;
        a.target = edge;
        return false;
    }
    // The curve only nears its target and never reaches it, so the last half point is closed in
    // one go.
    if (std::fabs(a.target - position) < kRest) {
        position = a.target;
        a.done = true;
    }
    return a.done;
}

void UIScrollView::step() {
    // Both axes share this clock; a spring that begins on the way subtracts its own springStart.
    NSTimeInterval elapsed = NSClock::uptime() - _motionStart;
    if (_motion == Motion::Decelerating) {
        CGPoint lo = minimumContentOffset(), hi = maximumContentOffset();
        CGPoint p = contentOffset();
        bool doneX = stepAxis(_x, p.x, lo.x, hi.x, elapsed);
        bool doneY = stepAxis(_y, p.y, lo.y, hi.y, elapsed);
        setContentOffset(p);
        if (doneX && doneY) return finishMotion();
    } else if (_motion == Motion::Animating || _motion == Motion::Zooming) {
        CGFloat t = std::min<CGFloat>(1, elapsed / animationDuration), e = easeInOut(t);
        // The scale goes first: it changes the content size, and the insets updated with it may
        // move the offset. Setting the offset afterwards gives the interpolated value the last
        // word.
        if (_motion == Motion::Zooming) applyZoomScale(_zoomFrom + (_zoomTo - _zoomFrom) * e, {0, 0});
        setContentOffset({_x.start + (_x.target - _x.start) * e, _y.start + (_y.target - _y.start) * e});
        if (t >= 1) return finishMotion();
    } else {
        // Reached when a callback stopped the motion during the previous step, which still
        // scheduled this one; the chain ends here.
        return;
    }
    scheduleStep();
}

void UIScrollView::finishMotion() {
    Motion ended = _motion;
    // Cleared before the delegate is told, so that it finds the view at rest and may start a new
    // motion from its callback.
    _motion = Motion::None;
    scheduleIndicatorHide();
    auto d = delegateObject();
    if (ended == Motion::Decelerating) {
        if (d) d->scrollViewDidEndDecelerating(*this);
    } else if (ended == Motion::Zooming) {
        _zoomBounce = false;
        _zooming = false;
        if (d) d->scrollViewDidEndZooming(*this, zoomingView(), _zoomScale);
    } else if (ended == Motion::Animating) {
        if (d) d->scrollViewDidEndScrollingAnimation(*this);
        // Read after the callback above: if the delegate stopped or replaced the motion there,
        // stopScrolling has cleared the flag and no arrival at the top is reported.
        if (_scrollingToTop) {
            _scrollingToTop = false;
            if (d) d->scrollViewDidScrollToTop(*this);
        }
    }
}

void UIScrollView::stopScrolling() {
    // Ends a motion where it stands and tells the delegate nothing. The start methods call this
    // too, so _zoomBounce and _scrollingToTop have to be set after a motion is started, not
    // before.
    if (_stepTask) NSRunLoop::mainRunLoop()->cancelScheduledBlock(_stepTask);
    _stepTask = 0;
    _motion = Motion::None;
    _zoomBounce = false;
    _scrollingToTop = false;
}

void UIScrollView::scrollRectToVisible(CGRect rect, bool animated) {
    UIEdgeInsets i = adjustedContentInset();
    CGRect b = bounds();
    CGRect visible{{b.origin.x + i.left, b.origin.y + i.top},
                   {b.size.width - i.left - i.right, b.size.height - i.top - i.bottom}};
    CGPoint o = b.origin;
    auto axis = [](CGFloat& offset, CGFloat vMin, CGFloat vLen, CGFloat rMin, CGFloat rLen) {
        // A rectangle that begins before the visible part, or is longer than it, is lined up at
        // its start; otherwise just enough is added to show its end. With 0 to 500 visible, a
        // rectangle from 600 to 650 moves the offset by 150.
        if (rMin < vMin || rLen > vLen) offset -= vMin - rMin;
        else if (rMin + rLen > vMin + vLen) offset += rMin + rLen - vMin - vLen;
    };
    axis(o.x, visible.origin.x, visible.size.width, rect.origin.x, rect.size.width);
    axis(o.y, visible.origin.y, visible.size.height, rect.origin.y, rect.size.height);
    o = clampedOffset(o);
    // Nothing to move, so a motion under way is not interrupted.
    if (o == b.origin) return;
    setContentOffset(o, animated);
}

bool UIScrollView::scrollToTop() {
    if (!_scrollsToTop) return false;
    auto d = delegateObject();
    if (d && !d->scrollViewShouldScrollToTop(*this)) return false;
    // Keeps the horizontal offset. The result is true only if an animation was started: a view
    // already at its top returns false, as does a refusal by the delegate.
    CGPoint top{contentOffset().x, minimumContentOffset().y};
    if (top == contentOffset()) return false;
    startAnimation(top, _zoomScale);
    _scrollingToTop = true;
    return true;
}

// --- Zooming -----------------------------------------------------------------------------------------

UIView::Ptr UIScrollView::zoomingView() {
    auto d = delegateObject();
    return d ? d->viewForZoomingInScrollView(*this) : nullptr;
}

void UIScrollView::setMinimumZoomScale(CGFloat scale) {
    // Kept above zero because the zoom arithmetic divides by scales held within these limits.
    _minimumZoomScale = std::max<CGFloat>(scale, 1e-3);
    updatePinchRecognizer();
}

void UIScrollView::setMaximumZoomScale(CGFloat scale) {
    _maximumZoomScale = std::max<CGFloat>(scale, 1e-3);
    updatePinchRecognizer();
}

void UIScrollView::updatePinchRecognizer() {
    // The pinch recognizer exists only while there is a range to zoom in. Equal limits remove it,
    // so it does not take part in recognition at all.
    bool possible = _maximumZoomScale > _minimumZoomScale;
    if (possible && !_pinch) {
        _pinch = NSNew<UIPinchGestureRecognizer>();
        auto weak = NSWeak(this);
        _pinch->addTarget(nullptr, [weak](UIGestureRecognizer&) {
            if (auto s = weak.lock()) s->handlePinch();
        });
        addGestureRecognizer(_pinch);
    } else if (!possible && _pinch) {
        removeGestureRecognizer(_pinch);
        _pinch.reset();
    }
}

void UIScrollView::applyZoomScale(CGFloat scale, CGPoint) {
    auto view = zoomingView();
    if (!view || scale <= 0) return;
    bool changed = scale != _zoomScale;
    _zoomScale = scale;
    view->setTransform(CGAffineTransformMakeScale(scale, scale));
    // The bounds ignore the transform, so this is the unscaled size and repeated calls do not
    // multiply the scale.
    CGSize size = view->bounds().size;
    CGSize scaled{size.width * scale, size.height * scale};
    CGPoint anchor = view->layer()->anchorPoint();
    // Places the scaled view's top left corner at the content's origin. With the anchor in the
    // middle and a scaled size of 200 by 400, the centre is (100, 200).
    view->setCenter({anchor.x * scaled.width, anchor.y * scaled.height});
    setContentSize(scaled);
    // Size and position are renewed even for an unchanged scale, but the delegate hears only of
    // real changes. The offset is left to the caller, which sets it afterwards.
    if (changed)
        if (auto d = delegateObject()) d->scrollViewDidZoom(*this);
}

void UIScrollView::setZoomScale(CGFloat scale) { setZoomScale(scale, false); }

void UIScrollView::setZoomScale(CGFloat scale, bool animated) {
    auto view = zoomingView();
    if (!view) return;
    scale = std::clamp(scale, _minimumZoomScale, _maximumZoomScale);
    // Zooms about the middle of what shows.
    CGRect b = bounds();
    CGFloat ratio = scale / _zoomScale;
    CGPoint mid{b.origin.x + b.size.width / 2, b.origin.y + b.size.height / 2};
    // At offset 100 in a view 400 wide the middle is 300. Doubling the scale moves that point to
    // 600, so the offset becomes 400 and the point is in the middle again.
    CGPoint offset{mid.x * ratio - b.size.width / 2, mid.y * ratio - b.size.height / 2};
    if (animated) {
        CGSize size = view->bounds().size;
        CGSize old = _contentSize;
        // clampedOffset reads the content size, so the final size is put in for the calculation.
        // The field is written directly because setContentSize would move insets and indicators;
        // the old size returns at once and the animation changes it step by step.
        _contentSize = {size.width * scale, size.height * scale};
        CGPoint target = clampedOffset(offset);
        _contentSize = old;
        startAnimation(target, scale);
        return;
    }
    stopScrolling();
    applyZoomScale(scale, {0, 0});
    // Clamped only now, when the content has its new size and the limits match it.
    setContentOffset(clampedOffset(offset));
}

void UIScrollView::zoomToRect(CGRect rect, bool animated) {
    auto view = zoomingView();
    if (!view || rect.size.width <= 0 || rect.size.height <= 0) return;
    CGSize bs = bounds().size;
    // The smaller ratio makes the whole rectangle fit: 100 by 100 in a view of 400 by 600 gives 4,
    // not 6. The rectangle is in the zoomed view's unscaled coordinates, hence the multiplication
    // of its middle by the scale below.
    CGFloat scale = std::clamp(std::min(bs.width / rect.size.width, bs.height / rect.size.height), _minimumZoomScale,
                               _maximumZoomScale);
    CGPoint offset{CGRectGetMidX(rect) * scale - bs.width / 2, CGRectGetMidY(rect) * scale - bs.height / 2};
    CGSize old = _contentSize;
    CGSize size = view->bounds().size;
    _contentSize = {size.width * scale, size.height * scale};
    CGPoint target = clampedOffset(offset);
    _contentSize = old;
    if (animated) {
        startAnimation(target, scale);
        return;
    }
    stopScrolling();
    applyZoomScale(scale, {0, 0});
    setContentOffset(target);
}

void UIScrollView::handlePinch() {
    auto view = zoomingView();
    auto me = self<UIView>();
    switch (_pinch->state()) {
    case UIGestureRecognizerStateBegan:
        // Without a view to zoom _zooming stays false, and the later states of this pinch are
        // ignored.
        if (!view) break;
        stopScrolling();
        _zooming = true;
        _pinchStartScale = _zoomScale;
        _pinchStartOffset = contentOffset();
        _pinchStartCenter = _pinch->locationInView(me);
        if (auto d = delegateObject()) d->scrollViewWillBeginZooming(*this, view);
        break;
    case UIGestureRecognizerStateChanged: {
        if (!_zooming || !view) break;
        // Always taken from the scale at the start of the pinch, so the damping below is not
        // applied again to a damped value.
        CGFloat s = _pinchStartScale * _pinch->scale();
        // The power softens the excess: with a maximum of 4, fingers asking for 8 get about 5.03,
        // and with a minimum of 1, a request for 0.5 gives about 0.8.
        if (!_bouncesZoom) s = std::clamp(s, _minimumZoomScale, _maximumZoomScale);
        else if (s > _maximumZoomScale) s = _maximumZoomScale * std::pow(s / _maximumZoomScale, 0.33);
        else if (s < _minimumZoomScale) s = _minimumZoomScale * std::pow(s / _minimumZoomScale, 0.33);
        // The content point that was under the fingers stays under them.
        CGPoint unscaled{_pinchStartCenter.x / _pinchStartScale, _pinchStartCenter.y / _pinchStartScale};
        CGPoint now = _pinch->locationInView(me);
        // Taken before applyZoomScale, which may move the offset through the content size. If the
        // pinch began on content point 300 at scale 1 and is now 200 from the view's edge at scale
        // 2, the offset becomes 300 * 2 - 200 = 400.
        CGPoint inFrame{now.x - contentOffset().x, now.y - contentOffset().y};
        applyZoomScale(s, {0, 0});
        setContentOffset(clampedOffset({unscaled.x * s - inFrame.x, unscaled.y * s - inFrame.y}));
        break;
    }
    case UIGestureRecognizerStateEnded:
    case UIGestureRecognizerStateCancelled: {
        if (!_zooming) break;
        CGFloat clamped = std::clamp(_zoomScale, _minimumZoomScale, _maximumZoomScale);
        if (clamped != _zoomScale && view) {
            setZoomScale(clamped, true);
            // Set after setZoomScale, whose start of the animation clears the flag. _zooming stays
            // true until finishMotion, so the pan keeps off during the return and the end of
            // zooming is reported there.
            _zoomBounce = true;
            break;
        }
        _zooming = false;
        if (auto d = delegateObject()) d->scrollViewDidEndZooming(*this, view, _zoomScale);
        break;
    }
    default:
        break;
    }
}

// --- Indicators --------------------------------------------------------------------------------------

void UIScrollView::setShowsVerticalScrollIndicator(bool value) {
    _showsVertical = value;
    updateIndicators();
}

void UIScrollView::setShowsHorizontalScrollIndicator(bool value) {
    _showsHorizontal = value;
    updateIndicators();
}

void UIScrollView::setIndicatorStyle(UIScrollViewIndicatorStyle style) {
    _indicatorStyle = style;
    auto colour = style == UIScrollViewIndicatorStyleWhite ? UIColor::colorWithWhite(1, 0.5)
                                                           : UIColor::colorWithWhite(0, 0.35);
    if (_verticalIndicator) _verticalIndicator->setBackgroundColor(colour);
    if (_horizontalIndicator) _horizontalIndicator->setBackgroundColor(colour);
}

void UIScrollView::flashScrollIndicators() {
    showIndicators();
    scheduleIndicatorHide();
}

void UIScrollView::showIndicators() {
    // A hide left over from an earlier scroll would otherwise take the bars away in the middle of
    // this one.
    if (_hideTask) NSRunLoop::mainRunLoop()->cancelScheduledBlock(_hideTask);
    _hideTask = 0;
    // Asks for a real range, unlike canScrollVertically: content that only bounces has no position
    // to show. Visibility is set before updateIndicators, which places visible bars only.
    bool vertical = _showsVertical && maximumContentOffset().y > minimumContentOffset().y;
    bool horizontal = _showsHorizontal && maximumContentOffset().x > minimumContentOffset().x;
    _verticalIndicator->setHidden(!vertical);
    _horizontalIndicator->setHidden(!horizontal);
    updateIndicators();
}

void UIScrollView::scheduleIndicatorHide() {
    // Each call starts the wait afresh, so the bars go half a second after the latest one.
    if (_hideTask) NSRunLoop::mainRunLoop()->cancelScheduledBlock(_hideTask);
    auto weak = NSWeak(this);
    _hideTask = NSRunLoop::mainRunLoop()->scheduleBlockAfterDelay(kIndicatorLinger, [weak] {
        auto s = weak.lock();
        if (!s) return;
        s->_hideTask = 0;
        // The bars stay if a drag or motion is under way when the time is up.
        if (s->_dragging || s->_motion != Motion::None) return;
        s->_verticalIndicator->setHidden(true);
        s->_horizontalIndicator->setHidden(true);
    });
}

void UIScrollView::updateIndicators() {
    // The bars do not exist until initWithFrame has made them, and hidden ones are not placed;
    // showIndicators does that when they appear.
    if (!_verticalIndicator || (_verticalIndicator->isHidden() && _horizontalIndicator->isHidden())) return;
    CGRect b = bounds();
    UIEdgeInsets i = adjustedContentInset();
    CGPoint lo = minimumContentOffset(), hi = maximumContentOffset();
    auto bar = [](CGFloat offset, CGFloat lo, CGFloat hi, CGFloat visible, CGFloat content, CGFloat track) {
        // The bar's share of the track is the visible share of the content. With 500 of 2000
        // visible and a track of 494 it is 123.5 long, and halfway through the range it starts at
        // 185.25.
        CGFloat length = content > 0 ? track * std::min<CGFloat>(1, visible / content) : track;
        // Past an edge the bar shortens, as the platform's does.
        if (offset < lo) length -= lo - offset;
        if (offset > hi) length -= offset - hi;
        length = std::max(kIndicatorMinimum, length);
        // Clamped so that past an edge the shortened bar stays against its end of the track. An
        // axis without a range gives 0 and avoids dividing by zero.
        CGFloat progress = hi > lo ? std::clamp((offset - lo) / (hi - lo), CGFloat(0), CGFloat(1)) : 0;
        return std::pair<CGFloat, CGFloat>{progress * (track - length), length};
    };
    if (!_verticalIndicator->isHidden()) {
        CGFloat track = b.size.height - i.top - i.bottom - 2 * kIndicatorInset;
        auto [at, length] = bar(b.origin.y, lo.y, hi.y, b.size.height - i.top - i.bottom, _contentSize.height, track);
        // The bars are subviews and move with the content, so the offset is added to hold them
        // still on screen. That is why each change of offset has to place them again.
        _verticalIndicator->setFrame(CGRectMake(b.origin.x + b.size.width - i.right - kIndicatorInset - kIndicatorWidth,
                                                b.origin.y + i.top + kIndicatorInset + at, kIndicatorWidth, length));
    }
    if (!_horizontalIndicator->isHidden()) {
        // Shorter by one bar's width than its vertical counterpart, leaving the corner free where
        // the two would meet.
        CGFloat track = b.size.width - i.left - i.right - 2 * kIndicatorInset - kIndicatorWidth;
        auto [at, length] = bar(b.origin.x, lo.x, hi.x, b.size.width - i.left - i.right, _contentSize.width, track);
        _horizontalIndicator->setFrame(CGRectMake(b.origin.x + i.left + kIndicatorInset + at,
                                                  b.origin.y + b.size.height - i.bottom - kIndicatorInset - kIndicatorWidth,
                                                  length, kIndicatorWidth));
    }
}

void UIScrollView::layoutSubviews() {
    UIView::layoutSubviews();
    updateIndicators();
}

void UIScrollView::didAddSubview(const UIView::Ptr& subview) {
    UIView::didAddSubview(subview);
    // The bars themselves are skipped, as is anything added before they exist, when there is
    // nothing to bring forward.
    if (subview == _verticalIndicator || subview == _horizontalIndicator || !_verticalIndicator) return;
    // The bars stay in front of the content.
    bringSubviewToFront(_horizontalIndicator);
    bringSubviewToFront(_verticalIndicator);
}
