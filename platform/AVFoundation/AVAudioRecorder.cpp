/*
 * Records the microphone into an AAC file with two threads. On the main run loop, pull runs every
 * tenth of a second, works out from the clock how many samples are due, reads them and queues
 * them; a worker thread takes them off the queue and encodes them. record opens the writer and
 * resets the shared state before it starts the worker, and finish queues the last samples, signals
 * the end and joins the worker, so the file is closed when stop returns. Metering works on the
 * main thread from its own copy of the samples.
 */
#include "AVFoundation/AVAudioRecorder.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "AVFoundation/AVAacFile.h"
#include "AVFoundation/AVAudioStream.h"
#include "AVFoundation/AVAudioSession.h"
#include "Foundation/NSClock.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSURL.h"

namespace {

constexpr float kSilence = -160;
// How often the main run loop hands the samples due to the encoder.
constexpr NSTimeInterval kPullInterval = 0.1;
constexpr int kMicrophoneRate = AVAudioStreamOutput::kSampleRate;

NSError recorderError(long code, const std::string& description) {
    return NSError::errorWithDomain(NSOSStatusErrorDomain, code, NSDictionary{{NSLocalizedDescriptionKey, description}});
}

// The encoder's bit rate for the quality asked, kept under what AAC carries at low rates.
int64_t bitRateFor(NSInteger quality, int rate) {
    const int64_t wanted = quality >= AVAudioQualityMax ? 64000 : quality >= AVAudioQualityHigh ? 48000
                           : quality >= AVAudioQualityMedium ? 32000 : 24000;
    // An AAC frame of 1024 samples carries at most 6144 bits per channel, and half of that is the
    // ceiling here. At 8000 Hz this gives 24000, whatever the quality; at 16000 Hz it gives 48000,
    // so only the highest quality is lowered.
    return std::min<int64_t>(wanted, int64_t(rate) * 6144 / 1024 / 2);
}

float decibels(double level) {
    // Written as a negation so that NaN counts as silence along with zero, whose logarithm is not
    // finite.
    if (!(level > 0)) return kSilence;
    // 32768 is full scale for 16-bit samples and gives 0 dB; half of it, 16384, gives about -6 dB.
    return std::clamp(float(20 * std::log10(level / 32768.0)), kSilence, 0.0f);
}

}  // namespace

struct AVAudioRecorder::Impl {
    std::shared_ptr<NSURL> url;
    NSDictionary settings;
    std::string path;
    bool configured = false;
    int rate = 0;
    int64_t bitRate = 0;
    std::weak_ptr<AVAudioRecorderDelegate> delegate;

    // Main thread.
    bool recording = false;
    NSTimeInterval startUptime = 0;
    // Samples taken since startUptime, silence included; pull compares it with the clock.
    int64_t samplesRead = 0;
    uint64_t pullTask = 0;
    std::vector<int16_t> chunk;
    bool metering = false;
    std::vector<int16_t> unmetered;  // read since the last updateMeters (the newest second at most)
    float peak = kSilence;
    float average = kSilence;

    // The worker: encodes what the main thread hands it, in order.
    std::mutex mutex;
    // Wakes the worker when samples arrive or the recording ends. The mutex above guards queue,
    // ending and written.
    std::condition_variable wake;
    std::deque<std::vector<int16_t>> queue;
    bool ending = false;
    // Stays true only while each write and the final close succeed; it becomes the result of
    // finish.
    bool written = true;
    std::thread worker;
    // Opened on the main thread before the worker starts and used by the worker alone after that,
    // which keeps it to one thread at a time.
    AVAacFileInternal::AacFileWriter writer;

    // A thread still joinable when destroyed would terminate the process, so a recording under way
    // is ended and joined first.
    ~Impl() { finish(); }

