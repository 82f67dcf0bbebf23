#pragma once
// The talk panel's two-item mode switch: two-way (tag 100) and one-way (tag 101); the chosen one slides to the
// middle. Taps are refused while a hold-to-talk press is active.

#include "UIKit/UIButton.h"
#include "UIKit/UIView.h"

class ChangeTalkViewDelegate {
public:
    virtual ~ChangeTalkViewDelegate() = default;
    // The user chose a mode: 0 two-way, 1 one-way.
    virtual void btnChagneCallbackType(NSInteger type) = 0;
};

class SAChangeTalkView : public UIView {
public:
    using Ptr = std::shared_ptr<SAChangeTalkView>;
    using UIView::init;

    void initWithFrame(CGRect frame) override;

    void setDelegate(std::weak_ptr<ChangeTalkViewDelegate> delegate) { _delegate = std::move(delegate); }
    NSInteger currentType() const { return _currentType; }
    bool isLongGes() const { return _isLongGes; }
    void setIsLongGes(bool value) { _isLongGes = value; }
    UIButton::Ptr buttonWithTag(NSInteger tag) const { return tag == 100 ? _twoWay : _oneWay; }

    // Shows the mode: its button to the middle, selected, over 0.5 s.
    void changeTalkType(NSInteger type);
    void buttonClick(const UIButton::Ptr& sender);

private:
    std::weak_ptr<ChangeTalkViewDelegate> _delegate;
    UIButton::Ptr _twoWay, _oneWay;
    NSInteger _currentType = 0;
    bool _isLongGes = false;
};
