/*
 * Shows one feedback type as a title with a select mark on the right and a separator below. The
 * title and the selected state arrive through separate calls, and setting one leaves the other
 * alone, so a reused cell needs both. The views are made in initWithFrame, which has to run before
 * either call.
 */
#include "mine/feedback/SAFeedbackTypeCell.h"

#include <algorithm>

#include "Foundation/NSValueObject.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "common/categories/UIColor+HBCategory.h"
#include "mine/feedback/SAFeedbackLayout.h"

using SAFeedbackLayout::scaledWidth;

CGSize SAFeedbackTypeCell::cellSize() { return SAFeedbackLayout::rowSize(48); }

void SAFeedbackTypeCell::initWithFrame(CGRect frame) {
    BaseCollectionCellOf::initWithFrame(frame);
    contentView()->setBackgroundColor(HBCategory::tab_normalDynamicBackgroundColor());
    _typeLabel = NSNew<UILabel>();
    auto font = UIFont::fontWithName("PingFangSC-Regular", 14);
    _typeLabel->setFont(font ? font : UIFont::systemFontOfSize(14));
    _typeLabel->setTextColor(HBCategory::themeTitleColor());
    _typeLabel->setTextAlignment(NSTextAlignmentLeft);
    _typeLabel->setNumberOfLines(0);
    _rightButton = UIButton::buttonWithType(UIButtonTypeCustom);
    _rightButton->setImage(UIImage::imageNamed("feedback_type_unselect"), UIControlStateNormal);
    _rightButton->setImage(UIImage::imageNamed("login_agree_select"), UIControlStateSelected);
    // The button only displays the state; with its touches off, a tap on the mark goes to the row.
    _rightButton->setUserInteractionEnabled(false);
    _lineView = NSNew<UIView>();
    _lineView->setBackgroundColor(HBCategory::lineColor());
    contentView()->addSubview(_typeLabel);
    contentView()->addSubview(_rightButton);
    contentView()->addSubview(_lineView);
}

void SAFeedbackTypeCell::layoutSubviews() {
    BaseCollectionCellOf::layoutSubviews();
    const CGSize size = contentView()->bounds().size;
    const CGFloat left = scaledWidth(15);
    // The mark takes its size from its image and is centred vertically, so new artwork needs no
    // change here.
    const CGSize mark = _rightButton->sizeThatFits(CGSizeZero);
    _rightButton->setFrame(CGRectMake(size.width - scaledWidth(15) - mark.width, (size.height - mark.height) / 2,
                                      mark.width, mark.height));
    // Ends 42 points short of the right edge, a distance that is not scaled: with a width of 375
    // and a left margin of 15, the label is 318 wide and ends at 333.
    _typeLabel->setFrame(CGRectMake(left, 0, std::max<CGFloat>(0, size.width - 42 - left), size.height));
    _lineView->setFrame(CGRectMake(left, size.height - 1, std::max<CGFloat>(0, size.width - left), 1));
}

void SAFeedbackTypeCell::updateWithModel(std::shared_ptr<NSObject> model) {
    updateWithTitle(NSValueObject::textOf(model));
}

void SAFeedbackTypeCell::updateWithTitle(const std::string& title) {
    // An empty title is skipped, so the label keeps the text it had.
    if (!title.empty()) _typeLabel->setText(title);
}

void SAFeedbackTypeCell::setIsSelected(bool selected) {
    _isSelected = selected;
    _rightButton->setSelected(selected);
}
