/*
 * Asks for a phone number, or in mail mode an address, has a code sent to it and opens the code
 * page. _type steers the page: 0 and 5 get the consent row, other types the password-recovery
 * texts and a switch between phone and mail. viewDidLoad makes the views before setupView wires
 * them, and layout places them with the gap changeTypeStatus chose. Edits, consent ticks and the
 * switch all act on whether the next button is enabled; a tap then goes through nextClick and
 * getCodeRequest to a pushed SAMessageCodeVC. The type and, for a binding, thirdType must be set
 * before the view loads.
 */
#include "account/SALoginOrRegisterVC.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSString.h"
#include "MJExtension/MJExtension.h"
#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UINavigationBar.h"
#include "UIKit/UINavigationController.h"
#include "account/SAAccountCommon.h"
#include "account/SAAgreementLinks.h"
#include "account/SAMessageCodeVC.h"
#include "account/SASetPasswordVC.h"
#include "common/categories/UIColor+Extension.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SACommonTools.h"
#include "mine/SAAgreementSureView.h"
#include "network/SABaseModel.h"
#include "network/requests/SALoginModuleRequest.h"

namespace {

std::string loginOrRegisterText(const char* key) { return NSLocalizedString(key, ""); }

// The names match those SALoginHelper::socialTypeForKind gives out. "IOS" has no test of its own,
// so an empty or unknown name gets that text as well.
std::string tipKey(NSInteger type, const std::string& thirdType) {
    if (type == 0) return "Login_Phone_Auto_Regist";
    if (type == 5) {
        if (thirdType == "WX") return "Login_Phone_Auto_Regist_Bin_WX";
        if (thirdType == "QQ") return "Login_Phone_Auto_Regist_Bin_QQ";
        return "Login_Phone_Auto_Regist_Bin_IOS";
    }
    return "Login_Find_pwd_By_Phone";
}

}  // namespace

void SALoginOrRegisterVC::showClearButton(bool shown) {
    // The field shows its right view by its mode; the button inside is what appears and goes.
    _clearContainer->setHidden(!shown);
    for (const auto& button : _clearContainer->subviews()) button->setHidden(!shown);
}

// Takes the name from the code page's own function, so the two pages agree on what a type is
// called in a request.
std::string SALoginOrRegisterVC::purpose() const { return SAMessageCodeVC::purposeName(_type); }

void SALoginOrRegisterVC::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    auto root = view();
    root->setBackgroundColor(UIColor::whiteColor());
    // What the page's layout resource holds.
    _nameLab = SAAccountCommon::pageTitleLabel();
    _tipsLab = UILabel::labelWithFrame(CGRectZero);
    _tipsLab->setFont(UIFont::systemFontOfSize(14));
    _tipsLab->setTextColor(UIColorExtension::colorWithHexString("#999999"));
    _tipsLab->setNumberOfLines(0);
    _tellField = SAAccountCommon::roundField(0, "Login_Input_Phone", "entryAccount");
    _tellField->setKeyboardType(UIKeyboardTypeNumberPad);
    _eightSixLabel = UILabel::labelWithFrame(CGRectZero);
    _eightSixLabel->setText("+86");
    _eightSixLabel->setFont(UIFont::systemFontOfSize(16));
    _eightSixLabel->setTextColor(UIColorExtension::colorWithHexString("#333333"));
    _nextBtn = SAAccountCommon::confirmButton(loginOrRegisterText("Login_Get_SMS"), "entryNext");
    // nextClick reads this tag: 0 sends a code, another value opens the password page.
    _nextBtn->setTag(0);
    auto self = std::static_pointer_cast<SALoginOrRegisterVC>(shared_from_this());
    SAAccountCommon::onTap(_nextBtn, self, &SALoginOrRegisterVC::nextClick, "nextClick:");
    _agreeBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    _serviceAgreementButton = UIButton::buttonWithType(UIButtonTypeCustom);
    _privacyAgreementButton = UIButton::buttonWithType(UIButtonTypeCustom);
    _andLabel = UILabel::labelWithFrame(CGRectZero);
    // The older consent controls only get their titles; the consent row replaced them.
    for (const auto& older : {_agreeBtn, _serviceAgreementButton, _privacyAgreementButton}) older->setHidden(true);
    _andLabel->setHidden(true);
    // The list fixes the stacking order. The +86 label comes after the field because it lies on
    // top of it and would otherwise be covered.
    for (const UIView::Ptr& part : std::initializer_list<UIView::Ptr>{_nameLab, _tipsLab, _tellField, _eightSixLabel,
                                                                     _nextBtn, _agreeBtn, _serviceAgreementButton,
                                                                     _andLabel, _privacyAgreementButton})
        root->addSubview(part);
    // Must come last, since setupView uses the field, the button and the labels without null
    // checks.
    setupView();
}

