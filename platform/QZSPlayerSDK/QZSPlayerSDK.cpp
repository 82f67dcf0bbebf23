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

void QZSPlayerSDK::playerPreconnectionClear() {
    std::lock_guard lock(_mutex);
    _connectionRecord.push_back("playerPreconnectionClear");
}

void QZSPlayerSDK::disconnect(int ch) {
    std::lock_guard lock(_mutex);
    _connectionRecord.push_back("disconnect:" + std::to_string(ch));
}

std::vector<std::string> QZSPlayerSDK::connectionRecord() const {
    std::lock_guard lock(_mutex);
    return _connectionRecord;
}

void QZSPlayerSDK::clearConnectionRecord() {
    std::lock_guard lock(_mutex);
    _connectionRecord.clear();
}
