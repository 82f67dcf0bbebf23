#pragma once
// A recorder of the microphone into one sound file: ADTS AAC, mono, at the rate the settings ask.
//
// Nothing is captured: while recording, a timer on the main run loop reads the microphone's samples
// (AVMicrophone, 8000 a second) due by the run loop's clock, so on the manual clock seconds of sound need
// no seconds of wall time; one worker thread resamples them to the settings' rate and encodes them.
// Settings: kAudioFormatMPEG4AAC, one channel, 16 bits (integer, little-endian) and a whole rate that AAC
// carries, at most 48000; other settings fail init with a bad-parameter error. record is false when the
// audio capture is not authorised or the file cannot be created. stop ends the file (complete when stop
// returns); the delegate then hears audioRecorderDidFinishRecording on a thread of its own (callers re-post
// to the main queue). A recorder that goes away while recording ends its file too and tells no delegate.
// Metering reads the newest samples: peak and average in dB, -160 for silence, 0 full scale.
// Main thread only, except the delegate.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Foundation/NSDate.h"
#include "Foundation/NSError.h"
#include "Foundation/NSObjCRuntime.h"
#include "Foundation/NSObject.h"
#include "Foundation/PlistValue.h"

#include "Foundation/Forward.h"

class AVAudioRecorder;

// The settings' keys.
inline const std::string AVFormatIDKey = "AVFormatIDKey";
inline const std::string AVSampleRateKey = "AVSampleRateKey";
inline const std::string AVNumberOfChannelsKey = "AVNumberOfChannelsKey";
inline const std::string AVLinearPCMBitDepthKey = "AVLinearPCMBitDepthKey";
inline const std::string AVLinearPCMIsBigEndianKey = "AVLinearPCMIsBigEndianKey";
inline const std::string AVLinearPCMIsFloatKey = "AVLinearPCMIsFloatKey";
inline const std::string AVEncoderAudioQualityKey = "AVEncoderAudioQualityKey";

// 'aac '
inline constexpr uint32_t kAudioFormatMPEG4AAC = 0x61616320;

enum AVAudioQuality : NSInteger {
    AVAudioQualityMin = 0,
    AVAudioQualityLow = 0x20,
    AVAudioQualityMedium = 0x40,
    AVAudioQualityHigh = 0x60,
    AVAudioQualityMax = 0x7F,
};

class AVAudioRecorderDelegate {
public:
    virtual ~AVAudioRecorderDelegate() = default;
    // The file is complete (successfully false: it could not be written to its end).
    virtual void audioRecorderDidFinishRecording(AVAudioRecorder&, bool /*successfully*/) {}
    virtual void audioRecorderEncodeErrorDidOccur(AVAudioRecorder&, const NSError& /*error*/) {}
};

class AVAudioRecorder : public NSObject {
public:
    using Ptr = std::shared_ptr<AVAudioRecorder>;

    AVAudioRecorder();
    ~AVAudioRecorder() override;

    // False, with *error (NSOSStatusErrorDomain), for a URL that is no file path or settings this recorder
    // cannot write (see the top).
    bool initWithURL(const std::shared_ptr<NSURL>& url, const NSDictionary& settings, NSError* error = nullptr);

    const std::shared_ptr<NSURL>& url() const;
    const NSDictionary& settings() const;
    std::weak_ptr<AVAudioRecorderDelegate> delegate() const;
    void setDelegate(std::weak_ptr<AVAudioRecorderDelegate> delegate);

    // Creates the file (empty); false when it cannot be created or init failed.
    bool prepareToRecord();
    // Starts (or goes on) recording; false when not authorised, the file cannot be created or init failed.
    bool record();
    // Ends the file; nothing when not recording.
    void stop();
    bool isRecording() const;
    // Seconds recorded so far; 0 once stopped.
    NSTimeInterval currentTime() const;

    bool isMeteringEnabled() const;
    void setMeteringEnabled(bool enabled);
    // Reads the levels of the samples recorded since the last update.
    void updateMeters();
    float peakPowerForChannel(NSUInteger channel) const;
    float averagePowerForChannel(NSUInteger channel) const;

    // Removes the file of a recorder that is not recording; false while recording or when there is none.
    bool deleteRecording();

    struct Impl;

private:
    std::shared_ptr<Impl> _impl;
};
