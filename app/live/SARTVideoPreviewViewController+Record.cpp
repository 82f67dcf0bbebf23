// Snapshots and recordings of the live page's windows: the files in the user's media folders, the player
// SDK's record events, the counter on the recorded window, the minimum length, and the result pop-up (look in
// the album or share) shown for 2 s after each result.
#include <filesystem>

#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSString.h"
#include "Foundation/NSUserDefaults.h"
#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UIImage.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIWindow.h"
#include "common/hud/SAToastHud.h"
#include "common/tools/SARecordingFileTools.h"
#include "common/tools/SAVideoTool.h"
#include "common/tools/ToolBox.h"
#include "live/SARTVideoPreviewViewController.h"

namespace {

// Both are in seconds. The first is how long a result stays on screen, the second the wait between
// asking the SDK for a snapshot and reading the file back.
constexpr NSTimeInterval kRecordCaptureShown = 2, kRecordSnapshotWritten = 0.5;

void recordToast(const char* key) { SAToastHud::shareInstance()->showMessageWithHud(NSLocalizedString(key, "")); }

// The application delegate's window, where the pop-ups go.
UIWindow::Ptr recordMainWindow() {
    // A missing delegate, or a delegate without a window, falls back to the key window. That can
    // be null too, so callers test the result before using it.
    auto app = UIApplication::sharedApplication();
    auto window = app->delegate() ? app->delegate()->window() : nullptr;
    return window ? window : app->keyWindow();
}

// Status bar plus navigation bar in points: 20 + 44 = 64, or 44 + 44 = 88 on screens with a home
// indicator, recognised by a bottom inset above zero. The version test comes first because safe
// area insets exist from iOS 11 on.
CGFloat recordTopBarHeight() {
    if (NSString::intValue(UIDevice::currentDevice()->systemVersion()) < 11) return 64;
    auto window = recordMainWindow();
    return window && window->safeAreaInsets().bottom > 0 ? 88 : 64;
}

}  // namespace

// ---- The counter and the pop-ups ----

const SARTRecordVideoTimerView::Ptr& SARTVideoPreviewViewController::recordTimerView() {
    // Built on first use and then kept, so later recordings share one counter. The two remove
    // methods test the field instead of calling this, so they don't build a counter just to take
    // it off.
    if (!_recordTimerView) {
        _recordTimerView = NSAlloc<SARTRecordVideoTimerView>();
        _recordTimerView->initWithFrame(CGRectZero);
    }
    return _recordTimerView;
}

namespace {

// The portrait and landscape pop-ups are separate classes with the same setup, so the template
// fills whichever slot it is given.
template <class View>
void makeLiveCaptureView(std::shared_ptr<View>& slot, std::weak_ptr<SARTVideoPreviewViewController> weak) {
    slot = NSAlloc<View>();
    slot->initWithFrame(CGRectZero);
    // The page owns the pop-up and the pop-up holds this block, so a strong page pointer here
    // would be a cycle that keeps both alive. A tap after the page has gone does nothing.
    slot->setScreenCaptureBlock([weak](int action, bool isVideo, const UIImage::Ptr& image, const std::string& path) {
        if (auto page = weak.lock()) page->captureShowType(action, isVideo, image, path);
    });
}

}  // namespace

// Since hideCaptureViewMethod() empties the slot, the first call after a hide builds a new view.
const SARTScreenCaptureView::Ptr& SARTVideoPreviewViewController::screenCaptureView() {
    if (!_screenCaptureView) makeLiveCaptureView(_screenCaptureView, weakAs<SARTVideoPreviewViewController>());
    return _screenCaptureView;
}

const SARTLandScreenCaptureView::Ptr& SARTVideoPreviewViewController::landScreenCaptureView() {
    if (!_landScreenCaptureView) makeLiveCaptureView(_landScreenCaptureView, weakAs<SARTVideoPreviewViewController>());
    return _landScreenCaptureView;
}

// A pop-up counts as shown while it is attached to a window. The fields are read directly because
// the getters would create the views.
bool SARTVideoPreviewViewController::isCaptureViewShown() const {
    return (_screenCaptureView && _screenCaptureView->window()) || (_landScreenCaptureView && _landScreenCaptureView->window());
}

// Also drops the pending timer, so hiding by hand can't leave a task behind that would close the
// next pop-up early. Calling it with nothing shown does no harm.
void SARTVideoPreviewViewController::hideCaptureViewMethod() {
    if (_hideCaptureTask) NSRunLoop::mainRunLoop()->cancelScheduledBlock(_hideCaptureTask);
    _hideCaptureTask = 0;
    if (_screenCaptureView) _screenCaptureView->removeFromSuperview();
    if (_landScreenCaptureView) _landScreenCaptureView->removeFromSuperview();
    // The views are released, not just detached, so the next result can't start with the previous
    // cover image or path.
    _screenCaptureView.reset();
    _landScreenCaptureView.reset();
}

