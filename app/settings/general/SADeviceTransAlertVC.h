#pragma once
// The transfer confirmation, with an optional tick for moving the cloud storage too. Confirm calls the
// block with "" and 1 when the tick is selected, else 2; both buttons close the page.

#include <functional>
#include <memory>
#include <string>

#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIViewController.h"

// The tick of the transfer confirmation: its image at the top, the title 8 points right of it on as many lines
// as it needs.
class DeviceTransButton : public UIButton {
public:
    using Ptr = std::shared_ptr<DeviceTransButton>;
    static Ptr button();
    void layoutSubviews() override;
};

class SADeviceTransAlertVC : public UIViewController {
public:
    using Ptr = std::shared_ptr<SADeviceTransAlertVC>;
    using Block = std::function<void(const std::string& text, NSInteger type)>;

    NSInteger type() const { return _type; }
    void setType(NSInteger type) { _type = type; }
    bool isShow() const { return _isShow; }
    void setIsShow(bool show) { _isShow = show; }
    const Block& block() const { return _block; }
    void setBlock(Block block) { _block = std::move(block); }

    const UIView::Ptr& conView() const { return _conView; }
    const UILabel::Ptr& titleLab() const { return _titleLab; }
    const UILabel::Ptr& contentLab() const { return _contentLab; }
    // nil unless isShow.
    const DeviceTransButton::Ptr& agreeBtn() const { return _agreeBtn; }
    const UIButton::Ptr& cancelBtn() const { return _cancelBtn; }
    const UIButton::Ptr& sureBtn() const { return _sureBtn; }
    // The line over the buttons and the one between them.
    const UIView::Ptr& lineView() const { return _lineView; }
    const UIView::Ptr& hLineView() const { return _hLineView; }

    void viewDidLoad() override;
    void btnClick(const UIButton::Ptr& button);

private:
    NSInteger _type = 0;
    bool _isShow = false;
    Block _block;
    UIView::Ptr _conView, _lineView, _hLineView;
    UILabel::Ptr _titleLab, _contentLab;
    DeviceTransButton::Ptr _agreeBtn;
    UIButton::Ptr _cancelBtn, _sureBtn;
};
