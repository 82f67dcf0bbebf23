// The second-generation page's controls: play and pause, listening, the nine speeds (the hotspot file page's
// table), snapshot, recording with its minimum length, the result pop-ups, which controls are greyed out, and
// the record list and picture playback pages. Portrait and landscape buttons lead to the same operations and
// mirror each other.
#include "Foundation/NSBundle.h"
#include "Foundation/NSDateFormatter.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSUserDefaults.h"
#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIWindow.h"
#include "common/categories/NSObject+Property.h"
#include "common/hud/SAToastHud.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SARecordingFileTools.h"
#include "common/tools/SATimeSliderTools.h"
#include "common/tools/SAVideoTool.h"
#include "common/tools/ToolBox.h"
#include "live/SALiveScreen.h"
#include "playback/SAAPFirstPlayBackController.h"
#include "playback/SANimbravaPlackFileManger.h"
#include "playback/SAPlayBackListController.h"
#include "home/SAChannelModel.h"
#include "playback/SAVideoPlayBackControllerForTwo.h"
#include "timeline/SCPlayBackPicViewController.h"

namespace {

std::string forTwoControlsText(const char* key) { return NSLocalizedString(key, ""); }

// Both in seconds. The first is how long a capture pop-up stays up; the second goes to the pop-ups
// with a snapshot's path, because the SDK has only just been asked to write that file.
constexpr NSTimeInterval kForTwoCaptureShown = 2, kForTwoSnapshotWritten = 0.5;
// Rows run from 0 to 8, so row 4 is the middle one, with four on either side. The speed sheet
// titles it with a word instead of a number.
constexpr NSInteger kSpeedCount = 9, kNormalSpeed = 4;

// The divisor has to be a floating 255.0: 135 / 255.0 is about 0.53, while the integer division
// would give 0 and turn the text black.
UIColor::Ptr forTwoGreyText() { return UIColor::colorWithRed(135 / 255.0, 135 / 255.0, 135 / 255.0, 1); }

// Hands its argument back so that it can end an || chain. Callers put the connection check first,
// so an unconnected page shows at most that check's message and never both.
bool forTwoRefusePaused(bool paused) {
    if (paused) STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("tvm_video_pause_no_use", ""));
    return paused;
}

}  // namespace

// Null before videoControlView exists, and null as well when the tagged view is missing or is not
// a button, so test the result wherever the toolbar may be absent.
UIButton::Ptr SAVideoPlayBackControllerForTwo::toolBarButton(NSInteger tag) const {
    return videoControlView ? std::dynamic_pointer_cast<UIButton>(videoControlView->viewWithTag(tag)) : nullptr;
}

// The selected state of this button doubles as the page's paused flag: selected means paused. The
// tap checks and the greying read it from here, so it must be right even while the landscape panel
// is showing.
UIButton::Ptr SAVideoPlayBackControllerForTwo::playBtn() const { return videoPanlView->controlView()->playBtn(); }

UIButton::Ptr SAVideoPlayBackControllerForTwo::landPlayBtn() const { return videoLanPanlView->controlView()->playBtn(); }

// Status 3 is the one state in which an operation may go ahead. In other states the user is asked
// to wait if the day has records; with hasRecord false the refusal is silent, as there is nothing
// to wait for.
bool SAVideoPlayBackControllerForTwo::judgeCurrentVideoConnectStatus() {
    if (previewView->videoStatus() == 3) return true;
    if (hasRecord) STProgressHUD::saas_otherShowErrorWithStatus(forTwoControlsText("tvm_please_wait_operation"));
    return false;
}

// ---- Taps ----

void SAVideoPlayBackControllerForTwo::clickPBPanlItemWithType(NSInteger type, bool) {
    switch (type) {
    case 0:
        if (!judgeCurrentVideoConnectStatus() || forTwoRefusePaused(playBtn()->isSelected())) return;
        // Flipped first and then read back, so what is sent to the SDK is what the button now
        // shows.
        videoPanlView->soundBtn()->setSelected(!videoPanlView->soundBtn()->isSelected());
        listenOperationisOpen(videoPanlView->soundBtn()->isSelected());
        return;
    case 1: landscapeButtonDidClick(); return;
    // No check here: playButtonDidClicked() makes its own, because a tap without a connection may
    // still have to restart a playback that is over.
    case 2: playButtonDidClicked(false); return;
    case 4:
        if (!judgeCurrentVideoConnectStatus() || forTwoRefusePaused(playBtn()->isSelected())) return;
        showSpeedSheet();
        return;
    default: return;  // the 15-second step back stays disabled on this page
    }
}

