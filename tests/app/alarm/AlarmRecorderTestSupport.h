#pragma once
// What the tests of the two alarm sound recorders share: a key window that is the application delegate's,
// a fresh home, the microphone allowed and hearing a steady tone, a navigation controller over a plain root,
// held presses on the manual clock, the alerts the pages show, and the ADTS AAC files they leave, read frame
// by frame.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "AVFoundation/AVAudioSession.h"
#include "AVFoundation/AVAudioStream.h"
#include "AVFoundation/AVCaptureDevice.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSPathUtilities.h"
#include "Foundation/NSString.h"
#include "Foundation/NSUserDefaults.h"
#include "SVProgressHUD/SVProgressHUD.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIKeyboard.h"
#include "UIKit/UINavigationController.h"
#include "common/alerts/SAAlertView.h"
#include "common/hud/STProgressHUD.h"
#include "shell/SABaseViewController.h"
#include "support/KeyWindowTest.h"
#include "support/Pixels.h"
#include "support/RunLoopTest.h"
#include "support/TestSupport.h"

namespace AlarmRecorderTest {

// A press held for `seconds` from the recording's start: whether the recording is kept, and the count at its end.
struct PressCase {
    const char* name;
    NSTimeInterval seconds;
    bool kept;
    int32_t second;
};

class RecorderTest : public NimbravaTest::KeyWindowTest<NimbravaTest::RunLoopTest> {
protected:
    RecorderTest() { delegateWindow = true; }

    static std::string localized(const std::string& key) { return NSLocalizedString(key, ""); }

    // What an ADTS AAC file holds, read from its frame headers.
    struct AdtsFile {
        bool valid = false;
        int sampleRate = 0;
        int channels = 0;
        size_t frames = 0;
        double seconds() const { return sampleRate ? double(frames) * 1024 / sampleRate : 0; }
    };

    static AdtsFile readAdts(const std::string& path) {
        static const int rates[] = {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000, 7350};
        AdtsFile file;
        auto data = NSFileManager::defaultManager()->contentsAtPath(path);
        if (!data) return file;
        const auto* bytes = reinterpret_cast<const uint8_t*>(data->bytes());
        const size_t size = data->length();
        size_t at = 0;
        while (at + 7 <= size) {
            const uint8_t* h = bytes + at;
            if (h[0] != 0xFF || (h[1] & 0xF6) != 0xF0) return AdtsFile{};
            const int rateIndex = (h[2] >> 2) & 0x0F;
            const int channels = ((h[2] & 0x01) << 2) | (h[3] >> 6);
            const size_t length = (size_t(h[3] & 0x03) << 11) | (size_t(h[4]) << 3) | (h[5] >> 5);
            if (rateIndex > 12 || length < 7 || at + length > size) return AdtsFile{};
            if (file.frames == 0) {
                file.sampleRate = rates[rateIndex];
                file.channels = channels;
            } else if (file.sampleRate != rates[rateIndex] || file.channels != channels) {
                return AdtsFile{};
            }
            ++file.frames;
            at += length;
        }
        file.valid = at == size && file.frames > 0;
        return file;
    }

    // The permission bits of a file or folder; -1 when missing.
    static int modeOf(const std::string& path) {
        struct stat info {};
        return ::lstat(path.c_str(), &info) == 0 ? int(info.st_mode & 0777) : -1;
    }

    static std::vector<std::string> entries(const std::string& folder) {
        auto names = NSFileManager::defaultManager()->contentsOfDirectoryAtPath(folder);
        std::sort(names.begin(), names.end());
        return names;
    }

    // A 440 Hz tone at the amplitude, one second at the microphone's rate.
    static std::vector<int16_t> tone(double amplitude) {
        std::vector<int16_t> samples(8000);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = int16_t(std::lround(amplitude * 32767 * std::sin(2 * M_PI * 440 * double(i) / 8000)));
        return samples;
    }

