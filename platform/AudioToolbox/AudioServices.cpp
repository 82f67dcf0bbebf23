/*
 * Keeps a table of sound ids, their files and completions, and notes plays in a record instead of
 * making any sound. Creating a sound hands out an id, playing looks the id up, adds to the record
 * and posts the completion to the main queue, and disposing removes the id. One mutex guards the
 * whole table; completions run outside it.
 */
#include "AudioToolbox/AudioServices.h"

#include <fstream>
#include <map>
#include <mutex>

#include "Foundation/NSDispatch.h"
#include "Foundation/NSURL.h"

namespace {

constexpr SystemSoundID kFirstMadeSound = 4096;

struct SoundTable {
    std::mutex mutex;
    std::map<SystemSoundID, std::string> made;  // id -> file
    std::map<SystemSoundID, AudioServicesSystemSoundCompletionProc> completions;
    std::vector<AudioServicesPlayback> record;
    SystemSoundID next = kFirstMadeSound;
};

SoundTable& sounds() {
    static SoundTable table;
    return table;
}

// Id 0 is neither built in nor made, since made ids start at 4096; 4095 is the last built-in one.
bool isBuiltIn(SystemSoundID sound) { return sound > 0 && sound < kFirstMadeSound; }

// An unknown or disposed id returns before anything is recorded. The file is not opened again
// here; the path is the one kept at creation.
void play(SystemSoundID sound, bool alert) {
    auto& table = sounds();
    AudioServicesSystemSoundCompletionProc completion;
    {
        std::lock_guard lock(table.mutex);
        std::string path;
        if (!isBuiltIn(sound)) {
            auto it = table.made.find(sound);
            if (it == table.made.end()) return;
            path = it->second;
        }
        table.record.push_back({sound, path, alert});
        // Copied while the lock is held, so a completion removed or replaced before the main queue
        // gets to it still runs for this play.
        if (auto it = table.completions.find(sound); it != table.completions.end()) completion = it->second;
    }
    if (completion) dispatch_async(dispatch_get_main_queue(), [completion, sound] { completion(sound); });
}

}  // namespace

OSStatus AudioServicesCreateSystemSoundID(const std::shared_ptr<NSURL>& inFileURL, SystemSoundID* outSystemSoundID) {
    // Cleared first, so every error return leaves 0 behind.
    if (outSystemSoundID) *outSystemSoundID = 0;
    if (!inFileURL || !inFileURL->isFileURL()) return kAudioServicesSystemSoundUnspecifiedError;
    std::string path = inFileURL->path();
    std::ifstream file(path, std::ios::binary);
    // Opening is not enough: the peek also turns away an empty file. The file is tested before the
    // lock is taken, so slow reading does not hold up other calls.
    if (!file || file.peek() == std::ifstream::traits_type::eof()) return kAudioServicesSystemSoundUnspecifiedError;
    auto& table = sounds();
    std::lock_guard lock(table.mutex);
    // Ids only count up and are not given back on disposal, so two sounds from the same file get
    // different ids.
    SystemSoundID sound = table.next++;
    table.made[sound] = path;
    if (outSystemSoundID) *outSystemSoundID = sound;
    return kAudioServicesNoError;
}

OSStatus AudioServicesDisposeSystemSoundID(SystemSoundID inSystemSoundID) {
    auto& table = sounds();
    std::lock_guard lock(table.mutex);
    // A built-in id is never in this map, so disposing one is an error and keeps its completion.
    if (!table.made.erase(inSystemSoundID)) return kAudioServicesSystemSoundUnspecifiedError;
    table.completions.erase(inSystemSoundID);
    return kAudioServicesNoError;
}

void AudioServicesPlaySystemSound(SystemSoundID inSystemSoundID) { play(inSystemSoundID, false); }

void AudioServicesPlayAlertSound(SystemSoundID inSystemSoundID) { play(inSystemSoundID, true); }

OSStatus AudioServicesAddSystemSoundCompletion(SystemSoundID inSystemSoundID,
                                               AudioServicesSystemSoundCompletionProc completion) {
    auto& table = sounds();
    std::lock_guard lock(table.mutex);
    if (!isBuiltIn(inSystemSoundID) && !table.made.count(inSystemSoundID))
        return kAudioServicesSystemSoundUnspecifiedError;
    table.completions[inSystemSoundID] = std::move(completion);
    return kAudioServicesNoError;
}

void AudioServicesRemoveSystemSoundCompletion(SystemSoundID inSystemSoundID) {
    auto& table = sounds();
    std::lock_guard lock(table.mutex);
    table.completions.erase(inSystemSoundID);
}

// Returns a copy, which later plays and clearing do not change.
std::vector<AudioServicesPlayback> AudioServicesPlaybackRecord() {
    auto& table = sounds();
    std::lock_guard lock(table.mutex);
    return table.record;
}

void AudioServicesClearPlaybackRecord() {
    auto& table = sounds();
    std::lock_guard lock(table.mutex);
    table.record.clear();
}

bool AudioServicesHasSystemSoundCompletion(SystemSoundID inSystemSoundID) {
    auto& table = sounds();
    std::lock_guard lock(table.mutex);
    return table.completions.count(inSystemSoundID) > 0;
}
