/*
 * Opens a sound file with libavformat, picks its best audio stream and turns the first channel
 * into float samples. The `ok` flag carries the outcome of each stage to the next, so a failed
 * stage skips the later ones and still reaches the frees at the end.
 */
#include "platform/AVFoundation/AacTestDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace AacTest {

Decoded decode(const std::string& path) {
    Decoded result;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return result;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    const int stream = avformat_find_stream_info(format, nullptr) >= 0
                           ? av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0)
                           : -1;
    bool ok = stream >= 0;
    if (ok) {
        const AVCodec* decoder = avcodec_find_decoder(format->streams[stream]->codecpar->codec_id);
        codec = decoder ? avcodec_alloc_context3(decoder) : nullptr;
        ok = codec && avcodec_parameters_to_context(codec, format->streams[stream]->codecpar) >= 0 &&
             avcodec_open2(codec, decoder, nullptr) >= 0;
    }
    // Planar float has a plane per channel, so data[0] is the first channel alone. 16-bit samples
    // are interleaved and need a stride: in stereo, i = 3 reads index 6, and -16384 becomes -0.5.
    auto receive = [&] {
        while (avcodec_receive_frame(codec, frame) >= 0) {
            result.sampleRate = frame->sample_rate;
            result.channels = frame->ch_layout.nb_channels;
            for (int i = 0; i < frame->nb_samples; ++i) {
                if (frame->format == AV_SAMPLE_FMT_FLTP) result.samples.push_back(((float*)frame->data[0])[i]);
                else if (frame->format == AV_SAMPLE_FMT_S16)
                    result.samples.push_back(((int16_t*)frame->data[0])[i * result.channels] / 32768.0f);
            }
        }
    };
    while (ok && av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == stream) {
            if (avcodec_send_packet(codec, packet) < 0) ok = false;
            receive();
        }
        av_packet_unref(packet);
    }
    if (ok) {
        // A null packet starts draining: frames the decoder still holds come out in the receive()
        // below, without which the sound's end would be missing.
        avcodec_send_packet(codec, nullptr);
        receive();
        result.format = format->iformat->name;
    }
    result.ok = ok && !result.samples.empty();
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
    return result;
}

}  // namespace AacTest
