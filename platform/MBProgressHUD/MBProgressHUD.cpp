/*
 * Shows a panel over a host view: a full-size background and, above it, a bezel stacking an
 * indicator, two texts and a button. showAnimated and hideAnimated settle when things happen,
 * through timers if asked, and hand over to showUsingAnimation and hideUsingAnimation; a hide ends
 * in done, which resets the panel and tells the completion block and the delegate. The mode
 * selects the indicator in updateIndicators, and setters that affect size request a layout, where
 * layoutContent measures the items and places the bezel. Timer blocks hold the HUD weakly, so a
 * pending one does not keep it alive.
 */
#include "MBProgressHUD/MBProgressHUD.h"

#include <algorithm>
#include <cmath>

#include "Foundation/NSClock.h"
#include "Foundation/NSTimer.h"
#include "UIKit/UIActivityIndicatorView.h"
#include "UIKit/UIBezierPath.h"
#include "UIKit/UIVisualEffectView.h"

namespace {

constexpr CGFloat kPadding = 4;           // between the visible items of the bezel
constexpr NSTimeInterval kAnimationDuration = 0.3;

UIColor::Ptr defaultContentColor() { return UIColor::colorWithWhite(0, 0.7); }

float clampProgress(float progress) {
    if (!(progress > 0)) return 0;  // NaN too
    return std::min(progress, 1.0f);
}

// The size an item takes in the bezel's stack, its width at most maxWidth; a hidden view takes none
// when its visibility is its own.
CGSize itemSize(const UIView::Ptr& view, CGFloat maxWidth, bool ownVisibility) {
    if (!view) return CGSizeZero;
    // A label is measured by its text alone, even when hidden. layoutContent hides empty labels
    // itself, so counting the hidden state here would keep a label hidden after it gets text.
    if (auto label = std::dynamic_pointer_cast<UILabel>(view)) {
        if (label->text().empty()) return CGSizeZero;
        // The height is practically unlimited, so a text of several lines reports all it needs at
        // this width.
        CGSize fit = label->sizeThatFits({maxWidth, 1e7});
        return {std::min(fit.width, maxWidth), fit.height};
    }
    // Asked for the indicator only, whose hidden state layoutContent leaves alone.
    if (ownVisibility && view->isHidden()) return CGSizeZero;
    // A view without a size of its own counts with its current bounds: a plain custom view of 40
    // by 40 takes 40 by 40.
    CGSize size = view->intrinsicContentSize();
    CGSize frame = view->bounds().size;
    if (size.width == UIViewNoIntrinsicMetric) size.width = frame.width;
    if (size.height == UIViewNoIntrinsicMetric) size.height = frame.height;
    return {std::min(std::max<CGFloat>(size.width, 0), maxWidth), std::max<CGFloat>(size.height, 0)};
}

}  // namespace

// MBBackgroundView

void MBBackgroundView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    _color = UIColor::colorWithWhite(0.8, 0.6);
    // Cuts the blur view to the rounded corners the HUD gives its bezel.
    setClipsToBounds(true);
    updateLooks();
}

void MBBackgroundView::setStyle(MBProgressHUDBackgroundStyle style) {
    // An enum can carry any integer through a cast; values outside the two styles are ignored.
    if (style != MBProgressHUDBackgroundStyleSolidColor && style != MBProgressHUDBackgroundStyleBlur) return;
    if (_style == style) return;
    _style = style;
    updateLooks();
}

void MBBackgroundView::setColor(UIColor::Ptr color) {
    _color = std::move(color);
    updateLooks();
}

void MBBackgroundView::setBlurEffectStyle(UIBlurEffectStyle style) {
    if (_blurEffectStyle == style) return;
    _blurEffectStyle = style;
    // Without an effect view the style is only stored, and updateLooks uses it when it creates
    // one.
    if (_effectView) _effectView->setEffect(UIBlurEffect::effectWithStyle(style));
}

// Brings the subviews in line with the style: the effect view exists only while the style is blur,
// and is made on first need. Safe to repeat, as an existing one is reused and just gets the colour
// again.
void MBBackgroundView::updateLooks() {
    if (_style == MBProgressHUDBackgroundStyleBlur) {
        if (!_effectView) {
            _effectView = UIVisualEffectView::viewWithEffect(UIBlurEffect::effectWithStyle(_blurEffectStyle));
            _effectView->setFrame(bounds());
            _effectView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
            _effectView->setUserInteractionEnabled(false);
            // At index 0 the blur lies beneath the items; updateIndicators counts on this when it
            // inserts at index 1.
            insertSubview(_effectView, 0);
        }
        // The colour lies over the blur too, so an opaque colour shows as it is.
        _effectView->contentView()->setBackgroundColor(_color);
    } else if (_effectView) {
        _effectView->removeFromSuperview();
        _effectView.reset();
    }
    UIView::setBackgroundColor(_color);
}