void SARTVideoPreviewViewController::scheduleCaptureHide() {
    // The 2 s run from the newest result.
    if (_hideCaptureTask) NSRunLoop::mainRunLoop()->cancelScheduledBlock(_hideCaptureTask);
    auto weak = weakAs<SARTVideoPreviewViewController>();
    // For example, results at 0 s and 1.5 s leave one task, and the pop-up goes at 3.5 s rather
    // than at 2 s.
    _hideCaptureTask = NSRunLoop::mainRunLoop()->scheduleBlockAfterDelay(kRecordCaptureShown, [weak] {
        auto page = weak.lock();
        if (!page) return;
        // The task has already fired, so its id is cleared before hideCaptureViewMethod() would
        // try to cancel it.
        page->_hideCaptureTask = 0;
        page->hideCaptureViewMethod();
    });
}

// The SDK is given the target path, and after a fixed delay that path is read back for the
// pop-up's cover. The snapshot's result is not checked in between.
void SARTVideoPreviewViewController::captureVideoView(const SAVideoView::Ptr& window) {
    if (!window) return;
    const std::string path = SAVideoTool::getCapturePath();
    // A refused user id gives no folder: nothing is written anywhere else.
    if (path.empty()) return;
    QZSPlayerSDK::shareInstanceSDK()->playSnapshotChannel(window->nLocalChannelNumber(), path, 0);
    // The page may close during the wait. The snapshot request has gone out by then, and just the
    // pop-up is dropped.
    auto weak = weakAs<SARTVideoPreviewViewController>();
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, int64_t(kRecordSnapshotWritten * NSEC_PER_SEC)),
                   dispatch_get_main_queue(), [weak, path] {
                       auto page = weak.lock();
                       if (!page) return;
                       page->scheduleCaptureHide();
                       // The pop-up goes into the application's window, above whatever is on
                       // screen, so it is skipped when another kind of page is in front. The file
                       // is not removed in that case.
                       if (!std::dynamic_pointer_cast<SARTVideoPreviewViewController>(
                               ToolBox::instance()->findCurrentViewController()))
                           return;
                       SACaptureResultView::Ptr shown = page->showCaptureView(false);
                       shown->setCoverImage(UIImage::imageWithContentsOfFile(path));
                       shown->setLocalPath(path);
                       shown->setIsVideo(false);
                   });
}

// Picks the view by the stored landscape flag, places it and attaches it. The caller then fills in
// the cover, the path and the kind, and arms the hide timer.
SACaptureResultView::Ptr SARTVideoPreviewViewController::showCaptureView(bool isVideo) {
    SACaptureResultView::Ptr view;
    if (NSUserDefaults::standardUserDefaults()->boolForKey("GYLand")) {
        // The pop-up sits left of the right-hand bar or, without one, of the screen's edge. With
        // right = 700 and a scale of 1, x is 700 - 145 - 29 = 526.
        const CGFloat right = lanRightView ? lanRightView->frame().origin.x : lvScreenHeight();
        view = landScreenCaptureView();
        view->setFrame(CGRectMake(right - lvAdaptedWidth(145) - lvAdaptedWidth(29), lvAdaptedWidth(56),
                                  lvAdaptedWidth(145), lvAdaptedWidth(168)));
    } else {
        // Height of the video area below the top bar. It stays 0 without a connection manager or
        // scroll view, and the pop-up is then placed relative to the bar alone.
        CGFloat height = 0;
        if (allConnectViewCManager && allConnectViewCManager->videosScrollView) {
            const CGSize scroll = allConnectViewCManager->videosScrollView->frame().size;
            auto more = allConnectViewCManager->moreVideoView();
            // A snapshot uses the shorter side of the scroll view, a recording the full height of
            // the view in use. A 375 x 500 scroll view gives 375 for a snapshot and 500 for a
            // recording while the multi-window view is hidden.
            if (!isVideo)
                height = std::min(scroll.height, scroll.width);
            else
                height = !more || more->isHidden() ? scroll.height : more->frame().size.height;
        }
        view = screenCaptureView();
        // Subtracting the pop-up's own height puts its lower edge on the lower edge of the video
        // area. With bar 64, height 300 and a scale of 1, y is 280 and the bottom is 364 = 64 +
        // 300.
        view->setFrame(
            CGRectMake(0, recordTopBarHeight() + height - lvAdaptedWidth(84), lvAdaptedWidth(290), lvAdaptedWidth(84)));
    }
    if (auto window = recordMainWindow()) window->addSubview(view);
    return view;
}

