/*
 * Sets the first password of a device found on the local network and then either adds the device
 * or stores the password of one already known. A tap checks and keeps the password in pwd, which
 * the later steps read instead of the field. If the model's active_status calls for it, a request
 * goes out through the player SDK, and its answer returns in deviceSearchCallBackData, which goes
 * on to addDevice. From there liveBranch() decides: the live path saves the password and returns
 * to the preview page, the other adds the device, runs handler and pops. The models must be set
 * before the view loads, since viewDidLoad copies their texts once.
 */
#include "adddevice/SALanAddActivateController.h"

#include <algorithm>
#include <cmath>

#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSNotificationCenter.h"
#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UINavigationItem.h"
#include "adddevice/SALanAddDeviceRequest.h"
#include "adddevice/SALanAddViews.h"
#include "common/alerts/QZCAlertHelper.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/NBVTimeOutTools.h"
#include "common/tools/SACommonTools.h"
#include "live/SAAllConnectViewController.h"
#include "live/SARTVideoPreviewViewController.h"
#include "network/SAAppSettings.h"
#include "network/SANotificationNames.h"
#include "network/SARequestManager.h"
#include "network/devicelink/SAOneSendData.h"

namespace {

UILabel::Ptr rowLabel(const std::string& key) {
    auto label = UILabel::labelWithFrame(CGRectZero);
    label->setText(NSLocalizedString(key, ""));
    label->setFont(UIFont::systemFontOfSize(15));
    label->setTextColor(UIColor::colorWithRed(25 / 255.0, 31 / 255.0, 37 / 255.0, 1));
    return label;
}

// A field that is not editable takes no touches and is greyed; an editable one keeps the default
// text colour.
UITextField::Ptr rowField(const std::string& placeholderKey, const std::string& text, bool editable) {
    auto field = UITextField::textFieldWithFrame(CGRectZero);
    field->setPlaceholder(NSLocalizedString(placeholderKey, ""));
    field->setText(text);
    field->setFont(UIFont::systemFontOfSize(15));
    field->setUserInteractionEnabled(editable);
    if (!editable) field->setTextColor(UIColor::colorWithWhite(0.45, 1));
    return field;
}

void activateToast(const std::string& key) {
    QZCAlertHelper::shareAlertHelper()->alertToastMainThreadOnWindow(NSLocalizedString(key, ""));
}

}  // namespace

// The full rule is applied on the tap only. Typing enables the button by length alone, so an
// enabled button can still end in the device_pwd_rule toast.
bool SALanAddActivateController::passwordPasses(const std::string& password) {
    return SACommonTools::checkStrongPassword(password, kShortestPassword, kLongestPassword, kClassesNeeded);
}

