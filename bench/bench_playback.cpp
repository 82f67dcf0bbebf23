// The player SDK's playback beside bare clients of the same simulated device (or cloud address) of a local
// cloud instance (started in test mode by the tests' launcher), over loopback.
//
// Pairs:
// - StepToFirstFrame: a playing span of a second-generation camera stepped to another recorded second
//   (playBackStepChannel), to the first picture of that second drawn in the view (read from its block code),
//   beside a bare client that asks the same device for the same second (connect, hello, auth, its answer),
//   reads to the first key frame, decodes it with libavcodec on a worker thread and hands it to the main thread.
// - PageStepToFirstFrame: the second-generation time-axis page's delayed step (afterPlayBackStepMethod, its
//   1 s and 2 s waits left out) on the day it plays of the same camera, to the first picture of the target
//   second drawn in its window, beside a bare playBackStepChannel on an SDK window playing the same span
//   without a page (the same SDK and threads).
// - FileStartToFirstFrame: playerBackFileDeviceInfo of a listed file to its first picture drawn (event 9),
//   beside the same bare client asking for the file.
// - CloudStartToFirstFrame: CloudDeviceConnect of an address the service minted to the first picture drawn,
//   beside a bare libcurl fetch of the same address to its first key frame, decoded and handed over the same way.
// - DownloadByFile, DownloadBySpan: a 20 s recording downloaded into an MP4 file (event 7), beside a bare client
//   reading the same recording from the same device and remuxing it with libavformat into a file; the sound,
//   which this libavformat's MP4 muxer takes only encoded, goes through the same AAC encoder on both sides.
//   The device draws and encodes every picture as it sends it, which bounds both sides alike.
// - DownloadAlarmClip: a 60 s alarm clip of a second-generation camera downloaded by its file as the alarm clip
//   page downloads it (playerDownloadForFileStart with the device's connect text and the clip's path) into an MP4
//   file, beside the same bare client reading the same file and remuxing it.
// - DownloadCloud: the cloud playback page's download of a cloud record (playerDownloadForTimeStart with the
//   address the service minted for the span) into an MP4 file, beside a bare libcurl fetch of the same address
//   remuxed the same way.
// - FilePlay1x, FilePlay16x: the process's CPU time per picture shown while the hotspot file page's call
//   (playerBackFileDeviceInfo, then playBackSetSpeedChannel for 16x) plays the bench's file into a view,
//   beside a bare client reading the same file at the same speed from the device, decoding each unit with
//   libavcodec and painting each picture once (libswscale to BGRA, one Cairo paint), on a thread of its own.
//   The device runs in the local cloud's process, so only the playing side's work is counted.
// - NextFileAfterEnd: the first-generation playback page told that its file ended (event 6) to the next file's
//   first picture drawn (event 9 handled on the main queue: the window plays), beside the same bare client as
//   FileStartToFirstFrame asking the device for the next file.

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <optional>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
}
#include <cairo.h>
#include <curl/curl.h>
#include <nlohmann/json.hpp>

#include "BenchGoal.h"
#include "LocalCloudBench.h"
#include "DeviceStream/DeviceStreamProtocol.h"
#include "PlayerBench.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSURLSession.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "Foundation/NSDateFormatter.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIWindow.h"
#include "home/SAChannelModel.h"
#include "playback/SAFirstPlayBackController.h"
#include "playback/SAVideoPlayBackControllerForTwo.h"
#include "RecordingPicture.h"
#include "support/LocalCloud.h"
#include "support/TestSupport.h"
#include "tools/localcloud/CloudClient.h"

