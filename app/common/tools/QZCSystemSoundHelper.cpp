/*
 * Reads and sets the system volume through the slider found inside a volume view. Each operation
 * looks the slider up afresh and does nothing, or answers 0, when there is none. Reading copies
 * the music player's volume into the slider first; writing moves the slider and then sends it a
 * control event.
 */
#include "common/tools/QZCSystemSoundHelper.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "UIKit/UIDevice.h"

namespace {

constexpr float kLowest = 0.0001f, kHighest = 0.9999f;

// atof stops at the second dot, so "13.4.1" reads as 13.4.
bool fromSystem13() { return std::atof(UIDevice::currentDevice()->systemVersion().c_str()) >= 13; }

}  // namespace

QZCSystemSoundHelper& QZCSystemSoundHelper::shareQZCSystemSoundHelper() {
    static std::mutex lock;
    static QZCSystemSoundHelper* helper = nullptr;
    std::lock_guard guard(lock);
    // Never deleted, so the returned reference stays valid until the process ends.
    if (!helper) helper = new QZCSystemSoundHelper();
    return *helper;
}

QZCSystemSoundHelper::QZCSystemSoundHelper() {
    _volumeView = NSAlloc<MPVolumeView>();
    // Placed wholly outside the visible area: it spans -100 to -60 both ways.
    _volumeView->initWithFrame(CGRectMake(-100, -100, 40, 40));
}

std::shared_ptr<UISlider> QZCSystemSoundHelper::slider() const {
    for (const auto& view : _volumeView->subviews())
        if (view->className() == "MPVolumeSlider") return std::dynamic_pointer_cast<UISlider>(view);
    return nullptr;
}

void QZCSystemSoundHelper::handToSystem(const std::shared_ptr<UISlider>& slider, float value) {
    // Setting a slider's value in code sends no action; the touch-up event below is what passes
    // the value on.
    slider->setValue(value, false);
    slider->sendActionsForControlEvents(UIControlEventTouchUpInside);
}

void QZCSystemSoundHelper::maximumVolume() {
    auto found = slider();
    if (!found) return;
    // The slider shows what the system has now.
    found->setValue(MPMusicPlayerController::applicationMusicPlayer()->volume(), false);
    // A volume of 0.5 is raised to 0.9999, while one already at 1 stays there.
    if (found->value() < kHighest) found->setValue(kHighest, false);
    handToSystem(found, found->value());
    auto music = MPMusicPlayerController::applicationMusicPlayer();
    if (fromSystem13() && music->respondsToSetVolume()) music->setVolume(1);
}

float QZCSystemSoundHelper::getVolume() {
    auto found = slider();
    if (!found) return 0;
    found->setValue(MPMusicPlayerController::applicationMusicPlayer()->volume(), false);
    return found->value();
}

void QZCSystemSoundHelper::changeVolumeWithValue(float value) {
    auto found = slider();
    if (!found) return;
    // A request for 0 becomes 0.0001 and one for 1 becomes 0.9999, for the slider and the player
    // alike.
    value = std::clamp(value, kLowest, kHighest);
    handToSystem(found, value);
    auto music = MPMusicPlayerController::applicationMusicPlayer();
    if (fromSystem13() && music->respondsToSetVolume()) music->setVolume(value);
}
