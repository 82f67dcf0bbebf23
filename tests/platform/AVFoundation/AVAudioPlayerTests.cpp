/*
 * Checks sound playback and the shared audio session with small wave files that each test writes
 * into a temporary folder. A test builds a player from such a file, starts it and moves the loop's
 * manual clock, so the end of a sound comes from advancing time and not from waiting. What was
 * played is read back from a static playback record. That record and the session outlive a single
 * test, so they are cleared before each player test.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "AVFoundation/AVFoundation.h"
#include "Foundation/NSURL.h"
#include "platform/AVFoundation/WaveTestWriter.h"
#include "support/RunLoopTest.h"
#include "support/TestSupport.h"

namespace {

using WaveTest::wave;

class AVAudioPlayerTest : public NimbravaTest::RunLoopTest {
protected:
    void SetUp() override {
        // The base fixture goes first; the two resets after it remove plays and the session
        // category left by an earlier test in the same process.
        RunLoopTest::SetUp();
        AVAudioPlayer::clearPlaybackRecord();
        AVAudioSession::sharedInstance()->resetToDefaults();
    }
    std::string file(const std::string& name, const std::string& contents) {
        std::string path = _folder + "/" + name;
        NimbravaTest::writeFile(path, contents);
        return path;
    }
    // Gives null when init fails, with the reason in `error` if the caller passed one, so a test
    // can check the pointer alone.
    AVAudioPlayer::Ptr player(const std::string& path, NSError* error = nullptr) {
        auto p = NSAlloc<AVAudioPlayer>();
        return p->initWithContentsOfURL(NSURL::fileURLWithPath(path), error) ? p : nullptr;
    }
    std::string _folder = NimbravaTest::makeTemporaryDirectory();
};

struct Finished : AVAudioPlayerDelegate {
    // A failed end adds 100, so `ends == 1` proves in one comparison that there was a single call
    // and that it reported success.
    void audioPlayerDidFinishPlaying(AVAudioPlayer&, bool successfully) override { ends += successfully ? 1 : 100; }
    int ends = 0;
};

TEST_F(AVAudioPlayerTest, ReadsTheFactsOfAWaveFile) {
    // 4000 frames at 8000 a second last 0.5 s; the two channels do not double the duration.
    auto p = player(file("tick.wav", wave(8000, 2, 4000)));
    ASSERT_TRUE(p);
    EXPECT_DOUBLE_EQ(p->duration(), 0.5);
    EXPECT_EQ(p->numberOfChannels(), 2u);
    EXPECT_EQ(p->sampleRate(), 8000);
    EXPECT_FALSE(p->isPlaying());
    EXPECT_TRUE(p->prepareToPlay());
}

TEST_F(AVAudioPlayerTest, FilesThatAreNoPlayableSoundFailWithTheirStatus) {
    std::string broken = wave(8000, 1, 10);
    // The bytes that name the file a wave survive the cut, which is why this case expects the
    // invalid-file code and not the unsupported-type one.
    broken.resize(30);  // the format chunk cut short
    struct Case {
        const char* name;
        std::string path;
        long code;
    } cases[] = {
        {"missing", _folder + "/none.wav", AVAudioFileErrorUnspecified},
        {"a folder", _folder, AVAudioFileErrorUnspecified},
        {"not a wave", file("a.mp3", "ID3\x03 not really"), AVAudioFileErrorUnsupportedFileType},
        {"empty", file("empty.wav", ""), AVAudioFileErrorUnsupportedFileType},
        {"compressed wave", file("adpcm.wav", wave(8000, 1, 10, 2, 4)), AVAudioFileErrorUnsupportedFileType},
        {"broken wave", file("broken.wav", broken), AVAudioFileErrorInvalidFile},
    };
    for (const auto& c : cases) {
        NSError error;
        EXPECT_FALSE(player(c.path, &error)) << c.name;
        EXPECT_EQ(error.domain, NSOSStatusErrorDomain) << c.name;
        EXPECT_EQ(error.code, c.code) << c.name;
        EXPECT_FALSE(error.localizedDescription().empty()) << c.name;
    }
    auto p = NSAlloc<AVAudioPlayer>();
    EXPECT_FALSE(p->initWithContentsOfURL(nullptr));
    // After a failed init the player still accepts `play`, but it answers false and adds nothing
    // to the record.
    EXPECT_FALSE(p->play());
    EXPECT_TRUE(AVAudioPlayer::playbackRecord().empty());
}

TEST_F(AVAudioPlayerTest, PlayRecordsWhatWouldBeHeardAndEndsOnTheClock) {
    auto path = file("tick.wav", wave(8000, 1, 2000));  // 0.25 s
    auto p = player(path);
    ASSERT_TRUE(p);
    auto delegate = std::make_shared<Finished>();
    p->setDelegate(delegate);
    p->setVolume(3);  // clamped
    AVAudioSession::sharedInstance()->setCategory(AVAudioSessionCategoryAmbient);
    loop->advance(1);
    ASSERT_TRUE(p->play());
    EXPECT_TRUE(p->isPlaying());
    EXPECT_TRUE(p->play());  // goes on: no second start
    auto plays = AVAudioPlayer::playbackRecord();
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].path, path);
    EXPECT_EQ(plays[0].volume, 1.0f);
    EXPECT_EQ(plays[0].category, AVAudioSessionCategoryAmbient);
    // The clock has not moved since `play`, so the recorded uptime equals the present one exactly.
    EXPECT_DOUBLE_EQ(plays[0].uptime, NSClock::uptime());

    loop->advance(0.1);
    EXPECT_NEAR(p->currentTime(), 0.1, 1e-9);
    // The clock now stands 0.24 s into a 0.25 s sound; the next step, to 0.26 s, passes the end.
    loop->advance(0.14);
    EXPECT_TRUE(p->isPlaying());
    loop->advance(0.02);
    EXPECT_FALSE(p->isPlaying());
    EXPECT_EQ(delegate->ends, 1);
    EXPECT_EQ(p->currentTime(), 0);

    AVAudioPlayer::clearPlaybackRecord();
    EXPECT_TRUE(AVAudioPlayer::playbackRecord().empty());
}

TEST_F(AVAudioPlayerTest, LoopsAndStop) {
    auto p = player(file("tick.wav", wave(8000, 1, 2000)));
    auto delegate = std::make_shared<Finished>();
    p->setDelegate(delegate);
    // Two loops mean two repeats after the first pass: 3 x 0.25 s = 0.75 s. So the sound still
    // plays at 0.7 s and is over at 0.8 s, and the delegate hears of one end, not three.
    p->setNumberOfLoops(2);
    p->play();
    loop->advance(0.7);
    EXPECT_TRUE(p->isPlaying());
    loop->advance(0.1);
    EXPECT_FALSE(p->isPlaying());
    EXPECT_EQ(delegate->ends, 1);

    p->setNumberOfLoops(-1);  // until stopped
    p->play();
    loop->advance(10);
    EXPECT_TRUE(p->isPlaying());
    p->stop();
    EXPECT_FALSE(p->isPlaying());
    EXPECT_EQ(delegate->ends, 1);  // stop tells nothing
    // One entry per `play` that starts a sound, not per pass: the endless run made about 40 passes
    // in 10 s and counts once.
    EXPECT_EQ(AVAudioPlayer::playbackRecord().size(), 2u);
}

TEST_F(AVAudioPlayerTest, APlayerThatGoesAwayLeavesNothingScheduled) {
    auto p = player(file("tick.wav", wave(8000, 1, 8000)));
    p->play();
    // Drops the test's reference while the one-second sound has its end still ahead; a callback
    // left on the loop would show in the pending count.
    p.reset();
    EXPECT_EQ(loop->pendingCount(), 0u);
}

TEST(AVAudioSessionTest, CategoryAndActivity) {
    auto session = AVAudioSession::sharedInstance();
    session->resetToDefaults();
    EXPECT_EQ(session, AVAudioSession::sharedInstance());
    EXPECT_EQ(session->category(), AVAudioSessionCategorySoloAmbient);
    NSError error;
    EXPECT_TRUE(session->setCategory(AVAudioSessionCategoryPlayback, &error));
    // A refused category fills the error and leaves the category set before it in force.
    EXPECT_FALSE(session->setCategory("Loud", &error));
    EXPECT_EQ(error.domain, NSOSStatusErrorDomain);
    EXPECT_EQ(error.code, -50);
    EXPECT_EQ(session->category(), AVAudioSessionCategoryPlayback);
    EXPECT_TRUE(session->setActive(true));
    EXPECT_TRUE(session->isActive());
    // This test has no fixture and the session is shared, so it resets the session itself at both
    // ends.
    session->resetToDefaults();
}

}  // namespace
