#pragma once
// Closing the account: the application page (what closing means; applying asks whether the account still
// has devices), the code page (a "CANCEL" code to the bound phone, then "/v1/ums/cancel") and the failure
// page (the account cannot be closed yet; back returns to the navigation root). After the closing the
// account's own files, avatar and remembered entry go, the session ends and the login page is the root.

#include <memory>
#include <string>

#include "Foundation/NSObjCRuntime.h"
#include "Foundation/NSTimer.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "shell/SABaseViewController.h"

class CRBoxInputView;

class SAAccountCloseApplyViewController : public SABaseViewController {
public:
    using Ptr = std::shared_ptr<SAAccountCloseApplyViewController>;

    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;
    void applyAccountLogoutAction();

    const UILabel::Ptr& titleLab() const { return _titleLab; }
    const UIButton::Ptr& applyBtn() const { return _applyBtn; }

private:
    void askBeforeSending(const std::string& phone);

    UILabel::Ptr _titleLab;
    std::vector<UILabel::Ptr> _tips;
    std::vector<UIView::Ptr> _dots;
    UIButton::Ptr _applyBtn;
};

class SARemoveAccountGetCodeController : public SABaseViewController {
public:
    using Ptr = std::shared_ptr<SARemoveAccountGetCodeController>;

    ~SARemoveAccountGetCodeController() override;
    const std::string& mobilePhone() const { return _mobilePhone; }
    void setMobilePhone(const std::string& phone) { _mobilePhone = phone; }
    const std::string& smsCode() const { return _smsCode; }
    NSInteger index() const { return _index; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewWillLayoutSubviews() override;

    void getCodeAction();
    void completeInput(const std::string& text);
    void submitAction();
    void completeCheckCodeWithAuthCode();
    void startTimer();
    void stopTimer();
    void downAction();
    bool isCounting() const { return _timer != nullptr; }

    // The account's traces on this phone go and the session ends.
    static void clearLocalAccount();

    const UILabel::Ptr& titleLab() const { return _titleLab; }
    const UILabel::Ptr& contentLab() const { return _contentLab; }
    const UIButton::Ptr& regetBtn() const { return _regetBtn; }
    const UIButton::Ptr& submitBtn() const { return _submitBtn; }
    const std::shared_ptr<CRBoxInputView>& codeInput() const { return _codeInput; }

private:
    std::string _mobilePhone, _smsCode;
    NSInteger _index = 60;
    std::shared_ptr<NSTimer> _timer;
    UILabel::Ptr _titleLab, _contentLab;
    UIView::Ptr _codeView;
    UIButton::Ptr _regetBtn, _submitBtn;
    std::shared_ptr<CRBoxInputView> _codeInput;
};

class SAAccountCloseApplyFailController : public SABaseViewController {
public:
    using Ptr = std::shared_ptr<SAAccountCloseApplyFailController>;

    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;
    void back() override;

    const UIImageView::Ptr& closeImgView() const { return _closeImgView; }
    const UILabel::Ptr& titleLab() const { return _titleLab; }
    const UILabel::Ptr& contentLab() const { return _contentLab; }

private:
    UIImageView::Ptr _closeImgView;
    UILabel::Ptr _titleLab, _contentLab;
};
