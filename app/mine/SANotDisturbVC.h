#pragma once
// The offer to stop alarm pushes: a question, a "do not ask again" tick (tag 0) and two buttons,
// "cancel" (tag 1) and "sure" (tag 2), over a dimmed view of the page beneath. The tick flips its
// selection; either button hands "1" (tick selected) or "0" and its own tag to the block, then closes.

#include <functional>
#include <memory>
#include <string>

#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIViewController.h"
#include "common/alerts/QZAlertButton.h"

class SANotDisturbVC : public UIViewController {
public:
    using Ptr = std::shared_ptr<SANotDisturbVC>;
    using Block = std::function<void(const std::string& text, NSInteger type)>;

    const Block& block() const { return _block; }
    void setBlock(Block block) { _block = std::move(block); }

    const UILabel::Ptr& contentLab() const { return _contentLab; }
    const UIButton::Ptr& agreeBtn() const { return _agreeBtn; }
    const QZAlertButton::Ptr& cancelBtn() const { return _cancelBtn; }
    const QZAlertButton::Ptr& sureBtn() const { return _sureBtn; }

    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;
    // The target of the tick and of both buttons, told apart by tag.
    void btnClick(const UIButton::Ptr& button);

private:
    Block _block;
    UIView::Ptr _panel;
    UILabel::Ptr _contentLab;
    UIButton::Ptr _agreeBtn;
    QZAlertButton::Ptr _cancelBtn, _sureBtn;
};
