// The installer's preview of one channel, against a camera that its owner granted to the signed-in (installer) account
// for remote operation on a local cloud instance (started in test mode by the tests' launcher).
//
// Pairs:
// - PreviewOpen: ours pushes a new SAContractorVideoPreviewController, on a channel model built as the installer's
//   list builds it, onto a navigation controller of the 375 x 667 main window at scale 2; one iteration runs from
//   the push (views built, the realtime request sent) until its window plays (the player SDK's event 9 handled on
//   the main run loop) with a picture in the video view's layer, then lays the window out and draws it; then the
//   page is left (not timed). The bare side makes the same realtime POST with libcurl on a worker thread of its own
//   (the reply posted to the main run loop), reads the entry with nlohmann-json, hands it to a device thread of its
//   own which connects to the device port, says hello and logs in with the entry's login, posts the answer to the
//   main run loop, decodes the first video frame with libavcodec, scales it to the window's pixels with libswscale
//   and posts it to the main run loop, which paints it with Cairo into a surface of the screen's pixels: the same
//   main-loop hops as the page's (reply, connected, picture). Counters of ours: the CPU milliseconds of the push
//   and first layout (views built, request sent), of the wait for the picture and of the first frame drawn.
// - PlayingFrame: a frame of the playing page (the camera's stream at 25 fps through the player SDK): the CPU time of
//   the whole process from one decoded and drawn frame to the next, the screen drawn once a frame. Ours: the page
//   with its operation bar and the pan-tilt panel shown; bare: the same page, window and stream with the bar and
//   the panel hidden (the window playing alone).
// - PlayingCompose (the why of PlayingFrame): the video view's layer given a new picture, as a drawn frame does,
//   and the screen drawn, with and without the bar and the panel, without decoding; PlayingComposeBarOnly and
//   PlayingComposePanelOnly tell which of the two the difference is. Counters: what the last frame recomposed.
// Every pair measures the CPU time of the whole process (the service and its devices run in a process of their own).

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "BareCurlPost.h"
#include "BenchGoal.h"
#include "ContractorBench.h"
#include "LocalCloudBench.h"
#include "PlayerBench.h"
#include "DeviceStream/DeviceStreamProtocol.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSRunLoop.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "QuartzCore/CARenderer.h"
#include "QuartzCore/CARenderer.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"
#include "common/hud/STProgressHUD.h"
#include "contractor/SAContractorVideoPreviewController.h"
#include "contractor/SAContractorsRemoteOperationController.h"
#include "contractor/SAContractorsRemoteOperationModel.h"
#include "home/SAChannelModel.h"
#include "network/SAUserInfo.h"
#include "network/requests/SAMineModuleRequest.h"
#include "ptz/SARTVideoDirectionControlView.h"
#include "support/LocalCloud.h"

