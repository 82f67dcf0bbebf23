// The alarm video page's snapshots and recordings of the playing clip, and their result pop-ups.
#include "messages/video/SAMessageVideoViewController.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSThread.h"
#include "Foundation/NSUserDefaults.h"
#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIImage.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIWindow.h"
#include "common/hud/SAToastHud.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SARecordingFileTools.h"
#include "common/tools/SAVideoTool.h"
#include "common/tools/ToolBox.h"

namespace {

std::string captureText(const char* key) { return NSLocalizedString(key, ""); }

// The orientation comes from a stored flag, not from the size of the view, and it decides which of
// the two pop-ups is used.
bool captureLandscape() { return NSUserDefaults::standardUserDefaults()->boolForKey("GYLand"); }

// Offset of the preview from the top of the window, used to place the portrait pop-up: 88 when
// there is a bottom safe area, otherwise 64.
CGFloat top() { return lvTabbarSafeBottomMargin() > 0 ? 88 : 64; }

}  // namespace

// Creates the timer view on first use. The finishing and removing steps read _recordTimerView
// directly, so that they do not create one just to find that nothing was counted.
const SARTRecordVideoTimerView::Ptr& SAMessageVideoViewController::recordTimerView() {
    if (!_recordTimerView) {
        _recordTimerView = NSAlloc<SARTRecordVideoTimerView>();
        _recordTimerView->initWithFrame(CGRectZero);
    }
    return _recordTimerView;
}

// Asks the player to write a snapshot to a new path and shows it in the pop-up half a second
// later. The call takes no completion handler here, so the delay is the time given to the file
// before it is read. An empty path ends the method with nothing shown.
void SAMessageVideoViewController::captureVideoView() {
    const std::string path = SAVideoTool::getCapturePath();
    if (path.empty()) return;
    QZSPlayerSDK::shareInstanceSDK()->playSnapshotChannel(nlocalChannel, path, 0);
    std::weak_ptr<SAMessageVideoViewController> weak = weakAs<SAMessageVideoViewController>();
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, int64_t(0.5 * NSEC_PER_SEC)), dispatch_get_main_queue(), [weak, path] {
        auto page = weak.lock();
        if (!page) return;
        page->restartCaptureHide();
        // The pop-up goes on the key window and would cover whatever page is in front by now, so
        // it is shown only while a page of this class is the current one.
        if (!std::dynamic_pointer_cast<SAMessageVideoViewController>(ToolBox::instance()->findCurrentViewController())) return;
        const auto& popup = page->placeCapturePopup(84);
        popup->setCoverImage(UIImage::imageWithContentsOfFile(path));
        popup->setLocalPath(path);
        popup->setIsVideo(false);
        if (auto window = UIApplication::sharedApplication()->keyWindow()) window->addSubview(popup);
    });
}

// Starts or stops a recording. Stopping only sends the request; the timer, the file and the pop-up
// are dealt with when the player's events reach handleRecordEvent. Starting shows the progress
// HUD, which the next event takes down.
void SAMessageVideoViewController::recordVideoMethodOpen(bool open) {
    auto player = QZSPlayerSDK::shareInstanceSDK();
    if (!open) {
        _centerView->isRecording = false;
        player->playRecordChannel(nlocalChannel, "", "", false);
        return;
    }
    _centerView->isRecording = true;
    STProgressHUD::show();
    const NSArray parts = SAVideoTool::getSaveRecordPath();
    // Exactly a folder and a name are needed. Without them the start is undone, and isRecording is
    // cleared before setCurrentState because that call copies it to the record button.
    if (parts.size() != 2) {
        STProgressHUD::dismiss();
        _centerView->isRecording = false;
        _centerView->setCurrentState(2);
        return;
    }
    const std::string folder = parts[0].stringValue(), name = parts[1].stringValue();
    // The two parts are joined as they stand, so the folder has to bring its own trailing
    // separator.
    recordVideoPath = folder + name;
    // Keeps the path as it was requested. recordVideoPath is rewritten later, while this copy
    // stays as the reference for the ownership checks.
    _recordStartPath = recordVideoPath;
    player->playRecordChannel(nlocalChannel, folder, name, true);
}

