// Showing and hiding the alert on the application's window: the observers it holds while up, the
// rise and fade animations of the box and of the list's sheet, and the turn to the interface's orientation.
#include "common/alerts/QZCNimbravaAlertView.h"

#include <cmath>

#include "Foundation/NSNotificationCenter.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIKeyboard.h"
#include "common/alerts/QZCNimbravaAlertViewLayout.h"

using namespace QZCNimbravaAlertLayout;

// MARK: - Showing and hiding

void QZCNimbravaAlertView::addObservers() {
    // The flag keeps a second call from registering the three observers twice, which would raise
    // the box twice for one keyboard.
    if (_hasAddObservers) return;
    _hasAddObservers = true;
    auto center = NSNotificationCenter::defaultCenter();
    auto weakSelf = NSWeak(this);
    auto me = std::static_pointer_cast<NSObject>(std::static_pointer_cast<UIView>(self()));
    center->addObserver(me, [weakSelf](const NSNotification& note) {
        if (auto alert = weakSelf.lock()) alert->keyboardWillShow(note);
    }, UIKeyboardWillShowNotification, nullptr);
    center->addObserver(me, [weakSelf](const NSNotification& note) {
        if (auto alert = weakSelf.lock()) alert->keyboardWillHide(note);
    }, UIKeyboardWillHideNotification, nullptr);
    center->addObserver(me, [weakSelf](const NSNotification&) {
        if (auto alert = weakSelf.lock()) alert->hide();
    }, hideNotification, nullptr);
}

void QZCNimbravaAlertView::removeObservers() {
    if (!_hasAddObservers) return;
    _hasAddObservers = false;
    // The cast goes through UIView, as in addObservers, so that the address is that of the same
    // NSObject base that was registered.
    NSNotificationCenter::defaultCenter()->removeObserver(static_cast<const NSObject*>(static_cast<const UIView*>(this)));
}

// The argument is ignored, and a call while the alert is up does nothing. The box starts out
// transparent, small or below the screen, and the animations bring it to its place; the callbacks
// hold the alert weakly, so a pending animation does not keep it alive.
void QZCNimbravaAlertView::show(const std::shared_ptr<NSObject>&) {
    if (_isOnShowing) return;
    addObservers();
    auto application = UIApplication::sharedApplication();
    auto delegate = application->delegate();
    auto reference = delegate && delegate->window() ? delegate->window() : application->keyWindow();
    // Overlays live on the application delegate's window (the key window when it has none), so the
    // push tap and the other overlays find them there.
    auto window = reference;
    if (!window) return;
    window->addSubview(std::static_pointer_cast<UIView>(shared_from_this()));
    _alertWindow = window;
    // The half-black veil is used when the window is not rotated or scaled; otherwise the veil is
    // clear.
    const bool upright = !reference || CGAffineTransformIsIdentity(reference->transform());
    _backgroundView->setBackgroundColor(upright ? UIColor::blackColor()->colorWithAlphaComponent(0.5)
                                                : UIColor::clearColor());
    setFrame(nimbravaAlertScreenBounds());
    _isOnShowing = true;

    auto weakSelf = NSWeak(this);
    if (_style == StyleList) {
        // The resting place counts the bottom margin on top of the content height: a screen of
        // 667, content of 300 and margin of 34 give a top of 333.
        const CGFloat top = screenHeight() - _contentHeight - _bottomMargin;
        setTop(_contentView, screenHeight());
        _contentView->setAlpha(0);
        UIView::animateWithDuration(duration(0.3), [weakSelf, top] {
            auto alert = weakSelf.lock();
            if (!alert) return;
            alert->_backgroundView->setAlpha(1);
            setTop(alert->_contentView, top);
            alert->_contentView->setAlpha(1);
        }, [weakSelf, top](bool) {
            auto alert = weakSelf.lock();
            // The alert may have been hidden while the first animation ran; settling it then would
            // pull the sheet back up.
            if (!alert || !alert->_isOnShowing) return;
            UIView::animateWithDuration(alert->duration(0.2), [weakSelf, top] {
                if (auto shown = weakSelf.lock()) setTop(shown->_contentView, top);
            });
        });
        return;
    }
    _contentView->setTransform(CGAffineTransformMakeScale(0.1, 0.1));
    _contentView->setAlpha(0);
    UIView::animateWithDuration(duration(0.3), [weakSelf] {
        auto alert = weakSelf.lock();
        if (!alert) return;
        alert->_backgroundView->setAlpha(1);
        alert->_contentView->setTransform(CGAffineTransformIdentity);
        alert->_contentView->setAlpha(1);
    }, [weakSelf](bool) {
        auto alert = weakSelf.lock();
        if (!alert || !alert->_isOnShowing) return;
        UIView::animateWithDuration(alert->duration(0.2), [weakSelf] {
            auto shown = weakSelf.lock();
            if (!shown) return;
            CGPoint centre = CGPointMake(CGRectGetMidX(shown->_backgroundView->bounds()),
                                         CGRectGetMidY(shown->_backgroundView->bounds()));
            // The same lift by half the title height as in createVeilAndBox, so the box does not
            // jump when it settles; a title of 40 lifts it by 20.
            if (shown->_style == StyleHeadMessage || shown->_style == StyleError) centre.y -= shown->_titleHeight / 2;
            shown->_contentView->setCenter(centre);
        });
    });
}