// Reads recordVideoPath for both the cover and the path, so the record event has to store the
// finished file's name there before calling this.
void SARTVideoPreviewViewController::showRecordView() {
    scheduleCaptureHide();
    SACaptureResultView::Ptr shown = showCaptureView(true);
    shown->setCoverImage(SAVideoTool::getRecordVideoThumImagePath(recordVideoPath));
    shown->setLocalPath(recordVideoPath);
    shown->setIsVideo(true);
}

void SARTVideoPreviewViewController::captureShowType(int type, bool withVideo, const UIImage::Ptr& image,
                                                     const std::string& localPath) {
    // Type 1 opens the album on the result. Other types open the share sheet, if one can be made
    // for it.
    if (type == 1) {
        releaseRecordAndAudioNlocalChannel(selectLocalChannel, false);
        // Noted before the orientation call below, so it holds the page's orientation at the
        // moment of the tap.
        isLandWhenToOtherView = isLand;
        setControllerOrientation(0);
        if (auto navigation = navigationController())
            navigation->pushViewController(SACaptureResultView::albumPageWithLocalPath(localPath), true);
        return;
    }
    // The result's own file: the page's recording path may already name a later recording.
    if (auto sheet = SACaptureResultView::shareSheet(withVideo, image, localPath)) presentViewController(sheet, true);
}

// ---- Recording ----

void SARTVideoPreviewViewController::recordVideoMethodOpen(bool open, const SAVideoView::Ptr& withSAVideoView) {
    // Starting and stopping are requests to the SDK. The window's recording mark, the counter and
    // the result pop-up follow later, in RecordVideoEventCallBackChannel().
    if (!withSAVideoView) return;
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    const int number = withSAVideoView->nLocalChannelNumber();
    if (!open) {
        // Set before the SDK call because event 4 reads it: 2 means the page asked for the stop,
        // so the file is handled as a finished recording.
        stopRecordType = 2;
        sdk->playRecordChannel(number, "", "", false);
        return;
    }
    auto more = allConnectViewCManager ? allConnectViewCManager->moreVideoView() : nullptr;
    // With five or more windows on show, the window is switched from key frames only to the full
    // stream before it is recorded. removeTimeView() switches it back under the same condition.
    if (more && !more->isHidden() && allConnectViewCManager->currentWindowNumber >= 5)
        sdk->playerSetStreamIFrameOnlyLocalChannel(number, false);
    const NSArray place = SAVideoTool::getSaveRecordPath();
    // A refused user id gives no folder: no recording rather than one somewhere else.
    if (place.size() < 2) return;
    // The two parts are joined without a separator, while the SDK gets them separately.
    const std::string folder = place[0].stringValue(), name = place[1].stringValue();
    recordVideoPath = folder + name;
    // A second copy is needed because event 4 overwrites recordVideoPath with the name the SDK
    // reports. This one stays as the reference for deciding whether that file may be deleted.
    _recordStartPath = recordVideoPath;
    // From here until a requested stop, event 4 just resets the counter.
    stopRecordType = 1;
    sdk->playRecordChannel(number, folder, name, true);
}

void SARTVideoPreviewViewController::restartRecordingAfterStreamChange(const SAVideoView::Ptr& window) {
    if (!window || !window->isChangeStream()) return;
    // recordVideoMethodOpen() doesn't touch the buttons, so both layouts' record buttons are
    // selected here.
    if (controlBox)
        if (auto record = controlBox->getControlBtnWithTag(1)) record->setSelected(true);
    if (lanRightView) lanRightView->downBtn()->setSelected(true);
    // Cleared before the restart, so one stream change gives one restart and a repeated call
    // returns at the check above.
    window->setIsChangeStream(false);
    recordVideoMethodOpen(true, window);
}

