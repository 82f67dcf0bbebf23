/*
 * Runs one page in two modes, chosen by isReceiveRemote: showing an operation code to save or
 * share, or entering one to accept. Both modes share the card and text field from
 * creatCommonViews, which must run before either mode's own views are added. When showing, the
 * code and expiry come from remoteModel, and the page is rendered once into a picture used by both
 * buttons. When entering, a code of full length enables the button, and a successful reply runs
 * refreshBlock and leaves the page.
 */
#include "contractor/SARemoteIdentifierCodeViewController.h"

#include <algorithm>
#include <cmath>

#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSString.h"
#include "MJExtension/MJExtension.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXMacros/LVSystemCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "PLXUIKit/UIView+LVAdd.h"
#include "UIKit/NSAttributedString.h"
#include "UIKit/NSStringDrawing.h"
#include "UIKit/UIActivityViewController.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UINavigationController.h"
#include "common/alerts/SAAlertView.h"
#include "common/categories/UIView+Extension.h"
#include "common/hud/SATipsProgressHud.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/QZCCreatImage.h"
#include "common/tools/SACommonTools.h"
#include "common/tools/SAVideoTool.h"
#include "media/SALibraryTool.h"
#include "network/SABaseModel.h"
#include "network/requests/SAMineModuleRequest.h"

namespace {

// Used twice, as the card's margin on the page and as the margin of the box inside the card, so a
// change moves both.
constexpr CGFloat kSide = 32;
// Sets both the field's maximum length and the length that enables the accept button. If the two
// differed, the button could stay disabled for good.
constexpr NSInteger kCodeLength = 6;

// Takes components from 0 to 255: rgb(0, 149, 255) is the same blue as "#0095FF".
UIColor::Ptr rgb(CGFloat red, CGFloat green, CGFloat blue) {
    return UIColor::colorWithRed(red / 255, green / 255, blue / 255, 1);
}

UIButton::Ptr roundButton(CGRect frame, const std::string& titleKey, const UIColor::Ptr& titleColor) {
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setFrame(frame);
    button->setTitle(NSLocalizedString(titleKey, ""), UIControlStateNormal);
    button->setTitleColor(titleColor, UIControlStateNormal);
    button->titleLabel()->setFont(UIFont::systemFontOfSize(16));
    // Half of the 44-point height that the callers pass, which gives fully rounded ends.
    button->layer()->setCornerRadius(22);
    button->setClipsToBounds(true);
    return button;
}

// The reply codes that carry a text of their own.
const char* acceptCodeKey(int64_t code) {
    // A null result tells handleAcceptReply to show the message from the reply instead.
    switch (code) {
        case 1001: return "message_code_1001";
        case 1004: return "request_error";
        case 3058: return "remote_code_3058";
        case 3059: return "remote_code_3059";
        default: return nullptr;
    }
}

}  // namespace

// Splits the height left over by the card, the 44-point button row and the bars into three equal
// gaps. On a 390 by 844 screen with bars of 91, the card is 1.2 * 326 = 391.2 high, 317.8 remains,
// and the gap is 105 after cutting the fraction.
CGFloat SARemoteIdentifierCodeViewController::layoutGap() {
    const CGFloat width = lvScreenWidth(), height = lvScreenHeight();
    return std::trunc((height - 1.2 * (width - 2 * kSide) - 44 - lvStatusBarAndNavigationBarHeight()) / 3);
}

CGFloat SARemoteIdentifierCodeViewController::containerTop() const {
    // The mode is read while the views are built, so isReceiveRemote has to be set before the view
    // loads.
    return isReceiveRemote ? std::trunc(lvAdaptedWidth(125)) : layoutGap() + 5;
}

void SARemoteIdentifierCodeViewController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    setTitle(NSLocalizedString("remote_operation", ""));
    creatCommonViews();
    if (isReceiveRemote) {
        creatEnteringViews();
    } else {
        creatShowingViews();
        // Runs after creatShowingViews, because it writes into the expiry label made there. It
        // sends no request: the values are already in remoteModel.
        requestForOperationCode();
    }
}

// ---- Layout ----

