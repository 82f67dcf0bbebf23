/*
 * Centres an icon over a title in whatever bounds the view has. configTitle stores the content and
 * requests a layout, and layoutSubviews then works out both frames.
 */
#include "mine/SAMineMenuItemView.h"

#include "PLXMacros/LVCGCommon.h"
#include "PLXMacros/LVSystemCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIFont.h"

void SAMineMenuItemView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    iconImgView = NSNew<UIImageView>();
    addSubview(iconImgView);
    nameLab = NSNew<UILabel>();
    nameLab->setFont(UIFont::systemFontOfSize(14));
    nameLab->setTextColor(LVColor::lv_colorWithHexString("#333333"));
    nameLab->setTextAlignment(NSTextAlignmentCenter);
    addSubview(nameLab);
}

void SAMineMenuItemView::layoutSubviews() {
    UIView::layoutSubviews();
    const CGFloat width = bounds().size.width, side = lvAdaptedWidth(28);
    iconImgView->setFrame(CGRectMake((width - side) / 2, lvAdaptedWidth(14), side, side));
    nameLab->sizeToFit();
    const CGSize text = nameLab->frame().size;
    // A title wider than the item is cut to the item's width and starts at x = 0; at width 80, a
    // text of 100 gets 80 from 0 and a text of 40 gets 40 from 20.
    const CGFloat shown = std::min(text.width, width);
    nameLab->setFrame(CGRectMake((width - shown) / 2, CGRectGetMaxY(iconImgView->frame()) + lvAdaptedWidth(8), shown, text.height));
}

void SAMineMenuItemView::configTitle(const std::string& title, const std::string& icon) {
    nameLab->setText(title);
    iconImgView->setImage(lvImageNamed(icon));
    setNeedsLayout();
}