void SALoginOrRegisterVC::setupView() {
    auto weak = NSWeak(this);
    _clearContainer = UIView::viewWithFrame(CGRectMake(0, 0, 40, 40));
    auto clear = UIButton::buttonWithType(UIButtonTypeCustom);
    clear->setFrame(CGRectMake(0, 0, 40, 40));
    clear->setImage(UIImage::imageNamed("field_clear"), UIControlStateNormal);
    clear->setAccessibilityIdentifier("entryClear");
    auto self = std::static_pointer_cast<SALoginOrRegisterVC>(shared_from_this());
    SAAccountCommon::onTap(clear, self, &SALoginOrRegisterVC::clearTellField, "clearTellField:");
    _clearContainer->addSubview(clear);
    // Needs the button to be in the container already, as it goes through the container's
    // subviews.
    showClearButton(false);
    _tellField->setRightView(_clearContainer);
    // The mode stays on for good; showClearButton alone decides what is seen.
    _tellField->setRightViewMode(UITextFieldViewModeAlways);
    // An empty spacer that keeps the typed text clear of the +86 label. Layout replaces it to suit
    // the mode.
    _tellField->setLeftView(UIView::viewWithFrame(CGRectMake(0, 0, 40, 40)));
    _tellField->setLeftViewMode(UITextFieldViewModeAlways);
    _tellField->addTarget(
        nullptr,
        [weak](const std::shared_ptr<UIControl>& sender, UIEvent*) {
            if (auto page = weak.lock()) page->textFieldEditChanged(std::static_pointer_cast<UITextField>(sender));
        },
        UIControlEventEditingChanged, "textFieldEditChanged:");
    changeTypeStatus();
    _tellField->setPlaceholder(loginOrRegisterText("Login_Input_Phone"));
    _agreeBtn->setTitle(loginOrRegisterText("Login_Has_Read_And_Agree"), UIControlStateNormal);
    _serviceAgreementButton->setTitle(loginOrRegisterText("Login_User_Services_Agreement"), UIControlStateNormal);
    _privacyAgreementButton->setTitle(loginOrRegisterText("Login_Privacy_Agreement"), UIControlStateNormal);
    _andLabel->setText(loginOrRegisterText("Login_And"));
    // The same two types for which changeTypeStatus leaves the larger gap, where this row goes.
    if (_type == 0 || _type == 5) creatAgreeSureView();
}