void SALanAddActivateController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    auto root = view();
    root->setBackgroundColor(UIColor::whiteColor());
    // On the live path, or for a device already added, the title and the button speak of
    // activation alone; otherwise the button also promises the add.
    const bool activationTitle = liveBranch() || (model && model->hasAdd);
    labelTitle = UILabel::labelWithFrame(CGRectZero);
    labelTitle->setText(NSLocalizedString(activationTitle ? "device_activation" : "lan_active", ""));
    labelTitle->setFont(UIFont::systemFontOfSize(23, UIFontWeightMedium));
    labelTitle->setTextAlignment(NSTextAlignmentCenter);
    tipIcon = UIImageView::imageViewWithImage(UIImage::imageNamed("LV_hud_info"));
    tipLabel = UILabel::labelWithFrame(CGRectZero);
    tipLabel->setText(NSLocalizedString("device_needs_to_be_activated_before_it_can_be_added", ""));
    tipLabel->setFont(UIFont::systemFontOfSize(13));
    tipLabel->setTextColor(UIColor::colorWithRed(74 / 255.0, 75 / 255.0, 92 / 255.0, 1));
    tipLabel->setNumberOfLines(0);
    tipLabel->setAdjustsFontSizeToFitWidth(true);
    tipLabel->setMinimumScaleFactor(0.5);
    tipIcon->setHidden(liveBranch());
    tipLabel->setHidden(liveBranch());

    snLabel = rowLabel("write_device_sn_please");
    nsTextField = rowField("write_device_sn_please", channelModel ? channelModel->deviceSn : std::string(), false);
    nsLine = UIView::viewWithFrame(CGRectZero);
    nsLine->setBackgroundColor(UIColor::colorWithRed(237 / 255.0, 237 / 255.0, 238 / 255.0, 1));
    for (const UIView::Ptr& item : std::initializer_list<UIView::Ptr>{snLabel, nsTextField, nsLine}) item->setHidden(!liveBranch());
    // Distance from the top inset to the IP row. On the live path the serial row goes 52 points
    // higher, at 65, in the room left by the hidden tip; on the other path the tip ends at 80 and
    // the rows start at 85.
    topConstraint = liveBranch() ? 117 : 85;

    ipLabel = rowLabel("ip_adress");
    textFieldIP = rowField("ip_adress", model ? model->ip : std::string(), false);
    portLabel = rowLabel("port");
    textFieldPort = rowField("port", model ? model->port : std::string(), false);
    nameLabel = rowLabel("device_name");
    // The add stores this user with the device: shown, not edited.
    textFieldName = rowField("device_name", SAAppSettings::shared().deviceDefaultUser, false);
    pwdLabel = rowLabel("device_pwd");
    textFieldPwd = rowField("pleaseInputDevpwd", "", true);
    textFieldPwd->setSecureTextEntry(true);
    textFieldPwd->setAccessibilityIdentifier("activatePassword");
    auto weak = NSWeak(this);
    textFieldPwd->addTarget(
        nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
            if (auto page = weak.lock()) page->pwdTextFieldDidChange();
        },
        UIControlEventEditingChanged, "pwdTextFieldDidChange:");
    auto eyeHolder = UIView::viewWithFrame(CGRectMake(0, 0, 40, 40));
    eyeButton = UIButton::buttonWithType(UIButtonTypeCustom);
    // The height follows the shorter screen side, so rotation does not change it: 375 points give
    // 375 * 80 / 750 = 40.
    eyeButton->setFrame(CGRectMake(0, 0, 40, std::min(lvScreenWidth(), lvScreenHeight()) * 80 / 750));
    eyeButton->setImage(UIImage::imageNamed("field_look_off"), UIControlStateNormal);
    eyeButton->setImage(UIImage::imageNamed("field_look_on"), UIControlStateSelected);
    eyeButton->setAccessibilityIdentifier("activatePasswordEye");
    eyeButton->addTarget(
        nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
            if (auto page = weak.lock()) page->securityBtnClicked();
        },
        UIControlEventTouchUpInside, "securityBtnClicked:");
    eyeHolder->addSubview(eyeButton);
    textFieldPwd->setRightView(eyeHolder);
    textFieldPwd->setRightViewMode(UITextFieldViewModeAlways);

    buttonActive = UIButton::buttonWithType(UIButtonTypeCustom);
    buttonActive->setTitle(NSLocalizedString(activationTitle ? "device_activation" : "device_active_add", ""),
                           UIControlStateNormal);
    buttonActive->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    buttonActive->layer()->setCornerRadius(22);
    buttonActive->setClipsToBounds(true);
    // Matches the empty password field; pwdTextFieldDidChange enables it.
    buttonActive->setEnabled(false);
    buttonActive->setAccessibilityIdentifier("activateButton");
    buttonActive->addTarget(
        nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
            if (auto page = weak.lock()) page->activeButtonDidClicked();
        },
        UIControlEventTouchUpInside, "activeButtonDidClicked:");
    for (const UIView::Ptr& item : std::initializer_list<UIView::Ptr>{
             labelTitle, tipIcon, tipLabel, snLabel, nsTextField, nsLine, ipLabel, textFieldIP, portLabel, textFieldPort,
             nameLabel, textFieldName, pwdLabel, textFieldPwd, buttonActive})
        root->addSubview(item);
}

void SALanAddActivateController::viewDidAppear(bool animated) {
    SABaseViewController::viewDidAppear(animated);
    if (textFieldPwd) textFieldPwd->setUserInteractionEnabled(true);
}

// Also runs when another page is pushed on top, not just when this one is left.
void SALanAddActivateController::viewWillDisappear(bool animated) {
    SABaseViewController::viewWillDisappear(animated);
    NBVTimeOutTools::sharedInstance()->invalidate();
}

