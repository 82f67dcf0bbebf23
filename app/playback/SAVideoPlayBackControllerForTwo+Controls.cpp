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

std::string L(const char* key) { return NSLocalizedString(key, ""); }
void toast(const char* key) { SAToastHud::shareInstance()->showMessageWithHud(L(key)); }

constexpr NSTimeInterval kCaptureShown = 2, kSnapshotWritten = 0.5;
constexpr NSInteger kSpeedCount = 9, kNormalSpeed = 4;

UIColor::Ptr greyText() { return UIColor::colorWithRed(135 / 255.0, 135 / 255.0, 135 / 255.0, 1); }

bool refusePaused(bool paused) {
    if (paused) STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("tvm_video_pause_no_use", ""));
    return paused;
}

}  // namespace

UIButton::Ptr SAVideoPlayBackControllerForTwo::toolBarButton(NSInteger tag) const {
    return videoControlView ? std::dynamic_pointer_cast<UIButton>(videoControlView->viewWithTag(tag)) : nullptr;
}

UIButton::Ptr SAVideoPlayBackControllerForTwo::playBtn() const { return videoPanlView->controlView()->playBtn(); }

UIButton::Ptr SAVideoPlayBackControllerForTwo::landPlayBtn() const { return videoLanPanlView->controlView()->playBtn(); }

bool SAVideoPlayBackControllerForTwo::judgeCurrentVideoConnectStatus() {
    if (previewView->videoStatus() == 3) return true;
    if (hasRecord) STProgressHUD::saas_otherShowErrorWithStatus(L("tvm_please_wait_operation"));
    return false;
}

// ---- Taps ----

void SAVideoPlayBackControllerForTwo::clickPBPanlItemWithType(NSInteger type, bool) {
    switch (type) {
    case 0:
        if (!judgeCurrentVideoConnectStatus() || refusePaused(playBtn()->isSelected())) return;
        videoPanlView->soundBtn()->setSelected(!videoPanlView->soundBtn()->isSelected());
        listenOperationisOpen(videoPanlView->soundBtn()->isSelected());
        return;
    case 1: landscapeButtonDidClick(); return;
    case 2: playButtonDidClicked(false); return;
    case 4:
        if (!judgeCurrentVideoConnectStatus() || refusePaused(playBtn()->isSelected())) return;
        showSpeedSheet();
        return;
    default: return;  // the 15-second step back stays disabled on this page
    }
}

void SAVideoPlayBackControllerForTwo::clickPBLanPanlItemWithType(NSInteger type, bool) {
    if (type == 0) playButtonDidClicked(true);
}

void SAVideoPlayBackControllerForTwo::toolBarItem(NSInteger type, bool) {
    if (type == 2) return toPlayBackListVC();
    if (!judgeCurrentVideoConnectStatus() || refusePaused(playBtn()->isSelected())) return;
    if (type == 0) return captureVideoView();
    if (SAVideoTool::availableMemory()) {
        STProgressHUD::saas_otherShowErrorWithStatus(L("tvm_memory_little"));
        return;
    }
    auto record = toolBarButton(SAPBVideoControlView::kRecordTag);
    record->setSelected(!record->isSelected());
    recordVideoMethodOpen(record->isSelected());
}

void SAVideoPlayBackControllerForTwo::clickLeftViewIndex(int index, bool select) {
    if (index == 1) {
        _autoLand = !select;
        Property::setDelegateLockScreenTurn(*this, !select);
        return;
    }
    if (!judgeCurrentVideoConnectStatus()) {
        lanLeftView->downBtn()->setSelected(false);
        return;
    }
    if (playBtn()->isSelected()) {
        lanLeftView->downBtn()->setSelected(false);
        STProgressHUD::saas_otherShowErrorWithStatus(L("tvm_video_pause_no_use"));
        return;
    }
    listenOperationisOpen(select);
}

void SAVideoPlayBackControllerForTwo::clickPBRightViewIndex(int index, bool) {
    if (!judgeCurrentVideoConnectStatus() || refusePaused(playBtn()->isSelected())) return;
    if (index == 1) return captureVideoView();
    if (index == 3) return showSpeedSheet();
    if (SAVideoTool::availableMemory()) {
        STProgressHUD::saas_otherShowErrorWithStatus(L("tvm_iphone_memory_little"));
        return;
    }
    auto record = lanRightView->centerBtn();
    record->setSelected(!record->isSelected());
    recordVideoMethodOpen(record->isSelected());
}

// ---- Play and pause, sound ----

