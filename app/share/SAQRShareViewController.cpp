/*
 * Builds the share card, fetches a token on a background queue, and turns the reply into either a
 * QR code with its expiry time or a tappable failure picture. A tap on that picture goes through a
 * short timer back into the same fetch, so the page cycles between waiting, code and failure. The
 * token doubles as the state that decides whether saving and sharing are possible: it is set by an
 * accepted reply and cleared by failure, expiry, a refetch or leaving. A generation counter ties
 * each reply to its request, so only the newest one may change the card. Views and timers are
 * handled on the main queue.
 */
#include "share/SAQRShareViewController.h"

#include <cmath>
#include <vector>

#include "Foundation/NSBundle.h"
#include "Foundation/NSDate.h"
#include "Foundation/NSDateFormatter.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSString.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXMacros/LVSystemCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIActivityViewController.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UITapGestureRecognizer.h"
#include "UIKit/UIWindow.h"
#include "common/alerts/SAAlertView.h"
#include "common/categories/UILabel+HBExtension.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SACommonTools.h"
#include "common/tools/SAQRCodeTools.h"
#include "common/tools/SAVideoTool.h"
#include "media/SALibraryTool.h"
#include "network/requests/SAShareRequest.h"

namespace {

constexpr const char* kQRSharePrefix = "DEVICESHARE:";
constexpr const char* kQRShareAlbum = "Nimbrava_Photo";
constexpr NSTimeInterval kQRShareRetryDelay = 0.5;
// Height limit for measuring a tip label, large enough that only the width constrains the text.
constexpr CGFloat kQRShareUnbounded = 1e6;

CGFloat qrUnit(CGFloat value) { return lvAdaptedWidth(value); }

// Times the service may write: its local "yyyy-MM-dd HH:mm:ss", or a moment since 1970 in seconds or
// milliseconds.
std::optional<NSTimeInterval> qrShareExpiryMoment(const PlistValue& expireTime) {
    if (expireTime.isNumber()) {
        const double value = expireTime.doubleValue();
        // Zero, negative and non-finite numbers count as unreadable rather than as long past, so
        // such a code stays up without an expiry watch instead of failing at once.
        if (!std::isfinite(value) || value <= 0) return std::nullopt;
        // The size tells the unit: 1,700,000,000 is below 1e11 and is kept as seconds, while
        // 1,700,000,000,000 is above it and is divided down to the same 1,700,000,000. As seconds,
        // 1e11 lies thousands of years ahead, so real expiry times in seconds stay under the
        // limit.
        return value > 1e11 ? value / 1000 : value;
    }
    if (!expireTime.isString()) return std::nullopt;
    auto formatter = NSNew<NSDateFormatter>();
    formatter->setDateFormat("yyyy-MM-dd HH:mm:ss");
    // Text that does not fit the pattern gives no date and is reported as unreadable, like a bad
    // number.
    auto date = formatter->dateFromString(expireTime.stringValue());
    if (!date) return std::nullopt;
    return date->timeIntervalSince1970();
}

}  // namespace

// A scheduled timer is held by the run loop as well, so dropping the members alone would leave it
// to fire; both are invalidated first.
SAQRShareViewController::~SAQRShareViewController() { cancelTimers(); }

void SAQRShareViewController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    creatUI();
    getData();
}

void SAQRShareViewController::viewWillDisappear(bool animated) {
    SABaseViewController::viewWillDisappear(animated);
    // Only the spinner of a scheduled retry is dismissed here. A request already sent dismisses
    // its own when its reply comes.
    if (retryPending()) {
        _retryTimer->invalidate();
        // The retry's spinner would otherwise outlive the page.
        STProgressHUD::dismiss();
    }
    _retryTimer.reset();
    // True when the page is popped or dismissed, false when another page merely covers it. In the
    // covered case the code, its expiry watch and a running request carry on, so the card may turn
    // to failure while out of sight.
    if (isMovingFromParentViewController() || isBeingDismissed()) {
        // Leaving discards the code: the token stays nowhere once the page is gone.
        if (_expiryTimer) _expiryTimer->invalidate();
        _expiryTimer.reset();
        // Makes a reply still on its way stale. It would fail the generation check and never reach
        // the line that clears the pending flag, so the flag is cleared here.
        ++_requestGeneration;
        _requestPending = false;
        _shareToken.clear();
    }
}

