/*
 * Runs the code-entry page: it builds the views, counts down to the next resend, asks for new
 * codes and passes the typed code on. The countdown lives in three members that move together:
 * _index is the number to show, _timer ticks it down, and _countdownEnd holds the finishing time
 * so that a page that was left can catch up. Typing fills _code and switches the confirm button.
 * Confirming then either has a reset code checked and opens the set-password page, or gives
 * receiver and code to the shared login helper. The receiver and the type must be set before the
 * view loads, because viewDidLoad reads both.
 */
#include "account/SAMessageCodeVC.h"

#include <cmath>

#include "CRBoxInputView/CRBoxInputView.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSClock.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSString.h"
#include "MJExtension/MJExtension.h"
#include "PLXMacros/LVCGCommon.h"
#include "UIKit/NSAttributedString.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UINavigationController.h"
#include "account/SAAccountCommon.h"
#include "account/SALoginHelper.h"
#include "account/SASetPasswordVC.h"
#include "common/categories/UIColor+Extension.h"
#include "common/hud/STProgressHUD.h"
#include "network/SABaseModel.h"
#include "network/requests/SALoginModuleRequest.h"

namespace {

// startTimer ticks once immediately, so a start value of 60 shows 59 first and runs out 59 seconds
// later.
constexpr NSInteger kMessageCodeCountdown = 60;

std::string messageCodeText(const char* key) { return NSLocalizedString(key, ""); }

}  // namespace

std::string SAMessageCodeVC::purposeName(NSInteger type) {
    static const char* names[] = {"LOGIN", "RESET", "CANCEL", "CHANGE", "TRANSFER"};
    // The bound 5 is the length of the table above and has to change with it. Negative values take
    // the fallback too, so the index stays in range.
    return type >= 0 && type < 5 ? names[type] : "SOCIAL";
}

std::string SAMessageCodeVC::maskedReceiver(const std::string& receiver) {
    // The local part ends at the first @ and the domain starts after the last, so a@b@c is shown
    // as a****@c.
    const size_t at = receiver.find('@');
    if (at != std::string::npos) {
        const std::string local = receiver.substr(0, at);
        const std::string domain = receiver.substr(receiver.rfind('@') + 1);
        const NSUInteger length = NSString::length(local);
        if (length == 0) return "****@" + domain;
        if (length < 4) return NSString::substringToIndex(local, 1) + "****@" + domain;
        return NSString::substringToIndex(local, 3) + "****@" + domain;
    }
    // Eleven characters keep the first three and the last four: 12345678901 becomes 123****8901.
    // Any other length without an @ is returned unchanged.
    if (NSString::length(receiver) == 11)
        return NSString::substringToIndex(receiver, 3) + "****" + NSString::substringFromIndex(receiver, 7);
    return receiver;
}

// An @ anywhere in the receiver selects mail. The title and both request bodies use this same
// test, so they agree on the channel.
std::string SAMessageCodeVC::sendBy() const { return _tellStr.find('@') != std::string::npos ? "MAIL" : "PHONE"; }

void SAMessageCodeVC::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    auto root = view();
    root->setBackgroundColor(UIColor::whiteColor());
    auto weak = NSWeak(this);

    _nameLab = SAAccountCommon::pageTitleLabel();
    _nameLab->setText(messageCodeText(sendBy() == "MAIL" ? "Login_Input_em_SMS" : "Login_Input_SMS"));
    root->addSubview(_nameLab);

    _tellLab = UILabel::labelWithFrame(CGRectZero);
    _tellLab->setFont(UIFont::systemFontOfSize(14));
    _tellLab->setTextColor(UIColorExtension::colorWithHexString("#999999"));
    _tellLab->setNumberOfLines(0);
    _tellLab->setText(NSString::stringWithFormat(messageCodeText("Login_Has_Send_To"), maskedReceiver(_tellStr)));
    root->addSubview(_tellLab);

    _codeView = UIView::viewWithFrame(CGRectZero);
    root->addSubview(_codeView);

    _tipsBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    _tipsBtn->setAccessibilityIdentifier("resendCode");
    _tipsBtn->titleLabel()->setFont(UIFont::systemFontOfSize(14));
    _tipsBtn->setTitle(messageCodeText("Login_Get_SMS"), UIControlStateNormal);
    _tipsBtn->setTitleColor(UIColorExtension::colorWithHexString("#46B2FF"), UIControlStateNormal);
    _tipsBtn->setContentHorizontalAlignment(UIControlContentHorizontalAlignmentRight);
    // shared_from_this needs the page to be owned by a shared pointer already, so the page cannot
    // live on the stack.
    auto self = std::static_pointer_cast<SAMessageCodeVC>(shared_from_this());
    SAAccountCommon::onTap(_tipsBtn, self, &SAMessageCodeVC::btnClick, "btnClick:");
    root->addSubview(_tipsBtn);

    _sureBtn = SAAccountCommon::confirmButton(messageCodeText("mine_finsh_btn"), "codeConfirm");
    SAAccountCommon::onTap(_sureBtn, self, &SAMessageCodeVC::finishAction, "finishAction:");
    root->addSubview(_sureBtn);

    const CGFloat screenWidth = lvScreenWidth();
    // Splits what is left of the screen width among six boxes: a width of 390 gives (390 - 90) / 6
    // = 50 each.
    _codeInput = SAAccountCommon::codeBoxInput((screenWidth - 40 - 50) / 6);
    // The page owns the input view and the input view keeps this block, so a strong capture would
    // hold both alive for good.
    _codeInput->setTextDidChangeblock([weak](const std::string& typed, bool isFinished) {
        auto page = weak.lock();
        if (!page) return;
        // _code changes only when an entry is complete. Deleting a digit leaves the old value
        // there, but it also disables the confirm button, so a tap cannot submit it.
        if (isFinished) {
            page->view()->endEditing(true);
            page->_code = typed;
        }
        page->_sureBtn->setEnabled(NSString::length(typed) == 6);
    });
    _codeView->addSubview(_codeInput);
    _codeInput->loadAndPrepareViewWithBeginEdit(true);

    _index = kMessageCodeCountdown;
    // Fixed here for the life of the page; a later setType does not update it.
    _isNeedsSet = _type == 1;
    // The first code is on its way already.
    startTimer();
}

