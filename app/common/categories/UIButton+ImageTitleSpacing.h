#pragma once
// Arranging a button's image and title with a space between them, through its edge insets, from the
// image view's size and the title's natural size.

#include "UIKit/UIButton.h"

namespace ImageTitleSpacing {

enum ButtonEdgeInsetsStyle : NSInteger {
    ButtonEdgeInsetsStyleTop = 0,     // image above the title
    ButtonEdgeInsetsStyleLeft = 1,    // image left of the title
    ButtonEdgeInsetsStyleBottom = 2,  // image below the title
    ButtonEdgeInsetsStyleRight = 3,   // image right of the title
};

// Other styles set both inset sets to zero.
void layoutButtonWithEdgeInsetsStyle(const UIButton::Ptr& button, NSInteger style, CGFloat imageTitleSpace);

}  // namespace ImageTitleSpacing
