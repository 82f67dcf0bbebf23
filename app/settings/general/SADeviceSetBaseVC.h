#pragma once
// The base of the device-setting pages: a base page that carries the device-setting model (added with the
// device-setting pages). No behaviour of its own.

#include "shell/SABaseViewController.h"

class SADeviceSetBaseVC : public SABaseViewController {
public:
    using Ptr = std::shared_ptr<SADeviceSetBaseVC>;
};
