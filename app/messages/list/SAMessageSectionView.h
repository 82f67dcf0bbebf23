#pragma once
// The header of the message centre's lists: a bold 16-point title and a more button at the right.

#include <functional>
#include <memory>

#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIView.h"

class SAMessageSectionView : public UIView {
public:
    using Ptr = std::shared_ptr<SAMessageSectionView>;
    using Block = std::function<void()>;
    void initWithFrame(CGRect frame) override;
    void layoutSubviews() override;
    const UILabel::Ptr& titleLab() const { return _titleLab; }
    const UIButton::Ptr& moreBtn() const { return _moreBtn; }
    void setMessageSectionViewBlock(Block block) { _messageSectionViewBlock = std::move(block); }
    void moreAction() {
        if (_messageSectionViewBlock) _messageSectionViewBlock();
    }

private:
    UILabel::Ptr _titleLab;
    UIButton::Ptr _moreBtn;
    Block _messageSectionViewBlock;
};
