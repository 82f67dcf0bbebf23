#pragma once
// What the two portrait pan-tilt panels share (SARTVideoDirectionControlView on the live pages,
// SAPTZDirectionView inside the PTZ page): the round pad whose knob reports 1 up, 2 left, 3 down, 4 right while
// dragged out of its 25-point dead zone and 12 when let go, the zoom (10/11) and focus (8/9) columns that report
// their tag on press and 12 on release, and the speed slider (4 to 254) kept per channel in the user defaults.
// The panel sends no command itself: hosts turn the codes into moves. Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "UIKit/UIButton.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIPanGestureRecognizer.h"
#include "UIKit/UIView.h"
#include "common/controls/SASlider.h"

// The zone of a knob offset in whole points: 1 up, 2 left, 3 down, 4 right, 0 none (dead zone or diagonal).
int SADirectionZone(int x, int y);

class SADirectionPadView : public UIView {
public:
    using DirectionBlock = std::function<void(NSInteger code, float rate)>;
    using CancelBlock = std::function<void()>;
    static constexpr float kDefaultSpeed = 120;

    // Sets the flags, then builds the subviews for the frame.
    virtual void initWithFrame(CGRect frame, bool needFixSize, bool ptzSet);

    const UIView::Ptr& containerView() const { return _containerView; }
    const UIButton::Ptr& setBtn() const { return _setBtn; }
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
    const UIView::Ptr& changBackView() const { return _changBackView; }
    const SASlider::Ptr& slider() const { return _slider; }
    const UILabel::Ptr& leftLab() const { return _leftLab; }
    const UILabel::Ptr& rightLab() const { return _rightLab; }
    // The zoom and focus buttons by tag (10, 11, 8, 9).
    UIButton::Ptr changeButtonWithTag(NSInteger tag) const;

    float controlRate() const { return _controlRate; }
    float quadNum() const { return _quadNum; }
    double cViewW() const { return _cViewW; }
    bool needFixUI() const { return _needFixUI; }
    bool isSupportPTZSet() const { return _isSupportPTZSet; }
    const std::string& deviceSN_Channel() const { return _deviceSN_Channel; }
    // Stores the key and loads its speed (120 when none or 0 is stored).
    void setDeviceSN_Channel(const std::string& key);

    void setVideoDirectionControlBlock(DirectionBlock block) { _videoDirectionControlBlock = std::move(block); }
    void setVideoDirectionControlCancel(CancelBlock block) { _videoDirectionControlCancel = std::move(block); }

    // Target actions.
    void panAction2(const UIPanGestureRecognizer::Ptr& pan);
    void sendCommandX(int x, int Y);
    void hiddenAllDirectionImg();
    void sliderValueDidChanged();
    void controlButtonAction();
    void changButtonBigClick(const UIButton::Ptr& sender);
    void changButtonStop(const UIButton::Ptr& sender);

protected:
    // The panel's own parts of the layout.
    virtual void createOwnButtons() {}
    virtual CGFloat padTopGap() const = 0;
    virtual bool hidesSlider() const { return false; }
    virtual std::string focusLabelKey() const { return "variable_focal_length"; }
    void report(NSInteger code);
    static CGFloat s(CGFloat value);

    UIView::Ptr _containerView;
    UIButton::Ptr _setBtn;
    DirectionBlock _videoDirectionControlBlock;
    CancelBlock _videoDirectionControlCancel;
    bool _needFixUI = false;
    bool _isSupportPTZSet = false;

private:
    void createUI();
    void creatChangeView();
    UIImageView::Ptr highlightImage(const std::string& name, CGRect frame);
    UIButton::Ptr arrowButton(const std::string& normal, const std::string& highlighted, CGRect frame, CGFloat grow);
    void highlightZone(int zone);
    void springBack();

    UIView::Ptr _cView;
    UIButton::Ptr _upBtn, _leftBtn, _downBtn, _rightBtn;
    UIImageView::Ptr _upImgView, _leftImgView, _downImgView, _rightImgView;
    UIImageView::Ptr _circleImgView;
    UIView::Ptr _changBackView;
    std::vector<UIButton::Ptr> _changeButtons;
    SASlider::Ptr _slider;
    UILabel::Ptr _leftLab, _rightLab;
    float _controlRate = kDefaultSpeed;
    float _quadNum = 0;
    double _cViewW = 0;
    std::string _deviceSN_Channel;
};
