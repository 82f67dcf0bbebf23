/*
 * Runs one attempt to move a device to another Wi-Fi network. viewDidLoad builds the card and a
 * hidden waiting layer, then fills the fields from the shared model. The submit button sends the
 * join command and starts a one-second timer; a tick either asks the device for its current
 * network or, at the end of the count, gives up. Both endings go through report, which calls the
 * handler and then goBack to stop the timer and dismiss. _changing blocks a second start,
 * _timerNesLoading a second open query and _reported a second outcome.
 */
#include "settings/wifi/SAWIFIConnectAlertVC.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "PLXMacros/LVCGCommon.h"
#include "MBProgressHUD/MBProgressHUD.h"
#include "PLXProgressHUD/LVProgressHUD.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"
#include "common/categories/UIColor+HBCategory.h"
#include "common/tools/SATimerTools.h"
#include "common/tools/ToolBox.h"
#include "common/tools/Utils.h"
#include "network/SABaseModel.h"
#include "network/devicelink/SADeviceSendCmdRequest.h"
#include "home/scene/SASceneReply.h"

namespace {

using Task = std::shared_ptr<NSURLSessionDataTask>;

UIFont::Ptr connectAlertFont(CGFloat size) {
    auto font = UIFont::fontWithName("PingFangSC-Regular", size);
    return font ? font : UIFont::systemFontOfSize(size);
}

// Toasts hang on the key window and not on this page's view, so the outcome can still be read
// after the pop-up is dismissed.
void connectAlertToast(const std::string& key) {
    Utils::instance()->showTextHUD(UIApplication::sharedApplication()->keyWindow(), NSLocalizedString(key, ""));
}

UITextField::Ptr field(const std::string& placeholder, CGFloat size) {
    auto text = NSNew<UITextField>();
    text->setFont(connectAlertFont(size));
    text->setTextColor(UIColor::blackColor());
    text->setPlaceholder(NSLocalizedString(placeholder, ""));
    return text;
}

UIButton::Ptr connectAlertButton(const std::string& key, UIColor::Ptr colour, std::function<void()> action,
                                 const std::string& selector) {
    auto b = UIButton::buttonWithType(UIButtonTypeCustom);
    b->setTitle(NSLocalizedString(key, ""), UIControlStateNormal);
    b->setTitleColor(std::move(colour), UIControlStateNormal);
    b->titleLabel()->setFont(connectAlertFont(17));
    b->setBackgroundColor(UIColor::clearColor());
    b->addTarget(nullptr, [action = std::move(action)](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (action) action();
    }, UIControlEventTouchUpInside, selector);
    return b;
}

}  // namespace

void SAWIFIConnectAlertVC::viewDidLoad() {
    BasicViewController::viewDidLoad();
    view()->setBackgroundColor(UIColor::colorWithWhite(0, 0.3));
    // The fields exist only after setupUI, so the model's values are copied in afterwards; without
    // a model they stay with their placeholders.
    setupUI();
    if (_configViewModel) {
        _wifiNameField->setText(_configViewModel->name);
        _pwdField->setText(_configViewModel->passwd);
    }
}

void SAWIFIConnectAlertVC::viewWillDisappear(bool animated) {
    BasicViewController::viewWillDisappear(animated);
    // A spinner still shown goes with the pop-up; the outcome's toast, the newest HUD, stays to be read.
    auto hud = MBProgressHUD::HUDForView(LVProgressHUD::getMainView(nullptr));
    if (hud && hud->mode() == MBProgressHUDModeIndeterminate) LVProgressHUD::hideHUD();
}