void SALanAddActivateController::viewWillLayoutSubviews() {
    // Layout can come before viewDidLoad has made the views; labelTitle is the first of them.
    if (!labelTitle) return;
    const CGFloat width = view()->bounds().size.width;
    // The form starts under the navigation bar, which the page's view extends beneath.
    const CGFloat below = view()->safeAreaInsets().top;
    labelTitle->setFrame(CGRectMake(15, below + 6, width - 30, 32));
    tipIcon->setFrame(CGRectMake(16, below + 50, 16, 16));
    tipLabel->setFrame(CGRectMake(38, below + 46, width - 54, 34));
    // The captions take the longest one's width (at least 90 points, at most two fifths of the page).
    CGFloat caption = 90;
    // Hidden captions are skipped, so the serial caption widens the column on the live path only.
    // Rounding up keeps a fractional width from cutting the last letter.
    for (const auto& label : {snLabel, ipLabel, portLabel, nameLabel, pwdLabel})
        if (!label->isHidden()) caption = std::max(caption, std::ceil(label->sizeThatFits(CGSizeMake(width, 44)).width));
    // On a 375-point page the limit is 150. A longest caption of 112.3 points gives 113, so the
    // fields start at 16 + 113 + 4 = 133 and are 226 wide; a caption of 180 is held to 150 and
    // leaves the fields 189.
    caption = std::min(caption, std::floor(width * 0.4));
    const CGFloat fieldX = 16 + caption + 4;
    CGFloat top = below + topConstraint;
    // Places one 44-point row and moves top down by 52, which leaves a gap of 8. The order of the
    // calls below is therefore the order on screen.
    const auto row = [&](const UILabel::Ptr& label, const UITextField::Ptr& field) {
        label->setFrame(CGRectMake(16, top, caption, 44));
        field->setFrame(CGRectMake(fieldX, top, width - fieldX - 16, 44));
        top += 52;
    };
    // Must come before the first row call, while top is still the IP row's. The serial row ends 8
    // points above it, exactly where the line is drawn.
    if (liveBranch()) {
        snLabel->setFrame(CGRectMake(16, top - 52, caption, 44));
        nsTextField->setFrame(CGRectMake(fieldX, top - 52, width - fieldX - 16, 44));
        nsLine->setFrame(CGRectMake(16, top - 8, width - 32, 0.7));
    }
    row(ipLabel, textFieldIP);
    row(portLabel, textFieldPort);
    row(nameLabel, textFieldName);
    row(pwdLabel, textFieldPwd);
    const CGSize button = CGSizeMake(width - 70, 44);
    // Drawn again at each layout because the image is made for the button's size, which follows
    // the page's width. After four rows top has moved by 208, so off the live path the button
    // starts 85 + 208 + 30 = 323 points below the inset.
    buttonActive->setBackgroundImage(SALanAddGradientImage(button), UIControlStateNormal);
    buttonActive->setFrame(CGRectMake(35, top + 30, button.width, button.height));
}

void SALanAddActivateController::pwdTextFieldDidChange() {
    // Seven bytes keep the button disabled, eight enable it.
    buttonActive->setEnabled(textFieldPwd->text().size() > 7);
}

void SALanAddActivateController::securityBtnClicked() {
    // Selected means the password is readable. The flag is flipped first and the field then takes
    // its opposite: the first tap selects the eye and turns secure entry off.
    eyeButton->setSelected(!eyeButton->isSelected());
    textFieldPwd->setSecureTextEntry(!eyeButton->isSelected());
}

// Reads pwd and not the password field, so pwd has to be set first. The device_id sent here is the
// serial that deviceSearchCallBackData expects back.
NSDictionary SALanAddActivateController::activationRequest() const {
    return {{"method", "activate_device_req"},
            {"device_id", model ? model->sn : std::string()},
            {"name", textFieldName ? textFieldName->text() : std::string()},
            {"passwd", pwd}};
}

void SALanAddActivateController::activeButtonDidClicked() {
    view()->endEditing(true);
    const std::string typed = textFieldPwd->text();
    if (!passwordPasses(typed)) return activateToast("device_pwd_rule");
    // Kept from here on, so later typing cannot make the password that is saved differ from the
    // one the device was given.
    pwd = typed;
    if (!model) return;
    // Only status 2 leads to an activation request. With any other value the device goes straight
    // to addDevice, which is also how a further tap behaves after a successful activation has set
    // the status to 1.
    if (model->active_status != 2) {
        STProgressHUD::show();
        return addDevice();
    }
    // Tested before the progress display is shown, so this exit has nothing to dismiss.
    if (SARequestManager::sharedManager()->status() == 0)
        return activateToast("device_activation_failed_please_try_again");
    STProgressHUD::show();
    _activating = true;
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    // The delegate is set before the request goes out, so that even a quick answer reaches this
    // page. shared_from_this needs the page to be held by a shared_ptr already.
    sdk->setDeviceSearchDelegate(std::static_pointer_cast<SALanAddActivateController>(shared_from_this()));
    sdk->activeDeviceInfoDic(activationRequest());
}

