#pragma once
// The fields that a device record and a channel record share, as the device service fills them and
// the application marks them. Records are shared: a page that changes one changes it for every holder.

#include <cstdint>
#include <memory>
#include <string>

#include "Foundation/NSObject.h"

class SADeviceBaseModel : public NSObject {
public:
    using Ptr = std::shared_ptr<SADeviceBaseModel>;

    // The device's serial number: its identity everywhere.
    std::string deviceSn;
    // The state of the channel's cloud-storage service; "OPEN" is active.
    std::string cloudStorageStatus;
    // The privacy cover of the channel: true = on.
    bool enable = false;
    // Unread alarm messages of the channel.
    int64_t unreadCount = 0;

    // Derived on every read: the cloud-storage service is active.
    bool cloudStatus() const { return cloudStorageStatus == "OPEN"; }
};
