#pragma once
// What the tests of the second-generation alarm sound list share: the page pushed for the camera's channel with an
// ability record, recordings written into the folder of a rate (ADTS AAC frames of a built-in prompt, repeated to
// the length asked), rows tapped and swiped as a person does, and what the camera received and keeps.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AVFoundation/AVAudioPlayer.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSFileManager.h"
#include "UIKit/UISwipeActionPullView.h"
#include "UIKit/UIViewFinder.h"
#include "alarm/sounds/QZCSecondAlarmRecordListVController.h"
#include "alarm/sounds/SAAlarmSoundFiles.h"
#include "app/settings/SecondSettingsTestSupport.h"
#include "common/alerts/SAAlertView.h"
#include "support/TestSupport.h"

namespace SecondSoundTest {

using namespace SecondTest;

inline std::string secondPromptPath(const std::string& stem) { return NSBundle::mainBundle()->pathForResource(stem, "aac"); }

// The ADTS frames of bytes, each whole; empty when they are not ADTS frames end to end.
inline std::vector<std::string> adtsFrames(const std::string& bytes) {
    std::vector<std::string> frames;
    size_t at = 0;
    while (at + 7 <= bytes.size()) {
        const auto* h = reinterpret_cast<const unsigned char*>(bytes.data() + at);
        if (h[0] != 0xFF || (h[1] & 0xF0) != 0xF0) return {};
        const size_t length = (size_t(h[3] & 3) << 11) | (size_t(h[4]) << 3) | (h[5] >> 5);
        if (length < 7 || at + length > bytes.size()) return {};
        frames.push_back(bytes.substr(at, length));
        at += length;
    }
    return at == bytes.size() ? frames : std::vector<std::string>{};
}

// The rate of an ADTS frame's header.
inline int adtsRate(const std::string& frame) {
    static const int rates[] = {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000, 7350};
    const int index = (static_cast<unsigned char>(frame[2]) >> 2) & 15;
    return index < 13 ? rates[index] : 0;
}

// A recording of about `seconds` at the prompt's rate: its frames (1024 samples each) over and over.
inline std::string recordingBytes(double seconds, const std::string& prompt = "警戒音-1-16K") {
    const auto frames = adtsFrames(NimbravaTest::readFile(secondPromptPath(prompt)));
    if (frames.empty()) return {};
    const size_t wanted = size_t(seconds * adtsRate(frames[0]) / 1024.0 + 0.999);
    std::string bytes;
    for (size_t i = 0; i < wanted; ++i) bytes += frames[i % frames.size()];
    return bytes;
}

class SecondSoundListTest : public SecondSettingsTest {
protected:
    SecondSoundListTest() { delegateWindow = true; }
    void SetUp() override {
        SecondSettingsTest::SetUp();
        AVAudioPlayer::clearPlaybackRecord();
    }
    void TearDown() override {
        if (auto alert = shownAlert()) alert->removeFromSuperview();
        if (navigation) navigation->popToRootViewControllerAnimated(false);
        settle();
        page.reset();
        SecondSettingsTest::TearDown();
    }

