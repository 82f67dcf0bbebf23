#pragma once
// What the tests of the cloud camera's alarm sound list share: the page pushed with a row of the camera's facts
// as the settings page builds its rows, recordings put into the account's folder, rows tapped and swiped as a
// person does, and what the service was sent and the camera keeps, read through the application's own request.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "AVFoundation/AVAudioPlayer.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSJSONSerialization.h"
#include "Foundation/NSURL.h"
#include "Foundation/NSUserDefaults.h"
#include "UIKit/UIKeyboard.h"
#include "UIKit/UISwipeActionPullView.h"
#include "UIKit/UIViewFinder.h"
#include "account/SAUserInfoModel.h"
#include "alarm/settings/SADeviceAlarmOutputSetVC.h"
#include "alarm/sounds/SAAddSoundCell.h"
#include "alarm/sounds/SAAlarmSoundFiles.h"
#include "alarm/sounds/SARecordListViewController.h"
#include "app/settings/SettingsPagesTestSupport.h"
#include "common/alerts/SAAlertView.h"
#include "home/scene/SASceneReply.h"
#include "network/SAUserInfo.h"
#include "network/devicelink/SADeviceSendCmdRequest.h"

namespace CloudSoundTest {

using namespace SettingsTest;
using NimbravaTest::serviceClientsIdle;

inline const char* const kTransCmd = "/v1/udms/trans_cmd";

inline std::string bundleSound(const std::string& stem) { return NSBundle::mainBundle()->pathForResource(stem, "aac"); }

inline std::string fileText(const std::string& path) {
    auto data = NSFileManager::defaultManager()->contentsAtPath(path);
    return data ? std::string(reinterpret_cast<const char*>(data->bytes()), data->length()) : std::string();
}

class CloudSoundListTest : public SettingsPageTest {
protected:
    CloudSoundListTest() { delegateWindow = true; }
    void SetUp() override {
        SettingsPageTest::SetUp();
        useAccount("acct-one");
        AVAudioPlayer::clearPlaybackRecord();
    }
    void TearDown() override {
        NSUserDefaults::standardUserDefaults()->removeObjectForKey(SADeviceAlarmOutputSetVC::cacheKey(cloudCamera, "0"));
        if (auto alert = shownAlert()) alert->removeFromSuperview();
        page.reset();
        SAUserInfo::userInfo()->setUserInfoModel(nullptr);
        SettingsPageTest::TearDown();
    }
    // The signed-in account's id, which names its folders.
    static void useAccount(const std::string& userId) {
        auto profile = NSNew<SAUserInfoModel>();
        profile->userId = userId;
        SAUserInfo::userInfo()->setUserInfoModel(profile);
    }
    // The audio-out record the alarm output page keeps for the channel.
    void storeRate(long rate) {
        NSUserDefaults::standardUserDefaults()->setObject(
            PlistValue(NSDictionary{{"sampleRate", PlistValue(static_cast<long long>(rate))}}),
            SADeviceAlarmOutputSetVC::cacheKey(cloudCamera, "0"));
    }
    std::string folder(bool is8k = false) const { return SAAlarmSoundFiles::cloudFolder(is8k); }
    // A recording of the name in the account's folder: a copy of a built-in tone, so it plays. Files made
    // within one tick of the file system's clock share a creation date and list by name: tests name theirs
    // in the order they make them.
    void addRecording(const std::string& name, bool is8k = false, const std::string& from = "Chime") {
        auto files = NSFileManager::defaultManager();
        files->createDirectoryAtPath(folder(is8k), true);
        ASSERT_TRUE(files->copyItemAtPath(bundleSound(from), folder(is8k) + "/" + name + ".aac")) << name;
    }
    // The page pushed over a root with the camera's row, its read answered.
    SARecordListViewController::Ptr open(bool waitForRead = true) {
        auto built = NSNew<SARecordListViewController>();
        built->setSetModel(cameraRow());
        page = push(built);
        if (waitForRead) answered();
        return page;
    }
    // Every request on the way has its answer shown: a sound is read and encoded on another thread before its
    // set goes, so that work is waited for first, and once more for what its answer starts.
    void answered() {
        for (int round = 0; round < 2; ++round) {
            NSDispatchWaitForBackgroundWork();
            loop->runUntilIdle();
            ASSERT_TRUE(waitFor([&] { return serviceClientsIdle(); }, 20));
            loop->runUntilIdle();
        }
        window->layoutIfNeeded();
    }
    // The device commands the service was sent, as {"method", "param"}.
    static std::vector<PlistValue> commands(const std::string& method) {
        std::vector<PlistValue> found;
        for (const auto& body : sent(kTransCmd)) {
            const PlistValue command = NSJSONSerialization::JSONObjectWithData(std::string_view(body["data"].stringValue()));
            if (command["method"].stringValue() == method) found.push_back(command);
        }
        return found;
    }
    static std::vector<PlistValue> sets() { return commands("alarm_sound_set"); }
    // The camera's sound record, asked through the application's request; null when the read fails.
    PlistValue deviceRecord() {
        PlistValue reply;
        bool done = false;
        SADeviceSendCmdRequest::deviceGetAlarmSoundWithParame(
            {{"deviceSn", PlistValue(cloudCamera)},
             {"channelId", "0"},
             {"param", NSDictionary{{"channelid", PlistValue(0LL)}, {"bGetData", PlistValue(false)}}}},
            [&](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& answer) { reply = answer, done = true; },
            [&](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) { done = true; });
        EXPECT_TRUE(waitFor([&] { return done; }, 20));
        auto model = SASceneReply::envelope(reply);
        model = model ? SADeviceSendCmdRequest::changeBaseModel(model) : model;
        return model && model->code() == 1000 ? model->data() : PlistValue();
    }
    // What the camera reports as its sound.
    std::string deviceSound() {
        const PlistValue record = deviceRecord();
        return record.isDictionary() ? record["file_name"].stringValue() : "?";
    }
    // The camera's sound set to the stem directly, as another phone would.
    void deviceHas(const std::string& stem, const std::string& file) {
        bool done = false;
        SADeviceSendCmdRequest::deviceSetAlarmSoundWithParame(
            {{"deviceSn", PlistValue(cloudCamera)},
             {"channelId", "0"},
             {"param", NSDictionary{{"channelid", PlistValue(0LL)},
                                    {"file_name", PlistValue(stem)},
                                    {"file_type", "aac"},
                                    {"file_data", PlistValue(*SAAlarmSoundFiles::base64ForUpload(file))}}}},
            [&](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue&) { done = true; },
            [&](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) { done = true; });
        ASSERT_TRUE(waitFor([&] { return done; }, 20));
        ASSERT_EQ(deviceSound(), stem);
        cloud().reset();
    }
    // The scripted answer of one command (an errorcode, "silent", "unreadable" ...); null clears it.
    void script(const std::string& method, const PlistValue& how) {
        cloud().setDeviceSetting(cloudCamera, -1, "script:" + method, how);
    }

