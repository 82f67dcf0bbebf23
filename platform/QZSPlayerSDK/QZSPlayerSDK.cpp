#include "QZSPlayerSDK/QZSPlayerSDK.h"

QZSPlayerSDK::Ptr QZSPlayerSDK::shareInstanceSDK() {
    static Ptr sdk = NSNew<QZSPlayerSDK>();
    return sdk;
}

void QZSPlayerSDK::playerDeviceTalkDeviceInfo(const NSDictionary& info) {
    std::lock_guard lock(_mutex);
    _talkDeviceInfo.push_back(info);
}

std::vector<NSDictionary> QZSPlayerSDK::talkDeviceInfoRecord() const {
    std::lock_guard lock(_mutex);
    return _talkDeviceInfo;
}

void QZSPlayerSDK::clearTalkDeviceInfoRecord() {
    std::lock_guard lock(_mutex);
    _talkDeviceInfo.clear();
}
