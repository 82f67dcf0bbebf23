#pragma once
// The fields that a device record and a channel record share, as the device service fills them and
// the application marks them. Records are shared: a page that changes one changes it for every holder.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "Foundation/NSObject.h"
#include "Foundation/NSString.h"
#include "MJExtension/MJExtension.h"

// The heap, as std::allocator takes it, or a memory resource of the list's owner. A list keeps its own through
// assignments (lists of two owners are never swapped), and a copy made from it takes the heap; a list moved
// into a new one takes the owner's resource along.
template <class T> struct SAListAllocator {
    using value_type = T;
    using propagate_on_container_copy_assignment = std::false_type;
    using propagate_on_container_move_assignment = std::false_type;
    using propagate_on_container_swap = std::false_type;
    std::pmr::memory_resource* resource = nullptr;

    SAListAllocator() noexcept = default;
    explicit SAListAllocator(std::pmr::memory_resource* from) noexcept : resource(from) {}
    template <class U> SAListAllocator(const SAListAllocator<U>& other) noexcept : resource(other.resource) {}
    T* allocate(size_t n) {
        if (resource) return static_cast<T*>(resource->allocate(n * sizeof(T), alignof(T)));
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T* p, size_t n) noexcept {
        if (resource)
            resource->deallocate(p, n * sizeof(T), alignof(T));
        else
            std::allocator<T>().deallocate(p, n);
    }
    SAListAllocator select_on_container_copy_construction() const noexcept { return {}; }
    template <class U> bool operator==(const SAListAllocator<U>& other) const noexcept {
        return resource == other.resource;
    }
};

class SADeviceBaseModel : public NSObject {
public:
    using Ptr = std::shared_ptr<SADeviceBaseModel>;
    // Ability names. A record can take its lists from a memory resource of its owner's (a picker's tree keeps
    // thousands of records in a few blocks, so dropping the tree frees blocks, not every record's lists).
    using Abilities = std::vector<std::string, SAListAllocator<std::string>>;

    SADeviceBaseModel() = default;
    // The record's ability lists draw from `lists`, which must outlive the record.
    explicit SADeviceBaseModel(std::pmr::memory_resource* lists)
        : ability(SAListAllocator<std::string>(lists)), channelAbility(SAListAllocator<std::string>(lists)) {}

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
    // The privacy cover of the channel: true = on.
    bool enable = false;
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
    std::string weakPwd;
    std::string ownType;
    bool privateEnable = false;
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
