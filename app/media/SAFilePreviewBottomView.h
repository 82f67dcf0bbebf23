#pragma once
// The share/delete bar under the local album's viewers: share on the left half, delete on the right, both
// at the top of the bar (the safe-area margin stays empty below them). Kinds: 1 share, 0 delete.

#include <functional>
#include <memory>

#include "UIKit/UIButton.h"
#include "UIKit/UIView.h"

class SAFilePreviewBottomView : public UIView {
public:
    using Ptr = std::shared_ptr<SAFilePreviewBottomView>;
    using Block = std::function<void(NSInteger kind)>;

    void initWithFrame(CGRect frame) override;

    const UIButton::Ptr& shareBtn() const { return _shareBtn; }
    const UIButton::Ptr& deleteBtn() const { return _deleteBtn; }
    const Block& videoPreviewBottomBlock() const { return _videoPreviewBottomBlock; }
    void setVideoPreviewBottomBlock(Block block) { _videoPreviewBottomBlock = std::move(block); }

    void shareBtnAction();
    void deleteBtnAction();
    void layoutSubviews() override;

private:
    UIButton::Ptr makeButton(const char* title, const char* image, void (SAFilePreviewBottomView::*action)());

    UIButton::Ptr _shareBtn, _deleteBtn;
    Block _videoPreviewBottomBlock;
};
