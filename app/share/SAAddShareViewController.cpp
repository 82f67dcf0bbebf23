/*
 * Shares a device with another account, named by a phone number that is typed or picked from the
 * contacts. Both ways end in _iphoneTextField, and addButtonClick takes the number from there. It
 * checks the number locally and asks for confirmation; sendShare then posts it with devideSn and
 * permission, and handleAddReply turns the reply code into a text and on success goes back to the
 * list of shares. devideSn, permission and iphoneNumberArray are only read here, so they have to
 * be filled before the button is used. Callbacks that need the page hold it weakly and do without
 * it when it is gone.
 */
#include "share/SAAddShareViewController.h"

#include <algorithm>

#include "Contacts/CNContactStore.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSString.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UITapGestureRecognizer.h"
#include "account/SAUserInfoModel.h"
#include "common/alerts/SAAlertView.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SACommonTools.h"
#include "common/tools/SAVideoTool.h"
#include "network/SAUserInfo.h"
#include "network/requests/SAShareRequest.h"
#include "share/SASharePersonsViewController.h"
#include "share/SAShareUnits.h"

namespace {

UILabel::Ptr addShareLabel(CGRect frame, const char* key, CGFloat fontSize, const char* colour) {
    auto label = UILabel::labelWithFrame(frame);
    label->setText(NSLocalizedString(key, ""));
    label->setFont(UIFont::systemFontOfSize(fontSize));
    label->setTextColor(LVColor::lv_colorWithHexString(colour));
    return label;
}

// Gives an empty string when no user info is loaded. addButtonClick has already refused an empty
// number before it compares, so that case matches nothing.
std::string addShareOwnPhone() {
    auto info = SAUserInfo::userInfo();
    const auto& model = info ? info->userInfoModel() : nullptr;
    return model ? model->phone : std::string();
}

void addShareText(const char* key) { STProgressHUD::saas_showWithStatus(NSLocalizedString(key, "")); }

}  // namespace

void SAAddShareViewController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    setTitle(NSLocalizedString("tvm_add_share", ""));
    view()->setBackgroundColor(LVColor::lv_colorWithHexString("#F7F7F8"));
    creatUI();
}

