/*
 * Checks AAC playback with the alarm prompts from the app's bundle, and the refusal of damaged
 * files made from them. Each prompt is opened by the player and also decoded separately, so that
 * the two results can be compared, then played to its end on the loop's manual clock. The player's
 * playback record is shared by all players, so the fixture clears it before each test and the
 * tests read it at their end.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "AVFoundation/AVFoundation.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSData.h"
#include "Foundation/NSURL.h"
#include "platform/AVFoundation/AacTestDecoder.h"
#include "support/RunLoopTest.h"
#include "support/TestSupport.h"

namespace {

// The built-in alarm prompts: their stems and rates.
struct Prompt {
    const char* stem;
    int rate;
};
const Prompt kPrompts[] = {
    {"警戒音-1-8K", 8000},    {"警戒音-2-8K", 8000},    {"语音提示-1-8K", 8000},  {"语音提示-2-8K", 8000},
    {"语音提示-3-8K", 8000},  {"警戒音-1-16K", 16000},  {"警戒音-2-16K", 16000},  {"语音提示-1-16K", 16000},
    {"语音提示-2-16K", 16000}, {"语音提示-3-16K", 16000}, {"Siren", 8000},          {"Chime", 8000},
    {"Warning", 8000},        {"Siren2", 16000},        {"Chime2", 16000},        {"Warning2", 16000},
};

// Gives an empty string when the file cannot be read, which the caller rules out by asserting the
// size.
std::string bytesOf(const std::string& path) {
    auto data = NSData::dataWithContentsOfFile(path);
    return data ? std::string(reinterpret_cast<const char*>(data->bytes()), data->length()) : std::string();
}

class AVAudioPlayerAacTest : public NimbravaTest::RunLoopTest {
protected:
    void SetUp() override {
        RunLoopTest::SetUp();
        AVAudioPlayer::clearPlaybackRecord();
    }
    std::string prompt(const std::string& stem) { return NSBundle::mainBundle()->pathForResource(stem, "aac"); }
    // Writes into the fixture's own folder and returns the full path; a second call with the same
    // name replaces the contents.
    std::string file(const std::string& name, const std::string& contents) {
        const std::string path = _folder + "/" + name;
        NimbravaTest::writeFile(path, contents);
        return path;
    }
    std::string _folder = NimbravaTest::makeTemporaryDirectory();
};

struct PromptEnds : AVAudioPlayerDelegate {
    // A failed end adds 100, so a total of 1 means exactly one successful end: two successes would
    // give 2, one failure 100.
    void audioPlayerDidFinishPlaying(AVAudioPlayer&, bool successfully) override { ends += successfully ? 1 : 100; }
    int ends = 0;
};

TEST_F(AVAudioPlayerAacTest, EveryBuiltInPromptIsInTheBundleAndPlaysAtItsRate) {
    std::vector<std::vector<float>> heard;
    for (const auto& c : kPrompts) {
        SCOPED_TRACE(c.stem);
        const std::string path = prompt(c.stem);
        ASSERT_FALSE(path.empty());
        EXPECT_LT(std::filesystem::file_size(path), 40u * 1024);
        auto player = NSAlloc<AVAudioPlayer>();
        NSError error;
        ASSERT_TRUE(player->initWithContentsOfURL(NSURL::fileURLWithPath(path), &error))
            << error.localizedDescription();
        EXPECT_EQ(player->sampleRate(), c.rate);
        EXPECT_EQ(player->numberOfChannels(), 1u);
        EXPECT_GE(player->duration(), 1.0);
        EXPECT_LE(player->duration(), 3.3);
        // What FFmpeg decodes apart agrees, and it is a tone, not silence.
        const auto decoded = AacTest::decode(path);
        ASSERT_TRUE(decoded.ok);
        EXPECT_EQ(decoded.sampleRate, c.rate);
        EXPECT_NEAR(decoded.seconds(), player->duration(), 0.01);
        EXPECT_GT(decoded.rms(0.1, 0.9), 0.05);
        heard.push_back(decoded.samples);
        // It plays to its end on the clock.
        auto delegate = std::make_shared<PromptEnds>();
        player->setDelegate(delegate);
        ASSERT_TRUE(player->play());
        // Moves just past the end, as the finish is reported by the clock and not by real sound
        // output.
        loop->advance(player->duration() + 0.01);
        EXPECT_EQ(delegate->ends, 1);
    }
    // No two prompts alike.
    for (size_t a = 0; a < heard.size(); ++a)
        for (size_t b = a + 1; b < heard.size(); ++b) EXPECT_NE(heard[a], heard[b]) << kPrompts[a].stem << kPrompts[b].stem;
    EXPECT_EQ(AVAudioPlayer::playbackRecord().size(), std::size(kPrompts));
}

TEST_F(AVAudioPlayerAacTest, BrokenAacFilesFailCleanly) {
    // The damaged files are cut and altered from a real prompt, so that each one is wrong in a
    // single known way.
    const std::string whole = bytesOf(prompt("Siren"));
    ASSERT_GT(whole.size(), 100u);
    const std::string wide = bytesOf(prompt("Siren2"));
    std::string scrambledHeader = whole;
    // In an ADTS header the three bits of the channel configuration are the lowest of byte 2 and
    // the top two of byte 3. For mono, 001, clearing the top two leaves 0.
    scrambledHeader[3] = char(scrambledHeader[3] & 0x3F);  // channel configuration 0
    std::string lengthless = whole;
    // The frame length takes 13 bits: the low two of byte 3, all of byte 4 and the top three of
    // byte 5. Clearing them gives a length of 0, less than the header's own 7 bytes.
    lengthless[3] = char(lengthless[3] & ~3), lengthless[4] = 0, lengthless[5] = char(lengthless[5] & 0x1F);
    // The first 7 bytes are a genuine header; what follows is no frame that it could describe.
    std::string garbageAfterHeader = whole.substr(0, 7) + std::string(2000, '\x5A');
    // Two codes are told apart: contents that do not look like AAC at all are an unsupported type,
    // while a file that starts like AAC and then breaks is invalid.
    struct Case {
        const char* name;
        std::string contents;
        long code;
    } cases[] = {
        {"text named .aac", "this is not a sound at all", AVAudioFileErrorUnsupportedFileType},
        {"empty", "", AVAudioFileErrorUnsupportedFileType},
        {"cut inside the last frame", whole.substr(0, whole.size() - 3), AVAudioFileErrorInvalidFile},
        {"cut inside the first header", whole.substr(0, 5), AVAudioFileErrorInvalidFile},
        {"bytes after the frames", whole + "tail", AVAudioFileErrorInvalidFile},
        {"two rates in one file", whole + wide, AVAudioFileErrorInvalidFile},
        {"no channel layout", scrambledHeader, AVAudioFileErrorInvalidFile},
        {"a frame shorter than its header", lengthless, AVAudioFileErrorInvalidFile},
        {"a header over garbage", garbageAfterHeader, AVAudioFileErrorInvalidFile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto player = NSAlloc<AVAudioPlayer>();
        NSError error;
        EXPECT_FALSE(player->initWithContentsOfURL(NSURL::fileURLWithPath(file("bad.aac", c.contents)), &error));
        EXPECT_EQ(error.domain, NSOSStatusErrorDomain);
        EXPECT_EQ(error.code, c.code);
        EXPECT_FALSE(error.localizedDescription().empty());
        EXPECT_FALSE(player->play());
    }
    // A refused player's play() returns false and must leave no entry in the record.
    EXPECT_TRUE(AVAudioPlayer::playbackRecord().empty());
}

}  // namespace
