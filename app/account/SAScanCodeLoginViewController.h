#pragma once
// The confirmation of another terminal's QR-code login: the user allows or refuses it. Closing refuses
// without waiting for the reply. A refused or lost confirmation keeps the page open to try again.

#include <functional>
#include <memory>
#include <string>

#include "UIKit/UIButton.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "shell/SABaseViewController.h"

class SAScanCodeLoginViewController : public SABaseViewController {
public:
    using Ptr = std::shared_ptr<SAScanCodeLoginViewController>;

    const std::string& qrCode() const { return _qrCode; }
    void setQrCode(const std::string& code) { _qrCode = code; }
    const std::function<void()>& successCallBack() const { return _successCallBack; }
    void setSuccessCallBack(std::function<void()> block) { _successCallBack = std::move(block); }

    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;
    // The confirm button sends YES, the refuse button NO.
    void answer(bool confirmed);
    void closeAction();

    const UIButton::Ptr& confirmBtn() const { return _confirmBtn; }
    const UIButton::Ptr& refuseBtn() const { return _refuseBtn; }
    const UIButton::Ptr& closeBtn() const { return _closeBtn; }

private:
    std::string _qrCode;
    std::function<void()> _successCallBack;
    UIImageView::Ptr _background, _computer;
    UILabel::Ptr _label;
    UIButton::Ptr _closeBtn, _confirmBtn, _refuseBtn;
};