namespace {

using nlohmann::json;
using DeviceStream::StreamFrame;
using DeviceStream::StreamFrameKind;

NIMBRAVA_BENCH_GOAL(StepToFirstFrame, 2.0);
NIMBRAVA_BENCH_GOAL(PageStepToFirstFrame, 1.2);
NIMBRAVA_BENCH_GOAL(FileStartToFirstFrame, 2.0);
NIMBRAVA_BENCH_GOAL(CloudStartToFirstFrame, 1.5);
NIMBRAVA_BENCH_GOAL(DownloadByFile, 1.5);
NIMBRAVA_BENCH_GOAL(DownloadBySpan, 1.5);
NIMBRAVA_BENCH_GOAL(DownloadCloud, 1.5);
NIMBRAVA_BENCH_GOAL(DownloadAlarmClip, 1.2);
NIMBRAVA_BENCH_GOAL(FilePlay1x, 1.3);
NIMBRAVA_BENCH_GOAL(FilePlay16x, 1.3);
NIMBRAVA_BENCH_GOAL(NextFileAfterEnd, 1.5);

constexpr int kViewWidth = 320, kViewHeight = 180;
const std::string kSerial = "BENCHCAM0002";
const std::string kPassword = "bench-password-2";
constexpr int64_t kDownloadSeconds = 20;
constexpr int64_t kLongFileStart = 5 * 3600;
constexpr int64_t kAlarmClipStart = 3 * 3600, kAlarmClipSeconds = 60;

int64_t localMidnight() {
    const std::time_t when = std::time(nullptr);
    std::tm local{};
    localtime_r(&when, &local);
    local.tm_hour = local.tm_min = local.tm_sec = 0;
    local.tm_isdst = -1;
    return int64_t(std::mktime(&local));
}

using LocalCloudBench::localText;

// The instance for the run: a second-generation camera that records by its schedule, a file of its own of
// kDownloadSeconds yesterday, and the demo account's garden camera with its cloud copies.
struct Bench {
    Bench() {
        LocalCloudBench::addBenchCamera(cloud, kSerial, kPassword);
        yesterday = localMidnight() - 86400;
        cloud.changeRecordings({kSerial, 0, "add", yesterday + 3600, yesterday + 3600 + kDownloadSeconds, "alarm"});
        cloud.changeRecordings({kSerial, 0, "add", yesterday + kAlarmClipStart, yesterday + kAlarmClipStart + kAlarmClipSeconds, "alarm"});
        // Ten minutes for playing at 16x, where the device sends key frames only.
        cloud.changeRecordings({kSerial, 0, "add", yesterday + kLongFileStart, yesterday + kLongFileStart + 600, "normal"});
        auto sdk = QZSPlayerSDK::shareInstanceSDK();
        sdk->setDeviceEndpoint("127.0.0.1", cloud.devicePort());
        sdk->setCloudRecordHost("localhost:" + std::to_string(cloud.port()));
        NSURLSessionConfiguration::setDefaultTrustedCertificatesFile(cloud.caFile());
        NimbravaTest::CloudClient client(cloud);
        const std::string token = client.signIn(cloud.demoAccount(), cloud.demoPassword());
        const auto minted = client.call("POST", "/v1/udms/device/cloudstorage/get_playback_url_bytime",
                                        {{"deviceSn", "NBV300000003"}, {"channelId", 0},
                                         {"startTime", localText(yesterday + 7200, "%Y%m%d%H%M%S")},
                                         {"endTime", localText(yesterday + 10800, "%Y%m%d%H%M%S")}},
                                        token);
        cloudAddress = minted.code() == 1000 ? minted.data()["url"].get<std::string>() : std::string();
        const auto span = client.call("POST", "/v1/udms/device/cloudstorage/get_playback_url_bytime",
                                      {{"deviceSn", "NBV300000003"}, {"channelId", 0},
                                       {"startTime", localText(yesterday + 7200, "%Y%m%d%H%M%S")},
                                       {"endTime", localText(yesterday + 7200 + kDownloadSeconds, "%Y%m%d%H%M%S")}},
                                      token);
        cloudDownloadAddress = span.code() == 1000 ? span.data()["url"].get<std::string>() : std::string();
        folder = NimbravaTest::makeTemporaryDirectory("nimbrava-bench-playback-");
    }
    ~Bench() { std::filesystem::remove_all(folder); }
    std::string connectInfo() const { return LocalCloudBench::connectInfo(cloud, kSerial, kPassword); }
    // The path of the bench's own file, as the device lists it.
    std::string filePath(int64_t start = 3600) const {
        return "/mnt/mmc01/record/" + localText(yesterday + start, "%Y%m%d") + "/ch01_" +
               localText(yesterday + start, "%Y%m%d_%H%M%S") + ".mp4";
    }

