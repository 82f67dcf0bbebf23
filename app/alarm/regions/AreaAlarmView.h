#pragma once
// The rectangle handle view: one detection rectangle over a canvas-sized view (its coordinates are the
// canvas's). A drag in the middle moves the rectangle, a drag on one of the four corners or four edges resizes
// it; it never leaves the view and keeps a minimum size while resized. Active: dashed outline, a dot on each
// corner, editable; inactive: solid outline, no dots, no touches. The holder makes one view per rectangle,
// reads it back as zoomView()->frame() and calls nothing else but changeAlarmArea.
//
// Two variants share one implementation and differ only by a table of sizes and colours: AreaAlarmView with
// ZoomView (cloud motion-rectangle page; points) and AreaAlarmViewC with ZoomViewC (second-generation motion and
// face editors; sizes from the screen's shorter side). Main thread only.

#include <memory>

#include "CoreGraphics/CGColor.h"
#include "QuartzCore/CAShapeLayer.h"
#include "UIKit/UIPanGestureRecognizer.h"
#include "UIKit/UIView.h"

// How an inner view reports that it has laid itself out.
class ChangeFrameDelegate {
public:
    virtual ~ChangeFrameDelegate() = default;
    virtual void changeFrameView(const UIView::Ptr& view) = 0;
};

// The sizes and colours of one variant (points).
struct AreaAlarmLook {
    CGFloat margin;     // m: the handle area reaches this far around the rectangle
    CGFloat handle;     // c = 2m: corner side, edge thickness
    CGFloat minimum;    // smallest width and height a resize leaves
    CGFloat dotInset;   // a dot's origin lies this far left of and above its corner
    CGFloat dotSide, dotRadius;
    CGColor dotColor;
    CGColor activeColor;
    CGFloat activeWidth, activeDash;  // dash: on and off
    CGColor inactiveColor;
    CGFloat inactiveWidth;
    CGColor createdFill;
    CGColor activeFill, inactiveFill;  // after changeAlarmArea(YES / NO)

    static AreaAlarmLook cloud();
    static AreaAlarmLook secondGeneration();
};

// The rectangle itself (the inner view): outline layer and the four corner dots.
class ZoomBaseView : public UIView {
public:
    using Ptr = std::shared_ptr<ZoomBaseView>;
    using UIView::initWithFrame;

    // The four dots, then the active look.
    void initWithFrame(CGRect frame, const AreaAlarmLook& look);

    std::weak_ptr<ChangeFrameDelegate> changeFrameDelegate() const { return _changeFrameDelegate; }
    void setChangeFrameDelegate(std::weak_ptr<ChangeFrameDelegate> delegate) {
        _changeFrameDelegate = std::move(delegate);
    }
    // The outline; a new layer at every look change.
    const CAShapeLayer::Ptr& border() const { return _border; }
    // 1 top-left, 2 top-right, 3 bottom-left, 4 bottom-right.
    const UIView::Ptr& cirleView1() const { return _cirleView1; }
    const UIView::Ptr& cirleView2() const { return _cirleView2; }
    const UIView::Ptr& cirleView3() const { return _cirleView3; }
    const UIView::Ptr& cirleView4() const { return _cirleView4; }
    const AreaAlarmLook& look() const { return _look; }

    // Active look: dots shown and placed for the current size, a dashed outline under them.
    void addBorderToLayer();
    // Inactive look: dots hidden, a solid outline on top.
    void addBorderColor();
    // YES: active look; NO: inactive; then userInteractionEnabled := active.
    void borderColorChange(bool active);
    // The active look, then the delegate hears changeFrameView with this view.
    void changeCornerBorderFrame();

private:
    void replaceBorder(CGColor color, CGFloat lineWidth, CGFloat dash);

    AreaAlarmLook _look{};
    std::weak_ptr<ChangeFrameDelegate> _changeFrameDelegate;
    CAShapeLayer::Ptr _border;
    UIView::Ptr _cirleView1, _cirleView2, _cirleView3, _cirleView4;
};

class ZoomView : public ZoomBaseView {
public:
    using Ptr = std::shared_ptr<ZoomView>;
    using ZoomBaseView::initWithFrame;
    void initWithFrame(CGRect frame) override;
};

class ZoomViewC : public ZoomBaseView {
public:
    using Ptr = std::shared_ptr<ZoomViewC>;
    using ZoomBaseView::initWithFrame;
    void initWithFrame(CGRect frame) override;
};

// What both outer views share; make one of the two classes below.
class AreaAlarmBaseView : public UIView, public ChangeFrameDelegate {
public:
    using Ptr = std::shared_ptr<AreaAlarmBaseView>;
    using UIView::initWithFrame;

    // frame: the canvas in the holder's coordinates; zoomFrame: the rectangle in this view's own. Editable and
    // active until changeAlarmArea.
    void initWithFrame(CGRect frame, CGRect zoomFrame);

