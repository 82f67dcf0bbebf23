/*
 * Takes a phone on a camera's hotspot to the camera's live view by setting or checking its
 * password. Each appearance starts from the waiting view: the Wi-Fi name is tested, and after a
 * delay discovery and a probe with an empty password run side by side. The probe's errorcode picks
 * the form through controlType, or leads to the no-device view, whose button starts the search
 * again. Discovery fills searchModel, which the two password commands require before they send.
 * Leaving the page stops the timer, the request and discovery, since their callbacks would
 * otherwise act on a page out of sight.
 */
#include "adddevice/SAApControlPasswordVC.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSJSONSerialization.h"
#include "Foundation/NSString.h"
#include "MJExtension/MJExtension.h"
#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UIActivityIndicatorView.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UINavigationController.h"
#include "adddevice/SAConectWifiTipVC.h"
#include "adddevice/SADeviceAddHelper.h"
#include "adddevice/SAHotspotPageParts.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SACommonTools.h"
#include "common/tools/SAHotspotTools.h"
#include "common/tools/SALocationRequest.h"
#include "common/tools/SAVideoTool.h"
#include "live/SAApVideoPreviewController.h"
#include "network/SABaseModel.h"
#include "network/devicelink/SASecondVideoTRequest.h"

namespace {

namespace Hotspot = SAHotspotPageParts;

std::string apPasswordText(const char* key) { return NSLocalizedString(key, ""); }

// Used twice: with an empty password to learn which form the camera needs, and with the typed
// password to check it.
NSDictionary probeCommand() { return {{"method", "account_get_users"}, {"level", "Administrator"}}; }

// What the page makes of a reply: the relay's code first, then the camera's own errorcode.
struct Outcome {
    bool relayOK = false;
    // Empty when no code could be read, which is kept apart from 0, the code for success.
    std::optional<long long> errorcode;
};

// Sorts a reply into three cases: refused by the relay, passed on without a readable camera code,
// and passed on with one. The camera's code is read only after the relay accepted, so a refusal
// always leaves errorcode empty.
Outcome outcomeOf(const PlistValue& reply) {
    Outcome outcome;
    const auto model = mj_objectWithKeyValues<SABaseModel>(reply);
    // Both 1000 and 0 count as accepted, and a reply that gives no model counts as refused.
    outcome.relayOK = model && (model->code() == 1000 || model->code() == 0);
    if (outcome.relayOK) outcome.errorcode = SAApControlPasswordVC::cameraErrorcode(reply);
    return outcome;
}

}  // namespace

// ---- The no-device view ----

void SAAplinkSearchNoDeviceView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    setBackgroundColor(UIColor::whiteColor());
    titleLabel = Hotspot::label(apPasswordText("lan_add_no_device"), UIFont::systemFontOfSize(23, UIFontWeightMedium),
                                "#000000", NSTextAlignmentCenter);
    tipImage1 = UIImageView::imageViewWithImage(UIImage::imageNamed("ap_no_search_tip1"));
    tipImage2 = UIImageView::imageViewWithImage(UIImage::imageNamed("ap_no_search_tip2"));
    mark1 = UIImageView::imageViewWithImage(UIImage::imageNamed("tip_mark_icon"));
    mark2 = UIImageView::imageViewWithImage(UIImage::imageNamed("tip_mark_icon"));
    tipLabel1 = Hotspot::label(apPasswordText("please_check_connect_ap"), UIFont::systemFontOfSize(14), "#4A4B5C");
    tipLabel2 = Hotspot::label(apPasswordText("if_net_check_fail_ret_search"), UIFont::systemFontOfSize(14), "#4A4B5C");
    tipLabel1->setNumberOfLines(0);
    tipLabel2->setNumberOfLines(0);
    searchButton = Hotspot::gradientButton(apPasswordText("search_again"), "apSearchAgain");
    Hotspot::onTap(searchButton, this, &SAAplinkSearchNoDeviceView::reSearchDevice, "reSearchDevice:");
    for (const UIView::Ptr& item : std::initializer_list<UIView::Ptr>{titleLabel, tipImage1, tipImage2, mark1, mark2,
                                                                      tipLabel1, tipLabel2, searchButton})
        addSubview(item);
}