    NimbravaTest::ScopedTemporaryHome home;
    NimbravaTest::LocalCloud cloud;
    int64_t yesterday = 0;
    std::string cloudAddress;
    std::string cloudDownloadAddress;  // kDownloadSeconds of the garden camera's cloud copy
    std::string folder;
};

Bench& bench() {
    static Bench* shared = new Bench();
    return *shared;
}

std::shared_ptr<UIView> makeView() {
    auto view = std::make_shared<UIView>();
    view->initWithFrame(CGRectMake(0, 0, kViewWidth, kViewHeight));
    return view;
}

// Counts the playback events of window 1 and of downloads; wakes the main run loop on each.
class Events : public ConnectDelegate, public DownDelegate {
public:
    void VideoEventCallBackChannel(int, int state, const NSDictionary&) override {
        if (state == 9) ++playing;
        if (state == 2 || state == 3 || state == 4 || state == 11 || state == 6) ++failed;
        dispatch_async(dispatch_get_main_queue(), [] {});
    }
    void downPlayerId(int, int state, const NSDictionary&) override {
        if (state == 7) ++downloaded;
        if (state != 7 && state != 8) ++failed;
        dispatch_async(dispatch_get_main_queue(), [] {});
    }
    std::atomic<int> playing{0}, downloaded{0}, failed{0};
};

// The second the view shows, from its picture's block code; -1 for none.
int64_t shownSecond(const UIView::Ptr& view) {
    const auto image = view->layer()->contents();
    if (!image || !image->surface()) return -1;
    cairo_surface_t* surface = image->surface();
    const auto moment = LocalCloud::readRecordingBlockCode(cairo_image_surface_get_data(surface),
                                                           cairo_image_surface_get_width(surface),
                                                           cairo_image_surface_get_height(surface),
                                                           cairo_image_surface_get_stride(surface));
    return moment ? moment->second : -1;
}

// --- Ours ----------------------------------------------------------------------------------------------------

// A span of the camera playing in an SDK window, stepped on by 61 s an iteration to the target's first picture.
void stepsOnAPlainWindow(benchmark::State& state) {
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    auto events = std::make_shared<Events>();
    sdk->setConnectDelegate(events);
    auto view = makeView();
    auto loop = NSRunLoop::mainRunLoop();
    const int64_t begin = bench().yesterday + 6 * 3600;
    sdk->playerBackDeviceInfo(bench().connectInfo(), 1, 0, localText(begin), localText(begin + 3600), view, "", 0);
    if (!loop->runUntil([&] { return events->playing > 0 || events->failed > 0; }, 10) || events->failed) {
        state.SkipWithError("no playback");
        return;
    }
    int64_t target = begin + 60;
    for (auto _ : state) {
        target += 61;
        sdk->playBackStepChannel(1, localText(target));
        if (!loop->runUntil([&] { return shownSecond(view) == target; }, 10)) {
            state.SkipWithError("the step's picture never came");
            break;
        }
    }
    sdk->disconnect(1);
    loop->runUntilIdle();
}

void Ours_StepToFirstFrame(benchmark::State& state) { stepsOnAPlainWindow(state); }

void Bare_PageStepToFirstFrame(benchmark::State& state) { stepsOnAPlainWindow(state); }

// The time-axis page, loaded in a window without a navigation controller (its capability question, with no
// channel, takes it nowhere), given the camera's connect info and playing yesterday from its first record.
void Ours_PageStepToFirstFrame(benchmark::State& state) {
    auto window = NSAlloc<UIWindow>();
    window->initWithFrame(CGRectMake(0, 0, 375, 667));
    auto page = NSNew<SAVideoPlayBackControllerForTwo>();
    const int64_t begin = bench().yesterday + 6 * 3600;
    page->currentDate = NSDate::dateWithTimeIntervalSince1970(double(begin));
    window->setRootViewController(page);
    window->makeKeyAndVisible();
    window->layoutIfNeeded();
    auto loop = NSRunLoop::mainRunLoop();
    loop->runUntilIdle();
    page->connectJsonString = bench().connectInfo();
    page->getPlayBackListWithDate(page->currentDate, false);
    if (!loop->runUntil([&] { return page->previewView->videoStatus() == 3; }, 15)) {
        state.SkipWithError("the page did not play");
        window->setRootViewController(nullptr);
        return;
    }
    auto formatter = NSNew<NSDateFormatter>();
    formatter->setDateFormat("yyyy-MM-dd'T'HH:mm:ssXXX");
    const auto view = page->previewView->videoView();
    // Pictures at the bare side's size, where their block code reads.
    page->previewView->setFrame(CGRectMake(0, 0, kViewWidth, kViewHeight));
    window->layoutIfNeeded();
    view->setFrame(CGRectMake(0, 0, kViewWidth, kViewHeight));
    QZSPlayerSDK::shareInstanceSDK()->changeOpenGLViewFrameChannel(1, CGRectMake(0, 0, kViewWidth, kViewHeight));
    int64_t target = begin + 60;
    for (auto _ : state) {
        target += 61;
        page->stepTimeString = formatter->stringFromDate(NSDate::dateWithTimeIntervalSince1970(double(target)));
        page->afterPlayBackStepMethod();
        if (!loop->runUntil([&] { return shownSecond(view) == target; }, 10)) {
            fprintf(stderr, "shown %lld target %lld (%s) view %.0fx%.0f contents %d\n", (long long)shownSecond(view), (long long)target,
                    page->stepTimeString.c_str(), view->bounds().size.width, view->bounds().size.height, view->layer()->contents() != nullptr);
            state.SkipWithError("the step's picture never came");
            break;
        }
    }
    QZSPlayerSDK::shareInstanceSDK()->disconnect(1);
    window->setRootViewController(nullptr);
    loop->runUntilIdle();
}

void Ours_FileStartToFirstFrame(benchmark::State& state) {
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    auto events = std::make_shared<Events>();
    sdk->setConnectDelegate(events);
    auto view = makeView();
    auto loop = NSRunLoop::mainRunLoop();
    for (auto _ : state) {
        const int before = events->playing;
        sdk->playerBackFileDeviceInfo(bench().connectInfo(), bench().filePath(), 0, "", "", view, 0);
        if (!loop->runUntil([&] { return events->playing > before || events->failed > 0; }, 10) || events->failed) {
            state.SkipWithError("no picture");
            break;
        }
        sdk->disconnect(1);
    }
    loop->runUntilIdle();
}

void Ours_CloudStartToFirstFrame(benchmark::State& state) {
    if (bench().cloudAddress.empty()) return state.SkipWithError("no cloud address");
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    auto events = std::make_shared<Events>();
    sdk->setConnectDelegate(events);
    auto view = makeView();
    auto loop = NSRunLoop::mainRunLoop();
    for (auto _ : state) {
        const int before = events->playing;
        sdk->CloudDeviceConnect(bench().cloudAddress, 1, view, 0, 1, 0);
        if (!loop->runUntil([&] { return events->playing > before || events->failed > 0; }, 10) || events->failed) {
            state.SkipWithError("no picture");
            break;
        }
        sdk->disconnect(1);
    }
    loop->runUntilIdle();
}

enum class DownloadFrom { File, Span, Cloud, AlarmClip };

void runOursDownload(benchmark::State& state, DownloadFrom from) {
    const bool byFile = from == DownloadFrom::File || from == DownloadFrom::AlarmClip;
    const std::string file = bench().filePath(from == DownloadFrom::AlarmClip ? kAlarmClipStart : 3600);
    if (from == DownloadFrom::Cloud && bench().cloudDownloadAddress.empty()) return state.SkipWithError("no cloud address");
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    auto events = std::make_shared<Events>();
    sdk->setPlayerBackDownDelegate(events);
    auto loop = NSRunLoop::mainRunLoop();
    const int64_t begin = bench().yesterday + 3600;
    int round = 0;
    for (auto _ : state) {
        const std::string name = "ours" + std::to_string(++round);
        const int before = events->downloaded;
        const int id = byFile ? sdk->playerDownloadForFileStart(bench().connectInfo(), file, "", "", 0,
                                                                bench().folder, name)
                              : sdk->playerDownloadForTimeStart(
                                    from == DownloadFrom::Cloud ? bench().cloudDownloadAddress : bench().connectInfo(), 0,
                                    from == DownloadFrom::Cloud ? 0 : 1, localText(begin), localText(begin + kDownloadSeconds),
                                    0, bench().folder, name);
        if (id < 1 || !loop->runUntil([&] { return events->downloaded > before || events->failed > 0; }, 60) ||
            events->failed) {
            state.SkipWithError("the download failed");
            break;
        }
        state.PauseTiming();
        std::filesystem::remove(bench().folder + "/" + name + ".mp4");
        state.ResumeTiming();
    }
    loop->runUntilIdle();
}

void Ours_DownloadByFile(benchmark::State& state) { runOursDownload(state, DownloadFrom::File); }
void Ours_DownloadBySpan(benchmark::State& state) { runOursDownload(state, DownloadFrom::Span); }
void Ours_DownloadCloud(benchmark::State& state) { runOursDownload(state, DownloadFrom::Cloud); }
void Ours_DownloadAlarmClip(benchmark::State& state) { runOursDownload(state, DownloadFrom::AlarmClip); }

// --- Bare ----------------------------------------------------------------------------------------------------

// A loopback connection to the device with a hello of the mode; -1 when it is refused.
int askDevice(const json& mode) { return LocalCloudBench::askDevice(bench().cloud, kSerial, kPassword, mode); }

using LocalCloudBench::readFrames;

// libavcodec's decoder on a worker thread; the first picture of a key frame goes to the main thread.
struct BareDecoder {
    BareDecoder() {
        const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
        context = avcodec_alloc_context3(codec);
        context->flags |= AV_CODEC_FLAG_LOW_DELAY;
        avcodec_open2(context, codec, nullptr);
        packet = av_packet_alloc();
        frame = av_frame_alloc();
    }
    ~BareDecoder() {
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&context);
    }
    // True once a picture came out.
    bool decode(const std::vector<uint8_t>& unit) {
        av_new_packet(packet, int(unit.size()));
        std::memcpy(packet->data, unit.data(), unit.size());
        avcodec_send_packet(context, packet);
        av_packet_unref(packet);
        return avcodec_receive_frame(context, frame) == 0;
    }
    AVCodecContext* context;
    AVPacket* packet;
    AVFrame* frame;
};

