/*
 * Collects the name and password of the home Wi-Fi and passes them, with the device's details, to
 * the code page. setupView can run repeatedly: it builds the views the first time, then refreshes
 * the texts, the current network name and the bar button. Tags tie the parts together, 0 for the
 * name and 1 for the password, so a field and its clear button share the same handlers. addClick
 * goes on once refusalOf finds nothing wrong, while changeToAP leaves for the hotspot path
 * instead.
 */
#include "adddevice/SADeviceWifiInfoVC.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UINavigationItem.h"
#include "UIKit/UIScreen.h"
#include "adddevice/SAConectWifiTipVC.h"
#include "adddevice/SAWifiCodeVC.h"
#include "common/categories/UIButton+HBExtension.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SALocationRequest.h"
#include "home/scene/SASceneReply.h"

void SADeviceWifiInfoVC::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    setupView();
    startPlayAudio();
}

// Runs setupView again after half a second, which replaces whatever is in the name field with the
// network found then; the typed password stays. The page is held weakly, as it may be closed
// during the delay.
void SADeviceWifiInfoVC::HSAppWillEnterForeground() {
    auto weak = NSWeak<SADeviceWifiInfoVC>(this);
    // The user may have joined another network in the system settings.
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, int64_t(0.5 * NSEC_PER_SEC)), dispatch_get_main_queue(), [weak] {
        if (auto page = weak.lock()) page->setupView();
    });
}

// The prompt ends with the page and is not started again on return, since viewDidLoad alone plays
// it.
void SADeviceWifiInfoVC::viewDidDisappear(bool animated) {
    SABaseViewController::viewDidDisappear(animated);
    if (_player) {
        _player->stop();
        _player = nullptr;
    }
}

void SADeviceWifiInfoVC::startPlayAudio() {
    if (!_player) _player = SAAudioPlayer::initWithContentsOfFile("wifi_next", false, [](bool) {});
    if (_player) _player->play();
}

// Makes the clear button shown inside a field and also stores it in _nameClear or _pwdClear. Both
// fields must therefore be built before anything shows or hides those buttons. It starts hidden
// because the field starts empty.
UIView::Ptr SADeviceWifiInfoVC::createRightViewWithTag(NSInteger tag) {
    auto container = UIView::viewWithFrame(CGRectMake(0, 0, 40, 40));
    auto clear = UIButton::buttonWithType(UIButtonTypeCustom);
    clear->setFrame(CGRectMake(0, 0, 40, 40));
    clear->setImage(UIImage::imageNamed("field_clear"), UIControlStateNormal);
    clear->setTag(tag);
    clear->setHidden(true);
    auto weak = NSWeak<SADeviceWifiInfoVC>(this);
    clear->addTarget(nullptr, [weak, tag](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto page = weak.lock()) page->clearTellField(tag);
    }, UIControlEventTouchUpInside, "clearTellField:");
    container->addSubview(clear);
    (tag == 0 ? _nameClear : _pwdClear) = clear;
    return container;
}

