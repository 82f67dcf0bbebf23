// The SDK's windows against devices on loopback: the local cloud service's simulated devices, and a scripted
// device for the answers those do not give. Events are read as the receivers get them, on the SDK's threads.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "Foundation/NSLog.h"
#include "Foundation/NSThread.h"
#include "H264Encoder.h"
#include "QZSPlayerSDK/QZSFrameScaler.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "ScriptedDevice.h"
#include "TestPicture.h"
#include "support/LocalCloud.h"
#include "support/Pixels.h"
#include "support/RunLoopTest.h"
#include "support/TestSupport.h"

namespace {

using nlohmann::json;
using NimbravaTest::DeviceScript;
using NimbravaTest::Pixel;
using NimbravaTest::ScriptedDevice;
using Cloud = NimbravaTest::LocalCloud;

constexpr double kWait = 20;  // real seconds a test waits for another thread at most
// The quote, backslash and slashes need care in JSON, so a connection that gets in with this
// password also shows that escaping and parsing agree.
const std::string kPassword = "pa\"ss\\wo/rd'1";

// One receiver's callback as it came in. The time is taken when the Event is built inside the
// callback and survives copying, so differences between events are differences of arrival.
struct Event {
    int channel;
    int state;
    NSDictionary msg;
    bool onMain;
    std::chrono::steady_clock::time_point at = std::chrono::steady_clock::now();
};

// The connect and data receiver of the tests: keeps what arrives and wakes the main run loop's wait.
class Recorder : public ConnectDelegate, public NimbravaSendDataDelegate {
public:
    void VideoEventCallBackChannel(int channel, int state, const NSDictionary& msg) override {
        {
            // The lock covers only the push. The empty block is posted after it is released, so
            // the main thread it wakes can take the lock at once.
            std::lock_guard lock(_mutex);
            _events.push_back({channel, state, msg, NSThread::isMainThread()});
        }
        // The block does nothing itself, but running it makes the main run loop look at the waited
        // condition again.
        dispatch_async(dispatch_get_main_queue(), [] {});
    }
    void nimbravaSendDataCallBackChannel(int channel, int state, const NSDictionary& reply) override {
        {
            std::lock_guard lock(_mutex);
            _replies.push_back({channel, state, reply, NSThread::isMainThread()});
        }
        dispatch_async(dispatch_get_main_queue(), [] {});
    }
    // The events of one window are picked out in the order they came. Several windows may run at
    // once, so their events can be mixed in the full list.
    std::vector<Event> events(int channel) const {
        std::lock_guard lock(_mutex);
        std::vector<Event> found;
        for (const auto& event : _events)
            if (event.channel == channel) found.push_back(event);
        return found;
    }
    std::vector<int> states(int channel) const {
        std::vector<int> states;
        for (const auto& event : events(channel)) states.push_back(event.state);
        return states;
    }
    // This counts the events of all windows, which is what tests need to show that nothing at all
    // came any more.
    size_t count() const {
        std::lock_guard lock(_mutex);
        return _events.size();
    }
    std::vector<Event> replies() const {
        std::lock_guard lock(_mutex);
        return _replies;
    }

private:
    mutable std::mutex _mutex;
    std::vector<Event> _events;
    std::vector<Event> _replies;
};

// States 1, 14 and 9 are the steps of a connection that goes well: started, accepted, picture
// drawn. Every other state ends it, so {1, 14, 9, 12} is over and {1, 14} is not.
bool isTerminal(int state) {
    return state != 1 && state != 14 && state != 9;
}

// Connect info as the application writes it: pretty-printed, slashes as they are.
std::string connectInfo(const std::string& serial, const std::string& password, const std::string& ip, json port,
                        const std::string& user = "admin") {
    // The port is taken as json because it may be written as a number or as a text. Both forms
    // occur in these tests.
    return json{{"ip", ip},           {"port", port},         {"user", user},  {"password", password},
                {"protocol", "REDERIRE1"}, {"channel_count", 1}, {"code", 1000}, {"msg", "success"},
                {"sn", serial}}
        .dump(4);
}

// The count is in pictures. The encoder may return any number of units for one picture, so they
// are collected in a flat list, each with its keyframe mark.
std::vector<std::pair<std::vector<uint8_t>, bool>> encodedUnits(int count) {
    LocalCloud::H264Encoder encoder({640, 360, 25, 50, 0});
    std::vector<std::pair<std::vector<uint8_t>, bool>> units;
    for (int i = 0; i < count; ++i) {
        const auto picture = LocalCloud::drawTestPicture({"Channel 1", "SCRIPTED", 0, uint64_t(i)}, 640, 360);
        for (auto& unit : encoder.encode(picture)) units.emplace_back(std::move(unit.bytes), unit.keyframe);
    }
    return units;
}

// Starts from the default faults and lets the caller change what it needs, so a fault fits into
// one expression of a case table.
NimbravaTest::DeviceFaults faultsWith(const std::function<void(NimbravaTest::DeviceFaults&)>& set) {
    NimbravaTest::DeviceFaults faults;
    set(faults);
    return faults;
}

// Without a result the device takes the hello and auth and never answers. 0 accepts the connection
// and other numbers refuse it. With the default ending the device keeps the connection open after
// its video.
DeviceScript script(std::optional<int> result, std::vector<std::pair<std::vector<uint8_t>, bool>> video = {},
                    DeviceScript::Ending ending = DeviceScript::Ending::Hold) {
    DeviceScript script;
    script.result = result;
    script.video = std::move(video);
    script.ending = ending;
    return script;
}

// The stride is in bytes and a pixel takes four. With a stride of 2560, pixel (10, 2) starts at 2
// * 2560 + 40 = 5160. The word is copied because the byte buffer need not be aligned for a 32-bit
// read.
Pixel sourcePixel(const LocalCloud::TestPictureFrame& picture, int x, int y) {
    uint32_t word;
    std::memcpy(&word, picture.pixels.data() + size_t(y) * size_t(picture.stride) + size_t(x) * 4, 4);
    return NimbravaTest::pixelFromWord(word);
}

class QZSPlayerSDKConnectionTest : public NimbravaTest::RunLoopTest {
public:  // the case tables reach the helpers through the fixture
    static void SetUpTestSuite() { _cloud = new Cloud(); }
    static void TearDownTestSuite() {
        delete _cloud;
        _cloud = nullptr;
    }
    static Cloud& cloud() { return *_cloud; }

    void SetUp() override {
        RunLoopTest::SetUp();
        // The SDK is one instance for all tests, and some of them change the endpoint and the time
        // limits. They are therefore set here for each test and not taken as defaults.
        ASSERT_TRUE(sdk->setDeviceEndpoint("127.0.0.1", cloud().devicePort()));
        sdk->setConnectTimeout(10);
        sdk->setStreamStallTimeout(10);
        sdk->clearConnectionRecord();
        sdk->setConnectDelegate(recorder);
        sdk->setNimbravaSendDataDelegate(recorder);
    }
    void TearDown() override {
        // Windows of the shared SDK would outlive the test otherwise. Disconnecting an idle window
        // does no harm, so all sixteen are covered without asking which were used.
        for (int ch = 1; ch <= 16; ++ch) sdk->disconnect(ch);
        sdk->setStreamStallTimeout(10);
        // The probing is stopped before its list is emptied, and the base class goes last because
        // its run loop serves the calls above.
        sdk->playerPreconnectionDeinit();
        sdk->playerPreconnectionClear();
        RunLoopTest::TearDown();
    }

