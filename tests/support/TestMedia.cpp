/*
 * Draws numbered frames, encodes them into MP4 or PNG files, and reads the numbers back from a
 * rendered picture. Drawing and reading share one geometry in the unit square (digitBox,
 * segmentBox, cellBox), so a change to a box moves both the mark and the point sampled for it. The
 * MP4 writers set up an encoder in an Output, draw each frame into its planes, send it and take
 * the packets out, to the muxer through drain or to a QZSRecorder. The cut and the undecodable
 * file start as a complete one that is then truncated or overwritten in place.
 */
#include "support/TestMedia.h"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "QZSPlayerSDK/QZSRecorder.h"
#include "QZSPlayerSDK/QZSSnapshotWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

namespace NimbravaTest {

namespace {

// The cells carry the low 16 bits of the frame number, so numbers from 65536 on wrap round to 0.
constexpr int kFrameBits = 16;
constexpr double kSoundHertz = 440;
constexpr int kSoundRate = 8000;

// Segments a to g of a seven-segment digit, and which of them each digit lights.
constexpr std::array<uint8_t, 10> kDigitSegments = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

// Position and size as fractions of the picture, origin at the top left, so one box serves every
// plane size and any drawn rectangle.
struct Box {
    double x, y, width, height;
};

// Where things sit in a frame of the unit square: two digits side by side in the upper part, the frame
// number's cells in a strip along the bottom.
Box digitBox(int index) { return {0.18 + index * 0.34, 0.08, 0.3, 0.6}; }
Box cellBox(int bit) { return {static_cast<double>(bit) / kFrameBits, 0.82, 1.0 / kFrameBits, 0.18}; }
Box segmentBox(const Box& digit, int segment) {
    double t = digit.width * 0.2, w = digit.width, h = digit.height;
    double half = (h - 3 * t) / 2;
    switch (segment) {
        case 0: return {digit.x + t, digit.y, w - 2 * t, t};
        case 1: return {digit.x + w - t, digit.y + t, t, half};
        case 2: return {digit.x + w - t, digit.y + 2 * t + half, t, half};
        case 3: return {digit.x + t, digit.y + h - t, w - 2 * t, t};
        case 4: return {digit.x, digit.y + 2 * t + half, t, half};
        case 5: return {digit.x, digit.y + t, t, half};
        default: return {digit.x + t, digit.y + t + half, w - 2 * t, t};
    }
}

// The colour of a second's background: dark, so the white marks stand out.
void backgroundOf(int second, uint8_t rgb[3]) {
    // The ranges are 20 to 109 for red and green and 40 to 109 for blue, which keeps the grey
    // level well below the 160 that Reader::lit takes as white. Second 1 gives (57, 79, 63).
    rgb[0] = static_cast<uint8_t>(20 + (second * 37) % 90);
    rgb[1] = static_cast<uint8_t>(20 + (second * 59) % 90);
    rgb[2] = static_cast<uint8_t>(40 + (second * 23) % 70);
}

// Calls mark(box, level) for each white (255) or black (0) mark of the frame: the second's digits, the cells.
template <class Mark> void marksOf(int frameNumber, int framesPerSecond, Mark mark) {
    // Whole seconds by integer division, and only their last two digits are shown, so second 100
    // reads as 00. Frame 125 at 10 frames a second is second 12: digits 1 and 2.
    int second = frameNumber / std::max(1, framesPerSecond);
    int digits[2] = {(second / 10) % 10, second % 10};
    for (int d = 0; d < 2; ++d)
        for (int s = 0; s < 7; ++s)
            if (kDigitSegments[digits[d]] & (1 << s)) mark(segmentBox(digitBox(d), s), 255);
    // The highest bit goes in the leftmost cell, the order readFrame shifts them back in. Zero
    // bits are marked too, in black, so each cell has a definite level.
    for (int bit = 0; bit < kFrameBits; ++bit)
        mark(cellBox(bit), (frameNumber >> (kFrameBits - 1 - bit)) & 1 ? 255 : 0);
}

// A box of the unit square in a plane of width x height samples: the rows and the run of each.
struct Span {
    int x0, x1, y0, y1;
};
// Both edges are rounded the same way, so neighbouring cells meet without a gap or an overlap: at
// width 160, cell 3 covers samples 30 up to but not including 40. The clamps keep a box that
// leaves the unit square inside the plane.
Span spanOf(const Box& box, int width, int height) {
    return {std::max(0, static_cast<int>(std::lround(box.x * width))),
            std::min(width, static_cast<int>(std::lround((box.x + box.width) * width))),
            std::max(0, static_cast<int>(std::lround(box.y * height))),
            std::min(height, static_cast<int>(std::lround((box.y + box.height) * height)))};
}

// The stride is in bytes while the box scales to samples. With several bytes per sample each byte
// gets the same value, so packed RGB can only be filled with greys this way.
void fillPlane(uint8_t* plane, int stride, int width, int height, const Box& box, uint8_t value, int bytesPerSample = 1) {
    Span span = spanOf(box, width, height);
    // A box may round to no samples at all in a small plane; the x test keeps that from becoming a
    // huge unsigned length.
    for (int y = span.y0; span.x1 > span.x0 && y < span.y1; ++y)
        std::memset(plane + static_cast<size_t>(y) * stride + static_cast<size_t>(span.x0) * bytesPerSample, value,
                    static_cast<size_t>(span.x1 - span.x0) * bytesPerSample);
}

// A frame as packed RGB (the snapshots).
void drawFrame(std::vector<uint8_t>& rgb, int width, int height, int frameNumber, int framesPerSecond) {
    uint8_t colour[3];
    backgroundOf(frameNumber / std::max(1, framesPerSecond), colour);
    const size_t row = static_cast<size_t>(width) * 3;
    rgb.resize(row * height);
    // Only the first row is built pixel by pixel; the others are copies of it, and the marks are
    // painted over them afterwards.
    for (size_t p = 0; p < row; p += 3) std::memcpy(&rgb[p], colour, 3);
    for (int y = 1; y < height; ++y) std::memcpy(&rgb[y * row], rgb.data(), row);
    marksOf(frameNumber, framesPerSecond, [&](const Box& box, uint8_t level) {
        fillPlane(rgb.data(), static_cast<int>(row), width, height, box, level, 3);
    });
}

// The same straight into the encoder's planes (BT.601 limited range), with no conversion per frame.
void drawFrame(AVFrame* frame, int frameNumber, int framesPerSecond) {
    uint8_t c[3];
    backgroundOf(frameNumber / std::max(1, framesPerSecond), c);
    // Second 0 has the colour (20, 20, 40), which gives y = 16 + 5028 / 256 = 35, u = 128 + 2368 /
    // 256 = 137 and v = 128.
    const uint8_t y = static_cast<uint8_t>(16 + (66 * c[0] + 129 * c[1] + 25 * c[2] + 128) / 256);
    const uint8_t u = static_cast<uint8_t>(128 + (-38 * c[0] - 74 * c[1] + 112 * c[2] + 128) / 256);
    const uint8_t v = static_cast<uint8_t>(128 + (112 * c[0] - 94 * c[1] - 18 * c[2] + 128) / 256);
    const int width = frame->width, height = frame->height;
    // The background has to be laid over the whole of each plane first: the frame is reused, and
    // the previous picture's marks would otherwise stay.
    const Box whole{0, 0, 1, 1};
    fillPlane(frame->data[0], frame->linesize[0], width, height, whole, y);
    fillPlane(frame->data[1], frame->linesize[1], width / 2, height / 2, whole, u);
    fillPlane(frame->data[2], frame->linesize[2], width / 2, height / 2, whole, v);
    marksOf(frameNumber, framesPerSecond, [&](const Box& box, uint8_t level) {
        // Limited range puts white at 235 and black at 16. The chroma under a mark is set to the
        // neutral 128, or the background's tint would colour it; both chroma planes are half size
        // in each direction.
        fillPlane(frame->data[0], frame->linesize[0], width, height, box, level ? 235 : 16);
        fillPlane(frame->data[1], frame->linesize[1], width / 2, height / 2, box, 128);
        fillPlane(frame->data[2], frame->linesize[2], width / 2, height / 2, box, 128);
    });
}

// Owns what one encoding run allocates, so a writer can return at any step without cleaning up.
// Members not reached yet stay null, which the FFmpeg free functions accept. The streams belong to
// the format context and go with it.
struct Output {
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* sound = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* soundStream = nullptr;
    AVFrame* frame = nullptr;
    AVFrame* samples = nullptr;
    AVPacket* packet = nullptr;
    bool ioOpen = false;
    ~Output() {
        av_packet_free(&packet);
        av_frame_free(&frame);
        av_frame_free(&samples);
        avcodec_free_context(&video);
        avcodec_free_context(&sound);
        if (format) {
            // The file is closed before the context that holds its handle is freed, and only if
            // avio_open succeeded.
            if (ioOpen) avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }
};

// Returns false so that a caller can report and leave in one statement; a null error just drops
// the reason.
bool fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

// Moves every packet the encoder has ready into the muxer. EAGAIN means it wants another frame and
// EOF that it is flushed, so both end the loop as success. This has to follow each
// avcodec_send_frame, including the final null one, or packets would be left behind.
bool drain(Output& out, AVCodecContext* codec, AVStream* stream) {
    while (true) {
        int result = avcodec_receive_packet(codec, out.packet);
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return true;
        if (result < 0) return false;
        // A picture lasts one frame: without it the muxer gives the last one no time and readers drop it.
        if (out.packet->duration == 0 && codec->codec_type == AVMEDIA_TYPE_VIDEO) out.packet->duration = 1;
        // Packets are timed in the codec's units, one tick per picture or sound sample, while the
        // muxer may have chosen another time base for the stream when the header was written.
        av_packet_rescale_ts(out.packet, codec->time_base, stream->time_base);
        out.packet->stream_index = stream->index;
        // The muxer takes over the packet's data and leaves the packet blank, so the same one can
        // receive the next.
        if (av_interleaved_write_frame(out.format, out.packet) < 0) return false;
    }
}

// Asks for H.264 only if the video wants it, and falls back to MPEG-4 when that encoder is absent.
// The result is null if neither is available.
const AVCodec* videoEncoder(const TestVideo& video) {
    const AVCodec* encoder = video.h264 ? avcodec_find_encoder(AV_CODEC_ID_H264) : nullptr;
    return encoder ? encoder : avcodec_find_encoder(AV_CODEC_ID_MPEG4);
}

// Key frames where asked, no B-frames; H.264 with its parameter sets in the stream unless the container
// holds them (globalHeader).
bool openVideoCodec(AVCodecContext* c, const AVCodec* encoder, const TestVideo& video, bool globalHeader) {
    c->width = video.width;
    c->height = video.height;
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    // One tick is one frame, which lets the writers use the frame index itself as the pts.
    c->time_base = AVRational{1, video.framesPerSecond};
    c->framerate = AVRational{video.framesPerSecond, 1};
    c->gop_size = std::max(1, video.keyFrameInterval);
    // With the minimum distance equal to the maximum, key frames are spaced evenly. No B-frames
    // means that packets come out in display order.
    c->keyint_min = c->gop_size;
    c->max_b_frames = 0;
    if (encoder->id == AV_CODEC_ID_H264) {
        av_opt_set(c->priv_data, "preset", "ultrafast", 0);
        av_opt_set(c->priv_data, "tune", "zerolatency", 0);
        // Key frames only where asked: the colour changing each second would otherwise add some.
        av_opt_set(c->priv_data, "x264-params", "scenecut=0:threads=1", 0);
    } else {
        // Two bits per pixel each second, with a floor for small pictures: 160 x 90 would give
        // 28800 and gets 200000, while 1280 x 720 gets 1843200.
        c->bit_rate = std::max<int64_t>(200000, static_cast<int64_t>(video.width) * video.height * 2);
    }
    // The flag must be set before the codec is opened, since opening is when the encoder decides
    // where its parameter sets go.
    if (globalHeader) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    return avcodec_open2(c, encoder, nullptr) >= 0;
}

bool openVideo(Output& out, const TestVideo& video, std::string* error) {
    const AVCodec* encoder = videoEncoder(video);
    if (!encoder) return fail(error, "no video encoder");
    out.videoStream = avformat_new_stream(out.format, nullptr);
    out.video = avcodec_alloc_context3(encoder);
    if (!out.videoStream || !out.video) return fail(error, "no memory");
    if (!openVideoCodec(out.video, encoder, video, out.format->oformat->flags & AVFMT_GLOBALHEADER))
        return fail(error, "the video encoder refused the settings");
    // The parameters are copied only after the codec is open, because the encoder creates its
    // global header while opening.
    if (avcodec_parameters_from_context(out.videoStream->codecpar, out.video) < 0) return fail(error, "no stream parameters");
    out.videoStream->time_base = out.video->time_base;
    return true;
}

bool openSound(Output& out, std::string* error) {
    const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!encoder) return fail(error, "no AAC encoder");
    out.soundStream = avformat_new_stream(out.format, nullptr);
    out.sound = avcodec_alloc_context3(encoder);
    if (!out.soundStream || !out.sound) return fail(error, "no memory");
    AVCodecContext* c = out.sound;
    c->sample_fmt = AV_SAMPLE_FMT_FLTP;
    c->sample_rate = kSoundRate;
    c->bit_rate = 32000;
    AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    av_channel_layout_copy(&c->ch_layout, &mono);
    // Sound is timed in samples, so a pts here is simply a sample index.
    c->time_base = AVRational{1, kSoundRate};
    if (out.format->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(c, encoder, nullptr) < 0) return fail(error, "the AAC encoder refused the settings");
    if (avcodec_parameters_from_context(out.soundStream->codecpar, c) < 0) return fail(error, "no stream parameters");
    out.soundStream->time_base = c->time_base;
    return true;
}

// The tone from sample `from` on, one encoder frame of it.
bool writeSound(Output& out, int64_t from, int64_t total) {
    AVFrame* f = out.samples;
    int count = static_cast<int>(std::min<int64_t>(out.sound->frame_size, total - from));
    f->nb_samples = count;
    f->format = out.sound->sample_fmt;
    av_channel_layout_copy(&f->ch_layout, &out.sound->ch_layout);
    f->sample_rate = kSoundRate;
    if (av_frame_get_buffer(f, 0) < 0) return false;
    auto* data = reinterpret_cast<float*>(f->data[0]);
    // The phase comes from the absolute sample index, so the tone runs on without a jump from one
    // encoder frame to the next. Mono planar float has just the one plane.
    for (int i = 0; i < count; ++i)
        data[i] = static_cast<float>(0.25 * std::sin(2 * M_PI * kSoundHertz * static_cast<double>(from + i) / kSoundRate));
    f->pts = from + out.sound->initial_padding;  // the priming before the tone, so the pictures keep time 0
    bool ok = avcodec_send_frame(out.sound, f) >= 0 && drain(out, out.sound, out.soundStream);
    // The frame object is reused, and its buffer must be let go before the next call asks for a
    // new one of possibly another size.
    av_frame_unref(f);
    return ok;
}

// The whole file: pictures and, with the option, the tone, interleaved by time.
bool writeVideo(const std::string& path, const TestVideo& video, std::string* error) {
    av_log_set_level(AV_LOG_QUIET);  // the encoder's statistics are no test's business
    // The sides must be even because the chroma planes hold exactly half the samples in each
    // direction.
    if (video.width <= 0 || video.height <= 0 || video.width % 2 || video.height % 2 || video.framesPerSecond <= 0)
        return fail(error, "bad size or rate");
    Output out;
    if (avformat_alloc_output_context2(&out.format, nullptr, "mp4", path.c_str()) < 0 || !out.format)
        return fail(error, "no MP4 muxer");
    // The order from here on is fixed by the muxer: streams first, then the open file, the header,
    // the packets, and the trailer last.
    if (!openVideo(out, video, error)) return false;
    if (video.sound && !openSound(out, error)) return false;
    if (avio_open(&out.format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return fail(error, "cannot open " + path);
    out.ioOpen = true;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "movflags", video.fragmented ? "frag_keyframe+empty_moov+default_base_moof" : "faststart", 0);
    int header = avformat_write_header(out.format, &options);
    av_dict_free(&options);
    if (header < 0) return fail(error, "cannot write the header");

    out.frame = av_frame_alloc();
    out.samples = av_frame_alloc();
    out.packet = av_packet_alloc();
    out.frame->format = AV_PIX_FMT_YUV420P;
    out.frame->width = video.width;
    out.frame->height = video.height;
    if (av_frame_get_buffer(out.frame, 0) < 0) return fail(error, "no memory");
    const int frames = std::max(1, static_cast<int>(std::lround(video.seconds * video.framesPerSecond)));
    // The length of the tone follows the rounded number of pictures, not the seconds asked for, so
    // both tracks end together: 300 frames at 10 a second give 240000 samples.
    const int64_t soundTotal = static_cast<int64_t>(std::lround(static_cast<double>(frames) / video.framesPerSecond * kSoundRate));
    int64_t soundDone = 0;
    for (int i = 0; i < frames; ++i) {
        // The encoder may still hold a reference to the picture sent before; this gives the frame
        // its own buffer in that case, so drawing can't change a picture waiting to be encoded.
        if (av_frame_make_writable(out.frame) < 0) return fail(error, "no memory");
        drawFrame(out.frame, i, video.framesPerSecond);
        out.frame->pts = i;
        if (avcodec_send_frame(out.video, out.frame) < 0 || !drain(out, out.video, out.videoStream))
            return fail(error, "cannot encode a picture");
        // The sound up to the end of this picture.
        int64_t soundUpTo = std::min<int64_t>(soundTotal, static_cast<int64_t>(i + 1) * kSoundRate / video.framesPerSecond);
        // Sound goes out in whole encoder frames and so runs slightly ahead. At 10 pictures a
        // second the targets are 800, 1600, 2400 and 3200 samples, and with frames of 1024
        // soundDone becomes 1024, 2048, 3072 and 4096.
        while (out.sound && soundDone < soundUpTo) {
            if (!writeSound(out, soundDone, soundTotal)) return fail(error, "cannot encode the sound");
            soundDone += out.sound->frame_size;
        }
    }
    // A null frame tells the encoder that no more input follows, so it releases what it still
    // holds. Both encoders must be emptied before the trailer is written.
    if (avcodec_send_frame(out.video, nullptr) < 0 || !drain(out, out.video, out.videoStream))
        return fail(error, "cannot finish the pictures");
    if (out.sound && (avcodec_send_frame(out.sound, nullptr) < 0 || !drain(out, out.sound, out.soundStream)))
        return fail(error, "cannot finish the sound");
    if (av_write_trailer(out.format) < 0) return fail(error, "cannot write the index");
    return true;
}

// The pixel at a point of the unit square inside the rectangle, as a grey level 0...255.
struct Reader {
    // Borrowed: the surface has to outlive the reader.
    cairo_surface_t* surface;
    CGRect area;
    int level(double ux, double uy) const {
        int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
        int x = static_cast<int>(area.origin.x + ux * area.size.width);
        int y = static_cast<int>(area.origin.y + uy * area.size.height);
        // A point outside the image gives -1, which lit and the two read functions pass on as
        // unreadable.
        if (x < 0 || y < 0 || x >= width || y >= height) return -1;
        const uint8_t* row = cairo_image_surface_get_data(surface) + static_cast<size_t>(y) * cairo_image_surface_get_stride(surface);
        // Cairo stores a pixel as a 32-bit word in the machine's own byte order, so it is read as
        // a word and taken apart by shifts. The top byte, alpha, is ignored.
        uint32_t word;
        std::memcpy(&word, row + static_cast<size_t>(x) * 4, 4);
        return static_cast<int>((((word >> 16) & 0xFF) + ((word >> 8) & 0xFF) + (word & 0xFF)) / 3);
    }
    // Lit: brighter than halfway between the dark background and the white marks.
    int lit(const Box& box) const {
        // Only the centre of the box is sampled, which tolerates edges blurred by scaling or
        // compression. The result is 1 for lit, 0 for dark and -1 outside the image.
        int l = level(box.x + box.width / 2, box.y + box.height / 2);
        return l < 0 ? -1 : l > 160 ? 1 : 0;
    }
};

bool readerFor(cairo_surface_t* surface, CGRect videoPixels, Reader* reader) {
    if (!surface || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) return false;
    cairo_format_t format = cairo_image_surface_get_format(surface);
    if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) return false;
    // Drawing still pending must reach the memory before the pixels are read directly.
    cairo_surface_flush(surface);
    if (CGRectIsEmpty(videoPixels))
        videoPixels = CGRectMake(0, 0, cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface));
    *reader = Reader{surface, videoPixels};
    return true;
}

int readSecond(const Reader& reader) {
    int value = 0;
    for (int d = 0; d < 2; ++d) {
        uint8_t segments = 0;
        for (int s = 0; s < 7; ++s) {
            int lit = reader.lit(segmentBox(digitBox(d), s));
            if (lit < 0) return -1;
            if (lit) segments |= static_cast<uint8_t>(1 << s);
        }
        // The lit segments must match a digit exactly. Segments 0, 1, 3, 4 and 6 make 0x5B, the
        // entry at index 2; a picture with no segment lit gives 0, which is not in the table, so
        // the answer is -1.
        auto digit = std::find(kDigitSegments.begin(), kDigitSegments.end(), segments);
        if (digit == kDigitSegments.end()) return -1;
        value = value * 10 + static_cast<int>(digit - kDigitSegments.begin());
    }
    return value;
}

int readFrame(const Reader& reader) {
    int value = 0;
    for (int bit = 0; bit < kFrameBits; ++bit) {
        int lit = reader.lit(cellBox(bit));
        if (lit < 0) return -1;
        // The leftmost cell is the highest bit, mirroring marksOf. Any combination of cells is a
        // valid number, so -1 arises only when a cell's centre lies outside the image.
        value = value << 1 | lit;
    }
    return value;
}

}  // namespace