// Runs once, guarded by _built; a second run would lay another set of views over the first. Texts
// are left to setupView.
void SADeviceWifiInfoVC::build() {
    _built = true;
    view()->setBackgroundColor(UIColor::whiteColor());
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    const CGFloat width = screen.width, top = SASceneReply::barsHeight() + 24;
    const double scale = SASceneReply::fontScale();
    auto label = [&](CGRect frame, CGFloat size, const char* colour) {
        auto made = NSNew<UILabel>();
        made->setFrame(frame);
        made->setFont(UIFont::systemFontOfSize(size));
        made->setTextColor(LVColor::lv_colorWithHexString(colour));
        made->setNumberOfLines(0);
        view()->addSubview(made);
        return made;
    };
    _titleLab = label(CGRectMake(24, top, width - 48, 34), 23 * scale, "#000000");
    _titleLab->setFont(UIFont::systemFontOfSize(23 * scale, UIFontWeightMedium));
    _wifiNameLab = label(CGRectMake(24, top + 60, width - 48, 20), 14, "#4A4B5B");
    auto weak = NSWeak<SADeviceWifiInfoVC>(this);
    // Builds a field with its clear button and underline. The tag given here is what
    // textFieldEditChanged later uses to find the matching button.
    auto field = [&](CGRect frame, NSInteger tag) {
        auto made = UITextField::textFieldWithFrame(frame);
        made->setFont(UIFont::systemFontOfSize(16));
        made->setTag(tag);
        made->setRightView(createRightViewWithTag(tag));
        made->setRightViewMode(UITextFieldViewModeAlways);
        made->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>& sender, UIEvent*) {
            if (auto page = weak.lock()) page->textFieldEditChanged(std::static_pointer_cast<UITextField>(sender));
        }, UIControlEventEditingChanged, "textFieldEditChanged:");
        auto line = UIView::viewWithFrame(CGRectMake(frame.origin.x, frame.origin.y + frame.size.height, frame.size.width, 1));
        line->setBackgroundColor(LVColor::lv_colorWithHexString("#E5E5E5"));
        view()->addSubview(made);
        view()->addSubview(line);
        return made;
    };
    _wififield = field(CGRectMake(24, top + 84, width - 48, 44), 0);
    _wififield->setAccessibilityIdentifier("wifiName");
    _pwdLab = label(CGRectMake(24, top + 144, width - 48, 20), 14, "#4A4B5B");
    // Narrower than the name field to leave room for the eye: at a width of 375 it spans 24 to
    // 307, and the eye 311 to 351, level with the right edge of the name field.
    _pwdField = field(CGRectMake(24, top + 168, width - 92, 44), 1);
    _pwdField->setAccessibilityIdentifier("wifiPassword");
    // The password starts hidden; the eye shows it on demand.
    _pwdField->setSecureTextEntry(true);
    _eyeButton = UIButton::buttonWithType(UIButtonTypeCustom);
    _eyeButton->setFrame(CGRectMake(width - 64, top + 170, 40, 40));
    _eyeButton->setImage(UIImage::imageNamed("hidden_password_Icon"), UIControlStateSelected);
    _eyeButton->setImage(UIImage::imageNamed("showPwd_Icon"), UIControlStateNormal);
    // Selected means hidden, so this must agree with the secure entry set above; onOffClick copies
    // one to the other from then on.
    _eyeButton->setSelected(true);
    _eyeButton->setAccessibilityIdentifier("wifiPasswordReveal");
    _eyeButton->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto page = weak.lock()) page->onOffClick();
    }, UIControlEventTouchUpInside, "onOffClick:");
    view()->addSubview(_eyeButton);
    _tipsLab = label(CGRectMake(24, top + 226, width - 48, 40), 13, "#999999");
    _tips2Lab = label(CGRectMake(24, top + 270, width - 48, 40), 13, "#FF7A45");
    _nextButton = SASceneReply::textButton(CGRectMake(24, top + 330, std::max<CGFloat>(0, width - 48), 44), "", "#FFFFFF", 17,
                                           [weak] {
        if (auto page = weak.lock()) page->addClick();
    }, "addClick:");
    _nextButton->setBackgroundColor(LVColor::lv_colorWithHexString("#0095FF"));
    _nextButton->layer()->setCornerRadius(22);
    _nextButton->setClipsToBounds(true);
    view()->addSubview(_nextButton);
}

// Safe to repeat: existing views are reused and only their contents are set again.
void SADeviceWifiInfoVC::setupView() {
    if (!_built) build();
    _titleLab->setText(NSLocalizedString("device_connfig_wifi_title", ""));
    _wifiNameLab->setText(NSLocalizedString("device_wiff_name", ""));
    _pwdLab->setText(NSLocalizedString("device_wiff_pwd", ""));
    _tipsLab->setText(NSLocalizedString("device_wifi_tips1", ""));
    _tips2Lab->setText(NSLocalizedString("device_wifi_tips2", ""));
    _wififield->setPlaceholder(NSLocalizedString("device_need_wifiName", ""));
    _pwdField->setPlaceholder(NSLocalizedString("WiFi_Input_WIFI_PWD", ""));
    _nextButton->setTitle(NSLocalizedString("next", ""), UIControlStateNormal);
    const auto name = getWifiName();
    // A missing name and an empty one are treated alike: the field is blank, its clear button is
    // hidden and the message below is shown.
    _wififield->setText(name.value_or(std::string()));
    _nameClear->setHidden(!name || name->empty());
    if (!name || name->empty()) STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("device_not_wifi", ""));
    // The switch to the hotspot is offered for "8" alone. A new button replaces the previous one
    // on each run, and any other value removes the item.
    if (ctInfoString == "8") {
        auto weak = NSWeak<SADeviceWifiInfoVC>(this);
        auto change = UIButtonHBExtension::hb_buttonCustomButtonWithFrame(
            CGRectZero, NSLocalizedString("device_switch_ap", ""), UIFont::systemFontOfSize(16), nullptr,
            UIColor::colorWithRed(74 / 255.0, 75 / 255.0, 91 / 255.0, 1), [weak](const HBButton::Ptr&) {
                if (auto page = weak.lock()) page->changeToAP();
            });
        change->setImage(UIImage::imageNamed("addDeviceChangeMode"), UIControlStateNormal);
        // The button was made with an empty frame, so it needs its size from the title and image
        // before it becomes a bar item.
        change->sizeToFit();
        change->setAccessibilityIdentifier("switchToHotspot");
        auto item = NSAlloc<UIBarButtonItem>();
        item->initWithCustomView(change);
        navigationItem()->setRightBarButtonItem(item);
    } else {
        navigationItem()->setRightBarButtonItem(nullptr);
    }
}

