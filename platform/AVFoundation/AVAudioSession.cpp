#include "AVFoundation/AVAudioSession.h"

#include <algorithm>
#include <array>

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

void AVAudioSession::resetToDefaults() {
    std::lock_guard lock(_mutex);
    _category = AVAudioSessionCategorySoloAmbient;
    _active = false;
}
