#pragma once
// The code page of a device transfer: a "TRANSFER" code goes to the own phone (or mailbox) on opening, the
// resend waits 60 s (60 shown first, 1 last), and the sixth digit submits the transfer. On success the
// device has left the account: the lists hear it and the stack returns to its root.

#include <memory>
#include <string>

#include "Foundation/NSTimer.h"
#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "home/SADeviceBaseModel.h"
#include "shell/SABaseViewController.h"

class CRBoxInputView;

class SADeviceTransferCodeViewController : public SABaseViewController {
public:
    using Ptr = std::shared_ptr<SADeviceTransferCodeViewController>;
    static constexpr NSInteger kCountdown = 60;

    std::string upMobilePhone;  // the receiver
    std::string mobilePhone;    // the own phone or address; the code goes here
    bool transCloud = false;
    SADeviceBaseModel::Ptr channelModel;

    ~SADeviceTransferCodeViewController() override;
    void viewDidLoad() override;

    void getCodeAction();
    void setCountdown();
    void completeInput(const std::string& code);
    void submitAction();

    const std::string& smsCode() const { return _smsCode; }
    bool isCountingDown() const { return _timer != nullptr; }
    const UILabel::Ptr& titleLab() const { return _titleLab; }
    const UILabel::Ptr& contentLab() const { return _contentLab; }
    const UIButton::Ptr& regetBtn() const { return _regetBtn; }
    const std::shared_ptr<CRBoxInputView>& codeInput() const { return _codeInput; }

private:
    void setupView();
    void tick();
    void stopCountdown();

    std::string _smsCode;
    NSInteger _remaining = 0;
    std::shared_ptr<NSTimer> _timer;
    UILabel::Ptr _titleLab, _contentLab;
    UIButton::Ptr _regetBtn;
    UIView::Ptr _codeView;
    std::shared_ptr<CRBoxInputView> _codeInput;
};