    void encode() {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [&] { return ending || !queue.empty(); });
            // The wait ends with an empty queue only when the recording is ending, so samples
            // queued before the end are all encoded first.
            if (queue.empty()) break;
            auto samples = std::move(queue.front());
            queue.pop_front();
            // Encoding runs without the lock, so the main thread can queue more samples without
            // waiting for it.
            lock.unlock();
            const bool ok = writer.write(samples.data(), samples.size());
            lock.lock();
            written = written && ok;
        }
        lock.unlock();
        // Flushing can still fail after every write succeeded, so its result counts too.
        const bool closed = writer.finish();
        lock.lock();
        written = written && closed;
    }

    // Reads the microphone up to the clock's now and hands the samples on.
    void pull() {
        if (!recording) return;
        // Counted from the start of the recording, not from the last pull, so late timers and
        // rounding do not add up. At a rate of 16000, 0.25 seconds after the start 4000 samples
        // are due; if 1600 were read, this pull takes 2400.
        const auto due = int64_t(std::floor((NSClock::uptime() - startUptime) * kMicrophoneRate));
        if (due <= samplesRead) return;
        const size_t count = size_t(due - samplesRead);
        samplesRead = due;
        // Once the capture is no longer authorised the microphone gives nothing: the file goes on silent.
        if (!AVMicrophone::read(count, &chunk)) chunk.assign(count, 0);
        if (metering) {
            unmetered.insert(unmetered.end(), chunk.begin(), chunk.end());
            if (unmetered.size() > size_t(kMicrophoneRate))
                unmetered.erase(unmetered.begin(), unmetered.end() - kMicrophoneRate);
        }
        {
            std::lock_guard lock(mutex);
            // Queues a copy, as chunk is used again by the next pull while the worker may still be
            // encoding this one.
            queue.push_back(chunk);
        }
        wake.notify_one();
    }

    void schedulePull(const std::weak_ptr<Impl>& weak) {
        // Each block runs once and schedules the next while recording lasts. It holds the Impl
        // weakly, so a waiting block does not keep a dropped recorder going.
        pullTask = NSRunLoop::mainRunLoop()->scheduleBlockAfterDelay(kPullInterval, [weak] {
            if (auto impl = weak.lock()) {
                impl->pullTask = 0;
                impl->pull();
                if (impl->recording) impl->schedulePull(weak);
            }
        });
    }

    // Ends the recording under way; whether the whole file was written (false: none under way).
    bool finish() {
        if (!recording) return false;
        // Takes the samples up to this moment; it must come before recording is cleared, as pull
        // does nothing afterwards.
        pull();
        recording = false;
        if (pullTask) NSRunLoop::mainRunLoop()->cancelScheduledBlock(pullTask);
        pullTask = 0;
        {
            std::lock_guard lock(mutex);
            // Set under the lock, or the worker could check its condition just before the change,
            // miss the wake-up and leave the join below waiting forever.
            ending = true;
        }
        wake.notify_one();
        if (worker.joinable()) worker.join();
        std::lock_guard lock(mutex);
        return written;
    }
};

AVAudioRecorder::AVAudioRecorder() : _impl(std::make_shared<Impl>()) {}

AVAudioRecorder::~AVAudioRecorder() = default;

bool AVAudioRecorder::initWithURL(const std::shared_ptr<NSURL>& url, const NSDictionary& settings, NSError* error) {
    auto& impl = *_impl;
    // Ends a recording under way before its path and rate are replaced; without one this does
    // nothing.
    impl.finish();
    impl.url = url;
    impl.settings = settings;
    impl.configured = false;
    if (!url || !url->isFileURL() || url->path().empty()) {
        NSErrorSet(error, recorderError(AVAudioSessionErrorCodeBadParam, "The recording's address is not a file."));
        return false;
    }
    // A missing key reads as null, which lets the checks below tell a setting left out from a
    // wrong one.
    auto value = [&](const std::string& key) -> const PlistValue& {
        auto found = settings.find(key);
        return found == settings.end() ? PlistValue::null() : found->second;
    };
    const auto& format = value(AVFormatIDKey);
    const auto& rate = value(AVSampleRateKey);
    const auto& channels = value(AVNumberOfChannelsKey);
    const auto& depth = value(AVLinearPCMBitDepthKey);
    std::string wrong;
    // Format and sample rate must be given; channels and bit depth may be left out. The chain
    // stops at the first setting that does not fit, and that one is reported. A rate such as
    // 44100.5 is refused, not rounded, and rates above 48000 are refused even where ADTS has them.
    if (!format.isNumber() || uint32_t(format.longLongValue()) != kAudioFormatMPEG4AAC) wrong = "the format is not AAC";
    else if (!rate.isNumber() || rate.doubleValue() != std::floor(rate.doubleValue()) ||
             !AVAacFileInternal::isAdtsRate(rate.intValue()) || rate.intValue() > 48000)
        wrong = "the sample rate " + rate.stringValue() + " cannot be recorded";
    else if (!channels.isNull() && channels.integerValue() != 1) wrong = "only one channel is recorded";
    else if (!depth.isNull() && depth.integerValue() != 16) wrong = "only 16-bit samples are recorded";
    else if (value(AVLinearPCMIsFloatKey).boolValue()) wrong = "only integer samples are recorded";
    else if (value(AVLinearPCMIsBigEndianKey).boolValue()) wrong = "only little-endian samples are recorded";
    if (!wrong.empty()) {
        NSErrorSet(error, recorderError(AVAudioSessionErrorCodeBadParam, "The recording settings are not usable: " +
                                                                           wrong + "."));
        return false;
    }
    impl.path = url->path();
    impl.rate = rate.intValue();
    impl.bitRate = bitRateFor(value(AVEncoderAudioQualityKey).integerValue(), impl.rate);
    impl.configured = true;
    return true;
}

