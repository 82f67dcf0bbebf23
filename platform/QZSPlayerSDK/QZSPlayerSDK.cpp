#include "QZSPlayerSDK/QZSPlayerSDK.h"

#include <nlohmann/json.hpp>

namespace {

// The serial a connect info text names, or "" when it names none or does not parse.
std::string serialOf(const std::string& connectInfo) {
    auto json = nlohmann::json::parse(connectInfo, nullptr, false);
    if (!json.is_object()) return {};
    auto sn = json.find("sn");
    return sn != json.end() && sn->is_string() ? sn->get<std::string>() : std::string();
}

}  // namespace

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

void QZSPlayerSDK::playerPreconnectionAdd(const std::string& connectInfo) {
    std::lock_guard lock(_mutex);
    _connectionRecord.push_back("playerPreconnectionAdd");
    _preconnections[serialOf(connectInfo)] = connectInfo;
}

void QZSPlayerSDK::playerPreconnectionRemove(const std::string& connectInfo) {
    std::lock_guard lock(_mutex);
    _connectionRecord.push_back("playerPreconnectionRemove");
    _preconnections.erase(serialOf(connectInfo));
}

void QZSPlayerSDK::playerPreconnectionClear() {
    std::lock_guard lock(_mutex);
    _connectionRecord.push_back("playerPreconnectionClear");
    _preconnections.clear();
}

std::vector<std::string> QZSPlayerSDK::preconnectionTexts() const {
    std::lock_guard lock(_mutex);
    std::vector<std::string> texts;
    for (const auto& [serial, text] : _preconnections) texts.push_back(text);
    return texts;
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
