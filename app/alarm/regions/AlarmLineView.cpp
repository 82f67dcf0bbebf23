/*
 * Draws a line through two ends and a centre and lets the user drag it inside the view's bounds.
 * The base view holds the three points, their handles and the gestures; the two subclasses supply
 * sizes and colours through variant() and the direction mark through makeOrientationView and
 * fillOrientationView. A drag changes the points first, then redraw rebuilds the two segments from
 * them and moveHandles brings the handles after. The points are the state to trust between events,
 * except that panView takes the centre back from its handle. showOrientation replaces the handles
 * with the mark.
 */
#include "alarm/regions/AlarmLineView.h"

#include <cmath>

#include "CoreGraphics/CGAffineTransform.h"
#include "CoreGraphics/CGPath.h"
#include "QuartzCore/CAShapeLayer.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "common/categories/UIColor+Extension.h"
#include "live/SALiveScreen.h"

namespace {

UIColor::Ptr lineHex(const char* text) { return UIColorExtension::colorWithHexString(text); }
CGColor lineHexCG(const char* text) { return lineHex(text)->CGColor(); }

CGPoint lineMidpoint(CGPoint a, CGPoint b) { return CGPointMake((a.x + b.x) / 2, (a.y + b.y) / 2); }
CGPoint linePlus(CGPoint a, CGPoint b) { return CGPointMake(a.x + b.x, a.y + b.y); }
CGPoint lineMinus(CGPoint a, CGPoint b) { return CGPointMake(a.x - b.x, a.y - b.y); }

}  // namespace

// Shared behaviour.

void AlarmLineBaseView::initWithFrame(CGRect frame, CGPoint firstPoint, CGPoint centerPoint, CGPoint otherPoint) {
    UIView::initWithFrame(frame);
    // Read before the handles are made, since makeHandle takes its sizes from _v. The call is
    // virtual, so it belongs here and not in a constructor, where the subclass's version would not
    // be reached.
    _v = variant();
    setBackgroundColor(UIColor::clearColor());
    _firstView = makeHandle(firstPoint, _v.endDotSide, _v.endDotRadius);
    _secondView = makeHandle(centerPoint, _v.centerDotSide, _v.centerDotRadius);
    _threeView = makeHandle(otherPoint, _v.endDotSide, _v.endDotRadius);
    _firstPoint = firstPoint;
    _centerPoint = centerPoint;
    _otherPoint = otherPoint;
    // Needs the three handles in place, as each gets its own recognizer.
    addGest();
    _isHasOrientation = false;
    // The first redraw comes with the first update pass, as a display would.
    _redrawPending = true;
    setNeedsLayout();
}

// The box is centred on the line's point and takes the touches; the dot inside is only its
// picture. The box clips, so a 28-point dot centred at (10, 10) in a 20-point box shows as a full
// 20-point circle.
UIView::Ptr AlarmLineBaseView::makeHandle(CGPoint center, CGFloat dotSide, CGFloat dotRadius) {
    auto box = UIView::viewWithFrame(CGRectMake(0, 0, _v.handleSide, _v.handleSide));
    box->setCenter(center);
    box->setBackgroundColor(UIColor::clearColor());
    box->layer()->setCornerRadius(_v.handleRadius);
    box->setClipsToBounds(true);
    auto dot = UIView::viewWithFrame(CGRectMake(0, 0, dotSide, dotSide));
    dot->setCenter(_v.dotCenter);
    dot->setBackgroundColor(UIColor::colorWithCGColor(_v.dotColor));
    dot->layer()->setCornerRadius(dotRadius);
    box->addSubview(dot);
    addSubview(box);
    return box;
}

void AlarmLineBaseView::addGest() {
    // Weak, because the view owns the handle, the handle its recognizer and the recognizer this
    // action.
    auto weak = NSWeak<AlarmLineBaseView>(this);
    auto target = self<NSObject>();
    auto attach = [&](const UIView::Ptr& handle, void (AlarmLineBaseView::*action)(const UIPanGestureRecognizer::Ptr&)) {
        auto pan = NSAlloc<UIPanGestureRecognizer>();
        pan->initWithTarget(target, [weak, action](UIGestureRecognizer& recognizer) {
            auto view = weak.lock();
            if (!view) return;
            ((*view).*action)(recognizer.self<UIPanGestureRecognizer>());
        });
        handle->addGestureRecognizer(pan);
    };
    // Both ends share one action, which tells them apart by the recognizer's view; the centre has
    // its own.
    attach(_firstView, &AlarmLineBaseView::panView);
    attach(_secondView, &AlarmLineBaseView::movePanGes);
    attach(_threeView, &AlarmLineBaseView::panView);
}