const std::shared_ptr<NSURL>& AVAudioRecorder::url() const { return _impl->url; }
const NSDictionary& AVAudioRecorder::settings() const { return _impl->settings; }
std::weak_ptr<AVAudioRecorderDelegate> AVAudioRecorder::delegate() const { return _impl->delegate; }
void AVAudioRecorder::setDelegate(std::weak_ptr<AVAudioRecorderDelegate> delegate) {
    _impl->delegate = std::move(delegate);
}

bool AVAudioRecorder::prepareToRecord() {
    if (!_impl->configured) return false;
    // Returns before the fopen below, which would empty the file being recorded.
    if (_impl->recording) return true;
    // Creating the file now shows whether the path can be written; an existing file is emptied.
    FILE* file = std::fopen(_impl->path.c_str(), "wb");
    if (!file) return false;
    std::fclose(file);
    return true;
}

bool AVAudioRecorder::record() {
    auto& impl = *_impl;
    if (!impl.configured) return false;
    if (impl.recording) return true;
    if (!AVMicrophone::authorized()) return false;
    std::string reason;
    if (!impl.writer.open(impl.path, kMicrophoneRate, impl.rate, impl.bitRate, &reason)) return false;
    // What the worker reads must be reset before it starts, or an ending flag left from the last
    // recording would make it quit at once.
    impl.queue.clear();
    impl.ending = false;
    impl.written = true;
    impl.samplesRead = 0;
    impl.unmetered.clear();
    impl.peak = impl.average = kSilence;
    impl.startUptime = NSClock::uptime();
    impl.recording = true;
    // The reference stays valid because the Impl's destructor joins the worker before its members
    // go.
    impl.worker = std::thread([&impl] { impl.encode(); });
    impl.schedulePull(_impl);
    return true;
}

void AVAudioRecorder::stop() {
    if (!_impl->recording) return;
    const bool written = _impl->finish();
    auto delegate = _impl->delegate;
    // The block below holds the recorder until the delegate has been told. The call comes on a
    // global queue, not on the main thread.
    auto keep = std::static_pointer_cast<AVAudioRecorder>(weak_from_this().lock());
    if (!keep || delegate.expired()) return;
    dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), [keep, delegate, written] {
        if (auto listener = delegate.lock()) listener->audioRecorderDidFinishRecording(*keep, written);
    });
}

bool AVAudioRecorder::isRecording() const { return _impl->recording; }

NSTimeInterval AVAudioRecorder::currentTime() const {
    return _impl->recording ? NSClock::uptime() - _impl->startUptime : 0;
}

bool AVAudioRecorder::isMeteringEnabled() const { return _impl->metering; }

void AVAudioRecorder::setMeteringEnabled(bool enabled) {
    _impl->metering = enabled;
    // Turning metering off drops the samples and levels, so turning it on again starts from
    // silence.
    if (!enabled) {
        _impl->unmetered.clear();
        _impl->peak = _impl->average = kSilence;
    }
}

void AVAudioRecorder::updateMeters() {
    auto& impl = *_impl;
    if (!impl.metering) return;
    // Brings in the samples up to now, so the levels do not lag behind by a pull interval.
    impl.pull();
    // No new samples since the last update: the levels stand.
    if (impl.unmetered.empty()) return;
    int peak = 0;
    double squares = 0;
    for (int16_t sample : impl.unmetered) {
        // Widened to int because the magnitude of -32768 does not fit in 16 bits.
        peak = std::max(peak, std::abs(int(sample)));
        squares += double(sample) * double(sample);
    }
    impl.peak = decibels(peak);
    // The root of the mean square over all samples since the last update, one second of them at
    // most.
    impl.average = decibels(std::sqrt(squares / double(impl.unmetered.size())));
    impl.unmetered.clear();
}

float AVAudioRecorder::peakPowerForChannel(NSUInteger channel) const {
    // The recording is mono, so channel 0 alone has a level.
    return _impl->metering && channel == 0 ? _impl->peak : kSilence;
}

float AVAudioRecorder::averagePowerForChannel(NSUInteger channel) const {
    return _impl->metering && channel == 0 ? _impl->average : kSilence;
}

bool AVAudioRecorder::deleteRecording() {
    // A file still being written is not removed; the recording has to be stopped first.
    if (!_impl->configured || _impl->recording) return false;
    return std::remove(_impl->path.c_str()) == 0;
}
