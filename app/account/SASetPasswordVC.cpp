/*
 * Builds the password page and sends its input to one of two requests, chosen by _type: 1 leads to
 * findPwdRequest, another value to rigisterRequest. setupView runs from viewDidLoad and creates
 * the views that the later methods use without null checks. An edit passes
 * shouldChangeCharactersInRange first, then textFieldEditChanged, which cuts the text and
 * refreshes the confirm button. sureClick checks the text once more before it picks the request.
 * Both replies hold the page weakly, so one that arrives after the page has gone still shows its
 * message but navigates nowhere.
 */
#include "account/SASetPasswordVC.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSRegularExpression.h"
#include "Foundation/NSString.h"
#include "MJExtension/MJExtension.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UINavigationItem.h"
#include "account/SAAccountCommon.h"
#include "account/SALoginHelper.h"
#include "common/categories/UIColor+Extension.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SACommonTools.h"
#include "network/SABaseModel.h"
#include "network/requests/SALoginModuleRequest.h"

namespace {

// Both bounds are inclusive. sureClick passes the same 8 and 20 as literals to the strength check,
// so a change here has to be made there too.
constexpr NSUInteger kLongest = 20;
constexpr NSUInteger kShortest = 8;

std::string setPasswordText(const char* key) { return NSLocalizedString(key, ""); }

bool fits(const UITextField::Ptr& field) {
    const NSUInteger length = NSString::length(field->text());
    return length >= kShortest && length <= kLongest;
}

void showPasswordAccountCode(NSInteger code) { STProgressHUD::saas_otherShowErrorWithStatus(SAAccountCommon::accountCodeText(code)); }

// The tag is 0 for the first field and 1 for the repetition; the eye button takes over the same
// tag to find its field again.
UITextField::Ptr makeField(NSInteger tag, const char* placeholder) {
    auto field = SAAccountCommon::roundField(tag, placeholder, tag == 0 ? "newPassword" : "newPasswordAgain");
    field->setSecureTextEntry(true);
    return field;
}

}  // namespace

// True only if the whole text lies in the range and has at least one character: "密码" matches,
// while "密码1" and an empty text do not. The pattern is built on the first call and kept; without a
// pattern the answer is false.
bool SASetPasswordVC::isChinese(const std::string& candidate) {
    static const auto pattern = NSRegularExpression::regularExpressionWithPattern("^[一-龥]+$");
    return pattern && pattern->matchesEntireString(candidate);
}

void SASetPasswordVC::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    setupView();
}

void SASetPasswordVC::viewWillAppear(bool animated) {
    SABaseViewController::viewWillAppear(animated);
    // Set at each appearance, because the bar carries the page's own back item.
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, false);
}

UIView::Ptr SASetPasswordVC::createRightViewWithTag(NSInteger tag) {
    auto container = UIView::viewWithFrame(CGRectMake(0, 0, 40, 40));
    auto eye = UIButton::buttonWithType(UIButtonTypeCustom);
    eye->setFrame(CGRectMake(0, 0, 40, 40));
    // showHiddenPwd reads this tag to choose the field, so it must equal the tag of the field the
    // eye sits in.
    eye->setTag(tag);
    eye->setImage(UIImage::imageNamed("field_look_off"), UIControlStateNormal);
    eye->setImage(UIImage::imageNamed("field_look_on"), UIControlStateSelected);
    eye->setAccessibilityIdentifier(tag == 0 ? "newPasswordEye" : "newPasswordAgainEye");
    auto weak = NSWeak(this);
    SAAccountCommon::onTap(eye, std::static_pointer_cast<SASetPasswordVC>(shared_from_this()), &SASetPasswordVC::showHiddenPwd,
                           "showHiddenPwd:");
    container->addSubview(eye);
    return container;
}

