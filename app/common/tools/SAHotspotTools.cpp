/*
 * Compares the Wi-Fi name that SALocationRequest reads, exactly and with case, against the prefix
 * plus serial.
 */
#include "common/tools/SAHotspotTools.h"

#include "common/tools/SALocationRequest.h"

bool SAHotspotTools::isOnHotspotOfDevice(const std::string& serial) {
    if (serial.empty()) return false;
    const auto name = SALocationRequest::shareInstance()->getCurrentWifiName();
    return name && *name == hotspotNameOfDevice(serial);
}
