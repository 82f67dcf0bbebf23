/*
 * Leads the user through closing an account on three pages. The first explains the terms and asks
 * the service whether the account still has devices: a yes opens the failure page, a no brings up
 * a confirmation and then the code page. The code page requests an SMS code as it loads, runs a
 * countdown on its resend button and submits the typed code with the phone number. Success wipes
 * the account's local data and ends the session. Request handlers hold their page weakly, because
 * a reply can arrive after the page is gone.
 */
#include "account/SAAccountCloseApplyViewController.h"

#include "CRBoxInputView/CRBoxInputView.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSString.h"
#include "IQKeyboardManager/IQKeyboardManager.h"
#include "MJExtension/MJExtension.h"
#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UINavigationItem.h"
#include "account/SAAccountCommon.h"
#include "account/SAUserInfoModel.h"
#include "account/SAUserListManager.h"
#include "common/alerts/SAAlertView.h"
#include "common/categories/UIColor+Extension.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SACommonTools.h"
#include "media/SAPhotoOperationHelper.h"
#include "network/SABaseModel.h"
#include "network/SAUserInfo.h"
#include "network/requests/SALoginModuleRequest.h"
#include "network/requests/SAMineModuleRequest.h"

namespace {

std::string closeApplyText(const std::string& key) { return NSLocalizedString(key, ""); }

// Line count 0 lets the text wrap; a text still too tall for its frame shrinks to half its font
// size at the least, so 13 points can drop to 6.5. The frame stays zero until
// viewWillLayoutSubviews sets it.
UILabel::Ptr closeApplyLabel(const std::string& content, UIFont::Ptr font, const char* colour,
                             NSTextAlignment alignment) {
    auto made = UILabel::labelWithFrame(CGRectZero);
    made->setText(content);
    made->setFont(std::move(font));
    made->setTextColor(UIColorExtension::colorWithHexString(colour));
    made->setNumberOfLines(0);
    made->setTextAlignment(alignment);
    SAAccountCommon::shrinkIntoFrame(made);
    return made;
}

// Gives an empty string when no user model is loaded, so the caller needs no null check.
std::string boundPhone() {
    const auto model = SAUserInfo::userInfo()->userInfoModel();
    return model ? model->phone : std::string();
}

}  // namespace

// ---- The application page ----

void SAAccountCloseApplyViewController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    navigationItem()->setTitle(closeApplyText("mine_close_account"));
    _titleLab = closeApplyLabel(closeApplyText("mine_close_account_title"), UIFont::boldSystemFontOfSize(23), "#000000", NSTextAlignmentLeft);
    view()->addSubview(_titleLab);
    // _tips and _dots grow in step, one pair per key, and the layout relies on that: it uses the
    // tip's index to find its dot.
    for (const char* key : {"mine_close_account_tips1", "mine_close_account_tips2", "mine_close_account_tips3",
                            "mine_close_account_tips4"}) {
        auto tip = closeApplyLabel(closeApplyText(key), UIFont::systemFontOfSize(13), "#333333", NSTextAlignmentLeft);
        auto dot = UIView::viewWithFrame(CGRectMake(0, 0, 8, 8));
        dot->setBackgroundColor(UIColorExtension::colorWithHexString("#46B2FF"));
        dot->layer()->setCornerRadius(4);
        view()->addSubview(tip);
        view()->addSubview(dot);
        _tips.push_back(tip);
        _dots.push_back(dot);
    }
    _applyBtn = SAAccountCommon::gradientButton(closeApplyText("mine_close_account_apply"), "closeAccountApply");
    // gradientButton hands out its button disabled; this page has nothing to fill in, so it
    // enables it at once.
    _applyBtn->setEnabled(true);
    // The page owns the button and the button owns the handler, so a strong capture would keep all
    // three alive for good.
    auto weak = NSWeak(this);
    _applyBtn->addTarget(
        nullptr,
        [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
            if (auto page = weak.lock()) page->applyAccountLogoutAction();
        },
        UIControlEventTouchUpInside, "applyAccountLogoutAction");
    view()->addSubview(_applyBtn);
}

