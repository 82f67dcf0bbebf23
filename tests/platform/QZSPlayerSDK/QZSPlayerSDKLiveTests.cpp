// The live operations of the SDK's windows against the local cloud service's simulated devices: snapshots,
// recordings, sound and talk, pause, key frames only, drawing size and the devices' scripted faults. Events
// are read as the receivers get them, on the SDK's threads.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "AVFoundation/AVAsset.h"
#include "AVFoundation/AVAssetImageGenerator.h"
#include "AVFoundation/AVAudioStream.h"
#include "AVFoundation/AVCaptureDevice.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSThread.h"
#include "Foundation/NSURL.h"
#include "ImageIO/CGImageSource.h"
#include "QZSPlayerSDK/QZSCallRecord.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "QZSPlayerSDK/QZSRecorder.h"
#include "support/LocalCloud.h"
#include "support/RunLoopTest.h"
#include "support/TestSupport.h"

namespace {

using nlohmann::json;
using Cloud = NimbravaTest::LocalCloud;

constexpr double kWait = 20;  // real seconds a test waits for another thread at most
// The quote, the backslash and the slash are deliberate content: the password travels inside the
// JSON text that infoFor builds, so a connection only succeeds if it is escaped there and read
// back unchanged.
const std::string kPassword = "li\"ve\\pa/ss";

// One callback as it arrived. onMain is filled in on the thread that delivered the event, so a
// test can check later, from the main thread, where the SDK called from.
struct Event {
    int channel;
    int state;
    NSDictionary info;
    bool onMain;
};

// Every kind of receiver at once; wakes the main run loop's wait on each event.
class Receiver : public ConnectDelegate, public ChatEventDelegate {
public:
    void VideoEventCallBackChannel(int channel, int state, const NSDictionary& msg) override { add(_video, channel, state, msg); }
    void RecordVideoEventCallBackChannel(int channel, int state, const NSDictionary& info) override {
        add(_record, channel, state, info);
    }
    void ChatEventCallBackChannel(int channel, int state, const NSDictionary& json) override { add(_chat, channel, state, json); }

