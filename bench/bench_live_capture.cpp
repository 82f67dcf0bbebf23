// The live page's recordings and snapshots beside the bare libraries they stand on.
//
// Pairs:
// - RecordRemux: 50 units of 640x360 video (the first a keyframe, encoded in-process with the devices' own
//   encoder) remuxed into a fragmented MP4 file by the window's recorder (QZSRecorder, as a recording of the page
//   runs), beside a bare libavformat muxer writing the same units into the same kind of file.
// - Snapshot: the player SDK's snapshot of a window playing a simulated device of a local cloud instance
//   (playSnapshotChannel, written off the main thread, timed until the file is in place), beside a bare libpng
//   encode to a file of a picture of the same video as libavcodec decodes it, already RGB: the same kind of
//   PNG (8-bit RGB, libpng's default compression and filters) of the same kind of picture. "png_bytes" is
//   the file's size on each side.
// - FrameWhileRecording: one unit of the same video through a window's pipeline (its live controls, the
//   decoder thread, the scaler and render target, until drawn) while the window records, beside the same
//   window not recording: what a recording adds to each frame.

#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}
#include <nlohmann/json.hpp>
#include <png.h>

#include "BenchGoal.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSRunLoop.h"
#include "H264Encoder.h"
#include "QZSPlayerSDK/QZSFrameScaler.h"
#include "QZSPlayerSDK/QZSLiveControls.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "QZSPlayerSDK/QZSRecorder.h"
#include "QZSPlayerSDK/QZSRenderTarget.h"
#include "QZSPlayerSDK/QZSVideoDecoder.h"
#include "RecorderBench.h"
#include "TestPicture.h"
#include "support/LocalCloud.h"
#include "support/TestSupport.h"

