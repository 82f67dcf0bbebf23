/*
 * Asks for a verification code and uses it to transfer a device. Loading the page requests a code
 * at once; an accepted request starts a countdown that blocks the resend button, and tick releases
 * it at the end. Filling the last code box submits the transfer without a further tap. Success
 * posts a notification and returns to the root page, while a refusal shows its reason and leaves
 * the page open for another try. The phone numbers, the channel and the cloud flag are read from
 * members that must be set before use.
 */
#include "settings/transfer/SADeviceTransferCodeViewController.h"

#include "CRBoxInputView/CRBoxInputView.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSString.h"
#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UINavigationController.h"
#include "account/SAAccountCommon.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SACommonTools.h"
#include "home/scene/SASceneReply.h"
#include "network/SANotificationNames.h"
#include "network/requests/SALoginModuleRequest.h"
#include "network/requests/SAMineModuleRequest.h"

namespace {

using Task = std::shared_ptr<NSURLSessionDataTask>;

// The texts of the transfer's refusals; others show the reply's own message.
std::string refusalKey(NSInteger code) {
    switch (code) {
        case 3002: return "mine_transfer_tips1";
        case 3004: return "device_not_online";
        case 3005: return "mine_smscode_error";
        case 3048: return "mine_transfer_tips2";
        default: return {};
    }
}

}  // namespace

// A run loop keeps its timers alive, so releasing _timer alone would leave it scheduled until its
// next firing.
SADeviceTransferCodeViewController::~SADeviceTransferCodeViewController() {
    if (_timer) _timer->invalidate();
}

// setupView has to come first: it creates the label filled here and the resend button, which
// getCodeAction touches even when there is no phone number. mobilePhone must be set before the
// view loads, since it is read here for both the text and the request.
void SADeviceTransferCodeViewController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    setupView();
    _contentLab->setText(NSString::stringWithFormat(NSLocalizedString("Login_Has_Send_To", ""),
                                                    SACommonTools::lv_getSecrectStringWithPhoneNumber(mobilePhone)));
    getCodeAction();
}

// Frames are computed once, from top to bottom, each from the one above it, and are not updated
// here if the view later changes size.
void SADeviceTransferCodeViewController::setupView() {
    auto root = view();
    root->setBackgroundColor(UIColor::whiteColor());
    const CGFloat width = root->bounds().size.width, screen = lvScreenWidth();
    const CGFloat top = SASceneReply::barsHeight();
    const auto a = [](CGFloat value) { return lvAdaptedWidth(value); };
    _titleLab = SAAccountCommon::headingLabel(NSLocalizedString("Login_Input_SMS", ""));
    _titleLab->setFrame(CGRectMake(a(35), top + a(5), width - 2 * a(35), 34));
    _contentLab = SAAccountCommon::noteLabel("");
    _contentLab->setFrame(CGRectMake(a(60), CGRectGetMaxY(_titleLab->frame()) + a(8), width - 2 * a(60), 36));
    _codeView = UIView::viewWithFrame(
        CGRectMake((width - (screen - 24)) / 2, CGRectGetMaxY(_contentLab->frame()) + a(40), screen - 24, 66));
    _codeInput = SAAccountCommon::codeBoxInput();
    _codeInput->setFrame(CGRectMake(0, 0, screen - 24, 66));
    // The input's block and the button's handler are stored by objects this page owns, so they
    // hold the page weakly to avoid a cycle.
    auto weak = NSWeak<SADeviceTransferCodeViewController>(this);
    _codeInput->setTextDidChangeblock([weak](const std::string& typed, bool isFinished) {
        // Partial input is ignored. Correcting a digit and completing the code again submits
        // again.
        if (!isFinished) return;
        if (auto page = weak.lock()) page->completeInput(typed);
    });
    _codeView->addSubview(_codeInput);
    _regetBtn = SAAccountCommon::resendButton();
    _regetBtn->setFrame(CGRectMake(_codeView->frame().origin.x + a(4), CGRectGetMaxY(_codeView->frame()) + a(4), width / 2, 30));
    _regetBtn->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto page = weak.lock()) page->getCodeAction();
    }, UIControlEventTouchUpInside, "getCodeAction");
    for (const auto& part : std::vector<UIView::Ptr>{_titleLab, _contentLab, _codeView, _regetBtn}) root->addSubview(part);
    _codeInput->loadAndPrepareViewWithBeginEdit(true);
}

