#pragma once
// What the Wi-Fi pages need: the location permission that reading the Wi-Fi name requires from system
// version 13 on, the current Wi-Fi name and the phone's address on it. Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "CoreLocation/CLLocationManager.h"
#include "Foundation/NSObject.h"

class SALocationRequest : public NSObject, public CLLocationManagerDelegate {
public:
    // Created once, kept for the process.
    static std::shared_ptr<SALocationRequest> shareInstance();

    // The manager of the last permission check.
    const std::shared_ptr<CLLocationManager>& locationManager() const { return _locationManager; }

    // YES below system version 13. Else, while location services are on, a new manager asks for both
    // permissions and starts updating; the answer is NO only when the permission is denied, and then
    // the Settings alert shows over the visible page.
    bool getLocationPower();
    // The SSID of the last supported interface that reports a network; nothing when none does.
    std::optional<std::string> getCurrentWifiName();
    // The dotted IPv4 address of the Wi-Fi interface ("en0"); the last such entry wins.
    std::optional<std::string> getCurrentLocalIP();

private:
    std::shared_ptr<CLLocationManager> _locationManager;
};