void MBBackgroundView::layoutSubviews() {
    if (_effectView) _effectView->setFrame(bounds());
    // Lets the HUD place the items again when only the bezel is laid out. It is empty for the
    // full-size background and while layoutContent is running.
    if (_layoutObserver) _layoutObserver();
}

// MBRoundProgressView

void MBRoundProgressView::initWithFrame(CGRect frame) {
    // updateIndicators creates this view with CGRectZero and relies on getting this default size.
    // The origin given is kept.
    if (CGRectIsEmpty(frame)) frame = CGRectMake(frame.origin.x, frame.origin.y, 37, 37);
    UIView::initWithFrame(frame);
    setOpaque(false);
    setBackgroundColor(UIColor::clearColor());
    _progressTintColor = UIColor::colorWithWhite(1, 1);
    _backgroundTintColor = UIColor::colorWithWhite(1, 0.1);
}

void MBRoundProgressView::setProgress(float progress) {
    // Clamped before the comparison: NaN equals nothing, so it would otherwise count as a change
    // on every call.
    progress = clampProgress(progress);
    if (progress == _progress) return;
    _progress = progress;
    setNeedsDisplay();
}

void MBRoundProgressView::setProgressTintColor(UIColor::Ptr color) {
    _progressTintColor = std::move(color);
    setNeedsDisplay();
}

void MBRoundProgressView::setBackgroundTintColor(UIColor::Ptr color) {
    _backgroundTintColor = std::move(color);
    setNeedsDisplay();
}

void MBRoundProgressView::setAnnular(bool annular) {
    if (_annular == annular) return;
    _annular = annular;
    setNeedsDisplay();
}

void MBRoundProgressView::drawRect(CGRect) {
    CGRect b = bounds();
    CGPoint centre{CGRectGetMidX(b), CGRectGetMidY(b)};
    // Angle 0 points right, so this starts at the top and runs clockwise. Progress 0.25 ends at
    // angle 0, a quarter turn on.
    const CGFloat start = -M_PI / 2;
    const CGFloat end = start + 2 * M_PI * _progress;
    if (_annular) {
        const CGFloat lineWidth = 2;
        // Half the line lies outside the radius, so the line width is taken off first: bounds of
        // 37 give a radius of 17.5 and an outer edge at 18.5, just inside.
        CGFloat radius = (std::min(b.size.width, b.size.height) - lineWidth) / 2;
        auto track = UIBezierPath::bezierPathWithArcCenter(centre, radius, start, start + 2 * M_PI, true);
        track->setLineWidth(lineWidth);
        if (_backgroundTintColor) _backgroundTintColor->setStroke();
        track->stroke();
        // Skipped at 0, where the square caps could still leave a mark for an arc of no length.
        if (_progress > 0) {
            auto arc = UIBezierPath::bezierPathWithArcCenter(centre, radius, start, end, true);
            arc->setLineWidth(lineWidth);
            arc->setLineCapStyle(kCGLineCapSquare);
            if (_progressTintColor) _progressTintColor->setStroke();
            arc->stroke();
        }
        return;
    }
    const CGFloat lineWidth = 2;
    // Inset by half the line, so the outline's outer edge meets the bounds without being cut.
    CGRect circle = CGRectInset(b, lineWidth / 2, lineWidth / 2);
    auto outline = UIBezierPath::bezierPathWithOvalInRect(circle);
    outline->setLineWidth(lineWidth);
    if (_backgroundTintColor) {
        _backgroundTintColor->setFill();
        outline->fill();
    }
    if (_progressTintColor) _progressTintColor->setStroke();
    outline->stroke();
    if (_progress > 0) {
        auto pie = UIBezierPath::bezierPath();
        pie->moveToPoint(centre);
        // For bounds of 37 the circle is 35 wide and the pie's radius 17.5 - 2 = 15.5. The
        // outline's inner edge is at 16.5, which leaves a ring of 1 point between them.
        pie->addArcWithCenter(centre, circle.size.width / 2 - lineWidth, start, end, true);
        // Closes back to the centre, where the path began, which makes the arc a wedge.
        pie->closePath();
        if (_progressTintColor) _progressTintColor->setFill();
        pie->fill();
    }
}

