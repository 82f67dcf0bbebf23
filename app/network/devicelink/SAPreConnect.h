#pragma once
// The pre-connection list: the connect info of every device of the signed-in account that the player
// SDK keeps pre-connected, by serial number, kept in step with the SDK's own list. Main thread only.
//
// Connect info is one JSON object written pretty-printed as UTF-8, slashes unescaped: "ip", "port" (the
// port text, or the number 0), "user", "password", "protocol", "channel_count" (a number), "code" 1000,
// "msg" "success" and "sn".

#include <memory>
#include <string>

#include "Foundation/PlistValue.h"

class SADeviceBaseModel;

class SAPreConnect {
public:
    SAPreConnect() = delete;

    // The device's connect info text.
    static std::string connectInfoText(const SADeviceBaseModel& device);
    // Stores the device's connect info under its serial (replacing an older one) and hands it to the
    // SDK. A device without a serial is left out: nothing could take it off the list again.
    static void addPreconnectModel(const std::shared_ptr<SADeviceBaseModel>& device);
    // Takes the device off the list and off the SDK's; nothing when the serial has no text.
    static void deletePreconnectModel(const std::string& deviceSn);
    // Clears the SDK's list, then this one (sign-out).
    static void preconnectClear();
    // Hands every stored text to the SDK again, one call each.
    static void resetPreconnect();
    // The SDK's pre-connections started again (foreground), stopped (background), connected anew.
    static void playerPreconnectionInit();
    static void playerPreconnectionDeinit();
    static void playerPreconnectionReconnect();

    // The list itself: serial number -> connect info text; empty on first use.
    static NSDictionary& preconnectDic();
};