// Drops events of other channels and moves the rest to the main queue, as the handler changes
// views. The info is put into a PlistValue because the reference may not outlive this call.
void SAMessageVideoViewController::RecordVideoEventCallBackChannel(int channel, int withEventState, const NSDictionary& withInfo) {
    if (channel != nlocalChannel) return;
    std::weak_ptr<SAMessageVideoViewController> weak = weakAs<SAMessageVideoViewController>();
    dispatch_async(dispatch_get_main_queue(), [weak, withEventState, info = PlistValue(withInfo)] {
        if (auto page = weak.lock()) page->handleRecordEvent(withEventState, info);
    });
}

void SAMessageVideoViewController::handleRecordEvent(int state, const PlistValue& info) {
    STProgressHUD::dismiss();
    switch (state) {
    case 1: {
        _videoView->setIsRecordingVideo(true);
        recordTimerView()->startOnView(_videoView, 30);
        return;
    }
    // Clears the recording mark but leaves the timer view alone, so its count is still there for
    // recordVideoFinish when state 4 follows.
    case 3: _videoView->setIsRecordingVideo(false); return;
    case 4: {
        // Only the file of the recording this page started: another path deletes and shares nothing.
        const std::string file = info["result"]["file_name"].stringValue();
        if (!SARecordingFileTools::isOwnRecording(file, _recordStartPath)) return removeTimeView();
        recordVideoPath = file;
        return recordVideoFinish();
    }
    case 5: case 6: case 7:
        _videoView->setIsRecordingVideo(false);
        return removeTimeView();
    case 8: {
        // The count is read before removeTimeView stops the timer. A count of 0, which also stands
        // for no timer view, shows no message; any other count up to and including kMinimumLength
        // shows the too-short one.
        const double seconds = _recordTimerView ? _recordTimerView->timeInterval() : 0;
        if (seconds <= SARTRecordVideoTimerView::kMinimumLength && seconds != 0)
            STProgressHUD::saas_otherShowErrorWithStatus(captureText("tvm_record_small_fail"));
        return removeTimeView();
    }
    default: return;
    }
}

// Ends a recording in one of three ways: long enough and still marked as recording, it shows the
// pop-up; long enough but no longer marked, it shows the pop-up or a toast; too short, it shows a
// toast and deletes the file. A missing timer view counts as too short.
void SAMessageVideoViewController::recordVideoFinish() {
    recordVideoPath = SAVideoTool::getChangedRecordPath(recordVideoPath);
    // Judged before any branch calls removeTimeView, which stops the timer this depends on.
    const bool longEnough = _recordTimerView && _recordTimerView->judgeBeforeTime();
    if (longEnough && _videoView->isRecordingVideo()) {
        _videoView->setIsRecordingVideo(false);
        removeTimeView();
        showRecordView();
        return;
    }
    if (longEnough) {
        // The pop-up belongs over this page only, so if another controller is in front a toast
        // reports the saved file.
        if (SAVideoTool::getCurrentViewController().get() == this) showRecordView();
        else SAToastHud::shareInstance()->showMessageWithHud(captureText("tvm_record_save_success"));
    } else {
        SAToastHud::shareInstance()->showMessageWithHud(captureText("tvm_record_small_fail"));
        // The path was rewritten at the top of this method, so its ownership is checked again
        // before the file is removed.
        if (!recordVideoPath.empty() && SARecordingFileTools::isOwnRecording(recordVideoPath, _recordStartPath))
            NSFileManager::defaultManager()->removeItemAtPath(recordVideoPath, nullptr);
    }
    removeTimeView();
}

void SAMessageVideoViewController::showRecordView() {
    restartCaptureHide();
    const auto& popup = placeCapturePopup(85);
    popup->setCoverImage(SAVideoTool::getRecordVideoThumImagePath(recordVideoPath));
    popup->setIsVideo(true);
    popup->setLocalPath(recordVideoPath);
    if (auto window = UIApplication::sharedApplication()->keyWindow()) window->addSubview(popup);
}

// Snapshots and recordings share one timer, and the old one is cancelled first. If a pop-up
// appears at 0 s and another at 2 s, the second stays until 5 s; without the cancelling, the first
// timer would hide it at 3 s.
void SAMessageVideoViewController::restartCaptureHide() {
    if (_captureHideTimer) _captureHideTimer->invalidate();
    std::weak_ptr<SAMessageVideoViewController> weak = weakAs<SAMessageVideoViewController>();
    _captureHideTimer = NSTimer::scheduledTimerWithTimeInterval(3, false, [weak](NSTimer&) {
        if (auto page = weak.lock()) page->hideCaptureViewMethod();
    });
}

