#pragma once
// The device: an iPhone running the system version of NSProcessInfo ("16.0" unless set).
//
// Orientation: how the phone is held, set by tests and the host. A change posts
// "UIDeviceOrientationDidChangeNotification" (object: the device) while orientation notifications are
// generated: begin/endGeneratingDeviceOrientationNotifications are counted, and notifications flow while
// more begins than ends were made. The interface then turns with it where the application allows
// (UIApplication::deviceOrientationDidChange).
//
// identifierForVendor: one UUID per home folder, made on first use and kept in
// <home>/Library/Preferences/identifierForVendor (read anew on every call, as the home may change).
// Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "Foundation/NSObject.h"
#include "Foundation/NSUUID.h"
#include "UIKit/UIOrientation.h"
#include "UIKit/UITraitCollection.h"

enum UIDeviceBatteryState : NSInteger {
    UIDeviceBatteryStateUnknown,
    UIDeviceBatteryStateUnplugged,
    UIDeviceBatteryStateCharging,
    UIDeviceBatteryStateFull,
};

inline const std::string UIDeviceOrientationDidChangeNotification = "UIDeviceOrientationDidChangeNotification";
inline const std::string UIDeviceBatteryLevelDidChangeNotification = "UIDeviceBatteryLevelDidChangeNotification";

class UIDevice : public NSObject {
public:
    using Ptr = std::shared_ptr<UIDevice>;

    static Ptr currentDevice();

    std::string systemName() const { return "iOS"; }
    std::string systemVersion() const;
    const std::string& model() const { return _model; }
    void setModel(const std::string& model) { _model = model; }  // tests: "Simulator" and the like
    std::string localizedModel() const { return "iPhone"; }
    const std::string& name() const { return _name; }
    void setName(const std::string& name) { _name = name; }
    UIUserInterfaceIdiom userInterfaceIdiom() const { return UIUserInterfaceIdiomPhone; }
    // Kept under the home folder; nullopt only when the folder cannot be written.
    std::optional<NSUUID> identifierForVendor() const;

    UIDeviceOrientation orientation() const { return _orientation; }
    // Tests and the host; posts the change notification while notifications are generated, then lets
    // the interface follow.
    void setOrientation(UIDeviceOrientation orientation);
    bool isGeneratingDeviceOrientationNotifications() const { return _orientationNotificationCount > 0; }
    void beginGeneratingDeviceOrientationNotifications() { ++_orientationNotificationCount; }
    void endGeneratingDeviceOrientationNotifications() {
        if (_orientationNotificationCount > 0) --_orientationNotificationCount;
    }

    // Battery: -1 and unknown while monitoring is off, as on the platform.
    bool isBatteryMonitoringEnabled() const { return _batteryMonitoring; }
    void setBatteryMonitoringEnabled(bool enabled) { _batteryMonitoring = enabled; }
    float batteryLevel() const { return _batteryMonitoring ? _batteryLevel : -1.0f; }
    UIDeviceBatteryState batteryState() const { return _batteryMonitoring ? _batteryState : UIDeviceBatteryStateUnknown; }
    void setBatteryLevel(float level, UIDeviceBatteryState state);  // tests

    bool isProximityMonitoringEnabled() const { return _proximityMonitoring; }
    void setProximityMonitoringEnabled(bool enabled) { _proximityMonitoring = enabled; }
    bool isMultitaskingSupported() const { return true; }

    // Portrait, notifications off, battery full and unmonitored. For tests.
    void resetForTesting();

private:
    std::string _model = "iPhone";
    std::string _name = "iPhone";
    UIDeviceOrientation _orientation = UIDeviceOrientationPortrait;
    int _orientationNotificationCount = 0;
    bool _batteryMonitoring = false;
    float _batteryLevel = 1.0f;
    UIDeviceBatteryState _batteryState = UIDeviceBatteryStateFull;
    bool _proximityMonitoring = false;
};
