/*
 * Lays out the guide page as two callouts made by one lambda, each a picture with its caption
 * centred below. The pictures are scaled by lvAdaptedWidth, while each caption's size comes from
 * measuring its localized text.
 */
#include "mine/SAGuideMinViewController.h"

#include <algorithm>
#include <cmath>

#include "Foundation/NSBundle.h"
#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "common/categories/UIColor+Extension.h"

void SAGuideMinViewController::setupUserView() {
    const auto a = [](CGFloat value) { return lvAdaptedWidth(value); };
    const CGFloat width = lvScreenWidth();
    // 4 points at a width of 375, scaled and rounded up: 414 gives 4.416 and so 5.
    const CGFloat gap = std::ceil(width / 375 * 4);
    _view1 = UIView::viewWithFrame(CGRectMake(0, 0, width, a(500)));
    _view1->setTag(-1);
    userView()->addSubview(_view1);

    const auto callout = [&](const char* image, CGFloat left, const char* key, const char* identifier, UIImageView::Ptr& picture,
                             UILabel::Ptr& label) {
        picture = NSAlloc<UIImageView>();
        picture->initWithImage(UIImage::imageNamed(image));
        picture->setFrame(CGRectMake(a(left), a(200), a(94), a(151)));
        _view1->addSubview(picture);

        label = UILabel::labelWithFrame(CGRectZero);
        label->setFont(UIFont::boldSystemFontOfSize(14));
        label->setTextColor(UIColorExtension::colorWithHexString("#ffffff"));
        label->setTextAlignment(NSTextAlignmentCenter);
        label->setNumberOfLines(0);
        label->setText(NSLocalizedString(key, ""));
        label->setAccessibilityIdentifier(identifier);
        // Centred on the picture, so it may be as wide as the room to the nearer screen edge allows on both sides.
        const CGFloat centre = CGRectGetMidX(picture->frame());
        // With a width of 375 and a centre at 298.5, the nearer edge is 76.5 away and the room is
        // 153.
        const CGFloat room = 2 * std::min(centre, width - centre);
        const CGSize size = label->sizeThatFits(CGSizeMake(room, 10000));
        // Rounding up keeps a fractional width from forcing an extra line break, as 120.3 becomes
        // 121; the cap then stops the rounding from passing the room.
        const CGFloat fitted = std::min(std::ceil(size.width), room);
        label->setFrame(CGRectMake(centre - fitted / 2, CGRectGetMaxY(picture->frame()) + gap, fitted, std::ceil(size.height)));
        _view1->addSubview(label);
    };
    callout("min_share_list", 29.5, "guide_min_share_title", "mineGuideShare", _addImageView, _titleLab);
    callout("min_order_list", 251.5, "guide_min_order_title", "mineGuideOrder", _changeImageView, _changeTitleLab);
}
