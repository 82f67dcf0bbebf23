/*
 * Turns drawn pictures into H.264 access units with libavcodec and wraps such units as video
 * frames of the device stream. The constructor checks the settings, opens the encoder and
 * allocates one input picture and one packet that later calls reuse. encode converts a picture
 * into that input, numbers it and sends it, and drain then collects what the encoder has ready.
 * The picture number travels through the encoder as the pts and comes back as frameNumber, from
 * which videoStreamFrame computes the timestamp. flush belongs at the end, since the encoder takes
 * no more pictures after it.
 */
#include "H264Encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <bit>
#include <stdexcept>
#include <string>

namespace LocalCloud {

namespace {

std::string averror(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof(text));
    return text;
}

// Cairo's native-order ARGB32 as libswscale names it.
constexpr AVPixelFormat kPictureFormat = std::endian::native == std::endian::little ? AV_PIX_FMT_BGRA : AV_PIX_FMT_ARGB;

}  // namespace

using DeviceStream::kStreamFlagKeyframe;
using DeviceStream::StreamFrame;
using DeviceStream::StreamFrameKind;
using DeviceStream::StreamKind;

StreamSize streamSizeOf(StreamKind stream)
{
    return stream == StreamKind::Main ? StreamSize {1280, 720} : StreamSize {640, 360};
}

StreamFrame videoStreamFrame(const EncodedAccessUnit& unit, uint8_t channel, StreamKind stream, int framesPerSecond)
{
    // Keeps the timestamp below from dividing by zero and from casting a negative number to a huge
    // unsigned one.
    if (framesPerSecond < 1 || unit.frameNumber < 0)
        throw std::invalid_argument("a video frame needs a frame rate of at least 1 and a frame number from 0");
    StreamFrame frame;
    frame.kind = StreamFrameKind::Video;
    frame.channel = channel;
    frame.stream = stream;
    frame.flags = unit.keyframe ? kStreamFlagKeyframe : 0;
    // Microseconds, multiplied before dividing so that rounding does not add up over frames: frame
    // 1 at 25 a second gives 40000, frame 10 at 30 a second gives 333333.
    frame.timestamp = static_cast<uint64_t>(unit.frameNumber) * 1000000u / static_cast<uint64_t>(framesPerSecond);
    frame.payload = unit.bytes;
    return frame;
}

struct H264Encoder::Codec {
    AVCodecContext* context = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;

    // Also cleans up when the H264Encoder constructor throws halfway: _codec is a complete member
    // by then, and each of these calls accepts a pointer that is still null.
    ~Codec()
    {
        sws_freeContext(scaler);
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&context);
    }
};

H264Encoder::H264Encoder(const H264EncoderSettings& settings) : _settings(settings), _codec(std::make_unique<Codec>())
{
    // The sides must be even because 4:2:0 keeps one chroma sample for each 2x2 block of pixels.
    if (settings.width < 16 || settings.height < 16 || settings.width > kTestPictureMaxSide ||
        settings.height > kTestPictureMaxSide || settings.width % 2 || settings.height % 2)
        throw std::invalid_argument("H.264 stream size " + std::to_string(settings.width) + "x" +
                                    std::to_string(settings.height) + " must be even and within 16 to " +
                                    std::to_string(kTestPictureMaxSide));
    if (settings.framesPerSecond < 1 || settings.keyframeInterval < 1 || settings.bitRate < 0)
        throw std::invalid_argument("H.264 frame rate and keyframe interval must be at least 1");

    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    if (!codec)
        throw std::runtime_error("this libavcodec has no libx264 encoder; install a build with libx264 for the "
                                 "simulated devices' video");
    AVCodecContext* context = _codec->context = avcodec_alloc_context3(codec);
    _codec->frame = av_frame_alloc();
    _codec->packet = av_packet_alloc();
    if (!context || !_codec->frame || !_codec->packet)
        throw std::runtime_error("out of memory for the H.264 encoder");
    context->width = settings.width;
    context->height = settings.height;
    context->pix_fmt = AV_PIX_FMT_YUV420P;
    // One tick is one frame, so a plain picture counter serves as the pts.
    context->time_base = AVRational {1, settings.framesPerSecond};
    context->framerate = AVRational {settings.framesPerSecond, 1};
    context->gop_size = settings.keyframeInterval;
    context->max_b_frames = 0;
    // One thread each: a device runs many channels side by side, and one thread keeps the output repeatable.
    context->thread_count = 1;
    if (settings.bitRate > 0)
        context->bit_rate = settings.bitRate;
    // A null preset falls back to "veryfast". These private options have to be set before
    // avcodec_open2, which reads them.
    av_opt_set(context->priv_data, "preset", settings.preset ? settings.preset : "veryfast", 0);
    av_opt_set(context->priv_data, "tune", "zerolatency", 0);
    // Every keyframe an IDR picture, so a viewer can join at any keyframe.
    av_opt_set(context->priv_data, "forced-idr", "1", 0);
    // With scene cut detection off, a sudden change of picture brings no keyframe of its own: at
    // an interval of 50 and with none forced, keyframes fall on pictures 0, 50, 100.
    av_opt_set(context->priv_data, "x264-params", ("keyint_min=" + std::to_string(settings.keyframeInterval) +
                                                    ":scenecut=0").c_str(), 0);
    if (int result = avcodec_open2(context, codec, nullptr); result < 0)
        throw std::runtime_error("cannot open the libx264 encoder: " + averror(result));

    AVFrame* frame = _codec->frame;
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = settings.width;
    frame->height = settings.height;
    if (int result = av_frame_get_buffer(frame, 0); result < 0)
        throw std::runtime_error("cannot allocate an H.264 input picture: " + averror(result));
    // Source and target have the same size, so only the pixel format changes.
    _codec->scaler = sws_getContext(settings.width, settings.height, kPictureFormat, settings.width, settings.height,
                                    AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!_codec->scaler)
        throw std::runtime_error("cannot convert test pictures to YUV 4:2:0");
}