void SARemoteIdentifierCodeViewController::creatCommonViews() {
    const CGFloat width = lvScreenWidth();
    backImageView = NSNew<UIImageView>();
    backImageView->setImage(UIImage::imageNamed("remoteBack"));
    backImageView->setFrame(view()->bounds());
    backImageView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    view()->addSubview(backImageView);

    const CGFloat containerWidth = width - 2 * kSide;
    containerCodeView = NSNew<UIView>();
    containerCodeView->setFrame(CGRectMake(kSide, containerTop(), containerWidth, 1.2 * containerWidth));
    containerCodeView->setAccessibilityIdentifier("remoteCodeContainer");
    view()->addSubview(containerCodeView);

    codeBackImageView = NSNew<UIImageView>();
    codeBackImageView->setImage(UIImage::imageNamed("codeBack"));
    codeBackImageView->setFrame(containerCodeView->bounds());
    containerCodeView->addSubview(codeBackImageView);

    codeCaptionLabel = NSNew<UILabel>();
    codeCaptionLabel->setText(NSLocalizedString("remote_operationCode", ""));
    codeCaptionLabel->setTextColor(LVColor::lv_colorWithHexString("#0095FF"));
    codeCaptionLabel->setFont(UIFont::systemFontOfSize(16, UIFontWeightMedium));
    codeCaptionLabel->setTextAlignment(NSTextAlignmentCenter);
    // The height of 1e6 stands for no limit, and rounding up keeps a fraction of a point from
    // clipping the text.
    const CGFloat captionHeight = std::ceil(codeCaptionLabel->sizeThatFits(CGSizeMake(containerWidth, 1e6)).height);
    codeCaptionLabel->setFrame(CGRectMake(0, 40, containerWidth, captionHeight));
    containerCodeView->addSubview(codeCaptionLabel);

    const CGFloat boxWidth = containerWidth - 2 * kSide;
    codeBoxView = NSNew<UIView>();
    // The box hangs below the measured caption, so a taller caption font moves it down. On a
    // 390-point screen the card is 326 wide and the box 262 by 117.9.
    codeBoxView->setFrame(CGRectMake(kSide, CGRectGetMaxY(codeCaptionLabel->frame()) + 30, boxWidth, 0.45 * boxWidth));
    codeBoxView->setBackgroundColor(UIColor::whiteColor());
    codeBoxView->layer()->setCornerRadius(6);
    codeBoxView->setClipsToBounds(true);
    containerCodeView->addSubview(codeBoxView);

    // The inner shadow: white strips just outside the box whose shadows fall onto its edges.
    const CGRect box = codeBoxView->frame();
    // Each strip is 5 thick and stops 3 points short of the box at both ends, which keeps it away
    // from the rounded corners.
    const CGFloat thick = 5, inset = 3;
    struct Strip {
        CGRect frame;
        CGFloat offset;
    };
    const Strip strips[] = {
        {CGRectMake(box.origin.x - thick, box.origin.y + inset, thick, box.size.height - 2 * inset), 2},       // left
        {CGRectMake(box.origin.x + inset, box.origin.y - thick, box.size.width - 2 * inset, thick), 2},        // top
        {CGRectMake(box.origin.x + inset, CGRectGetMaxY(box), box.size.width - 2 * inset, thick), -2},         // bottom
        {CGRectMake(CGRectGetMaxX(box), box.origin.y + inset, thick, box.size.height - 2 * inset), -2}};       // right
    for (const auto& strip : strips) {
        auto line = NSNew<UIView>();
        line->setFrame(strip.frame);
        line->setBackgroundColor(UIColor::whiteColor());
        UIViewExtension::shadow(line, UIColor::colorWithWhite(0, 0.15), 1, 5, CGSizeMake(strip.offset, 0));
        // The strips go into the card and not into the box, which clips its content and would cut
        // them off. Added after the box, they lie above it, so their shadows are visible on it.
        containerCodeView->addSubview(line);
    }

    remoteCodeTF = NSAlloc<XXTextField>();
    remoteCodeTF->init();
    // The field lives in the box's own coordinates, hence bounds and not frame, with 20 points
    // free on each side.
    remoteCodeTF->setFrame(CGRectInset(codeBoxView->bounds(), 20, 20));
    remoteCodeTF->setFont(UIFont::systemFontOfSize(34, UIFontWeightMedium));
    remoteCodeTF->setTextColor(UIColor::blackColor());
    remoteCodeTF->setTextAlignment(NSTextAlignmentCenter);
    remoteCodeTF->setAccessibilityIdentifier("remoteCodeField");
    codeBoxView->addSubview(remoteCodeTF);
}

