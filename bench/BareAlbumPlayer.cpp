/*
 * Reads the video stream of a file in two ways: playing it through at its own pace, or jumping to
 * a second and decoding up to it. Both go through Seeker::File, which owns the FFmpeg state and
 * yields one decoded frame per call. For playing, a decoder thread fills a short queue, and the
 * calling thread takes frames from it, waits on the main run loop until each is due, and paints
 * it. The queue and its two flags are shared under one mutex; a Seeker has no thread and must
 * report ok() before it is asked to seek.
 */
#include "BareAlbumPlayer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "BenchGoal.h"
#include "Foundation/NSClock.h"
#include "Foundation/NSRunLoop.h"

namespace BareAlbumPlayer {

void quietLogs() { av_log_set_level(AV_LOG_QUIET); }

// `codec` doubles as the success mark: each failure in the constructor leaves it null, since
// avcodec_free_context also clears the pointer. next() and seekTo() need it set.
struct Seeker::File {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    int stream = -1;
    AVRational timeBase{1, 1};
    explicit File(const std::string& path) {
        if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return;
        if (avformat_find_stream_info(format, nullptr) < 0) return;
        stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (stream < 0) return;
        timeBase = format->streams[stream]->time_base;
        const AVCodec* decoder = avcodec_find_decoder(format->streams[stream]->codecpar->codec_id);
        codec = decoder ? avcodec_alloc_context3(decoder) : nullptr;
        if (!codec || avcodec_parameters_to_context(codec, format->streams[stream]->codecpar) < 0 ||
            avcodec_open2(codec, decoder, nullptr) < 0)
            avcodec_free_context(&codec);
    }
    ~File() {
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }
    // Timestamps count ticks of the stream's time base: 45000 ticks of 1/90000 second are 0.5
    // seconds.
    double seconds(const AVFrame* decoded) const { return double(decoded->best_effort_timestamp) * av_q2d(timeBase); }
    // The next decoded frame into `into`; false at the end.
    bool next(AVFrame* into) {
        while (true) {
            // Asks for a finished frame before reading more, as one packet can yield several
            // frames or none.
            if (avcodec_receive_frame(codec, into) >= 0) return true;
            if (av_read_frame(format, packet) < 0) {
                // A failed read counts as the end of the file. The null packet makes the decoder
                // release the frames it held back for reordering; later calls collect them one at
                // a time until none is left.
                avcodec_send_packet(codec, nullptr);
                return avcodec_receive_frame(codec, into) >= 0;
            }
            // Packets of other streams, such as sound, are read and dropped.
            if (packet->stream_index == stream) avcodec_send_packet(codec, packet);
            av_packet_unref(packet);
        }
    }
};

Seeker::Seeker(const std::string& path) : _file(std::make_unique<File>(path)) {}
// Defined here because unique_ptr can only delete File where the type is complete.
Seeker::~Seeker() = default;
bool Seeker::ok() const { return _file->codec != nullptr; }

// Second 3 in a time base of 1/90000 gives the target 270000. Frames between the key frame and the
// target must be decoded, as later ones build on them, but are passed over. The result stays -1 if
// the stream ends before a frame reaches the target, even when earlier ones were decoded.
double Seeker::seekTo(int second) {
    File& file = *_file;
    const int64_t target = int64_t(std::llround(second / av_q2d(file.timeBase)));
    av_seek_frame(file.format, file.stream, target, AVSEEK_FLAG_BACKWARD);
    // Drops frames left from the old position, and lets the decoder take packets again after an
    // earlier run to the end.
    avcodec_flush_buffers(file.codec);
    double landed = -1;
    while (file.next(file.frame)) {
        const bool there = file.frame->best_effort_timestamp >= target;
        if (there) landed = file.seconds(file.frame);
        av_frame_unref(file.frame);
        if (there) break;
    }
    return landed;
}

namespace {

// The frame fitted into the view's pixels (aspect fit, black bars) and painted onto the window's surface.
struct Painter {
    int viewWidth, viewHeight;
    cairo_surface_t* window;
    cairo_surface_t* picture = nullptr;
    SwsContext* sws = nullptr;
    int fitWidth = 0, fitHeight = 0;
    Painter(int width, int height, int windowHeight)
        : viewWidth(width), viewHeight(height), window(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, windowHeight)) {}
    ~Painter() {
        if (picture) cairo_surface_destroy(picture);
        sws_freeContext(sws);
        cairo_surface_destroy(window);
    }
    void paint(const AVFrame* frame) {
        // The first frame fixes the converter and the fitted size, so later frames must share its
        // size and pixel format. A 1920x1080 frame in a 480x480 view gets the scale 0.25, becomes
        // 480x270 and is painted 105 pixels down.
        if (!sws) {
            const double scale = std::min(double(viewWidth) / frame->width, double(viewHeight) / frame->height);
            fitWidth = int(frame->width * scale), fitHeight = int(frame->height * scale);
            sws = sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), fitWidth, fitHeight,
                                 AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
            picture = cairo_image_surface_create(CAIRO_FORMAT_RGB24, fitWidth, fitHeight);
        }
        // Cairo wants a flush before its pixels are written directly and mark_dirty afterwards, or
        // it may paint from stale contents.
        cairo_surface_flush(picture);
        uint8_t* planes[4] = {cairo_image_surface_get_data(picture), nullptr, nullptr, nullptr};
        int strides[4] = {cairo_image_surface_get_stride(picture), 0, 0, 0};
        sws_scale(sws, frame->data, frame->linesize, 0, frame->height, planes, strides);
        cairo_surface_mark_dirty(picture);
        cairo_t* cr = cairo_create(window);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_rectangle(cr, 0, 0, viewWidth, viewHeight);
        cairo_fill(cr);
        cairo_set_source_surface(cr, picture, (viewWidth - fitWidth) / 2.0, (viewHeight - fitHeight) / 2.0);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_flush(window);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(window));
    }
};

}  // namespace

