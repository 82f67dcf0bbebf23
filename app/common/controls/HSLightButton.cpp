/*
 * Restacks a button's image above its title, taking the image's size and the title's height from
 * the platform's layout, which must therefore run first.
 */
#include "common/controls/HSLightButton.h"

#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"

void HSLightButton::layoutSubviews() {
    UIButton::layoutSubviews();
    CGFloat width = bounds().size.width;
    auto image = imageView();
    CGRect imageFrame = image->frame();
    imageFrame.origin = {(width - imageFrame.size.width) / 2, 0};
    image->setFrame(imageFrame);
    auto title = titleLabel();
    CGRect titleFrame = title->frame();
    // An image 24 high puts the title at y = 34.
    titleFrame.origin = {0, CGRectGetMaxY(imageFrame) + 10};
    titleFrame.size.width = width;
    title->setFrame(titleFrame);
    title->setTextAlignment(NSTextAlignmentCenter);
}
