#pragma once
// What the Wi-Fi page of a cloud device and its connect pop-up share: the device, the network it is on now
// ("wifi" of "ifconfig_get_inet"), the networks it sees and the one chosen for the change. The page owns it;
// the pop-up holds it while shown.

#include <cstdint>
#include <memory>
#include <string>

#include "Foundation/NSObject.h"
#include "Foundation/PlistValue.h"

class SAWIFIConfigViewModel : public NSObject {
public:
    using Ptr = std::shared_ptr<SAWIFIConfigViewModel>;

    std::string deviceName;
    std::string wifiName;   // empty until the device names one
    int64_t quality = 0;    // 0 to 100 as the device reports it
    PlistValue::Array wifiListArray;
    std::string name;       // the network chosen for the change
    std::string passwd;     // what the password field starts with; the page never gives it one
    std::string iestat;
    std::string deviceSn;
    PlistValue channelId;   // as the settings row holds it

    // The four signal levels: 0-25 is 1, 26-50 is 2, 51-75 is 3, anything else 4.
    static int signalLevel(int64_t quality) {
        if (quality >= 0 && quality <= 25) return 1;
        if (quality >= 26 && quality <= 50) return 2;
        if (quality >= 51 && quality <= 75) return 3;
        return 4;
    }
};
