#pragma once
// The fields that a device record and a channel record share, as the device service fills them and
// the application marks them. Records are shared: a page that changes one changes it for every holder.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <string>
#include <utility>
#include <vector>

#include "Foundation/NSObject.h"
#include "Foundation/NSString.h"
#include "MJExtension/MJExtension.h"

class SADeviceBaseModel : public NSObject {
public:
    using Ptr = std::shared_ptr<SADeviceBaseModel>;
    // Ability names. A record can take its lists from a memory resource of its owner's (a picker's tree keeps
    // thousands of records in a few blocks, so dropping the tree frees blocks, not every record's lists).
    using Abilities = std::pmr::vector<std::string>;

    SADeviceBaseModel() = default;
    // The record's ability lists draw from `lists`, which must outlive the record.
    explicit SADeviceBaseModel(std::pmr::memory_resource* lists) : ability(lists), channelAbility(lists) {}

    static bool hasAbility(const Abilities& list, const char* name) {
        return std::find(list.begin(), list.end(), name) != list.end();
    }

    // The number of channels of the device, as decimal text.
    std::string channelCnt;
    // The device's serial number: its identity everywhere.
    std::string deviceSn;
    // The channel number on the device, as decimal text; compared and converted by its integer value.
    std::string channelId;
    // The state of the channel's cloud-storage service; "OPEN" is active.
    std::string cloudStorageStatus;
    // The privacy cover of the channel: true = on.
    bool enable = false;
    // Unread alarm messages of the channel.
    int64_t unreadCount = 0;
    // "PUBLICCLOUD", "REDERIRE1" or "ROROZEDA2": the command channel, and whether the device is pre-connected.
    std::string accessProtocol;
    // The address and port for direct connections ("10.10.0.1" over the camera's own hotspot).
    std::string deviceIp;
    std::string devicePort;
    // The device password.
    std::string devicePwd;

    // The record is a channel of an NVR or DVR.
    bool isBelongtoNVR = false;
    // Selection mark of the selection lists.
    bool isSelect = false;
    // The record stands for a whole NVR or DVR; it is then named by its device name.
    bool isNVR = false;
    // Set by the application only: the record reaches the camera over the camera's own hotspot.
    bool isApwifi = false;
    // What the tree-style pickers keep: sub-records, their selection state (0 none) and online children.
    std::vector<std::shared_ptr<SADeviceBaseModel>> children;
    int32_t selectType = 0;
    int32_t onlineCount = 0;

    // Derived on every read: a device (or an NVR shown whole) by its name, else its serial; a channel of an
    // NVR by its channel name, else "<serial>_<channel number + 1>".
    std::string mName() const;
    // After a rename: both names, whatever the record is.
    void updateName(const std::string& name);
    // The fields that tell the record apart, never its credentials.
    std::string description() const override;

    // Derived on every read: the cloud-storage service is active.
    bool cloudStatus() const { return cloudStorageStatus == "OPEN"; }
    // Derived on every read: the channel number handed to the player SDK and to device commands.
    int32_t remoteChannel() const { return NSString::intValue(channelId); }
    // The device user name; "admin" while none is stored.
    std::string deviceUser() const { return _deviceUser.empty() ? "admin" : _deviceUser; }
    void setDeviceUser(std::string user) { _deviceUser = std::move(user); }

    // What the device list fills beside the connection fields; every member under its own JSON key.
    std::string deviceName;
    std::string channelName;
    std::string deviceType;   // "IPC", "NVR" or "DVR"
    std::string channelType;  // the kind of device behind a channel, same words
    std::string onlineState;  // "ONLINE" or "OFFLINE"
    std::string channelState; // "ONLINE"; anything else is offline
    Abilities ability;
    Abilities channelAbility;
    std::string currentVersion;
    std::string latestVersion;
    std::string shareType;    // "INIT", "SHARING" (this account shares it), "SHARED" (shared to it)
    std::string offlineTime;  // "yyyy-MM-dd HH:mm:ss"
    std::string url;
    bool privateEnable = false;
    std::string weakPwd;
    std::string ownType;
    bool userReload = false;

    static void mj_describe(MJKeyValues<SADeviceBaseModel>& map) {
        map.property("deviceSn", &SADeviceBaseModel::deviceSn)
            .property("channelCnt", &SADeviceBaseModel::channelCnt)
            .property("accessProtocol", &SADeviceBaseModel::accessProtocol)
            .property("deviceIp", &SADeviceBaseModel::deviceIp)
            .property("devicePort", &SADeviceBaseModel::devicePort)
            .property("devicePwd", &SADeviceBaseModel::devicePwd)
            .property("deviceUser", &SADeviceBaseModel::_deviceUser)
            .property("cloudStorageStatus", &SADeviceBaseModel::cloudStorageStatus)
            .property("deviceName", &SADeviceBaseModel::deviceName)
            .property("channelName", &SADeviceBaseModel::channelName)
            .property("deviceType", &SADeviceBaseModel::deviceType)
            .property("channelType", &SADeviceBaseModel::channelType)
            .property("channelId", &SADeviceBaseModel::channelId)
            .property("onlineState", &SADeviceBaseModel::onlineState)
            .property("channelState", &SADeviceBaseModel::channelState)
            .property("ability", &SADeviceBaseModel::ability)
            .property("channelAbility", &SADeviceBaseModel::channelAbility)
            .property("currentVersion", &SADeviceBaseModel::currentVersion)
            .property("latestVersion", &SADeviceBaseModel::latestVersion)
            .property("shareType", &SADeviceBaseModel::shareType)
            .property("offlineTime", &SADeviceBaseModel::offlineTime)
            .property("url", &SADeviceBaseModel::url)
            .property("privateEnable", &SADeviceBaseModel::privateEnable)
            .property("weakPwd", &SADeviceBaseModel::weakPwd)
            .property("ownType", &SADeviceBaseModel::ownType)
            .property("userReload", &SADeviceBaseModel::userReload);
    }

protected:
    // Equality of device and channel records: the same serial (a missing one equals nothing) and the same
    // integer channel number, whatever the other record's class.
    bool isSameRecord(const std::shared_ptr<const NSObject>& other) const;
    // Agrees with that equality: "2" and "02" hash alike.
    size_t recordHash() const;

private:
    std::string _deviceUser;
};
