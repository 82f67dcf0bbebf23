#pragma once
// The delete confirmation: a help text (the NVR channel's when type is 1) and an acknowledgement tick
// that enables the confirm button. Confirm calls the block with "" and 1; both buttons close the page.

#include <functional>
#include <memory>
#include <string>

#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIViewController.h"

class SADeviceDeleteAlertVC : public UIViewController {
public:
    using Ptr = std::shared_ptr<SADeviceDeleteAlertVC>;
    using Block = std::function<void(const std::string& text, NSInteger type)>;

    NSInteger type() const { return _type; }
    void setType(NSInteger type) { _type = type; }
    const Block& block() const { return _block; }
    void setBlock(Block block) { _block = std::move(block); }

    const UIView::Ptr& conView() const { return _conView; }
    const UILabel::Ptr& titleLab() const { return _titleLab; }
    const UILabel::Ptr& contentLab() const { return _contentLab; }
    const UIButton::Ptr& agreeBtn() const { return _agreeBtn; }
    const UIButton::Ptr& cancelBtn() const { return _cancelBtn; }
    const UIButton::Ptr& sureBtn() const { return _sureBtn; }
    // The line over the buttons and the one between them.
    const UIView::Ptr& lineView() const { return _lineView; }
    const UIView::Ptr& hLineView() const { return _hLineView; }

    void viewDidLoad() override;
    void btnClick(const UIButton::Ptr& button);

private:
    NSInteger _type = 0;
    Block _block;
    UIView::Ptr _conView, _lineView, _hLineView;
    UILabel::Ptr _titleLab, _contentLab;
    UIButton::Ptr _agreeBtn, _cancelBtn, _sureBtn;
};