void SAWIFIConnectAlertVC::setupUI() {
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    const CGFloat shorter = std::min(screen.width, screen.height), longer = std::max(screen.width, screen.height);
    const CGFloat width = lvAdaptedWidth(300), margin = lvAdaptedWidth(20);
    _backGroundView = NSNew<UIView>();
    _backGroundView->setBackgroundColor(UIColor::whiteColor());
    _backGroundView->layer()->setCornerRadius(14);
    _backGroundView->setClipsToBounds(true);
    view()->addSubview(_backGroundView);

    // y is the running top edge: a row is placed at y, then y grows by the row's height and the
    // gap. At the end it equals the card's height, 24 + 25 + 25 + 1 + 44 = 119 points plus the
    // adapted gaps of 30, 20, 22 and 21.
    CGFloat y = lvAdaptedWidth(30);
    _largeTitleLabel = NSNew<UILabel>();
    _largeTitleLabel->setFrame(CGRectMake(margin, y, width - 2 * margin, 24));
    _largeTitleLabel->setFont(connectAlertFont(17));
    _largeTitleLabel->setTextAlignment(NSTextAlignmentCenter);
    _largeTitleLabel->setText(NSLocalizedString("WiFi_Password", ""));
    y += 24 + lvAdaptedWidth(20);
    _wifiNameLabel = NSNew<UILabel>();
    _wifiNameLabel->setFont(connectAlertFont(15));
    _wifiNameLabel->setText(NSLocalizedString("WiFi_Name", ""));
    // A long translation may take half the card at most, so the name field keeps some room. With
    // width 300, margin 20 and a label cut to 150, the field gets 300 - 40 - 150 - 8 = 102.
    const CGFloat nameWidth = std::min(_wifiNameLabel->sizeThatFits(CGSizeMake(width, 25)).width, width / 2);
    _wifiNameLabel->setFrame(CGRectMake(margin, y, nameWidth, 25));
    _wifiNameField = field("WiFi_Input_WiFi_Name", 15);
    _wifiNameField->setClearButtonMode(UITextFieldViewModeWhileEditing);
    _wifiNameField->setFrame(CGRectMake(margin + nameWidth + 8, y, width - 2 * margin - nameWidth - 8, 25));
    y += 25 + lvAdaptedWidth(22);
    _pwdField = field("WiFi_Input_WIFI_PWD", 13);
    _pwdField->setSecureTextEntry(true);
    _pwdField->setAccessibilityIdentifier("wifiPasswordField");
    _pwdField->layer()->setBorderWidth(0.7);
    _pwdField->layer()->setBorderColor(LVColor::lv_colorWithHexString("#EDEDEE")->CGColor());
    _pwdField->layer()->setCornerRadius(8);
    _pwdField->setLeftView(UIView::viewWithFrame(CGRectMake(0, 0, 10, 25)));
    _pwdField->setLeftViewMode(UITextFieldViewModeAlways);
    _pwdField->setFrame(CGRectMake(margin, y, width - 2 * margin, 25));
    y += 25 + lvAdaptedWidth(21);
    _hLine = UIView::viewWithFrame(CGRectMake(0, y, width, 1));
    _hLine->setBackgroundColor(HBCategory::lineColor());
    y += 1;
    // The page owns the buttons and they own these closures, so a strong capture would form a
    // cycle and keep the page alive.
    auto weak = NSWeak<SAWIFIConnectAlertVC>(this);
    _backButton = connectAlertButton("msg_filter_cancel_btn", UIColor::colorWithWhite(0.2, 1), [weak] {
        if (auto page = weak.lock(); page && !page->_changing) page->goBack();
    }, "goBack");
    _backButton->setFrame(CGRectMake(0, y, width / 2, 44));
    _vLine = UIView::viewWithFrame(CGRectMake(width / 2, y, 1, 44));
    _vLine->setBackgroundColor(HBCategory::lineColor());
    _connectBtn = connectAlertButton("msg_filter_submit_btn", LVColor::lv_colorWithHexString("#46B2FF"), [weak] {
        if (auto page = weak.lock()) page->setWifiAPConfigRequest();
    }, "setWifiAPConfigRequest");
    _connectBtn->setFrame(CGRectMake(width / 2 + 1, y, width / 2 - 1, 44));
    y += 44;
    for (const auto& part : std::vector<UIView::Ptr>{_largeTitleLabel, _wifiNameLabel, _wifiNameField, _pwdField, _hLine,
                                                      _backButton, _vLine, _connectBtn})
        _backGroundView->addSubview(part);
    const bool portrait = screen.width <= screen.height;
    const CGFloat across = portrait ? shorter : longer, down = portrait ? longer : shorter;
    _backGroundView->setFrame(CGRectMake((across - width) / 2, (down - y) / 2, width, y));

    // Added after the card, so this layer lies above it; it is clear and stays hidden until
    // setWifiAPConfigRequest shows it in place of the card.
    _loadingView = UIView::viewWithFrame(view()->bounds());
    _loadingView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    _loadingView->setBackgroundColor(UIColor::clearColor());
    _loadingView->setHidden(true);
    auto spinner = UIActivityIndicatorView::activityIndicatorWithStyle(UIActivityIndicatorViewStyleWhiteLarge);
    spinner->setFrame(CGRectMake((screen.width - 50) / 2, 193, 50, 50));
    spinner->startAnimating();
    auto wait = NSNew<UILabel>();
    wait->setFrame(CGRectMake(10, 193 + 50 + 27, screen.width - 20, 44));
    wait->setNumberOfLines(0);
    wait->setFont(connectAlertFont(16));
    wait->setTextColor(UIColor::whiteColor());
    wait->setTextAlignment(NSTextAlignmentCenter);
    wait->setText(NSLocalizedString("WiFi_Connected_To_Wifi_Wait_Patiently", ""));
    _loadingView->addSubview(spinner);
    _loadingView->addSubview(wait);
    view()->addSubview(_loadingView);
}

void SAWIFIConnectAlertVC::touchesBegan(const UITouchSet&, UIEvent*) { view()->endEditing(true); }

