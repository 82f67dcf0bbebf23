// An alarm tone recorded on the phone: 11 s at 16000 Hz from the microphone stand-in into an ADTS AAC file,
// beside the bare work it stands on.
//
// Pair AlarmRecord (CPU time of the whole process, so the worker's encoding counts):
// - Ours: the platform recorder (AVAudioRecorder) with metering on, the main run loop's manual clock advanced
//   frame by frame (60 a second) for 11 s with updateMeters and both powers read each frame, as the recorder
//   page's display link does, then stop.
// - Bare: the same 88000 microphone samples, in the recorder's 0.1 s pieces, through libswresample to
//   16000 Hz and libavcodec's "aac" encoder at the same bit rate, mono, into the "adts" muxer, on one worker
//   thread.

#include <benchmark/benchmark.h>

#include <time.h>

#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "AVFoundation/AVAudioRecorder.h"
#include "AVFoundation/AVAudioStream.h"
#include "AVFoundation/AVCaptureDevice.h"
#include "BareAacRecording.h"
#include "BenchGoal.h"
#include "Foundation/NSClock.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSURL.h"

namespace {

constexpr int kRate = 16000;
constexpr double kSeconds = 11;
// The recorder's bit rate at its lowest quality, the recorder pages' setting.
constexpr int64_t kBitRate = 24000;

using NimbravaBench::processCPUSeconds;

// What the microphone hears: a voice-like mix, so the encoder has real work.
std::vector<int16_t> microphone() {
    std::vector<int16_t> samples(size_t(kSeconds * AVAudioStreamOutput::kSampleRate));
    for (size_t i = 0; i < samples.size(); ++i) {
        const double t = double(i) / AVAudioStreamOutput::kSampleRate;
        samples[i] = int16_t(std::lround(9000 * std::sin(2 * M_PI * 220 * t) + 5000 * std::sin(2 * M_PI * 710 * t) +
                                         2500 * std::sin(2 * M_PI * 1930 * t * (1 + 0.1 * std::sin(t)))));
    }
    return samples;
}

std::string outputPath(const char* name) { return "/tmp/nimbrava-bench-" + std::to_string(getpid()) + name; }

void Bare_AlarmRecord(benchmark::State& state) {
    const auto samples = microphone();
    const std::string path = outputPath("-bare.aac");
    bool ok = true;
    for (auto _ : state) {
        const double start = processCPUSeconds();
        std::thread worker([&] { ok = BareAac::recordFile(path, samples, 800, kRate, kBitRate) && ok; });
        worker.join();
        state.SetIterationTime(processCPUSeconds() - start);
    }
    std::remove(path.c_str());
    if (!ok) state.SkipWithError("the bare encoding failed");
}

void Ours_AlarmRecord(benchmark::State& state) {
    NSClock::useManualClock();
    AVCaptureDevice::setAuthorizationStatusForTesting(AVMediaTypeAudio, AVAuthorizationStatusAuthorized);
    AVMicrophone::setSamplesForTesting(microphone());
    auto loop = NSRunLoop::mainRunLoop();
    const std::string path = outputPath("-ours.aac");
    const NSDictionary settings{{AVFormatIDKey, long(kAudioFormatMPEG4AAC)}, {AVSampleRateKey, kRate},
                                {AVNumberOfChannelsKey, 1},  {AVLinearPCMBitDepthKey, 16},
                                {AVLinearPCMIsBigEndianKey, false}, {AVLinearPCMIsFloatKey, false},
                                {AVEncoderAudioQualityKey, 0}};
    bool ok = true;
    float level = 0;
    for (auto _ : state) {
        const double start = processCPUSeconds();
        auto recorder = std::make_shared<AVAudioRecorder>();
        ok = recorder->initWithURL(NSURL::fileURLWithPath(path), settings) && ok;
        recorder->setMeteringEnabled(true);
        ok = recorder->record() && ok;
        for (int frame = 0; frame < int(kSeconds * 60); ++frame) {
            loop->advance(1.0 / 60);
            recorder->updateMeters();
            level += recorder->peakPowerForChannel(0) + recorder->averagePowerForChannel(0);
        }
        recorder->stop();
        state.SetIterationTime(processCPUSeconds() - start);
    }
    benchmark::DoNotOptimize(level);
    std::remove(path.c_str());
    AVMicrophone::setSamplesForTesting({});
    if (!ok) state.SkipWithError("the recorder failed");
}

}  // namespace

BENCHMARK(Bare_AlarmRecord)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(Ours_AlarmRecord)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

NIMBRAVA_BENCH_GOAL(AlarmRecord, 1.2);