TestVideo recordingSizedVideo() {
    TestVideo video;
    video.seconds = 30;
    video.width = 1280;
    video.height = 720;
    video.framesPerSecond = 25;
    // Equal to the frame rate, hence one key frame and one fragment per second.
    video.keyFrameInterval = 25;
    video.fragmented = true;
    return video;
}

bool writeCountingVideo(const std::string& path, const TestVideo& video, std::string* error) {
    std::error_code ignored;
    // An older file is removed first and a partial one after a failure, so a false result doesn't
    // leave something that looks like a video. The error code keeps a missing file from throwing.
    std::filesystem::remove(path, ignored);
    bool ok = writeVideo(path, video, error);
    if (!ok) std::filesystem::remove(path, ignored);
    return ok;
}

bool writeCutShortVideo(const std::string& path, const TestVideo& video, double keptFraction, std::string* error) {
    if (!writeCountingVideo(path, video, error)) return false;
    std::error_code failed;
    auto size = std::filesystem::file_size(path, failed);
    if (!failed) {
        // The fraction is clamped to 0 to 1, so the file can only shrink: 1000 bytes at 0.5 keep
        // the first 500.
        auto kept = static_cast<uintmax_t>(static_cast<double>(size) * std::clamp(keptFraction, 0.0, 1.0));
        std::filesystem::resize_file(path, kept, failed);
    }
    return !failed || fail(error, "cannot cut " + path);
}