void SAAccountCloseApplyViewController::viewWillLayoutSubviews() {
    // Layout can be asked for before viewDidLoad has built the controls; the title is the first of
    // them and stands for the rest.
    if (!_titleLab) return;
    const CGFloat width = view()->bounds().size.width;
    const CGFloat top = view()->safeAreaInsets().top;
    const auto a = [](CGFloat value) { return lvAdaptedWidth(value); };
    _titleLab->setFrame(CGRectMake(a(23), top + a(30), width - 2 * a(23), 60));
    CGFloat y = CGRectGetMaxY(_titleLab->frame()) + a(33);
    for (size_t i = 0; i < _tips.size(); ++i) {
        const CGFloat tipWidth = width - a(45) - a(28);
        // The height follows the wrapped text at this width, with 18 as the floor: a text
        // measuring 16 gets 18, one measuring 48 keeps 48. The next tip starts a(15) below, so a
        // longer translation pushes the rest down.
        const CGFloat height = std::max<CGFloat>(18, _tips[i]->sizeThatFits(CGSizeMake(tipWidth, 1000)).height);
        _tips[i]->setFrame(CGRectMake(a(45), y, tipWidth, height));
        // The dot's right edge sits 12 points left of the text, centred on the tip's height: for a
        // tip 18 high it starts (18 - 8) / 2 = 5 points down.
        _dots[i]->setFrame(CGRectMake(a(45) - 12 - 8, y + (height - 8) / 2, 8, 8));
        y += height + a(15);
    }
    // Placed from the bottom edge, 40 unscaled points above it, whatever height the tips took. The
    // corner radius a(22) is half of the height a(44), which gives round ends.
    _applyBtn->setFrame(CGRectMake((width - a(329)) / 2, view()->bounds().size.height - (34 + 6) - a(44), a(329), a(44)));
    _applyBtn->layer()->setCornerRadius(a(22));
}

