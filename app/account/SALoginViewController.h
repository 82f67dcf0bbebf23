/*
 * Declares a page that owns its controls and is also a text-field delegate, so taps, edits and
 * screen events all reach one object and work on the same state. The button handlers take the
 * sending control as an argument, while the accessors give other code a read-only look at the
 * members. The views sit behind shared pointers that start out null, so they must be created
 * before anything uses them.
 */
#pragma once
// The root page of the signed-out state: password login with the remembered-account drop-down, the
// show/hide eye, the consent row every login from here needs, the code-login and forgotten-password
// entries, and WeChat, QQ and Apple sign-in (buttons only for the apps installed). On its appearances
// before consent is given it shows the consent dialog. Made with a plain initialiser.

#include <memory>
#include <string>

#include "Foundation/NSObjCRuntime.h"
#include "Foundation/PlistValue.h"
#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "UIKit/UITextField.h"
#include "shell/SABaseViewController.h"

// Forward declarations are enough here because the header only holds shared pointers to these
// types. A source file that calls their methods has to include their full headers.
class SAAgreementSureView;
class SAAgreementView;
class SAUserLisetView;

class SALoginViewController : public SABaseViewController, public UITextFieldDelegate {
public:
    using Ptr = std::shared_ptr<SALoginViewController>;

    // UIKit calls this once the view is loaded, but the appearance methods below each time the
    // page comes or goes. Work placed in those must stand being repeated.
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewWillLayoutSubviews() override;
    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void HSAppWillEnterForeground() override;

    void loginClick(const UIButton::Ptr& sender);
    void codeOtherClick(const UIButton::Ptr& sender);
    void qqLoginClick(const UIButton::Ptr& sender);
    void wechatLoginClick(const UIButton::Ptr& sender);
    void clearTellField(const UIButton::Ptr& sender);
    void showUserListView(const UIButton::Ptr& sender);
    void showHiddenPwd(const UIButton::Ptr& sender);
    void textFieldEditChanged(const UITextField::Ptr& field);
    // In UIKit this question comes before the edit is applied, so the field still holds the old
    // text. Returning false drops the edit.
    bool shouldChangeCharactersInRange(UITextField& field, NSRange range, const std::string& replacement) override;
    void getOpenIDBindStatus(const PlistValue& result, NSInteger type);
    void gotoAgreementVCWith(int32_t page);
    void getAgreementUrl();
    void updateUserListDownButton();
    void hideUserListView();
    void setControllerOrientation(int32_t orientation);
    // The consent dialog's handler: 1 and 2 open a document, 3 stores the versions agreed.
    void agreementChoice(NSInteger choice);

    // These accessors return references to the members themselves. Copy the shared pointer to keep
    // a view beyond the page's lifetime; the const covers the pointer only, so the view behind it
    // can still be changed.
    const UITextField::Ptr& tellField() const { return _tellField; }
    const UITextField::Ptr& pwdField() const { return _pwdField; }
    const UILabel::Ptr& titleLabel() const { return _titleLabel; }
    const UILabel::Ptr& otherLoginTitleLabel() const { return _otherLoginTitleLabel; }
    const UIButton::Ptr& codeLoginButton() const { return _codeLoginButton; }
    const UIButton::Ptr& forgetPwdButton() const { return _forgetPwdButton; }
    const UIButton::Ptr& loginBtn() const { return _loginBtn; }
    const UIButton::Ptr& qqButton() const { return _qqButton; }
    const UIButton::Ptr& wechatButton() const { return _wechatButton; }
    const UIButton::Ptr& clearButton() const { return _clearButton; }
    const UIButton::Ptr& downButton() const { return _downButton; }
    const UIButton::Ptr& eyeButton() const { return _eyeButton; }
    const std::shared_ptr<SAAgreementSureView>& agreeSureView() const { return _agreeSureView; }
    const UIView::Ptr& appleClickView() const { return _appleClickView; }
    const UITextField::Ptr& noUseField() const { return _noUseField; }
    const std::shared_ptr<SAUserLisetView>& userListView() const { return _userListView; }
    const std::shared_ptr<SAAgreementView>& agreementView() const { return _agreementView; }
    const std::string& currentAccount() const { return _currentAccount; }
    bool isUserDefault() const { return _isUserDefault; }

private:
    void buildFields();
    void buildButtons();
    void layoutSocialButtons();
    void showAgreementView();
    // The count is unsigned: subtracting from zero wraps to a huge value, so test for zero first.
    void userListPicked(const std::string& account, const std::string& masked, NSUInteger left, bool isDelete);
    void updateLoginButton();
    bool consentGiven() const;

    UITextField::Ptr _tellField, _pwdField, _noUseField;
    UILabel::Ptr _titleLabel, _otherLoginTitleLabel;
    UIButton::Ptr _codeLoginButton, _forgetPwdButton, _loginBtn, _qqButton, _wechatButton;
    UIButton::Ptr _clearButton, _downButton, _eyeButton;
    UIView::Ptr _tellAccessory, _pwdAccessory;
    std::shared_ptr<SAAgreementSureView> _agreeSureView;
    UIView::Ptr _appleClickView;
    std::shared_ptr<SAUserLisetView> _userListView;
    std::shared_ptr<SAAgreementView> _agreementView;
    std::string _currentAccount;
    // The only member that needs an explicit start value; the pointers default to null and the
    // string to empty.
    bool _isUserDefault = false;
};
