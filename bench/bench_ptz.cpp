// The pan-tilt controls: a drag on the live page's direction panel, and a second-generation press to the relay.
//
// Pairs:
// - KnobDrag600: one drag of 600 touch events (down, 598 moves inside the right zone, up), each injected and
//   followed by a run-loop pass of 1/120 s on the manual clock. Ours is the live page's portrait panel with its
//   host (SALivePTZPanels) moving a first-generation camera through the motion tool (the data channel's words are
//   only recorded, no device is connected); the counters "starts" and "stops" per drag must be 1. The bare side
//   is a pan recogniser on a plain view's subview that clamps the translation, moves the subview's centre and
//   calls one block. The knob's spring back after the lift is not timed.
// - SecondPress: a press on a second-generation channel (the panel's right zone, as a drag reaches it) until the
//   relay's reply to "ptz_move_start" came back on the main run loop; its stop is not timed. The bare side posts
//   the same envelope to the same relay with libcurl on a worker thread and posts its completion to the main run
//   loop. Both against one local cloud service started in test mode, both reusing their connection.
// - SteerWhilePlaying: one iteration is one decoded frame of player window 1 playing the simulated
//   first-generation camera, timed as the whole process's CPU time (decoder thread, render target, main loop).
//   Ours is the PTZ page, signed in, with its window playing (the page asks the service and connects it itself)
//   while a finger steers its pad: a move in the right zone every frame, lifted and put down again every 50
//   frames, so the head gets its starts and stops over the same connection. The bare side is the same window
//   (an SAVideoView) playing alone on a plain key window, connected with the camera's connect information, nothing
//   steered. Counter "starts": the starts the head got while ours ran.

#include <benchmark/benchmark.h>

#include <ctime>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BareCurlPost.h"
#include "BenchGoal.h"
#include "BenchWindow.h"
#include "Foundation/NSClock.h"
#include "Foundation/NSJSONSerialization.h"
#include "Foundation/NSRunLoop.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIEventInjector.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIViewFinder.h"
#include "UIKit/UIPanGestureRecognizer.h"
#include "UIKit/UIWindow.h"
#include "home/SAChannelModel.h"
#include "live/SALivePTZPanels.h"
#include "common/categories/NSDate+Extension.h"
#include "network/SAAppSettings.h"
#include "network/SAUserInfo.h"
#include "network/requests/SALoginModuleRequest.h"
#include "network/devicelink/SASecondTransmission.h"
#include "network/devicelink/SASecondVideoTRequest.h"
#include "network/devicelink/SAVideoView.h"
#include "ptz/SARTVideoDirectionControlView.h"
#include "ptz/SASingleCloudControlController.h"
#include "ptz/SAVideoPTZTool.h"
#include "shell/SABaseViewController.h"
#include "support/LocalCloud.h"
#include "support/TestSupport.h"

namespace {

constexpr int kDragEvents = 600;
constexpr double kEventInterval = 1.0 / 120;
const std::string kPassword = "Bench-Ptz-77";
const std::string kFirstCamera = "BENCHPTZ1GEN";
const std::string kSecondCamera = "BENCHPTZ2GEN";

SAVideoView::Ptr playingWindow(const std::string& serial, const std::string& protocol) {
    auto model = NSNew<SAChannelModel>();
    model->deviceSn = serial;
    model->devicePwd = kPassword;
    model->channelId = "0";
    model->accessProtocol = protocol;
    auto view = NSAlloc<SAVideoView>();
    view->initWithFrame(CGRectMake(0, 0, 375, 211));
    view->setChannelModel(model);
    view->setNLocalChannelNumber(1);
    view->setVideoStatus(3);
    return view;
}

// The live page as its pan-tilt panels see it: one playing window, the PTZ button on.
class Page : public SALivePTZPanelsDelegate {
public:
    std::vector<std::shared_ptr<SAVideoView>> ptzVideoViews() override { return {view}; }
    int ptzSelectLocalChannel() override { return 1; }
    bool ptzButtonSelected() override { return true; }
    void setPtzButtonSelected(bool) override {}
    bool ptzLandscapeButtonSelected() override { return false; }
    void setPtzLandscapeButtonSelected(bool) override {}
    void ptzReleaseRecordTalkAndListening(int, bool) override {}
    void ptzPushViewController(const std::shared_ptr<UIViewController>&) override {}
    std::shared_ptr<SAVideoView> view;
};

// A shown key window (the application's main window, where the panel places itself) and the live page's panels.
struct Screen {
    BenchSupport::ShownMainWindow mainWindow;
    std::shared_ptr<Page> page = std::make_shared<Page>();
    SALivePTZPanels::Ptr panels = NSNew<SALivePTZPanels>();
    std::shared_ptr<NSRunLoop> loop = NSRunLoop::mainRunLoop();