void SAAccountCloseApplyViewController::applyAccountLogoutAction() {
    // Copied now and captured by value, so the confirmation and the code page work with the number
    // as it was at the tap, even if the user model changes while the request runs.
    const std::string phone = boundPhone();
    STProgressHUD::show();
    auto weak = NSWeak(this);
    SAMineModuleRequest::accountHasDeviceWithParame(
        NSDictionary(),
        [weak, phone](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            STProgressHUD::dismiss();
            // Locked here but tested further down: the error texts belong to the HUD and appear
            // even when the page has gone.
            auto page = weak.lock();
            if (!reply.isDictionary()) {
                SAAccountCommon::showText("fail");
                return;
            }
            auto model = mj_objectWithKeyValues<SABaseModel>(reply);
            const PlistValue& data = model ? model->data() : PlistValue::null();
            // Only a sound answer that the account has no devices lets the closing go on.
            if (!model || model->code() != 1000) {
                STProgressHUD::saas_otherShowErrorWithStatus(SAAccountCommon::accountCodeText(model ? model->code() : -1));
                return;
            }
            // A missing hasDevice, or one that is a number or a string, counts as an error and not
            // as "no devices". The service's own message is shown if there is one.
            if (!data.isDictionary() || !data["hasDevice"].isBool()) {
                STProgressHUD::saas_otherShowErrorWithStatus(model->msg().empty() ? closeApplyText("fail")
                                                                                  : model->msg());
                return;
            }
            if (!page) return;
            if (data["hasDevice"].boolValue()) {
                if (auto navigation = page->navigationController())
                    navigation->pushViewController(NSNew<SAAccountCloseApplyFailController>(), true);
                return;
            }
            page->askBeforeSending(phone);
        },
        [](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {
            SAAccountCommon::showText("network_error");
        });
}

// Index 0 is cancel and index 1 is submit, in the order of the button titles. The question shows
// the formatted number, while the unchanged one is passed on to the code page.
void SAAccountCloseApplyViewController::askBeforeSending(const std::string& phone) {
    const std::string question = NSString::stringWithFormat(closeApplyText("mine_send_smscode"),
                                                            SACommonTools::lv_getSecrectStringWithPhoneNumber(phone));
    auto weak = NSWeak(this);
    SAAlertView::showWithTitle(closeApplyText("mine_close_account_alert"), question,
                               {closeApplyText("msg_filter_cancel_btn"), closeApplyText("msg_filter_submit_btn")},
                               [weak, phone](NSInteger index) {
                                   if (index != 1) return;
                                   // Checked at the moment of the tap, since the code page sends
                                   // its request as soon as it loads.
                                   if (!SAAccountCommon::networkReachable()) {
                                       SAAccountCommon::showText("network_error");
                                       return;
                                   }
                                   auto page = weak.lock();
                                   if (!page) return;
                                   auto code = NSNew<SARemoveAccountGetCodeController>();
                                   // Must be set before the push: the code page's viewDidLoad
                                   // builds its note from the number and requests the code for it.
                                   code->setMobilePhone(phone);
                                   if (auto navigation = page->navigationController())
                                       navigation->pushViewController(code, true);
                               });
}

// ---- The code page ----

SARemoveAccountGetCodeController::~SARemoveAccountGetCodeController() {
    // The run loop holds the timer too, so dropping _timer alone would leave it ticking after the
    // page is gone.
    if (_timer) _timer->invalidate();
}

// Needs _mobilePhone to be set already. The controls are built first and the code request goes
// last, because a good reply starts the countdown on _regetBtn.
void SARemoveAccountGetCodeController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    auto weak = NSWeak(this);
    _titleLab = SAAccountCommon::headingLabel(closeApplyText("Login_Input_SMS"));
    _contentLab = SAAccountCommon::noteLabel(
        NSString::stringWithFormat(closeApplyText("Login_Has_Send_To"), SACommonTools::lv_getSecrectStringWithPhoneNumber(_mobilePhone)));
    view()->addSubview(_titleLab);
    view()->addSubview(_contentLab);
    _codeView = UIView::viewWithFrame(CGRectZero);
    view()->addSubview(_codeView);
    _codeInput = SAAccountCommon::codeBoxInput();
    _codeInput->setTextDidChangeblock([weak](const std::string& typed, bool isFinished) {
        auto page = weak.lock();
        if (!page) return;
        // Six matches the number of boxes codeBoxInput sets up. The button follows the current
        // length, so deleting a digit disables it again.
        page->_submitBtn->setEnabled(NSString::length(typed) == 6);
        if (isFinished) page->completeInput(typed);
    });
    _codeView->addSubview(_codeInput);
    _codeInput->loadAndPrepareViewWithBeginEdit(true);

    _regetBtn = SAAccountCommon::resendButton();
    _regetBtn->addTarget(
        nullptr,
        [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
            if (auto page = weak.lock()) page->getCodeAction();
        },
        UIControlEventTouchUpInside, "getCodeAction");
    view()->addSubview(_regetBtn);

    _submitBtn = SAAccountCommon::gradientButton(closeApplyText("mine_account_close_btn"), "closeAccountSubmit");
    _submitBtn->addTarget(
        nullptr,
        [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
            if (auto page = weak.lock()) page->submitAction();
        },
        UIControlEventTouchUpInside, "submitAction");
    view()->addSubview(_submitBtn);
    _index = 60;
    getCodeAction();
}

void SARemoveAccountGetCodeController::viewWillAppear(bool animated) {
    SABaseViewController::viewWillAppear(animated);
    // The keyboard manager is shared by the whole app, so switching it off here would affect other
    // pages too; viewWillDisappear has to switch it back on.
    IQKeyboardManager::sharedManager()->setEnable(false);
}

// Also runs when the failure page is pushed on top, not just when this page is left.
void SARemoveAccountGetCodeController::viewWillDisappear(bool animated) {
    SABaseViewController::viewWillDisappear(animated);
    IQKeyboardManager::sharedManager()->setEnable(true);
    stopTimer();
    _index = 60;
}

