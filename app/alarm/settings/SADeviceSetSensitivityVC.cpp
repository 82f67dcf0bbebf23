/*
 * Builds the slider pop-up by hand and hands the picked value to a block. The title, range,
 * default and block are plain fields that must be set before the view loads, because setupView
 * reads the title and the numbers once into the controls. Frames are set at layout time, while the
 * number label is placed from a stored offset that is worked out again on each slider move and
 * once shortly after loading. Confirm runs the block before the page closes.
 */
#include "alarm/settings/SADeviceSetSensitivityVC.h"

#include <algorithm>
#include <cmath>

#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIGraphics.h"

namespace {

// Scale 0 means the screen's own scale and false keeps transparency, so a 2 by 12 point bar stays
// sharp on dense screens. The image has to be taken before the context ends, and each begin needs
// its end or the context stays on the drawing stack.
UIImage::Ptr solidImage(const UIColor::Ptr& color, CGSize size) {
    UIGraphicsBeginImageContextWithOptions(size, false, 0);
    color->setFill();
    UIRectFill({{0, 0}, size});
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

}  // namespace

void SADeviceSetSensitivityVC::viewDidLoad() { setupView(); }

void SADeviceSetSensitivityVC::setupView() {
    auto root = view();
    root->setBackgroundColor(UIColor::colorWithWhite(0, 0.4));
    _panel = UIView::viewWithFrame(CGRectZero);
    _panel->setBackgroundColor(UIColor::whiteColor());
    _panel->layer()->setCornerRadius(lvAdaptedWidth(8));
    _panel->setClipsToBounds(true);
    root->addSubview(_panel);

    _titleLab = UILabel::labelWithFrame(CGRectZero);
    _titleLab->setTextAlignment(NSTextAlignmentCenter);
    _titleLab->setFont(UIFont::systemFontOfSize(17, UIFontWeightMedium));
    _titleLab->setTextColor(LVColor::lv_colorWithHexString("#333333"));
    _titleLab->setText(_titles);
    _panel->addSubview(_titleLab);

    _slider = NSAlloc<SASenSlider>();
    _slider->initWithFrame(CGRectZero);
    // The range goes in before the value because a UISlider clamps to its current range, which
    // starts as 0 to 1: a default of 50 set first would be stored as 1.
    _slider->setMinimumValue(float(_minValue));
    _slider->setMaximumValue(float(_maxValue));
    _slider->setValue(float(_defaultValue));
    auto thumb = solidImage(LVColor::lv_colorWithHexString("#46B2FF"), {2, 12});
    _slider->setThumbImage(thumb, UIControlStateNormal);
    _slider->setThumbImage(thumb, UIControlStateHighlighted);
    // The page owns the controls and the controls own these closures, so a strong capture would
    // keep the page alive for good.
    auto weak = NSWeak(this);
    _slider->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>& sender, UIEvent*) {
        if (auto page = weak.lock()) page->valueChanged(std::static_pointer_cast<UISlider>(sender));
    }, UIControlEventValueChanged, "valueChanged:");
    _panel->addSubview(_slider);

    _numLab = UILabel::labelWithFrame(CGRectZero);
    _numLab->setFont(UIFont::systemFontOfSize(14));
    _numLab->setTextColor(LVColor::lv_colorWithHexString("#46B2FF"));
    _numLab->setText(std::to_string(_defaultValue));
    _panel->addSubview(_numLab);

    // The tag is what btnClick tells the buttons apart by: 1 confirms, 0 only closes.
    auto makeButton = [&](const char* key, NSInteger tag, const char* color) {
        auto button = UIButton::buttonWithType(UIButtonTypeCustom);
        button->setTitle(NSLocalizedString(key, ""), UIControlStateNormal);
        button->setTitleColor(LVColor::lv_colorWithHexString(color), UIControlStateNormal);
        button->titleLabel()->setFont(UIFont::systemFontOfSize(16));
        button->setTag(tag);
        button->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>& sender, UIEvent*) {
            if (auto page = weak.lock()) page->btnClick(std::static_pointer_cast<UIButton>(sender));
        }, UIControlEventTouchUpInside, "btnClick:");
        _panel->addSubview(button);
        return button;
    };
    _cancelBtn = makeButton("cancel", 0, "#7E8185");
    _sureBtn = makeButton("sure", 1, "#46B2FF");

    // Once the layout has given the slider and the label their sizes.
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, int64_t(0.1 * NSEC_PER_SEC)), dispatch_get_main_queue(), [weak] {
        // A page released within the tenth of a second is skipped.
        if (auto page = weak.lock()) {
            page->_numLabLeading = page->getLeadingCons();
            page->placeNumber();
        }
    });
}

