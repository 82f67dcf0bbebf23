#pragma once
// The device service's details of one device ("/v1/udms/device/details"), kept as they came. The
// password and the verification code ("ct") are kept for the pages that connect; they never reach a log.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Foundation/NSObject.h"
#include "Foundation/PlistValue.h"
#include "MJExtension/MJExtension.h"

class SADeviceDetailModel : public NSObject {
public:
    using Ptr = std::shared_ptr<SADeviceDetailModel>;

    std::string deviceSn;
    std::string deviceName;
    std::string onlineState;
    std::string deviceType;
    PlistValue linkMode;
    std::string bindTime;
    std::vector<std::string> ability;
    int64_t channelNum = 0;
    std::string ct;
    std::string accessProtocol;
    std::string deviceIp;
    std::string devicePort;
    // As sent: no "admin" in its place.
    std::string deviceUser;
    std::string devicePwd;
    std::string weakPwd;
    std::string ownType;

    // The record of a reply with code 1000, else nothing.
    static Ptr modelWithReply(const PlistValue& reply);
    // Without the password and the verification code.
    std::string description() const override;

    static void mj_describe(MJKeyValues<SADeviceDetailModel>& map) {
        map.property("deviceSn", &SADeviceDetailModel::deviceSn)
            .property("deviceName", &SADeviceDetailModel::deviceName)
            .property("onlineState", &SADeviceDetailModel::onlineState)
            .property("deviceType", &SADeviceDetailModel::deviceType)
            .property("linkMode", &SADeviceDetailModel::linkMode)
            .property("bindTime", &SADeviceDetailModel::bindTime)
            .property("ability", &SADeviceDetailModel::ability)
            .property("channelNum", &SADeviceDetailModel::channelNum)
            .property("ct", &SADeviceDetailModel::ct)
            .property("accessProtocol", &SADeviceDetailModel::accessProtocol)
            .property("deviceIp", &SADeviceDetailModel::deviceIp)
            .property("devicePort", &SADeviceDetailModel::devicePort)
            .property("deviceUser", &SADeviceDetailModel::deviceUser)
            .property("devicePwd", &SADeviceDetailModel::devicePwd)
            .property("weakPwd", &SADeviceDetailModel::weakPwd)
            .property("ownType", &SADeviceDetailModel::ownType);
    }
};
