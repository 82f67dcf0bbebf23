/*
 * Turns a requested time into one RGB image by seeking, decoding forward and scaling.
 * copyCGImageAtTime opens its own MediaFile and decoder for each call, converts the time to the
 * stream's ticks and seeks to a point at or before it. decodeFrameAt then decodes until a frame
 * lies past the target and hands back the one before, which imageOfFrame converts. The small
 * structs at the top free the FFmpeg objects on every return path.
 */
#include "AVFoundation/AVAssetImageGenerator.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "AVFoundation/AVMediaFile.h"
#include "CoreGraphics/CGColorSpace.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace {

// Owns the decoder context; freeing is harmless when the context was never allocated.
struct CodecContext {
    AVCodecContext* context = nullptr;
    ~CodecContext() { avcodec_free_context(&context); }
};

struct Frame {
    AVFrame* frame = av_frame_alloc();
    ~Frame() { av_frame_free(&frame); }
};

struct Packet {
    AVPacket* packet = av_packet_alloc();
    ~Packet() { av_packet_free(&packet); }
};

NSError failure(long code) { return NSError::errorWithDomain(AVFoundationErrorDomain, code); }

// The decoded frame shown at the target (in the stream's time base): the last one not after it, else the
// first one. False when no frame decodes.
bool decodeFrameAt(AVMediaFileInternal::MediaFile& file, AVCodecContext* codec, int64_t target, AVFrame* kept,
                   int64_t* keptTime) {
    Packet packet;
    Frame frame;
    bool have = false;
    bool done = false;
    // Empties the decoder after each packet, since one packet may yield no frame or several. With
    // a target of 100 and frames at 80, 95 and 120, it keeps 80, replaces it with 95 and stops at
    // 120.
    auto take = [&]() {
        while (!done && avcodec_receive_frame(codec, frame.frame) == 0) {
            int64_t time = frame.frame->best_effort_timestamp;
            if (time == AV_NOPTS_VALUE) time = frame.frame->pts;
            // The first frame is kept whatever its time, so a target before the start still gets
            // an image. A frame without a time cannot be compared and is kept as well.
            if (!have || time == AV_NOPTS_VALUE || time <= target) {
                // av_frame_move_ref overwrites its destination without releasing it, so the frame
                // kept earlier must be dropped first.
                av_frame_unref(kept);
                av_frame_move_ref(kept, frame.frame);
                *keptTime = time;
                have = true;
            } else {
                done = true;  // past the target with a frame before it kept
            }
            av_frame_unref(frame.frame);
        }
    };
    while (!done && av_read_frame(file.format(), packet.packet) >= 0) {
        // Packets of other streams are skipped, and one that the decoder refuses does not end the
        // search.
        if (packet.packet->stream_index == file.videoStream() && avcodec_send_packet(codec, packet.packet) >= 0) take();
        av_packet_unref(packet.packet);
    }
    // The file ended with no frame past the target. A null packet tells the decoder to give up the
    // frames it still holds back for reordering; without it the last frames of a video could not
    // be reached.
    if (!done) {
        avcodec_send_packet(codec, nullptr);
        take();
    }
    return have;
}

CGImageRef imageOfFrame(const AVFrame* frame, CGSize maximumSize) {
    int width = frame->width, height = frame->height;
    if (width <= 0 || height <= 0) return nullptr;
    if (maximumSize.width > 0 && maximumSize.height > 0) {
        // The cap of 1.0 means an image is never enlarged. A 1920x1080 frame within 640x640 takes
        // the smaller ratio, 1/3, and becomes 640x360; the lower bound of 1 below keeps a very
        // thin image from losing a side.
        double fit = std::min({maximumSize.width / width, maximumSize.height / height, 1.0});
        width = std::max(1, static_cast<int>(std::lround(width * fit)));
        height = std::max(1, static_cast<int>(std::lround(height * fit)));
    }
    SwsContext* scaler = sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), width,
                                        height, AV_PIX_FMT_RGB24, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!scaler) return nullptr;
    size_t bytesPerRow = static_cast<size_t>(width) * 3;
    std::vector<uint8_t> pixels(bytesPerRow * height);
    uint8_t* planes[4] = {pixels.data(), nullptr, nullptr, nullptr};
    int strides[4] = {static_cast<int>(bytesPerRow), 0, 0, 0};
    int rows = sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
    sws_freeContext(scaler);
    if (rows != height) return nullptr;
    return CGImageCreate(width, height, 8, 24, bytesPerRow, CGColorSpaceCreateDeviceRGB(), kCGImageAlphaNone,
                         CGDataProviderCreateWithData(pixels.data(), pixels.size()), nullptr, true,
                         kCGRenderingIntentDefault);
}

}  // namespace