void SALoginOrRegisterVC::changeTypeStatus() {
    _nextBtn->setTitle(loginOrRegisterText("Login_Get_SMS"), UIControlStateNormal);
    _eightSixLabel->setHidden(false);
    if (_type == 0 || _type == 5) {
        _nameLab->setText(loginOrRegisterText(_type == 0 ? "Login_Phone_Login_Regist" : "Login_Bin_Phone"));
        _tipsLab->setText(loginOrRegisterText(tipKey(_type, _thirdType).c_str()));
        // The gap between field and button. The consent row starts 8 below the field, so 70 leaves
        // it 62 points; the recovery types have no row there and use 25.
        _nextBtnTopCons = 70;
        return;
    }
    _nameLab->setText(loginOrRegisterText("Login_Find_pwd"));
    _tipsLab->setText(loginOrRegisterText("Login_Find_pwd_By_Phone"));
    _nextBtnTopCons = 25;
    // A repeated call updates the texts but does not add a second switch on top of the first.
    if (_changeButton) return;
    _changeButton = UIButton::buttonWithType(UIButtonTypeCustom);
    _changeButton->setAccessibilityIdentifier("entryMailSwitch");
    const CGFloat height = lvScreenHeight();
    // Two decimals compared as text stand in for a tolerance: 375 by 812 gives 0.4618 and so
    // "0.46", 375 by 667 gives "0.56". The switch then sits at 812 - 23 - 40 - 122 = 627 on the
    // first and 667 - 23 - 40 - 64 = 540 on the second.
    const bool tall = NSString::stringWithFormat("%.2f", lvScreenWidth() / height) == "0.46";
    _changeButton->setFrame(CGRectMake(0, height - 23 - 40 - (tall ? 122 : 64), view()->bounds().size.width, 40));
    _changeButton->titleLabel()->setFont(UIFont::systemFontOfSize(14));
    _changeButton->setTitleColor(UIColor::colorWithRed(153 / 255.0, 153 / 255.0, 144 / 255.0, 1), UIControlStateNormal);
    // The title names the mode a tap leads to: mail while unselected, phone while selected. UIKit
    // falls back to the normal title for a state without one, so the combined selected and
    // highlighted state needs its own or the text would flip during a press.
    _changeButton->setTitle(loginOrRegisterText("Login_Find_pwd_emil"), UIControlStateNormal);
    _changeButton->setTitle(loginOrRegisterText("Login_Find_pwd_emil"), UIControlStateHighlighted);
    _changeButton->setTitle(loginOrRegisterText("Login_Find_pwd"), UIControlStateSelected);
    _changeButton->setTitle(loginOrRegisterText("Login_Find_pwd"), UIControlStateSelected | UIControlStateHighlighted);
    SAAccountCommon::onTap(_changeButton, std::static_pointer_cast<SALoginOrRegisterVC>(shared_from_this()),
                           &SALoginOrRegisterVC::changeIphoneEmil, "changeIphoneEmil:");
    view()->addSubview(_changeButton);
}

void SALoginOrRegisterVC::creatAgreeSureView() {
    if (_agreeSureView) return;
    _agreeSureView = NSAlloc<SAAgreementSureView>();
    // 20 wider than the field, the same width that layout gives the row later.
    const CGFloat width = view()->bounds().size.width - 70 + 20;
    _agreeSureView->initWithFrame(
        CGRectMake(0, 0, width, 30), loginOrRegisterText("i_had_read_rule_all_tip"),
        {loginOrRegisterText("Login_User_Services_Agreement"), loginOrRegisterText("Login_Privacy_Agreement")},
        {"login_agree_normal", "login_agree_select"});
    // The row belongs to the page and keeps both blocks, so they hold the page weakly.
    auto weak = NSWeak(this);
    _agreeSureView->setAgreementDidClickBlock([weak](const UIButton::Ptr& box) {
        if (auto page = weak.lock()) page->agreeClick(box);
    });
    _agreeSureView->setAgreementClickBlock([weak](NSInteger index) {
        auto page = weak.lock();
        if (!page) return;
        // The row counts its links from 0 and the agreement pages from 1, so the services
        // agreement is 1 and the privacy agreement 2. With links at hand the page opens at once;
        // otherwise they are fetched first and the page opens afterwards.
        if (SACommonTools::checkUrlAvailab()) page->gotoAgreementVCWith(index + 1);
        else page->getAgreementUrlWith(index + 1);
    });
    view()->addSubview(_agreeSureView);
}

