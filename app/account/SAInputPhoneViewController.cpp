/*
 * Shows one number field and a submit button, and passes what was typed on to a pushed
 * SAGetSmsCodeViewController; no request is sent from here. setUI wires two events: each edit runs
 * textFieldEditChanged, which cuts the text and sets whether submit is enabled, and a tap runs
 * submitAction. _isFirstBind decides what the next page gets: a first binding passes the number
 * and a wrapped handler, a change also passes the old number and the codes this page was given.
 * Those values must therefore be set before submit is tapped. The handler hears false from back
 * and true from the code page.
 */
#include "account/SAInputPhoneViewController.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSString.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXMacros/LVSystemCommon.h"
#include "UIKit/UIFont.h"
#include "UIKit/UINavigationController.h"
#include "account/SAAccountCommon.h"
#include "account/SAGetSmsCodeViewController.h"
#include "common/categories/UIColor+Extension.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SACommonTools.h"

namespace {

// Serves both as the cut and as the length at which an invalid number is reported, so the two must
// stay the same.
constexpr NSUInteger kNumberLength = 11;

std::string inputPhoneText(const char* key) { return NSLocalizedString(key, ""); }

}  // namespace

void SAInputPhoneViewController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    setUI();
}

void SAInputPhoneViewController::setUI() {
    auto root = view();
    auto self = std::static_pointer_cast<SAInputPhoneViewController>(shared_from_this());
    // The field belongs to the page and keeps the edit closure, so a strong capture there would
    // tie the two together and neither would be freed.
    auto weak = NSWeak(this);

    _titleLab = SAAccountCommon::headingLabel(inputPhoneText("mine_change_tips4"));
    root->addSubview(_titleLab);
    _contentLab = SAAccountCommon::noteLabel(inputPhoneText("mine_change_tips5"));
    root->addSubview(_contentLab);

    _tagLab = UILabel::labelWithFrame(CGRectMake(0, 0, 40, 30));
    _tagLab->setBackgroundColor(UIColorExtension::colorWithHexString("#F1F2F5"));
    _tagLab->setFont(UIFont::systemFontOfSize(16));
    _tagLab->setText("+86");
    _tagLab->setTextColor(UIColorExtension::colorWithHexString("#999999"));

    _phoneTextField = NSAlloc<SAInsetTextField>();
    _phoneTextField->initWithFrame(CGRectZero);
    _phoneTextField->setAccessibilityIdentifier("bindPhoneNumber");
    _phoneTextField->setBackgroundColor(UIColorExtension::colorWithHexString("#F1F2F5"));
    _phoneTextField->setKeyboardType(UIKeyboardTypeNumberPad);
    _phoneTextField->setTextAlignment(NSTextAlignmentCenter);
    _phoneTextField->setPlaceholder(inputPhoneText("Login_Input_Phone"));
    _phoneTextField->setClearButtonMode(UITextFieldViewModeWhileEditing);
    _phoneTextField->setFont(lvSystemFont(16));
    _phoneTextField->setTextColor(UIColorExtension::colorWithHexString("#999999"));
    // The prefix is a view beside the text, not part of it, so length checks and the number passed
    // on cover just what the user typed.
    _phoneTextField->setLeftView(_tagLab);
    _phoneTextField->setLeftViewMode(UITextFieldViewModeAlways);
    _phoneTextField->layer()->setCornerRadius(lvAdaptedWidth(20));
    // Without clipping, the tag's square background would show past the rounded left corners.
    _phoneTextField->setClipsToBounds(true);
    _phoneTextField->addTarget(
        nullptr,
        [weak](const std::shared_ptr<UIControl>& sender, UIEvent*) {
            if (auto page = weak.lock()) page->textFieldEditChanged(std::static_pointer_cast<UITextField>(sender));
        },
        UIControlEventEditingChanged, "textFieldEditChanged:");
    root->addSubview(_phoneTextField);

    _submitBtn = SAAccountCommon::gradientButton(inputPhoneText("Login_Get_SMS"), "bindPhoneSubmit");
    _submitBtn->layer()->setCornerRadius(lvAdaptedWidth(22));
    SAAccountCommon::onTap(_submitBtn, self, &SAInputPhoneViewController::submitAction, "submitAction");
    root->addSubview(_submitBtn);
}

