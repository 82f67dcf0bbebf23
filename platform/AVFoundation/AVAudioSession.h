#pragma once
// The process's audio session: its category, whether it is active, and the system's output volume. Nothing is
// routed anywhere; players note the category in force when they start (AVAudioPlayer::playbackRecord), and the
// loudspeaker's record of streamed sound holds the samples scaled by the output volume (AVAudioStream.h).
// Thread-safe.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "Foundation/NSError.h"
#include "Foundation/NSObject.h"

using AVAudioSessionCategory = std::string;
inline const AVAudioSessionCategory AVAudioSessionCategoryAmbient = "AVAudioSessionCategoryAmbient";
inline const AVAudioSessionCategory AVAudioSessionCategorySoloAmbient = "AVAudioSessionCategorySoloAmbient";
inline const AVAudioSessionCategory AVAudioSessionCategoryPlayback = "AVAudioSessionCategoryPlayback";
inline const AVAudioSessionCategory AVAudioSessionCategoryRecord = "AVAudioSessionCategoryRecord";
inline const AVAudioSessionCategory AVAudioSessionCategoryPlayAndRecord = "AVAudioSessionCategoryPlayAndRecord";
inline const AVAudioSessionCategory AVAudioSessionCategoryMultiRoute = "AVAudioSessionCategoryMultiRoute";

// The system's volume notification of systems before 15 and the key of its new volume (a number 0...1).
inline const std::string AVSystemControllerSystemVolumeDidChangeNotification = "AVSystemController_SystemVolumeDidChangeNotification";
inline const std::string AVSystemControllerAudioVolumeNotificationParameter = "AVSystemController_AudioVolumeNotificationParameter";

// The platform's status code for a bad argument, in NSOSStatusErrorDomain.
inline constexpr long AVAudioSessionErrorCodeBadParam = -50;

class AVAudioSession : public NSObject {
public:
    using Ptr = std::shared_ptr<AVAudioSession>;

    // One per process; made on first use.
    static Ptr sharedInstance();

    // Solo ambient until set, as on the platform.
    AVAudioSessionCategory category() const;
    // False with a bad-parameter error (NSOSStatusErrorDomain, -50) for a name that is no category;
    // the category in force stays.
    bool setCategory(const AVAudioSessionCategory& category, NSError* error = nullptr);
    bool isActive() const;
    bool setActive(bool active, NSError* error = nullptr);

    // The system's output volume, 0...1 (1 until set).
    float outputVolume() const;
    // The system's volume changes (the volume buttons, the volume slider, tests): clamped to 0...1; when it
    // changed, the "outputVolume" observers hear it, then the system notification is posted (on the same thread)
    // with the new volume under its parameter key.
    void setSystemOutputVolume(float volume);
    // Key-value observation of "outputVolume" (another key observes nothing): the block runs on the thread
    // that changed the volume, after each change. Returns a token for removeObserver (0 for another key).
    using Observer = std::function<void(float volume)>;
    uint64_t addObserverForKeyPath(const std::string& keyPath, Observer observer);
    void removeObserver(uint64_t token);
    size_t observerCount() const;

    // Whether the person lets the application record (the audio capture authorisation): once decided the
    // block runs at once on the caller's thread; undecided, the capture prompt asks and its answer arrives
    // as AVCaptureDevice gives it.
    void requestRecordPermission(std::function<void(bool granted)> response);

    // Tests: back to solo ambient, inactive, volume 1, no observers.
    void resetToDefaults();

private:
    mutable std::mutex _mutex;
    float _outputVolume = 1;
    uint64_t _nextToken = 1;
    std::map<uint64_t, Observer> _observers;
    AVAudioSessionCategory _category = AVAudioSessionCategorySoloAmbient;
    bool _active = false;
};
