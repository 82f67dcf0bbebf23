#pragma once
// What both alarm sound recorders share: the recorder's settings and the private scratch file of a recording,
// which is the user's voice: a folder of the home only this user reaches (0700), a file created exclusively
// under a random name.

#include <cstdint>
#include <memory>
#include <string>

#include "AVFoundation/AVAudioRecorder.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/PlistValue.h"

// What both recorders share: the recording settings and the private scratch file.
namespace AlarmRecording {
// The recorder's settings: AAC, mono, 16-bit integer little-endian, lowest encoder quality, at the rate.
NSDictionary settings(int64_t sampleRate);
// The private folder of scratch recordings (made 0700 when missing, refused when it is not our own plain
// folder); "" when it cannot be had.
std::string scratchFolder();
// A new empty file there (0600), created exclusively under a random name; "" when none can be made.
std::string createScratchFile();
// Best effort; the empty path does nothing.
void discard(const std::string& path);
// "HHmmss" of now after the default name's prefix.
std::string defaultName(const std::string& prefix);
// A metering recorder of the settings on the file, told to record with the session set for it; nil when the
// file is missing or the recorder does not start.
AVAudioRecorder::Ptr startRecorder(const std::string& path, int64_t sampleRate,
                                   std::weak_ptr<AVAudioRecorderDelegate> delegate);
// The recorder's end, told on its own thread, carried to the main queue: the page hears it only while it
// still holds that recorder.
template <class Page> void finishOnMainQueue(std::weak_ptr<Page> weak, const AVAudioRecorder& recorder) {
    const AVAudioRecorder* which = &recorder;
    dispatch_async(dispatch_get_main_queue(), [weak = std::move(weak), which] {
        auto page = weak.lock();
        if (page && page->audioRecorder() && page->audioRecorder().get() == which) page->recordingFinished();
    });
}
}  // namespace AlarmRecording