// MBBarProgressView

void MBBarProgressView::initWithFrame(CGRect frame) {
    // As with the round view, updateIndicators passes an empty frame and depends on this size.
    if (CGRectIsEmpty(frame)) frame = CGRectMake(frame.origin.x, frame.origin.y, 120, 20);
    UIView::initWithFrame(frame);
    setOpaque(false);
    setBackgroundColor(UIColor::clearColor());
    _lineColor = UIColor::whiteColor();
    _progressColor = UIColor::whiteColor();
    _progressRemainingColor = UIColor::clearColor();
}

void MBBarProgressView::setProgress(float progress) {
    progress = clampProgress(progress);
    if (progress == _progress) return;
    _progress = progress;
    setNeedsDisplay();
}

void MBBarProgressView::setLineColor(UIColor::Ptr color) {
    _lineColor = std::move(color);
    setNeedsDisplay();
}

void MBBarProgressView::setProgressRemainingColor(UIColor::Ptr color) {
    _progressRemainingColor = std::move(color);
    setNeedsDisplay();
}

void MBBarProgressView::setProgressColor(UIColor::Ptr color) {
    _progressColor = std::move(color);
    setNeedsDisplay();
}

void MBBarProgressView::drawRect(CGRect) {
    CGRect b = bounds();
    const CGFloat lineWidth = 2;
    CGRect outer = CGRectInset(b, lineWidth / 2, lineWidth / 2);
    auto outline = UIBezierPath::bezierPathWithRoundedRect(outer, outer.size.height / 2);
    outline->setLineWidth(lineWidth);
    if (_progressRemainingColor) {
        _progressRemainingColor->setFill();
        outline->fill();
    }
    if (_lineColor) _lineColor->setStroke();
    outline->stroke();
    if (_progress > 0 && _progressColor) {
        // The outline covers the outer 2 points and 2 more stay free. A bar of 120 by 20 has an
        // inner area of 112 by 12.
        CGRect inner = CGRectInset(b, 2 * lineWidth, 2 * lineWidth);
        CGRect done = inner;
        done.size.width = inner.size.width * _progress;
        _progressColor->setFill();
        // The filled part keeps the bar's round end while it is shorter than the end's width.
        UIBezierPath::bezierPathWithRect(inner)->addClip();
        // At progress 0.05 the 112 by 12 area is filled for 5.6 points. A shape 12 wide with
        // corner radius 6 is built, and the clip below cuts it at 5.6, so the left end keeps its
        // curve.
        auto fill = UIBezierPath::bezierPathWithRoundedRect(
            CGRectMake(done.origin.x, done.origin.y, std::max(done.size.width, done.size.height), done.size.height),
            done.size.height / 2);
        // A clip only narrows the one before it and affects only later drawing, so both clips must
        // come before the fill.
        UIBezierPath::bezierPathWithRect(done)->addClip();
        fill->fill();
    }
}

// MBProgressHUDRoundedButton

void MBProgressHUDRoundedButton::initWithFrame(CGRect frame) {
    UIButton::initWithFrame(frame);
    layer()->setBorderWidth(1);
}

CGSize MBProgressHUDRoundedButton::intrinsicContentSize() const {
    if (currentTitle().empty()) return CGSizeZero;
    CGSize size = UIButton::intrinsicContentSize();
    // Leaves 10 points on each side of the title for the rounded ends.
    return {size.width + 20, size.height};
}

void MBProgressHUDRoundedButton::layoutSubviews() {
    UIButton::layoutSubviews();
    // Half the height gives fully round ends. It depends on the final bounds, so it is set at
    // layout.
    layer()->setCornerRadius(std::ceil(bounds().size.height / 2));
    // The border follows the title colour of the current state; a change of state or title colour
    // therefore has to request a layout.
    if (auto colour = currentTitleColor()) layer()->setBorderColor(colour->CGColor());
}

void MBProgressHUDRoundedButton::stateDidChange() {
    UIButton::stateDidChange();
    // The normal colour is the base even while highlighted, so the tint does not depend on a
    // separate highlight colour.
    UIColor::Ptr base = titleColorForState(UIControlStateNormal);
    setBackgroundColor(isHighlighted() && base ? base->colorWithAlphaComponent(0.1) : UIColor::clearColor());
    setNeedsLayout();
}

// MBProgressHUD

