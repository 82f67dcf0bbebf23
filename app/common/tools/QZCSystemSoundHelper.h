#pragma once
// The system output volume, read and set through the slider of a system volume view that is never shown (the
// platform offers no other way): one instance for the process. Values set are kept within 0.0001...0.9999;
// from system 13 the application music player's volume follows. Main thread.

#include <memory>

#include "MediaPlayer/MPVolumeView.h"

class QZCSystemSoundHelper {
public:
    static QZCSystemSoundHelper& shareQZCSystemSoundHelper();
    QZCSystemSoundHelper(const QZCSystemSoundHelper&) = delete;
    QZCSystemSoundHelper& operator=(const QZCSystemSoundHelper&) = delete;

    // Raises the volume to 0.9999 when below it.
    void maximumVolume();
    float getVolume();
    void changeVolumeWithValue(float value);
    const MPVolumeView::Ptr& volumeView() const { return _volumeView; }

private:
    QZCSystemSoundHelper();
    // The first subview of the volume view whose class name is "MPVolumeSlider".
    std::shared_ptr<UISlider> slider() const;
    void handToSystem(const std::shared_ptr<UISlider>& slider, float value);
    MPVolumeView::Ptr _volumeView;
};
