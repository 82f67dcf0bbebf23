#pragma once
// The description of the feedback form: a text view of at most contentMax UTF-16 units with its counter.
// Deletions and the nine-key keyboard's composing digits always pass the change check; other changes only
// while the result fits. Marked text is left alone until committed, then the text is cut to the limit at a
// character boundary (never inside a surrogate pair). ideaChange gets the whole text after every accepted
// change.

#include <functional>
#include <string>

#include "UIKit/UILabel.h"
#include "UIKit/UITextView.h"
#include "common/cells/BaseCollectionCell.h"

class SAFeedbackIdeaCell : public BaseCollectionCellOf<SAFeedbackIdeaCell>, public UITextViewDelegate {
public:
    using Ptr = std::shared_ptr<SAFeedbackIdeaCell>;
    using IdeaChange = std::function<void(const std::string& text)>;
    // Row width x 160 (h).
    static CGSize cellSize();

    void initWithFrame(CGRect frame) override;
    void layoutSubviews() override;
    // The form's SAFeedbackViewModel: its opinion and ideaContentMax.
    void updateWithModel(std::shared_ptr<NSObject> model) override;

    NSInteger contentMax() const { return _contentMax; }
    void setContentMax(NSInteger value) { _contentMax = value; }
    const IdeaChange& ideaChange() const { return _ideaChange; }
    void setIdeaChange(IdeaChange block) { _ideaChange = std::move(block); }

    const UIView::Ptr& ideaView() const { return _ideaView; }
    const UITextView::Ptr& ideaTextView() const { return _ideaTextView; }
    const UILabel::Ptr& ideaCountLabel() const { return _ideaCountLabel; }

    bool shouldChangeTextInRange(UITextView& textView, NSRange range, const std::string& replacement) override;
    void textViewDidChange(UITextView& textView) override;

private:
    void updateCounter();

    UIView::Ptr _ideaView;
    UITextView::Ptr _ideaTextView;
    UILabel::Ptr _ideaCountLabel;
    NSInteger _contentMax = 200;
    IdeaChange _ideaChange;
};
