#pragma once
// The biometric lock page over the home page: the user's avatar and nickname, the prompt started at once,
// a button to prompt again and one back to the password login. It closes only on a verified owner (1000)
// and tells its presenter through callBack: 1 unlocked, 2 the password login was chosen (the session
// then ends and the window shows the login page).

#include <functional>
#include <memory>

#include "Foundation/NSObjCRuntime.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "account/SATouchIDManager.h"
#include "shell/SABaseViewController.h"

class SATouchIDLoginViewController : public SABaseViewController, public TouchCallBackDelegate {
public:
    using Ptr = std::shared_ptr<SATouchIDLoginViewController>;

    void setCallBack(std::function<void(NSInteger)> callBack) { _callBack = std::move(callBack); }

    void viewDidLoad() override;
    void setUI();
    void touchIdLoginAction();
    void pwdLoginAction();
    // Any thread; the page acts on the main queue.
    void touchCallBackMethodType(NSInteger type) override;
    void hideViewController();

    const UIImageView::Ptr& avatarImgView();
    const UILabel::Ptr& nameLab();
    const UIButton::Ptr& touchBtn();
    const UIButton::Ptr& pwdBtn();

private:
    std::function<void(NSInteger)> _callBack;
    UIImageView::Ptr _avatarImgView;
    UILabel::Ptr _nameLab;
    UIButton::Ptr _touchBtn, _pwdBtn;
};
