/*
 * Has a six-digit code sent to a phone number, checks the typed code with the server and then
 * takes the step that _codeTyoe selects: on to the page for the new number (0), a change of the
 * number (1) or a binding (3). Opening the page requests the first code at once, and an accepted
 * request starts the resend countdown. A finished entry unlocks the submit button; submitAction
 * has the code checked and gets back a verifyValue, which completeCheckCodeWithAuthCode hands to
 * the chosen step.
 */
#include "account/SAGetSmsCodeViewController.h"

#include "CRBoxInputView/CRBoxInputView.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSString.h"
#include "MJExtension/MJExtension.h"
#include "PLXFoundation/NSString+LVString.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXMacros/LVSystemCommon.h"
#include "UIKit/UIFont.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIView.h"
#include "account/SAAccountCommon.h"
#include "account/SAAccountSafeViewController.h"
#include "account/SAInputPhoneViewController.h"
#include "account/SAUserInfoModel.h"
#include "common/categories/UIColor+Extension.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SACommonTools.h"
#include "network/SABaseModel.h"
#include "network/SANotificationNames.h"
#include "network/SAUserInfo.h"
#include "network/requests/SALoginModuleRequest.h"
#include "network/requests/SAMineModuleRequest.h"

namespace {

constexpr NSInteger kSmsCountdown = 60;

std::string smsCodeText(const char* key) { return NSLocalizedString(key, ""); }

void showSmsAccountCode(NSInteger code) {
    STProgressHUD::saas_otherShowErrorWithStatus(SACommonTools::accountMessageForCode(code));
}

// The failure blocks: the client has shown its network text; the spinner goes.
SARequestFail smsCodeDismissOnly() {
    return [](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) { STProgressHUD::dismiss(); };
}

}  // namespace

// The run loop holds a scheduled timer too, so dropping the page's reference would not stop it;
// without this it would fire on with nothing to update.
SAGetSmsCodeViewController::~SAGetSmsCodeViewController() {
    if (_timer) _timer->invalidate();
}

// Type 0 proves the current number and other types the new one. Sending, checking and the label
// text go through here, so a code is checked against the number it was sent to.
std::string SAGetSmsCodeViewController::receiver() const { return _codeTyoe == 0 ? _mobilePhone : _upMobilePhone; }

// The same code can need a different text per request: 2223 gives "授权码错误" for a binding and
// "mine_change_tips1" for a change. An empty result sends the caller to the general account
// message.
std::string SAGetSmsCodeViewController::refusalKey(bool bind, NSInteger code) {
    if (bind) {
        switch (code) {
            case 2225: return "非法账号";
            case 2201: return "用户不存在";
            case 2232: return "该用户已绑定手机号";
            case 2233: return "手机号已被绑定";
            case 2230: return "黑名单用户";
            case 2204: return "account_code_2204";
            case 2223: return "授权码错误";
            case 1001: return "参数格式异常";
            default: return {};
        }
    }
    switch (code) {
        case 2223: return "mine_change_tips1";
        case 2204: return "验证码错误";
        case 2209: return "mine_change_tips6";
        case 2210: return "mine_change_tips7";
        default: return {};
    }
}

void SAGetSmsCodeViewController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    setUI();
    _contentLab->setText(NSString::stringWithFormat(smsCodeText("Login_Has_Send_To"),
                                                    SACommonTools::lv_getSecrectStringWithPhoneNumber(receiver())));
    // The code is requested last because the reply's countdown writes to the resend button that
    // setUI makes.
    getCodeAction();
}

