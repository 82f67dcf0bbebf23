#pragma once
// The firmware upgrade page of a device or channel: its model holds "deviceName", "currentVersion", "latestVersion" and "isNeedUpgrade".

#include "settings/general/SADeviceSetBaseVC.h"

class SADeviceUpgradeVC : public SADeviceSetBaseVC {
public:
    using Ptr = std::shared_ptr<SADeviceUpgradeVC>;
};