H264Encoder::~H264Encoder() = default;

std::vector<EncodedAccessUnit> H264Encoder::encode(const TestPictureFrame& picture, bool forceKeyframe)
{
    // sws_scale reads stride times height bytes without knowing the buffer's size, so it is
    // checked first. At 4 bytes a pixel, 640x360 needs a stride of at least 2560 and, at that
    // stride, 921600 bytes.
    if (picture.width != _settings.width || picture.height != _settings.height ||
        picture.stride < picture.width * 4 ||
        picture.pixels.size() < static_cast<size_t>(picture.stride) * static_cast<size_t>(picture.height))
        throw std::invalid_argument("picture of " + std::to_string(picture.width) + "x" +
                                    std::to_string(picture.height) + " does not fit an encoder of " +
                                    std::to_string(_settings.width) + "x" + std::to_string(_settings.height));
    AVFrame* frame = _codec->frame;
    // The encoder may still hold a reference to the buffer of the previous picture; this gives the
    // frame a new one in that case, so that picture is not overwritten.
    if (int result = av_frame_make_writable(frame); result < 0)
        throw std::runtime_error("cannot write the H.264 input picture: " + averror(result));
    const uint8_t* source[] = {picture.pixels.data()};
    const int sourceStride[] = {picture.stride};
    sws_scale(_codec->scaler, source, sourceStride, 0, picture.height, frame->data, frame->linesize);
    frame->pts = _nextFrame++;
    // The frame is reused, so the type is set each time; NONE leaves the choice to the encoder and
    // clears an earlier forced keyframe.
    frame->pict_type = forceKeyframe ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
    if (int result = avcodec_send_frame(_codec->context, frame); result < 0)
        throw std::runtime_error("the H.264 encoder refused a picture: " + averror(result));
    return drain();
}

std::vector<EncodedAccessUnit> H264Encoder::flush()
{
    // A null frame starts draining. A second flush gets AVERROR_EOF here, which is accepted and
    // yields an empty list, while a later encode throws.
    int result = avcodec_send_frame(_codec->context, nullptr);
    if (result < 0 && result != AVERROR_EOF)
        throw std::runtime_error("the H.264 encoder cannot flush: " + averror(result));
    return drain();
}

std::vector<EncodedAccessUnit> H264Encoder::drain()
{
    std::vector<EncodedAccessUnit> units;
    AVPacket* packet = _codec->packet;
    while (true) {
        // EAGAIN means the encoder wants another picture first and EOF that it is fully drained;
        // both are normal ends of the loop.
        int result = avcodec_receive_packet(_codec->context, packet);
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
            break;
        if (result < 0)
            throw std::runtime_error("the H.264 encoder failed: " + averror(result));
        EncodedAccessUnit unit;
        // Copied out, because av_packet_unref below releases the packet's data.
        unit.bytes.assign(packet->data, packet->data + packet->size);
        unit.keyframe = (packet->flags & AV_PKT_FLAG_KEY) != 0;
        unit.frameNumber = packet->pts;
        units.push_back(std::move(unit));
        av_packet_unref(packet);
    }
    return units;
}

}  // namespace LocalCloud
