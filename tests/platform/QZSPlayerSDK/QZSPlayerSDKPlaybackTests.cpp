// The SDK's playback against the local cloud service's simulated devices: spans, files and cloud recordings
// played in window 1 (events, positions, the recorded moment each shown picture carries, read from its block
// code), pause, speed, steps, the day and month lists, downloads read back as movies, picture transfers, the
// devices' scripted faults, and the cloud addresses' rules (host, certificate, expiry, account, redirects).
#include <gtest/gtest.h>

#include <cairo.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "AVFoundation/AVAsset.h"
#include "AVFoundation/AVAssetImageGenerator.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSJSONSerialization.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSThread.h"
#include "Foundation/NSURL.h"
#include "Foundation/NSURLSession.h"
#include "ImageIO/CGImageSource.h"
#include "QZSPlayerSDK/QZSPlaybackTime.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "QZSPlayerSDK/QZSRecorder.h"
#include "RecordingPicture.h"
#include "UIKit/UIApplication.h"
#include "support/LocalCloud.h"
#include "support/RunLoopTest.h"
#include "support/TestSupport.h"
#include "tools/localcloud/CloudClient.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

using nlohmann::json;
using Cloud = NimbravaTest::LocalCloud;

constexpr double kPlaybackWait = 30;  // real seconds a test waits for another thread at most
// Holds a double quote, a backslash and a slash, characters JSON escapes or may escape. The same
// constant goes to the simulated device and into the connect info, so a login works only if the
// text survives being written to JSON and read back.
const std::string kPlaybackPassword = "play\"back\\pa/ss";

int64_t now() { return int64_t(std::time(nullptr)); }

// Turns an SDK reply into a json value by way of its text. A value that cannot be serialized
// becomes JSON null, and text that does not parse gives a discarded value instead of an exception,
// so a bad reply fails in the caller's expectation.
json jsonOf(const PlistValue& value) {
    return json::parse(NSJSONSerialization::stringWithJSONObject(value).value_or("null"), nullptr, false);
}

// Clears the time of day and lets mktime build the moment again. tm_isdst is set to -1 so that
// mktime works out summer time for midnight itself; keeping the flag of the given moment could be
// an hour off on a day the clocks change. 15:42:10 becomes 00:00:00 of the same local day.
int64_t localMidnight(int64_t moment) {
    const std::time_t when = std::time_t(moment);
    std::tm local{};
    localtime_r(&when, &local);
    local.tm_hour = local.tm_min = local.tm_sec = 0;
    local.tm_isdst = -1;
    return int64_t(std::mktime(&local));
}