// Places two blocks of picture, dot and text under the title, each from the bottom of the one
// above. With texts 20 points high, the first picture spans 79 to 204 and its text 216 to 236, the
// second picture 266 to 391 and its text 403 to 423, and the button starts at 473.
void SAAplinkSearchNoDeviceView::layoutSubviews() {
    UIView::layoutSubviews();
    const CGFloat width = bounds().size.width;
    titleLabel->setFrame(CGRectMake(0, 7, width, 32));
    tipImage1->setFrame(CGRectMake(24, CGRectGetMaxY(titleLabel->frame()) + 40, 327, 125));
    // The dot starts 18 points under the picture and the text 12, so the 6 point dot sits beside
    // the first line. From a picture at x 24 the dot ends at 30 and the text starts at 36.
    const auto tip = [&](const UIView::Ptr& image, const UIView::Ptr& mark, const UILabel::Ptr& text) {
        mark->setFrame(CGRectMake(image->frame().origin.x, CGRectGetMaxY(image->frame()) + 18, 6, 6));
        // Measured at the same 312 width the label is given, so the wrapped text fits. The floor
        // of 20 holds one line's room when the text is empty.
        const CGSize fits = text->sizeThatFits(CGSizeMake(312, 1000));
        text->setFrame(CGRectMake(CGRectGetMaxX(mark->frame()) + 6, CGRectGetMaxY(image->frame()) + 12, 312,
                                  std::max<CGFloat>(fits.height, 20)));
    };
    tip(tipImage1, mark1, tipLabel1);
    tipImage2->setFrame(CGRectMake(24, CGRectGetMaxY(tipLabel1->frame()) + 30, 327, 125));
    tip(tipImage2, mark2, tipLabel2);
    Hotspot::gradientButtonFrame(searchButton, CGRectMake(35, CGRectGetMaxY(tipLabel2->frame()) + 50, width - 70, 44));
}

void SAAplinkSearchNoDeviceView::reSearchDevice() {
    // The delegate is held weakly because the page owns this view; with the page gone the tap does
    // nothing.
    if (auto held = delegate.lock()) held->reSearchDevice();
}

// ---- Commands ----

SAChannelModel::Ptr SAApControlPasswordVC::hotspotTarget(const std::string& password) {
    // The serial stays out of the envelope over the hotspot; the transport leaves it out for isApwifi.
    return SAApVideoPreviewController::hotspotChannelModel("", password);
}

// The camera's own answer arrives as JSON text inside the "data" string of the relay's reply, so
// it has to be parsed a second time. A reply of another shape gives an empty value.
PlistValue SAApControlPasswordVC::cameraReply(const PlistValue& reply) {
    if (!reply.isDictionary() || !reply["data"].isString()) return PlistValue();
    return NSJSONSerialization::JSONObjectWithData(std::string_view(reply["data"].stringValue()));
}

// Reads error.errorcode out of the inner answer: a "data" text of {"error":{"errorcode":1004}}
// gives 1004. A missing part at one of these levels gives an empty result, never 0, so it cannot
// pass for success.
std::optional<long long> SAApControlPasswordVC::cameraErrorcode(const PlistValue& reply) {
    const PlistValue answer = cameraReply(reply);
    if (!answer.isDictionary() || !answer["error"].isDictionary()) return std::nullopt;
    const PlistValue& code = answer["error"]["errorcode"];
    // The code is taken as a number or as text, so 1014 and "1014" give the same result.
    if (code.isNumber()) return code.longLongValue();
    if (code.isString()) {
        const std::string text = code.stringValue();
        if (!text.empty() && text.size() < 12 && text.find_first_not_of("-0123456789") == std::string::npos)
            return std::stoll(text);
    }
    return std::nullopt;
}

// ---- Lifecycle ----

void SAApControlPasswordVC::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    view()->setBackgroundColor(UIColor::whiteColor());
    creatSubView();
}

void SAApControlPasswordVC::viewWillAppear(bool animated) {
    // This runs again on return from the live view too, so the page goes back to waiting and
    // probes anew instead of showing the earlier form.
    SABaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, true);
    backScrollView->setHidden(true);
    backLoadingScrollView->setHidden(false);
    getLocalAndWifiName();
}

void SAApControlPasswordVC::viewDidAppear(bool animated) {
    SABaseViewController::viewDidAppear(animated);
    STProgressHUD::dismiss();
}

