#pragma once
// The files of the custom alarm sounds: where the recordings of a rate and an account live, which
// entries of a folder are sounds, and the upload text of a file. Every path is absolute. The rules
// here are the only ones: the lists and the recorders all ask these functions.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/NSData.h"
#include "Foundation/PlistValue.h"

class SAAlarmSoundFiles {
public:
    // A sound file goes whole into memory and into one device command: larger ones are refused.
    static constexpr std::size_t kMaxSoundFileBytes = 256 * 1024;
    static constexpr const char* kSoundExtension = ".aac";

    // "AlarmSoundSampleRate" of a second-generation ability record: behind an NVR the first element of
    // "all", else the top level. 0 when there is none (or it is not positive).
    static long alarmSoundSampleRate(const NSDictionary& deviceInfoDic, bool isBelongtoNVR);
    // The rate mark of the second generation: 8 for exactly 8000 Hz, else 16.
    static int sampleRateMark(long sampleRate);
    // Documents/"NimbravaAlarmRecord8K" (mark 8) or ".../NimbravaAlarmRecord16K" (any other mark).
    static std::string secondGenerationFolder(int mark);

    // The signed-in account's id: the session's user model, else the user default "SA_USERID_KEY".
    static std::string accountUserId();
    // Whether the stored audio-out record of a cloud channel ("%@_sound_%@") says 8000 Hz.
    static bool is8kAudio(const std::string& deviceSn, const std::string& channelId);
    // Documents/"<userId>_NimbravaAlarmRecord" (8 kHz) or ".../<userId>_NimbravaAlarmRecord16k";
    // "" when the id cannot name a folder (empty, or holding a path separator).
    static std::string cloudFolder(bool is8k);
    static std::string cloudFolder(const std::string& userId, bool is8k);

    // Creates the folder (with its parents) when it is missing; true when it existed as a folder.
    static bool ensureFolder(const std::string& folder);
    // The sound entries of a folder (file names, "x.aac"): regular files only, ending in ".aac" with a
    // non-empty stem, oldest creation date first (the name breaks a tie). Empty for a missing folder.
    static std::vector<std::string> listSounds(const std::string& folder);
    // The entry without its ".aac"; "" when it is not a sound entry.
    static std::string stem(const std::string& entry);
    static bool isSoundEntry(const std::string& entry);

    // The bytes of a sound for upload; nullopt when it cannot be read, is not a regular file or holds
    // more than kMaxSoundFileBytes. Blocking file work: call it off the main thread.
    static std::optional<NSData> readSoundForUpload(const std::string& path);
    // Its standard Base64 text ("=" padded, no line breaks); nullopt as readSoundForUpload.
    static std::optional<std::string> base64ForUpload(const std::string& path);
};