namespace {

NIMBRAVA_BENCH_GOAL(PreviewOpen, 1.3);
NIMBRAVA_BENCH_GOAL(PlayingFrame, 1.1);

const std::string kSerial = "NBVREMOTE0701";
const std::string kPassword = "Bench-remote-07";
constexpr const char* kRealtimePath = "/v1/udms/device/media/get_realtime_url";
constexpr double kVideoWidth = 375, kVideoHeight = 375.0 * 9 / 16;

using NimbravaBench::processCPUSeconds;

// A camera of the service's second account, granted to the signed-in (installer) account for remote operation.
NimbravaTest::LocalCloud& cloud() {
    return LocalCloudBench::sharedSignedInCloud([](NimbravaTest::LocalCloud& made) {
        NimbravaTest::SimulatedDevice device;
        device.serial = kSerial;
        device.password = kPassword;
        device.name = "Bench camera";
        device.accessProtocol = "PUBLICCLOUD";
        device.account = NimbravaTest::LocalCloud::remoteOwnerAccount();
        made.addDevice(device);
        made.grantRemoteOperation(NimbravaTest::LocalCloud::remoteOwnerAccount(), made.demoAccount(), {kSerial});
    });
}

// The channel as the installer's list hands it over: the camera's row of the service's remote-operation list
// (its grant's login and abilities), made into a channel model by the list's own code.
SAChannelModel::Ptr listChannel() {
    static const SAChannelModel::Ptr made = [] {
        cloud();
        const PlistValue reply = LocalCloudBench::ask([](auto success, auto fail) {
            SAMineModuleRequest::getSupportRemoteListForContractorsWithParam(NSDictionary{}, success, fail);
        });
        for (const auto& device : SAContractorsRemoteOperationModel::devicesOfData(reply["data"]))
            if (device->deviceSn == kSerial && !device->channelList.empty())
                return SAContractorsRemoteOperationController::channelModelOf(*device->channelList.front());
        return SAChannelModel::Ptr();
    }();
    return made;
}

using ContractorBench::Screen;
using ContractorBench::screen;

bool pictured(const SAContractorVideoPreviewController::Ptr& page) {
    const auto& window = page->containerView;
    return window && window->videoStatus() == 3 && window->videoView() && window->videoView()->layer()->contents();
}

void leave(const SAContractorVideoPreviewController::Ptr& page) {
    auto loop = NSRunLoop::mainRunLoop();
    page->back();
    NSDispatchWaitForBackgroundWork();
    loop->runUntilIdle();
    STProgressHUD::dismiss();
    loop->runUntilIdle();
}

void Ours_PreviewOpen(benchmark::State& state) {
    cloud();
    if (UIScreen::mainScreen()->bounds().size.width != 375) return state.SkipWithError("not the 375-point screen");
    Screen& s = screen();
    auto loop = NSRunLoop::mainRunLoop();
    const auto channel = listChannel();
    if (!channel) return state.SkipWithError("the remote-operation list did not hold the granted camera");
    int connects = 0;
    // Where the time goes: the push (views built, the request sent), the wait for the picture, the first frame.
    double built = 0, waited = 0, drawn = 0;
    for (auto _ : state) {
        const double before = processCPUSeconds();
        auto page = NSNew<SAContractorVideoPreviewController>();
        page->deviceChannelModel = channel;
        s.navigation->pushViewController(page, false);
        // The view loaded and laid out here rather than on the run loop's next pass, to count it apart.
        s.window()->layoutIfNeeded();
        const double pushed = processCPUSeconds();
        const bool playing = loop->runUntil([&] { return pictured(page); }, 10);
        const double pictureCame = processCPUSeconds();
        s.window()->layoutIfNeeded();
        s.window()->render();
        const double after = processCPUSeconds();
        state.SetIterationTime(after - before);
        built += pushed - before, waited += pictureCame - pushed, drawn += after - pictureCame;
        connects += page->connectCount();
        leave(page);
        if (!playing) {
            state.SkipWithError("the preview drew no picture");
            break;
        }
    }
    const double iterations = double(std::max<int64_t>(1, int64_t(state.iterations())));
    state.counters["connects"] = double(connects) / iterations;
    state.counters["pushMs"] = built * 1000 / iterations;
    state.counters["toPictureMs"] = waited * 1000 / iterations;
    state.counters["frameMs"] = drawn * 1000 / iterations;
}

// --- Bare -----------------------------------------------------------------------------------------

// The first decoded frame of one device connection, scaled to the window's pixels, on a thread of its own; the
// device's answer and the picture are posted to the main run loop.
class BareDevice {
public:
    // The picture is scaled into window.picture and not painted there: the main run loop paints it.
    BareDevice(int width, int height) : window(width, height, false) {}
    ~BareDevice() {
        if (_thread.joinable()) _thread.join();
    }
    BareDevice(const BareDevice&) = delete;
    BareDevice& operator=(const BareDevice&) = delete;