    static NSDictionary rateInfo(long rate) { return {{"AlarmSoundSampleRate", PlistValue(rate)}}; }
    static std::string folder(int mark) { return SAAlarmSoundFiles::secondGenerationFolder(mark); }
    // A recording in the folder of the mark. Files made within one tick of the file system's clock share a creation
    // date and list by name: tests name theirs in the order they make them.
    static void addRecording(const std::string& name, int mark = 16, double seconds = 3) {
        auto files = NSFileManager::defaultManager();
        files->createDirectoryAtPath(folder(mark), true);
        const std::string bytes = recordingBytes(seconds, mark == 8 ? "警戒音-1-8K" : "警戒音-1-16K");
        ASSERT_FALSE(bytes.empty());
        ASSERT_TRUE(files->createFileAtPath(folder(mark) + "/" + name + ".aac", NSData::dataWithString(bytes)));
    }
    QZCSecondAlarmRecordListVController::Ptr open(NSDictionary info = rateInfo(16000)) {
        auto built = NSNew<QZCSecondAlarmRecordListVController>();
        built->setDeviceModel(channel);
        built->setDeviceInfoDic(std::move(info));
        page = SecondSettingsTest::open(built);
        window->layoutIfNeeded();
        return page;
    }
    // Every answer on the way handled: an upload is read and encoded on another thread before it goes.
    void uploaded() {
        for (int round = 0; round < 2; ++round) answered();
        window->layoutIfNeeded();
    }
    UITableViewCell::Ptr cell(size_t row) {
        page->tableView()->scrollToRowAtIndexPath(NSIndexPath::indexPathForRow(NSInteger(row), 0), UITableViewScrollPositionNone,
                                                  false);
        window->layoutIfNeeded();
        return page->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(NSInteger(row), 0));
    }
    // A text HUD takes the screen's touches until it hides by itself.
    void textGone() {
        for (int i = 0; i < 20 && SVProgressHUD::isVisible() && !hudText().empty(); ++i) settle();
    }
    void tapRow(size_t row, bool wait = true) {
        textGone();
        auto shown = cell(row);
        ASSERT_TRUE(shown) << row;
        input->tap(shown);
        if (wait) uploaded();
    }
    // The row tapped while the relay holds its requests: true once the upload has reached the relay.
    bool tapHeld(size_t row) {
        cloud().hold("/relay");
        tapRow(row, false);
        return waitFor([&] {
            loop->runUntilIdle();
            return sets().size() == 1;
        }, 20);
    }
    // The rows that show the tick.
    std::vector<size_t> ticked() {
        std::vector<size_t> rows;
        for (size_t row = 0; row < page->recordListArray().size(); ++row) {
            auto shown = cell(row);
            if (shown && shown->accessoryView() && shown->accessoryView()->accessibilityIdentifier() == "alarmSoundTick")
                rows.push_back(row);
        }
        page->tableView()->setContentOffset(CGPointZero);
        window->layoutIfNeeded();
        return rows;
    }
    std::vector<std::string> titles() {
        std::vector<std::string> found;
        for (size_t row = 0; row < page->recordListArray().size(); ++row) {
            auto shown = cell(row);
            found.push_back(shown ? shown->textLabel()->text() : "?");
        }
        page->tableView()->setContentOffset(CGPointZero);
        window->layoutIfNeeded();
        return found;
    }
    // With a name, the picture of the row's actions shown.
    void swipeDelete(size_t row, const std::string& pictureName = {}) {
        const NSIndexPath path = NSIndexPath::indexPathForRow(NSInteger(row), 0);
        textGone();
        cell(row);
        ASSERT_TRUE(page->tableView()->showSwipeActionsForRow(path)) << row;
        window->layoutIfNeeded();
        settle();
        if (!pictureName.empty()) picture(pictureName);
        for (const auto& button : UIViewFinder::viewsOfClass<UISwipeActionStandardButton>(page->tableView()))
            if (button->titleForState(UIControlStateNormal) == NSLocalizedString("delete", "")) {
                input->tap(button);
                settle();
                return;
            }
        FAIL() << "no delete button";
    }
    SAAlertView::Ptr shownAlert() const {
        return window ? std::dynamic_pointer_cast<SAAlertView>(window->viewWithTag(SAAlertView::alertTag)) : nullptr;
    }
    void tapAlertButton(NSInteger index) {
        auto alert = shownAlert();
        ASSERT_TRUE(alert);
        auto button = alert->viewWithTag(SAAlertView::firstButtonTag + index);
        ASSERT_TRUE(button);
        input->tap(button);
        settle();
        uploaded();
    }
    static std::string hudText() {
        return SVProgressHUD::isVisible() ? SVProgressHUD::sharedView()->statusLabel()->text() : std::string();
    }
    static bool spinnerShows() { return SVProgressHUD::isVisible() && hudText().empty(); }
    static std::vector<PlistValue> sets() { return commands("alarm_sound_set"); }
    // What the camera keeps of its sound ({"file_name", "file_bytes", "file_sha256"}), and what it reports.
    PlistValue kept() { return cloud().deviceSetting(camera, 0, "cmd:alarm_sound"); }
    std::string deviceSound() {
        const PlistValue answer = askMethod("alarm_sound_get", {{"channelid", PlistValue(0)}, {"bGetData", PlistValue(false)}});
        return answer["result"]["file_name"].stringValue();
    }
    void script(const std::string& method, const PlistValue& how) {
        cloud().setDeviceSetting(camera, -1, "script:" + method, how);
    }
    void picture(const std::string& name) {
        window->layoutIfNeeded();
        NimbravaTest::savePNG(window->snapshotBitmap().get(), "alarm-sound-second-" + name + ".png");
    }

    QZCSecondAlarmRecordListVController::Ptr page;
};

}  // namespace SecondSoundTest
