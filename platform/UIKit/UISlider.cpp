/*
 * Shows a value as a thumb on a two-part track and turns drags of the thumb back into values. The
 * colour and image setters end in updateLooks and the range setters in setValue; both lead to
 * layoutSubviews, which derives the three frames from _value through the overridable rect methods.
 * Tracking runs begin, continue, end: the grab offset and starting value stored at the beginning
 * are read by the later steps.
 */
#include "UIKit/UISlider.h"

#include <algorithm>
#include <cmath>

#include "UIKit/UIImageView.h"
#include "UIKit/UITouch.h"

namespace {
constexpr CGFloat kTrackHeight = 2;
constexpr CGFloat kTrackEnd = 2;     // points left at each end of the bounds
constexpr CGFloat kThumbOverhang = 2;  // the thumb's travel beyond each end of the track
constexpr CGFloat kThumbSide = 28;
constexpr CGFloat kGrabMargin = 10;

UIColor::Ptr defaultMaximumTrack() {
    static const auto color = UIColor::colorWithWhite(0.72, 1);
    return color;
}
}  // namespace

void UISlider::initWithFrame(CGRect frame) {
    UIControl::initWithFrame(frame);
    setOpaque(false);
    auto make = [&] {
        auto view = NSAlloc<UIImageView>();
        view->initWithFrame(CGRectZero);
        addSubview(view);
        return view;
    };
    _minimumTrack = make();
    _maximumTrack = make();
    _thumb = make();
    _thumb->layer()->setShadowColor(CGColor::rgb(0, 0, 0, 1));
    _thumb->layer()->setShadowOpacity(0.25);
    _thumb->layer()->setShadowOffset({0, 2});
    _thumb->layer()->setShadowRadius(2);
    updateLooks();
}

UISlider::Ptr UISlider::sliderWithFrame(CGRect frame) {
    auto slider = NSAlloc<UISlider>();
    slider->initWithFrame(frame);
    return slider;
}

UISlider::~UISlider() = default;

// Values.

void UISlider::setValue(float value, bool animated) {
    if (!std::isfinite(value)) return;
    // std::clamp requires its bounds in order, so the upper one is never allowed below the
    // minimum.
    _value = std::clamp(value, _minimumValue, std::max(_minimumValue, _maximumValue));
    if (animated) {
        auto weak = NSWeak(this);
        // Running the layout inside the block is what makes the frame changes animate. The block
        // holds the slider weakly and so does not keep it alive.
        UIView::animateWithDuration(0.2, [weak] {
            if (auto s = weak.lock()) s->layoutSubviews();
        });
    } else {
        setNeedsLayout();
    }
}

void UISlider::setMinimumValue(float value) {
    _minimumValue = value;
    // The maximum is pushed up rather than the new minimum refused: on a range of 0 to 1, a
    // minimum of 5 gives 5 to 5, and setValue then moves the value to 5.
    if (_maximumValue < value) _maximumValue = value;
    setValue(_value);
}

void UISlider::setMaximumValue(float value) {
    _maximumValue = value;
    if (_minimumValue > value) _minimumValue = value;
    setValue(_value);
}

void UISlider::setMinimumTrackTintColor(UIColor::Ptr color) {
    _minimumTrackTintColor = std::move(color);
    updateLooks();
}

void UISlider::setMaximumTrackTintColor(UIColor::Ptr color) {
    _maximumTrackTintColor = std::move(color);
    updateLooks();
}

void UISlider::setThumbTintColor(UIColor::Ptr color) {
    _thumbTintColor = std::move(color);
    updateLooks();
}

// The member pointer lets one search serve all three kinds of image. A state's entry may exist
// with only another kind set, so a null member falls back to the normal state just as a missing
// entry does.
UIImage::Ptr UISlider::lookUp(UIControlState state, UIImage::Ptr StateImages::*member) const {
    if (auto it = _images.find(state); it != _images.end() && it->second.*member) return it->second.*member;
    if (auto it = _images.find(UIControlStateNormal); it != _images.end()) return it->second.*member;
    return nullptr;
}