    // The drag owner: the tag of the handle being dragged (1 to 8), 9 while moving, 0 when free.
    int isOnlyG() const { return _isOnlyG; }
    // The fill: always the rectangle's frame, alpha 0.1.
    const UIView::Ptr& backView() const { return _backView; }
    // The handle area: the rectangle grown by the margin; carries the move pan and the eight handles.
    const UIView::Ptr& centerView() const { return _centerView; }
    const UIView::Ptr& cornerView1() const { return _cornerView1; }
    const UIView::Ptr& cornerView2() const { return _cornerView2; }
    const UIView::Ptr& cornerView3() const { return _cornerView3; }
    const UIView::Ptr& cornerView4() const { return _cornerView4; }
    const UIView::Ptr& borderView1() const { return _borderView1; }
    const UIView::Ptr& borderView2() const { return _borderView2; }
    const UIView::Ptr& borderView3() const { return _borderView3; }
    const UIView::Ptr& borderView4() const { return _borderView4; }
    // Stop positions of the current corner and edge drag.
    CGFloat cornerX() const { return _cornerStops.x; }
    CGFloat cornerY() const { return _cornerStops.y; }
    CGFloat cornerTop() const { return _cornerStops.top; }
    CGFloat cornerLeft() const { return _cornerStops.left; }
    CGFloat borderX() const { return _borderStops.x; }
    CGFloat borderY() const { return _borderStops.y; }
    CGFloat borderTop() const { return _borderStops.top; }
    CGFloat borderLeft() const { return _borderStops.left; }
    // The rectangle's centre, the base of a move.
    CGPoint preCenter() const { return _preCenter; }
    // The rectangle's frame when the current drag began.
    CGRect preFrame() const { return _preFrame; }
    const AreaAlarmLook& look() const { return _look; }
    // The rectangle (of the variant's inner class in the two classes below).
    const ZoomBaseView::Ptr& zoomBaseView() const { return _zoomView; }

    // YES: active (editable, active look); NO: inactive (no touches, inactive look).
    void changeAlarmArea(bool active);
    // The fill follows the given view's frame.
    void changeFrameView(const UIView::Ptr& view) override;

    // Creates the handles and the recognisers.
    void addAllPanGestureRecognizer();
    // Corner handles (tags 1 to 4), edge handles (5 to 8), the move (the handle area).
    void btnPanGesture(const UIPanGestureRecognizer::Ptr& pan);
    void viewPanGesture(const UIPanGestureRecognizer::Ptr& pan);
    void contentViewPanGestureAction(const UIPanGestureRecognizer::Ptr& pan);
    // The layout after every drag step: fill, handle area, handles, outline and dots.
    void changeCornerBorderFrame();

protected:
    virtual AreaAlarmLook variantLook() const = 0;
    virtual ZoomBaseView::Ptr makeZoomView(CGRect frame) = 0;

private:
    // Each fixed the first time its condition holds in a drag, released when the drag ends.
    struct Stops {
        CGFloat x = 0, y = 0, top = 0, left = 0;
        bool hasX = false, hasY = false, hasTop = false, hasLeft = false;
    };
    void resize(const UIPanGestureRecognizer::Ptr& pan, bool corner);
    // Takes the drag for the tag, or answers false when another drag owns the view.
    bool claim(int tag);
    // Ends the drag: a cancelled or failed one is wound up like an ended one.
    void finish(bool resized);
    void layoutHandles();

    AreaAlarmLook _look{};
    int _isOnlyG = 0;
    UIView::Ptr _backView, _centerView;
    ZoomBaseView::Ptr _zoomView;
    UIView::Ptr _cornerView1, _cornerView2, _cornerView3, _cornerView4;
    UIView::Ptr _borderView1, _borderView2, _borderView3, _borderView4;
    Stops _cornerStops{}, _borderStops{};
    CGPoint _preCenter{};
    CGRect _preFrame{};
};

// The cloud motion-rectangle page's rectangle: plain points, blue dots and dashes.
class AreaAlarmView : public AreaAlarmBaseView {
public:
    using Ptr = std::shared_ptr<AreaAlarmView>;
    static Ptr viewWithFrame(CGRect frame, CGRect zoomFrame);
    // The objective-C name of initWithFrame(frame, zoomFrame).
    void initWithFrameWithSetZoomViewFrame(CGRect frame, CGRect zoomFrame) { initWithFrame(frame, zoomFrame); }

    ZoomView::Ptr zoomView() const { return std::static_pointer_cast<ZoomView>(zoomBaseView()); }

protected:
    AreaAlarmLook variantLook() const override { return AreaAlarmLook::cloud(); }
    ZoomBaseView::Ptr makeZoomView(CGRect frame) override;
};

// The second-generation editors' rectangle: sizes by the screen's shorter side, red when active.
class AreaAlarmViewC : public AreaAlarmBaseView {
public:
    using Ptr = std::shared_ptr<AreaAlarmViewC>;
    static Ptr viewWithFrame(CGRect frame, CGRect zoomFrame);
    void initWithFrameWithSetZoomViewFrame(CGRect frame, CGRect zoomFrame) { initWithFrame(frame, zoomFrame); }

    ZoomViewC::Ptr zoomView() const { return std::static_pointer_cast<ZoomViewC>(zoomBaseView()); }

    // min(screen width, screen height) × v / 750.
    static CGFloat s(CGFloat v);

protected:
    AreaAlarmLook variantLook() const override { return AreaAlarmLook::secondGeneration(); }
    ZoomBaseView::Ptr makeZoomView(CGRect frame) override;
};
