#pragma once
// The first page of bringing an offline camera onto the user's Wi-Fi (configuration types 6 to 8); the pages
// it leads to come with Wi-Fi provisioning.

#include <string>

#include "shell/SABaseViewController.h"

class SADeviceReadyConfigVC : public SABaseViewController {
public:
    using Ptr = std::shared_ptr<SADeviceReadyConfigVC>;
    std::string deviceSn;
    std::string validateCode;
    std::string ctInfoString;
};
