/*
 * Makes a button whose image stands over its title, with a small dot that moves with the image.
 * The factory adds the dot and layoutSubviews positions all three, so a button made any other way
 * has no dot and setBadgeHidden does nothing on it.
 */
#include "home/SAHomeSetButton.h"

#include <cmath>

#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIScreen.h"

SAHomeSetButton::Ptr SAHomeSetButton::button() {
    auto button = NSAlloc<SAHomeSetButton>();
    button->initWithType(UIButtonTypeCustom);
    button->titleLabel()->setTextAlignment(NSTextAlignmentCenter);
    // A long title shrinks into the square rather than lose its middle.
    button->titleLabel()->setAdjustsFontSizeToFitWidth(true);
    button->titleLabel()->setMinimumScaleFactor(0.5);
    auto badge = UIView::viewWithFrame(CGRectMake(0, 0, 7, 7));
    badge->setBackgroundColor(LVColor::lv_colorWithHexString("#FF4C3C"));
    badge->layer()->setCornerRadius(3.5);
    badge->setClipsToBounds(true);
    badge->setHidden(true);
    button->addSubview(badge);
    // The view hierarchy owns the dot; the member only observes it.
    button->_badgeView = badge;
    return button;
}

void SAHomeSetButton::setBadgeHidden(bool hidden) {
    if (auto badge = _badgeView.lock()) badge->setHidden(hidden);
}

void SAHomeSetButton::layoutSubviews() {
    // The base layout runs first because the image and title sizes read below come from it.
    UIButton::layoutSubviews();
    CGSize size = bounds().size;
    CGFloat screenWidth = UIScreen::mainScreen()->bounds().size.width;
    auto image = imageView();
    auto title = titleLabel();
    CGSize imageSize = image->frame().size;
    CGFloat titleHeight = title->frame().size.height;
    // The gap is not part of the centring: with a height of 88, an image of 40 and a title of 15,
    // the image starts at 16.5 and, at a screen width of 375, the title at 66.5.
    CGFloat imageY = (size.height - imageSize.height - titleHeight) / 2;
    image->setFrame(CGRectMake((size.width - imageSize.width) / 2, imageY, imageSize.width, imageSize.height));
    title->setFrame(CGRectMake(0, CGRectGetMaxY(image->frame()) + std::ceil(screenWidth / 375 * 10), size.width,
                               titleHeight));
    if (auto badge = _badgeView.lock()) {
        CGRect frame = image->frame();
        // Being 7 wide and starting 11 before the image's right edge, the dot ends 4 points inside
        // it.
        badge->setFrame(CGRectMake(CGRectGetMaxX(frame) - 11, frame.origin.y, 7, 7));
    }
}
