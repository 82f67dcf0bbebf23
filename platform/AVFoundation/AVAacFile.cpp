/*
 * Checks ADTS AAC files before they are played, and writes mono ones from 16-bit samples. Reading
 * first walks the frame headers byte by byte, then decodes the whole file to gather rate, channels
 * and duration. Writing is a pipeline: write resamples to float and queues the result,
 * encodePending cuts the queue into encoder frames, and drain puts a header before each packet
 * that comes out. The order is open, any number of write calls, then finish, which alone pushes
 * out what the resampler, queue and encoder still hold.
 */
#include "AVFoundation/AVAacFile.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "AVFoundation/AVMediaFile.h"
#include "Foundation/NSData.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace AVAacFileInternal {

namespace {

// The position in this table is the rate index stored in a frame header, so the order must stay:
// 44100 is index 4.
constexpr std::array<int, 13> kAdtsRates = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                            22050, 16000, 12000, 11025, 8000,  7350};

int frequencyIndex(int rate) {
    auto found = std::find(kAdtsRates.begin(), kAdtsRates.end(), rate);
    return found == kAdtsRates.end() ? -1 : int(found - kAdtsRates.begin());
}

}  // namespace

bool isAdtsRate(int rate) { return frequencyIndex(rate) >= 0; }

// The mask keeps the last four sync bits and the two layer bits, which must be zero, and ignores
// the MPEG version and CRC bits. So F0, F1, F8 and F9 pass as second byte, while an MP3's FB gives
// F2 and is refused.
bool looksLikeAdts(const uint8_t* bytes, size_t size) {
    return size >= 2 && bytes[0] == 0xFF && (bytes[1] & 0xF6) == 0xF0;
}

namespace {

// The frames' headers: the whole file in frames of one rate and one channel layout.
bool walkFrames(const NSData& data, std::string* reason) {
    const uint8_t* bytes = data.bytes();
    const size_t size = data.length();
    int rateIndex = -1, channels = -1;
    for (size_t at = 0; at < size;) {
        const uint8_t* frame = bytes + at;
        // Seven bytes is the shortest header, and the fields below read up to the sixth byte.
        if (size - at < 7) {
            *reason = "the last frame is cut short";
            return false;
        }
        if (!looksLikeAdts(frame, size - at)) {
            *reason = "a frame without its header";
            return false;
        }
        const int index = (frame[2] >> 2) & 0x0F;
        const int layout = ((frame[2] & 1) << 2) | (frame[3] >> 6);
        // The length is 13 bits spread over three bytes and counts the header too. With low bits 0
        // in the fourth byte, then 0x2E and 0x7F, it is 0 + 368 + 3 = 371.
        const size_t length = size_t(frame[3] & 3) << 11 | size_t(frame[4]) << 3 | frame[5] >> 5;
        const size_t header = (frame[1] & 1) ? 7 : 9;  // with a CRC the header is two bytes longer
        // Refusing a length below the header also guarantees that the walk moves forward; a length
        // of 0 would loop for ever.
        if (index >= int(kAdtsRates.size()) || layout == 0 || length < header) {
            *reason = "a frame with a bad header";
            return false;
        }
        if (rateIndex >= 0 && (index != rateIndex || layout != channels)) {
            *reason = "frames of different formats";
            return false;
        }
        rateIndex = index;
        channels = layout;
        // Keeps the position within the size, so the unsigned subtraction above cannot wrap.
        if (length > size - at) {
            *reason = "the last frame is cut short";
            return false;
        }
        at += length;
    }
    if (rateIndex < 0) *reason = "no sound data";
    return rateIndex >= 0;
}

}  // namespace

