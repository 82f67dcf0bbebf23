#pragma once
// The sound-wave provisioning signal: a network name and password told to a camera's microphone through the
// phone's loudspeaker. Our own encoding, 16-tone FSK at AVAudioStreamOutput's 8000 samples a second:
//
//   symbol   40 ms (320 samples) of one tone, tone k at 1000 + 150 k Hz (1000 to 3250 Hz), k = 0..15
//   frame    sync [15, 0, 15, 0] | length L (1 byte) | L payload bytes | CRC-32 of length and payload
//            (DeviceStream/CRC32.h, big-endian) | 2 symbols of silence; each byte as two symbols, high nibble first
//   payload  the name's bytes, one 0 byte, the password's bytes (at most 255 bytes in all, the name cut first)
//
// A player (one per SDK) writes the frame again and again into the record of "QZSPlayerSDK sound wave", paced
// as the loudspeaker would take it, on a thread of its own, until stopped or the repeats run out.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace QZSSoundWave {

constexpr int kSampleRate = 8000;
constexpr int kSymbolSamples = 320;
constexpr int kTones = 16;
constexpr double kBaseHz = 1000, kStepHz = 150;
constexpr int kSync[] = {15, 0, 15, 0};
constexpr int kGapSymbols = 2;
constexpr size_t kLongestPayload = 255;
constexpr const char* kSource = "QZSPlayerSDK sound wave";

// The tone indexes of one frame (silence as -1).
std::vector<int> symbols(const std::string& name, const std::string& password);
// The frame's samples.
std::vector<int16_t> signal(const std::string& name, const std::string& password);
// Appends a symbol's samples (a tone index, or -1 for silence) to *out.
void appendSymbol(int tone, std::vector<int16_t>* out);

class Player {
public:
    // What the loudspeaker gave out (at the output volume), chunk by chunk, on the player's thread.
    using Listener = std::function<void(const std::vector<int16_t>& given)>;
    ~Player();
    void setListener(Listener listener);
    // Starts the signal (a playing one is replaced); repeats: how many frames at most.
    void start(const std::string& name, const std::string& password, int repeats);
    // Ends it at once; harmless when idle.
    void stop();
    bool playing() const { return _playing.load(); }

private:
    void run(std::vector<int16_t> frame, int repeats);
    void stopPlaying();
    std::mutex _control;  // one start or stop at a time
    std::mutex _mutex;
    std::condition_variable _wake;
    bool _stopping = false;
    std::atomic<bool> _playing{false};
    std::thread _thread;
    Listener _listener;
};

}  // namespace QZSSoundWave
