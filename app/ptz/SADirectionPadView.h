#pragma once
// What the two portrait pan-tilt panels share (SARTVideoDirectionControlView on the live pages,
// SAPTZDirectionView inside the PTZ page): the round pad (SADirectionKnobView, its zone's arrow lit), the zoom
// (10/11) and focus (8/9) columns that report their tag on press and 12 on release, and the speed slider (4 to
// 254) kept per channel in the user defaults, whose value every report carries. The panel sends no command
// itself: hosts turn the codes into moves. Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "UIKit/UILabel.h"
#include "common/controls/SASlider.h"
#include "ptz/SADirectionKnobView.h"

class SADirectionPadView : public SADirectionKnobView {
public:
    using CancelBlock = std::function<void()>;
    static constexpr float kDefaultSpeed = 120;

    // Sets the flags, then builds the subviews for the frame.
    virtual void initWithFrame(CGRect frame, bool needFixSize, bool ptzSet);

    const UIView::Ptr& containerView() const { return _containerView; }
    const UIButton::Ptr& setBtn() const { return _setBtn; }
    const UIView::Ptr& changBackView() const { return _changBackView; }
    const SASlider::Ptr& slider() const { return _slider; }
    const UILabel::Ptr& leftLab() const { return _leftLab; }
    const UILabel::Ptr& rightLab() const { return _rightLab; }
    // The zoom and focus buttons by tag (10, 11, 8, 9).
    UIButton::Ptr changeButtonWithTag(NSInteger tag) const;

    double cViewW() const { return _cViewW; }
    bool needFixUI() const { return _needFixUI; }
    bool isSupportPTZSet() const { return _isSupportPTZSet; }
    const std::string& deviceSN_Channel() const { return _deviceSN_Channel; }
    // Stores the key and loads its speed (120 when none or 0 is stored).
    void setDeviceSN_Channel(const std::string& key);

    void setVideoDirectionControlBlock(DirectionBlock block) { _videoDirectionControlBlock = std::move(block); }
    void setVideoDirectionControlCancel(CancelBlock block) { _videoDirectionControlCancel = std::move(block); }

    // Target actions.
    void sliderValueDidChanged();
    void changButtonBigClick(const UIButton::Ptr& sender);
    void changButtonStop(const UIButton::Ptr& sender);

protected:
    // The panel's own parts of the layout.
    virtual void createOwnButtons() {}
    virtual CGFloat padTopGap() const = 0;
    virtual bool hidesSlider() const { return false; }
    virtual std::string focusLabelKey() const { return "variable_focal_length"; }
    void report(NSInteger code) override;
    CGFloat knobLimit() const override;
    bool highlightsArrows() const override { return true; }

    UIView::Ptr _containerView;
    UIButton::Ptr _setBtn;
    DirectionBlock _videoDirectionControlBlock;
    CancelBlock _videoDirectionControlCancel;
    bool _needFixUI = false;
    bool _isSupportPTZSet = false;

private:
    void createUI();
    void creatChangeView();

    UIView::Ptr _changBackView;
    std::vector<UIButton::Ptr> _changeButtons;
    SASlider::Ptr _slider;
    UILabel::Ptr _leftLab, _rightLab;
    double _cViewW = 0;
    std::string _deviceSN_Channel;
};