    // A device of the test's own in the service (so faults and counts never leak between tests).
    std::string addDevice(const std::string& suffix = "", int channels = 1) {
        std::string serial = std::string("SDK") + testing::UnitTest::GetInstance()->current_test_info()->name();
        // The name is cut before the suffix is added, so two devices of one long-named test still
        // differ. The first case of EachFaultGivesItsEventSequence, for example, uses
        // SDKEachFaultGivesItsEventSequenceW.
        serial = serial.substr(0, 50) + suffix;
        NimbravaTest::SimulatedDevice device;
        device.serial = serial;
        device.password = kPassword;
        device.name = "Test device";
        device.deviceType = channels > 1 ? "NVR" : "IPC";
        device.channels = channels;
        cloud().addDevice(device);
        // The cloud lives as long as the suite, so a repeated run of the same test would meet the
        // same serial. Default faults give it a fresh start.
        cloud().setDeviceFaults(serial, {});
        return serial;
    }
    std::string infoFor(const std::string& serial, const std::string& password = kPassword) {
        return connectInfo(serial, password, "127.0.0.1", std::to_string(cloud().devicePort()));
    }
    UIView::Ptr makeView(CGFloat width, CGFloat height) {
        auto view = std::make_shared<UIView>();
        view->initWithFrame(CGRectMake(0, 0, width, height));
        return view;
    }
    // This relies on the callbacks of the Recorder to wake the loop. A condition that changes
    // without a callback belongs in waitLooking().
    bool waitFor(const std::function<bool()>& condition) { return loop->runUntil(condition, kWait); }
    // For what the SDK changes without a callback (the pre-connection probes): the main run loop is woken
    // every few milliseconds to look again.
    bool waitLooking(const std::function<bool()>& condition) {
        std::mutex mutex;
        std::condition_variable changed;
        bool done = false;
        // The waker posts an empty block each time five milliseconds pass without done being set,
        // and leaves its loop as soon as it is.
        std::thread waker([&] {
            std::unique_lock lock(mutex);
            while (!changed.wait_for(lock, std::chrono::milliseconds(5), [&] { return done; }))
                dispatch_async(dispatch_get_main_queue(), [] {});
        });
        const bool held = loop->runUntil(condition, kWait);
        {
            // The flag is set under the mutex, so the waker cannot miss it between its check and
            // its sleep.
            std::lock_guard lock(mutex);
            done = true;
        }
        changed.notify_all();
        // The thread uses the locals of this method by reference, so it has to be gone before they
        // are.
        waker.join();
        // Blocks the waker posted after the condition held are run off here and do not reach the
        // next wait.
        loop->runUntilIdle();
        return held;
    }
    bool waitForState(int ch, int state) {
        return waitFor([&] {
            // The state is looked for in the whole list, since later events may already have come
            // in by the time the loop looks.
            const auto states = recorder->states(ch);
            return std::find(states.begin(), states.end(), state) != states.end();
        });
    }
    bool waitForEnd(int ch) {
        return waitFor([&] {
            // Only the last state counts. On a window used before, an old ending would satisfy
            // this at once, which is why the case loops take a new window number each round.
            const auto states = recorder->states(ch);
            return !states.empty() && isTerminal(states.back());
        });
    }
    // Window ch on a fresh view (kept by the test), connected with the connect info to the device's channel.
    void connectWith(int ch, const std::string& info, int remoteChannel = 0) {
        // The window does not keep its view alive, so the test has to hold it for as long as
        // pictures are expected.
        scriptedViews.push_back(makeView(160, 90));
        // ASSERT in a helper leaves only the helper. The test goes on and then fails at its next
        // wait.
        ASSERT_EQ(sdk->deviceConnect(info, ch, scriptedViews.back(), remoteChannel, 1, 0), 0);
    }
    // The same, to the scripted device.
    void connectScripted(int ch, const ScriptedDevice& device, const std::string& serial = "SCRIPTED") {
        connectWith(ch, connectInfo(serial, kPassword, "127.0.0.1", device.port()));
    }
    // The last event's msg: {"code": code}, or empty for a code below 0.
    void expectLastCode(int ch, int code) {
        const auto events = recorder->events(ch);
        ASSERT_FALSE(events.empty());
        if (code < 0) {
            EXPECT_TRUE(events.back().msg.empty());
        } else {
            // The whole message is compared, so any further member beside the code is a failure
            // too.
            EXPECT_EQ(PlistValue(events.back().msg), PlistValue(NSDictionary{{"code", code}}));
        }
    }
    // The picture in the view, next to the device's own: its colour bands, between the texts and the bar.
    void expectDevicePicture(const UIView::Ptr& view, const std::string& serial) {
        const auto image = std::const_pointer_cast<CGImage>(view->layer()->contents());
        ASSERT_TRUE(image);
        const int width = int(view->bounds().size.width), height = int(view->bounds().size.height);
        EXPECT_EQ(image->width(), size_t(width));
        EXPECT_EQ(image->height(), size_t(height));
        // The picture is drawn with frame number 0 although the view may show a later one. That
        // works because the sampled rows hold only the colour bands, which are the same in every
        // frame.
        const auto source = LocalCloud::drawTestPicture({"Channel 1", serial, 0, 0}, 640, 360);
        // The device's picture is wider than a square view, so there it leaves bars above and
        // below. The sample points have to be moved by the origin of this rectangle.
        const CGRect fit = QZSFrameScaler::fittedRect(640, 360, width, height);
        for (double fy : {0.62, 0.66, 0.70}) {
            for (int band = 0; band < 7; ++band) {
                for (double fx : {0.3, 0.7}) {
                    // Each of the seven bands is about 91 pixels wide and is sampled at 0.3 and
                    // 0.7 of its width. For band 0 that is x = 27 and x = 64, well away from the
                    // edges where scaling mixes neighbouring colours.
                    const int sx = int(640 * (band + fx) / 7), sy = int(360 * fy);
                    // The source point is scaled and shifted into the view. In a view 320 wide, 27
                    // becomes 13.5 and is cut to 13.
                    const size_t x = size_t(fit.origin.x + sx * fit.size.width / 640);
                    const size_t y = size_t(fit.origin.y + sy * fit.size.height / 360);
                    const Pixel seen = NimbravaTest::pixelAt(image, x, y), expected = sourcePixel(source, sx, sy);
                    // H.264 loses detail and the scaler blends pixels, so the colours are compared
                    // with a tolerance.
                    EXPECT_TRUE(seen.near(expected, 16)) << "at " << x << ", " << y << ": " << seen << " not " << expected;
                }
            }
        }
        // Only a view with a bar of more than one row is checked. Its top row must then be black
        // and not left over or stretched.
        if (fit.origin.y > 1) {
            EXPECT_EQ(NimbravaTest::pixelAt(image, size_t(width / 2), 0), NimbravaTest::kBlack);
        }
    }

