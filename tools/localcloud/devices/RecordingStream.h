#pragma once
// A recording played back: the pictures of the recorded moments of a list of spans, from a moment on, encoded as
// the device sends them (H.264 with a key frame at every recorded second) with their sound (16-bit mono PCM, 8000
// samples a second, 40 ms a picture). Nothing is stored: every picture is drawn from its moment when asked for.
// Not thread-safe; one per stream.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "H264Encoder.h"
#include "RecordingPicture.h"

namespace LocalCloud {

class RecordingStream {
public:
    struct Span {
        int64_t begin = 0;  // seconds since 1970
        int64_t end = 0;    // exclusive
    };
    struct Unit {
        std::vector<uint8_t> video;  // Annex B
        bool keyframe = false;
        RecordedMoment moment;
        std::vector<uint8_t> sound;  // the picture's 40 ms of PCM, little-endian
    };
    static constexpr int kSoundRate = 8000;
    static constexpr size_t kSamplesPerPicture = kSoundRate / kRecordingFramesPerSecond;

    // Spans in any order (they are sorted and joined); throws what H264Encoder throws.
    RecordingStream(std::string channelName, std::string serial, std::vector<Span> spans, StreamSize size);
    ~RecordingStream();

    // Goes on from the first recorded second at or after `second`; false when none is left.
    bool seek(int64_t second);
    bool atEnd() const { return _span >= _spans.size(); }
    // The moment of the next picture.
    RecordedMoment position() const { return _position; }
    const std::vector<Span>& spans() const { return _spans; }
    // The next picture, or nothing at the end. With key frames only: one picture a recorded second.
    std::optional<Unit> next(bool keyFramesOnly);
    // The picture of a moment alone, a key frame (a paused playback moved to another time).
    std::optional<Unit> keyframeAt(int64_t second);

    // The sound of a picture's moment: a 440 Hz tone in the first fifth of every second, silence in the rest.
    static std::vector<uint8_t> soundOf(const RecordedMoment& moment);

private:
    Unit encode(const RecordedMoment& moment, bool forceKeyframe);
    void advance(bool wholeSecond);

    std::string _channelName, _serial;
    std::vector<Span> _spans;
    StreamSize _size;
    std::unique_ptr<H264Encoder> _encoder;
    size_t _span = 0;
    RecordedMoment _position;
};

}  // namespace LocalCloud
