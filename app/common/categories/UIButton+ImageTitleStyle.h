#pragma once
// Arranging a button's image and title through its title and image edge insets, from the frames the
// platform gives them without insets.

#include "UIKit/UIButton.h"

namespace ImageTitleStyle {

// Styles: 0 image left of the title, padding apart; 1 (and any value outside 0 to 10) the platform's
// arrangement; 2 title left, image right; 3 image above the title and 4 title above the image, the pair
// centred vertically; 5 title padding below the top, 6 padding above the bottom, 7 ending padding above
// the image, 8 starting padding below the image (in 3 to 8 the title spans the button's width, centred,
// and the image is centred horizontally); 9 title padding from the left edge, image padding from the
// right; 10 image padding from the left, title padding from the right. A button without an image or
// without a title text gets zero insets.
void setButtonImageTitleStyle(const UIButton::Ptr& button, NSInteger style, CGFloat padding);

}  // namespace ImageTitleStyle
