/*
 * Connects the day/night sections to a device channel. Opening the page builds the sections,
 * obtains the hardware information if it is not there yet, derives the light support from it and
 * then requests the current settings. Reads and saves share one send method, whose replies go back
 * to the sections. Callbacks hold the page weakly, so a late reply does nothing to a page that is
 * gone.
 */
#include "settings/image/QZCSecondDayANDNightViewController.h"

#include "Foundation/NSBundle.h"
#include "common/hud/STProgressHUD.h"
#include "settings/second/SASecondReply.h"

void QZCSecondDayANDNightViewController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    setTitle(NSLocalizedString("second_set_light_night_change", ""));
    view()->setBackgroundColor(UIColor::whiteColor());
    _sections->build(std::static_pointer_cast<UIViewController>(shared_from_this()), true);
    auto weak = NSWeak<QZCSecondDayANDNightViewController>(this);
    _sections->setSaveBlock([weak](const NSDictionary& param) {
        auto page = weak.lock();
        if (!page) return;
        // The parameter is const, so a copy takes the channel number, replacing one already
        // present.
        NSDictionary written = param;
        written["channelid"] = page->channelid();
        page->send(SADayNightSections::kWriteMethod, written);
    });
    getDeviceInfo();
}

void QZCSecondDayANDNightViewController::viewWillDisappear(bool animated) {
    SABaseViewController::viewWillDisappear(animated);
    _sections->close();
}

PlistValue QZCSecondDayANDNightViewController::channelid() const {
    // Without a device model the channel number is 0.
    return PlistValue(static_cast<long long>(_deviceModel ? _deviceModel->remoteChannel() : 0));
}

void QZCSecondDayANDNightViewController::send(const char* method, const NSDictionary& param) {
    auto weak = NSWeak<QZCSecondDayANDNightViewController>(this);
    SASecondReply::send(_deviceModel, method, param, [weak](const PlistValue& reply) {
        if (auto page = weak.lock()) page->_sections->OCTSetDevcieCallBack(SASecondReply::answer(reply));
    }, [weak] {
        // The progress display is not tied to the page, so it is dismissed even when the page no
        // longer exists.
        STProgressHUD::dismiss();
        if (auto page = weak.lock()) page->_sections->removeTimer();
    });
}

void QZCSecondDayANDNightViewController::getDeviceInfo() {
    // Information handed over by the opener skips the request and goes straight on to the
    // settings.
    if (!deviceInfoDeviceDict().empty()) return hasGetDeviceInfoNes();
    STProgressHUD::show();
    auto weak = NSWeak<QZCSecondDayANDNightViewController>(this);
    SASecondReply::send(_deviceModel, "dev_get_hwinfo", {}, [weak](const PlistValue& reply) {
        STProgressHUD::dismiss();
        auto page = weak.lock();
        if (!page) return;
        page->setDeviceInfoDeviceDict(SASecondReply::result(reply));
        page->hasGetDeviceInfoNes();
    }, [weak] {
        STProgressHUD::dismiss();
        // A failed request still continues, so the current settings are read even without hardware
        // information.
        if (auto page = weak.lock()) page->hasGetDeviceInfoNes();
    });
}

void QZCSecondDayANDNightViewController::hasGetDeviceInfoNes() {
    // Light support is set before the settings are requested, so it is in place when their reply
    // reaches the sections.
    _sections->setIsSupportLight(_sections->lightSupported(_deviceModel && _deviceModel->isBelongtoNVR));
    getCurrentSet();
}

void QZCSecondDayANDNightViewController::getCurrentSet() {
    STProgressHUD::show();
    // The timer is started before sending; the failure callback in send removes it.
    _sections->setTimer();
    send(SADayNightSections::kReadMethod, {{"channelid", channelid()}});
}