AVAssetImageGenerator::Ptr AVAssetImageGenerator::assetImageGeneratorWithAsset(const AVAsset::Ptr& asset) {
    auto generator = NSAlloc<AVAssetImageGenerator>();
    generator->initWithAsset(asset);
    return generator;
}

void AVAssetImageGenerator::initWithAsset(const AVAsset::Ptr& asset) { _asset = asset; }

CGImageRef AVAssetImageGenerator::copyCGImageAtTime(CMTime requestedTime, CMTime* actualTime, NSError* error) const {
    // Set first, so that every failure, and a frame without a time of its own, leaves the caller
    // an invalid time.
    if (actualTime) *actualTime = kCMTimeInvalid;
    if (!_asset || CMTIME_IS_INVALID(requestedTime)) {
        NSErrorSet(error, failure(AVErrorUnknown));
        return nullptr;
    }
    AVMediaFileInternal::MediaFile file(_asset->path());
    if (!file.isOpen()) {
        NSErrorSet(error, failure(AVErrorFileFormatNotRecognized));
        return nullptr;
    }
    AVStream* stream = file.stream();
    const AVCodec* decoder = stream ? avcodec_find_decoder(stream->codecpar->codec_id) : nullptr;
    CodecContext codec;
    if (decoder) codec.context = avcodec_alloc_context3(decoder);
    // Without a video stream or a decoder for it the context is null, and this first test keeps
    // the stream from being dereferenced.
    if (!codec.context || avcodec_parameters_to_context(codec.context, stream->codecpar) < 0 ||
        avcodec_open2(codec.context, decoder, nullptr) < 0) {
        NSErrorSet(error, failure(AVErrorDecodeFailed));
        return nullptr;
    }
    double seconds = std::max(0.0, CMTimeGetSeconds(requestedTime));
    // 1.5 seconds in a 1/12800 time base is tick 19200. Frame times count from the stream's start
    // time, so that is added before comparing.
    int64_t target = static_cast<int64_t>(std::floor(seconds * stream->time_base.den / stream->time_base.num));
    if (stream->start_time != AV_NOPTS_VALUE) target += stream->start_time;
    // Frames between key frames depend on earlier ones, so the seek must land at or before the
    // target; if it fails, decoding is tried from time 0.
    if (av_seek_frame(file.format(), file.videoStream(), target, AVSEEK_FLAG_BACKWARD) < 0)
        av_seek_frame(file.format(), file.videoStream(), 0, AVSEEK_FLAG_BACKWARD);
    avcodec_flush_buffers(codec.context);

    Frame kept;
    int64_t keptTime = AV_NOPTS_VALUE;
    if (!decodeFrameAt(file, codec.context, target, kept.frame, &keptTime)) {
        NSErrorSet(error, failure(AVErrorDecodeFailed));
        return nullptr;
    }
    CGImageRef image = imageOfFrame(kept.frame, _maximumSize);
    if (!image) {
        NSErrorSet(error, failure(AVErrorDecodeFailed));
        return nullptr;
    }
    // The start time added to the target is taken off again, so requested and actual times count
    // from the same zero.
    if (actualTime && keptTime != AV_NOPTS_VALUE && stream->time_base.num == 1) {
        int64_t start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
        *actualTime = CMTimeMake(keptTime - start, stream->time_base.den);
    }
    return image;
}
