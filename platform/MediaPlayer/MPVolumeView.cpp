/*
 * Ties a slider, the view holding it and a music player object to one value, the output volume of
 * the shared AVAudioSession, so none of them stores a volume of its own apart from the slider's
 * position.
 */
#include "MediaPlayer/MPVolumeView.h"

#include "AVFoundation/AVAudioSession.h"

void MPVolumeSlider::initWithFrame(CGRect frame) {
    UISlider::initWithFrame(frame);
    setMinimumValue(0);
    setMaximumValue(1);
    setValue(AVAudioSession::sharedInstance()->outputVolume(), false);
    // Captured weakly, since the slider keeps its own action and a strong pointer would keep it
    // alive for good.
    auto weak = NSWeak<MPVolumeSlider>(this);
    addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto slider = weak.lock()) AVAudioSession::sharedInstance()->setSystemOutputVolume(slider->value());
    }, UIControlEventTouchUpInside, "volumeChanged:");
}

void MPVolumeView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    _slider = NSAlloc<MPVolumeSlider>();
    _slider->initWithFrame(CGRectMake(0, 0, frame.size.width, frame.size.height));
    addSubview(_slider);
}

std::shared_ptr<MPMusicPlayerController> MPMusicPlayerController::applicationMusicPlayer() {
    static auto player = std::make_shared<MPMusicPlayerController>();
    return player;
}

float MPMusicPlayerController::volume() const { return AVAudioSession::sharedInstance()->outputVolume(); }

void MPMusicPlayerController::setVolume(float volume) { AVAudioSession::sharedInstance()->setSystemOutputVolume(volume); }