void SAGetSmsCodeViewController::setUI() {
    auto root = view();
    auto self = std::static_pointer_cast<SAGetSmsCodeViewController>(shared_from_this());
    auto weak = NSWeak(this);

    _titleLab = SAAccountCommon::headingLabel(smsCodeText("Login_Input_SMS"));
    root->addSubview(_titleLab);
    _contentLab = SAAccountCommon::noteLabel("");
    root->addSubview(_contentLab);

    _codeView = UIView::viewWithFrame(CGRectZero);
    root->addSubview(_codeView);
    _codeInput = SAAccountCommon::codeBoxInput();
    // The page owns the input and the input keeps this block, so the capture is weak to avoid a
    // cycle.
    _codeInput->setTextDidChangeblock([weak](const std::string& typed, bool isFinished) {
        auto page = weak.lock();
        if (!page) return;
        // Only six digits on screen can be submitted: a shorter entry never sends an older code.
        if (isFinished) page->completeInput(typed);
        else page->_submitBtn->setEnabled(false);
    });
    _codeView->addSubview(_codeInput);
    // CRBoxInputView builds its boxes in this call, so it follows the configuration; true opens
    // the keyboard at once.
    _codeInput->loadAndPrepareViewWithBeginEdit(true);

    _regetBtn = SAAccountCommon::resendButton();
    _regetBtn->addTarget(
        nullptr,
        [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
            if (auto page = weak.lock()) page->getCodeAction();
        },
        UIControlEventTouchUpInside, "getCodeAction");
    root->addSubview(_regetBtn);

    _submitBtn = SAAccountCommon::gradientButton(smsCodeText("mine_finsh_btn"), "codeSubmit");
    _submitBtn->addTarget(
        nullptr,
        [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
            if (auto page = weak.lock()) page->submitAction();
        },
        UIControlEventTouchUpInside, "submitAction");
    root->addSubview(_submitBtn);
}

void SAGetSmsCodeViewController::viewWillLayoutSubviews() {
    if (!_titleLab) return;
    const CGFloat width = view()->bounds().size.width;
    const CGFloat top = view()->safeAreaInsets().top;
    const auto a = [](CGFloat value) { return lvAdaptedWidth(value); };
    const CGFloat screen = lvScreenWidth();
    _titleLab->setFrame(CGRectMake(a(35), top + a(5), width - 2 * a(35), 34));
    _contentLab->setFrame(CGRectMake(a(60), CGRectGetMaxY(_titleLab->frame()) + a(8), width - 2 * a(60), 36));
    // Half the leftover width centres the boxes: a view and screen of 375 give a width of 351 and
    // x = 12.
    _codeView->setFrame(CGRectMake((width - (screen - 24)) / 2, CGRectGetMaxY(_contentLab->frame()) + a(40), screen - 24, 66));
    _codeInput->setFrame(CGRectMake(0, 0, screen - 24, 66));
    _regetBtn->setFrame(CGRectMake(_codeView->frame().origin.x + a(4), CGRectGetMaxY(_codeView->frame()) + a(4), width / 2, 30));
    _submitBtn->setFrame(
        CGRectMake((width - a(screen - 70)) / 2, CGRectGetMaxY(_codeView->frame()) + a(70), a(screen - 70), a(44)));
    _submitBtn->layer()->setCornerRadius(a(22));
}

void SAGetSmsCodeViewController::back() {
    SABaseViewController::back();
    if (_handler) _handler(false);
}

// Serves both the opening of the page and the resend tap. submitAction repeats the same receiver,
// sendBy and type when it has the code checked.
void SAGetSmsCodeViewController::getCodeAction() {
    NSDictionary body;
    body["receiver"] = receiver();
    body["sendBy"] = SAAccountCommon::sendBy(receiver());
    body["type"] = "CHANGE";
    getSmsCodeWithParam(body);
}

void SAGetSmsCodeViewController::getSmsCodeWithParam(const NSDictionary& param) {
    auto weak = NSWeak(this);
    // Copied now so that the failure block needs no page: it may run after the page has gone.
    const NSUInteger type = _codeTyoe;
    SALoginModuleRequest::smsSendCodeWithParame(
        param,
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            const NSInteger code = SAAccountCommon::replyCode(reply);
            // The countdown starts on an accepted send alone, so a refused one leaves the resend
            // button ready for another try.
            if (code == 1000) {
                if (auto page = weak.lock()) page->setCountdown();
                return;
            }
            STProgressHUD::saas_otherShowErrorWithStatus(SAAccountCommon::accountCodeText(code, "code_send_fail"));
        },
        [type](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {
            if (type == 0 || type == 1) SAAccountCommon::showText("code_send_fail");
        });
}

