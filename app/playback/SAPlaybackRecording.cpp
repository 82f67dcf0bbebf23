#include "playback/SAPlaybackRecording.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSString.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "common/hud/SAToastHud.h"
#include "common/tools/SARecordingFileTools.h"
#include "common/tools/SAVideoTool.h"

namespace {

void recordingToast(const char* key) { SAToastHud::shareInstance()->showMessageWithHud(NSLocalizedString(key, "")); }

}  // namespace

void SAPlaybackRecording::open(bool open) const {
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    if (!open) {
        stopType = 2;
        sdk->playRecordChannel(channel, "", "", false);
        return;
    }
    const NSArray place = SAVideoTool::getSaveRecordPath();
    // A refused user id gives no folder: no recording rather than one somewhere else.
    if (place.size() < 2) return;
    const std::string folder = place[0].stringValue(), name = place[1].stringValue();
    path = folder + name;
    startPath = path;
    stopType = 1;
    sdk->playRecordChannel(channel, folder, name, true);
}

void SAPlaybackRecording::release() const {
    if (!video->isRecordingVideo()) return;
    for (const auto& button : recordButtons)
        if (button) button->setSelected(false);
    video->setIsRecordingVideo(false);
    counter->takeOffView(true);
    stopType = 2;
    QZSPlayerSDK::shareInstanceSDK()->playRecordChannel(channel, "", "", false);
}

void SAPlaybackRecording::event(int state, const NSDictionary& recordInfo, FinishesAfter finishesAfter) const {
    switch (state) {
    case 1:
        video->setIsRecordingVideo(true);
        counter->startOnView(video, 30);
        break;
    case 3: video->setIsRecordingVideo(false); break;
    case 4: {
        // The SDK closed the file without the page asking: the count starts again.
        if (stopType == 1) {
            counter->setTimeInterval(0);
            break;
        }
        if (!finishesAfter(stopType)) break;
        const auto found = recordInfo.find("result");
        const PlistValue result = found == recordInfo.end() ? PlistValue() : found->second;
        path = result.isDictionary() ? result["file_name"].stringValue() : std::string();
        finish();
        break;
    }
    case 5: case 6: case 7:
        video->setIsRecordingVideo(false);
        counter->takeOffView(false);
        break;
    case 8:
        // A stop that wrote no file: the SDK tells no other event of it, so nothing records any more.
        video->setIsRecordingVideo(false);
        for (const auto& button : recordButtons)
            if (button) button->setSelected(false);
        if (!counter->judgeBeforeTime() && counter->timeInterval() != 0) recordingToast("tvm_record_small_fail");
        counter->takeOffView(false);
        break;
    default: break;
    }
}

void SAPlaybackRecording::finish() const {
    path = SAVideoTool::getChangedRecordPath(path);
    const bool longEnough = counter->judgeBeforeTime();
    if (longEnough && video->isRecordingVideo()) {
        video->setIsRecordingVideo(false);
        counter->takeOffView(false);
        showRecordView();
        return deselect();
    }
    if (!longEnough && !path.empty()) {
        // Only the page's own recording: the event's name could point anywhere.
        if (SARecordingFileTools::isOwnRecording(path, startPath))
            NSFileManager::defaultManager()->removeItemAtPath(path);
        else
            NSLogMessage(std::string(pageName) + ": a too short recording outside the page's folder is left alone");
    }
    if (longEnough) {
        if (isVisiblePage()) showRecordView();
        else recordingToast("tvm_record_save_success");
    } else {
        recordingToast("tvm_record_small_fail");
    }
    counter->takeOffView(false);
    deselect();
}

// The SDK ends a recording with one event: nothing records any more, whichever way it ended.
void SAPlaybackRecording::deselect() const {
    video->setIsRecordingVideo(false);
    for (const auto& button : recordButtons)
        if (button) button->setSelected(false);
}
