#pragma once
// Private to AVFoundation: ADTS AAC files over FFmpeg. The writer resamples 16-bit mono samples and encodes
// them into one file (mono, AAC-LC), one thread at a time; the reader checks a file whole and tells its
// facts.

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;

namespace AVAacFileInternal {

// Whether ADTS can carry the rate (the sampling-frequency table of the format).
bool isAdtsRate(int rate);

// Whether the bytes start with an ADTS frame's sync word.
bool looksLikeAdts(const uint8_t* bytes, size_t size);

struct AacFacts {
    unsigned channels = 0;
    double sampleRate = 0;
    double duration = 0;  // seconds, the encoder's priming included as ADTS keeps no note of it
};

// Reads the file's frames (every byte of the file belongs to a whole frame) and decodes them all; nothing,
// with the reason, when it is no ADTS AAC file or a broken one (*invalid: whether it looked like one).
std::optional<AacFacts> readAacFile(const std::string& path, bool* invalid, std::string* reason);

class AacFileWriter {
public:
    AacFileWriter() = default;
    ~AacFileWriter();
    AacFileWriter(const AacFileWriter&) = delete;
    AacFileWriter& operator=(const AacFileWriter&) = delete;

    // Creates (truncates) the file and readies the encoder; false with the reason otherwise.
    bool open(const std::string& path, int inputRate, int outputRate, int64_t bitRate, std::string* reason);
    // False once encoding or writing failed; later calls do nothing.
    bool write(const int16_t* samples, size_t count);
    // Flushes the resampler and the encoder and closes the file; true when every byte was written.
    bool finish();
    bool isOpen() const { return _file != nullptr; }

private:
    bool encodePending(bool all);
    bool drain();
    void release();

    FILE* _file = nullptr;
    AVCodecContext* _codec = nullptr;
    SwrContext* _resampler = nullptr;
    AVFrame* _frame = nullptr;
    AVPacket* _packet = nullptr;
    int _frequencyIndex = 0;
    int64_t _pts = 0;
    bool _failed = false;
    std::vector<float> _pending;    // resampled, not yet a whole frame
    std::vector<float> _converted;  // room for one conversion
};

}  // namespace AVAacFileInternal