// Layout can come before setupView has made the panel, hence the guard. If lvAdaptedWidth returned
// its argument unchanged, a view 375 wide would give a panel 315 wide with 30 left on each side,
// and buttons starting at 140 of its 190 height. The number label keeps its stored offset here.
void SADeviceSetSensitivityVC::viewWillLayoutSubviews() {
    if (!_panel) return;
    CGRect bounds = view()->bounds();
    CGFloat width = bounds.size.width - lvAdaptedWidth(60);
    CGFloat side = lvAdaptedWidth(20);
    CGFloat height = lvAdaptedWidth(190);
    _panel->setFrame({{(bounds.size.width - width) / 2, (bounds.size.height - height) / 2}, {width, height}});
    _titleLab->setFrame({{side, lvAdaptedWidth(20)}, {width - 2 * side, lvAdaptedWidth(24)}});
    _slider->setFrame({{side, lvAdaptedWidth(84)}, {width - 2 * side, lvAdaptedWidth(30)}});
    CGFloat barTop = height - lvAdaptedWidth(50);
    _cancelBtn->setFrame({{0, barTop}, {width / 2, lvAdaptedWidth(50)}});
    _sureBtn->setFrame({{width / 2, barTop}, {width / 2, lvAdaptedWidth(50)}});
    placeNumber();
}

// Sizes the label to its text, within 200 by 40, and puts its bottom 4 points above the slider's
// top. The offset is counted from the slider's left edge, not the panel's.
void SADeviceSetSensitivityVC::placeNumber() {
    if (!_numLab || !_slider) return;
    CGSize size = _numLab->sizeThatFits({200, 40});
    CGRect slider = _slider->frame();
    _numLab->setFrame({{CGRectGetMinX(slider) + _numLabLeading, CGRectGetMinY(slider) - size.height - 4}, size});
}

// The label's right edge ends at the value's share of the slider width. With value 50, maximum
// 100, slider 275 and label 16 wide, the offset is 137.5 - 16 = 121.5; with value 5 it is 13.75 -
// 16, below zero, so 0. A maximum of 0 returns early to avoid dividing by it, and a label without
// a frame yet is measured from its text.
CGFloat SADeviceSetSensitivityVC::getLeadingCons() const {
    if (!_slider || !_numLab || _maxValue == 0) return 0;
    CGFloat labelWidth = _numLab->frame().size.width;
    if (labelWidth <= 0) labelWidth = _numLab->sizeThatFits({200, 40}).width;
    return std::max<CGFloat>(0, _slider->value() / CGFloat(_maxValue) * _slider->frame().size.width - labelWidth);
}

// The order matters: the label is resized to the new text first, because getLeadingCons reads the
// width from its frame. Going from 9 to 10 would otherwise use the one-digit width. The fraction
// is cut, so 7.9 shows as 7.
void SADeviceSetSensitivityVC::valueChanged(const UISlider::Ptr& slider) {
    if (!slider) return;
    _numLab->setText(std::to_string(int64_t(std::trunc(slider->value()))));
    _numLab->setFrame({_numLab->frame().origin, _numLab->sizeThatFits({200, 40})});
    _numLabLeading = getLeadingCons();
    placeNumber();
}

// The page holds itself for the length of the call, since the block may drop the last outside
// reference before the dismissal runs. A null button just closes.
void SADeviceSetSensitivityVC::btnClick(const UIButton::Ptr& button) {
    auto self = shared_from_this();
    if (button && button->tag() == 1 && _block) _block(_slider->value(), 1);
    dismissViewControllerAnimated(true);
}