void SAAddShareViewController::creatUI() {
    // Frames are computed once from this width and stacked with CGRectGetMaxY. Adding up the
    // shareUnit arguments, the contact panel ends at 20 + 120 = 140, the caption covers 150 to
    // 194, the input row 204 to 300, and the button starts at 340.
    const CGFloat width = view()->bounds().size.width;
    auto weak = NSWeak<SAAddShareViewController>(this);

    _contactView = UIView::viewWithFrame(CGRectMake(0, shareUnit(20), width, shareUnit(120)));
    _contactView->setBackgroundColor(UIColor::whiteColor());
    _contactView->setAccessibilityIdentifier("shareContactsPanel");
    view()->addSubview(_contactView);
    auto head = UIImageView::imageViewWithImage(UIImage::imageNamed("default_share_head"));
    head->setFrame(CGRectMake(shareUnit(30), shareUnit(20), shareUnit(80), shareUnit(80)));
    _contactView->addSubview(head);
    _contactView->addSubview(
        addShareLabel(CGRectMake(CGRectGetMaxX(head->frame()) + shareUnit(20), shareUnit(38), 158, shareUnit(44)), "tvm_iphone_people", 16, "#191F25"));
    // The 200-point box is right-aligned, so its text ends at width - shareUnit(60) whatever its
    // length, and the arrow sits 6 points after that edge.
    auto select = addShareLabel(CGRectMake(width - shareUnit(60) - 200, shareUnit(40), 200, shareUnit(40)), "tvm_mail_select", 13, "#999999");
    select->setTextAlignment(NSTextAlignmentRight);
    _contactView->addSubview(select);
    auto arrow = UIImageView::imageViewWithImage(UIImage::imageNamed("home_enter"));
    arrow->setFrame(CGRectMake(CGRectGetMaxX(select->frame()) + 6, shareUnit(48), 12, 12));
    _contactView->addSubview(arrow);
    auto tap = NSAlloc<UITapGestureRecognizer>();
    tap->initWithTarget(nullptr, [weak](UIGestureRecognizer& recognizer) {
        if (auto page = weak.lock()) page->oneTap(recognizer);
    }, "oneTap:");
    _contactView->addGestureRecognizer(tap);

    auto caption = addShareLabel(CGRectMake(shareUnit(30), CGRectGetMaxY(_contactView->frame()) + shareUnit(10), width - shareUnit(60), shareUnit(44)),
                             "tvm_share_iphone_number", 12, "#999999");
    view()->addSubview(caption);

    _inputView = UIView::viewWithFrame(CGRectMake(0, CGRectGetMaxY(caption->frame()) + shareUnit(10), width, shareUnit(96)));
    _inputView->setBackgroundColor(UIColor::whiteColor());
    view()->addSubview(_inputView);
    // The field starts 30 units in and is 126 units narrower than the page, so it ends 96 units
    // before the right edge, exactly where the clear button begins.
    _iphoneTextField = UITextField::textFieldWithFrame(CGRectMake(shareUnit(30), 0, width - shareUnit(126), shareUnit(96)));
    _iphoneTextField->setPlaceholder(NSLocalizedString("tvm_please_white_iphone", ""));
    _iphoneTextField->setFont(UIFont::systemFontOfSize(16));
    _iphoneTextField->setKeyboardType(UIKeyboardTypeNumberPad);
    _iphoneTextField->setAccessibilityIdentifier("sharePhoneField");
    _iphoneTextField->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>& sender, UIEvent*) {
        if (auto page = weak.lock()) page->inputTextFieldChanged(std::dynamic_pointer_cast<UITextField>(sender));
    }, UIControlEventEditingChanged, "inputTextFieldChanged:");
    _inputView->addSubview(_iphoneTextField);
    _clearButton = UIButton::buttonWithType(UIButtonTypeCustom);
    _clearButton->setFrame(CGRectMake(width - shareUnit(96), 0, shareUnit(96), shareUnit(96)));
    _clearButton->setImage(UIImage::imageNamed("field_clear"), UIControlStateNormal);
    _clearButton->setAccessibilityIdentifier("sharePhoneClear");
    _clearButton->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>& sender, UIEvent*) {
        if (auto page = weak.lock()) page->cancelButtonClick(std::dynamic_pointer_cast<UIButton>(sender));
    }, UIControlEventTouchUpInside, "cancelButtonClick:");
    _inputView->addSubview(_clearButton);

    _addButton = UIButton::buttonWithType(UIButtonTypeCustom);
    const CGRect shareFrame = CGRectMake(shareUnit(48), CGRectGetMaxY(_inputView->frame()) + shareUnit(40), width - shareUnit(96), shareUnit(88));
    _addButton->setFrame(shareFrame);
    // Half of the height of 88 units, which gives fully round ends; the clipping below makes the
    // background image follow them.
    _addButton->layer()->setCornerRadius(shareUnit(44));
    _addButton->setClipsToBounds(true);
    _addButton->setTitle(NSLocalizedString("tvm_quickly_share", ""), UIControlStateNormal);
    _addButton->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    _addButton->titleLabel()->setFont(UIFont::systemFontOfSize(17));
    _addButton->setBackgroundImage(
        SACommonTools::getGridientImageWithColors(
            {LVColor::lv_colorWithHexString("#0095FF"), LVColor::lv_colorWithHexString("#46B2FF")},
            CGRectMake(0, 0, shareFrame.size.width, shareFrame.size.height)),
        UIControlStateNormal);
    _addButton->setAccessibilityIdentifier("sharePhoneButton");
    _addButton->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>& sender, UIEvent*) {
        if (auto page = weak.lock()) page->addButtonClick(std::dynamic_pointer_cast<UIButton>(sender));
    }, UIControlEventTouchUpInside, "addButtonClick:");
    view()->addSubview(_addButton);
}

void SAAddShareViewController::touchesBegan(const UITouchSet&, UIEvent*) { view()->endEditing(true); }

void SAAddShareViewController::inputTextFieldChanged(const UITextField::Ptr& textField) {
    if (!textField) return;
    // A Chinese input method's composition is left alone; the change that commits it applies the limit.
    auto mode = textField->textInputMode();
    if (mode && mode->primaryLanguage() == "zh-Hans" && textField->markedTextRange()) return;
    const std::string text = textField->text();
    // The length test and the cut both go through NSString, so they count in the same units;
    // std::string::size would count bytes and could cut inside a character.
    if (NSString::length(text) > NSUInteger(kMaxPhoneLength))
        textField->setText(NSString::substringToIndex(text, NSUInteger(kMaxPhoneLength)));
}

void SAAddShareViewController::cancelButtonClick(const UIButton::Ptr&) { _iphoneTextField->setText(""); }

void SAAddShareViewController::addButtonClick(const UIButton::Ptr&) {
    view()->endEditing(true);
    const std::string number = _iphoneTextField->text();
    // The local refusals run first, each with its own text, and the first that applies ends the
    // tap. No question is asked and nothing is sent for a number already known to be refused.
    if (number.empty()) return addShareText("shared_count_can_not_empty");
    if (!SACommonTools::isValidMobilePhone(number)) return addShareText("tvm_invalid_iphone");
    if (number == addShareOwnPhone()) return addShareText("tvm_share_no_me");
    // Shares of every state count: the service keeps one row for each receiver of a device.
    const bool listed = std::any_of(iphoneNumberArray.begin(), iphoneNumberArray.end(),
                                    [&](const SASharePersonModel::Ptr& share) { return share && share->account == number; });
    if (listed) return addShareText("tvm_share_exist");
    auto weak = NSWeak<SAAddShareViewController>(this);
    // The confirmed number is captured by value, so a later change of the field cannot alter who
    // receives the share. Index 1 is the second title, tvm_sure; another index, such as 0 for
    // tvm_cancel, sends nothing.
    SAAlertView::showWithTitle(NSString::stringWithFormat(NSLocalizedString("tvm_sure_share_device", ""), number), "",
                               {NSLocalizedString("tvm_cancel", ""), NSLocalizedString("tvm_sure", "")},
                               [weak, number](NSInteger index) {
                                   if (index != 1) return;
                                   if (auto page = weak.lock()) page->sendShare(number);
                               });
}