// The order matters. The fade starts first, the delegate is told while the alert still counts as
// showing, and then the flag and observers are cleared. The local reference keeps the object alive
// should the delegate or the removal drop the last one.
void QZCNimbravaAlertView::hide() {
    if (!_isOnShowing) return;
    auto keep = self();
    fadeOut();
    if (auto delegate = liveDelegate()) delegate->dissMiss();
    // Cleared before lowerForKeyboard, which then gives back the autoLand setting and the
    // orientation without moving the box that is fading out.
    _isOnShowing = false;
    removeObservers();
    // The keyboard's hide is no longer observed: the alert lets go of what it took while raised.
    lowerForKeyboard();
}

// Called when a fade has ended. If the alert was shown again in the meantime the flag is set, and
// the view must stay.
void QZCNimbravaAlertView::removeFromWindow() {
    if (!_isOnShowing) removeFromSuperview();
}

void QZCNimbravaAlertView::fadeOut() {
    if (!_contentView) return;
    auto weakSelf = NSWeak(this);
    if (_withOutAnimation) {
        _backgroundView->setAlpha(0);
        _contentView->setAlpha(0);
        if (_style == StyleList) setTop(_contentView, screenHeight());
        // Removed directly and not through removeFromWindow, since hide clears _isOnShowing after
        // this call and the check there would keep the view.
        removeFromSuperview();
        return;
    }
    if (_style == StyleList) {
        // The sheet is put at its resting place first, so that the slide down starts from there
        // even if the rise was not finished.
        setTop(_contentView, screenHeight() - _contentHeight - _bottomMargin);
        _contentView->setAlpha(1);
        UIView::animateWithDuration(0.3, [weakSelf] {
            auto alert = weakSelf.lock();
            if (!alert) return;
            alert->_backgroundView->setAlpha(0);
            setTop(alert->_contentView, screenHeight());
            alert->_contentView->setAlpha(0);
        }, [weakSelf](bool) {
            UIView::animateWithDuration(0.2, [weakSelf] {
                if (auto alert = weakSelf.lock()) setTop(alert->_contentView, screenHeight());
            }, [weakSelf](bool) {
                if (auto alert = weakSelf.lock()) alert->removeFromWindow();
            });
        });
        return;
    }
    _contentView->setTransform(CGAffineTransformIdentity);
    _contentView->setAlpha(1);
    UIView::animateWithDuration(0.3, [weakSelf] {
        auto alert = weakSelf.lock();
        if (!alert) return;
        alert->_backgroundView->setAlpha(0);
        alert->_contentView->setTransform(CGAffineTransformMakeScale(0.1, 0.1));
        alert->_contentView->setAlpha(0);
    }, [weakSelf](bool) {
        auto alert = weakSelf.lock();
        if (!alert) return;
        // Brings the box back to the middle after the fade, which also undoes a raise left over
        // from the keyboard.
        alert->_contentView->setCenter(CGPointMake(CGRectGetMidX(alert->_backgroundView->bounds()),
                                                   CGRectGetMidY(alert->_backgroundView->bounds())));
        alert->removeFromWindow();
    });
}

// An index other than the cancel one means the other button. The text is empty when that button
// was not made, and for the update style's cancel, which has its title blanked.
std::string QZCNimbravaAlertView::buttonTitleAtIndex(NSInteger index) const {
    const auto& button = index == _cancelButtonIndex ? _buttonCancel : _buttonOther;
    return button ? button->titleForState(UIControlStateNormal) : "";
}

// One pixel-sized point of colour that a button stretches over its background, which allows a
// colour per control state. The context is not opaque, so clear and half-clear colours keep their
// transparency; without a colour the image stays clear.
UIImage::Ptr QZCNimbravaAlertView::imageWithColor(const UIColor::Ptr& color) {
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(1, 1), false, 0);
    auto context = UIGraphicsGetCurrentContext();
    if (context && color) {
        CGContextSetFillColorWithColor(context, color->CGColor());
        CGContextFillRect(context, CGRectMake(0, 0, 1, 1));
    }
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

void QZCNimbravaAlertView::changeAlertInterFaceOrientation() {
    auto application = UIApplication::sharedApplication();
    auto delegate = application->delegate();
    auto reference = delegate && delegate->window() ? delegate->window() : application->keyWindow();
    auto window = alertWindow();
    if (!reference || !window) return;
    const UIInterfaceOrientation orientation = application->statusBarOrientation();
    const CGRect screen = nimbravaAlertScreenBounds();
    if (orientation == 3 || orientation == 4) {
        // Read before the window is turned: window and reference can be the same object, and its
        // frame changes with the transform.
        const CGFloat w = reference->frame().size.width, h = reference->frame().size.height;
        window->setTransform(CGAffineTransformRotate(reference->transform(), orientation == 3 ? M_PI_2 : -M_PI_2));
        // Moves the upright rectangle so that its centre is that of the turned screen. For 320 by
        // 480 the origin is (80, -80) and the centre (240, 160), the middle of 480 by 320.
        window->setFrame(CGRectMake((w - h) * -0.5, (w - h) * 0.5, w, h));
        // Sorted by length, so the result is the same whether the screen bounds are reported
        // upright or turned.
        CGFloat longer = std::max(screen.size.width, screen.size.height);
        CGFloat shorter = std::min(screen.size.width, screen.size.height);
        setFrame(CGRectMake((w - h) * -0.5, (w - h) * 0.5, longer, shorter));
    } else {
        window->setFrame(reference->frame());
        window->setTransform(reference->transform());
        _backgroundView->setFrame(screen);
        setFrame(screen);
    }
    centreHorizontally(_contentView, _backgroundView->bounds().size.width);
    if (_style == StyleList)
        setTop(_contentView, screenHeight());
    else
        _contentView->setCenter(CGPointMake(_contentView->center().x, CGRectGetMidY(_backgroundView->bounds())));
}