void SAVideoPlayBackControllerForTwo::playButtonDidClicked(bool landscape) {
    if (!judgeCurrentVideoConnectStatus()) {
        if (isRecordOver) resetConnectPlayBackVideo();
        return;
    }
    const auto tapped = landscape ? landPlayBtn() : playBtn();
    const bool pause = !tapped->isSelected();
    showPortraitAndLandscapePaused(pause);
    QZSPlayerSDK::shareInstanceSDK()->playBackPauseChannel(nlocalChannel, pause);
    if (pause) releaseRecordAndAudio();
    modifyAllButtonGrayStatus();
}

void SAVideoPlayBackControllerForTwo::showPortraitAndLandscapePaused(bool paused) {
    playBtn()->setSelected(paused);
    landPlayBtn()->setSelected(paused);
}

void SAVideoPlayBackControllerForTwo::playVideoActionWithState(bool pause) {
    if (previewView->videoStatus() != 3) return;
    showPortraitAndLandscapePaused(pause);
    QZSPlayerSDK::shareInstanceSDK()->playBackPauseChannel(nlocalChannel, pause);
}

void SAVideoPlayBackControllerForTwo::playBtnStatus(bool selected) {
    showPortraitAndLandscapePaused(selected);
    modifyAllButtonGrayStatus();
}

void SAVideoPlayBackControllerForTwo::listenOperationisOpen(bool open) {
    previewView->setIsAudioing(open);
    QZSPlayerSDK::shareInstanceSDK()->playerControlSoundChannel(nlocalChannel, open);
}

// ---- Speeds ----

void SAVideoPlayBackControllerForTwo::showSpeedSheet() {
    std::vector<std::string> titles;
    for (NSInteger index = 0; index < kSpeedCount; ++index) {
        const std::string text = SAAPFirstPlayBackController::speedText(index);
        titles.push_back(index == kNormalSpeed ? L("tvm_normal_speed")
                                               : SAAPFirstPlayBackController::setSpeed(text.substr(0, text.size() - 1)));
    }
    const auto weak = weakSelf();
    showSheetWithTitle("", "", titles, std::nullopt, [weak](NSInteger index, const std::string&) {
        if (auto page = weak.lock()) page->setSpeedIndex(index);
    }, nullptr);
}

void SAVideoPlayBackControllerForTwo::setSpeedTexts(const std::string& text) {
    videoPanlView->controlView()->rateLab()->setText(text);
    videoLanPanlView->controlView()->rateLab()->setText(text);
    lanRightView->downBtn()->setTitle(text, UIControlStateNormal);
}

void SAVideoPlayBackControllerForTwo::speedLabelsNormal() { setSpeedTexts("1x"); }

void SAVideoPlayBackControllerForTwo::setSpeedIndex(NSInteger index) {
    const int code = SAAPFirstPlayBackController::speedCode(index);
    if (code != 0 && previewView->isRecordingVideo()) {
        previewView->setIsRecordingVideo(false);
        recordVideoMethodOpen(false);
    }
    const std::string text = SAAPFirstPlayBackController::speedText(index);
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    const int window = nlocalChannel;
    const auto weak = weakSelf();
    dispatch_async(dispatch_get_global_queue(0, 0), [sdk, window, code, text, weak] {
        sdk->playBackSetSpeedChannel(window, code);
        dispatch_async(dispatch_get_main_queue(), [weak, text] {
            auto page = weak.lock();
            if (!page) return;
            page->setSpeedTexts(text);
            page->modifySpeedGrayStatus();
        });
    });
}

// ---- Greying ----

void SAVideoPlayBackControllerForTwo::modifyAllButtonGrayStatus(bool) {
    if (!videoPanlView || !lanRightView) return;
    const bool paused = playBtn()->isSelected();
    videoPanlView->soundBtn()->setEnabled(!paused);
    lanLeftView->downBtn()->setEnabled(!paused);
    for (const auto& box : {videoPanlView->controlView(), videoLanPanlView->controlView()}) {
        box->pre15Btn()->setEnabled(false);
        box->seconsLab()->setTextColor(paused ? greyText() : UIColor::whiteColor());
        box->next15Btn()->setEnabled(!paused);
        box->rateLab()->setTextColor(paused ? greyText() : UIColor::whiteColor());
    }
    if (auto snapshot = toolBarButton(SAPBVideoControlView::kSnapshotTag)) snapshot->setEnabled(!playBackListArray.empty());
    lanRightView->topBtn()->setEnabled(!paused);
    if (auto record = toolBarButton(SAPBVideoControlView::kRecordTag)) record->setEnabled(!paused);
    lanRightView->centerBtn()->setEnabled(!paused);
    if (auto list = toolBarButton(SAPBVideoControlView::kDownloadTag)) list->setEnabled(!playBackListArray.empty());
    lanRightView->downBtn()->setEnabled(videoPanlView->controlView()->next15Btn()->isEnabled());
    modifySpeedGrayStatus();
}

