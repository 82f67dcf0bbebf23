#pragma once
// The editable detection area of the cloud perimeter page: one polygon of up to ten corners over the whole
// canvas, transparent. Taps add corners snapped to a 10-point grid; a touch on a corner drags it (clamped to the
// view, then snapped); a touch inside the polygon on no corner moves the whole polygon. Each move, end or cancel
// runs the crossing test (`areaState` 1 while edges cross). `createMaskArea` finishes the area and reports the
// corners, in the view's coordinates, to the delegate; it refuses an outline with fewer than three corners and
// one whose edges cross.
//
// LineCorverageView holds the corners and the state and draws them; PointsSpreadView handles the touches of
// both. Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CoreGraphics/CGGeometry.h"
#include "Foundation/NSObjCRuntime.h"
#include "Foundation/NSObject.h"
#include "Foundation/PlistValue.h"
#include "UIKit/UIColor.h"
#include "UIKit/UITapGestureRecognizer.h"
#include "UIKit/UIView.h"

class PointsSpreadView;

// One corner, in the view's coordinates.
class MNPoint : public NSObject {
public:
    using Ptr = std::shared_ptr<MNPoint>;
    static Ptr initWithX(double x, double y);

    void setPoint(CGPoint point) {
        x = point.x;
        y = point.y;
    }
    CGPoint getPoint() const { return {x, y}; }

    double x = 0;
    double y = 0;
};

class PointSpreadViewProtocol {
public:
    virtual ~PointSpreadViewProtocol() = default;
    // Sent when createMaskArea finishes a polygon: one {"x", "y"} (doubles, view coordinates) per corner, in
    // order; errorState 0. `respondsToSpreadViewSelect` NO stands for a delegate without the method.
    virtual void spreadView(PointsSpreadView& /*view*/, const NSArray& /*SelectRectPointsArray*/,
                            NSInteger /*errorState*/) {}
    virtual bool respondsToSpreadViewSelect() const { return true; }
};

class LineCorverageView : public UIView {
public:
    using Ptr = std::shared_ptr<LineCorverageView>;
    using PointArray = std::vector<MNPoint::Ptr>;
    static constexpr double kMinCornerDistance = 30;
    static constexpr size_t kMaxCorners = 10;

    static Ptr viewWithFrame(CGRect frame);
    void initWithFrame(CGRect frame) override;

    // Appends a corner unless one lies under 30 points away or there are ten already; the new corner becomes
    // movePoint. Not snapped here.
    void addPointWithCGPoint(CGPoint point);
    // The nearest corner under 30 points (first in the list on a tie) becomes movePoint, offset = corner − point.
    bool selectPoint(CGPoint point);
    // Snaps the point and moves movePoint there.
    void movePointTo(CGPoint point);
    // Adds the deltas to every corner; no clamping, no snapping.
    void moveShapeWithDeltaX(float deltaX, float deltaY);
    static double distanceFromPoint(CGPoint a, CGPoint ToPoint);
    static CGPoint gridPointAdjust(CGPoint point);

    PointArray& pointsArray() { return _pointsArray; }
    const PointArray& pointsArray() const { return _pointsArray; }
    // 0 editing, 2 moving the whole polygon, 3 finished.
    NSInteger pointState() const { return _pointState; }
    void setPointState(NSInteger state) { _pointState = state; }
    // 0 valid, 1 not (edges cross, or too few corners when finishing was asked).
    NSInteger areaState() const { return _areaState; }
    void setAreaState(NSInteger state);
    NSInteger drawType() const { return _drawType; }
    void setDrawType(NSInteger type) { _drawType = type; }
    const UIColor::Ptr& lineColor() const { return _lineColor; }
    void setLineColor(UIColor::Ptr color) { _lineColor = std::move(color); }
    const UIColor::Ptr& editColor() const { return _editColor; }
    void setEditColor(UIColor::Ptr color) { _editColor = std::move(color); }
    const UIColor::Ptr& fillColor() const { return _fillColor; }
    void setFillColor(UIColor::Ptr color) { _fillColor = std::move(color); }
    // A caption at the first corner; unset (nil) draws nothing.
    const std::optional<std::string>& areaTag() const { return _areaTag; }
    void setAreaTag(std::optional<std::string> tag) { _areaTag = std::move(tag); }
    const MNPoint::Ptr& movePoint() const { return _movePoint; }
    void setMovePoint(MNPoint::Ptr point) { _movePoint = std::move(point); }
    CGPoint offset() const { return _offset; }
    void setOffset(CGPoint offset) { _offset = offset; }
    // The outline colour chosen at the start of the last redraw.
    const UIColor::Ptr& color() const { return _color; }