bool writeRecordedVideo(const std::string& path, const TestVideo& video, std::string* error) {
    av_log_set_level(AV_LOG_QUIET);
    // This path needs H.264 and has no MPEG-4 fallback; the video's h264, fragmented and sound
    // options are not read here.
    const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_H264);
    if (!encoder) return fail(error, "no H.264 encoder");
    Output out;
    out.video = avcodec_alloc_context3(encoder);
    out.frame = av_frame_alloc();
    out.packet = av_packet_alloc();
    if (!out.video || !out.frame || !out.packet) return fail(error, "no memory");
    // The settings are checked before the old file is removed, so a refusal leaves it in place.
    if (video.width <= 0 || video.height <= 0 || video.width % 2 || video.height % 2 || video.framesPerSecond <= 0 ||
        !openVideoCodec(out.video, encoder, video, false))
        return fail(error, "the video encoder refused the settings");
    out.frame->format = AV_PIX_FMT_YUV420P;
    out.frame->width = video.width;
    out.frame->height = video.height;
    if (av_frame_get_buffer(out.frame, 0) < 0) return fail(error, "no memory");
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    std::string why;
    auto recorder = QZSRecorder::open(path, &why);
    if (!recorder) return fail(error, why);
    // The encoder's units, as a device sends them, with their times in microseconds.
    auto hand = [&]() {
        while (avcodec_receive_packet(out.video, out.packet) == 0) {
            std::vector<uint8_t> unit(out.packet->data, out.packet->data + out.packet->size);
            // Multiplying before dividing keeps the fraction of a second: frame 7 at 10 frames a
            // second is 700000 microseconds.
            uint64_t micros = static_cast<uint64_t>(out.packet->pts) * 1000000 / static_cast<uint64_t>(video.framesPerSecond);
            bool ok = recorder->write(unit, out.packet->flags & AV_PKT_FLAG_KEY, micros, video.width, video.height);
            // Released before the result is looked at, so a failed write doesn't keep the packet's
            // data either.
            av_packet_unref(out.packet);
            if (!ok) return false;
        }
        return true;
    };
    const int frames = std::max(1, static_cast<int>(std::lround(video.seconds * video.framesPerSecond)));
    for (int i = 0; i < frames; ++i) {
        if (av_frame_make_writable(out.frame) < 0) return fail(error, "no memory");
        drawFrame(out.frame, i, video.framesPerSecond);
        out.frame->pts = i;
        if (avcodec_send_frame(out.video, out.frame) < 0 || !hand()) return fail(error, "cannot record a picture");
    }
    // The encoder is emptied into the recorder before finish is called, or the last pictures could
    // be missing from the recording.
    if (avcodec_send_frame(out.video, nullptr) < 0 || !hand() || !recorder->finish())
        return fail(error, "cannot finish the recording");
    return true;
}

