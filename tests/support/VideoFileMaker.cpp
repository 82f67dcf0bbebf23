/*
 * Turns a list of colours into an MP4 file: each colour fills an RGB buffer, which is converted to
 * YUV 4:2:0, encoded and muxed. writeSolidColorVideo keeps its FFmpeg objects in one Writer, so an
 * early return frees what was made so far. drain runs after each frame and once more after the
 * flush, moving finished packets from the codec to the file.
 */
#include "support/VideoFileMaker.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace NimbravaTest {

namespace {

// The null defaults let the destructor run after a failure at any step, as these free calls accept
// null. The output is closed before the format context that holds its pb is freed.
struct Writer {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;
    bool ioOpen = false;
    ~Writer() {
        sws_freeContext(scaler);
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&codec);
        if (format) {
            if (ioOpen) avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }
};

bool drain(Writer& w, AVStream* stream) {
    while (true) {
        int result = avcodec_receive_packet(w.codec, w.packet);
        // EAGAIN means the encoder wants another frame, EOF that the flush is complete; both end
        // the drain successfully.
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return true;
        if (result < 0) return false;
        if (w.packet->duration == 0) w.packet->duration = 1;  // one frame, so the last one counts too
        // The muxer may replace the stream's time base when it writes the header: with 1/10240,
        // pts 3 at 10 frames a second becomes 3072.
        av_packet_rescale_ts(w.packet, w.codec->time_base, stream->time_base);
        w.packet->stream_index = stream->index;
        if (av_interleaved_write_frame(w.format, w.packet) < 0) return false;
    }
}

}  // namespace

bool writeSolidColorVideo(const std::string& path, const std::vector<VideoColor>& frames, int width, int height,
                          int framesPerSecond) {
    Writer w;
    if (avformat_alloc_output_context2(&w.format, nullptr, "mp4", path.c_str()) < 0) return false;
    const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    if (!encoder) return false;
    AVStream* stream = avformat_new_stream(w.format, nullptr);
    w.codec = avcodec_alloc_context3(encoder);
    if (!stream || !w.codec) return false;
    w.codec->width = width;
    w.codec->height = height;
    w.codec->pix_fmt = AV_PIX_FMT_YUV420P;
    w.codec->time_base = AVRational{1, framesPerSecond};
    w.codec->framerate = AVRational{framesPerSecond, 1};
    w.codec->gop_size = 1;
    w.codec->bit_rate = 400000;
    // Set before the codec opens, so that its headers land in the extradata copied to the stream
    // below.
    if (w.format->oformat->flags & AVFMT_GLOBALHEADER) w.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(w.codec, encoder, nullptr) < 0) return false;
    if (avcodec_parameters_from_context(stream->codecpar, w.codec) < 0) return false;
    stream->time_base = w.codec->time_base;
    if (avio_open(&w.format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return false;
    w.ioOpen = true;
    if (avformat_write_header(w.format, nullptr) < 0) return false;

    w.frame = av_frame_alloc();
    w.packet = av_packet_alloc();
    w.frame->format = AV_PIX_FMT_YUV420P;
    w.frame->width = width;
    w.frame->height = height;
    if (av_frame_get_buffer(w.frame, 0) < 0) return false;
    w.scaler = sws_getContext(width, height, AV_PIX_FMT_RGB24, width, height, AV_PIX_FMT_YUV420P, SWS_BILINEAR,
                              nullptr, nullptr, nullptr);
    if (!w.scaler) return false;
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    for (size_t i = 0; i < frames.size(); ++i) {
        for (size_t p = 0; p < rgb.size(); p += 3) {
            rgb[p] = frames[i].red;
            rgb[p + 1] = frames[i].green;
            rgb[p + 2] = frames[i].blue;
        }
        // The encoder may still hold the previous picture's buffer, so the frame needs one of its
        // own before it is overwritten.
        if (av_frame_make_writable(w.frame) < 0) return false;
        const uint8_t* source[1] = {rgb.data()};
        int sourceStride[1] = {width * 3};
        sws_scale(w.scaler, source, sourceStride, 0, height, w.frame->data, w.frame->linesize);
        w.frame->pts = static_cast<int64_t>(i);
        if (avcodec_send_frame(w.codec, w.frame) < 0 || !drain(w, stream)) return false;
    }
    // The null frame starts the flush, which releases packets the encoder still holds; they must
    // precede the trailer.
    if (avcodec_send_frame(w.codec, nullptr) < 0 || !drain(w, stream)) return false;
    return av_write_trailer(w.format) >= 0;
}

}  // namespace NimbravaTest