void SASetPasswordVC::setupView() {
    auto root = view();
    root->setBackgroundColor(UIColor::whiteColor());
    auto weak = NSWeak(this);
    // shared_from_this needs a page already owned by a shared_ptr, so setupView can't run from a
    // constructor.
    auto self = std::static_pointer_cast<SASetPasswordVC>(shared_from_this());
    // The page owns the fields and the fields keep this handler; a strong capture would close a
    // cycle and keep the page alive.
    const auto edited = [weak](const std::shared_ptr<UIControl>& sender, UIEvent*) {
        if (auto page = weak.lock()) page->textFieldEditChanged(std::static_pointer_cast<UITextField>(sender));
    };

    _nameLab = SAAccountCommon::pageTitleLabel();
    root->addSubview(_nameLab);

    _pwdField = makeField(0, "Login_Input_Pwd");
    _againPwdField = makeField(1, "Login_Input_PWD_Again");
    for (const auto& field : {_pwdField, _againPwdField}) {
        // The empty view indents the text by 40 points, the same width the eye takes on the right.
        field->setLeftView(UIView::viewWithFrame(CGRectMake(0, 0, 40, 40)));
        field->setLeftViewMode(UITextFieldViewModeAlways);
        field->setRightView(createRightViewWithTag(field->tag()));
        field->setRightViewMode(UITextFieldViewModeAlways);
        field->setDelegate(self);
        field->addTarget(nullptr, edited, UIControlEventEditingChanged, "textFieldEditChanged:");
        root->addSubview(field);
    }
    // The title, the second field's visibility and the button's offset are fixed here once, while
    // updateSureButton and sureClick read _type again later. It therefore has to be set before the
    // view loads and stay as it is.
    if (_type == 1) {
        _nameLab->setText(setPasswordText("Login_ReSet_PWD"));
        // The offset counts from the bottom of the first field. The second field fills 16 to 60
        // below that edge, so 80 leaves a gap of 20 under it.
        _sureBtnTopCons = 80;
    } else {
        // The second field is hidden but still created, so layout and the handlers can use it in
        // either mode.
        _againPwdField->setHidden(true);
        _nameLab->setText(setPasswordText("Login_Set_PWD"));
        _sureBtnTopCons = 25;
    }

    _sureBtn = SAAccountCommon::confirmButton(setPasswordText("Login_Sure"), "setPasswordConfirm");
    SAAccountCommon::onTap(_sureBtn, self, &SASetPasswordVC::sureClick, "sureClick:");
    root->addSubview(_sureBtn);

    auto backItem = NSAlloc<UIBarButtonItem>();
    backItem->initWithImage(UIImage::imageNamed("back"), UIBarButtonItemStylePlain, nullptr, [weak](UIBarButtonItem&) {
        if (auto page = weak.lock()) page->back();
    });
    navigationItem()->setLeftBarButtonItem(backItem);
}

void SASetPasswordVC::viewWillLayoutSubviews() {
    // Layout can run before setupView has made the views; the label is the first of them and
    // stands for the rest.
    if (!_nameLab) return;
    const CGRect bounds = view()->bounds();
    const CGFloat width = bounds.size.width - 70;
    const CGFloat top = view()->safeAreaInsets().top + 30;
    _nameLab->setFrame(CGRectMake(35, top, width, 34));
    _pwdField->setFrame(CGRectMake(35, CGRectGetMaxY(_nameLab->frame()) + 30, width, 44));
    _againPwdField->setFrame(CGRectMake(35, CGRectGetMaxY(_pwdField->frame()) + 16, width, 44));
    // With a top inset of 44 the title starts at 74 and the first field covers 138 to 182. The
    // button then starts at 262 for a reset and at 207 for a registration.
    _sureBtn->setFrame(CGRectMake(35, CGRectGetMaxY(_pwdField->frame()) + _sureBtnTopCons, width, 44));
}

bool SASetPasswordVC::shouldChangeCharactersInRange(UITextField&, NSRange, const std::string& replacement) {
    // An empty replacement is a deletion and has to pass, or the user could not erase.
    if (replacement.empty()) return true;
    return !isChinese(replacement);
}

void SASetPasswordVC::updateSureButton() {
    // The hidden second field stays empty in a registration, so it may only count for type 1.
    _sureBtn->setEnabled(_type == 1 ? fits(_pwdField) && fits(_againPwdField) : fits(_pwdField));
}

void SASetPasswordVC::textFieldEditChanged(const UITextField::Ptr& field) {
    if (!field) return;
    // The cut comes before the button update: a paste that makes 23 characters is shortened to 20
    // and then counts as fitting.
    if (NSString::length(field->text()) > kLongest) field->setText(NSString::substringToIndex(field->text(), kLongest));
    // Also after a cut paste: the button always follows what the fields now hold.
    updateSureButton();
}

void SASetPasswordVC::showHiddenPwd(const UIButton::Ptr& eye) {
    if (!eye) return;
    eye->setSelected(!eye->isSelected());
    auto field = eye->tag() == 0 ? _pwdField : _againPwdField;
    // Selected means visible, so the secure flag is the opposite of the state just toggled.
    field->setSecureTextEntry(!eye->isSelected());
}

