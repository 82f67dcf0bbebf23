#pragma once
// The first page of adding devices found on the local network.

#include "shell/SABaseViewController.h"

class SALanAddDeviceBeginController : public SABaseViewController {
public:
    using Ptr = std::shared_ptr<SALanAddDeviceBeginController>;
};