void SALanAddActivateController::deviceSearchCallBackData(const PlistValue& data) {
    auto weak = NSWeak(this);
    // The answer is handled on the main queue because it changes views and navigation. The data is
    // captured by value to outlast this call, and the page is held weakly in case it closes in
    // between.
    dispatch_async(dispatch_get_main_queue(), [weak, data] {
        auto page = weak.lock();
        // The delegate can receive other messages too; anything but an activation answer is
        // dropped without touching the state or the progress display.
        if (!page || !data.isDictionary() || data["method"].stringValue() != "activate_device_resp" ||
            !data["method"].isString() || !page->model)
            return;
        // Another device's answer activates nothing here.
        const PlistValue& named = data["device_id"];
        if (!named.isString() || named.stringValue() != page->model->sn) return;
        page->_activating = false;
        const PlistValue& code = data["errorcode"];
        // Only a numeric 0 counts as success. A missing code, the string "0" or a boolean false
        // falls through to the failure toast.
        if (code.isNumber() && !code.isBool() && code.longLongValue() == 0) {
            // Recorded before the add, so that a later attempt does not activate the device a
            // second time. The progress display stays up for addDevice.
            page->model->active_status = 1;
            return page->addDevice();
        }
        activateToast("device_activation_failed_please_try_again");
        STProgressHUD::dismiss();
    });
}

// Reached from the tap when no activation is needed and from the activation answer when it was.
// Both ways pwd is already set; the live path also needs a channelModel, which is used unchecked.
void SALanAddActivateController::addDevice() {
    if (liveBranch()) {
        channelModel->devicePwd = pwd;
        return deviceUpdataSeverPwd();
    }
    auto weak = NSWeak(this);
    if (SARequestManager::sharedManager()->status() == 0) {
        // The message appears even if the page has gone by then; only the pop needs it. On this
        // way out handler is not called.
        dispatch_async(dispatch_get_main_queue(), [weak] {
            STProgressHUD::dismiss();
            STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("device_activation_succeeded_but_failed_to_add", ""));
            if (auto page = weak.lock())
                if (auto navigation = page->navigationController()) navigation->popViewControllerAnimated(true);
        });
        return;
    }
    STProgressHUD::show();
    SALanAddDeviceRequest::deviceAddRequestWithModel(model, pwd, true, [weak](bool added) {
        auto page = weak.lock();
        if (!page) return;
        // Set before handler runs, so that whoever it informs finds the model up to date. Handler
        // and pop follow a failed add as well.
        if (added && page->model) page->model->hasAdd = true;
        if (page->handler) page->handler();
        if (auto navigation = page->navigationController()) navigation->popViewControllerAnimated(true);
    });
}

void SALanAddActivateController::deviceUpdataSeverPwd() {
    auto weak = NSWeak(this);
    // Copied out of the page because the answer may arrive after it is gone, and the stored
    // password must still be updated then.
    const std::string serial = channelModel->deviceSn, password = pwd;
    SAOneSendData::changeSeverPwd(pwd, channelModel, [weak, serial, password](bool ok, long long) {
        STProgressHUD::dismiss();
        // The device took the password either way; only a stored one is reported as done.
        STProgressHUD::saas_otherShowErrorWithStatus(
            NSLocalizedString(ok ? "device_activation_succeeded" : "device_activation_succeeded_but_not_saved", ""));
        // Other pages are told and the stored password is replaced only when the save succeeded.
        if (ok) {
            NSNotificationCenter::defaultCenter()->postNotificationName(SANotificationAddDeviceComplete);
            SAAllConnectViewController::shareAllVideoManageVC()->updateDevicePassword(serial, password);
        }
        // The return to the live page happens after success and failure alike, and is the one step
        // here that needs this page alive.
        if (auto page = weak.lock()) page->returnToLive();
    });
}

void SALanAddActivateController::returnToLive() {
    auto navigation = navigationController();
    if (!navigation) return;
    // The stack is searched from its root, so the lowest preview page wins and all pages above it
    // go. With root, preview, settings and this page stacked, the user lands on the preview.
    for (const auto& page : navigation->viewControllers())
        if (std::dynamic_pointer_cast<SARTVideoPreviewViewController>(page)) {
            navigation->popToViewController(page, true);
            // Leaves the loop at once, since the pop has changed the stack being walked.
            return;
        }
    // Without a preview page in the stack the root is the fallback.
    navigation->popToRootViewControllerAnimated(true);
}

void SALanAddActivateController::back() {
    // On the live path going back skips the pages in between, just as a finished activation does;
    // otherwise the base class decides.
    if (liveBranch()) return returnToLive();
    SABaseViewController::back();
}