Played playToEnd(const std::string& path, int viewWidth, int viewHeight, int windowHeight) {
    Seeker::File file(path);
    if (!file.codec) return {};
    Painter painter(viewWidth, viewHeight, windowHeight);
    auto loop = NSRunLoop::mainRunLoop();
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<AVFrame*> ready;
    bool finished = false, stop = false;
    // Taken before the decoder thread starts, so the frames it decodes ahead are counted too.
    const double before = NimbravaBench::processCPUSeconds();
    // A few frames decoded ahead of the clock, as a player's decoder keeps them.
    std::thread decoder([&] {
        while (true) {
            // Each frame has its own allocation, as several wait at once. The queue hands
            // ownership to the painting loop, which frees it.
            AVFrame* frame = av_frame_alloc();
            if (!file.next(frame)) {
                av_frame_free(&frame);
                break;
            }
            std::unique_lock lock(mutex);
            // Decoding happens outside the lock and before this wait, so up to eight frames are
            // queued and a ninth is in hand.
            changed.wait(lock, [&] { return ready.size() < 8 || stop; });
            if (stop) {
                av_frame_free(&frame);
                break;
            }
            ready.push_back(frame);
            changed.notify_all();
        }
        std::lock_guard lock(mutex);
        finished = true;
        changed.notify_all();
    });
    const double start = NSClock::uptime();
    Played played;
    while (true) {
        AVFrame* frame = nullptr;
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return !ready.empty() || finished; });
            // An empty queue after the wait means the decoder has finished; frames still queued at
            // that point are shown first.
            if (ready.empty()) break;
            frame = ready.front();
            ready.pop_front();
            changed.notify_all();
        }
        // The frame's time on the main run loop's clock.
        const double due = start + file.seconds(frame) - NSClock::uptime();
        // The condition is never true, so the loop runs for the whole time left. A late frame has
        // a due time of zero or less and is painted at once; none is skipped.
        if (due > 0) loop->runUntil([] { return false; }, due);
        painter.paint(frame);
        av_frame_free(&frame);
        played.shown += 1;
    }
    {
        std::lock_guard lock(mutex);
        stop = true;
        changed.notify_all();
    }
    // Joined before the closing CPU reading, and before the file, mutex and queue the thread uses
    // go out of scope.
    decoder.join();
    // At least 1 as divisor, so a file that yields no frame does not divide by zero.
    played.cpuSecondsPerFrame = (NimbravaBench::processCPUSeconds() - before) / std::max(played.shown, 1);
    return played;
}

}  // namespace BareAlbumPlayer
