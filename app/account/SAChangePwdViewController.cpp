/*
 * Builds two password forms from one base class and carries a typed password from the fields to
 * the server's answer. Loading the page makes the views through setUI, which asks the subclass for
 * its title, placeholder and whether there is a second field; the layout pass then places them.
 * Edits switch the submit button, and submitAction checks the password rule before it shows the
 * spinner and sends the request. The reply comes back to handleReply, where code 1000 ends the
 * session and other codes turn into a message.
 */
#include "account/SAChangePwdViewController.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSString.h"
#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UINavigationItem.h"
#include "account/SAAccountCommon.h"
#include "common/categories/UIColor+Extension.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SACommonTools.h"
#include "network/SARequestManager.h"
#include "network/requests/SAMineModuleRequest.h"

namespace {

std::string passwordPageText(const std::string& key) { return NSLocalizedString(key, ""); }

// Status 0 and status -1 both count as no network, so a change is refused until the manager
// reports some other value.
bool networkKnownAndUp() {
    const NSInteger status = SARequestManager::sharedManager()->status();
    return status != 0 && status != -1;
}

// Failure block for both requests: the typed passwords stay in the fields, so the user can submit
// again.
SARequestFail passwordPageDismissOnly() {
    return [](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) { STProgressHUD::dismiss(); };
}

}  // namespace

bool SAPasswordPageBase::passesRule(const std::string& password) { return SACommonTools::checkStrongPassword(password, 8, 24); }

void SAPasswordPageBase::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    setUI();
}

// Views start with zero frames and get their place in viewWillLayoutSubviews. shared_from_this
// needs the page to be owned by a shared_ptr already, so this can't run from a constructor, where
// the subclass's keys would not be available either.
void SAPasswordPageBase::setUI() {
    auto root = view();
    auto self = std::static_pointer_cast<SAPasswordPageBase>(shared_from_this());
    auto weak = std::weak_ptr<SAPasswordPageBase>(self);

    _titleLab = SAAccountCommon::headingLabel(passwordPageText(titleKey()));
    root->addSubview(_titleLab);
    _contentLab = SAAccountCommon::noteLabel(passwordPageText("mine_change_pwd_ruly"));
    root->addSubview(_contentLab);

    // The eye button goes out through the reference so that showHiddenPwd can later tell by
    // pointer which field it belongs to.
    const auto makeField = [&](const std::string& placeholder, const char* identifier, UIButton::Ptr& eye, NSInteger tag) {
        auto field = NSAlloc<UITextField>();
        field->initWithFrame(CGRectZero);
        field->setAccessibilityIdentifier(identifier);
        field->setBackgroundColor(UIColorExtension::colorWithHexString("#F1F2F5"));
        field->setTextAlignment(NSTextAlignmentCenter);
        field->setKeyboardType(UIKeyboardTypeASCIICapable);
        field->setSecureTextEntry(true);
        field->setFont(UIFont::systemFontOfSize(16));
        field->setTextColor(UIColor::blackColor());
        field->setPlaceholder(passwordPageText(placeholder));
        field->setDelegate(self);
        // The empty 40-point view balances the 40-point eye on the right, which keeps the centred
        // text in the middle of the field.
        field->setLeftView(UIView::viewWithFrame(CGRectMake(0, 0, 40, 40)));
        field->setLeftViewMode(UITextFieldViewModeAlways);
        auto holder = UIView::viewWithFrame(CGRectMake(0, 0, 40, 40));
        eye = UIButton::buttonWithType(UIButtonTypeCustom);
        eye->setFrame(CGRectMake(0, 0, 40, 40));
        eye->setTag(tag);
        eye->setAccessibilityIdentifier(std::string(identifier) + "Eye");
        eye->setImage(UIImage::imageNamed("field_look_off"), UIControlStateNormal);
        eye->setImage(UIImage::imageNamed("field_look_on"), UIControlStateSelected);
        SAAccountCommon::onTap(eye, self, &SAPasswordPageBase::showHiddenPwd, "showHiddenPwd:");
        holder->addSubview(eye);
        field->setRightView(holder);
        field->setRightViewMode(UITextFieldViewModeAlways);
        field->layer()->setCornerRadius(lvAdaptedWidth(20));
        field->setClipsToBounds(true);
        // The page owns the field and the field keeps this closure, so a strong capture would hold
        // the page alive for good.
        field->addTarget(
            nullptr,
            [weak](const std::shared_ptr<UIControl>& sender, UIEvent*) {
                if (auto page = weak.lock()) page->textFieldEditChanged(std::static_pointer_cast<UITextField>(sender));
            },
            UIControlEventEditingChanged, "textFieldEditChanged:");
        root->addSubview(field);
        return field;
    };
    // On the first-password page this field holds the new password, despite its name.
    _oldPwdTextField = makeField(firstPlaceholderKey(), "passwordField", _showBtn1, 1);
    // Without a second field _upPwdTextField stays null, and layout, edit and eye handling test
    // for that.
    if (hasSecondField()) _upPwdTextField = makeField("mine_pwd_input_pla", "newPasswordField", _showBtn2, 2);

    _submitBtn = SAAccountCommon::gradientButton(passwordPageText("complete"), "passwordSubmit");
    SAAccountCommon::onTap(_submitBtn, self, &SAPasswordPageBase::submitAction, "submitAction");
    root->addSubview(_submitBtn);
}

