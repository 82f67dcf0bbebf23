/*
 * Shows the confirm, refuse and close controls for a scanned code and sends the user's answer.
 * Confirm and refuse both go through answer, which waits for the reply and decides from it whether
 * the page closes. Close sends a refusal too, but leaves at once and ignores the outcome. The code
 * must be set before any of the three is tapped, since each request carries it.
 */
#include "account/SAScanCodeLoginViewController.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSString.h"
#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "account/SAAccountCommon.h"
#include "common/categories/UIColor+Extension.h"
#include "common/hud/STProgressHUD.h"
#include "network/requests/SAScanCodeRequest.h"

namespace {

std::string scanLoginText(const std::string& key) { return NSLocalizedString(key, ""); }

// The code's own text, or the general network text when the tables have none for it.
std::string refusalText(NSInteger code) {
    // A key missing from the tables comes back as the key itself. With no entry for code 5 the
    // result is account_code_5, so text that still starts with the prefix means there is nothing
    // to show for it.
    const std::string shown = scanLoginText(NSString::stringWithFormat("account_code_%ld", static_cast<long>(code)));
    return shown.rfind("account_code_", 0) == 0 ? scanLoginText("network_error_again") : shown;
}

}  // namespace

void SAScanCodeLoginViewController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    view()->setBackgroundColor(UIColor::whiteColor());
    auto weak = NSWeak(this);
    _background = NSAlloc<UIImageView>();
    _background->initWithImage(UIImage::imageNamed("scan_code_background"));
    _computer = NSAlloc<UIImageView>();
    _computer->initWithImage(UIImage::imageNamed("scan_code_computer"));
    _label = UILabel::labelWithFrame(CGRectZero);
    _label->setText(scanLoginText("6100Login"));
    _label->setFont(UIFont::systemFontOfSize(18));
    _label->setTextAlignment(NSTextAlignmentCenter);
    _label->setTextColor(UIColor::colorWithRed(0.2, 0.2, 0.2, 1));
    _closeBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    _closeBtn->setAccessibilityIdentifier("scanLoginClose");
    _closeBtn->setImage(UIImage::imageNamed("scan_code_close"), UIControlStateNormal);
    _confirmBtn = SAAccountCommon::gradientButton(scanLoginText("Login_Login"), "scanLoginConfirm");
    // Nothing has to be typed on this page, so confirm is usable from the start.
    _confirmBtn->setEnabled(true);
    _confirmBtn->titleLabel()->setFont(UIFont::systemFontOfSize(16));
    _refuseBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    _refuseBtn->setAccessibilityIdentifier("scanLoginRefuse");
    _refuseBtn->setTitle(scanLoginText("scan_code_cancel_login"), UIControlStateNormal);
    _refuseBtn->titleLabel()->setFont(UIFont::systemFontOfSize(16));
    _refuseBtn->setTitleColor(UIColor::colorWithRed(0.6, 0.6, 0.6, 1), UIControlStateNormal);
    _refuseBtn->setClipsToBounds(true);
    // Wraps an action into a tap handler that holds the page weakly. The page owns the buttons and
    // they keep their handlers, so a strong capture would form a cycle. The parameter is auto
    // because every lambda passed in has its own type.
    const auto tap = [weak](auto action) {
        return [weak, action](const std::shared_ptr<UIControl>&, UIEvent*) {
            if (auto page = weak.lock()) action(*page);
        };
    };
    _closeBtn->addTarget(nullptr, tap([](SAScanCodeLoginViewController& page) { page.closeAction(); }), UIControlEventTouchUpInside,
                         "closeAction");
    _confirmBtn->addTarget(nullptr, tap([](SAScanCodeLoginViewController& page) { page.answer(true); }),
                           UIControlEventTouchUpInside, "confirmAction");
    _refuseBtn->addTarget(nullptr, tap([](SAScanCodeLoginViewController& page) { page.answer(false); }),
                          UIControlEventTouchUpInside, "cancelAction");
    // Later subviews are drawn over earlier ones, so the background has to be added first.
    for (const UIView::Ptr& part : {UIView::Ptr(_background), UIView::Ptr(_closeBtn), UIView::Ptr(_computer), UIView::Ptr(_label),
                                    UIView::Ptr(_confirmBtn), UIView::Ptr(_refuseBtn)})
        view()->addSubview(part);
}

