/*
 * Keeps one progress view for the whole process and moves it between four phases: Hidden, Waiting,
 * Shown and FadingOut. Each call that shows content goes through showContent, which cancels the
 * timers, attaches the view, fills in the parts, lays them out and then chooses by phase whether
 * to fade in. A dismissal goes through fadeOut, or straight to finishDismissal when the view has
 * not appeared yet. The settings and the view live in function statics with no locking, so calls
 * belong on one thread. A generation counter lets the end of an overtaken animation see that it no
 * longer counts.
 */
#include "SVProgressHUD/SVProgressHUD.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSString.h"
#include "Foundation/NSTimer.h"
#include "QuartzCore/CABasicAnimation.h"
#include "QuartzCore/CAShapeLayer.h"
#include "UIKit/UIActivityIndicatorView.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIBezierPath.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIWindow.h"

namespace {

constexpr CGFloat kVerticalSpacing = 12;
constexpr CGFloat kHorizontalSpacing = 12;
// Added only when the box holds both a label and a picture, ring or spinner; a lone part gets just
// the outer margins.
constexpr CGFloat kLabelSpacing = 8;
// Longer text wraps at this width. With the side margins, a label never makes the box wider than
// 12 + 200 + 12 = 224 points.
constexpr CGFloat kLabelMaxWidth = 200;
constexpr CGFloat kLabelMaxHeight = 300;
// The spin is added and removed under this one key, so both places must use the same text.
const char* const kRingSpinKey = "SVProgressHUDRingSpin";

// The initial values here are also what resetForTesting restores, since it assigns a freshly built
// Settings.
struct Settings {
    SVProgressHUDStyle style = SVProgressHUDStyleLight;
    SVProgressHUDMaskType maskType = SVProgressHUDMaskTypeNone;
    SVProgressHUDAnimationType animationType = SVProgressHUDAnimationTypeFlat;
    // Held weakly, so the setting does not keep a closed screen's view alive; once that view is
    // gone, attach falls back to the key window.
    std::weak_ptr<UIView> containerView;
    CGSize minimumSize{0, 0};
    CGFloat ringThickness = 2;
    // Measured to the middle of the stroke, so half the thickness lies outside it; updateRing adds
    // room for that.
    CGFloat ringRadius = 18;
    CGFloat ringNoTextRadius = 24;
    CGFloat cornerRadius = 14;
    UIColor::Ptr borderColor;
    CGFloat borderWidth = 0;
    UIFont::Ptr font;
    UIColor::Ptr foregroundColor;
    UIColor::Ptr backgroundColor;
    UIColor::Ptr backgroundLayerColor;
    CGSize imageViewSize{28, 28};
    bool shouldTintImages = true;
    // These stay null until set or first needed; imageFor then stores the drawn default mark here.
    UIImage::Ptr infoImage, successImage, errorImage;
    NSTimeInterval graceTimeInterval = 0;
    NSTimeInterval minimumDismissTimeInterval = 5;
    // The largest double acts as no upper limit in displayDurationForString.
    NSTimeInterval maximumDismissTimeInterval = std::numeric_limits<double>::max();
    NSTimeInterval fadeInDuration = 0.15;
    NSTimeInterval fadeOutDuration = 0.15;
    UIOffset offsetFromCenter{0, 0};
};

// Built on first use, so a setter called early in the start-up still finds an initialised object.
Settings& settings() {
    static Settings value;
    return value;
}

// Returns a reference so that resetForTesting can empty the slot. The slot owns the view, which
// therefore outlives its removal from the container between shows.
SVProgressHUDView::Ptr& sharedSlot() {
    static SVProgressHUDView::Ptr hud;
    return hud;
}

// The set colour counts only in the custom style, with black as the fallback; the light and dark
// styles ignore it. The box colour below follows the same pattern with white as its fallback.
UIColor::Ptr foregroundColorForStyle() {
    auto& s = settings();
    if (s.style == SVProgressHUDStyleLight) return UIColor::blackColor();
    if (s.style == SVProgressHUDStyleDark) return UIColor::whiteColor();
    return s.foregroundColor ? s.foregroundColor : UIColor::blackColor();
}

UIColor::Ptr backgroundColorForStyle() {
    auto& s = settings();
    if (s.style == SVProgressHUDStyleLight) return UIColor::whiteColor();
    if (s.style == SVProgressHUDStyleDark) return UIColor::blackColor();
    return s.backgroundColor ? s.backgroundColor : UIColor::whiteColor();
}

// The default marks, drawn at 28 points as templates (tinted with the foreground colour).
enum class Mark { Info, Success, Error };
// Draws into an offscreen bitmap that is not opaque, at the screen's own scale (the 0). A template
// image keeps only its coverage, so the black used here never shows. In the info mark the ring is
// centred on 14, 14 with radius 12, and the dot on 14, 8. Returns null if the context yields no
// image.
UIImage::Ptr defaultImage(Mark mark) {
    const CGFloat side = 28;
    UIGraphicsBeginImageContextWithOptions({side, side}, false, 0);
    UIColor::blackColor()->setStroke();
    UIColor::blackColor()->setFill();
    auto path = UIBezierPath::bezierPath();
    path->setLineWidth(2.5);
    switch (mark) {
    case Mark::Success:
        path->moveToPoint({4, 15});
        path->addLineToPoint({11, 22});
        path->addLineToPoint({24, 7});
        path->stroke();
        break;
    case Mark::Error:
        path->moveToPoint({6, 6});
        path->addLineToPoint({22, 22});
        path->moveToPoint({22, 6});
        path->addLineToPoint({6, 22});
        path->stroke();
        break;
    case Mark::Info: {
        auto ring = UIBezierPath::bezierPathWithOvalInRect({{2, 2}, {24, 24}});
        ring->setLineWidth(2);
        ring->stroke();
        path->moveToPoint({14, 12});
        path->addLineToPoint({14, 21});
        path->stroke();
        UIBezierPath::bezierPathWithOvalInRect({{12.5, 6.5}, {3, 3}})->fill();
        break;
    }
    }
    // The image must be taken before the context ends, and each begin needs its matching end, or
    // later drawing would land in this context.
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image ? image->imageWithRenderingMode(UIImageRenderingModeAlwaysTemplate) : nullptr;
}

// Picks the slot by reference, so a default mark is drawn once and kept. An image given by the app
// is already in the slot and wins; setting a null image brings the default mark back at the next
// use.
UIImage::Ptr imageFor(Mark mark) {
    auto& s = settings();
    UIImage::Ptr& slot = mark == Mark::Info ? s.infoImage : mark == Mark::Success ? s.successImage : s.errorImage;
    if (!slot) slot = defaultImage(mark);
    return slot;
}

}  // namespace

