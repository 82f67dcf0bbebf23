/*
 * Keeps the session's category, active flag, output volume and volume observers behind one mutex.
 * A volume change is stored under the lock, then told with the lock released, first to a copy of
 * the observers and then through the notification center. The permission to record is not kept
 * here: it is read from AVCaptureDevice, or asked of it while undecided.
 */
#include "AVFoundation/AVAudioSession.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "AVFoundation/AVCaptureDevice.h"
#include "Foundation/NSNotificationCenter.h"

AVAudioSession::Ptr AVAudioSession::sharedInstance() {
    static Ptr session = NSNew<AVAudioSession>();
    return session;
}

AVAudioSessionCategory AVAudioSession::category() const {
    std::lock_guard lock(_mutex);
    return _category;
}

bool AVAudioSession::setCategory(const AVAudioSessionCategory& category, NSError* error) {
    static const std::array<const AVAudioSessionCategory*, 6> known = {
        &AVAudioSessionCategoryAmbient, &AVAudioSessionCategorySoloAmbient, &AVAudioSessionCategoryPlayback,
        &AVAudioSessionCategoryRecord,  &AVAudioSessionCategoryPlayAndRecord, &AVAudioSessionCategoryMultiRoute};
    // The table holds pointers, but the text is compared, so a caller's own string with an equal
    // name passes.
    if (std::none_of(known.begin(), known.end(), [&](auto* name) { return *name == category; })) {
        NSErrorSet(error, NSError::errorWithDomain(NSOSStatusErrorDomain, AVAudioSessionErrorCodeBadParam));
        return false;
    }
    std::lock_guard lock(_mutex);
    _category = category;
    return true;
}

bool AVAudioSession::isActive() const {
    std::lock_guard lock(_mutex);
    return _active;
}

bool AVAudioSession::setActive(bool active, NSError*) {
    std::lock_guard lock(_mutex);
    _active = active;
    return true;
}

float AVAudioSession::outputVolume() const {
    std::lock_guard lock(_mutex);
    return _outputVolume;
}

void AVAudioSession::setSystemOutputVolume(float volume) {
    // std::clamp would let NaN through, so a volume that is not finite becomes 0 first: 1.5 gives
    // 1, infinity gives 0.
    volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
    std::vector<Observer> observers;
    {
        std::lock_guard lock(_mutex);
        // Compared after clamping, so 1.5 asked while the volume is 1 tells nobody.
        if (volume == _outputVolume) return;
        _outputVolume = volume;
        for (const auto& [token, observer] : _observers) observers.push_back(observer);
    }
    // The mutex is not recursive, so observers run without it and may call outputVolume or
    // removeObserver. An observer removed after the copy was made can still hear this one change.
    for (const auto& observer : observers) observer(volume);
    NSNotificationCenter::defaultCenter()->postNotificationName(
        AVSystemControllerSystemVolumeDidChangeNotification, nullptr,
        NSDictionary{{AVSystemControllerAudioVolumeNotificationParameter, double(volume)}});
}

void AVAudioSession::requestRecordPermission(std::function<void(bool)> response) {
    if (!response) return;
    const AVAuthorizationStatus status = AVCaptureDevice::authorizationStatusForMediaType(AVMediaTypeAudio);
    if (status == AVAuthorizationStatusNotDetermined) {
        AVCaptureDevice::requestAccessForMediaType(AVMediaTypeAudio, std::move(response));
        return;
    }
    // A restricted status answers false, just as a denied one does.
    response(status == AVAuthorizationStatusAuthorized);
}

uint64_t AVAudioSession::addObserverForKeyPath(const std::string& keyPath, Observer observer) {
    if (keyPath != "outputVolume" || !observer) return 0;
    std::lock_guard lock(_mutex);
    // Tokens start at 1, which leaves 0 free to mean that nothing was observed.
    const uint64_t token = _nextToken++;
    _observers[token] = std::move(observer);
    return token;
}

void AVAudioSession::removeObserver(uint64_t token) {
    std::lock_guard lock(_mutex);
    _observers.erase(token);
}

size_t AVAudioSession::observerCount() const {
    std::lock_guard lock(_mutex);
    return _observers.size();
}

void AVAudioSession::resetToDefaults() {
    std::lock_guard lock(_mutex);
    _category = AVAudioSessionCategorySoloAmbient;
    _active = false;
    _outputVolume = 1;
    // _nextToken is not wound back, so a token from before the reset cannot remove an observer
    // added after it.
    _observers.clear();
}