void SAPasswordPageBase::viewWillLayoutSubviews() {
    if (!_titleLab) return;
    const CGFloat width = view()->bounds().size.width;
    const CGFloat top = view()->safeAreaInsets().top;
    const auto a = [](CGFloat value) { return lvAdaptedWidth(value); };
    // Half of the leftover width centres the fields: a view 375 wide with a field of 305 gives x =
    // 35.
    const CGFloat fieldWidth = a(lvScreenWidth() - 70), x = (width - fieldWidth) / 2;
    _titleLab->setFrame(CGRectMake(a(35), top + a(5), width - 2 * a(35), 34));
    _contentLab->setFrame(CGRectMake(a(60), CGRectGetMaxY(_titleLab->frame()) + a(8), width - 2 * a(60), 54));
    _oldPwdTextField->setFrame(CGRectMake(x, CGRectGetMaxY(_contentLab->frame()) + a(30), fieldWidth, a(40)));
    UITextField::Ptr last = _oldPwdTextField;
    if (_upPwdTextField) {
        _upPwdTextField->setFrame(CGRectMake(x, CGRectGetMaxY(_oldPwdTextField->frame()) + a(20), fieldWidth, a(40)));
        last = _upPwdTextField;
    }
    _submitBtn->setFrame(CGRectMake(x, CGRectGetMaxY(last->frame()) + a(40), fieldWidth, a(44)));
}

// Lengths are counted before the edit is applied: 18 characters with 3 selected and a paste of 6
// would give 21 and is refused, while a paste of 5 gives exactly 20 and passes. The min keeps the
// unsigned subtraction from wrapping when the range is longer than the text.
bool SAPasswordPageBase::shouldChangeCharactersInRange(UITextField& field, NSRange range, const std::string& replacement) {
    // A deletion arrives as an empty replacement and must pass even when the field is full.
    if (replacement.empty()) return true;
    const NSUInteger current = NSString::length(field.text());
    if (current >= kFieldLimit) return false;
    // A paste that would not fit is refused whole: a cut or trimmed password is not the one the user meant.
    if (current - std::min(current, range.length) + NSString::length(replacement) > kFieldLimit) {
        SAAccountCommon::showText("mine_change_pwd_tips2");
        return false;
    }
    return true;
}

// Looks at the fields rather than the sender, so the order of filling them doesn't matter. The
// rule itself waits for submitAction.
void SAPasswordPageBase::textFieldEditChanged(const UITextField::Ptr&) {
    bool ready = !_oldPwdTextField->text().empty();
    if (_upPwdTextField) ready = ready && !_upPwdTextField->text().empty();
    _submitBtn->setEnabled(ready);
}

void SAPasswordPageBase::showHiddenPwd(const UIButton::Ptr& eye) {
    if (!eye) return;
    eye->setSelected(!eye->isSelected());
    auto field = eye == _showBtn1 ? _oldPwdTextField : _upPwdTextField;
    if (field) field->setSecureTextEntry(!eye->isSelected());
}

// The flag decides whether the change table is asked first: code 2212 shows its own text on the
// change page, but the general account message on the first-password page.
void SAPasswordPageBase::handleReply(const PlistValue& reply, bool change) {
    STProgressHUD::dismiss();
    const NSInteger code = SAAccountCommon::replyCode(reply);
    if (code == 1000) {
        SAAccountCommon::endSession();
        return;
    }
    const std::string key = change ? SAChangePwdViewController::refusalKey(code) : std::string();
    if (!key.empty()) SAAccountCommon::showText(key);
    else STProgressHUD::saas_otherShowErrorWithStatus(SACommonTools::accountMessageForCode(code));
}

// ---- Change ----

std::string SAChangePwdViewController::refusalKey(NSInteger code) {
    switch (code) {
        case 2212: return "mine_change_pwd_tips3";
        case 2219: return "mine_change_pwd_tips5";
        case 2228: return "mine_change_pwd_tips6";
        case 2005: return "mine_change_pwd_tips7";
        case 2226: return "mine_change_pwd_tips8";
        case 2217: return "mine_change_pwd_tips1";
        case 2009: return "mine_change_pwd_tips9";
        default: return {};
    }
}

void SAChangePwdViewController::viewDidLoad() {
    SAPasswordPageBase::viewDidLoad();
    // The warning doesn't block the page; submitAction asks again, so a connection that returns
    // meanwhile is enough.
    if (!networkKnownAndUp()) SAAccountCommon::showText("network_error");
}

void SAChangePwdViewController::back() {
    SABaseViewController::back();
    if (_handler) _handler(false);
}

void SAChangePwdViewController::submitAction(const UIButton::Ptr&) {
    if (!networkKnownAndUp()) {
        SAAccountCommon::showText("network_error");
        return;
    }
    // The rule applies to the new password alone; the current one goes to the server as typed.
    const std::string password = _upPwdTextField->text();
    if (!passesRule(password)) {
        SAAccountCommon::showText("mine_change_pwd_tips2");
        return;
    }
    NSDictionary body;
    body["password"] = _oldPwdTextField->text();
    body["newPassword"] = password;
    STProgressHUD::show();
    // The strong capture keeps the page alive until the reply, which handleReply needs.
    auto self = std::static_pointer_cast<SAChangePwdViewController>(shared_from_this());
    SAMineModuleRequest::changePasswordWithParame(
        body, [self](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) { self->handleReply(reply, true); },
        passwordPageDismissOnly());
}

// ---- First password ----

void SASettingPwdViewController::submitAction(const UIButton::Ptr&) {
    const std::string password = _oldPwdTextField->text();
    if (!passesRule(password)) {
        SAAccountCommon::showText("mine_change_pwd_tips2");
        return;
    }
    NSDictionary body;
    body["password"] = password;
    STProgressHUD::show();
    auto self = std::static_pointer_cast<SASettingPwdViewController>(shared_from_this());
    SAMineModuleRequest::settingPasswordWithParame(
        body, [self](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) { self->handleReply(reply, false); },
        passwordPageDismissOnly());
}
