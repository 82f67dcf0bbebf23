/*
 * Makes two labels that share the full height of the header, the title on the left and the count
 * on the right. The count label starts hidden and is reached through its accessor by whoever needs
 * it; its room stays reserved either way.
 */
#include "mine/feedback/SAFeedbackHeaderView.h"

#include <algorithm>

#include "UIKit/UIFont.h"
#include "common/categories/UIColor+HBCategory.h"
#include "mine/feedback/SAFeedbackLayout.h"

using SAFeedbackLayout::scaledWidth;

namespace {

// Falls back to the system font of the same size when the named font cannot be had.
UILabel::Ptr feedbackHeaderLabel(NSTextAlignment alignment) {
    auto label = NSNew<UILabel>();
    auto font = UIFont::fontWithName("PingFangSC-Regular", 12);
    label->setFont(font ? font : UIFont::systemFontOfSize(12));
    label->setTextColor(HBCategory::subheadTitleColor());
    label->setTextAlignment(alignment);
    return label;
}

}  // namespace

void SAFeedbackHeaderView::initWithFrame(CGRect frame) {
    UICollectionReusableView::initWithFrame(frame);
    setBackgroundColor(HBCategory::listBackgroundColor());
    _largeTitleLabel = feedbackHeaderLabel(NSTextAlignmentLeft);
    _countLabel = feedbackHeaderLabel(NSTextAlignmentRight);
    _countLabel->setHidden(true);
    addSubview(_largeTitleLabel);
    addSubview(_countLabel);
}

void SAFeedbackHeaderView::layoutSubviews() {
    UICollectionReusableView::layoutSubviews();
    const CGSize size = bounds().size;
    const CGFloat count = 60;
    _countLabel->setFrame(CGRectMake(size.width - scaledWidth(10) - count, 0, count, size.height));
    // 25 is the left inset 15 plus the right inset 10. At scale 1 and width 375 the title spans 15
    // to 305, just where the count begins.
    _largeTitleLabel->setFrame(
        CGRectMake(scaledWidth(15), 0, std::max<CGFloat>(0, size.width - scaledWidth(25) - count), size.height));
}
