#pragma once
// The rename pop-up: a title, one name field (at most 30 UTF-8 bytes) and cancel (tag 0) and confirm
// (tag 1) over a dimmed view of the page beneath. Confirm with an empty field shows "device_input_dname"
// and keeps the page; otherwise it hands the name and 1 to the block and closes. Cancel just closes.

#include <functional>
#include <memory>
#include <string>

#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIViewController.h"
#include "common/controls/XXTextField.h"

class SADeviceEditNameVC : public UIViewController {
public:
    using Ptr = std::shared_ptr<SADeviceEditNameVC>;
    using Block = std::function<void(const std::string& text, NSInteger type)>;
    static constexpr int64_t maxNameBytes = 30;

    const std::string& titles() const { return _titles; }
    void setTitles(const std::string& titles) { _titles = titles; }
    const std::string& defaultText() const { return _defaultText; }
    void setDefaultText(const std::string& text) { _defaultText = text; }
    const std::string& placesHolder() const { return _placesHolder; }
    void setPlacesHolder(const std::string& placeholder) { _placesHolder = placeholder; }
    const Block& block() const { return _block; }
    void setBlock(Block block) { _block = std::move(block); }

    const UILabel::Ptr& titleLab() const { return _titleLab; }
    const XXTextField::Ptr& textField() const { return _textField; }
    const UIButton::Ptr& cancelBtn() const { return _cancelBtn; }
    const UIButton::Ptr& sureBtn() const { return _sureBtn; }

    void viewDidLoad() override;
    void btnClick(const UIButton::Ptr& button);

private:
    std::string _titles, _defaultText, _placesHolder;
    Block _block;
    UIView::Ptr _conView;
    UILabel::Ptr _titleLab;
    XXTextField::Ptr _textField;
    UIButton::Ptr _cancelBtn, _sureBtn;
};