// Returns the pop-up for the present orientation, creating it on first use and setting its frame
// on each call. There is one per orientation, shared by snapshots and recordings, so the caller
// has to set the cover, path and kind each time and add it to the window.
const SACaptureResultView::Ptr& SAMessageVideoViewController::placeCapturePopup(CGFloat portraitHeight) {
    const bool land = captureLandscape();
    auto& popup = land ? _landScreenCaptureView : _screenCaptureView;
    if (!popup) {
        popup = land ? SACaptureResultView::Ptr(NSAlloc<SARTLandScreenCaptureView>())
                     : SACaptureResultView::Ptr(NSAlloc<SARTScreenCaptureView>());
        popup->initWithFrame(CGRectZero);
        std::weak_ptr<SAMessageVideoViewController> weak = weakAs<SAMessageVideoViewController>();
        // Capturing land by value is right here, because each pop-up is created for one
        // orientation and keeps it.
        popup->setScreenCaptureBlock([weak, land](int action, bool isVideo, const UIImage::Ptr& cover, const std::string& local) {
            auto page = weak.lock();
            if (!page) return;
            // Action 1 opens the album page, after an orientation request if the pop-up is the
            // landscape one. Every other action goes on to the share sheet, with the file for a
            // video and the cover image for a snapshot.
            if (action == 1) {
                if (land) page->setDeviceOrientation(1);
                return page->captureShowType(1, isVideo, cover, local);
            }
            // The pop-up's own file: the recording it shows, not a later one.
            auto sheet = SAVideoTool::shareMethodPath(isVideo ? local : "", isVideo ? nullptr : cover);
            if (sheet) page->presentViewController(sheet, true, nullptr);
        });
    }
    const CGFloat a = lvAdaptedWidth(1);
    // In portrait the top edge lies 84 units above the preview's bottom. With a scale of 1, an
    // offset of 64 and a preview 211 high, y is 191: a snapshot pop-up of 84 ends at 275, level
    // with the preview, and a recording pop-up of 85 ends one unit lower.
    popup->setFrame(land ? CGRectMake(lvScreenHeight() - 246 * a, 56 * a, 145 * a, 168 * a)
                         : CGRectMake(0, top() + _previewView->frame().size.height - 84 * a, 290 * a, portraitHeight * a));
    return popup;
}

// Removes both pop-ups, as the orientation flag may have changed since one was shown. The objects
// are kept for the next capture.
void SAMessageVideoViewController::hideCaptureViewMethod() {
    if (_screenCaptureView) _screenCaptureView->removeFromSuperview();
    if (_landScreenCaptureView) _landScreenCaptureView->removeFromSuperview();
}

// Takes the timer view off the screen but keeps the object, which recordTimerView hands out again
// for the next recording.
void SAMessageVideoViewController::removeTimeView() {
    if (!_recordTimerView) return;
    _recordTimerView->setFrame(CGRectZero);
    _recordTimerView->stop();
    _recordTimerView->removeFromSuperview();
}

void SAMessageVideoViewController::otherRemoveTimeView() {
    // Off the window and stopped, its count kept for the finishing step to judge the length.
    if (!_recordTimerView) return;
    // Read before takeOffView and written back after it, so that recordVideoFinish and state 8
    // judge the same count whatever that call does to it.
    const double counted = _recordTimerView->timeInterval();
    _recordTimerView->takeOffView(false);
    _recordTimerView->setTimeInterval(counted);
}

// Opens the album page for the captured file; the action and the cover are not used. For a video,
// releaseRecordAndAudio runs before the push, and it runs even when there is no navigation
// controller to push on.
void SAMessageVideoViewController::captureShowType(NSInteger, bool isVideo, const std::shared_ptr<UIImage>&, const std::string& path) {
    if (isVideo) releaseRecordAndAudio();
    if (auto navigation = navigationController()) navigation->pushViewController(SACaptureResultView::albumPageWithLocalPath(path), true);
}