bool writeNotAVideo(const std::string& path) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "This is a note, not a recording.\n";
    return static_cast<bool>(out);
}

bool writeUndecodableVideo(const std::string& path, const TestVideo& video, std::string* error) {
    TestVideo whole = video;
    // A file that isn't fragmented has a single media box, so blanking the first one found covers
    // all pictures.
    whole.fragmented = false;
    whole.sound = false;
    if (!writeCountingVideo(path, whole, error)) return false;
    // Blank the media data: the index still points at samples, each now a run of empty units.
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    uint64_t at = 0;
    auto size = std::filesystem::file_size(path);
    while (file && at + 8 <= size) {
        uint8_t head[8];
        file.seekg(static_cast<std::streamoff>(at));
        file.read(reinterpret_cast<char*>(head), 8);
        // Each top-level box starts with its size, big-endian and counting the 8-byte header, then
        // a four-letter type. The bytes 00 00 00 20 mean 32, so the next box starts 32 bytes on. A
        // size under 8 ends the walk, which also prevents looping in place on 0.
        uint64_t boxSize = (uint64_t(head[0]) << 24) | (uint64_t(head[1]) << 16) | (uint64_t(head[2]) << 8) | head[3];
        if (boxSize < 8) break;
        if (std::memcmp(head + 4, "mdat", 4) == 0) {
            // The header stays and only the contents are zeroed, so the offsets in the index
            // remain right. The length is limited to what the file holds, and the loop condition
            // guarantees at least 8 bytes, so the subtraction can't go below zero.
            std::vector<char> zeros(static_cast<size_t>(std::min<uint64_t>(boxSize, size - at) - 8), 0);
            file.seekp(static_cast<std::streamoff>(at + 8));
            file.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
            return static_cast<bool>(file) || fail(error, "cannot blank " + path);
        }
        at += boxSize;
    }
    return fail(error, "no media data in " + path);
}

