/*
 * Builds the receiver form in code and carries one phone number from it to the code page. The text
 * field is the only holder of that number: typing, the clear button and a contact pick write to
 * it, and the checks and the code page read it back. A tap on the next button runs the checks,
 * then the alert, then openCodePage; a tap on the card runs the permission request, then the
 * picker, whose answer lands in the field. The handlers hold the page weakly, so a late answer
 * does nothing once the page is gone.
 */
#include "settings/transfer/SADeviceTransferViewController.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSString.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UITapGestureRecognizer.h"
#include "account/SAUserInfoModel.h"
#include "common/alerts/SAAlertView.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SACommonTools.h"
#include "common/tools/SAVideoTool.h"
#include "home/scene/SASceneReply.h"
#include "network/SAUserInfo.h"
#include "settings/transfer/SADeviceTransferCodeViewController.h"

namespace {

// An empty result covers a missing user info, a missing model and a model without a number alike,
// so callers need a single test.
std::string ownPhone() {
    auto info = SAUserInfo::userInfo();
    const auto& model = info ? info->userInfoModel() : nullptr;
    return model ? model->phone : std::string();
}

// The key is looked up in the localised strings here, so callers pass a key and not finished text.
UILabel::Ptr transferLabel(CGRect frame, const std::string& key, CGFloat size, UIColor::Ptr colour,
                           NSTextAlignment alignment) {
    auto l = UILabel::labelWithFrame(frame);
    l->setText(NSLocalizedString(key, ""));
    l->setFont(UIFont::systemFontOfSize(size));
    l->setTextColor(std::move(colour));
    l->setTextAlignment(alignment);
    return l;
}

}  // namespace

void SADeviceTransferViewController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    setupView();
}