// Builds the part common to both commands. It returns a new dictionary each time, so a caller can
// add its own param without touching the other's.
NSDictionary SAWIFIConnectAlertVC::where() const {
    return {{"deviceSn", PlistValue(_configViewModel ? _configViewModel->deviceSn : std::string())},
            {"channelId", _configViewModel ? _configViewModel->channelId : PlistValue()}};
}

void SAWIFIConnectAlertVC::setWifiAPConfigRequest() {
    // _changing is never set back, so one pop-up makes one attempt; trying again takes a new
    // pop-up.
    if (_changing || _reported) return;
    const std::string name = _wifiNameField->text(), password = _pwdField->text();
    if (!ToolBox::instance()->checkIsString(PlistValue(name))) return connectAlertToast("WiFi_Please_Enter_Wi-Fi_Name");
    NSDictionary command = where();
    command["param"] = NSDictionary{{"name", PlistValue(name)}, {"passwd", PlistValue(password)},
                                    {"bDHCP", PlistValue(true)}, {"mode", PlistValue("sta")}};
    // Set before anything is sent: from here Cancel and a second submit are ignored, which leaves
    // it to report to end the attempt.
    _changing = true;
    _backGroundView->setHidden(true);
    _loadingView->setHidden(false);
    view()->endEditing(true);
    connectAlertToast("WiFi_Wi-Fi_Connection_Please_Refresh_Later");
    // The join's own answer decides nothing: the device may drop the link while it moves.
    SADeviceSendCmdRequest::deviceChangeWifiConfigWithParame(command, [](const Task&, const PlistValue&) {},
                                                             [](const Task&, const NSError&) {});
    timerStart();
}

void SAWIFIConnectAlertVC::timerStart() {
    // The count drops before each check: the first tick makes it 59 and asks, the 60th makes it 0
    // and reports failure. So at most 59 queries go out.
    _timerCount = kTicks;
    auto weak = NSWeak<SAWIFIConnectAlertVC>(this);
    SATimerTools::sharedInstance()->scheduledDispatchTimerWithName(kTimerName, 1, dispatch_get_main_queue(), true,
                                                                  SATimerActionOptionAbandonPrevious, [weak] {
        auto page = weak.lock();
        if (!page || page->_reported) return;
        --page->_timerCount;
        page->checkCurrentWifiInfo();
    });
}

void SAWIFIConnectAlertVC::checkCurrentWifiInfo() {
    if (_reported) return;
    // The end of the count is tested before the open-query flag, so a query that has not answered
    // cannot hold back the failure report.
    if (_timerCount <= 0) return report(true);
    if (_timerNesLoading) return;
    // Both callbacks clear this flag first; a path that left it set would stop the later queries
    // and let the count run out.
    _timerNesLoading = true;
    NSDictionary query = where();
    query["param"] = NSDictionary{};
    auto weak = NSWeak<SAWIFIConnectAlertVC>(this);
    SADeviceSendCmdRequest::deviceGetCurrentWifiInfoWithParame(
        query,
        [weak](const Task&, const PlistValue& reply) {
            auto page = weak.lock();
            if (!page) return;
            page->_timerNesLoading = false;
            if (page->_reported) return;
            // Two layers are unwrapped, the second only when the first gave a model. A wrong code
            // or a missing wifi object is no verdict: the callback just returns, and the next tick
            // asks again.
            auto model = SASceneReply::envelope(reply);
            if (model) model = SADeviceSendCmdRequest::changeBaseModel(model);
            if (!model || model->code() != 1000 || !model->data().isDictionary()) return;
            const PlistValue& wifi = model->data()["wifi"];
            if (!wifi.isDictionary()) return;
            const PlistValue& name = wifi["name"];
            // The comparison is with the field's text, not the model's name, because the user may
            // have edited it before submitting and that text is what was sent.
            if (!name.isString() || name.stringValue() != page->_wifiNameField->text()) return;
            connectAlertToast("WiFi_Config_Success");
            page->report(false);
        },
        [weak](const Task&, const NSError&) {
            if (auto page = weak.lock()) page->_timerNesLoading = false;
        });
}

void SAWIFIConnectAlertVC::report(bool failed) {
    // The flag is raised before the handler runs, so a handler that leads back here finds the
    // outcome already given and is not called twice.
    if (_reported) return;
    _reported = true;
    // The handler may let the page go; it lives until the dismissal is on its way.
    auto self = std::static_pointer_cast<SAWIFIConnectAlertVC>(shared_from_this());
    if (_handler) _handler(_configViewModel, _wifiNameField->text(), _pwdField->text(), failed);
    goBack();
}

// Stops the timer by its name, so no handle is kept, and does it before the dismissal so that no
// further ticks query the device. report and the Cancel button both end here.
void SAWIFIConnectAlertVC::goBack() {
    SATimerTools::sharedInstance()->cancelTimerWithName(kTimerName);
    dismissViewControllerAnimated(true);
}