// Type 0 is the one landscape panel item that acts here; other types are ignored.
void SAVideoPlayBackControllerForTwo::clickPBLanPanlItemWithType(NSInteger type, bool) {
    if (type == 0) playButtonDidClicked(true);
}

void SAVideoPlayBackControllerForTwo::toolBarItem(NSInteger type, bool) {
    // Handled ahead of the checks, so the record list opens while paused or unconnected too.
    if (type == 2) return toPlayBackListVC();
    if (!judgeCurrentVideoConnectStatus() || forTwoRefusePaused(playBtn()->isSelected())) return;
    if (type == 0) return captureVideoView();
    // A true answer is the refusing case. It returns before the button is flipped, so the button
    // does not show a recording that was never started.
    if (SAVideoTool::availableMemory()) {
        STProgressHUD::saas_otherShowErrorWithStatus(forTwoControlsText("tvm_memory_little"));
        return;
    }
    auto record = toolBarButton(SAPBVideoControlView::kRecordTag);
    record->setSelected(!record->isSelected());
    recordVideoMethodOpen(record->isSelected());
}

void SAVideoPlayBackControllerForTwo::clickLeftViewIndex(int index, bool select) {
    // Index 1 is the rotation lock and needs no connection. Selecting it passes false both to
    // _autoLand and to the delegate's turn setting; the two must change together.
    if (index == 1) {
        _autoLand = !select;
        Property::setDelegateLockScreenTurn(*this, !select);
        return;
    }
    if (!judgeCurrentVideoConnectStatus()) {
        // The new state arrives in select, so a refusal has to clear the button, or it would show
        // sound as on though nothing was switched. The paused case below does the same.
        lanLeftView->downBtn()->setSelected(false);
        return;
    }
    if (playBtn()->isSelected()) {
        lanLeftView->downBtn()->setSelected(false);
        STProgressHUD::saas_otherShowErrorWithStatus(forTwoControlsText("tvm_video_pause_no_use"));
        return;
    }
    listenOperationisOpen(select);
}

void SAVideoPlayBackControllerForTwo::clickPBRightViewIndex(int index, bool) {
    if (!judgeCurrentVideoConnectStatus() || forTwoRefusePaused(playBtn()->isSelected())) return;
    // Index 1 takes a snapshot and 3 opens the speeds; whatever else gets past these two lines is
    // treated as the record button.
    if (index == 1) return captureVideoView();
    if (index == 3) return showSpeedSheet();
    if (SAVideoTool::availableMemory()) {
        STProgressHUD::saas_otherShowErrorWithStatus(forTwoControlsText("tvm_iphone_memory_little"));
        return;
    }
    // The landscape button's own state decides between start and stop. recording() is given this
    // button together with the toolbar's, so both belong to the same recording.
    auto record = lanRightView->centerBtn();
    record->setSelected(!record->isSelected());
    recordVideoMethodOpen(record->isSelected());
}

// ---- Play and pause, sound ----

void SAVideoPlayBackControllerForTwo::playButtonDidClicked(bool landscape) {
    // Without a connection a tap is dropped, unless isRecordOver is set: then it asks for the
    // playback to be connected again.
    if (!judgeCurrentVideoConnectStatus()) {
        if (isRecordOver) resetConnectPlayBackVideo();
        return;
    }
    const auto tapped = landscape ? landPlayBtn() : playBtn();
    // The new state is the opposite of the tapped button's. A selected button means paused, so
    // tapping it gives pause = false and the SDK is told to resume.
    const bool pause = !tapped->isSelected();
    showPortraitAndLandscapePaused(pause);
    QZSPlayerSDK::shareInstanceSDK()->playBackPauseChannel(nlocalChannel, pause);
    // Pausing ends a running recording and the sound. Resuming brings neither back; the user has
    // to turn them on again.
    if (pause) releaseRecordAndAudio();
    // Has to follow the change of the buttons, since the greying takes the paused state from
    // playBtn().
    modifyAllButtonGrayStatus();
}

