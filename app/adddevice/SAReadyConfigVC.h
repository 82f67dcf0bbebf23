#pragma once
// The first page of bringing an offline camera onto the user's Wi-Fi (configuration type 0); the pages
// it leads to come with Wi-Fi provisioning.

#include <string>

#include "shell/SABaseViewController.h"

class SAReadyConfigVC : public SABaseViewController {
public:
    using Ptr = std::shared_ptr<SAReadyConfigVC>;
    std::string deviceSn;
    std::string validateCode;
    std::string ctInfoString;
};