void SARemoveAccountGetCodeController::viewWillLayoutSubviews() {
    if (!_titleLab) return;
    const CGFloat width = view()->bounds().size.width;
    const CGFloat top = view()->safeAreaInsets().top;
    const auto a = [](CGFloat value) { return lvAdaptedWidth(value); };
    const CGFloat screen = lvScreenWidth();
    _titleLab->setFrame(CGRectMake(a(35), top + a(8), width - 2 * a(35), 34));
    _contentLab->setFrame(CGRectMake(a(60), CGRectGetMaxY(_titleLab->frame()) + a(8), width - 2 * a(60), 36));
    // Measured from the screen and not from the view, because codeBoxInput derives its box width
    // from the screen as well. On a 394-point screen the strip is 370 wide and the six boxes take
    // 300 of it.
    _codeView->setFrame(CGRectMake((width - (screen - 24)) / 2, CGRectGetMaxY(_contentLab->frame()) + a(40), screen - 24, 66));
    _codeInput->setFrame(CGRectMake(0, 0, screen - 24, 66));
    _regetBtn->setFrame(CGRectMake(_codeView->frame().origin.x + a(4), CGRectGetMaxY(_codeView->frame()) + a(4), width / 2, 30));
    _submitBtn->setFrame(CGRectMake((width - (screen - 70)) / 2, CGRectGetMaxY(_codeView->frame()) + a(70), screen - 70, 44));
}

// Serves both the first send from viewDidLoad and the resend button. The countdown starts on code
// 1000 and not at the tap, so a refused request begins no wait.
void SARemoveAccountGetCodeController::getCodeAction() {
    NSDictionary body;
    body["receiver"] = _mobilePhone;
    body["sendBy"] = "PHONE";
    body["type"] = "CANCEL";
    auto weak = NSWeak(this);
    SALoginModuleRequest::smsSendCodeWithParame(
        body,
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            const NSInteger code = SAAccountCommon::replyCode(reply);
            if (code == 1000) {
                if (auto page = weak.lock()) page->startTimer();
                return;
            }
            STProgressHUD::saas_otherShowErrorWithStatus(SAAccountCommon::accountCodeText(code, "code_send_fail"));
        },
        SAAccountCommon::leaveNetworkMessage());
}

// Keeps the code for submitAction instead of sending it, so the user still has to press the button
// to close the account.
void SARemoveAccountGetCodeController::completeInput(const std::string& typed) { _smsCode = typed; }

void SARemoveAccountGetCodeController::startTimer() {
    // Two good replies in a row would otherwise leave two timers lowering the same _index, and the
    // count would run at double speed.
    stopTimer();
    _index = 60;
    auto weak = NSWeak(this);
    _timer = NSTimer::timerWithTimeInterval(1.0, true, [weak](NSTimer&) {
        if (auto page = weak.lock()) page->downAction();
    });
    // A timer made this way does not run until it is added to a run loop. The common modes keep
    // the count going while the user scrolls; in the default mode alone it would pause.
    NSRunLoop::currentRunLoop()->addTimer(_timer, NSRunLoopCommonModes);
    // Comes before the first tick, since downAction sets the countdown title for the disabled
    // state.
    _regetBtn->setEnabled(false);
    // Ticks once by hand, so the title shows 59 at once instead of a second later.
    _timer->fire();
}

void SARemoveAccountGetCodeController::stopTimer() {
    // Invalidating takes the timer off its run loop, and the reset makes isCounting report false.
    // With no timer this does nothing, so it can be called twice.
    if (_timer) _timer->invalidate();
    _timer.reset();
}

void SARemoveAccountGetCodeController::downAction() {
    // From 60 the first tick leaves 59, and 1 is the last number shown. The tick that reaches 0,
    // 59 seconds after the start, sets the title for the normal state and enables the button.
    --_index;
    if (_index > 0) {
        _regetBtn->setAttributedTitle(SAAccountCommon::countdownTitle(_index), UIControlStateDisabled);
        return;
    }
    _regetBtn->setAttributedTitle(SAAccountCommon::getCodeTitle(), UIControlStateNormal);
    _regetBtn->setEnabled(true);
    stopTimer();
    _index = 60;
}

void SARemoveAccountGetCodeController::submitAction() { completeCheckCodeWithAuthCode(); }