void SAQRShareViewController::cancelTimers() {
    if (_retryTimer) _retryTimer->invalidate();
    if (_expiryTimer) _expiryTimer->invalidate();
    _retryTimer.reset();
    _expiryTimer.reset();
}

// ---- Layout ----

void SAQRShareViewController::creatUI() {
    setTitle(NSLocalizedString("qr_share_title", ""));
    const CGFloat width = view()->bounds().size.width;
    CGFloat height = view()->bounds().size.height - 64;
    auto window = UIApplication::sharedApplication()->keyWindow();
    // With a bottom safe-area inset 88 points are taken off instead of 64: a view 812 high gets a
    // scroll view of 724.
    if (window && window->safeAreaInsets().bottom > 0) height = view()->bounds().size.height - 88;

    _scrollView = NSNew<UIScrollView>();
    _scrollView->setFrame(CGRectMake(0, 0, width, height));
    _scrollView->setShowsVerticalScrollIndicator(false);
    _scrollView->setAccessibilityIdentifier("qrShareScroll");
    view()->addSubview(_scrollView);

    _backImageView = NSNew<UIImageView>();
    _backImageView->setImage(UIImage::imageNamed("QR_share_back_icon"));
    _backImageView->setFrame(CGRectMake(0, 0, width, qrUnit(298)));
    _scrollView->addSubview(_backImageView);

    _secondBackView = NSNew<UIImageView>();
    _secondBackView->setImage(UIImage::imageNamed("QR_share_qr_back"));
    _secondBackView->setContentMode(UIViewContentModeScaleToFill);
    _secondBackView->setFrame(CGRectMake(qrUnit(44), qrUnit(56), qrUnit(287), qrUnit(297)));
    // Image views ignore touches by default, and a view that ignores them also blocks its
    // subviews. Without this the tap on the code picture inside the card would never arrive.
    _secondBackView->setUserInteractionEnabled(true);
    _secondBackView->setAccessibilityIdentifier("qrShareCard");
    _scrollView->addSubview(_secondBackView);

    _qrImageView = NSNew<UIImageView>();
    // In card units 62 + 163 + 62 = 287, the card's width, so the code sits centred.
    _qrImageView->setFrame(CGRectMake(qrUnit(62), qrUnit(48), qrUnit(163), qrUnit(163)));
    // The recogniser below is attached once but stays inert until creatQrFail enables touches, so
    // a good code or the first wait cannot be tapped.
    _qrImageView->setUserInteractionEnabled(false);
    _qrImageView->setAccessibilityIdentifier("qrShareCode");
    // The views hold these handlers and the page holds the views; a strong capture would form a
    // cycle and the page would never be freed.
    auto weak = NSWeak<SAQRShareViewController>(this);
    auto tap = NSNew<UITapGestureRecognizer>();
    tap->setNumberOfTapsRequired(1);
    tap->setNumberOfTouchesRequired(1);
    tap->addTarget(nullptr, [weak](UIGestureRecognizer&) {
        if (auto page = weak.lock()) page->refreshTarget();
    }, "refreshTarget:");
    _qrImageView->addGestureRecognizer(tap);
    _secondBackView->addSubview(_qrImageView);

    const CGFloat cardHeight = _secondBackView->frame().size.height;
    _timeLabel = NSNew<UILabel>();
    // In card units this starts at 297 - 66 = 231, which is 20 below the code's bottom edge at 48
    // + 163 = 211.
    _timeLabel->setFrame(CGRectMake(0, cardHeight - qrUnit(66), _secondBackView->frame().size.width, qrUnit(22)));
    _timeLabel->setTextColor(LVColor::lv_colorWithHexString("#4A4B5B"));
    _timeLabel->setFont(UIFont::systemFontOfSize(13));
    _timeLabel->setTextAlignment(NSTextAlignmentCenter);
    _timeLabel->setAccessibilityIdentifier("qrShareTime");
    _secondBackView->addSubview(_timeLabel);

    CGFloat top = CGRectGetMaxY(_secondBackView->frame()) + qrUnit(40);
    const std::vector<std::pair<const char*, const char*>> tips{{"share_tip_one", "QR_share_one_icon"},
                                                                {"share_tip_second", "QR_share_second_icon"},
                                                                {"share_tip_three", "QR_share_three_icon"}};
    CGFloat lastBottom = top;
    for (const auto& [key, icon] : tips) {
        auto label = NSNew<UILabel>();
        label->setNumberOfLines(0);
        label->setTextColor(LVColor::lv_colorWithHexString("#191F25"));
        label->setFont(UIFont::systemFontOfSize(14));
        label->setTextAlignment(NSTextAlignmentJustified);
        label->setText(NSLocalizedString(key, ""));
        UILabelHBExtension::hb_lineSpaceWithSpacing(*label, qrUnit(6));
        // Measured after the text, font and line spacing are set, since all three decide the
        // height. A translation that wraps onto more lines therefore pushes down everything below
        // it.
        const CGSize size = label->sizeThatFits(CGSizeMake(qrUnit(303), kQRShareUnbounded));
        label->setFrame(CGRectMake(qrUnit(48), top, qrUnit(303), size.height));
        label->setAccessibilityIdentifier(key);
        _scrollView->addSubview(label);
        auto iconView = NSNew<UIImageView>();
        iconView->setImage(UIImage::imageNamed(icon));
        iconView->setFrame(CGRectMake(qrUnit(24), top, qrUnit(16), qrUnit(18)));
        _scrollView->addSubview(iconView);
        lastBottom = CGRectGetMaxY(label->frame());
        // The next tip starts 16 units under this one, while lastBottom keeps the bottom without
        // that gap for placing the buttons.
        top = lastBottom + qrUnit(16);
    }

    _saveButton = UIButton::buttonWithType(UIButtonTypeCustom);
    _saveButton->setFrame(CGRectMake(qrUnit(24), lastBottom + qrUnit(60), qrUnit(154), qrUnit(44)));
    _saveButton->setTitle(NSLocalizedString("qr_share_save_picture", ""), UIControlStateNormal);
    _saveButton->setTitleColor(LVColor::lv_colorWithHexString("#0095FF"), UIControlStateNormal);
    _saveButton->titleLabel()->setFont(UIFont::systemFontOfSize(16));
    // Half of the 44-unit height, which makes the ends fully round.
    _saveButton->layer()->setCornerRadius(qrUnit(22));
    _saveButton->layer()->setBorderWidth(qrUnit(1));
    _saveButton->layer()->setBorderColor(LVColor::lv_colorWithHexString("#46B2FF")->CGColor());
    _saveButton->setAccessibilityIdentifier("qrShareSave");
    _saveButton->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto page = weak.lock()) page->savePicture();
    }, UIControlEventTouchUpInside, "savePicture:");
    _scrollView->addSubview(_saveButton);

    _shareButton = UIButton::buttonWithType(UIButtonTypeCustom);
    _shareButton->setFrame(CGRectMake(CGRectGetMaxX(_saveButton->frame()) + qrUnit(19), _saveButton->frame().origin.y, qrUnit(154), qrUnit(44)));
    _shareButton->setTitle(NSLocalizedString("share_title", ""), UIControlStateNormal);
    _shareButton->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    _shareButton->titleLabel()->setFont(UIFont::systemFontOfSize(16));
    _shareButton->layer()->setCornerRadius(qrUnit(22));
    // The corner radius alone would not cut the gradient background image, which would show square
    // corners.
    _shareButton->setClipsToBounds(true);
    const SACommonTools::Colors colours{LVColor::lv_colorWithHexString("#0095FF"), LVColor::lv_colorWithHexString("#46B2FF")};
    _shareButton->setBackgroundImage(SACommonTools::getGridientImageWithColors(colours, CGRectMake(0, 0, qrUnit(154), qrUnit(44))),
                                     UIControlStateNormal);
    _shareButton->setAccessibilityIdentifier("qrShareShare");
    _shareButton->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto page = weak.lock()) page->shareButton();
    }, UIControlEventTouchUpInside, "shareButton:");
    _scrollView->addSubview(_shareButton);

    // The content ends 60 units below the buttons, so they can be scrolled into view on a short
    // screen or with long tips.
    _scrollView->setContentSize(CGSizeMake(width, CGRectGetMaxY(_shareButton->frame()) + qrUnit(60)));
}