void SARemoteIdentifierCodeViewController::creatShowingViews() {
    const CGFloat width = lvScreenWidth();
    // The field only displays the code here, so it must not take the keyboard.
    remoteCodeTF->setEnabled(false);

    codeTimeLabel = NSNew<UILabel>();
    codeTimeLabel->setFont(UIFont::systemFontOfSize(14));
    codeTimeLabel->setNumberOfLines(0);
    codeTimeLabel->setTextAlignment(NSTextAlignmentCenter);
    codeTimeLabel->setTextColor(rgb(74, 75, 92));
    codeTimeLabel->setAccessibilityIdentifier("remoteCodeTime");
    containerCodeView->addSubview(codeTimeLabel);
    // The text is still empty, so this gives the label its place with zero height;
    // requestForOperationCode lays it out again once it has a text.
    layoutCodeTimeLabel();

    // The page owns the buttons and they own their actions, so a strong capture would keep the
    // page alive after it is closed.
    auto weak = NSWeak<SARemoteIdentifierCodeViewController>(this);
    const CGFloat top = CGRectGetMaxY(containerCodeView->frame()) + layoutGap();
    // Two margins of 24 and a space of 20 come off the width: 390 points leave 161 for each
    // button, the first from 24 to 185 and the second from 205 to 366.
    const CGFloat buttonWidth = (width - 24 - 24 - 20) / 2;
    saveAlbumBtn = roundButton(CGRectMake(24, top, buttonWidth, 44), "qr_share_save_picture", UIColor::whiteColor());
    saveAlbumBtn->setBackgroundColor(UIColor::clearColor());
    saveAlbumBtn->layer()->setBorderWidth(1);
    saveAlbumBtn->layer()->setBorderColor(UIColor::whiteColor()->CGColor());
    saveAlbumBtn->setAccessibilityIdentifier("remoteCodeSave");
    saveAlbumBtn->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>& sender, UIEvent*) {
        if (auto page = weak.lock()) page->saveAlbumAction(std::dynamic_pointer_cast<UIButton>(sender));
    }, UIControlEventTouchUpInside, "saveAlbumAction:");
    view()->addSubview(saveAlbumBtn);

    shareBtn = roundButton(CGRectMake(CGRectGetMaxX(saveAlbumBtn->frame()) + 20, top, buttonWidth, 44), "tvm_share",
                           LVColor::lv_colorWithHexString("#0095FF"));
    shareBtn->setBackgroundColor(UIColor::whiteColor());
    shareBtn->setAccessibilityIdentifier("remoteCodeShare");
    shareBtn->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>& sender, UIEvent*) {
        if (auto page = weak.lock()) page->shareAction(std::dynamic_pointer_cast<UIButton>(sender));
    }, UIControlEventTouchUpInside, "shareAction:");
    view()->addSubview(shareBtn);
}

// Must be called after each change of the label's text, as the frame is computed by hand.
void SARemoteIdentifierCodeViewController::layoutCodeTimeLabel() {
    if (!codeTimeLabel) return;
    const CGRect container = containerCodeView->bounds();
    const CGFloat labelWidth = container.size.width - 2 * 15;
    const CGFloat height = codeTimeLabel->text().empty()
                               ? 0
                               : std::ceil(codeTimeLabel->sizeThatFits(CGSizeMake(labelWidth, 1e6)).height);
    // The bottom edge stays 72 points above the card's end and extra lines grow upwards. In a card
    // 391 high, a text of 34 starts at 391 - 72 - 34 = 285.
    codeTimeLabel->setFrame(CGRectMake(15, container.size.height - 72 - height, labelWidth, height));
}