    void drawRect(CGRect rect) override;
    void drawCoverageView();

private:
    PointArray _pointsArray;
    NSInteger _pointState = 0;
    NSInteger _areaState = 0;
    NSInteger _drawType = 0;
    UIColor::Ptr _lineColor;
    UIColor::Ptr _editColor;
    UIColor::Ptr _fillColor;
    std::optional<std::string> _areaTag;
    MNPoint::Ptr _movePoint;
    CGPoint _offset{};
    UIColor::Ptr _color;
};

class PointsSpreadView : public UIView {
public:
    using Ptr = std::shared_ptr<PointsSpreadView>;
    using PointArray = LineCorverageView::PointArray;

    static Ptr viewWithFrame(CGRect frame);
    // The tap recogniser, a transparent background and the coverage view (same bounds).
    void initWithFrame(CGRect frame) override;

    std::shared_ptr<PointSpreadViewProtocol> delegate() const { return _delegate.lock(); }
    void setDelegate(const std::shared_ptr<PointSpreadViewProtocol>& delegate) { _delegate = delegate; }
    const LineCorverageView::Ptr& coverageView() const { return _coverageView; }
    const UITapGestureRecognizer::Ptr& tapGestureRecognizer() const { return _tapGestureRecognizer; }

    // Conveniences over the coverage view.
    NSInteger areaState() const { return _coverageView->areaState(); }
    NSInteger pointState() const { return _coverageView->pointState(); }

    // pointState 0; redraws when there are corners.
    void startEdit();
    // {"x", "y"} numbers: loads them with drawMaskAreaWith: when not empty, then startEdit.
    void setDefaultPoint(const NSArray& points);
    // Replaces the corners (read as single-precision floats, not snapped) and shows them finished; no delegate
    // call.
    void drawMaskAreaWith(const NSArray& points);
    // Finishes the area and reports it. Fewer than three corners: the toast
    // "langue_Draw_Area_At_Least_Three_Points", areaState 1. Crossing edges: refused, areaState stays 1 and
    // nothing is reported. Returns whether it finished.
    bool createMaskArea();
    // Whether the outline as it stands could be finished: three or more corners and no crossing edges.
    bool canFinish() const;
    void tap(UIGestureRecognizer& recognizer);

    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesMoved(const UITouchSet& touches, UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
    void touchesCancelled(const UITouchSet& touches, UIEvent* event) override;
    // One step of a move at the touch location (edge flags, corner drag, whole-polygon move).
    void moveWithTouch(CGPoint location);

    // Even-odd rule; fewer than three corners contain nothing.
    static bool inPolygon(const PointArray& points, CGPoint testPoint);
    // Whether two edges that share no corner intersect (touching counts).
    static bool checkCrossArea(const PointArray& points);
    static bool checkCross(CGPoint p1, CGPoint p2, CGPoint q1, CGPoint q2);
    static bool detectIntersect(CGPoint p1, CGPoint p2, CGPoint p3, CGPoint p4);
    static CGPoint gridPointAdjust(CGPoint point) { return LineCorverageView::gridPointAdjust(point); }

    CGPoint touchBeganPoint() const { return _touchBeganPoint; }
    CGPoint lastTouchPoint() const { return _lastTouchPoint; }
    CGPoint direction() const { return _direction; }
    bool isMove() const { return _isMove; }
    bool isInPloygon() const { return _isInPloygon; }

private:
    void touchesBeganAt(CGPoint location);
    // Move, end and cancel: direction, one move step, then the crossing test.
    void touchStepAt(CGPoint location, bool ending);

    std::weak_ptr<PointSpreadViewProtocol> _delegate;
    LineCorverageView::Ptr _coverageView;
    UITapGestureRecognizer::Ptr _tapGestureRecognizer;
    CGPoint _touchBeganPoint{};
    CGPoint _lastTouchPoint{};
    CGPoint _direction{};
    bool _isMove = false;
    bool _isInPloygon = false;
};