// Class-wide settings.

SVProgressHUDStyle SVProgressHUD::defaultStyle() { return settings().style; }
void SVProgressHUD::setDefaultStyle(SVProgressHUDStyle style) { settings().style = style; }
SVProgressHUDMaskType SVProgressHUD::defaultMaskType() { return settings().maskType; }
void SVProgressHUD::setDefaultMaskType(SVProgressHUDMaskType maskType) { settings().maskType = maskType; }
SVProgressHUDAnimationType SVProgressHUD::defaultAnimationType() { return settings().animationType; }
void SVProgressHUD::setDefaultAnimationType(SVProgressHUDAnimationType type) { settings().animationType = type; }
void SVProgressHUD::setContainerView(const UIView::Ptr& containerView) { settings().containerView = containerView; }
void SVProgressHUD::setMinimumSize(CGSize size) { settings().minimumSize = size; }
void SVProgressHUD::setRingThickness(CGFloat thickness) { settings().ringThickness = thickness; }
void SVProgressHUD::setRingRadius(CGFloat radius) { settings().ringRadius = radius; }
void SVProgressHUD::setRingNoTextRadius(CGFloat radius) { settings().ringNoTextRadius = radius; }
void SVProgressHUD::setCornerRadius(CGFloat radius) { settings().cornerRadius = radius; }
void SVProgressHUD::setBorderColor(UIColor::Ptr color) { settings().borderColor = std::move(color); }
void SVProgressHUD::setBorderWidth(CGFloat width) { settings().borderWidth = width; }
void SVProgressHUD::setFont(UIFont::Ptr font) { settings().font = std::move(font); }
void SVProgressHUD::setForegroundColor(UIColor::Ptr color) { settings().foregroundColor = std::move(color); }
void SVProgressHUD::setBackgroundColor(UIColor::Ptr color) { settings().backgroundColor = std::move(color); }
void SVProgressHUD::setBackgroundLayerColor(UIColor::Ptr color) { settings().backgroundLayerColor = std::move(color); }
void SVProgressHUD::setImageViewSize(CGSize size) { settings().imageViewSize = size; }
void SVProgressHUD::setShouldTintImages(bool tint) { settings().shouldTintImages = tint; }
void SVProgressHUD::setInfoImage(UIImage::Ptr image) { settings().infoImage = std::move(image); }
void SVProgressHUD::setSuccessImage(UIImage::Ptr image) { settings().successImage = std::move(image); }
void SVProgressHUD::setErrorImage(UIImage::Ptr image) { settings().errorImage = std::move(image); }
void SVProgressHUD::setGraceTimeInterval(NSTimeInterval interval) { settings().graceTimeInterval = interval; }
void SVProgressHUD::setMinimumDismissTimeInterval(NSTimeInterval interval) {
    settings().minimumDismissTimeInterval = interval;
}
void SVProgressHUD::setMaximumDismissTimeInterval(NSTimeInterval interval) {
    settings().maximumDismissTimeInterval = interval;
}
void SVProgressHUD::setFadeInAnimationDuration(NSTimeInterval duration) { settings().fadeInDuration = duration; }
void SVProgressHUD::setFadeOutAnimationDuration(NSTimeInterval duration) { settings().fadeOutDuration = duration; }
// Unlike the plain setters around it, this one asks an existing view for a new layout, so a
// visible box moves without another show.
void SVProgressHUD::setOffsetFromCenter(UIOffset offset) {
    settings().offsetFromCenter = offset;
    if (auto& hud = sharedSlot()) hud->setNeedsLayout();
}
void SVProgressHUD::resetOffsetFromCenter() { setOffsetFromCenter({0, 0}); }