void SAMessageCodeVC::viewWillLayoutSubviews() {
    // A layout pass may arrive before viewDidLoad has created the views.
    if (!_nameLab) return;
    const CGRect bounds = view()->bounds();
    const CGFloat top = view()->safeAreaInsets().top + 30;
    const CGFloat width = bounds.size.width - 70;
    // Each frame starts from the bottom edge of the one above, so the order matters. With a top
    // inset of 47 the title sits at 77, the receiver at 121, the boxes at 181, resend at 253 and
    // confirm at 323.
    _nameLab->setFrame(CGRectMake(35, top, width, 34));
    _tellLab->setFrame(CGRectMake(35, CGRectGetMaxY(_nameLab->frame()) + 10, width, 40));
    _codeView->setFrame(CGRectMake(0, CGRectGetMaxY(_tellLab->frame()) + 20, bounds.size.width, 60));
    _codeInput->setFrame(CGRectMake(10, 0, lvScreenWidth() - 20, _codeView->frame().size.height));
    _tipsBtn->setFrame(CGRectMake(35, CGRectGetMaxY(_codeView->frame()) + 12, width, 30));
    _sureBtn->setFrame(CGRectMake(35, CGRectGetMaxY(_tipsBtn->frame()) + 40, bounds.size.width - 70, 44));
}

void SAMessageCodeVC::viewWillAppear(bool animated) {
    SABaseViewController::viewWillAppear(animated);
    // The bar belongs to the navigation controller and is shared by its pages, so it is shown
    // again on each appearance.
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, false);
    // Back from a page pushed on top mid-countdown: pick the countdown up where the clock stands.
    if (!_timer && _countdownEnd) {
        const NSTimeInterval left = *_countdownEnd - NSClock::uptime();
        if (left <= 0) {
            // Time ran out while the page was away. One step from 1 to 0 goes through the normal
            // end of the countdown, which enables resend.
            _index = 1;
            downAction();
        } else {
            // The extra 1 is used up by the immediate tick: 30.4 seconds left gives 31 + 1 = 32,
            // and 31 is shown. Taking off 0.001 keeps a tiny clock excess over a whole second from
            // adding another.
            _index = static_cast<NSInteger>(std::ceil(left - 0.001)) + 1;
            startTimer();
        }
    }
}

void SAMessageCodeVC::viewDidDisappear(bool animated) {
    SABaseViewController::viewDidDisappear(animated);
    // stopTimer clears the end time, so it is saved first and put back for viewWillAppear. If no
    // countdown was running it is empty and stays so.
    const auto end = _countdownEnd;
    stopTimer();
    _countdownEnd = end;
}

void SAMessageCodeVC::startTimer() {
    // Ends any earlier timer, since two would count down at double speed. This also clears
    // _countdownEnd, so the end is set afresh from _index: 60 puts it 59 seconds ahead.
    stopTimer();
    if (!_countdownEnd || *_countdownEnd <= NSClock::uptime())
        _countdownEnd = NSClock::uptime() + static_cast<NSTimeInterval>(_index - 1);
    // The run loop holds a repeating timer, so a strong capture would keep the page alive as long
    // as it ticks.
    auto weak = NSWeak(this);
    _timer = NSTimer::timerWithTimeInterval(1.0, true, [weak](NSTimer&) {
        if (auto page = weak.lock()) page->downAction();
    });
    // The common modes keep the count moving while the user is scrolling, when the default mode is
    // not served.
    NSRunLoop::currentRunLoop()->addTimer(_timer, NSRunLoopCommonModes);
    // Must come before the fire: starting from _index 1, that tick ends the countdown and enables
    // the button, and disabling it afterwards would leave it stuck.
    _tipsBtn->setEnabled(false);
    _timer->fire();
}

