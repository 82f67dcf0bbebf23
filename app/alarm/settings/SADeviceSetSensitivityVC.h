#pragma once
// The slider pop-up of the alarm pages: a title, a slider between the minimum and the maximum with the
// current whole number riding above its thumb, and cancel and confirm over a dimmed view of the page
// beneath. Confirm hands the slider's value (with any fraction) to the block; both buttons close.

#include <functional>
#include <memory>
#include <string>

#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIViewController.h"
#include "common/controls/SASenSlider.h"

class SADeviceSetSensitivityVC : public UIViewController {
public:
    using Ptr = std::shared_ptr<SADeviceSetSensitivityVC>;
    using Block = std::function<void(float value, NSInteger type)>;

    const std::string& titles() const { return _titles; }
    void setTitles(const std::string& titles) { _titles = titles; }
    int64_t defaultValue() const { return _defaultValue; }
    void setDefaultValue(int64_t value) { _defaultValue = value; }
    int64_t maxValue() const { return _maxValue; }
    void setMaxValue(int64_t value) { _maxValue = value; }
    int64_t minValue() const { return _minValue; }
    void setMinValue(int64_t value) { _minValue = value; }
    const Block& block() const { return _block; }
    void setBlock(Block block) { _block = std::move(block); }

    const UILabel::Ptr& titleLab() const { return _titleLab; }
    const SASenSlider::Ptr& slider() const { return _slider; }
    const UILabel::Ptr& numLab() const { return _numLab; }
    const UIButton::Ptr& cancelBtn() const { return _cancelBtn; }
    const UIButton::Ptr& sureBtn() const { return _sureBtn; }

    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;
    void valueChanged(const UISlider::Ptr& slider);
    void btnClick(const UIButton::Ptr& button);
    // The number label's offset from the slider's left: max(0, value / maxValue x slider width - label width).
    CGFloat getLeadingCons() const;

private:
    void setupView();
    void placeNumber();

    std::string _titles;
    int64_t _defaultValue = 0, _maxValue = 0, _minValue = 0;
    Block _block;
    UIView::Ptr _panel;
    UILabel::Ptr _titleLab, _numLab;
    SASenSlider::Ptr _slider;
    UIButton::Ptr _cancelBtn, _sureBtn;
    CGFloat _numLabLeading = 0;
};