void SVProgressHUD::resetForTesting() {
    // Takes its own copy of the pointer, so the view stays alive through the steps below.
    if (auto hud = sharedSlot()) {
        hud->cancelTimers();
        // Makes the completions of running fades stale, so none of them posts a notification or
        // finishes a dismissal after the reset.
        ++hud->_generation;
        hud->_phase = SVProgressHUDView::Phase::Hidden;
        if (hud->_activityIndicator) hud->_activityIndicator->stopAnimating();
        hud->_ringLayer->removeAllAnimations();
        hud->layer()->removeAllAnimations();
        hud->_hudView->layer()->removeAllAnimations();
        hud->removeFromSuperview();
    }
    sharedSlot() = nullptr;
    settings() = Settings();
}

// Showing.

SVProgressHUDView::Ptr SVProgressHUD::sharedView() {
    auto& hud = sharedSlot();
    if (!hud) {
        // The view must be owned by a shared pointer before it is used, because attach calls
        // shared_from_this. The screen's bounds are only a first frame; attach replaces them with
        // the container's.
        hud = NSAlloc<SVProgressHUDView>();
        hud->initWithFrame(UIScreen::mainScreen()->bounds());
    }
    return hud;
}

// The -1 passed as progress means there is no progress value; showContent and updateRing test for
// progress >= 0.
void SVProgressHUD::show() { sharedView()->showContent(nullptr, true, -1, "", false); }
void SVProgressHUD::showWithStatus(const std::string& status) {
    sharedView()->showContent(nullptr, true, -1, status, false);
}
void SVProgressHUD::showProgress(float progress) { showProgress(progress, ""); }
void SVProgressHUD::showProgress(float progress, const std::string& status) {
    // The clamp also protects the -1 marker: an input of -0.5 becomes 0 and shows an empty ring,
    // where unclamped it would read as no progress at all.
    sharedView()->showContent(nullptr, false, std::clamp(progress, 0.0f, 1.0f), status, false);
}
// Leaves phase and timers alone, so a pending self-dismissal keeps the time worked out from the
// earlier text. Does nothing before the first show has made the view.
void SVProgressHUD::setStatus(const std::string& status) {
    auto& hud = sharedSlot();
    if (!hud) return;
    hud->_statusLabel->setText(status);
    hud->setNeedsLayout();
}
void SVProgressHUD::showInfoWithStatus(const std::string& status) { showImage(imageFor(Mark::Info), status); }
void SVProgressHUD::showSuccessWithStatus(const std::string& status) {
    showImage(imageFor(Mark::Success), status);
}
void SVProgressHUD::showErrorWithStatus(const std::string& status) { showImage(imageFor(Mark::Error), status); }
void SVProgressHUD::showImage(const UIImage::Ptr& image, const std::string& status) {
    sharedView()->showContent(image, false, -1, status, true);
}