    QZSPlayerSDK::Ptr sdk = QZSPlayerSDK::shareInstanceSDK();
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    std::vector<UIView::Ptr> scriptedViews;
    static Cloud* _cloud;
};

Cloud* QZSPlayerSDKConnectionTest::_cloud = nullptr;

TEST_F(QZSPlayerSDKConnectionTest, PlaysTheDevicesPictureIntoTheViewAtItsSize) {
    const std::string serial = addDevice();
    struct Case {
        int ch;
        CGFloat width, height;
        int stream;
    } cases[] = {{1, 320, 180, 1}, {2, 200, 200, 1}, {3, 480, 270, 0}};
    std::vector<UIView::Ptr> views;
    for (const auto& c : cases) {
        // All windows are connected before the first wait, so they play at the same time from one
        // device, each in its own size.
        views.push_back(makeView(c.width, c.height));
        ASSERT_EQ(sdk->deviceConnect(infoFor(serial), c.ch, views.back(), 0, c.stream, 0), 0);
    }
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        ASSERT_TRUE(waitForState(c.ch, 9)) << testing::PrintToString(recorder->states(c.ch));
        const auto events = recorder->events(c.ch);
        // An ASSERT, because the checks below index the first two events.
        ASSERT_EQ(recorder->states(c.ch), (std::vector<int>{1, 14, 9}));
        EXPECT_EQ(PlistValue(events[0].msg), PlistValue(NSDictionary{{"code", 0}}));
        // The connect info names loopback, which the SDK reports as LAN. Other addresses go to the
        // endpoint and are reported as RELAY.
        EXPECT_EQ(events[1].msg.at("result")["mode"].stringValue(), "LAN");
        for (const auto& event : events) EXPECT_FALSE(event.onMain);
        EXPECT_TRUE(sdk->isPlaying(c.ch));
        expectDevicePicture(views[i], serial);
    }
}

TEST_F(QZSPlayerSDKConnectionTest, EachFaultGivesItsEventSequence) {
    // The connect info is made by a function because it needs the running fixture: the device has
    // to be added and its fault set just before its own round.
    struct Case {
        const char* name;
        std::function<std::string(QZSPlayerSDKConnectionTest&)> prepare;  // the connect info
        int remoteChannel;
        std::vector<int> states;
        int code;  // of the last event's msg; -1 for none
    };
    // The state alone does not tell the reason: 2 comes with 1001 or 1005, and 4 with 1004 or
    // 1007. The moment matters as well: a drop before the first picture ends in 2 with a code,
    // while the same drop during play ends in 12 with an empty message.
    const Case cases[] = {
        {"wrong password", [](auto& t) { return t.infoFor(t.addDevice("W"), "not it"); }, 0, {1, 11}, 11},
        {"wrong user",
         [](auto& t) {
             return connectInfo(t.addDevice("U"), kPassword, "127.0.0.1", t.cloud().devicePort(), "guest");
         },
         0, {1, 11}, 11},
        {"device offline",
         [](auto& t) {
             const std::string serial = t.addDevice("O");
             t.cloud().setDeviceFaults(serial, faultsWith([](auto& f) { f.offline = true; }));
             return t.infoFor(serial);
         },
         0, {1, 2}, 1001},
        {"no such serial", [](auto& t) { return t.infoFor("NOSUCHDEVICE"); }, 0, {1, 2}, 1001},
        {"nothing listening",
         [](auto&) { return connectInfo("ANY", kPassword, "127.0.0.1", NimbravaTest::closedLoopbackPort()); }, 0, {1, 2}, 1001},
        {"too many connections",
         [](auto& t) {
             const std::string serial = t.addDevice("R");
             // Zero connections are allowed, so the very first one is refused.
             t.cloud().setDeviceFaults(serial, faultsWith([](auto& f) { f.refuseAfter = 0; }));
             return t.infoFor(serial);
         },
         0, {1, 4}, 1004},
        {"channel out of range", [](auto& t) { return t.infoFor(t.addDevice("C")); }, 1, {1, 4}, 1007},  // a camera has channel 0 only
        {"dropped before a picture",
         [](auto& t) {
             const std::string serial = t.addDevice("D");
             // The connection is accepted and then dropped before any frame, so 14 comes but 9
             // does not.
             t.cloud().setDeviceFaults(serial, faultsWith([](auto& f) { f.dropAfterFrames = 0; }));
             return t.infoFor(serial);
         },
         0, {1, 14, 2}, 1001},
        {"channel offline",
         [](auto& t) {
             const std::string serial = t.addDevice("F", 2);
             t.cloud().setChannelOnline(serial, 2, false);
             return t.infoFor(serial);
         },
         1, {1, 2}, 1005},  // remote channel 1 is the device's second
        {"ended by the device",
         [](auto& t) {
             const std::string serial = t.addDevice("E");
             // Forty frames give the window time to draw a picture first, so state 9 is sure to
             // come before the end.
             t.cloud().setDeviceFaults(serial, faultsWith([](auto& f) { f.endAfterFrames = 40; }));
             return t.infoFor(serial);
         },
         0, {1, 14, 9, 6}, 6},
        {"dropped while playing",
         [](auto& t) {
             const std::string serial = t.addDevice("P");
             t.cloud().setDeviceFaults(serial, faultsWith([](auto& f) { f.dropAfterFrames = 40; }));
             return t.infoFor(serial);
         },
         0, {1, 14, 9, 12}, -1},
    };
    int ch = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has a window of its own, so its list of states starts empty. The eleven cases
        // fit into the sixteen windows.
        ++ch;
        connectWith(ch, c.prepare(*this), c.remoteChannel);
        // The states are compared only after the ending, when the sequence is complete.
        ASSERT_TRUE(waitForEnd(ch)) << testing::PrintToString(recorder->states(ch));
        EXPECT_EQ(recorder->states(ch), c.states);
        expectLastCode(ch, c.code);
        for (const auto& event : recorder->events(ch)) EXPECT_FALSE(event.onMain);
        EXPECT_FALSE(sdk->isPlaying(ch));
        sdk->disconnect(ch);
    }
}

TEST_F(QZSPlayerSDKConnectionTest, TheScriptedAnswersGiveTheirEventSequences) {
    // Cases with release set list the states up to the picture and put the ending in after. For
    // the others states already holds the ending and after is empty.
    struct Case {
        const char* name;
        DeviceScript script;
        std::vector<int> states;  // up to the device's ending
        bool release;             // the ending comes once the picture played
        std::vector<int> after;
        int code;
    };
    // These are real encoded pictures, so the cases that use them reach state 9 before the device
    // does anything else.
    const auto units = encodedUnits(3);
    std::vector<std::pair<std::vector<uint8_t>, bool>> garbage;
    // Each unit is 400 copies of one byte, and units 0 and 50 are marked as keyframes. The window
    // gets frames in good order, but no picture can come of them, and it gives up with state 8.
    for (int i = 0; i < 60; ++i) garbage.emplace_back(std::vector<uint8_t>(400, uint8_t(i * 7 + 1)), i % 50 == 0);
    const Case cases[] = {
        {"channel offline", script(5), {1, 2}, false, {}, 1005},
        {"an answer it does not know", script(77), {1, 2}, false, {}, 1001},
        {"ended by the device", script(0, units, DeviceScript::Ending::End), {1, 14, 9}, true, {6}, 6},
        {"closed while playing", script(0, units, DeviceScript::Ending::Close), {1, 14, 9}, true, {12}, -1},
        {"bad bytes while playing", script(0, units, DeviceScript::Ending::Garbage), {1, 14, 9}, true, {12}, -1},
        {"nothing decodes", script(0, garbage), {1, 14, 8}, false, {}, 8},
    };
    int ch = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++ch;
        // The device lives for one round only, so the window is disconnected at the end of the
        // round before the device is destroyed.
        ScriptedDevice device(c.script);
        connectScripted(ch, device);
        if (c.release) {
            ASSERT_TRUE(waitForState(ch, 9)) << testing::PrintToString(recorder->states(ch));
            EXPECT_EQ(recorder->states(ch), c.states);
            // The device holds its ending back until now. Without that the connection could end
            // before the picture was drawn, and state 9 might be missing.
            device.release();
        }
        ASSERT_TRUE(waitForEnd(ch)) << testing::PrintToString(recorder->states(ch));
        std::vector<int> expected = c.states;
        expected.insert(expected.end(), c.after.begin(), c.after.end());
        EXPECT_EQ(recorder->states(ch), expected);
        expectLastCode(ch, c.code);
        sdk->disconnect(ch);
    }
}