// The first key frame of what `read` brings (it feeds the parser), decoded on a worker, handed to the main
// thread, which waits for it. A kept decoder (a seek on an open stream) is flushed instead of made anew.
void firstPictureOnMain(benchmark::State& state, const std::function<bool(const std::function<bool(StreamFrame&)>&)>& read,
                        BareDecoder* kept = nullptr) {
    auto loop = NSRunLoop::mainRunLoop();
    std::atomic<bool> handed{false}, failed{false};
    std::thread worker([&] {
        std::optional<BareDecoder> made;
        if (kept) avcodec_flush_buffers(kept->context);
        BareDecoder& decoder = kept ? *kept : made.emplace();
        bool keyed = false, pictured = false;
        const bool ok = read([&](StreamFrame& frame) {
            if (frame.kind != StreamFrameKind::Video) return false;
            keyed = keyed || frame.isKeyframe();
            if (!keyed) return false;
            pictured = decoder.decode(frame.payload);
            return pictured;
        });
        if (!ok || !pictured) failed = true;
        dispatch_async(dispatch_get_main_queue(), [&handed] { handed = true; });
    });
    loop->runUntil([&] { return handed.load(); }, 20);
    worker.join();
    if (failed || !handed) state.SkipWithError("no picture");
}

// As the SDK does: one playback connection stays open and each step is a seek on it; the first key frame after
// the device's "seeked" answer is decoded on a worker and handed to the main thread.
void Bare_StepToFirstFrame(benchmark::State& state) {
    const int64_t begin = bench().yesterday + 6 * 3600;
    const int socket = askDevice({{"mode", "playback"}, {"begin", begin}, {"end", begin + 3600}});
    if (socket < 0) return state.SkipWithError("no playback");
    DeviceStream::StreamParser parser;
    BareDecoder decoder;
    const auto sendSeek = [socket](int64_t second, int id) {
        StreamFrame frame;
        frame.kind = StreamFrameKind::Control;
        frame.channel = 1;
        const std::string text = json{{"seek", second}, {"id", id}}.dump();
        frame.payload.assign(text.begin(), text.end());
        const auto bytes = DeviceStream::encodeStreamFrame(frame);
        return ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
    };
    // As the SDK's window, which steps only once it plays: the simulated device reads its session's controls
    // only once its playback has started (what came with the handshake is lost), so a seek sent before it is
    // never answered and the stream flows on without the target second.
    if (!readFrames(socket, parser, [](StreamFrame& frame) { return frame.kind == StreamFrameKind::Video; }, 20)) {
        ::close(socket);
        return state.SkipWithError("no playback");
    }
    int64_t target = begin + 60;
    int id = 0;
    for (auto _ : state) {
        target += 61;
        ++id;
        firstPictureOnMain(state, [&](const std::function<bool(StreamFrame&)>& each) {
            if (!sendSeek(target, id)) return false;
            bool seeked = false;
            return readFrames(socket, parser, [&](StreamFrame& frame) {
                if (frame.kind == StreamFrameKind::Control) {
                    const json control = json::parse(frame.payload.begin(), frame.payload.end(), nullptr, false);
                    seeked = seeked || (control.is_object() && control.value("seeked", -1) == id);
                    return false;
                }
                return seeked && each(frame);
            }, 20);
        }, &decoder);
    }
    ::close(socket);
}