void SVProgressHUD::dismiss() { dismissWithDelay(0, nullptr); }
void SVProgressHUD::dismissWithCompletion(Completion completion) { dismissWithDelay(0, std::move(completion)); }
void SVProgressHUD::dismissWithDelay(NSTimeInterval delay) { dismissWithDelay(delay, nullptr); }
void SVProgressHUD::dismissWithDelay(NSTimeInterval delay, Completion completion) {
    auto& hud = sharedSlot();
    // With nothing to take down, the completion runs inside this call, so callers must be ready
    // for it before dismiss returns.
    if (!hud || hud->_phase == SVProgressHUDView::Phase::Hidden) {
        if (completion) completion();
        return;
    }
    // The newest dismissal replaces a pending one: a call with delay 0 ends at once what an
    // earlier call had put off for 3 seconds.
    hud->cancelTimers();
    if (hud->_phase == SVProgressHUDView::Phase::Waiting) {  // never appeared
        hud->finishDismissal(std::move(completion));
        return;
    }
    hud->scheduleDismissal(delay, std::move(completion));
}

// A HUD still waiting out its grace time counts as not visible.
bool SVProgressHUD::isVisible() {
    auto& hud = sharedSlot();
    return hud && hud->_phase == SVProgressHUDView::Phase::Shown;
}

NSTimeInterval SVProgressHUD::displayDurationForString(const std::string& text) {
    auto& s = settings();
    // With the default minimum of 5, ten characters give 0.5 + 0.6 = 1.1 and are raised to 5,
    // while a hundred give 6.5 and stay. The text starts to matter above 75 characters, where 0.5
    // + 4.5 reaches 5.
    double duration = 0.5 + 0.06 * double(NSString::length(text));
    // The maximum is applied last, so it wins if it is set below the minimum.
    return std::min(std::max(duration, s.minimumDismissTimeInterval), s.maximumDismissTimeInterval);
}

// The view.

void SVProgressHUDView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    setBackgroundColor(UIColor::clearColor());
    // Starts transparent, because fadeIn animates the alpha up to 1 from whatever it is.
    setAlpha(0);
    setAccessibilityIdentifier("SVProgressHUD");

    _hudView = UIView::viewWithFrame(CGRectZero);
    _hudView->setClipsToBounds(true);
    _hudView->setAccessibilityIdentifier("SVProgressHUD.hudView");
    addSubview(_hudView);

    _ringView = UIView::viewWithFrame(CGRectZero);
    _ringView->setUserInteractionEnabled(false);
    _ringBackgroundLayer = CAShapeLayer::layer();
    // A shape layer fills its path with black unless told otherwise; without a fill, only the
    // stroke of the circle is drawn.
    _ringBackgroundLayer->setFillColor(std::nullopt);
    _ringLayer = CAShapeLayer::layer();
    _ringLayer->setFillColor(std::nullopt);
    _ringLayer->setLineCap(kCALineCapRound);
    // Added before the ring layer so that the faint full circle lies beneath the progress arc.
    _ringView->layer()->addSublayer(_ringBackgroundLayer);
    _ringView->layer()->addSublayer(_ringLayer);
    _ringView->setHidden(true);
    _hudView->addSubview(_ringView);

    _imageView = UIImageView::imageViewWithImage(nullptr);
    _imageView->setHidden(true);
    _hudView->addSubview(_imageView);

    _statusLabel = UILabel::labelWithFrame(CGRectZero);
    _statusLabel->setTextAlignment(NSTextAlignmentCenter);
    // Zero means no limit on lines, so long text wraps; layoutSubviews caps the height instead.
    _statusLabel->setNumberOfLines(0);
    _statusLabel->setBackgroundColor(UIColor::clearColor());
    _hudView->addSubview(_statusLabel);
}