TEST_F(QZSPlayerSDKConnectionTest, NoPictureInTimeTimesOutOnTheRunLoopsClock) {
    // The first device never answers the auth. The second accepts and then sends no video.
    ScriptedDevice silent(script(std::nullopt)), accepting(script(0));
    struct Case {
        const char* name;
        std::function<std::string(QZSPlayerSDKConnectionTest&)> prepare;  // the connect info
        std::vector<int> waiting;                                         // the events before the time-out
    };
    const Case cases[] = {
        {"no answer",
         [](auto& t) {
             const std::string serial = t.addDevice("T");
             t.cloud().setDeviceFaults(serial, faultsWith([](auto& f) { f.timeout = true; }));
             return t.infoFor(serial);
         },
         {1}},
        {"frames too slow for a picture",
         [](auto& t) {
             const std::string serial = t.addDevice("S");
             t.cloud().setDeviceFaults(serial, faultsWith([](auto& f) { f.slowBytesPerSecond = 200; }));
             return t.infoFor(serial);
         },
         {1, 14}},
        {"scripted, no answer",
         [&](auto&) { return connectInfo("SLOW", kPassword, "127.0.0.1", silent.port()); }, {1}},
        {"scripted, accepted without video",
         [&](auto&) { return connectInfo("SLOW", kPassword, "127.0.0.1", accepting.port()); }, {1, 14}},
    };
    // Both kinds of waiting fall under this one limit: it runs until a picture is there and is not
    // over when the device accepts.
    sdk->setConnectTimeout(5);
    int ch = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++ch;
        connectWith(ch, c.prepare(*this));
        // The device's answers take real time, so the test first lets them arrive. The manual
        // clock stands still meanwhile, and none of the 5 seconds are used up.
        ASSERT_TRUE(waitFor([&] { return recorder->states(ch) == c.waiting; }));
        // 4.9 and 0.1 make exactly the 5 seconds of the limit, so the time-out may come neither
        // early nor late.
        loop->advance(4.9);
        // Not yet, nor a moment later in real time.
        EXPECT_FALSE(loop->runUntil([&] { return recorder->states(ch) != c.waiting; }, 0.2));
        loop->advance(0.1);
        ASSERT_TRUE(waitForEnd(ch));
        std::vector<int> expected = c.waiting;
        expected.push_back(3);
        // Time-outs end in state 3 with code 1003, whether or not the device had accepted.
        EXPECT_EQ(recorder->states(ch), expected);
        expectLastCode(ch, 1003);
        EXPECT_FALSE(sdk->isPlaying(ch));
        sdk->disconnect(ch);
    }
    // The scripted ones had the hello and auth: the SDK gave up on them, not the other way round.
    EXPECT_TRUE(waitFor([&] { return silent.auths().size() == 1 && accepting.auths().size() == 1; }));
}

TEST_F(QZSPlayerSDKConnectionTest, APlayingWindowOutlivesTheTimeOutAndTheStallTime) {
    const std::string serial = addDevice();
    sdk->setConnectTimeout(2);
    sdk->setStreamStallTimeout(0.3);
    auto view = makeView(160, 90);
    ASSERT_EQ(sdk->deviceConnect(infoFor(serial), 1, view, 0, 1, 0), 0);
    ASSERT_TRUE(waitForState(1, 9));
    // Fifteen times the connect limit goes by on the manual clock. The limit must have ended with
    // the first picture, or the window would now report state 3.
    loop->advance(30);
    // Three times the stall limit in real time, with the device's 25 pictures a second coming.
    EXPECT_FALSE(loop->runUntil([&] { return recorder->states(1).size() > 3; }, 1.0));
    EXPECT_EQ(recorder->states(1), (std::vector<int>{1, 14, 9}));
    EXPECT_TRUE(sdk->isPlaying(1));
}

TEST_F(QZSPlayerSDKConnectionTest, AStreamThatGoesSilentWhilePlayingCountsAsBrokenAfterTheStallTime) {
    // The devices' silence is real time on a socket; the limit is shortened to keep the test short.
    constexpr double kStall = 0.5;
    // The stall limit is measured in real time, so loop->advance has no part in this test.
    sdk->setStreamStallTimeout(kStall);
    ScriptedDevice holding(script(0, encodedUnits(3)));  // three pictures, then nothing, the connection open
    struct Case {
        const char* name;
        std::function<std::string(QZSPlayerSDKConnectionTest&)> prepare;  // the connect info
    };
    const Case cases[] = {
        {"a simulated device that stalls",
         [](auto& t) {
             const std::string serial = t.addDevice("S");
             t.cloud().setDeviceFaults(serial, faultsWith([](auto& f) { f.stallAfterFrames = 30; }));
             return t.infoFor(serial);
         }},
        {"a scripted device that holds",
         [&](auto&) { return connectInfo("HOLDING", kPassword, "127.0.0.1", holding.port()); }},
    };
    int ch = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++ch;
        connectWith(ch, c.prepare(*this));
        ASSERT_TRUE(waitForEnd(ch)) << testing::PrintToString(recorder->states(ch));
        // A silent stream ends like a broken one, in state 12 with an empty message, although the
        // socket is still open.
        EXPECT_EQ(recorder->states(ch), (std::vector<int>{1, 14, 9, 12}));
        expectLastCode(ch, -1);
        EXPECT_FALSE(sdk->isPlaying(ch));
        sdk->disconnect(ch);
    }
    // The scripted device's pictures all came before the first was drawn: the break waited the whole limit.
    const auto events = recorder->events(2);
    ASSERT_EQ(events.size(), 4u);
    // The time from state 9 to state 12, taken in the callbacks and so free of the delay of the
    // main run loop.
    const double silence = std::chrono::duration<double>(events[3].at - events[2].at).count();
    // The last frame may have arrived shortly before the first picture was reported, so the
    // measured time can be a little under the limit.
    EXPECT_GE(silence, kStall - 0.05);
    // The upper bound is wide so that a busy machine does not fail the test. With a limit of 0.5
    // the accepted range is 0.45 to below 5.5 seconds.
    EXPECT_LT(silence, kStall + 5);
}

