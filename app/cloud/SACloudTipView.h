#pragma once
// The white panel over an empty recording list telling that the channel has no cloud storage, with a button
// that runs the host's open block. Laid out once from the frame it is made with.

#include <functional>
#include <memory>

#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIView.h"

class SACloudTipView : public UIView {
public:
    using Ptr = std::shared_ptr<SACloudTipView>;
    using OpenBlock = std::function<void()>;
    using UIView::initWithFrame;
    void initWithFrame(CGRect frame) override;

    const OpenBlock& openBlock() const { return _openBlock; }
    void setOpenBlock(OpenBlock block) { _openBlock = std::move(block); }
    void sureButtonClickMethod();

    const UILabel::Ptr& tipLabel() const { return _tipLabel; }
    const UIButton::Ptr& openButton() const { return _openButton; }

private:
    void creatUI();
    OpenBlock _openBlock;
    UILabel::Ptr _tipLabel;
    UIButton::Ptr _openButton;
};