    void SetUp() override {
        KeyWindowTest::SetUp();
        AVCaptureDevice::resetAuthorizationForTesting();
        AVCaptureDevice::setAuthorizationStatusForTesting(AVMediaTypeAudio, AVAuthorizationStatusAuthorized);
        AVMicrophone::setSamplesForTesting(tone(0.5));
        AVAudioSession::sharedInstance()->resetToDefaults();
        AVAudioPlayer::clearPlaybackRecord();
        navigation = NSAlloc<UINavigationController>();
        navigation->initWithRootViewController(NSNew<SABaseViewController>());
        navigation->navigationBar()->setTranslucent(false);
        window->setRootViewController(navigation);
        window->layoutIfNeeded();
        loop->runUntilIdle();
    }
    void TearDown() override {
        if (auto alert = shownAlert()) alert->removeFromSuperview();
        navigation->setViewControllers({}, false);
        window->setRootViewController(nullptr);
        navigation.reset();
        STProgressHUD::dismiss();
        SVProgressHUD::dismiss();
        UIEventInjector::advance(5);
        NimbravaTest::eventually(*loop, [] { return true; });
        AVMicrophone::setSamplesForTesting({});
        AVCaptureDevice::resetAuthorizationForTesting();
        KeyWindowTest::TearDown();
    }

    // The page pushed over the root and laid out.
    template <class Page> std::shared_ptr<Page> push(std::shared_ptr<Page> page) {
        navigation->pushViewController(page, false);
        window->layoutIfNeeded();
        loop->runUntilIdle();
        return page;
    }
    // A finger on the view, held: the long press begins after its half second, then the recording runs for
    // `seconds` before the finger is lifted (a negative time: the finger stays down).
    void holdDown(const UIView::Ptr& view) {
        window->layoutIfNeeded();
        const CGRect frame = view->convertRectToView(view->bounds(), window);
        input->touchDown(CGPointMake(CGRectGetMidX(frame), CGRectGetMidY(frame)));
        loop->advance(0.5);
        // What the press's start set going at once has run.
        loop->runUntilIdle();
    }
    void lift() {
        input->touchUp();
        loop->runUntilIdle();
    }
    void hold(const UIView::Ptr& view, NSTimeInterval seconds) {
        holdDown(view);
        loop->advance(seconds);
        lift();
    }
    // The recorder's end, sent from its own thread, handled on the main queue.
    template <class Page> bool finished(const std::shared_ptr<Page>& page) {
        return NimbravaTest::eventually(*loop, [&] { return page->audioRecorder() == nullptr; });
    }

    SAAlertView::Ptr shownAlert() const {
        return std::dynamic_pointer_cast<SAAlertView>(window->viewWithTag(SAAlertView::alertTag));
    }
    // The alert's button at the index pressed.
    void press(NSInteger index) {
        auto alert = shownAlert();
        ASSERT_TRUE(alert);
        auto button = std::dynamic_pointer_cast<UIButton>(alert->viewWithTag(SAAlertView::firstButtonTag + index));
        ASSERT_TRUE(button);
        alert->buttonClicked(button);
        loop->runUntilIdle();
    }
    // The naming field's text replaced, as the alert hands an edit on (the field's own key filter, which
    // refuses blanks and some marks as they are typed, is the alert's and not the page's).
    void typeName(const std::string& name) {
        auto alert = shownAlert();
        ASSERT_TRUE(alert);
        auto field = alert->inputTextField();
        ASSERT_TRUE(field);
        field->setText(name);
        alert->changedTextField(*field);
        loop->runUntilIdle();
    }
    std::string fieldText() const {
        auto alert = shownAlert();
        auto field = alert ? alert->inputTextField() : nullptr;
        return field ? field->text() : "(no field)";
    }
    // The text a name rule's HUD shows for its key ("" none); the character-set refusal names the limit 10.
    static std::string ruleText(const std::string& key) {
        if (key.empty()) return "";
        if (key == "device_inputlimits") return NSString::stringWithFormat(localized(key), "10");
        return localized(key);
    }
    static std::string hudText() {
        return SVProgressHUD::isVisible() ? SVProgressHUD::sharedView()->statusLabel()->text() : std::string();
    }
    void clearHud() {
        STProgressHUD::dismiss();
        loop->advance(5);
    }
    void snapshot(const std::string& name) {
        window->layoutIfNeeded();
        NimbravaTest::savePNG(window->snapshotBitmap().get(), "alarm-recorder-" + name + ".png");
    }
    static std::string documents() { return NSHomeDirectory() + "/Documents"; }
    static std::string scratchFolder() { return NSHomeDirectory() + "/Library/Caches/AlarmRecordings"; }

    NimbravaTest::ScopedTemporaryHome home;
    UINavigationController::Ptr navigation;
};

}  // namespace AlarmRecorderTest