    SAAddSoundCell::Ptr cell(NSInteger section, NSInteger row) {
        window->layoutIfNeeded();
        return std::dynamic_pointer_cast<SAAddSoundCell>(
            page->myTableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(row, section)));
    }
    // The names shown, section by section.
    std::vector<std::vector<std::string>> shownNames() {
        std::vector<std::vector<std::string>> names(2);
        for (NSInteger section = 0; section < 2; ++section)
            for (NSInteger row = 0; row < page->myTableView()->numberOfRowsInSection(section); ++row) {
                page->myTableView()->scrollToRowAtIndexPath(NSIndexPath::indexPathForRow(row, section),
                                                            UITableViewScrollPositionNone, false);
                auto shown = cell(section, row);
                names[size_t(section)].push_back(shown ? shown->nameLabel()->text() : "?");
            }
        page->myTableView()->setContentOffset(CGPointZero);
        return names;
    }
    // The ticked row as "section/row", "" when none; "many" when more than one.
    std::string tick() {
        std::string found;
        for (NSInteger section = 0; section < 2; ++section)
            for (NSInteger row = 0; row < page->myTableView()->numberOfRowsInSection(section); ++row) {
                page->myTableView()->scrollToRowAtIndexPath(NSIndexPath::indexPathForRow(row, section),
                                                            UITableViewScrollPositionNone, false);
                auto shown = cell(section, row);
                if (shown && shown->isSelect() && !shown->selectButton()->isHidden())
                    found = found.empty() ? std::to_string(section) + "/" + std::to_string(row) : "many";
            }
        page->myTableView()->setContentOffset(CGPointZero);
        window->layoutIfNeeded();
        return found;
    }
    void tapRow(NSInteger section, NSInteger row) {
        page->myTableView()->scrollToRowAtIndexPath(NSIndexPath::indexPathForRow(row, section), UITableViewScrollPositionNone, false);
        auto shown = cell(section, row);
        ASSERT_TRUE(shown) << section << "/" << row;
        input->tap(shown);
        answered();
    }
    // A recordings row swiped open and one of its buttons tapped.
    void swipeAction(NSInteger row, const std::string& titleKey) {
        const NSIndexPath path = NSIndexPath::indexPathForRow(row, 1);
        page->myTableView()->scrollToRowAtIndexPath(path, UITableViewScrollPositionNone, false);
        window->layoutIfNeeded();
        ASSERT_TRUE(page->myTableView()->showSwipeActionsForRow(path));
        window->layoutIfNeeded();
        settle();
        for (const auto& button : UIViewFinder::viewsOfClass<UISwipeActionStandardButton>(page->myTableView()))
            if (button->titleForState(UIControlStateNormal) == localized(titleKey)) {
                input->tap(button);
                settle();
                return;
            }
        FAIL() << "no button " << titleKey;
    }
    // A toast takes the touches while it shows.
    void toastGone() {
        for (int i = 0; i < 20 && !hudText().empty(); ++i) settle();
        settle();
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
        answered();
    }
    void deleteRow(NSInteger row) {
        swipeAction(row, "delete");
        tapAlertButton(1);
    }
    void renameRow(NSInteger row, const std::string& name) {
        swipeAction(row, "device_set_reName");
        auto alert = shownAlert();
        ASSERT_TRUE(alert && alert->inputTextField());
        input->tap(alert->inputTextField());
        ASSERT_TRUE(UIKeyboard::typeText(name));
        tapAlertButton(1);
    }
    std::vector<std::string> played() const {
        std::vector<std::string> paths;
        for (const auto& playback : AVAudioPlayer::playbackRecord()) paths.push_back(playback.path);
        return paths;
    }

    SARecordListViewController::Ptr page;
};

}  // namespace CloudSoundTest