// The logo is found by type, as the first image view on the code picture. This relies on nothing
// else adding an image view there and on old subviews being removed before a new logo is added.
UIImageView::Ptr SAQRShareViewController::logoView() const {
    if (!_qrImageView) return nullptr;
    for (const auto& subview : _qrImageView->subviews())
        if (auto logo = std::dynamic_pointer_cast<UIImageView>(subview)) return logo;
    return nullptr;
}

// ---- The code ----

void SAQRShareViewController::emptyCard() {
    _timeLabel->setText("");
    _shareToken.clear();
    _qrImageView->setImage(nullptr);
    // Iterates over a copy, because removing a subview changes the list being walked.
    for (const auto& subview : std::vector<UIView::Ptr>(_qrImageView->subviews())) subview->removeFromSuperview();
    if (_expiryTimer) _expiryTimer->invalidate();
    _expiryTimer.reset();
}

void SAQRShareViewController::getData() {
    emptyCard();
    STProgressHUD::show();
    // Each request takes the next number. If request 1 is still out when request 2 is sent, reply
    // 1 finds the counter at 2 and is dropped without touching the card.
    const uint64_t generation = ++_requestGeneration;
    _requestPending = true;
    const NSDictionary parame{{"deviceSn", devideSn}, {"permission", PlistValue(permission)}};
    // The page waits for its reply even when left meanwhile, so the spinner it showed is always taken away.
    auto self = this->self<SAQRShareViewController>();
    dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), [self, parame, generation] {
        SAShareRequest::creatShareQrWithParame(
            parame,
            [self, generation](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
                // The request is issued from a background queue, so the outcome is moved to the
                // main queue before it touches the page's views or state.
                dispatch_async(dispatch_get_main_queue(), [self, generation, reply] {
                    if (generation != self->_requestGeneration) {
                        STProgressHUD::dismiss();
                        return;
                    }
                    self->_requestPending = false;
                    // The spinner is still up here; handleCreateReply either replaces it with an
                    // error message or dismisses it.
                    self->handleCreateReply(reply);
                });
            },
            [self, generation](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {
                dispatch_async(dispatch_get_main_queue(), [self, generation] {
                    STProgressHUD::dismiss();
                    if (generation != self->_requestGeneration) return;
                    self->_requestPending = false;
                    self->creatQrFail();
                });
            });
    });
}