void Bare_FileStartToFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        firstPictureOnMain(state, [&](const std::function<bool(StreamFrame&)>& each) {
            const int socket = askDevice({{"mode", "file"}, {"path", bench().filePath()}});
            if (socket < 0) return false;
            DeviceStream::StreamParser parser;
            const bool ok = readFrames(socket, parser, each, 20);
            ::close(socket);
            return ok;
        });
    }
}

// A libcurl GET of the address whose body is parsed as it comes, stopped once `each` says so.
bool fetchFrames(const std::string& url, const std::function<bool(StreamFrame&)>& each) {
    struct Sink {
        DeviceStream::StreamParser parser;
        const std::function<bool(StreamFrame&)>* each;
        bool done = false;
    } sink;
    sink.each = &each;
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_CAINFO, bench().cloud.caFile().c_str());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 20L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t count, void* target) -> size_t {
        auto* sink = static_cast<Sink*>(target);
        if (!sink->parser.feed(reinterpret_cast<const uint8_t*>(data), size * count)) return 0;
        while (auto frame = sink->parser.nextFrame())
            if ((*sink->each)(*frame)) {
                sink->done = true;
                return 0;  // enough: the transfer stops here
            }
        return size * count;
    });
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    return sink.done;
}

void Bare_CloudStartToFirstFrame(benchmark::State& state) {
    if (bench().cloudAddress.empty()) return state.SkipWithError("no cloud address");
    for (auto _ : state) {
        firstPictureOnMain(state, [&](const std::function<bool(StreamFrame&)>& each) {
            return fetchFrames(bench().cloudAddress + "&speed=0", each);
        });
    }
}