void AlarmLineBaseView::changeLineColor(bool select) {
    _isSelect = select;
    redraw();
}

void AlarmLineBaseView::layoutSubviews() {
    UIView::layoutSubviews();
    if (_redrawPending) redraw();
}

bool AlarmLineBaseView::displayLayer(CALayer& layer) {
    if (&layer != UIView::layer().get()) return UIView::displayLayer(layer);
    // The lines are layers of their own: no backing store to draw.
    return true;
}

// Draws at once instead of waiting for a display pass, so lines and handles change together during
// a drag.
void AlarmLineBaseView::redraw() { drawRect(bounds()); }

void AlarmLineBaseView::drawRect(CGRect) {
    _redrawPending = false;
    // The old container leaves with its segments; without this each drag step would add two more
    // lines.
    if (_subView) _subView->removeFromSuperview();
    const CGRect b = bounds();
    _subView = UIView::viewWithFrame(CGRectMake(0, 0, b.size.width, b.size.height));
    _subView->setUserInteractionEnabled(true);
    addSubview(_subView);
    // The container covers the whole view and accepts touches, so it must lie beneath the handles
    // or they could not be dragged.
    sendSubviewToBack(_subView);

    // Once a direction is shown the line is solid and the handles' visibility is left as
    // showOrientation set it; otherwise redrawing a selected line would bring them back.
    const bool dashed = _isSelect && !_isHasOrientation;
    if (!_isHasOrientation)
        for (const auto& handle : {_firstView, _secondView, _threeView}) handle->setHidden(!_isSelect);
    // Both segments start at the centre, so the dashes run outward from it on either side, and the
    // line bends if the centre is off the midpoint.
    for (CGPoint end : {_firstPoint, _otherPoint}) {
        CGPath path;
        path.moveToPoint(_centerPoint);
        path.addLineToPoint(end);
        auto segment = CAShapeLayer::layer();
        segment->setFillColor(std::nullopt);
        segment->setLineWidth(_isSelect ? _v.selectedWidth : _v.unselectedWidth);
        segment->setStrokeColor(_isSelect ? _v.selectedColor : _v.unselectedColor);
        if (dashed) segment->setLineDashPattern({_v.dash, _v.dash});
        segment->setPath(std::move(path));
        _subView->layer()->addSublayer(segment);
    }
}

void AlarmLineBaseView::moveHandles() {
    _firstView->setCenter(_firstPoint);
    _threeView->setCenter(_otherPoint);
    _secondView->setCenter(_centerPoint);
}

void AlarmLineBaseView::panView(const UIPanGestureRecognizer::Ptr& pan) {
    if (!pan) return;
    const auto state = pan->state();
    // The last step was already applied by the Changed event, so the end only reports. A cancelled
    // drag keeps its points and reports nothing.
    if (state == UIGestureRecognizerStateEnded) {
        dragEnded();
        return;
    }
    if (state != UIGestureRecognizerStateBegan && state != UIGestureRecognizerStateChanged) return;
    auto me = self<UIView>();
    _centerPoint = _secondView->center();
    const CGPoint t = pan->translationInView(me);
    // The ends mirror each other about the centre: with ends (10, 50) and (90, 50), dragging the
    // first by (5, 3) gives (15, 53) and (85, 47), and the centre stays at (50, 50).
    if (pan->view() == _firstView) {
        _firstPoint = linePlus(_firstPoint, t);
        _otherPoint = lineMinus(_otherPoint, t);
    } else {
        _firstPoint = lineMinus(_firstPoint, t);
        _otherPoint = linePlus(_otherPoint, t);
    }
    // In this order, re-centring after each clamp: an end held at an edge lets the mirrored end move on.
    const CGFloat w = bounds().size.width, h = bounds().size.height;
    // Example, 100 wide with ends at x 5 and 85: a drag of -10 gives -5 and 95; the first is held
    // at 0 and the centre goes from 45 to 47.5. The next -10 brings the other end to 105, held at
    // 100, and the centre to 50.
    for (CGPoint* end : {&_firstPoint, &_otherPoint}) {
        auto clamp = [&](CGFloat& value, bool past, CGFloat edge) {
            if (!past) return;
            value = edge;
            _centerPoint = lineMidpoint(_firstPoint, _otherPoint);
        };
        clamp(end->x, end->x < 0, 0);
        clamp(end->x, end->x > w, w);
        clamp(end->y, end->y > h, h);
        clamp(end->y, end->y < 0, 0);
    }
    redraw();
    // Back to zero, so the next event brings only the new step; otherwise earlier movement would
    // be added again.
    pan->setTranslation(CGPointZero, me);
    // Also needed for the next event, which starts from the centre handle's position.
    moveHandles();
}

