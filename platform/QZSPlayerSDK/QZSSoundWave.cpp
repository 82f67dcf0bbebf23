/*
 * Lays out a frame as tone indexes, turns them into samples and plays them at the loudspeaker's
 * pace. signal() joins the table's tones in the order symbols() gives, and Player::run() hands the
 * result out in chunks on its own thread. _control lets one start, stop or change of listener
 * through at a time, while _mutex guards the stop flag the thread waits on. All three join a
 * running thread, so a listener must not call them.
 */
#include "QZSSoundWave.h"

#include <array>
#include <chrono>
#include <cmath>
#include <numbers>

#include "AVFoundation/AVAudioStream.h"
#include "DeviceStream/CRC32.h"

namespace QZSSoundWave {

namespace {

// Samples written at a time, ahead of the loudspeaker by at most this much.
constexpr size_t kChunkSamples = kSampleRate / 10;
constexpr double kAmplitude = 12000;

// One symbol of each tone, computed once: a frame is copies of these.
const std::array<std::array<int16_t, kSymbolSamples>, kTones>& toneTable() {
    static const auto table = [] {
        std::array<std::array<int16_t, kSymbolSamples>, kTones> tones{};
        for (int tone = 0; tone < kTones; ++tone) {
            // Tone k makes 40 + 6k whole cycles in its 320 samples (1000 Hz for 40 ms is 40), so a
            // symbol ends where the next begins, at phase zero, and the wave does not jump between
            // tones.
            const double step = 2 * std::numbers::pi * (kBaseHz + kStepHz * tone) / kSampleRate;
            for (int index = 0; index < kSymbolSamples; ++index)
                tones[size_t(tone)][size_t(index)] = int16_t(std::lround(kAmplitude * std::sin(step * index)));
        }
        return tones;
    }();
    return table;
}

}  // namespace

std::vector<int> symbols(const std::string& name, const std::string& password) {
    // The password and the 0 byte are counted first: with 8 password bytes the name keeps at most
    // 246.
    std::string payload = name.substr(0, kLongestPayload > password.size() + 1 ? kLongestPayload - password.size() - 1 : 0);
    payload.push_back('\0');
    payload += password;
    // Only a password of 255 bytes or more is still too long here and loses its end. The length
    // then fits the single byte below.
    if (payload.size() > kLongestPayload) payload.resize(kLongestPayload);
    std::vector<uint8_t> bytes{uint8_t(payload.size())};
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    const uint32_t check = DeviceStream::crc32(bytes.data(), bytes.size());
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(uint8_t(check >> shift));
    std::vector<int> out(std::begin(kSync), std::end(kSync));
    for (const uint8_t byte : bytes) {
        out.push_back(byte >> 4);
        out.push_back(byte & 15);
    }
    // With L payload bytes a frame has 4 + 2 * (L + 5) + 2 symbols: 56 for L = 20, which last 2.24
    // s.
    for (int gap = 0; gap < kGapSymbols; ++gap) out.push_back(-1);
    return out;
}

void appendSymbol(int tone, std::vector<int16_t>* out) {
    if (tone < 0 || tone >= kTones) {
        out->insert(out->end(), kSymbolSamples, 0);
        return;
    }
    const auto& samples = toneTable()[size_t(tone)];
    out->insert(out->end(), samples.begin(), samples.end());
}

std::vector<int16_t> signal(const std::string& name, const std::string& password) {
    const auto tones = symbols(name, password);
    std::vector<int16_t> out;
    out.reserve(tones.size() * kSymbolSamples);
    for (const int tone : tones) appendSymbol(tone, &out);
    return out;
}

Player::~Player() { stop(); }

void Player::setListener(Listener listener) {
    std::lock_guard control(_control);
    stopPlaying();
    // The thread that reads _listener has been joined, so the swap needs no further lock.
    _listener = std::move(listener);
}

void Player::start(const std::string& name, const std::string& password, int repeats) {
    std::lock_guard control(_control);
    stopPlaying();
    std::lock_guard lock(_mutex);
    _stopping = false;
    // Set before the thread exists, so that a short run's own clearing at its end is not
    // overwritten.
    _playing = true;
    _thread = std::thread([this, frame = signal(name, password), repeats]() mutable { run(std::move(frame), repeats); });
}

void Player::stop() {
    std::lock_guard control(_control);
    stopPlaying();
}

void Player::stopPlaying() {
    {
        std::lock_guard lock(_mutex);
        // Changed under the mutex, so it cannot fall between the thread's check and its sleep,
        // where the wake-up would be lost.
        _stopping = true;
    }
    _wake.notify_all();
    if (_thread.joinable()) _thread.join();
    _playing = false;
}

void Player::run(std::vector<int16_t> frame, int repeats) {
    using Clock = std::chrono::steady_clock;
    // The first chunk is due at once. Later times add to the previous due time, not to the current
    // one, so a late wake-up does not build up into a lag.
    auto due = Clock::now();
    for (int played = 0; played < repeats; ++played) {
        for (size_t at = 0; at < frame.size(); at += kChunkSamples) {
            std::unique_lock lock(_mutex);
            // The loudspeaker takes a chunk each tenth of a second; a stop ends the wait at once.
            if (_wake.wait_until(lock, due, [&] { return _stopping; })) return;
            lock.unlock();
            const size_t count = std::min(kChunkSamples, frame.size() - at);
            AVAudioStreamOutput::play(kSource, frame.data() + at, count);
            if (_listener) _listener(AVAudioStreamOutput::atOutputVolume(frame.data() + at, count));
            due += std::chrono::microseconds(int64_t(count) * 1'000'000 / kSampleRate);
        }
    }
    _playing = false;
}

}  // namespace QZSSoundWave
