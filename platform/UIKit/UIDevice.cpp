/*
 * Holds the state of one shared device object and announces its changes. The orientation and
 * battery setters store the new value first and post afterwards, so observers read the new state,
 * and they post only while the matching notifications are switched on. The vendor identifier is
 * kept in a file under the home folder instead of in memory.
 */
#include "UIKit/UIDevice.h"

#include <fstream>
#include <sstream>

#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSPathUtilities.h"
#include "Foundation/NSProcessInfo.h"
#include "UIKit/UIApplication.h"

UIDevice::Ptr UIDevice::currentDevice() {
    // Never destroyed: pages that static objects still hold at exit (an alert over its keyboard) reach it from
    // their destructors.
    static const auto* device = new UIDevice::Ptr(NSNew<UIDevice>());
    return *device;
}

std::string UIDevice::systemVersion() const { return NSProcessInfo::processInfo()->systemVersion(); }

std::optional<NSUUID> UIDevice::identifierForVendor() const {
    std::string folder = NSHomeDirectory() + "/Library/Preferences";
    std::string path = folder + "/identifierForVendor";
    {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        // The file is written with a trailing newline, which has to be trimmed before parsing.
        std::string value = text.str();
        while (!value.empty() && (value.back() == '\n' || value.back() == ' ')) value.pop_back();
        if (auto uuid = NSUUID::initWithUUIDString(value)) return uuid;
    }
    // None yet, or unreadable: a new one, kept for next time.
    NSUUID uuid = NSUUID::UUID();
    // An identifier that could not be stored is not handed out, since the next call would produce
    // a different one. Mode 0600 lets only the owner read and write it.
    if (!NimbravaCreateDirectories(folder) || !NimbravaWriteFileAtomically(path, uuid.UUIDString() + "\n", 0600))
        return std::nullopt;
    return uuid;
}

void UIDevice::setOrientation(UIDeviceOrientation orientation) {
    if (orientation == _orientation) return;
    _orientation = orientation;
    if (isGeneratingDeviceOrientationNotifications())
        NSNotificationCenter::defaultCenter()->postNotificationName(UIDeviceOrientationDidChangeNotification,
                                                                    shared_from_this());
    // The application is told even when orientation notifications are off.
    UIApplication::sharedApplication()->deviceOrientationDidChange(orientation);
}

void UIDevice::setBatteryLevel(float level, UIDeviceBatteryState state) {
    _batteryLevel = level;
    _batteryState = state;
    if (_batteryMonitoring)
        NSNotificationCenter::defaultCenter()->postNotificationName(UIDeviceBatteryLevelDidChangeNotification,
                                                                    shared_from_this());
}

// Sets the fields directly, so nothing is posted and the application is not told.
void UIDevice::resetForTesting() {
    _name = "iPhone";
    _orientation = UIDeviceOrientationPortrait;
    _orientationNotificationCount = 0;
    _batteryMonitoring = false;
    _batteryLevel = 1.0f;
    _batteryState = UIDeviceBatteryStateFull;
    _proximityMonitoring = false;
}