void AlarmLineBaseView::movePanGes(const UIPanGestureRecognizer::Ptr& pan) {
    if (!pan) return;
    switch (pan->state()) {
    case UIGestureRecognizerStateBegan:
        // The offsets are crossed on purpose of the later sums: the first end is rebuilt as centre
        // plus _centerToOther. That holds while the centre is the midpoint: with ends at x 20 and
        // 80, 50 - 80 = -30 and 50 - 30 = 20, the first end again.
        _centerToOther = lineMinus(_centerPoint, _otherPoint);
        _centerToFirst = lineMinus(_centerPoint, _firstPoint);
        return;
    case UIGestureRecognizerStateChanged: break;
    case UIGestureRecognizerStateEnded:
        // Holding an end at an edge can leave the centre off the midpoint, so it is put back
        // before the delegate hears of the points.
        _centerPoint = lineMidpoint(_firstPoint, _otherPoint);
        redraw();
        moveHandles();
        dragEnded();
        return;
    default: return;
    }
    auto me = self<UIView>();
    const CGPoint t = pan->translationInView(me);
    const CGPoint u = _centerToOther, v = _centerToFirst;
    CGPoint& c = _centerPoint;
    c = linePlus(c, t);
    // Both ends are rebuilt from the offsets taken at the start, so the line keeps its length and
    // slope while no edge is met.
    _firstPoint = linePlus(c, u);
    _otherPoint = linePlus(c, v);
    // The centre stops on the blocked axis, the blocked end sits on the edge, the other end keeps its offset.
    const CGPoint h = _secondView->center();
    const CGFloat w = bounds().size.width, hh = bounds().size.height;
    // h is the handle's centre before this step, since moveHandles runs last. With h at x 30 and
    // offsets -25 and 25, a step of -10 puts the centre at 20 and the first end at -5; the end is
    // held at 0, the centre returns to 30 and the other end becomes 55. Ending the drag there
    // recentres to 27.5. The comma chain is the whole body of the if.
    if (_firstPoint.x < 0) _firstPoint = CGPointMake(0, c.y + u.y), c.x = h.x, _otherPoint = linePlus(c, v);
    if (_firstPoint.x > w) _firstPoint = CGPointMake(w, c.y + u.y), c.x = h.x, _otherPoint = linePlus(c, v);
    if (_firstPoint.y > hh) _firstPoint = CGPointMake(c.x + u.x, hh), c.y = h.y, _otherPoint = linePlus(c, v);
    if (_firstPoint.y < 0) _firstPoint = CGPointMake(c.x + u.x, 0), c.y = h.y, _otherPoint = linePlus(c, v);
    if (_otherPoint.x < 0) _otherPoint = CGPointMake(0, c.y + v.y), c.x = h.x, _firstPoint = linePlus(c, u);
    if (_otherPoint.x > w) _otherPoint = CGPointMake(w, c.y + v.y), c.x = h.x, _firstPoint = linePlus(c, u);
    if (_otherPoint.y > hh) _otherPoint = CGPointMake(c.x + v.x, hh), c.y = h.y, _firstPoint = linePlus(c, u);
    if (_otherPoint.y < 0) _otherPoint = CGPointMake(c.x + v.x, 0), c.y = h.y, _firstPoint = linePlus(c, u);
    redraw();
    pan->setTranslation(CGPointZero, me);
    moveHandles();
}

