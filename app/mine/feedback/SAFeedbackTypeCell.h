#pragma once
// One feedback type row of the form: the type's name and a selection mark that takes no touches, so a tap
// selects the row.

#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "common/cells/BaseCollectionCell.h"

class SAFeedbackTypeCell : public BaseCollectionCellOf<SAFeedbackTypeCell> {
public:
    using Ptr = std::shared_ptr<SAFeedbackTypeCell>;
    // Row width x 48 (h).
    static CGSize cellSize();

    void initWithFrame(CGRect frame) override;
    void layoutSubviews() override;
    // A non-empty text (NSValueObject) becomes the label's text; anything else leaves it.
    void updateWithModel(std::shared_ptr<NSObject> model) override;
    void updateWithTitle(const std::string& title);

    bool isSelected() const { return _isSelected; }
    void setIsSelected(bool selected);

    const UILabel::Ptr& typeLabel() const { return _typeLabel; }
    const UIButton::Ptr& rightButton() const { return _rightButton; }
    const UIView::Ptr& lineView() const { return _lineView; }

private:
    UILabel::Ptr _typeLabel;
    UIButton::Ptr _rightButton;
    UIView::Ptr _lineView;
    bool _isSelected = false;
};
