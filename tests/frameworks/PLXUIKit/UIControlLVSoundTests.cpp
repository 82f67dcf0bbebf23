/*
 * Checks that LVSound ties audio players to control events, using small WAV files made on the
 * spot. The fixture points NIMBRAVA_RESOURCES at a temporary folder, so a sound name resolves
 * there, and the tests read AVAudioPlayer's playback record to see what played. A control keeps a
 * table of its players, keyed by the event mask written as a decimal number. The playback record,
 * the audio session and the environment are shared by the process, so the fixture resets or
 * restores them around its tests.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "AVFoundation/AVAudioPlayer.h"
#include "AVFoundation/AVAudioSession.h"
#include "PLXUIKit/UIControl+LVSound.h"
#include "UIKit/UIButton.h"
#include "UIKit/UISwitch.h"
#include "support/LogCapture.h"
#include "support/RunLoopTest.h"
#include "support/TestSupport.h"

namespace {

// WAV numbers are little-endian, low byte first: 8000 is 0x1F40 and is written as 40 1F. put32
// writes its low half first for the same reason.
void put16(std::string& s, uint16_t v) { s += char(v & 0xFF), s += char(v >> 8); }
void put32(std::string& s, uint32_t v) { put16(s, uint16_t(v & 0xFFFF)), put16(s, uint16_t(v >> 16)); }

// A tenth of a second of 16-bit mono silence at 8 kHz.
std::string silence() {
    // A tenth of 8000 frames is 800, and at two bytes each that makes 1600 bytes of data.
    const uint32_t frames = 800, dataSize = frames * 2;
    std::string s = "RIFF";
    // The RIFF size leaves out its own first 8 bytes. The other 36 header bytes are "WAVE" (4),
    // the format chunk (24) and the data chunk's header (8), so the field holds 1636.
    put32(s, 36 + dataSize);
    s += "WAVEfmt ";
    put32(s, 16);
    // Format 1 is uncompressed PCM, and the next 1 is the number of channels.
    put16(s, 1);
    put16(s, 1);
    put32(s, 8000);
    // Bytes per second: 8000 frames of 2 bytes. The next two fields are the bytes per frame and
    // the bits per sample, and all of these have to agree.
    put32(s, 16000);
    put16(s, 2);
    put16(s, 16);
    s += "data";
    put32(s, dataSize);
    return s + std::string(dataSize, '\0');
}

// Points the main bundle at a folder holding the sounds for the test.
class LVSoundTest : public NimbravaTest::RunLoopTest {
protected:
    void SetUp() override {
        RunLoopTest::SetUp();
        // Copied into a string before setenv, which may invalidate the pointer from getenv. The
        // optional tells a variable that was not set from one that was empty.
        if (const char* previous = std::getenv("NIMBRAVA_RESOURCES")) _previous = previous;
        setenv("NIMBRAVA_RESOURCES", _bundle.c_str(), 1);
        NimbravaTest::writeFile(_bundle + "/click.wav", silence());
        NimbravaTest::writeFile(_bundle + "/beep.wav", silence());
        // Present in the folder but without format or data chunks, so finding the file succeeds
        // and reading it as audio fails.
        NimbravaTest::writeFile(_bundle + "/broken.wav", "RIFF....WAVE");
        AVAudioPlayer::clearPlaybackRecord();
        AVAudioSession::sharedInstance()->resetToDefaults();
    }
    void TearDown() override {
        if (_previous) setenv("NIMBRAVA_RESOURCES", _previous->c_str(), 1);
        else unsetenv("NIMBRAVA_RESOURCES");
        loop->advance(1);  // the players finish
        AVAudioSession::sharedInstance()->resetToDefaults();
        RunLoopTest::TearDown();
    }
    static std::vector<std::string> playedFiles() {
        std::vector<std::string> files;
        // Keeps the part after the last slash. Without a slash, rfind gives npos, and adding 1
        // wraps to 0, which keeps the whole path.
        for (const auto& play : AVAudioPlayer::playbackRecord()) files.push_back(play.path.substr(play.path.rfind('/') + 1));
        return files;
    }

    // GoogleTest builds a new fixture object per test, so each test gets its own folder.
    std::string _bundle = NimbravaTest::makeTemporaryDirectory();
    std::optional<std::string> _previous;
};

TEST_F(LVSoundTest, ASoundPlaysOnItsEvent) {
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    LVSound::lv_setSoundNamed(button, "click.wav", UIControlEventTouchUpInside);
    EXPECT_EQ(AVAudioSession::sharedInstance()->category(), AVAudioSessionCategoryAmbient);
    auto sounds = LVSound::lv_sounds(button);
    ASSERT_EQ(sounds->size(), 1u);
    // UIControlEventTouchUpInside is 1 << 6, so its key is "64".
    ASSERT_TRUE(sounds->count("64"));
    EXPECT_TRUE(sounds->at("64")->isPrepared());

    button->sendActionsForControlEvents(UIControlEventTouchDown);
    EXPECT_TRUE(playedFiles().empty());
    button->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(playedFiles(), (std::vector<std::string>{"click.wav"}));
    EXPECT_EQ(AVAudioPlayer::playbackRecord()[0].category, AVAudioSessionCategoryAmbient);
    // The sound lasts 0.1 seconds, so the first play is over before the second begins.
    loop->advance(0.2);
    button->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(playedFiles().size(), 2u);
}

TEST_F(LVSoundTest, ASecondSoundForTheEventsReplacesTheFirst) {
    auto control = UISwitch::switchWithFrame(CGRectZero);
    // The combined mask is one key: 4096 + 64 gives "4160", not an entry for each event.
    const UIControlEvents events = UIControlEventValueChanged | UIControlEventTouchUpInside;
    LVSound::lv_setSoundNamed(control, "click.wav", events);
    LVSound::lv_setSoundNamed(control, "beep.wav", events);
    LVSound::lv_setSoundNamed(control, "click.wav", UIControlEventTouchDown);
    auto sounds = LVSound::lv_sounds(control);
    EXPECT_EQ(sounds->size(), 2u);
    EXPECT_TRUE(sounds->count(std::to_string(events)));
    // One play is expected here, from "beep.wav". Replacing the sound therefore also has to detach
    // the first player from the event, not just overwrite its table entry.
    control->sendActionsForControlEvents(UIControlEventValueChanged);
    control->sendActionsForControlEvents(UIControlEventTouchDown);
    EXPECT_EQ(playedFiles(), (std::vector<std::string>{"beep.wav", "click.wav"}));
}

TEST_F(LVSoundTest, AMissingSoundIsLoggedAndTheControlKeepsWorking) {
    struct Case {
        // "click" is refused although "click.wav" is in the folder, so a name has to carry its
        // extension.
        const char* name;
    } cases[] = {{"missing.wav"}, {"broken.wav"}, {"click"}, {""}};
    for (const auto& c : cases) {
        auto button = UIButton::buttonWithType(UIButtonTypeCustom);
        int taps = 0;
        button->addTarget(nullptr, [&](const UIControl::Ptr&, UIEvent*) { ++taps; }, UIControlEventTouchUpInside);
        // A fresh capture per round lets the test demand exactly one line for each failed name.
        NimbravaTest::ScopedLogCapture log;
        LVSound::lv_setSoundNamed(button, c.name, UIControlEventTouchUpInside);
        ASSERT_EQ(log.lines().size(), 1u) << c.name;
        // rfind with position 0 tests for a prefix, which leaves the error code and the rest of
        // the message open.
        EXPECT_EQ(log.lines()[0].rfind("Couldn't add sound - error: Error Domain=NSOSStatusErrorDomain", 0), 0u)
            << log.lines()[0];
        EXPECT_TRUE(LVSound::lv_sounds(button)->empty()) << c.name;
        button->sendActionsForControlEvents(UIControlEventTouchUpInside);
        EXPECT_EQ(taps, 1) << c.name;
    }
    EXPECT_TRUE(playedFiles().empty());

    // A sound that fails to load takes the place of the one before: the event goes silent.
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    LVSound::lv_setSoundNamed(button, "click.wav", UIControlEventTouchUpInside);
    NimbravaTest::ScopedLogCapture log;
    LVSound::lv_setSoundNamed(button, "missing.wav", UIControlEventTouchUpInside);
    button->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_TRUE(playedFiles().empty());
    // The old target is removed even though the new sound failed, so no handler of the first sound
    // stays behind.
    EXPECT_TRUE(button->allTargets().empty());
}

TEST_F(LVSoundTest, TheTableIsTheControls) {
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    auto first = LVSound::lv_sounds(button);
    EXPECT_TRUE(first->empty());
    EXPECT_EQ(LVSound::lv_sounds(button), first);  // made once
    auto table = std::make_shared<LVSound::SoundTable>();
    // The control takes over the very table it is given, not a copy, as the pointer comparison
    // below requires.
    LVSound::setlv_sounds(button, table);
    EXPECT_EQ(LVSound::lv_sounds(button), table);
    EXPECT_FALSE(LVSound::lv_sounds(nullptr));
    LVSound::lv_setSoundNamed(nullptr, "click.wav", UIControlEventTouchUpInside);  // nothing
}

}  // namespace
