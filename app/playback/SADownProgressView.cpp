/*
 * Builds and drives a modal download card laid over the application's window. showProgressView()
 * sizes the overlay to the window first and then has creatUI() lay out the card, since the card is
 * centred on those bounds. Sizes are design units multiplied by _scale, which setProgress() uses
 * again to turn a fraction into a bar width. The cancel and close buttons both take the overlay
 * down, but they report to different receivers: a callback block and a delegate.
 */
#include "playback/SADownProgressView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Foundation/NSBundle.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"

namespace {

// In the card's units, like the other sizes: the bar starts at 42 and ends at 556 of the card's
// 600.
constexpr CGFloat kBarWidth = 514;

// Rounds to a whole percent, so 0.996 already reads "100%". The caller passes a value held to
// 0..1, so the number never comes near the buffer's 16 characters.
std::string percentText(double progress) {
    char number[16];
    std::snprintf(number, sizeof number, "%0.0f%%", progress * 100);
    return NSLocalizedString("tvm_downning", "") + number;
}

}  // namespace

SADownProgressView::Ptr SADownProgressView::showProgressView() {
    auto delegate = UIApplication::sharedApplication()->delegate();
    auto window = delegate ? delegate->window() : nullptr;
    if (!window) return nullptr;
    auto overlay = NSNew<SADownProgressView>();
    overlay->initWithFrame(window->bounds());
    window->addSubview(overlay);
    overlay->setBackgroundColor(UIColor::colorWithWhite(0, 0.3));
    overlay->creatUI();
    return overlay;
}

void SADownProgressView::creatUI() {
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    // Fixed once, so the card keeps its size when the screen turns.
    _scale = std::min(screen.width, screen.height) / 750;
    // On a screen 375 by 667 points s is 0.5, which makes the card 300 by 162.
    const CGFloat s = _scale;
    _backView = UIView::viewWithFrame(CGRectMake(0, 0, 600 * s, 324 * s));
    _backView->setCenter(CGPointMake(bounds().size.width / 2, bounds().size.height / 2));
    _backView->setBackgroundColor(UIColor::whiteColor());
    _backView->layer()->setCornerRadius(28 * s);
    _backView->setClipsToBounds(true);
    addSubview(_backView);

    // As wide as the card though it starts 42 in: the card clips it.
    _progressLabel = UILabel::labelWithFrame(CGRectMake(42 * s, 60 * s, 600 * s, 50 * s));
    _progressLabel->setFont(UIFont::systemFontOfSize(16));
    _progressLabel->setTextColor(UIColor::blackColor());
    _progressLabel->setText(NSLocalizedString("tvm_downning", "") + "0%");
    _backView->addSubview(_progressLabel);

    const CGRect track = CGRectMake(42 * s, CGRectGetMaxY(_progressLabel->frame()) + 40 * s, kBarWidth * s, 12 * s);
    auto trackView = UIView::viewWithFrame(track);
    trackView->setBackgroundColor(LVColor::lv_colorWithHexString("#F1F2F5"));
    trackView->layer()->setCornerRadius(6 * s);
    _backView->addSubview(trackView);
    // Lies exactly over the track with no width. Progress changes the width alone, so the origin
    // set here must stay the track's.
    _progressView = UIView::viewWithFrame(CGRectMake(track.origin.x, track.origin.y, 0, 12 * s));
    _progressView->setBackgroundColor(LVColor::lv_colorWithHexString("#46B2FF"));
    _progressView->layer()->setCornerRadius(6 * s);
    _backView->addSubview(_progressView);

    auto divider = UIView::viewWithFrame(CGRectMake(0, 234 * s, 600 * s, 1.2 * s));
    divider->setBackgroundColor(LVColor::lv_colorWithHexString("#EDEDEE"));
    _backView->addSubview(divider);

    // The buttons belong to the card and the card to this overlay, so a strong pointer in their
    // handlers would keep the overlay alive in a circle. shared_from_this() also needs an overlay
    // already held by a shared pointer, so this can't run from a constructor.
    std::weak_ptr<SADownProgressView> weak = std::static_pointer_cast<SADownProgressView>(shared_from_this());
    _cancelButton = UIButton::buttonWithType(UIButtonTypeCustom);
    // The divider ends at 234 + 1.2 = 235.2, and 88.8 more reaches the card's bottom edge at 324.
    _cancelButton->setFrame(CGRectMake(0, CGRectGetMaxY(divider->frame()), 600 * s, 88.8 * s));
    _cancelButton->setTitle(NSLocalizedString("tvm_cancel_down", ""), UIControlStateNormal);
    _cancelButton->setTitleColor(LVColor::lv_colorWithHexString("#333333"), UIControlStateNormal);
    _cancelButton->titleLabel()->setFont(UIFont::systemFontOfSize(15));
    _cancelButton->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto self = weak.lock()) self->buttonClick();
    }, UIControlEventTouchUpInside, "buttonClick:");
    _backView->addSubview(_cancelButton);

    auto close = UIButton::buttonWithType(UIButtonTypeCustom);
    // Flush with the card's top right corner, from 512 to 600. It is added last, so it lies above
    // the text label, whose frame runs beneath it.
    close->setFrame(CGRectMake(600 * s - 88 * s, 0, 88 * s, 88 * s));
    close->setImage(UIImage::imageNamed("video_select_close"), UIControlStateNormal);
    close->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto self = weak.lock()) self->backClick();
    }, UIControlEventTouchUpInside, "backClick:");
    _backView->addSubview(close);
    _closeButton = close;
}

void SADownProgressView::setProgress(double progress) {
    // Devices have reported more than the whole and less than nothing.
    _progress = std::isfinite(progress) ? std::clamp(progress, 0.0, 1.0) : 0.0;
    // The value is kept even when the card has not been built; there is just nothing to draw yet.
    if (!_progressView) return;
    CGRect bar = _progressView->frame();
    // A progress of 0.25 at scale 0.5 gives 0.25 * 514 * 0.5 = 64.25 points.
    bar.size.width = _progress * kBarWidth * _scale;
    _progressView->setFrame(bar);
    _progressLabel->setText(percentText(_progress));
}

void SADownProgressView::closeButtonHidden() {
    if (auto close = _closeButton.lock()) close->setHidden(true);
}

void SADownProgressView::hide() { removeFromSuperview(); }

void SADownProgressView::changeViewFrameLand(bool landscape) {
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    // Taking the longer and shorter side makes the result independent of whether the screen's
    // bounds have already turned: 375 by 667 and 667 by 375 both give 667 by 375 for landscape.
    const CGFloat longSide = std::max(screen.width, screen.height), shortSide = std::min(screen.width, screen.height);
    setFrame(landscape ? CGRectMake(0, 0, longSide, shortSide) : CGRectMake(0, 0, shortSide, longSide));
    if (_backView) _backView->setCenter(CGPointMake(frame().size.width / 2, frame().size.height / 2));
}

void SADownProgressView::buttonClick() {
    // A shown 100% is not a finished download (the end event may still be due), so cancel always reaches the
    // owner, who drops its block once the download has ended.
    auto keep = shared_from_this();
    if (_callBackBlock) _callBackBlock();
    removeFromSuperview();
}

void SADownProgressView::backClick() {
    auto keep = shared_from_this();
    // The card is gone before the delegate hears of it, and the cancel block is not run on this
    // path.
    removeFromSuperview();
    if (auto delegate = _delegate.lock()) delegate->performDeletFile();
}