// Sets both orientations at once, so either button gives the same answer after a rotation. It
// changes the buttons alone and sends nothing to the player.
void SAVideoPlayBackControllerForTwo::showPortraitAndLandscapePaused(bool paused) {
    playBtn()->setSelected(paused);
    landPlayBtn()->setSelected(paused);
}

// Pause or resume asked for by code instead of by a tap. It is ignored unless the status is 3, and
// it leaves recording, sound and greying as they were.
void SAVideoPlayBackControllerForTwo::playVideoActionWithState(bool pause) {
    if (previewView->videoStatus() != 3) return;
    showPortraitAndLandscapePaused(pause);
    QZSPlayerSDK::shareInstanceSDK()->playBackPauseChannel(nlocalChannel, pause);
}

// Brings buttons and greying to a known state without telling the SDK. A caller that also needs
// the player to pause or resume makes that call itself.
void SAVideoPlayBackControllerForTwo::playBtnStatus(bool selected) {
    showPortraitAndLandscapePaused(selected);
    modifyAllButtonGrayStatus();
}

void SAVideoPlayBackControllerForTwo::listenOperationisOpen(bool open) {
    // The preview's flag is what releaseRecordAndAudio() and modifySpeedGrayStatus() test later to
    // see whether sound must be stopped, so it is kept in step with the SDK call. The sound
    // buttons are left to the callers.
    previewView->setIsAudioing(open);
    QZSPlayerSDK::shareInstanceSDK()->playerControlSoundChannel(nlocalChannel, open);
}

// ---- Speeds ----

void SAVideoPlayBackControllerForTwo::showSpeedSheet() {
    std::vector<std::string> titles;
    // The row number comes back as the speed index, so the titles must be in the order of the
    // speed table, with none skipped.
    for (NSInteger index = 0; index < kSpeedCount; ++index) {
        const std::string text = SAAPFirstPlayBackController::speedText(index);
        // The last character of the table's text is cut off before setSpeed() builds the title:
        // "2x" would be passed on as "2".
        titles.push_back(index == kNormalSpeed ? forTwoControlsText("tvm_normal_speed")
                                               : SAAPFirstPlayBackController::setSpeed(text.substr(0, text.size() - 1)));
    }
    const auto weak = weakSelf();
    // The sheet may still be open when the page goes away, so the page is held weakly and a late
    // choice does nothing.
    showSheetWithTitle("", "", titles, std::nullopt, [weak](NSInteger index, const std::string&) {
        if (auto page = weak.lock()) page->setSpeedIndex(index);
    }, nullptr);
}

// More than display: modifySpeedGrayStatus() reads the portrait label back to learn whether
// playback is at normal speed. A speed change that skips this method leaves the greying wrong.
void SAVideoPlayBackControllerForTwo::setSpeedTexts(const std::string& text) {
    videoPanlView->controlView()->rateLab()->setText(text);
    videoLanPanlView->controlView()->rateLab()->setText(text);
    lanRightView->downBtn()->setTitle(text, UIControlStateNormal);
}

// The text must stay exactly "1x", the string the greying compares with. No speed is sent to the
// SDK here.
void SAVideoPlayBackControllerForTwo::speedLabelsNormal() { setSpeedTexts("1x"); }

void SAVideoPlayBackControllerForTwo::setSpeedIndex(NSInteger index) {
    const int code = SAAPFirstPlayBackController::speedCode(index);
    // Code 0 leaves a running recording alone; another code ends it before the SDK is told to
    // change speed.
    if (code != 0 && previewView->isRecordingVideo()) {
        previewView->setIsRecordingVideo(false);
        recordVideoMethodOpen(false);
    }
    const std::string text = SAAPFirstPlayBackController::speedText(index);
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    // Copied here on the calling thread, so the background block does not have to touch the page.
    const int window = nlocalChannel;
    const auto weak = weakSelf();
    // The SDK call runs off the main queue so that a slow one cannot freeze the page. The labels
    // change after it returns, back on the main queue where UIKit has to be used.
    dispatch_async(dispatch_get_global_queue(0, 0), [sdk, window, code, text, weak] {
        sdk->playBackSetSpeedChannel(window, code);
        dispatch_async(dispatch_get_main_queue(), [weak, text] {
            auto page = weak.lock();
            if (!page) return;
            page->setSpeedTexts(text);
            // Comes after setSpeedTexts() because it decides from the label just written.
            page->modifySpeedGrayStatus();
        });
    });
}