// "yyyy-MM-dd HH:mm:ss" of local time, as the pages hand times over.
std::string localText(int64_t moment) {
    const std::time_t when = std::time_t(moment);
    std::tm local{};
    localtime_r(&when, &local);
    // The text takes 19 characters and a terminator, which fits.
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

// One callback as it arrived. For playback the id is the window's number, for transfers it is the
// number the start call returned. onMain is taken on the calling thread, which is how the tests
// check which thread the SDK speaks from.
struct PlaybackEvent {
    int id;
    int state;
    NSDictionary info;
    bool onMain;
};

// Every receiver of playback at once; wakes the main run loop's wait on each event.
class Receiver : public ConnectDelegate, public PlayBackCallBackDelegate, public DownDelegate, public DownFileDelegate {
public:
    void VideoEventCallBackChannel(int channel, int state, const NSDictionary& msg) override { add(_video, channel, state, msg); }
    void RecordVideoEventCallBackChannel(int channel, int state, const NSDictionary& info) override {
        add(_record, channel, state, info);
    }
    // A position has no state of its own, so 0 is stored to let it share the event type.
    void playBackTimeInfoChannel(int channel, const NSDictionary& info) override { add(_positions, channel, 0, info); }
    void playBackRecordListData(const PlistValue& reply) override { addReply(_lists, reply); }
    void playBackDateListData(const PlistValue& reply) override { addReply(_dates, reply); }
    void downPlayerId(int id, int state, const NSDictionary& json) override { add(_downloads, id, state, json); }
    void downFilePlayerId(int id, int state, const NSDictionary& json) override { add(_pictures, id, state, json); }

    // The readers return copies made under the lock, so a test can walk through a list while SDK
    // threads go on adding to the original.
    std::vector<PlaybackEvent> video() const { return read(_video); }
    std::vector<PlaybackEvent> record() const { return read(_record); }
    std::vector<PlaybackEvent> positions() const { return read(_positions); }
    std::vector<PlaybackEvent> downloads() const { return read(_downloads); }
    std::vector<PlaybackEvent> pictures() const { return read(_pictures); }
    std::vector<std::pair<PlistValue, bool>> lists() const {
        std::lock_guard lock(_mutex);
        return _lists;
    }
    std::vector<std::pair<PlistValue, bool>> dates() const {
        std::lock_guard lock(_mutex);
        return _dates;
    }
    // Empties the lists under one lock. Tests call it before starting the next thing they watch,
    // because the waits look at everything kept since the last clear and an old state would
    // satisfy them at once. An event that arrives later is kept as usual.
    void clear() {
        std::lock_guard lock(_mutex);
        _video.clear();
        _record.clear();
        _positions.clear();
        _downloads.clear();
        _pictures.clear();
        _lists.clear();
        _dates.clear();
    }
    static std::vector<int> states(const std::vector<PlaybackEvent>& events) {
        std::vector<int> states;
        for (const auto& event : events) states.push_back(event.state);
        return states;
    }

private:
    void add(std::vector<PlaybackEvent>& list, int id, int state, const NSDictionary& info) {
        {
            // The lock covers just the push and is released before the main queue is touched, so
            // the woken thread can read the lists without waiting for this one.
            std::lock_guard lock(_mutex);
            list.push_back({id, state, info, NSThread::isMainThread()});
        }
        // The empty block exists to wake the main run loop. It is posted after the event is
        // stored, so a condition checked again on waking already sees that event; posted first,
        // the wake could be spent before there was anything to see.
        dispatch_async(dispatch_get_main_queue(), [] {});
    }
    void addReply(std::vector<std::pair<PlistValue, bool>>& list, const PlistValue& reply) {
        {
            std::lock_guard lock(_mutex);
            list.emplace_back(reply, NSThread::isMainThread());
        }
        dispatch_async(dispatch_get_main_queue(), [] {});
    }
    // Takes the list by reference so that the copy is made after the lock is held, not while the
    // argument is passed.
    std::vector<PlaybackEvent> read(const std::vector<PlaybackEvent>& list) const {
        std::lock_guard lock(_mutex);
        return list;
    }
    // Mutable because the const readers lock it too.
    mutable std::mutex _mutex;
    std::vector<PlaybackEvent> _video, _record, _positions, _downloads, _pictures;
    std::vector<std::pair<PlistValue, bool>> _lists, _dates;
};

bool contains(const std::vector<int>& states, int state) {
    return std::find(states.begin(), states.end(), state) != states.end();
}

// The codec of the file's first sound track, read with libavformat; AV_CODEC_ID_NONE when it has none.
AVCodecID soundCodec(const std::string& path) {
    AVFormatContext* context = nullptr;
    // When opening fails libavformat frees the context itself, so this return has nothing to
    // close.
    if (avformat_open_input(&context, path.c_str(), nullptr, nullptr) != 0) return AV_CODEC_ID_NONE;
    AVCodecID codec = AV_CODEC_ID_NONE;
    // Reads some packets where needed to fill in the stream parameters. If that fails the codec
    // stays AV_CODEC_ID_NONE, and the context is still closed below.
    if (avformat_find_stream_info(context, nullptr) >= 0)
        for (unsigned i = 0; i < context->nb_streams && codec == AV_CODEC_ID_NONE; ++i)
            if (context->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) codec = context->streams[i]->codecpar->codec_id;
    // Frees the streams and their parameters, which is why the codec id was copied out first.
    avformat_close_input(&context);
    return codec;
}

// True for a regular file, also through a symbolic link. A missing path and a folder both give
// false.
bool isFile(const std::string& path) {
    struct stat info{};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Counts whatever lies directly in the folder, subfolders and hidden or temporary files included,
// so 0 means a transfer left nothing at all behind. The folder must exist, or the iterator throws.
size_t filesIn(const std::string& folder) {
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
    return count;
}

// Fixture for playback against simulated devices. The cloud lives as long as the suite and the SDK
// is one shared instance, so device faults, playing windows and running transfers would carry over
// from test to test. Each test therefore adds devices under its own name, uses a fresh receiver
// and folder, and has its window and transfers stopped in TearDown.
class QZSPlayerSDKPlaybackTest : public NimbravaTest::RunLoopTest {
public:
    // The derived cloud fixture inherits these two functions, so GoogleTest runs them for that
    // suite as well. Each suite thus starts its own service, after the previous one has been
    // deleted.
    static void SetUpTestSuite() { _cloud = new Cloud(); }
    static void TearDownTestSuite() {
        delete _cloud;
        _cloud = nullptr;
    }
    static Cloud& cloud() { return *_cloud; }

    void SetUp() override {
        RunLoopTest::SetUp();
        // A failed assertion here ends SetUp, and GoogleTest then skips the test's body but still
        // runs TearDown.
        ASSERT_TRUE(sdk->setDeviceEndpoint("127.0.0.1", cloud().devicePort()));
        sdk->setConnectTimeout(10);
        // The SDK instance outlasts the test while the receiver is made anew with each fixture
        // object, so the four delegates have to be set again every time.
        sdk->setConnectDelegate(receiver);
        sdk->setPlayBackCallBackDelegate(receiver);
        sdk->setPlayerBackDownDelegate(receiver);
        sdk->setPlayerBackDownFileDelegate(receiver);
        // Named localhost although devices are reached by number: the cloud address test relies on
        // the numeric form of the same machine being refused as another host.
        sdk->setCloudRecordHost("localhost:" + std::to_string(cloud().port()));
        // A default for the process, not for this SDK instance. One cloud test replaces it for a
        // while, and setting it here gives the next test the right one whatever happened before.
        NSURLSessionConfiguration::setDefaultTrustedCertificatesFile(cloud().caFile());
        folder = NimbravaTest::makeTemporaryDirectory("nimbrava-playback-");
        view = std::make_shared<UIView>();
        view->initWithFrame(CGRectMake(0, 0, 320, 180));
    }
    void TearDown() override {
        // The tests play in window 1, so stopping this one is enough.
        sdk->disconnect(1);
        // The write limit is static. A test that sets it may leave early on a failed assertion,
        // and the next test's downloads would then fail as if the disk were full.
        QZSRecorder::setWriteLimitForTesting(0);
        // Every transfer a test left is stopped; what they still tell goes nowhere.
        for (int id = 1; id <= 1000; ++id) {
            // Movie and picture transfers have separate stop calls, so both are made for each
            // number. Stopping a number that is unknown or already ended tells nothing, which lets
            // the loop run over a range without knowing which numbers were given out.
            sdk->playerDownloadStop(id);
            sdk->playerStopDownLoadPicturePlayerId(id);
        }
        // Runs what is still queued for the main thread while the fixture's members exist, before
        // the folder goes.
        loop->runUntilIdle();
        std::filesystem::remove_all(folder);
        RunLoopTest::TearDown();
    }

    // A device of the test's own.
    std::string addDevice(const std::string& protocol = "ROROZEDA2", int channels = 1) {
        // The serial is "PB", the protocol's first two letters and the test's name, so ROROZEDA2
        // gives "PBRO" and the name. Two devices in one test differ by those two letters as long
        // as their protocols do. They stand in front, so cutting the serial to 50 characters
        // cannot remove the difference.
        std::string serial = std::string("PB") + protocol.substr(0, 2) +
                             testing::UnitTest::GetInstance()->current_test_info()->name();
        serial = serial.substr(0, 50);
        NimbravaTest::SimulatedDevice device;
        device.serial = serial;
        device.password = kPlaybackPassword;
        device.name = "Recorder";
        device.accessProtocol = protocol;
        device.channels = channels;
        cloud().addDevice(device);
        cloud().setDeviceFaults(serial, {});
        // infoFor looks the protocol up by serial. For a serial that was not added here the map
        // would quietly create an empty entry.
        protocols[serial] = protocol;
        return serial;
    }
    // Builds the connect info text the SDK takes. The port is written as a string, and dump() does
    // the escaping the password needs; pasting the text together by hand would break on its quote
    // and backslash.
    std::string infoFor(const std::string& serial) {
        return json{{"ip", "127.0.0.1"}, {"port", std::to_string(cloud().devicePort())}, {"user", "admin"},
                    {"password", kPlaybackPassword}, {"protocol", protocols[serial]}, {"sn", serial}}
            .dump();
    }
    // The condition is looked at again when the main run loop wakes, which the receiver causes
    // with each event. For something that changes without a callback, such as the picture shown or
    // the decoded count, use waitLooking.
    bool waitFor(const std::function<bool()>& condition, double limit = kPlaybackWait) { return loop->runUntil(condition, limit); }
    // For what the SDK does without a callback: the main run loop is woken every few milliseconds.
    bool waitLooking(const std::function<bool()>& condition, double limit = kPlaybackWait) {
        std::atomic<bool> done{false};
        std::thread waker([&] {
            // One wake each 5 ms makes 200 a second: a limit of 0.5 gives 100 rounds, the default
            // of 30 gives 6000. Sleeping takes slightly longer than asked, so the wakes do not run
            // out before the limit does. With a condition that stays false the whole function
            // serves as a pause that keeps the main loop running, and many tests use it that way.
            for (int i = 0; i < int(limit * 200) && !done; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                dispatch_async(dispatch_get_main_queue(), [] {});
            }
        });
        const bool held = loop->runUntil(condition, limit);
        // The flag ends the waker early and the join comes before the return, because the thread
        // refers to locals of this call. The wakes still queued are then run off so they do not
        // disturb a later wait.
        done = true;
        waker.join();
        loop->runUntilIdle();
        return held;
    }
    bool waitForVideo(int state) {
        // Looks through everything kept since the last clear(), so a state from an earlier
        // playback counts. Clear the receiver before waiting for a second one.
        return waitFor([&] { return contains(Receiver::states(receiver->video()), state); });
    }
    // The recorded moment the view shows, read from its block code.
    std::optional<LocalCloud::RecordedMoment> shown() {
        // Lets work queued for the main thread finish first, so that the layer holds the newest
        // picture handed over.
        loop->runUntilIdle();
        const auto image = std::const_pointer_cast<CGImage>(view->layer()->contents());
        // Nothing has been shown yet, or the picture has no pixels to read.
        if (!image || !image->surface()) return std::nullopt;
        cairo_surface_t* surface = image->surface();
        // Cairo asks for a flush before a surface's pixels are read directly, since drawing may
        // still be pending.
        cairo_surface_flush(surface);
        return LocalCloud::readRecordingBlockCode(cairo_image_surface_get_data(surface),
                                                  cairo_image_surface_get_width(surface),
                                                  cairo_image_surface_get_height(surface),
                                                  cairo_image_surface_get_stride(surface));
    }
    // Waits until the view shows a moment that satisfies the condition; the last one read.
    std::optional<LocalCloud::RecordedMoment> waitForShown(const std::function<bool(const LocalCloud::RecordedMoment&)>& condition,
                                                           double limit = kPlaybackWait) {
        // Keeps the last moment read, also when the limit passes without the condition holding. A
        // result is therefore no proof that the condition was met; callers that depend on it test
        // the value again, as the 16x checks do. It is empty if the final look found no readable
        // picture.
        std::optional<LocalCloud::RecordedMoment> last;
        waitLooking([&] {
            last = shown();
            return last && condition(*last);
        }, limit);
        return last;
    }
    // Plays [begin, end) of the device's channel in window 1 and waits for its first picture.
    void playSpan(const std::string& serial, int64_t begin, int64_t end) {
        // An assertion that fails in this helper leaves the helper, not the calling test, which is
        // why tests go on to check the picture for themselves.
        ASSERT_EQ(sdk->playerBackDeviceInfo(infoFor(serial), 1, 0, localText(begin), localText(end), view, "p2p", 0), 0);
        ASSERT_TRUE(waitForVideo(9)) << testing::PrintToString(Receiver::states(receiver->video()));
    }
    // The day's records the device lists through the SDK (the reply on its thread).
    json listed(const std::string& serial, int64_t begin, int64_t end) {
        // The number of replies is taken before asking, so replies from earlier calls do not count
        // and the receiver need not be cleared. When none comes in time the result is JSON null,
        // which the callers notice by its type or its missing records.
        const size_t before = receiver->lists().size();
        EXPECT_EQ(sdk->playBackCloudDeviceRecordListConnectInfo(infoFor(serial), 0, 1, localText(begin), localText(end)), 0);
        if (!waitFor([&] { return receiver->lists().size() > before; })) return json();
        const auto reply = receiver->lists().back();
        EXPECT_FALSE(reply.second) << "on an SDK thread";
        return jsonOf(reply.first);
    }
    static void expectMovie(const std::string& path, double seconds) {
        // Checks a finished movie by reading it back. The length may be off by 0.2 s, which is
        // five pictures at 25 a second, and decoding the picture at time 0 shows that the first
        // frame can be read without an earlier one.
        ASSERT_TRUE(isFile(path)) << path;
        const auto asset = AVAsset::assetWithURL(NSURL::fileURLWithPath(path));
        ASSERT_TRUE(asset->isReadable());
        EXPECT_TRUE(asset->hasVideo());
        EXPECT_EQ(soundCodec(path), AV_CODEC_ID_AAC) << "the device's sound, as AAC";
        EXPECT_NEAR(CMTimeGetSeconds(asset->duration()), seconds, 0.2);
        const auto generator = AVAssetImageGenerator::assetImageGeneratorWithAsset(asset);
        const CGImageRef still = generator->copyCGImageAtTime(CMTimeMake(0, 1));
        ASSERT_TRUE(still);
        EXPECT_EQ(still->width(), 640u);
        EXPECT_EQ(still->height(), 360u);
    }

    // The shared instance, the same in every test.
    QZSPlayerSDK::Ptr sdk = QZSPlayerSDK::shareInstanceSDK();
    std::shared_ptr<Receiver> receiver = std::make_shared<Receiver>();
    UIView::Ptr view;
    std::string folder;
    // Protocol by serial, filled by addDevice and read by infoFor.
    std::map<std::string, std::string> protocols;
    static Cloud* _cloud;
};

Cloud* QZSPlayerSDKPlaybackTest::_cloud = nullptr;

TEST_F(QZSPlayerSDKPlaybackTest, ASpanPlaysItsRecordedMomentsWithPositionsEachSecondThenEnds) {
    const std::string serial = addDevice("ROROZEDA2");
    // Three hours before today's midnight is 21:00 of the day before, if no clock change lies
    // between, so the span is in the past whatever time the test runs. It is half open: three
    // recorded seconds, and end itself is not part of it.
    const int64_t begin = localMidnight(now()) - 3 * 3600, end = begin + 3;
    playSpan(serial, begin, end);
    // The first picture shown is the span's first moment.
    const auto first = waitForShown([](const auto&) { return true; });
    ASSERT_TRUE(first);
    // The look comes slightly after the first picture was told, so the second one of the span is
    // accepted as well.
    EXPECT_GE(first->second, begin);
    EXPECT_LT(first->second, begin + 2);
    ASSERT_TRUE(waitForVideo(5)) << "the span's end";
    const auto events = receiver->video();
    std::vector<int> states = Receiver::states(events);
    // The whole sequence is compared, not just its end, so a state told twice or out of order
    // fails too.
    EXPECT_EQ(states, (std::vector<int>{1, 7, 9, 5}));
    for (const auto& event : events) {
        EXPECT_EQ(event.id, 1);
        EXPECT_FALSE(event.onMain);
    }
    // Positions: one a second, the span's recorded seconds, in the reply shape the pages read.
    const auto positions = receiver->positions();
    // Three recorded seconds at one position a second give about three. One more or less is
    // allowed, as the first and the last depend on when the timer falls.
    ASSERT_GE(positions.size(), 2u);
    ASSERT_LE(positions.size(), 4u);
    int64_t last = 0;
    for (const auto& position : positions) {
        EXPECT_EQ(position.id, 1);
        EXPECT_FALSE(position.onMain);
        const PlistValue info(position.info);
        EXPECT_EQ(info["error"]["errorcode"].integerValue(), 0);
        const std::string text = info["result"]["time_pos"].stringValue();
        // Ten characters of date, the T, twelve of time with milliseconds and five of offset make
        // 28.
        ASSERT_EQ(text.size(), 28u) << text;  // yyyy-MM-dd'T'HH:mm:ss.SSS+hhmm
        const auto moment = QZSPlaybackTime::parse(text);
        ASSERT_TRUE(moment) << text;
        EXPECT_GE(*moment, begin);
        EXPECT_LT(*moment, end);
        // Strictly later than the one before, so a repeated second fails. Starting from 0 lets the
        // first one pass.
        EXPECT_GT(*moment, last);
        last = *moment;
    }
}

TEST_F(QZSPlayerSDKPlaybackTest, AStepPlaysOnFromTheTimePausedOrNot) {
    const std::string serial = addDevice("REDERIRE1");
    const int64_t begin = localMidnight(now()) - 5 * 3600, end = begin + 3600;
    playSpan(serial, begin, end);
    ASSERT_TRUE(waitForShown([&](const auto& m) { return m.second >= begin; }));
    // Paused: no pictures, no positions.
    sdk->playBackPauseChannel(1, true);
    ASSERT_TRUE(waitLooking([&] { return true; }, 0.5));
    // Both counts are taken half a second or less after the pause, as the base for the check
    // below.
    const uint64_t decoded = sdk->decodedCount(1);
    const size_t positions = receiver->positions().size();
    // Longer than the one second between positions, so a playback that went on would add at least
    // one, and some 30 pictures at 25 a second. The two extra pictures allowed below cannot hide
    // that.
    waitLooking([] { return false; }, 1.2);
    EXPECT_LE(sdk->decodedCount(1), decoded + 2) << "what was under way when the pause was asked";
    EXPECT_EQ(receiver->positions().size(), positions);
    // A step to a time plays on from there, whatever the text's form.
    sdk->playBackStepChannel(1, QZSPlaybackTime::format(uint64_t(begin + 1800) * 1000000));
    const auto there = waitForShown([&](const auto& m) { return m.second >= begin + 1800 && m.second < begin + 1805; });
    ASSERT_TRUE(there);
    EXPECT_GE(there->second, begin + 1800);
    ASSERT_TRUE(waitForShown([&](const auto& m) { return m.second >= begin + 1801; })) << "it plays on";
    // A step back, from about 1800 s to 600 s into the span. The upper bound matters here:
    // pictures still showing from the later place would satisfy the lower one.
    sdk->playBackStepChannel(1, localText(begin + 600));
    ASSERT_TRUE(waitForShown([&](const auto& m) { return m.second >= begin + 600 && m.second < begin + 605; }));
    // The positions after a step are of the new time.
    ASSERT_TRUE(waitFor([&] {
        // Just the newest position is examined, because the list still holds those from before the
        // step. The wait goes on until one of the new time arrives.
        const auto all = receiver->positions();
        if (all.empty()) return false;
        const auto moment = QZSPlaybackTime::parse(PlistValue(all.back().info)["result"]["time_pos"].stringValue());
        return moment && *moment >= begin + 600 && *moment < begin + 620;
    }));
    // Times that do not read, and a window without playback, change nothing.
    sdk->playBackStepChannel(1, "yesterday");
    sdk->playBackStepChannel(3, localText(begin));
    EXPECT_TRUE(sdk->isPlaying(1));
}

TEST_F(QZSPlayerSDKPlaybackTest, SpeedsFrom16xTo1Over16x) {
    const std::string serial = addDevice("PUBLICCLOUD");
    const int64_t begin = localMidnight(now()) - 8 * 3600, end = begin + 3600;
    playSpan(serial, begin, end);
    ASSERT_TRUE(waitForShown([&](const auto&) { return true; }));
    // 16x: key frames only, sixteen recorded seconds a second.
    sdk->playBackSetSpeedChannel(1, 4);
    // At 16x, 40 recorded seconds take about 2.5 s. At normal speed they would need 40 s, far
    // beyond the limit of 10, so getting there proves the change of speed.
    const auto fast = waitForShown([&](const auto& m) { return m.second >= begin + 40; }, 10);
    ASSERT_TRUE(fast && fast->second >= begin + 40);
    EXPECT_EQ(fast->frame, 0) << "only key frames";
    const auto start = shown();
    ASSERT_TRUE(start);
    // Two seconds at 16x are 32 recorded seconds. The bounds of 20 and 40 leave room for a picture
    // being a little old at either look.
    waitLooking([] { return false; }, 2);
    const auto later = shown();
    ASSERT_TRUE(later);
    EXPECT_GE(later->second - start->second, 20);
    EXPECT_LE(later->second - start->second, 40);
    // 1/16x: a picture every 0.64 s.
    sdk->playBackSetSpeedChannel(1, -4);
    // Time for what was already under way at 16x to drain, so that it is not counted as slow
    // playback.
    waitLooking([] { return false; }, 1.5);
    const uint64_t slowStart = sdk->decodedCount(1);
    waitLooking([] { return false; }, 2);
    // 2 s at 0.64 s a picture are about three; five leaves a margin and is still far below the 50
    // of normal speed.
    EXPECT_LE(sdk->decodedCount(1) - slowStart, 5u);
    // 1x again: 25 a second.
    sdk->playBackSetSpeedChannel(1, 0);
    waitLooking([] { return false; }, 1);
    const uint64_t normal = sdk->decodedCount(1);
    waitLooking([] { return false; }, 1);
    // About 25 are expected in the second; 18 tolerates a busy machine, while the slow speed would
    // give two at most.
    EXPECT_GE(sdk->decodedCount(1) - normal, 18u);
}

TEST_F(QZSPlayerSDKPlaybackTest, AFilePlaysFromItsStartWithItsOwnPositionsAndAPausedStepStaysPaused) {
    const std::string serial = addDevice("REDERIRE1");
    const int64_t day = localMidnight(now()) - 86400;
    // A recording of known length and type at 02:00 of the day before: 20 seconds, so that the
    // duration, the step and the end below can be checked exactly.
    cloud().changeRecordings({serial, 0, "add", day + 7200, day + 7220, "motion"});
    const json list = listed(serial, day, day + 86400);
    ASSERT_TRUE(list.is_object()) << list.dump();
    const json* file = nullptr;
    // The type alone could match other recordings of that day, so the begin time is compared as
    // well. The pointer refers into `list`, which has to stay alive while it is used.
    for (const json& record : list["result"]["records"])
        if (record["type"] == "motion" && QZSPlaybackTime::parse(record["begin_time"]) == day + 7200) file = &record;
    ASSERT_TRUE(file);
    // No times are given: the file is played whole, from its start.
    ASSERT_EQ(sdk->playerBackFileDeviceInfo(infoFor(serial), (*file)["file_path"], 0, "", "", view, 0), 0);
    ASSERT_TRUE(waitForVideo(9));
    ASSERT_TRUE(waitForShown([&](const auto& m) { return m.second == day + 7200; }));
    ASSERT_TRUE(waitFor([&] { return receiver->positions().size() >= 2; }));
    const PlistValue position(receiver->positions().back().info);
    // The recording added above runs from 7200 to 7220, so 20. past_time counts from the file's
    // start, and shortly after the second position it can be no more than 3.
    EXPECT_EQ(position["result"]["duration_time"].integerValue(), 20);
    EXPECT_GE(position["result"]["past_time"].integerValue(), 0);
    EXPECT_LE(position["result"]["past_time"].integerValue(), 3);
    // Asks whether the member is there at all. A file's position is told as seconds into the file,
    // without a recorded time.
    EXPECT_FALSE(PlistValue(position)["result"].dictionaryValue().count("time_pos"));
    // Paused, a step into the file shows the picture there and stays paused.
    sdk->playBackPauseChannel(1, true);
    waitLooking([] { return false; }, 0.5);
    // Here the step is an offset in seconds, not a time: 15 into a file that begins at 7200 shows
    // second 7215.
    sdk->localPlayBackStepChannel(1, 15);
    const auto there = waitForShown([&](const auto& m) { return m.second == day + 7215; });
    ASSERT_TRUE(there && there->second == day + 7215);
    // One picture more may still come from the step itself. A second of real playback would add
    // about 25.
    const uint64_t decoded = sdk->decodedCount(1);
    waitLooking([] { return false; }, 1);
    EXPECT_LE(sdk->decodedCount(1), decoded + 1);
    EXPECT_EQ(shown()->second, day + 7215);
    // Played on to its end: 6 with nothing in it.
    sdk->playBackPauseChannel(1, false);
    ASSERT_TRUE(waitForVideo(6));
    const auto events = receiver->video();
    EXPECT_TRUE(events.back().info.empty());
    EXPECT_EQ(Receiver::states(events), (std::vector<int>{1, 7, 9, 6}));
}

TEST_F(QZSPlayerSDKPlaybackTest, WhatTheDeviceDoesNotListIsRefusedAndFaultsAreTold) {
    const std::string serial = addDevice("ROROZEDA2");
    // One way to start a playback, the states it has to tell in order, and the code in the last of
    // them, with -1 where the code is not checked.
    struct Case {
        const char* what;
        std::function<int()> start;
        std::vector<int> states;
        long code;  // of the last event; -1: none
    };
    const int64_t begin = localMidnight(now()) - 2 * 3600;
    // The stream breaks after 30 frames and the other one ends after 20, both late enough for the
    // first picture to be told. That is why 9 stands before the final state in those cases, while
    // the encrypted stream does not get that far.
    NimbravaTest::DeviceFaults broken;
    broken.dropAfterFrames = 30;
    NimbravaTest::DeviceFaults encrypted;
    encrypted.encrypted = true;
    NimbravaTest::DeviceFaults ending;
    ending.spanEndAfterFrames = 20;
    const std::vector<std::pair<Case, NimbravaTest::DeviceFaults>> cases = {
        {{"an unlisted file", [&] { return sdk->playerBackFileDeviceInfo(infoFor(serial), "/etc/passwd", 0, "", "", view, 0); },
          {1, 2}, 1013},
         {}},
        {{"a path outside the card", [&] {
              // Begins inside the card's folder and climbs out of it. It gets the same 1013 as a
              // file that is simply not listed.
              return sdk->playerBackFileDeviceInfo(infoFor(serial), "/mnt/mmc01/record/../../../etc/passwd", 0, "", "", view, 0);
          }, {1, 2}, 1013},
         {}},
        {{"a stream that breaks", [&] { return sdk->playerBackDeviceInfo(infoFor(serial), 1, 0, localText(begin), localText(begin + 60), view, "", 0); },
          {1, 7, 9, 6}, 1001},
         broken},
        {{"an encrypted stream", [&] { return sdk->playerBackDeviceInfo(infoFor(serial), 1, 0, localText(begin), localText(begin + 60), view, "", 0); },
          {1, 7, 10}, -1},
         encrypted},
        {{"the span's end, early", [&] { return sdk->playerBackDeviceInfo(infoFor(serial), 1, 0, localText(begin), localText(begin + 60), view, "", 0); },
          {1, 7, 9, 5}, -1},
         ending},
    };
    for (const auto& [c, faults] : cases) {
        SCOPED_TRACE(c.what);
        // Without this the wait below would be satisfied by the events of the previous case.
        receiver->clear();
        cloud().setDeviceFaults(serial, faults);
        ASSERT_EQ(c.start(), 0);
        ASSERT_TRUE(waitFor([&] { return receiver->video().size() >= c.states.size(); }));
        const auto events = receiver->video();
        std::vector<int> states = Receiver::states(events);
        // Cuts the list to the length expected, so an event that arrives after the last one of
        // interest does not fail the comparison. The code is likewise read by index and not from
        // the end of the list.
        states.resize(c.states.size());
        EXPECT_EQ(states, c.states);
        if (c.code >= 0) {
            EXPECT_EQ(PlistValue(events[c.states.size() - 1].info)["code"].integerValue(), c.code);
        }
        // Ends the playback here, so that the next case starts with window 1 unused.
        sdk->disconnect(1);
    }
    cloud().setDeviceFaults(serial, {});
    // Arguments that cannot be played are refused at once.
    EXPECT_EQ(sdk->playerBackDeviceInfo(infoFor(serial), 1, 0, "not a time", localText(begin), view, "", 0), -1);
    // Begin and end are the same, so the span is empty.
    EXPECT_EQ(sdk->playerBackDeviceInfo(infoFor(serial), 1, 0, localText(begin), localText(begin), view, "", 0), -1);
    EXPECT_EQ(sdk->playerBackDeviceInfo(infoFor(serial), 1, 0, localText(begin), localText(begin + 5), nullptr, "", 0), -1);
    EXPECT_EQ(sdk->playerBackFileDeviceInfo(infoFor(serial), "", 0, "", "", view, 0), -1);
}

TEST_F(QZSPlayerSDKPlaybackTest, DayAndMonthListsComeAsTheDeviceGaveThemFromAnyThread) {
    const std::string serial = addDevice("PUBLICCLOUD");
    const int64_t today = localMidnight(now());
    // Asked from a global queue, as the pages ask.
    dispatch_async(dispatch_get_global_queue(0, 0), [this, serial, today] {
        sdk->playBackCloudDeviceRecordListConnectInfo(infoFor(serial), 0, std::nullopt, localText(today - 86400),
                                                      localText(today - 1));
        sdk->playBackCloudDeviceRecordDatasConnectInfo(infoFor(serial), 0, std::nullopt, localText(today - 30 * 86400),
                                                       localText(today + 86399));
    });
    ASSERT_TRUE(waitFor([&] { return !receiver->lists().empty() && !receiver->dates().empty(); }));
    const json day = jsonOf(receiver->lists()[0].first);
    EXPECT_EQ(day["method"], "playback_file_list_get");
    EXPECT_EQ(day["error"]["errorcode"], 0);
    const json& records = day["result"]["records"];
    ASSERT_GE(records.size(), 48u);
    for (const json& record : records) {
        for (const char* member : {"begin_time", "end_time", "file_name", "type", "file_path"})
            EXPECT_TRUE(record[member].is_string()) << member;
        EXPECT_TRUE(record["file_size"].is_number());
        EXPECT_TRUE(QZSPlaybackTime::parse(record["begin_time"])) << record["begin_time"];
    }
    const json month = jsonOf(receiver->dates()[0].first);
    EXPECT_EQ(month["method"], "playback_date_list_get");
    // The range asked covers 31 days, from 30 days back to the last second of today, while the
    // reply is expected to hold exactly seven dates.
    ASSERT_EQ(month["result"]["dates"].size(), 7u);
    EXPECT_FALSE(receiver->dates()[0].second);

    // The faults as they come: nil, a list, an errorcode, a record without its path.
    const auto reply = [&](const std::string& kind, std::optional<int> errorcode) {
        NimbravaTest::DeviceFaults faults;
        faults.listReply = kind;
        faults.listErrorcode = errorcode;
        cloud().setDeviceFaults(serial, faults);
        // Cleared after the fault is set and before the question, so the first list in the
        // receiver is the answer to this one.
        receiver->clear();
        sdk->playBackCloudDeviceRecordListConnectInfo(infoFor(serial), 0, 1, localText(today - 86400), localText(today - 1));
        EXPECT_TRUE(waitFor([&] { return !receiver->lists().empty(); }));
        return receiver->lists().empty() ? PlistValue() : receiver->lists()[0].first;
    };
    EXPECT_TRUE(reply("empty", std::nullopt).isNull());
    EXPECT_TRUE(reply("not_object", std::nullopt).isArray());
    const PlistValue failed = reply("", 5);
    // A failed reply keeps its error member but has no result at all, as opposed to an empty one.
    EXPECT_EQ(failed["error"]["errorcode"].integerValue(), 5);
    EXPECT_FALSE(failed.dictionaryValue().count("result"));
    EXPECT_FALSE(reply("no_file_path", std::nullopt)["result"]["records"][0].dictionaryValue().count("file_path"));
    cloud().setDeviceFaults(serial, {});
    // A device that cannot be asked: a failure of the same shape, with the connection's code.
    NimbravaTest::DeviceFaults offline;
    offline.offline = true;
    cloud().setDeviceFaults(serial, offline);
    receiver->clear();
    sdk->playBackCloudDeviceRecordDatasConnectInfo(infoFor(serial), 0, 1, localText(today - 86400), localText(today));
    // The question itself was accepted; the failure comes through the delegate like a normal
    // answer, with the same method name, so the receiving page needs one path for both.
    ASSERT_TRUE(waitFor([&] { return !receiver->dates().empty(); }));
    const PlistValue unreachable = receiver->dates()[0].first;
    EXPECT_EQ(unreachable["method"].stringValue(), "playback_date_list_get");
    EXPECT_NE(unreachable["error"]["errorcode"].integerValue(), 0);
    cloud().setDeviceFaults(serial, {});
    // Arguments that cannot be asked are refused at once.
    EXPECT_EQ(sdk->playBackCloudDeviceRecordListConnectInfo("not json", 0, 1, localText(today), localText(today + 60)), -1);
    EXPECT_EQ(sdk->playBackCloudDeviceRecordListConnectInfo(infoFor(serial), 0, 1, "noon", localText(today)), -1);
    // A connect info without the device's address is answered as unreachable, not a crash.
    receiver->clear();
    // This text is readable JSON, so the call returns 0 and the failure follows as a reply. Text
    // that is not JSON was refused with -1 above and gets no reply.
    EXPECT_EQ(sdk->playBackCloudDeviceRecordListConnectInfo("{}", 0, 1, localText(today), localText(today + 60)), 0);
    ASSERT_TRUE(waitFor([&] { return !receiver->lists().empty(); }));
    EXPECT_NE(receiver->lists()[0].first["error"]["errorcode"].integerValue(), 0);
}

TEST_F(QZSPlayerSDKPlaybackTest, DownloadsByFileAndBySpanArePlayableMoviesWithTheirProgress) {
    const std::string serial = addDevice("ROROZEDA2");
    const int64_t day = localMidnight(now()) - 86400;
    // Eight seconds of recording, which the movie's length is compared with below.
    cloud().changeRecordings({serial, 0, "add", day + 3600, day + 3608, "alarm"});
    // Asks for a single second inside the new recording, so that the list comes down to the one
    // file covering it.
    const json list = listed(serial, day + 3600, day + 3601);
    ASSERT_EQ(list["result"]["records"].size(), 1u);
    const std::string path = list["result"]["records"][0]["file_path"];
    // The name has no extension here and has one in the next call. Both files are expected to end
    // in a single .mp4.
    const int byFile = sdk->playerDownloadForFileStart(infoFor(serial), path, "", "", 0, folder, "alarm_clip");
    ASSERT_GE(byFile, 1);
    const int bySpan = sdk->playerDownloadForTimeStart(infoFor(serial), 0, 1, localText(day + 5000), localText(day + 5012), 0,
                                                       folder, "span.mp4");
    // Numbers grow with each transfer started, also when the earlier one is still running.
    ASSERT_GT(bySpan, byFile);
    // The two downloads run side by side, so the ends are counted over both rather than waited for
    // one after the other.
    ASSERT_TRUE(waitFor([&] {
        int done = 0;
        for (const auto& event : receiver->downloads()) done += event.state == 7;
        return done == 2;
    })) << [&] {
        // What each download told but its progress, when the two ends do not come: a failure, or nothing.
        std::string told;
        for (const auto& event : receiver->downloads())
            if (event.state != 8)
                told += " " + std::to_string(event.id) + ":" + std::to_string(event.state) + " code " +
                        std::to_string(PlistValue(event.info)["code"].integerValue());
        return "the downloads told" + told;
    }();
    for (const int id : {byFile, bySpan}) {
        SCOPED_TRACE(id);
        std::vector<PlaybackEvent> mine;
        // Events of the two downloads arrive mixed; order and progress mean something only within
        // one number.
        for (const auto& event : receiver->downloads())
            if (event.id == id) mine.push_back(event);
        ASSERT_GE(mine.size(), 2u);
        EXPECT_EQ(mine.back().state, 7);
        // Starts below 0 so that a first progress of 0 percent is accepted. From there it may stay
        // the same but not fall, and it must reach 100 before the end is told.
        long long previous = -1;
        // Leaves out the last event, which is the 7. Written as i + 1 < size so that the unsigned
        // length is not reduced below zero.
        for (size_t i = 0; i + 1 < mine.size(); ++i) {
            EXPECT_EQ(mine[i].state, 8);
            EXPECT_FALSE(mine[i].onMain);
            const long long percentage = PlistValue(mine[i].info)["result"]["percentage"].integerValue();
            EXPECT_GE(percentage, previous);
            EXPECT_LE(percentage, 100);
            previous = percentage;
        }
        EXPECT_EQ(previous, 100);
    }
    // 3608 - 3600 = 8 seconds for the file, and 5012 - 5000 = 12 for the span.
    expectMovie(folder + "/alarm_clip.mp4", 8);
    expectMovie(folder + "/span.mp4", 12);
    EXPECT_EQ(filesIn(folder), 2u) << "no temporary file is left";
    // A download's thread marks itself ended just after it tells its last event.
    EXPECT_TRUE(NimbravaTest::eventually(*loop, [&] { return sdk->transfersUnderWay() == 0; }));
    // The recorded moments are in the file: its first picture is the span's first second.
    const auto still = AVAssetImageGenerator::assetImageGeneratorWithAsset(
                           AVAsset::assetWithURL(NSURL::fileURLWithPath(folder + "/span.mp4")))
                           ->copyCGImageAtTime(CMTimeMake(0, 1));
    ASSERT_TRUE(still && still->surface());
    cairo_surface_flush(still->surface());
    // The size is the one expectMovie has already checked for this file.
    const auto moment = LocalCloud::readRecordingBlockCode(cairo_image_surface_get_data(still->surface()), 640, 360,
                                                           cairo_image_surface_get_stride(still->surface()));
    ASSERT_TRUE(moment);
    EXPECT_EQ(moment->second, day + 5000);
}

// A download cut by the end of the program leaves its temporary file: the next download of the same file
// removes it and ends; one that a living download still writes is left alone and the new one fails.
TEST_F(QZSPlayerSDKPlaybackTest, ATemporaryFileLeftByAnEndedProgramGivesWayButALivingOneDoesNot) {
    const std::string serial = addDevice("REDERIRE1");
    const int64_t day = localMidnight(now()) - 86400;
    cloud().changeRecordings({serial, 0, "add", day + 7200, day + 7204, "normal"});
    const json list = listed(serial, day + 7200, day + 7201);
    ASSERT_EQ(list["result"]["records"].size(), 1u);
    const std::string path = list["result"]["records"][0]["file_path"];
    // The temporary file is the final name with .part added, in the same folder.
    const std::string part = folder + "/clip.mp4.part";
    // The last word of download `id` past its progress: a transfer an earlier test stopped may still speak.
    const auto lastEvent = [&](int id) {
        const auto last = [&] {
            std::optional<PlaybackEvent> found;
            for (const auto& event : receiver->downloads())
                if (event.id == id) found = event;
            return found;
        };
        EXPECT_TRUE(waitFor([&] {
            const auto event = last();
            // State 8 is progress; anything else from this download is taken as its final word.
            return event && event->state != 8;
        }));
        // If nothing came, the default event has state 0, which matches none of the states the
        // tests expect.
        return last().value_or(PlaybackEvent{});
    };
    {
        // The inner block closes the file before the download starts. What is left is a file no
        // one holds locked, as after a program that ended halfway.
        std::ofstream cut(part, std::ios::binary);
        cut << "half a movie";
    }
    const int first = sdk->playerDownloadForFileStart(infoFor(serial), path, "", "", 0, folder, "clip");
    ASSERT_GE(first, 1);
    EXPECT_EQ(lastEvent(first).state, 7);
    expectMovie(folder + "/clip.mp4", 4);
    EXPECT_FALSE(std::filesystem::exists(part));
    EXPECT_EQ(filesIn(folder), 1u);
    // Removed so that the second attempt is decided by the locked temporary file and not by a
    // finished movie of the same name.
    std::filesystem::remove(folder + "/clip.mp4");

    // A writer of this name holds its file locked while it writes.
    const int living = ::open(part.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_GE(living, 0);
    // An flock lock belongs to the open file, not to the process. The SDK opening the same path by
    // itself therefore meets the lock even though the test runs in the same process.
    ASSERT_EQ(::flock(living, LOCK_EX | LOCK_NB), 0);
    receiver->clear();
    const int second = sdk->playerDownloadForFileStart(infoFor(serial), path, "", "", 0, folder, "clip");
    ASSERT_GE(second, 1);
    const PlaybackEvent refused = lastEvent(second);
    EXPECT_EQ(refused.state, 3);
    EXPECT_EQ(PlistValue(refused.info)["code"].integerValue(), 1009);
    // The refused download must leave both names as they were: the other writer's part in place,
    // and no movie made.
    EXPECT_TRUE(std::filesystem::exists(part));
    EXPECT_FALSE(std::filesystem::exists(folder + "/clip.mp4"));
    ::close(living);
    std::filesystem::remove(part);
}

TEST_F(QZSPlayerSDKPlaybackTest, AStoppedDownloadTellsOneSevenAndLeavesNothing) {
    const std::string serial = addDevice("PUBLICCLOUD");
    NimbravaTest::DeviceFaults slow;
    // Five minutes of recording at this rate take far longer than the test, so the download is
    // certainly unfinished when it is stopped.
    slow.slowBytesPerSecond = 50000;
    cloud().setDeviceFaults(serial, slow);
    const int64_t begin = localMidnight(now()) - 4 * 3600;
    const int id = sdk->playerDownloadForTimeStart(infoFor(serial), 0, 1, localText(begin), localText(begin + 300), 0,
                                                   folder, "long");
    ASSERT_GE(id, 1);
    // Waits for the first progress, so the stop meets a transfer that is really under way.
    ASSERT_TRUE(waitFor([&] { return !receiver->downloads().empty(); }));
    sdk->playerDownloadStop(id);
    // The stop's event comes on a thread of its own, so it may already be here when the stop returns; no
    // progress comes after the stop returns.
    const auto stopped = [&] {
        const auto events = receiver->downloads();
        return std::count_if(events.begin(), events.end(), [](const PlaybackEvent& event) { return event.state == 7; });
    };
    ASSERT_TRUE(waitFor([&] { return stopped() > 0; }));
    // Gives a second 7 or a late progress time to show up before the events are counted.
    waitLooking([] { return false; }, 1);
    const auto events = receiver->downloads();
    // How many events came before the final one; each of them has to be progress.
    const size_t told = events.size() - 1;
    EXPECT_EQ(stopped(), 1);
    EXPECT_EQ(events.back().state, 7);
    EXPECT_EQ(events.back().id, id);
    EXPECT_FALSE(events.back().onMain);
    for (size_t i = 0; i < told; ++i) EXPECT_EQ(events[i].state, 8) << i;
    EXPECT_EQ(filesIn(folder), 0u);
    // A second stop, and a stop of an unknown id, tell nothing.
    sdk->playerDownloadStop(id);
    sdk->playerDownloadStop(id + 100);
    waitLooking([] { return false; }, 0.5);
    // The stopped download's progress and its single 7, and nothing from the two later stops.
    EXPECT_EQ(receiver->downloads().size(), told + 1);
    cloud().setDeviceFaults(serial, {});
}

// The program's end: playing windows and downloads stop before the process's statics go, and tell nothing more.
TEST_F(QZSPlayerSDKPlaybackTest, TheApplicationsEndStopsWindowsAndDownloadsSilently) {
    const std::string serial = addDevice("REDERIRE1");
    // A second device for the download, so that the slow rate does not hold back the picture in
    // the window. Its other protocol also gives it a different serial.
    const std::string slowSerial = addDevice("PUBLICCLOUD");
    NimbravaTest::DeviceFaults slow;
    slow.slowBytesPerSecond = 50000;
    cloud().setDeviceFaults(slowSerial, slow);
    const int64_t begin = localMidnight(now()) - 5 * 3600;
    playSpan(serial, begin, begin + 3600);
    ASSERT_TRUE(waitFor([&] { return !receiver->positions().empty(); }));
    const int id = sdk->playerDownloadForTimeStart(infoFor(slowSerial), 0, 1, localText(begin), localText(begin + 300), 0,
                                                   folder, "long");
    ASSERT_GE(id, 1);
    ASSERT_TRUE(waitFor([&] { return !receiver->downloads().empty(); }));

    // Posting runs the observers before it returns, so the checks below can follow without a wait:
    // the window and the download have to be ended by then.
    NSNotificationCenter::defaultCenter()->postNotificationName(UIApplicationWillTerminateNotification);
    EXPECT_FALSE(sdk->isPlaying(1));
    EXPECT_EQ(sdk->transfersUnderWay(), 0u);
    // Counted after the notification, so events told while things were being stopped are allowed.
    // What must not come is anything later.
    const size_t positions = receiver->positions().size(), video = receiver->video().size(),
                 downloads = receiver->downloads().size();
    // Longer than the second between two positions, so a window still playing would give itself
    // away.
    waitLooking([] { return false; }, 1.5);
    EXPECT_EQ(receiver->positions().size(), positions);
    EXPECT_EQ(receiver->video().size(), video);
    EXPECT_EQ(receiver->downloads().size(), downloads);
    EXPECT_EQ(filesIn(folder), 0u) << "the unfinished download is gone";
    cloud().setDeviceFaults(slowSerial, {});

    // The SDK itself goes on: a window plays again.
    receiver->clear();
    playSpan(serial, begin, begin + 3600);
    EXPECT_TRUE(sdk->isPlaying(1));
}

TEST_F(QZSPlayerSDKPlaybackTest, DownloadFaultsAndNamesThatWouldLeaveTheFolder) {
    const std::string serial = addDevice("REDERIRE1");
    const int64_t begin = localMidnight(now()) - 6 * 3600;
    // One second is enough to find the recording that covers it and its real path, used below
    // wherever the file itself is not the fault.
    const json list = listed(serial, begin, begin + 1);
    ASSERT_EQ(list["result"]["records"].size(), 1u);
    const std::string path = list["result"]["records"][0]["file_path"];
    // A device fault, the download to start under it, and the final state and code it has to tell.
    struct Case {
        const char* what;
        NimbravaTest::DeviceFaults faults;
        std::function<int()> start;
        int state;
        long code;
    };
    NimbravaTest::DeviceFaults failing;
    failing.failTransfersAfter = 30;
    NimbravaTest::DeviceFaults dropping;
    dropping.dropAfterFrames = 30;
    NimbravaTest::DeviceFaults missing;
    missing.missingFiles = true;
    // The same target name is used again and again. That works because a failed download has to
    // leave no file, and a finished one is removed before the next start.
    const auto span = [&] {
        return sdk->playerDownloadForTimeStart(infoFor(serial), 0, 1, localText(begin), localText(begin + 5), 0, folder, "f");
    };
    // A transfer that had begun ends with 9 and the reason; one whose file the device does not
    // give ends with 1, before any data.
    const std::vector<Case> cases = {
        {"the device fails it", failing, span, 9, 1010},
        {"the stream breaks", dropping, span, 9, 1001},
        {"the file is gone", missing, [&] { return sdk->playerDownloadForFileStart(infoFor(serial), path, "", "", 0, folder, "g"); }, 1, 1013},
        {"an unlisted file", {}, [&] { return sdk->playerDownloadForFileStart(infoFor(serial), "/etc/hosts", "", "", 0, folder, "h"); }, 1, 1013},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        receiver->clear();
        cloud().setDeviceFaults(serial, c.faults);
        const int id = c.start();
        ASSERT_GE(id, 1);
        ASSERT_TRUE(waitFor([&] {
            const auto events = receiver->downloads();
            // Progress may come first, so the wait goes on until the newest event is something
            // else.
            return !events.empty() && events.back().state != 8;
        }));
        const auto events = receiver->downloads();
        EXPECT_EQ(events.back().state, c.state);
        EXPECT_EQ(events.back().id, id);
        EXPECT_EQ(PlistValue(events.back().info)["code"].integerValue(), c.code);
        EXPECT_EQ(filesIn(folder), 0u);
    }
    // A count the device gave short: the progress stops at 100.
    NimbravaTest::DeviceFaults shortTotal;
    shortTotal.shortTotal = true;
    cloud().setDeviceFaults(serial, shortTotal);
    receiver->clear();
    ASSERT_GE(span(), 1);
    ASSERT_TRUE(waitFor([&] { return contains(Receiver::states(receiver->downloads()), 7); }));
    for (const auto& event : receiver->downloads())
        if (event.state == 8) {
            EXPECT_LE(PlistValue(event.info)["result"]["percentage"].integerValue(), 100);
        }
    // The disk fills.
    cloud().setDeviceFaults(serial, {});
    // The download with the short count succeeded and left its movie. If it stayed, the next
    // attempt would be refused for the existing name instead of running into the full disk.
    std::filesystem::remove(folder + "/f.mp4");
    // Stands in for a full disk: a few kilobytes are less than the five seconds need, so the
    // writing fails partway. Reset to 0 afterwards, since it holds for later recordings too.
    QZSRecorder::setWriteLimitForTesting(8192);
    receiver->clear();
    ASSERT_GE(span(), 1);
    ASSERT_TRUE(waitFor([&] {
        const auto events = receiver->downloads();
        return !events.empty() && events.back().state != 8;
    }));
    EXPECT_EQ(receiver->downloads().back().state, 6);
    EXPECT_EQ(PlistValue(receiver->downloads().back().info)["code"].integerValue(), 1014);
    QZSRecorder::setWriteLimitForTesting(0);
    // A file of that name already there is never written over.
    NimbravaTest::writeFile(folder + "/f.mp4", "mine");
    receiver->clear();
    ASSERT_GE(span(), 1);
    ASSERT_TRUE(waitFor([&] { return !receiver->downloads().empty() && receiver->downloads().back().state != 8; }));
    EXPECT_EQ(receiver->downloads().back().state, 3);
    EXPECT_EQ(PlistValue(receiver->downloads().back().info)["code"].integerValue(), 1009);
    // The content is compared, not just the file's presence, so a movie written over it would be
    // noticed.
    EXPECT_EQ(NimbravaTest::readFile(folder + "/f.mp4"), "mine");
    std::filesystem::remove(folder + "/f.mp4");
    // Names that are not one plain name, a folder that is not there: refused at once, nothing made.
    for (const std::string& name : {std::string("../out"), std::string("a/b"), std::string("a\\b"), std::string("..mp4"),
                                    std::string("x\0y", 3), std::string()}) {
        // The name with a zero byte is built with its length, otherwise it would end at the zero
        // and pass as "x". The refusal is the returned -1; no transfer is started.
        EXPECT_EQ(sdk->playerDownloadForFileStart(infoFor(serial), path, "", "", 0, folder, name), -1) << name;
        EXPECT_EQ(sdk->playerDownloadForTimeStart(infoFor(serial), 0, 1, localText(begin), localText(begin + 5), 0, folder, name), -1);
    }
    EXPECT_EQ(sdk->playerDownloadForFileStart(infoFor(serial), path, "", "", 0, folder + "/missing", "m"), -1);
    // This folder does exist; it is refused for the step to its parent in the path.
    EXPECT_EQ(sdk->playerDownloadForFileStart(infoFor(serial), path, "", "", 0, folder + "/..", "up"), -1);
    EXPECT_EQ(sdk->playerDownloadForFileStart(infoFor(serial), path, "", "", 0, "relative", "r"), -1);
    EXPECT_EQ(sdk->playerDownloadForTimeStart(infoFor(serial), 0, 1, "soon", localText(begin), 0, folder, "n"), -1);
    EXPECT_EQ(filesIn(folder), 0u);
    cloud().setDeviceFaults(serial, {});
}

TEST_F(QZSPlayerSDKPlaybackTest, TimedSnapshotsTransferIntoPictureFiles) {
    const std::string serial = addDevice("ROROZEDA2");
    const int64_t moment = localMidnight(now()) - 86400 + 8 * 3600;
    char day[16], stamp[24];
    const std::time_t when = std::time_t(moment);
    std::tm local{};
    localtime_r(&when, &local);
    std::strftime(day, sizeof day, "%Y%m%d", &local);
    // The snapshot's path is derived from its time: a folder named by the day, and a file name
    // with the channel and all 14 digits of the local time. At 08:00:00 the stamp ends in 080000.
    std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", &local);
    const std::string path = std::string("/mnt/mmc01/snapshot/") + day + "/snap_ch01_" + stamp + ".jpg";
    const int id = sdk->playerStartDownloadPictureInfo(infoFor(serial), path, folder + "/snap.jpg");
    ASSERT_GE(id, 1);
    ASSERT_TRUE(waitFor([&] { return contains(Receiver::states(receiver->pictures()), 5); }));
    const auto events = receiver->pictures();
    EXPECT_EQ(events.front().state, 1);
    EXPECT_EQ(events.back().state, 5);
    // At the end the position has to equal the size, and the file on disk must have that size too,
    // so a picture cut short cannot pass for finished.
    const long long size = PlistValue(events.back().info)["result"]["file_size"].integerValue();
    EXPECT_EQ(PlistValue(events.back().info)["result"]["pos"].integerValue(), size);
    for (const auto& event : events) {
        EXPECT_EQ(event.id, id);
        EXPECT_FALSE(event.onMain);
        // Just the 4 events carry progress to compare.
        if (event.state != 4) continue;
        const PlistValue result = PlistValue(event.info)["result"];
        EXPECT_LE(result["curFrame"].integerValue(), result["totalFrames"].integerValue());
        EXPECT_LE(result["pos"].integerValue(), result["file_size"].integerValue());
    }
    ASSERT_TRUE(isFile(folder + "/snap.jpg"));
    EXPECT_EQ(std::filesystem::file_size(folder + "/snap.jpg"), size_t(size));
    const auto image = CGImageSourceCreateImageAtIndex(CGImageSourceCreateWithURL(folder + "/snap.jpg"), 0);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width(), 640u);

    // A picture the device does not keep, a failing transfer, names that would leave the folder.
    receiver->clear();
    // The start is accepted, because the name to write is fine. That the device has no such
    // picture is known only once it is asked, so it comes as an event.
    ASSERT_GE(sdk->playerStartDownloadPictureInfo(infoFor(serial), path + "x", folder + "/none.jpg"), 1);
    ASSERT_TRUE(waitFor([&] { return !receiver->pictures().empty(); }));
    EXPECT_EQ(receiver->pictures().back().state, 2);
    EXPECT_EQ(PlistValue(receiver->pictures().back().info)["code"].integerValue(), 1013);
    NimbravaTest::DeviceFaults failing;
    failing.failTransfersAfter = 1;
    cloud().setDeviceFaults(serial, failing);
    receiver->clear();
    ASSERT_GE(sdk->playerStartDownloadPictureInfo(infoFor(serial), path, folder + "/failed.jpg"), 1);
    // Success ends the wait as well, so a transfer that wrongly finishes is reported at once by
    // the check below and not after the full limit.
    ASSERT_TRUE(waitFor([&] {
        const auto states = Receiver::states(receiver->pictures());
        return contains(states, 6) || contains(states, 5);
    }));
    EXPECT_EQ(receiver->pictures().back().state, 6);
    EXPECT_FALSE(isFile(folder + "/failed.jpg"));
    cloud().setDeviceFaults(serial, {});
    for (const std::string& target : {folder + "/../escape.jpg", folder + "/./a.jpg", folder + "/", folder + "/missing/a.jpg",
                                      std::string("plain.jpg"), std::string("relative/a.jpg")})
        EXPECT_EQ(sdk->playerStartDownloadPictureInfo(infoFor(serial), path, target), -1) << target;
    // Stopped: nothing more is told and nothing is left.
    NimbravaTest::DeviceFaults slow;
    // Slow enough for the stop to come in the middle of the picture.
    slow.slowBytesPerSecond = 2000;
    cloud().setDeviceFaults(serial, slow);
    receiver->clear();
    const int stopped = sdk->playerStartDownloadPictureInfo(infoFor(serial), path, folder + "/stopped.jpg");
    ASSERT_TRUE(waitFor([&] { return !receiver->pictures().empty(); }));
    sdk->playerStopDownLoadPicturePlayerId(stopped);
    // Counted after the stop has returned; from then on not even a final event may come. A stopped
    // movie download differs, as it tells one 7.
    const size_t told = receiver->pictures().size();
    waitLooking([] { return false; }, 1);
    EXPECT_EQ(receiver->pictures().size(), told);
    EXPECT_FALSE(isFile(folder + "/stopped.jpg"));
    cloud().setDeviceFaults(serial, {});
}

// The garden camera's cloud recordings, by addresses the service mints for the demo account.
class QZSPlayerSDKCloudTest : public QZSPlayerSDKPlaybackTest {
public:
    void SetUp() override {
        QZSPlayerSDKPlaybackTest::SetUp();
        // Signs in with the service the suite started. The token is what mint sends unless a test
        // gives another account's.
        token = client.signIn(cloud().demoAccount(), cloud().demoPassword());
        ASSERT_FALSE(token.empty());
    }
    // The address of [begin, end) of the garden camera's cloud copies.
    std::string mint(int64_t begin, int64_t end, const std::string& as = {}) {
        // Local time as 14 digits without separators, the form the service takes; with the
        // terminator it fits the 16 bytes.
        const auto compact = [](int64_t moment) {
            const std::time_t when = std::time_t(moment);
            std::tm local{};
            localtime_r(&when, &local);
            char text[16];
            std::strftime(text, sizeof text, "%Y%m%d%H%M%S", &local);
            return std::string(text);
        };
        // The end sent is the last second itself, one before the half-open end: mint(begin, begin
        // + 6) asks up to begin + 5, which makes six recorded seconds. A failed request gives an
        // empty address, so a test can stop there.
        const auto reply = client.call("POST", "/v1/udms/device/cloudstorage/get_playback_url_bytime",
                                       {{"deviceSn", "NBV300000003"}, {"channelId", 0}, {"startTime", compact(begin)},
                                        {"endTime", compact(end - 1)}},
                                       as.empty() ? token : as);
        EXPECT_EQ(reply.code(), 1000) << reply.body;
        return reply.code() == 1000 ? reply.data()["url"].get<std::string>() : std::string();
    }
    // Goes through the service's own record of requests, so it shows what was really fetched and
    // not what the SDK says it did.
    int requestsTo(const std::string& path) {
        int count = 0;
        const PlistValue all = cloud().requests();
        for (const auto& request : all.arrayValue()) count += request["path"].stringValue() == path;
        return count;
    }

    // Made with the fixture object, which GoogleTest creates after the suite's cloud has been
    // started.
    NimbravaTest::CloudClient client{cloud()};
    std::string token;
};

TEST_F(QZSPlayerSDKCloudTest, ACloudRecordingPlaysPausesStepsAndChangesSpeedThroughItsAddress) {
    const int64_t begin = localMidnight(now()) - 86400 + 10 * 3600, end = begin + 1800;
    const std::string url = mint(begin, end);
    ASSERT_FALSE(url.empty());
    // The address stands in place of a connect info and carries the span itself, so no times are
    // passed.
    ASSERT_EQ(sdk->CloudDeviceConnect(url, 1, view, 0, 1, 0), 0);
    ASSERT_TRUE(waitForVideo(9)) << testing::PrintToString(Receiver::states(receiver->video()));
    EXPECT_EQ(Receiver::states(receiver->video()), (std::vector<int>{1, 7, 9}));
    ASSERT_TRUE(waitForShown([&](const auto& m) { return m.second >= begin && m.second < begin + 3; }));
    ASSERT_TRUE(waitFor([&] { return !receiver->positions().empty(); }));
    const auto position = QZSPlaybackTime::parse(PlistValue(receiver->positions().back().info)["result"]["time_pos"].stringValue());
    ASSERT_TRUE(position);
    EXPECT_GE(*position, begin);
    // A step: fetched again from there.
    sdk->playBackStepChannel(1, localText(begin + 900));
    ASSERT_TRUE(waitForShown([&](const auto& m) { return m.second >= begin + 900 && m.second < begin + 905; }));
    // Paused: the service is asked nothing more; played on from where it stood.
    sdk->playBackPauseChannel(1, true);
    // Lets pictures already on their way be shown before the paused moment is noted.
    waitLooking([] { return false; }, 0.6);
    const auto paused = shown();
    ASSERT_TRUE(paused);
    waitLooking([] { return false; }, 1);
    EXPECT_LE(shown()->second - paused->second, 1);
    sdk->playBackPauseChannel(1, false);
    // The upper bound shows that playback resumes where it stood and not at the present point of a
    // clock that ran on during the pause.
    ASSERT_TRUE(waitForShown([&](const auto& m) { return m.second >= paused->second + 1 && m.second < paused->second + 5; }));
    // 16x: key frames only.
    sdk->playBackSetSpeedChannel(1, 4);
    const auto fast = waitForShown([&](const auto& m) { return m.second >= paused->second + 40; }, 10);
    ASSERT_TRUE(fast && fast->second >= paused->second + 40);
    EXPECT_EQ(fast->frame, 0);
    // At least, not exactly: a fetch may be repeated without this test being wrong.
    EXPECT_GE(requestsTo("/cloudrecord/play"), 4) << "the first fetch, the step, the resume and the speed";
    sdk->disconnect(1);
    // Taken after disconnect has returned, so an event told during it does not count against the
    // check.
    const size_t told = receiver->video().size();
    waitLooking([] { return false; }, 0.5);
    EXPECT_EQ(receiver->video().size(), told) << "nothing after disconnect";
}

TEST_F(QZSPlayerSDKCloudTest, ACloudDownloadIsAPlayableMovie) {
    const int64_t begin = localMidnight(now()) - 86400 + 11 * 3600;
    const std::string url = mint(begin, begin + 6);
    // An address is accepted where a connect info would stand. The times are left empty because
    // the address already says which span it is for.
    const int id = sdk->playerDownloadForTimeStart(url, 0, 1, "", "", 0, folder, "cloud");
    ASSERT_GE(id, 1);
    ASSERT_TRUE(waitFor([&] { return contains(Receiver::states(receiver->downloads()), 7); }));
    expectMovie(folder + "/cloud.mp4", 6);
    EXPECT_EQ(receiver->downloads().back().id, id);
}

TEST_F(QZSPlayerSDKCloudTest, AddressesOfAnotherHostOrSchemeAreRefusedAndFailedFetchesTold) {
    const int64_t begin = localMidnight(now()) - 86400 + 12 * 3600;
    const std::string url = mint(begin, begin + 60);
    ASSERT_FALSE(url.empty());
    // The genuine query is kept, so each address below differs from the minted one in its host,
    // port, scheme or user part alone.
    const std::string query = url.substr(url.find('?'));
    cloud().reset();
    // Another host, port or scheme: refused before anything is fetched.
    for (const std::string& other : {"http://localhost:" + std::to_string(cloud().port()) + "/cloudrecord/play" + query,
                                     "https://127.0.0.1:" + std::to_string(cloud().port()) + "/cloudrecord/play" + query,
                                     "https://localhost:1/cloudrecord/play" + query,
                                     "https://user:pw@localhost:" + std::to_string(cloud().port()) + "/cloudrecord/play" + query,
                                     std::string("not an address")}) {
        EXPECT_EQ(sdk->CloudDeviceConnect(other, 1, view, 0, 1, 0), -1) << other;
        EXPECT_EQ(sdk->playerDownloadForTimeStart(other, 0, 1, "", "", 0, folder, "x"), -1) << other;
    }
    // Checked on the service's side: -1 by itself would not show that nothing was sent.
    EXPECT_EQ(requestsTo("/cloudrecord/play"), 0);
    // address gives what to connect to; before and after put a condition in place around the
    // attempts and take it away again.
    struct Case {
        const char* what;
        std::function<std::string()> address;
        std::function<void()> before, after;
    };
    const std::vector<Case> cases = {
        {"an altered secret", [&] { return url + "0"; }, [] {}, [] {}},
        {"an expired address", [&] {
             // A lifetime of 0 applies just while this address is minted, so it is expired from
             // the start. The usual lifetime is put back before the address is used.
             cloud().setRecordAddressLifetime(0);
             const std::string spent = mint(begin, begin + 60);
             cloud().setRecordAddressLifetime(7200);
             return spent;
         }, [] {}, [] {}},
        {"a redirect", [&] { return url; },
         [&] { cloud().force({.path = "/cloudrecord/play", .httpStatus = 302, .times = 2}); }, [] {}},
        {"a certificate of another issuer", [&] { return url; },
         [] { NSURLSessionConfiguration::setDefaultTrustedCertificatesFile("/etc/ssl/certs/ca-certificates.crt"); },
         [&] { NSURLSessionConfiguration::setDefaultTrustedCertificatesFile(cloud().caFile()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        receiver->clear();
        const std::string address = c.address();
        // Comes after the address is made and before the case's own condition is set, so that
        // minting is not among the requests counted and a forced reply is not cleared with them.
        cloud().reset();
        c.before();
        // The address has the right form and host, so the call accepts it. The failure shows when
        // it is fetched, as 1 and then 2 with code 1001.
        ASSERT_EQ(sdk->CloudDeviceConnect(address, 1, view, 0, 1, 0), 0);
        ASSERT_TRUE(waitFor([&] { return receiver->video().size() >= 2; }));
        EXPECT_EQ(Receiver::states(receiver->video()), (std::vector<int>{1, 2}));
        EXPECT_EQ(PlistValue(receiver->video().back().info)["code"].integerValue(), 1001);
        sdk->disconnect(1);
        // A download of the same address fails the same way, and leaves nothing.
        const int id = sdk->playerDownloadForTimeStart(address, 0, 1, "", "", 0, folder, "refused");
        ASSERT_GE(id, 1);
        ASSERT_TRUE(waitFor([&] { return !receiver->downloads().empty(); }));
        EXPECT_EQ(receiver->downloads().back().state, 1);
        EXPECT_EQ(filesIn(folder), 0u);
        c.after();
        if (std::string(c.what) == "a redirect") {
            // One request from the window and one from the download. Following the redirect or
            // trying again would change the count.
            EXPECT_EQ(requestsTo("/cloudrecord/play"), 2) << "one fetch each, the redirect not followed";
        }
    }
}

TEST_F(QZSPlayerSDKCloudTest, AnAddressIsTheAccountsWhileItMayPlayTheChannel) {
    const int64_t begin = localMidnight(now()) - 86400 + 13 * 3600;
    const std::string receiverAccount = "sdkviewer@example.test";
    // Offered to the viewer's phone, which accepts it.
    const std::string receiverPhone = "13900004242";
    cloud().setPhoneAccount(receiverAccount, "Viewer-Pass-2", receiverPhone);
    const nlohmann::json rights = {{"view", true}, {"voice", false}, {"localRecord", false},
                                   {"ptz", false}, {"cloudRecord", true}, {"alarmMsg", false}};
    // Sharing takes two steps: the owner offers the camera with a set of rights, and the viewer
    // accepts the offer by its number. The viewer can be given an address once both are done.
    const auto shared = client.call("POST", "/v1/udms/device/share/add",
                                    {{"deviceSn", "NBV300000003"}, {"account", receiverPhone}, {"permission", rights}},
                                    token);
    ASSERT_EQ(shared.code(), 1000) << shared.body;
    const std::string viewer = client.signIn(receiverAccount, "Viewer-Pass-2");
    ASSERT_EQ(client.call("POST", "/v1/udms/device/share/updateShareStatus",
                          {{"shareNumber", shared.data()["shareNumber"]}, {"shareStatus", "ACCEPT"}}, viewer)
                  .code(),
              1000);
    // Minted with the viewer's token, so the address belongs to that account and not to the owner.
    const std::string url = mint(begin, begin + 60, viewer);
    ASSERT_FALSE(url.empty());
    ASSERT_EQ(sdk->CloudDeviceConnect(url, 1, view, 0, 1, 0), 0);
    ASSERT_TRUE(waitForVideo(9));
    sdk->disconnect(1);
    // The owner withdraws the right: the same address plays no more.
    nlohmann::json withdrawn = rights;
    // Everything else stays as shared, so what follows is due to this one right.
    withdrawn["cloudRecord"] = false;
    ASSERT_EQ(client.call("POST", "/v1/udms/device/share/updatePermission",
                          {{"shareNumber", shared.data()["shareNumber"]}, {"permission", withdrawn}}, token)
                  .code(),
              1000);
    receiver->clear();
    // The address is unchanged and still within its lifetime. The call returns 0 as before, and
    // the refusal comes from the service when the address is fetched: the right is checked at play
    // time, not just when the address is minted.
    ASSERT_EQ(sdk->CloudDeviceConnect(url, 1, view, 0, 1, 0), 0);
    ASSERT_TRUE(waitFor([&] { return receiver->video().size() >= 2; }));
    EXPECT_EQ(Receiver::states(receiver->video()), (std::vector<int>{1, 2}));
}

}  // namespace
