/*
 * Shows one line of text in a strip; the owner sets the text through titleLab, and each layout
 * pass fits the label to the strip.
 */
#include "messages/list/SAMessageEditSectionView.h"

#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIFont.h"

void SAMessageEditSectionView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    setBackgroundColor(LVColor::lv_colorWithHexString("#F7F7F8"));
    _titleLab = UILabel::labelWithFrame(CGRectZero);
    _titleLab->setFont(UIFont::boldSystemFontOfSize(12));
    _titleLab->setTextColor(LVColor::lv_colorWithHexString("#000000"));
    addSubview(_titleLab);
}

void SAMessageEditSectionView::layoutSubviews() {
    UIView::layoutSubviews();
    const CGFloat left = lvAdaptedWidth(15);
    // A strip narrower than its two margins gives a width of 0, not a negative one.
    _titleLab->setFrame(CGRectMake(left, 0, std::max<CGFloat>(0, bounds().size.width - 2 * left), bounds().size.height));
}
