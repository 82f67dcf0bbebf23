#pragma once
// The Wi-Fi code page: shows the camera the network's name and (scrambled) password as a QR code and plays
// them as a sound wave while visible.

#include <memory>
#include <string>

#include "shell/SABaseViewController.h"

class SAWifiCodeVC : public SABaseViewController {
public:
    using Ptr = std::shared_ptr<SAWifiCodeVC>;
    std::string SSID;
    std::string pwd;
    std::string deviceSn;
    std::string validateCode;
    std::string ctString;
};
