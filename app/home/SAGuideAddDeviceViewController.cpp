/*
 * Lays out two pictures, each with a hint, on one view added to the guide's user view. The first
 * hint stands left of its picture, the second below its own. Positions are worked out from right
 * to left, so each picture is framed before its hint is measured and placed. The vertical place of
 * the second pair comes from headViewY, which must therefore be set before setupUserView runs.
 */
#include "home/SAGuideAddDeviceViewController.h"

#include <algorithm>
#include <cmath>

#include "Foundation/NSBundle.h"
#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "common/categories/UIColor+Extension.h"

void SAGuideAddDeviceViewController::setupUserView() {
    const auto a = [](CGFloat value) { return lvAdaptedWidth(value); };
    const CGFloat width = lvScreenWidth();
    // Rounded up to whole points: 4 at a width of 375, 5 at 414 (4.416).
    const CGFloat gap = std::ceil(width / 375 * 4);
    // At least tall enough for the second picture plus 60 points for the gap and the hint below
    // it.
    _view1 = UIView::viewWithFrame(CGRectMake(0, 0, width, std::max(a(300), _headViewY + a(3) + a(71) + 60)));
    _view1->setTag(-1);
    userView()->addSubview(_view1);

    // A hint wider than the room left of its right edge wraps onto more lines, right-aligned under its picture.
    const auto makeLabel = [&](const char* key, CGFloat room) {
        auto label = UILabel::labelWithFrame(CGRectZero);
        label->setFont(UIFont::boldSystemFontOfSize(14));
        label->setTextColor(UIColorExtension::colorWithHexString("#ffffff"));
        label->setText(NSLocalizedString(key, ""));
        label->setNumberOfLines(0);
        label->setTextAlignment(NSTextAlignmentRight);
        // Font, text and line count must be set before this, as the measured size depends on them.
        const CGSize size = label->sizeThatFits(CGSizeMake(room, 10000));
        label->setFrame(CGRectMake(0, 0, std::min(size.width, room), size.height));
        return label;
    };
    _addImageView = NSAlloc<UIImageView>();
    _addImageView->initWithImage(UIImage::imageNamed("guide_add_device"));
    // If the scaling leaves values unchanged at a width of 375, this is 375 + 7 - 15 = 367, and
    // the picture spans 212 to 367.
    const CGFloat addRight = width + (a(44) - 30) / 2 - a(15);
    _addImageView->setFrame(CGRectMake(addRight - a(155), a(50) - (a(44) - 30) / 2, a(155), a(44)));
    _view1->addSubview(_addImageView);

    // The room ends one gap before the picture and keeps a scaled 15 points free at the left edge:
    // 212 - 4 - 15 = 193 in the same example.
    _titleLab = makeLabel("Login_Click_To_Add_Device_Manage_Scene", CGRectGetMinX(_addImageView->frame()) - gap - a(15));
    const CGSize titleSize = _titleLab->frame().size;
    _titleLab->setFrame(CGRectMake(CGRectGetMinX(_addImageView->frame()) - gap - titleSize.width,
                                   CGRectGetMidY(_addImageView->frame()) - 2 - titleSize.height / 2, titleSize.width, titleSize.height));
    _view1->addSubview(_titleLab);

    _changeImageView = NSAlloc<UIImageView>();
    _changeImageView->initWithImage(UIImage::imageNamed("guide_picture_change"));
    _changeImageView->setFrame(CGRectMake(addRight - a(138), _headViewY + a(3), a(138), a(71)));
    _view1->addSubview(_changeImageView);

    _changeTitleLab = makeLabel("Login_Click_To_ChangeSize_Manage_Scene", width - a(44) - a(15));
    const CGSize changeSize = _changeTitleLab->frame().size;
    _changeTitleLab->setFrame(CGRectMake(width - a(44) - changeSize.width, CGRectGetMaxY(_changeImageView->frame()) + gap,
                                         changeSize.width, changeSize.height));
    _view1->addSubview(_changeTitleLab);
}
