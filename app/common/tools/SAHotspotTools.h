#pragma once
// Whether the phone is on a camera's own hotspot, "ZUD-A-" followed by the camera's serial. Pages that talk to
// the fixed hotspot address ask first: the device password goes to whatever answers there.

#include <string>

class SAHotspotTools {
public:
    static constexpr const char* kHotspotPrefix = "ZUD-A-";

    static std::string hotspotNameOfDevice(const std::string& serial) { return kHotspotPrefix + serial; }
    // The current Wi-Fi name is exactly the serial's hotspot name; no name or no serial is never a match.
    static bool isOnHotspotOfDevice(const std::string& serial);
};