void SAMessageCodeVC::stopTimer() {
    if (_timer) _timer->invalidate();
    _timer.reset();
    _countdownEnd.reset();
}

void SAMessageCodeVC::downAction() {
    --_index;
    if (_index <= 0) {
        _tipsBtn->setTitle(messageCodeText("Login_Get_SMS"), UIControlStateNormal);
        _tipsBtn->setTitleColor(UIColorExtension::colorWithHexString("#46B2FF"), UIControlStateNormal);
        _tipsBtn->setEnabled(true);
        stopTimer();
        // Ready for the next start, which counts from _index.
        _index = kMessageCodeCountdown;
        return;
    }
    showCountdownTitle();
}

void SAMessageCodeVC::showCountdownTitle() {
    // Set for the disabled state only, so the number disappears as soon as the button is enabled.
    _tipsBtn->setAttributedTitle(SAAccountCommon::countdownTitle(_index), UIControlStateDisabled);
}

void SAMessageCodeVC::btnClick(const UIButton::Ptr&) { getCodeRequest(); }

void SAMessageCodeVC::getCodeRequest() {
    view()->endEditing(true);
    NSDictionary body;
    body["receiver"] = _tellStr;
    body["type"] = purposeName(_type);
    body["sendBy"] = sendBy();
    STProgressHUD::show();
    auto weak = NSWeak(this);
    SALoginModuleRequest::smsSendCodeWithParame(
        body,
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            // Done before looking at the page, so the progress display goes away even if the page
            // is already gone.
            STProgressHUD::dismiss();
            const NSInteger code = SAAccountCommon::replyCode(reply);
            if (code == 1000) {
                if (auto page = weak.lock()) {
                    page->_index = kMessageCodeCountdown;
                    page->_countdownEnd.reset();
                    page->startTimer();
                }
                return;
            }
            // A failed send starts no countdown, so resend stays available.
            STProgressHUD::saas_otherShowErrorWithStatus(SAAccountCommon::accountCodeText(code, "code_send_fail"));
        },
        SAAccountCommon::leaveNetworkMessage());
}

void SAMessageCodeVC::finishAction(const UIButton::Ptr&) {
    // Only a reset has its code checked by a request of its own. Other purposes hand the code
    // straight to the login helper, with no confirmation value to pass.
    if (_isNeedsSet || _type == 1) {
        checkCodeRequest(_code);
        return;
    }
    completeCheckCodeWithAuthCode(std::nullopt);
}

void SAMessageCodeVC::checkCodeRequest(const std::string& code) {
    NSDictionary body;
    body["receiver"] = _tellStr;
    body["verifyValue"] = code;
    // The same word purposeName gives for type 1, under which the code was requested.
    body["type"] = "RESET";
    body["sendBy"] = sendBy();
    STProgressHUD::show();
    auto weak = NSWeak(this);
    SALoginModuleRequest::checkCodeisRightWithParame(
        body,
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            STProgressHUD::dismiss();
            auto model = mj_objectWithKeyValues<SABaseModel>(reply);
            // A reply that cannot be turned into a model counts as -1 and so takes the failure
            // branch.
            const NSInteger code = model ? model->code() : -1;
            if (code != 1000) {
                STProgressHUD::saas_otherShowErrorWithStatus(SAAccountCommon::accountCodeText(code));
                return;
            }
            const PlistValue& data = model->data();
            // Data that is not a dictionary becomes an empty value, which the string test below
            // rejects.
            const PlistValue value = data.isDictionary() ? data["verifyValue"] : PlistValue();
            // A confirmation is needed for the reset; a reply without one is malformed.
            if (!value.isString() || value.stringValue().empty()) {
                STProgressHUD::saas_otherShowErrorWithStatus(messageCodeText("network_error_again"));
                return;
            }
            if (auto page = weak.lock()) page->completeCheckCodeWithAuthCode(value.stringValue());
        },
        SAAccountCommon::leaveNetworkMessage());
}

void SAMessageCodeVC::completeCheckCodeWithAuthCode(const std::optional<std::string>& authCode) {
    if (_isNeedsSet) {
        auto page = NSNew<SASetPasswordVC>();
        // Everything is filled in before the push, so the new page has it when its view loads.
        page->setTellStr(_tellStr);
        page->setAuthCode(authCode.value_or(""));
        page->setType(_type);
        if (auto navigation = navigationController()) navigation->pushViewController(page, true);
        return;
    }
    auto helper = SALoginHelper::shareHelper();
    // The helper is a shared object and the calls below take neither receiver nor code, so both
    // fields must be set first.
    helper->tellStr = _tellStr;
    helper->code = _code;
    if (_type == 0) helper->loginWithRequestWithType(SALoginHelper::VerifyCode);
    else helper->noLoginBindWX();
}
