#pragma once
// The generic text confirmation (format, reboot, factory reset): the text with cancel (tag 0) and
// confirm (tag 1). Confirm calls the block with "" and 1; both buttons close the page.

#include <functional>
#include <memory>
#include <string>

#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIViewController.h"

class SADeviceDeleteVC : public UIViewController {
public:
    using Ptr = std::shared_ptr<SADeviceDeleteVC>;
    using Block = std::function<void(const std::string& text, NSInteger type)>;

    const std::string& text() const { return _text; }
    void setText(const std::string& text) { _text = text; }
    const Block& block() const { return _block; }
    void setBlock(Block block) { _block = std::move(block); }

    const UILabel::Ptr& titleLab() const { return _titleLab; }
    const UIButton::Ptr& cancelBtn() const { return _cancelBtn; }
    const UIButton::Ptr& sureBtn() const { return _sureBtn; }

    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;
    void btnClick(const UIButton::Ptr& button);

private:
    std::string _text;
    Block _block;
    UIView::Ptr _conView;
    UILabel::Ptr _titleLab;
    UIButton::Ptr _cancelBtn, _sureBtn;
};
