#pragma once
// The process's audio session: its category and whether it is active. Nothing is routed anywhere;
// players note the category in force when they start (AVAudioPlayer::playbackRecord). Thread-safe.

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

    // Tests: back to solo ambient, inactive.
    void resetToDefaults();

private:
    mutable std::mutex _mutex;
    AVAudioSessionCategory _category = AVAudioSessionCategorySoloAmbient;
    bool _active = false;
};