void SAInputPhoneViewController::viewWillLayoutSubviews() {
    // Layout can run before setUI has made the views. The title stands for all of them, since
    // setUI makes them in one go.
    if (!_titleLab) return;
    const CGFloat width = view()->bounds().size.width;
    const CGFloat top = view()->safeAreaInsets().top;
    const auto a = [](CGFloat value) { return lvAdaptedWidth(value); };
    _titleLab->setFrame(CGRectMake(a(35), top + a(5), width - 2 * a(35), 34));
    _contentLab->setFrame(CGRectMake(a(60), CGRectGetMaxY(_titleLab->frame()) + a(8), width - 2 * a(60), 40));
    // The width comes from the screen and the rest of the view's width is halved to centre it.
    // Where lvAdaptedWidth leaves a value as it is, a 375-point screen gives a field of 305 with
    // 35 on each side.
    _phoneTextField->setFrame(
        CGRectMake((width - a(lvScreenWidth() - 70)) / 2, CGRectGetMaxY(_contentLab->frame()) + a(30), a(lvScreenWidth() - 70), a(40)));
    _submitBtn->setFrame(CGRectMake((width - a(lvScreenWidth() - 70)) / 2, CGRectGetMaxY(_phoneTextField->frame()) + a(40),
                                    a(lvScreenWidth() - 70), a(44)));
}

void SAInputPhoneViewController::back() {
    SABaseViewController::back();
    // Runs after the base class has handled the way back; false tells the owner that leaving here
    // bound nothing.
    if (_handler) _handler(false);
}

void SAInputPhoneViewController::textFieldEditChanged(const UITextField::Ptr& field) {
    if (!field) return;
    const auto mode = field->textInputMode();
    // Marked text is pinyin still being turned into characters; replacing the text at that point
    // would break the composition, so the cut waits for a later edit.
    const bool composing = mode && mode->primaryLanguage() == "zh-Hans" && field->markedTextRange().has_value();
    if (!composing && NSString::length(field->text()) > kNumberLength)
        field->setText(NSString::substringToIndex(field->text(), kNumberLength));
    // Reads the field again, after the cut: 13 pasted characters are judged by the first 11.
    const bool valid = SACommonTools::isValidMobilePhone(field->text());
    _submitBtn->setEnabled(valid);
    // A shorter number just keeps submit off, without a message, since the user is still typing.
    // The message comes at exactly 11 characters that fail the check.
    if (!valid && NSString::length(field->text()) == kNumberLength) STProgressHUD::saas_showWithStatus(inputPhoneText("tvm_invalid_iphone"));
}

void SAInputPhoneViewController::submitAction(const UIButton::Ptr&) {
    auto page = NSNew<SAGetSmsCodeViewController>();
    if (_isFirstBind) {
        page->setCodeTyoe(3);
        page->setUpMobilePhone(_phoneTextField->text());
        if (_handler) {
            // Only a binding is passed on: going back from the code page leaves this page where it was.
            page->setHandler([handler = _handler](bool bound) {
                if (bound) handler(true);
            });
        }
    } else {
        // A change carries the old number and the proof from the earlier step along with the new
        // number. The handler is not passed on in this case.
        page->setCodeTyoe(1);
        page->setUpMobilePhone(_phoneTextField->text());
        page->setMobilePhone(_oldMobilePhone);
        page->setRecSmsCode(_smsCode);
        page->setAuthCode(_authCode);
    }
    if (auto navigation = navigationController()) navigation->pushViewController(page, true);
}