void AlarmLineBaseView::creatOrientationView() {
    _orientationView = makeOrientationView();
    addSubview(_orientationView);
}

CGFloat AlarmLineBaseView::orientationAngle() const {
    // The angle that sets the mark across the line: 0 for a vertical line, 90 degrees for a
    // horizontal one, 45 for a diagonal. The absolute values lose the slope's direction, which the
    // sign below restores: a line falling to the right turns the mark by -45 degrees.
    const CGFloat theta = M_PI / 2 - std::atan2(std::fabs(_centerPoint.y - _otherPoint.y),
                                                std::fabs(_centerPoint.x - _otherPoint.x));
    const CGFloat dx = _firstPoint.x - _otherPoint.x, dy = _firstPoint.y - _otherPoint.y;
    // Decides only horizontal lines, as a vertical one has angle 0 under either sign: when zero
    // counts as sharing the sign the mark turns by -90 degrees, otherwise by 90.
    const bool sameSign = _v.zeroSharesSign ? (dx <= 0 && dy <= 0) || (dx >= 0 && dy >= 0)
                                            : (dx < 0 && dy < 0) || (dx > 0 && dy > 0);
    return sameSign ? -theta : theta;
}

void AlarmLineBaseView::showOrientation(NSInteger direction) {
    // Keeps the direction within the three-entry tables that the subclasses index without a check
    // of their own.
    if (direction < 0 || direction > 2) return;
    // Set before the redraw below, which would otherwise dash a selected line and show its handles
    // again.
    _isHasOrientation = true;
    if (_orientationView) _orientationView->removeFromSuperview();
    // A new mark each time: fillOrientationView sets a frame, which is only meaningful while the
    // view has no rotation. That frame starts at the origin, so the centre is set after it.
    creatOrientationView();
    fillOrientationView(direction);
    _orientationView->setCenter(_centerPoint);
    _orientationView->setTransform(CGAffineTransformMakeRotation(orientationAngle()));
    _orientationView->setCenter(_centerPoint);
    for (const auto& handle : {_firstView, _secondView, _threeView}) handle->setHidden(true);
    redraw();
}

// The cloud perimeter page's line.

AlarmLineView::Ptr AlarmLineView::viewWithFrame(CGRect frame, CGPoint firstPoint, CGPoint centerPoint, CGPoint otherPoint) {
    auto view = NSAlloc<AlarmLineView>();
    view->initWithFrame(frame, firstPoint, centerPoint, otherPoint);
    return view;
}

// Sizes are fixed points. The centre dot is larger than its box and is clipped to it, so all three
// handles look equally large.
AlarmLineBaseView::Variant AlarmLineView::variant() const {
    return Variant{
        .handleSide = 20, .handleRadius = 10,
        .endDotSide = 20, .endDotRadius = 10, .centerDotSide = 28, .centerDotRadius = 14,
        .dotCenter = CGPointMake(10, 10), .dotColor = lineHexCG("#46B2FF"),
        .selectedWidth = 2, .selectedColor = lineHexCG("#46B2FF"), .dash = 4,
        .unselectedWidth = 2, .unselectedColor = lineHexCG("#0095FF"),
        .zeroSharesSign = true,
    };
}

UIView::Ptr AlarmLineView::makeOrientationView() {
    auto label = NSAlloc<UILabel>();
    label->initWithFrame(CGRectZero);
    return label;
}

// Directions 0, 1 and 2 read "A > B", "A < B" and "A >< B".
void AlarmLineView::fillOrientationView(NSInteger direction) {
    static const char* const marks[] = {">", "<", "><"};
    auto label = orientationView();
    label->setFrame(CGRectMake(0, 0, 80, 30));
    label->setTextColor(UIColor::whiteColor());
    label->setFont(UIFont::systemFontOfSize(16));
    label->setTextAlignment(NSTextAlignmentCenter);
    label->setText(std::string("A ") + marks[direction] + " B");
    label->setBackgroundColor(lineHex("#0095FF")->colorWithAlphaComponent(0.48));
    label->layer()->setCornerRadius(8);
    label->setClipsToBounds(true);
}

