/*
 * Drives the player, item and layer through generated video files and a clock moved by hand, and
 * checks position, picture, sound and notifications at chosen moments. The tests put their files
 * in a temporary folder, make an item from a path and hand it to a player, which is what starts
 * the opening. settled() then waits for that opening and runs the main queue, so it belongs after
 * the player is made and before anything that needs frames, duration or size. From there
 * loop->advance moves time, and the numbers burned into the pictures tell which frame came out,
 * through copyCurrentFrame or through the surface a renderer drew the layer on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include "AVFoundation/AVAudioStream.h"
#include "AVFoundation/AVPlayer.h"
#include "AVFoundation/AVPlayerItem.h"
#include "AVFoundation/AVPlayerLayer.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSURL.h"
#include "QuartzCore/CARenderer.h"
#include "support/RunLoopTest.h"
#include "support/TestMedia.h"
#include "support/TestSupport.h"

namespace {

using NimbravaTest::TestVideo;

// 30 s at 10 frames a second, a key frame a second: frame n shows second n / 10.
TestVideo smallVideo(bool fragmented = false, bool sound = false) {
    // Whatever is not set here keeps the defaults of TestVideo; the tests count on those being 160
    // x 90, 30 s and 300 frames, so a changed default breaks their expected numbers.
    TestVideo video;
    video.fragmented = fragmented;
    video.sound = sound;
    return video;
}

// googletest builds a new fixture object for each test, so folder is set again every time and no
// test sees another's item or player.
class AVPlayerTest : public NimbravaTest::RunLoopTest {
protected:
    void SetUp() override {
        // An override replaces the base set-up, so it is called by hand, and first, before
        // anything of this fixture is made.
        RunLoopTest::SetUp();
        folder = NimbravaTest::makeTemporaryDirectory();
    }

    // A failed write is only recorded, as EXPECT does not stop the test: the path is returned
    // anyway and the item made from it then shows the failure a second time. Writing the same name
    // again goes to the same path.
    std::string write(const std::string& name, const TestVideo& video = smallVideo()) {
        std::string path = folder + "/" + name;
        std::string error;
        EXPECT_TRUE(NimbravaTest::writeCountingVideo(path, video, &error)) << error;
        return path;
    }
    static AVPlayerItem::Ptr itemOf(const std::string& path) {
        return AVPlayerItem::playerItemWithURL(NSURL::fileURLWithPath(path));
    }
    // The item's opening runs on its own thread, announced as background work: once that is done its answer
    // waits on the main queue.
    bool settled(const AVPlayerItem::Ptr& item) {
        // The wait comes before the queue is run. The other way round the queue could be empty
        // when it is run, and the answer would arrive too late for the check below.
        NSDispatchWaitForBackgroundWork();
        loop->runUntilIdle();
        // True for a failed item as well as a ready one, so tests that must have a playable file
        // check the status too. False if no player has taken the item, since then nothing was
        // opened.
        return item->status() != AVPlayerItemStatusUnknown;
    }
    // Frames are numbered from 0, so the -1 given for no picture cannot pass for a real frame in a
    // comparison.
    static int shownFrame(const AVPlayer::Ptr& player) {
        auto image = player->copyCurrentFrame();
        return image ? NimbravaTest::burnedInFrame(*image) : -1;
    }
    static double seconds(CMTime time) { return CMTimeGetSeconds(time); }

    std::string folder;
};

TEST_F(AVPlayerTest, ItemStatusByFile) {
    std::string path;
    struct Case {
        const char* name;
        // Puts the row's file at the given path and says whether that worked. The row for the
        // missing file makes nothing and returns true, which leaves the path empty on purpose.
        std::function<bool(const std::string&)> make;
        AVPlayerItemStatus status;
        // Compared only for rows that fail; the 0 in the ready rows is a filler, as those check
        // that there is no error object at all.
        long error;
    } cases[] = {
        {"whole.mp4", [](const std::string& p) { return NimbravaTest::writeCountingVideo(p, smallVideo()); },
         AVPlayerItemStatusReadyToPlay, 0},
        {"fragmented.mp4", [](const std::string& p) { return NimbravaTest::writeCountingVideo(p, smallVideo(true)); },
         AVPlayerItemStatusReadyToPlay, 0},
        {"note.mp4", [](const std::string& p) { return NimbravaTest::writeNotAVideo(p); }, AVPlayerItemStatusFailed,
         AVErrorFileFormatNotRecognized},
        {"blank.mp4", [](const std::string& p) { return NimbravaTest::writeUndecodableVideo(p); },
         AVPlayerItemStatusFailed, AVErrorDecodeFailed},
        {"missing.mp4", [](const std::string&) { return true; }, AVPlayerItemStatusFailed,
         AVErrorFileFormatNotRecognized},
        {"folder.mp4", [](const std::string& p) { return std::filesystem::create_directory(p); },
         AVPlayerItemStatusFailed, AVErrorFileFormatNotRecognized},
        {"empty.mp4", [](const std::string& p) { return std::ofstream(p).good(); }, AVPlayerItemStatusFailed,
         AVErrorFileFormatNotRecognized},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        path = folder + "/" + c.name;
        ASSERT_TRUE(c.make(path));
        auto item = itemOf(path);
        std::vector<AVPlayerItemStatus> heard;
        // A key path the item does not offer gives token 0 and registers nothing. Had it been
        // registered, heard would get extra entries and the observer count at the end would not
        // come down to 0.
        EXPECT_EQ(item->addObserverForKeyPath("duration", [&](AVPlayerItemStatus s) { heard.push_back(s); }), 0u);
        uint64_t token = item->addObserverForKeyPath("status", [&](AVPlayerItemStatus s) { heard.push_back(s); });
        EXPECT_NE(token, 0u);
        // Making the item and observing it leave it unopened: the status is unknown and the
        // duration 0, not some invalid time.
        EXPECT_EQ(item->status(), AVPlayerItemStatusUnknown);
        EXPECT_DOUBLE_EQ(seconds(item->duration()), 0);
        // Nothing is opened until a player takes the item.
        loop->runUntilIdle();
        EXPECT_EQ(item->status(), AVPlayerItemStatusUnknown);
        auto player = AVPlayer::playerWithPlayerItem(item);
        ASSERT_TRUE(settled(item));
        // One more run of the queue, so that a repeated status change would reach heard before the
        // exact comparison below.
        loop->runUntilIdle();
        EXPECT_EQ(item->status(), c.status);
        // The player mirrors its item's status. The two enums are different types, so both go
        // through long, and this holds only while their values match.
        EXPECT_EQ(static_cast<long>(player->status()), static_cast<long>(c.status));
        // Exactly one change is announced, straight from unknown to the final status, for good and
        // bad files alike.
        EXPECT_EQ(heard, std::vector<AVPlayerItemStatus>{c.status});
        if (c.status == AVPlayerItemStatusReadyToPlay) {
            EXPECT_FALSE(item->error());
            EXPECT_NEAR(seconds(item->duration()), 30, 0.01);
            EXPECT_EQ(item->presentationSize().width, 160);
            EXPECT_EQ(item->presentationSize().height, 90);
            // 30 s at 10 frames a second gives 300 frame times, and one key frame a second gives
            // 30 key frame times.
            EXPECT_EQ(item->frameTimes().size(), 300u);
            EXPECT_EQ(item->keyFrameTimes().size(), 30u);
            // The first picture is there as soon as the item is ready, without play.
            EXPECT_EQ(shownFrame(player), 0);
        } else {
            ASSERT_TRUE(item->error());
            EXPECT_EQ(item->error()->domain, AVFoundationErrorDomain);
            EXPECT_EQ(item->error()->code, c.error);
            EXPECT_DOUBLE_EQ(seconds(item->duration()), 0);
            EXPECT_FALSE(player->copyCurrentFrame());
            // Playing a failed item goes nowhere and schedules nothing.
            player->play();
            loop->advance(2);
            EXPECT_DOUBLE_EQ(seconds(player->currentTime()), 0);
        }
        // heard is declared after item and so destroyed before it. Removing the observer while
        // both are alive leaves the item no callback into a dead vector.
        item->removeObserver(token);
        EXPECT_EQ(item->observerCount(), 0u);
        player->pause();
    }
}

TEST_F(AVPlayerTest, PlaysOnTheManualClock) {
    auto item = itemOf(write("clip.mp4"));
    auto player = AVPlayer::playerWithPlayerItem(item);
    ASSERT_TRUE(settled(item));
    // A new player stands still at full volume with sound on; play() is what takes the rate from 0
    // to 1.
    EXPECT_FLOAT_EQ(player->rate(), 0);
    EXPECT_FLOAT_EQ(player->volume(), 1);
    EXPECT_FALSE(player->isMuted());
    player->play();
    EXPECT_FLOAT_EQ(player->rate(), 1);
    // The frame shown at each moment is the last one not after it, whatever the decoder thread's pace.
    struct Step {
        // advance is relative and position is the running total: 0.05 + 0.05 + 1.4 + 0.99 makes
        // 2.49 s. The frame is the position times 10 rounded down, so 2.49 s is 24.9 and shows
        // frame 24. A changed step shifts all the rows after it.
        double advance;
        double position;
        int frame;
    } steps[] = {{0, 0, 0}, {0.05, 0.05, 0}, {0.05, 0.1, 1}, {1.4, 1.5, 15}, {0.99, 2.49, 24}, {10, 12.49, 124}};
    for (const auto& step : steps) {
        loop->advance(step.advance);
        SCOPED_TRACE(step.position);
        EXPECT_NEAR(seconds(player->currentTime()), step.position, 1e-6);
        EXPECT_NEAR(seconds(item->currentTime()), step.position, 1e-6);
        auto image = player->copyCurrentFrame();
        ASSERT_TRUE(image);
        EXPECT_EQ(NimbravaTest::burnedInFrame(*image), step.frame);
        // Integer division: frame 124 belongs to second 12.
        EXPECT_EQ(NimbravaTest::burnedInSecond(*image), step.frame / 10);
    }
    player->pause();
    loop->advance(3);
    // Three seconds of clock time pass during the pause and none of them count.
    EXPECT_NEAR(seconds(player->currentTime()), 12.49, 1e-6);
    // Setting a rate on a paused player starts it without play(). At rate 2 one second of clock
    // moves the position by two, from 12.49 to 14.49, which is frame 144.
    player->setRate(2);
    loop->advance(1);
    EXPECT_NEAR(seconds(player->currentTime()), 14.49, 1e-6);
    EXPECT_EQ(shownFrame(player), 144);
    player->setRate(-1);  // refused
    // A refused rate leaves the one before in force; it neither stops the player nor turns into 0.
    EXPECT_FLOAT_EQ(player->rate(), 2);
    player->pause();
}

TEST_F(AVPlayerTest, EndPostsOnceFromTheItemAndPauses) {
    auto item = itemOf(write("clip.mp4"));
    // The second item lasts 2 s against the first one's 30, so the two ends come at different
    // moments and the sender tells them apart. The lambda is called on the spot to give a changed
    // copy of the small video.
    auto other = itemOf(write("other.mp4", [] {
        TestVideo v = smallVideo();
        v.seconds = 2;
        return v;
    }()));
    auto player = AVPlayer::playerWithPlayerItem(item);
    auto otherPlayer = AVPlayer::playerWithPlayerItem(other);
    ASSERT_TRUE(settled(item));
    ASSERT_TRUE(settled(other));
    // Senders are held as NSObject pointers and compared with the items below: the notification's
    // object is the item, not the player.
    std::vector<std::shared_ptr<NSObject>> senders;
    std::vector<double> at;
    auto token = NSNotificationCenter::defaultCenter()->addObserverForName(
        AVPlayerItemDidPlayToEndTimeNotification, nullptr, nullptr, [&](const NSNotification& n) {
            senders.push_back(n.object());
            at.push_back(NSClock::uptime());
        });
    // Taken right before play, so the recorded moments can be read as time since the start.
    double start = NSClock::uptime();
    player->play();
    otherPlayer->play();
    // Stops 0.05 s short of the long item's end and far past the short one's, so exactly one
    // notification is due.
    loop->advance(29.95);
    ASSERT_EQ(senders.size(), 1u);
    EXPECT_EQ(senders[0], other);
    // The moment is read inside the callback. It is 2 s and not 29.95, so the end is announced
    // when the clock passes it, not when the whole advance is over.
    EXPECT_NEAR(at[0] - start, 2, 1e-6);
    EXPECT_FLOAT_EQ(otherPlayer->rate(), 0);
    EXPECT_NEAR(seconds(otherPlayer->currentTime()), 2, 1e-6);
    loop->advance(0.05);
    ASSERT_EQ(senders.size(), 2u);
    EXPECT_EQ(senders[1], item);
    // 29.95 + 0.05 lands exactly on the end at 30 s, and reaching it is enough; the clock need not
    // go beyond.
    EXPECT_NEAR(at[1] - start, 30, 1e-6);
    EXPECT_FLOAT_EQ(player->rate(), 0);
    // At 30 s there is no frame of its own, so the last one stays: 300 frames numbered from 0 end
    // at 299.
    EXPECT_EQ(shownFrame(player), 299);
    loop->advance(5);
    EXPECT_EQ(senders.size(), 2u);
    EXPECT_NEAR(seconds(player->currentTime()), 30, 1e-6);
    // Play at the end stays at the end; a seek back plays again.
    player->play();
    loop->advance(1);
    EXPECT_NEAR(seconds(player->currentTime()), 30, 1e-6);
    EXPECT_EQ(senders.size(), 2u);
    // Only the seek makes the item playable again; after it one second of clock gives position 1
    // as on a first run.
    player->seekToTime(kCMTimeZero, kCMTimeZero, kCMTimeZero);
    player->play();
    loop->advance(1);
    EXPECT_NEAR(seconds(player->currentTime()), 1, 1e-6);
    player->pause();
    // The default centre is shared and outlives this test, while the block holds references to its
    // local vectors, so the observer has to go before they do.
    NSNotificationCenter::defaultCenter()->removeObserver(token);
}

TEST_F(AVPlayerTest, PauseBeforeReadyWaitsAtTheStart) {
    for (bool playing : {false, true}) {
        SCOPED_TRACE(playing);
        auto item = itemOf(write("clip.mp4"));
        auto player = AVPlayer::playerWithPlayerItem(item);
        player->play();
        if (!playing) player->pause();
        // The rate follows play and pause at once, even though the item is not open yet; it says
        // what is wanted, not that pictures are moving.
        EXPECT_FLOAT_EQ(player->rate(), playing ? 1 : 0);
        EXPECT_DOUBLE_EQ(seconds(player->currentTime()), 0);
        ASSERT_TRUE(settled(item));
        // Becoming ready does not move the position. Time counts from there, so the next 1.5 s
        // give exactly 1.5 and frame 15, or 0 and frame 0 if paused.
        EXPECT_DOUBLE_EQ(seconds(player->currentTime()), 0);
        loop->advance(1.5);
        EXPECT_NEAR(seconds(player->currentTime()), playing ? 1.5 : 0, 1e-6);
        EXPECT_EQ(shownFrame(player), playing ? 15 : 0);
        player->pause();
    }
}

TEST_F(AVPlayerTest, SeeksExactOrToTheKeyFrameBefore) {
    auto item = itemOf(write("clip.mp4"));
    auto player = AVPlayer::playerWithPlayerItem(item);
    ASSERT_TRUE(settled(item));
    const CMTime infinite = kAVPlayerPositiveInfinityTime;
    struct Case {
        double target;
        // How far before the target the seek may land. Key frames lie at whole seconds, so for
        // 12.5 the one before is 0.5 back: an infinite tolerance takes it and lands on 12, while
        // 0.2 is too small and the seek stays exact.
        CMTime before;
        double position;
        int frame;
    } cases[] = {
        {12, kCMTimeZero, 12, 120},                       // a whole second: exact
        {12.5, kCMTimeZero, 12.5, 125},                   // exact between key frames: decoded forward
        {12.5, infinite, 12, 120},                        // any tolerance: the key frame before
        {12.5, CMTimeMakeWithSeconds(0.2, 600), 12.5, 125},  // too far back for the tolerance
        {3.75, kCMTimeZero, 3.75, 37},
        {29.99, kCMTimeZero, 29.99, 299},
        {45, kCMTimeZero, 30, 299},  // past the end: the end
        {0, kCMTimeZero, 0, 0},      // back to the start
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        std::vector<bool> finished;
        // A timescale of 600 holds these targets without rounding, such as 12.5 as 7500 and 29.99
        // as 17994. The tolerance after the target is zero in every row, so no seek may land late.
        player->seekToTime(CMTimeMakeWithSeconds(c.target, 600), c.before, kCMTimeZero,
                           [&](bool done) { finished.push_back(done); });
        // The new position is readable right after the call, before the main queue has run.
        EXPECT_NEAR(seconds(player->currentTime()), c.position, 1e-3);
        EXPECT_TRUE(finished.empty());  // the completion comes from the main queue
        loop->runUntilIdle();
        EXPECT_EQ(finished, std::vector<bool>{true});
        EXPECT_EQ(shownFrame(player), c.frame);
    }
    // Far jumps go through the decoder's own seek rather than decoding every frame on the way.
    uint64_t seeks = item->decoderSeekCount();
    player->seekToTime(CMTimeMake(25, 1), kCMTimeZero, kCMTimeZero);
    EXPECT_EQ(shownFrame(player), 250);
    EXPECT_GT(item->decoderSeekCount(), seeks);
    // 300 is the whole file, so the count must stay below that of decoding it once from start to
    // end.
    EXPECT_LT(item->decodedFrameCount(), 300u);
    loop->runUntilIdle();
}

TEST_F(AVPlayerTest, InterruptedSeeksDoNotFinish) {
    auto item = itemOf(write("clip.mp4"));
    auto player = AVPlayer::playerWithPlayerItem(item);
    ASSERT_TRUE(settled(item));
    std::vector<std::pair<int, bool>> heard;
    // Two seeks with no run of the loop between them: the second overtakes the first. Both
    // completions still come, in the order asked, the first with false and the second with true.
    player->seekToTime(CMTimeMake(5, 1), kCMTimeZero, kCMTimeZero, [&](bool f) { heard.emplace_back(1, f); });
    player->seekToTime(CMTimeMake(7, 1), kCMTimeZero, kCMTimeZero, [&](bool f) { heard.emplace_back(2, f); });
    loop->runUntilIdle();
    EXPECT_EQ(heard, (std::vector<std::pair<int, bool>>{{1, false}, {2, true}}));
    EXPECT_EQ(shownFrame(player), 70);

    heard.clear();
    // This time the seek is cut off by a change of item instead of another seek, and its
    // completion is likewise called with false rather than dropped.
    player->seekToTime(CMTimeMake(9, 1), kCMTimeZero, kCMTimeZero, [&](bool f) { heard.emplace_back(3, f); });
    auto next = itemOf(write("next.mp4"));
    player->replaceCurrentItemWithPlayerItem(next);
    loop->runUntilIdle();
    EXPECT_EQ(heard, (std::vector<std::pair<int, bool>>{{3, false}}));
    EXPECT_EQ(player->currentItem(), next);
    EXPECT_DOUBLE_EQ(seconds(player->currentTime()), 0);
    // The item left keeps where it was.
    EXPECT_NEAR(seconds(item->currentTime()), 9, 1e-3);
    // The player taking next began its opening; this lets it finish within the test.
    ASSERT_TRUE(settled(next));
}

TEST_F(AVPlayerTest, ReplacingTheItemKeepsTheRate) {
    auto first = itemOf(write("first.mp4"));
    auto player = AVPlayer::playerWithPlayerItem(first);
    ASSERT_TRUE(settled(first));
    player->play();
    loop->advance(4);
    // The same item again (as a replay does) changes nothing; another starts at zero and plays once ready.
    player->replaceCurrentItemWithPlayerItem(first);
    // Handing over the current item again is no restart: the position stays at 4.
    EXPECT_NEAR(seconds(player->currentTime()), 4, 1e-6);
    auto second = itemOf(write("second.mp4"));
    player->replaceCurrentItemWithPlayerItem(second);
    EXPECT_DOUBLE_EQ(seconds(player->currentTime()), 0);
    // The rate belongs to the player, not the item, so it is still 1 while the new item is
    // opening, and playback begins without another play().
    EXPECT_FLOAT_EQ(player->rate(), 1);
    ASSERT_TRUE(settled(second));
    loop->advance(2);
    // Counted from when the second item was ready, so the 4 s played on the first do not show.
    EXPECT_NEAR(seconds(player->currentTime()), 2, 1e-6);
    player->pause();
    // A new player of an item starts at zero; the item alone keeps where its last player left it.
    auto again = AVPlayer::playerWithPlayerItem(first);
    EXPECT_DOUBLE_EQ(seconds(again->currentTime()), 0);
    again->seekToTime(CMTimeMake(3, 1), kCMTimeZero, kCMTimeZero);
    // Dropping the last reference ends the player, and the item still answers with the 3 s it was
    // moved to.
    again.reset();
    EXPECT_NEAR(seconds(first->currentTime()), 3, 1e-3);
    player->play();
    // An empty player is a valid state even at rate 1: the status goes back to unknown, the time
    // is 0 and there is no picture.
    player->replaceCurrentItemWithPlayerItem(nullptr);
    EXPECT_EQ(player->status(), AVPlayerStatusUnknown);
    EXPECT_DOUBLE_EQ(seconds(player->currentTime()), 0);
    EXPECT_FALSE(player->copyCurrentFrame());
    player->pause();
}

TEST_F(AVPlayerTest, SoundAtTheVolume) {
    auto item = itemOf(write("tone.mp4", smallVideo(false, true)));
    auto player = AVPlayer::playerWithPlayerItem(item);
    ASSERT_TRUE(settled(item));
    EXPECT_TRUE(item->hasAudio());
    AVAudioStreamOutput::clearRecord();
    // Gives the number of samples this player has put out since the record was last cleared, and
    // the largest magnitude among them from sample 800 on. With 800 samples or fewer the magnitude
    // is 0. The cast to int comes before abs so that the lowest sample value can be negated.
    auto peak = [&] {
        auto samples = AVAudioStreamOutput::playedSamples(player->audioSourceName());
        int most = 0;
        for (size_t i = 800; i < samples.size(); ++i) most = std::max(most, std::abs(int(samples[i])));  // past the priming
        return std::make_pair(samples.size(), most);
    };
    struct Case {
        // 1.7 is above the top of the range and is held to 1, so that row expects the same
        // loudness as the first.
        float volume;
        bool muted;
        double loudest;  // share of the tone's full level
    } cases[] = {{1, false, 1}, {0.5f, false, 0.5}, {1.7f, false, 1}, {1, true, 0}};
    // Filled by the first row and used to measure the others, so the row at full volume without
    // mute has to stay first. A muted row there would leave it at 0.
    double fullLevel = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.volume);
        // Without clearing, the count would grow by 8000 with each row and the peak would carry
        // over from a louder row to a quieter one.
        AVAudioStreamOutput::clearRecord();
        player->setVolume(c.volume);
        player->setMuted(c.muted);
        EXPECT_FLOAT_EQ(player->volume(), std::min(c.volume, 1.0f));
        player->seekToTime(kCMTimeZero, kCMTimeZero, kCMTimeZero);  // the same second each time
        player->play();
        loop->advance(1);
        player->pause();
        auto [count, loudest] = peak();
        // One second is 8000 samples, in the muted row too: mute puts out silence and does not
        // stop the stream.
        EXPECT_NEAR(double(count), 8000, 2);
        if (fullLevel == 0) {
            fullLevel = loudest;
            EXPECT_GT(fullLevel, 5000);  // the tone is a quarter of the full scale
        }
        // Volume scales the samples directly, so 0.5 must give half of the measured level to
        // within one step.
        EXPECT_NEAR(loudest, c.loudest * fullLevel, 1);
    }
    // A file without sound plays none.
    auto silent = itemOf(write("silent.mp4"));
    auto quiet = AVPlayer::playerWithPlayerItem(silent);
    ASSERT_TRUE(settled(silent));
    EXPECT_FALSE(silent->hasAudio());
    quiet->play();
    loop->advance(1);
    quiet->pause();
    EXPECT_TRUE(AVAudioStreamOutput::playedSamples(quiet->audioSourceName()).empty());
}

// Cut anywhere, inside a fragment's index or its pictures, a recording plays what it holds whole.
TEST_F(AVPlayerTest, CutShortFilesPlayWhatTheyHold) {
    struct Case {
        bool fragmented;
        // Share of the recording that is left. The expected duration is 30 s times this, with room
        // on both sides as a cut seldom falls on a fragment's edge: 0.5 allows from 10 to 18 s.
        double kept;
    } cases[] = {{true, 0.3}, {true, 0.5}, {true, 0.7}, {true, 0.9}, {false, 0.5}, {false, 0.8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fragmented << " " << c.kept);
        std::string path = folder + (c.fragmented ? "/cut-fragmented.mp4" : "/cut-whole.mp4");
        ASSERT_TRUE(NimbravaTest::writeCutShortVideo(path, smallVideo(c.fragmented), c.kept));
        auto item = itemOf(path);
        auto player = AVPlayer::playerWithPlayerItem(item);
        ASSERT_TRUE(settled(item));
        // A cut file counts as ready, not failed, with its duration taken from what can be played.
        ASSERT_EQ(item->status(), AVPlayerItemStatusReadyToPlay);
        double duration = seconds(item->duration());
        EXPECT_GT(duration, 30 * c.kept - 5);
        EXPECT_LT(duration, 30 * c.kept + 3);
        int ends = 0;
        // Passing the item as the object limits the count to this item's notifications, unlike a
        // null object, which hears them from all senders.
        auto token = NSNotificationCenter::defaultCenter()->addObserverForName(
            AVPlayerItemDidPlayToEndTimeNotification, item, nullptr, [&](const NSNotification&) { ++ends; });
        player->play();
        // One second beyond the end, to show that the position stops at the duration and the end
        // is told once.
        loop->advance(duration + 1);
        EXPECT_EQ(ends, 1);
        EXPECT_NEAR(seconds(player->currentTime()), duration, 1e-6);
        int last = shownFrame(player);
        // Frame n carries number n, so the last picture of a file with k frame times is k - 1,
        // however long the cut left it.
        EXPECT_EQ(last, int(item->frameTimes().size()) - 1);
        // ends lives for one pass only, so its observer must not outlast the pass.
        NSNotificationCenter::defaultCenter()->removeObserver(token);
    }
}

TEST_F(AVPlayerTest, LayerShowsTheFrameFittedOnBlack) {
    auto item = itemOf(write("clip.mp4"));
    auto player = AVPlayer::playerWithPlayerItem(item);
    auto layer = AVPlayerLayer::playerLayerWithPlayer(player);
    EXPECT_EQ(layer->videoGravity(), AVLayerVideoGravityResizeAspect);
    layer->setBackgroundColor(CGColorCreateGenericRGB(0, 0, 0, 1));
    // A 375 x 205 page area at twice the points: a 16:9 video fits its height.
    layer->setFrame(CGRectMake(0, 0, 375, 205));
    // 375 x 205 points at scale 2 make a surface of 750 x 410 pixels.
    auto renderer = CARenderer::rendererWithSize(CGSizeMake(375, 205), 2);
    renderer->setLayer(layer);
    EXPECT_EQ(layer->videoRect().size.width, 0);  // nothing known before ready
    renderer->render();
    // Rendering before the item is open is allowed and leaves the layer not ready, with no
    // picture.
    EXPECT_FALSE(layer->isReadyForDisplay());
    ASSERT_TRUE(settled(item));
    CGRect video = layer->videoRect();
    EXPECT_NEAR(video.size.height, 205, 1e-9);
    // 205 high at 16:9 is 364.44 wide, which leaves a bar of 5.28 points at each side of the 375.
    EXPECT_NEAR(video.size.width, 205 * 16.0 / 9, 1e-9);
    EXPECT_NEAR(video.origin.x, (375 - video.size.width) / 2, 1e-9);
    // The video's place in surface pixels, twice the points, so that the burned-in numbers can be
    // found. It covers the full height, hence the 0 for y.
    CGRect pixels = CGRectMake(video.origin.x * 2, 0, video.size.width * 2, video.size.height * 2);

    player->play();
    for (double second : {0.0, 4.0, 11.0}) {
        // Moves the clock by what is still lacking to the wanted position, 7 s from 4 to 11; this
        // works because the rate is 1.
        loop->advanceTo(NSClock::uptime() + (second - seconds(player->currentTime())));
        renderer->render();
        SCOPED_TRACE(second);
        EXPECT_TRUE(layer->isReadyForDisplay());
        EXPECT_NEAR(seconds(layer->displayedFrameTime()), second, 1e-3);
        EXPECT_EQ(NimbravaTest::burnedInSecond(renderer->surface(), pixels), int(second));
        EXPECT_EQ(NimbravaTest::burnedInFrame(renderer->surface(), pixels), int(second * 10));
        // The bars beside the video stay the layer's black.
        EXPECT_EQ(renderer->pixelAt(4, 200), 0xFF000000u);
    }
    renderer->writeToPNG(NimbravaTest::artifactPath("avplayer-layer-fitted.png"));
    // A paused player draws nothing new.
    player->pause();
    // The first render after the pause may still draw what was pending. Only the second, a second
    // of clock later, must find nothing to display.
    renderer->render();
    loop->advance(1);
    renderer->render();
    EXPECT_EQ(renderer->stats().layersDisplayed, 0u);
    // Frames come from the decoder fitted to the size drawn, not at the video's own.
    auto frame = player->copyCurrentFrame();
    ASSERT_TRUE(frame);
    // 364.44 points at scale 2 are 728.9 pixels, rounded up to 729, against 160 in the file.
    EXPECT_NEAR(double(frame->width()), std::ceil(video.size.width * 2), 1);
}

}  // namespace

namespace {

// The album's recordings: 1280 x 720 at 25 frames a second in fragments, with sound, played through a layer of
// the player page's size; a jump across the file shows the right frame at once.
TEST_F(AVPlayerTest, RecordingSizedFragmentedFile) {
    TestVideo video = NimbravaTest::recordingSizedVideo();
    // Checks the shape of the shared recording before it is shortened, so that a change to it
    // shows here and not as odd frame numbers further down.
    EXPECT_EQ(video.width, 1280);
    EXPECT_EQ(video.height, 720);
    EXPECT_DOUBLE_EQ(video.seconds, 30);
    video.seconds = 6;  // the same file, shorter: the test stays quick
    video.sound = true;
    auto item = itemOf(write("recording.mp4", video));
    auto player = AVPlayer::playerWithPlayerItem(item);
    auto layer = AVPlayerLayer::playerLayerWithPlayer(player);
    layer->setBackgroundColor(CGColorCreateGenericRGB(0, 0, 0, 1));
    // About 204.5 points high, slightly wider than 16:9, so the video again fits the height with
    // narrow bars at the sides.
    layer->setFrame(CGRectMake(0, 0, 375, 375 * 1080.0 / 1980));
    auto renderer = CARenderer::rendererWithSize(layer->bounds().size, 2);
    renderer->setLayer(layer);
    ASSERT_TRUE(settled(item));
    EXPECT_TRUE(item->hasAudio());
    EXPECT_NEAR(seconds(item->duration()), 6, 0.01);
    EXPECT_EQ(item->keyFrameTimes().size(), 6u);
    CGRect shown = layer->videoRect();
    CGRect pixels = CGRectMake(shown.origin.x * 2, shown.origin.y * 2, shown.size.width * 2, shown.size.height * 2);
    player->play();
    // The steps add up to 0, 0.04, 1.24 and 3.8 s, which at 25 frames a second are frames 0, 1, 31
    // and 95.
    for (double step : {0.0, 0.04, 1.2, 2.56}) {
        loop->advance(step);
        renderer->render();
        // The small addition guards the rounding down: a sum such as 1.24 times 25 may come out a
        // hair below 31 and would otherwise give 30.
        int frame = int(std::floor(seconds(player->currentTime()) * 25 + 1e-6));
        EXPECT_EQ(NimbravaTest::burnedInFrame(renderer->surface(), pixels), frame);
        EXPECT_EQ(NimbravaTest::burnedInSecond(renderer->surface(), pixels), frame / 25);
    }
    renderer->writeToPNG(NimbravaTest::artifactPath("avplayer-recording-1280x720.png"));
    player->seekToTime(CMTimeMake(5, 1), kCMTimeZero, kCMTimeZero);
    renderer->render();
    // 5 s times 25. The loop was not run between the seek and the render, so the picture must be
    // right straight away.
    EXPECT_EQ(NimbravaTest::burnedInFrame(renderer->surface(), pixels), 125);
    player->pause();
    loop->runUntilIdle();
}

TEST_F(AVPlayerTest, VideoGravityPlacesTheVideo) {
    auto item = itemOf(write("clip.mp4"));
    auto player = AVPlayer::playerWithPlayerItem(item);
    auto layer = AVPlayerLayer::playerLayerWithPlayer(player);
    layer->setFrame(CGRectMake(0, 0, 100, 100));
    ASSERT_TRUE(settled(item));
    struct Case {
        // The layer is 100 x 100 and the video 16:9. Aspect gives a height of 56.25 and a top
        // margin of (100 - 56.25) / 2 = 21.875; aspect fill gives a width of 177.78 and starts at
        // (100 - 177.78) / 2 = -38.89, outside the layer; plain resize ignores the shape.
        AVLayerVideoGravity gravity;
        CGRect rect;
    } cases[] = {
        {AVLayerVideoGravityResizeAspect, CGRectMake(0, 21.875, 100, 56.25)},
        {AVLayerVideoGravityResizeAspectFill, CGRectMake(-38.888888888888886, 0, 177.77777777777777, 100)},
        {AVLayerVideoGravityResize, CGRectMake(0, 0, 100, 100)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gravity);
        layer->setVideoGravity(c.gravity);
        EXPECT_EQ(layer->videoGravity(), c.gravity);
        CGRect rect = layer->videoRect();
        EXPECT_NEAR(rect.origin.x, c.rect.origin.x, 1e-9);
        EXPECT_NEAR(rect.origin.y, c.rect.origin.y, 1e-9);
        EXPECT_NEAR(rect.size.width, c.rect.size.width, 1e-9);
        EXPECT_NEAR(rect.size.height, c.rect.size.height, 1e-9);
    }
    // Without a player the layer shows only its background.
    layer->setPlayer(nullptr);
    // Taking the player away empties the video rectangle although the gravity and the frame are
    // still set.
    EXPECT_TRUE(CGRectIsEmpty(layer->videoRect()));
    EXPECT_FALSE(layer->isReadyForDisplay());
}

// A recording as the player SDK's recorder writes it (the device's H.264 remuxed into fragments) plays frame
// for frame, and so does the same recording cut by the end of the process.
TEST_F(AVPlayerTest, PlaysWhatTheRecorderWrote) {
    std::string path = folder + "/recorded.mp4";
    std::string error;
    TestVideo video = smallVideo();
    video.seconds = 8;
    ASSERT_TRUE(NimbravaTest::writeRecordedVideo(path, video, &error)) << error;
    // The whole file has to come first, because the second pass cuts that same file in place.
    for (double kept : {1.0, 0.6}) {
        SCOPED_TRACE(kept);
        if (kept < 1) std::filesystem::resize_file(path, uintmax_t(double(std::filesystem::file_size(path)) * kept));
        auto item = itemOf(path);
        auto player = AVPlayer::playerWithPlayerItem(item);
        ASSERT_TRUE(settled(item));
        ASSERT_EQ(item->status(), AVPlayerItemStatusReadyToPlay);
        double duration = seconds(item->duration());
        // Whole, 8 s give or take about one frame of 0.1 s. Cut to 0.6, 4.8 s give or take 1.5, so
        // at least 3.3 s must be left.
        EXPECT_NEAR(duration, 8 * kept, kept < 1 ? 1.5 : 0.11);
        player->play();
        // The steps end at 2.8 s, and the seek below goes to 3; both stay under the 3.3 s the cut
        // file is sure to have, so the same checks serve both passes.
        for (double step : {0.0, 0.3, 2.5}) {
            loop->advance(step);
            int frame = int(std::floor(seconds(player->currentTime()) * 10 + 1e-6));
            EXPECT_EQ(shownFrame(player), frame);
        }
        player->seekToTime(CMTimeMake(3, 1), kCMTimeZero, kCMTimeZero);
        EXPECT_EQ(shownFrame(player), 30);
        // Past the end of what was kept: its last picture.
        player->seekToTime(CMTimeMake(20, 1), kCMTimeZero, kCMTimeZero);
        // 20 s is past the end in both passes. The index is taken from the item's own frame count,
        // since the cut decides how many frames remain.
        EXPECT_EQ(shownFrame(player), int(item->frameTimes().size()) - 1);
        player->pause();
        loop->runUntilIdle();
    }
}

}  // namespace
