// The local album's video tab loading 300 recordings.
//
// Pair:
// - VideoTabLoad: ours is the album's day list on its video tab (SAFileListViewController, curIndex 1) loading the
//   user's SASS_Video folder (10 days of 30 recordings of 2 s at 1280 x 720 as the live page records them): the listing and orders, each item's
//   cover (the frame at 0.1 s, decoded on every call) and its duration. The bare side opens each file with
//   libavformat, reads its duration, seeks back to the key frame before 0.1 s, decodes with libavcodec up to that
//   frame and converts it with libswscale to the cell's size, on the same thread. Both measure the main thread's
//   whole load.

#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "AlbumBench.h"
#include "BenchGoal.h"
#include "support/TestMedia.h"

namespace {

NIMBRAVA_BENCH_GOAL(VideoTabLoad, 1.3);

constexpr int kDays = 10, kPerDay = 30;

// One recording written and copied under every name (the live page's names: the time with milliseconds).
bool recordings() {
    static const bool filled = [] {
        namespace fs = std::filesystem;
        av_log_set_level(AV_LOG_QUIET);
        const std::string root = AlbumBench::albumFolder("SASS_Video");
        if (root.empty()) return false;
        std::error_code error;
        fs::remove_all(root, error);
        fs::create_directories(root, error);
        const std::string first = AlbumBench::home() + "/recording.mp4";
        // As the live page records: 1280 x 720, 25 frames a second, a key frame a second, fragmented; 2 s long.
        NimbravaTest::TestVideo video = NimbravaTest::recordingSizedVideo();
        video.seconds = 2;
        if (!NimbravaTest::writeCountingVideo(first, video)) return false;
        for (int d = 0; d < kDays; ++d) {
            const std::string folder = root + "/" + AlbumBench::dayName(d);
            fs::create_directories(folder, error);
            for (int i = 0; i < kPerDay; ++i) {
                const std::string name = AlbumBench::dayName(d) + std::to_string(100000000 + i * 1731) + ".mp4";
                if (!fs::copy_file(first, folder + "/" + name, fs::copy_options::overwrite_existing, error)) return false;
            }
        }
        return true;
    }();
    return filled;
}

void Ours_VideoTabLoad(benchmark::State& state) {
    if (!recordings()) return state.SkipWithError("the recordings could not be written");
    for (auto _ : state) {
        const auto [items, covered] = AlbumBench::loadTab(
            1, [](const SAFileMediaModel& item) { return item.image() != nullptr && item.durtion() > 0; });
        benchmark::DoNotOptimize(covered);
        if (items != size_t(kDays * kPerDay) || covered != items) state.SkipWithError("not every cover and duration was read");
    }
}

// --- Bare -----------------------------------------------------------------------------------------

struct BareCover {
    std::vector<uint8_t> pixels;
    int seconds = 0;
};

// The duration and the frame at 0.1 s of one file, converted to the cell's size; false when unreadable.
bool bareCover(const std::string& path, int side, BareCover& cover) {
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return false;
    bool done = false;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    const int stream = avformat_find_stream_info(format, nullptr) >= 0
                           ? av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0)
                           : -1;
    if (stream >= 0) {
        AVStream* video = format->streams[stream];
        cover.seconds = format->duration > 0 ? int(format->duration / AV_TIME_BASE) : 0;
        const AVCodec* decoder = avcodec_find_decoder(video->codecpar->codec_id);
        codec = decoder ? avcodec_alloc_context3(decoder) : nullptr;
        if (codec && avcodec_parameters_to_context(codec, video->codecpar) >= 0 && avcodec_open2(codec, decoder, nullptr) >= 0) {
            const int64_t target = av_rescale_q(100000, AVRational{1, 1000000}, video->time_base);
            av_seek_frame(format, stream, target, AVSEEK_FLAG_BACKWARD);
            bool got = false, last = false;
            while (!got && av_read_frame(format, packet) >= 0) {
                if (packet->stream_index == stream && avcodec_send_packet(codec, packet) >= 0)
                    while (!got && avcodec_receive_frame(codec, frame) >= 0) {
                        last = true;
                        got = frame->best_effort_timestamp >= target;
                    }
                av_packet_unref(packet);
            }
            if (!got && last) got = true;  // a file shorter than 0.1 s shows its last frame
            if (got) {
                const double scale = std::min(double(side) / frame->width, double(side) / frame->height);
                const int width = std::max(1, int(frame->width * scale)), height = std::max(1, int(frame->height * scale));
                SwsContext* sws = sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), width, height,
                                                 AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
                if (sws) {
                    cover.pixels.assign(size_t(width) * height * 4, 0);
                    uint8_t* planes[4] = {cover.pixels.data(), nullptr, nullptr, nullptr};
                    int strides[4] = {width * 4, 0, 0, 0};
                    sws_scale(sws, frame->data, frame->linesize, 0, frame->height, planes, strides);
                    sws_freeContext(sws);
                    done = true;
                }
            }
        }
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
    return done;
}

void Bare_VideoTabLoad(benchmark::State& state) {
    if (!recordings()) return state.SkipWithError("the recordings could not be written");
    const std::string root = AlbumBench::albumFolder("SASS_Video");
    const int side = AlbumBench::cellPixels();
    for (auto _ : state) {
        // Each item's path, cover and duration, kept as the list keeps them.
        std::vector<std::pair<std::string, BareCover>> items;
        size_t covered = 0;
        for (const auto& [day, names] : AlbumBench::bareListing(root, ".mp4"))
            for (const auto& name : names) {
                std::string path = root + "/" + day + "/" + name;
                BareCover cover;
                covered += bareCover(path, side, cover) && cover.seconds > 0;
                items.emplace_back(std::move(path), std::move(cover));
            }
        benchmark::DoNotOptimize(covered);
        if (items.size() != size_t(kDays * kPerDay) || covered != items.size()) state.SkipWithError("not every cover and duration was read");
    }
}

}  // namespace

BENCHMARK(Bare_VideoTabLoad)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(Ours_VideoTabLoad)->Unit(benchmark::kMillisecond)->Iterations(2);
