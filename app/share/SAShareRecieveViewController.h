#pragma once
// The offer of a device another account shares, as a share code names it; accepting it comes with sharing.

#include <string>

#include "Foundation/PlistValue.h"
#include "shell/SABaseViewController.h"

class SAShareRecieveViewController : public SABaseViewController {
public:
    using Ptr = std::shared_ptr<SAShareRecieveViewController>;
    std::string devideSn;
    std::string deviceName;
    NSDictionary shareInfoDic;  // the sharing account: {"account", "nickname"}
    NSDictionary permission;    // the rights offered, by name
    bool isOnlyShow = false;
    std::string shareToken;
};
