#pragma once
// The platform's system sound services: short sounds made from files, the built-in sounds and the
// vibration. Nothing is heard. Making a sound checks that the file can be read; every play is written
// to a process-wide record (AudioServicesPlaybackRecord) that tests read and clear. A sound's
// completion runs on the main queue after each play of it. Thread-safe.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Foundation/Forward.h"

using SystemSoundID = uint32_t;
using OSStatus = int32_t;

// The vibration (on phones without a vibrator: nothing), a built-in sound id.
inline constexpr SystemSoundID kSystemSoundID_Vibrate = 4095;

inline constexpr OSStatus kAudioServicesNoError = 0;
inline constexpr OSStatus kAudioServicesUnsupportedPropertyError = 1886681407;  // 'pty?'
inline constexpr OSStatus kAudioServicesBadSpecifierSizeError = 561211770;      // '!siz'
inline constexpr OSStatus kAudioServicesSystemSoundUnspecifiedError = -1500;
inline constexpr OSStatus kAudioServicesSystemSoundClientTimedOutError = -1501;

// A new id for the sound in the file (a new one on every call, from 4096 up); an unspecified error
// and *outSystemSoundID 0 for a nil URL, a URL that is no file or a file that cannot be read.
OSStatus AudioServicesCreateSystemSoundID(const std::shared_ptr<NSURL>& inFileURL, SystemSoundID* outSystemSoundID);
// Forgets a made sound and its completion; an unspecified error for an id that was not made.
OSStatus AudioServicesDisposeSystemSoundID(SystemSoundID inSystemSoundID);

// Plays a made sound, the vibration or a built-in sound (ids below 4096); other ids play nothing.
void AudioServicesPlaySystemSound(SystemSoundID inSystemSoundID);
// The same, with the vibration on phones that have one.
void AudioServicesPlayAlertSound(SystemSoundID inSystemSoundID);

using AudioServicesSystemSoundCompletionProc = std::function<void(SystemSoundID)>;
// Replaces the sound's completion; an unspecified error for an id that is neither made nor built in.
OSStatus AudioServicesAddSystemSoundCompletion(SystemSoundID inSystemSoundID,
                                               AudioServicesSystemSoundCompletionProc completion);
void AudioServicesRemoveSystemSoundCompletion(SystemSoundID inSystemSoundID);

// One play, as it would have been heard or felt.
struct AudioServicesPlayback {
    SystemSoundID soundID = 0;
    std::string path;    // the file of a made sound; empty for built-in ones
    bool alert = false;  // AudioServicesPlayAlertSound
};
std::vector<AudioServicesPlayback> AudioServicesPlaybackRecord();
void AudioServicesClearPlaybackRecord();
// Whether the sound has a completion (tests).
bool AudioServicesHasSystemSoundCompletion(SystemSoundID inSystemSoundID);