// libavformat's MP4 muxer over the device's units, with its sound through libavcodec's AAC encoder.
class BareRemux {
public:
    explicit BareRemux(const std::string& path) : _path(path) {}
    ~BareRemux() {
        if (_sound) avcodec_free_context(&_sound);
        av_frame_free(&_frame);
        av_packet_free(&_packet);
        if (_format) {
            if (_format->pb) avio_closep(&_format->pb);
            avformat_free_context(_format);
        }
    }
    bool video(const StreamFrame& unit, int width, int height) {
        if (!_started) {
            if (!unit.isKeyframe()) return true;  // pictures begin at the first key frame
            if (!start(unit, width, height)) return false;
            _started = true;
        }
        if (_firstVideo < 0) _firstVideo = int64_t(unit.timestamp);
        av_new_packet(_packet, int(unit.payload.size()));
        std::memcpy(_packet->data, unit.payload.data(), unit.payload.size());
        _packet->stream_index = 0;
        _packet->pts = _packet->dts = int64_t(unit.timestamp) - _firstVideo;
        if (unit.isKeyframe()) _packet->flags |= AV_PKT_FLAG_KEY;
        return av_interleaved_write_frame(_format, _packet) >= 0;
    }
    bool sound(const StreamFrame& unit) {
        if (!_started) return true;
        const auto* samples = reinterpret_cast<const int16_t*>(unit.payload.data());
        for (size_t i = 0; i < unit.payload.size() / 2; ++i) _pending.push_back(float(samples[i]) / 32768.0f);
        return encode(false);
    }
    bool finish() { return _started && encode(true) && av_write_trailer(_format) >= 0; }

private:
    bool start(const StreamFrame& key, int width, int height) {
        if (avformat_alloc_output_context2(&_format, nullptr, "mp4", _path.c_str()) < 0) return false;
        AVStream* picture = avformat_new_stream(_format, nullptr);
        picture->time_base = {1, 1'000'000};
        picture->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
        picture->codecpar->codec_id = AV_CODEC_ID_H264;
        picture->codecpar->width = width;
        picture->codecpar->height = height;
        // The parameter sets in front of the key frame (Annex B) serve as the stream's extradata as they are.
        picture->codecpar->extradata = static_cast<uint8_t*>(av_mallocz(key.payload.size() + AV_INPUT_BUFFER_PADDING_SIZE));
        std::memcpy(picture->codecpar->extradata, key.payload.data(), key.payload.size());
        picture->codecpar->extradata_size = int(key.payload.size());
        const AVCodec* aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
        _sound = avcodec_alloc_context3(aac);
        _sound->sample_rate = 8000;
        _sound->sample_fmt = AV_SAMPLE_FMT_FLTP;
        av_channel_layout_default(&_sound->ch_layout, 1);
        _sound->bit_rate = 24'000;
        _sound->time_base = {1, 8000};
        _sound->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(_sound, aac, nullptr) < 0) return false;
        AVStream* audio = avformat_new_stream(_format, nullptr);
        audio->time_base = {1, 8000};
        avcodec_parameters_from_context(audio->codecpar, _sound);
        _packet = av_packet_alloc();
        _frame = av_frame_alloc();
        return avio_open(&_format->pb, _path.c_str(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(_format, nullptr) >= 0;
    }
    bool encode(bool flush) {
        const int size = _sound->frame_size;
        while (int(_pending.size()) >= size || (flush && !_pending.empty())) {
            av_frame_unref(_frame);
            _frame->nb_samples = size;
            _frame->format = AV_SAMPLE_FMT_FLTP;
            av_channel_layout_default(&_frame->ch_layout, 1);
            if (av_frame_get_buffer(_frame, 0) < 0) return false;
            auto* out = reinterpret_cast<float*>(_frame->data[0]);
            const size_t taken = std::min(_pending.size(), size_t(size));
            std::copy(_pending.begin(), _pending.begin() + long(taken), out);
            std::fill(out + taken, out + size, 0.0f);
            _pending.erase(_pending.begin(), _pending.begin() + long(taken));
            _frame->pts = _soundPts;
            _soundPts += size;
            if (avcodec_send_frame(_sound, _frame) < 0 || !drain()) return false;
        }
        if (flush && (avcodec_send_frame(_sound, nullptr) < 0 || !drain())) return false;
        return true;
    }
    bool drain() {
        while (avcodec_receive_packet(_sound, _packet) == 0) {
            _packet->stream_index = 1;
            av_packet_rescale_ts(_packet, _sound->time_base, _format->streams[1]->time_base);
            if (av_interleaved_write_frame(_format, _packet) < 0) return false;
        }
        return true;
    }

    std::string _path;
    AVFormatContext* _format = nullptr;
    AVCodecContext* _sound = nullptr;
    AVPacket* _packet = nullptr;
    AVFrame* _frame = nullptr;
    std::vector<float> _pending;
    int64_t _soundPts = 0;
    int64_t _firstVideo = -1;
    bool _started = false;
};

void runBareDownload(benchmark::State& state, DownloadFrom from) {
    const bool byFile = from == DownloadFrom::File || from == DownloadFrom::AlarmClip;
    const std::string file = bench().filePath(from == DownloadFrom::AlarmClip ? kAlarmClipStart : 3600);
    if (from == DownloadFrom::Cloud && bench().cloudDownloadAddress.empty()) return state.SkipWithError("no cloud address");
    auto loop = NSRunLoop::mainRunLoop();
    const int64_t begin = bench().yesterday + 3600;
    int round = 0;
    for (auto _ : state) {
        const std::string path = bench().folder + "/bare" + std::to_string(++round) + ".mp4";
        std::atomic<bool> handed{false}, written{false};
        // On a thread of its own, as the SDK's download runs, its end handed to the main thread.
        std::thread worker([&] {
            const int socket = from == DownloadFrom::Cloud
                                   ? -1
                                   : askDevice(byFile ? json{{"mode", "download"}, {"path", file}}
                                                      : json{{"mode", "download"}, {"begin", begin}, {"end", begin + kDownloadSeconds}});
            if (socket >= 0 || from == DownloadFrom::Cloud) {
                BareRemux remux(path);
                DeviceStream::StreamParser parser;
                int width = 0, height = 0;
                bool ok = true;
                const auto each = [&](StreamFrame& frame) {
                    if (frame.kind == StreamFrameKind::Control) {
                        const json control = json::parse(frame.payload.begin(), frame.payload.end(), nullptr, false);
                        if (control.contains("download")) {
                            width = control["download"].value("width", 0);
                            height = control["download"].value("height", 0);
                        }
                        return control.value("event", std::string()) == "end";
                    }
                    if (frame.kind == StreamFrameKind::Video) ok = ok && remux.video(frame, width, height);
                    if (frame.kind == StreamFrameKind::Talk) ok = ok && remux.sound(frame);
                    return false;
                };
                const bool ended = from == DownloadFrom::Cloud
                                       ? fetchFrames(bench().cloudDownloadAddress + "&mode=download", each)
                                       : readFrames(socket, parser, each);
                written = ended && ok && remux.finish();
                if (socket >= 0) ::close(socket);
            }
            dispatch_async(dispatch_get_main_queue(), [&handed] { handed = true; });
        });
        loop->runUntil([&] { return handed.load(); }, 60);
        worker.join();
        if (!written) {
            state.SkipWithError("the bare download failed");
            break;
        }
        state.PauseTiming();
        std::filesystem::remove(path);
        state.ResumeTiming();
    }
}

void Bare_DownloadByFile(benchmark::State& state) { runBareDownload(state, DownloadFrom::File); }
void Bare_DownloadBySpan(benchmark::State& state) { runBareDownload(state, DownloadFrom::Span); }
void Bare_DownloadCloud(benchmark::State& state) { runBareDownload(state, DownloadFrom::Cloud); }
void Bare_DownloadAlarmClip(benchmark::State& state) { runBareDownload(state, DownloadFrom::AlarmClip); }

// --- Playing a file at a speed: CPU time per picture shown ---------------------------------------------------

constexpr int kFileSpeeds[] = {0, 4};  // 1x, 16x

void Ours_FilePlay(benchmark::State& state, int speed) {
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    auto events = std::make_shared<Events>();
    sdk->setConnectDelegate(events);
    auto view = makeView();
    auto loop = NSRunLoop::mainRunLoop();
    sdk->playerBackFileDeviceInfo(bench().connectInfo(), bench().filePath(kLongFileStart), 0, "", "", view, 0);
    if (!loop->runUntil([&] { return events->playing > 0 || events->failed > 0; }, 10) || events->failed) {
        state.SkipWithError("no playback");
        return;
    }
    if (speed != 0) sdk->playBackSetSpeedChannel(1, speed);
    for (auto _ : state) {
        const double before = PlayerBench::processCPUSeconds();
        const uint64_t shown = sdk->decodedCount(1);
        if (!loop->runUntil([&] { return sdk->decodedCount(1) > shown; }, 5)) {
            state.SkipWithError("the file stopped showing pictures");
            break;
        }
        state.SetIterationTime(PlayerBench::processCPUSeconds() - before);
    }
    sdk->disconnect(1);
    loop->runUntilIdle();
}

void Bare_FilePlay(benchmark::State& state, int speed) {
    auto loop = NSRunLoop::mainRunLoop();
    const int socket = askDevice({{"mode", "file"}, {"path", bench().filePath(kLongFileStart)}});
    if (socket < 0) return state.SkipWithError("no playback");
    // As the page does: the speed once the file plays.
    const auto sendSpeed = [socket, speed] {
        StreamFrame control;
        control.kind = StreamFrameKind::Control;
        control.channel = 1;
        const std::string text = json{{"speed", speed}}.dump();
        control.payload.assign(text.begin(), text.end());
        const auto bytes = DeviceStream::encodeStreamFrame(control);
        ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    };
    std::atomic<uint64_t> painted{0};
    std::atomic<bool> stop{false}, ended{false};
    std::thread worker([&] {
        PlayerBench::BareWindow window(kViewWidth * 2, kViewHeight * 2);
        DeviceStream::StreamParser parser;
        readFrames(socket, parser, [&](StreamFrame& frame) {
            if (frame.kind == StreamFrameKind::Video) {
                const int64_t before = window.context->frame_number;
                window.decode({frame.payload, frame.isKeyframe()});
                if (window.context->frame_number > before) {
                    if (painted == 0 && speed != 0) sendSpeed();
                    ++painted;
                    dispatch_async(dispatch_get_main_queue(), [] {});
                }
            }
            return stop.load();
        }, 600);
        ended = true;
        dispatch_async(dispatch_get_main_queue(), [] {});
    });
    for (auto _ : state) {
        const double before = PlayerBench::processCPUSeconds();
        const uint64_t shown = painted;
        if (!loop->runUntil([&] { return painted > shown || ended; }, 5) || painted == shown) {
            state.SkipWithError("the file stopped showing pictures");
            break;
        }
        state.SetIterationTime(PlayerBench::processCPUSeconds() - before);
    }
    stop = true;
    ::shutdown(socket, SHUT_RDWR);
    worker.join();
    ::close(socket);
    loop->runUntilIdle();
}

void Ours_FilePlay1x(benchmark::State& state) { Ours_FilePlay(state, kFileSpeeds[0]); }
void Ours_FilePlay16x(benchmark::State& state) { Ours_FilePlay(state, kFileSpeeds[1]); }
void Bare_FilePlay1x(benchmark::State& state) { Bare_FilePlay(state, kFileSpeeds[0]); }
void Bare_FilePlay16x(benchmark::State& state) { Bare_FilePlay(state, kFileSpeeds[1]); }

// The page on a window, its day one listed file after another (the bench's own), the first one playing.
void Ours_NextFileAfterEnd(benchmark::State& state) {
    auto loop = NSRunLoop::mainRunLoop();
    auto window = NSAlloc<UIWindow>();
    window->initWithFrame(CGRectMake(0, 0, 375, 667));
    auto navigation = NSNew<UINavigationController>();
    navigation->pushViewController(NSNew<UIViewController>(), false);
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    auto page = NSNew<SAFirstPlayBackController>();
    page->devideSn = kSerial;
    auto channel = NSNew<SAChannelModel>();
    channel->deviceSn = kSerial;
    channel->channelId = "0";
    channel->accessProtocol = "REDERIRE1";
    page->channelModel = channel;
    navigation->pushViewController(page, false);
    window->layoutIfNeeded();
    // Its own day request finds no signed-in account and fails; the bench hands it the day.
    loop->runUntil([&] { return page->previewView->videoStatus() == 5; }, 10);
    page->infoJsonString = bench().connectInfo();
    page->dataModel = NSNew<SANimbravaPlaybackFileModel>();
    page->dataModel->result = NSNew<SANimbravaPlaybackFile_Result_Model>();
    for (int i = 0; i < 200; ++i) {
        auto record = NSNew<SANimbravaPlaybackFile_Records_Model>();
        record->file_path = bench().filePath();
        page->dataModel->result->records.push_back(record);
    }
    page->hasRecord = true;
    page->startPlayVideoWithFileIndex(0);
    if (!loop->runUntil([&] { return page->previewView->videoStatus() == 3; }, 10)) {
        state.SkipWithError("the first file did not play");
        return;
    }
    for (auto _ : state) {
        const NSInteger before = page->playIndex();
        page->VideoEventCallBackChannel(1, 6, {});
        if (!loop->runUntil([&] { return page->playIndex() == before + 1 && page->previewView->videoStatus() == 3; }, 10)) {
            state.SkipWithError("the next file did not play");
            break;
        }
    }
    page->back();
    loop->runUntilIdle();
    window->setRootViewController(nullptr);
    loop->runUntilIdle();
}

void Bare_NextFileAfterEnd(benchmark::State& state) { Bare_FileStartToFirstFrame(state); }

}  // namespace

BENCHMARK(Bare_StepToFirstFrame)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Ours_StepToFirstFrame)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Bare_PageStepToFirstFrame)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Ours_PageStepToFirstFrame)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Bare_FileStartToFirstFrame)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Ours_FileStartToFirstFrame)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Bare_CloudStartToFirstFrame)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Ours_CloudStartToFirstFrame)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Bare_DownloadByFile)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Ours_DownloadByFile)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Bare_DownloadBySpan)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Ours_DownloadBySpan)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Bare_DownloadCloud)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Ours_DownloadCloud)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Bare_DownloadAlarmClip)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Ours_DownloadAlarmClip)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Bare_FilePlay1x)->UseManualTime()->Iterations(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(Ours_FilePlay1x)->UseManualTime()->Iterations(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(Bare_FilePlay16x)->UseManualTime()->Iterations(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(Ours_FilePlay16x)->UseManualTime()->Iterations(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(Bare_NextFileAfterEnd)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Ours_NextFileAfterEnd)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();
