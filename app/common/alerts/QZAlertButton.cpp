#include "common/alerts/QZAlertButton.h"

namespace {
UIColor::Ptr rgb(int r, int g, int b) { return UIColor::colorWithRed(r / 255.0, g / 255.0, b / 255.0, 1); }
}  // namespace

QZAlertButton::Ptr QZAlertButton::button() {
    auto button = NSAlloc<QZAlertButton>();
    button->initWithType(UIButtonTypeCustom);
    return button;
}

void QZAlertButton::setButtonStyle(NSInteger style) {
    _positiveColor = rgb(19, 206, 167);
    _negativeColor = UIColor::whiteColor();
    _buttonStyle = style;
    if (style == 0 || style == 2) setTitleColor(rgb(112, 112, 130), UIControlStateNormal);
    else if (style == 1) setTitleColor(rgb(44, 158, 254), UIControlStateNormal);
}
