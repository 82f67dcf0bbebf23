/*
 * Builds a device's connect info as JSON text and mirrors it into two places: a static dictionary
 * keyed by serial and the player SDK's own list. The stored text serves as the handle between
 * them, since removing a device or adding the stored ones again passes the SDK exactly the string
 * kept here.
 */
#include "network/devicelink/SAPreConnect.h"

#include "Foundation/NSJSONSerialization.h"
#include "Foundation/NSString.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "home/SADeviceBaseModel.h"

// The port keeps its text form when there is one, so "8000" stays "8000" and an empty port becomes
// the number 0. The channel count goes through intValue, so "4" is written as 4.
std::string SAPreConnect::connectInfoText(const SADeviceBaseModel& device) {
    NSDictionary info{
        {"port", device.devicePort.empty() ? PlistValue(0) : PlistValue(device.devicePort)},
        {"ip", device.deviceIp},
        {"password", device.devicePwd},
        {"protocol", device.accessProtocol},
        {"code", 1000},
        {"channel_count", NSString::intValue(device.channelCnt)},
        {"sn", device.deviceSn},
        {"msg", "success"},
        {"user", device.deviceUser()},
    };
    // Texts only, so the writer cannot refuse it.
    return NSJSONSerialization::stringWithJSONObject(
               PlistValue(std::move(info)), NSJSONWritingPrettyPrinted | NSJSONWritingWithoutEscapingSlashes)
        .value_or(std::string());
}

void SAPreConnect::addPreconnectModel(const std::shared_ptr<SADeviceBaseModel>& device) {
    if (!device || device->deviceSn.empty()) return;
    std::string text = connectInfoText(*device);
    preconnectDic()[device->deviceSn] = text;
    QZSPlayerSDK::shareInstanceSDK()->playerPreconnectionAdd(text);
}

void SAPreConnect::deletePreconnectModel(const std::string& deviceSn) {
    auto& list = preconnectDic();
    auto entry = list.find(deviceSn);
    if (entry == list.end()) return;
    // Copied before the erase, which destroys the entry that holds it. The text is not rebuilt
    // from the model, whose password may have changed since the device was added.
    std::string text = entry->second.stringValue();
    // Gone from the list as well, so that a later reset does not bring the device back.
    list.erase(entry);
    if (!text.empty()) QZSPlayerSDK::shareInstanceSDK()->playerPreconnectionRemove(text);
}

void SAPreConnect::preconnectClear() {
    QZSPlayerSDK::shareInstanceSDK()->playerPreconnectionClear();
    preconnectDic().clear();
}

void SAPreConnect::resetPreconnect() {
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    for (const auto& [serial, text] : preconnectDic()) sdk->playerPreconnectionAdd(text.stringValue());
}

void SAPreConnect::playerPreconnectionInit() { QZSPlayerSDK::shareInstanceSDK()->playerPreconnectionInit(); }

void SAPreConnect::playerPreconnectionDeinit() { QZSPlayerSDK::shareInstanceSDK()->playerPreconnectionDeinit(); }

void SAPreConnect::playerPreconnectionReconnect() { QZSPlayerSDK::shareInstanceSDK()->playerPreconnectionReconnect(); }

// Returned by reference, so a caller's change alters the shared list without telling the SDK.
NSDictionary& SAPreConnect::preconnectDic() {
    static NSDictionary list;
    return list;
}
