// Writes the built-in alarm prompts into a folder: make_alarm_sounds <folder>. Each prompt is a short tone
// played into the microphone stand-in and recorded at its rate, on the manual clock.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "AVFoundation/AVAudioRecorder.h"
#include "AVFoundation/AVAudioStream.h"
#include "AVFoundation/AVCaptureDevice.h"
#include "Foundation/NSClock.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSURL.h"

namespace {

// All prompts are rendered at this one rate, whatever the rate of their file; that one is given to
// the recorder alone.
constexpr int kRate = AVAudioStreamOutput::kSampleRate;
constexpr double kTwoPi = 2 * std::numbers::pi;

// A tone: the sample at t seconds, -1...1.
using Tone = std::function<double(double t)>;

// Each sound sets one of the two functions and leaves the other empty. If both were set, render
// would take the sweep.
struct Sound {
    std::string stem;
    double seconds;
    Tone tone;                                // a tone of fixed pitches, or
    std::function<double(double)> frequency;  // a sweep: its pitch at t
};

// Soft edges: no click at either end.
double envelope(double t, double seconds) {
    // Rises over the first 20 ms and falls over the last: 0 at the start, 0.5 at 10 ms, then 1
    // until 20 ms before the end.
    const double edge = 0.02;
    return std::min({1.0, t / edge, (seconds - t) / edge});
}

std::vector<int16_t> render(const Sound& sound) {
    // The length is rounded down, so the last sample lies before the end and the envelope does not
    // go below zero.
    std::vector<int16_t> samples(size_t(sound.seconds * kRate));
    double phase = 0;  // sweeps integrate their pitch so the phase stays continuous
    for (size_t i = 0; i < samples.size(); ++i) {
        const double t = double(i) / kRate;
        double value;
        if (sound.frequency) {
            // Adds up the phase sample by sample. Taking sin(2 pi f t) with the pitch of the
            // moment would make the wave jump wherever the pitch changes, as when the two-tone
            // sound goes from 800 to 1050 Hz.
            phase += kTwoPi * sound.frequency(t) / kRate;
            value = std::sin(phase);
        } else {
            value = sound.tone(t);
        }
        // The peak is 0.6 * 32767, about 19660, so a value within -1...1 cannot overflow 16 bits.
        samples[i] = int16_t(std::lround(0.6 * 32767 * envelope(t, sound.seconds) * value));
    }
    return samples;
}

// Notes struck one after another, each fading like a bell.
Tone bells(std::vector<double> notes, double every, double decay) {
    // Captured by value, because the returned function outlives this call and its arguments.
    return [notes, every, decay](double t) {
        double value = 0;
        for (size_t n = 0; n < notes.size(); ++n) {
            const double since = t - every * double(n);
            // A note not yet struck is silent. With a note every 0.25 s, at t = 0.3 the first has
            // sounded for 0.3 s, the second for 0.05 s, and the third is skipped.
            if (since < 0) continue;
            const double fade = std::exp(-since / decay);
            // The note and its octave weigh 0.7 and 0.3, so one note alone stays within -1...1.
            value += fade * (0.7 * std::sin(kTwoPi * notes[n] * since) + 0.3 * std::sin(kTwoPi * 2 * notes[n] * since));
        }
        // Earlier notes are still fading when the next is struck, so their sum can pass 1, and
        // render relies on the range.
        return std::clamp(value, -1.0, 1.0);
    };
}

// A tone switched on and off.
Tone beeps(double frequency, double on, double period) {
    // With 0.15 on in a period of 0.3, t = 0.35 sounds (0.05 into the period) and t = 0.2 is
    // silent. At 1000 Hz, 0.15 s holds 150 whole waves, so the tone stops at a zero crossing;
    // other numbers can cut a wave in the middle and click.
    return [=](double t) { return std::fmod(t, period) < on ? std::sin(kTwoPi * frequency * t) : 0.0; };
}

std::vector<Sound> sounds() {
    auto siren = [](double t) { return 900 + 400 * std::sin(kTwoPi * t); };               // a slow wail
    // Between 500 and 1300 Hz, once up and down a second.
    auto twoTone = [](double t) { return std::fmod(t, 0.5) < 0.25 ? 800.0 : 1050.0; };  // hi-lo
    // Climbs from 500 towards 1500 Hz and drops back every half second.
    auto whoop = [](double t) { return 500 + 1000 * std::fmod(t, 0.5) / 0.5; };         // rising whoops
    std::vector<Sound> all;
    // Both rates get the same sounds; only the stem differs, and main reads the file's rate from
    // it.
    for (const std::string rate : {"8K", "16K"}) {
        all.push_back({"警戒音-1-" + rate, 3, nullptr, siren});
        all.push_back({"警戒音-2-" + rate, 2, nullptr, twoTone});
        all.push_back({"语音提示-1-" + rate, 1.5, bells({1047, 1319, 1568}, 0.25, 0.3), nullptr});
        all.push_back({"语音提示-2-" + rate, 2, bells({440, 330, 440, 330}, 0.45, 0.2), nullptr});
        all.push_back({"语音提示-3-" + rate, 2, bells({523, 659, 784, 1047}, 0.3, 0.35), nullptr});
    }
    for (const std::string suffix : {"", "2"}) {
        all.push_back({"Siren" + suffix, 2, nullptr, whoop});
        all.push_back({"Chime" + suffix, 1.5, bells({880, 659}, 0.5, 0.4), nullptr});
        all.push_back({"Warning" + suffix, 1.5, beeps(1000, 0.15, 0.3), nullptr});
    }
    return all;
}

bool record(const std::string& path, int rate, const std::vector<int16_t>& samples, double seconds) {
    // Set before the recorder is started, so that these samples are what it hears.
    AVMicrophone::setSamplesForTesting(samples);
    auto recorder = std::make_shared<AVAudioRecorder>();
    NSError error;
    const NSDictionary settings{{AVFormatIDKey, long(kAudioFormatMPEG4AAC)}, {AVSampleRateKey, rate},
                                {AVNumberOfChannelsKey, 1},  {AVLinearPCMBitDepthKey, 16},
                                {AVLinearPCMIsBigEndianKey, false}, {AVLinearPCMIsFloatKey, false},
                                {AVEncoderAudioQualityKey, 0}};
    if (!recorder->initWithURL(NSURL::fileURLWithPath(path), settings, &error)) {
        std::fprintf(stderr, "make_alarm_sounds: %s: %s\n", path.c_str(), error.localizedDescription().c_str());
        return false;
    }
    if (!recorder->record()) {
        std::fprintf(stderr, "make_alarm_sounds: %s cannot be written\n", path.c_str());
        return false;
    }
    // On the manual clock time passes only through this call, so the recording gets the sound's
    // length without waiting for it. Stopping before the advance would leave no time recorded.
    NSRunLoop::mainRunLoop()->advance(seconds);
    recorder->stop();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_alarm_sounds <folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    // The manual clock and the microphone's permission are both set before the first recorder is
    // made.
    NSClock::useManualClock();
    AVCaptureDevice::setAuthorizationStatusForTesting(AVMediaTypeAudio, AVAuthorizationStatusAuthorized);
    for (const auto& sound : sounds()) {
        // A stem ending in 16K or 2 is recorded at 16000, the rest at 8000: Siren2 is wide, Siren
        // is not. The 2 inside "警戒音-2-8K" does not count, as that stem ends in 8K.
        const bool wide = sound.stem.ends_with("16K") || sound.stem.ends_with("2");
        const auto samples = render(sound);
        const std::string path = folder + "/" + sound.stem + ".aac";
        // The first failure ends the run with 1, apart from the 2 for wrong arguments. Files
        // written before it stay, and their paths have been printed.
        if (!record(path, wide ? 16000 : 8000, samples, sound.seconds)) return 1;
        std::printf("%s\n", path.c_str());
    }
    return 0;
}