// Frames are set once, from top to bottom, each block starting from the bottom edge of the one
// above. A change of height therefore moves everything below it, and the order of the blocks
// matters.
void SADeviceTransferViewController::setupView() {
    setTitle(NSLocalizedString("mine_transfer_title", ""));
    auto root = view();
    root->setBackgroundColor(UIColor::colorWithRed(247 / 255.0, 247 / 255.0, 248 / 255.0, 1));
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    // Lengths are written for a 750 unit wide design, and u converts them to points by the shorter
    // side. On a 375 point wide screen u is 0.5, so the 120 unit card is 60 points high. V is the
    // full current width, which is not the shorter side in landscape.
    const CGFloat u = std::min(screen.width, screen.height) / 750, V = screen.width;
    const CGFloat top = SASceneReply::barsHeight();
    auto grey = UIColor::colorWithRed(153 / 255.0, 153 / 255.0, 153 / 255.0, 1);

    auto card = UIView::viewWithFrame(CGRectMake(0, top + 20 * u, V, 120 * u));
    card->setBackgroundColor(UIColor::whiteColor());
    card->setAccessibilityIdentifier("transferContacts");
    _cardView = card;
    auto avatar = NSNew<UIImageView>();
    avatar->setFrame(CGRectMake(30 * u, 20 * u, 80 * u, 80 * u));
    avatar->setImage(UIImage::imageNamed("default_share_head"));
    card->addSubview(avatar);
    // The label's middle is 38 + 44 / 2 = 60 units, the same as the avatar's 20 + 80 / 2, so both
    // sit on the centre line of the 120 unit card. The width of 158 and the font size are plain
    // points and do not scale.
    card->addSubview(transferLabel(CGRectMake(CGRectGetMaxX(avatar->frame()) + 20 * u, 38 * u, 158, 44 * u),
                                   "tvm_iphone_people", 16,
                                   UIColor::colorWithRed(25 / 255.0, 31 / 255.0, 37 / 255.0, 1), NSTextAlignmentLeft));
    // Subtracting the fixed 200 points of width puts the right edge 60 units from the screen's
    // edge. On a 375 point screen the label runs from 145 to 345.
    card->addSubview(transferLabel(CGRectMake(V - 60 * u - 200, 40 * u, 200, 40 * u), "tvm_mail_select", 13, grey,
                                   NSTextAlignmentRight));
    // The page owns the controls that keep these handlers, so a strong capture would form a cycle
    // and the page would not be freed.
    auto weak = NSWeak<SADeviceTransferViewController>(this);
    auto tap = NSNew<UITapGestureRecognizer>();
    tap->addTarget(nullptr, [weak](UIGestureRecognizer&) {
        if (auto page = weak.lock()) page->oneTap();
    }, "oneTap");
    card->addGestureRecognizer(tap);
    root->addSubview(card);

    auto tip = transferLabel(CGRectMake(30 * u, CGRectGetMaxY(card->frame()) + 10 * u, V, 44 * u),
                             "mine_transfer_tips3", 12, grey, NSTextAlignmentLeft);
    root->addSubview(tip);
    _tipLabel = tip;

    auto strip = UIView::viewWithFrame(CGRectMake(0, CGRectGetMaxY(tip->frame()) + 10 * u, V, 96 * u));
    strip->setBackgroundColor(UIColor::whiteColor());
    _inputStrip = strip;
    _iphoneTextField = NSNew<UITextField>();
    // The width leaves out the 30 unit margin and the 96 unit clear button, so the two meet
    // without overlapping: on a 375 point screen the field ends at 15 + 312 = 327, where the
    // button begins.
    _iphoneTextField->setFrame(CGRectMake(30 * u, 0, V - 126 * u, 96 * u));
    _iphoneTextField->setPlaceholder(NSLocalizedString("Login_Input_Phone", ""));
    _iphoneTextField->setFont(UIFont::systemFontOfSize(16));
    _iphoneTextField->setKeyboardType(UIKeyboardTypeNumberPad);
    _iphoneTextField->setAccessibilityIdentifier("transferPhone");
    // UIKit sends this event for the user's edits and not for setText from code. That is why the
    // cut in textChanged does not call itself again and a picked number keeps its full length.
    _iphoneTextField->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto page = weak.lock()) page->textChanged();
    }, UIControlEventEditingChanged, "textChanged:");
    strip->addSubview(_iphoneTextField);
    _clearButton = UIButton::buttonWithType(UIButtonTypeCustom);
    _clearButton->setFrame(CGRectMake(V - 96 * u, 0, 96 * u, 96 * u));
    _clearButton->setImage(UIImage::imageNamed("field_clear"), UIControlStateNormal);
    _clearButton->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto page = weak.lock()) page->_iphoneTextField->setText("");
    }, UIControlEventTouchUpInside, "clearClick:");
    strip->addSubview(_clearButton);
    root->addSubview(strip);

    _nextButton = UIButton::buttonWithType(UIButtonTypeCustom);
    _nextButton->setFrame(CGRectMake(48 * u, CGRectGetMaxY(strip->frame()) + 40 * u, V - 96 * u, 88 * u));
    // Half of the 88 unit height, which makes both ends half circles.
    _nextButton->layer()->setCornerRadius(44 * u);
    _nextButton->setClipsToBounds(true);
    _nextButton->setTitle(NSLocalizedString("next_step", ""), UIControlStateNormal);
    _nextButton->titleLabel()->setFont(UIFont::systemFontOfSize(17));
    _nextButton->setBackgroundColor(LVColor::lv_colorWithHexString("#46B2FF"));
    _nextButton->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto page = weak.lock()) page->addButtonClick();
    }, UIControlEventTouchUpInside, "addButtonClick:");
    root->addSubview(_nextButton);
}

// A number pad has no return key, so a touch on the page's free area is the way to close it.
void SADeviceTransferViewController::touchesBegan(const UITouchSet&, UIEvent*) { view()->endEditing(true); }

void SADeviceTransferViewController::textChanged() {
    // A Chinese input method's composition is left alone; the next change after it applies the limit.
    auto mode = _iphoneTextField->textInputMode();
    // All three conditions must hold to wait: with another input language, or with nothing marked,
    // the limit applies at once.
    auto marked = _iphoneTextField->markedTextRange();
    if (mode && mode->primaryLanguage() == "zh-Hans" && marked && marked->length > 0) return;
    const std::string text = _iphoneTextField->text();
    // Twelve digits become the first eleven; text within the limit is not written back.
    if (NSString::length(text) > 11) _iphoneTextField->setText(NSString::substringToIndex(text, 11));
}

