#pragma once
// The footer under the waiting packages: the expand button, down when collapsed and up when expanded.

#include <functional>
#include <memory>

#include "UIKit/UIButton.h"
#include "UIKit/UIView.h"

class SACloudStorageFooterView : public UIView {
public:
    using Ptr = std::shared_ptr<SACloudStorageFooterView>;
    // The button's new selected state.
    using ExpandBlock = std::function<void(bool expanded)>;
    using UIView::initWithFrame;
    void initWithFrame(CGRect frame) override;

    bool isExpand() const { return _isExpand; }
    void setIsExpand(bool isExpand);
    void expanBtnHidden(bool hidden);
    const ExpandBlock& expandBlock() const { return _expandBlock; }
    void setExpandBlock(ExpandBlock block) { _expandBlock = std::move(block); }
    const UIButton::Ptr& expanBtn() const { return _expanBtn; }

    // Toggles the button and tells the block its new state.
    void expanAction();

    void layoutSubviews() override;

private:
    bool _isExpand = false;
    ExpandBlock _expandBlock;
    UIButton::Ptr _expanBtn;
};
