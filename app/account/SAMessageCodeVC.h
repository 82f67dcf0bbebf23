#pragma once
// The page for the six-digit code just sent to a phone or an e-mail address: where it went (masked), the
// resend countdown (60 s, first shown as 59), a new code on request, and, once confirmed, the hand-over by
// purpose: 0 code login, 1 reset (code checked, then the set-password page), any other the binding of the
// social identity the login attempt holds. Leaving mid-countdown and coming back resumes the countdown
// (or offers a new code when its time is up), so resend is never left disabled.

#include <memory>
#include <optional>
#include <string>

#include "Foundation/NSObjCRuntime.h"
#include "Foundation/NSTimer.h"
#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "shell/SABaseViewController.h"

class CRBoxInputView;

class SAMessageCodeVC : public SABaseViewController {
public:
    using Ptr = std::shared_ptr<SAMessageCodeVC>;

    const std::string& tellStr() const { return _tellStr; }
    void setTellStr(const std::string& tellStr) { _tellStr = tellStr; }
    NSInteger type() const { return _type; }
    void setType(NSInteger type) { _type = type; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void viewWillLayoutSubviews() override;

    void btnClick(const UIButton::Ptr& sender);
    void finishAction(const UIButton::Ptr& sender);
    void getCodeRequest();
    void checkCodeRequest(const std::string& code);
    void completeCheckCodeWithAuthCode(const std::optional<std::string>& authCode);
    void startTimer();
    void stopTimer();
    void downAction();

    // The receiver as the page shows it.
    static std::string maskedReceiver(const std::string& receiver);
    // "LOGIN", "RESET", "CANCEL", "CHANGE", "TRANSFER" for 0 to 4, "SOCIAL" for anything else.
    static std::string purposeName(NSInteger type);

    const UILabel::Ptr& nameLab() const { return _nameLab; }
    const UILabel::Ptr& tellLab() const { return _tellLab; }
    const UIButton::Ptr& tipsBtn() const { return _tipsBtn; }
    const UIButton::Ptr& sureBtn() const { return _sureBtn; }
    const std::shared_ptr<CRBoxInputView>& codeInput() const { return _codeInput; }
    NSInteger index() const { return _index; }
    bool isNeedsSet() const { return _isNeedsSet; }
    const std::string& code() const { return _code; }
    bool isCounting() const { return _timer != nullptr; }

private:
    void showCountdownTitle();
    std::string sendBy() const;

    std::string _tellStr;
    NSInteger _type = 0;
    UILabel::Ptr _nameLab, _tellLab;
    UIView::Ptr _codeView;
    UIButton::Ptr _tipsBtn, _sureBtn;
    std::shared_ptr<CRBoxInputView> _codeInput;
    std::shared_ptr<NSTimer> _timer;
    NSInteger _index = 60;
    bool _isNeedsSet = false;
    std::string _code;
    // When the running countdown ends (uptime); kept while the page is away so it can resume.
    std::optional<NSTimeInterval> _countdownEnd;
};
