#pragma once
// The day/night page of a cloud-protocol camera or channel, opened from its advanced settings with their row
// (whose `dict` is the settings page's device dictionary). Until its own subsystem fills it, it is a titled page
// that keeps the row it was given.

#include <memory>

#include "settings/general/SADeviceSetBaseVC.h"

class SADayANDNightViewController : public SADeviceSetBaseVC {
public:
    using Ptr = std::shared_ptr<SADayANDNightViewController>;

    void viewDidLoad() override;
};
