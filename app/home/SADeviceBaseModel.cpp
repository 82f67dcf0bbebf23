/*
 * Derives a record's display name, equality and hash from its stored fields on each call, so an
 * edit to a shared record shows at the next read.
 */
#include "home/SADeviceBaseModel.h"

#include <functional>

std::string SADeviceBaseModel::mName() const {
    if (isNVR || !isBelongtoNVR) return deviceName.empty() ? deviceSn : deviceName;
    if (!channelName.empty()) return channelName;
    // The shown number counts from one: serial "ABC" with channelId "0" gives "ABC_1".
    return NSString::stringWithFormat("%s_%ld", deviceSn.c_str(), static_cast<long>(remoteChannel()) + 1);
}

void SADeviceBaseModel::updateName(const std::string& name) {
    deviceName = name;
    channelName = name;
}

std::string SADeviceBaseModel::description() const {
    return "<" + className() + " deviceSn: " + deviceSn + "; channelId: " + channelId + "; name: " + mName() +
           "; accessProtocol: " + accessProtocol + ">";
}

bool SADeviceBaseModel::isSameRecord(const std::shared_ptr<const NSObject>& other) const {
    if (!other) return false;
    if (other.get() == this) return true;
    auto record = std::dynamic_pointer_cast<const SADeviceBaseModel>(other);
    // Two records without a serial stay different; only the very same object, accepted above,
    // equals itself.
    if (!record || deviceSn.empty() || record->deviceSn.empty()) return false;
    return deviceSn == record->deviceSn && remoteChannel() == record->remoteChannel();
}

size_t SADeviceBaseModel::recordHash() const {
    size_t seed = std::hash<std::string>{}(deviceSn);
    // Hashes the integer channel, as the comparison does, so equal records share a hash.
    return seed ^ (std::hash<int32_t>{}(remoteChannel()) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}