TEST_F(QZSPlayerSDKConnectionTest, TheStallTimeTakesOnlyPositiveTimesWithinAnHour) {
    // The order of the cases matters. Refused values leave the last one in place, so those that
    // expect 2.5 stand before 7200, which is cut to 3600. Infinity is refused and not cut.
    struct Case {
        double given, kept;
    } cases[] = {{2.5, 2.5}, {0, 2.5}, {-1, 2.5}, {std::nan(""), 2.5}, {HUGE_VAL, 2.5}, {7200, 3600}, {0.2, 0.2}};
    sdk->setStreamStallTimeout(2.5);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        sdk->setStreamStallTimeout(c.given);
        EXPECT_EQ(sdk->streamStallTimeout(), c.kept);
    }
}

TEST_F(QZSPlayerSDKConnectionTest, PasswordsAndSlashesReachTheDeviceIntact) {
    ScriptedDevice device(script(0));
    // The last three bytes are one character in UTF-8, so text outside ASCII has to come through
    // as well as the escaped characters.
    const std::string password = "a\"b\\c/d'e \xE6\x97\xA5";
    const std::string info = connectInfo("SN/WITH/SLASH", password, "127.0.0.1", device.port(), "ad\"min");
    ASSERT_NE(info.find("SN/WITH/SLASH"), std::string::npos);  // written unescaped, as the application does
    auto view = makeView(160, 90);
    ASSERT_EQ(sdk->deviceConnect(info, 1, view, 0, 0, 0), 0);
    // The device accepts only after it has read the hello and auth, so both can be taken from it
    // once state 14 is there.
    ASSERT_TRUE(waitForState(1, 14));
    const auto hello = json::parse(device.hellos().at(0));
    const auto auth = json::parse(device.auths().at(0));
    EXPECT_EQ(hello["sn"], "SN/WITH/SLASH");
    EXPECT_EQ(hello["channel"], 1);  // channel 0 is the first
    // Stream 0 in the connect call is the main stream.
    EXPECT_EQ(hello["stream"], "main");
    EXPECT_EQ(auth["password"], password);
    EXPECT_EQ(auth["user"], "ad\"min");

    // And the service's device, whose password has a quote, a backslash and a slash, lets it in.
    const std::string serial = addDevice();
    auto other = makeView(160, 90);
    ASSERT_EQ(sdk->deviceConnect(infoFor(serial), 2, other, 0, 1, 0), 0);
    ASSERT_TRUE(waitForState(2, 9)) << testing::PrintToString(recorder->states(2));
}

// A recorder's channels are numbered from 0 by the service: each remote channel reaches its own stream, the
// first two included, and the windows that show them stay apart.
TEST_F(QZSPlayerSDKConnectionTest, EachRemoteChannelReachesItsOwnDeviceChannel) {
    ScriptedDevice device(script(0));
    // Pairs of window and remote channel. 17 is beyond the sixteen windows and wraps round to
    // window 1, where it replaces the connection made first.
    const std::vector<std::pair<int, int>> windowsAndRemotes = {{1, 0}, {2, 1}, {3, 15}, {17, 2}};
    std::vector<UIView::Ptr> views;
    for (const auto& [ch, remote] : windowsAndRemotes) {
        views.push_back(makeView(160, 90));
        ASSERT_EQ(sdk->deviceConnect(connectInfo("NVR16", kPassword, "127.0.0.1", device.port()), ch, views.back(),
                                     remote, 1, 0),
                  0);
        // Window 17 is window 1 again.
        ASSERT_TRUE(waitForState(ch > 16 ? ch - 16 : ch, 14));
        // For window 17 the wait above is already met by window 1's first connection, so this
        // count of hellos is what really waits for the new one. It also makes the last hello the
        // one of this round.
        ASSERT_TRUE(waitFor([&] { return device.hellos().size() == views.size(); }));
        EXPECT_EQ(json::parse(device.hellos().back())["channel"], remote + 1) << "remote channel " << remote;
    }
    // Three calls are enough for four connects, since the fourth had taken over window 1.
    for (int ch = 1; ch <= 3; ++ch) sdk->disconnect(ch);
}

TEST_F(QZSPlayerSDKConnectionTest, OnlyLoopbackIsReachedAndOtherAddressesGoToTheEndpoint) {
    ScriptedDevice endpoint(script(0));
    ASSERT_TRUE(sdk->setDeviceEndpoint("127.0.0.1", endpoint.port()));
    // The endpoint takes only the IPv4 loopback address. A LAN address, a name and even the IPv6
    // loopback are refused.
    for (const char* host : {"192.168.1.10", "example.com", "::1", ""}) EXPECT_FALSE(sdk->setDeviceEndpoint(host, 80));
    EXPECT_FALSE(sdk->setDeviceEndpoint("127.0.0.1", 70000));
    // The refused calls above must leave the endpoint as it was, including the one with a good
    // host and a port above 65535.
    EXPECT_EQ(sdk->deviceEndpointPort(), endpoint.port());
    struct Case {
        std::string ip;
        json port;
        std::string mode;
    } cases[] = {
        {"10.10.0.1", 18320, "RELAY"},      // the hotspot
        {"192.168.1.64", "8000", "RELAY"},  // a LAN address
        {"", 0, "RELAY"},
        {"127.0.0.1", 0, "LAN"},  // loopback without a port: the endpoint's
    };
    int ch = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ip);
        ++ch;
        auto view = makeView(160, 90);
        ASSERT_EQ(sdk->deviceConnect(connectInfo("NBV100000001", kPassword, c.ip, c.port), ch, view, 0, 1, 0), 0);
        ASSERT_TRUE(waitForState(ch, 14)) << testing::PrintToString(recorder->states(ch));
        // The mode follows from the address in the connect info, though all four connections end
        // at the same endpoint.
        EXPECT_EQ(recorder->events(ch)[1].msg.at("result")["mode"].stringValue(), c.mode);
        // The windows before are disconnected, and state 14 shows that this one's hello has been
        // read, so the last hello is this round's.
        const auto hello = json::parse(endpoint.hellos().back());
        EXPECT_EQ(hello["sn"], "NBV100000001");
        if (c.ip.empty()) {
            EXPECT_FALSE(hello.contains("ip"));
        } else {
            // The address that was not dialled is passed on in the hello, so the endpoint can tell
            // which device is meant.
            EXPECT_EQ(hello["ip"], c.ip);
        }
        sdk->disconnect(ch);
    }
    // Exactly one connection for each case: no address was tried twice or reached some other way.
    EXPECT_EQ(endpoint.connectionsAccepted(), int(std::size(cases)));
}

TEST_F(QZSPlayerSDKConnectionTest, ANewConnectOnABusyWindowEndsTheOldOneWithoutAnEvent) {
    // Two pictures are enough for state 9. After them the device holds the connection open, so
    // only the second connect can end it.
    ScriptedDevice first(script(0, encodedUnits(2)));
    const std::string serial = addDevice();
    auto view = makeView(160, 90);
    ASSERT_EQ(sdk->deviceConnect(connectInfo("FIRST", kPassword, "127.0.0.1", first.port()), 4, view, 0, 1, 0), 0);
    ASSERT_TRUE(waitForState(4, 9));
    ASSERT_EQ(sdk->deviceConnect(infoFor(serial), 4, view, 0, 1, 0), 0);
    // The list goes on from the first connection, so the second one is complete at six entries. A
    // wait for state 9 would be met by the old one.
    ASSERT_TRUE(waitFor([&] { return recorder->states(4).size() >= 6; }));
    // There is no ending between the first 9 and the second 1, so a receiver learns of the change
    // only from the new state 1.
    EXPECT_EQ(recorder->states(4), (std::vector<int>{1, 14, 9, 1, 14, 9}));
    EXPECT_TRUE(sdk->isPlaying(4));
    // Window 20 is window 4.
    sdk->disconnect(20);
    EXPECT_FALSE(sdk->isPlaying(4));
}