void SAApControlPasswordVC::viewWillDisappear(bool animated) {
    SABaseViewController::viewWillDisappear(animated);
    // Cancelled before discovery is reset, because the delayed block would start discovery and the
    // probe again. Zero marks that no block is waiting.
    if (_afterSearchTask) NSRunLoop::mainRunLoop()->cancelScheduledBlock(_afterSearchTask);
    _afterSearchTask = 0;
    SASecondVideoTRequest::cancelRequest();
    // Cleared here because the command was just cancelled; left set, it would make the confirm
    // button ignore taps after the page returns.
    _commandRunning = false;
    // Discovery keeps asking the hotspot otherwise, and its late results would land on a page no one sees.
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    sdk->deviceDiscoveryReset();
    sdk->setDeviceSearchDelegate({});
}

// Compares addresses with the controller now in front, so it is false when another page covers
// this one, even though this one is still on the stack.
bool SAApControlPasswordVC::isVisiblePage() const { return SAVideoTool::getCurrentViewController().get() == this; }

// ---- The hotspot ----

void SAApControlPasswordVC::getLocalAndWifiName() {
    const auto name = SALocationRequest::shareInstance()->getCurrentWifiName();
    // rfind with position 0 tests whether the name starts with the prefix. This accepts a hotspot
    // by its prefix alone; the test against this page's serial comes later in
    // judgeCurrentWifiName. A missing name is treated as having left the hotspot.
    if (name && name->rfind(SAHotspotTools::kHotspotPrefix, 0) == 0) return deviceSearch();
    apChangePophRoot();
}

// More than a query: on false it has already tried to report the change and leave the page, so
// callers have to stop without showing anything further.
bool SAApControlPasswordVC::judgeCurrentWifiName() {
    const bool onHotspot = SAHotspotTools::isOnHotspotOfDevice(deviceSn);
    if (!onHotspot) apChangePophRoot();
    return onHotspot;
}

void SAApControlPasswordVC::apChangePophRoot() {
    // Late answers can reach this point after another page has come to the front, and popping then
    // would close that page's stack.
    if (!isVisiblePage()) return;
    STProgressHUD::saas_otherShowErrorWithStatus(apPasswordText("ap_config_wifi_change_tip"));
    if (auto navigation = navigationController()) navigation->popToRootViewControllerAnimated(true);
}

// Starts a round afresh: old discovery is reset and a block still waiting is cancelled before a
// new one is scheduled, so repeated calls leave one pending search rather than several.
void SAApControlPasswordVC::deviceSearch() {
    QZSPlayerSDK::shareInstanceSDK()->deviceDiscoveryReset();
    if (_afterSearchTask) NSRunLoop::mainRunLoop()->cancelScheduledBlock(_afterSearchTask);
    auto weak = NSWeak(this);
    _afterSearchTask = NSRunLoop::mainRunLoop()->scheduleBlockAfterDelay(kSearchDelay, [weak] {
        if (auto page = weak.lock()) {
            // Cleared before the work starts, since the block has fired and its handle must not be
            // cancelled later.
            page->_afterSearchTask = 0;
            page->afterSearch();
        }
    });
}

void SAApControlPasswordVC::afterSearch() {
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    // Set before discovery starts, so that an early result already finds its receiver.
    sdk->setDeviceSearchDelegate(std::static_pointer_cast<SAApControlPasswordVC>(shared_from_this()));
    sdk->deviceDiscoveryStartAutoFast(kDiscoveryMilliseconds);
    // The probe does not wait for discovery. A form can therefore appear before searchModel is
    // filled, which is why the commands check for the record themselves.
    checkStartPasswordMethod();
}

// ---- The probe and the forms ----

void SAApControlPasswordVC::checkStartPasswordMethod() {
    auto weak = NSWeak(this);
    // The empty password is the point of the probe: the way the camera answers it tells which form
    // to show.
    SASecondVideoTRequest::secondSendDataWithModel(
        hotspotTarget(""), probeCommand(),
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            auto page = weak.lock();
            if (!page) return;
            const Outcome outcome = outcomeOf(reply);
            if (!outcome.relayOK) {
                // judgeCurrentWifiName comes first, so a phone that changed networks is sent away
                // instead of being told that no camera was found.
                if (page->judgeCurrentWifiName()) page->showNoDeviceView();
                return;
            }
            STProgressHUD::dismiss();
            const long long code = outcome.errorcode.value_or(-1);
            // Codes 0 and 1014 open the form for setting a password, and 1004 the one for entering
            // the existing password. Another code, or none, falls through to the no-device view;
            // the -1 is only a filler and matches none of them.
            if (outcome.errorcode && (code == 0 || code == 1014)) return page->showFormOfType(1);
            if (outcome.errorcode && code == 1004) return page->showFormOfType(2);
            if (page->judgeCurrentWifiName()) page->showNoDeviceView();
        },
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {
            // No answer at all ends the same way as a refusal by the relay.
            auto page = weak.lock();
            if (page && page->judgeCurrentWifiName()) page->showNoDeviceView();
        });
}