bool MBProgressHUD::hideHUDForView(const UIView::Ptr& view, bool animated) {
    auto hud = HUDForView(view);
    if (!hud) return false;
    // Overrides the HUD's own setting: one hidden through its host view is also taken out of it.
    hud->setRemoveFromSuperViewOnHide(true);
    hud->hideAnimated(animated);
    return true;
}

MBProgressHUD::Ptr MBProgressHUD::HUDForView(const UIView::Ptr& view) {
    if (!view) return nullptr;
    const auto& subviews = view->subviews();
    // Goes from the topmost subview down. A HUD that is already finished but still fading out is
    // passed over, so a second hide reaches the one beneath it.
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it) {
        auto hud = std::dynamic_pointer_cast<MBProgressHUD>(*it);
        if (hud && !hud->hasFinished()) return hud;
    }
    return nullptr;
}

void MBProgressHUD::initWithView(const UIView::Ptr& view) {
    initWithFrame(view ? view->bounds() : CGRectZero);
}

void MBProgressHUD::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    _contentColor = defaultContentColor();
    setOpaque(false);
    setBackgroundColor(UIColor::clearColor());
    setAlpha(0);  // until shown
    setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    // The order matters: setUpViews uses _contentColor and creates the bezel, and updateIndicators
    // inserts the indicator into that bezel.
    setUpViews();
    updateIndicators();
}

MBProgressHUD::~MBProgressHUD() {
    // The run loop holds a scheduled timer too, so dropping the members alone would leave the
    // timers waiting to fire.
    for (auto* timer : {&_graceTimer, &_minShowTimer, &_hideDelayTimer})
        if (*timer) (*timer)->invalidate();
}

void MBProgressHUD::setUpViews() {
    _backgroundView = NSAlloc<MBBackgroundView>();
    _backgroundView->initWithFrame(bounds());
    _backgroundView->setStyle(MBProgressHUDBackgroundStyleSolidColor);
    _backgroundView->setColor(UIColor::clearColor());
    _backgroundView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    _backgroundView->setAlpha(0);
    addSubview(_backgroundView);

    _bezelView = NSAlloc<MBBackgroundView>();
    _bezelView->initWithFrame(CGRectZero);
    _bezelView->layer()->setCornerRadius(5);
    _bezelView->setAlpha(0);
    // The HUD owns the bezel and the bezel owns this observer, so a strong reference would form a
    // cycle and neither would be freed.
    auto weak = NSWeak(this);
    _bezelView->_layoutObserver = [weak] {
        if (auto hud = weak.lock()) hud->layoutContent();
    };
    addSubview(_bezelView);

    _label = UILabel::labelWithFrame(CGRectZero);
    _label->setAdjustsFontSizeToFitWidth(false);
    _label->setTextAlignment(NSTextAlignmentCenter);
    _label->setFont(UIFont::boldSystemFontOfSize(16));
    _label->setOpaque(false);
    _label->setBackgroundColor(UIColor::clearColor());

    _detailsLabel = UILabel::labelWithFrame(CGRectZero);
    _detailsLabel->setAdjustsFontSizeToFitWidth(false);
    _detailsLabel->setTextAlignment(NSTextAlignmentCenter);
    // Zero means any number of lines, so long details wrap within the width layoutContent allows.
    _detailsLabel->setNumberOfLines(0);
    _detailsLabel->setFont(UIFont::boldSystemFontOfSize(12));
    _detailsLabel->setOpaque(false);
    _detailsLabel->setBackgroundColor(UIColor::clearColor());

    _button = NSAlloc<MBProgressHUDRoundedButton>();
    _button->initWithFrame(CGRectZero);
    _button->titleLabel()->setFont(UIFont::boldSystemFontOfSize(12));

    for (const UIView::Ptr& view : {UIView::Ptr(_label), UIView::Ptr(_detailsLabel), UIView::Ptr(_button)})
        _bezelView->addSubview(view);
    // There is no indicator yet, so only the texts and the button are coloured; updateIndicators
    // colours the indicator once it exists.
    updateViewsForColor(_contentColor);
}

// Showing and hiding.

void MBProgressHUD::showAnimated(bool animated) {
    // An earlier hide may still be waiting out the minimum time; left running, it would take this
    // new show down.
    invalidate(_minShowTimer);
    invalidate(_hideDelayTimer);  // a new show cancels a pending delayed hide, a grace-time show does not
    _useAnimation = animated;
    _finished = false;
    // With a grace time nothing appears until the timer fires. A hide before then stops the timer,
    // so a task shorter than the grace time never shows the HUD.
    if (_graceTime > 0) {
        invalidate(_graceTimer);
        auto weak = NSWeak(this);
        _graceTimer = NSTimer::scheduledTimerWithTimeInterval(_graceTime, false, [weak](NSTimer&) {
            auto hud = weak.lock();
            if (!hud) return;
            hud->_graceTimer.reset();
            if (!hud->_finished) hud->showUsingAnimation(hud->_useAnimation);
        });
        return;
    }
    showUsingAnimation(animated);
}

