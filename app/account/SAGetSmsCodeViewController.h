#pragma once
// The SMS code of the phone-number flows of a signed-in account. Type 0 proves the bound number before a
// change (then the phone-number page in change mode), type 1 proves the new number and commits the change
// (which ends the session), type 3 proves the number of a first binding and commits it. The first code
// goes out on opening; resend after a 60-second countdown (60 shown first, 1 last) on the run loop's
// clock. Submit is enabled exactly while six digits are shown.

#include <functional>
#include <memory>
#include <string>

#include "Foundation/NSObjCRuntime.h"
#include "Foundation/NSTimer.h"
#include "Foundation/PlistValue.h"
#include "UIKit/NSAttributedString.h"
#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "shell/SABaseViewController.h"

class CRBoxInputView;

class SAGetSmsCodeViewController : public SABaseViewController {
public:
    using Ptr = std::shared_ptr<SAGetSmsCodeViewController>;
    using Handler = std::function<void(bool bound)>;

    NSUInteger codeTyoe() const { return _codeTyoe; }
    void setCodeTyoe(NSUInteger type) { _codeTyoe = type; }
    const std::string& mobilePhone() const { return _mobilePhone; }
    void setMobilePhone(const std::string& phone) { _mobilePhone = phone; }
    const std::string& upMobilePhone() const { return _upMobilePhone; }
    void setUpMobilePhone(const std::string& phone) { _upMobilePhone = phone; }
    const std::string& recSmsCode() const { return _recSmsCode; }
    void setRecSmsCode(const std::string& code) { _recSmsCode = code; }
    const std::string& authCode() const { return _authCode; }
    void setAuthCode(const std::string& code) { _authCode = code; }
    const std::string& smsCode() const { return _smsCode; }
    const Handler& handler() const { return _handler; }
    void setHandler(Handler handler) { _handler = std::move(handler); }
    const NSAttributedString& timeAttributeStr() const { return _timeAttributeStr; }

    ~SAGetSmsCodeViewController() override;
    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;
    void back() override;

    void getCodeAction();
    void getSmsCodeWithParam(const NSDictionary& param);
    void setCountdown();
    void completeInput(const std::string& text);
    void submitAction();
    void completeCheckCodeWithAuthCode(const std::string& verifyValue);
    // The countdown is running.
    bool isCounting() const { return _timer != nullptr; }
    void stopCountdown();

    // Who receives the codes: the new number for types 1 and 3, the bound one for type 0.
    std::string receiver() const;
    // The text key of a refused binding (bind) or change; empty for a code without one of its own.
    static std::string refusalKey(bool bind, NSInteger code);

    const UILabel::Ptr& titleLab() const { return _titleLab; }
    const UILabel::Ptr& contentLab() const { return _contentLab; }
    const UIButton::Ptr& regetBtn() const { return _regetBtn; }
    const UIButton::Ptr& submitBtn() const { return _submitBtn; }
    const std::shared_ptr<CRBoxInputView>& codeInput() const { return _codeInput; }

private:
    void setUI();
    void tick();
    void commitBinding(const std::string& verifyValue);
    void commitChange(const std::string& verifyValue);

    NSUInteger _codeTyoe = 0;
    std::string _mobilePhone, _upMobilePhone, _recSmsCode, _authCode, _smsCode;
    Handler _handler;
    NSAttributedString _timeAttributeStr;
    UILabel::Ptr _titleLab, _contentLab;
    UIView::Ptr _codeView;
    UIButton::Ptr _regetBtn, _submitBtn;
    std::shared_ptr<CRBoxInputView> _codeInput;
    std::shared_ptr<NSTimer> _timer;
    NSInteger _remaining = 0;
};
