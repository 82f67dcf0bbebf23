/*
 * Rearranges a button's image and title by computing a pair of insets from their two sizes and
 * storing both on the button. The result rests on the image view's frame and the title's text and
 * font at the time of the call, so call it once these are set and again when they change.
 */
#include "common/categories/UIButton+ImageTitleSpacing.h"

#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"

namespace ImageTitleSpacing {

void layoutButtonWithEdgeInsetsStyle(const UIButton::Ptr& button, NSInteger style, CGFloat imageTitleSpace) {
    if (!button) return;
    const CGFloat s = imageTitleSpace;
    const CGSize image = button->imageView()->frame().size;
    const CGSize label = button->titleLabel()->intrinsicContentSize();
    const CGFloat iw = image.width, ih = image.height, lw = label.width, lh = label.height;
    UIEdgeInsets titleInsets = UIEdgeInsetsZero, imageInsets = UIEdgeInsetsZero;
    switch (style) {
    case ButtonEdgeInsetsStyleTop:
        // With centred content half of a one-sided inset shows as movement. A 20-wide image and a
        // 40-wide title get right -40 and left -20: the image moves 20 right, the title 10 left,
        // and both land on the button's centre.
        titleInsets = UIEdgeInsetsMake(0, -iw, -ih - s / 2, 0);
        imageInsets = UIEdgeInsetsMake(-lh - s / 2, 0, 0, -lw);
        break;
    case ButtonEdgeInsetsStyleLeft:
        titleInsets = UIEdgeInsetsMake(0, s / 2, 0, -s / 2);
        imageInsets = UIEdgeInsetsMake(0, -s / 2, 0, s / 2);
        break;
    case ButtonEdgeInsetsStyleBottom:
        titleInsets = UIEdgeInsetsMake(-ih - s / 2, -iw, 0, 0);
        imageInsets = UIEdgeInsetsMake(0, 0, -lh - s / 2, -lw);
        break;
    case ButtonEdgeInsetsStyleRight:
        titleInsets = UIEdgeInsetsMake(0, -iw - s / 2, 0, iw + s / 2);
        imageInsets = UIEdgeInsetsMake(0, lw + s / 2, 0, -lw - s / 2);
        break;
    default: break;
    }
    button->setTitleEdgeInsets(titleInsets);
    button->setImageEdgeInsets(imageInsets);
}

}  // namespace ImageTitleSpacing
