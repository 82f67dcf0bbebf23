#pragma once
// The page that explains why a video window failed to connect: a title line naming the error, a
// paragraph explaining it, both from the localised texts, and a button that opens the customer-service
// chat. Codes follow the video window: 0 none, 10000 + a device-service code, else a player code.

#include <memory>

#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "shell/SABaseViewController.h"

class SAServiceChatManager;

class SAVideoErrorCodeDetailController : public SABaseViewController {
public:
    using Ptr = std::shared_ptr<SAVideoErrorCodeDetailController>;

    // Before the page shows. A service code reads lowered by 10000 once the page has loaded.
    void setErrorCode(int errorCode) { _errorCode = errorCode; }
    int errorCode() const { return _errorCode; }

    // Title "video_errorCodeTip", the views, the texts and the chat manager.
    void viewDidLoad() override;
    // The chat manager's answer; before it exists dark content (3) on systems 13 and later, else default.
    UIStatusBarStyle preferredStatusBarStyle() const override;

    void showDetails();
    void showLabelText();
    // The service button's action: opens the chat page.
    void serveAction(const UIButton::Ptr& sender);
    // Hides the HUD; nothing on this page schedules it.
    void timeOutMethod();

    UILabel::Ptr errorTitleLabel() const { return _errorTitleLabel; }
    UILabel::Ptr errorDetailLabel() const { return _errorDetailLabel; }
    UIButton::Ptr onlineServeBtn();
    std::shared_ptr<SAServiceChatManager> serviceChatManager() const { return _serviceChatManager; }

private:
    int _errorCode = 0;
    UILabel::Ptr _errorTitleLabel;
    UILabel::Ptr _errorDetailLabel;
    UIButton::Ptr _onlineServeBtn;
    std::shared_ptr<SAServiceChatManager> _serviceChatManager;
};
