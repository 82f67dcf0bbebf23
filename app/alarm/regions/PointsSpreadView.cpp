/*
 * Lets the user draw, reshape and finish one polygon by touch, with a transparent subview doing
 * the painting. The outer view turns taps into new corners and drags into corner or whole-shape
 * moves, while the subview holds the corners, the selected corner and two states. Point state
 * steers the touches: 0 is open for editing, 2 is a whole-shape move, 3 is finished. Area state is
 * nonzero when the outline is rejected and changes only its colour. Each drag step ends with a
 * self-crossing test that sets the area state, and finishing repeats that test before the corners
 * go to the delegate.
 */
#include "alarm/regions/PointsSpreadView.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "CoreGraphics/CGContext.h"
#include "Foundation/NSBundle.h"
#include "UIKit/NSAttributedString.h"
#include "UIKit/NSStringDrawing.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UITouch.h"
#include "UIKit/UIWindow.h"
#include "common/tools/Utils.h"

namespace {
// Named, since sources compile sixteen to a file.
namespace spreadview {

constexpr double kHandleRadius = 10;
constexpr double kLineWidth = 1.5;
constexpr double kFillAlpha = 0.28;

UIColor::Ptr hexColor(int rgb, double alpha = 1) {
    return UIColor::colorWithRed(((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0,
                                 alpha);
}

const UIColor::Ptr& editDefault() {
    static const auto color = hexColor(0x64B0E1);
    return color;
}

const UIColor::Ptr& finishedColor() {
    static const auto color = hexColor(0x0095FF);
    return color;
}

// One coordinate: truncated to a 32-bit integer; on the grid already it keeps its fraction.
double gridAdjust(double value) {
    // Limits the value to the 32-bit range first, since converting a double outside it to int32_t
    // is undefined; NaN is replaced for the same reason.
    double clamped = std::isnan(value) ? 0 : std::fmax(std::fmin(value, 2147483647.0), -2147483648.0);
    auto a = static_cast<int32_t>(clamped);
    int32_t r = a % 10;
    if (r == 0) return value;
    // Rounds to the nearest ten after truncation: 14.9 becomes 14 and then 10, while 15.2 becomes
    // 15 and then 20. A negative remainder also takes this branch, so −17 goes to −10, towards
    // zero.
    if (r < 5) return a - r;
    return a - r + 10;
}

// v lies between a and b, either way round, with the tolerances of the device's own check.
bool between(double v, double a, double b) {
    // The first half covers a ≥ b and the second a ≤ b, so callers need not order the ends. The
    // ends themselves count as between.
    return (v - a < 1e-8 && v - b > -1e-8) || (v - b < 1e-6 && v - a > -1e-8);
}

bool firstTouchLocation(const UITouchSet& touches, const UIView::Ptr& view, CGPoint& location) {
    // On false the location is left unset, so callers must test the result before using it.
    if (touches.empty() || !*touches.begin()) return false;
    location = (*touches.begin())->locationInView(view);
    return true;
}

}  // namespace spreadview
}  // namespace

// MARK: - MNPoint

MNPoint::Ptr MNPoint::initWithX(double x, double y) {
    auto point = NSNew<MNPoint>();
    point->x = x;
    point->y = y;
    return point;
}

// MARK: - LineCorverageView

LineCorverageView::Ptr LineCorverageView::viewWithFrame(CGRect frame) {
    auto view = NSAlloc<LineCorverageView>();
    view->initWithFrame(frame);
    return view;
}

void LineCorverageView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    setBackgroundColor(UIColor::clearColor());
    setUserInteractionEnabled(false);  // the spread view handles the touches of both
}

void LineCorverageView::setAreaState(NSInteger state) {
    // An unchanged state costs no redraw, which matters because touchStepAt sets it on every
    // movement.
    if (_areaState == state) return;
    _areaState = state;
    setNeedsDisplay();
}

CGPoint LineCorverageView::gridPointAdjust(CGPoint point) {
    return {spreadview::gridAdjust(point.x), spreadview::gridAdjust(point.y)};
}

double LineCorverageView::distanceFromPoint(CGPoint a, CGPoint b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Drops a point that lies too close to an existing corner or would exceed the corner limit,
// without telling the caller. An accepted corner also becomes the selected one.
void LineCorverageView::addPointWithCGPoint(CGPoint point) {
    for (const auto& corner : _pointsArray)
        if (distanceFromPoint(corner->getPoint(), point) < kMinCornerDistance) return;
    if (_pointsArray.size() >= kMaxCorners) return;
    auto corner = MNPoint::initWithX(point.x, point.y);
    _pointsArray.push_back(corner);
    _movePoint = corner;
    setNeedsDisplay();
}

// Picks the nearest corner within reach, not the first, so neighbouring corners stay separately
// selectable. On a miss the former selection and offset remain, so callers must rely on the
// result.
bool LineCorverageView::selectPoint(CGPoint point) {
    MNPoint::Ptr nearest;
    float best = std::numeric_limits<float>::max();
    for (const auto& corner : _pointsArray) {
        float dx = static_cast<float>(corner->x - point.x);
        float dy = static_cast<float>(corner->y - point.y);
        float distance = std::sqrt(dx * dx + dy * dy);
        if (distance < static_cast<float>(kMinCornerDistance) && distance < best) {
            best = distance;
            nearest = corner;
        }
    }
    if (!nearest) return false;
    _movePoint = nearest;
    // Keeps the gap between finger and corner so that the corner does not jump to the finger. A
    // corner at (100, 100) touched at (104, 97) gives (−4, 3); moveWithTouch adds it to each later
    // location.
    _offset = CGPointMake(nearest->x - point.x, nearest->y - point.y);
    return true;
}

void LineCorverageView::movePointTo(CGPoint point) {
    if (!_movePoint) return;
    // The selected corner is the same object as the one in the array, so this changes the outline
    // directly. Snapping happens here: a target of (146, 123) lands on (150, 120).
    _movePoint->setPoint(gridPointAdjust(point));
    setNeedsDisplay();
}

void LineCorverageView::moveShapeWithDeltaX(float deltaX, float deltaY) {
    // Corners shift by the raw delta without grid snapping, which preserves the shape exactly.
    for (const auto& corner : _pointsArray) {
        corner->x += deltaX;
        corner->y += deltaY;
    }
    setNeedsDisplay();
}

void LineCorverageView::drawRect(CGRect rect) {
    UIView::drawRect(rect);
    drawCoverageView();
}

void LineCorverageView::drawCoverageView() {
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (!context || _pointsArray.empty()) return;
    const bool finished = _pointState == 3;
    // A nonzero area state outranks the finished look for line and label; the fill below does not
    // depend on it.
    if (_areaState != 0) _color = _lineColor ? _lineColor : spreadview::editDefault();
    else if (finished) _color = spreadview::finishedColor();
    else _color = _editColor ? _editColor : spreadview::editDefault();

    CGContextSaveGState(context);
    CGContextSetLineWidth(context, spreadview::kLineWidth);
    CGContextSetLineJoin(context, kCGLineJoinRound);
    if (!finished) {
        const CGFloat dash[] = {5, 5};
        CGContextSetLineDash(context, 0, dash, 2);
    }
    CGContextSetStrokeColorWithColor(context, _color->CGColor());
    // Stroking consumes the context's current path, so the outline has to be built anew for the
    // fill.
    auto addOutline = [&] {
        CGContextBeginPath(context);
        CGContextMoveToPoint(context, _pointsArray.front()->x, _pointsArray.front()->y);
        for (size_t i = 1; i < _pointsArray.size(); ++i)
            CGContextAddLineToPoint(context, _pointsArray[i]->x, _pointsArray[i]->y);
    };
    addOutline();
    CGContextClosePath(context);
    CGContextStrokePath(context);

    if (_areaTag) {
        NSStringDrawing::drawAtPoint(
            *_areaTag, _pointsArray.front()->getPoint(),
            {{NSFontAttributeName, UIFont::systemFontOfSize(12)}, {NSForegroundColorAttributeName, _color}});
    }
    UIColor::Ptr fill =
        finished
            ? spreadview::finishedColor()->colorWithAlphaComponent(spreadview::kFillAlpha)
            : (_fillColor ? _fillColor : spreadview::editDefault())->colorWithAlphaComponent(spreadview::kFillAlpha);
    addOutline();
    CGContextSetFillColorWithColor(context, fill->CGColor());
    // This path is left open: filling closes it implicitly, while its stroke skips the closing
    // edge, which the first pass has already drawn.
    CGContextDrawPath(context, kCGPathFillStroke);

    if (!finished) {
        // Clears the dash pattern so that the rings around the handles are solid.
        CGContextSetLineDash(context, 0, nullptr, 0);
        // Handles keep the edit colour when the page set none.
        auto handleFill = _fillColor ? _fillColor : spreadview::editDefault();
        CGContextSetFillColorWithColor(context, handleFill->CGColor());
        for (const auto& corner : _pointsArray) {
            CGContextBeginPath(context);
            CGContextAddArc(context, corner->x, corner->y, spreadview::kHandleRadius, 0, 2 * M_PI, 0);
            CGContextDrawPath(context, kCGPathFillStroke);
        }
    }
    CGContextRestoreGState(context);
}

// MARK: - PointsSpreadView

PointsSpreadView::Ptr PointsSpreadView::viewWithFrame(CGRect frame) {
    auto view = NSAlloc<PointsSpreadView>();
    view->initWithFrame(frame);
    return view;
}

void PointsSpreadView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    // Held weakly because this view owns the recogniser that stores the closure.
    std::weak_ptr<PointsSpreadView> weakSelf = self<PointsSpreadView>();
    _tapGestureRecognizer = NSNew<UITapGestureRecognizer>();
    _tapGestureRecognizer->initWithTarget(
        shared_from_this(),
        [weakSelf](UIGestureRecognizer& recognizer) {
            if (auto view = weakSelf.lock()) view->tap(recognizer);
        },
        "tap:");
    addGestureRecognizer(_tapGestureRecognizer);
    setBackgroundColor(UIColor::clearColor());
    // The subview covers the bounds, so locations taken in this view serve as corner coordinates
    // without conversion.
    _coverageView = LineCorverageView::viewWithFrame(bounds());
    addSubview(_coverageView);
}

void PointsSpreadView::startEdit() {
    _coverageView->setPointState(0);
    // The redraw replaces the solid finished look with dashes and handles; with no corners there
    // is nothing to draw.
    if (!_coverageView->pointsArray().empty()) _coverageView->setNeedsDisplay();
}

// drawMaskAreaWith leaves the area finished, so startEdit must follow it to reopen the corners. An
// empty list keeps the current ones.
void PointsSpreadView::setDefaultPoint(const NSArray& points) {
    if (!points.empty()) drawMaskAreaWith(points);
    startEdit();
}

void PointsSpreadView::drawMaskAreaWith(const NSArray& points) {
    _coverageView->setPointState(0);
    auto& corners = _coverageView->pointsArray();
    corners.clear();
    // Loaded corners are taken as they are, with no snapping, distance check or corner limit.
    for (const auto& entry : points)
        corners.push_back(MNPoint::initWithX(entry["x"].floatValue(), entry["y"].floatValue()));
    _coverageView->setPointState(3);
    _coverageView->setNeedsDisplay();
}

// Applies the same two conditions as createMaskArea, but without a message or state change.
bool PointsSpreadView::canFinish() const {
    const auto& corners = _coverageView->pointsArray();
    return corners.size() >= 3 && !checkCrossArea(corners);
}

bool PointsSpreadView::createMaskArea() {
    const auto& corners = _coverageView->pointsArray();
    if (corners.size() < 3) {
        auto window = UIApplication::sharedApplication()->keyWindow();
        Utils::instance()->showTextHUD(window, NSLocalizedString("langue_Draw_Area_At_Least_Three_Points", ""));
        _coverageView->setAreaState(1);
        return false;
    }
    // A crossing outline stays open, drawn in the invalid colour: the device cannot use it and the red
    // outline alone is easy to miss once the area is finished and saved.
    if (checkCrossArea(corners)) {
        _coverageView->setAreaState(1);
        return false;
    }
    NSArray points;
    for (const auto& corner : corners) points.push_back(PlistValue::dictionary({{"x", corner->x}, {"y", corner->y}}));
    auto delegate = _delegate.lock();
    // The delegate hears the corners before the point state becomes 3, so during this call the
    // view does not yet count as finished.
    if (delegate && delegate->respondsToSpreadViewSelect()) delegate->spreadView(*this, points, 0);
    _coverageView->setAreaState(0);
    _coverageView->setPointState(3);
    _coverageView->setNeedsDisplay();
    return true;
}

void PointsSpreadView::tap(UIGestureRecognizer& recognizer) {
    const NSInteger state = _coverageView->pointState();
    if (state == 3 || state == 2) return;
    CGPoint location = recognizer.locationInView(self<UIView>());
    // The location is snapped before it is added, so the distance check compares grid positions: a
    // tap at (147, 92) is tested as (150, 90).
    _coverageView->addPointWithCGPoint(gridPointAdjust(location));
}

// The touches stop here: the canvas below must not also take them.
void PointsSpreadView::touchesBegan(const UITouchSet& touches, UIEvent* /*event*/) {
    CGPoint location;
    if (spreadview::firstTouchLocation(touches, self<UIView>(), location)) touchesBeganAt(location);
}

void PointsSpreadView::touchesMoved(const UITouchSet& touches, UIEvent* /*event*/) {
    CGPoint location;
    if (spreadview::firstTouchLocation(touches, self<UIView>(), location)) touchStepAt(location, false);
}

void PointsSpreadView::touchesEnded(const UITouchSet& touches, UIEvent* /*event*/) {
    CGPoint location;
    if (spreadview::firstTouchLocation(touches, self<UIView>(), location)) touchStepAt(location, true);
}

void PointsSpreadView::touchesCancelled(const UITouchSet& touches, UIEvent* /*event*/) {
    CGPoint location;
    if (spreadview::firstTouchLocation(touches, self<UIView>(), location)) touchStepAt(location, true);
}

void PointsSpreadView::touchesBeganAt(CGPoint location) {
    const NSInteger state = _coverageView->pointState();
    // State 2 outlasts the touch that set it, so it is accepted here along with 0; dragging a
    // corner returns it to 0.
    if (state == 0 || state == 2) {
        _isInPloygon = inPolygon(_coverageView->pointsArray(), location);
        const bool onCorner = _coverageView->selectPoint(location);
        // A corner wins over the interior: a touch within reach of one reshapes the polygon even
        // when it falls inside.
        if (_isInPloygon && !onCorner) {
            _coverageView->setPointState(2);
            _touchBeganPoint = location;
            _lastTouchPoint = location;
        } else if (onCorner) {
            _lastTouchPoint = location;
            _isMove = true;
        }
    } else if (state == 3) {
        _lastTouchPoint = location;
        // A finished area can still be grabbed by a corner, and the first drag step then reopens
        // it; a touch elsewhere moves nothing.
        _isMove = _coverageView->selectPoint(location);
    }
}

void PointsSpreadView::touchStepAt(CGPoint location, bool ending) {
    // Must be computed before moveWithTouch, which overwrites _lastTouchPoint with this location.
    _direction = CGPointMake(location.x - _lastTouchPoint.x, location.y - _lastTouchPoint.y);
    moveWithTouch(location);
    if (ending) _isMove = false;
    _coverageView->setAreaState(checkCrossArea(_coverageView->pointsArray()) ? 1 : 0);
}

void PointsSpreadView::moveWithTouch(CGPoint location) {
    const CGSize size = bounds().size;
    bool blockedLeft = false, blockedRight = false, blockedTop = false, blockedBottom = false;
    for (const auto& corner : _coverageView->pointsArray()) {
        // A side blocks only when a corner is already beyond it and the finger is still heading
        // outwards, so the shape can always be pulled back in.
        blockedLeft = blockedLeft || (corner->x < 0 && _direction.x < 0);
        blockedRight = blockedRight || (corner->x > size.width && _direction.x > 0);
        blockedTop = blockedTop || (corner->y < 0 && _direction.y < 0);
        blockedBottom = blockedBottom || (corner->y > size.height && _direction.y > 0);
    }
    if (_isMove) {
        CGPoint offset = _coverageView->offset();
        CGPoint target = CGPointMake(std::fmin(std::fmax(location.x + offset.x, 0.0), size.width),
                                     std::fmin(std::fmax(location.y + offset.y, 0.0), size.height));
        _coverageView->movePointTo(target);
        // Leaving state 2 here also keeps the block below from shifting the whole shape in the
        // same step when the corner was grabbed from inside the polygon.
        _coverageView->setPointState(0);
    }
    if (_coverageView->pointState() == 2 && _isInPloygon) {
        float dx = static_cast<float>(location.x - _touchBeganPoint.x);
        float dy = static_cast<float>(location.y - _touchBeganPoint.y);
        // Each axis is blocked alone: with a width of 300 and a corner at 302, a step of (5, 3)
        // moves the shape by (0, 3).
        if ((_direction.x > 0 && blockedRight) || (_direction.x < 0 && blockedLeft)) dx = 0;
        if ((_direction.y > 0 && blockedBottom) || (_direction.y < 0 && blockedTop)) dy = 0;
        // Advances even when a delta was dropped, so movement against an edge does not pile up and
        // reversing takes effect at once.
        _touchBeganPoint = location;
        _coverageView->moveShapeWithDeltaX(dx, dy);
    }
    _lastTouchPoint = location;
}

// Counts the edges that a ray running right from the point crosses; an odd count means inside. In
// the square from (0, 0) to (10, 10), the point (4, 5) crosses only the edge at x = 10.
bool PointsSpreadView::inPolygon(const PointArray& points, CGPoint test) {
    const size_t n = points.size();
    if (n < 3) return false;
    bool inside = false;
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const auto& a = *points[i];
        const auto& b = *points[j];
        // The first test passes only when the ends lie on different sides of the point's height,
        // so the division by b.y − a.y cannot be by zero.
        if ((a.y > test.y) != (b.y > test.y) && test.x < (b.x - a.x) * (test.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

// Compares edges that share no corner, since neighbours meet at their common corner and would
// count as crossing. A triangle has no such pair.
bool PointsSpreadView::checkCrossArea(const PointArray& p) {
    const size_t n = p.size();
    if (n < 4) return false;
    // Covers the edges between consecutive corners. With five corners it tests edge 0 against 2
    // and 3, and edge 1 against 3.
    for (size_t i = 0; i + 4 <= n; ++i)
        for (size_t j = i + 2; j + 2 <= n; ++j)
            if (checkCross(p[i]->getPoint(), p[i + 1]->getPoint(), p[j]->getPoint(), p[j + 1]->getPoint())) return true;
    // Tests the closing edge from the last corner to the first, leaving out the two edges that
    // touch it; with five corners k is 1 and 2.
    for (size_t k = 1; k + 3 <= n; ++k)
        if (checkCross(p[n - 1]->getPoint(), p[0]->getPoint(), p[k]->getPoint(), p[k + 1]->getPoint())) return true;
    return false;
}

bool PointsSpreadView::checkCross(CGPoint p1, CGPoint p2, CGPoint q1, CGPoint q2) {
    return detectIntersect(p1, p2, q1, q2);
}

// Finds where the two carrying lines meet and checks that the spot lies on both segments; touching
// ends count. Vertical segments are handled apart because their slope would divide by zero.
bool PointsSpreadView::detectIntersect(CGPoint p1, CGPoint p2, CGPoint p3, CGPoint p4) {
    const bool aVertical = std::fabs(p2.x - p1.x) < 1e-6;
    const bool bVertical = std::fabs(p4.x - p3.x) < 1e-6;
    if (aVertical && bVertical) return false;
    if (aVertical) {
        const double x = p1.x;
        if (!spreadview::between(x, p3.x, p4.x)) return false;
        // The second segment's height at the vertical one's x: from (0, 4) to (10, 6) at x = 5 it
        // is 5, which crosses a vertical reaching from 0 to 10.
        const double y = p3.y + (p4.y - p3.y) / (p4.x - p3.x) * (x - p3.x);
        return spreadview::between(y, p1.y, p2.y);
    }
    if (bVertical) {
        const double x = p3.x;
        if (!spreadview::between(x, p1.x, p2.x)) return false;
        const double y = p1.y + (p2.y - p1.y) / (p2.x - p1.x) * (x - p1.x);
        return spreadview::between(y, p3.y, p4.y);
    }
    const double k1 = (p2.y - p1.y) / (p2.x - p1.x);
    const double k2 = (p4.y - p3.y) / (p4.x - p3.x);
    // Equal slopes leave no single meeting point and would make the divisor below zero.
    if (std::fabs(k1 - k2) < 1e-6) return false;
    // For (0, 0)–(10, 10) and (0, 10)–(10, 0) the slopes are 1 and −1, giving x = 10 / 2 = 5.
    // Checking x alone is enough, as neither segment is vertical here.
    const double x = ((p3.y - p1.y) - (k2 * p3.x - k1 * p1.x)) / (k1 - k2);
    return spreadview::between(x, p1.x, p2.x) && spreadview::between(x, p3.x, p4.x);
}