TEST_F(QZSPlayerSDKConnectionTest, DisconnectFromAnyThreadIsFinalAndHarmlessWhenIdle) {
    const std::string serial = addDevice();
    sdk->disconnect(7);  // idle
    auto view = makeView(160, 90);
    ASSERT_EQ(sdk->deviceConnect(infoFor(serial), 7, view, 0, 1, 0), 0);
    ASSERT_TRUE(waitForState(7, 9));
    // The thread is joined at once, so from here on disconnect has returned and everything after
    // it must be quiet.
    std::thread([&] { sdk->disconnect(7); }).join();
    const size_t seen = recorder->count();
    const auto drawn = view->layer()->contents();
    // The device would send several more pictures in 0.3 seconds, which is enough for a late event
    // or drawing to show.
    EXPECT_FALSE(loop->runUntil([&] { return recorder->count() > seen; }, 0.3));
    EXPECT_EQ(recorder->count(), seen);
    // The image pointers are compared, so even an equal picture drawn anew would be noticed.
    EXPECT_EQ(view->layer()->contents(), drawn);  // nothing more is drawn either
    sdk->disconnect(7);
    // A disconnected window has no connection to send on and refuses the data.
    EXPECT_EQ(sdk->QZSNimbravaSendData(7, 81, reinterpret_cast<const uint8_t*>("x"), 1), -1);
    auto record = sdk->connectionRecord();
    // Each call is recorded, also those on an idle window: one before the connect, one from the
    // thread and one after.
    EXPECT_EQ(std::count(record.begin(), record.end(), "disconnect:7"), 3);
}

TEST_F(QZSPlayerSDKConnectionTest, AReceiverMayDisconnectItsOwnWindowFromTheEvent) {
    ScriptedDevice device(script(11));
    struct Disconnector : ConnectDelegate {
        // This runs on the window's own thread, so disconnect must not wait here for that thread
        // to end, or it would wait for itself.
        void VideoEventCallBackChannel(int channel, int state, const NSDictionary&) override {
            states.push_back(state);
            if (state == 11) QZSPlayerSDK::shareInstanceSDK()->disconnect(channel);
            dispatch_async(dispatch_get_main_queue(), [] {});
        }
        std::vector<int> states;  // only the window's one thread writes it
    };
    // The SDK holds its receivers weakly, so this local pointer is what keeps the receiver alive.
    auto receiver = std::make_shared<Disconnector>();
    sdk->setConnectDelegate(receiver);
    auto view = makeView(160, 90);
    ASSERT_EQ(sdk->deviceConnect(connectInfo("SELF", kPassword, "127.0.0.1", device.port()), 2, view, 0, 1, 0), 0);
    // The event's own disconnect shows up in the record, which tells the test that it was really
    // made from the callback.
    ASSERT_TRUE(waitFor([&] { return !sdk->connectionRecord().empty() &&
                                     sdk->connectionRecord().back() == "disconnect:2"; }));
    // The states are kept without a lock. They are read only after this thread too has
    // disconnected the window and nothing more can be written.
    sdk->disconnect(2);
    EXPECT_EQ(receiver->states, (std::vector<int>{1, 11}));
}

TEST_F(QZSPlayerSDKConnectionTest, SixteenWindowsConnectAndDisconnectInAnyOrder) {
    // The device has sixteen channels and window ch asks for remote channel ch - 1, so each window
    // has a stream of its own.
    const std::string serial = addDevice("", 16);
    std::vector<UIView::Ptr> views;
    std::vector<int> order;
    for (int ch = 1; ch <= 16; ++ch) {
        views.push_back(makeView(96, 54));
        order.push_back(ch);
    }
    // The order comes from gtest's seed, so a failing order can be run again with the same seed.
    std::mt19937 random(unsigned(testing::UnitTest::GetInstance()->random_seed()));
    std::shuffle(order.begin(), order.end(), random);
    for (int ch : order) ASSERT_EQ(sdk->deviceConnect(infoFor(serial), ch, views[size_t(ch - 1)], ch - 1, 1, 0), 0);
    ASSERT_TRUE(waitFor([&] {
        for (int ch = 1; ch <= 16; ++ch)
            if (!sdk->isPlaying(ch)) return false;
        return true;
    }));
    // Some views go away while their windows play: the windows let them go and go on.
    for (int ch = 1; ch <= 16; ch += 3) views[size_t(ch - 1)].reset();
    // The condition never holds, so this simply lets the windows play on for 0.2 real seconds
    // without six of their views.
    loop->runUntil([] { return false; }, 0.2);
    for (int ch = 1; ch <= 16; ++ch) EXPECT_TRUE(sdk->isPlaying(ch)) << "window " << ch;
    std::shuffle(order.begin(), order.end(), random);
    // Half from the main thread, half from other threads at once.
    std::vector<std::thread> threads;
    // Even positions are disconnected here and odd ones on threads of their own, so calls overlap
    // while the main thread is busy with its share.
    for (size_t i = 0; i < order.size(); ++i) {
        if (i % 2)
            threads.emplace_back([this, ch = order[i]] { sdk->disconnect(ch); });
        else
            sdk->disconnect(order[i]);
    }
    for (auto& thread : threads) thread.join();
    const size_t seen = recorder->count();
    for (int ch = 1; ch <= 16; ++ch) {
        EXPECT_FALSE(sdk->isPlaying(ch));
        // A disconnect makes no event, so each list still ends with the picture, whichever thread
        // made the call.
        EXPECT_EQ(recorder->states(ch), (std::vector<int>{1, 14, 9})) << "window " << ch;
        // Only the ten views the test still holds can be asked for their picture.
        if (views[size_t(ch - 1)]) {
            EXPECT_TRUE(views[size_t(ch - 1)]->layer()->contents()) << "window " << ch;
        }
    }
    views.clear();
    loop->runUntilIdle();
    // Clearing the views and running the loop empty must bring no further event, so no window was
    // still at work.
    EXPECT_EQ(recorder->count(), seen);
}

TEST_F(QZSPlayerSDKConnectionTest, ReceiversAreHeldWeakly) {
    const std::string serial = addDevice();
    std::weak_ptr<Recorder> weak = recorder;
    recorder.reset();
    // The test's own pointer was the only strong one. If the SDK held the receiver, it would still
    // be alive here.
    EXPECT_TRUE(weak.expired());
    auto view = makeView(160, 90);
    ASSERT_EQ(sdk->deviceConnect(infoFor(serial), 1, view, 0, 1, 0), 0);
    ASSERT_TRUE(waitFor([&] { return sdk->isPlaying(1); }));
    sdk->disconnect(1);  // its last event may still be on the way until then
    // A receiver set later gets what follows; the last setter wins.
    recorder = std::make_shared<Recorder>();
    auto other = std::make_shared<Recorder>();
    sdk->setConnectDelegate(other);
    sdk->setConnectDelegate(recorder);
    ASSERT_EQ(sdk->deviceConnect(infoFor(serial), 1, view, 0, 1, 0), 0);
    ASSERT_TRUE(waitForState(1, 9));
    EXPECT_EQ(recorder->states(1), (std::vector<int>{1, 14, 9}));
    // The receiver that was replaced gets nothing, so events go to the last one set and not to
    // both.
    EXPECT_EQ(other->count(), 0u);
}