void SAAddShareViewController::sendShare(const std::string& account) {
    // The progress shown here is followed by a text from handleAddReply or from the failure
    // closure. When the page is gone by the time of the reply no text follows, so dismiss takes it
    // down.
    STProgressHUD::show();
    auto weak = NSWeak<SAAddShareViewController>(this);
    SAShareRequest::addShareWithParame(
        {{"deviceSn", devideSn}, {"account", account}, {"permission", permission}},
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            if (auto page = weak.lock())
                page->handleAddReply(reply);
            else
                STProgressHUD::dismiss();
        },
        [](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) { addShareText("tvm_share_fail"); });
}

void SAAddShareViewController::handleAddReply(const PlistValue& reply) {
    switch (reply["code"].longLongValue()) {
    case 1000: {
        addShareText("tvm_share_success");
        // Pops to the share list without animation if it is on the stack; otherwise this page
        // stays. The loop breaks right after the pop because the stack it walks has changed.
        if (auto navigation = navigationController()) {
            for (const auto& page : navigation->viewControllers()) {
                if (!std::dynamic_pointer_cast<SASharePersonsViewController>(page)) continue;
                navigation->popToViewController(page, false);
                break;
            }
        }
        // Posted after the pop, and also when there was no navigation controller or no list page,
        // so listeners hear of the new share either way.
        NSNotificationCenter::defaultCenter()->postNotificationName("SANotificationAddDeviceComplete");
        return;
    }
    case 2201: return addShareText("tvm_share_accout_no");
    case 3052: return addShareText("tvm_more_share_error");
    case 3038: return addShareText("tvm_device_can_not_share_to_yourself");
    // Codes without a text of their own get the same message as a failed request.
    default: return addShareText("tvm_share_fail");
    }
}

void SAAddShareViewController::oneTap(UIGestureRecognizer&) {
    view()->endEditing(true);
    // Only a refusal at the prompt is this page's to tell; an earlier denial gets the tool's own alert.
    const bool prompts =
        CNContactStore::authorizationStatusForEntityType(CNEntityTypeContacts) == CNAuthorizationStatusNotDetermined;
    auto weak = NSWeak<SAAddShareViewController>(this);
    // prompts had to be read before this call, since answering the prompt changes the status.
    // Granted opens the picker; refused with prompts true shows the text; refused with prompts
    // false shows nothing from here.
    SAVideoTool::CheckAddressBookAuthorization([weak, prompts](bool granted) {
        // Contacts may answer on another queue, so the work moves to the main one for UIKit, and
        // the weak pointer is locked only there.
        dispatch_async(dispatch_get_main_queue(), [weak, prompts, granted] {
            auto page = weak.lock();
            if (!page) return;
            if (granted)
                page->presentContactPicker();
            else if (prompts)
                addShareText("tvm_mail_open_power");
        });
    });
}

void SAAddShareViewController::presentContactPicker() {
    // A second tap while something is already presented is ignored.
    if (presentedViewController()) return;
    auto picker = NSNew<CNContactPickerViewController>();
    picker->setDelegate(self<SAAddShareViewController>());
    // Limits a contact's details to phone numbers, so the property handed to contactPicker is one
    // of them.
    picker->setDisplayedPropertyKeys({CNContactPhoneNumbersKey});
    picker->setModalPresentationStyle(UIModalPresentationFullScreen);
    presentViewController(picker, true);
}

void SAAddShareViewController::contactPicker(CNContactPickerViewController& picker,
                                             const CNContactProperty::Ptr& contactProperty) {
    // A missing property or value leaves the number empty, and that empty text then replaces
    // whatever was typed.
    std::string number = contactProperty && contactProperty->value() ? contactProperty->value()->stringValue() : "";
    // Spaces go, as in 12 34 56 becoming 123456; other characters stay, and addButtonClick judges
    // the result like a typed number.
    number = NSString::stringByReplacingOccurrencesOfString(number, " ", "");
    auto weak = NSWeak<SAAddShareViewController>(this);
    picker.dismissViewControllerAnimated(true, [weak, number] {
        if (auto page = weak.lock()) page->_iphoneTextField->setText(number);
    });
}