void SARemoveAccountGetCodeController::completeCheckCodeWithAuthCode() {
    NSDictionary body;
    body["verifyCode"] = _smsCode;
    body["account"] = _mobilePhone;
    STProgressHUD::show();
    auto weak = NSWeak(this);
    SAMineModuleRequest::cancelAccountWithParame(
        body,
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            STProgressHUD::dismiss();
            const NSInteger code = SAAccountCommon::replyCode(reply);
            switch (code) {
                case 1000:
                    STProgressHUD::saas_showWithStatus(closeApplyText("mine_account_close_success"));
                    if (auto page = weak.lock()) page->stopTimer();
                    // Static and outside the weak check: the service has closed the account by
                    // now, so the local data must go even if the page already has.
                    clearLocalAccount();
                    return;
                case 6001: SAAccountCommon::showText("mine_smscode_error"); return;
                case 2010: SAAccountCommon::showText("mine_no_account"); return;
                // Leads to the same page as a true hasDevice on the application page, so a refusal
                // at this late step looks the same to the user.
                case 2013:
                    if (auto page = weak.lock())
                        if (auto navigation = page->navigationController())
                            navigation->pushViewController(NSNew<SAAccountCloseApplyFailController>(), true);
                    return;
                case 2022: SAAccountCommon::showText("mine_close_account_fail"); return;
                default: STProgressHUD::saas_otherShowErrorWithStatus(SACommonTools::accountMessageForCode(code)); return;
            }
        },
        [](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) { STProgressHUD::dismiss(); });
}

// The files, the avatar and the remembered entry are found through the user's stored data, so they
// go before the session ends. A missing model, an empty id or no stored account skips its own
// step, and the rest still runs.
void SARemoveAccountGetCodeController::clearLocalAccount() {
    // Only the closed account's own folder: the stored user id may be another account's from an older load.
    const auto model = SAUserInfo::userInfo()->userInfoModel();
    if (model && !model->userId.empty()) SAPhotoOperationHelper::clearAccountCaptureFilesWithPath(model->userId);
    // The avatar's file is named from "usrId", which forgetting the account removes: delete it first.
    SAUserInfo::clearUserAvatar();
    if (const auto account = SAUserInfo::getAccount(); account && !account->empty()) SAUserListManager::deleteAccount(*account);
    // Last, because it clears the token and has the window choose a new root, which takes these
    // pages off the screen.
    SAAccountCommon::endSession();
}

// ---- The failure page ----

void SAAccountCloseApplyFailController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    navigationItem()->setTitle(closeApplyText("mine_close_account"));
    _closeImgView = NSAlloc<UIImageView>();
    _closeImgView->initWithImage(UIImage::imageNamed("apply_fail_icon"));
    _titleLab = closeApplyLabel(closeApplyText("mine_close_account_fail"), UIFont::boldSystemFontOfSize(23), "#000000", NSTextAlignmentCenter);
    _contentLab = closeApplyLabel(closeApplyText("mine_close_account_content"), UIFont::systemFontOfSize(13), "#999999", NSTextAlignmentCenter);
    // The conversion to UIView::Ptr gives the list one element type; image view and label pointers
    // could not share a braced list without it.
    for (const UIView::Ptr& part : {UIView::Ptr(_closeImgView), UIView::Ptr(_titleLab), UIView::Ptr(_contentLab)})
        view()->addSubview(part);
}

void SAAccountCloseApplyFailController::viewWillLayoutSubviews() {
    if (!_titleLab) return;
    const CGFloat width = view()->bounds().size.width;
    const CGFloat top = view()->safeAreaInsets().top;
    const auto a = [](CGFloat value) { return lvAdaptedWidth(value); };
    _closeImgView->setFrame(CGRectMake((width - a(64)) / 2, top + a(35), a(64), a(64)));
    _titleLab->setFrame(CGRectMake(a(20), CGRectGetMaxY(_closeImgView->frame()) + a(30), width - 2 * a(20), 34));
    _contentLab->setFrame(CGRectMake(a(30), CGRectGetMaxY(_titleLab->frame()) + a(8), width - 2 * a(30), 60));
}

// This page sits above the application page or the code page, where one step back would return to
// the process that was just refused. It goes to the root instead; outside a navigation controller
// the base class decides.
void SAAccountCloseApplyFailController::back() {
    if (auto navigation = navigationController()) navigation->popToRootViewControllerAnimated(true);
    else SABaseViewController::back();
}