void MBProgressHUD::hideAnimated(bool animated) {
    // Stops a show that is still waiting for its grace time.
    invalidate(_graceTimer);
    _useAnimation = animated;
    // Set at once, even if the HUD stays visible for a while: HUDForView stops returning it, and
    // done can tell whether a later show took the hide back.
    _finished = true;
    // The minimum applies only to a HUD that has really appeared. With a minimum of 2 seconds and
    // 0.5 already passed, the timer waits the remaining 1.5.
    if (_minShowTime > 0 && _shown) {
        NSTimeInterval shownFor = NSClock::uptime() - _showStarted;
        if (shownFor < _minShowTime) {
            invalidate(_minShowTimer);
            auto weak = NSWeak(this);
            _minShowTimer =
                NSTimer::scheduledTimerWithTimeInterval(_minShowTime - shownFor, false, [weak](NSTimer&) {
                    auto hud = weak.lock();
                    if (!hud) return;
                    hud->_minShowTimer.reset();
                    // Reads the member rather than a captured value, so the latest hide call
                    // decides whether this is animated.
                    hud->hideUsingAnimation(hud->_useAnimation);
                });
            return;
        }
    }
    hideUsingAnimation(animated);
}

void MBProgressHUD::hideAnimated(bool animated, NSTimeInterval delay) {
    // A second delayed hide replaces the first instead of running beside it.
    invalidate(_hideDelayTimer);
    auto weak = NSWeak(this);
    _hideDelayTimer = NSTimer::scheduledTimerWithTimeInterval(delay, false, [weak, animated](NSTimer&) {
        auto hud = weak.lock();
        if (!hud) return;
        // Forgets the timer that has just fired, then takes the same path as a direct hide,
        // minimum show time included.
        hud->_hideDelayTimer.reset();
        hud->hideAnimated(animated);
    });
}

void MBProgressHUD::showUsingAnimation(bool animated) {
    // Stops a fade-out that may still be running, so it does not work against the new show.
    _bezelView->layer()->removeAllAnimations();
    _backgroundView->layer()->removeAllAnimations();
    if (auto spinner = std::dynamic_pointer_cast<UIActivityIndicatorView>(_indicator)) spinner->startAnimating();
    // Counted from the moment of appearing, after any grace time, since the minimum show time is
    // measured from here.
    _showStarted = NSClock::uptime();
    _shown = true;
    setAlpha(1);
    setNeedsLayout();
    if (animated) {
        animateIn(true, _animationType, nullptr);
    } else {
        _bezelView->setAlpha(1);
        _backgroundView->setAlpha(1);
    }
}

void MBProgressHUD::hideUsingAnimation(bool animated) {
    invalidate(_hideDelayTimer);
    // A HUD that never appeared has nothing to fade, so it goes straight to done even when an
    // animation was asked for.
    if (animated && _shown) {
        _shown = false;
        auto weak = NSWeak(this);
        animateIn(false, _animationType, [weak] {
            if (auto hud = weak.lock()) hud->done();
        });
    } else {
        _shown = false;
        _bezelView->setAlpha(0);
        _backgroundView->setAlpha(0);
        done();
    }
}

