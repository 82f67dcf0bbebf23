// Ten seconds of the sound-wave provisioning signal (six frames of a network name and password) played by the
// player SDK into the loudspeaker's record, paced as the loudspeaker takes it, beside a bare loop writing the
// same symbols' samples from a sine table into a buffer. Both are measured in CPU time of the whole process
// (the SDK plays on a thread of its own), not in wall time: the SDK's side takes ten seconds by design.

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

double processSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

void Bare_SoundWave(benchmark::State& state) {
    std::vector<std::vector<int16_t>> table(QZSSoundWave::kTones);
    for (int tone = 0; tone < QZSSoundWave::kTones; ++tone)
        for (int i = 0; i < QZSSoundWave::kSymbolSamples; ++i)
            table[size_t(tone)].push_back(int16_t(std::lround(
                12000 * std::sin(2 * M_PI * (QZSSoundWave::kBaseHz + QZSSoundWave::kStepHz * tone) * i / QZSSoundWave::kSampleRate))));
    const auto symbols = QZSSoundWave::symbols(kName, kPassword);
    std::vector<int16_t> buffer;
    for (auto _ : state) {
        const double start = processSeconds();
        buffer.clear();
        buffer.reserve(symbols.size() * kFrames * QZSSoundWave::kSymbolSamples);
        for (int frame = 0; frame < kFrames; ++frame)
            for (const int tone : symbols) {
                if (tone < 0) buffer.insert(buffer.end(), QZSSoundWave::kSymbolSamples, 0);
                else buffer.insert(buffer.end(), table[size_t(tone)].begin(), table[size_t(tone)].end());
            }
        benchmark::DoNotOptimize(buffer.data());
        state.SetIterationTime(processSeconds() - start);
    }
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
    const size_t expected = QZSSoundWave::symbols(kName, kPassword).size() * kFrames * QZSSoundWave::kSymbolSamples;
    if (played != expected) state.SkipWithError("the record did not get the whole signal");
}

}  // namespace

// The same iteration count on both sides, so the pair's names match (the SDK's side takes ten seconds each).
BENCHMARK(Bare_SoundWave)->UseManualTime()->Iterations(3)->Unit(benchmark::kMicrosecond);
BENCHMARK(Ours_SoundWave)->UseManualTime()->Iterations(3)->Unit(benchmark::kMicrosecond);

NIMBRAVA_BENCH_GOAL(SoundWave, 1.5);
