/*
 * Shows one line of text, inset by 20 on both sides and centred vertically.
 */
#include "mine/SASeverHeaderView.h"

#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIFont.h"

void SASeverHeaderView::initWithFrame(CGRect frame) {
    UICollectionReusableView::initWithFrame(frame);
    titleLabel = NSNew<UILabel>();
    titleLabel->setFont(UIFont::systemFontOfSize(16, UIFontWeightMedium));
    titleLabel->setTextColor(LVColor::lv_colorWithHexString("#333333"));
    addSubview(titleLabel);
}

void SASeverHeaderView::layoutSubviews() {
    UICollectionReusableView::layoutSubviews();
    const CGSize size = bounds().size;
    // At a height of 66 the 20 point label starts at 23. The width stops at 0 when the view is
    // narrower than the two insets.
    titleLabel->setFrame(CGRectMake(20, (size.height - 20) / 2, std::max<CGFloat>(0, size.width - 40), 20));
}

void SASeverHeaderView::loadTitle(const std::string& title) { titleLabel->setText(title); }
