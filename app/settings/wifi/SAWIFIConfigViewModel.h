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
    int64_t quality = 0;    // as the device reports it; kept when a reply has none
    PlistValue::Array wifiListArray;
    std::string name;       // the network chosen for the change
    std::string passwd;     // what the password field starts with; the page never gives it one
    std::string iestat;
    std::string deviceSn;
    PlistValue channelId;   // as the settings row holds it

    // The four signal levels: 0-25 is 1, 26-50 is 2, 51-75 is 3, above 75 is 4. A negative quality is one the
    // device could not measure: the lowest level, so that an unknown signal never shows as full bars.
    static int signalLevel(int64_t quality) {
        if (quality <= 25) return 1;
        if (quality <= 50) return 2;
        if (quality <= 75) return 3;
        return 4;
    }
    // A visible network's "quality": a number, or a text read as one; missing or null counts as 0.
    static int64_t entryQuality(const PlistValue& entry);

    // The networks of a list reply's "apList" appended in the device's order: objects whose "name" is a text
    // other than wifiName at this moment, each name once. Anything else is skipped.
    void takeWifiList(const PlistValue& apList);
    // The first listed network named wifiName leaves the list (the current one is never listed).
    void dropCurrentFromList();
};