TEST_F(QZSPlayerSDKConnectionTest, DataRepliesReachTheDataReceiverAndBadOnesAreDropped) {
    DeviceScript script;
    // The device answers by what is in the packet: broken JSON, JSON that is not an object, or an
    // object that repeats the text. Only the last kind may reach the receiver.
    script.dataReply = [](const std::vector<uint8_t>& packet) -> std::optional<std::string> {
        const std::string text(packet.begin(), packet.end());
        if (text == "garbage") return std::string("{\"unterminated\": ");
        if (text == "array") return std::string("[1, 2]");
        return json{{"echo", text}, {"bytes", packet.size()}}.dump();
    };
    ScriptedDevice device(script);
    auto view = makeView(160, 90);
    const auto send = [&](const std::string& text) {
        return sdk->QZSNimbravaSendData(3, 81, reinterpret_cast<const uint8_t*>(text.data()), int(text.size()));
    };
    EXPECT_EQ(send("early"), -1);  // no connection yet
    ASSERT_EQ(sdk->deviceConnect(connectInfo("DATA", kPassword, "127.0.0.1", device.port()), 3, view, 0, 1, 0), 0);
    ASSERT_TRUE(waitForState(3, 14));
    std::vector<std::string> logged;
    std::mutex logMutex;
    // The handler writes to the two locals above and may be called on the SDK's threads, hence the
    // mutex.
    NimbravaSetLogHandler([&](const std::string& line) {
        std::lock_guard lock(logMutex);
        logged.push_back(line);
    });
    for (const char* text : {"first", "garbage", "array", "last"}) EXPECT_EQ(send(text), 0) << text;
    // A null pointer with a length is refused before anything is sent, so the device still counts
    // four packets.
    EXPECT_EQ(sdk->QZSNimbravaSendData(3, 81, nullptr, 4), -1);
    // Both ends are waited for: two replies at the receiver and all four packets at the device.
    const bool arrived = waitFor([&] { return recorder->replies().size() >= 2 && device.packets().size() == 4; });
    // The handler refers to locals, so it is taken off before the next ASSERT, which could leave
    // the test and destroy them.
    NimbravaSetLogHandler({});
    ASSERT_TRUE(arrived);
    const auto replies = recorder->replies();
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[0].msg.at("echo").stringValue(), "first");
    EXPECT_EQ(replies[1].msg.at("echo").stringValue(), "last");
    for (const auto& reply : replies) {
        EXPECT_EQ(reply.channel, 3);
        EXPECT_FALSE(reply.onMain);
    }
    std::lock_guard lock(logMutex);
    // Each of the two bad replies is dropped with one log line, so a lost reply leaves a trace.
    EXPECT_EQ(std::count_if(logged.begin(), logged.end(),
                            [](const std::string& line) { return line.find("not a JSON object") != std::string::npos; }),
              2);
    EXPECT_EQ(recorder->states(3), (std::vector<int>{1, 14}));  // the connection goes on
}

TEST_F(QZSPlayerSDKConnectionTest, BadArgumentsAreRefused) {
    auto view = makeView(160, 90);
    // Windows are numbered from 1. Numbers above sixteen wrap round, but zero and below are
    // refused.
    EXPECT_EQ(sdk->deviceConnect("{}", 0, view, 0, 1, 0), -1);
    EXPECT_EQ(sdk->deviceConnect("{}", -3, view, 0, 1, 0), -1);
    EXPECT_EQ(sdk->deviceConnect("{}", 1, nullptr, 0, 1, 0), -1);
    // The connect info has to be a complete JSON object. An array or a text that breaks off is
    // refused.
    for (const char* text : {"", "not json", "[1]", "{\"ip\": "}) EXPECT_EQ(sdk->deviceConnect(text, 1, view, 0, 1, 0), -1);
    // A refused call reports through its return value only, so no event may follow it.
    EXPECT_FALSE(loop->runUntil([&] { return recorder->count() > 0; }, 0.1));
}

TEST_F(QZSPlayerSDKConnectionTest, ThePreconnectionListIsProbedWhileStarted) {
    const std::string good = addDevice("G"), locked = addDevice("L");
    ScriptedDevice silent(script(std::nullopt));
    sdk->setConnectTimeout(3);
    const std::string silentInfo = connectInfo("SILENTONE", kPassword, "127.0.0.1", silent.port());
    // Entries added before Init are only kept. Nothing is probed until Init starts it.
    sdk->playerPreconnectionAdd(infoFor(good));
    sdk->playerPreconnectionAdd(infoFor(locked, "wrong"));
    sdk->playerPreconnectionAdd(infoFor("NOSUCHDEVICE"));
    sdk->playerPreconnectionAdd(silentInfo);
    EXPECT_FALSE(sdk->preconnectionProbing());  // not started yet
    sdk->playerPreconnectionInit();
    // The auth at the silent device shows that its probe is really running before the clock is
    // moved.
    ASSERT_TRUE(waitFor([&] { return silent.auths().size() == 1; }));
    // The silent one answers only through its time-out on the run loop's clock.
    EXPECT_FALSE(sdk->preconnectionResult("SILENTONE"));
    loop->advance(3);
    // The probes have no callback that would wake the loop, hence the wait that looks again by
    // itself.
    ASSERT_TRUE(waitLooking([&] { return !sdk->preconnectionProbing(); }));
    // A probe gives 0 when the device accepts, 11 for a wrong password, and otherwise the same
    // codes a window's ending carries, such as 1001 for a device not found and 1003 for a
    // time-out.
    EXPECT_EQ(sdk->preconnectionResult(good), 0);
    EXPECT_EQ(sdk->preconnectionResult(locked), 11);
    EXPECT_EQ(sdk->preconnectionResult("NOSUCHDEVICE"), 1001);
    EXPECT_EQ(sdk->preconnectionResult("SILENTONE"), 1003);

    // Reconnect probes again; Deinit stops it and keeps what was found.
    sdk->playerPreconnectionReconnect();
    // A second auth can only come from a new probe, since the first one had ended in its time-out.
    ASSERT_TRUE(waitFor([&] { return silent.auths().size() == 2; }));
    sdk->playerPreconnectionDeinit();
    EXPECT_FALSE(sdk->preconnectionProbing());
    EXPECT_EQ(sdk->preconnectionResult(good), 0);
    // The 1003 of the first round is gone: this device's second probe was stopped before it had a
    // result, and the old one is not given out in its place.
    EXPECT_FALSE(sdk->preconnectionResult("SILENTONE"));
    sdk->playerPreconnectionReconnect();  // not started: nothing
    EXPECT_FALSE(sdk->preconnectionProbing());
    // The entry is removed by its connect info, and its result goes with it.
    sdk->playerPreconnectionRemove(infoFor(good));
    EXPECT_FALSE(sdk->preconnectionResult(good));
    sdk->playerPreconnectionClear();
    EXPECT_TRUE(sdk->preconnectionTexts().empty());
    EXPECT_FALSE(sdk->preconnectionResult(locked));
}

