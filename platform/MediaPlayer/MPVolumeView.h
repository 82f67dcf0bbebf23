#pragma once
// The system volume view: a view holding the system's volume slider (class name "MPVolumeSlider"), whose value
// follows the audio session's output volume; its touch-up-inside hands its value to the system
// (AVAudioSession::setSystemOutputVolume). Main thread.

#include <memory>

#include "UIKit/UISlider.h"
#include "UIKit/UIView.h"

class MPVolumeSlider : public UISlider {
public:
    using Ptr = std::shared_ptr<MPVolumeSlider>;
    void initWithFrame(CGRect frame) override;
};

class MPVolumeView : public UIView {
public:
    using Ptr = std::shared_ptr<MPVolumeView>;
    void initWithFrame(CGRect frame) override;
    const MPVolumeSlider::Ptr& volumeSlider() const { return _slider; }

private:
    MPVolumeSlider::Ptr _slider;
};

// The application's music player: its volume is the system output volume.
class MPMusicPlayerController {
public:
    static std::shared_ptr<MPMusicPlayerController> applicationMusicPlayer();
    // Whether the player answers setVolume (it does here).
    bool respondsToSetVolume() const { return true; }
    float volume() const;
    void setVolume(float volume);
};