// Copies the current settings onto the parts at each show. It has to run after showContent has
// created the native indicator, or a new indicator would miss its colour.
void SVProgressHUDView::applyLook() {
    auto& s = settings();
    auto foreground = foregroundColorForStyle();
    _hudView->setBackgroundColor(backgroundColorForStyle());
    _hudView->layer()->setCornerRadius(s.cornerRadius);
    _hudView->layer()->setBorderWidth(s.borderWidth);
    if (s.borderColor) _hudView->layer()->setBorderColor(s.borderColor->CGColor());
    _statusLabel->setFont(s.font ? s.font : UIFont::systemFontOfSize(15));
    _statusLabel->setTextColor(foreground);
    _imageView->setTintColor(foreground);
    if (_activityIndicator) _activityIndicator->setColor(foreground);
    _ringLayer->setStrokeColor(foreground->CGColor());
    _ringBackgroundLayer->setStrokeColor(foreground->colorWithAlphaComponent(0.1)->CGColor());
    _ringLayer->setLineWidth(s.ringThickness);
    _ringBackgroundLayer->setLineWidth(s.ringThickness);

    switch (s.maskType) {
    case SVProgressHUDMaskTypeNone:
    case SVProgressHUDMaskTypeClear: setBackgroundColor(UIColor::clearColor()); break;
    case SVProgressHUDMaskTypeBlack: setBackgroundColor(UIColor::colorWithWhite(0, 0.5)); break;
    case SVProgressHUDMaskTypeGradient: setBackgroundColor(UIColor::colorWithWhite(0, 0.4)); break;
    case SVProgressHUDMaskTypeCustom:
        setBackgroundColor(s.backgroundLayerColor ? s.backgroundLayerColor : UIColor::clearColor());
        break;
    }
    // A view with interaction off is passed over in hit testing, so without a mask touches reach
    // what lies below.
    setUserInteractionEnabled(s.maskType != SVProgressHUDMaskTypeNone);
}

// When there is neither a container nor a key window it returns without attaching, which is why
// showContent checks superview afterwards.
void SVProgressHUDView::attach() {
    UIView::Ptr container = settings().containerView.lock();
    if (!container) container = UIApplication::sharedApplication()->keyWindow();
    if (!container) return;
    auto self = std::static_pointer_cast<SVProgressHUDView>(shared_from_this());
    if (superview() != container) {
        removeFromSuperview();
        container->addSubview(self);
    } else {
        // Views added to the container since the last show would otherwise cover the HUD.
        container->bringSubviewToFront(self);
    }
    setFrame(container->bounds());
    setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
}

