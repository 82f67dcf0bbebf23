/*
 * Feeds the samples piece by piece through the resampler into a float buffer, cuts that buffer
 * into the encoder's fixed-size frames, and writes each packet that comes back to the muxer. One
 * flag, `ok`, carries the outcome through the setup chain and both lambdas, so the first failure
 * stops the steps after it while the cleanup at the end still runs. At the end of input the stages
 * are flushed in the order the data passes them: resampler, buffer, encoder, then the file's
 * trailer.
 */
#include "BareAacRecording.h"

#include <algorithm>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

namespace BareAac {

bool recordFile(const std::string& path, const std::vector<int16_t>& samples, size_t piece, int rate,
                int64_t bitRate) {
    // The log level is global to libavutil, so this quiets FFmpeg for the whole process.
    av_log_set_level(AV_LOG_QUIET);
    const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_AAC);
    AVCodecContext* codec = avcodec_alloc_context3(encoder);
    codec->sample_fmt = AV_SAMPLE_FMT_FLTP;
    codec->sample_rate = rate;
    av_channel_layout_default(&codec->ch_layout, 1);
    codec->bit_rate = bitRate;
    bool ok = avcodec_open2(codec, encoder, nullptr) >= 0;
    AVFormatContext* muxer = nullptr;
    ok = ok && avformat_alloc_output_context2(&muxer, nullptr, "adts", path.c_str()) >= 0;
    AVStream* stream = ok ? avformat_new_stream(muxer, nullptr) : nullptr;
    ok = stream && avcodec_parameters_from_context(stream->codecpar, codec) >= 0;
    if (ok) stream->time_base = AVRational{1, rate};
    ok = ok && avio_open(&muxer->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(muxer, nullptr) >= 0;
    SwrContext* resampler = nullptr;
    AVChannelLayout mono;
    av_channel_layout_default(&mono, 1);
    ok = ok && swr_alloc_set_opts2(&resampler, &mono, AV_SAMPLE_FMT_FLTP, rate, &mono, AV_SAMPLE_FMT_S16, 8000, 0,
                                   nullptr) >= 0 && swr_init(resampler) >= 0;
    // One frame, its buffer kept from frame to frame.
    AVFrame* frame = av_frame_alloc();
    // frame_size is set by avcodec_open2, so it can only be read after the encoder is opened.
    frame->nb_samples = codec->frame_size;
    frame->format = AV_SAMPLE_FMT_FLTP;
    av_channel_layout_default(&frame->ch_layout, 1);
    frame->sample_rate = rate;
    ok = ok && av_frame_get_buffer(frame, 0) >= 0;
    AVPacket* packet = av_packet_alloc();
    std::vector<float> pending, converted;
    int64_t pts = 0;
    auto drain = [&] {
        // Ends both when the encoder wants more input and when it is fully flushed. av_write_frame
        // leaves the packet with its caller, hence the unref on each pass.
        while (avcodec_receive_packet(codec, packet) >= 0) {
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = 0;
            if (av_write_frame(muxer, packet) < 0) ok = false;
            av_packet_unref(packet);
        }
    };
    // Sends whole frames and keeps the rest for the next call; with `all`, the rest goes out too,
    // padded with silence. With a frame size of 1024 and 2500 samples pending, two frames go out
    // and 452 samples stay; a final call sends those 452 followed by 572 zeros.
    auto encode = [&](bool all) {
        const size_t size = size_t(codec->frame_size);
        size_t at = 0;
        while (ok && (pending.size() - at >= size || (all && at < pending.size()))) {
            // The encoder may still hold a reference to the buffer of the frame sent before; this
            // gives the frame a buffer of its own before it is overwritten.
            if (av_frame_make_writable(frame) < 0) return void(ok = false);
            const size_t take = std::min(size, pending.size() - at);
            float* out = reinterpret_cast<float*>(frame->data[0]);
            std::copy_n(pending.begin() + long(at), take, out);
            std::fill(out + take, out + size, 0.0f);
            frame->pts = pts;
            // Timestamps count samples at the output rate and advance by a full frame, padding
            // included.
            pts += int64_t(size);
            at += take;
            if (avcodec_send_frame(codec, frame) < 0) ok = false;
            drain();
        }
        pending.erase(pending.begin(), pending.begin() + long(at));
    };
    // The last piece may be short: 1000 samples in pieces of 320 give 320, 320, 320 and 40.
    // `piece` is the loop's step, so it must be above zero.
    for (size_t at = 0; ok && at < samples.size(); at += piece) {
        const int count = int(std::min(piece, samples.size() - at));
        const int room = swr_get_out_samples(resampler, count);
        converted.resize(size_t(room));
        uint8_t* out[1] = {reinterpret_cast<uint8_t*>(converted.data())};
        const uint8_t* in[1] = {reinterpret_cast<const uint8_t*>(samples.data() + at)};
        const int made = swr_convert(resampler, out, room, in, count);
        if (made < 0) ok = false;
        else pending.insert(pending.end(), converted.begin(), converted.begin() + made);
        encode(false);
    }
    if (ok) {
        // The resampler holds back some samples for its filter; converting with no input fetches
        // them, before the last partial frame is cut.
        const int room = swr_get_out_samples(resampler, 0);
        converted.resize(size_t(std::max(room, 0)));
        uint8_t* out[1] = {reinterpret_cast<uint8_t*>(converted.data())};
        const int made = room > 0 ? swr_convert(resampler, out, room, nullptr, 0) : 0;
        if (made > 0) pending.insert(pending.end(), converted.begin(), converted.begin() + made);
        encode(true);
        // A null frame tells the encoder that input has ended, so the drain also gets the packets
        // it was still delaying.
        avcodec_send_frame(codec, nullptr);
        drain();
        ok = ok && av_write_trailer(muxer) >= 0;
    }
    // Freeing the muxer's context does not close its output file, so that comes first, while the
    // context still exists.
    if (muxer && muxer->pb) avio_closep(&muxer->pb);
    avformat_free_context(muxer);
    swr_free(&resampler);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    return ok;
}

}  // namespace BareAac