void SARemoteIdentifierCodeViewController::creatEnteringViews() {
    const CGFloat width = lvScreenWidth(), height = lvScreenHeight();
    remoteCodeTF->setEnabled(true);
    remoteCodeTF->setInputType(XXTextField::InputTypeUnsignedInt);
    remoteCodeTF->setMaxLength(kCodeLength);
    const std::string placeholder = NSLocalizedString("remote_iputPlease", "");
    remoteCodeTF->setPlaceholder(placeholder);
    // The box is narrow for 34 points: a longer placeholder shrinks rather than lose its end.
    CGFloat placeholderSize = 34;
    // The width the field really gives its placeholder, measured after the font and frame are set,
    // since both can affect it.
    const CGFloat room = remoteCodeTF->placeholderRectForBounds(remoteCodeTF->bounds()).size.width;
    const CGFloat natural =
        NSStringDrawing::sizeWithAttributes(placeholder, {{NSFontAttributeName, UIFont::systemFontOfSize(34, UIFontWeightMedium)}}).width;
    // Scales the font by the missing width and rounds down to a tenth, so the text does not end up
    // wider than the room. With 222 points of room and a natural width of 300, 34 * 222 / 300 =
    // 25.16 becomes 25.1. The check for a positive room keeps a field without width from producing
    // a size of zero or less.
    if (room > 0 && natural > room) placeholderSize = std::floor(34 * room / natural * 10) / 10;
    remoteCodeTF->setAttributedPlaceholder(NSAttributedString(
        placeholder, {{NSForegroundColorAttributeName, LVColor::lv_colorWithHexString("#999999")},
                      {NSFontAttributeName, UIFont::systemFontOfSize(placeholderSize, UIFontWeightMedium)}}));
    auto weak = NSWeak<SARemoteIdentifierCodeViewController>(this);
    remoteCodeTF->setTextFieldChange([weak](XXTextField&, const std::string& text) {
        auto page = weak.lock();
        // The button is created further down, so the callback checks for it in case the text
        // changes first.
        if (page && page->receiveRemoteBtn)
            page->receiveRemoteBtn->setEnabled(NSInteger(NSString::length(text)) == kCodeLength);
    });

    detailDesLabel = NSNew<UILabel>();
    detailDesLabel->setText(NSLocalizedString("remote_detailDes", ""));
    detailDesLabel->setTextColor(UIColor::whiteColor());
    detailDesLabel->setFont(UIFont::systemFontOfSize(14));
    detailDesLabel->setNumberOfLines(0);
    const CGFloat descriptionWidth = width - 2 * kSide;
    detailDesLabel->setFrame(CGRectMake(kSide, 60, descriptionWidth,
                                        std::ceil(detailDesLabel->sizeThatFits(CGSizeMake(descriptionWidth, 1e6)).height)));
    detailDesLabel->setAccessibilityIdentifier("remoteCodeDetail");
    view()->addSubview(detailDesLabel);
    // On a narrow phone the description can run past the card's design top: the card then starts below it.
    const CGFloat clear = std::ceil(CGRectGetMaxY(detailDesLabel->frame()));
    // A card at 120 under a description that starts at 60 and is 85 high moves to 145. Its
    // contents follow, because they are placed relative to the card.
    if (containerCodeView->frame().origin.y < clear) UIViewLVAdd::setTop(containerCodeView, clear);

    const CGRect container = containerCodeView->bounds();
    // The button ends 61 points above the bottom of the card. It uses the card's bounds, so the
    // shift above does not affect it.
    receiveRemoteBtn = roundButton(CGRectMake(kSide, container.size.height - 61 - 44, container.size.width - 2 * kSide, 44),
                                   "accept_operation_and_maintenance", UIColor::whiteColor());
    const CGFloat shortSide = std::min(width, height);
    // The gradient is drawn small, 66 by 28 points for a short side of 375, and the button
    // stretches it to its own size as a background image.
    receiveRemoteBtn->setBackgroundImage(
        QZCCreatImage::creatImageFromColors({rgb(0, 149, 255), rgb(70, 178, 255)}, 1,
                                            CGRectMake(0, 0, shortSide * 132 / 750, shortSide * 56 / 750)),
        UIControlStateNormal);
    // The field starts empty, and no change callback has run yet to switch the button off.
    receiveRemoteBtn->setEnabled(false);
    receiveRemoteBtn->setAccessibilityIdentifier("remoteCodeAccept");
    receiveRemoteBtn->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>& sender, UIEvent*) {
        if (auto page = weak.lock()) page->receiveRemoteAction(std::dynamic_pointer_cast<UIButton>(sender));
    }, UIControlEventTouchUpInside, "receiveRemoteAction:");
    containerCodeView->addSubview(receiveRemoteBtn);
}

// ---- Showing mode ----

