/*
 * Draws the switch from two plain views and follows the finger over them. _on is the committed
 * state, while _dragSide is only what a drag currently shows; updateLooks takes the side to draw
 * as an argument so that the two can differ. setOn commits a state, and touch tracking reaches it
 * only at the end or on cancel.
 */
#include "UIKit/UISwitch.h"

#include <cmath>

#include "QuartzCore/CATransaction.h"
#include "UIKit/UITouch.h"

namespace {
constexpr CGFloat kInset = 2;
constexpr CGFloat kThumb = UISwitch::height - 2 * kInset;
constexpr CGFloat kDragStart = 4;  // points the finger moves before a touch counts as a drag

UIColor::Ptr defaultOnTint() {
    static const auto color = UIColor::colorWithRed(52.0 / 255, 199.0 / 255, 89.0 / 255, 1);
    return color;
}

UIColor::Ptr defaultOffTint() {
    static const auto color = UIColor::colorWithRed(229.0 / 255, 229.0 / 255, 234.0 / 255, 1);
    return color;
}
}  // namespace

void UISwitch::initWithFrame(CGRect frame) {
    UIControl::initWithFrame(CGRectMake(frame.origin.x, frame.origin.y, width, height));
    setOpaque(false);
    _track = UIView::viewWithFrame(CGRectMake(0, 0, width, height));
    _track->setUserInteractionEnabled(false);
    _track->layer()->setCornerRadius(height / 2);
    _track->layer()->setBorderWidth(1.5);
    addSubview(_track);
    _thumb = UIView::viewWithFrame(thumbFrame(false));
    _thumb->setUserInteractionEnabled(false);
    _thumb->layer()->setCornerRadius(kThumb / 2);
    _thumb->layer()->setShadowColor(CGColor::rgb(0, 0, 0, 1));
    _thumb->layer()->setShadowOpacity(0.25);
    _thumb->layer()->setShadowOffset({0, 2});
    _thumb->layer()->setShadowRadius(2);
    addSubview(_thumb);
    updateLooks(false);
}

UISwitch::Ptr UISwitch::switchWithFrame(CGRect frame) {
    auto control = NSAlloc<UISwitch>();
    control->initWithFrame(frame);
    return control;
}

UISwitch::~UISwitch() = default;

CGRect UISwitch::thumbFrame(bool on) const {
    return CGRectMake(on ? width - kInset - kThumb : kInset, kInset, kThumb, kThumb);
}

void UISwitch::updateLooks(bool thumbOn) {
    UIColor::Ptr on = _onTintColor ? _onTintColor : defaultOnTint();
    UIColor::Ptr off = _offTintColor ? _offTintColor : defaultOffTint();
    _track->setBackgroundColor(thumbOn ? on : UIColor::clearColor());
    _track->layer()->setBorderColor((thumbOn ? on : off)->CGColor());
    _thumb->setBackgroundColor(_thumbTintColor ? _thumbTintColor : UIColor::whiteColor());
    _thumb->setFrame(thumbFrame(thumbOn));
    // Reapplies the enabled or faded alpha along with the colours.
    stateDidChange();
}

void UISwitch::setOn(bool on, bool animated) {
    _on = on;
    if (animated) {
        auto weak = NSWeak(this);
        UIView::animateWithDuration(0.25, [weak, on] {
            if (auto s = weak.lock()) s->updateLooks(on);
        });
    } else {
        // Without this, a plain setOn made inside someone else's animation block would slide the
        // thumb too.
        UIView::performWithoutAnimation([&] { updateLooks(on); });
    }
}

void UISwitch::setOnTintColor(UIColor::Ptr color) {
    _onTintColor = std::move(color);
    updateLooks(_on);
}

void UISwitch::setThumbTintColor(UIColor::Ptr color) {
    _thumbTintColor = std::move(color);
    updateLooks(_on);
}

void UISwitch::setOffTintColor(UIColor::Ptr color) {
    _offTintColor = std::move(color);
    updateLooks(_on);
}

void UISwitch::layoutSubviews() {
    _track->setFrame(CGRectMake(0, 0, width, height));
    // During tracking the thumb's place belongs to the touch methods, so a layout pass leaves it
    // alone.
    if (!isTracking()) _thumb->setFrame(thumbFrame(_dragged ? _dragSide : _on));
}

void UISwitch::tintColorDidChange() { updateLooks(_on); }
void UISwitch::stateDidChange() {
    // Disabled switches show faded (their own alpha stays the application's).
    _track->setAlpha(isEnabled() ? 1 : 0.5);
    _thumb->setAlpha(isEnabled() ? 1 : 0.5);
}

// Touches.

bool UISwitch::beginTrackingWithTouch(UITouch& touch, UIEvent*) {
    _dragged = false;
    _dragSide = _on;
    _startX = touch.locationInView(self<UIView>()).x;
    return true;
}

bool UISwitch::continueTrackingWithTouch(UITouch& touch, UIEvent*) {
    CGFloat x = touch.locationInView(self<UIView>()).x;
    // Once past the threshold the touch remains a drag, even if the finger returns to where it
    // started.
    if (!_dragged && std::fabs(x - _startX) < kDragStart) return true;
    _dragged = true;
    // The finger's position counts, not its direction: with the middle at 25.5, a switch that is
    // on, touched at 10 and moved to 15, shows off.
    bool side = x >= width / 2;
    if (side != _dragSide) {
        _dragSide = side;
        UIView::performWithoutAnimation([&] { updateLooks(side); });
    }
    return true;
}

void UISwitch::endTrackingWithTouch(UITouch*, UIEvent*) {
    auto keep = self<UISwitch>();
    // An undragged touch toggles only when released inside. Only horizontal movement makes a drag,
    // so a finger can leave vertically and change nothing.
    bool target = _dragged ? _dragSide : (isTouchInside() ? !_on : _on);
    _dragged = false;
    if (target == _on) {
        setOn(_on, true);
        return;
    }
    // The state is set before the event is sent, so handlers read the new value from isOn. The
    // strong reference above covers a handler that releases the switch.
    setOn(target, true);
    sendActionsForControlEvents(UIControlEventValueChanged);
}

void UISwitch::cancelTrackingWithEvent(UIEvent*) {
    _dragged = false;
    // _on was not changed by the drag, so this puts the thumb back where the touch found it,
    // without an event.
    setOn(_on, false);
}