void SAVideoPlayBackControllerForTwo::modifySpeedGrayStatus() {
    if (!videoPanlView || !lanRightView) return;
    const bool paused = playBtn()->isSelected();
    const bool normalRate = videoPanlView->controlView()->rateLab()->text() == "1x";
    const bool free = !paused && normalRate;
    for (NSInteger tag : {SAPBVideoControlView::kSnapshotTag, SAPBVideoControlView::kRecordTag})
        if (auto button = toolBarButton(tag)) button->setEnabled(free);
    lanRightView->topBtn()->setEnabled(free);
    lanRightView->centerBtn()->setEnabled(free);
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
        _bottomStatusTipView->setPlayBackStatusTipViewHandler([weak](bool) {
            if (auto page = weak.lock()) page->toPicPlayBackVC();
        });
    }
    return _bottomStatusTipView;
}

const SARTRecordVideoTimerView::Ptr& SAVideoPlayBackControllerForTwo::recordTimerView() {
    if (!_recordTimerView) {
        _recordTimerView = NSAlloc<SARTRecordVideoTimerView>();
        _recordTimerView->initWithFrame(CGRectZero);
    }
    return _recordTimerView;
}

const SAPlaybackCapturePopups::Ptr& SAVideoPlayBackControllerForTwo::capturePopups() {
    if (!_capturePopups) {
        const auto weak = weakSelf();
        _capturePopups = SAPlaybackCapturePopups::make(
            [weak](int action, bool isVideo, const UIImage::Ptr& image, const std::string& path) {
                if (auto page = weak.lock()) page->captureShowType(action, isVideo, image, path);
            });
    }
    return _capturePopups;
}

const SARTScreenCaptureView::Ptr& SAVideoPlayBackControllerForTwo::screenCaptureView() { return capturePopups()->portrait(); }

const SARTLandScreenCaptureView::Ptr& SAVideoPlayBackControllerForTwo::landScreenCaptureView() { return capturePopups()->landscape(); }

void SAVideoPlayBackControllerForTwo::hideCaptureViewMethod() {
    if (_capturePopups) _capturePopups->hide();
}

void SAVideoPlayBackControllerForTwo::scheduleCaptureHide() { capturePopups()->hideAfter(kCaptureShown); }

SACaptureResultView::Ptr SAVideoPlayBackControllerForTwo::showCaptureView() { return capturePopups()->show(previewView->frame().size.height); }

void SAVideoPlayBackControllerForTwo::captureVideoView() {
    const std::string path = SAVideoTool::getCapturePath();
    if (path.empty()) return;  // no folder for a refused user id: nothing written anywhere else
    QZSPlayerSDK::shareInstanceSDK()->playSnapshotChannel(nlocalChannel, path, 0);
    const auto weak = weakSelf();
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, int64_t(kSnapshotWritten * NSEC_PER_SEC)), dispatch_get_main_queue(),
                   [weak, path] {
                       auto page = weak.lock();
                       if (!page) return;
                       page->scheduleCaptureHide();
                       if (!page->ownClassOnTop()) return;
                       auto image = UIImage::imageWithContentsOfFile(path);
                       if (!image) return;  // the SDK writes a picture whole or not at all
                       auto shown = page->showCaptureView();
                       shown->setCoverImage(image);
                       shown->setLocalPath(path);
                       shown->setIsVideo(false);
                   });
}

void SAVideoPlayBackControllerForTwo::showRecordView() {
    auto shown = showCaptureView();
    shown->setCoverImage(SAVideoTool::getRecordVideoThumImagePath(recordVideoPath));
    shown->setLocalPath(recordVideoPath);
    shown->setIsVideo(true);
    scheduleCaptureHide();
}