// ---- Greying ----

void SAVideoPlayBackControllerForTwo::modifyAllButtonGrayStatus(bool) {
    // May be called before the panels are built; these two stand for the rest of the views used
    // below.
    if (!videoPanlView || !lanRightView) return;
    const bool paused = playBtn()->isSelected();
    videoPanlView->soundBtn()->setEnabled(!paused);
    lanLeftView->downBtn()->setEnabled(!paused);
    // Both orientations get the same state, so turning the device never shows a control the other
    // side has greyed.
    for (const auto& box : {videoPanlView->controlView(), videoLanPanlView->controlView()}) {
        box->pre15Btn()->setEnabled(false);
        box->seconsLab()->setTextColor(paused ? forTwoGreyText() : UIColor::whiteColor());
        box->next15Btn()->setEnabled(!paused);
        box->rateLab()->setTextColor(paused ? forTwoGreyText() : UIColor::whiteColor());
    }
    if (auto snapshot = toolBarButton(SAPBVideoControlView::kSnapshotTag)) snapshot->setEnabled(!playBackListArray.empty());
    lanRightView->topBtn()->setEnabled(!paused);
    if (auto record = toolBarButton(SAPBVideoControlView::kRecordTag)) record->setEnabled(!paused);
    lanRightView->centerBtn()->setEnabled(!paused);
    if (auto list = toolBarButton(SAPBVideoControlView::kDownloadTag)) list->setEnabled(!playBackListArray.empty());
    // Copies the portrait step button, which the loop above has just set, so the landscape speed
    // button is off during a pause.
    lanRightView->downBtn()->setEnabled(videoPanlView->controlView()->next15Btn()->isEnabled());
    // Goes last because it narrows what was set above. Playing at 2x, the record and sound buttons
    // have just been enabled for not being paused, and are switched off again here.
    modifySpeedGrayStatus();
}

void SAVideoPlayBackControllerForTwo::modifySpeedGrayStatus() {
    if (!videoPanlView || !lanRightView) return;
    const bool paused = playBtn()->isSelected();
    const bool normalRate = videoPanlView->controlView()->rateLab()->text() == "1x";
    // Snapshot and recording need both conditions. Paused at 1x and playing at 2x each give false.
    const bool free = !paused && normalRate;
    for (NSInteger tag : {SAPBVideoControlView::kSnapshotTag, SAPBVideoControlView::kRecordTag})
        if (auto button = toolBarButton(tag)) button->setEnabled(free);
    lanRightView->topBtn()->setEnabled(free);
    lanRightView->centerBtn()->setEnabled(free);
    // At 1x the pause alone decides about sound. The buttons become usable again, but sound that a
    // faster speed switched off stays off until it is tapped.
    if (normalRate) {
        videoPanlView->soundBtn()->setEnabled(!paused);
        lanLeftView->downBtn()->setEnabled(!paused);
        return;
    }
    // Sound plays at 1x only.
    if (previewView->isAudioing() || videoPanlView->soundBtn()->isSelected()) {
        videoPanlView->soundBtn()->setSelected(false);
        lanLeftView->downBtn()->setSelected(false);
        listenOperationisOpen(false);
    }
    videoPanlView->soundBtn()->setEnabled(false);
    lanLeftView->downBtn()->setEnabled(false);
}

// ---- Pop-ups ----

const NBVPlayBackStatusTipView::Ptr& SAVideoPlayBackControllerForTwo::bottomStatusTipView() {
    if (!_bottomStatusTipView) {
        _bottomStatusTipView = NSNew<NBVPlayBackStatusTipView>();
        const auto weak = weakSelf();
        // The page owns this view and the view owns the handler, so a strong reference to the page
        // would be a cycle and neither would be freed.
        _bottomStatusTipView->setPlayBackStatusTipViewHandler([weak](bool) {
            if (auto page = weak.lock()) page->toPicPlayBackVC();
        });
    }
    return _bottomStatusTipView;
}