void MBProgressHUD::animateIn(bool animatingIn, MBProgressHUDAnimation type, std::function<void()> completion) {
    // Zoom is direction-dependent: it becomes ZoomIn for a show, growing from half size, and
    // ZoomOut for a hide, shrinking back to half size. ZoomIn chosen directly also grows from half
    // size but leaves by growing to 1.5; ZoomOut enters from 1.5 and leaves at 0.5.
    if (type == MBProgressHUDAnimationZoom) type = animatingIn ? MBProgressHUDAnimationZoomIn : MBProgressHUDAnimationZoomOut;
    const CGAffineTransform small = CGAffineTransformMakeScale(0.5, 0.5);
    const CGAffineTransform large = CGAffineTransformMakeScale(1.5, 1.5);
    // Local copies make the animation block hold these two views instead of the HUD.
    auto bezel = _bezelView;
    auto background = _backgroundView;
    // The starting scale is set only on an invisible bezel; on a visible one it would be seen as a
    // jump.
    if (animatingIn && bezel->alpha() == 0) {
        if (type == MBProgressHUDAnimationZoomIn) bezel->setTransform(small);
        if (type == MBProgressHUDAnimationZoomOut) bezel->setTransform(large);
    }
    // Beginning from the current state lets a show or hide that interrupts another go on from
    // where that one stands.
    UIView::animateWithDuration(
        kAnimationDuration, 0, UIViewAnimationOptionBeginFromCurrentState | UIViewAnimationOptionCurveEaseInOut,
        [=] {
            if (animatingIn)
                bezel->setTransform(CGAffineTransformIdentity);
            else if (type == MBProgressHUDAnimationZoomIn)
                bezel->setTransform(large);
            else if (type == MBProgressHUDAnimationZoomOut)
                bezel->setTransform(small);
            CGFloat alpha = animatingIn ? 1 : 0;
            bezel->setAlpha(alpha);
            background->setAlpha(alpha);
        },
        [completion](bool) {
            if (completion) completion();
        });
}

void MBProgressHUD::done() {
    invalidate(_hideDelayTimer);
    auto keep = self<MBProgressHUD>();  // the superview may hold the last reference
    // A show during the fade-out clears _finished. The HUD then stays as it is, while the block
    // and the delegate below are still told.
    if (_finished) {
        setAlpha(0);
        // A hidden HUD that stays in its view keeps no spinner turning.
        if (auto spinner = std::dynamic_pointer_cast<UIActivityIndicatorView>(_indicator)) spinner->stopAnimating();
        // A zoom leaves the bezel scaled, so the next show would otherwise start from that scale.
        _bezelView->setTransform(CGAffineTransformIdentity);
        if (_removeFromSuperViewOnHide) removeFromSuperview();
    }
    if (_completionBlock) {
        // The copy stays alive during the call even if the block sets or clears _completionBlock.
        auto block = _completionBlock;
        block();
    }
    if (auto delegate = _delegate.lock()) delegate->hudWasHidden(keep);
}

// Takes the member by reference, so the timer is both stopped and forgotten. An empty pointer is
// fine.
void MBProgressHUD::invalidate(std::shared_ptr<NSTimer>& timer) {
    if (timer) timer->invalidate();
    timer.reset();
}

// Appearance.

void MBProgressHUD::setMode(MBProgressHUDMode mode) {
    if (mode < MBProgressHUDModeIndeterminate || mode > MBProgressHUDModeText) return;
    if (mode == _mode) return;
    _mode = mode;
    updateIndicators();
}

void MBProgressHUD::setCustomView(UIView::Ptr view) {
    if (view == _customView) return;
    _customView = std::move(view);
    // In other modes the view is only stored, and is used once the mode changes to custom view.
    if (_mode == MBProgressHUDModeCustomView) updateIndicators();
}

void MBProgressHUD::setContentColor(UIColor::Ptr color) {
    _contentColor = std::move(color);
    // A nil colour is stored but changes nothing: the views keep the colours they have.
    updateViewsForColor(_contentColor);
}

void MBProgressHUD::setOffset(CGPoint offset) {
    _offset = offset;
    setNeedsLayout();
}

void MBProgressHUD::setMargin(CGFloat margin) {
    _margin = std::max<CGFloat>(margin, 0);
    setNeedsLayout();
}

void MBProgressHUD::setMinSize(CGSize size) {
    _minSize = size;
    setNeedsLayout();
}

void MBProgressHUD::setSquare(bool square) {
    _square = square;
    setNeedsLayout();
}

void MBProgressHUD::setProgress(float progress) {
    // Stored for every mode. Indicators without progress ignore it, and updateIndicators passes it
    // to the next one that can show it.
    _progress = clampProgress(progress);
    if (auto round = std::dynamic_pointer_cast<MBRoundProgressView>(_indicator)) round->setProgress(_progress);
    if (auto bar = std::dynamic_pointer_cast<MBBarProgressView>(_indicator)) bar->setProgress(_progress);
}

