#pragma once
// The new password of a reset (typed twice) or of a registration, under the rules: at most 20 characters
// while typing, no text of Chinese characters only, confirm enabled for 8 to 20 characters, and on confirm
// the strength rule (three of upper case, lower case, digit, special character). A reset returns to the
// login page; a registration signs in with the new password. A registration without an account and a
// verification value sends nothing.

#include <memory>
#include <string>

#include "Foundation/NSObjCRuntime.h"
#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "UIKit/UITextField.h"
#include "shell/SABaseViewController.h"

class SASetPasswordVC : public SABaseViewController, public UITextFieldDelegate {
public:
    using Ptr = std::shared_ptr<SASetPasswordVC>;

    NSInteger type() const { return _type; }
    void setType(NSInteger type) { _type = type; }
    const std::string& tellStr() const { return _tellStr; }
    void setTellStr(const std::string& tellStr) { _tellStr = tellStr; }
    const std::string& authCode() const { return _authCode; }
    void setAuthCode(const std::string& authCode) { _authCode = authCode; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillLayoutSubviews() override;

    void setupView();
    UIView::Ptr createRightViewWithTag(NSInteger tag);
    void textFieldEditChanged(const UITextField::Ptr& field);
    bool shouldChangeCharactersInRange(UITextField& field, NSRange range, const std::string& replacement) override;
    static bool isChinese(const std::string& text);
    void showHiddenPwd(const UIButton::Ptr& eye);
    void sureClick(const UIButton::Ptr& sender);
    void rigisterRequest();
    void findPwdRequest();
    void login();
    // Back to index 1 of the stack (the account-entry page), or the root with fewer than two pages.
    void back();
    // The confirm button's rule for the fields as they stand.
    void updateSureButton();

    const UILabel::Ptr& nameLab() const { return _nameLab; }
    const UITextField::Ptr& pwdField() const { return _pwdField; }
    const UITextField::Ptr& againPwdField() const { return _againPwdField; }
    const UIButton::Ptr& sureBtn() const { return _sureBtn; }
    CGFloat sureBtnTopCons() const { return _sureBtnTopCons; }

private:
    NSInteger _type = 0;
    std::string _tellStr;
    std::string _authCode;
    UILabel::Ptr _nameLab;
    UITextField::Ptr _pwdField, _againPwdField;
    UIButton::Ptr _sureBtn;
    CGFloat _sureBtnTopCons = 25;
};
