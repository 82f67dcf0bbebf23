#pragma once
// A section header of the feedback form: its title and, on the pictures section only, the count label.

#include "UIKit/UICollectionReusableView.h"
#include "UIKit/UILabel.h"

class SAFeedbackHeaderView : public UICollectionReusableView {
public:
    using Ptr = std::shared_ptr<SAFeedbackHeaderView>;

    void initWithFrame(CGRect frame) override;
    void layoutSubviews() override;

    const UILabel::Ptr& largeTitleLabel() const { return _largeTitleLabel; }
    const UILabel::Ptr& countLabel() const { return _countLabel; }

private:
    UILabel::Ptr _largeTitleLabel;
    UILabel::Ptr _countLabel;
};
