#pragma once
// The accounts one device of this account is shared with.

#include <string>

#include "shell/SABaseViewController.h"

class SASharePersonsViewController : public SABaseViewController {
public:
    using Ptr = std::shared_ptr<SASharePersonsViewController>;
    std::string devideSn;
    std::string deviceName;
    std::string accessProtocol;
};
