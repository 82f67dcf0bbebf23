#pragma once
// What to check when a device is offline: its model holds "deviceSn", "channelId", "onlineState", "deviceName" and, when known, "offlineTime".

#include "settings/general/SADeviceSetBaseVC.h"

class SADeviceOfflineHelpVC : public SADeviceSetBaseVC {
public:
    using Ptr = std::shared_ptr<SADeviceOfflineHelpVC>;
};
