/*
 * Stands in for the loudspeaker and the microphone with one shared state under one mutex. Played
 * samples are scaled by the session's volume and appended to the record of their source, which is
 * trimmed as it grows. Microphone reads check the authorisation, then advance one position through
 * the test's samples or a computed tone.
 */
#include "AVFoundation/AVAudioStream.h"

#include <cmath>
#include <map>
#include <mutex>
#include <numbers>

#include "AVFoundation/AVAudioSession.h"
#include "AVFoundation/AVCaptureDevice.h"

namespace {

struct StreamState {
    std::mutex mutex;
    std::map<std::string, std::vector<int16_t>> played;
    std::vector<int16_t> microphone;
    uint64_t microphonePosition = 0;
};

StreamState& state() {
    static StreamState* shared = new StreamState();  // outlives threads still playing at exit
    return *shared;
}

}  // namespace

std::vector<int16_t> AVAudioStreamOutput::atOutputVolume(const int16_t* samples, size_t count) {
    if (!samples || count == 0) return {};
    const float volume = AVAudioSession::sharedInstance()->outputVolume();
    std::vector<int16_t> heard(samples, samples + count);
    // Full volume leaves the copy exact. Otherwise each sample is rounded to the nearest, halves
    // away from zero: 1001 at 0.5 gives 501. The session keeps the volume within 0...1, so the
    // result fits int16_t.
    if (volume < 1)
        for (auto& sample : heard) sample = int16_t(std::lround(sample * volume));
    return heard;
}

void AVAudioStreamOutput::play(const std::string& source, const int16_t* samples, size_t count) {
    if (!samples || count == 0) return;
    // Scaled before the lock is taken, so the session's mutex is not held together with this one.
    const std::vector<int16_t> heard = atOutputVolume(samples, count);
    auto& shared = state();
    std::lock_guard lock(shared.mutex);
    auto& record = shared.played[source];
    // A record may grow to 720000 samples; one sample more cuts it to the newest 480000.
    record.insert(record.end(), heard.begin(), heard.end());
    // Trimmed in steps of half a record, so the copy down is rare.
    if (record.size() > kRecordedSamples + kRecordedSamples / 2)
        record.erase(record.begin(), record.end() - static_cast<std::ptrdiff_t>(kRecordedSamples));
}

std::vector<int16_t> AVAudioStreamOutput::playedSamples(const std::string& source) {
    auto& shared = state();
    std::lock_guard lock(shared.mutex);
    const auto found = shared.played.find(source);
    return found == shared.played.end() ? std::vector<int16_t>() : found->second;
}

void AVAudioStreamOutput::clearRecord() {
    auto& shared = state();
    std::lock_guard lock(shared.mutex);
    shared.played.clear();
}

bool AVMicrophone::authorized() {
    return AVCaptureDevice::authorizationStatusForMediaType(AVMediaTypeAudio) == AVAuthorizationStatusAuthorized;
}

std::vector<int16_t> AVMicrophone::read(size_t count) {
    std::vector<int16_t> samples;
    read(count, &samples);
    return samples;
}

bool AVMicrophone::read(size_t count, std::vector<int16_t>* samples) {
    // Cleared before the check, so a refused read leaves no samples of an earlier one in a reused
    // buffer.
    samples->clear();
    if (!authorized()) return false;
    auto& shared = state();
    std::lock_guard lock(shared.mutex);
    samples->resize(count);
    // The position is shared by the process: successive reads join without a gap, and two readers
    // split the samples between them.
    for (size_t i = 0; i < count; ++i, ++shared.microphonePosition) {
        if (!shared.microphone.empty()) {
            (*samples)[i] = shared.microphone[shared.microphonePosition % shared.microphone.size()];
        } else {
            // One period is 20 samples: position 5 gives 2000, position 15 gives -2000.
            const double t = double(shared.microphonePosition) / AVAudioStreamOutput::kSampleRate;
            (*samples)[i] = int16_t(std::lround(2000 * std::sin(2 * std::numbers::pi * 400 * t)));
        }
    }
    return true;
}

void AVMicrophone::setSamplesForTesting(std::vector<int16_t> samples) {
    auto& shared = state();
    std::lock_guard lock(shared.mutex);
    shared.microphone = std::move(samples);
    shared.microphonePosition = 0;
}
