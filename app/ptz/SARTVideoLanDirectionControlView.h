#pragma once
// The landscape pan-tilt pad laid over full-screen video: a translucent round pad with a knob and four arrow
// marks, reporting 1 up, 2 left, 3 down, 4 right while the knob is dragged out of the dead zone (the same code
// many times) and 12 when it is let go, always at rate 0.5. The host places it and sends the moves.

#include <functional>
#include <memory>

#include "UIKit/UIButton.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UIPanGestureRecognizer.h"
#include "UIKit/UIView.h"

class SARTVideoLanDirectionControlView : public UIView {
public:
    using Ptr = std::shared_ptr<SARTVideoLanDirectionControlView>;
    using DirectionBlock = std::function<void(NSInteger code, float rate)>;
    using UIView::init;

    // Built for a square of s(180).
    void initWithFrame(CGRect frame) override;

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

    void setVideoLanDirectionControlBlock(DirectionBlock block) { _VideoLanDirectionControlBlock = std::move(block); }

    void panAction2(const UIPanGestureRecognizer::Ptr& pan);
    void sendCommandX(int x, int Y);
    void hiddenAllDirectionImg();
    void controlButtonAction();

private:
    void setUI();
    void springBack();
    void report(NSInteger code);

    UIView::Ptr _cView;
    UIButton::Ptr _upBtn, _leftBtn, _downBtn, _rightBtn;
    UIImageView::Ptr _upImgView, _leftImgView, _downImgView, _rightImgView;
    UIImageView::Ptr _circleImgView;
    float _controlRate = 0.5;
    float _quadNum = 0;
    DirectionBlock _VideoLanDirectionControlBlock;
};