TEST_F(QZSPlayerSDKConnectionTest, TheSettingsAreKeptAndTheKeysNeverLogged) {
    const std::string folder = NimbravaTest::makeTemporaryDirectory() + "/sdklog";
    std::vector<std::string> logged;
    std::mutex logMutex;
    // Both ways out are watched, the log handler and the log file, since a key could show up in
    // either.
    NimbravaSetLogHandler([&](const std::string& line) {
        std::lock_guard lock(logMutex);
        logged.push_back(line);
    });
    EXPECT_EQ(sdk->initPlayerSDK(1, folder), 0);
    sdk->playerSetAkskHost("auth.localhost", 7999, "AKAKAKAKAKAKAKAKAKAKAKAKAKAKAK01", "SKSKSKSKSKSKSKSKSKSKSKSKSKSKSK02");
    NimbravaSetLogHandler({});
    EXPECT_EQ(sdk->QZSPlayerGetUrl(), std::optional<std::string>("https://localhost:47443/relay"));
    sdk->setRelayURL("https://localhost:1/other");
    EXPECT_EQ(sdk->QZSPlayerGetUrl(), std::optional<std::string>("https://localhost:1/other"));
    sdk->setRelayURL("");
    EXPECT_FALSE(sdk->QZSPlayerGetUrl());
    // The instance is shared, so the address is put back for the tests that follow.
    sdk->setRelayURL("https://localhost:47443/relay");
    EXPECT_EQ(sdk->akskHost(), "auth.localhost");
    EXPECT_EQ(sdk->akskPort(), 7999);
    EXPECT_TRUE(sdk->hasAkskKeys());
    sdk->playerAecSetStatus(true);
    EXPECT_TRUE(sdk->aecStatus());
    sdk->playerAecSetStatus(false);
    EXPECT_FALSE(sdk->aecStatus());

    const std::string written = NimbravaTest::readFile(folder + "/QZSPlayerSDK.log");
    // This line shows that the file is being written. Without it the two checks below would pass
    // on an empty log.
    EXPECT_NE(written.find("auth.localhost:7999"), std::string::npos);
    EXPECT_EQ(written.find("SKSKSK"), std::string::npos);
    EXPECT_EQ(written.find("AKAKAK"), std::string::npos);
    for (const auto& line : logged) {
        EXPECT_EQ(line.find("SKSKSK"), std::string::npos) << line;
        EXPECT_EQ(line.find("AKAKAK"), std::string::npos) << line;
    }
    sdk->initPlayerSDK(1, "");
}

TEST_F(QZSPlayerSDKConnectionTest, TheForegroundResetLetsGoOfEndedWindowsAndKeepsPlayingOnes) {
    const std::string serial = addDevice();
    auto playing = makeView(160, 90), failed = makeView(160, 90);
    ASSERT_EQ(sdk->deviceConnect(infoFor(serial), 1, playing, 0, 1, 0), 0);
    // The wrong password ends window 2 with state 11, while window 1 plays on with the same
    // device.
    ASSERT_EQ(sdk->deviceConnect(infoFor(serial, "wrong"), 2, failed, 0, 1, 0), 0);
    ASSERT_TRUE(waitForState(1, 9));
    ASSERT_TRUE(waitForEnd(2));
    // The record is cleared after the connects, so it can be compared as a whole with the two
    // calls below, in their order.
    sdk->clearConnectionRecord();
    sdk->deviceDiscoveryReset();
    sdk->resetPlayerForEnterForgroud();
    EXPECT_EQ(sdk->connectionRecord(), (std::vector<std::string>{"deviceDiscoveryReset", "resetPlayerForEnterForgroud"}));
    EXPECT_TRUE(sdk->isPlaying(1));
    // The ended window has no connection left and refuses data.
    EXPECT_EQ(sdk->QZSNimbravaSendData(2, 81, reinterpret_cast<const uint8_t*>("x"), 1), -1);
}

TEST_F(QZSPlayerSDKConnectionTest, ADeviceWithoutSerialIsFoundByItsAddressThroughTheEndpoint) {
    // Built by hand because addDevice() sets no address, and the address is all this test has to
    // find the device by.
    NimbravaTest::SimulatedDevice device;
    device.serial = "SDKADDRESS0001";
    device.password = kPassword;
    device.name = "Hotspot camera";
    device.ip = "10.10.77.1";
    cloud().addDevice(device);
    cloud().setDeviceFaults(device.serial, {});
    auto view = makeView(320, 180);
    // As the hotspot pages write it: no serial, the camera's own address and port.
    ASSERT_EQ(sdk->deviceConnect(connectInfo("", kPassword, "10.10.77.1", 18320), 1, view, 0, 1, 0), 0);
    ASSERT_TRUE(waitForState(1, 9)) << testing::PrintToString(recorder->states(1));
    EXPECT_EQ(recorder->states(1), (std::vector<int>{1, 14, 9}));
    EXPECT_EQ(recorder->events(1)[1].msg.at("result")["mode"].stringValue(), "RELAY");
    expectDevicePicture(view, device.serial);
}

TEST_F(QZSPlayerSDKConnectionTest, TheDevicesDataChannelAnswersEveryPacketThroughTheDataReceiver) {
    const std::string serial = addDevice();
    auto view = makeView(160, 90);
    ASSERT_EQ(sdk->deviceConnect(infoFor(serial), 5, view, 0, 1, 0), 0);
    ASSERT_TRUE(waitForState(5, 14));
    // The basic-information request (type 5, id 2, extend type 1), then a packet the device does not know.
    const auto word = [](uint32_t value) {
        // Four bytes, the lowest first, whatever the byte order of the machine.
        return std::vector<uint8_t>{uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    };
    // The type is in the low bits and the id starts at bit 13. 5 + 2 * 8192 = 16389, or 0x4005,
    // which goes out as 05 40 00 00.
    std::vector<uint8_t> basic = word(5u | (2u << 13));
    const auto extend = word(1);
    // The extend type follows as a second word, so this packet has eight bytes and the unknown one
    // has four.
    basic.insert(basic.end(), extend.begin(), extend.end());
    const std::vector<uint8_t> unknown = word(31u | (77u << 13));
    ASSERT_EQ(sdk->QZSNimbravaSendData(5, 81, basic.data(), int(basic.size())), 0);
    ASSERT_EQ(sdk->QZSNimbravaSendData(5, 81, unknown.data(), int(unknown.size())), 0);
    ASSERT_TRUE(waitFor([&] { return recorder->replies().size() >= 2; }));
    const auto replies = recorder->replies();
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[0].msg.at("packet_type").integerValue(), 5);
    // The answer carries the serial of the very device that was added, so it comes from that
    // device and not from the SDK.
    EXPECT_NE(replies[0].msg.at("msg").stringValue().find(serial), std::string::npos);
    // A packet the device does not know gets an answer too, and the replies keep the order of the
    // packets.
    EXPECT_EQ(replies[1].msg.at("error").stringValue(), "unsupported");
    for (const auto& reply : replies) {
        EXPECT_EQ(reply.channel, 5);
        EXPECT_EQ(reply.state, 1);
        EXPECT_FALSE(reply.onMain);
    }
    // And the stream plays on meanwhile.
    ASSERT_TRUE(waitForState(5, 9));
}

}  // namespace