std::optional<std::string> SADeviceWifiInfoVC::getWifiName() { return SALocationRequest::shareInstance()->getCurrentWifiName(); }

// Shows the clear button while the field has text. A tag without a button is passed over.
void SADeviceWifiInfoVC::textFieldEditChanged(const UITextField::Ptr& field) {
    if (!field) return;
    if (auto clear = clearControl(field->tag())) clear->setHidden(field->text().empty());
}

// Any tag but 0 means the password, the same split createRightViewWithTag uses. The button is
// hidden directly, since text set from code does not count as an edit by the user.
void SADeviceWifiInfoVC::clearTellField(NSInteger tag) {
    (tag == 0 ? _wififield : _pwdField)->setText("");
    clearControl(tag == 0 ? 0 : 1)->setHidden(true);
}

// The button's state is flipped first and then copied, so the icon and the secure entry cannot
// drift apart.
void SADeviceWifiInfoVC::onOffClick() {
    _eyeButton->setSelected(!_eyeButton->isSelected());
    _pwdField->setSecureTextEntry(_eyeButton->isSelected());
}

// Returns the key of the message to show, or an empty string when the input is accepted. The first
// failing test wins, so an empty name is reported before an empty password. The band is judged
// from the name alone, with a capital G: "Home_5G" and "Home_5.0G" are refused, "Home_2.4G"
// passes.
std::string SADeviceWifiInfoVC::refusalOf(const std::string& name, const std::string& password) {
    if (name.empty()) return "device_not_getWifi";
    if (password.empty()) return "device_wiff_pwd";
    if (name.find("5G") != std::string::npos || name.find("5.0G") != std::string::npos) return "device_nosupport_5G";
    return {};
}

void SADeviceWifiInfoVC::addClick() {
    // Taken exactly as typed, with no trimming, so a space at either end is part of the name or
    // password handed on.
    const std::string name = _wififield->text(), password = _pwdField->text();
    const std::string refusal = refusalOf(name, password);
    if (!refusal.empty()) {
        STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString(refusal, ""));
        return;
    }
    auto code = NSNew<SAWifiCodeVC>();
    code->SSID = name;
    code->pwd = password;
    code->deviceSn = deviceSn;
    code->validateCode = validateCode;
    // The same value under another name: ctInfoString here is ctString on the code page.
    code->ctString = ctInfoString;
    if (auto navigation = navigationController()) navigation->pushViewController(code, true);
}

// Looks for a hotspot page already in the stack, so that switching back and forth does not pile up
// new ones. When there is one, this page is popped, which shows the hotspot page if it lies
// directly beneath; otherwise a new one is pushed with the same device details.
void SADeviceWifiInfoVC::changeToAP() {
    auto navigation = navigationController();
    if (!navigation) return;
    for (const auto& page : navigation->viewControllers()) {
        if (std::dynamic_pointer_cast<SAConectWifiTipVC>(page)) {
            navigation->popViewControllerAnimated(true);
            return;
        }
    }
    auto tip = NSNew<SAConectWifiTipVC>();
    tip->deviceSn = deviceSn;
    tip->validateCode = validateCode;
    tip->ctInfoString = ctInfoString;
    navigation->pushViewController(tip, true);
}
