#pragma once
// A channel's H.264 encoder: libavcodec with libx264, tuned for live view (zerolatency, no B-frames, so every
// picture in gives its access unit out at once) with a fixed keyframe interval. Not thread-safe; one per stream.

#include "DeviceStream/DeviceStreamProtocol.h"
#include "TestPicture.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace LocalCloud {

struct StreamSize {
    int width;
    int height;
};

// The sizes a simulated channel streams at.
StreamSize streamSizeOf(DeviceStream::StreamKind stream);

struct EncodedAccessUnit {
    std::vector<uint8_t> bytes;  // Annex B: start codes, with the parameter sets before every keyframe
    bool keyframe = false;
    int64_t frameNumber = 0;
};

// An access unit as the video frame of a channel's stream; its timestamp follows the frame number at the rate.
DeviceStream::StreamFrame videoStreamFrame(const EncodedAccessUnit& unit, uint8_t channel, DeviceStream::StreamKind stream,
                                           int framesPerSecond);

struct H264EncoderSettings {
    int width = 640;
    int height = 360;
    int framesPerSecond = 25;
    int keyframeInterval = 50;
    int bitRate = 0;  // bits a second; 0 keeps x264's constant quality
    // x264's speed preset: live streams take "veryfast"; recordings, drawn again every time they play,
    // "ultrafast", so a download is quick to make.
    const char* preset = "veryfast";
};

class H264Encoder {
public:
    // Throws std::runtime_error when this libavcodec has no libx264, and std::invalid_argument for a size that
    // is odd or out of range, or a rate or interval below 1.
    explicit H264Encoder(const H264EncoderSettings& settings);
    ~H264Encoder();
    H264Encoder(const H264Encoder&) = delete;
    H264Encoder& operator=(const H264Encoder&) = delete;

    const H264EncoderSettings& settings() const { return _settings; }

    // The picture must have the encoder's size; it is converted to YUV 4:2:0 here. A forced keyframe is an
    // IDR picture with its parameter sets whatever the interval says (a recording played from any second).
    std::vector<EncodedAccessUnit> encode(const TestPictureFrame& picture, bool forceKeyframe = false);
    // Whatever the encoder still holds, at the end of a stream.
    std::vector<EncodedAccessUnit> flush();

private:
    struct Codec;
    std::vector<EncodedAccessUnit> drain();

    H264EncoderSettings _settings;
    std::unique_ptr<Codec> _codec;
    int64_t _nextFrame = 0;
};

}  // namespace LocalCloud
