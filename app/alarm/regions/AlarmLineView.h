#pragma once
// The trip-wire line view: one line from a first end through a centre to an other end, drawn as two segments
// from the centre, over a canvas-sized clear view (its coordinates are the canvas's). Each point has a round
// handle: dragging an end turns and stretches the line about its centre (the other end moves the opposite
// way), dragging the centre moves the whole line; no end leaves the view. Once a crossing direction is set a
// mark stands across the line at its centre and the handles are hidden for good.
//
// Two variants share one implementation and differ only by a table of looks: AlarmLineView (cloud perimeter
// page; reports the end of every drag to its delegate) and AlarmLineViewC (second-generation trip-wire editor;
// sizes from the screen, red when selected, a badge with a picture for the direction; no delegate).
//
// The redraw adds layers and views, so it runs at once from the operations below and, the first time, in the
// next update pass (never inside the compositor's walk): the view keeps no backing store. Main thread only.

#include <memory>

#include "CoreGraphics/CGColor.h"
#include "Foundation/NSObjCRuntime.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIPanGestureRecognizer.h"
#include "UIKit/UIView.h"

class AlarmLineView;

// Adopted by the cloud perimeter page, which finds its line by the view's tag. Points are in the line view's
// coordinates.
class AlarmLineViewMovePanDelegate {
public:
    virtual ~AlarmLineViewMovePanDelegate() = default;
    virtual void alarmLineMovePanGes(const std::shared_ptr<AlarmLineView>& lineView, CGPoint firstPoint,
                                     CGPoint centerPoint, CGPoint otherPoint) = 0;
};

// What both variants share; make one of the two classes below.
class AlarmLineBaseView : public UIView {
public:
    using Ptr = std::shared_ptr<AlarmLineBaseView>;
    using UIView::initWithFrame;

    // Clear background; the three handles (first end, centre, other end, in this order) centred on the points;
    // the pans; no direction. The handles show until the first redraw.
    void initWithFrame(CGRect frame, CGPoint firstPoint, CGPoint centerPoint, CGPoint otherPoint);

    CGPoint firstPoint() const { return _firstPoint; }
    void setFirstPoint(CGPoint point) { _firstPoint = point; }
    CGPoint centerPoint() const { return _centerPoint; }
    void setCenterPoint(CGPoint point) { _centerPoint = point; }
    CGPoint otherPoint() const { return _otherPoint; }
    void setOtherPoint(CGPoint point) { _otherPoint = point; }
    // The handles of the first end, the centre and the other end.
    const UIView::Ptr& firstView() const { return _firstView; }
    const UIView::Ptr& secondView() const { return _secondView; }
    const UIView::Ptr& threeView() const { return _threeView; }
    // The carrier of the two line layers; a new one on every redraw.
    const UIView::Ptr& subView() const { return _subView; }
    bool isSelect() const { return _isSelect; }
    void setIsSelect(bool select) { _isSelect = select; }
    // Set by a direction mark; never cleared.
    bool isHasOrientation() const { return _isHasOrientation; }

    // A pan on each handle: the ends call panView, the centre movePanGes.
    void addGest();
    // Marks the active line and redraws.
    void changeLineColor(bool select);
    // Builds an empty mark and adds it to the line view.
    void creatOrientationView();
    // Rebuilds the line layers (and shows or hides the handles by state).
    void drawRect(CGRect rect) override;
    void panView(const UIPanGestureRecognizer::Ptr& pan);
    void movePanGes(const UIPanGestureRecognizer::Ptr& pan);