void AlarmLineView::dragEnded() {
    // The delegate is held weakly, so a drag that outlives it reports to nobody. The points are in
    // this view's own coordinates.
    if (auto delegate = _delegate.lock())
        delegate->alarmLineMovePanGes(self<AlarmLineView>(), firstPoint(), centerPoint(), otherPoint());
}

// The second-generation editor's line.

AlarmLineViewC::Ptr AlarmLineViewC::viewWithFrame(CGRect frame, CGPoint firstPoint, CGPoint centerPoint, CGPoint otherPoint) {
    auto view = NSAlloc<AlarmLineViewC>();
    view->initWithFrame(frame, firstPoint, centerPoint, otherPoint);
    return view;
}

// Scales a measure from a 750-wide layout: on a 375-point short side s(30) is 15.
CGFloat AlarmLineViewC::s(CGFloat v) { return SALiveScreen::shortSide() * v / 750; }

AlarmLineBaseView::Variant AlarmLineViewC::variant() const {
    // The boxes stay 30 points, so the touch area does not shrink with the dots: on a 375-point
    // short side an end dot is 15 points and the centre dot 18.
    return Variant{
        .handleSide = 30, .handleRadius = 15,
        .endDotSide = s(30), .endDotRadius = s(15), .centerDotSide = s(36), .centerDotRadius = s(18),
        .dotCenter = CGPointMake(15, 15), .dotColor = lineHexCG("#FF454A"),
        .selectedWidth = s(4), .selectedColor = lineHexCG("#FF454A"), .dash = s(8),
        .unselectedWidth = s(3), .unselectedColor = lineHexCG("#0074FF"),
        .zeroSharesSign = false,
    };
}

// The members are replaced with each new badge, so fillOrientationView must run after this. A is
// aligned right and B left, which keeps both letters next to the picture.
UIView::Ptr AlarmLineViewC::makeOrientationView() {
    auto badge = UIView::viewWithFrame(CGRectZero);
    badge->layer()->setCornerRadius(s(4));
    badge->setClipsToBounds(true);
    _centerImageView = NSAlloc<UIImageView>();
    _centerImageView->initWithFrame(CGRectZero);
    badge->addSubview(_centerImageView);
    auto letter = [&](const char* text, NSTextAlignment alignment) {
        auto label = NSAlloc<UILabel>();
        label->initWithFrame(CGRectZero);
        label->setText(text);
        label->setTextColor(UIColor::whiteColor());
        label->setFont(UIFont::systemFontOfSize(13));
        label->setTextAlignment(alignment);
        badge->addSubview(label);
        return label;
    };
    _firstLabel = letter("A", NSTextAlignmentRight);
    _otherLabel = letter("B", NSTextAlignmentLeft);
    return badge;
}

void AlarmLineViewC::fillOrientationView(NSInteger direction) {
    static const char* const pictures[] = {"A_B_orientation", "B_A_orientation", "AB_orientation"};
    auto image = UIImage::imageNamed(pictures[direction]);
    _centerImageView->setImage(image);
    // A picture that cannot be found counts as empty, and the badge keeps its width.
    const CGSize picture = image ? image->size() : CGSizeZero;
    _centerImageView->setFrame(CGRectMake(0, 0, picture.width, picture.height));
    const bool selected = isSelect();
    const CGFloat width = selected ? s(110) : s(60), height = s(34);
    _orientationView->setFrame(CGRectMake(0, 0, width, height));
    _orientationView->setBackgroundColor(lineHex(selected ? "#FF454A" : "#0074FF"));
    // Must come before the B label is placed, which starts from the picture's right edge.
    _centerImageView->setCenter(CGPointMake(width / 2, height / 2));
    _firstLabel->setHidden(!selected);
    _otherLabel->setHidden(!selected);
    if (!selected) return;
    // Each letter gets half the space beside the picture, less a gap: on a 375-point short side
    // with a 12-point picture, (55 - 12) / 2 - 6 = 15.5. A covers 0 to 15.5, the picture 21.5 to
    // 33.5 and B 39.5 to 55.
    const CGFloat w = (s(110) - picture.width) / 2 - s(12);
    _firstLabel->setFrame(CGRectMake(0, 0, w, height));
    _otherLabel->setFrame(CGRectMake(CGRectGetMaxX(_centerImageView->frame()) + s(12), 0, w, height));
}