const SARTRecordVideoTimerView::Ptr& SAVideoPlayBackControllerForTwo::recordTimerView() {
    // Made on first use and then kept. recording() calls this, so even a stop or a release creates
    // the view if there was none.
    if (!_recordTimerView) {
        _recordTimerView = NSAlloc<SARTRecordVideoTimerView>();
        _recordTimerView->initWithFrame(CGRectZero);
    }
    return _recordTimerView;
}

const SAPlaybackCapturePopups::Ptr& SAVideoPlayBackControllerForTwo::capturePopups() {
    if (!_capturePopups) _capturePopups = SAPlaybackCapturePopups::makeForPage(weakSelf());
    return _capturePopups;
}

const SARTScreenCaptureView::Ptr& SAVideoPlayBackControllerForTwo::screenCaptureView() { return capturePopups()->portrait(); }

const SARTLandScreenCaptureView::Ptr& SAVideoPlayBackControllerForTwo::landScreenCaptureView() { return capturePopups()->landscape(); }

void SAVideoPlayBackControllerForTwo::hideCaptureViewMethod() {
    // Tests the member instead of calling capturePopups(), which would build the pop-ups just to
    // hide them.
    if (_capturePopups) _capturePopups->hide();
}

void SAVideoPlayBackControllerForTwo::scheduleCaptureHide() { capturePopups()->hideAfter(kForTwoCaptureShown); }

void SAVideoPlayBackControllerForTwo::captureVideoView() {
    const std::string path = SAVideoTool::getCapturePath();
    if (path.empty()) return;  // no folder for a refused user id: nothing written anywhere else
    QZSPlayerSDK::shareInstanceSDK()->playSnapshotChannel(nlocalChannel, path, 0);
    const auto weak = weakSelf();
    // The two blocks are asked when the pop-up needs them, not now: by then the page may have been
    // covered, turned or closed. A closed page answers false and a height of 0.
    capturePopups()->showSnapshotWhenWritten(
        path, kForTwoSnapshotWritten, kForTwoCaptureShown,
        [weak] {
            auto page = weak.lock();
            return page && page->ownClassOnTop();
        },
        [weak] {
            auto page = weak.lock();
            return page ? page->previewView->frame().size.height : CGFloat(0);
        });
}

void SAVideoPlayBackControllerForTwo::showRecordView() {
    // The thumbnail's path is derived from recordVideoPath, so that member must still name the
    // finished recording when this runs.
    capturePopups()->showFile(previewView->frame().size.height, SAVideoTool::getRecordVideoThumImagePath(recordVideoPath),
                              recordVideoPath, true, kForTwoCaptureShown);
}

void SAVideoPlayBackControllerForTwo::captureShowType(int type, bool withVideo, const UIImage::Ptr& image,
                                                      const std::string& videoPath) {
    if (type == 1) {
        // Noted before the turn to portrait, which may change isLand.
        isLandWhenToOtherView = isLand;
        if (isLand) setDeviceOrientation(1);
        // Must come before the disconnect and the status change: releaseRecordAndAudio() returns
        // at once unless the status is still 3. Status 5 afterwards makes later taps fail the
        // connection check.
        releaseRecordAndAudio();
        QZSPlayerSDK::shareInstanceSDK()->disconnect(nlocalChannel);
        previewView->setVideoStatus(5);
        if (auto navigation = navigationController())
            navigation->pushViewController(SACaptureResultView::albumPageWithLocalPath(videoPath), false);
        return;
    }
    // The pop-up's own file: recordVideoPath may already name a later recording.
    if (auto sheet = SACaptureResultView::shareSheet(withVideo, image, videoPath)) presentViewController(sheet, true);
}

// ---- Recording ----

void SAVideoPlayBackControllerForTwo::recordVideoMethodOpen(bool open) { recording().open(open); }

void SAVideoPlayBackControllerForTwo::RecordVideoEventCallBackChannel(int, int state, const NSDictionary& recordInfo) {
    // The event may arrive on a thread of the SDK, while the recording steps work on views; state
    // and info are therefore carried to the main queue.
    const auto weak = weakSelf();
    dispatch_async(dispatch_get_main_queue(), [weak, state, recordInfo] {
        auto page = weak.lock();
        if (!page) return;
        // The predicate accepts stop type 2 alone; 1 or 3, for instance, give false.
        page->recording().event(state, recordInfo, [](NSInteger stopType) { return stopType == 2; });
    });
}