namespace {

constexpr int kWidth = 640, kHeight = 360;
const std::string kDevicePassword = "bench-password-2";

struct Unit {
    std::vector<uint8_t> bytes;
    bool keyframe;
};

const std::vector<Unit>& units() {
    static const std::vector<Unit> made = [] {
        av_log_set_level(AV_LOG_ERROR);
        LocalCloud::H264Encoder encoder({kWidth, kHeight, 25, 50, 0});
        std::vector<Unit> all;
        for (int i = 0; i < 50; ++i) {
            const auto picture = LocalCloud::drawTestPicture({"Channel 1", "BENCH0002", 12 * 3600, uint64_t(i)}, kWidth, kHeight);
            for (auto& unit : encoder.encode(picture)) all.push_back({std::move(unit.bytes), unit.keyframe});
        }
        return all;
    }();
    return made;
}

std::string scratch(const char* name) {
    static const std::string folder = [] {
        auto made = std::filesystem::temp_directory_path() / ("bench-live-capture-" + std::to_string(::getpid()));
        std::filesystem::create_directories(made);
        return made.string();
    }();
    return folder + "/" + name;
}

bool exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

double fileBytes(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? double(info.st_size) : 0;
}

// --- RecordRemux ----------------------------------------------------------------------------------------

void Ours_RecordRemux(benchmark::State& state) {
    const auto& all = units();
    const std::string path = scratch("ours.mp4");
    for (auto _ : state) {
        std::filesystem::remove(path);
        std::string error;
        auto recorder = QZSRecorder::open(path, &error);
        if (!recorder) {
            state.SkipWithError(error.c_str());
            break;
        }
        uint64_t time = 0;
        for (const Unit& unit : all) {
            recorder->write(unit.bytes, unit.keyframe, time, kWidth, kHeight);
            time += 40'000;
        }
        if (!recorder->finish()) {
            state.SkipWithError("not finished");
            break;
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations() * all.size()));
}

// The parameter sets in front of the keyframe's first picture slice, as the muxer's extradata.
std::vector<uint8_t> parameterSets(const std::vector<uint8_t>& keyframe) {
    for (size_t i = 0; i + 4 < keyframe.size(); ++i)
        if (keyframe[i] == 0 && keyframe[i + 1] == 0 && keyframe[i + 2] == 1 && (keyframe[i + 3] & 0x1f) == 5)
            return {keyframe.begin(), keyframe.begin() + long(i > 0 && keyframe[i - 1] == 0 ? i - 1 : i)};
    return {};
}

void Bare_RecordRemux(benchmark::State& state) {
    const auto& all = units();
    const std::string path = scratch("bare.mp4");
    const std::vector<uint8_t> sets = parameterSets(all.front().bytes);
    for (auto _ : state) {
        // A new file each time, as ours makes: rewriting one in place has the file system flush it at close.
        std::filesystem::remove(path);
        AVFormatContext* output = nullptr;
        avformat_alloc_output_context2(&output, nullptr, "mp4", path.c_str());
        AVStream* stream = avformat_new_stream(output, nullptr);
        stream->time_base = AVRational{1, 1'000'000};
        stream->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
        stream->codecpar->codec_id = AV_CODEC_ID_H264;
        stream->codecpar->width = kWidth;
        stream->codecpar->height = kHeight;
        stream->codecpar->extradata = static_cast<uint8_t*>(av_mallocz(sets.size() + AV_INPUT_BUFFER_PADDING_SIZE));
        std::memcpy(stream->codecpar->extradata, sets.data(), sets.size());
        stream->codecpar->extradata_size = int(sets.size());
        avio_open(&output->pb, path.c_str(), AVIO_FLAG_WRITE);
        // The same fragmented MP4 the recorder writes, so that a cut recording plays.
        AVDictionary* options = nullptr;
        av_dict_set(&options, "movflags", "frag_keyframe+empty_moov+default_base_moof", 0);
        const int header = avformat_write_header(output, &options);
        av_dict_free(&options);
        if (header < 0) {
            state.SkipWithError("no header");
            break;
        }
        AVPacket* packet = av_packet_alloc();
        int64_t time = 0;
        for (const Unit& unit : all) {
            av_new_packet(packet, int(unit.bytes.size()));
            std::memcpy(packet->data, unit.bytes.data(), unit.bytes.size());
            packet->pts = packet->dts = av_rescale_q(time, AVRational{1, 1'000'000}, stream->time_base);
            if (unit.keyframe) packet->flags |= AV_PKT_FLAG_KEY;
            av_interleaved_write_frame(output, packet);
            time += 40'000;
        }
        av_packet_free(&packet);
        av_write_trailer(output);
        avio_closep(&output->pb);
        avformat_free_context(output);
    }
    state.SetItemsProcessed(int64_t(state.iterations() * all.size()));
}

// --- Snapshot -------------------------------------------------------------------------------------------

NimbravaTest::LocalCloud& cloud() {
    static NimbravaTest::LocalCloud* shared = [] {
        NimbravaTest::SimulatedDevice device;
        device.serial = "BENCHCAM0002";
        device.password = kDevicePassword;
        device.name = "Bench camera";
        return RecorderBench::startCloud(device);
    }();
    return *shared;
}

using RecorderBench::PlayingCounter;

void Ours_Snapshot(benchmark::State& state) {
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    auto counter = std::make_shared<PlayingCounter>();
    sdk->setConnectDelegate(counter);
    auto view = std::make_shared<UIView>();
    view->initWithFrame(CGRectMake(0, 0, kWidth, kHeight));
    const std::string info =
        nlohmann::json{{"ip", "127.0.0.1"}, {"port", std::to_string(cloud().devicePort())}, {"user", "admin"},
                       {"password", kDevicePassword}, {"protocol", "REDERIRE1"}, {"channel_count", 1},
                       {"code", 1000}, {"msg", "success"}, {"sn", "BENCHCAM0002"}}
            .dump(4);
    auto loop = NSRunLoop::mainRunLoop();
    sdk->deviceConnect(info, 1, view, 0, 1, 0);
    if (!loop->runUntil([&] { return counter->playing > 0 || counter->failed > 0; }, 10) || counter->failed) {
        state.SkipWithError("no picture");
        sdk->disconnect(1);
        return;
    }
    const std::string path = scratch("ours.png");
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(path);
        state.ResumeTiming();
        if (sdk->playSnapshotChannel(1, path, 0) != 0) {
            state.SkipWithError("no snapshot");
            break;
        }
        // Looked at often: the wait adds no more than a fraction of the encode.
        while (!exists(path)) loop->runUntil([&] { return exists(path); }, 0.0002);
    }
    state.counters["png_bytes"] = fileBytes(path);
    sdk->disconnect(1);
    loop->runUntilIdle();
}

// The last picture of the bench's video as bare libavcodec decodes it (a picture between keyframes, as a
// live window's newest mostly is), made RGB by libswscale; empty when it cannot be decoded.
std::vector<uint8_t> decodedRGBPicture() {
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    std::vector<uint8_t> rgb;
    auto take = [&] {
        while (avcodec_receive_frame(context, frame) == 0) {
            SwsContext* scaler = sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), kWidth,
                                                kHeight, AV_PIX_FMT_RGB24, SWS_BILINEAR, nullptr, nullptr, nullptr);
            rgb.resize(size_t(kWidth) * kHeight * 3);
            uint8_t* planes[1] = {rgb.data()};
            int strides[1] = {kWidth * 3};
            if (!scaler || sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides) != kHeight)
                rgb.clear();
            sws_freeContext(scaler);
            av_frame_unref(frame);
        }
    };
    if (context && avcodec_open2(context, codec, nullptr) == 0) {
        for (const Unit& unit : units()) {
            av_new_packet(packet, int(unit.bytes.size()));
            std::memcpy(packet->data, unit.bytes.data(), unit.bytes.size());
            avcodec_send_packet(context, packet);
            av_packet_unref(packet);
            take();
        }
        avcodec_send_packet(context, nullptr);
        take();
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    return rgb;
}

