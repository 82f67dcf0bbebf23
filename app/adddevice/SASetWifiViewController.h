#pragma once
// The page that puts a camera reached over its own hotspot on the user's Wi-Fi network. The opener sets
// the camera's serial, verification code, user and administrator password before the push.

#include <memory>
#include <string>

#include "shell/SABaseViewController.h"

class SASetWifiViewController : public SABaseViewController {
public:
    using Ptr = std::shared_ptr<SASetWifiViewController>;

    void setDeviceSn(std::string value) { deviceSn = std::move(value); }
    void setValidateCode(std::string value) { validateCode = std::move(value); }
    void setUserName(std::string value) { userName = std::move(value); }
    void setPassword(std::string value) { password = std::move(value); }

    std::string deviceSn;      // the hotspot is "ZUD-A-" followed by it
    std::string validateCode;  // handed on to the add-progress page
    std::string ctString;      // the camera's configuration type; none from the hotspot live page
    std::string userName;
    std::string password;
    bool isFromHome = false;   // leaving goes back to the root
};
