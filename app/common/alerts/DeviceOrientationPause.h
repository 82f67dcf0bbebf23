#pragma once
// Switches the device's orientation notifications off while a keyboard covers an alert, and back on
// afterwards as often as they were switched off, so the count of begins the rest of the application
// made is left as it found it. Main thread only.

#include "UIKit/UIDevice.h"

class DeviceOrientationPause {
public:
    DeviceOrientationPause() = default;
    DeviceOrientationPause(const DeviceOrientationPause&) = delete;
    DeviceOrientationPause& operator=(const DeviceOrientationPause&) = delete;
    ~DeviceOrientationPause() { resume(); }

    // Ends generating until the device no longer generates them; a second pause adds nothing.
    void pause() {
        auto device = UIDevice::currentDevice();
        while (device->isGeneratingDeviceOrientationNotifications()) {
            device->endGeneratingDeviceOrientationNotifications();
            ++_ended;
        }
    }
    // Begins again as often as pause ended; nothing when not paused.
    void resume() {
        if (_ended == 0) return;
        auto device = UIDevice::currentDevice();
        for (; _ended > 0; --_ended) device->beginGeneratingDeviceOrientationNotifications();
    }
    bool isPaused() const { return _ended > 0; }

private:
    int _ended = 0;
};