    // The three readers return copies taken under the lock, so a test can walk a list while SDK
    // threads go on appending. Two calls may differ in length; take one copy when several checks
    // must agree.
    std::vector<Event> video() const { return read(_video); }
    std::vector<Event> record() const { return read(_record); }
    std::vector<Event> chat() const { return read(_chat); }
    static std::vector<int> states(const std::vector<Event>& events) {
        std::vector<int> states;
        for (const auto& event : events) states.push_back(event.state);
        return states;
    }

private:
    // Called on whatever thread delivers the event. The event is stored first and the main queue
    // woken afterwards, so a condition evaluated after the wake already sees it. The inner block
    // releases the mutex before the dispatch.
    void add(std::vector<Event>& list, int channel, int state, const NSDictionary& info) {
        {
            std::lock_guard lock(_mutex);
            list.push_back({channel, state, info, NSThread::isMainThread()});
        }
        dispatch_async(dispatch_get_main_queue(), [] {});
    }
    std::vector<Event> read(const std::vector<Event>& list) const {
        std::lock_guard lock(_mutex);
        return list;
    }
    mutable std::mutex _mutex;
    // All guarded by _mutex. Order is kept within each list but not between them, so a test cannot
    // tell from here whether a record event came before a video event.
    std::vector<Event> _video, _record, _chat;
};

bool contains(const std::vector<int>& states, int state) {
    return std::find(states.begin(), states.end(), state) != states.end();
}

// Record events carry the path in a nested "result" dictionary. An event without one gives an
// empty string, which then fails the caller's own check of the path.
std::string fileNameOf(const Event& event) {
    const auto result = event.info.find("result");
    if (result == event.info.end()) return {};
    return result->second["file_name"].stringValue();
}

bool isFile(const std::string& path) {
    struct stat info{};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

class QZSPlayerSDKLiveTest : public NimbravaTest::RunLoopTest {
public:
    // One cloud serves the whole suite, and nothing here takes devices out again, so they pile up
    // from test to test. That is why addDevice builds its serial from the test's name.
    static void SetUpTestSuite() { _cloud = new Cloud(); }
    static void TearDownTestSuite() {
        delete _cloud;
        _cloud = nullptr;
    }
    static Cloud& cloud() { return *_cloud; }

    // Runs before each test and sets again everything a previous test may have changed: endpoint,
    // receivers, microphone permission, played sound and microphone samples. The base class goes
    // first here and last in TearDown, because its run loop is used in between.
    void SetUp() override {
        RunLoopTest::SetUp();
        ASSERT_TRUE(sdk->setDeviceEndpoint("127.0.0.1", cloud().devicePort()));
        sdk->setConnectTimeout(10);
        sdk->setConnectDelegate(receiver);
        sdk->setChatSdkDelegate(receiver);
        AVCaptureDevice::setAuthorizationStatusForTesting(AVMediaTypeAudio, AVAuthorizationStatusAuthorized);
        AVAudioStreamOutput::clearRecord();
        AVMicrophone::setSamplesForTesting({});
        folder = NimbravaTest::makeTemporaryDirectory("nimbrava-live-");
    }
    void TearDown() override {
        // Covers all 16 windows, connected or not, so a test that stopped at a failed ASSERT
        // leaves no stream running. It comes before the folder is removed, since a recording may
        // still be writing there.
        for (int ch = 1; ch <= 16; ++ch) sdk->disconnect(ch);
        // 0 lifts the limit. The recording failure test sets one and may return early on a failed
        // ASSERT, so it is lifted here too.
        QZSRecorder::setWriteLimitForTesting(0);
        AVCaptureDevice::resetAuthorizationForTesting();
        loop->runUntilIdle();
        std::filesystem::remove_all(folder);
        RunLoopTest::TearDown();
    }

    // A device of the test's own, with the faults given.
    std::string addDevice(const NimbravaTest::DeviceFaults& faults = {}) {
        std::string serial = std::string("LIVE") + testing::UnitTest::GetInstance()->current_test_info()->name();
        // Keeps at most 50 characters, "LIVE" and the first 46 of the test's name, so two tests
        // whose names agree that far would share a serial. A second call within one test yields
        // the same serial and sets the new faults on it.
        serial = serial.substr(0, 50);
        NimbravaTest::SimulatedDevice device;
        device.serial = serial;
        device.password = kPassword;
        device.name = "Live device";
        cloud().addDevice(device);
        cloud().setDeviceFaults(serial, faults);
        return serial;
    }
    std::string infoFor(const std::string& serial) {
        // The port is passed as text, not as a number. Building the text through the JSON library
        // escapes the password; joining strings by hand would break on its quote and backslash.
        return json{{"ip", "127.0.0.1"}, {"port", std::to_string(cloud().devicePort())}, {"user", "admin"},
                    {"password", kPassword}, {"protocol", "REDERIRE1"}, {"sn", serial}}
            .dump(4);
    }
    // Window ch playing the device's first channel (sub stream) in a view of that size.
    void play(int ch, const std::string& serial, CGFloat width = 320, CGFloat height = 180) {
        // An ASSERT that fails in here ends only this helper, not the test that called it; the
        // test then runs on without a playing window.
        auto view = std::make_shared<UIView>();
        view->initWithFrame(CGRectMake(0, 0, width, height));
        // Kept for the length of the test, and views.back() is how tests reach the view of the
        // window opened last.
        views.push_back(view);
        // The result 0 only says the call was accepted, so the wait for isPlaying follows. The 0
        // and 1 after the view are the remote channel and the stream, as the call record test
        // shows.
        ASSERT_EQ(sdk->deviceConnect(infoFor(serial), ch, view, 0, 1, 0), 0);
        ASSERT_TRUE(waitFor([&] { return sdk->isPlaying(ch); })) << testing::PrintToString(Receiver::states(receiver->video()));
    }
    // Relies on something waking the main run loop, which Receiver does for each event. A
    // condition that changes without a callback, such as a file appearing or a decoded count
    // rising, needs waitLooking instead.
    bool waitFor(const std::function<bool()>& condition) { return loop->runUntil(condition, kWait); }
    // For what the SDK does without a callback: the main run loop is woken every few milliseconds.
    bool waitLooking(const std::function<bool()>& condition) {
        std::atomic<bool> done{false};
        std::thread waker([&] {
            // kWait * 200 rounds of at least 5 ms each: 20 * 200 = 4000 rounds, or 20 seconds, so
            // the waking lasts as long as the wait itself and still ends on its own.
            for (int i = 0; i < int(kWait * 200) && !done; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                dispatch_async(dispatch_get_main_queue(), [] {});
            }
        });
        const bool held = loop->runUntil(condition, kWait);
        done = true;
        // The thread uses done by reference, so it must have finished before this function
        // returns; destroying a thread that was not joined would also end the program. The idle
        // run afterwards works off the empty blocks it queued.
        waker.join();
        loop->runUntilIdle();
        return held;
    }
    // Waits until the window has decoded this many more pictures.
    bool waitForPictures(int ch, uint64_t more) {
        // Counts from the moment of the call, so pictures decoded earlier do not shorten the wait.
        // Tests also use this as a clock: at 25 pictures a second, 10 pictures are about 0.4
        // seconds.
        const uint64_t start = sdk->decodedCount(ch);
        return waitLooking([&] { return sdk->decodedCount(ch) >= start + more; });
    }
    // Looks through all events since the test began, so it returns at once if the state has
    // already come. To wait for a second event of the same state, compare the number of events
    // instead. waitForChat works the same way.
    bool waitForRecord(int state) {
        return waitFor([&] { return contains(Receiver::states(receiver->record()), state); });
    }
    bool waitForChat(int state) {
        return waitFor([&] { return contains(Receiver::states(receiver->chat()), state); });
    }
    static void expectPlayableMovie(const std::string& path, double atLeastSeconds) {
        ASSERT_TRUE(isFile(path)) << path;
        const auto asset = AVAsset::assetWithURL(NSURL::fileURLWithPath(path));
        ASSERT_TRUE(asset->isReadable());
        EXPECT_TRUE(asset->hasVideo());
        EXPECT_GE(CMTimeGetSeconds(asset->duration()), atLeastSeconds);
        const auto generator = AVAssetImageGenerator::assetImageGeneratorWithAsset(asset);
        // Taking the picture at time 0 shows that the movie can be decoded from its very start,
        // not merely that its header can be read.
        const CGImageRef still = generator->copyCGImageAtTime(CMTimeMake(0, 1));
        ASSERT_TRUE(still);
        // The size of the device's picture; play's default view is 320 by 180, so a recording made
        // from the drawn image would fail here.
        EXPECT_EQ(still->width(), 640u);
        EXPECT_EQ(still->height(), 360u);
    }

    QZSPlayerSDK::Ptr sdk = QZSPlayerSDK::shareInstanceSDK();
    std::shared_ptr<Receiver> receiver = std::make_shared<Receiver>();
    std::vector<UIView::Ptr> views;
    std::string folder;
    // A pointer, so that the cloud is created and deleted by the suite's set-up and tear-down
    // rather than at program start and exit.
    static Cloud* _cloud;
};

Cloud* QZSPlayerSDKLiveTest::_cloud = nullptr;

TEST_F(QZSPlayerSDKLiveTest, SnapshotIsAPngOfTheNewestPictureWhateverTheNameAndSurvivesTheDisconnect) {
    const std::string serial = addDevice();
    play(3, serial);
    const std::string path = folder + "/cover.bmp";
    ASSERT_EQ(sdk->playSnapshotChannel(3, path, 0), 0);
    // The picture was taken at the call: disconnecting at once loses nothing.
    sdk->disconnect(3);
    // No event tells that the snapshot is written, hence waitLooking. The file is read as soon as
    // it exists, so it must appear under its final name only once it is complete.
    ASSERT_TRUE(waitLooking([&] { return isFile(path); }));
    const std::string bytes = NimbravaTest::readFile(path);
    ASSERT_GE(bytes.size(), 8u);
    // The eight bytes every PNG file begins with, although the name asked for ends in .bmp.
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    const auto image = CGImageSourceCreateImageAtIndex(CGImageSourceCreateWithURL(path), 0);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width(), 640u);  // the device's picture, not the window's size
    EXPECT_EQ(image->height(), 360u);
    // Only the finished file is left in the folder.
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++files;
    EXPECT_EQ(files, 1u);
}

TEST_F(QZSPlayerSDKLiveTest, SnapshotWithoutAPictureIsRefused) {
    // Window 5 has no connection here, and 0 lies outside the window numbers 1 to 16. Both are
    // refused by the return value at once.
    EXPECT_EQ(sdk->playSnapshotChannel(5, folder + "/none.bmp", 0), -1);
    EXPECT_EQ(sdk->playSnapshotChannel(0, folder + "/none.bmp", 0), -1);
    loop->runUntilIdle();
    EXPECT_FALSE(isFile(folder + "/none.bmp"));
}

TEST_F(QZSPlayerSDKLiveTest, RecordingRemuxesTheStreamIntoAPlayableMovie) {
    const std::string serial = addDevice();
    // Numbers above 16 wrap round: 18 - 16 = 2. The recording is started as 18 and stopped as 2,
    // and its events carry 2.
    play(18, serial);  // window 2
    ASSERT_EQ(sdk->playRecordChannel(18, folder, "rec_", true), 0);
    ASSERT_TRUE(waitForRecord(1));
    const std::string started = fileNameOf(receiver->record().front());
    // rfind with position 0 can match only at the start, so this checks that the path begins with
    // the folder and prefix given.
    EXPECT_EQ(started.rfind(folder + "/rec_", 0), 0u) << started;
    EXPECT_EQ(started.substr(started.size() - 4), ".mp4");
    // A second start while recording is refused; the first recording goes on.
    ASSERT_EQ(sdk->playRecordChannel(2, folder, "rec_", true), 0);
    ASSERT_TRUE(waitForRecord(7));
    // A recording that has to wait for a key frame can lose up to 50 of the 90 pictures. The 40
    // left are 1.6 seconds at 25 a second, above the 1.0 second asked for below.
    ASSERT_TRUE(waitForPictures(2, 90));  // a key frame comes every 50: at least 40 recorded
    ASSERT_EQ(sdk->playRecordChannel(2, "", "", false), 0);
    ASSERT_TRUE(waitForRecord(4));
    const auto events = receiver->record();
    EXPECT_EQ(Receiver::states(events), (std::vector<int>{1, 7, 4}));
    for (const auto& event : events) {
        EXPECT_EQ(event.channel, 2);
        EXPECT_FALSE(event.onMain);
    }
    EXPECT_EQ(fileNameOf(events.back()), started);
    expectPlayableMovie(started, 1.0);
}

TEST_F(QZSPlayerSDKLiveTest, RecordingEndsWithTheStreamAndAtDisconnectKeepingTheFile) {
    NimbravaTest::DeviceFaults ending;
    // 150 frames are 6 seconds at 25 a second, with a key frame every 50, which leaves the
    // recording time to begin before the stream ends.
    ending.endAfterFrames = 150;
    const std::string serial = addDevice(ending);
    play(1, serial);
    ASSERT_EQ(sdk->playRecordChannel(1, folder, "end_", true), 0);
    ASSERT_TRUE(waitForRecord(3));
    const auto events = receiver->record();
    ASSERT_EQ(Receiver::states(events), (std::vector<int>{1, 3}));
    expectPlayableMovie(fileNameOf(events.back()), 0.5);
    // The video event of the ending follows the recording's.
    ASSERT_TRUE(waitFor([&] { return contains(Receiver::states(receiver->video()), 6); }));

    // The same serial as before, since the test is the same, but now with default faults, so this
    // stream does not end by itself.
    const std::string other = addDevice();
    play(4, other);
    ASSERT_EQ(sdk->playRecordChannel(4, folder, "cut_", true), 0);
    // The first recording left two events, 1 and 3, so the third is the start of this one. Waiting
    // for state 1 would be satisfied at once by the old event, and the path would be the wrong
    // one.
    ASSERT_TRUE(waitFor([&] { return receiver->record().size() == 3; }));
    const std::string cut = fileNameOf(receiver->record().back());
    ASSERT_TRUE(waitForPictures(4, 90));
    sdk->disconnect(4);
    EXPECT_EQ(receiver->record().size(), 3u);  // no event after the disconnect
    // Checked without waiting: the movie has to be complete when disconnect returns, because no
    // event follows to announce it.
    expectPlayableMovie(cut, 1.0);
}

TEST_F(QZSPlayerSDKLiveTest, RecordingFailuresAreToldAndLeaveNoBrokenFile) {
    const std::string serial = addDevice();
    play(6, serial);
    // result is what the call returns, states the events that follow. A bad prefix is refused at
    // once with -1 and no event; a missing folder or a full disk is accepted with 0 and told later
    // by an event carrying a code.
    struct Case {
        const char* name;
        std::string folder, prefix;
        size_t writeLimit;
        int result;
        std::vector<int> states;
    } cases[] = {
        {"no such folder", folder + "/missing", "a_", 0, 0, {5}},
        {"the disk fills", folder, "b_", 4096, 0, {1, 6}},
        {"a prefix naming another folder", folder, "../c_", 0, -1, {}},
        {"no prefix", folder, "", 0, -1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The receiver's list grows over the cases, so only the events from this index on belong
        // to the current one.
        const size_t before = receiver->record().size();
        QZSRecorder::setWriteLimitForTesting(c.writeLimit);
        ASSERT_EQ(sdk->playRecordChannel(6, c.folder, c.prefix, true), c.result);
        if (c.states.empty()) continue;
        ASSERT_TRUE(waitFor([&] { return receiver->record().size() >= before + c.states.size(); }));
        const auto all = receiver->record();
        std::vector<int> states;
        for (size_t i = before; i < all.size(); ++i) states.push_back(all[i].state);
        EXPECT_EQ(states, c.states);
        EXPECT_TRUE(all.back().info.count("code"));
    }
    EXPECT_EQ(sdk->playRecordChannel(9, folder, "idle_", true), -1);  // no connection
    QZSRecorder::setWriteLimitForTesting(0);
    // Nothing half-written stays behind.
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++files;
    // Directories would be counted as well, so this also shows that the missing folder was not
    // created and that the file cut off at 4096 bytes was removed.
    EXPECT_EQ(files, 0u);
}

TEST_F(QZSPlayerSDKLiveTest, TalkReachesTheDeviceWhichPlaysItBackIntoTheWindowsSound) {
    const std::string serial = addDevice();
    play(7, serial);
    std::vector<int16_t> voice;
    // Runs from -9000 to 499 * 37 - 9000 = 9463, within 16 bits and with no value twice, so a
    // lost, repeated or shifted sample shows up in the comparison.
    for (int i = 0; i < 500; ++i) voice.push_back(int16_t(i * 37 - 9000));
    AVMicrophone::setSamplesForTesting(voice);
    // Switched on before the talk starts. The comparison below begins at the first sample of the
    // voice, so sound turned on later could miss the beginning.
    sdk->playerControlSoundChannel(23, true);  // window 7
    EXPECT_TRUE(sdk->isSoundOn(7));
    const int chat = sdk->startTalk(infoFor(serial), 0);
    ASSERT_GE(chat, 1);
    ASSERT_TRUE(waitForChat(1));
    const std::string source = "QZSPlayerSDK window 7";
    // 1000 samples are two rounds of the 500 given, so the check also covers the point where the
    // microphone starts over.
    ASSERT_TRUE(waitLooking([&] { return AVAudioStreamOutput::playedSamples(source).size() >= 1000; }));
    const auto played = AVAudioStreamOutput::playedSamples(source);
    for (size_t i = 0; i < 1000; ++i) ASSERT_EQ(played[i], voice[i % voice.size()]) << "sample " << i;

    // Sound off: the device's audio is no longer played, talk goes on.
    sdk->playerControlSoundChannel(7, false);
    // Lets audio already on its way run out before the count is taken. The 10 pictures after it
    // would bring some 3200 more samples if sound were still on.
    ASSERT_TRUE(waitForPictures(7, 3));
    const size_t heard = AVAudioStreamOutput::playedSamples(source).size();
    ASSERT_TRUE(waitForPictures(7, 10));
    EXPECT_EQ(AVAudioStreamOutput::playedSamples(source).size(), heard);

    sdk->stopTalk(chat);
    ASSERT_TRUE(waitForChat(4));
    const auto events = receiver->chat();
    EXPECT_EQ(Receiver::states(events), (std::vector<int>{1, 4}));
    for (const auto& event : events) EXPECT_FALSE(event.onMain);
    // A second stop of the same talk says nothing more.
    sdk->stopTalk(chat);
    // There is no event to wait for, so a few pictures give a wrong second one time to arrive.
    ASSERT_TRUE(waitForPictures(7, 3));
    EXPECT_EQ(receiver->chat().size(), 2u);
}

// 20 ms packets as the stream's time makes them due: a second of the device's video carries a second of talk
// whatever the packet and frame sizes, so the device's speaker neither starves nor falls behind.
TEST_F(QZSPlayerSDKLiveTest, TalkKeepsTimeWithTheStream) {
    const std::string serial = addDevice();
    play(5, serial);
    sdk->playerControlSoundChannel(5, true);
    const int chat = sdk->startTalk(infoFor(serial), 0);
    ASSERT_GE(chat, 1);
    ASSERT_TRUE(waitForChat(1));
    const std::string source = "QZSPlayerSDK window 5";
    ASSERT_TRUE(waitForPictures(5, 5));
    // The samples are cleared and the picture count read right after each other, so both measure
    // the same stretch. The 5 pictures before let the talk get under way.
    AVAudioStreamOutput::clearRecord();
    const uint64_t from = sdk->decodedCount(5);
    ASSERT_TRUE(waitForPictures(5, 50));
    // Read again rather than taken as 50, since more pictures may have been decoded by the time
    // the wait returns.
    const double pictures = double(sdk->decodedCount(5) - from);
    const double samples = double(AVAudioStreamOutput::playedSamples(source).size());
    // 25 pictures a second, 8000 samples a second, a few packets on their way. A loaded decoder may drop
    // late pictures, never add any: more samples a picture is allowed, up to twice.
    const double expected = pictures * 8000 / 25;
    // For 50 pictures, 50 * 8000 / 25 = 16000 samples are expected. Six packets of 160 samples may
    // be missing, so the bounds are 15040 and 32000.
    EXPECT_GE(samples, expected - 6 * 160) << pictures << " pictures";
    EXPECT_LE(samples, 2 * expected) << pictures << " pictures";
    sdk->stopTalk(chat);
    ASSERT_TRUE(waitForChat(4));
}

TEST_F(QZSPlayerSDKLiveTest, TalkFailuresComeAsChatEvents) {
    NimbravaTest::DeviceFaults refusing;
    refusing.refuseTalk = true;
    const std::string serial = addDevice(refusing);
    play(1, serial);
    EXPECT_EQ(sdk->startTalk(infoFor("NOT" + serial), 0), -1);  // no window plays it
    EXPECT_EQ(sdk->startTalk("not json", 0), -1);

    const int refused = sdk->startTalk(infoFor(serial), 0);
    // A talk the device refuses still gets an id; the refusal comes afterwards as event 2.
    ASSERT_GE(refused, 1);
    ASSERT_TRUE(waitForChat(2));
    // Compares the whole dictionary, so an additional key would fail as well as a wrong code.
    EXPECT_EQ(PlistValue(receiver->chat().back().info), PlistValue(NSDictionary{{"code", 1004}}));

    AVCaptureDevice::setAuthorizationStatusForTesting(AVMediaTypeAudio, AVAuthorizationStatusDenied);
    const int silent = sdk->startTalk(infoFor(serial), 0);
    ASSERT_GT(silent, refused);
    ASSERT_TRUE(waitForChat(3));
    EXPECT_EQ(PlistValue(receiver->chat().back().info), PlistValue(NSDictionary{{"code", 1008}}));
    // A talk without microphone permission keeps its id and still has to be stopped, which brings
    // event 4. The refused talk is not stopped here, so the final list holds a single 4.
    sdk->stopTalk(silent);
    ASSERT_TRUE(waitForChat(4));
    EXPECT_EQ(Receiver::states(receiver->chat()), (std::vector<int>{2, 3, 4}));
}

TEST_F(QZSPlayerSDKLiveTest, TalkEndsWithItsWindowAndItsStopIsStillTold) {
    const std::string serial = addDevice();
    play(2, serial);
    const int chat = sdk->startTalk(infoFor(serial), 0);
    ASSERT_GE(chat, 1);
    ASSERT_TRUE(waitForChat(1));
    sdk->disconnect(2);
    // The id outlives its window: stopping after the disconnect must still produce event 4, again
    // off the main thread.
    sdk->stopTalk(chat);
    ASSERT_TRUE(waitForChat(4));
    EXPECT_FALSE(receiver->chat().back().onMain);
}

TEST_F(QZSPlayerSDKLiveTest, PauseStopsDrawingWithoutDisconnecting) {
    const std::string serial = addDevice();
    play(5, serial);
    sdk->livePauseChannel(5, true);
    EXPECT_TRUE(sdk->isPaused(5));
    // Drawing that was already queued when the pause came may still reach the view. Three pictures
    // and an idle run let it finish, so the contents kept next are the ones that must not change.
    ASSERT_TRUE(waitForPictures(5, 3));
    loop->runUntilIdle();
    const auto shown = views.back()->layer()->contents();
    ASSERT_TRUE(waitForPictures(5, 10));  // still decoding: the connection goes on
    loop->runUntilIdle();
    EXPECT_EQ(views.back()->layer()->contents(), shown);
    EXPECT_TRUE(sdk->isPlaying(5));
    sdk->livePauseChannel(5, false);
    ASSERT_TRUE(waitLooking([&] { return views.back()->layer()->contents() != shown; }));
    // The three states of an ordinary connection; neither pausing nor resuming adds one.
    EXPECT_EQ(Receiver::states(receiver->video()), (std::vector<int>{1, 14, 9}));
}

TEST_F(QZSPlayerSDKLiveTest, KeyFramesOnlyDecodesKeyFramesAlone) {
    const std::string serial = addDevice();
    play(8, serial);
    sdk->playerSetStreamIFrameOnlyLocalChannel(8, true);
    EXPECT_TRUE(sdk->isKeyFramesOnly(8));
    // Pictures already on their way when the switch came may still arrive (a slow decoder has a backlog): wait
    // for the first quiet half second, within bounds.
    for (int round = 0; round < 20; ++round) {
        const uint64_t seen = sdk->decodedCount(8);
        // False means that no picture came for half a second. That gap fits between key frames two
        // seconds apart, whereas the full stream brings a picture every 40 ms.
        if (!loop->runUntil([&] { return sdk->decodedCount(8) != seen; }, 0.5)) break;
    }
    // The devices send a key frame every two seconds: while on, a picture at most each of those.
    const uint64_t start = sdk->decodedCount(8);
    const auto began = std::chrono::steady_clock::now();
    // Begun in a quiet moment, the second of two pictures comes at least one key frame interval
    // later, about 2 seconds; 1.5 leaves some slack. The full stream would deliver two in about
    // 0.08 seconds.
    ASSERT_TRUE(waitForPictures(8, 2));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    EXPECT_GE(seconds, 1.5) << sdk->decodedCount(8) - start << " pictures";
    sdk->playerSetStreamIFrameOnlyLocalChannel(8, false);
    ASSERT_TRUE(waitForPictures(8, 10));
    EXPECT_TRUE(sdk->isPlaying(8));
}

TEST_F(QZSPlayerSDKLiveTest, NewFrameSizeIsUsedForTheNextPicture) {
    const std::string serial = addDevice();
    play(9, serial, 320, 180);
    views.back()->setFrame(CGRectMake(0, 0, 160, 90));
    sdk->changeOpenGLViewFrameChannel(9, CGRectMake(0, 0, 160, 90));
    // The size changes only when a later picture is drawn, and no event tells of it, so the layer
    // is looked at repeatedly.
    ASSERT_TRUE(waitLooking([&] {
        const auto image = views.back()->layer()->contents();
        return image && image->width() == 160 && image->height() == 90;
    }));
    sdk->changeOpenGLViewFrameChannel(10, CGRectMake(0, 0, 10, 10));  // no connection: accepted
}

TEST_F(QZSPlayerSDKLiveTest, ScriptedDeviceEventsArriveInOrder) {
    // An ordinary connection gives 1, 14, 9, as the pause test expects. Each fault adds a single
    // state at a fixed place: 10 or 13 before the 9, or 12 after it.
    struct Case {
        const char* name;
        std::function<void(NimbravaTest::DeviceFaults&)> fault;
        std::vector<int> states;
    } cases[] = {
        {"encrypted stream", [](auto& f) { f.encrypted = true; }, {1, 14, 10, 9}},
        {"basic information wanted", [](auto& f) { f.basicInfo = true; }, {1, 14, 13, 9}},
        {"reconnect asked", [](auto& f) { f.reconnectAfterFrames = 30; }, {1, 14, 9, 12}},
    };
    int ch = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NimbravaTest::DeviceFaults faults;
        c.fault(faults);
        // addDevice returns the same serial for each case, so the window number is appended to
        // make a separate device. Earlier windows stay connected until TearDown, and sharing a
        // serial would change the faults of a device still in use.
        const std::string serial = addDevice(faults) + std::to_string(ch);
        NimbravaTest::SimulatedDevice device;
        device.serial = serial;
        device.password = kPassword;
        cloud().addDevice(device);
        cloud().setDeviceFaults(serial, faults);
        auto view = std::make_shared<UIView>();
        view->initWithFrame(CGRectMake(0, 0, 160, 90));
        views.push_back(view);
        ASSERT_EQ(sdk->deviceConnect(infoFor(serial), ch, view, 0, 1, 0), 0);
        const size_t want = c.states.size();
        std::vector<int> seen;
        // seen is rebuilt on each look, because the condition runs many times over the same
        // growing list. Only this window's events count; those of earlier cases are still in the
        // receiver.
        ASSERT_TRUE(waitFor([&] {
            seen.clear();
            for (const auto& event : receiver->video())
                if (event.channel == ch) seen.push_back(event.state);
            return seen.size() >= want;
        }));
        EXPECT_EQ(seen, c.states);
        ++ch;
    }
}

TEST_F(QZSPlayerSDKLiveTest, TheLastChatReceiverWins) {
    const std::string serial = addDevice();
    play(11, serial);
    auto first = std::make_shared<Receiver>();
    sdk->setChatSdkDelegate(first);
    sdk->setChatSdkDelegate(receiver);
    const int chat = sdk->startTalk(infoFor(serial), 0);
    ASSERT_TRUE(waitForChat(1));
    sdk->stopTalk(chat);
    ASSERT_TRUE(waitForChat(4));
    EXPECT_TRUE(first->chat().empty());
}

TEST_F(QZSPlayerSDKLiveTest, TheCallRecordKeepsEachConnectsStreamAndTheTalksNotYetStopped) {
    const std::string serial = addDevice();
    sdk->clearConnectionRecord();
    EXPECT_TRUE(QZSCallRecord::connects().empty());
    auto view = std::make_shared<UIView>();
    view->initWithFrame(CGRectMake(0, 0, 320, 180));
    views.push_back(view);
    ASSERT_EQ(sdk->deviceConnect(infoFor(serial), 2, view, 0, 0, 0), 0);
    // A connect that fails is recorded too, with an empty serial because the text could not be
    // read. Its 3 and 1 differ from each other and from the first connect's zeros, so swapped
    // fields would show.
    EXPECT_EQ(sdk->deviceConnect("not json", 18, view, 3, 1, 0), -1);
    const auto connects = QZSCallRecord::connects();
    ASSERT_EQ(connects.size(), 2u);
    EXPECT_EQ(connects[0].window, 2);
    EXPECT_EQ(connects[0].serial, serial);
    EXPECT_EQ(connects[0].remoteChannel, 0);
    EXPECT_EQ(connects[0].stream, 0);
    EXPECT_EQ(connects[1].window, 2) << "window 18 is window 2";
    EXPECT_EQ(connects[1].serial, "");
    EXPECT_EQ(connects[1].remoteChannel, 3);
    EXPECT_EQ(connects[1].stream, 1);
    sdk->clearConnectionRecord();
    EXPECT_TRUE(QZSCallRecord::connects().empty());

    play(1, serial);
    // Talks left open by earlier tests may still be listed, so the checks count from here and
    // expect new ids at the end.
    const size_t before = QZSCallRecord::openTalks().size();
    // The two are initialised from left to right, so first is certain to be the earlier talk and
    // to have the lower id.
    const int first = sdk->startTalk(infoFor(serial), 0), second = sdk->startTalk(infoFor(serial), 0);
    ASSERT_GE(first, 1);
    ASSERT_GT(second, first);
    auto open = QZSCallRecord::openTalks();
    ASSERT_EQ(open.size(), before + 2);
    EXPECT_EQ(open[before], first);
    EXPECT_EQ(open[before + 1], second);
    sdk->stopTalk(first);
    sdk->stopTalk(first);  // a second stop of the same id changes nothing
    open = QZSCallRecord::openTalks();
    ASSERT_EQ(open.size(), before + 1);
    EXPECT_EQ(open.back(), second);
    sdk->stopTalk(second);
    EXPECT_EQ(QZSCallRecord::openTalks().size(), before);
    ASSERT_TRUE(waitForChat(4));
}

}  // namespace