// The order matters: the status text is set before updateRing, which sizes the ring by it, and the
// look and layout are settled before a fade starts. An image, a spinner and a progress value
// exclude one another in the calls above.
void SVProgressHUDView::showContent(const UIImage::Ptr& image, bool spinner, float progress,
                                const std::string& status, bool dismissesItself) {
    // Without this, the timer of an earlier image would take the new content away too early.
    cancelTimers();
    attach();
    if (!superview()) {  // nowhere to show
        _phase = Phase::Hidden;
        return;
    }
    auto& s = settings();
    _statusLabel->setText(status);
    _statusLabel->setHidden(status.empty());

    _spinning = spinner;
    _progress = progress;
    _hasImage = image != nullptr;
    bool native = spinner && s.animationType == SVProgressHUDAnimationTypeNative;
    // True for the flat spinner and for progress. A native spinner with progress -1 gives false,
    // and so does an image.
    _showsRing = (spinner && !native) || progress >= 0;

    if (native) {
        if (!_activityIndicator) {
            _activityIndicator = UIActivityIndicatorView::activityIndicatorWithStyle(UIActivityIndicatorViewStyleWhiteLarge);
            _hudView->addSubview(_activityIndicator);
        }
        _activityIndicator->setHidden(false);
        _activityIndicator->startAnimating();
    } else if (_activityIndicator) {
        // The indicator is dropped entirely, because layoutSubviews prefers one that is present
        // and not hidden over the ring.
        _activityIndicator->stopAnimating();
        _activityIndicator->removeFromSuperview();
        _activityIndicator = nullptr;
    }
    _ringView->setHidden(!_showsRing);
    updateRing();

    if (image) {
        bool tint = s.shouldTintImages;
        // A template is drawn in the tint colour that applyLook sets, while the original mode
        // keeps the picture's own colours.
        _imageView->setImage(tint ? image->imageWithRenderingMode(UIImageRenderingModeAlwaysTemplate)
                                  : image->imageWithRenderingMode(UIImageRenderingModeAlwaysOriginal));
    } else {
        _imageView->setImage(nullptr);
    }
    _imageView->setHidden(!image);

    applyLook();
    setNeedsLayout();
    layoutIfNeeded();

    if (_phase == Phase::Shown) {
        // Already on screen: the content changed in place.
    } else if (_phase == Phase::FadingOut) {
        // A fade-out is turned round at once, without any grace time, since the HUD is still
        // partly visible.
        fadeIn();
    } else if (s.graceTimeInterval > 0 && _phase == Phase::Hidden) {
        _phase = Phase::Waiting;
        auto weak = NSWeak(this);
        // With a grace time of 0.5, work that dismisses after 0.2 seconds finds the phase Waiting,
        // the timer is invalidated, and the HUD never appears. The weak capture keeps the timer
        // from owning the view.
        _graceTimer = NSTimer::scheduledTimerWithTimeInterval(s.graceTimeInterval, false, [weak](NSTimer&) {
            if (auto hud = weak.lock()) {
                hud->_graceTimer = nullptr;
                hud->fadeIn();
            }
        });
    } else if (_phase != Phase::Waiting) {
        fadeIn();
    }

    // The time runs from this call, not from the end of the fade-in or of a grace time.
    if (dismissesItself) scheduleDismissal(SVProgressHUD::displayDurationForString(status), nullptr);
}

void SVProgressHUDView::fadeIn() {
    bool wasVisible = _phase == Phase::Shown;
    _phase = Phase::Shown;
    if (wasVisible) return;
    // Puts the completion of a running fade-out out of date, so it cannot remove the view that is
    // being shown again.
    ++_generation;
    post(SVProgressHUDWillAppearNotification);
    auto generation = _generation;
    auto weak = NSWeak(this);
    UIView::animateWithDuration(settings().fadeInDuration, 0, UIViewAnimationOptionAllowUserInteraction |
                                    UIViewAnimationOptionCurveEaseOut | UIViewAnimationOptionBeginFromCurrentState,
                                [weak] {
                                    if (auto hud = weak.lock()) hud->setAlpha(1);
                                },
                                [weak, generation](bool) {
                                    auto hud = weak.lock();
                                    // The notification is held back if a dismissal began during
                                    // the fade-in, since that changes both generation and phase.
                                    if (hud && hud->_generation == generation && hud->_phase == Phase::Shown)
                                        hud->post(SVProgressHUDDidAppearNotification);
                                });
}