void MBProgressHUD::updateIndicators() {
    // Starts from the current indicator, so a case that finds a suitable one leaves it in place
    // and the swap below is skipped.
    UIView::Ptr wanted = _indicator;
    switch (_mode) {
        case MBProgressHUDModeIndeterminate:
            if (!std::dynamic_pointer_cast<UIActivityIndicatorView>(_indicator)) {
                auto spinner = UIActivityIndicatorView::activityIndicatorWithStyle(UIActivityIndicatorViewStyleWhiteLarge);
                spinner->startAnimating();
                wanted = spinner;
            }
            break;
        case MBProgressHUDModeDeterminate:
        case MBProgressHUDModeAnnularDeterminate: {
            auto round = std::dynamic_pointer_cast<MBRoundProgressView>(_indicator);
            // If the current indicator is the caller's own custom view, a new one is made even
            // when the type fits, so that the caller's view is not turned annular. Switching
            // between the two round modes keeps the same view.
            if (!round || _indicator == _customView) {
                round = NSAlloc<MBRoundProgressView>();
                round->initWithFrame(CGRectZero);
                wanted = round;
            }
            round->setAnnular(_mode == MBProgressHUDModeAnnularDeterminate);
            break;
        }
        case MBProgressHUDModeDeterminateHorizontalBar:
            if (!std::dynamic_pointer_cast<MBBarProgressView>(_indicator) || _indicator == _customView) {
                auto bar = NSAlloc<MBBarProgressView>();
                bar->initWithFrame(CGRectZero);
                wanted = bar;
            }
            break;
        case MBProgressHUDModeCustomView: wanted = _customView; break;
        case MBProgressHUDModeText: wanted = nullptr; break;
    }
    if (wanted != _indicator) {
        // A custom view may have been moved to another superview by its owner; it is removed only
        // if it is still in the bezel.
        if (_indicator && _indicator->superview() == _bezelView) _indicator->removeFromSuperview();
        _indicator = wanted;
        // Above the blur, below the texts.
        if (_indicator) _bezelView->insertSubview(_indicator, _bezelView->effectView() ? 1 : 0);
    }
    // A fresh progress view starts empty, so it is given the stored value here.
    setProgress(_progress);
    updateIndicatorForColor(_contentColor);  // the texts keep what they were given
    setNeedsLayout();
}

void MBProgressHUD::updateViewsForColor(const UIColor::Ptr& color) {
    if (!color) return;
    _label->setTextColor(color);
    _detailsLabel->setTextColor(color);
    _button->setTitleColor(color, UIControlStateNormal);
    // The button takes its border colour from the title colour during layout, so a new colour
    // needs one.
    _button->setNeedsLayout();
    updateIndicatorForColor(color);
}

void MBProgressHUD::updateIndicatorForColor(const UIColor::Ptr& color) {
    if (!color) return;
    if (auto spinner = std::dynamic_pointer_cast<UIActivityIndicatorView>(_indicator)) {
        spinner->setColor(color);
    } else if (auto round = std::dynamic_pointer_cast<MBRoundProgressView>(_indicator)) {
        round->setProgressTintColor(color);
        // The unfilled part gets the same colour at a tenth of full opacity.
        round->setBackgroundTintColor(color->colorWithAlphaComponent(0.1));
    } else if (auto bar = std::dynamic_pointer_cast<MBBarProgressView>(_indicator)) {
        bar->setLineColor(color);
        bar->setProgressColor(color);
    } else if (_indicator) {
        // Any other indicator, such as a custom view, only gets the tint and decides itself how to
        // use it.
        _indicator->setTintColor(color);
    }
}

// Layout.

void MBProgressHUD::layoutSubviews() {
    _backgroundView->setFrame(bounds());
    layoutContent();
}

