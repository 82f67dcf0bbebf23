/*
 * Shows the preparation steps, plays a spoken prompt and asks for the location permission, then
 * hands the device's details on. viewDidLoad does all the one-time work: build makes empty views,
 * the texts are filled in, and the permission request and the sound start without waiting for each
 * other. The button does not wait for either of them. The prompt lasts no longer than the page is
 * shown, while the three strings set by the previous page travel on unchanged through nextClick.
 */
#include "adddevice/SADeviceReadyConfigVC.h"

#include <algorithm>
#include <cstdlib>

#include "Foundation/NSBundle.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UIFont.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"
#include "adddevice/SADeviceWifiInfoVC.h"
#include "home/scene/SASceneReply.h"

void SADeviceReadyConfigVC::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    // Must come first: the labels and the button are null until build has made them.
    build();
    _titleLabel->setText(NSLocalizedString("tvm_ready_config", ""));
    _firstLab->setText(NSLocalizedString("device_netConfig_first", ""));
    _secondLab->setText(NSLocalizedString("device_netConfig_second", ""));
    _thridLab->setText(NSLocalizedString("device_netConfig_thrid", ""));
    _sureBtn->setTitle(NSLocalizedString("device_listend_tipsSound", ""), UIControlStateNormal);
    startLocation();
    startPlayAudio();
}

// Frames are worked out once from the screen's width and are not recomputed on a later layout. The
// button's text is left empty for viewDidLoad to set.
void SADeviceReadyConfigVC::build() {
    view()->setBackgroundColor(UIColor::whiteColor());
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    const CGFloat width = screen.width, top = SASceneReply::barsHeight() + 30;
    const double scale = SASceneReply::fontScale();
    auto label = [&](CGFloat y, CGFloat height, UIFont::Ptr font, const char* colour) {
        auto made = NSNew<UILabel>();
        made->setFrame(CGRectMake(30, y, std::max<CGFloat>(0, width - 60), height));
        made->setFont(std::move(font));
        made->setTextColor(LVColor::lv_colorWithHexString(colour));
        made->setNumberOfLines(0);
        view()->addSubview(made);
        return made;
    };
    _titleLabel = label(top, 34, UIFont::systemFontOfSize(23 * scale, UIFontWeightMedium), "#000000");
    _titleLabel->setTextAlignment(NSTextAlignmentCenter);
    _firstLab = label(top + 70, 44, UIFont::systemFontOfSize(15), "#333333");
    _secondLab = label(top + 124, 44, UIFont::systemFontOfSize(15), "#333333");
    _thridLab = label(top + 178, 44, UIFont::systemFontOfSize(15), "#333333");
    auto weak = NSWeak<SADeviceReadyConfigVC>(this);
    _sureBtn = SASceneReply::textButton(CGRectMake(24, top + 260, std::max<CGFloat>(0, width - 48), 44), "", "#FFFFFF", 17,
                                        [weak] {
        if (auto page = weak.lock()) page->nextClick();
    }, "nextClick:");
    _sureBtn->setBackgroundColor(LVColor::lv_colorWithHexString("#0095FF"));
    // Half the button's height of 44, which makes its ends round.
    _sureBtn->layer()->setCornerRadius(22);
    _sureBtn->setClipsToBounds(true);
    view()->addSubview(_sureBtn);
}

void SADeviceReadyConfigVC::viewWillAppear(bool animated) {
    SABaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, true);
    hiddenNaviBarLine();
}

// Dropping the player ends the prompt. Coming back to the page does not replay it, since
// viewDidLoad alone starts it.
void SADeviceReadyConfigVC::viewDidDisappear(bool animated) {
    SABaseViewController::viewDidDisappear(animated);
    if (_player) {
        _player->stop();
        _player = nullptr;
    }
}

// Creates the player when there is none, so a mere look at it has a side effect; hasPlayer tells
// whether one exists without making it.
const SAAudioPlayer::Ptr& SADeviceReadyConfigVC::player() {
    if (!_player) _player = SAAudioPlayer::initWithContentsOfFile("device_reset", false, [](bool) {});
    return _player;
}

void SADeviceReadyConfigVC::startPlayAudio() {
    if (auto played = player()) played->play();
}

void SADeviceReadyConfigVC::startLocation() {
    // Reading the Wi-Fi name needs the location permission from system 13; a refusal shows on the next page.
    if (std::atof(UIDevice::currentDevice()->systemVersion().c_str()) < 13) return;
    // The system asks the user once; after an answer of either kind there is nothing left to
    // request.
    if (CLLocationManager::authorizationStatus() != kCLAuthorizationStatusNotDetermined) return;
    // Held in a member because the permission dialog can vanish if its manager is released while
    // the user is still deciding.
    _locationManager = NSNew<CLLocationManager>();
    _locationManager->requestWhenInUseAuthorization();
}

// ctInfoString has to go along: the next page offers the hotspot switch when it is "8".
void SADeviceReadyConfigVC::nextClick() {
    auto next = NSNew<SADeviceWifiInfoVC>();
    next->deviceSn = deviceSn;
    next->validateCode = validateCode;
    next->ctInfoString = ctInfoString;
    if (auto navigation = navigationController()) navigation->pushViewController(next, true);
}
