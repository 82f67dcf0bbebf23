/*
 * Draws the spinner as small spoke layers inside one container layer, and turns only the
 * container. The spokes are thrown away and made anew when the style or colour is set, and layout
 * keeps the container centred. _animating says whether the spinner should turn, while the
 * animation itself lives on the layer under kSpinKey; didMoveToWindow adds it again if the two
 * disagree. initWithFrame has to run before the style or colour setters, since it creates the
 * container they fill.
 */
#include "UIKit/UIActivityIndicatorView.h"

#include <cmath>

#include "QuartzCore/CAKeyframeAnimation.h"
#include "QuartzCore/CATransaction.h"

namespace {
const char* const kSpinKey = "UIActivityIndicatorSpin";

bool isLarge(UIActivityIndicatorViewStyle style) {
    return style == UIActivityIndicatorViewStyleWhiteLarge || style == UIActivityIndicatorViewStyleLarge;
}
}  // namespace

CGFloat UIActivityIndicatorView::sideForStyle(UIActivityIndicatorViewStyle style) { return isLarge(style) ? 37 : 20; }

void UIActivityIndicatorView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    setOpaque(false);
    setUserInteractionEnabled(false);
    _spinner = CALayer::layer();
    layer()->addSublayer(_spinner);
    buildSpokes();
    setHidden(_hidesWhenStopped);
}

void UIActivityIndicatorView::initWithActivityIndicatorStyle(UIActivityIndicatorViewStyle style) {
    CGFloat side = sideForStyle(style);
    // The frame already has the style's side, but the spokes built here still follow the default
    // _style; the setter below replaces them.
    initWithFrame(CGRectMake(0, 0, side, side));
    setActivityIndicatorViewStyle(style);
}

UIActivityIndicatorView::Ptr UIActivityIndicatorView::activityIndicatorWithStyle(UIActivityIndicatorViewStyle style) {
    auto view = NSAlloc<UIActivityIndicatorView>();
    view->initWithActivityIndicatorStyle(style);
    return view;
}

UIActivityIndicatorView::~UIActivityIndicatorView() = default;

void UIActivityIndicatorView::setActivityIndicatorViewStyle(UIActivityIndicatorViewStyle style) {
    // Compared before _style is overwritten. A style of the same side, such as Medium to Gray
    // (both 20), leaves the caller's bounds alone.
    bool resize = sideForStyle(style) != sideForStyle(_style);
    _style = style;
    if (resize) {
        CGPoint c = center();
        CGFloat side = sideForStyle(style);
        setBounds(CGRectMake(0, 0, side, side));
        setCenter(c);
    }
    buildSpokes();
    invalidateIntrinsicContentSize();
}

UIColor::Ptr UIActivityIndicatorView::color() const {
    if (_color) return _color;
    switch (_style) {
        case UIActivityIndicatorViewStyleWhite:
        case UIActivityIndicatorViewStyleWhiteLarge: return UIColor::whiteColor();
        default: return UIColor::grayColor();
    }
}

void UIActivityIndicatorView::setColor(UIColor::Ptr color) {
    _color = std::move(color);
    buildSpokes();
}

void UIActivityIndicatorView::setHidesWhenStopped(bool hides) {
    _hidesWhenStopped = hides;
    // While the spinner turns only the flag changes, and stopAnimating applies it later.
    if (!_animating) setHidden(hides);
}

void UIActivityIndicatorView::buildSpokes() {
    CATransaction::begin();
    // Without this the layer changes would animate implicitly, and the spokes would drift into
    // place.
    CATransaction::setDisableActions(true);
    for (auto& spoke : _spokes) spoke->removeFromSuperlayer();
    _spokes.clear();
    CGFloat side = sideForStyle(_style);
    CGFloat length = side * 0.28, width = isLarge(_style) ? 3.5 : 2;
    ::CGColor base = color()->CGColor();
    _spinner->setBounds(CGRectMake(0, 0, side, side));
    for (int i = 0; i < spokeCount; ++i) {
        auto spoke = CALayer::layer();
        spoke->setBounds(CGRectMake(0, 0, width, length));
        spoke->setCornerRadius(width / 2);
        // Spoke i stands i twelfths of a turn clockwise from the top, fading behind the leading one.
        CGFloat alpha = 1.0 - 0.75 * CGFloat((spokeCount - i) % spokeCount) / spokeCount;
        // Spoke 0 keeps the full alpha, spoke 11 gets 1 - 0.75 / 12 = 0.9375 and spoke 1 gets 1 -
        // 0.75 * 11 / 12 = 0.3125. The factor multiplies the colour's own alpha, so a translucent
        // colour stays translucent.
        spoke->setBackgroundColor(CGColor::rgb(base.red, base.green, base.blue, base.alpha * alpha));
        CGFloat angle = 2 * M_PI * i / spokeCount;
        CGFloat radius = side / 2 - length / 2;
        // y grows downwards, so minus the cosine puts angle 0 at the top. For side 20 the length
        // is 5.6 and the radius 7.2: spoke 0 is centred at (10, 2.8), its outer end on the edge,
        // and spoke 3 at (17.2, 10).
        spoke->setPosition({side / 2 + radius * std::sin(angle), side / 2 - radius * std::cos(angle)});
        spoke->setAffineTransform(CGAffineTransformMakeRotation(angle));
        _spinner->addSublayer(spoke);
        _spokes.push_back(spoke);
    }
    CATransaction::commit();
    setNeedsLayout();
}

void UIActivityIndicatorView::layoutSubviews() {
    CGRect b = bounds();
    CATransaction::begin();
    CATransaction::setDisableActions(true);
    _spinner->setPosition({CGRectGetMidX(b), CGRectGetMidY(b)});
    CATransaction::commit();
}

CGSize UIActivityIndicatorView::sizeThatFits(CGSize) const {
    CGFloat side = sideForStyle(_style);
    return {side, side};
}

void UIActivityIndicatorView::addSpin() {
    // One spoke's step at a time, as the platform's spinner moves.
    std::vector<CAValue> values;
    // The angles run from 0 to 330 degrees in steps of 30, each held for a twelfth of the period.
    // A full turn is left out because it would look the same as 0.
    for (int i = 0; i < spokeCount; ++i) values.emplace_back(CGFloat(2 * M_PI * i / spokeCount));
    auto spin = CAKeyframeAnimation::animationWithKeyPath("transform.rotation.z");
    spin->setValues(std::move(values));
    spin->setCalculationMode(kCAAnimationDiscrete);
    spin->setDuration(period);
    spin->setRepeatCount(HUGE_VALF);
    _spinner->addAnimation(spin, kSpinKey);
}

void UIActivityIndicatorView::startAnimating() {
    // A second start must not add the animation again, which would set the turn back to its
    // beginning.
    if (_animating) return;
    _animating = true;
    setHidden(false);
    addSpin();
}

void UIActivityIndicatorView::stopAnimating() {
    if (!_animating) return;
    _animating = false;
    _spinner->removeAnimationForKey(kSpinKey);
    if (_hidesWhenStopped) setHidden(true);
}

void UIActivityIndicatorView::didMoveToWindow() {
    // The platform's spinners pick their animation up again when they come back on screen.
    if (_animating && !_spinner->animationForKey(kSpinKey)) addSpin();
}

CGFloat UIActivityIndicatorView::presentedRotation() const {
    if (!_spinner->animationForKey(kSpinKey)) return 0;
    auto presented = _spinner->presentationLayer();
    // The animation does not change the model layer's own transform, so the current angle has to
    // come from the presentation layer.
    return presented ? presented->valueForKeyPath("transform.rotation.z").floatValue() : 0;
}
