#pragma once
// The submit row: a gradient pill with its title; neither takes touches, so a tap selects the row.

#include "UIKit/UIButton.h"
#include "UIKit/UIImageView.h"
#include "common/cells/BaseCollectionCell.h"

class SAFeedbackSubmitCell : public BaseCollectionCellOf<SAFeedbackSubmitCell> {
public:
    using Ptr = std::shared_ptr<SAFeedbackSubmitCell>;
    // Row width x 44 (h).
    static CGSize cellSize();

    void initWithFrame(CGRect frame) override;
    void layoutSubviews() override;
    // Takes nothing.
    void updateWithModel(std::shared_ptr<NSObject> model) override;

    const UIImageView::Ptr& submitImageView() const { return _submitImageView; }
    const UIButton::Ptr& submitButton() const { return _submitButton; }

private:
    UIImageView::Ptr _submitImageView;
    UIButton::Ptr _submitButton;
    CGSize _gradientSize{};
};
