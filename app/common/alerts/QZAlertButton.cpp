/*
 * Creates custom-type alert buttons and gives them their colours by style number.
 */
#include "common/alerts/QZAlertButton.h"

namespace {
UIColor::Ptr alertButtonRgb(int r, int g, int b) { return UIColor::colorWithRed(r / 255.0, g / 255.0, b / 255.0, 1); }
}  // namespace

QZAlertButton::Ptr QZAlertButton::button() {
    auto button = NSAlloc<QZAlertButton>();
    button->initWithType(UIButtonTypeCustom);
    return button;
}

void QZAlertButton::setButtonStyle(NSInteger style) {
    // Every call resets both stored colours, so a caller that wants its own must set them after
    // the style.
    _positiveColor = alertButtonRgb(19, 206, 167);
    _negativeColor = UIColor::whiteColor();
    _buttonStyle = style;
    if (style == 0 || style == 2) setTitleColor(alertButtonRgb(112, 112, 130), UIControlStateNormal);
    else if (style == 1) setTitleColor(alertButtonRgb(44, 158, 254), UIControlStateNormal);
}
