/*
 * Loads and saves the day/night settings of one channel, leaving the controls and their state to
 * _sections. The reads run as a chain, hardware information, then abilities, then current
 * settings, since the first two decide which controls exist before the third fills them in. A
 * failed first or second read does not break the chain. Replies reach the page through weak
 * references, so one that arrives after the page has gone changes nothing.
 */
#include "settings/daynight/SADayANDNightViewController.h"

#include "Foundation/NSBundle.h"
#include "common/hud/STProgressHUD.h"
#include "network/devicelink/SADeviceSendCmdRequest.h"
#include "settings/second/SASecondReply.h"

namespace {

using DayNightTask = std::shared_ptr<NSURLSessionDataTask>;

}  // namespace

void SADayANDNightViewController::viewDidLoad() {
    SADeviceSetBaseVC::viewDidLoad();
    setTitle(NSLocalizedString("second_set_light_night_change", ""));
    view()->setBackgroundColor(UIColor::whiteColor());
    // false leaves out the fill-light section, whose buttons depend on replies not yet read;
    // hasGetDeviceInfoNes adds it later.
    _sections->build(std::static_pointer_cast<UIViewController>(shared_from_this()), false);
    auto weak = NSWeak<SADayANDNightViewController>(this);
    // The page holds _sections and _sections holds this block, so a strong reference to the page
    // here would keep both alive for good.
    _sections->setSaveBlock([weak](const NSDictionary& param) {
        auto page = weak.lock();
        if (!page) return;
        NSDictionary written = param;
        // As the row holds it: a text goes out as text.
        written["channelid"] = page->fact("channelId");
        SADeviceSendCmdRequest::deviceSetDoubleLightContentWithParame(
            page->outer(written),
            [weak](const DayNightTask&, const PlistValue& reply) {
                if (auto page = weak.lock()) page->_sections->OCTSetDevcieCallBack(SASecondReply::answer(reply));
            },
            [weak](const DayNightTask&, const NSError&) {
                // Outside the page test, so the spinner goes away even if the page has already
                // gone.
                STProgressHUD::dismiss();
                if (auto page = weak.lock()) page->_sections->removeTimer();
            });
    });
    STProgressHUD::show();
    getDeviceInfo();
}

void SADayANDNightViewController::viewWillDisappear(bool animated) {
    SADeviceSetBaseVC::viewWillDisappear(animated);
    // Takes down the time alert and the spinner and stops the save guard, which would otherwise
    // outlast the visible page.
    _sections->close();
}

PlistValue SADayANDNightViewController::fact(const char* key) const {
    return setModel() ? setModel()->fact(key) : PlistValue();
}

NSDictionary SADayANDNightViewController::outer(NSDictionary param) const {
    return {{"deviceSn", fact("deviceSn")}, {"channelId", fact("channelId")}, {"param", PlistValue(std::move(param))}};
}

NSDictionary SADayANDNightViewController::handleCallBackData(const PlistValue& reply) { return SASecondReply::result(reply); }

void SADayANDNightViewController::getDeviceInfo() {
    auto weak = NSWeak<SADayANDNightViewController>(this);
    SADeviceSendCmdRequest::deviceGetInfoWithParame(
        {{"channelId", fact("channelId")}, {"deviceSn", fact("deviceSn")}},
        [weak](const DayNightTask&, const PlistValue& reply) {
            auto page = weak.lock();
            if (!page) return;
            // Stored before the chain goes on, because lightSupported and isDual read this
            // dictionary.
            page->_sections->setDeviceInfoDeviceDict(handleCallBackData(reply));
            page->getDeviceCar();
        },
        [weak](const DayNightTask&, const NSError&) {
            // Without hardware information, light support then rests on "isBelongtoNVR" unless
            // flags were stored earlier.
            if (auto page = weak.lock()) page->getDeviceCar();
        });
}

void SADayANDNightViewController::getDeviceCar() {
    auto weak = NSWeak<SADayANDNightViewController>(this);
    SADeviceSendCmdRequest::deviceGetAbilityWithParame(
        outer({{"channelid", fact("channelId")}}),
        [weak](const DayNightTask&, const PlistValue& reply) {
            auto page = weak.lock();
            if (!page) return;
            page->_sections->setImageAbilityResultDic(handleCallBackData(reply));
            page->hasGetDeviceInfoNes();
        },
        [weak](const DayNightTask&, const NSError&) {
            if (auto page = weak.lock()) page->hasGetDeviceInfoNes();
        });
}

void SADayANDNightViewController::hasGetDeviceInfoNes() {
    // A value of 1 counts as light support whatever the hardware flags say.
    const bool supported = _sections->lightSupported(fact("isBelongtoNVR").integerValue() == 1);
    _sections->setIsSupportLight(supported);
    if (supported) {
        // The list has to be set before creatThirdView, which makes a button per entry and does
        // not rebuild them afterwards.
        _sections->setFillLightArray(SADayNightSections::fillLightModes(_sections->imageAbilityResultDic()));
        _sections->creatThirdView();
    } else {
        // No section is built here, yet the list still serves to look up the "LightMode" read and
        // to write it back on save.
        _sections->setFillLightArray(SADayNightSections::allFillLightModes());
    }
    getCurrentSet();
}

void SADayANDNightViewController::getCurrentSet() {
    STProgressHUD::show();
    auto weak = NSWeak<SADayANDNightViewController>(this);
    // Here "channelid" goes out as an integer, while getDeviceCar and the save block send it as
    // the row holds it. If the request fails, the spinner is dismissed and the controls stay as
    // they were.
    SADeviceSendCmdRequest::deviceGetDoubleLightContentWithParame(
        outer({{"channelid", PlistValue(static_cast<long long>(fact("channelId").integerValue()))}}),
        [weak](const DayNightTask&, const PlistValue& reply) {
            if (auto page = weak.lock()) page->_sections->OCTSetDevcieCallBack(SASecondReply::answer(reply));
        },
        [](const DayNightTask&, const NSError&) { STProgressHUD::dismiss(); });
}
