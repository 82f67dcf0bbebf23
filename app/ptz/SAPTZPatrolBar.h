#pragma once
// The patrol pages' bottom bar: white with a faint shadow upwards, 44 points high (74 with a bottom safe
// area), at y, holding one blue 44-point button titled `title`; the button is handed back through `button`.

#include <string>

#include "UIKit/UIButton.h"
#include "UIKit/UIView.h"

namespace SAPTZPatrolBar {
bool tallBottom();
UIView::Ptr make(CGFloat y, CGFloat width, const std::string& title, UIButton::Ptr& button);
}  // namespace SAPTZPatrolBar