void UISlider::setThumbImage(UIImage::Ptr image, UIControlState state) {
    _images[state].thumb = std::move(image);
    updateLooks();
}
UIImage::Ptr UISlider::thumbImageForState(UIControlState state) const { return lookUp(state, &StateImages::thumb); }

void UISlider::setMinimumTrackImage(UIImage::Ptr image, UIControlState state) {
    _images[state].minimumTrack = std::move(image);
    updateLooks();
}
UIImage::Ptr UISlider::minimumTrackImageForState(UIControlState state) const {
    return lookUp(state, &StateImages::minimumTrack);
}

void UISlider::setMaximumTrackImage(UIImage::Ptr image, UIControlState state) {
    _images[state].maximumTrack = std::move(image);
    updateLooks();
}
UIImage::Ptr UISlider::maximumTrackImageForState(UIControlState state) const {
    return lookUp(state, &StateImages::maximumTrack);
}

// An image replaces the tint colour, the rounded corners and, on the thumb, the shadow. Layout is
// requested at the end because a new image can change the thumb's size or the track's height.
void UISlider::updateLooks() {
    UIControlState s = state();
    auto minImage = minimumTrackImageForState(s), maxImage = maximumTrackImageForState(s);
    _minimumTrack->setImage(minImage);
    _minimumTrack->setBackgroundColor(minImage ? nullptr : (_minimumTrackTintColor ? _minimumTrackTintColor : tintColor()));
    _maximumTrack->setImage(maxImage);
    _maximumTrack->setBackgroundColor(maxImage ? nullptr : (_maximumTrackTintColor ? _maximumTrackTintColor : defaultMaximumTrack()));
    for (auto& track : {_minimumTrack, _maximumTrack}) track->layer()->setCornerRadius(track->image() ? 0 : kTrackHeight / 2);
    auto thumbImage = thumbImageForState(s);
    _thumb->setImage(thumbImage);
    _thumb->setBackgroundColor(thumbImage ? nullptr : (_thumbTintColor ? _thumbTintColor : UIColor::whiteColor()));
    _thumb->layer()->setCornerRadius(thumbImage ? 0 : kThumbSide / 2);
    _thumb->layer()->setShadowOpacity(thumbImage ? 0 : 0.25);
    CGFloat alpha = isEnabled() ? 1 : 0.5;
    for (auto& view : {_minimumTrack, _maximumTrack, _thumb}) view->setAlpha(alpha);
    setNeedsLayout();
}

// Geometry.

CGSize UISlider::thumbSize() const {
    if (auto image = currentThumbImage()) return image->size();
    return {kThumbSide, kThumbSide};
}

CGRect UISlider::trackRectForBounds(CGRect bounds) const {
    CGFloat height = kTrackHeight;
    if (auto image = minimumTrackImageForState(state())) height = image->size().height;
    return CGRectMake(bounds.origin.x + kTrackEnd, bounds.origin.y + (bounds.size.height - height) / 2,
                      std::max<CGFloat>(0, bounds.size.width - 2 * kTrackEnd), height);
}

// With bounds 200 wide the track starts at 2 and is 196 wide, so a 28 point thumb travels 196 + 4
// - 28 = 172. At 0.5 on a range of 0 to 1 its left edge is at 86 and its centre at 100. An empty
// range puts it at the start.
CGRect UISlider::thumbRectForBounds(CGRect, CGRect trackRect, float value) const {
    CGSize size = thumbSize();
    float range = _maximumValue - _minimumValue;
    CGFloat fraction = range > 0 ? std::clamp<CGFloat>((value - _minimumValue) / range, 0, 1) : 0;
    CGFloat travel = trackRect.size.width + 2 * kThumbOverhang - size.width;
    return CGRectMake(trackRect.origin.x - kThumbOverhang + fraction * travel,
                      CGRectGetMidY(trackRect) - size.height / 2, size.width, size.height);
}

