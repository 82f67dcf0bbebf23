#pragma once
// The tip page of the hotspot path: join the camera's own "ZUD-A-" network in the system settings. The hotspot
// path builds it; the preparation and Wi-Fi details pages push it with the camera's identity.

#include <memory>
#include <string>

#include "shell/SABaseViewController.h"

class SAConectWifiTipVC : public SABaseViewController {
public:
    using Ptr = std::shared_ptr<SAConectWifiTipVC>;
    std::string deviceSn;
    std::string validateCode;
    std::string ctInfoString;
};
