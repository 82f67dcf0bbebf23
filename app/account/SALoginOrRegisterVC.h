#pragma once
// The first step of the flows without a password: sign in (or register) by SMS code (type 0), reset a
// forgotten password by phone or e-mail (type 1), bind a phone number to a new social identity (type 5).
// It sends the code to the account and hands over to the code page. Types 0 and 5 need the consent tick.

#include <memory>
#include <string>

#include "Foundation/NSObjCRuntime.h"
#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "UIKit/UITextField.h"
#include "shell/SABaseViewController.h"

class SAAgreementSureView;

class SALoginOrRegisterVC : public SABaseViewController {
public:
    using Ptr = std::shared_ptr<SALoginOrRegisterVC>;

    NSInteger type() const { return _type; }
    void setType(NSInteger type) { _type = type; }
    const std::string& thirdType() const { return _thirdType; }
    void setThirdType(const std::string& thirdType) { _thirdType = thirdType; }
    const std::string& openid() const { return _openid; }
    void setOpenid(const std::string& openid) { _openid = openid; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillLayoutSubviews() override;

    void setupView();
    void changeTypeStatus();
    void textFieldEditChanged(const UITextField::Ptr& field);
    void setGetsBtnStatus();
    void agreeClick(const UIButton::Ptr& box);
    void clearTellField(const UIButton::Ptr& sender);
    void changeIphoneEmil(const UIButton::Ptr& sender);
    void nextClick(const UIButton::Ptr& sender);
    void getCodeRequest();
    void getAgreementUrl() { getAgreementUrlWith(0); }
    void getAgreementUrlWith(NSInteger page);
    void gotoAgreementVCWith(NSInteger page);

    bool isMailMode() const { return _changeButton && _changeButton->isSelected(); }
    const UILabel::Ptr& nameLab() const { return _nameLab; }
    const UILabel::Ptr& tipsLab() const { return _tipsLab; }
    const UITextField::Ptr& tellField() const { return _tellField; }
    const UILabel::Ptr& eightSixLabel() const { return _eightSixLabel; }
    const UIButton::Ptr& nextBtn() const { return _nextBtn; }
    const UIButton::Ptr& changeButton() const { return _changeButton; }
    const std::shared_ptr<SAAgreementSureView>& agreeSureView() const { return _agreeSureView; }
    CGFloat nextBtnTopCons() const { return _nextBtnTopCons; }
    const UIView::Ptr& clearContainer() const { return _clearContainer; }
    bool isClearButtonShown() const { return _clearContainer && !_clearContainer->isHidden(); }

private:
    void creatAgreeSureView();
    void showClearButton(bool shown);
    std::string purpose() const;

    NSInteger _type = 0;
    std::string _thirdType;
    std::string _openid;
    UILabel::Ptr _nameLab, _tipsLab, _eightSixLabel;
    UITextField::Ptr _tellField;
    UIButton::Ptr _nextBtn, _changeButton;
    UIButton::Ptr _agreeBtn, _serviceAgreementButton, _privacyAgreementButton;
    UILabel::Ptr _andLabel;
    UIView::Ptr _clearContainer;
    std::shared_ptr<SAAgreementSureView> _agreeSureView;
    CGFloat _nextBtnTopCons = 70;
};
