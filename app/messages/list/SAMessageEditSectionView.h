#pragma once
// The day header of the alarm list (and of the message centre's edit page): one bold 12-point line on the
// list's grey.

#include <memory>

#include "UIKit/UILabel.h"
#include "UIKit/UIView.h"

class SAMessageEditSectionView : public UIView {
public:
    using Ptr = std::shared_ptr<SAMessageEditSectionView>;
    void initWithFrame(CGRect frame) override;
    void layoutSubviews() override;
    const UILabel::Ptr& titleLab() const { return _titleLab; }

private:
    UILabel::Ptr _titleLab;
};