bool writeCountingSnapshot(const std::string& path, int frameNumber, int width, int height, int framesPerSecond) {
    std::vector<uint8_t> rgb;
    drawFrame(rgb, width, height, frameNumber, framesPerSecond);
    AVFrame* frame = av_frame_alloc();
    frame->format = AV_PIX_FMT_RGB24;
    frame->width = width;
    frame->height = height;
    bool ok = av_frame_get_buffer(frame, 0) >= 0;
    // Copied row by row because the frame's rows may be padded for alignment while those in rgb
    // are packed: 480 bytes each at width 160.
    for (int y = 0; ok && y < height; ++y)
        std::memcpy(frame->data[0] + static_cast<size_t>(y) * frame->linesize[0], &rgb[static_cast<size_t>(y) * width * 3],
                    static_cast<size_t>(width) * 3);
    std::string why;
    ok = ok && QZSSnapshotWriter::write(*frame, path, &why);
    av_frame_free(&frame);
    return ok;
}

int burnedInSecond(cairo_surface_t* picture, CGRect videoPixels) {
    Reader reader{};
    return readerFor(picture, videoPixels, &reader) ? readSecond(reader) : -1;
}

int burnedInFrame(cairo_surface_t* picture, CGRect videoPixels) {
    Reader reader{};
    return readerFor(picture, videoPixels, &reader) ? readFrame(reader) : -1;
}

int burnedInSecond(const CGImage& image, CGRect videoPixels) { return burnedInSecond(image.colorSurface(), videoPixels); }

int burnedInFrame(const CGImage& image, CGRect videoPixels) { return burnedInFrame(image.colorSurface(), videoPixels); }

}  // namespace NimbravaTest