void SALoginOrRegisterVC::viewWillLayoutSubviews() {
    // Layout may come before viewDidLoad has made the views.
    if (!_nameLab) return;
    const CGRect bounds = view()->bounds();
    const CGFloat width = bounds.size.width - 70;
    // Each part hangs from the one above. With a top inset of 44 the title spans 74 to 108, the
    // tip 116 to 156 and the field 180 to 224, which puts the button at 294 with the gap of 70 or
    // at 249 with 25.
    const CGFloat top = view()->safeAreaInsets().top + 30;
    _nameLab->setFrame(CGRectMake(35, top, width, 34));
    _tipsLab->setFrame(CGRectMake(35, CGRectGetMaxY(_nameLab->frame()) + 8, width, 40));
    _tellField->setFrame(CGRectMake(35, CGRectGetMaxY(_tipsLab->frame()) + 24, width, 44));
    // The label runs from 43 to 75 and the field starts at 35, so its spacer of 40 also ends at 75
    // and the text begins right after the label.
    _eightSixLabel->setFrame(CGRectMake(35 + 8, _tellField->frame().origin.y, 32, 44));
    // Set on each layout because the mode may have changed. Mail mode hides the label and needs
    // just a margin of 16.
    _tellField->setLeftView(isMailMode() ? UIView::viewWithFrame(CGRectMake(0, 0, 16, 40))
                                         : UIView::viewWithFrame(CGRectMake(0, 0, 40, 40)));
    if (_agreeSureView)
        _agreeSureView->setFrame(CGRectMake(_tellField->frame().origin.x - 4, CGRectGetMaxY(_tellField->frame()) + 8,
                                            width + 20, _agreeSureView->viewHeight()));
    _nextBtn->setFrame(CGRectMake(35, CGRectGetMaxY(_tellField->frame()) + _nextBtnTopCons, width, 44));
}

void SALoginOrRegisterVC::viewWillAppear(bool animated) {
    SABaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController()) {
        navigation->navigationBar()->setShadowImage(NSAlloc<UIImage>());
        // Shows the bar again without animation, in case the page before had hidden it.
        navigation->setNavigationBarHidden(false, false);
    }
    // Tried on each appearance until the links are there, so that a tap on the consent row need
    // not wait for them.
    if (!SACommonTools::checkUrlAvailab()) getAgreementUrl();
}

void SALoginOrRegisterVC::textFieldEditChanged(const UITextField::Ptr& field) {
    if (!field) return;
    showClearButton(!field->text().empty());
    // Mail addresses have no limit here. The cut comes before the button is judged, so a twelfth
    // digit is dropped and the button stays enabled.
    if (!isMailMode() && NSString::length(field->text()) > 11) field->setText(NSString::substringToIndex(field->text(), 11));
    setGetsBtnStatus();
}

// Looks at length and consent, not at whether the number is real; nextClick checks that. In mail
// mode the button is on after each edit and the address is checked on the tap.
void SALoginOrRegisterVC::setGetsBtnStatus() {
    if (isMailMode()) {
        _nextBtn->setEnabled(true);
        return;
    }
    const bool eleven = NSString::length(_tellField->text()) == 11;
    // Type 1 has no consent row, so eleven characters are enough. With the row, eleven digits
    // without the tick leave the button off, and so do ten digits with it.
    if (_type == 1) {
        _nextBtn->setEnabled(eleven);
        return;
    }
    _nextBtn->setEnabled(eleven && _agreeSureView && _agreeSureView->isSelect());
}

// The tick counts as much as the number, so the button is judged again when it changes.
void SALoginOrRegisterVC::agreeClick(const UIButton::Ptr&) { setGetsBtnStatus(); }

void SALoginOrRegisterVC::clearTellField(const UIButton::Ptr&) {
    _tellField->setText("");
    // The clear and next buttons are set directly here and not through setGetsBtnStatus, so next
    // goes off in mail mode too, until the next edit.
    showClearButton(false);
    _nextBtn->setEnabled(false);
}

