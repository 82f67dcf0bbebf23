#pragma once
// The two password pages of a signed-in account: SAChangePwdViewController changes the password (current
// and new), SASettingPwdViewController sets the first one. The new password must have 8 to 24 characters of
// three of the four classes; a field takes at most 20 characters, and a paste that would pass that is
// refused with the rule's text rather than cut. Success ends the session: the user signs in again.

#include <functional>
#include <memory>
#include <string>

#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "UIKit/UITextField.h"
#include "shell/SABaseViewController.h"

// What both pages share: the views, the input rules and the session's end.
class SAPasswordPageBase : public SABaseViewController, public UITextFieldDelegate {
public:
    static constexpr NSUInteger kFieldLimit = 20;

    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;

    bool shouldChangeCharactersInRange(UITextField& field, NSRange range, const std::string& replacement) override;
    void textFieldEditChanged(const UITextField::Ptr& field);
    void showHiddenPwd(const UIButton::Ptr& eye);
    virtual void submitAction(const UIButton::Ptr& sender) = 0;

    const UILabel::Ptr& titleLab() const { return _titleLab; }
    const UILabel::Ptr& contentLab() const { return _contentLab; }
    const UITextField::Ptr& oldPwdTextField() const { return _oldPwdTextField; }
    const UITextField::Ptr& upPwdTextField() const { return _upPwdTextField; }
    const UIButton::Ptr& showBtn1() const { return _showBtn1; }
    const UIButton::Ptr& submitBtn() const { return _submitBtn; }

    // The rule of a new password: 8 to 24 characters, three of the four classes.
    static bool passesRule(const std::string& password);

protected:
    virtual bool hasSecondField() const = 0;
    virtual std::string titleKey() const = 0;
    virtual std::string firstPlaceholderKey() const = 0;
    void setUI();
    // The reply of either request: success ends the session; codes the table knows show their text.
    void handleReply(const PlistValue& reply, bool change);

    UILabel::Ptr _titleLab, _contentLab;
    UITextField::Ptr _oldPwdTextField, _upPwdTextField;
    UIButton::Ptr _showBtn1, _showBtn2, _submitBtn;
};

class SAChangePwdViewController : public SAPasswordPageBase {
public:
    using Ptr = std::shared_ptr<SAChangePwdViewController>;
    using Handler = std::function<void(bool changed)>;

    const Handler& handler() const { return _handler; }
    void setHandler(Handler handler) { _handler = std::move(handler); }
    bool isFromHomeToUpdate() const { return _isFromHomeToUpdate; }
    void setIsFromHomeToUpdate(bool value) { _isFromHomeToUpdate = value; }

    void viewDidLoad() override;
    void back() override;
    void submitAction(const UIButton::Ptr& sender) override;
    // The text key of a refused change; empty for a code without one of its own.
    static std::string refusalKey(NSInteger code);

protected:
    bool hasSecondField() const override { return true; }
    std::string titleKey() const override { return _isFromHomeToUpdate ? "user_pwd_update" : "mine_change_pwd_title"; }
    std::string firstPlaceholderKey() const override { return "mine_mobile_input_pla"; }

private:
    Handler _handler;
    bool _isFromHomeToUpdate = false;
};

class SASettingPwdViewController : public SAPasswordPageBase {
public:
    using Ptr = std::shared_ptr<SASettingPwdViewController>;

    void submitAction(const UIButton::Ptr& sender) override;

protected:
    bool hasSecondField() const override { return false; }
    std::string titleKey() const override { return "mine_setting_pwd_title"; }
    std::string firstPlaceholderKey() const override { return "Login_Input_Pwd"; }
};
