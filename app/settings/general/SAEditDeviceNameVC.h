#pragma once
// The details of a device shared to this account (its model's "deviceDetail" is "1"); refreshRequestBlock after a rename or a give-back.

#include "settings/general/SADeviceSetBaseVC.h"

class SAEditDeviceNameVC : public SADeviceSetBaseVC {
public:
    using Ptr = std::shared_ptr<SAEditDeviceNameVC>;
};