void SALoginOrRegisterVC::changeIphoneEmil(const UIButton::Ptr& sender) {
    if (!sender) return;
    // The button's selected state records the choice, so it is flipped first and the texts,
    // keyboard and prefix below follow the new value.
    sender->setSelected(!sender->isSelected());
    if (sender->isSelected()) {
        _nameLab->setText(loginOrRegisterText("Login_Find_pwd_emil"));
        _tipsLab->setText(loginOrRegisterText("Login_Find_pwd_By_emil"));
        _tellField->setKeyboardType(UIKeyboardTypeASCIICapable);
        _tellField->setPlaceholder(loginOrRegisterText("Login_Input_Email"));
        _eightSixLabel->setHidden(true);
    } else {
        _nameLab->setText(loginOrRegisterText("Login_Find_pwd"));
        _tipsLab->setText(loginOrRegisterText("Login_Find_pwd_By_Phone"));
        _tellField->setKeyboardType(UIKeyboardTypeNumberPad);
        _tellField->setPlaceholder(loginOrRegisterText("Login_Input_Phone"));
        _eightSixLabel->setHidden(false);
    }
    // A number is no use as an address, nor the other way round, so the field starts empty after
    // each switch.
    _tellField->setText("");
    showClearButton(false);
    _nextBtn->setEnabled(false);
    // Layout swaps the field's left spacer, between 40 for a phone number and 16 for mail.
    view()->setNeedsLayout();
}

void SALoginOrRegisterVC::nextClick(const UIButton::Ptr& sender) {
    const std::string account = _tellField->text();
    // The full check that the length test on the button does not make. A failure leaves the text
    // in the field to be corrected.
    if (isMailMode() ? !SACommonTools::isValidMail(account) : !SACommonTools::isValidMobilePhone(account)) {
        STProgressHUD::saas_otherShowErrorWithStatus(loginOrRegisterText(
            isMailMode() ? "login_Invalid_Mail_Please_reEnter" : "Login_Invalid_Phone_Please_reEnter"));
        return;
    }
    view()->endEditing(true);
    // A call without a sender counts as tag 0 and sends the code.
    if (!sender || sender->tag() == 0) {
        getCodeRequest();
        return;
    }
    auto page = NSNew<SASetPasswordVC>();
    page->setType(_type);
    if (auto navigation = navigationController()) navigation->pushViewController(page, true);
}

void SALoginOrRegisterVC::getCodeRequest() {
    view()->endEditing(true);
    const std::string account = _tellField->text();
    // Checks the phone number again, so a call that does not come through nextClick is covered
    // too. A mail address is not checked a second time.
    if (!isMailMode() && !SACommonTools::isValidMobilePhone(account)) {
        STProgressHUD::saas_otherShowErrorWithStatus(loginOrRegisterText("Login_Invalid_Phone_Please_reEnter"));
        return;
    }
    NSDictionary body;
    body["receiver"] = account;
    body["type"] = purpose();
    // Chosen from the text itself and not from the mode.
    body["sendBy"] = account.find('@') != std::string::npos ? "MAIL" : "PHONE";
    STProgressHUD::show();
    auto weak = NSWeak(this);
    SALoginModuleRequest::smsSendCodeWithParame(
        body,
        [weak, account](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            STProgressHUD::dismiss();
            const NSInteger code = SAAccountCommon::replyCode(reply);
            auto page = weak.lock();
            if (code == 1000) {
                if (!page) return;
                auto next = NSNew<SAMessageCodeVC>();
                next->setTellStr(account);
                // Hands on the type, so the code page carries on with the same purpose the code
                // was requested for.
                next->setType(page->_type);
                if (auto navigation = page->navigationController()) navigation->pushViewController(next, true);
                return;
            }
            STProgressHUD::saas_otherShowErrorWithStatus(SAAccountCommon::accountCodeText(code, "验证码发送失败"));
        },
        SAAccountCommon::leaveNetworkMessage());
}

void SALoginOrRegisterVC::getAgreementUrlWith(NSInteger page) {
    auto weak = NSWeak(this);
    SAAgreementLinks::fetch([weak, page](bool stored) {
        auto controller = weak.lock();
        // Page 0 means fetch and store without opening anything. For 1 or 2 the agreement opens if
        // the links were stored and this page still exists.
        if (stored && controller && page != 0) controller->gotoAgreementVCWith(page);
    });
}

void SALoginOrRegisterVC::gotoAgreementVCWith(NSInteger page) { SAAgreementLinks::pushStoredPage(shared_from_this()->self<UIViewController>(), page); }