void SAQRShareViewController::handleCreateReply(const PlistValue& reply) {
    const PlistValue& code = reply["code"];
    // A null code counts as success, so such a reply is judged by its token alone.
    const long long number = code.isNull() ? 1000 : code.longLongValue();
    if (number != 1000) {
        STProgressHUD::saas_otherShowErrorWithStatus(SAVideoTool::getServeceDetailCode(code));
        creatQrFail();
        return;
    }
    STProgressHUD::dismiss();
    const PlistValue& data = reply["data"];
    const std::string token = data["shareToken"].stringValue();
    if (!data.isDictionary() || token.empty()) {
        creatQrFail();
        return;
    }
    // A good code must not react to taps, which an earlier failure may have enabled.
    _qrImageView->setUserInteractionEnabled(false);
    const PlistValue& expireTime = data["expireTime"];
    // Shows the service's own value rather than the parsed moment, so the label is filled even
    // when the time cannot be read.
    _timeLabel->setText(NSString::stringWithFormat(NSLocalizedString("share_timeout_date", ""), expireTime.stringValue()));
    _shareToken = token;
    creatQrImageToken(kQRSharePrefix + _shareToken);
    // Comes last because it may find the code already expired and call creatQrFail. Run earlier,
    // its failure picture would be drawn over by the code.
    watchExpiry(expireTime);
}

std::optional<NSTimeInterval> SAQRShareViewController::secondsUntilExpiry(const PlistValue& expireTime) {
    auto moment = qrShareExpiryMoment(expireTime);
    if (!moment) return std::nullopt;
    // With an expiry at 1,700,000,600 and now at 1,700,000,000 this gives 600; it is negative once
    // the moment has passed.
    return *moment - NSDate::date().timeIntervalSince1970();
}

void SAQRShareViewController::watchExpiry(const PlistValue& expireTime) {
    // A code the service no longer takes is not left on the card to be scanned in vain. An unreadable time
    // leaves the code as it is: only the service knows when it ends.
    auto seconds = secondsUntilExpiry(expireTime);
    if (!seconds) return;
    if (*seconds <= 0) {
        creatQrFail();
        return;
    }
    auto weak = NSWeak<SAQRShareViewController>(this);
    // Fires once. The previous watch was already cancelled by emptyCard when the request was
    // started.
    _expiryTimer = NSTimer::scheduledTimerWithTimeInterval(*seconds, false, [weak](NSTimer&) {
        if (auto page = weak.lock()) page->creatQrFail();
    });
}

