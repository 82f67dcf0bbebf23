#pragma once
// The round pan-tilt pad both directions controls share (the portrait panels' pad and the landscape pad): four
// half-pad highlights, four arrow marks and the knob. Dragging the knob out of the 25-point dead zone reports
// 1 up, 2 left, 3 down, 4 right on every movement (hosts drop repeats); letting it go springs it back in 0.2 s
// and reports 12. A tap on an arrow only shows how to steer. Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "UIKit/UIButton.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UIPanGestureRecognizer.h"
#include "UIKit/UIView.h"

// The zone of a knob offset in whole points: 1 up, 2 left, 3 down, 4 right, 0 none (dead zone or diagonal).
int SADirectionZone(int x, int y);

class SADirectionKnobView : public UIView {
public:
    using DirectionBlock = std::function<void(NSInteger code, float rate)>;

    const UIView::Ptr& cView() const { return _cView; }
    const UIButton::Ptr& upBtn() const { return _upBtn; }
    const UIButton::Ptr& leftBtn() const { return _leftBtn; }
    const UIButton::Ptr& downBtn() const { return _downBtn; }
    const UIButton::Ptr& rightBtn() const { return _rightBtn; }
    const UIImageView::Ptr& upImgView() const { return _upImgView; }
    const UIImageView::Ptr& leftImgView() const { return _leftImgView; }
    const UIImageView::Ptr& downImgView() const { return _downImgView; }
    const UIImageView::Ptr& rightImgView() const { return _rightImgView; }
    const UIImageView::Ptr& circleImgView() const { return _circleImgView; }
    float controlRate() const { return _controlRate; }
    float quadNum() const { return _quadNum; }

    // Target actions.
    void panAction2(const UIPanGestureRecognizer::Ptr& pan);
    void sendCommandX(int x, int Y);
    void hiddenAllDirectionImg();
    void controlButtonAction();

protected:
    // Fills `cView` (diameter d, made and placed by the subclass): the highlights, the arrows (`arrowDepth` deep,
    // images "rt_pzt_arrow_<u|d|l|r><arrowSuffix>") and the knob of side `knob`, centred.
    void buildPad(CGFloat d, CGFloat arrowDepth, const std::string& arrowSuffix, CGFloat knob);
    // How far the knob may go from its rest on each axis.
    virtual CGFloat knobLimit() const = 0;
    // Whether the arrow of the knob's zone lights up with it.
    virtual bool highlightsArrows() const { return false; }
    virtual void report(NSInteger code) = 0;
    static CGFloat s(CGFloat value);

    UIView::Ptr _cView;
    float _controlRate = 0;
    float _quadNum = 0;

private:
    void springBack();
    // The finger's offset from where the drag began, in the pad's coordinates.
    CGPoint padTranslation(const UIPanGestureRecognizer& pan) const;
    CGFloat _diameter = 0;
    UIButton::Ptr _upBtn, _leftBtn, _downBtn, _rightBtn;
    UIImageView::Ptr _upImgView, _leftImgView, _downImgView, _rightImgView;
    UIImageView::Ptr _circleImgView;
};