// A delay of zero or less fades in the same call with no timer; otherwise the completion travels
// with the timer and is handed to fadeOut when it fires.
void SVProgressHUDView::scheduleDismissal(NSTimeInterval delay, Completion completion) {
    auto weak = NSWeak(this);
    if (delay <= 0) {
        fadeOut(std::move(completion));
        return;
    }
    _fadeOutTimer = NSTimer::scheduledTimerWithTimeInterval(delay, false, [weak, completion](NSTimer&) {
        if (auto hud = weak.lock()) {
            hud->_fadeOutTimer = nullptr;
            hud->fadeOut(completion);
        }
    });
}

void SVProgressHUDView::fadeOut(Completion completion) {
    // Waiting is reached here when a self-dismissal falls due before the grace time ends; the HUD
    // then goes without a fade or notifications.
    if (_phase == Phase::Hidden || _phase == Phase::Waiting) {
        finishDismissal(std::move(completion));
        return;
    }
    _phase = Phase::FadingOut;
    post(SVProgressHUDWillDisappearNotification);
    // Raised first and then captured, so this fade-out carries the newest number until another
    // fade, dismissal or reset raises it again.
    auto generation = ++_generation;
    auto weak = NSWeak(this);
    UIView::animateWithDuration(settings().fadeOutDuration, 0,
                                UIViewAnimationOptionCurveEaseIn | UIViewAnimationOptionBeginFromCurrentState,
                                [weak] {
                                    if (auto hud = weak.lock()) hud->setAlpha(0);
                                },
                                [weak, generation, completion](bool) {
                                    auto hud = weak.lock();
                                    if (!hud || hud->_generation != generation) return;  // shown again since
                                    hud->finishDismissal(completion);
                                });
}

void SVProgressHUDView::finishDismissal(Completion completion) {
    cancelTimers();
    ++_generation;
    // Read before the phase is overwritten. A HUD that only waited posted no appearance, so it
    // posts no disappearance either.
    bool wasOnScreen = _phase == Phase::Shown || _phase == Phase::FadingOut;
    _phase = Phase::Hidden;
    setAlpha(0);
    if (_activityIndicator) _activityIndicator->stopAnimating();
    _ringLayer->removeAnimationForKey(kRingSpinKey);
    removeFromSuperview();
    if (wasOnScreen) post(SVProgressHUDDidDisappearNotification);
    // Runs last, with the phase Hidden and the view detached, so a show started from the
    // completion begins afresh.
    if (completion) completion();
}

// An invalidated timer does not fire, so a completion waiting in a delayed dismissal is dropped
// with it.
void SVProgressHUDView::cancelTimers() {
    if (_fadeOutTimer) _fadeOutTimer->invalidate();
    if (_graceTimer) _graceTimer->invalidate();
    _fadeOutTimer = nullptr;
    _graceTimer = nullptr;
}

void SVProgressHUDView::updateRing() {
    auto& s = settings();
    bool withText = !_statusLabel->text().empty();
    CGFloat radius = withText ? s.ringRadius : s.ringNoTextRadius;
    // Radius 18 and thickness 2 give a side of 38 with the centre at 19, so the stroke's outer
    // edge, 18 + 1, just touches the frame. Without text, radius 24 gives 50.
    CGFloat side = 2 * radius + s.ringThickness;
    _ringView->setFrame({{0, 0}, {side, side}});
    CGPoint center{side / 2, side / 2};
    // Starts at twelve o'clock and runs clockwise, so a stroke end of 0.25 stops at three o'clock.
    auto circle = UIBezierPath::bezierPathWithArcCenter(center, radius, -M_PI_2, 3 * M_PI_2, true);
    _ringLayer->setFrame({{0, 0}, {side, side}});
    _ringBackgroundLayer->setFrame({{0, 0}, {side, side}});
    _ringLayer->setPath(circle->CGPath());
    _ringBackgroundLayer->setPath(circle->CGPath());
    // A ring left turning from an earlier spinner would carry its rotation into the progress arc.
    _ringLayer->removeAnimationForKey(kRingSpinKey);
    if (_progress >= 0) {
        _ringLayer->setStrokeStart(0);
        _ringLayer->setStrokeEnd(_progress);
        _ringBackgroundLayer->setHidden(false);
    } else if (_showsRing) {
        // The indefinite ring: a part of the circle turning once a second.
        _ringLayer->setStrokeStart(0);
        _ringLayer->setStrokeEnd(0.75);
        _ringBackgroundLayer->setHidden(true);
        auto spin = CABasicAnimation::animationWithKeyPath("transform.rotation.z");
        spin->setFromValue(CGFloat(0));
        spin->setToValue(CGFloat(2 * M_PI));
        spin->setDuration(1);
        // Repeats without end; the spin stops only when the animation is removed.
        spin->setRepeatCount(HUGE_VALF);
        _ringLayer->addAnimation(spin, kRingSpinKey);
    }
}