// The type is stored first because creatSubView takes its texts and visibility from it. Both
// scroll views are removed before the rebuild, or the old ones would stay in the page underneath.
// The new password field starts empty.
void SAApControlPasswordVC::showFormOfType(NSInteger type) {
    controlType = type;
    backScrollView->removeFromSuperview();
    backLoadingScrollView->removeFromSuperview();
    creatSubView();
    backScrollView->setHidden(false);
    backLoadingScrollView->setHidden(true);
    if (noDeviceView) noDeviceView->setHidden(true);
}

void SAApControlPasswordVC::creatSubView() {
    // Runs from viewDidLoad with the type the page starts with, and again for each form. It makes
    // a new waiting view and a new form each time and leaves one of the two visible: waiting for
    // type 0, the form otherwise.
    auto root = view();
    const CGRect bounds = root->bounds();
    // The waiting view.
    backLoadingScrollView = NSNew<UIScrollView>();
    backLoadingScrollView->initWithFrame(bounds);
    backLoadingScrollView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    backLoadingScrollView->setBackgroundColor(UIColor::whiteColor());
    auto waitTitle = Hotspot::label(apPasswordText("ap_connect"), UIFont::boldSystemFontOfSize(23), "#000000",
                                    NSTextAlignmentCenter);
    waitTitle->setFrame(CGRectMake(0, 6, bounds.size.width, 32));
    auto waitLine = Hotspot::label(apPasswordText("ap_connecting_wait"), UIFont::systemFontOfSize(14), "#4A4B5B",
                                   NSTextAlignmentCenter);
    waitLine->setFrame(CGRectMake(0, bounds.size.height / 2 - 50, bounds.size.width, 20));
    auto spinner = UIActivityIndicatorView::activityIndicatorWithStyle(UIActivityIndicatorViewStyleGray);
    spinner->setFrame(CGRectMake((bounds.size.width - 20) / 2, waitLine->frame().origin.y - 30, 20, 20));
    spinner->startAnimating();
    backLoadingScrollView->setAccessibilityIdentifier("apWaiting");
    for (const UIView::Ptr& item : std::initializer_list<UIView::Ptr>{waitTitle, waitLine, spinner})
        backLoadingScrollView->addSubview(item);

    // The form for the current type.
    backScrollView = NSNew<UIScrollView>();
    backScrollView->initWithFrame(bounds);
    backScrollView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    backScrollView->setBackgroundColor(UIColor::whiteColor());
    backScrollView->setAccessibilityIdentifier("apPasswordForm");
    // Type 0 has no texts, so the null keys turn into empty labels; that form stays hidden.
    const char* titleKey = controlType == 1 ? "ap_set_password" : controlType == 2 ? "ap_check_password" : nullptr;
    const char* detailKey = controlType == 1 ? "ap_set_password_detail" : controlType == 2 ? "ap_check_password_detail" : nullptr;
    setTitleLabel = Hotspot::label(titleKey ? apPasswordText(titleKey) : "", UIFont::boldSystemFontOfSize(23), "#000000", NSTextAlignmentCenter);
    detailLabel = Hotspot::label(detailKey ? apPasswordText(detailKey) : "", UIFont::systemFontOfSize(13), "#4A4B5C", NSTextAlignmentJustified);
    detailLabel->setNumberOfLines(0);
    const auto field = [](const std::string& text, bool editable) {
        auto made = UITextField::textFieldWithFrame(CGRectZero);
        made->setText(text);
        made->setFont(UIFont::systemFontOfSize(16));
        made->setTextColor(LVColor::lv_colorWithHexString("#333333"));
        // The number and name fields only display their values, so touches are switched off for
        // them and the password is the one field that takes input.
        made->setUserInteractionEnabled(editable);
        return made;
    };
    textFieldNumber = field(deviceSn, false);
    // The same account name that modifyPasswordMethod sends, so what the form shows is what gets
    // changed.
    textFieldName = field("admin", false);
    textFieldPwd = field("", true);
    textFieldPwd->setPlaceholder(apPasswordText("write_device_pwd_please"));
    textFieldPwd->setSecureTextEntry(true);
    textFieldPwd->setAccessibilityIdentifier("apControlPassword");
    auto weak = NSWeak(this);
    textFieldPwd->addTarget(
        nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
            if (auto page = weak.lock()) page->pwdTextFieldDidChange();
        },
        UIControlEventEditingChanged, "pwdTextFieldDidChange:");
    eyeButton = UIButton::buttonWithType(UIButtonTypeCustom);
    eyeButton->setFrame(CGRectMake(0, 0, 40, 40));
    eyeButton->setImage(UIImage::imageNamed("field_look_off"), UIControlStateNormal);
    eyeButton->setImage(UIImage::imageNamed("field_look_on"), UIControlStateSelected);
    eyeButton->setAccessibilityIdentifier("apControlPasswordEye");
    Hotspot::onTap(eyeButton, this, &SAApControlPasswordVC::securityBtnClicked, "securityBtnClicked:");
    textFieldPwd->setRightView(eyeButton);
    textFieldPwd->setRightViewMode(UITextFieldViewModeAlways);
    sureButton = Hotspot::gradientButton(apPasswordText("tvm_sure"), "apControlPasswordNext");
    // Starts dimmed and without touches, matching the empty password field; pwdTextFieldDidChange
    // lifts both together.
    sureButton->setAlpha(kDimmedAlpha);
    sureButton->setUserInteractionEnabled(false);
    Hotspot::onTap(sureButton, this, &SAApControlPasswordVC::sureButtonClickMethod, "sureButtonClickMethod:");
    for (const UIView::Ptr& item : std::initializer_list<UIView::Ptr>{setTitleLabel, detailLabel, textFieldNumber,
                                                                      textFieldName, textFieldPwd, sureButton})
        backScrollView->addSubview(item);
    // Called after the fields, labels and button exist, because it places them and measures the
    // detail text.
    layoutForm();
    root->addSubview(backScrollView);
    root->addSubview(backLoadingScrollView);
    backScrollView->setHidden(controlType == 0);
    backLoadingScrollView->setHidden(controlType != 0);
}

