/*
 * Checks recording from a simulated microphone into AAC files, and the session's request for
 * permission to record. A test gives the microphone its samples, starts a recorder, advances the
 * manual clock so that samples are pulled and encoded, then stops and decodes the file to measure
 * its length and loudness. The finish callback arrives on another thread, so its delegate is
 * locked and polled. Authorisation, prompt counts and microphone samples are process-wide, which
 * is why the fixtures reset what they touch before and after a test.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <thread>

#include "AVFoundation/AVFoundation.h"
#include "AVFoundation/AVAudioStream.h"
#include "Foundation/NSURL.h"
#include "platform/AVFoundation/AacTestDecoder.h"
#include "support/RunLoopTest.h"
#include "support/TestSupport.h"

namespace {

// The one combination the tests treat as valid: AAC, one channel, 16-bit little-endian integers.
// Only the rate varies here; the refusal cases start from this and change a single entry.
NSDictionary recordingSettings(int rate) {
    return {{AVFormatIDKey, long(kAudioFormatMPEG4AAC)}, {AVSampleRateKey, rate},
            {AVNumberOfChannelsKey, 1},                  {AVLinearPCMBitDepthKey, 16},
            {AVLinearPCMIsBigEndianKey, false},          {AVLinearPCMIsFloatKey, false},
            {AVEncoderAudioQualityKey, 0}};
}

// A tone at the microphone's rate: amplitude 0...32767.
std::vector<int16_t> microphoneTone(double frequency, double amplitude, double seconds = 1) {
    // The phase below counts 8000 samples a second, so a 1000 Hz tone has 8 samples a period. One
    // second holds 1000 whole periods, and its end meets its start without a jump when it is
    // repeated.
    std::vector<int16_t> samples(size_t(seconds * AVAudioStreamOutput::kSampleRate));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t(std::lround(amplitude * std::sin(2 * M_PI * frequency * double(i) / 8000)));
    return samples;
}

// Filled on the callback's thread and read on the test's, so the fields are guarded by `mutex`. It
// keeps the thread id and the URL so that a test can check them after the callback has returned.
struct RecordingEnds : AVAudioRecorderDelegate {
    void audioRecorderDidFinishRecording(AVAudioRecorder& recorder, bool successfully) override {
        std::lock_guard lock(mutex);
        ++ends;
        success = successfully;
        thread = std::this_thread::get_id();
        url = recorder.url();
    }
    // For polling while the callback may still be running. It takes the lock itself, so it must
    // not be called by code that already holds `mutex`.
    int count() {
        std::lock_guard lock(mutex);
        return ends;
    }
    std::mutex mutex;
    int ends = 0;
    bool success = false;
    std::thread::id thread;
    std::shared_ptr<NSURL> url;
};

class AVAudioRecorderTest : public NimbravaTest::RunLoopTest {
protected:
    void SetUp() override {
        RunLoopTest::SetUp();
        // The reset clears earlier prompts and answers, then the status is set to authorised,
        // because `record` refuses without it. Tests of a refusal set another status afterwards.
        AVCaptureDevice::resetAuthorizationForTesting();
        AVCaptureDevice::setAuthorizationStatusForTesting(AVMediaTypeAudio, AVAuthorizationStatusAuthorized);
        AVMicrophone::setSamplesForTesting(microphoneTone(1000, 16000));
    }
    void TearDown() override {
        AVMicrophone::setSamplesForTesting({});
        AVCaptureDevice::resetAuthorizationForTesting();
        RunLoopTest::TearDown();
    }
    // Expects init to succeed, so it serves only for settings and URLs that are valid in form.
    // Whether the file can be created shows later, in `prepareToRecord` or `record`.
    AVAudioRecorder::Ptr recorder(const std::string& path, int rate = 16000) {
        auto r = std::make_shared<AVAudioRecorder>();
        NSError error;
        EXPECT_TRUE(r->initWithURL(NSURL::fileURLWithPath(path), recordingSettings(rate), &error))
            << error.localizedDescription();
        return r;
    }
    std::string _folder = NimbravaTest::makeTemporaryDirectory();
};

TEST_F(AVAudioRecorderTest, ElevenSecondsOnTheManualClockDecodeBackAtTheRate) {
    for (int rate : {8000, 16000}) {
        SCOPED_TRACE(rate);
        const std::string path = _folder + "/" + std::to_string(rate) + ".aac";
        auto r = recorder(path, rate);
        ASSERT_TRUE(r->record());
        EXPECT_TRUE(r->isRecording());
        loop->advance(11);
        // Must be read before `stop`, which puts the time back to 0.
        EXPECT_NEAR(r->currentTime(), 11, 1e-6);
        r->stop();
        EXPECT_FALSE(r->isRecording());
        EXPECT_EQ(r->currentTime(), 0);
        // Complete once stop returns: no waiting for the callback.
        const auto decoded = AacTest::decode(path);
        ASSERT_TRUE(decoded.ok);
        EXPECT_EQ(decoded.format, "aac");  // ADTS
        EXPECT_EQ(decoded.sampleRate, rate);
        EXPECT_EQ(decoded.channels, 1);
        // The encoder's priming and its last padded frame add a little, never a whole second.
        EXPECT_GE(decoded.seconds(), 11.0);
        // An AAC frame of 1024 samples lasts 0.128 s at 8000 Hz and 0.064 s at 16000 Hz. The 0.3 s
        // of room therefore holds two extra frames at the lower rate (0.256 s) but not three.
        EXPECT_LE(decoded.seconds(), 11.3);
        // The microphone's tone came through: amplitude 16000 of 32768 is an RMS of about 0.345.
        EXPECT_NEAR(decoded.rms(1, 10), 16000 / 32768.0 / std::sqrt(2.0), 0.05);
        // And the player reads the file the same.
        auto player = NSAlloc<AVAudioPlayer>();
        ASSERT_TRUE(player->initWithContentsOfURL(NSURL::fileURLWithPath(path)));
        EXPECT_EQ(player->sampleRate(), rate);
        EXPECT_EQ(player->numberOfChannels(), 1u);
        EXPECT_NEAR(player->duration(), decoded.seconds(), 0.01);
    }
}

TEST_F(AVAudioRecorderTest, TheFinishCallbackComesOnAThreadOfItsOwnOnce) {
    const std::string path = _folder + "/finish.aac";
    auto r = recorder(path);
    auto delegate = std::make_shared<RecordingEnds>();
    r->setDelegate(delegate);
    ASSERT_TRUE(r->record());
    loop->advance(3);
    r->stop();
    r->stop();  // a second stop does nothing
    ASSERT_TRUE(NimbravaTest::eventually(*loop, [&] { return delegate->count() > 0; }));
    // The poll stops at the first callback. Waiting for the remaining background work gives a
    // second one, from the repeated `stop`, the chance to arrive before the count is checked.
    NSDispatchWaitForBackgroundWork();
    // Held to the end of the test because the fields are read directly; `count()` would lock the
    // same mutex again and must not be used below.
    std::lock_guard lock(delegate->mutex);
    EXPECT_EQ(delegate->ends, 1);
    EXPECT_TRUE(delegate->success);
    EXPECT_NE(delegate->thread, std::this_thread::get_id());
    ASSERT_TRUE(delegate->url);
    EXPECT_EQ(delegate->url->path(), path);
}

TEST_F(AVAudioRecorderTest, MeteringReadsTheNewestSamples) {
    // Alternating +A and -A: both the peak and the average are A.
    auto square = [](int16_t amplitude) {
        std::vector<int16_t> samples(800);
        for (size_t i = 0; i < samples.size(); ++i) samples[i] = int16_t(i % 2 ? -amplitude : amplitude);
        return samples;
    };
    // Levels are relative to full scale, 32768. Zero has no logarithm, so silence is expected at
    // the floor of -160, the value that also stands for nothing metered.
    struct Case {
        const char* name;
        std::vector<int16_t> samples;
        float decibels;
    } cases[] = {
        {"loud", square(29205), -1.0f},   // 20 log10(29205 / 32768)
        {"quiet", square(328), -40.0f},   // 20 log10(328 / 32768)
        {"silent", square(0), -160.0f},
    };
    auto r = recorder(_folder + "/meters.aac");
    EXPECT_EQ(r->peakPowerForChannel(0), -160);  // nothing metered yet
    r->setMeteringEnabled(true);
    ASSERT_TRUE(r->record());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AVMicrophone::setSamplesForTesting(c.samples);
        loop->advance(0.5);
        // This reading can still cover samples from the previous case. The next one covers only
        // the half second after it, so the peak belongs to the new samples alone.
        r->updateMeters();  // drops what came before the change
        loop->advance(0.5);
        r->updateMeters();
        EXPECT_NEAR(r->peakPowerForChannel(0), c.decibels, 0.1);
        EXPECT_NEAR(r->averagePowerForChannel(0), c.decibels, 0.1);
        EXPECT_EQ(r->peakPowerForChannel(1), -160);  // one channel only
        // No new samples: the levels stand.
        r->updateMeters();
        EXPECT_NEAR(r->peakPowerForChannel(0), c.decibels, 0.1);
    }
    // Off: silence, whatever the microphone hears.
    AVMicrophone::setSamplesForTesting(square(29205));
    // The silent case left the levels at -160, so the loud samples matter: if metering were still
    // on, the update below would read about -1.
    r->setMeteringEnabled(false);
    loop->advance(0.5);
    r->updateMeters();
    EXPECT_EQ(r->peakPowerForChannel(0), -160);
    EXPECT_EQ(r->averagePowerForChannel(0), -160);
    r->stop();
}

TEST_F(AVAudioRecorderTest, WithoutTheCaptureAuthorisationNothingIsRecorded) {
    for (auto status : {AVAuthorizationStatusNotDetermined, AVAuthorizationStatusDenied,
                        AVAuthorizationStatusRestricted}) {
        SCOPED_TRACE(status);
        AVCaptureDevice::setAuthorizationStatusForTesting(AVMediaTypeAudio, status);
        // A path for each status, so that a file made in one pass could not be taken for the work
        // of another.
        const std::string path = _folder + "/denied" + std::to_string(status) + ".aac";
        auto r = recorder(path);
        EXPECT_FALSE(r->record());
        EXPECT_FALSE(r->isRecording());
        EXPECT_FALSE(std::filesystem::exists(path));
        EXPECT_EQ(AVCaptureDevice::promptCountForTesting(AVMediaTypeAudio), 0);  // record never asks
    }
}

// Init accepts both paths, as the helper expects; the failure comes only when the file has to be
// opened.
TEST_F(AVAudioRecorderTest, AFileThatCannotBeMadeIsNoRecording) {
    auto r = recorder(_folder + "/no such folder/a.aac");
    EXPECT_FALSE(r->prepareToRecord());
    EXPECT_FALSE(r->record());
    EXPECT_FALSE(r->isRecording());
    auto intoFolder = recorder(_folder);  // the path is a folder
    EXPECT_FALSE(intoFolder->record());
}

TEST_F(AVAudioRecorderTest, SettingsOtherThanAacMonoSixteenBitFailInit) {
    // Copies the valid settings and changes one entry, so a refusal can have only that cause. A
    // null value removes the key, which tests a missing entry as distinct from a wrong one.
    auto with = [](const std::string& key, PlistValue value) {
        auto settings = recordingSettings(16000);
        if (value.isNull()) settings.erase(key);
        else settings[key] = value;
        return settings;
    };
    struct Case {
        const char* name;
        NSDictionary settings;
    } cases[] = {
        {"linear PCM", with(AVFormatIDKey, long(0x6C70636D))},
        {"no format", with(AVFormatIDKey, nullptr)},
        {"no rate", with(AVSampleRateKey, nullptr)},
        {"a rate AAC has not", with(AVSampleRateKey, 12345)},
        {"a fractional rate", with(AVSampleRateKey, 16000.5)},
        {"above 48 kHz", with(AVSampleRateKey, 96000)},
        {"a negative rate", with(AVSampleRateKey, -8000)},
        {"stereo", with(AVNumberOfChannelsKey, 2)},
        {"24 bits", with(AVLinearPCMBitDepthKey, 24)},
        {"float", with(AVLinearPCMIsFloatKey, true)},
        {"big-endian", with(AVLinearPCMIsBigEndianKey, true)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = std::make_shared<AVAudioRecorder>();
        NSError error;
        EXPECT_FALSE(r->initWithURL(NSURL::fileURLWithPath(_folder + "/x.aac"), c.settings, &error));
        EXPECT_EQ(error.domain, NSOSStatusErrorDomain);
        EXPECT_EQ(error.code, AVAudioSessionErrorCodeBadParam);
        // A recorder whose init failed stays unusable: neither call may start anything or create
        // the file. The cases share one path, so the single existence check after the loop covers
        // them all.
        EXPECT_FALSE(r->record());
        EXPECT_FALSE(r->prepareToRecord());
    }
    EXPECT_FALSE(std::filesystem::exists(_folder + "/x.aac"));
    auto web = std::make_shared<AVAudioRecorder>();
    // A well-formed web address is refused as well as a null URL: the recorder writes to file
    // URLs.
    EXPECT_FALSE(web->initWithURL(NSURL::URLWithString("http://127.0.0.1/a.aac"), recordingSettings(8000)));
    EXPECT_FALSE(web->initWithURL(nullptr, recordingSettings(8000)));
    // Every rate ADTS carries up to 48 kHz is recorded.
    for (int rate : {8000, 11025, 22050, 44100, 48000}) {
        auto r = std::make_shared<AVAudioRecorder>();
        // Only init is checked for these rates; nothing is recorded to the path they share.
        EXPECT_TRUE(r->initWithURL(NSURL::fileURLWithPath(_folder + "/y.aac"), recordingSettings(rate))) << rate;
    }
}

TEST_F(AVAudioRecorderTest, GoingAwayWhileRecordingEndsTheFileAndTellsNoOne) {
    const std::string path = _folder + "/gone.aac";
    auto delegate = std::make_shared<RecordingEnds>();
    {
        // The only strong reference, so the closing brace destroys the recorder while it is still
        // recording.
        auto r = recorder(path, 8000);
        r->setDelegate(delegate);
        ASSERT_TRUE(r->record());
        loop->advance(2);
    }
    // The pull timer went with the recorder (the fixture counts what is left scheduled).
    loop->advance(1);
    NSDispatchWaitForBackgroundWork();
    EXPECT_EQ(delegate->count(), 0);
    const auto decoded = AacTest::decode(path);
    ASSERT_TRUE(decoded.ok);
    // Accepts 1.95 to 2.25 s: the two seconds recorded plus the encoder's extra. The second
    // advanced after the recorder was gone would make it about 3 s.
    EXPECT_NEAR(decoded.seconds(), 2.1, 0.15);
}

TEST_F(AVAudioRecorderTest, RecordingAgainStartsANewFileAndDeletingNeedsAStop) {
    const std::string path = _folder + "/again.aac";
    auto r = recorder(path, 8000);
    ASSERT_TRUE(r->record());
    EXPECT_TRUE(r->record());  // already recording: goes on
    loop->advance(4);
    EXPECT_FALSE(r->deleteRecording());  // not while recording
    r->stop();
    // Four seconds and a little more show that the second `record` did not start the file over.
    EXPECT_NEAR(AacTest::decode(path).seconds(), 4.1, 0.15);
    ASSERT_TRUE(r->record());
    loop->advance(2);
    r->stop();
    // About 2 s and not 6: the new recording replaced the old content and was not appended to it.
    EXPECT_NEAR(AacTest::decode(path).seconds(), 2.1, 0.15);
    EXPECT_TRUE(r->deleteRecording());
    EXPECT_FALSE(std::filesystem::exists(path));
    // The file is already gone, so a repeated delete reports false.
    EXPECT_FALSE(r->deleteRecording());
}

TEST_F(AVAudioRecorderTest, AnAuthorisationTakenBackMidwayGoesOnInSilence) {
    const std::string path = _folder + "/revoked.aac";
    auto r = recorder(path, 8000);
    ASSERT_TRUE(r->record());
    loop->advance(2);
    // The recorder is not told; it keeps running. The file still grows to about 4 s, with silence
    // in place of the microphone for the second half.
    AVCaptureDevice::setAuthorizationStatusForTesting(AVMediaTypeAudio, AVAuthorizationStatusDenied);
    loop->advance(2);
    r->stop();
    const auto decoded = AacTest::decode(path);
    ASSERT_TRUE(decoded.ok);
    EXPECT_NEAR(decoded.seconds(), 4.1, 0.15);
    // The switch is at 2 s. Both windows keep clear of it, since the encoder's delay shifts the
    // sound a little: the tone's RMS is about 0.345 before it and close to zero after it.
    EXPECT_GT(decoded.rms(0.5, 1.8), 0.2);
    EXPECT_LT(decoded.rms(2.5, 3.8), 0.01);
}

// The session's permission request is the audio capture authorisation.
class RecordPermissionTest : public NimbravaTest::RunLoopTest {
protected:
    void SetUp() override {
        RunLoopTest::SetUp();
        // Leaves the status undecided; a test that needs a decided one sets it.
        AVCaptureDevice::resetAuthorizationForTesting();
    }
    void TearDown() override {
        AVCaptureDevice::resetAuthorizationForTesting();
        RunLoopTest::TearDown();
    }
};

TEST_F(RecordPermissionTest, ADecidedStatusAnswersAtOnceOnTheCallersThread) {
    struct Case {
        AVAuthorizationStatus status;
        bool granted;
    } cases[] = {{AVAuthorizationStatusAuthorized, true},
                 {AVAuthorizationStatusDenied, false},
                 {AVAuthorizationStatusRestricted, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        AVCaptureDevice::setAuthorizationStatusForTesting(AVMediaTypeAudio, c.status);
        int answers = 0;
        // Starts as the opposite of the expected answer, so a handler that never ran could not
        // pass. The locals are captured by reference, which holds because the handler runs before
        // the request returns.
        bool granted = !c.granted;
        std::thread::id thread;
        AVAudioSession::sharedInstance()->requestRecordPermission([&](bool g) {
            ++answers;
            granted = g;
            thread = std::this_thread::get_id();
        });
        EXPECT_EQ(answers, 1);  // before the call returned
        EXPECT_EQ(granted, c.granted);
        EXPECT_EQ(thread, std::this_thread::get_id());
    }
    EXPECT_EQ(AVCaptureDevice::promptCountForTesting(AVMediaTypeAudio), 0);
}

TEST_F(RecordPermissionTest, AnUndecidedStatusAsksWithTheCapturePrompt) {
    for (bool answer : {true, false}) {
        SCOPED_TRACE(answer);
        // Also puts the prompt count back to zero and the status to undecided, so the second pass
        // can expect one prompt again.
        AVCaptureDevice::resetAuthorizationForTesting();
        // Keeps the prompt open until `answerPromptForTesting`, which makes the state between
        // question and answer visible.
        AVCaptureDevice::setPromptWaitsForTesting(AVMediaTypeAudio, true);
        std::atomic<int> answers = 0;
        std::atomic<bool> granted = !answer;
        AVAudioSession::sharedInstance()->requestRecordPermission([&](bool g) {
            // The answer is stored before the counter rises. The wait below watches the counter,
            // so once it reads 1, `granted` already holds the answer.
            granted = g;
            ++answers;
        });
        EXPECT_EQ(AVCaptureDevice::promptCountForTesting(AVMediaTypeAudio), 1);
        EXPECT_EQ(AVCaptureDevice::waitingRequestCountForTesting(AVMediaTypeAudio), 1);
        EXPECT_EQ(answers, 0);
        AVCaptureDevice::answerPromptForTesting(AVMediaTypeAudio, answer);
        ASSERT_TRUE(NimbravaTest::eventually(*loop, [&] { return answers == 1; }));
        EXPECT_EQ(granted, answer);
        EXPECT_EQ(AVCaptureDevice::authorizationStatusForMediaType(AVMediaTypeAudio),
                  answer ? AVAuthorizationStatusAuthorized : AVAuthorizationStatusDenied);
        // Decided now: the next request answers at once without a prompt.
        int again = 0;
        // Adds one only for the right answer, so a wrong one would leave the sum at 0. A plain int
        // is enough, as a decided status answers on the caller's thread.
        AVAudioSession::sharedInstance()->requestRecordPermission([&](bool g) { again += g == answer; });
        EXPECT_EQ(again, 1);
        EXPECT_EQ(AVCaptureDevice::promptCountForTesting(AVMediaTypeAudio), 1);
    }
}

}  // namespace