void MBProgressHUD::layoutContent() {
    CGRect b = bounds();
    UIEdgeInsets safe = safeAreaInsets();
    // The margin is used twice: here between the bezel and the safe edges, and below between the
    // bezel and its content. A width of 320 with margin 20 and no insets gives an area of 280 and
    // content of at most 240.
    CGRect area = CGRectMake(b.origin.x + safe.left + _margin, b.origin.y + safe.top + _margin,
                             std::max<CGFloat>(0, b.size.width - safe.left - safe.right - 2 * _margin),
                             std::max<CGFloat>(0, b.size.height - safe.top - safe.bottom - 2 * _margin));
    CGFloat maxContentWidth = std::max<CGFloat>(0, area.size.width - 2 * _margin);

    std::vector<std::pair<UIView::Ptr, CGSize>> items;
    for (const UIView::Ptr& view : {_indicator, UIView::Ptr(_label), UIView::Ptr(_detailsLabel), UIView::Ptr(_button)}) {
        // The button counts only with a title. Just the indicator is asked for its own visibility,
        // as the hidden flags of the others are set from this size on the next line.
        CGSize size = view == _button && _button->currentTitle().empty() ? CGSizeZero : itemSize(view, maxContentWidth, view == _indicator);
        // The texts and the button show only with content; the indicator keeps its own visibility.
        if (view && view != _indicator) view->setHidden(size.width <= 0 || size.height <= 0);
        // Items without a size are left out, so they add no padding either.
        if (view && size.width > 0 && size.height > 0) items.emplace_back(view, size);
    }
    CGSize content{0, 0};
    for (auto& [view, size] : items) {
        content.width = std::max(content.width, size.width);
        content.height += size.height;
    }
    // Padding goes only between items: a 37 high spinner and a 20 high label make 37 + 20 + 4 =
    // 61, and with margin 20 the bezel is 101 high.
    if (items.size() > 1) content.height += kPadding * CGFloat(items.size() - 1);

    CGSize bezel{content.width + 2 * _margin, content.height + 2 * _margin};
    // The order sets the priority: the minimum size first, then the square, then the limit of the
    // area. The limit can therefore undo both, but it does not go below the content itself.
    bezel.width = std::max(bezel.width, _minSize.width);
    bezel.height = std::max(bezel.height, _minSize.height);
    if (_square) bezel.width = bezel.height = std::max(bezel.width, bezel.height);
    bezel.width = std::min(bezel.width, std::max(area.size.width, content.width));
    bezel.height = std::min(bezel.height, std::max(area.size.height, content.height));
    // A bezel under constraints takes the size they give it, this size where they leave it free.
    if (!_bezelView->translatesAutoresizingMaskIntoConstraints())
        bezel = _bezelView->systemLayoutSizeFittingSize(bezel, UILayoutPriorityFittingSizeLevel,
                                                        UILayoutPriorityFittingSizeLevel);

    // The centre moved by the offset, kept inside the area (centred when the bezel is larger).
    auto place = [](CGFloat wanted, CGFloat low, CGFloat high, CGFloat half) {
        // This test also guards std::clamp, whose bounds must not cross. For an area from 20 to
        // 300 and a bezel 100 wide, the centre stays within 70 to 250, so a wanted 400 becomes
        // 250.
        if (high - low <= 2 * half) return (low + high) / 2;
        return std::clamp(wanted, low + half, high - half);
    };
    CGPoint centre{place(CGRectGetMidX(b) + _offset.x, CGRectGetMinX(area), CGRectGetMaxX(area), bezel.width / 2),
                   place(CGRectGetMidY(b) + _offset.y, CGRectGetMinY(area), CGRectGetMaxY(area), bezel.height / 2)};
    // Rounds to half points, so 160.3 becomes 160.5.
    centre.x = std::round(centre.x * 2) / 2;
    centre.y = std::round(centre.y * 2) / 2;
    auto observer = std::exchange(_bezelView->_layoutObserver, nullptr);  // no re-entry from the bezel
    // Bounds and centre are set instead of the frame, which is not meaningful while a zoom has the
    // bezel transformed.
    _bezelView->setBounds(CGRectMake(0, 0, bezel.width, bezel.height));
    _bezelView->setCenter(centre);

    // Centres the stack when the bezel is taller than its content needs: a height of 150 with
    // content of 61 starts at 45, from 44.5 rounded.
    CGFloat y = std::round((bezel.height - content.height) / 2);
    bool solveAgain = false;
    for (auto& [view, size] : items) {
        CGRect frame = CGRectMake(std::round((bezel.width - size.width) / 2), y, size.width, size.height);
        // Moves on by the measured height, also for an item whose own constraints give it another
        // height below.
        y += size.height + kPadding;
        if (!view->translatesAutoresizingMaskIntoConstraints()) {
            // Placed across here; up and down its constraints (to the bezel) decide.
            CGRect solved = view->frame();
            frame.origin.y = solved.origin.y;
            frame.size.height = solved.size.height;
        }
        view->setFrame(frame);
    }
    // Put back only after the last item is placed; without it, later layouts of the bezel alone
    // would no longer reach the HUD.
    _bezelView->_layoutObserver = std::move(observer);
    // Constraints tying items to a bezel that changed size are met in one more pass.
    if (!_bezelView->translatesAutoresizingMaskIntoConstraints() && _bezelView->bounds().size != _lastConstrainedBezelSize)
        solveAgain = true;
    // Remembering the size ends the repetition: the extra pass finds it unchanged and asks for no
    // other.
    _lastConstrainedBezelSize = _bezelView->bounds().size;
    if (solveAgain) setNeedsLayout();
}