// An empty result comes with a reason, and invalid tells two cases apart: false when the file
// cannot be loaded or does not start as ADTS, true when it starts so but fails later. It stays
// true on success as well, so it means something only with an empty result.
std::optional<AacFacts> readAacFile(const std::string& path, bool* invalid, std::string* reason) {
    *invalid = false;
    auto data = NSData::dataWithContentsOfFile(path);
    if (!data || !looksLikeAdts(data->bytes(), data->length())) {
        *reason = "not an ADTS AAC file";
        return std::nullopt;
    }
    *invalid = true;
    if (!walkFrames(*data, reason)) return std::nullopt;
    AVMediaFileInternal::MediaFile file(path);
    const int stream = file.isOpen() ? av_find_best_stream(file.format(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0) : -1;
    if (stream < 0 || file.format()->streams[stream]->codecpar->codec_id != AV_CODEC_ID_AAC) {
        *reason = "no AAC sound";
        return std::nullopt;
    }
    AVStream* audio = file.format()->streams[stream];
    const AVCodec* decoder = avcodec_find_decoder(AV_CODEC_ID_AAC);
    AVCodecContext* codec = decoder ? avcodec_alloc_context3(decoder) : nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    // Each step runs only if those before it succeeded; the clean-up below accepts null pointers,
    // so every outcome shares it.
    bool ok = codec && packet && frame && avcodec_parameters_to_context(codec, audio->codecpar) >= 0 &&
              avcodec_open2(codec, decoder, nullptr) >= 0;
    int64_t ticks = 0, samples = 0;
    // Decode it all now: a file that reads well here never fails while it plays.
    auto receive = [&] {
        for (;;) {
            const int got = avcodec_receive_frame(codec, frame);
            // Both codes are normal ends: the decoder wants another packet, or it is fully
            // drained.
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
            if (got < 0) return false;
            samples += frame->nb_samples;
        }
    };
    while (ok) {
        const int read = av_read_frame(file.format(), packet);
        if (read == AVERROR_EOF) break;
        if (read < 0) ok = false;
        else if (packet->stream_index == stream) {
            ticks += packet->duration;
            ok = avcodec_send_packet(codec, packet) >= 0 && receive();
        }
        av_packet_unref(packet);
    }
    // A null packet tells the decoder that no more input follows, so it hands out the frames it
    // still holds.
    if (ok) ok = avcodec_send_packet(codec, nullptr) >= 0 && receive();
    AacFacts facts;
    if (ok) {
        facts.sampleRate = audio->codecpar->sample_rate;
        facts.channels = unsigned(audio->codecpar->ch_layout.nb_channels);
        // Packet durations are preferred; without them the decoded samples give the length, for
        // example 88200 samples at 44100 make 2 seconds.
        facts.duration = ticks > 0 ? double(ticks) * av_q2d(audio->time_base)
                                   : facts.sampleRate > 0 ? double(samples) / facts.sampleRate : 0;
        ok = facts.sampleRate > 0 && facts.channels > 0 && samples > 0;
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    if (!ok) {
        *reason = "the sound cannot be decoded";
        return std::nullopt;
    }
    return facts;
}

AacFileWriter::~AacFileWriter() {
    release();
}

// Can be called at any stage and repeatedly, since each pointer is null after it is freed. It
// closes the file without flushing the pipeline.
void AacFileWriter::release() {
    if (_file) std::fclose(_file);
    _file = nullptr;
    avcodec_free_context(&_codec);
    swr_free(&_resampler);
    av_frame_free(&_frame);
    av_packet_free(&_packet);
}

bool AacFileWriter::open(const std::string& path, int inputRate, int outputRate, int64_t bitRate, std::string* reason) {
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });  // the encoder's statistics are no news
    // Reopening drops whatever an unfinished earlier file still held in the pipeline.
    release();
    _failed = false;
    _pts = 0;
    _pending.clear();
    _frequencyIndex = frequencyIndex(outputRate);
    if (_frequencyIndex < 0) {
        *reason = "no AAC rate";
        return false;
    }
    const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!encoder) {
        *reason = "no AAC encoder";
        return false;
    }
    _codec = avcodec_alloc_context3(encoder);
    _codec->sample_fmt = AV_SAMPLE_FMT_FLTP;
    _codec->sample_rate = outputRate;
    // Mono is fixed here, in the resampler, in the frame and in the header drain writes; these
    // must change together.
    av_channel_layout_default(&_codec->ch_layout, 1);
    _codec->bit_rate = bitRate;
    if (avcodec_open2(_codec, encoder, nullptr) < 0) {
        release();
        *reason = "the encoder refused the format";
        return false;
    }
    AVChannelLayout mono;
    av_channel_layout_default(&mono, 1);
    if (swr_alloc_set_opts2(&_resampler, &mono, AV_SAMPLE_FMT_FLTP, outputRate, &mono, AV_SAMPLE_FMT_S16, inputRate,
                            0, nullptr) < 0 ||
        swr_init(_resampler) < 0) {
        release();
        *reason = "no resampler";
        return false;
    }
    _frame = av_frame_alloc();
    _frame->format = AV_SAMPLE_FMT_FLTP;
    _frame->sample_rate = outputRate;
    av_channel_layout_default(&_frame->ch_layout, 1);
    // The encoder sets its frame size when opened, so the frame can be sized only after that.
    _frame->nb_samples = _codec->frame_size;
    _packet = av_packet_alloc();
    if (av_frame_get_buffer(_frame, 0) < 0) {
        release();
        *reason = "no memory";
        return false;
    }
    // Opened last, so a refused format does not truncate a file already at the path.
    _file = std::fopen(path.c_str(), "wb");
    if (!_file) {
        *reason = std::strerror(errno);
        release();
        return false;
    }
    return true;
}