    void layoutSubviews() override;
    bool displayLayer(CALayer& layer) override;

protected:
    // The looks of one variant (points).
    struct Variant {
        CGFloat handleSide, handleRadius;
        CGFloat endDotSide, endDotRadius, centerDotSide, centerDotRadius;
        CGPoint dotCenter;  // in the handle box
        CGColor dotColor;
        CGFloat selectedWidth;
        CGColor selectedColor;
        CGFloat dash;  // on and off, while selected without a direction
        CGFloat unselectedWidth;
        CGColor unselectedColor;
        // The mark turns by −θ when dx and dy share a sign; whether a zero counts as either sign.
        bool zeroSharesSign;
    };
    virtual Variant variant() const = 0;
    // A new empty mark of the variant's kind.
    virtual UIView::Ptr makeOrientationView() = 0;
    // Gives the (new) mark its look and size for direction 0, 1 or 2.
    virtual void fillOrientationView(NSInteger direction) = 0;
    // Called when a drag of any handle ends.
    virtual void dragEnded() {}
    // The mark for direction d (0 A to B, 1 B to A, 2 both); anything else is ignored.
    void showOrientation(NSInteger direction);
    // The angle the mark turns by (positive: clockwise on screen).
    CGFloat orientationAngle() const;

    UIView::Ptr _orientationView;

private:
    UIView::Ptr makeHandle(CGPoint center, CGFloat dotSide, CGFloat dotRadius);
    void moveHandles();
    void redraw();

    Variant _v{};
    CGPoint _firstPoint{}, _centerPoint{}, _otherPoint{};
    UIView::Ptr _firstView, _secondView, _threeView, _subView;
    bool _isSelect = false;
    bool _isHasOrientation = false;
    bool _redrawPending = false;
    // The centre's offsets to the other and the first end, recorded when a centre drag begins.
    CGPoint _centerToOther{}, _centerToFirst{};
};

// The cloud perimeter page's line: 20-point handles, fixed sizes, a text mark "A > B".
class AlarmLineView : public AlarmLineBaseView {
public:
    using Ptr = std::shared_ptr<AlarmLineView>;
    static Ptr viewWithFrame(CGRect frame, CGPoint firstPoint, CGPoint centerPoint, CGPoint otherPoint);

    std::weak_ptr<AlarmLineViewMovePanDelegate> delegate() const { return _delegate; }
    void setDelegate(std::weak_ptr<AlarmLineViewMovePanDelegate> delegate) { _delegate = std::move(delegate); }
    // The mark (nil until a direction is set).
    UILabel::Ptr orientationView() const { return std::static_pointer_cast<UILabel>(_orientationView); }
    // 0 crossing from A to B, 1 from B to A, 2 both; other values are ignored.
    void addOrientationViewOrientation(NSInteger direction) { showOrientation(direction); }

protected:
    Variant variant() const override;
    UIView::Ptr makeOrientationView() override;
    void fillOrientationView(NSInteger direction) override;
    void dragEnded() override;

private:
    std::weak_ptr<AlarmLineViewMovePanDelegate> _delegate;
};

// The second-generation editor's line: sizes by the screen's shorter side, red when selected, a badge with the
// pictures "A_B_orientation", "B_A_orientation", "AB_orientation" between the letters.
class AlarmLineViewC : public AlarmLineBaseView {
public:
    using Ptr = std::shared_ptr<AlarmLineViewC>;
    static Ptr viewWithFrame(CGRect frame, CGPoint firstPoint, CGPoint centerPoint, CGPoint otherPoint);

    // The badge (nil until a direction is set) and what it holds.
    const UIView::Ptr& orientationView() const { return _orientationView; }
    const UIImageView::Ptr& centerImageView() const { return _centerImageView; }
    const UILabel::Ptr& firstLabel() const { return _firstLabel; }
    const UILabel::Ptr& otherLabel() const { return _otherLabel; }
    void addOrientationViewOrientation(int direction) { showOrientation(direction); }

    // min(screen width, screen height) × v / 750.
    static CGFloat s(CGFloat v);

protected:
    Variant variant() const override;
    UIView::Ptr makeOrientationView() override;
    void fillOrientationView(NSInteger direction) override;

private:
    UIImageView::Ptr _centerImageView;
    UILabel::Ptr _firstLabel, _otherLabel;
};