    explicit Screen(SAVideoView::Ptr view) {
        page->view = std::move(view);
        panels->setDelegate(page);
    }
    ~Screen() {
        if (const auto& panel = panels->videoDirectionControlView()) panel->hideAlertview();
    }
    UIWindow::Ptr window() const { return mainWindow.window(); }
    // The portrait panel, shown and done popping in.
    SARTVideoDirectionControlView::Ptr openPanel() {
        panels->creatVideoDirectionControlView();
        settle(0.5);
        return panels->videoDirectionControlView();
    }
    // Runs what falls due in the next `seconds`: on the manual clock at once, on the real one as time passes.
    void settle(double seconds) const {
        if (NSClock::isManual()) loop->advance(seconds);
        else loop->runUntil([] { return false; }, seconds);
    }
};

CGPoint centreInWindow(const UIView::Ptr& view) {
    const CGRect b = view->bounds();
    return view->convertPointToView(CGPointMake(CGRectGetMidX(b), CGRectGetMidY(b)), nullptr);
}

// One drag of kDragEvents events from `start`, every move inside the right zone of a pad (30 to 44 points right,
// up to 5 up or down), each event followed by one pass of the loop.
void dragOnce(UIEventInjector& input, NSRunLoop& loop, CGPoint start) {
    input.touchDown(start);
    loop.advance(kEventInterval);
    for (int i = 1; i < kDragEvents - 1; ++i) {
        input.touchMove(CGPointMake(start.x + 30 + i % 15, start.y + (i % 11) - 5));
        loop.advance(kEventInterval);
    }
    input.touchUp();
    loop.advance(kEventInterval);
}

// The manual clock for the drags, so every event has its own time and the spring back runs without waiting.
struct ManualClock {
    ManualClock() { NSClock::useManualClock(); }
    ~ManualClock() {
        NSRunLoop::mainRunLoop()->advance(5);
        NSClock::useRealClock();
    }
};

void Ours_KnobDrag600(benchmark::State& state) {
    ManualClock clock;
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    Screen screen(playingWindow(kFirstCamera, "REDERIRE1"));
    auto panel = screen.openPanel();
    if (!panel) return state.SkipWithError("no panel");
    UIEventInjector input(screen.window());
    const CGPoint start = centreInWindow(panel->circleImgView());
    int64_t starts = 0, stops = 0, drags = 0;
    for (auto _ : state) {
        dragOnce(input, *screen.loop, start);
        state.PauseTiming();
        screen.settle(0.3);  // the knob springs back
        for (const auto& word : sdk->dataSendRecord()) {
            starts += word.bytes.at(0) == 4;
            stops += word.bytes.at(0) == 24;
        }
        sdk->clearDataSendRecord();
        ++drags;
        state.ResumeTiming();
    }
    if (starts != drags || stops != drags) state.SkipWithError("a drag in one zone must send one start and one stop");
    state.counters["starts"] = double(starts) / double(drags);
    state.counters["stops"] = double(stops) / double(drags);
    state.counters["events"] = benchmark::Counter(double(drags) * kDragEvents, benchmark::Counter::kIsRate);
}

void Bare_KnobDrag600(benchmark::State& state) {
    ManualClock clock;
    Screen screen(nullptr);
    const CGFloat side = 210, knobSide = 90, limit = 40;
    auto pad = UIView::viewWithFrame(CGRectMake(20, 420, side, side));
    auto knob = UIView::viewWithFrame(CGRectMake((side - knobSide) / 2, (side - knobSide) / 2, knobSide, knobSide));
    pad->addSubview(knob);
    screen.window()->addSubview(pad);
    int64_t calls = 0;
    const std::function<void(int)> block = [&](int code) { calls += code; };
    auto pan = NSNew<UIPanGestureRecognizer>();
    pan->addTarget(nullptr, [&](UIGestureRecognizer& recogniser) {
        CGPoint offset = pan->translationInView(pad);
        offset.x = std::clamp<CGFloat>(offset.x, -limit, limit);
        offset.y = std::clamp<CGFloat>(offset.y, -limit, limit);
        if (recogniser.state() == UIGestureRecognizerStateChanged)
            knob->setCenter(CGPointMake(side / 2 + offset.x, side / 2 + offset.y));
        block(4);
    });
    knob->addGestureRecognizer(pan);
    UIEventInjector input(screen.window());
    const CGPoint start = centreInWindow(knob);
    for (auto _ : state) {
        dragOnce(input, *screen.loop, start);
        state.PauseTiming();
        knob->setCenter(CGPointMake(side / 2, side / 2));
        screen.settle(0.3);
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(calls);
    state.counters["events"] = benchmark::Counter(double(state.iterations()) * kDragEvents, benchmark::Counter::kIsRate);
}

// The service with a second-generation camera of the demo account, the relay at its "/relay"; kept for the process.
NimbravaTest::LocalCloud& cloud() {
    static NimbravaTest::LocalCloud* shared = [] {
        static NimbravaTest::ScopedTemporaryHome home;
        auto* made = new NimbravaTest::LocalCloud();
        NimbravaTest::SimulatedDevice camera;
        camera.serial = kSecondCamera;
        camera.password = kPassword;
        camera.accessProtocol = "ROROZEDA2";
        made->addDevice(camera);
        NimbravaTest::SimulatedDevice first;
        first.serial = kFirstCamera;
        first.password = kPassword;
        first.accessProtocol = "REDERIRE1";
        made->addDevice(first);
        SAAppSettings settings = SAAppSettings::shared();
        settings.accountBaseURL = settings.deviceBaseURL = made->baseURL();
        settings.caFile = made->caFile();
        SAAppSettings::setShared(settings);
        auto sdk = QZSPlayerSDK::shareInstanceSDK();
        sdk->initPlayerSDK(1, "");
        sdk->setRelayURL(made->baseURL() + "/relay");
        sdk->setDeviceEndpoint("127.0.0.1", made->devicePort());
        SASecondTransmission::sharedManager()->destory();
        return made;
    }();
    return *shared;
}

void Ours_SecondPress(benchmark::State& state) {
    cloud();
    auto view = playingWindow(kSecondCamera, "ROROZEDA2");
    Screen screen(view);
    auto panel = screen.openPanel();
    if (!panel) return state.SkipWithError("no panel");
    auto tool = SAVideoPTZTool::shareInstance();
    const auto answered = [&] { return !tool->hasCommandOnItsWay(view); };
    for (auto _ : state) {
        panel->sendCommandX(40, 0);  // the knob in the right zone: the press
        if (!screen.loop->runUntil(answered, 10)) state.SkipWithError("the press was not answered");
        state.PauseTiming();
        // Released: the head stopped, and the host takes the same direction again at the next press.
        tool->stopControlVideoView(view, 120, 4);
        screen.panels->resetPtzNumber();
        if (!screen.loop->runUntil(answered, 10)) state.SkipWithError("the stop was not answered");
        state.ResumeTiming();
    }
}

void Bare_SecondPress(benchmark::State& state) {
    auto& service = cloud();
    auto model = NSNew<SAChannelModel>();
    model->deviceSn = kSecondCamera;
    model->devicePwd = kPassword;
    model->channelId = "0";
    model->accessProtocol = "ROROZEDA2";
    const NSDictionary command{
        {"method", "ptz_move_start"},
        {"param", NSDictionary{{"panLeft", -120LL}, {"tiltUp", 0LL}, {"zoomIn", 0LL}, {"channelid", 0LL}}}};
    const std::string body =
        NSJSONSerialization::stringWithJSONObject(SASecondVideoTRequest::envelopeWithModel(*model, command)).value_or("{}");
    BenchSupport::runBareCurlPostOnWorker(state, service.baseURL() + "/relay", service.caFile(),
                                          {"Content-Type: application/json"}, body, "ptz_move_start");
}

// ---- Steering while the page plays ----

using NimbravaBench::processCPUSeconds;

// The first-generation camera's connect information, as the service's realtime entry gives it to the player.
std::string firstCameraConnectInfo() {
    const NSDictionary info{{"ip", "127.0.0.1"},     {"port", std::to_string(cloud().devicePort())},
                            {"user", "admin"},       {"password", kPassword},
                            {"protocol", "REDERIRE1"}, {"channel_count", 1LL},
                            {"code", 1000LL},        {"msg", "success"},
                            {"sn", kFirstCamera}};
    return NSJSONSerialization::stringWithJSONObject(PlistValue(info)).value_or("{}");
}

// Counts the events of window 1 for the bare side, which has no page to take them.
class WindowEvents : public ConnectDelegate {
public:
    void VideoEventCallBackChannel(int, int state, const NSDictionary&) override {
        if (state == 9) playing = true;
        NSRunLoop::mainRunLoop()->performBlock([] {});
    }
    std::atomic<bool> playing{false};
};

// Runs the loop until window 1 decoded one more frame; false when none came within a second.
bool nextFrame(NSRunLoop& loop) {
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    const uint64_t shown = sdk->decodedCount(1);
    return loop.runUntil([&] { return sdk->decodedCount(1) > shown; }, 1);
}

constexpr int kFramesAFinger = 50;

// The demo account signed in, as the tests sign in: the page's service requests need its token, and a refused
// one signs the program out, which leaves the page.
bool signIn() {
    auto& service = cloud();
    bool answered = false;
    PlistValue reply;
    SALoginModuleRequest::userLoginWithParame(
        {{"account", service.demoAccount()}, {"password", service.demoPassword()}, {"grantType", "PASSWORD"},
         {"clientID", service.clientId()}, {"attributes", NSDictionary{{"tenantId", service.tenantId()}}}},
        [&](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& got) { reply = got, answered = true; },
        [&](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) { answered = true; });
    NSRunLoop::mainRunLoop()->runUntil([&] { return answered; }, 20);
    if (!reply["data"].isDictionary()) return false;
    NSDictionary record = reply["data"].dictionaryValue();
    record["dateStr"] = NSDateExtension::stringWithFormat(NSDate::date(), "yyyyMMdd HH:mm:ss");
    SAUserInfo::saveToken(record);
    return true;
}

void Ours_SteerWhilePlaying(benchmark::State& state) {
    cloud();
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    auto model = NSNew<SAChannelModel>();
    model->deviceSn = kFirstCamera;
    model->devicePwd = kPassword;
    model->channelId = "0";
    model->accessProtocol = "REDERIRE1";
    model->deviceName = "Bench camera";
    if (!signIn()) return state.SkipWithError("the demo account did not sign in");
    Screen screen(nullptr);
    auto navigation = NSAlloc<UINavigationController>();
    navigation->initWithRootViewController(NSNew<SABaseViewController>());
    screen.window()->setRootViewController(navigation);
    auto page = NSNew<SASingleCloudControlController>();
    page->setDeviceChannelModel(model);
    navigation->pushViewController(page, false);
    screen.window()->layoutIfNeeded();
    // The page asks the service for the realtime address and connects its window itself.
    if (!screen.loop->runUntil([&] { return page->containerView()->videoStatus() == 3; }, 20))
        return state.SkipWithError("the page's video did not play");
    auto knob = UIViewFinder::viewWithAccessibilityIdentifier(page->view(), "ptzKnob", true);
    if (!knob) return state.SkipWithError("no pad on the page");
    UIEventInjector input(screen.window());
    const CGPoint start = centreInWindow(knob);
    sdk->clearDataSendRecord();
    int64_t frames = 0;
    bool down = false;
    for (auto _ : state) {
        const double before = processCPUSeconds();
        if (!down) {
            input.touchDown(start);
            down = true;
        } else if (frames % kFramesAFinger == kFramesAFinger - 1) {
            input.touchUp();
            down = false;
        } else {
            input.touchMove(CGPointMake(start.x + 30 + frames % 15, start.y + (frames % 11) - 5));
        }
        if (!nextFrame(*screen.loop)) {
            state.SkipWithError("no frame within a second");
            break;
        }
        state.SetIterationTime(processCPUSeconds() - before);
        ++frames;
    }
    if (down) input.touchUp();
    int64_t starts = 0;
    for (const auto& word : sdk->dataSendRecord()) starts += word.bytes.at(0) == 4;
    state.counters["starts"] = double(starts);
    if (frames >= kFramesAFinger && starts == 0) state.SkipWithError("the pad steered nothing");
    page->back();
    screen.settle(1);
    sdk->disconnect(1);
    screen.window()->setRootViewController(nullptr);
}

void Bare_SteerWhilePlaying(benchmark::State& state) {
    cloud();
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    Screen screen(nullptr);
    auto window = NSAlloc<SAVideoView>();
    window->initWithFrame(CGRectMake(0, 64, 375, 375.0 * 9 / 16));
    screen.window()->addSubview(window);
    auto events = std::make_shared<WindowEvents>();
    sdk->setConnectDelegate(events);
    sdk->deviceConnect(firstCameraConnectInfo(), 1, window->videoView(), 0, 1, 0);
    if (!screen.loop->runUntil([&] { return events->playing.load(); }, 20))
        return state.SkipWithError("the window did not play");
    for (auto _ : state) {
        const double before = processCPUSeconds();
        if (!nextFrame(*screen.loop)) {
            state.SkipWithError("no frame within a second");
            break;
        }
        state.SetIterationTime(processCPUSeconds() - before);
    }
    sdk->disconnect(1);
    screen.settle(0.5);
    window->removeFromSuperview();
}

}  // namespace

BENCHMARK(Bare_KnobDrag600)->Unit(benchmark::kMillisecond);
BENCHMARK(Ours_KnobDrag600)->Unit(benchmark::kMillisecond);
BENCHMARK(Bare_SecondPress)->UseRealTime();
BENCHMARK(Ours_SecondPress)->UseRealTime();
// About 4 s of 25 frames a second each.
BENCHMARK(Bare_SteerWhilePlaying)->UseManualTime()->Iterations(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(Ours_SteerWhilePlaying)->UseManualTime()->Iterations(100)->Unit(benchmark::kMicrosecond);

// What the design asks of each case, as a ratio to its bare counterpart.
NIMBRAVA_BENCH_GOAL(KnobDrag600, 1.5);
NIMBRAVA_BENCH_GOAL(SecondPress, 1.5);
NIMBRAVA_BENCH_GOAL(SteerWhilePlaying, 1.1);
