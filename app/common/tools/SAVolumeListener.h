#pragma once
// Reports of the system output volume (the volume buttons, the volume slider): from system 15 by observing the
// shared audio session's "outputVolume", before it by the system's volume notification. The delegate hears
// volumeDidChanged on the main thread. Releasing the listener ends the observations.

#include <cstdint>
#include <memory>

#include "AVFoundation/AVAudioSession.h"
#include "Foundation/NSObject.h"

class VolumeListenerDelegate {
public:
    virtual ~VolumeListenerDelegate() = default;
    virtual void volumeDidChanged(double volume) = 0;
};

class SAVolumeListener : public NSObject {
public:
    using Ptr = std::shared_ptr<SAVolumeListener>;
    ~SAVolumeListener() override;

    std::weak_ptr<VolumeListenerDelegate> delegate;
    // Set from system 15 on.
    AVAudioSession::Ptr audioSession;

    void addObserver();
    bool observing() const { return _token != 0 || _notification != nullptr; }

private:
    void report(double volume);
    uint64_t _token = 0;
    std::shared_ptr<NSObject> _notification;
};