// Positions run downwards from the title. With a detail text 20 points high, the title ends at 38,
// the detail spans 78 to 98 and the first caption starts at 123. It adds new captions, lines and
// an icon to backScrollView, so calling it twice on the same form would double them.
void SAApControlPasswordVC::layoutForm() {
    const CGFloat width = view()->bounds().size.width;
    setTitleLabel->setFrame(CGRectMake(0, 6, width, 32));
    auto icon = UIImageView::imageViewWithImage(UIImage::imageNamed("lan_active_tip"));
    const CGFloat detailTop = CGRectGetMaxY(setTitleLabel->frame()) + 40;
    icon->setFrame(CGRectMake(35, detailTop + 2, 16, 16));
    // The icon belongs to the detail text, which is empty for type 0.
    icon->setHidden(controlType == 0);
    backScrollView->addSubview(icon);
    const CGSize fits = detailLabel->sizeThatFits(CGSizeMake(299, 1000));
    detailLabel->setFrame(CGRectMake(55, detailTop, 299, std::max<CGFloat>(fits.height, 20)));
    CGFloat top = CGRectGetMaxY(detailLabel->frame()) + 25;
    for (const auto& [key, field] : std::initializer_list<std::pair<const char*, UITextField::Ptr>>{
             {"cloud_number", textFieldNumber}, {"device_name", textFieldName}, {"device_pwd", textFieldPwd}}) {
        auto caption = Hotspot::label(apPasswordText(key), UIFont::systemFontOfSize(13), "#999999");
        caption->setFrame(CGRectMake(35, top, width - 70, 18));
        field->setFrame(CGRectMake(35, CGRectGetMaxY(caption->frame()) + 10, width - 70, 30));
        auto line = UIView::viewWithFrame(CGRectMake(35, CGRectGetMaxY(field->frame()), width - 70, 0.5));
        line->setBackgroundColor(LVColor::lv_colorWithHexString("#EDEDEE"));
        backScrollView->addSubview(caption);
        backScrollView->addSubview(line);
        top = CGRectGetMaxY(line->frame()) + 17;
    }
    // Takes back the 17 added after the last row and leaves 45 below its line instead: 349.5 - 17
    // + 45 puts the button at 377.5.
    Hotspot::gradientButtonFrame(sureButton, CGRectMake(35, top - 17 + 45, width - 70, 44), "#46B2FF", "#0095FF");
    // The content ends 20 points below the button, so the form can scroll when the screen is
    // shorter than that.
    backScrollView->setContentSize(CGSizeMake(width, CGRectGetMaxY(sureButton->frame()) + 20));
}