// The inverse of thumbRectForBounds, so the two formulas must change together. In the same 200
// point slider the centre starts at 14, and x = 100 gives 86 / 172 = 0.5. With no room to travel
// the result is the minimum.
float UISlider::valueForThumbCentre(CGFloat x) const {
    CGRect track = trackRectForBounds(bounds());
    CGSize size = thumbSize();
    CGFloat travel = track.size.width + 2 * kThumbOverhang - size.width;
    CGFloat start = track.origin.x - kThumbOverhang + size.width / 2;
    CGFloat fraction = travel > 0 ? std::clamp<CGFloat>((x - start) / travel, 0, 1) : 0;
    return float(_minimumValue + fraction * (_maximumValue - _minimumValue));
}

void UISlider::layoutSubviews() {
    CGRect b = bounds();
    CGRect track = trackRectForBounds(b);
    CGRect thumb = thumbRectForBounds(b, track, _value);
    // The two track parts meet under the thumb's centre; the clamp keeps both widths from going
    // negative when the thumb's rect reaches past the track.
    CGFloat split = std::clamp(CGRectGetMidX(thumb), track.origin.x, CGRectGetMaxX(track));
    _minimumTrack->setFrame(CGRectMake(track.origin.x, track.origin.y, split - track.origin.x, track.size.height));
    _maximumTrack->setFrame(CGRectMake(split, track.origin.y, CGRectGetMaxX(track) - split, track.size.height));
    _thumb->setFrame(thumb);
}

CGSize UISlider::sizeThatFits(CGSize size) const {
    CGSize thumb = thumbSize();
    return {size.width > 0 ? size.width : bounds().size.width, std::max<CGFloat>(31, thumb.height)};
}

CGSize UISlider::intrinsicContentSize() const { return {UIViewNoIntrinsicMetric, std::max<CGFloat>(31, thumbSize().height)}; }

// Touches.

bool UISlider::beginTrackingWithTouch(UITouch& touch, UIEvent*) {
    CGPoint p = touch.locationInView(self<UIView>());
    CGRect b = bounds();
    CGRect thumb = thumbRectForBounds(b, trackRectForBounds(b), _value);
    // Negative insets enlarge the rect: the 28 point thumb can be grabbed in a 48 point square.
    if (!CGRectContainsPoint(CGRectInset(thumb, -kGrabMargin, -kGrabMargin), p)) return false;
    // Keeps the thumb from jumping under the finger. Grabbed at 105 with its centre at 100, it is
    // centred at 110 when the finger reaches 115.
    _grabOffset = p.x - CGRectGetMidX(thumb);
    _valueAtStart = _value;
    updateLooks();
    return true;
}

bool UISlider::continueTrackingWithTouch(UITouch& touch, UIEvent*) {
    // The strong reference keeps the slider alive if an action drops the last other one.
    auto keep = self<UISlider>();
    CGPoint p = touch.locationInView(keep);
    float next = valueForThumbCentre(p.x - _grabOffset);
    if (next != _value) {
        // The value is already within the range, so setValue is not needed. Laying out at once
        // puts the thumb in place before the actions run.
        _value = next;
        layoutSubviews();
        if (_continuous) sendActionsForControlEvents(UIControlEventValueChanged);
    }
    return true;
}

void UISlider::endTrackingWithTouch(UITouch*, UIEvent*) {
    auto keep = self<UISlider>();
    updateLooks();
    if (!_continuous && _value != _valueAtStart) sendActionsForControlEvents(UIControlEventValueChanged);
}

// The value reached by the drag stays, and no event is sent from here.
void UISlider::cancelTrackingWithEvent(UIEvent*) { updateLooks(); }
