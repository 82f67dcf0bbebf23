#pragma once
// Sound that streams rather than plays from files: the audio a device sends while it is listened to, and
// the microphone's samples while the person talks (16-bit mono PCM, 8000 samples a second).
//
// Nothing is heard and nothing is captured. What would have played is kept in a process-wide record per
// source (tests read and clear it), the last minute or a little more of each, so a program listening for
// hours does not keep every sample; the microphone gives the samples a test set, repeated, else a quiet
// 400 Hz tone. Reading the microphone needs the audio capture authorisation (AVCaptureDevice). Thread-safe.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class AVAudioStreamOutput {
public:
    static constexpr int kSampleRate = 8000;
    // The record of a source keeps at least this many of the newest samples (one minute), at most half as many more.
    static constexpr size_t kRecordedSamples = 60 * kSampleRate;
    // Plays the samples of a stream named by source ("QZSPlayerSDK window 3" ...) at the session's output volume.
    static void play(const std::string& source, const int16_t* samples, size_t count);
    // The samples played from the source since the record was cleared, in order: all of them, or at least the
    // newest kRecordedSamples.
    static std::vector<int16_t> playedSamples(const std::string& source);
    static void clearRecord();
    // The samples as the loudspeaker gives them out: scaled by the session's output volume.
    static std::vector<int16_t> atOutputVolume(const int16_t* samples, size_t count);
};

class AVMicrophone {
public:
    // Whether the audio capture is authorised.
    static bool authorized();
    // The next count samples; empty when the audio capture is not authorised.
    static std::vector<int16_t> read(size_t count);
    // The same into *samples, its room kept; false (and empty) when not authorised.
    static bool read(size_t count, std::vector<int16_t>* samples);
    // What the microphone hears from now on (repeated); empty for the tone.
    static void setSamplesForTesting(std::vector<int16_t> samples);
};
