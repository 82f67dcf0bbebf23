#pragma once
// The time picker overlay of the schedule pages: a 60 % black veil over the window holding a white box 280 points
// wide, centred, with a title, an hour-and-minute picker (mode 3) started at the current time and two buttons of
// 140 x 44 points side by side, cancel (tag 0) on the left and confirm (tag 1) on the right. The page keeps both
// views; the picker answers its delegate when a closing notification is posted. Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "UIKit/UIButton.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIView.h"
#include "common/pickers/HcdDateTimePickerView.h"

namespace SAScheduleTimeOverlay {

struct Style {
    std::string title, cancelTitle, sureTitle;
    CGFloat cornerRadius = 8;
    UIFont::Ptr titleFont;
    UIColor::Ptr titleColor, cancelColor, sureColor, lineColor;
    // The accessibility identifiers of the veil and the two buttons.
    std::string veilIdentifier, cancelIdentifier, sureIdentifier;
};

struct Overlay {
    UIView::Ptr veil;
    HcdDateTimePickerView::Ptr picker;
};

// A plain button with a title in the system font of the size, in the colour.
UIButton::Ptr textButton(const std::string& title, UIColor::Ptr color, CGFloat fontSize);

// Builds the overlay over the window and adds it there; a button's tap hands the button to onButton.
Overlay show(const UIView::Ptr& window, const Style& style, std::weak_ptr<GetTimeDetailDelegate> delegate,
             std::function<void(const UIButton::Ptr& button)> onButton);

}  // namespace SAScheduleTimeOverlay
