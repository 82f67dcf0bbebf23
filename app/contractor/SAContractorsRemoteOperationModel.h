#pragma once
// One device granted to this installer for remote operation, or one of its channels (the same class): the
// "deviceList" entries of the remote-operation list and their "channelList". The service hands out the
// device login with it; description() masks the password like every other log line.

#include <memory>
#include <string>
#include <vector>

#include "Foundation/NSObject.h"
#include "Foundation/PlistValue.h"
#include "MJExtension/MJExtension.h"

class SAContractorsRemoteOperationModel : public NSObject {
public:
    using Ptr = std::shared_ptr<SAContractorsRemoteOperationModel>;
    using List = std::vector<Ptr>;

    std::string deviceSn;  // set through setDeviceSn (it names the row)
    std::string deviceName;
    std::string accessProtocol;  // "PUBLICCLOUD", "REDERIRE1" or "ROROZEDA2"
    std::string deviceUser;
    std::string devicePwd;
    std::vector<std::string> ability;
    bool isOpen = false;  // an NVR's section is expanded
    std::string channelId;  // 0-based, decimal text
    std::string channelName;
    std::string deviceType;  // set through setDeviceType: "IPC", "NVR", "DVR"
    std::string name;        // the row's title
    std::vector<std::string> channelAbility;
    bool isNVR = false;
    List channelList;

    // "NVR" marks an NVR; no other type clears the mark.
    void setDeviceType(const std::string& type);
    // Names the row: serial + "_" + (channel + 1) on an NVR, else the serial.
    void setDeviceSn(const std::string& serial);

    // A model of the entry (a dictionary or its JSON text), its setters run for the members it holds as the
    // mapper would run them, channels included; nil for anything else.
    static Ptr modelWithKeyValues(const PlistValue& keyValues);
    // The devices of a list reply's "data": its "deviceList" when data is a dictionary holding one, each
    // channel completed from its device (deviceType before deviceSn) and NVR sections closed; else none.
    static List devicesOfData(const PlistValue& data);
    // Copies the six connection fields of the device into the channel, in the order that titles it.
    static void completeChannel(SAContractorsRemoteOperationModel& channel, const SAContractorsRemoteOperationModel& device);

    std::string description() const override;

    static void mj_describe(MJKeyValues<SAContractorsRemoteOperationModel>& map);
};
