#pragma once
// The bar over the message centre while the phone's notifications are off for the application: close it for
// good, or open the system settings (it comes back on the next visit while they stay off). Main thread only.

#include <functional>
#include <memory>

#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIView.h"

class SAMessagePermTipsView : public UIView {
public:
    using Ptr = std::shared_ptr<SAMessagePermTipsView>;
    using Block = std::function<void()>;

    void initWithFrame(CGRect frame) override;

    // Made on first use.
    const UIButton::Ptr& closeBtn();
    const UILabel::Ptr& tipsLab();
    const UIButton::Ptr& openBtn();

    const Block& messagePermTipsBlock() const { return _messagePermTipsBlock; }
    void setMessagePermTipsBlock(Block block) { _messagePermTipsBlock = std::move(block); }

    // Stores that the bar was closed, then leaves.
    void closeAction();
    // Leaves, then runs the block.
    void openAction();
    void layoutSubviews() override;

private:
    void setUI();

    UIButton::Ptr _closeBtn, _openBtn;
    UILabel::Ptr _tipsLab;
    Block _messagePermTipsBlock;
};