    void start(nlohmann::json entry) {
        _thread = std::thread([this, entry = std::move(entry)] { run(entry); });
    }
    // Main thread; shared with the posts, which may come after a late connection was given up.
    struct Progress {
        bool connected = false, drawn = false, failed = false;
    };
    std::shared_ptr<Progress> progress = std::make_shared<Progress>();
    PlayerBench::BareWindow window;

private:
    void post(std::function<void()> block) { dispatch_async(dispatch_get_main_queue(), std::move(block)); }
    void fail() {
        post([progress = progress] { progress->failed = true; });
    }
    void run(const nlohmann::json& entry) {
        using DeviceStream::StreamFrame;
        using DeviceStream::StreamFrameKind;
        const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int yes = 1;
        ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        ::inet_pton(AF_INET, entry.value("ip", "127.0.0.1").c_str(), &address.sin_addr);
        address.sin_port = htons(uint16_t(entry.value("port", 0)));
        const auto sendFrame = [socket](StreamFrameKind kind, const std::string& payload) {
            StreamFrame frame;
            frame.kind = kind;
            frame.payload.assign(payload.begin(), payload.end());
            const auto bytes = DeviceStream::encodeStreamFrame(frame);
            return ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
        };
        const std::string hello = nlohmann::json{{"sn", entry.value("sn", "")}, {"channel", 1}, {"stream", "sub"}}.dump();
        const std::string auth =
            nlohmann::json{{"user", entry.value("user", "")}, {"password", entry.value("password", "")}}.dump();
        if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            !sendFrame(StreamFrameKind::Hello, hello) || !sendFrame(StreamFrameKind::Auth, auth)) {
            ::close(socket);
            return fail();
        }
        DeviceStream::StreamParser parser;
        bool answered = false, done = false;
        LocalCloudBench::readFrames(socket, parser, [&](StreamFrame& next) {
            if (next.kind == StreamFrameKind::Control && !answered) {
                const auto answer = nlohmann::json::parse(next.payload.begin(), next.payload.end(), nullptr, false);
                if (!answer.is_object() || answer.value("result", -1) != 0) return true;
                answered = true;
                post([progress = progress] { progress->connected = true; });
                return false;
            }
            if (next.kind != StreamFrameKind::Video || !answered) return false;
            window.decode({std::move(next.payload), true});
            done = window.context->frame_number > 0;
            return done;
        }, 10);
        ::close(socket);
        if (!done) return fail();
        post([progress = progress] { progress->drawn = true; });
    }

    std::thread _thread;
};

void Bare_PreviewOpen(benchmark::State& state) {
    auto& service = cloud();
    const double scale = UIScreen::mainScreen()->scale();
    const int screenWidth = int(375 * scale), screenHeight = int(667 * scale);
    const int videoWidth = int(kVideoWidth * scale), videoHeight = int(kVideoHeight * scale);
    const std::vector<std::string> fields{"Content-Type: application/json",
                                          "Authorization: Bearer " + SAUserInfo::userInfo()->token()};
    const std::string body =
        nlohmann::json{{"deviceChannels", {{{"deviceSn", kSerial}, {"channelId", 0}, {"streamId", 1}}}}}.dump();
    BenchSupport::BareCurlWorker realtime(service.baseURL() + kRealtimePath, service.caFile(), fields, body);
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, screenWidth, screenHeight);
    auto loop = NSRunLoop::mainRunLoop();
    for (auto _ : state) {
        const double before = processCPUSeconds();
        auto device = std::make_shared<BareDevice>(videoWidth, videoHeight);
        auto refused = std::make_shared<bool>(false);
        realtime.post([device, refused](std::string reply) {
            const auto json = nlohmann::json::parse(reply, nullptr, false);
            const bool listed = json.is_object() && json.contains("data") && json["data"].is_array() && !json["data"].empty();
            const nlohmann::json entry = listed ? json["data"][0] : nlohmann::json();
            if (!entry.is_object() || entry.value("code", 0) != 1000) {
                *refused = true;
                return;
            }
            // The connect text as the page makes it: pretty-printed, backslashes left in.
            const std::string connectText = entry.dump(4);
            benchmark::DoNotOptimize(connectText);
            device->start(entry);
        });
        const bool arrived = loop->runUntil([&] { return *refused || device->progress->drawn || device->progress->failed; }, 10);
        if (device->progress->drawn) {
            cairo_t* cr = cairo_create(target);
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_paint(cr);
            cairo_translate(cr, 0, 64 * scale);
            cairo_set_source_surface(cr, device->window.picture, 0, 0);
            cairo_paint(cr);
            cairo_destroy(cr);
            cairo_surface_flush(target);
        }
        state.SetIterationTime(processCPUSeconds() - before);
        if (!arrived || !device->progress->drawn) {
            state.SkipWithError("the bare connection drew no picture");
            break;
        }
    }
    cairo_surface_destroy(target);
}

// --- Playing ---------------------------------------------------------------------------------------

// The page opened once and playing, its pan-tilt panel shown from the bar.
struct Playing {
    SAContractorVideoPreviewController::Ptr page;
    bool ready = false;