void SAVideoPlayBackControllerForTwo::recordVideoFinsh() { recording().finish(); }

// Put together anew at each call, so it works with the current path, window and buttons. Its
// lambdas capture this unguarded, so the result must not be kept beyond the life of the page.
SAPlaybackRecording SAVideoPlayBackControllerForTwo::recording() {
    return {previewView, nlocalChannel, recordVideoPath, stopRecordType, _recordStartPath, recordTimerView(),
            {toolBarButton(SAPBVideoControlView::kRecordTag), lanRightView->centerBtn()},
            [this] { showRecordView(); }, [this] { return isVisiblePage(); }, "device playback"};
}

void SAVideoPlayBackControllerForTwo::removeTimeView() {
    if (_recordTimerView) _recordTimerView->takeOffView(false);
}

void SAVideoPlayBackControllerForTwo::otherRemoveTimeView() {
    if (_recordTimerView) _recordTimerView->takeOffView(true);
}

void SAVideoPlayBackControllerForTwo::releaseRecordAndAudio() {
    // Does nothing once the status has left 3. Code that disconnects or changes the status has to
    // call this first, as captureShowType() and getPlayBackListWithDate() do.
    if (!previewView || previewView->videoStatus() != 3) return;
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    recording().release();
    // The sound buttons of both orientations are cleared along with the flag, so neither still
    // shows sound after a pause or a change of day.
    if (previewView->isAudioing()) {
        videoPanlView->soundBtn()->setSelected(false);
        lanLeftView->downBtn()->setSelected(false);
        previewView->setIsAudioing(false);
        sdk->playerControlSoundChannel(1, false);
    }
}

// ---- Other pages ----

void SAVideoPlayBackControllerForTwo::toPlayBackListVC() {
    auto list = NSNew<SAPlayBackListController>();
    list->setChannelModel(channelModel);
    // The text is filled in where it is missing. The records are shared with the page, so opening
    // the list a second time finds it there.
    for (const auto& record : playBackListArray)
        if (record->listTimeStr.empty()) record->listTimeStr = SANimbravaPlackFileManger::listTimeStr(record->begintimeStr);
    list->loadData(playBackListArray);
    list->setInfoJsonString(connectJsonString);
    const auto weak = weakSelf();
    list->setCallBack([weak](const SANimbravaPlaybackFile_Records_Model::Ptr& record, NSInteger) {
        auto page = weak.lock();
        // The connection may have been lost while the list was open; the choice is then dropped
        // without a message.
        if (!page || !record || page->previewView->videoStatus() != 3) return;
        auto sdk = QZSPlayerSDK::shareInstanceSDK();
        // A paused player is set running before the seek, and the buttons follow, so the chosen
        // record plays at once.
        if (page->playBtn()->isSelected()) {
            sdk->playBackPauseChannel(page->nlocalChannel, false);
            page->playBtnStatus(false);
        }
        if (!record->beginDate) return;
        auto formatter = NSNew<NSDateFormatter>();
        // Whole seconds with an offset, such as 2024-03-05T08:30:00+08:00, the same form the drag
        // seeks use.
        formatter->setDateFormat("yyyy-MM-dd'T'HH:mm:ssXXX");
        sdk->playBackStepChannel(page->nlocalChannel, formatter->stringFromDate(*record->beginDate));
    });
    if (auto navigation = navigationController()) navigation->pushViewController(list, true);
}

void SAVideoPlayBackControllerForTwo::toPicPlayBackVC() {
    auto pictures = NSNew<SCPlayBackPicViewController>();
    pictures->setDeviceModel(std::dynamic_pointer_cast<SAChannelModel>(channelModel));
    pictures->setConnectJsonString(connectJsonString);
    pictures->setNlocalChannel(nlocalChannel);
    auto formatter = NSNew<NSDateFormatter>();
    formatter->setDateFormat("yyyy-MM-dd");
    // The shown day as a bare date, such as 2024-03-05, or today if no day has been chosen.
    pictures->setPicDateStr(formatter->stringFromDate(currentDate.value_or(NSDate::date())));
    if (auto navigation = navigationController()) navigation->pushViewController(pictures, true);
}