void SAApControlPasswordVC::pwdTextFieldDidChange() {
    // A first hurdle on length alone, so the button wakes at the eighth character; the full rule
    // is applied when it is tapped.
    const bool enough = NSString::length(textFieldPwd->text()) >= 8;
    sureButton->setAlpha(enough ? 1 : kDimmedAlpha);
    sureButton->setUserInteractionEnabled(enough);
}

void SAApControlPasswordVC::securityBtnClicked() {
    eyeButton->setSelected(!eyeButton->isSelected());
    // A selected eye means readable text, so secure entry is its opposite.
    textFieldPwd->setSecureTextEntry(!eyeButton->isSelected());
}

void SAApControlPasswordVC::sureButtonClickMethod() {
    // A second tap while a command runs would send it twice.
    if (_commandRunning) return;
    // The minimum of 8 matches the length that enables the button, so raising one calls for
    // raising the other. The test comes before the spinner, and a refused password sends nothing.
    if (!SACommonTools::checkStrongPassword(textFieldPwd->text(), 8, 15, 2))
        return STProgressHUD::saas_otherShowErrorWithStatus(apPasswordText("device_pwd_rule"));
    // Without a form type there is no command to send. Returning ahead of show avoids a spinner
    // that nothing would take down.
    if (controlType != 1 && controlType != 2) return;
    STProgressHUD::show();
    if (controlType == 1) modifyPasswordMethod();
    else checkPasswordMethod();
}

void SAApControlPasswordVC::modifyPasswordMethod() {
    // The order matters: the network is checked before the record, because after a change of Wi-Fi
    // the user should leave the page rather than see the no-device view.
    if (!judgeCurrentWifiName()) return;
    // The password goes only to the camera that discovery found under this hotspot's serial.
    if (!holdsOwnRecord()) return showNoDeviceView();
    const std::string password = textFieldPwd->text();
    const NSDictionary command{{"method", "account_modify_user"},
                               {"level", "Administrator"},
                               {"param", NSDictionary{{"name", "admin"}, {"passwd", password},
                                                      {"description", "This is Adiministrator"}}}};
    // The envelope password is empty because this form follows a probe sent with an empty one. The
    // new password travels inside the command and is also the one the live view receives.
    sendWithPassword(command, "", password, "modify_password_fail_reset");
}

void SAApControlPasswordVC::checkPasswordMethod() {
    if (!judgeCurrentWifiName()) return;
    if (!holdsOwnRecord()) return showNoDeviceView();
    const std::string password = textFieldPwd->text();
    // The probe serves as the check: it is sent again with the typed password in the envelope, and
    // errorcode 0 means that the camera accepted it.
    sendWithPassword(probeCommand(), password, password, "ap_config_check_pwd_fail");
}

// One of the two commands that end on the live view: errorcode 0 hands over with the password, anything else
// (the relay's refusal, the camera's, no answer) shows the failure text while the phone is still on the hotspot.
void SAApControlPasswordVC::sendWithPassword(const NSDictionary& command, const std::string& envelopePassword,
                                             const std::string& livePassword, const char* failureKey) {
    // Set before sending, so a further tap is ignored and discovery results leave the spinner
    // alone.
    _commandRunning = true;
    auto weak = NSWeak(this);
    // One ending for the three failures below. It keeps failureKey as a bare pointer, so callers
    // have to pass text that outlives the request, as the string literals here do.
    const auto failed = [weak, failureKey] {
        auto page = weak.lock();
        if (!page) return;
        page->commandEnded();
        if (page->judgeCurrentWifiName()) STProgressHUD::saas_otherShowErrorWithStatus(apPasswordText(failureKey));
    };
    SASecondVideoTRequest::secondSendDataWithModel(
        hotspotTarget(envelopePassword), command,
        [weak, failed, livePassword](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            auto page = weak.lock();
            if (!page) return;
            const Outcome outcome = outcomeOf(reply);
            if (!outcome.relayOK) return failed();
            STProgressHUD::dismiss();
            // An empty optional is unequal to 0, so an answer without a readable code counts as a
            // failure as well.
            if (outcome.errorcode != 0LL) return failed();
            // The command is closed before the push, so the page is no longer busy when the live
            // view covers it.
            page->commandEnded();
            page->handOverToLive(livePassword);
        },
        [failed](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) { failed(); });
}

