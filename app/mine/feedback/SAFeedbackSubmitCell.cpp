/*
 * Draws the submit pill as a gradient image view with a title button laid exactly over it.
 * initWithFrame builds both views once, and layoutSubviews sizes them from the content view and
 * redraws the gradient when the pill's size has changed. The look does not depend on a model.
 */
#include "mine/feedback/SAFeedbackSubmitCell.h"

#include <algorithm>

#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UILabel.h"
#include "common/tools/QZCCreatImage.h"
#include "mine/feedback/SAFeedbackLayout.h"

using SAFeedbackLayout::scaledHeight;
using SAFeedbackLayout::scaledWidth;

CGSize SAFeedbackSubmitCell::cellSize() { return SAFeedbackLayout::rowSize(44); }

void SAFeedbackSubmitCell::initWithFrame(CGRect frame) {
    BaseCollectionCellOf::initWithFrame(frame);
    _submitImageView = NSNew<UIImageView>();
    _submitImageView->setUserInteractionEnabled(false);
    _submitImageView->setClipsToBounds(true);
    _submitButton = UIButton::buttonWithType(UIButtonTypeCustom);
    _submitButton->setUserInteractionEnabled(false);
    _submitButton->setTitle(NSLocalizedString("Feedback_Commit", ""), UIControlStateNormal);
    _submitButton->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    auto font = UIFont::fontWithName("PingFangSC-Regular", 16);
    // fontWithName gives null when the font is not available, so the system font of the same size
    // takes over.
    _submitButton->titleLabel()->setFont(font ? font : UIFont::systemFontOfSize(16));
    _submitButton->setAccessibilityIdentifier("feedbackSubmit");
    contentView()->addSubview(_submitImageView);
    contentView()->addSubview(_submitButton);
}

void SAFeedbackSubmitCell::layoutSubviews() {
    BaseCollectionCellOf::layoutSubviews();
    const CGSize size = contentView()->bounds().size;
    // The lower bound of zero keeps the width from going negative while the content view is still
    // narrower than the two margins.
    const CGRect pill = CGRectMake(scaledWidth(24), 0, std::max<CGFloat>(0, size.width - 2 * scaledWidth(24)), scaledHeight(44));
    _submitImageView->setFrame(pill);
    // Half of the pill's design height of 44, which makes the ends half circles; the image view's
    // clipping cuts the gradient to that shape.
    _submitImageView->layer()->setCornerRadius(scaledHeight(22));
    _submitButton->setFrame(pill);
    // The gradient is drawn once per size.
    if (pill.size.width > 0 && pill.size.height > 0 &&
        (pill.size.width != _gradientSize.width || pill.size.height != _gradientSize.height)) {
        _gradientSize = pill.size;
        _submitImageView->setImage(QZCCreatImage::creatImageFromColors(
            {LVColor::lv_colorWithHexString("#0095FF"), LVColor::lv_colorWithHexString("#46B2FF")}, 1,
            CGRectMake(0, 0, pill.size.width, pill.size.height)));
    }
}

// Empty because the title is set in initWithFrame and the gradient in layoutSubviews.
void SAFeedbackSubmitCell::updateWithModel(std::shared_ptr<NSObject>) {}
