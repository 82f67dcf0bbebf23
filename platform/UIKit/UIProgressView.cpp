/*
 * Draws progress with two image views, the bar added after the track so that it lies on top. The
 * style, colour and image setters store their value and run updateLooks, which decides what both
 * views show. setProgress stores the fraction and runs layoutSubviews, which sizes the bar through
 * progressRect. Both steps use the two views, so initWithFrame has to run before any setter.
 */
#include "UIKit/UIProgressView.h"

#include <algorithm>
#include <cmath>

#include "UIKit/UIImageView.h"

namespace {
UIColor::Ptr defaultTrack() {
    static const auto color = UIColor::colorWithWhite(0.72, 1);
    return color;
}
}  // namespace

void UIProgressView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(CGRectMake(frame.origin.x, frame.origin.y, frame.size.width, height));
    setOpaque(false);
    setClipsToBounds(true);
    _track = NSAlloc<UIImageView>();
    _track->initWithFrame(CGRectZero);
    addSubview(_track);
    _bar = NSAlloc<UIImageView>();
    _bar->initWithFrame(CGRectZero);
    addSubview(_bar);
    updateLooks();
}

void UIProgressView::initWithProgressViewStyle(UIProgressViewStyle style) {
    initWithFrame(CGRectZero);
    setProgressViewStyle(style);
}

UIProgressView::Ptr UIProgressView::progressViewWithStyle(UIProgressViewStyle style) {
    auto view = NSAlloc<UIProgressView>();
    view->initWithProgressViewStyle(style);
    return view;
}

UIProgressView::~UIProgressView() = default;

void UIProgressView::setProgressViewStyle(UIProgressViewStyle style) {
    _style = style;
    updateLooks();
}

void UIProgressView::setProgress(float progress, bool animated) {
    // NaN and both infinities become 0, since clamp would let NaN through into the bar's width;
    // finite values such as 1.5 become 1.
    _progress = std::isfinite(progress) ? std::clamp(progress, 0.0f, 1.0f) : 0.0f;
    if (animated) {
        // The block holds the view weakly, so it does not keep the view alive and does nothing
        // once the view is gone.
        auto weak = NSWeak(this);
        UIView::animateWithDuration(0.25, [weak] {
            if (auto v = weak.lock()) v->layoutSubviews();
        });
    } else {
        // Keeps the bar from sliding when the caller is itself inside an animation block.
        UIView::performWithoutAnimation([&] { layoutSubviews(); });
    }
}

void UIProgressView::setProgressTintColor(UIColor::Ptr color) {
    _progressTintColor = std::move(color);
    updateLooks();
}

void UIProgressView::setTrackTintColor(UIColor::Ptr color) {
    _trackTintColor = std::move(color);
    updateLooks();
}

void UIProgressView::setProgressImage(UIImage::Ptr image) {
    _progressImage = std::move(image);
    updateLooks();
}

void UIProgressView::setTrackImage(UIImage::Ptr image) {
    _trackImage = std::move(image);
    updateLooks();
}

void UIProgressView::updateLooks() {
    _track->setImage(_trackImage);
    UIColor::Ptr track = _trackTintColor ? _trackTintColor
                                         : (_style == UIProgressViewStyleBar ? UIColor::clearColor() : defaultTrack());
    // An image takes precedence over colour: with one set the background is cleared, so no colour
    // shows through its transparent parts.
    _track->setBackgroundColor(_trackImage ? nullptr : track);
    _bar->setImage(_progressImage);
    _bar->setBackgroundColor(_progressImage ? nullptr : (_progressTintColor ? _progressTintColor : tintColor()));
}

CGRect UIProgressView::progressRect() const {
    CGRect b = bounds();
    // At a width of 200 and a progress of 0.25 the bar is 50 wide.
    return CGRectMake(b.origin.x, b.origin.y, b.size.width * _progress, b.size.height);
}

void UIProgressView::layoutSubviews() {
    _track->setFrame(bounds());
    _bar->setFrame(progressRect());
}

CGSize UIProgressView::sizeThatFits(CGSize size) const {
    // The proposed height is ignored, so 320 x 50 gives 320 x 2; without a positive width the
    // present one is kept.
    return {size.width > 0 ? size.width : bounds().size.width, height};
}
