// The voice-prompt player on the manual clock: play while playing changes nothing, full volume, endless loops
// when repeating, stop detaches (no completion), the end of a single play stops and tells YES; a missing
// prompt yields no player.
#include <gtest/gtest.h>

#include "adddevice/SAAudioPlayer.h"
#include "platform/AVFoundation/WaveTestWriter.h"
#include "support/RunLoopTest.h"
#include "support/TestSupport.h"

namespace {

// Each case plays a real wave file from a fresh temporary directory and moves the clock by hand,
// so a prompt ends only when the test advances the loop past its length. Outcomes are read from
// the flags the callback collects, from the player's own state and from the shared playback
// record, which SetUp empties so that its count starts at zero.
class SAAudioPlayerTest : public NimbravaTest::RunLoopTest {
protected:
    void SetUp() override {
        RunLoopTest::SetUp();
        path = folder + "/prompt.wav";
        NimbravaTest::writeFile(path, WaveTest::wave(8000, 1, 8000));  // one second
        AVAudioPlayer::clearPlaybackRecord();
    }
    std::string folder = NimbravaTest::makeTemporaryDirectory();
    std::string path;
};

TEST_F(SAAudioPlayerTest, APlayerPlaysOnceAtFullVolumeAndTellsItsEnd) {
    std::vector<bool> ends;
    auto player = SAAudioPlayer::playerWithPath(path, false, [&](bool finished) { ends.push_back(finished); });
    ASSERT_TRUE(player);
    player->setVolume(0.2f);
    player->play();
    EXPECT_FLOAT_EQ(player->volume(), 1.0f);
    EXPECT_EQ(player->numberOfLoops(), 0);
    // Serves as a marker: a second play that took effect would put the volume back to 1.0, as the
    // first one did with 0.2.
    player->setVolume(0.4f);
    loop->advance(0.5);
    player->play();  // already playing: nothing changes
    EXPECT_FLOAT_EQ(player->volume(), 0.4f);
    EXPECT_EQ(AVAudioPlayer::playbackRecord().size(), 1u);
    // The clock now stands at 0.5 + 0.6 = 1.1 seconds, just past the one-second prompt. Had the
    // second play restarted it, the end would come at 1.5 and no flag would be here yet.
    loop->advance(0.6);
    EXPECT_EQ(ends, std::vector<bool>{true});
    EXPECT_FALSE(player->isPlaying());
    EXPECT_TRUE(player->delegate().expired());
}

TEST_F(SAAudioPlayerTest, ARepeatingPlayerLoopsUntilStoppedAndStopTellsNothing) {
    int ends = 0;
    auto player = SAAudioPlayer::playerWithPath(path, true, [&](bool) { ++ends; });
    ASSERT_TRUE(player);
    player->play();
    EXPECT_EQ(player->numberOfLoops(), -1);
    // Five times the prompt's length, so a player that did not loop would have ended long before.
    loop->advance(5);
    EXPECT_TRUE(player->isPlaying());
    player->stop();
    loop->advance(5);
    EXPECT_EQ(ends, 0);
    EXPECT_TRUE(player->delegate().expired());
}

TEST_F(SAAudioPlayerTest, ADecodingErrorEndsWithNo) {
    std::vector<bool> ends;
    auto player = SAAudioPlayer::playerWithPath(path, true, [&](bool finished) { ends.push_back(finished); });
    ASSERT_TRUE(player);
    player->play();
    // The delegate method is called directly, since a readable file gives no decoding error of its
    // own. The player repeats, so no ordinary end can add a second flag.
    player->audioPlayerDecodeErrorDidOccur(*player, NSError());
    EXPECT_EQ(ends, std::vector<bool>{false});
    EXPECT_FALSE(player->isPlaying());
}

TEST_F(SAAudioPlayerTest, AMissingOrUnreadablePromptYieldsNoPlayer) {
    EXPECT_FALSE(SAAudioPlayer::initWithContentsOfFile("no_such_prompt", false, nullptr));
    // This file exists but holds no audio, so it fails at decoding, unlike the name above that
    // finds no file.
    NimbravaTest::writeFile(folder + "/broken.wav", "not a sound");
    EXPECT_FALSE(SAAudioPlayer::playerWithPath(folder + "/broken.wav", false, nullptr));
}

}  // namespace