void Bare_Snapshot(benchmark::State& state) {
    const std::vector<uint8_t> picture = decodedRGBPicture();
    if (picture.empty()) {
        state.SkipWithError("no picture");
        return;
    }
    const std::string path = scratch("bare.png");
    for (auto _ : state) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = kWidth;
        image.height = kHeight;
        image.format = PNG_FORMAT_RGB;
        if (!png_image_write_to_file(&image, path.c_str(), 0, picture.data(), kWidth * 3, nullptr)) {
            state.SkipWithError("no png");
            break;
        }
    }
    state.counters["png_bytes"] = fileBytes(path);
}

// --- FrameWhileRecording --------------------------------------------------------------------------------

// A window's frame path as its connection wires it: the unit to the live controls (which record it), then
// decoded, kept for snapshots, scaled and drawn.
void runWindowFrames(benchmark::State& state, bool recording) {
    auto view = std::make_shared<UIView>();
    view->initWithFrame(CGRectMake(0, 0, kWidth / 2, kHeight / 2));
    auto target = QZSRenderTarget::make(view);
    QZSFrameScaler scaler;
    int recordState = 0;
    QZSLiveControls::Receivers receivers;
    receivers.record = [&](int state, const NSDictionary&) { recordState = state; };
    QZSLiveControls controls(1, std::move(receivers));
    QZSVideoDecoder decoder([&](const AVFrame& frame) {
        controls.keepFrame(frame);
        target->present(scaler.scale(frame, target->targetWidth(), target->targetHeight()));
    });
    decoder.setIdleHandler([] { dispatch_async(dispatch_get_main_queue(), [] {}); });
    auto loop = NSRunLoop::mainRunLoop();
    const auto& all = units();
    uint64_t time = 0, expected = 0;
    // One round decoded first, as a window plays before it records: the recorder takes the picture's size.
    for (const Unit& unit : all) {
        controls.videoUnit(unit.bytes, unit.keyframe, time += 40'000);
        decoder.submit(unit.bytes, unit.keyframe);
        ++expected;
        loop->runUntil([&] { return decoder.idle() && target->drawnCount() >= expected; }, 10);
    }
    const std::string path = scratch(recording ? "window-recording.mp4" : "window-not-recording.mp4");
    std::filesystem::remove(path);
    if (recording) {
        controls.requestRecord(path);
        controls.handleRequests();
        if (recordState != 1) {
            state.SkipWithError("not recording");
            return;
        }
    }
    size_t index = 0;
    for (auto _ : state) {
        const Unit& unit = all[index];
        index = (index + 1) % all.size();
        controls.videoUnit(unit.bytes, unit.keyframe, time += 40'000);
        decoder.submit(unit.bytes, unit.keyframe);
        ++expected;
        loop->runUntil([&] { return decoder.idle() && target->drawnCount() >= expected; }, 10);
    }
    if (recording) {
        controls.requestRecordStop();
        controls.handleRequests();
        if (recordState != 4) state.SkipWithError("the recording did not finish");
    }
    std::filesystem::remove(path);
    state.SetItemsProcessed(int64_t(state.iterations()));
}

void Ours_FrameWhileRecording(benchmark::State& state) { runWindowFrames(state, true); }
void Bare_FrameWhileRecording(benchmark::State& state) { runWindowFrames(state, false); }

}  // namespace

BENCHMARK(Bare_RecordRemux)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Ours_RecordRemux)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Bare_Snapshot)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Ours_Snapshot)->Unit(benchmark::kMillisecond)->UseRealTime();
// "Bare" here is the same window not recording.
BENCHMARK(Bare_FrameWhileRecording)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(Ours_FrameWhileRecording)->Unit(benchmark::kMicrosecond)->UseRealTime();

// What the design asks of each case, as a ratio to its bare counterpart.
NIMBRAVA_BENCH_GOAL(RecordRemux, 1.2);
NIMBRAVA_BENCH_GOAL(Snapshot, 1.2);
NIMBRAVA_BENCH_GOAL(FrameWhileRecording, 1.1);
