#pragma once
// One device as the local-network and hotspot searches report it, read by key from the search's "devices"
// entries (keys it lacks are ignored, absent ones leave a field empty); the service's protocol, channel count,
// type and state replace the device's own before a row shows it. Setting the state sets isOnLine.

#include <cstdint>
#include <memory>
#include <string>

#include "Foundation/NSObject.h"
#include "Foundation/PlistValue.h"
#include "MJExtension/MJExtension.h"

class SALanAddDeviceModel : public NSObject {
public:
    using Ptr = std::shared_ptr<SALanAddDeviceModel>;

    // A model of one search record; nil for a record that is not a dictionary.
    static Ptr modelWithRecord(const PlistValue& record);

    std::string port;
    std::string device_name;
    int64_t channel_count = 0;
    std::string sn;
    // The device's verification code; adding a cloud-protocol device sends it, the hotspot pages pass it on.
    std::string verification_code;
    const std::string& deviceState() const { return _deviceState; }
    void setDeviceState(const std::string& state) { _deviceState = state, isOnLine = state == "ONLINE"; }
    std::string deviceType;
    std::string protocol;
    std::string ip;
    // 2: not yet activated (no password of its own); anything else: activated.
    int64_t active_status = 0;
    bool isSelected = false;
    bool hasAdd = false;
    bool isOnLine = false;

    static void mj_describe(MJKeyValues<SALanAddDeviceModel>& map) {
        map.property("port", &SALanAddDeviceModel::port)
            .property("device_name", &SALanAddDeviceModel::device_name)
            .property("channel_count", &SALanAddDeviceModel::channel_count)
            .property("sn", &SALanAddDeviceModel::sn)
            .property("verification_code", &SALanAddDeviceModel::verification_code)
            .property("deviceState", &SALanAddDeviceModel::_deviceState)
            .property("deviceType", &SALanAddDeviceModel::deviceType)
            .property("protocol", &SALanAddDeviceModel::protocol)
            .property("ip", &SALanAddDeviceModel::ip)
            .property("active_status", &SALanAddDeviceModel::active_status);
    }

private:
    std::string _deviceState;
};

// One element of the batch protocol query's reply, read by key (all texts).
class SALanProtocolModel : public NSObject {
public:
    using Ptr = std::shared_ptr<SALanProtocolModel>;
    std::string deviceState;
    std::string deviceSn;
    std::string accessProtocol;
    std::string deviceType;
    std::string channelCount;

    static void mj_describe(MJKeyValues<SALanProtocolModel>& map) {
        map.property("deviceState", &SALanProtocolModel::deviceState)
            .property("deviceSn", &SALanProtocolModel::deviceSn)
            .property("accessProtocol", &SALanProtocolModel::accessProtocol)
            .property("deviceType", &SALanProtocolModel::deviceType)
            .property("channelCount", &SALanProtocolModel::channelCount);
    }
};