void SADeviceTransferCodeViewController::getCodeAction() {
    if (mobilePhone.empty()) {
        // No own phone: nowhere to send the code; the user learns why instead of waiting.
        STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("code_send_fail", ""));
        _regetBtn->setAttributedTitle(SAAccountCommon::getCodeTitle(), UIControlStateNormal);
        _regetBtn->setEnabled(true);
        return;
    }
    NSDictionary body{{"receiver", PlistValue(mobilePhone)},
                      {"sendBy", PlistValue(SAAccountCommon::sendBy(mobilePhone))},
                      {"type", PlistValue("TRANSFER")}};
    // Blocked before the request goes out, so a second tap cannot ask for another code meanwhile.
    // From here each outcome has to release the button: success through the countdown, a refusal
    // or a network failure directly.
    _regetBtn->setEnabled(false);
    auto weak = NSWeak<SADeviceTransferCodeViewController>(this);
    SALoginModuleRequest::smsSendCodeWithParame(
        body,
        [weak](const Task&, const PlistValue& reply) {
            auto page = weak.lock();
            // The page may have been closed while the request was running; there is then nothing
            // left to update.
            if (!page) return;
            const NSInteger code = SAAccountCommon::replyCode(reply);
            if (code == 1000) return page->setCountdown();
            STProgressHUD::saas_otherShowErrorWithStatus(SAAccountCommon::accountCodeText(code, "code_send_fail"));
            // A refused request may be asked again at once, not only after leaving the page.
            page->_regetBtn->setAttributedTitle(SAAccountCommon::getCodeTitle(), UIControlStateNormal);
            page->_regetBtn->setEnabled(true);
        },
        [weak](const Task&, const NSError&) {
            auto page = weak.lock();
            // While isCountingDown holds, the button is left alone, because tick restores it when
            // the countdown ends.
            if (!page || page->isCountingDown()) return;
            page->_regetBtn->setAttributedTitle(SAAccountCommon::getCodeTitle(), UIControlStateNormal);
            page->_regetBtn->setEnabled(true);
        });
}

void SADeviceTransferCodeViewController::setCountdown() {
    // Ends an earlier timer first; two running together would both lower _remaining and the
    // seconds would pass too fast.
    stopCountdown();
    _remaining = kCountdown;
    auto weak = NSWeak<SADeviceTransferCodeViewController>(this);
    _timer = NSTimer::timerWithTimeInterval(1.0, true, [weak](NSTimer& timer) {
        if (auto page = weak.lock()) page->tick();
        else timer.invalidate();
    });
    // The timer is created unscheduled and runs only once added. The common modes keep it firing
    // while the user scrolls. It needs a thread whose run loop is running, such as the main one.
    NSRunLoop::currentRunLoop()->addTimer(_timer, NSRunLoopCommonModes);
    // Fires at once, so the first number appears without a second's delay. Were kCountdown 3, the
    // button would show 3, 2 and 1 at 0, 1 and 2 seconds and be released at 3 seconds.
    _timer->fire();
}

void SADeviceTransferCodeViewController::stopCountdown() {
    if (_timer) _timer->invalidate();
    _timer.reset();
}

// Shows the remaining seconds and then lowers them, so 1 is the last number shown and the call
// that finds 0 restores the button.
void SADeviceTransferCodeViewController::tick() {
    if (_remaining > 0) {
        const auto title = SAAccountCommon::countdownTitle(_remaining--);
        _regetBtn->setAttributedTitle(title, UIControlStateNormal);
        // The button is disabled while counting, so the disabled state needs the title too.
        _regetBtn->setAttributedTitle(title, UIControlStateDisabled);
        _regetBtn->setEnabled(false);
        return;
    }
    stopCountdown();
    const auto title = SAAccountCommon::getCodeTitle();
    // Both states are reset, or the next disabling would bring back the last countdown text.
    _regetBtn->setAttributedTitle(title, UIControlStateNormal);
    _regetBtn->setAttributedTitle(title, UIControlStateDisabled);
    _regetBtn->setEnabled(true);
}

// The code is stored before submitting because submitAction reads it from _smsCode, not from a
// parameter.
void SADeviceTransferCodeViewController::completeInput(const std::string& code) {
    _smsCode = code;
    submitAction();
}

void SADeviceTransferCodeViewController::submitAction() {
    STProgressHUD::show();
    // The receiver here is upMobilePhone, whereas the code was requested for mobilePhone; the two
    // must not be swapped. Without a channel the serial number is sent as an empty text.
    NSDictionary body{{"receiver", PlistValue(upMobilePhone)},
                      {"deviceSn", PlistValue(channelModel ? channelModel->deviceSn : std::string())},
                      {"verificationCode", PlistValue(_smsCode)},
                      {"isTrans", PlistValue(transCloud)}};
    auto weak = NSWeak<SADeviceTransferCodeViewController>(this);
    SAMineModuleRequest::transferDeviceWithParame(
        body,
        [weak](const Task&, const PlistValue& reply) {
            // Dismissed before the page is checked, so the progress display goes away even if the
            // page was closed in the meantime.
            STProgressHUD::dismiss();
            auto page = weak.lock();
            if (!page) return;
            const NSInteger code = SAAccountCommon::replyCode(reply);
            if (code == 1000) {
                STProgressHUD::saas_showWithStatus(NSLocalizedString("mine_transfer_success", ""));
                // Posted before the pop, so observers are told of the change before the return to
                // the root page begins.
                NSNotificationCenter::defaultCenter()->postNotificationName(SANotificationDeleteDeviceComplete);
                if (auto navigation = page->navigationController()) navigation->popToRootViewControllerAnimated(true);
                return;
            }
            const std::string key = refusalKey(code);
            if (!key.empty()) return STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString(key, ""));
            STProgressHUD::saas_otherShowErrorWithStatus(SASceneReply::refusalText(reply));
        },
        [](const Task&, const NSError&) { STProgressHUD::dismiss(); });
}