void SAVideoPlayBackControllerForTwo::captureShowType(int type, bool withVideo, const UIImage::Ptr& image,
                                                      const std::string& videoPath) {
    if (type == 1) {
        isLandWhenToOtherView = isLand;
        if (isLand) setDeviceOrientation(1);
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

void SAVideoPlayBackControllerForTwo::recordVideoMethodOpen(bool open) {
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    if (!open) {
        stopRecordType = 2;
        sdk->playRecordChannel(nlocalChannel, "", "", false);
        return;
    }
    const NSArray place = SAVideoTool::getSaveRecordPath();
    if (place.size() < 2) return;  // no folder for a refused user id: no recording rather than one elsewhere
    const std::string folder = place[0].stringValue(), name = place[1].stringValue();
    recordVideoPath = folder + name;
    _recordStartPath = recordVideoPath;
    stopRecordType = 1;
    sdk->playRecordChannel(nlocalChannel, folder, name, true);
}

void SAVideoPlayBackControllerForTwo::RecordVideoEventCallBackChannel(int, int state, const NSDictionary& recordInfo) {
    const auto weak = weakSelf();
    dispatch_async(dispatch_get_main_queue(), [weak, state, recordInfo] {
        auto page = weak.lock();
        if (!page) return;
        const auto& timer = page->recordTimerView();
        switch (state) {
        case 1:
            page->previewView->setIsRecordingVideo(true);
            timer->startOnView(page->previewView, 30);
            break;
        case 3: page->previewView->setIsRecordingVideo(false); break;
        case 4: {
            if (page->stopRecordType == 1) {
                timer->setTimeInterval(0);
                break;
            }
            if (page->stopRecordType != 2) break;
            const auto found = recordInfo.find("result");
            const PlistValue result = found == recordInfo.end() ? PlistValue() : found->second;
            page->recordVideoPath = result.isDictionary() ? result["file_name"].stringValue() : std::string();
            page->recordVideoFinsh();
            break;
        }
        case 5: case 6: case 7:
            page->previewView->setIsRecordingVideo(false);
            page->removeTimeView();
            break;
        case 8:
            page->previewView->setIsRecordingVideo(false);
            if (auto record = page->toolBarButton(SAPBVideoControlView::kRecordTag)) record->setSelected(false);
            page->lanRightView->centerBtn()->setSelected(false);
            if (!timer->judgeBeforeTime() && timer->timeInterval() != 0) toast("tvm_record_small_fail");
            page->removeTimeView();
            break;
        default: break;
        }
    });
}

void SAVideoPlayBackControllerForTwo::recordVideoFinsh() {
    recordVideoPath = SAVideoTool::getChangedRecordPath(recordVideoPath);
    const bool longEnough = recordTimerView()->judgeBeforeTime();
    // The SDK ends a recording with this one event: nothing records any more, whichever way it ends here.
    const auto deselect = [this] {
        previewView->setIsRecordingVideo(false);
        if (auto record = toolBarButton(SAPBVideoControlView::kRecordTag)) record->setSelected(false);
        lanRightView->centerBtn()->setSelected(false);
    };
    if (longEnough && previewView->isRecordingVideo()) {
        previewView->setIsRecordingVideo(false);
        removeTimeView();
        showRecordView();
        return deselect();
    }
    if (!recordVideoPath.empty() && !longEnough) {
        // Only the page's own recording: the event's name could point anywhere.
        if (SARecordingFileTools::isOwnRecording(recordVideoPath, _recordStartPath))
            NSFileManager::defaultManager()->removeItemAtPath(recordVideoPath);
        else
            NSLog("device playback: a too short recording outside the page's folder is left alone");
    }
    if (longEnough) {
        if (isVisiblePage()) showRecordView();
        else toast("tvm_record_save_success");
    } else {
        toast("tvm_record_small_fail");
    }
    removeTimeView();
    deselect();
}

void SAVideoPlayBackControllerForTwo::removeTimeView() {
    if (_recordTimerView) _recordTimerView->takeOffView(false);
}

void SAVideoPlayBackControllerForTwo::otherRemoveTimeView() {
    if (_recordTimerView) _recordTimerView->takeOffView(true);
}

void SAVideoPlayBackControllerForTwo::releaseRecordAndAudio() {
    if (!previewView || previewView->videoStatus() != 3) return;
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    if (previewView->isRecordingVideo()) {
        if (auto record = toolBarButton(SAPBVideoControlView::kRecordTag)) record->setSelected(false);
        lanRightView->centerBtn()->setSelected(false);
        previewView->setIsRecordingVideo(false);
        otherRemoveTimeView();
        stopRecordType = 2;
        sdk->playRecordChannel(nlocalChannel, "", "", false);
    }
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
    for (const auto& record : playBackListArray)
        if (record->listTimeStr.empty()) record->listTimeStr = SANimbravaPlackFileManger::listTimeStr(record->begintimeStr);
    list->loadData(playBackListArray);
    list->setInfoJsonString(connectJsonString);
    const auto weak = weakSelf();
    list->setCallBack([weak](const SANimbravaPlaybackFile_Records_Model::Ptr& record, NSInteger) {
        auto page = weak.lock();
        if (!page || !record || page->previewView->videoStatus() != 3) return;
        auto sdk = QZSPlayerSDK::shareInstanceSDK();
        if (page->playBtn()->isSelected()) {
            sdk->playBackPauseChannel(page->nlocalChannel, false);
            page->playBtnStatus(false);
        }
        if (!record->beginDate) return;
        auto formatter = NSNew<NSDateFormatter>();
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
    pictures->setPicDateStr(formatter->stringFromDate(currentDate.value_or(NSDate::date())));
    if (auto navigation = navigationController()) navigation->pushViewController(pictures, true);
}