void SAQRShareViewController::creatQrImageToken(const std::string& text) {
    for (const auto& subview : std::vector<UIView::Ptr>(_qrImageView->subviews())) subview->removeFromSuperview();
    _qrImageView->setImage(codeImage(text));
    // Covers 30 × 30 of 163 × 163 units, about 3.4% of the picture. The hidden modules are made
    // good by the code's error correction, so a much larger logo could make it unscannable.
    const CGFloat logoSide = qrUnit(30);
    auto logo = NSNew<UIImageView>();
    logo->setImage(UIImage::imageNamed("AppIcon"));
    const CGRect bounds = _qrImageView->bounds();
    logo->setFrame(CGRectMake((bounds.size.width - logoSide) / 2, (bounds.size.height - logoSide) / 2, logoSide, logoSide));
    logo->layer()->setCornerRadius(3);
    logo->setClipsToBounds(true);
    logo->setAccessibilityIdentifier("qrShareLogo");
    _qrImageView->addSubview(logo);
}

// Shared end for a failed request, a refused reply, a missing token and an expired code. Clearing
// the token also makes saving and sharing refuse from then on.
void SAQRShareViewController::creatQrFail() {
    // The token of an ended code is of no use and is not kept.
    _shareToken.clear();
    if (_expiryTimer) _expiryTimer->invalidate();
    _expiryTimer.reset();
    for (const auto& subview : std::vector<UIView::Ptr>(_qrImageView->subviews())) subview->removeFromSuperview();
    _timeLabel->setText(NSLocalizedString("qr_creat_fail_show_text", ""));
    _qrImageView->setImage(UIImage::imageNamed("qr_load_fail_image"));
    _qrImageView->setUserInteractionEnabled(true);
}

void SAQRShareViewController::refreshTarget() {
    // Shown before the delay so that the tap gets an immediate response; getData keeps it up for
    // the request itself.
    STProgressHUD::show();
    emptyCard();
    // A second tap within the delay restarts the wait, so quick taps lead to one request instead
    // of several.
    if (_retryTimer) _retryTimer->invalidate();
    auto weak = NSWeak<SAQRShareViewController>(this);
    _retryTimer = NSTimer::scheduledTimerWithTimeInterval(kQRShareRetryDelay, false, [weak](NSTimer&) {
        if (auto page = weak.lock()) {
            // Cleared before the request starts, so retryPending is already false while
            // requestPending takes over.
            page->_retryTimer.reset();
            page->getData();
        }
    });
}

// ---- Saving and sharing ----

void SAQRShareViewController::savePicture() {
    // An empty token means the card shows a wait or a failure, which is not worth saving; an error
    // message is shown instead.
    if (_shareToken.empty()) {
        STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("qr_creat_fail_tip", ""));
        return;
    }
    SALibraryTool::shareInstance()->saveImageAskingAccess(
        [this] {
            if (!_shareImage) _shareImage = imageWithView(_secondBackView);
            return _shareImage;
        },
        kQRShareAlbum);
}

void SAQRShareViewController::shareButton() {
    if (_shareToken.empty()) {
        STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("qr_creat_fail_tip", ""));
        return;
    }
    if (!_shareImage) _shareImage = imageWithView(_secondBackView);
    // No sheet means nothing is presented. The path is left empty because a picture is shared, not
    // a file.
    if (auto sheet = SAVideoTool::shareMethodPath("", _shareImage)) presentViewController(sheet, true);
}

// ---- Pictures ----

UIImage::Ptr SAQRShareViewController::codeImage(const std::string& text) {
    // The scaling and the recolouring in one buffer: the same pixels as one step after the other.
    return SAQRCodeTools::transparentCodeImage(createQRForString(text), qrUnit(163), 0, 0, 0);
}

std::shared_ptr<CIImage> SAQRShareViewController::createQRForString(const std::string& text) {
    // Level M can restore roughly 15% of the code's data, which is what leaves room for the logo
    // in the middle.
    return SAQRCodeTools::createQRForString(text, "M");
}

UIImage::Ptr SAQRShareViewController::createNonInterpolatedUIImageFormCIImage(const std::shared_ptr<CIImage>& image,
                                                                              CGFloat size) {
    return SAQRCodeTools::createNonInterpolatedUIImageFormCIImage(image, size);
}

UIImage::Ptr SAQRShareViewController::imageBlackToTransparent(const UIImage::Ptr& image, int red, int green, int blue) {
    return SAQRCodeTools::imageBlackToTransparent(image, red, green, blue);
}

UIImage::Ptr SAQRShareViewController::imageWithView(const UIView::Ptr& view) {
    return SACommonTools::convertViewToImage(view);
}
