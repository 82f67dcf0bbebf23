/*
 * Plays a list of recorded spans as encoded pictures with sound, keeping a cursor of span and
 * moment. The constructor sorts and joins the spans; seek() places the cursor, and next() encodes
 * the moment under it before moving on. One encoder serves the whole stream, so pictures must be
 * used in the order they were made: those between key frames build on earlier ones.
 */
#include "RecordingStream.h"

#include <algorithm>
#include <cmath>

namespace LocalCloud {

namespace {

H264EncoderSettings recordingEncoderSettings(StreamSize size) {
    H264EncoderSettings settings;
    settings.width = size.width;
    settings.height = size.height;
    settings.framesPerSecond = kRecordingFramesPerSecond;
    // Key frames come only where they are forced, at each recorded second.
    settings.keyframeInterval = 10 * kRecordingFramesPerSecond;
    settings.preset = "ultrafast";
    return settings;
}

}  // namespace

RecordingStream::RecordingStream(std::string channelName, std::string serial, std::vector<Span> spans, StreamSize size)
    : _channelName(std::move(channelName)), _serial(std::move(serial)), _size(size),
      _encoder(std::make_unique<H264Encoder>(recordingEncoderSettings(size))) {
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.begin < b.begin; });
    for (const Span& span : spans) {
        if (span.end <= span.begin) continue;
        // Ends are exclusive, so touching spans join too: 0 to 10, 10 to 20 and 15 to 18 become 0
        // to 20. The larger end is kept because a later span may lie inside the joined one.
        if (!_spans.empty() && span.begin <= _spans.back().end)
            _spans.back().end = std::max(_spans.back().end, span.end);
        else
            _spans.push_back(span);
    }
    if (!_spans.empty()) _position = {_spans.front().begin, 0};
}

RecordingStream::~RecordingStream() = default;

// Searches from the first span, so it can go backwards too. With spans 0 to 10 and 20 to 30,
// second 12 lands on 20; second 30 leaves the stream at its end.
bool RecordingStream::seek(int64_t second) {
    _span = 0;
    while (_span < _spans.size() && _spans[_span].end <= second) ++_span;
    if (atEnd()) return false;
    _position = {std::max(second, _spans[_span].begin), 0};
    return true;
}

// Must not be called at the end, as it reads the current span. Spans are whole seconds, so their
// end is tested only at frame 0.
void RecordingStream::advance(bool wholeSecond) {
    if (wholeSecond || ++_position.frame >= kRecordingFramesPerSecond) {
        _position.frame = 0;
        ++_position.second;
    }
    if (_position.frame == 0 && _position.second >= _spans[_span].end) {
        // On to the next recording, past the gap.
        if (++_span < _spans.size()) _position = {_spans[_span].begin, 0};
    }
}

RecordingStream::Unit RecordingStream::encode(const RecordedMoment& moment, bool forceKeyframe) {
    const TestPictureFrame picture = drawRecordingPicture(_channelName, _serial, moment, _size.width, _size.height);
    Unit unit;
    unit.moment = moment;
    for (auto& encoded : _encoder->encode(picture, forceKeyframe)) {
        unit.keyframe = unit.keyframe || encoded.keyframe;
        unit.video.insert(unit.video.end(), encoded.bytes.begin(), encoded.bytes.end());
    }
    unit.sound = soundOf(moment);
    return unit;
}

std::optional<RecordingStream::Unit> RecordingStream::next(bool keyFramesOnly) {
    if (atEnd()) return std::nullopt;
    // The rest of a begun second has no key frame: from second 5, frame 7, it goes to second 6,
    // which may be past the last span, hence the second test for the end.
    if (keyFramesOnly && _position.frame != 0) advance(true);
    if (atEnd()) return std::nullopt;
    const RecordedMoment moment = _position;
    Unit unit = encode(moment, moment.frame == 0);
    advance(keyFramesOnly);
    return unit;
}

std::optional<RecordingStream::Unit> RecordingStream::keyframeAt(int64_t second) {
    if (!seek(second)) return std::nullopt;
    // The cursor stays here, so a following next() gives this same moment again.
    Unit unit = encode(_position, true);
    return unit;
}

std::vector<uint8_t> RecordingStream::soundOf(const RecordedMoment& moment) {
    std::vector<uint8_t> bytes(kSamplesPerPicture * 2);
    const bool tone = moment.frame < kRecordingFramesPerSecond / 5;
    for (size_t i = 0; i < kSamplesPerPicture; ++i) {
        int16_t sample = 0;
        if (tone) {
            // Time counts from the start of the second, so the wave runs on from picture to
            // picture. The tone's five pictures last 0.2 seconds, exactly 88 cycles, and so end
            // near zero without a click.
            const double t = double(size_t(moment.frame) * kSamplesPerPicture + i) / kSoundRate;
            sample = int16_t(std::lround(8000.0 * std::sin(2 * M_PI * 440.0 * t)));
        }
        bytes[2 * i] = uint8_t(uint16_t(sample) & 0xff);
        bytes[2 * i + 1] = uint8_t(uint16_t(sample) >> 8);
    }
    return bytes;
}

}  // namespace LocalCloud
