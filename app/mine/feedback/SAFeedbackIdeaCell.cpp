/*
 * Keeps the typed text within _contentMax and reports it through _ideaChange. An edit first passes
 * shouldChangeTextInRange, which judges the coming length; textViewDidChange then cuts what still
 * got through, reports the text and refreshes the counter. updateWithModel brings in the stored
 * text and the limit from the view model. All lengths are counted by NSString::length, so check,
 * cut and counter agree.
 */
#include "mine/feedback/SAFeedbackIdeaCell.h"

#include <algorithm>

#include "Foundation/NSString.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIFont.h"
#include "common/categories/UIColor+HBCategory.h"
#include "common/tools/SDTextLimitTool.h"
#include "common/tools/ToolBox.h"
#include "mine/feedback/SAFeedbackLayout.h"
#include "mine/feedback/SAFeedbackViewModel.h"

using SAFeedbackLayout::scaledHeight;
using SAFeedbackLayout::scaledWidth;

namespace {

UIFont::Ptr feedbackIdeaFont(CGFloat size) {
    auto font = UIFont::fontWithName("PingFangSC-Regular", size);
    return font ? font : UIFont::systemFontOfSize(size);
}

}  // namespace

CGSize SAFeedbackIdeaCell::cellSize() { return SAFeedbackLayout::rowSize(160); }

void SAFeedbackIdeaCell::initWithFrame(CGRect frame) {
    BaseCollectionCellOf::initWithFrame(frame);
    contentView()->setBackgroundColor(HBCategory::listBackgroundColor());
    _ideaView = NSNew<UIView>();
    _ideaView->setBackgroundColor(HBCategory::tab_normalDynamicBackgroundColor());
    _ideaView->setTintColor(LVColor::lv_colorWithHexString("#4E92FF"));
    _ideaTextView = NSNew<UITextView>();
    _ideaTextView->setFont(feedbackIdeaFont(14));
    _ideaTextView->setTextColor(HBCategory::subheadTitleColor());
    _ideaTextView->setBackgroundColor(UIColor::clearColor());
    _ideaTextView->setAccessibilityIdentifier("feedbackText");
    // A weak reference: the cell owns the text view through its members, so a strong one back
    // would keep both alive for good.
    _ideaTextView->setDelegate(std::weak_ptr<UITextViewDelegate>(self<SAFeedbackIdeaCell>()));
    auto placeholder = NSNew<UILabel>();
    placeholder->setFont(feedbackIdeaFont(14));
    placeholder->setTextColor(HBCategory::subheadTitleColor());
    placeholder->setNumberOfLines(0);
    placeholder->setText(NSLocalizedString("Feedback_Please_Describe_In_Detail_Your_Suggestions", ""));
    _ideaTextView->setPlaceholderLabel(placeholder);
    _ideaCountLabel = NSNew<UILabel>();
    _ideaCountLabel->setFont(feedbackIdeaFont(12));
    _ideaCountLabel->setTextColor(HBCategory::themeTitleColor());
    _ideaCountLabel->setTextAlignment(NSTextAlignmentRight);
    contentView()->addSubview(_ideaView);
    _ideaView->addSubview(_ideaTextView);
    _ideaView->addSubview(_ideaCountLabel);
    // Needs the count label to exist. Shows "0/200" until a model brings another limit.
    updateCounter();
}

void SAFeedbackIdeaCell::layoutSubviews() {
    BaseCollectionCellOf::layoutSubviews();
    const CGSize size = contentView()->bounds().size;
    _ideaView->setFrame(CGRectMake(0, 0, size.width, size.height));
    const CGFloat side = scaledWidth(10), counterHeight = 17;
    // Laid out from the bottom up. At scale 1 and height 160 the counter starts at 133, and the
    // text view runs from 5 to 123, 10 above it. The max calls keep a very small cell from getting
    // negative sizes.
    const CGFloat counterTop = size.height - scaledHeight(10) - counterHeight;
    _ideaCountLabel->setFrame(CGRectMake(side, counterTop, std::max<CGFloat>(0, size.width - 2 * side), counterHeight));
    _ideaTextView->setFrame(CGRectMake(side, 5, std::max<CGFloat>(0, size.width - 2 * side),
                                       std::max<CGFloat>(0, counterTop - scaledHeight(10) - 5)));
}

void SAFeedbackIdeaCell::updateWithModel(std::shared_ptr<NSObject> model) {
    auto viewModel = std::dynamic_pointer_cast<SAFeedbackViewModel>(model);
    // A model of another type leaves the cell as it was.
    if (!viewModel) return;
    BaseCollectionCellOf::updateWithModel(model);
    const std::string opinion = viewModel->opinion().value_or("");
    // Text is set only when it differs, since setting it again could move the caret while the user
    // types.
    if (_ideaTextView->text() != opinion) _ideaTextView->setText(opinion);
    _contentMax = viewModel->ideaContentMax();
    // Comes last because it prints both the text's length and the limit set above.
    updateCounter();
}

bool SAFeedbackIdeaCell::shouldChangeTextInRange(UITextView& textView, NSRange range, const std::string& replacement) {
    // Deleting is let through without counting, so text already over the limit can be shortened:
    // 205 units cut to 204 would fail the check below.
    if (replacement.empty() && range.length > 0) return true;
    if (ToolBox::instance()->isNineKeyBoard(replacement)) return true;
    const NSUInteger length = NSString::length(textView.text()), added = NSString::length(replacement);
    // Bounded by the text's length, so the unsigned subtraction below cannot wrap. With 198 units,
    // a limit of 200 and 1 unit replaced, 3 new units give 200 and pass, while 4 give 201 and are
    // refused.
    const NSUInteger removed = std::min<NSUInteger>(range.length, length);
    return int64_t(length + added - removed) <= int64_t(_contentMax);
}

void SAFeedbackIdeaCell::textViewDidChange(UITextView& textView) {
    // While text is still being composed, cutting, reporting and counting all wait for the commit.
    if (textView.markedTextRange()) return;
    const std::string text = textView.text();
    // Whole characters only: a surrogate pair or a composed sequence at the limit goes as a whole.
    if (int64_t(NSString::length(text)) > int64_t(_contentMax))
        textView.setText(SDTextLimitTool::prefixWithinLimit(text, _contentMax, false, false));
    // Reads the text view again, because the cut above may have shortened the text.
    if (_ideaChange) _ideaChange(textView.text());
    updateCounter();
}

void SAFeedbackIdeaCell::updateCounter() {
    const NSUInteger length = _ideaTextView ? NSString::length(_ideaTextView->text()) : 0;
    _ideaCountLabel->setText(std::to_string(length) + "/" + std::to_string(_contentMax));
}