// The work moves to the main queue because it changes views. The block takes its own copy of
// recordInfo, as the reference may be gone by the time it runs.
void SARTVideoPreviewViewController::RecordVideoEventCallBackChannel(int channel, int withEventState,
                                                                     const NSDictionary& recordInfo) {
    auto weak = weakAs<SARTVideoPreviewViewController>();
    dispatch_async(dispatch_get_main_queue(), [weak, channel, withEventState, recordInfo] {
        auto page = weak.lock();
        if (!page || !page->allConnectViewCManager) return;
        const auto& manager = page->allConnectViewCManager;
        const auto& windows = manager->videosArray;
        // Several windows can carry the same channel number, so the matches are collected first
        // and one is chosen below.
        std::vector<size_t> matches;
        for (size_t i = 0; i < windows.size(); ++i)
            if (windows[i]->nLocalChannelNumber() == channel) matches.push_back(i);
        if (matches.empty()) return;
        size_t index = matches.front();
        auto more = manager->moreVideoView();
        if (matches.size() >= 2) {
            if (!more || more->isHidden()) {
                // selectLocalChannel counts from 1 and the array from 0. The max turns a selection
                // of 0 into index 0 instead of wrapping around to a huge size_t.
                const size_t selected = size_t(std::max(page->selectLocalChannel, 1) - 1);
                if (index != selected && std::find(matches.begin(), matches.end(), selected) != matches.end())
                    index = selected;
            } else {
                // Page p with n windows covers the indexes from (p - 1) * n up to, but not
                // including, p * n. With n = 4 and p = 2 that is 4 to 7, so matches 1 and 6 give
                // 6. With no match on the page, the first match stays.
                const size_t n = size_t(manager->currentWindowNumber), p = size_t(std::max(manager->moreVideoCurrentPage, 1));
                for (size_t match : matches)
                    if (match >= (p - 1) * n && match < p * n) {
                        index = match;
                        break;
                    }
            }
        }
        // A copy of the pointer, so the window stays alive through the cases even if the array
        // changes meanwhile.
        const SAVideoView::Ptr window = windows[index];
        const auto& timer = page->recordTimerView();
        switch (withEventState) {
        case 1: {
            window->setIsRecordingVideo(true);
            timer->startOnView(window, 30);
            break;
        }
        case 3:
            window->setIsRecordingVideo(false);
            break;
        case 4: {
            // An end event while the last request was a start: the window keeps its recording
            // mark, and no result is shown or deleted.
            if (page->stopRecordType == 1) {
                timer->setTimeInterval(0);
                break;
            }
            // Without a result dictionary the path becomes empty, and the deletion below is
            // skipped.
            const PlistValue& result = recordInfo.count("result") ? recordInfo.at("result") : PlistValue();
            page->recordVideoPath = result.isDictionary() ? result["file_name"].stringValue() : std::string();
            // Asked once, while the counter is still in place, since the branches below take it
            // off.
            const bool longEnough = timer->judgeBeforeTime();
            // The usual end: long enough and still marked as recording. If event 3 has already
            // cleared the mark, the code below decides by the page in front.
            if (longEnough && window->isRecordingVideo()) {
                window->setIsRecordingVideo(false);
                page->removeTimeView();
                page->showRecordView();
                break;
            }
            if (!longEnough && !page->recordVideoPath.empty()) {
                // The name comes from the event, so it is checked against the path the page
                // started with before anything is deleted.
                if (SARecordingFileTools::isOwnRecording(page->recordVideoPath, page->_recordStartPath))
                    NSFileManager::defaultManager()->removeItemAtPath(page->recordVideoPath);
                else
                    NSLog("live: a too short recording outside the page's folder is left alone");
            }
            if (longEnough) {
                // With the mark already cleared, the pop-up appears just when this page is in
                // front. On another page a toast reports the saved recording.
                if (SAVideoTool::getCurrentViewController() == page) {
                    page->showRecordView();
                    page->removeTimeView();
                    window->setIsRecordingVideo(false);
                    break;
                }
                recordToast("tvm_record_save_success");
            } else {
                recordToast("tvm_record_small_fail");
            }
            page->removeTimeView();
            window->setIsRecordingVideo(false);
            break;
        }
        // These events end the recording without a message or pop-up.
        case 5:
        case 6:
        case 7:
            window->setIsRecordingVideo(false);
            page->removeTimeView();
            break;
        case 8:
            // A counter at zero has nothing to report, so the too-short message needs one that has
            // started but not reached the minimum.
            if (!timer->judgeBeforeTime() && timer->timeInterval() != 0) recordToast("tvm_record_small_fail");
            page->removeTimeView();
            break;
        default:
            break;
        }
    });
}

void SARTVideoPreviewViewController::removeTimeView() {
    if (!_recordTimerView) return;
    auto more = allConnectViewCManager ? allConnectViewCManager->moreVideoView() : nullptr;
    // The counter's superview identifies the recorded window, so the stream is set back before
    // takeOffView() runs.
    if (more && !more->isHidden() && allConnectViewCManager->currentWindowNumber >= 5)
        if (auto window = std::dynamic_pointer_cast<SAVideoView>(_recordTimerView->superview()))
            QZSPlayerSDK::shareInstanceSDK()->playerSetStreamIFrameOnlyLocalChannel(window->nLocalChannelNumber(), true);
    _recordTimerView->takeOffView(false);
}

// Unlike removeTimeView(), this leaves the window's stream setting alone and passes true to the
// counter.
void SARTVideoPreviewViewController::otherRemoveTimeView() {
    if (_recordTimerView) _recordTimerView->takeOffView(true);
}