void SAScanCodeLoginViewController::viewWillLayoutSubviews() {
    // Layout can run before the views exist; the label stands for all of them.
    if (!_label) return;
    const CGFloat width = view()->bounds().size.width;
    const auto w = [](CGFloat value) { return lvAdaptedWidth(value); };
    _background->setFrame(CGRectMake(0, 0, width, width));
    _closeBtn->setFrame(CGRectMake(0, w(39), w(54), w(54)));
    _computer->setFrame(CGRectMake(w(106), w(200), w(163), w(137)));
    _label->setFrame(CGRectMake(0, w(367), width, w(40)));
    // A bottom inset adds a fixed 34, which is not scaled. Where w leaves values as they are, a
    // height of 812 with an inset gives 44 + 34 = 78 and puts confirm at 812 - 160 = 652; a height
    // of 667 without one puts it at 667 - 126 = 541.
    const CGFloat bottom = w(44) + (view()->safeAreaInsets().bottom > 0 ? 34 : 0);
    _confirmBtn->setFrame(CGRectMake(w(35), lvScreenHeight() - (bottom + w(82)), w(305), w(44)));
    // Half the height of 44, which makes the ends fully round.
    _confirmBtn->layer()->setCornerRadius(w(22));
    _refuseBtn->setFrame(CGRectMake(w(35), CGRectGetMaxY(_confirmBtn->frame()) + w(19), w(305), w(44)));
    _refuseBtn->layer()->setCornerRadius(w(22));
}

void SAScanCodeLoginViewController::answer(bool confirmed) {
    NSDictionary body;
    body["qrCode"] = _qrCode;
    body["confirmed"] = confirmed;
    STProgressHUD::show();
    // Held strongly on purpose, unlike in the tap handlers: the page has to outlive the request so
    // the reply can still dismiss it and run the callback. The reference goes away with the
    // request's closures.
    auto self = std::static_pointer_cast<SAScanCodeLoginViewController>(shared_from_this());
    SAScanCodeRequest::scanCodeLoginParame(
        body,
        [self, confirmed](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            STProgressHUD::dismiss();
            const NSInteger code = SAAccountCommon::replyCode(reply);
            if (code == 1000) {
                if (confirmed) {
                    STProgressHUD::saas_otherShowErrorWithStatus(scanLoginText("scan_code_login_success"));
                    // The callback is optional, and calling an empty std::function throws. It runs
                    // before the dismissal, while the page is still presented.
                    if (self->_successCallBack) self->_successCallBack();
                }
                self->dismissViewControllerAnimated(true);
                return;
            }
            // A refusal closes the page whatever the server says, as there is nothing to retry.
            // Only a failed confirmation stays open with a message.
            if (!confirmed) {
                self->dismissViewControllerAnimated(true);
                return;
            }
            STProgressHUD::saas_otherShowErrorWithStatus(refusalText(code));
        },
        [self, confirmed](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {
            // The same split when no reply arrives: refusing closes, confirming shows the network
            // text and leaves the buttons for another try.
            if (!confirmed) {
                self->dismissViewControllerAnimated(true);
                return;
            }
            STProgressHUD::saas_otherShowErrorWithStatus(scanLoginText("network_error_again"));
        });
}

void SAScanCodeLoginViewController::closeAction() {
    NSDictionary body;
    body["qrCode"] = _qrCode;
    body["confirmed"] = false;
    // Both handlers are empty and capture nothing, so the request does not keep the page alive and
    // its result cannot delay or undo the dismissal.
    SAScanCodeRequest::scanCodeLoginParame(
        body, [](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue&) {},
        [](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {});
    dismissViewControllerAnimated(true);
}