void SAGetSmsCodeViewController::setCountdown() {
    // An earlier timer has to go first, or two would count down the same _remaining and the
    // seconds would run double.
    stopCountdown();
    _remaining = kSmsCountdown;
    auto weak = NSWeak(this);
    _timer = NSTimer::timerWithTimeInterval(1.0, true, [weak](NSTimer&) {
        if (auto page = weak.lock()) page->tick();
    });
    // Common modes keep the count going while the user scrolls or drags.
    NSRunLoop::currentRunLoop()->addTimer(_timer, NSRunLoopCommonModes);
    // Firing now shows 60 without a second's delay. The tick 59 seconds later shows 1, and the one
    // at 60 seconds finds 0 and gives the button back.
    _timer->fire();
}

void SAGetSmsCodeViewController::stopCountdown() {
    if (_timer) _timer->invalidate();
    _timer.reset();
}

void SAGetSmsCodeViewController::tick() {
    if (_remaining > 0) {
        const NSInteger shown = _remaining--;
        _timeAttributeStr = SAAccountCommon::countdownTitle(shown);
        _regetBtn->setAttributedTitle(_timeAttributeStr, UIControlStateNormal);
        // The button is disabled while counting, so the title must be set for that state as well
        // as the normal one.
        _regetBtn->setAttributedTitle(_timeAttributeStr, UIControlStateDisabled);
        _regetBtn->setEnabled(false);
        return;
    }
    stopCountdown();
    _timeAttributeStr = SAAccountCommon::getCodeTitle();
    _regetBtn->setAttributedTitle(_timeAttributeStr, UIControlStateNormal);
    _regetBtn->setAttributedTitle(_timeAttributeStr, UIControlStateDisabled);
    _regetBtn->setEnabled(true);
}

void SAGetSmsCodeViewController::completeInput(const std::string& typed) {
    _smsCode = typed;
    _submitBtn->setEnabled(true);
}

void SAGetSmsCodeViewController::submitAction() {
    // Deleting a digit disables the button but leaves the old six digits in _smsCode, so the
    // length test alone would let them through.
    if (NSString::length(_smsCode) != 6 || !_submitBtn->isEnabled()) return;
    NSDictionary body;
    body["receiver"] = receiver();
    body["verifyValue"] = _smsCode;
    body["type"] = "CHANGE";
    body["sendBy"] = SAAccountCommon::sendBy(receiver());
    STProgressHUD::show();
    auto self = std::static_pointer_cast<SAGetSmsCodeViewController>(shared_from_this());
    SALoginModuleRequest::checkCodeisRightWithParame(
        body,
        [self](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            STProgressHUD::dismiss();
            auto model = mj_objectWithKeyValues<SABaseModel>(reply);
            // A reply that can't be read as a model is reported as code -1.
            if (!model || model->code() != 1000) {
                showSmsAccountCode(model ? model->code() : -1);
                return;
            }
            const PlistValue& data = model->data();
            // A missing or non-string verifyValue becomes an empty string, which the next method
            // reports as a system error instead of going on.
            const PlistValue value = data.isDictionary() ? data["verifyValue"] : PlistValue();
            self->completeCheckCodeWithAuthCode(value.isString() ? value.stringValue() : std::string());
        },
        smsCodeDismissOnly());
}