void SVProgressHUDView::layoutSubviews() {
    auto& s = settings();
    // Follows the container when its size changes, so the mask still covers it and the box is
    // centred again.
    if (auto parent = superview()) setFrame(parent->bounds());

    CGSize labelSize{0, 0};
    if (!_statusLabel->isHidden() && !_statusLabel->text().empty()) {
        labelSize = _statusLabel->sizeThatFits({kLabelMaxWidth, kLabelMaxHeight});
        // Rounded up, because a label even a fraction too narrow could wrap or cut its text.
        labelSize.width = std::min(std::ceil(labelSize.width), kLabelMaxWidth);
        labelSize.height = std::min(std::ceil(labelSize.height), kLabelMaxHeight);
    }
    CGSize content{0, 0};
    UIView::Ptr contentView;
    // At most one part is placed above the label: an image goes before the native indicator, and
    // that before the ring.
    if (_hasImage) {
        content = s.imageViewSize;
        contentView = _imageView;
    } else if (_activityIndicator && !_activityIndicator->isHidden()) {
        content = _activityIndicator->sizeThatFits({0, 0});
        contentView = _activityIndicator;
    } else if (_showsRing) {
        content = _ringView->frame().size;
        contentView = _ringView;
    }
    bool both = labelSize.height > 0 && content.height > 0;
    CGFloat width = kHorizontalSpacing + std::max(labelSize.width, content.width) + kHorizontalSpacing;
    // A 28 by 28 image over a 100 by 18 label gives a height of 12 + 28 + 8 + 18 + 12 = 78 and a
    // width of 12 + 100 + 12 = 124.
    CGFloat height = kVerticalSpacing + content.height + (both ? kLabelSpacing : 0) + labelSize.height +
                     kVerticalSpacing;
    width = std::max(width, s.minimumSize.width);
    height = std::max(height, s.minimumSize.height);

    CGRect bounds = this->bounds();
    CGPoint center{CGRectGetMidX(bounds) + s.offsetFromCenter.horizontal,
                   CGRectGetMidY(bounds) + s.offsetFromCenter.vertical};
    // Rounded to whole points to keep edges sharp. In a 320 by 480 container with no offset, the
    // 124 by 78 box lands at 98, 201.
    _hudView->setFrame({{std::round(center.x - width / 2), std::round(center.y - height / 2)}, {width, height}});

    // Centres the parts as one group, which matters when the minimum size enlarges the box. At
    // height 78 the top is 12 and the label starts at 48; with a minimum height of 100 they become
    // 23 and 59.
    CGFloat top = std::round((height - content.height - (both ? kLabelSpacing : 0) - labelSize.height) / 2);
    if (contentView) contentView->setFrame({{std::round((width - content.width) / 2), top}, content});
    _statusLabel->setFrame({{std::round((width - labelSize.width) / 2), top + content.height + (both ? kLabelSpacing : 0)},
                            labelSize});
}

void SVProgressHUDView::touchesBegan(const UITouchSet&, UIEvent*) {
    // Taken: with a mask, what lies below receives nothing while the HUD shows.
}

// Sends the label's text as it is at that moment, so observers get the status currently held, not
// the one the HUD first appeared with.
void SVProgressHUDView::post(const std::string& name) {
    NSDictionary info;
    info[SVProgressHUDStatusUserInfoKey] = _statusLabel->text();
    NSNotificationCenter::defaultCenter()->postNotificationName(name, nullptr, info);
}
