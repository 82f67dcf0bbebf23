#pragma once
// The permissions of one share; read-only when isOnlyShow is set.

#include <cstdint>
#include <string>

#include "shell/SABaseViewController.h"

class SAShareAllowViewController : public SABaseViewController {
public:
    using Ptr = std::shared_ptr<SAShareAllowViewController>;
    bool isCloudDevice = false;  // reached directly, not over the cloud protocol
    std::string devideSn;
    int64_t channelId = 0;
    bool isOnlyShow = false;
    std::string deviceName;
    bool isPopToRoot = false;  // leaving goes back to the root page
};