void SARemoteIdentifierCodeViewController::requestForOperationCode() {
    // Without a model the field stays empty, and saving and sharing are then refused by
    // refuseWithoutCode.
    if (!remoteModel) return;
    if (!remoteModel->operationCode.empty()) remoteCodeTF->setText(remoteModel->operationCode);
    if (!remoteModel->expiredTime.empty() && codeTimeLabel) {
        // The localized text is itself the format and receives the expiry time as its argument, so
        // each translation needs a matching placeholder.
        codeTimeLabel->setText(NSString::stringWithFormat(NSLocalizedString("remote_expiredTime", ""), remoteModel->expiredTime));
        layoutCodeTimeLabel();
    }
}

// ---- Entering mode ----

void SARemoteIdentifierCodeViewController::receiveRemoteAction(const UIButton::Ptr&) { acceptRemoteRequest(); }

void SARemoteIdentifierCodeViewController::acceptRemoteRequest() {
    STProgressHUD::show();
    auto weak = NSWeak<SARemoteIdentifierCodeViewController>(this);
    // The button is enabled at exactly six characters, so a tap sends a code of full length; the
    // method itself does not check it again.
    SAMineModuleRequest::acceptRemoteOperationWithParam(
        NSDictionary{{"operationCode", remoteCodeTF->text()}},
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            // Placed before the page check, so that leaving the page during the request does not
            // leave the spinner on screen.
            STProgressHUD::dismiss();
            if (auto page = weak.lock()) page->handleAcceptReply(reply);
        },
        // The client reports the failure itself.
        [](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) { STProgressHUD::dismiss(); });
}

void SARemoteIdentifierCodeViewController::handleAcceptReply(const PlistValue& reply) {
    // Any other kind of reply ends here without a message; the spinner is already down.
    if (!reply.isDictionary()) return;
    const auto base = mj_objectWithKeyValues<SABaseModel>(reply);
    // -1 matches none of the known codes, so a reply that cannot be mapped ends in the error
    // branch with an empty message.
    const int64_t code = base ? base->code() : -1;
    if (code == 1000) {
        SATipsProgressHud::showHUDWithTips(NSLocalizedString("remote_accept_success", ""));
        // The block is optional and runs before the pop, while this page is still on the
        // navigation stack.
        if (refreshBlock) refreshBlock();
        if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
        return;
    }
    const char* key = acceptCodeKey(code);
    // A known code shows its translated text, for example 3058 the one under "remote_code_3058";
    // other codes show the service's own message.
    STProgressHUD::saas_otherShowErrorWithStatus(key ? NSLocalizedString(key, "") : (base ? base->msg() : ""));
}

// ---- The picture of the page ----

bool SARemoteIdentifierCodeViewController::refuseWithoutCode() const {
    // An empty field means remoteModel brought no code, and a picture without it would be of no
    // use. Returns true after showing the error, so callers stop at once.
    if (!remoteCodeTF || !remoteCodeTF->text().empty()) return false;
    STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("failed_to_obtain_remote_operation_and_maintenance_ID", ""));
    return true;
}

const UIImage::Ptr& SARemoteIdentifierCodeViewController::pageImage() {
    // The first picture is kept and returned from then on, so a change to the page after that does
    // not show in it. If rendering gave null, the next call tries again.
    if (!shareImage) {
        // The buttons are hidden only while the view is drawn, so they do not appear in the
        // picture, and come back straight afterwards.
        for (const auto& button : {saveAlbumBtn, shareBtn})
            if (button) button->setHidden(true);
        shareImage = imageWithView(view());
        for (const auto& button : {saveAlbumBtn, shareBtn})
            if (button) button->setHidden(false);
    }
    return shareImage;
}

void SARemoteIdentifierCodeViewController::shareAction(const UIButton::Ptr&) {
    if (refuseWithoutCode()) return;
    // The sheet is presented only when the tool returns one; otherwise the tap has no visible
    // effect.
    if (auto sheet = SAVideoTool::shareMethodPath("", pageImage())) presentViewController(sheet, true);
}

void SARemoteIdentifierCodeViewController::saveAlbumAction(const UIButton::Ptr&) {
    // Checked before the library is involved, so a page without a code does not lead to a request
    // for photo access.
    if (refuseWithoutCode()) return;
    SALibraryTool::shareInstance()->saveImageAskingAccess([this] { return pageImage(); }, kAlbumName);
}

UIImage::Ptr SARemoteIdentifierCodeViewController::imageWithView(const UIView::Ptr& view) {
    return SACommonTools::convertViewToImage(view);
}