void SAGetSmsCodeViewController::completeCheckCodeWithAuthCode(const std::string& verifyValue) {
    if (_codeTyoe == 0) {
        if (LVString::lv_checkEmptyWithString(verifyValue)) {
            STProgressHUD::saas_showWithStatus(smsCodeText("mine_system_error"));
            return;
        }
        auto page = NSNew<SAInputPhoneViewController>();
        page->setIsFirstBind(false);
        page->setSmsCode(_smsCode);
        // This is the proof that the old number was verified; in this class commitChange sends
        // _authCode as oldVerifyValue.
        page->setAuthCode(verifyValue);
        page->setOldMobilePhone(_mobilePhone);
        if (auto navigation = navigationController()) navigation->pushViewController(page, true);
        return;
    }
    // The binding and the change need the confirmation of this check; a reply without one is malformed.
    if (LVString::lv_checkEmptyWithString(verifyValue)) {
        STProgressHUD::saas_showWithStatus(smsCodeText("mine_system_error"));
        return;
    }
    // Type values other than 0, 1 and 3 end here without a request.
    if (_codeTyoe == 3) commitBinding(verifyValue);
    else if (_codeTyoe == 1) commitChange(verifyValue);
}

// Sends the proof with the new number, then updates the local state and picks the way back: the
// security page if it is on the stack, else the root when a handler is set, else one page back.
void SAGetSmsCodeViewController::commitBinding(const std::string& verifyValue) {
    NSDictionary body;
    body["account"] = _upMobilePhone;
    body["verifyValue"] = verifyValue;
    STProgressHUD::show();
    auto self = std::static_pointer_cast<SAGetSmsCodeViewController>(shared_from_this());
    SAMineModuleRequest::bindPhoneWithParame(
        body,
        [self](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            STProgressHUD::dismiss();
            const NSInteger code = SAAccountCommon::replyCode(reply);
            if (code != 1000) {
                const std::string key = refusalKey(true, code);
                if (key.empty()) showSmsAccountCode(code);
                else SAAccountCommon::showText(key);
                return;
            }
            STProgressHUD::saas_showWithStatus(smsCodeText("mine_change_success"));
            NSNotificationCenter::defaultCenter()->postNotificationName(SANoticeUpdateUSerInfo);
            // The cached model, when there is one, takes the new number at once, without waiting
            // for a fresh load.
            if (auto& model = SAUserInfo::userInfo()->userInfoModel()) model->phone = self->_upMobilePhone;
            auto navigation = self->navigationController();
            if (!navigation) return;
            for (const auto& page : navigation->viewControllers()) {
                if (auto security = std::dynamic_pointer_cast<SAAccountSafeViewController>(page)) {
                    security->getLoginBindStatus();
                    navigation->popToViewController(security, true);
                    return;
                }
            }
            if (self->_handler) {
                // The handler hears true here; back() reports false for a page left without
                // finishing.
                self->_handler(true);
                navigation->popToRootViewControllerAnimated(false);
                return;
            }
            navigation->popViewControllerAnimated(false);
        },
        smsCodeDismissOnly());
}

// A change needs two proofs: _authCode for the old number and verifyValue for the one just
// checked. Here "type" carries the sendBy value of the new number, not "CHANGE" as in the two
// requests before.
void SAGetSmsCodeViewController::commitChange(const std::string& verifyValue) {
    NSDictionary body;
    body["type"] = SAAccountCommon::sendBy(_upMobilePhone);
    body["newAccount"] = _upMobilePhone;
    body["verificationCode"] = _smsCode;
    body["oldVerifyValue"] = _authCode;
    body["newVerifyValue"] = verifyValue;
    STProgressHUD::show();
    auto self = std::static_pointer_cast<SAGetSmsCodeViewController>(shared_from_this());
    SAMineModuleRequest::changePhoneWithParame(
        body,
        [self](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            STProgressHUD::dismiss();
            const NSInteger code = SAAccountCommon::replyCode(reply);
            if (code != 1000) {
                const std::string key = refusalKey(false, code);
                if (key.empty()) showSmsAccountCode(code);
                else SAAccountCommon::showText(key);
                return;
            }
            STProgressHUD::saas_showWithStatus(smsCodeText("mine_change_success"));
            SAUserInfo::updateUserAvatarWithName(self->_mobilePhone);
            // The countdown may still be ticking, as a code can be typed well within its 60
            // seconds.
            self->stopCountdown();
            SAAccountCommon::endSession();
        },
        smsCodeDismissOnly());
}
