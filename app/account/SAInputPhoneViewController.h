#pragma once
// Where a signed-in user types a mainland mobile number: for a first binding or as the new number of a
// change. The number is cut to 11 characters (not while a Chinese keyboard composes) and submit opens the
// SMS-code page only for a valid number; that page sends, checks and commits.

#include <functional>
#include <memory>
#include <string>

#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "common/controls/SAInsetTextField.h"
#include "shell/SABaseViewController.h"

class SAInputPhoneViewController : public SABaseViewController {
public:
    using Ptr = std::shared_ptr<SAInputPhoneViewController>;
    using Handler = std::function<void(bool bound)>;

    bool isFirstBind() const { return _isFirstBind; }
    void setIsFirstBind(bool isFirstBind) { _isFirstBind = isFirstBind; }
    const std::string& smsCode() const { return _smsCode; }
    void setSmsCode(const std::string& code) { _smsCode = code; }
    const std::string& authCode() const { return _authCode; }
    void setAuthCode(const std::string& code) { _authCode = code; }
    const std::string& oldMobilePhone() const { return _oldMobilePhone; }
    void setOldMobilePhone(const std::string& phone) { _oldMobilePhone = phone; }
    const Handler& handler() const { return _handler; }
    void setHandler(Handler handler) { _handler = std::move(handler); }

    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;
    void back() override;

    void textFieldEditChanged(const UITextField::Ptr& field);
    void submitAction(const UIButton::Ptr& sender);

    const UILabel::Ptr& titleLab() const { return _titleLab; }
    const UILabel::Ptr& contentLab() const { return _contentLab; }
    const SAInsetTextField::Ptr& phoneTextField() const { return _phoneTextField; }
    const UIButton::Ptr& submitBtn() const { return _submitBtn; }

private:
    void setUI();

    bool _isFirstBind = false;
    std::string _smsCode, _authCode, _oldMobilePhone;
    Handler _handler;
    UILabel::Ptr _titleLab, _contentLab, _tagLab;
    SAInsetTextField::Ptr _phoneTextField;
    UIButton::Ptr _submitBtn;
};
