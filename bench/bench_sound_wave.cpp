// Ten seconds of the sound-wave provisioning signal (six frames of a network name and password) played by the
// player SDK into the loudspeaker's record, paced as the loudspeaker takes it, beside a bare player doing the
// same: a thread of its own that makes the frame's samples from a sine table, then writes them a tenth of a
// second at a time into the same record of the same source, each chunk at the moment the loudspeaker takes it.
// Both are measured in CPU time of the whole process, not in wall time: each side takes ten seconds by design.
// The SDK's side also hands each chunk to the cameras that hear it (its LAN exchange), which the bare one has
// no counterpart of.

#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "AVFoundation/AVAudioStream.h"
#include "BenchGoal.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "QZSPlayerSDK/QZSSoundWave.h"

namespace {

const std::string kName = "Home", kPassword = "Pass-1234";
constexpr int kFrames = 6;  // 44 symbols of 40 ms each: 10.56 s
// As the loudspeaker takes them: a tenth of a second at a time.
constexpr size_t kChunkSamples = QZSSoundWave::kSampleRate / 10;

double processSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

size_t expectedSamples() {
    return QZSSoundWave::symbols(kName, kPassword).size() * kFrames * QZSSoundWave::kSymbolSamples;
}

void Bare_SoundWave(benchmark::State& state) {
    std::vector<std::vector<int16_t>> table(QZSSoundWave::kTones);
    for (int tone = 0; tone < QZSSoundWave::kTones; ++tone)
        for (int i = 0; i < QZSSoundWave::kSymbolSamples; ++i)
            table[size_t(tone)].push_back(int16_t(std::lround(
                12000 * std::sin(2 * M_PI * (QZSSoundWave::kBaseHz + QZSSoundWave::kStepHz * tone) * i / QZSSoundWave::kSampleRate))));
    size_t played = 0;
    for (auto _ : state) {
        AVAudioStreamOutput::clearRecord();
        const double start = processSeconds();
        std::thread player([&] {
            std::vector<int16_t> frame;
            for (const int tone : QZSSoundWave::symbols(kName, kPassword)) {
                if (tone < 0) frame.insert(frame.end(), QZSSoundWave::kSymbolSamples, 0);
                else frame.insert(frame.end(), table[size_t(tone)].begin(), table[size_t(tone)].end());
            }
            auto due = std::chrono::steady_clock::now();
            for (int repeat = 0; repeat < kFrames; ++repeat)
                for (size_t at = 0; at < frame.size(); at += kChunkSamples) {
                    std::this_thread::sleep_until(due);
                    const size_t count = std::min(kChunkSamples, frame.size() - at);
                    AVAudioStreamOutput::play(QZSSoundWave::kSource, frame.data() + at, count);
                    due += std::chrono::microseconds(int64_t(count) * 1'000'000 / QZSSoundWave::kSampleRate);
                }
        });
        player.join();
        state.SetIterationTime(processSeconds() - start);
        played = AVAudioStreamOutput::playedSamples(QZSSoundWave::kSource).size();
    }
    if (played != expectedSamples()) state.SkipWithError("the record did not get the whole signal");
}

void Ours_SoundWave(benchmark::State& state) {
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    size_t played = 0;
    for (auto _ : state) {
        AVAudioStreamOutput::clearRecord();
        const double start = processSeconds();
        sdk->QZSSendSoundWave(kName, kPassword, kFrames);
        // Waits asleep for the signal's end (its ten seconds), a look every half second, so the bench's own
        // wake-ups stay few beside the player's.
        while (sdk->soundWavePlaying()) std::this_thread::sleep_for(std::chrono::milliseconds(500));
        state.SetIterationTime(processSeconds() - start);
        played = AVAudioStreamOutput::playedSamples(QZSSoundWave::kSource).size();
    }
    if (played != expectedSamples()) state.SkipWithError("the record did not get the whole signal");
}

}  // namespace

// The same iteration count on both sides, so the pair's names match; each iteration takes ten seconds.
BENCHMARK(Bare_SoundWave)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(Ours_SoundWave)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);

NIMBRAVA_BENCH_GOAL(SoundWave, 1.5);