void SASetPasswordVC::sureClick(const UIButton::Ptr&) {
    view()->endEditing(true);
    const std::string password = _pwdField->text();
    if (_type == 1) {
        // Compared before the strength rule, so two different entries get the mismatch text even
        // if both are weak as well.
        if (password != _againPwdField->text()) {
            SAAccountCommon::showText("Login_The_Two_Passwords_Entered_Inconsistent");
            return;
        }
        if (!SACommonTools::checkStrongPassword(password, 8, 20) ||
            !SACommonTools::checkStrongPassword(_againPwdField->text(), 8, 20)) {
            SAAccountCommon::showText("Login_Password_Rules");
            return;
        }
        findPwdRequest();
        return;
    }
    if (!SACommonTools::checkStrongPassword(password, 8, 20)) {
        SAAccountCommon::showText("Login_Password_Rules");
        return;
    }
    rigisterRequest();
}

void SASetPasswordVC::rigisterRequest() {
    // Without the account and the verification value the service could only refuse: nothing is sent.
    if (_tellStr.empty() || _authCode.empty()) {
        SAAccountCommon::showText("Login_Verify_Account_First");
        return;
    }
    NSDictionary body;
    body["account"] = _tellStr;
    body["password"] = _pwdField->text();
    body["verifyValue"] = _authCode;
    // The key "social" goes out in either case: as an empty list without an openid, otherwise with
    // one entry of type and openID.
    NSArray social;
    auto helper = SALoginHelper::shareHelper();
    if (!helper->openid.empty()) {
        NSDictionary identity;
        identity["type"] = SALoginHelper::socialTypeForKind(helper->type);
        identity["openID"] = helper->openid;
        social.push_back(identity);
    }
    body["social"] = social;
    STProgressHUD::show();
    auto weak = NSWeak(this);
    SALoginModuleRequest::registerAccountWithParame(
        body,
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            STProgressHUD::dismiss();
            const NSInteger code = SAAccountCommon::replyCode(reply);
            if (code == 1000) {
                STProgressHUD::saas_showWithStatus(setPasswordText("Login_Regist_Success"));
                // Signing in needs the account and password held by the page, so it is skipped
                // once the page is gone.
                if (auto page = weak.lock()) page->login();
            } else if (code == 2204) {
                SAAccountCommon::showText("Login_SMS_Error");
            } else if (code == 2219) {
                SAAccountCommon::showText("Login_Password_Rules");
            } else {
                showPasswordAccountCode(code);
            }
        },
        SAAccountCommon::leaveNetworkMessage());
}

void SASetPasswordVC::findPwdRequest() {
    NSDictionary body;
    body["account"] = _tellStr;
    // One value is enough, since sureClick has already found both fields equal.
    body["newPassword"] = _pwdField->text();
    body["verifyValue"] = _authCode;
    STProgressHUD::show();
    auto weak = NSWeak(this);
    SALoginModuleRequest::resetPwdWithParame(
        body,
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            STProgressHUD::dismiss();
            const NSInteger code = SAAccountCommon::replyCode(reply);
            auto page = weak.lock();
            switch (code) {
                case 1000:
                    STProgressHUD::saas_otherShowErrorWithStatus(setPasswordText("Login_PWD_ReSet_Success"));
                    if (!page) return;
                    // From sureClick the type is 1 and the stack returns to its root; the other
                    // branch covers a direct call with a different type.
                    if (page->_type == 1) {
                        if (auto navigation = page->navigationController()) navigation->popToRootViewControllerAnimated(true);
                    } else {
                        page->login();
                    }
                    break;
                case 2201: SAAccountCommon::showText("Login_Account_Not_Exist"); break;
                case 2219: SAAccountCommon::showText("Login_Password_Rules"); break;
                case 2228: SAAccountCommon::showText("Login_Account_Pwd_Equal"); break;
                case 2204: SAAccountCommon::showText("Login_SMS_Error"); break;
                default: showPasswordAccountCode(code); break;
            }
        },
        SAAccountCommon::leaveNetworkMessage());
}

void SASetPasswordVC::login() {
    auto helper = SALoginHelper::shareHelper();
    // The request call receives only the kind of login, so the account and password are placed in
    // the shared helper first.
    helper->tellStr = _tellStr;
    helper->pwd = _pwdField->text();
    helper->loginWithRequestWithType(SALoginHelper::Password);
}

void SASetPasswordVC::back() {
    auto navigation = navigationController();
    if (!navigation) {
        // Without a navigation controller there is no stack to pop, so the page is dismissed.
        dismissViewControllerAnimated(true);
        return;
    }
    const auto& stack = navigation->viewControllers();
    // With four pages on the stack, those at index 2 and 3 are removed together. The size check
    // keeps stack[1] within range.
    if (stack.size() < 2) navigation->popToRootViewControllerAnimated(true);
    else navigation->popToViewController(stack[1], true);
}