// A failure is sticky: later calls return false until open resets the flag.
bool AacFileWriter::write(const int16_t* samples, size_t count) {
    if (!_file || _failed) return false;
    if (count == 0) return true;
    // An upper bound that includes samples held from earlier calls; only the number really made is
    // queued.
    const int room = swr_get_out_samples(_resampler, int(count));
    _converted.resize(size_t(std::max(room, 0)));
    uint8_t* out[1] = {reinterpret_cast<uint8_t*>(_converted.data())};
    const uint8_t* in[1] = {reinterpret_cast<const uint8_t*>(samples)};
    const int made = swr_convert(_resampler, out, room, in, int(count));
    if (made < 0) return !(_failed = true);
    _pending.insert(_pending.end(), _converted.begin(), _converted.begin() + made);
    return encodePending(false);
}

// With a frame size of 1024 and 2500 samples queued, two frames go out and 452 samples wait for
// the next call. When all is set, those 452 go out too, followed by 572 zeros.
bool AacFileWriter::encodePending(bool all) {
    const size_t frameSize = size_t(_codec->frame_size);
    size_t at = 0;
    while (!_failed && (_pending.size() - at >= frameSize || (all && at < _pending.size()))) {
        const size_t take = std::min(frameSize, _pending.size() - at);
        // The encoder may still hold a reference to the buffer of the previous frame, which must
        // not be overwritten.
        if (av_frame_make_writable(_frame) < 0) return !(_failed = true);
        float* channel = reinterpret_cast<float*>(_frame->data[0]);
        std::memcpy(channel, _pending.data() + at, take * sizeof(float));
        // The encoder takes whole frames but the last: pad that one with silence rather than lose it.
        std::fill(channel + take, channel + frameSize, 0.0f);
        _frame->nb_samples = int(frameSize);
        // Time stamps count samples, so each frame starts where the last ended.
        _frame->pts = _pts;
        _pts += int64_t(frameSize);
        at += take;
        if (avcodec_send_frame(_codec, _frame) < 0 || !drain()) _failed = true;
    }
    _pending.erase(_pending.begin(), _pending.begin() + long(at));
    return !_failed;
}

// One frame sent may yield no packet or several, so this reads until the encoder asks for more
// input or has ended.
bool AacFileWriter::drain() {
    for (;;) {
        const int got = avcodec_receive_packet(_codec, _packet);
        if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
        if (got < 0) return false;
        // The length field includes the 7 header bytes, as walkFrames expects when it steps from
        // frame to frame.
        const int length = _packet->size + 7;
        const uint8_t header[7] = {
            0xFF, 0xF1,  // sync, MPEG-4, layer 0, no CRC
            uint8_t((1 << 6) | (_frequencyIndex << 2)),  // AAC-LC, rate, channel configuration high bit 0
            uint8_t((1 << 6) | (length >> 11)),          // one channel, frame length's top bits
            uint8_t((length >> 3) & 0xFF),
            uint8_t(((length & 7) << 5) | 0x1F),  // buffer fullness 0x7FF: variable bit rate
            0xFC,
        };
        const bool written = std::fwrite(header, 1, 7, _file) == 7 &&
                             std::fwrite(_packet->data, 1, size_t(_packet->size), _file) == size_t(_packet->size);
        av_packet_unref(_packet);
        if (!written) return false;
    }
}

// The order matters: the resampler's tail joins the queue, the queue is encoded with padding, and
// only then does a null frame end the encoder.
bool AacFileWriter::finish() {
    if (!_file) return false;
    if (!_failed) {
        // What the resampler holds back for its filter.
        const int room = std::max(swr_get_out_samples(_resampler, 0), 0);
        _converted.resize(size_t(room));
        uint8_t* out[1] = {reinterpret_cast<uint8_t*>(_converted.data())};
        const int made = room > 0 ? swr_convert(_resampler, out, room, nullptr, 0) : 0;
        if (made < 0) _failed = true;
        else _pending.insert(_pending.end(), _converted.begin(), _converted.begin() + made);
    }
    if (!_failed) encodePending(true);
    if (!_failed && (avcodec_send_frame(_codec, nullptr) < 0 || !drain())) _failed = true;
    // Closing writes out buffered bytes, so its failure counts as a failed file. The pointer is
    // cleared next so that release does not close it again.
    const bool closed = std::fclose(_file) == 0;
    _file = nullptr;
    const bool ok = closed && !_failed;
    release();
    return ok;
}

}  // namespace AVAacFileInternal
