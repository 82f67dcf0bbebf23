/*
 * Checks the life of system sounds: making them from files, playing, disposing and completion
 * handlers. Plays are observed through the playback record, which SetUp clears because it is
 * shared by the whole process. Completions arrive through the main run loop, so a test has to run
 * `loop` before it looks for them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "AudioToolbox/AudioServices.h"
#include "Foundation/NSURL.h"
#include "support/RunLoopTest.h"
#include "support/TestSupport.h"

namespace {

class AudioServicesTest : public NimbravaTest::RunLoopTest {
protected:
    void SetUp() override {
        RunLoopTest::SetUp();
        AudioServicesClearPlaybackRecord();
        folder = NimbravaTest::makeTemporaryDirectory();
        // These bytes are no real CAF audio, yet sounds are made from them: the tests rely on
        // creation needing a readable file with content, not one that decodes.
        NimbravaTest::writeFile(folder + "/ding.caf", "caff-bytes");
    }
    std::string folder;
};

TEST_F(AudioServicesTest, MakesANewSoundPerCallFromAReadableFile) {
    SystemSoundID first = 0, second = 0;
    auto url = NSURL::fileURLWithPath(folder + "/ding.caf");
    EXPECT_EQ(AudioServicesCreateSystemSoundID(url, &first), kAudioServicesNoError);
    EXPECT_EQ(AudioServicesCreateSystemSoundID(url, &second), kAudioServicesNoError);
    // File sounds get ids from 4096 up, clear of the vibration's 4095.
    EXPECT_GE(first, 4096u);
    EXPECT_NE(first, second);
    AudioServicesPlaySystemSound(first);
    auto record = AudioServicesPlaybackRecord();
    ASSERT_EQ(record.size(), 1u);
    EXPECT_EQ(record[0].soundID, first);
    EXPECT_EQ(record[0].path, folder + "/ding.caf");
    EXPECT_EQ(AudioServicesDisposeSystemSoundID(first), kAudioServicesNoError);
    // The first dispose ends the id, so a second one reports an error.
    EXPECT_EQ(AudioServicesDisposeSystemSoundID(first), kAudioServicesSystemSoundUnspecifiedError);
    AudioServicesPlaySystemSound(first);  // gone: nothing plays
    EXPECT_EQ(AudioServicesPlaybackRecord().size(), 1u);
}

TEST_F(AudioServicesTest, BadFilesMakeNoSound) {
    NimbravaTest::writeFile(folder + "/empty.caf", "");
    for (auto url : {std::shared_ptr<NSURL>(), NSURL::fileURLWithPath(folder + "/missing.caf"),
                     NSURL::fileURLWithPath(folder + "/empty.caf"), NSURL::URLWithString("https://example.com/a.caf")}) {
        // Starts at a value other than 0, so the check below proves that a failed call writes 0 to
        // the output.
        SystemSoundID sound = 77;
        EXPECT_EQ(AudioServicesCreateSystemSoundID(url, &sound), kAudioServicesSystemSoundUnspecifiedError);
        EXPECT_EQ(sound, 0u);
    }
}

TEST_F(AudioServicesTest, VibrationAndBuiltInSoundsAreRecordedUnknownIdsAreNot) {
    // Of these four plays, 4095 and 1007 enter the record, in the order played, while 99999 and 0
    // leave no entry. The alert flag tells which function was called.
    AudioServicesPlaySystemSound(kSystemSoundID_Vibrate);
    AudioServicesPlayAlertSound(1007);
    AudioServicesPlaySystemSound(99999);
    AudioServicesPlaySystemSound(0);
    auto record = AudioServicesPlaybackRecord();
    ASSERT_EQ(record.size(), 2u);
    EXPECT_EQ(record[0].soundID, 4095u);
    EXPECT_FALSE(record[0].alert);
    EXPECT_EQ(record[1].soundID, 1007u);
    EXPECT_TRUE(record[1].alert);
}

TEST_F(AudioServicesTest, CompletionRunsOnTheMainQueueAfterEachPlayUntilRemoved) {
    SystemSoundID sound = 0;
    ASSERT_EQ(AudioServicesCreateSystemSoundID(NSURL::fileURLWithPath(folder + "/ding.caf"), &sound), 0);
    std::vector<SystemSoundID> finished;
    EXPECT_EQ(AudioServicesAddSystemSoundCompletion(sound, [&](SystemSoundID id) { finished.push_back(id); }), 0);
    EXPECT_TRUE(AudioServicesHasSystemSoundCompletion(sound));
    AudioServicesPlaySystemSound(sound);
    // The play only queues the completion; it runs in the loop below, not inside the call.
    EXPECT_TRUE(finished.empty());
    loop->runUntilIdle();
    EXPECT_EQ(finished, std::vector<SystemSoundID>{sound});

    AudioServicesRemoveSystemSoundCompletion(sound);
    EXPECT_FALSE(AudioServicesHasSystemSoundCompletion(sound));
    AudioServicesPlaySystemSound(sound);
    loop->runUntilIdle();
    // Still 1 from the first play: the second one ran after the removal and added nothing.
    EXPECT_EQ(finished.size(), 1u);
    EXPECT_EQ(AudioServicesAddSystemSoundCompletion(123456, [](SystemSoundID) {}),
              kAudioServicesSystemSoundUnspecifiedError);
}

}  // namespace