// The checks run in order and the first that fails shows its message and ends the call. An empty
// field passes the comparison with the own number, which is known to be non-empty by then, and is
// left to the validity check.
void SADeviceTransferViewController::addButtonClick() {
    view()->endEditing(true);
    const std::string typed = _iphoneTextField->text(), own = ownPhone();
    // The code goes to the own phone: without one the code page could only refuse, so say so before anything.
    if (own.empty()) return STProgressHUD::saas_showWithStatus(NSLocalizedString("mine_transfer_no_phone", ""));
    if (typed == own) return STProgressHUD::saas_showWithStatus(NSLocalizedString("tvm_share_no_me", ""));
    if (!SACommonTools::isValidMobilePhone(typed))
        return STProgressHUD::saas_showWithStatus(NSLocalizedString("Login_Invalid_Phone_Please_reEnter", ""));
    auto weak = NSWeak<SADeviceTransferViewController>(this);
    SAAlertView::showWithTitle(NSLocalizedString("trans_send_code", "") + own, "",
                               {NSLocalizedString("cancel", ""), NSLocalizedString("sure", "")}, [weak](NSInteger index) {
        // The index follows the button list: 0 is cancel and 1 is sure.
        if (index != 1) return;
        if (auto page = weak.lock()) page->openCodePage();
    });
}

// Does no checking of its own and relies on addButtonClick having done it. The fields are filled
// before the push because the code page sends its code on opening and needs the own number by
// then.
void SADeviceTransferViewController::openCodePage() {
    auto page = NSNew<SADeviceTransferCodeViewController>();
    page->upMobilePhone = _iphoneTextField->text();
    page->mobilePhone = ownPhone();
    page->transCloud = _transCloud;
    page->channelModel = _channelModel;
    if (auto navigation = navigationController()) navigation->pushViewController(page, true);
}

void SADeviceTransferViewController::oneTap() {
    view()->endEditing(true);
    auto weak = NSWeak<SADeviceTransferViewController>(this);
    SAVideoTool::CheckAddressBookAuthorization([weak](bool granted) {
        if (!granted) return;
        // The answer may come from the permission prompt's queue.
        dispatch_async(dispatch_get_main_queue(), [weak] {
            if (auto page = weak.lock()) page->showContactPicker();
        });
    });
}

void SADeviceTransferViewController::showContactPicker() {
    // Two quick taps can each queue a call; the first presents the picker and the second stops
    // here.
    if (presentedViewController()) return;
    auto picker = NSNew<CNContactPickerViewController>();
    // shared_from_this needs the page to be owned by a shared_ptr already.
    picker->setDelegate(std::static_pointer_cast<SADeviceTransferViewController>(shared_from_this()));
    picker->setDisplayedPropertyKeys({CNContactPhoneNumbersKey});
    picker->setModalPresentationStyle(UIModalPresentationFullScreen);
    presentViewController(picker, true);
}

// A missing property or value gives an empty number, which empties the field. Erasing searches
// again from the same position, so runs of blanks go too: "138 0013  8000" becomes "13800138000".
// Other signs, such as a plus or a dash, stay and meet the validity check on next.
void SADeviceTransferViewController::contactPicker(CNContactPickerViewController& picker,
                                                   const CNContactProperty::Ptr& contactProperty) {
    std::string number = contactProperty && contactProperty->value() ? contactProperty->value()->stringValue() : std::string();
    // Every blank goes, between digit groups too (the address book writes some as no-break spaces); the
    // typing limit is not applied to a pick.
    for (const char* blank : {"\xC2\xA0", " ", "\t"})
        for (size_t at = number.find(blank); at != std::string::npos; at = number.find(blank, at))
            number.erase(at, std::char_traits<char>::length(blank));
    auto weak = NSWeak<SADeviceTransferViewController>(this);
    // The number is captured by value because the completion can run after this method has
    // returned.
    picker.dismissViewControllerAnimated(true, [weak, number] {
        if (auto page = weak.lock()) page->_iphoneTextField->setText(number);
    });
}