void SAApControlPasswordVC::handOverToLive(const std::string& password) {
    // The live page gets its values before the push, so they are in place when it loads.
    // searchModel is the record that discovery matched to this serial.
    auto live = NSNew<SAApVideoPreviewController>();
    live->deviceSn = deviceSn;
    live->devicePwd = password;
    live->searchModel = searchModel;
    live->validateCode = validateCode;
    if (auto navigation = navigationController()) navigation->pushViewController(live, true);
}

// ---- Discovery ----

void SAApControlPasswordVC::deviceSearchCallBackData(const PlistValue& data) {
    auto weak = NSWeak(this);
    // The handling is moved to the main queue, so searchModel and the spinner are touched there
    // whichever thread the callback came on. The page is looked up again once the block runs,
    // since it may be gone by then.
    dispatch_async(dispatch_get_main_queue(), [weak, data] {
        auto page = weak.lock();
        if (!page) return;
        // The spinner of a command still waiting for its answer stays: the user would tap again.
        if (!page->_commandRunning) STProgressHUD::dismiss();
        // The callback also gets other messages; those that are not a device list end here and
        // leave an earlier match untouched.
        if (!data.isDictionary() || !data["method"].isString() || data["method"].stringValue() != "search_device" ||
            !data["devices"].isArray())
            return;
        for (const PlistValue& record : data["devices"].arrayValue()) {
            auto model = SALanAddDeviceModel::modelWithRecord(record);
            // Other cameras may answer too, so the serial has to match exactly; a record that
            // gives no model is skipped.
            if (!model || model->sn != page->deviceSn) continue;
            page->searchModel = model;
            // Stored in the shared helper so that later steps can use it: the naming page sends
            // this value with the device name.
            SADeviceAddHelper::shareHelper()->accessProtocol = model->protocol;
            break;
        }
    });
}

// ---- No device ----

void SAApControlPasswordVC::showNoDeviceView() {
    STProgressHUD::dismiss();
    // Created on first need and reused afterwards, so repeated searches do not pile up views.
    if (!noDeviceView) {
        noDeviceView = NSNew<SAAplinkSearchNoDeviceView>();
        noDeviceView->initWithFrame(view()->bounds());
        noDeviceView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        noDeviceView->delegate = std::static_pointer_cast<SAApControlPasswordVC>(shared_from_this());
        noDeviceView->setAccessibilityIdentifier("apNoDevice");
    }
    // Added again only when it is not in a view, so a repeated call does not reorder the page.
    if (!noDeviceView->superview()) view()->addSubview(noDeviceView);
    noDeviceView->setFrame(view()->bounds());
    // Hiding both is necessary: showFormOfType adds new scroll views above an existing no-device
    // view, and a visible one would cover it.
    backScrollView->setHidden(true);
    backLoadingScrollView->setHidden(true);
    noDeviceView->setHidden(false);
}

void SAApControlPasswordVC::reSearchDevice() {
    // Tested first, so a phone off the hotspot is sent away before the waiting view appears.
    if (!judgeCurrentWifiName()) return;
    backScrollView->setHidden(true);
    backLoadingScrollView->setHidden(false);
    if (noDeviceView) noDeviceView->setHidden(true);
    // Repeats the whole round, delay, discovery and probe, so a camera that answers this time
    // brings up its form.
    deviceSearch();
}

void SAApControlPasswordVC::back() {
    auto navigation = navigationController();
    if (!navigation) return;
    // The tip page may be anywhere on the stack: its presence shows which flow led here, and the
    // pop goes back one page, not to the tip page itself. Without it the whole flow is closed.
    for (const auto& page : navigation->viewControllers())
        if (std::dynamic_pointer_cast<SAConectWifiTipVC>(page)) return (void)navigation->popViewControllerAnimated(true);
    navigation->popToRootViewControllerAnimated(true);
}