    Playing() {
        cloud();
        Screen& s = screen();
        auto loop = NSRunLoop::mainRunLoop();
        if (!listChannel()) return;
        page = NSNew<SAContractorVideoPreviewController>();
        page->deviceChannelModel = listChannel();
        s.navigation->pushViewController(page, false);
        if (!loop->runUntil([&] { return pictured(page); }, 10)) return;
        // The queries that follow the connection (talk capability, flip) and their HUDs settle first.
        loop->runUntil([] { return false; }, 2);
        STProgressHUD::dismiss();
        loop->runUntilIdle();
        page->serverClickMethodOperationType(1);
        loop->runUntil([] { return false; }, 0.5);
        s.window()->layoutIfNeeded();
        s.window()->render();
        ready = page->operationView && page->videoDirectionControlView && page->containerView->videoStatus() == 3;
    }
    void show(bool withBarAndPanel) { show(withBarAndPanel, withBarAndPanel); }
    void show(bool bar, bool panel) {
        page->operationView->setHidden(!bar);
        if (page->videoDirectionControlView) page->videoDirectionControlView->setHidden(!panel);
        screen().window()->layoutIfNeeded();
        screen().window()->render();
    }
};

Playing& playing() {
    static Playing made;
    return made;
}

void runPlayingFrame(benchmark::State& state, bool withBarAndPanel) {
    Playing& p = playing();
    if (!p.ready) return state.SkipWithError("the preview did not play with its bar and pan-tilt panel");
    p.show(withBarAndPanel);
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    auto loop = NSRunLoop::mainRunLoop();
    const auto& window = screen().window();
    const auto& layer = p.page->containerView->videoView()->layer();
    uint64_t decoded = sdk->decodedCount(SAContractorVideoPreviewController::kLocalChannel);
    for (auto _ : state) {
        const double before = processCPUSeconds();
        const auto shown = layer->contents();
        const bool drawn = loop->runUntil([&] {
            return sdk->decodedCount(SAContractorVideoPreviewController::kLocalChannel) > decoded && layer->contents() != shown;
        }, 2);
        decoded = sdk->decodedCount(SAContractorVideoPreviewController::kLocalChannel);
        window->render();
        state.SetIterationTime(processCPUSeconds() - before);
        if (!drawn || p.page->containerView->videoStatus() != 3) {
            state.SkipWithError("the window stopped playing");
            break;
        }
    }
    p.show(true);
}

void Ours_PlayingFrame(benchmark::State& state) { runPlayingFrame(state, true); }
void Bare_PlayingFrame(benchmark::State& state) { runPlayingFrame(state, false); }

void runPlayingCompose(benchmark::State& state, bool bar, bool panel) {
    Playing& p = playing();
    if (!p.ready) return state.SkipWithError("the preview did not play with its bar and pan-tilt panel");
    p.show(bar, panel);
    const auto& layer = p.page->containerView->videoView()->layer();
    auto loop = NSRunLoop::mainRunLoop();
    // Two pictures the stream drew, given in turn while the stream is paused by not running the main loop.
    std::shared_ptr<const CGImage> pictures[2];
    for (auto& picture : pictures) {
        const auto shown = layer->contents();
        loop->runUntil([&] { return layer->contents() != shown; }, 2);
        picture = layer->contents();
    }
    const auto& window = screen().window();
    size_t round = 0;
    for (auto _ : state) {
        const double before = processCPUSeconds();
        layer->setContents(pictures[round++ % 2]);
        window->render();
        state.SetIterationTime(processCPUSeconds() - before);
    }
    // What one frame recomposed: the video's rectangle alone, or more.
    const auto& stats = window->renderer()->stats();
    state.counters["pixels"] = double(stats.pixelsRecomposed);
    state.counters["composited"] = double(stats.layersComposited);
    state.counters["displayed"] = double(stats.layersDisplayed);
    state.counters["visited"] = double(stats.layersVisited);
    p.show(true);
}

void Ours_PlayingCompose(benchmark::State& state) { runPlayingCompose(state, true, true); }
void Bare_PlayingCompose(benchmark::State& state) { runPlayingCompose(state, false, false); }
// Which of the two costs the difference.
void PlayingComposeBarOnly(benchmark::State& state) { runPlayingCompose(state, true, false); }
void PlayingComposePanelOnly(benchmark::State& state) { runPlayingCompose(state, false, true); }

}  // namespace

BENCHMARK(Bare_PreviewOpen)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Ours_PreviewOpen)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Bare_PlayingFrame)->Iterations(200)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(Ours_PlayingFrame)->Iterations(200)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(Bare_PlayingCompose)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(Ours_PlayingCompose)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(PlayingComposeBarOnly)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(PlayingComposePanelOnly)->UseManualTime()->Unit(benchmark::kMicrosecond);
